// The MPI configuration data file: line classification, the compile over a
// region buffer (ids, signature, packing, checksums, refusals), the save
// preparation, the writer round trip and the bit accessors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cnacfg/MpiCfgUpdate.h"
#include "cnacfg/MpiDataFile.h"
#include "flashcfg/TemplateDataFile.h"
#include "tests/flashcfg/flashcfg_test_util.h"

namespace {

using flashcfgtest::ReadFile;
using flashcfgtest::TempDir;

const uint16_t kVendor = 0x1D7A, kDevice = 0x0301;
const uint32_t kSize = MPI_CFG_MIN_SIZE;

const char kHeader[] =
    "; test table\r\n"
    "Signature [0-FFFFFFFFh] = 5555AAAA\r\n"
    "Checksum [0-FFFFFFFFh] = 0\r\n";

// Compiles text (from memory) over buf.
uint32_t Compile(const std::string &text, std::vector<uint8_t> &buf, int prepare = 0, uint16_t ssvid = kVendor,
                 uint16_t ssdid = kDevice) {
  FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "rb");
  uint32_t st = MpiCompileStream(f, buf.data(), static_cast<uint32_t>(buf.size()), ssvid, ssdid, prepare);
  fclose(f);
  return st;
}

uint32_t Le32(const std::vector<uint8_t> &b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(MpiClassify, KeywordAndStructuralBits) {
  struct Case {
    const char *line;
    uint32_t type;
  } cases[] = {
      {"Signature [0-FFFFFFFFh] = 5555AAAA", MPI_FIELD_NUMBER | MPI_FIELD_SIGNATURE},
      {"  \tchecksum [0-FFFFFFFFh] = 0", MPI_FIELD_NUMBER | MPI_FIELD_CHECKSUM},
      {"MPI Version [0-FFFFFFFFh] = 1", MPI_FIELD_NUMBER | MPI_FIELD_VERSION},
      {"Subsystem Vendor ID [0-FFFFh] = FFFF", MPI_FIELD_NUMBER | MPI_FIELD_SSVID},
      {"Subsystem device id [0-FFFFh] = 1", MPI_FIELD_NUMBER | MPI_FIELD_SSDID},
      {"Version checksum [0-FFh] = 1", MPI_FIELD_NUMBER | MPI_FIELD_CHECKSUM},  // first match wins
      {"Model [ \"4\"] = \"ABCD\"", MPI_FIELD_STRING},
      {"Port Number [0-FFh] = 0", MPI_FIELD_NUMBER},
      {"; Signature [0-FFFFFFFFh] = 0", MPI_FIELD_COMMENT},
      {"short=1", MPI_FIELD_COMMENT},
      {"no bracket on this line", 0},
  };
  for (const Case &c : cases) {
    char line[256];
    snprintf(line, sizeof line, "%s", c.line);
    parseMpiDataType(line);
    EXPECT_EQ(getMpiDataType(), c.type) << c.line;
  }
}

TEST(MpiCompile, SubsystemIdsExactWildcardOrRefused) {
  struct Case {
    const char *vendor, *device;
    uint32_t status;
    uint8_t bytes[4];
  } cases[] = {
      {"1D7A", "301", 0, {0x7A, 0x1D, 0x01, 0x03}},
      {"FFFF", "FFFF", 0, {0x7A, 0x1D, 0x01, 0x03}},
      {"1D7B", "301", 11, {}},
      {"1D7A", "302", 11, {}},
  };
  for (const Case &c : cases) {
    std::string text = std::string(kHeader) + "Subsystem vendor id [0-FFFFh] = " + c.vendor +
                       "\r\nSubsystem device id [0-FFFFh] = " + c.device + "\r\n";
    std::vector<uint8_t> buf(kSize);
    ASSERT_EQ(Compile(text, buf), c.status) << c.vendor << "/" << c.device;
    if (c.status == 0) {
      EXPECT_EQ(0, memcmp(buf.data() + 8, c.bytes, 4)) << c.vendor;
    }
  }
}

TEST(MpiCompile, SignatureChecks) {
  std::vector<uint8_t> buf(kSize, 0xEE);
  // A foreign signature stops the compile at once; the field before it is in.
  EXPECT_EQ(Compile("Port offset [0-FFh] = 42\r\nSignature [0-FFFFFFFFh] = 58424344\r\n"
                    "Other field [0-FFh] = 7\r\n",
                    buf),
            35u);
  EXPECT_EQ(buf[0], 0x42);
  EXPECT_EQ(buf[5], 0xEE);
  // No signature at all: compiled whole, checksums made, still refused.
  std::vector<uint8_t> plain(kSize);
  EXPECT_EQ(Compile("First field [0-FFFFh] = 1234\r\nChecksum [0-FFFFFFFFh] = 0\r\n", plain), 35u);
  EXPECT_EQ(plain[0], 0x34);
  EXPECT_NE(Le32(plain, 2), 0u);
}

TEST(MpiCompile, ChecksumAreasSumToZero) {
  std::vector<uint8_t> buf(kSize);
  for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<uint8_t>(i * 7 + 3);
  ASSERT_EQ(Compile(kHeader, buf), 0u);
  const uint32_t areas[][2] = {{0, 0x500}, {0x500, 0xB00}, {0xB00, 0x1100}};
  for (const auto &a : areas) {
    uint32_t sum = 0;
    for (uint32_t i = a[0]; i < a[1]; i += 4) sum += Le32(buf, i);
    EXPECT_EQ(sum, 0u) << std::hex << a[0];
  }
}

TEST(MpiCompile, BitPackingAcrossFields) {
  struct Case {
    const char *fields;
    std::vector<uint8_t> bytes;  // from byte 8 on
  } cases[] = {
      // Three 1-bit fields, then a 5-bit field: one byte.
      {"Bit a [0-1] = 1\r\nBit b [0-1] = 0\r\nBit c [0-1] = 1\r\nFive bits [0-1Fh] = 1F\r\n", {0xFD}},
      // A partial byte pending at the end of the file is written.
      {"Byte a [0-FFh] = AB\r\nNibble [0-Fh] = 9\r\n", {0xAB, 0x09}},
      // A 32-bit value after 3 bits keeps its top bits.
      {"Three [0-7] = 5\r\nWord [0-FFFFFFFFh] = F1234567\r\nFive [0-1Fh] = 0\r\n",
       {0x3D, 0x2B, 0x1A, 0x89, 0x07}},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> buf(kSize, 0xEE);
    ASSERT_EQ(Compile(std::string(kHeader) + c.fields, buf), 0u) << c.fields;
    EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 8, buf.begin() + 8 + c.bytes.size()), c.bytes) << c.fields;
  }
}

TEST(MpiCompile, StringFields) {
  std::vector<uint8_t> buf(kSize, 0xEE);
  ASSERT_EQ(Compile(std::string(kHeader) + "Model [\"4\"] = \"ABCD\"\r\nName [\"4\"] = \"XY\"\r\n", buf), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(buf.data() + 8), 4), "ABCD");
  EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 12, buf.begin() + 16), std::vector<uint8_t>(4, 0));
}

TEST(MpiCompile, BadInputIsRefused) {
  std::string longComment = "; " + std::string(200, 'x') + "\r\n";
  struct Case {
    std::string text;
    uint32_t size;
    uint32_t status;
  } cases[] = {
      {std::string(kHeader) + longComment, kSize, 0},  // long lines are read whole
      {std::string(kHeader) + "; " + std::string(260, 'x') + "\r\n", kSize, 15},
      {std::string(kHeader) + "Value field [0-FFh] =\r\n", kSize, 15},
      {std::string(kHeader) + "Beyond [0-FFFFFFFFh] = 1\r\n", 10, 15},
      {std::string(kHeader) + "Model [\"8\"] = \"ABCDEFGH\"\r\n", 12, 15},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> buf(c.size);
    EXPECT_EQ(Compile(c.text, buf), c.status) << c.text.substr(0, 80);
  }
}

TEST(MpiPrepare, KeepsAdapterValuesAndPutsIds) {
  std::vector<uint8_t> buf(kSize, 0x11);
  std::string tmpl = std::string(kHeader) +
                     "Subsystem vendor id [0-FFFFh] = FFFF\r\nSubsystem device id [0-FFFFh] = 301\r\n"
                     "Some value [0-FFh] = 99\r\nModel [\"2\"] = \"ZX\"\r\n";
  ASSERT_EQ(Compile(tmpl, buf, 1), 0u);
  EXPECT_EQ(Le32(buf, 0), 0x11111111u);  // the signature is not written
  EXPECT_EQ(buf[8], 0x7A);
  EXPECT_EQ(buf[9], 0x1D);
  EXPECT_EQ(buf[10], 0x01);
  EXPECT_EQ(buf[11], 0x03);
  EXPECT_EQ(buf[12], 0x11);  // the adapter's value stays
  EXPECT_EQ(std::string(reinterpret_cast<char *>(buf.data() + 13), 2), "ZX");
}

TEST(MpiWriter, RoundTripByteForByte) {
  TempDir dir;
  const std::string data = std::string(kHeader) +
                           "Subsystem vendor id [0-FFFFh] = 1D7A\r\n"
                           "Subsystem device id [0-FFFFh] = 301\r\n"
                           "MPI Version [0-FFFFFFFFh] = 10902\r\n"
                           "Model [\"6\"] = \"CNA-01\"\r\n"
                           "Bit a [0-1] = 1\r\n"
                           "Three [0-7] = 6\r\n"
                           "Word [0-FFFFh] = BEEF\r\n"
                           "Nibble [0-Fh] = 5\r\n"
                           "Byte [0-FFh] = C3\r\n";
  std::vector<uint8_t> buf(kSize);
  ASSERT_EQ(Compile(data, buf), 0u);
  // The checksum line is written with the recomputed word.
  char sum[16];
  snprintf(sum, sizeof sum, "%X", Le32(buf, 4));
  std::string expected = data;
  expected.replace(expected.find("Checksum [0-FFFFFFFFh] = 0"), 26, std::string("Checksum [0-FFFFFFFFh] = ") + sum);
  std::string tmpl = dir.Write("t.dat", data), out = dir.Path("out.dat");
  ASSERT_EQ(WriteMpiBufferToFile(buf.data(), tmpl.c_str(), out.c_str(), kDevice, kVendor, kSize), 0u);
  EXPECT_EQ(ReadFile(out), expected);
  std::vector<uint8_t> again(kSize);
  ASSERT_EQ(Compile(ReadFile(out), again), 0u);
  EXPECT_EQ(again, buf);
}

TEST(MpiWriter, PrefixOfTheNextFieldLine) {
  std::string tmpl = "; Port 0\n\nDCBX Enable [0-1] = 1\nModel [\"6\"] = \"ABCDEF\"\nWord [0-FFFFh] = 1\n";
  FILE *in = fmemopen(&tmpl[0], tmpl.size(), "rb");
  char *copied = nullptr;
  size_t copiedSize = 0;
  FILE *out = open_memstream(&copied, &copiedSize);
  int bytes = -1, bits = -1;
  EXPECT_STREQ(BuildMpiPrefixStringFromFile(in, out, &bytes, &bits, 0x412, 0x1D7A), "DCBX Enable [0-1] = ");
  EXPECT_EQ(bytes, 0);
  EXPECT_EQ(bits, 1);
  EXPECT_STREQ(BuildMpiPrefixStringFromFile(in, out, &bytes, &bits, 0x412, 0x1D7A), "Model [\"6\"] = ");
  EXPECT_EQ(bytes, 6);
  EXPECT_EQ(bits, 0);
  EXPECT_STREQ(BuildMpiPrefixStringFromFile(in, out, &bytes, &bits, 0x412, 0x1D7A), "Word [0-FFFFh] = ");
  EXPECT_EQ(bytes, 2);
  EXPECT_EQ(bits, 0);
  EXPECT_EQ(BuildMpiPrefixStringFromFile(in, out, &bytes, &bits, 0x412, 0x1D7A), nullptr);
  fclose(out);
  EXPECT_EQ(std::string(copied, copiedSize), "; Port 0\n\n");
  free(copied);
  fclose(in);
}

TEST(MpiWriter, TemplateLineErrorThenGoodTemplate) {
  TempDir dir;
  std::vector<uint8_t> buf(kSize);
  std::string bad = dir.Write("bad.dat", std::string(kHeader) + "Backwards [5-3] = 1\r\n");
  std::string good = dir.Write("good.dat", kHeader), out = dir.Path("o.dat");
  EXPECT_EQ(WriteMpiBufferToFile(buf.data(), bad.c_str(), out.c_str(), 0, 0, kSize), 11u);
  EXPECT_EQ(WriteMpiBufferToFile(buf.data(), good.c_str(), out.c_str(), 0, 0, kSize), 0u);
  // A field beyond the buffer is a writer refusal too.
  EXPECT_EQ(WriteMpiBufferToFile(buf.data(), good.c_str(), out.c_str(), 0, 0, 6), 11u);
}

TEST(MpiBits, SetAndGetEveryBit) {
  struct Case {
    uint32_t byte, bit, bytes, bits, value;
  } cases[] = {
      {0, 0, 2, 0, 0xBEEF}, {1, 3, 1, 4, 0xABC}, {2, 5, 0, 1, 1}, {0, 1, 4, 0, 0xFEDCBA98},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> buf(8, 0);
    MpiTableOffset at{c.byte, c.bit};
    SetMpiData(buf.data(), c.value, &at, c.bytes, c.bits);
    EXPECT_EQ(GetMpiData(buf.data(), &at, c.bytes, c.bits), c.value) << std::hex << c.value;
    uint64_t all = 0;
    for (int i = 0; i < 8; ++i) all |= static_cast<uint64_t>(buf[i]) << (8 * i);
    EXPECT_EQ(all, static_cast<uint64_t>(c.value) << (c.byte * 8 + c.bit)) << std::hex << c.value;
  }
}

TEST(MpiVersion, NumericComparison) {
  std::vector<uint8_t> adapter(64), file(64);
  adapter[30] = 1, adapter[29] = 9, adapter[28] = 0;
  file[30] = 1, file[29] = 10, file[28] = 0;
  ASSERT_EQ(GetMpiCfgVersionFromBuffer(adapter.data(), 0), 0u);
  ASSERT_EQ(GetMpiCfgVersionFromBuffer(file.data(), 1), 0u);
  EXPECT_GT(CompareMpiCfgVersion(), 0);
  ASSERT_EQ(GetMpiCfgVersionFromBuffer(file.data(), 0), 0u);
  EXPECT_EQ(CompareMpiCfgVersion(), 0);
  FreeMpiCfgVersion();
  EXPECT_EQ(CompareMpiCfgVersion(), 0);
}

}  // namespace

// The compiles of firmware preload table and PEP board configuration data
// files onto an adapter's copy: what lands where, the adapter's own ids in
// blank id fields, the checksum word, the refusals that leave the copy as
// it was; the preload version comparison and the PEP image versions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/SdmDevice.h"
#include "flashcfg/FwPreloadTable.h"
#include "flashcfg/PepBoardConfig.h"
#include "flashcfg/RegionSignature.h"
#include "tests/flashcfg/flashcfg_test_util.h"
#include "tests/flashcfg/table_file_builder.h"

namespace {

using flashcfgtest::MakePep;
using flashcfgtest::MakePreload;
using flashcfgtest::TableFile;
using flashcfgtest::TempDir;

const uint32_t kVarekPreload = 0x54524F56, kDovoPreload = 0x444F564A;
const FwAreaAdapterInfo kVarek{25, 1, 0x0101, 0x1D7A, 0};

std::vector<uint8_t> Erased(size_t n) { return std::vector<uint8_t>(n, 0xFF); }

uint32_t WordSum(const std::vector<uint8_t> &b, size_t n) {
  uint32_t s = 0;
  for (size_t i = 0; i < n; i += 4) s += b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (uint32_t(b[i + 3]) << 24);
  return s;
}

TEST(PreloadCompile, LaysTheFileOverTheCopyWithTheAdaptersIdsAndAFreshChecksum) {
  TempDir dir;
  // Blank ids: the adapter's own go in, so the file's checksum line is stale
  // for the result and the word is computed again.
  TableFile f = MakePreload(kVarekPreload, 0xFFFF, 0, 1, 0, 16);
  std::vector<uint8_t> copy = Erased(0x100);
  ASSERT_EQ(CompileFwAreaDataFile(&kVarek, dir.Write("p.dat", f.text).c_str(), copy.data(), copy.size(), 0x13), 0u);
  std::vector<uint8_t> want = Erased(0x100);
  std::copy(f.bytes.begin(), f.bytes.end(), want.begin());
  want[0x10] = 0x7A, want[0x11] = 0x1D, want[0x12] = 0x01, want[0x13] = 0x01;
  memset(want.data() + f.checksumAt, 0, 4);
  const uint32_t sum = 0u - WordSum(want, f.bytes.size());
  for (int i = 0; i < 4; ++i) want[f.checksumAt + i] = static_cast<uint8_t>(sum >> (8 * i));
  EXPECT_EQ(copy, want);
  EXPECT_EQ(WordSum(copy, f.bytes.size()), 0u);
}

TEST(PreloadCompile, RefusalsLeaveTheCopyAsItWas) {
  TempDir dir;
  TableFile noChecksum;
  noChecksum.Field("Signature", 32, kVarekPreload).Field("Subsystem vendor id", 16, 0x1D7A);
  TableFile beyond = MakePreload(kVarekPreload, 0x1D7A, 0x0101, 1, 0, 0);
  for (int i = 0; i < 80; ++i) beyond.Field("Padding", 32, 0);
  struct Row {
    const char *what;
    std::string text;
    uint32_t status;
  } rows[] = {
      {"another board", MakePreload(kVarekPreload, 0x1077, 0x0101, 1, 0, 0).text, 11},
      {"another device", MakePreload(kVarekPreload, 0x1D7A, 0x0202, 1, 0, 0).text, 11},
      {"another family", MakePreload(kDovoPreload, 0x1D7A, 0x0101, 1, 0, 0).text, 35},
      {"no checksum line", noChecksum.text, 15},
      {"fields past the region", beyond.text, 15},
      {"malformed line", "Signature [0-FFFFFFFFh] = \r\nChecksum [0-FFFFFFFFh] = 0\r\n", 15},
      {"empty", "", 13},
  };
  for (const Row &r : rows) {
    std::vector<uint8_t> copy = Erased(0x100);
    copy[0] = 0x42;
    const std::vector<uint8_t> before = copy;
    EXPECT_EQ(CompileFwAreaDataFile(&kVarek, dir.Write("r.dat", r.text).c_str(), copy.data(), copy.size(), 0x13),
              r.status)
        << r.what;
    EXPECT_EQ(copy, before) << r.what;
  }
}

TEST(PreloadCompile, BrenlowKeepsItsOwnBytesAndItsVersionLimits) {
  TempDir dir;
  const FwAreaAdapterInfo brenlow{15, 2, 0x0101, 0x1D7A, 0};
  TableFile f;
  f.Field("Signature", 32, 0xCABA4821).Checksum();
  for (int i = 0; i < 0x2C; ++i) f.Field("Data", 32, 0xA5A5A5A5u);  // through byte 0xB7
  f.Seal();
  std::vector<uint8_t> copy(0x100, 0x11);
  ASSERT_EQ(CompileFwAreaDataFile(&brenlow, dir.Write("b.dat", f.text).c_str(), copy.data(), copy.size(), 0x13), 0u);
  for (int i = 0x94; i < 0xA4; ++i) EXPECT_EQ(copy[i], 0x11) << i;
  EXPECT_EQ(copy[0x90], 0xA5);
  EXPECT_EQ(WordSum(copy, f.bytes.size()), 0u);  // the checksum covers the kept bytes

  TableFile v3;
  v3.Field("Signature", 32, 0xCABA4821).Field("File version major", 8, 3).Checksum();
  EXPECT_EQ(CompileFwAreaDataFile(&brenlow, dir.Write("v.dat", v3.text).c_str(), copy.data(), copy.size(), 0x13),
            354u);
}

TEST(PreloadVersions, ComparedAsNumbers) {
  SDMDevice varek;
  memset(&varek, 0, sizeof varek);
  sdm::Set16(varek.DeviceChipProperty, 2, 0x2261);
  struct Case {
    uint8_t adapter[3], file[3];
    int sign;
  } cases[] = {
      {{1, 0, 16}, {1, 0, 9}, 1},  {{1, 0, 9}, {1, 0, 16}, -1}, {{2, 3, 4}, {2, 10, 4}, -1},
      {{2, 10, 4}, {2, 3, 4}, 1},  {{2, 3, 4}, {2, 3, 4}, 0},   {{1, 255, 0}, {2, 0, 0}, -1},
  };
  for (const Case &c : cases) {
    uint8_t a[0x20] = {}, f[0x20] = {};
    a[7] = c.adapter[0], a[6] = c.adapter[1], a[5] = c.adapter[2];
    f[7] = c.file[0], f[6] = c.file[1], f[5] = c.file[2];
    ASSERT_EQ(RetrieveFwPreloadVersion(&varek, a, 0), 0u);
    ASSERT_EQ(RetrieveFwPreloadVersion(&varek, f, 1), 0u);
    const int r = CompareFwPreloadVersion();
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << int(c.adapter[2]) << " vs " << int(c.file[2]);
  }
  FreeFwPreloadVersion();
  EXPECT_EQ(CompareFwPreloadVersion(), 0);
}

TEST(PepCompile, IdsChecksumAndRefusals) {
  TempDir dir;
  TableFile f = MakePep(0x5F4C545F, 0, 0xFFFF, 2, 1, 0, 7);
  std::vector<uint8_t> copy(0x100, 0);
  ASSERT_EQ(CompilePEPBoardConfigDataFile(&kVarek, dir.Write("p.dat", f.text).c_str(), copy.data(), copy.size(),
                                          nullptr),
            0u);
  EXPECT_EQ(copy[16], 0x7A);
  EXPECT_EQ(copy[17], 0x1D);
  EXPECT_EQ(copy[18], 0x01);
  EXPECT_EQ(copy[19], 0x01);
  EXPECT_EQ(WordSum(copy, 0x100), 0u);
  PEPBrdCfgVersion v;
  memset(&v, 0, sizeof v);
  EXPECT_EQ(GetAdapterPEPBrdCfgVersion(copy.data(), copy.size(), &v), 0u);
  EXPECT_EQ(std::vector<uint8_t>(v.AdapterVersion, v.AdapterVersion + 4), (std::vector<uint8_t>{2, 1, 0, 7}));
  EXPECT_EQ(GetDovoAdapterPEPBrdCfgVersion(copy.data(), copy.size(), &v), 22u);  // not the Dovo signature
  copy[0x40] ^= 1;
  EXPECT_EQ(GetPEPBrdCfgVersionFromFile(copy.data(), copy.size(), &v), 22u);  // sum broken
  EXPECT_EQ(std::vector<uint8_t>(v.FileVersion, v.FileVersion + 4), (std::vector<uint8_t>(4, 0)));
  EXPECT_EQ(GetPEPBrdCfgVersionFromFile(nullptr, 0, &v), 0u);

  TableFile noChecksum;
  noChecksum.Field("Signature", 32, 0x5F4C545F).Field("Board version", 32, 0x01000000);
  noChecksum.Field("Reserved", 32, 0).Field("Data length", 32, 4);
  // Files cut short: before the last field the data length counts, and in
  // the checksum line's value.
  const std::string whole = MakePep(0x5F4C545F, 0x1D7A, 0x0101, 1, 0, 0, 0).text;
  const std::string beforeLast = whole.substr(0, whole.find("Port setting"));
  const std::string inChecksum = whole.substr(0, whole.find("Checksum") + 28);
  // A string declared longer than 128 bytes (the value need not fill it).
  TableFile longString = MakePep(0x5F4C545F, 0x1D7A, 0x0101, 1, 0, 0, 0);
  longString.text += "Name [\"129\"] = \"abc\"\r\n";
  struct Row {
    const char *what;
    std::string text;
    uint32_t status;
  } rows[] = {
      {"vendor FFFF", MakePep(0x5F4C545F, 0xFFFF, 0x0101, 1, 0, 0, 0).text, 11},
      {"another device", MakePep(0x5F4C545F, 0x1D7A, 0x0202, 1, 0, 0, 0).text, 11},
      {"another signature", MakePep(0x54524F56, 0x1D7A, 0x0101, 1, 0, 0, 0).text, 35},
      {"no checksum line", noChecksum.text, 15},
      {"cut before its last field", beforeLast, 13},
      {"cut in the checksum value", inChecksum, 13},
      {"string over 128 bytes", longString.text, 15},
  };
  for (const Row &r : rows) {
    std::vector<uint8_t> c(0x100, 0x33);
    EXPECT_EQ(CompilePEPBoardConfigDataFile(&kVarek, dir.Write("r.dat", r.text).c_str(), c.data(), c.size(), nullptr),
              r.status)
        << r.what;
    EXPECT_EQ(c, std::vector<uint8_t>(0x100, 0x33)) << r.what;
  }
}

}  // namespace

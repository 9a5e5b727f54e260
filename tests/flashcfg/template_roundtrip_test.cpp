// Compiling data files onto region buffers and writing buffers back out.
#include "flashcfg/TemplateDataFile.h"

#include "tests/flashcfg/flashcfg_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using flashcfgtest::DataPath;
using flashcfgtest::ReadFile;
using flashcfgtest::TempDir;

namespace {

const int kAdapter = 1;  // any record will do for the generic compile

std::vector<uint8_t> RoundTripBytes() {
  std::vector<uint8_t> b = {0x5A, 0x46, 0x43, 0x53, 0x01, 0x02, 0x7A, 0x1D, 0x01, 0x01};
  const char *model = "Board-model-0001";
  b.insert(b.end(), model, model + 16);
  b.push_back(0x3B);  // flag 1, mode 5, low nibble of C3
  b.push_back(0x6C);  // high nibble of C3, tail 6
  b.push_back(0xEF);
  b.push_back(0xBE);
  const char *serial = "SN000042";
  b.insert(b.end(), serial, serial + 8);
  b.insert(b.end(), 4, 0x00);
  return b;
}

const char kWrittenRoundTrip[] =
    "; Round-trip test table: every field kind\n"
    "; 42 bytes\n"
    "\n"
    "Signature [0-FFFFFFFFh] = 5343465A\r\n"
    "File version major [0-FFh] = 1\r\n"
    "File version minor [0-255] = 2\r\n"
    "Subsystem vendor id [0-FFFFh] = 1D7A\r\n"
    "Subsystem device id [0-65535] = 101\r\n"
    "Model name [\"16\"] = \"Board-model-0001\"\r\n"
    "Enable flag [0-1] = 1\r\n"
    "Mode bits [0-7] = 5\r\n"
    "Split byte [0-FFh] = C3\r\n"
    "Tail nibble [0-Fh] = 6\r\n"
    "Word value [0-FFFFh] = BEEF\r\n"
    "Serial number [\"8\"] = \"SN000042\"\r\n"
    "Checksum [0-FFFFFFFFh] = 0\r\n";

TEST(FlashcfgRoundTrip, DataFileToRegionToDataFile) {
  TempDir dir;
  std::vector<uint8_t> region(64, 0xEE);
  ASSERT_EQ(updateBufferFromHex32File(&kAdapter, DataPath("roundtrip.dat").c_str(), region.data(),
                                      static_cast<uint32_t>(region.size())),
            0u);
  std::vector<uint8_t> expect = RoundTripBytes();
  ASSERT_EQ(expect.size(), 42u);
  EXPECT_EQ(std::vector<uint8_t>(region.begin(), region.begin() + 42), expect);
  // Bytes past the table keep their fill.
  EXPECT_EQ(region[42], 0xEE);

  std::string out = dir.Path("saved.dat");
  ASSERT_EQ(WriteFwAreaBufferToFile(region.data(), DataPath("roundtrip.dat").c_str(), out.c_str(), 0x0101,
                                    0x1D7A, static_cast<uint32_t>(region.size())),
            0u)
      << GetFwAreaLastError();
  EXPECT_EQ(ReadFile(out), kWrittenRoundTrip);

  std::vector<uint8_t> again(64, 0xEE);
  ASSERT_EQ(updateBufferFromHex32File(&kAdapter, out.c_str(), again.data(), 64), 0u);
  EXPECT_EQ(again, region);
}

TEST(FlashcfgRoundTrip, RandomRegionsThroughNumericTemplate) {
  TempDir dir;
  std::mt19937 rng(12345);
  std::string out = dir.Path("numeric-out.dat");
  for (int round = 0; round < 50; ++round) {
    std::vector<uint8_t> region(14);
    for (auto &b : region) b = static_cast<uint8_t>(rng());
    ASSERT_EQ(WriteFwAreaBufferToFile(region.data(), DataPath("numeric.dat").c_str(), out.c_str(), 0, 0, 14), 0u)
        << GetFwAreaLastError();
    std::vector<uint8_t> back(14, 0);
    ASSERT_EQ(updateBufferFromHex32File(&kAdapter, out.c_str(), back.data(), 14), 0u) << GetFwAreaLastError();
    ASSERT_EQ(back, region) << "round " << round;
  }
}

TEST(FlashcfgRoundTrip, WriterFormsOfValues) {
  TempDir dir;
  std::string tmpl = dir.Write("t.dat",
                               "  ; indented comment\r\n"
                               "\t\r\n"
                               "  Zero value [0-FFh] = 1\r\n"
                               "Short value [0-FFFFh] = 1\r\n"
                               "Empty name [\"4\"] = \"abcd\"\r\n"
                               "Control name [\"4\"] = \"abcd\"\r\n"
                               "Quoted \"3\" = \"xyz\"\r\n");
  const uint8_t region[] = {0x00, 0xA5, 0x00, 0x00, 'Z', 'Z', 'Z', 'A', 0x01, 'B', 'C', 'p', 'q', 'r'};
  std::string out = dir.Path("o.dat");
  ASSERT_EQ(WriteFwAreaBufferToFile(region, tmpl.c_str(), out.c_str(), 0, 0, sizeof region), 0u)
      << GetFwAreaLastError();
  EXPECT_EQ(ReadFile(out),
            "; indented comment\r\n"
            "\r\n"
            "Zero value [0-FFh] = 0\r\n"
            "Short value [0-FFFFh] = A5\r\n"
            "Empty name [\"4\"] = \"    \"\r\n"
            "Control name [\"4\"] = \"A BC\"\r\n"
            "Quoted \"3\" = \"pqr\"\r\n");
  // A name of 250 characters, near the limit of a file name, is written too.
  const std::string longOut = dir.Path(std::string(250, 'o').c_str());
  ASSERT_EQ(WriteFwAreaBufferToFile(region, tmpl.c_str(), longOut.c_str(), 0, 0, sizeof region), 0u)
      << GetFwAreaLastError();
  EXPECT_EQ(ReadFile(longOut), ReadFile(out));
}

TEST(FlashcfgRoundTrip, HeldBitsAtTheEndAreNotWritten) {
  TempDir dir;
  std::string data = dir.Write("d.dat",
                               "Full byte [0-FFh] = 12\r\n"
                               "Nibble [0-Fh] = 7\r\n");
  uint8_t region[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  FwAreaCompileResult result{};
  ASSERT_EQ(FwAreaCompileFile(data.c_str(), FWAREA_KEYWORDS_NONE, region, 4, nullptr, nullptr, &result), 0u);
  EXPECT_EQ(region[0], 0x12);
  EXPECT_EQ(region[1], 0xEE);
  EXPECT_EQ(result.EndOffset, 1u);
}

// Every refusal names the file and line, and leaves the buffer as it was.
TEST(FlashcfgRoundTrip, CompileRefusals) {
  TempDir dir;
  struct {
    const char *name;
    std::string text;
    uint32_t size;
    uint32_t status;
    const char *where;
  } cases[] = {
      {"missing-value", "; header line\r\nA byte [0-FFh] = 1\r\nNo value [0-FFh] = \r\n", 8, 15, ":3:"},
      {"no-width", "A byte [0-FFh] = 1\r\nHex without h [0-FF] = 1\r\n", 8, 15, ":2:"},
      {"overlong", "A byte [0-FFh] = 1\r\nLong [0-FFh] = 1 ; " + std::string(100, 'x') + "\r\n", 8, 15, ":2:"},
      {"beyond-region", "Word [0-FFFFFFFFh] = 1\r\nWord [0-FFFFFFFFh] = 2\r\nByte [0-FFh] = 3\r\n", 8, 15, ":3:"},
      {"string-beyond", "Name [\"9\"] = \"123456789\"\r\n", 8, 15, ":1:"},
      {"string-no-value", "A byte [0-FFh] = 1\r\nName [\"4\"] = \r\n", 8, 15, ":2:"},
      {"string-too-long", "Name [\"513\"] = \"x\"\r\n", 1024, 15, ":1:"},
      {"nul-byte", std::string("A byte [0-FFh] = 1\r\nB [0-FFh] = 2") + '\0' + " 3\r\n", 8, 15, ":2:"},
      {"empty", "", 8, 13, ""},
  };
  for (const auto &c : cases) {
    std::string path = dir.Write(std::string(c.name) + ".dat", c.text);
    std::vector<uint8_t> region(c.size, 0x5C);
    uint32_t status = updateBufferFromHex32File(&kAdapter, path.c_str(), region.data(), c.size);
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(region, std::vector<uint8_t>(c.size, 0x5C)) << c.name;
    std::string err = GetFwAreaLastError();
    EXPECT_NE(err.find(path), std::string::npos) << c.name << ": " << err;
    if (*c.where) {
      std::string line = std::string(": line ") + std::string(c.where).substr(1, 1) + ":";
      EXPECT_NE(err.find(line), std::string::npos) << c.name << ": " << err;
    }
  }
  uint8_t region[4] = {};
  EXPECT_EQ(updateBufferFromHex32File(nullptr, DataPath("numeric.dat").c_str(), region, 4), 8u);
  EXPECT_EQ(updateBufferFromHex32File(&kAdapter, dir.Path("absent.dat").c_str(), region, 4), 1u);
  EXPECT_EQ(updateBufferFromHex32File(&kAdapter, DataPath("numeric.dat").c_str(), region, 0), 115u);
}

TEST(FlashcfgRoundTrip, ShortLinesAndLinesWithoutBracketAreSkipped) {
  TempDir dir;
  std::string data = dir.Write("d.dat",
                               "b[0-Fh]=7\n"  // ten characters: a comment
                               "A line without a bracket = 55\r\n"
                               "Real byte [0-FFh] = 42\r\n");
  uint8_t region[2] = {0, 0};
  ASSERT_EQ(updateBufferFromHex32File(&kAdapter, data.c_str(), region, 2), 0u);
  EXPECT_EQ(region[0], 0x42);
  EXPECT_EQ(region[1], 0);
}

TEST(FlashcfgRoundTrip, HookSeesFieldsAndCanKeepOrRefuse) {
  struct Seen {
    std::vector<uint32_t> offsets;
    std::vector<uint16_t> types;
  } seen;
  auto hook = [](void *ctx, const FwAreaField *f, uint8_t *, uint32_t) -> uint32_t {
    auto *s = static_cast<Seen *>(ctx);
    s->offsets.push_back(f->ByteOffset);
    s->types.push_back(f->Type);
    if (f->Type & 0x40) return FWAREA_HOOK_SKIP;  // keep the region's vendor id
    if (f->Type & 0x80 && f->Value == 0xBAD) return 77;
    return 0;
  };
  std::vector<uint8_t> region(64, 0xEE);
  ASSERT_EQ(FwAreaCompileFile(DataPath("roundtrip.dat").c_str(), FWAREA_KEYWORDS_TABLE_A, region.data(), 64,
                              hook, &seen, nullptr),
            0u);
  EXPECT_EQ(region[6], 0xEE);
  EXPECT_EQ(region[7], 0xEE);
  EXPECT_EQ(region[8], 0x01);
  ASSERT_GE(seen.offsets.size(), 5u);
  EXPECT_EQ(seen.offsets[3], 6u);
  EXPECT_EQ(seen.types[0], 0x104);  // signature
  EXPECT_EQ(seen.types[3], 0x44);   // subsystem vendor id

  TempDir dir;
  std::string bad = dir.Write("bad.dat", "Subsystem device id [0-FFFFh] = BAD\r\n");
  std::vector<uint8_t> keep(4, 0x11);
  EXPECT_EQ(FwAreaCompileFile(bad.c_str(), FWAREA_KEYWORDS_TABLE_A, keep.data(), 4, hook, &seen, nullptr), 77u);
  EXPECT_EQ(keep, std::vector<uint8_t>(4, 0x11));
  EXPECT_NE(std::string(GetFwAreaLastError()).find(": line 1:"), std::string::npos);
}

TEST(FlashcfgRoundTrip, WriterRefusalsLeaveTheOutputAlone) {
  TempDir dir;
  struct {
    const char *name;
    const char *tmpl;
  } cases[] = {
      {"hex-without-h", "Field [0-FF] = 1\r\n"},
      {"low-not-below-high", "Field [8-8] = 1\r\n"},
      {"no-dash", "Field [255] = 1\r\n"},
      {"not-a-field", "This line is no field at all\r\n"},
      {"no-value", "Field [0-FFh] = \r\n"},
      {"no-equals", "Field [0-FFh] 12\r\n"},
      {"short-field", "f[0-1]=1\r\n"},
      {"beyond-region", "Word [0-FFFFFFFFh] = 1\r\nWord [0-FFFFFFFFh] = 1\r\nByte [0-FFh] = 1\r\n"},
      {"string-beyond", "Name [\"12\"] = \"abcdefghijkl\"\r\n"},
      {"overlong", "; fine\r\nField [0-FFh] = 1 ; xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                   "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                   "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\r\n"},
  };
  const uint8_t region[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (const auto &c : cases) {
    std::string tmpl = dir.Write(std::string(c.name) + ".tmpl", c.tmpl);
    std::string out = dir.Write("out.dat", "previous contents\n");
    EXPECT_EQ(WriteFwAreaBufferToFile(region, tmpl.c_str(), out.c_str(), 0, 0, sizeof region), 11u) << c.name;
    EXPECT_EQ(g_fwAreaWriteFailed, 1) << c.name;
    EXPECT_EQ(ReadFile(out), "previous contents\n") << c.name;
    EXPECT_NE(std::string(GetFwAreaLastError()).find(tmpl), std::string::npos) << c.name;
  }
  // A failed walk does not spoil the next write.
  std::string out = dir.Path("fresh.dat");
  std::string good = dir.Write("good.tmpl", "Field [0-FFh] = 1\r\n");
  EXPECT_EQ(WriteFwAreaBufferToFile(region, good.c_str(), out.c_str(), 0, 0, sizeof region), 0u);
  EXPECT_EQ(ReadFile(out), "Field [0-FFh] = 1\r\n");

  EXPECT_EQ(WriteFwAreaBufferToFile(region, dir.Path("absent.tmpl").c_str(), out.c_str(), 0, 0, 8), 1u);
  EXPECT_EQ(WriteFwAreaBufferToFile(region, good.c_str(), dir.Path("no/such/dir/x.dat").c_str(), 0, 0, 8), 1u);
}

// Strings longer than 32 bytes are written whole, and the fields after them
// stay where the compile loop put them; a line of 99 characters is still read.
TEST(FlashcfgRoundTrip, LongStringsAndTheLongestLine) {
  TempDir dir;
  std::string name40(40, 'N');
  std::string line99 = "Padded byte [0-FFh] = 5A";
  line99 += " ;" + std::string(99 - line99.size() - 2, ' ');
  ASSERT_EQ(line99.size(), 99u);
  std::string tmpl = dir.Write("t.dat", "Long name [\"40\"] = \"" + name40 + "\"\r\n" + line99 + "\n");
  std::vector<uint8_t> region(41, 0);
  ASSERT_EQ(updateBufferFromHex32File(&kAdapter, tmpl.c_str(), region.data(), 41), 0u) << GetFwAreaLastError();
  EXPECT_EQ(region[40], 0x5A);
  for (int i = 0; i < 40; ++i) region[i] = static_cast<uint8_t>('a' + i % 26);
  region[40] = 0xC4;
  std::string out = dir.Path("o.dat");
  ASSERT_EQ(WriteFwAreaBufferToFile(region.data(), tmpl.c_str(), out.c_str(), 0, 0, 41), 0u) << GetFwAreaLastError();
  std::vector<uint8_t> back(41, 0);
  ASSERT_EQ(updateBufferFromHex32File(&kAdapter, out.c_str(), back.data(), 41), 0u) << GetFwAreaLastError();
  EXPECT_EQ(back, region);
}

TEST(FlashcfgRoundTrip, BitCursor) {
  FwAreaOffset c;
  initialize_FwAreaOffset(&c);
  inc_FwAreaOffset(1, 5, &c);
  EXPECT_EQ(c.ByteOffset, 1);
  EXPECT_EQ(c.BitOffset, 5);
  inc_FwAreaOffset(0, 6, &c);
  EXPECT_EQ(c.ByteOffset, 2);
  EXPECT_EQ(c.BitOffset, 3);

  const uint8_t buf[2] = {0x81, 0x02};
  FwAreaOffset at{0, 7};
  EXPECT_EQ(RetrieveFwAreaData(buf, &at, 0, 1), 1);  // bit 7 of byte 0
  EXPECT_EQ(RetrieveFwAreaData(buf, &at, 2, 1), 1);  // bit 1 of byte 1
  FwAreaOffset start{0, 0};
  EXPECT_EQ(RetrieveFwAreaData(buf, &start, 0, 0), 1);  // bit 7 first
  EXPECT_EQ(RetrieveFwAreaData(buf, &start, 1, 0), 0);
  EXPECT_EQ(RetrieveFwAreaData(buf, &start, 7, 0), 1);
}

}  // namespace

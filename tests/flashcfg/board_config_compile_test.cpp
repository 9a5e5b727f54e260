// The FC board configuration compile: the file's fields over the adapter's
// copy, both checksum words, and the refusals that leave the copy alone.
#include "flashcfg/BoardConfigCompile.h"

#include "flashcfg/TemplateDataFile.h"
#include "tests/flashcfg/board_config_builder.h"
#include "tests/flashcfg/flashcfg_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace flashcfgtest;

namespace {

std::vector<uint8_t> AdapterCopy(uint32_t size) {
  std::vector<uint8_t> r(size);
  for (uint32_t i = 0; i < size; ++i) r[i] = static_cast<uint8_t>(i * 7 + 3);
  return r;
}

FwAreaAdapterInfo Adapter(const BoardConfigFamily &f) { return {f.vcx, 1, 0x0E21, 0x1D7A, 0}; }

TEST(BoardConfigCompile, LaysTheFileAndBothChecksumsPerFamily) {
  TempDir dir;
  for (const BoardConfigFamily *f : {&kOrviaFamily, &kVarekFamily, &kDovoFamily}) {
    BoardConfigFile file = MakeBoardConfig(*f, 0x1D7A, 0x0E21);
    std::string path = dir.Write("fbc.dat", file.text);
    std::vector<uint8_t> region = AdapterCopy(f->regionSize);
    const std::vector<uint8_t> want = ExpectedRegion(file, *f, region);
    FwAreaAdapterInfo a = Adapter(*f);
    ASSERT_EQ(CompileBoardConfigDataFile(&a, path.c_str(), region.data(), f->regionSize, 0xBA), 0u)
        << f->vcx << ": " << GetFwAreaLastError();
    EXPECT_EQ(region, want) << "family " << f->vcx;
    // Each part's words add up to 0.
    uint32_t board = 0, serdes = 0;
    for (size_t i = 0; i < f->serdesStart; i += 4) board += Le32At(region, i);
    for (size_t i = f->serdesStart; i < file.bytes.size(); i += 4) serdes += Le32At(region, i);
    EXPECT_EQ(board, 0u);
    EXPECT_EQ(serdes, 0u);
  }
}

TEST(BoardConfigCompile, PlaceholderIdsTakeTheAdapters) {
  TempDir dir;
  for (uint16_t ssdid : {uint16_t(0), uint16_t(0xFFFF)}) {
    BoardConfigFile file = MakeBoardConfig(kVarekFamily, 0, ssdid);
    std::string path = dir.Write("fbc.dat", file.text);
    std::vector<uint8_t> region = AdapterCopy(kVarekFamily.regionSize);
    BoardConfigFile same = MakeBoardConfig(kVarekFamily, 0x1D7A, 0x0E21);
    const std::vector<uint8_t> want = ExpectedRegion(same, kVarekFamily, region);
    FwAreaAdapterInfo a = Adapter(kVarekFamily);
    ASSERT_EQ(CompileBoardConfigDataFile(&a, path.c_str(), region.data(), region.size(), 0xBA), 0u);
    EXPECT_EQ(region, want) << ssdid;
  }
}

std::string Replace(std::string text, const std::string &from, const std::string &to) {
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string WithoutLine(std::string text, const std::string &start) {
  size_t at = text.find(start);
  size_t end = text.find('\n', at);
  return text.erase(at, end - at + 1);
}

TEST(BoardConfigCompile, RefusalsLeaveTheCopyAsItWas) {
  TempDir dir;
  const std::string good = MakeBoardConfig(kVarekFamily, 0x1D7A, 0x0E21).text;
  struct {
    const char *name;
    const BoardConfigFamily *family;
    std::string text;
    uint32_t region;
    uint32_t status;
  } cases[] = {
      {"another board's device id", &kVarekFamily, MakeBoardConfig(kVarekFamily, 0x1D7A, 0x0E22).text, 0, 11},
      {"another vendor", &kVarekFamily, MakeBoardConfig(kVarekFamily, 0x10DF, 0x0E21).text, 0, 11},
      {"wrong signature at 0", &kVarekFamily, Replace(good, "= 75464243", "= 75464244"), 0, 35},
      {"wrong SerDes signature", &kVarekFamily, Replace(good, "= 75534C55", "= 77534C55"), 0, 35},
      {"Dovo file on Varek", &kVarekFamily, MakeBoardConfig(kDovoFamily, 0x1D7A, 0x0E21).text, 0, 35},
      {"Varek file on Dovo", &kDovoFamily, good, 0, 35},
      {"wrong signature at 0x100", &kVarekFamily,
       Replace(good, "= 4D50493A", "= 4D50493B"), 0, 35},
      {"malformed line", &kVarekFamily, Replace(good, "Port 1 setting [0-FFh] = 22", "Port 1 setting [0-FFh] ="),
       0, 15},
      {"one checksum field only", &kVarekFamily, WithoutLine(good, "Serdes checksum"), 0, 15},
      {"no checksum field", &kVarekFamily,
       WithoutLine(WithoutLine(good, "Serdes checksum"), "Board config checksum"), 0, 15},
      {"fields beyond the region", &kOrviaFamily, MakeBoardConfig(kVarekFamily, 0x1D7A, 0x0E21).text, 0x1000, 15},
      {"empty file", &kVarekFamily, "", 0, 13},
  };
  for (auto &c : cases) {
    std::string path = dir.Write("fbc.dat", c.text);
    const uint32_t size = c.region ? c.region : c.family->regionSize;
    std::vector<uint8_t> region = AdapterCopy(size);
    const std::vector<uint8_t> before = region;
    FwAreaAdapterInfo a = Adapter(*c.family);
    EXPECT_EQ(CompileBoardConfigDataFile(&a, path.c_str(), region.data(), size, 0xBA), c.status) << c.name;
    EXPECT_EQ(region, before) << c.name;
  }
}

TEST(BoardConfigCompile, AssembledSerdesSignatureWithoutKeyword) {
  TempDir dir;
  // Four one-byte fields spell "ZFCS" at the SerDes start of the Orvia
  // family; other bytes there fail.
  for (bool good : {true, false}) {
    BoardConfigFile b;
    b.Field("Board word", 32, 1).BoardChecksum().PadTo(0x800);
    const char *sig = good ? "ZFCS" : "ZFCT";
    for (int i = 0; i < 4; ++i) b.Field("Lane id", 8, static_cast<uint8_t>(sig[i]));
    b.SerdesChecksum().Field("Lane tuning", 32, 7);
    std::string path = dir.Write("fbc.dat", b.text);
    std::vector<uint8_t> region = AdapterCopy(kOrviaFamily.regionSize);
    const std::vector<uint8_t> want = ExpectedRegion(b, kOrviaFamily, region);
    const std::vector<uint8_t> before = region;
    FwAreaAdapterInfo a = Adapter(kOrviaFamily);
    EXPECT_EQ(CompileBoardConfigDataFile(&a, path.c_str(), region.data(), region.size(), 0xBA), good ? 0u : 35u);
    EXPECT_EQ(region, good ? want : before);
  }
}

// The board configuration table's compile against the SerDes table's: the
// vendor id 0xFFFF placeholder and the board signatures of every family.
TEST(BoardConfigCompile, BoardTableFormDiffersFromTheSerdesForm) {
  TempDir dir;
  const std::string orvia = MakeBoardConfig(kOrviaFamily, 0x1D7A, 0x0E21).text;
  const std::string dovo = MakeBoardConfig(kDovoFamily, 0x1D7A, 0x0E21).text;
  struct {
    const char *name;
    const BoardConfigFamily *family;
    std::string text;
    uint32_t serdesStatus, boardStatus;
  } cases[] = {
      {"vendor id placeholder FFFF", &kOrviaFamily, MakeBoardConfig(kOrviaFamily, 0xFFFF, 0x0E21).text, 11, 0},
      {"another board signature on the oldest family", &kOrviaFamily,
       Replace(orvia, "= 42434647", "= 42434648"), 0, 35},
      {"another board signature on the newest family", &kDovoFamily, Replace(dovo, "= 77464243", "= 77464244"), 0,
       35},
      {"the family's own file", &kDovoFamily, dovo, 0, 0},
  };
  for (auto &c : cases) {
    std::string path = dir.Write("fbc.dat", c.text);
    FwAreaAdapterInfo a = Adapter(*c.family);
    for (bool board : {false, true}) {
      std::vector<uint8_t> region = AdapterCopy(c.family->regionSize);
      const std::vector<uint8_t> before = region;
      const uint32_t status =
          board ? CompileFCBoardConfigDataFile(&a, path.c_str(), region.data(), region.size(), 0xBA)
                : CompileBoardConfigDataFile(&a, path.c_str(), region.data(), region.size(), 0xBA);
      EXPECT_EQ(status, board ? c.boardStatus : c.serdesStatus) << c.name << (board ? " (board)" : " (SerDes)");
      if (status) {
        EXPECT_EQ(region, before) << c.name;
      } else {
        // The adapter's ids stand in the compiled region.
        BoardConfigFile same = MakeBoardConfig(*c.family, 0x1D7A, 0x0E21);
        if (std::string(c.name).find("signature") != std::string::npos) continue;  // the changed line stands
        EXPECT_EQ(region, ExpectedRegion(same, *c.family, before)) << c.name;
      }
    }
  }
}

}  // namespace

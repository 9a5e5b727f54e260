// Data files checked against the adapter before a table update, and
// templates checked before a table save.
#include "flashcfg/DataFileValidation.h"

#include "flashcfg/TemplateDataFile.h"
#include "tests/flashcfg/flashcfg_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using flashcfgtest::TempDir;

namespace {

// A data file of whole-byte fields (8, 16 or 32 bits) and the bytes it
// compiles to.
struct DataFile {
  std::string text;
  std::vector<uint8_t> bytes;
  size_t checksumAt = SIZE_MAX;

  DataFile &Field(const std::string &name, int bits, uint32_t value) {
    const char *range = bits == 8 ? "[0-FFh]" : bits == 16 ? "[0-FFFFh]" : "[0-FFFFFFFFh]";
    char line[128];
    snprintf(line, sizeof line, "%s %s = %X\r\n", name.c_str(), range, value);
    text += line;
    for (int i = 0; i < bits / 8; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }
  DataFile &Comment(const std::string &c) {
    text += "; " + c + "\r\n";
    return *this;
  }
  DataFile &Pad(int words) {
    for (int i = 0; i < words; ++i) Field("Reserved word", 32, 0);
    return *this;
  }
  // A checksum line: value computed so that the words sum to 0, or given.
  DataFile &Checksum(bool correct = true, uint32_t given = 0) {
    checksumAt = bytes.size();
    uint32_t sum = 0;
    std::vector<uint8_t> b = bytes;
    b.resize((b.size() + 4 + 3) & ~size_t(3), 0);
    for (size_t i = 0; i < b.size(); i += 4) sum += b[i] | b[i + 1] << 8 | b[i + 2] << 16 | uint32_t(b[i + 3]) << 24;
    return Field("Checksum", 32, correct ? 0u - sum : given);
  }
};

const FwAreaAdapterInfo kVarek{25, 1, 0x0101, 0x1D7A, 0};
const FwAreaAdapterInfo kOrvia{24, 1, 0x0202, 0x1D7A, 0};

DataFile Preload(uint32_t signature, uint16_t vendor, uint16_t device) {
  DataFile f;
  f.Comment("preload table")
      .Field("Signature", 32, signature)
      .Field("Subsystem vendor id", 16, vendor)
      .Field("Subsystem device id", 16, device)
      .Field("File version major", 8, 2)
      .Field("Setting A", 16, 0x1234)
      .Field("Setting B", 8, 0x56);
  return f;
}

TEST(FlashcfgValidate, PreloadFileAgainstTheAdapter) {
  TempDir dir;
  struct {
    const char *name;
    DataFile file;
    uint32_t status;
  } cases[] = {
      {"good", Preload(0x54524F56, 0x1D7A, 0x0101).Checksum(), 0},
      {"blank vendor id", Preload(0x54524F56, 0xFFFF, 0x0101).Checksum(), 0},
      {"blank device id", Preload(0x54524F56, 0x1D7A, 0x0000).Checksum(), 0},
      {"other vendor", Preload(0x54524F56, 0x1234, 0x0101).Checksum(), 11},
      {"other device", Preload(0x54524F56, 0x1D7A, 0x0303).Checksum(), 11},
      {"other family", Preload(0x444F564A, 0x1D7A, 0x0101).Checksum(), 35},
      {"no signature", DataFile().Field("Subsystem vendor id", 16, 0x1D7A).Checksum(), 35},
      {"checksum 0", Preload(0x54524F56, 0x1D7A, 0x0101).Checksum(false, 0), 14},
      {"no checksum line", Preload(0x54524F56, 0x1D7A, 0x0101), 14},
      {"stale checksum", Preload(0x54524F56, 0x1D7A, 0x0101).Checksum(false, 0x12345678), 12},
  };
  for (auto &c : cases) {
    std::string path = dir.Write("preload.dat", c.file.text);
    std::vector<uint8_t> image(64, 0xFF);
    EXPECT_EQ(ValidateFirmwareDataFile(&kVarek, 0x13, path.c_str(), image.data(), 64), c.status)
        << c.name << ": " << GetFwAreaLastError();
    if (c.status != 0) {
      EXPECT_EQ(image, std::vector<uint8_t>(64, 0xFF)) << c.name;
      continue;
    }
    std::vector<uint8_t> want = c.file.bytes;
    memset(&want[c.file.checksumAt], 0, 4);  // the checksum word comes back zeroed
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + want.size()), want) << c.name;
    EXPECT_EQ(image[want.size()], 0xFF) << c.name;
  }
  // A changed field under its old checksum line.
  DataFile f = Preload(0x54524F56, 0x1D7A, 0x0101).Checksum();
  std::string text = f.text;
  text.replace(text.find("= 1234"), 6, "= 1235");
  std::string path = dir.Write("changed.dat", text);
  std::vector<uint8_t> image(64, 0xFF);
  EXPECT_EQ(ValidateFirmwareDataFile(&kVarek, 0x107, path.c_str(), image.data(), 64), 12u);
}

TEST(FlashcfgValidate, RefusalsBeforeAnyCheck) {
  TempDir dir;
  std::vector<uint8_t> image(16, 0xFF);
  std::string good = dir.Write("good.dat", Preload(0x54524F56, 0x1D7A, 0x0101).Checksum().text);
  EXPECT_EQ(ValidateFirmwareDataFile(nullptr, 0x13, good.c_str(), image.data(), 16), 8u);
  EXPECT_EQ(ValidateFirmwareDataFile(&kVarek, 0x13, dir.Path("absent.dat").c_str(), image.data(), 16), 1u);
  EXPECT_EQ(ValidateFirmwareDataFile(&kVarek, 0x13, dir.Write("empty.dat", "").c_str(), image.data(), 16), 13u);
  // The file's fields run past a region of 12 bytes: refused, nothing written.
  EXPECT_EQ(ValidateFirmwareDataFile(&kVarek, 0x13, good.c_str(), image.data(), 12), 15u);
  EXPECT_EQ(image, std::vector<uint8_t>(16, 0xFF));
  EXPECT_NE(std::string(GetFwAreaLastError()).find("good.dat: line "), std::string::npos);
}

TEST(FlashcfgValidate, FirstGenerationConvergedVersionLimits) {
  TempDir dir;
  struct {
    uint16_t chipRev;
    uint32_t major;
    uint32_t status;
  } cases[] = {{1, 3, 0}, {1, 4, 354}, {2, 3, 354}, {2, 4, 0}, {3, 3, 0}};
  for (const auto &c : cases) {
    DataFile f;
    f.Field("Signature", 32, 0xCABA4821).Field("File version major", 8, c.major).Field("Pad", 8, 0)
        .Field("Pad", 16, 0).Checksum();
    std::string path = dir.Write("fcoe.dat", f.text);
    FwAreaAdapterInfo a{15, c.chipRev, 0x0101, 0x1D7A, 0};
    std::vector<uint8_t> image(32, 0);
    EXPECT_EQ(ValidateFirmwareDataFile(&a, 0x13, path.c_str(), image.data(), 32), c.status)
        << "rev " << c.chipRev << " major " << c.major;
  }
}

TEST(FlashcfgValidate, SerdesTableIds) {
  TempDir dir;
  struct {
    const char *name;
    uint32_t signature;
    uint16_t vendor, device;
    uint32_t status;
  } cases[] = {
      {"good", 0x5343465A, 0x1D7A, 0x0101, 0},
      {"other board's vendor", 0x5343465A, 0x1D7B, 0x0101, 11},
      {"blank vendor is no match here", 0x5343465A, 0xFFFF, 0x0101, 11},
      {"other device", 0x5343465A, 0x1D7A, 0x0000, 11},
      {"family signature", 0x75534C55, 0x1D7A, 0x0101, 35},
  };
  for (const auto &c : cases) {
    DataFile f;
    f.Field("Signature", 32, c.signature).Field("Subsystem vendor id", 16, c.vendor)
        .Field("Subsystem device id", 16, c.device).Field("No of Serdes Entries", 32, 2);
    std::string path = dir.Write("serdes.dat", f.text);
    std::vector<uint8_t> image(32, 0);
    EXPECT_EQ(ValidateFirmwareDataFile(&kVarek, 0x2B, path.c_str(), image.data(), 32), c.status) << c.name;
  }
}

// FC board configuration of the Orvia family: the SerDes signature lies at
// 0x800 inside the table.
DataFile BoardConfig(uint16_t vendor, uint16_t device, uint32_t serdesSignature) {
  DataFile f;
  f.Field("Signature", 32, 0x11111111)  // at 0: not the tested one
      .Field("Subsystem vendor id", 16, vendor)
      .Field("Subsystem device id", 16, device)
      .Pad((0x800 - 8) / 4)
      .Field("SerDes signature", 32, serdesSignature)
      .Field("Lane setting", 32, 7);
  return f;
}

TEST(FlashcfgValidate, BoardConfigurationIdsAndInnerSignature) {
  TempDir dir;
  struct {
    const char *name;
    DataFile file;
    uint32_t status;
  } cases[] = {
      {"good", BoardConfig(0x1D7A, 0x0202, 0x5343465A), 0},
      {"device differs, vendor matches", BoardConfig(0x1D7A, 0x0999, 0x5343465A), 11},
      {"device differs, vendor blank", BoardConfig(0xFFFF, 0x0999, 0x5343465A), 11},
      {"device blank", BoardConfig(0xFFFF, 0x0000, 0x5343465A), 0},
      {"other vendor", BoardConfig(0x1234, 0x0202, 0x5343465A), 11},
      {"another family's SerDes", BoardConfig(0x1D7A, 0x0202, 0x75534C55), 35},
  };
  for (auto &c : cases) {
    std::string path = dir.Write("fbc.dat", c.file.text);
    std::vector<uint8_t> image(0x1000, 0);
    EXPECT_EQ(ValidateFirmwareDataFile(&kOrvia, 0xBA, path.c_str(), image.data(), 0x1000), c.status)
        << c.name << ": " << GetFwAreaLastError();
  }
  // No signature at a tested offset: nothing passed.
  DataFile early;
  early.Field("Signature", 32, 0x5343465A).Field("Lane setting", 32, 1);
  std::string path = dir.Write("early.dat", early.text);
  std::vector<uint8_t> image(0x1000, 0);
  EXPECT_EQ(ValidateFirmwareDataFile(&kOrvia, 0xBA, path.c_str(), image.data(), 0x1000), 35u);
  // Another region code checks no ids and passes no signature.
  EXPECT_EQ(ValidateFirmwareDataFile(&kOrvia, 0x55, path.c_str(), image.data(), 0x1000), 35u);
}

TEST(FlashcfgValidate, SaveCheckOfTheTemplate) {
  TempDir dir;
  std::string tmpl = dir.Write("pfwa.dat",
                               "; save template\r\n"
                               "Signature [0-FFFFFFFFh] = 54524F56\r\n"
                               "Board name [\"8\"] = \"TEMPLATE\"\r\n"
                               "Setting [0-FFFFh] = 1\r\n"
                               "Other name [\"4\"] = \"abc\"\r\n");
  std::vector<uint8_t> table(32, 0xAB);
  ASSERT_EQ(ValidateFwAreaBufferForSaveToFileOperation(&kVarek, tmpl.c_str(), table.data(), 32, 0x13), 0u)
      << GetFwAreaLastError();
  // The template's strings go in (one whose value is shorter than declared as
  // zeros); numeric fields keep the table's bytes.
  std::vector<uint8_t> want(32, 0xAB);
  memcpy(&want[4], "TEMPLATE", 8);
  memset(&want[14], 0, 4);
  EXPECT_EQ(table, want);

  std::string other = dir.Write("other.dat",
                                "Signature [0-FFFFFFFFh] = 444F564A\r\n"
                                "Board name [\"8\"] = \"TEMPLATE\"\r\n");
  std::vector<uint8_t> keep(32, 0xAB);
  EXPECT_EQ(ValidateFwAreaBufferForSaveToFileOperation(&kVarek, other.c_str(), keep.data(), 32, 0x107), 35u);
  EXPECT_EQ(keep, std::vector<uint8_t>(32, 0xAB));

  DataFile fbc = BoardConfig(0x1D7A, 0x0202, 0x75534C55);
  std::string fbcTmpl = dir.Write("fbc-tmpl.dat", fbc.text);
  std::vector<uint8_t> big(0x1000, 0);
  EXPECT_EQ(ValidateFwAreaBufferForSaveToFileOperation(&kOrvia, fbcTmpl.c_str(), big.data(), 0x1000, 0xBA), 35u);

  EXPECT_EQ(ValidateFwAreaBufferForSaveToFileOperation(nullptr, tmpl.c_str(), table.data(), 32, 0x13), 8u);
  EXPECT_EQ(ValidateFwAreaBufferForSaveToFileOperation(&kVarek, dir.Path("none").c_str(), table.data(), 32, 0x13),
            1u);
  EXPECT_EQ(ValidateFwAreaBufferForSaveToFileOperation(&kVarek, tmpl.c_str(), table.data(), 8, 0x13), 15u);
}

}  // namespace

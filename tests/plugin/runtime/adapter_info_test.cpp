// The adapter information block over builder-made list entries and flash
// records: the lines each chip family shows and the version rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "flash/FlashComponentsVersion.h"
#include "flash/FlashMemoBlock.h"
#include "plugin/runtime/AdapterInfoCmdsProcessor.h"

namespace {

// Holds the four records the formatter reads, so a test sets up one adapter and changes just the
// fields it is about. The device id passed in decides which lines appear.
struct Fixture {
  CoreAdapterEntry adapter;
  CoreProtocolEntry fc;
  SFlashComponentsVersion versions;
  SFlashMemoBlock memo;

  explicit Fixture(uint16_t device) {
    // Zeroing comes before any field is set. A version left at zero shows as NA, and a memo block
    // without its signature adds no family line.
    memset(&adapter, 0, sizeof adapter);
    memset(&fc, 0, sizeof fc);
    memset(&versions, 0, sizeof versions);
    memset(&memo, 0, sizeof memo);
    // The words are vendor, device, sub vendor and subsystem, in that order. The Device ID line
    // takes its value from here, as no device id is set in the adapter entry.
    const uint16_t ids[4] = {0x1D7A, device, 0x1D7A, 0x0123};
    memcpy(fc.Device.DeviceChipProperty, ids, sizeof ids);
    strcpy(adapter.Manufacturer, "Zendar");
    strcpy(adapter.AdapterModel, "HX1");
    strcpy(adapter.SerialNumber, "S1");
    adapter.VendorID = 0x1D7A;
    adapter.SubVendorID = 0x1D7A;
    adapter.SubSystemID = 0x123;
    adapter.PciBusNumber = 0x3b;
    adapter.ChipRevision = 2;
    adapter.AdapterType = 2;
  }
  // Copies four signature characters without a terminator and the first three version bytes. A
  // fourth version byte exists and stays as it was.
  void Sign(const uint8_t (&ffv)[3]) {
    memcpy(&memo.Signature, "FMBS", 4);
    memcpy(memo.FfvVersion, ffv, 3);
  }
  std::string Text() const {
    char text[4096] = {0};
    AdapterInfoCmdsProcessor::FormatAdapterInfo(&adapter, &fc, versions, memo, text, sizeof text);
    return text;
  }
};

// Taking an array reference of exactly three lets callers write {8, 1, 5} in place, and a fourth
// value would not compile.
void Set(uint8_t *field, const uint8_t (&v)[3]) { memcpy(field, v, 3); }

// The value a labelled line shows, "" when the line is absent.
std::string ValueOf(const std::string &text, const std::string &label) {
  // The first match wins, even inside a longer label: "Device ID" finds its own line because that
  // comes before "Subsystem Device ID".
  const std::string key = label + ": ";
  size_t at = text.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  // Without a closing newline the count becomes very large and substr stops at the end of the
  // text.
  return text.substr(at, text.find('\n', at) - at);
}

size_t Lines(const std::string &text) {
  size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

TEST(AdapterInfoText, PlainAdapterShowsSeventeenLinesWithTheEntryValues) {
  Fixture f(0x2532);
  strcpy(f.adapter.FlashFirmwareVersion, "8.08.231");
  // Shows as 8.01.05: the second and third parts are padded to two digits, the first is not.
  Set(f.versions.FwPreloadVersion, {8, 1, 5});
  Set(f.versions.MpiFwVersion, {1, 2, 3});  // not shown for this family
  f.Sign({9, 9, 9});                         // nor its memo block
  // Comparing the whole text also fixes the order of the lines and the indent, which is six blanks
  // on each line but the first.
  EXPECT_EQ(f.Text(),
            "Manufacturer: Zendar\n"
            "      Model: HX1\n"
            "      Serial Number: S1\n"
            "      Vendor ID: 0x1d7a\n"
            "      Device ID: 0x2532\n"
            "      Subsystem Device ID: 0x123\n"
            "      Subsystem Vendor ID: 0x1d7a\n"
            "      PCI Bus ID: 0x3b\n"
            "      Chip Revision: 2\n"
            "      Type: Fibre Channel Adapter\n"
            "      Multiboot Version: NA\n"
            "      Flash Firmware Version: 8.08.231\n"
            "      Flash BIOS Version: NA\n"
            "      Flash FCode Version: NA\n"
            "      Flash EFI Version: NA\n"
            "      Flash Preload Firmware Area Version: 8.01.05\n"
            "      Flash FC Board Config Version: NA\n");
}

TEST(AdapterInfoText, LinesOfEachFamilyGroup) {
  struct Case {
    uint16_t device;
    size_t lines;  // with a signed memo block of a family version
    bool family;
  } cases[] = {
      {0x2532, 17, false}, {0x8031, 17, false}, {0x2031, 18, true},
      {0x2261, 22, true},  {0x2971, 22, true},  {0x2281, 24, true},
  };
  for (const Case &c : cases) {
    Fixture f(c.device);
    f.Sign({14, 3, 10});
    const std::string text = f.Text();
    EXPECT_EQ(Lines(text), c.lines) << std::hex << c.device;
    EXPECT_EQ(ValueOf(text, "Family Firmware Version"), c.family ? "14.03.10" : "") << std::hex << c.device;
  }
}

TEST(AdapterInfoText, VersionRulesOverComponentAndMemoRecords) {
  struct Case {
    uint8_t version[3];
    // The two columns differ just for three 0xFF bytes, which the preload and board lines print
    // and the others treat as NA. One differing byte is enough to print: {0xFF, 0xFF, 0} gives
    // 255.255.00 everywhere.
    const char *preloadAndBoard;  // the preload and FC board lines
    const char *other;            // the MPI, PEP, MPI SoftROM and SerDes lines
  } cases[] = {
      {{0, 0, 0}, "NA", "NA"},
      {{0xFF, 0xFF, 0xFF}, "255.255.255", "NA"},
      {{8, 1, 5}, "8.01.05", "8.01.05"},
      {{0, 0, 1}, "0.00.01", "0.00.01"},
      {{0xFF, 0xFF, 0}, "255.255.00", "255.255.00"},
  };
  const char *const otherLabels[] = {"Flash MPI Firmware Version",     "Flash PEP Firmware Version",
                                     "Flash PEP Board Config Version", "Flash PEP SoftROM Version",
                                     "Flash MPI SoftROM Version",      "Flash PCIE Serdes Version"};
  for (const Case &c : cases) {
    // This device shows all the labels checked below. On a family that lacks one, ValueOf would
    // return "" and the comparison would fail.
    Fixture f(0x2281);
    SFlashComponentsVersion &v = f.versions;
    for (uint8_t *field : {v.FwPreloadVersion, v.FcBoardConfigVersion, v.MpiFwVersion, v.PepFwVersion,
                           v.PepBoardConfigVersion, v.PepSoftRomVersion, v.MpiSoftRomVersion, v.PcieSerdesVersion})
      memcpy(field, c.version, 3);
    const std::string text = f.Text();
    EXPECT_EQ(ValueOf(text, "Flash Preload Firmware Area Version"), c.preloadAndBoard) << c.other;
    EXPECT_EQ(ValueOf(text, "Flash FC Board Config Version"), c.preloadAndBoard) << c.other;
    for (const char *label : otherLabels) EXPECT_EQ(ValueOf(text, label), c.other) << label;
  }
}

TEST(AdapterInfoText, FamilyVersionNeedsASignedBlockAndANonZeroVersion) {
  struct Case {
    // Exactly four bytes are copied from here, so the blank signature is spelled with four NULs.
    // "SBMF" holds the right letters in reverse byte order and must not count as signed.
    const char *signature;
    uint8_t ffv[3];
    const char *shown;  // "" the line is left out
  } cases[] = {
      {"FMBS", {8, 1, 5}, "8.01.05"},   {"FMBS", {0, 0, 0}, ""},     {"SBMF", {8, 1, 5}, ""},
      {"\0\0\0\0", {8, 1, 5}, ""},      {"FMBS", {0, 0, 7}, "0.00.07"},
  };
  for (const Case &c : cases) {
    Fixture f(0x2261);
    memcpy(&f.memo.Signature, c.signature, 4);
    memcpy(f.memo.FfvVersion, c.ffv, 3);
    f.memo.FfvVersion[3] = 9;  // the fourth byte is not shown
    EXPECT_EQ(ValueOf(f.Text(), "Family Firmware Version"), c.shown) << c.signature;
  }
}

TEST(AdapterInfoText, EntryTextsAndTypeWords) {
  struct Case {
    uint32_t type;
    const char *word;
  } cases[] = {{0, "Unknown"}, {1, "Ethernet Adapter"}, {4, "Tolvane CNA"}, {8, "RDMA CNA"}, {9, "Unknown"}};
  for (const Case &c : cases) {
    Fixture f(0x2532);
    f.adapter.AdapterType = c.type;
    EXPECT_EQ(ValueOf(f.Text(), "Type"), c.word) << c.type;
  }
  Fixture f(0x2532);
  f.adapter.Manufacturer[0] = '\0';   // an empty manufacturer stays empty
  f.adapter.AdapterModel[0] = '\0';   // the others show NA
  memset(f.adapter.SerialNumber, 'Z', sizeof f.adapter.SerialNumber);  // no terminator: bounded
  const std::string text = f.Text();
  // Checked by position because ValueOf gives "" both for an empty value and for an absent line.
  // The 21 characters are 14 of label, one newline and the next line's six blanks.
  EXPECT_EQ(text.substr(0, 21), "Manufacturer: \n      ");
  EXPECT_EQ(ValueOf(text, "Model"), "NA");
  EXPECT_EQ(ValueOf(text, "Serial Number"), std::string(32, 'Z'));
}

TEST(AdapterInfoText, LinesThatDoNotFitAreLeftOut) {
  Fixture f(0x2281);
  // The three lines kept take 21 + 17 + 24 = 62 characters, 63 with the terminator. The Vendor ID
  // line does not fit in what is left, and no part of it may appear.
  char text[64];
  memset(text, 0, sizeof text);
  AdapterInfoCmdsProcessor::FormatAdapterInfo(&f.adapter, &f.fc, f.versions, f.memo, text, sizeof text);
  EXPECT_EQ(std::string(text), "Manufacturer: Zendar\n      Model: HX1\n      Serial Number: S1\n");
}

}  // namespace

// The plug-in's adapter model tests as one table: for each set of PCI ids,
// exactly the tests that must hold.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/runtime/AdapterModel.h"

namespace {

// Pairs a test function with the word that stands for it in the case table.
struct Predicate {
  const char *name;
  bool (*fn)(HbaDeviceChipProperty);
};

// The names must be spelled as in the case table. A word there that matches no name here is never
// looked up, so it checks nothing.
const Predicate kPredicates[] = {
    {"Vcx4Gb", IsVcx4GbFamily},
    {"Vcx8Gb", IsVcx8GbFamily},
    {"Cna", IsCnaFamily},
    {"Dovo", IsDovoFamily},
    {"Orvia", IsOrviaFamily},
    {"Vcx16Gb", IsVcx16GbFamily},
    {"OrviaCna", IsOrviaCnaFamily},
    {"Brenlow", IsBrenlowDevice},
    {"K9T", IsK9TDevice},
    {"Sarnick", IsSarnickFamily},
    {"Varek", IsVarekFamily},
    {"ListedSubsystem", IsListedSubsystemAdapter},
    {"DovoListedBoard", IsDovoListedBoard},
    {"Encryption", IsEncryptionAdapter},
    {"OrviaMezz", IsOrviaMezzAdapter},
    {"Zebrin", IsZebrinAdapter},
    {"Sarnick32GMezz", IsSarnick32GMezzAdapter},
    {"Sarnick16GMezz", IsSarnick16GMezzAdapter},
    {"Hestrin", IsHestrinAdapter},
};

// Clears the whole structure first, so anything beyond the four ids has a known value.
HbaDeviceChipProperty Chip(uint16_t vendor, uint16_t device, uint16_t subVendor, uint16_t subSystem) {
  HbaDeviceChipProperty c;
  memset(&c, 0, sizeof c);
  c.VendorId = vendor;
  c.DeviceId = device;
  c.SubVendorId = subVendor;
  c.SubSystemId = subSystem;
  return c;
}

// A test not named in holds must return false for these ids. After adding an entry to kPredicates,
// go through the rows and name it wherever it is true.
struct Case {
  uint16_t vendor, device, subVendor, subSystem;
  const char *holds;  // names of the tests that are true, blank separated
};

// Neighbouring rows often differ in one id to show that it matters. With 0x2289 and subsystem
// 0x06C5, sub vendor 0x1014 gives Encryption and 0x1D7A does not; with vendor 0x1078 nothing
// holds, even for ids that match under 0x1D7A.
const Case kCases[] = {
    {0x1078, 0x2089, 0x1D7A, 0x02E8, ""},
    {0x1D7A, 0x0000, 0x0000, 0x0000, ""},
    {0x1D7A, 0x2422, 0x1D7A, 0x0001, "Vcx4Gb"},
    {0x1D7A, 0x5432, 0x1D7A, 0x0001, "Vcx4Gb"},
    {0x1D7A, 0x2533, 0x1D7A, 0x0001, "Vcx8Gb"},
    {0x1D7A, 0x8001, 0x1D7A, 0x0001, "Cna Brenlow"},
    {0x1D7A, 0x8021, 0x1D7A, 0x0001, "Cna K9T"},
    {0x1D7A, 0x8031, 0x1D7A, 0x0001, "Cna Orvia OrviaCna"},
    {0x1D7A, 0x8831, 0x1D7A, 0x0001, "Cna Orvia OrviaCna"},
    {0x1D7A, 0x2031, 0x1D7A, 0x0001, "Orvia Vcx16Gb"},
    {0x1D7A, 0x2831, 0x1D7A, 0x0001, "Orvia Vcx16Gb"},
    {0x1D7A, 0x2031, 0x1D7A, 0x0255, "Orvia Vcx16Gb OrviaMezz"},
    {0x1D7A, 0x2031, 0x103C, 0x1939, "Orvia Vcx16Gb OrviaMezz Hestrin"},
    {0x1D7A, 0x2031, 0x103C, 0x8002, "Orvia Vcx16Gb Zebrin"},
    {0x1D7A, 0x2831, 0x103C, 0x8002, "Orvia Vcx16Gb"},
    {0x1D7A, 0x2081, 0x1D7A, 0x02E1, "Dovo DovoListedBoard"},
    {0x1D7A, 0x2189, 0x1D7A, 0x0001, "Dovo"},
    {0x1D7A, 0x2989, 0x1D7A, 0x0001, "Dovo"},
    {0x1D7A, 0x2091, 0x1D7A, 0x0001, ""},
    {0x1D7A, 0x2089, 0x1D7A, 0x02E8, "Dovo DovoListedBoard Encryption"},
    {0x1D7A, 0x2089, 0x1014, 0x06C6, "Dovo Encryption"},
    {0x1D7A, 0x2289, 0x1014, 0x06C5, "Dovo DovoListedBoard Encryption"},
    {0x1D7A, 0x2289, 0x1D7A, 0x06C5, "Dovo DovoListedBoard"},
    {0x1D7A, 0x2289, 0x1D7A, 0x02F1, "Dovo Encryption"},
    {0x1D7A, 0x2889, 0x1D7A, 0x0312, "Dovo DovoListedBoard Encryption"},
    {0x1D7A, 0x2261, 0x1D7A, 0x02B9, "Sarnick Sarnick32GMezz ListedSubsystem"},
    {0x1D7A, 0x2261, 0x1D7A, 0x02B8, "Sarnick Sarnick16GMezz ListedSubsystem"},
    {0x1D7A, 0x2A61, 0x1D7A, 0x0001, "Sarnick"},
    {0x1D7A, 0x2B61, 0x1D7A, 0x0001, "Sarnick"},
    {0x1D7A, 0x2061, 0x1D7A, 0x0001, ""},
    {0x1D7A, 0x2071, 0x1D7A, 0x0001, "Varek"},
    {0x1D7A, 0x2271, 0x1D7A, 0x0001, "Varek"},
    {0x1D7A, 0x2971, 0x1D7A, 0x0001, "Varek"},
    {0x1D7A, 0x2171, 0x1D7A, 0x0001, ""},
    {0x1D7A, 0x2532, 0x1028, 0x0001, "Vcx8Gb ListedSubsystem"},
    {0x1D7A, 0x2532, 0x1D7A, 0x015B, "Vcx8Gb ListedSubsystem"},
    {0x1D7A, 0x2532, 0x1D7A, 0x02F3, "Vcx8Gb ListedSubsystem"},
    {0x1078, 0x2532, 0x1028, 0x015B, ""},
};

TEST(AdapterModel, EachCaseHoldsExactlyItsTests) {
  for (const Case &c : kCases) {
    const HbaDeviceChipProperty chip = Chip(c.vendor, c.device, c.subVendor, c.subSystem);
    // The blanks at both ends make the search match whole words. Without them "Orvia" would be
    // found inside "OrviaCna" and "Dovo" inside "DovoListedBoard". An empty list becomes two
    // blanks and matches no name.
    const std::string holds = std::string(" ") + c.holds + " ";
    for (const Predicate &t : kPredicates) {
      const bool expected = holds.find(std::string(" ") + t.name + " ") != std::string::npos;
      EXPECT_EQ(t.fn(chip), expected) << t.name << " for " << std::hex << c.vendor << "/" << c.device << "/"
                                      << c.subVendor << "/" << c.subSystem;
    }
  }
}

TEST(AdapterModel, ChipPropertyOfADeviceRecord) {
  // Four little-endian words: 7A 1D is vendor 0x1D7A, 89 22 device 0x2289, 14 10 sub vendor 0x1014
  // and C5 06 subsystem 0x06C5. The rest of the record is zero.
  uint8_t record[80] = {0x7A, 0x1D, 0x89, 0x22, 0x14, 0x10, 0xC5, 0x06};
  const HbaDeviceChipProperty chip = ChipPropertyOf(record);
  EXPECT_EQ(chip.DeviceId, 0x2289);
  // Encryption holds for this device and subsystem with sub vendor 0x1014 but not with 0x1D7A, so
  // this also shows that the sub vendor was read from its place.
  EXPECT_TRUE(IsEncryptionAdapter(chip));
}

}  // namespace

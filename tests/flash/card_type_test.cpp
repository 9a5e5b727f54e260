#include <gtest/gtest.h>

#include "flash/CardTypeList.h"
#include "flash/ImageChipRevision.h"
#include "flash/ImageLayoutTable.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/multiboot_components.h"

using namespace hbatest::flash;

namespace {

const ILT_Header_t *Table(const Bytes &b) { return reinterpret_cast<const ILT_Header_t *>(b.data()); }

constexpr uint16_t kVendor = 0x1D7A;

TEST(CardTypeList, EntryMatchWithAndWithoutWildcards) {
  struct Case {
    const char *what;
    ILT_CardTypeList_Entry_t entry;
    uint32_t ssdid, ssvid;
    int plain, orvia;
  } cases[] = {
      {"K9T wildcard entry, any adapter", {kVendor, 0x8020, 0xFFFF, 0xFFFF}, 0x0150, kVendor, 1, 0},
      {"K9T wildcard entry, adapter ids 0xFFFF", {kVendor, 0x8020, 0xFFFF, 0xFFFF}, 0xFFFF, 0xFFFF, 1, 1},
      {"second K9T device", {kVendor, 0x8021, 0xFFFF, 0xFFFF}, 0x1234, 0x5678, 1, 0},
      {"earliest family, any ssdid", {kVendor, 0x8000, kVendor, 0xFFFF}, 0x0999, kVendor, 1, 0},
      {"earliest family, other ssvid", {kVendor, 0x8001, kVendor, 0xFFFF}, 0x0999, 0x10DF, 0, 0},
      {"other vendor: no wildcard", {0x10DF, 0x8000, kVendor, 0xFFFF}, 0x0999, kVendor, 0, 0},
      {"other vendor: exact ids", {0x10DF, 0x8000, kVendor, 0xFFFF}, 0xFFFF, kVendor, 1, 1},
      {"device without wildcards", {kVendor, 0x8022, 0xFFFF, 0xFFFF}, 0x0150, kVendor, 0, 0},
      {"exact match", {kVendor, 0x2031, kVendor, 0x0150}, 0x0150, kVendor, 1, 1},
      {"other ssdid", {kVendor, 0x2031, kVendor, 0x0150}, 0x0151, kVendor, 0, 0},
      {"ids swapped", {kVendor, 0x2031, kVendor, 0x0150}, kVendor, 0x0150, 0, 0},
      {"adapter id beyond 16 bits", {kVendor, 0x8044, kVendor, 0x0150}, 0x10150, kVendor, 0, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(ILT_CardTypeList_CompareSignature(&c.entry, c.ssdid, c.ssvid), c.plain) << c.what;
    // An adapter of the entry's own device.
    EXPECT_EQ(ILT_OrviaCardTypeList_CompareSignature(&c.entry, c.entry.deviceID, c.ssdid, c.ssvid), c.orvia)
        << c.what;
  }
  EXPECT_EQ(ILT_CardTypeList_CompareSignature(nullptr, 0, 0), 0);
  EXPECT_EQ(ILT_OrviaCardTypeList_CompareSignature(nullptr, 0x8031, 0, 0), 0);
}

// The later families' match takes the card type's device id as well: boards
// of two families may carry the same subsystem ids, and an image of the
// other family must not match (adapter ssdid 0x0150, ssvid 0x1D7A).
TEST(CardTypeList, LaterFamiliesMatchTheCardTypesFamily) {
  struct Case {
    const char *what;
    uint16_t entryDevice, adapterDevice;
    int match;
  } cases[] = {
      {"third family card type, second family adapter", 0x8044, 0x8031, 0},
      {"second family card type, third family adapter", 0x8031, 0x8041, 0},
      {"third family card type, its other device", 0x8044, 0x8041, 1},
      {"NIC function card type, FC function adapter", 0x8030, 0x8031, 1},
      {"second family CNA card type, its FC board", 0x8031, 0x2031, 1},
      {"second family FC card type, its 16 Gb sibling", 0x2031, 0x2831, 1},
      {"first dual-bank card type, second dual-bank adapter", 0x2261, 0x2281, 0},
      {"first dual-bank card type, another board of it", 0x2261, 0x2271, 1},
      {"second dual-bank card type, another board of it", 0x2281, 0x2089, 1},
      {"second dual-bank card type, third family adapter", 0x2281, 0x8044, 0},
  };
  for (const Case &c : cases) {
    const ILT_CardTypeList_Entry_t entry{kVendor, c.entryDevice, kVendor, 0x0150};
    EXPECT_EQ(ILT_OrviaCardTypeList_CompareSignature(&entry, c.adapterDevice, 0x0150, kVendor), c.match) << c.what;
    IltSpec spec = ComponentFamilySpec(ComponentFamily::kOrvia);
    spec.cardLists = {IltCardList{0, {{kVendor, c.entryDevice, kVendor, 0x0150}}}};
    const Bytes image = BuildMultibootImage(spec);
    EXPECT_EQ(ILT_OrviaCardTypeList_GetMyCardTypeFromCardList(Table(image), c.adapterDevice, 0x0150, kVendor),
              c.match ? 0 : -1)
        << c.what;
  }
}

// The default-list search and the adapter's card type over the lists of one
// table (adapter ssdid 0x0150, ssvid 0x1D7A).
TEST(CardTypeList, DefaultSearchAndCardType) {
  const IltCardEntry mine{kVendor, 0x2031, kVendor, 0x0150};
  const IltCardEntry other{kVendor, 0x2031, kVendor, 0x0777};
  struct Case {
    const char *what;
    std::vector<IltCardList> lists;
    int inDefault, cardType;
  } cases[] = {
      {"default and type 2 lists hold it", {{0, {other, mine}}, {2, {mine}}}, 1, 2},
      {"lone default list", {{0, {mine}}}, 1, 0},
      {"no list holds it", {{0, {other}}, {2, {other}}}, 0, -1},
      {"only a type 2 list", {{0, {other}}, {2, {mine}}}, 0, 2},
      {"default list after a typed one", {{1, {other}}, {0, {other, other, mine}}}, 1, -1},
      {"default only, beside a typed list", {{0, {mine}}, {1, {other}}}, 1, -1},
      {"first typed list wins", {{0, {mine}}, {1, {other, mine}}, {4, {mine}}}, 1, 1},
      {"lone typed list", {{4, {mine}}}, 0, 4},
      {"card type read as signed", {{0, {mine}}, {0x8000, {mine}}}, 1, -32768},
      {"empty lists", {{0, {}}, {2, {}}}, 0, -1},
      {"no lists", {}, 0, -1},
  };
  for (const Case &c : cases) {
    IltSpec spec;
    spec.cardLists = c.lists;
    Bytes image = BuildMultibootImage(spec);
    const ILT_Header_t *t = Table(image);
    EXPECT_EQ(ILT_CardTypeList_SearchSignatureInDefaultCardList(t, 0x0150, kVendor), c.inDefault) << c.what;
    EXPECT_EQ(ILT_CardTypeList_GetMyCardTypeFromCardList(t, 0x0150, kVendor), c.cardType) << c.what;
    EXPECT_EQ(ILT_K9TCardTypeList_GetMyCardTypeFromCardList(t, 0x0150, kVendor), c.cardType) << c.what;
  }
  EXPECT_EQ(ILT_CardTypeList_SearchSignatureInDefaultCardList(nullptr, 0, 0), 0);
  EXPECT_EQ(ILT_CardTypeList_GetMyCardTypeFromCardList(nullptr, 0, 0), -1);
}

TEST(CardTypeList, MaskAndRevisionComparisons) {
  struct MaskCase {
    uint16_t mask, cardType;
    int match;
  } masks[] = {
      {0x8000, 0x0001, 1}, {0x8000, 0x0000, 1}, {0x0000, 0x0004, 1}, {0x0006, 0x0004, 1},
      {0x0002, 0x0000, 0}, {0x0002, 0x0001, 0}, {0x8002, 0x0002, 1}, {0x0002, 0x8002, 1},
      {0x0001, 0x8000, 0}, {0x4000, 0x4000, 1}, {0x4000, 0xFFFF, 1}, {0x7FFF, 0x8000, 0},
  };
  for (const MaskCase &c : masks)
    EXPECT_EQ(CardTypeComapre(c.mask, c.cardType), c.match) << std::hex << c.mask << " vs " << c.cardType;

  uint16_t mask = 0xFFFF;
  ResetSwapBit(&mask);
  EXPECT_EQ(mask, 0x7FFF);
  ResetSwapBit(nullptr);

  struct RevCase {
    uint16_t adapter, region;
    int match;
  } revs[] = {{0x54, 0, 1}, {0x54, 0x54, 1}, {0x54, 0x53, 0}, {0, 0x54, 0}, {0, 0, 1}};
  for (const RevCase &c : revs)
    EXPECT_EQ(HwRevComapre(c.adapter, c.region), c.match) << std::hex << c.adapter << " " << c.region;
}

TEST(CardTypeList, ComponentCounts) {
  struct Region {
    uint16_t mask, chipRev;
  } regions[] = {{0, 0}, {0x8000, 0x54}, {0x0001, 0}, {0x0002, 0x53}, {0x0006, 0x54}, {0x8004, 0}};
  IltSpec spec;
  for (const Region &r : regions) {
    IltRegionSpec s;
    s.cardTypeMask = r.mask;
    s.chipRevision = r.chipRev;
    s.payload.assign(8, 0);
    spec.regions.push_back(s);
  }
  Bytes image = BuildMultibootImage(spec);
  const ILT_Header_t *t = Table(image);
  struct Case {
    uint16_t cardType;
    int count, countForRev54;
  } cases[] = {
      {0xFFFF, 2, 2},  // -1 from a failed search: only the components for every card type
      {0x0000, 2, 2}, {0x0001, 3, 3}, {0x0002, 4, 3}, {0x0004, 4, 4}, {0x8002, 2, 2},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(HowManyImagesForCardType(t, c.cardType), c.count) << c.cardType;
    EXPECT_EQ(HowManyImagesForCardTypeGeneric(t, c.cardType, 0x54), c.countForRev54) << c.cardType;
  }
  EXPECT_EQ(HowManyImagesForCardTypeGeneric(t, 0x0002, 0x53), 2);
  EXPECT_EQ(HowManyImagesForCardType(nullptr, 1), 0);
  IltSpec none;
  EXPECT_EQ(HowManyImagesForCardType(Table(BuildMultibootImage(none)), 0), 0);
}

TEST(ImageChipRevision, RulesByRegionCode) {
  struct Case {
    uint16_t code, entryRev, adapterRev;
    int result;
  } cases[] = {
      // Firmware for revisions from 0x58 on.
      {0x97, 0x58, 0x58, 0}, {0x97, 0x58, 0x59, -3}, {0x97, 0x55, 0x55, -13}, {0x97, 0x58, 0x57, -13},
      {0x97, 0x00, 0x50, 0},
      // Firmware for revision 0x54.
      {0x74, 0x00, 0x54, 0}, {0x74, 0x00, 0x58, -13}, {0x74, 0x00, 0x00, -13}, {0x74, 0x54, 0x58, -3},
      {0x74, 0x54, 0x54, 0}, {0x74, 0x55, 0x54, -13},
      // CRB initialisation.
      {0x70, 0x54, 0x00, -12}, {0x70, 0x00, 0x00, 0}, {0x70, 0x00, 0x54, 0}, {0x70, 0x54, 0x54, 0},
      {0x70, 0x54, 0x58, -3},
      // Mini-dump template and reset sequence: revision 0 only.
      {0xA3, 0x00, 0x54, 0}, {0xA3, 0x54, 0x54, -16}, {0xB1, 0x00, 0x58, 0}, {0xB1, 0x58, 0x58, -15},
      // Components for every revision.
      {0x00, 0x99, 0x54, 0}, {0x01, 0x53, 0x54, 0}, {0x07, 0x58, 0x00, 0}, {0x9E, 0x01, 0x02, 0},
      {0xE5, 0xFF, 0x54, 0}, {0x112, 0x54, 0x58, 0},
      // Codes without a rule.
      {0x81, 0x00, 0x54, -3}, {0x40, 0x00, 0x54, -3}, {0xB0, 0x00, 0x00, -3}, {0x67, 0x00, 0x58, -3},
      {0x71, 0x00, 0x54, -3}, {0x113, 0x00, 0x54, -3},
  };
  for (const Case &c : cases) {
    ILT_Region_t r{};
    r.regionType = c.code;
    r.chipRevision = c.entryRev;
    EXPECT_EQ(ValidateImageChipRevision(&r, c.adapterRev), c.result)
        << std::hex << c.code << " entry " << c.entryRev << " adapter " << c.adapterRev;
  }
  // PEP firmware fits whatever its card-type mask; a missing entry never fits.
  for (uint16_t mask : {0, 1, 2, 7}) {
    ILT_Region_t r{};
    r.regionType = 0xD1;
    r.swapModeCardType = mask;
    r.chipRevision = 0x33;
    EXPECT_EQ(ValidateImageChipRevision(&r, 0x58), 0) << mask;
  }
  EXPECT_EQ(ValidateImageChipRevision(nullptr, 0x58), -3);
}

}  // namespace

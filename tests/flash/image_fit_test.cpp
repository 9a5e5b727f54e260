#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "flash/ImageLayoutTable.h"
#include "flash/ImageLayoutValidation.h"
#include "tests/fixtures/flash_images.h"

using namespace hbatest::flash;

namespace {

const ILT_Header_t *Table(const Bytes &b) { return reinterpret_cast<const ILT_Header_t *>(b.data()); }

constexpr uint16_t kSsvid = 0x1D7A, kSsdid = 0x0150;
constexpr uint16_t kRev = 0x58;  // a chip revision every family's list accepts

using HeaderValidator = int (*)(uint32_t, uint32_t, const ILT_Header_t *, uint32_t, uint16_t);
using SequenceCheck = int (*)(const ILT_Header_t *, const uint32_t *, uint16_t, uint16_t);
using ListFiller = void (*)(uint32_t *, uint32_t, uint16_t);

struct FamilyCase {
  const char *name;
  IltFamily family;
  HeaderValidator validate;
  SequenceCheck sequence;
  ListFiller fill;
  uint32_t slots;
};

const FamilyCase kFamilies[] = {
    {"K9T", IltFamily::kK9T, ValidateILTImageHeader, ValidateILTImageRegionsToUpdate, ILT_InitK9TRegionsToUpdate,
     ILT_K9T_REGION_SLOTS},
    {"Orvia", IltFamily::kOrvia, ValidateOrviaILTImageHeader, ValidateOrviaILTImageRegionsToUpdate,
     ILT_InitOrviaRegionsToUpdate, ILT_ORVIA_REGION_SLOTS},
    {"Tamra", IltFamily::kTamra, ValidateTamraILTImageHeader, ValidateTamraILTImageRegionsToUpdate,
     ILT_InitTamraRegionsToUpdate, ILT_TAMRA_REGION_SLOTS},
    {"Varek", IltFamily::kVarek, ValidateVarekILTImageHeader, ValidateVarekILTImageRegionsToUpdate,
     ILT_InitVarekSecuredOnlineRegionsToUpdate, ILT_VAREK_REGION_SLOTS},
    {"Dovo", IltFamily::kDovo, ValidateDovoILTImageHeader, ValidateDovoILTImageRegionsToUpdate,
     ILT_InitDovoOnlineRegionsToUpdate, ILT_DOVO_REGION_SLOTS},
};

int Validate(const FamilyCase &f, const Bytes &image, uint16_t rev = kRev) {
  return f.validate(kSsdid, kSsvid, Table(image), static_cast<uint32_t>(image.size()), rev);
}

IltSpec Spec(const FamilyCase &f, uint16_t rev = kRev) { return FamilyIltSpec(f.family, rev, kSsvid, kSsdid); }

TEST(ImageFit, ListFillersWriteEachFamilysCodes) {
  for (const FamilyCase &f : kFamilies) {
    for (uint16_t rev : {0x53, 0x54}) {
      std::vector<uint16_t> codes = IltFamilyExpectedCodes(f.family, rev);
      uint32_t slots[32];
      std::fill(std::begin(slots), std::end(slots), 0xEEEEEEEEu);
      f.fill(slots, f.slots, rev);
      for (uint32_t k = 0; k < f.slots; ++k)
        EXPECT_EQ(slots[k], k < codes.size() ? codes[k] : 0u) << f.name << " slot " << k;
      EXPECT_EQ(slots[f.slots], 0xEEEEEEEEu) << f.name;

      // A short count still gets every code; only count slots are cleared.
      std::fill(std::begin(slots), std::end(slots), 0xEEEEEEEEu);
      f.fill(slots, 2, rev);
      for (uint32_t k = 0; k < codes.size(); ++k) EXPECT_EQ(slots[k], codes[k]) << f.name << " slot " << k;
      EXPECT_EQ(slots[codes.size()], 0xEEEEEEEEu) << f.name;
    }
  }
}

// An image carrying every component a family's flow expects fits an adapter
// of that family.
TEST(ImageFit, FamilyImagesAreAccepted) {
  for (const FamilyCase &f : kFamilies) {
    for (uint16_t rev : {0x54, 0x58, 0x60}) {
      Bytes image = BuildMultibootImage(Spec(f, rev));
      EXPECT_EQ(Validate(f, image, rev), 0) << f.name << " rev " << rev;
    }
  }
}

// Each expected component, given only in a version for another chip
// revision, refuses the image with 505 when the code has a revision rule;
// codes without one fit every revision.
TEST(ImageFit, ExpectedRegionOnlyForOtherRevisions) {
  const std::set<uint16_t> ruled = {0x70, 0x74, 0x97, 0xA3, 0xB1};
  for (const FamilyCase &f : kFamilies) {
    for (uint16_t rev : {0x54, 0x58}) {
      const IltSpec good = Spec(f, rev);
      for (size_t i = 0; i < good.regions.size(); ++i) {
        IltSpec spec = good;
        spec.regions[i].chipRevision = 0x59;  // never the adapter's, refused by every rule
        const uint16_t code = spec.regions[i].regionType;
        EXPECT_EQ(Validate(f, BuildMultibootImage(spec), rev), ruled.count(code) ? 505 : 0)
            << f.name << " rev " << rev << " region " << std::hex << code;
      }
    }
  }
}

TEST(ImageFit, RegionCheckCases) {
  auto region = [](uint16_t code, uint16_t chipRev) {
    IltRegionSpec r;
    r.regionType = code;
    r.chipRevision = chipRev;
    r.payload.assign(16, 0x5A);
    return r;
  };
  struct Case {
    const char *what;
    const FamilyCase &family;
    uint16_t adapterRev;
    std::vector<IltRegionSpec> regions;
    int status;
  } cases[] = {
      {"K9T 0x54 expects 0x74", kFamilies[0], 0x54, {region(0x74, 0x55)}, 505},
      {"K9T 0x53 expects 0x97, not 0x74", kFamilies[0], 0x53, {region(0x74, 0x55)}, 0},
      {"K9T 0x53 refuses 0x97", kFamilies[0], 0x53, {region(0x97, 0x58)}, 505},
      {"first copy refused, second taken", kFamilies[2], 0x58, {region(0xB1, 0x58), region(0xB1, 0)}, 0},
      {"every copy refused", kFamilies[2], 0x58, {region(0xB1, 0x58), region(0xB1, 0x59)}, 505},
      {"a code no flow expects", kFamilies[1], 0x58, {region(0x40, 0), region(0xB1, 0x58)}, 0},
      {"no region at all", kFamilies[1], 0x58, {}, 0},
      {"Varek table without a listed code", kFamilies[3], 0x58, {region(0x40, 0), region(0x97, 0)}, 505},
      {"Varek table of one firmware entry", kFamilies[3], 0x58, {region(0x01, 0x22)}, 0},
      {"Dovo table without a listed code", kFamilies[4], 0x58, {}, 505},
      {"Dovo table of one signature entry", kFamilies[4], 0x58, {region(0x9E, 0)}, 0},
  };
  for (const Case &c : cases) {
    IltSpec spec = Spec(c.family, c.adapterRev);
    spec.regions = c.regions;
    EXPECT_EQ(Validate(c.family, BuildMultibootImage(spec), c.adapterRev), c.status) << c.what;
  }
}

TEST(ImageFit, TableVersion) {
  // Regions for another chip revision: only the version decides for K9T at 0.
  IltSpec k9t = Spec(kFamilies[0], 0x58);
  for (IltRegionSpec &r : k9t.regions) r.chipRevision = 0x59;
  k9t.tableVersion = 9;
  EXPECT_EQ(Validate(kFamilies[0], BuildMultibootImage(k9t), 0), 0);
  EXPECT_EQ(Validate(kFamilies[0], BuildMultibootImage(k9t), 0x54), 506);

  for (const FamilyCase &f : kFamilies) {
    for (uint16_t version : {0, 5, 6, 0xFFFF}) {
      IltSpec spec = Spec(f);
      spec.tableVersion = version;
      EXPECT_EQ(Validate(f, BuildMultibootImage(spec)), version <= 5 ? 0 : 506) << f.name << " " << version;
    }
  }
}

TEST(ImageFit, AdapterMustBeInADefaultList) {
  const IltCardEntry mine{0x1D7A, 0x2031, kSsvid, kSsdid};
  const IltCardEntry other{0x1D7A, 0x2031, kSsvid, 0x0777};
  struct Case {
    const char *what;
    std::vector<IltCardList> lists;
    int status;
  } cases[] = {
      {"lone default list", {{0, {mine}}}, 0},
      {"default and typed list", {{0, {mine}}, {2, {mine}}}, 0},
      {"only a type 2 list", {{0, {other}}, {2, {mine}}}, 451},
      {"in no list", {{0, {other}}}, 451},
      {"default list, no typed list for it", {{0, {mine}}, {1, {other}}}, 451},
      {"no lists", {}, 451},
  };
  for (const FamilyCase &f : kFamilies) {
    for (const Case &c : cases) {
      IltSpec spec = Spec(f);
      spec.cardLists = c.lists;
      EXPECT_EQ(Validate(f, BuildMultibootImage(spec)), c.status) << f.name << ": " << c.what;
    }
  }
  // K9T with chip revision 0 skips the region check but not the card type.
  IltSpec spec = Spec(kFamilies[0]);
  spec.cardLists = {{0, {other}}};
  EXPECT_EQ(Validate(kFamilies[0], BuildMultibootImage(spec), 0), 451);
}

// Malformed images are refused before anything past the buffer is read (the
// buffers are exact-size copies, so AddressSanitizer sees any overrun).
TEST(ImageFit, MalformedImages) {
  constexpr size_t kNone = SIZE_MAX;
  for (const FamilyCase &f : kFamilies) {
    const IltSpec spec = Spec(f);
    const Bytes good = BuildMultibootImage(spec);
    const uint32_t n = static_cast<uint32_t>(spec.regions.size() + 1);
    const uint32_t tableLength = static_cast<uint32_t>(IltTableLength(spec));
    struct Case {
      const char *what;
      uint32_t cut;  // keep this many bytes (0: all)
      size_t at;     // patch a 16-bit word here (kNone: none)
      uint16_t value;
      int status;
    } cases[] = {
        {"31 bytes", 31, kNone, 0, 451},
        {"header only", 32, kNone, 0, 451},
        {"cut in the region entries", 32 * n - 1, kNone, 0, 451},
        {"cut in the timestamp", 32 * n + 31, kNone, 0, 451},
        {"cut in the card-type header", 32 * n + 39, kNone, 0, 451},
        {"cut in the list header", 32 * n + 47, kNone, 0, 451},
        {"cut in the list entries", tableLength - 1, kNone, 0, 451},
        {"table only", tableLength, kNone, 0, 507},
        {"cut in the last component", static_cast<uint32_t>(good.size() - 1), kNone, 0, 507},
        {"no entries", 0, 10, 0, 451},
        {"entries past the buffer", 0, 10, 256, 451},
        {"entry count above 256", 0, 10, 300, 451},
        {"list entries past the buffer", 0, 32 * n + 40 + 2, 0xFFFF, 451},
        {"lists past the buffer", 0, 32 * n + 32, 0xFFFF, 451},
        {"table length short of its lists", 0, 6, static_cast<uint16_t>(tableLength - 2), 451},
        {"component offset past the end", 0, 32 + 8, 0x7FFF, 507},
        {"component length past the end", 0, 32 + 12, 0x7FFF, 507},
        {"corrupt table checksum", 0, 8, static_cast<uint16_t>(Get16(good, 8) + 1), 450},
        {"a table byte changed", 0, 12, 0x0001, 450},
        {"bad signature", 0, 0, 0x4141, 450},
    };
    for (const Case &c : cases) {
      Bytes bad = good;
      if (c.at != kNone) Put16(bad, c.at, c.value);
      if (c.cut) bad.resize(c.cut);
      bad.shrink_to_fit();
      EXPECT_EQ(Validate(f, bad), c.status) << f.name << ": " << c.what;
    }
    // A 31-byte buffer is too small before its signature is looked at; 32
    // bytes of anything else have a bad signature.
    Bytes junk(31, 'x');
    EXPECT_EQ(Validate(f, junk), 451) << f.name;
    junk.push_back('x');
    EXPECT_EQ(Validate(f, junk), 450) << f.name;
    EXPECT_EQ(f.validate(kSsdid, kSsvid, nullptr, 4096, kRev), 451) << f.name;
  }
}

TEST(ImageFit, SequenceCheckCountsOnly) {
  const uint32_t present[] = {0x07, 0x2E, 0x4F, 0};
  const uint32_t absent[] = {0x40, 0x41, 0x42, 0};
  for (const FamilyCase &f : kFamilies) {
    Bytes image = BuildMultibootImage(Spec(f));
    Bytes badSig = image;
    badSig[1] = 'X';
    Bytes version6 = image;
    Put16(version6, 4, 6);
    struct Case {
      const char *what;
      const Bytes *image;
      const uint32_t *sequence;
      uint16_t length, rev;
      int status;
    } cases[] = {
        {"codes present", &image, present, 4, kRev, 0},
        {"no code present", &image, absent, 4, kRev, 0},
        {"length 0", &image, present, 0, kRev, 0},
        {"length 1", &image, present, 1, kRev, 0},
        {"no sequence", &image, nullptr, 4, kRev, 0},
        {"chip revision 0", &image, present, 4, 0, 0},
        {"bad signature", &badSig, present, 4, kRev, 450},
        {"version 6", &version6, present, 4, kRev, 506},
    };
    for (const Case &c : cases)
      EXPECT_EQ(f.sequence(Table(*c.image), c.sequence, c.length, c.rev), c.status) << f.name << ": " << c.what;
    EXPECT_EQ(f.sequence(nullptr, present, 4, kRev), 0) << f.name;
  }
}

TEST(ImageFit, RegionLengthAgainstFlashLayout) {
  IltSpec spec;
  IltRegionSpec fw;
  fw.regionType = 0x01;
  fw.payload.assign(0x40000, 0xA5);
  IltRegionSpec second = fw;  // only the first entry of a code counts
  second.payload.assign(0x40010, 0xA5);
  IltRegionSpec boot;
  boot.regionType = 0x07;
  boot.payload.assign(0x100, 0x11);
  spec.regions = {boot, fw, second};
  Bytes image = BuildMultibootImage(spec);
  const ILT_Header_t *t = Table(image);
  struct Case {
    uint32_t code, flashLength;
    int result;
  } cases[] = {
      {0x01, 0x40000, 0}, {0x01, 0x3FFFF, -4}, {0x01, 0x80000, 0}, {0x07, 0xFF, -4},
      {0x07, 0x100, 0},   {0x9E, 0, 0},        {0x10001, 0, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ValidateILTRegionLen(t, c.code, c.flashLength), c.result) << std::hex << c.code << " " << c.flashLength;
  EXPECT_EQ(ValidateILTRegionLen(nullptr, 0x01, 0), 0);
  IltSpec none;
  EXPECT_EQ(ValidateILTRegionLen(Table(BuildMultibootImage(none)), 0x01, 0), 0);
}

}  // namespace

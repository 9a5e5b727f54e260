// The per-family component walks, their dispatchers and the per-region
// version report, on whole multiboot images of each family.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CoreConsole.h"
#include "flash/CardTypeList.h"
#include "flash/ConvergedImageComponents.h"
#include "flash/FcImageComponents.h"
#include "flash/FlashChecksum.h"
#include "flash/ImageComponentVersion.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/multiboot_components.h"

namespace {

using namespace hbatest::flash;

constexpr uint16_t kDevice = 0x2261;

ILT_Region_t *Entry(Bytes &image, size_t i) {
  return reinterpret_cast<ILT_Region_t *>(&image[IltRegionEntryOffset(i)]);
}

// Runs one family's walk on an image with a fresh record of its kind.
struct Walk {
  ComponentFamily family;
  uint16_t chipRev = 0;
  int16_t cardType = 1;
  SFlashImageVersion image{};
  SFlashComponentsVersion components{};
  int operator()(const Bytes &b) {
    memset(&image, 0, sizeof image);
    memset(&components, 0, sizeof components);
    SubSystemInfo info{};
    info.DeviceId = kDevice;
    info.ChipRevision = chipRev;
    const uint8_t *p = b.data();
    const uint32_t n = static_cast<uint32_t>(b.size());
    switch (family) {
      case ComponentFamily::kEarliest:
        return ValidateImageComponents(p, 0, cardType, &image, n);
      case ComponentFamily::kK9T:
        return ValidateK9TImageComponents(p, 0, cardType, &image, chipRev, n);
      case ComponentFamily::kOrvia:
        return ValidateOrviaImageComponents(p, 0, cardType, &image, chipRev, n);
      case ComponentFamily::kTamra:
        return ValidateTamraImageComponents(p, 0, cardType, &image, chipRev, n);
      case ComponentFamily::kVarek:
        return ValidateVarekImageComponents(p, 0, cardType, &image, &info, n);
      case ComponentFamily::kDovo:
        return ValidateDovoImageComponents(p, 0, cardType, &components, &info, n);
    }
    return 0;
  }
};

struct FamilyCase {
  const char *name;
  ComponentFamily family;
  std::vector<std::pair<uint16_t, int>> failures;  // region code, status when its component is not valid (0: unchecked)
};

const std::vector<FamilyCase> &Families() {
  static const std::vector<FamilyCase> cases = {
      {"earliest",
       ComponentFamily::kEarliest,
       {{0x01, -9}, {0x07, -8}, {0x2E, -5}, {0x40, -6}, {0x41, -6}, {0x45, -7}}},
      {"K9T",
       ComponentFamily::kK9T,
       {{0x07, -8},
        {0x2E, -5},
        {0x4F, -8},
        {0x70, -12},
        {0x71, 0},
        {0x72, -10},
        {0x73, -11},
        {0x74, -13},
        {0x97, -13},
        {0x81, 0}}},
      {"Orvia",
       ComponentFamily::kOrvia,
       {{0x01, -9},
        {0x07, -5},
        {0x2E, -5},
        {0x4F, -8},
        {0x70, -12},
        {0x72, -10},
        {0x73, -11},
        {0x97, -13},
        {0xA2, -8},
        {0xA4, -9}}},
      {"Tamra",
       ComponentFamily::kTamra,
       {{0x01, -9},
        {0x2E, -5},
        {0x4F, -8},
        {0x70, -12},
        {0x72, -10},
        {0x73, -11},
        {0x97, -13},
        {0xA2, -8},
        {0xA3, 0},
        {0xA4, -9},
        {0xB1, 0}}},
      {"Varek",
       ComponentFamily::kVarek,
       {{0x01, -9}, {0x07, -8}, {0x66, -34}, {0x9E, -5}, {0xD1, -33}, {0xD2, -33}, {0xD3, -8}, {0xE1, -8}}},
      {"Dovo",
       ComponentFamily::kDovo,
       {{0x01, -9},
        {0x07, -8},
        {0x11, -8},
        {0x13, -38},
        {0x9E, -36},
        {0xBA, -39},
        {0xCF, -40},
        {0xD1, -33},
        {0xD2, -31},
        {0xD3, -37},
        {0x101, -41},
        {0x102, -42},
        {0x103, -43}}},
  };
  return cases;
}

TEST(ComponentWalks, CompleteImagesAndEachKindFailingInTurn) {
  for (const FamilyCase &f : Families()) {
    const IltSpec spec = ComponentFamilySpec(f.family, kDevice);
    ASSERT_EQ(spec.regions.size(), f.failures.size()) << f.name;
    const Bytes good = BuildMultibootImage(spec);
    Walk walk{f.family};
    EXPECT_EQ(walk(good), static_cast<int>(spec.regions.size())) << f.name;
    for (size_t i = 0; i < f.failures.size(); ++i) {
      ASSERT_EQ(spec.regions[i].regionType, f.failures[i].first) << f.name;
      // The component's length runs past the end of the image.
      Bytes bad = good;
      ILT_Region_t *r = Entry(bad, i);
      r->sizeLow = 0xFFFF;
      r->sizeHigh = 0x00FF;
      const int status = f.failures[i].second;
      EXPECT_EQ(walk(bad), status ? status : static_cast<int>(spec.regions.size()))
          << f.name << " region 0x" << std::hex << f.failures[i].first;
    }
  }
}

TEST(ComponentWalks, VersionsOfACompleteImage) {
  Walk varek{ComponentFamily::kVarek};
  IltSpec spec = ComponentFamilySpec(ComponentFamily::kVarek, kDevice);
  spec.tableVersion = 4;
  spec.activationLevel = 3;
  EXPECT_EQ(varek(BuildMultibootImage(spec)), 8);
  const SFlashImageVersion &v = varek.image;
  EXPECT_EQ(v.ActivationCompatibilityLevel, 0xFF);  // table version 4
  EXPECT_EQ(v.TableVersion, 4);
  EXPECT_EQ(v.MultibootNew[0], 12);
  const uint8_t ffv[4] = {14, 2, 7, 0};  // the header's 14.2.0.7 in bytes 1, 2, 4, 3
  EXPECT_EQ(0, memcmp(v.FfvNew, ffv, 4));
  EXPECT_EQ(v.BuildYear, 2024);
  EXPECT_EQ(v.FcFirmwareNew[2], 0x40);
  EXPECT_EQ(v.FcBiosNew[0], 3);
  EXPECT_EQ(v.FcBiosNew[1], 0x12);
  EXPECT_EQ(v.FcFcodeNew[0], 5);  // third image of the chain: 0x0312 + 0x0202
  EXPECT_EQ(v.MpiFirmwareNew[0], 0xE1 & 0x0F);
  const uint8_t pepFw[3] = {1, 2, 3}, pepSoftRom[3] = {2, 2, 3};
  EXPECT_EQ(0, memcmp(v.EdcFirmwareNew, pepFw, 3));
  EXPECT_EQ(0, memcmp(v.BootloaderNew, pepSoftRom, 3));
  EXPECT_EQ(v.BootloaderExisting[0], 0);
  spec.tableVersion = 5;
  EXPECT_EQ(varek(BuildMultibootImage(spec)), 8);
  EXPECT_EQ(varek.image.ActivationCompatibilityLevel, 3);

  Walk dovo{ComponentFamily::kDovo};
  EXPECT_EQ(dovo(BuildMultibootImage(ComponentFamilySpec(ComponentFamily::kDovo, kDevice))), 13);
  const SFlashComponentsVersion &c = dovo.components;
  const uint8_t headerFfv[4] = {14, 2, 0, 7}, signature[3] = {1, 2, 3};
  EXPECT_EQ(0, memcmp(c.FfvVersion, headerFfv, 4));
  EXPECT_EQ(0, memcmp(c.SignatureVersion, signature, 3));
  EXPECT_EQ(c.RiscFwVersion[2], 0x80);  // passed with the fourth attribute code
  EXPECT_EQ(c.BiosVersion[0], 3);
  EXPECT_EQ(c.BiosExpVersion[0], 0x0A);  // the expansion region keeps its own versions
  EXPECT_EQ(c.EfiExpVersion[0], 0x0B);
  const uint8_t serdes[4] = {0x02, 5, 6, 7}, pep[4] = {2, 2, 3, 4};
  EXPECT_EQ(0, memcmp(c.PcieSerdesVersion, serdes, 4));
  EXPECT_EQ(0, memcmp(c.PepSoftRomVersion, pep, 4));
  EXPECT_EQ(c.MpiSoftRomVersion[0], 1);
  EXPECT_EQ(c.TableVersion, 5);
  EXPECT_EQ(c.ActivationCompatibilityLevel, 1);
}

TEST(ComponentWalks, SignatureRegionOfTheTwoFamilies) {
  const uint8_t v[3] = {1, 2, 3};
  struct Case {
    const char *what;
    Bytes region;
    int dovo, varek;
  } cases[] = {
      {"good", BuildSignatureRegion(v), 13, 8},
      {"bad sum",
       [&] {
         Bytes b = BuildSignatureRegion(v);
         b[400] ^= 1;
         return b;
       }(),
       -36, 8},
      {"no tail signature", BuildSignatureRegion(v, 512, false), -36, 8},
      {"covered length past the region", BuildSignatureRegion(v, 512, true, 516), -36, 8},
      {"shorter than the tail", Bytes(388, 0), -36, 8},
  };
  for (const Case &c : cases) {
    for (ComponentFamily family : {ComponentFamily::kDovo, ComponentFamily::kVarek}) {
      IltSpec spec = ComponentFamilySpec(family, kDevice);
      spec.regions[static_cast<size_t>(IltRegionIndex(spec, 0x9E))].payload = c.region;
      Walk walk{family};
      EXPECT_EQ(walk(BuildMultibootImage(spec)), family == ComponentFamily::kDovo ? c.dovo : c.varek) << c.what;
    }
  }
}

TEST(ComponentWalks, CardTypeAndChipRevisionFilters) {
  // Orvia and Tamra skip entries of another chip revision; K9T visits them
  // and its firmware check passes the one not meant for the adapter.
  IltSpec orvia = ComponentFamilySpec(ComponentFamily::kOrvia);
  orvia.regions[0].chipRevision = 0x60;
  Bytes broken = BuildMultibootImage(orvia);
  broken[HLPR_GetDoubleWord(Entry(broken, 0)->offsetLow, Entry(broken, 0)->offsetHigh) + 16] ^= 1;
  Walk walk{ComponentFamily::kOrvia};
  walk.chipRev = 0x58;
  EXPECT_EQ(walk(broken), 9);  // neither validated nor counted
  walk.chipRev = 0x60;
  EXPECT_EQ(walk(broken), -9);

  IltSpec k9t = ComponentFamilySpec(ComponentFamily::kK9T);
  k9t.regions[static_cast<size_t>(IltRegionIndex(k9t, 0x74))].chipRevision = 0x54;
  k9t.regions[static_cast<size_t>(IltRegionIndex(k9t, 0x97))].chipRevision = 0x58;
  Walk k9tWalk{ComponentFamily::kK9T};
  k9tWalk.chipRev = 0x58;
  EXPECT_EQ(k9tWalk(BuildMultibootImage(k9t)), 10);

  // A card-type mask for another card type is skipped; mask 0 serves all.
  IltSpec tamra = ComponentFamilySpec(ComponentFamily::kTamra);
  tamra.regions[0].cardTypeMask = 2;
  tamra.regions[1].cardTypeMask = 1;
  Walk tamraWalk{ComponentFamily::kTamra};
  EXPECT_EQ(tamraWalk(BuildMultibootImage(tamra)), 10);

  // The family-independent walk validates every entry whatever it serves.
  IltSpec dovo = ComponentFamilySpec(ComponentFamily::kDovo, kDevice);
  dovo.regions[0].cardTypeMask = 2;
  dovo.regions[1].chipRevision = 0x77;
  Bytes image = BuildMultibootImage(dovo);
  SFlashComponentsVersion rec{};
  SubSystemInfo info{};
  info.DeviceId = kDevice;
  const uint32_t n = static_cast<uint32_t>(image.size());
  EXPECT_EQ(ValidateGenericImageComponents(image.data(), &rec, &info, n), 13);
  EXPECT_EQ(ValidateDovoImageComponents(image.data(), 0, 1, &rec, &info, n), 11);
  image[HLPR_GetDoubleWord(Entry(image, 0)->offsetLow, Entry(image, 0)->offsetHigh) + 19] ^= 1;  // firmware major
  EXPECT_EQ(ValidateGenericImageComponents(image.data(), &rec, &info, n), -9);
}

TEST(ComponentWalks, HeaderFieldsAreWrittenBeforeTheFirstFailure) {
  IltSpec spec = ComponentFamilySpec(ComponentFamily::kOrvia);
  const uint8_t ffv[4] = {1, 2, 3, 4};
  memcpy(spec.ffv, ffv, 4);
  Bytes image = BuildMultibootImage(spec);
  Entry(image, 0)->regionVerMinor ^= 1;  // the firmware no longer matches its entry
  Walk walk{ComponentFamily::kOrvia};
  EXPECT_EQ(walk(image), -9);
  const uint8_t stored[4] = {1, 2, 4, 3};
  EXPECT_EQ(0, memcmp(walk.image.FfvNew, stored, 4));
  EXPECT_EQ(walk.image.MultibootNew[2], 51);
  EXPECT_EQ(walk.image.BuildMonth, 3);
}

TEST(ComponentWalks, BootCodeLocatorOfTheEarlyFamilies) {
  // Without the locator after the chain a K9T boot code fails; the same
  // component passes in an Orvia image.
  for (ComponentFamily family : {ComponentFamily::kK9T, ComponentFamily::kOrvia}) {
    IltSpec spec = ComponentFamilySpec(family);
    IltRegionSpec &nic = spec.regions[static_cast<size_t>(IltRegionIndex(spec, 0x2E))];
    nic.payload = BuildBootCodeChain(family == ComponentFamily::kK9T ? 0x8020 : 0x8030);
    spec.componentAlign = 4096;  // the chain is followed by zeros, not a locator
    Walk walk{family};
    EXPECT_EQ(walk(BuildMultibootImage(spec)), family == ComponentFamily::kK9T ? -5 : 10);
  }
}

TEST(ComponentWalks, UnknownCodesCountAndBadTables) {
  IltSpec spec;
  for (uint16_t code : {0x20, 0x81, 0x300}) {
    IltRegionSpec r;
    r.regionType = code;
    r.payload.assign(16, 1);
    spec.regions.push_back(r);
  }
  Bytes image = BuildMultibootImage(spec);
  for (const FamilyCase &f : Families()) {
    Walk walk{f.family};
    EXPECT_EQ(walk(image), 3) << f.name;
    Bytes truncated(image.begin(), image.begin() + 100);  // entries past the end
    EXPECT_EQ(walk(truncated), -1) << f.name;
    EXPECT_EQ(walk(Bytes(20, 0)), -1) << f.name;
  }
  SFlashImageVersion rec{};
  EXPECT_EQ(ValidateVarekImageComponents(nullptr, 0, 1, &rec, nullptr, 0), 0);
}

TEST(OrviaCardTypeLookup, DefaultListOnlyWhenAlone) {
  IltSpec spec = ComponentFamilySpec(ComponentFamily::kOrvia);
  spec.cardLists = {IltCardList{0, {{0x1D7A, 0x2031, 0x1D7A, 0x0150}}}};
  Bytes one = BuildMultibootImage(spec);
  const ILT_Header_t *t = reinterpret_cast<const ILT_Header_t *>(one.data());
  EXPECT_EQ(ILT_OrviaCardTypeList_GetMyCardTypeFromCardList(t, 0x2031, 0x0150, 0x1D7A), 0);
  EXPECT_EQ(ILT_OrviaCardTypeList_GetMyCardTypeFromCardList(t, 0x2031, 0xFFFF, 0xFFFF), -1);  // no wildcard
  spec.cardLists.push_back(IltCardList{4, {{0x1D7A, 0x2031, 0x1D7A, 0x0151}}});
  spec.cardLists.push_back(IltCardList{0xFFFF, {{0x1D7A, 0x2031, 0x1D7A, 0x0152}}});
  Bytes two = BuildMultibootImage(spec);
  t = reinterpret_cast<const ILT_Header_t *>(two.data());
  EXPECT_EQ(ILT_OrviaCardTypeList_GetMyCardTypeFromCardList(t, 0x2031, 0x0150, 0x1D7A), -1);
  EXPECT_EQ(ILT_OrviaCardTypeList_GetMyCardTypeFromCardList(t, 0x2031, 0x0151, 0x1D7A), 4);
  EXPECT_EQ(ILT_OrviaCardTypeList_GetMyCardTypeFromCardList(t, 0x2031, 0x0152, 0x1D7A), -1);
  EXPECT_EQ(ILT_OrviaCardTypeList_GetMyCardTypeFromCardList(nullptr, 0x2031, 0x0150, 0x1D7A), -1);
}

// ---- per-region version report ------------------------------------------

std::vector<std::string> gLines;
void Collect(const char *line) { gLines.emplace_back(line); }

TEST(RegionVersionReport, BootCodeAndExpansionKeepSeparateFields) {
  CoreSetPrintSink(Collect);
  for (bool expansionFirst : {false, true}) {
    IltSpec spec = ComponentFamilySpec(ComponentFamily::kDovo, kDevice);
    if (expansionFirst) std::swap(spec.regions[1], spec.regions[2]);
    Bytes image = BuildMultibootImage(spec);
    SFlashComponentsVersion rec{};
    SubSystemInfo info{};
    info.DeviceId = kDevice;
    gLines.clear();
    for (size_t i = 0; i < spec.regions.size(); ++i)
      EXPECT_EQ(GetFlashImageComponentVersion(Entry(image, i), image.data(), &rec, &info,
                                              static_cast<uint32_t>(image.size())),
                0);
    EXPECT_EQ(rec.BiosVersion[0], 3);
    EXPECT_EQ(rec.BiosExpVersion[0], 0x0A);
    EXPECT_EQ(rec.FcodeExpVersion[0], 0x0C);
    auto has = [](const std::string &line) {
      for (const std::string &l : gLines)
        if (l == line) return true;
      return false;
    };
    EXPECT_TRUE(has("BIOS version: 3.18.0"));
    EXPECT_TRUE(has("BIOS Exp. version: 10.1.0"));
    EXPECT_TRUE(has("Firmware version: 8.2.128"));
    EXPECT_TRUE(has("PEP Firmware version: 01.02.03.04"));
    EXPECT_TRUE(has("PCIe Serdes version: 02.05.06"));
  }
  CoreSetPrintSink(nullptr);
}

TEST(RegionVersionReport, UnknownCodesAndFailingChecks) {
  CoreSetPrintSink(Collect);
  IltSpec spec = ComponentFamilySpec(ComponentFamily::kDovo, kDevice);
  IltRegionSpec other;
  other.regionType = 0x20;
  other.payload.assign(16, 0);
  spec.regions.push_back(other);
  const size_t sig = static_cast<size_t>(IltRegionIndex(spec, 0x9E));
  spec.regions[sig].payload[300] ^= 1;
  Bytes image = BuildMultibootImage(spec);
  SFlashComponentsVersion rec{};
  const uint32_t n = static_cast<uint32_t>(image.size());
  gLines.clear();
  EXPECT_EQ(GetFlashImageComponentVersion(Entry(image, spec.regions.size() - 1), image.data(), &rec, nullptr, n), 0);
  EXPECT_EQ(gLines, (std::vector<std::string>{"\nRegion Type=0x20", "Region VerLen=0x3", "SwapModeCardType=0x0000"}));
  EXPECT_EQ(GetFlashImageComponentVersion(Entry(image, sig), image.data(), &rec, nullptr, n), -36);
  ILT_Region_t *serdes = Entry(image, static_cast<size_t>(IltRegionIndex(spec, 0x102)));
  serdes->sizeLow = 4;  // too short for its version bytes
  EXPECT_EQ(GetFlashImageComponentVersion(serdes, image.data(), &rec, nullptr, n), -42);
  EXPECT_EQ(GetFlashImageComponentVersion(nullptr, image.data(), &rec, nullptr, n), 0);
  CoreSetPrintSink(nullptr);
}

}  // namespace

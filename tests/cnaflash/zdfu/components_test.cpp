// Component validators, boot-code versions, the family dispatchers and the
// walks over all regions of a multiboot image.
#include <gtest/gtest.h>

#include "cnaflash/zdfu/ZdfuComponents.h"
#include "cnaflash/zdfu/ZdfuImageCheck.h"
#include "cnaflash/zdfu/ZdfuLayoutTable.h"
#include "tests/cnaflash/zdfu/zdfu_test_device.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/multiboot_components.h"

namespace {

using namespace hbatest::flash;
using zdfutest::Logged;

const uint8_t kV812[3] = {8, 1, 2};

IltRegionSpec Region(uint16_t type, const Bytes &payload, const uint8_t version[3] = kV812) {
  IltRegionSpec r;
  r.regionType = type;
  r.payload = payload;
  memcpy(r.version, version, 3);
  return r;
}

// An image of the regions with one default list for the device.
Bytes Image(const std::vector<IltRegionSpec> &regions, uint16_t deviceId = 0x8030) {
  IltSpec spec;
  spec.tableVersion = 2;
  spec.regions = regions;
  spec.cardLists = {IltCardList{0, {{0x1D7A, deviceId, 0xFFFF, 0xFFFF}}}};
  return BuildMultibootImage(spec);
}

const ILT_Region_t *Entry(const Bytes &image, uint16_t i) {
  return zdfuILT_Region_GetRegionByIndex(reinterpret_cast<const ILT_Header_t *>(image.data()), image.size(), i);
}

TEST(ZdfuComponents, TrailerSignedComponents) {
  zdfutest::UseLoggingDevice();
  typedef int (*Check)(const uint8_t *, const ILT_Region_t *, ZdfuImageVersions *, size_t);
  struct Kind {
    Check check;
    uint32_t signature;
    ZdfuComponentVersion ZdfuImageVersions::*slot;
  } kinds[] = {{zdfuValidateCRBinit, 0x40400000, &ZdfuImageVersions::CRBinit},
               {zdfuValidatePegtune, 0x40400001, &ZdfuImageVersions::Pegtune},
               {zdfuValidateBootloader, 0x40400002, &ZdfuImageVersions::Bootloader}};
  for (const Kind &k : kinds) {
    for (const Kind &built : kinds) {
      Bytes c = BuildTrailerComponent(built.signature, kV812);
      ZdfuImageVersions v{};
      EXPECT_EQ(k.check(c.data(), nullptr, &v, c.size()), k.signature == built.signature ? 1 : 0);
      EXPECT_EQ((v.*k.slot).minor, k.signature == built.signature ? 1 : 0);
    }
    Bytes damaged = BuildTrailerComponent(k.signature, kV812);
    damaged[10] ^= 1;
    ZdfuImageVersions v{};
    EXPECT_EQ(k.check(damaged.data(), nullptr, &v, damaged.size()), 0);
    EXPECT_EQ(k.check(damaged.data(), nullptr, &v, 16), 0);  // shorter than its trailer
  }
  EXPECT_TRUE(Logged("ValidateCRBinit: [ERROR] CRBinit Image validation failed."));
}

TEST(ZdfuComponents, FirmwareHeaders) {
  const uint8_t v810[3] = {8, 1, 0};
  Bytes image = Image({Region(0x01, BuildRiscFirmware(v810, 32)), Region(0x45, BuildMpiStyleFirmware(true, kV812)),
                       Region(0x40, BuildMpiStyleFirmware(false, kV812)), Region(0x01, BuildRiscFirmware(kV812, 32))});
  ZdfuImageVersions v{};
  // A header version other than the entry's is refused but still recorded.
  EXPECT_EQ(zdfuValidateRiscFirmwareImage(image.data(), image.size(), Entry(image, 0), &v, 32), 0);
  EXPECT_EQ(v.RiscFirmware.major, 8);
  EXPECT_EQ(v.RiscFirmware.subMinor, 0);
  EXPECT_EQ(zdfuValidateRiscFirmwareImage(image.data(), image.size(), Entry(image, 3), &v, 32), 1);
  EXPECT_EQ(zdfuValidateRiscFirmwareImage(image.data(), image.size(), Entry(image, 3), &v, 16), 0);
  EXPECT_EQ(zdfuValidateEdcFirmwareImage(image.data(), image.size(), Entry(image, 1), &v), 1);
  EXPECT_EQ(v.EdcFirmware.subMinor, 2);
  EXPECT_EQ(zdfuValidateMpiFirmwareImage(image.data(), image.size(), Entry(image, 2), &v), 1);
  EXPECT_EQ(v.MpiFirmware.minor, 1);
  // Each kind refuses the other's header.
  EXPECT_EQ(zdfuValidateEdcFirmwareImage(image.data(), image.size(), Entry(image, 2), &v), 0);
  EXPECT_EQ(zdfuValidateMpiFirmwareImage(image.data(), image.size(), Entry(image, 1), &v), 0);
  // A component outside the image.
  EXPECT_EQ(zdfuValidateRiscFirmwareImage(image.data(), image.size() - 600, Entry(image, 3), &v, 32), 0);
}

TEST(ZdfuComponents, K9TFirmwareBlock) {
  Bytes good = BuildK9TFirmwareBlock(kV812);
  ZdfuImageVersions v{};
  EXPECT_EQ(ValidateK9TFirmwareBlock(good.data(), good.size(), &v), 1);
  EXPECT_EQ(v.Firmware.major, 8);
  Bytes damaged = good;
  damaged[100] ^= 4;
  Bytes longer = good;
  Put32(longer, 12, 0x10000);  // summed length past the buffer
  Bytes signature = good;
  signature[0] ^= 1;
  for (const Bytes *b : {&damaged, &longer, &signature}) EXPECT_EQ(zdfuValidateK9TFirmwareBuffer(b->data(), b->size()), 0);
  EXPECT_EQ(zdfuValidateK9TFirmwareBuffer(good.data(), 12), 0);
}

TEST(ZdfuComponents, MpiConfigurationParameters) {
  zdfutest::UseLoggingDevice();
  Bytes cfg = BuildMpiConfigParams(0x00030201);
  Bytes tail = cfg;
  tail[1500] ^= 0xFF;  // past the checked 1280 bytes
  Bytes head = cfg;
  head[600] ^= 0xFF;
  Bytes big = BuildMpiConfigParams(0x00030201, 64 * 1024 + 4);
  struct Case {
    const char *name;
    const Bytes *component;
    int valid;
  } cases[] = {{"good", &cfg, 1}, {"damaged past 1280", &tail, 1}, {"damaged inside", &head, 0},
               {"above 64 KiB", &big, 0}};
  for (const Case &c : cases) {
    Bytes image = Image({Region(0x41, *c.component)});
    ZdfuImageVersions v{};
    EXPECT_EQ(zdfuValidateMpiConfigParamImage(image.data(), image.size(), Entry(image, 0), &v), c.valid) << c.name;
    EXPECT_EQ(v.MpiConfig.major, 3) << c.name;
    EXPECT_EQ(v.MpiConfig.subMinor, 1) << c.name;
  }
  Bytes wrong = cfg;
  wrong[0] = 0;
  Bytes image = Image({Region(0x41, wrong)});
  ZdfuImageVersions v{};
  EXPECT_EQ(zdfuValidateMpiConfigParamImage(image.data(), image.size(), Entry(image, 0), &v), 0);
  EXPECT_TRUE(Logged("(Signature mismatched)"));
}

TEST(ZdfuComponents, FlashLayoutTableLocators) {
  Bytes good = BuildFltLocator();
  Bytes sum = good;
  sum[6] ^= 1;
  Bytes sig = good;
  sig[3] = 'X';
  Bytes lower = good;
  memcpy(&lower[0], "zflt", 4);
  Bytes reserved = BuildFltLocator(0x3F1000);
  Bytes noEnd = BuildFltLocator(0x00201234);  // byte 4 does not end the text
  struct Case {
    const Bytes *locator;
    int plain, k9t;
  } cases[] = {{&good, 1, 1}, {&sum, 0, 0}, {&sig, 0, 0}, {&reserved, 1, 0}, {&noEnd, 1, 0}};
  // The K9T form reads the signature as a text: byte 4 must end it.
  Bytes k9t = BuildFltLocator(0x00100000);  // low half 0: byte 4 is 0
  EXPECT_EQ(zdfuValidateK9TFLTLocator(k9t.data(), k9t.size()), 1);
  Bytes k9tLower = k9t;
  memcpy(&k9tLower[0], "zflt", 4);
  uint16_t fix = static_cast<uint16_t>(Get16(k9tLower, 14) - (Get16(k9tLower, 0) - Get16(k9t, 0)) -
                                       (Get16(k9tLower, 2) - Get16(k9t, 2)));
  Put16(k9tLower, 14, fix);
  EXPECT_EQ(zdfuValidateK9TFLTLocator(k9tLower.data(), k9tLower.size()), 1);
  EXPECT_EQ(zdfuValidateFLTLocator(k9tLower.data(), k9tLower.size()), 0);
  for (const Case &c : cases) {
    EXPECT_EQ(zdfuValidateFLTLocator(c.locator->data(), c.locator->size()), c.plain);
    EXPECT_EQ(zdfuValidateK9TFLTLocator(c.locator->data(), c.locator->size()), c.k9t);
  }
  EXPECT_EQ(zdfuValidateFLTLocator(good.data(), 15), 0);
}

TEST(ZdfuComponents, BootVersionReaders) {
  RomImageSpec bios, pxe, fcode, efi;
  bios.codeRevision = 0x0312;
  pxe.codeType = kPxe;
  pxe.codeRevision = 0x0405;
  fcode.codeType = kFcode;
  fcode.codeRevision = 0x0506;
  efi.codeType = kEfi;
  efi.codeRevision = 0x0607;
  Bytes full = BuildOptionRomChain({bios, fcode, efi});
  Bytes withPxe = BuildOptionRomChain({pxe, fcode, efi});
  typedef uint32_t (*Reader)(const uint8_t *, size_t, ZdfuImageVersions *, uint32_t);
  using Slot = ZdfuBootVersion ZdfuImageVersions::*;
  struct Case {
    Reader reader;
    const Bytes *chain;
    uint32_t bootType, status;
    Slot bios, fcode, efi;
  } cases[] = {
      {zdfuGetImageBootVersions, &full, 0x8000, 0, &ZdfuImageVersions::NicBios, &ZdfuImageVersions::NicFcode,
       &ZdfuImageVersions::NicEfi},
      {zdfuGetImageBootVersions, &full, 0x8001, 0, &ZdfuImageVersions::FcBios, &ZdfuImageVersions::FcFcode,
       &ZdfuImageVersions::FcEfi},
      {zdfuGetImageBootVersions, &withPxe, 0x8000, 2, nullptr, nullptr, nullptr},
      {zdfuGetImageBootVersions, &full, 0x8020, 4, nullptr, nullptr, nullptr},
      {zdfuGetK9TImageBootVersions, &full, 0x8022, 0, &ZdfuImageVersions::IscsiBios, &ZdfuImageVersions::IscsiFcode,
       &ZdfuImageVersions::IscsiEfi},
      {zdfuGetK9TImageBootVersions, &withPxe, 0x8021, 0, &ZdfuImageVersions::FcBios, &ZdfuImageVersions::FcFcode,
       &ZdfuImageVersions::FcEfi},
      {zdfuGetK9TImageBootVersions, &full, 0x8023, 4, nullptr, nullptr, nullptr},
      {zdfuGetOrviaImageBootVersions, &full, 0x8031, 0, &ZdfuImageVersions::FcoeBios, &ZdfuImageVersions::FcoeFcode,
       &ZdfuImageVersions::FcoeEfi},
      {zdfuGetOrviaImageBootVersions, &withPxe, 0x2031, 0, &ZdfuImageVersions::FcBios, &ZdfuImageVersions::FcFcode,
       &ZdfuImageVersions::FcEfi},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bootType);
    ZdfuImageVersions v{};
    EXPECT_EQ(c.reader(c.chain->data(), c.chain->size(), &v, c.bootType), c.status);
    if (c.status != 0) continue;
    uint8_t firstMajor = c.chain == &full ? 3 : 4;
    EXPECT_EQ((v.*c.bios).major, firstMajor);
    EXPECT_EQ((v.*c.fcode).major, 5);
    EXPECT_EQ((v.*c.fcode).minor, 6);
    EXPECT_EQ((v.*c.efi).minor, 7);
  }
  Bytes cut(full.begin(), full.end() - 100);
  ZdfuImageVersions v{};
  EXPECT_EQ(zdfuGetOrviaImageBootVersions(cut.data(), cut.size(), &v, 0x8031), 3u);
}

TEST(ZdfuComponents, BootCodeValidatorsAndTheirLocator) {
  Bytes chain = BuildBiosEfiFcodeChain(0x8021);
  Bytes withLocator = chain, badLocator = chain;
  Bytes locator = BuildFltLocator();
  withLocator.insert(withLocator.end(), locator.begin(), locator.end());
  locator[5] ^= 1;
  badLocator.insert(badLocator.end(), locator.begin(), locator.end());
  struct Case {
    const Bytes *chain;
    int valid;
  } cases[] = {{&chain, 1}, {&withLocator, 1}, {&badLocator, 0}};
  for (const Case &c : cases) {
    Bytes image = Image({Region(0x07, *c.chain)}, 0x8020);
    ZdfuImageVersions v{};
    EXPECT_EQ(zdfuValidateK9TFCoEBootCode(image.data(), image.size(), Entry(image, 0), 0x8021, &v), c.valid);
    EXPECT_EQ(v.FcEfi.minor, 5);
    // The Orvia validators do not look for a locator.
    EXPECT_EQ(zdfuValidateOrviaFCoEBootCode(image.data(), image.size(), Entry(image, 0), 0x8031, &v), 1);
  }
}

TEST(ZdfuComponents, DispatchersAndImageWalks) {
  zdfutest::UseLoggingDevice();
  Bytes orvia = Image({Region(0x14, Bytes(16, 0)), Region(0x70, BuildTrailerComponent(0x40400000, kV812)),
                       Region(0x97, BuildK9TFirmwareBlock(kV812)), Region(0xEE, Bytes(16, 0))});
  ZdfuImageVersions v{};
  EXPECT_EQ(zdfuValidateOrviaImages(Entry(orvia, 0), orvia.data(), orvia.size(), &v), 0);
  EXPECT_EQ(zdfuValidateOrviaImages(Entry(orvia, 3), orvia.data(), orvia.size(), &v), 0);
  EXPECT_TRUE(Logged("2 zdfuValidateOrviaImages: Unrecognized Image Region Type... 0xee"));
  EXPECT_EQ(zdfuValidateImageComponents(0x8031, 0, orvia.data(), orvia.size(), 0, &v), 4);
  EXPECT_EQ(v.CRBinit.major, 8);
  EXPECT_EQ(v.Firmware.subMinor, 2);
  EXPECT_EQ(v.Image.major, 12);
  EXPECT_EQ(zdfuGetImageFWVersions(orvia.data(), orvia.size(), &v), 0u);

  // A damaged component fails its dispatcher, the component walk and the
  // version walk.
  Bytes damaged = orvia;
  damaged[reinterpret_cast<const ILT_Region_t *>(&damaged[64])->offsetLow + 8] ^= 1;
  EXPECT_EQ(zdfuValidateOrviaImages(Entry(damaged, 1), damaged.data(), damaged.size(), &v), -12);
  EXPECT_EQ(zdfuValidateImageComponents(0x8031, 0, damaged.data(), damaged.size(), 0, &v), -1);
  EXPECT_EQ(zdfuGetImageFWVersions(damaged.data(), damaged.size(), &v), 9u);
  EXPECT_EQ(zdfuValidateImageComponents(0x2532, 0, orvia.data(), orvia.size(), 0, &v), -1);
  EXPECT_EQ(zdfuValidateTamraImages(Entry(damaged, 1), damaged.data(), damaged.size(), &v), -12);
  EXPECT_EQ(zdfuValidateK9TImages(Entry(orvia, 0), orvia.data(), orvia.size(), &v), 0);

  // Brenlow: only MPI firmware entries carry versions the walk knows.
  Bytes brenlow = Image({Region(0x40, Bytes(64, 0)), Region(0x40, Bytes(64, 0))}, 0x8000);
  EXPECT_EQ(zdfuGetImageFWVersions(brenlow.data(), brenlow.size(), &v), 0u);
  EXPECT_EQ(v.MpiFirmware.major, 8);
  Bytes brenlowOther = Image({Region(0x40, Bytes(64, 0)), Region(0x01, Bytes(64, 0))}, 0x8000);
  EXPECT_EQ(zdfuGetImageFWVersions(brenlowOther.data(), brenlowOther.size(), &v), 2u);
  EXPECT_EQ(zdfuValidateImages(Entry(brenlowOther, 1), brenlowOther.data(), brenlowOther.size(), &v), -9);
}

TEST(ZdfuComponents, ImagesForCardTypeAndRevision) {
  struct Entry {
    uint16_t mask, revision;
  };
  IltSpec spec;
  for (Entry e : {Entry{0, 0}, Entry{0x0002, 0}, Entry{0x8004, 0x58}, Entry{0x0006, 0x5C}}) {
    IltRegionSpec r;
    r.cardTypeMask = e.mask;
    r.chipRevision = e.revision;
    spec.regions.push_back(r);
  }
  Bytes b = BuildMultibootImage(spec);
  struct Case {
    int cardType;
    uint16_t revision;
    uint8_t count;
  } cases[] = {{0, 0x58, 1}, {-1, 0x58, 1}, {2, 0x58, 2}, {4, 0x58, 2}, {4, 0x5C, 2}, {6, 0x5C, 3}};
  for (const Case &c : cases)
    EXPECT_EQ(zdfuHowManyImagesForCardType(b.data(), b.size(), c.cardType, c.revision), c.count)
        << c.cardType << " " << c.revision;
  // An entry outside the buffer makes the count -1.
  EXPECT_EQ(zdfuHowManyImagesForCardType(b.data(), 100, 2, 0x58), 0xFF);
}

TEST(ZdfuComponents, TimeStampRenewsTheChecksum) {
  Bytes image = BuildMultibootImage(TypicalIltSpec());
  size_t length = Get16(image, 6);
  Bytes out(length, 0);
  ASSERT_EQ(zdfuUdpateTimeStamp(out.data(), out.size(), image.data(), image.size()), 1);
  uint16_t sum = 0;
  for (size_t i = 0; i + 1 < length; i += 2) sum = static_cast<uint16_t>(sum + Get16(out, i));
  EXPECT_EQ(sum, 0);
  size_t ts = IltTimestampOffset(Get16(image, 10));
  EXPECT_EQ(Get16(out, ts + 12), 0x1400);
  EXPECT_GE(Get16(out, ts + 6), 2024);
  EXPECT_EQ(zdfuUdpateTimeStamp(out.data(), length - 1, image.data(), image.size()), 0);
  EXPECT_EQ(zdfuUdpateTimeStamp(out.data(), out.size(), image.data(), length - 1), 0);
}

}  // namespace

// Component validators and component version readers on builder-made
// components inside small multiboot images.
#include <gtest/gtest.h>

#include <cstring>

#include "flash/ComponentValidators.h"
#include "flash/ComponentVersions.h"
#include "flash/ConvergedImageComponents.h"
#include "flash/FlashChecksum.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/multiboot_components.h"

namespace {

using namespace hbatest::flash;

// An image holding one component; entry() is its region entry.
struct OneComponent {
  Bytes image;
  OneComponent(uint16_t code, const Bytes &payload, const uint8_t version[3] = nullptr, uint16_t chipRev = 0) {
    IltSpec spec;
    IltRegionSpec r;
    r.regionType = code;
    if (version) memcpy(r.version, version, 3);
    r.payload = payload;
    r.chipRevision = chipRev;
    spec.regions = {r};
    image = BuildMultibootImage(spec);
  }
  ILT_Region_t *entry() { return reinterpret_cast<ILT_Region_t *>(&image[IltRegionEntryOffset(0)]); }
  uint32_t offset() { return HLPR_GetDoubleWord(entry()->offsetLow, entry()->offsetHigh); }
  uint32_t size() const { return static_cast<uint32_t>(image.size()); }
  void setLength(uint32_t length) {
    entry()->sizeLow = static_cast<uint16_t>(length);
    entry()->sizeHigh = static_cast<uint16_t>(length >> 16);
  }
};

TEST(RiscFirmwareValidator, VersionWordsAndAttributeCode) {
  const uint8_t v[3] = {8, 2, 16};
  struct Case {
    uint32_t word0, expected;
    int valid;
  } cases[] = {{8, 32, 1}, {8, 16, 0}, {0x108, 32, 0}};
  for (const Case &c : cases) {
    Bytes fw = BuildRiscFirmware(v, 32);
    Put32(fw, 16, __builtin_bswap32(c.word0));
    OneComponent one(0x01, fw, v);
    SFlashImageVersion rec{};
    EXPECT_EQ(ValidateRiscFirmwareImageGeneric(one.image.data(), one.entry(), &rec, c.expected, one.size()), c.valid)
        << c.word0 << " " << c.expected;
    EXPECT_EQ(rec.FcFirmwareNew[0], 8);  // the low byte is stored either way
    EXPECT_EQ(rec.FcFirmwareNew[2], 16);
  }
}

TEST(TrailerValidators, SignatureAndWordSum) {
  const uint8_t v[3] = {3, 1, 4};
  Bytes good = BuildTrailerComponent(0x40400002u, v, 0x20000);
  SFlashImageVersion rec{};
  EXPECT_EQ(ValidateBootloader(good.data(), nullptr, &rec, static_cast<uint32_t>(good.size())), 1);
  EXPECT_EQ(0, memcmp(rec.BootloaderNew, v, 3));
  Bytes sumOne = good;
  Put32(sumOne, 0, Get32(sumOne, 0) + 1);  // words sum to 1, trailer untouched
  EXPECT_EQ(ValidateBootloader(sumOne.data(), nullptr, &rec, static_cast<uint32_t>(sumOne.size())), 0);
  // The wrong kind's signature, a fixed component shorter than its fixed
  // size, a Generic one shorter than its trailer.
  EXPECT_EQ(ValidatePegtune(good.data(), nullptr, &rec, static_cast<uint32_t>(good.size())), 0);
  EXPECT_EQ(ValidateBootloader(good.data(), nullptr, &rec, 0x1FFFC), 0);
  Bytes small = BuildTrailerComponent(0x40400000u, v, 64);
  EXPECT_EQ(ValidateCRBinitGeneric(small.data(), nullptr, &rec, 64), 1);
  EXPECT_EQ(ValidateCRBinitGeneric(small.data(), nullptr, &rec, 28), 0);
}

TEST(TrailerValidators, ChipRevisionGateOfTheFixedVariants) {
  const uint8_t v[3] = {1, 0, 0};
  Bytes broken = BuildTrailerComponent(0x40400002u, v, 0x20000);
  broken[5] ^= 1;
  struct Case {
    uint16_t regionRev, adapterRev;
    int result;  // 1: passed without a check; 0: checked (and broken)
  } cases[] = {{0x55, 0x54, 1}, {0x54, 0x54, 0}, {0, 0x54, 0}, {0x53, 0x53, 1}};
  for (const Case &c : cases) {
    OneComponent one(0x72, broken, v, c.regionRev);
    SFlashImageVersion rec{};
    EXPECT_EQ(ValidateBootloaderImage(one.image.data(), one.entry(), &rec, c.adapterRev, one.size()), c.result)
        << std::hex << c.regionRev << " on " << c.adapterRev;
  }
  EXPECT_EQ(ValidateBootloaderImage(nullptr, nullptr, nullptr, 0x54, 0), 1);
  EXPECT_EQ(ValidateBootloaderImageGeneric(nullptr, nullptr, nullptr, 0), 0);
}

TEST(NicFirmwareValidators, K9TGateAndSummedLength) {
  const uint8_t v[3] = {2, 5, 9};
  Bytes broken = BuildK9TFirmwareBlock(v);
  broken[20] ^= 1;
  struct Case {
    uint16_t code, regionRev, adapterRev;
    int result;
  } cases[] = {{0x74, 0x53, 0x53, 1}, {0x74, 0, 0x53, 0},    {0x97, 0, 0x58, 0},
               {0x97, 0x58, 0x58, 0}, {0x97, 0x59, 0x58, 1}, {0x70, 0x58, 0x58, 1}};
  for (const Case &c : cases) {
    OneComponent one(c.code, broken, v, c.regionRev);
    EXPECT_EQ(ValidateK9TFirmwareImage(one.image.data(), one.entry(), nullptr, c.adapterRev, one.size()), c.result)
        << std::hex << c.code << " " << c.regionRev << " on " << c.adapterRev;
  }
  Bytes good = BuildK9TFirmwareBlock(v, 256);
  OneComponent one(0x97, good, v);
  SFlashImageVersion rec{};
  EXPECT_EQ(ValidateNicFirmwareImage(one.image.data(), one.entry(), &rec, one.size()), 1);
  EXPECT_EQ(0, memcmp(rec.NicFirmwareNew, v, 3));
  // A summed length beyond the component is refused even when the image
  // holds the bytes.
  one.setLength(252);
  EXPECT_EQ(ValidateNicFirmwareImage(one.image.data(), one.entry(), &rec, one.size()), 0);
}

TEST(MpiConfigValidator, ChecksumOverTheFirst1280BytesAndTheWorkBuffer) {
  Bytes cfg = BuildMpiConfigParams(0x00030201, 2048);
  struct Case {
    size_t flip;
    int valid;
  } cases[] = {{2047, 1}, {1280, 1}, {1279, 0}, {100, 0}};
  for (const Case &c : cases) {
    Bytes b = cfg;
    b[c.flip] ^= 0x40;
    OneComponent one(0x41, b);
    SFlashImageVersion rec{};
    EXPECT_EQ(ValidateMpiConfigParamImage(one.image.data(), one.entry(), &rec, one.size()), c.valid) << c.flip;
    EXPECT_EQ(rec.MpiConfigNew[0], 3);
    EXPECT_EQ(rec.MpiConfigNew[2], 1);
  }
  OneComponent big(0x41, BuildMpiConfigParams(0x00030201, 0x10004));
  EXPECT_EQ(ValidateMpiConfigParamImage(big.image.data(), big.entry(), nullptr, big.size()), 0);
  OneComponent fits(0x41, BuildMpiConfigParams(0x00030201, 0x10000));
  EXPECT_EQ(ValidateMpiConfigParamImage(fits.image.data(), fits.entry(), nullptr, fits.size()), 1);
}

TEST(ComponentValidators, ComponentOutsideTheImageIsNotValid) {
  const uint8_t v[3] = {8, 2, 32};
  struct Case {
    const char *what;
    uint16_t code;
    Bytes payload;
    int (*validate)(OneComponent &);
  } cases[] = {
      {"risc", 0x01, BuildRiscFirmware(v, 32),
       [](OneComponent &o) {
         return ValidateRiscFirmwareImageGeneric(o.image.data(), o.entry(), nullptr, 32, o.size());
       }},
      {"mpi", 0x40, BuildMpiStyleFirmware(false, v),
       [](OneComponent &o) { return ValidateMpiFirmwareImage(o.image.data(), o.entry(), nullptr, o.size()); }},
      {"pegtune", 0x73, BuildTrailerComponent(0x40400001u, v, 256),
       [](OneComponent &o) { return ValidatePegtuneImageGeneric(o.image.data(), o.entry(), nullptr, o.size()); }},
      {"nic", 0x97, BuildK9TFirmwareBlock(v),
       [](OneComponent &o) { return ValidateNicFirmwareImage(o.image.data(), o.entry(), nullptr, o.size()); }},
      {"cfg", 0x41, BuildMpiConfigParams(1),
       [](OneComponent &o) { return ValidateMpiConfigParamImage(o.image.data(), o.entry(), nullptr, o.size()); }},
  };
  for (Case &c : cases) {
    OneComponent one(c.code, c.payload, v);
    EXPECT_EQ(c.validate(one), 1) << c.what;
    one.setLength(one.size() - one.offset() + 4);  // runs 4 bytes past the image
    EXPECT_EQ(c.validate(one), 0) << c.what;
    one.setLength(static_cast<uint32_t>(c.payload.size()));
    one.entry()->offsetHigh = 0xFFFF;
    EXPECT_EQ(c.validate(one), 0) << c.what;
  }
}

TEST(ComponentValidators, AdapterCRBinitVersion) {
  const uint8_t v[3] = {4, 0, 7};
  SFlashImageVersion rec{};
  Bytes crb = BuildTrailerComponent(0x40400000u, v, 0x4000);
  EXPECT_EQ(GetAdapterCRBinitVersion(crb.data(), &rec, 0x4000), 0);
  EXPECT_EQ(0, memcmp(rec.CrbInitExisting, v, 3));
  EXPECT_EQ(rec.CrbInitNew[0], 0);
  Bytes pegtuneSigned = BuildTrailerComponent(0x40400001u, v, 0x4000);
  EXPECT_EQ(GetAdapterCRBinitVersion(pegtuneSigned.data(), &rec, 0x4000), 22);
  EXPECT_EQ(GetAdapterCRBinitVersion(crb.data(), &rec, 0x3FFC), 22);
}

TEST(RiscFirmwareFile, AttributeCodeAndFirmwareText) {
  const uint8_t v[3] = {9, 1, 5};
  Bytes fw = BuildRiscFirmware(v, 0x20, 256);
  memcpy(&fw[85], "Firmware", 8);
  SFlashImageVersion rec{};
  EXPECT_EQ(ValidateRiscFirmwareGeneric(fw.data(), 256, &rec, 0x20), 28);
  EXPECT_EQ(ValidateRiscFirmwareGeneric(fw.data(), 256, &rec, 0x10), 30);
  EXPECT_EQ(ValidateRiscFirmwareGeneric(fw.data(), 119, &rec, 0x20), 30);  // shorter than its header
  memcpy(&fw[85], "firmware", 8);
  memset(&rec, 0, sizeof rec);
  EXPECT_EQ(ValidateRiscFirmwareGeneric(fw.data(), 256, &rec, 0x20), 30);
  EXPECT_EQ(0, memcmp(rec.FcFirmwareNew, v, 3));
}

// ---- PCI ROM version walks ----------------------------------------------

RomImageSpec Image(uint8_t codeType, uint16_t revision, uint16_t units = 1) {
  RomImageSpec s;
  s.codeType = codeType;
  s.codeRevision = revision;
  s.units = units;
  return s;
}

TEST(BootCodeVersions, SlotsPerBootCodeType) {
  Bytes chain = BuildOptionRomChain({Image(kBios, 0x0102), Image(kPxe, 0x0304), Image(kEfi, 0x0506)});
  const uint32_t n = static_cast<uint32_t>(chain.size());
  SFlashImageVersion rec{};
  EXPECT_EQ(GetImageVersions(chain.data(), &rec, 0x8000, n), 0);
  EXPECT_EQ(rec.NicBiosNew[0], 3);  // the PXE image overwrote the BIOS one
  EXPECT_EQ(rec.NicBiosNew[1], 4);
  EXPECT_EQ(rec.NicEfiNew[0], 5);
  EXPECT_EQ(rec.NicEfiNew[1], 6);

  SFlashImageVersion fc{};
  EXPECT_EQ(GetImageVersions(chain.data(), &fc, 0x8001, n), 4);
  EXPECT_EQ(fc.FcBiosNew[0], 1);
  EXPECT_EQ(fc.FcBiosNew[1], 2);

  SFlashImageVersion part{};
  Bytes three = BuildOptionRomChain({Image(kBios, 0x0102), Image(kFcode, 0x0708), Image(kEfi, 0x0910)});
  EXPECT_EQ(GetK9TImageVersions(three.data(), &part, 0x8023, static_cast<uint32_t>(three.size())), 0);
  EXPECT_EQ(part.NicEfiNew[0], 9);  // every kind writes the NIC EFI slot; the last wins
  EXPECT_EQ(part.NicBiosNew[0], 0);

  struct Case {
    int (*walk)(const uint8_t *, SFlashImageVersion *, uint16_t, uint32_t);
    uint16_t type;
    int result;
  } cases[] = {{GetVarekImageVersions, 0x2281, 4}, {GetVarekImageVersions, 0x2261, 0},
               {GetOrviaImageVersions, 0x2031, 0}, {GetTamraImageVersions, 0x8030, 4},
               {GetK9TImageVersions, 0x8030, 4},   {GetImageVersions, 0x8021, 4}};
  for (const Case &c : cases) {
    SFlashImageVersion r{};
    EXPECT_EQ(c.walk(three.data(), &r, c.type, static_cast<uint32_t>(three.size())), c.result) << std::hex << c.type;
  }
  SFlashComponentsVersion dovo{};
  EXPECT_EQ(GetImageBootCodesVersion(three.data(), &dovo, 0x2281, static_cast<uint32_t>(three.size())), 0);
  EXPECT_EQ(dovo.FcodeVersion[0], 7);
  EXPECT_EQ(dovo.FcodeVersion[1], 8);
  EXPECT_EQ(dovo.BiosExpVersion[0], 0);
}

TEST(BootCodeVersions, BrokenChainsStopTheWalk) {
  const std::vector<RomImageSpec> specs = {Image(kBios, 0x0102), Image(kEfi, 0x0304)};
  constexpr size_t second = 512;
  struct Case {
    const char *what;
    void (*patch)(Bytes &);
  } cases[] = {
      {"no PCIR", [](Bytes &b) { b[second + 0x60] = 'X'; }},
      {"no ROM signature", [](Bytes &b) { b[second] = 0; }},
      {"length 0, not last", [](Bytes &b) { Put16(b, 0x60 + kPcirImageLength, 0); }},
      {"first runs past", [](Bytes &b) { Put16(b, 0x60 + kPcirImageLength, 3); }},
      {"last runs past", [](Bytes &b) { Put16(b, second + 0x60 + kPcirImageLength, 2); }},
      {"never last", [](Bytes &b) { b[second + 0x60 + kPcirIndicator] = 0; }},
      {"code type 4", [](Bytes &b) { b[second + 0x60 + kPcirCodeType] = 4; }},
  };
  for (const Case &c : cases) {
    Bytes chain = BuildOptionRomChain(specs);
    c.patch(chain);
    SFlashComponentsVersion rec{};
    EXPECT_EQ(GetImageBootCodesVersion(chain.data(), &rec, 0x2532, static_cast<uint32_t>(chain.size())), 3) << c.what;
    EXPECT_EQ(rec.BiosVersion[0], 1) << c.what;  // the first image's version stays
  }
}

TEST(ComponentVersionReaders, FirmwareAndPepBytes) {
  SFlashComponentsVersion rec{};
  RiscFirmwareHeader header{};
  const uint32_t words[3] = {0x108, 2, 31};
  for (int i = 0; i < 3; ++i) {
    header.bytes[16 + 4 * i + 2] = static_cast<uint8_t>(words[i] >> 8);
    header.bytes[16 + 4 * i + 3] = static_cast<uint8_t>(words[i]);
  }
  GetRiscFirmwareVersion(&rec, header);
  EXPECT_EQ(rec.RiscFwVersion[0], 8);
  EXPECT_EQ(rec.RiscFwVersion[1], 2);
  EXPECT_EQ(rec.RiscFwVersion[2], 31);

  const uint8_t v[4] = {1, 2, 3, 4};
  OneComponent pep(0xD1, BuildPepComponent(v));
  EXPECT_EQ(pep.image[pep.offset() + 76], 4);
  EXPECT_EQ(GetPepFwVersion(pep.image.data(), pep.entry(), &rec, pep.size()), 1);
  EXPECT_EQ(0, memcmp(rec.PepFwVersion, v, 4));
  pep.setLength(79);  // too short for byte 79
  SFlashComponentsVersion none{};
  EXPECT_EQ(GetPEPSoftROMVersion(pep.image.data(), pep.entry(), &none, pep.size()), 0);
  EXPECT_EQ(none.PepSoftRomVersion[0], 0);
}

}  // namespace

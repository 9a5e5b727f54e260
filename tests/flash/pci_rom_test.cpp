#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "flash/BootImagePatch.h"
#include "flash/PciRom.h"
#include "tests/fixtures/flash_images.h"

using namespace hbatest::flash;

namespace {

std::vector<RomImageSpec> BiosEfiFcode(uint16_t device) {
  RomImageSpec bios;
  bios.codeType = kBios;
  bios.deviceId = device;
  bios.units = 4;
  bios.commonBios = true;
  bios.typeCode = 0x40;
  RomImageSpec efi;
  efi.codeType = kEfi;
  efi.deviceId = 0x2432;
  efi.units = 2;
  RomImageSpec fcode;
  fcode.codeType = kFcode;
  fcode.deviceId = 0x2432;
  fcode.units = 2;
  return {bios, efi, fcode};
}

TEST(PciRomImage, ImageKindTests) {
  struct Case {
    uint8_t type;
    int bios, efi, fcode, pxe;
  } cases[] = {{kBios, 1, 0, 0, 0}, {kEfi, 0, 1, 0, 0}, {kFcode, 0, 0, 1, 0}, {kPxe, 0, 0, 0, 1}};
  for (const Case &c : cases) {
    RomImageSpec s;
    s.codeType = c.type;
    for (bool last : {false, true}) {
      Bytes img = BuildRomImage(s, last);
      const size_t n = img.size();
      EXPECT_EQ(IsThisPciImage(img.data(), n), 1);
      EXPECT_EQ(IsBiosRomImage(img.data(), n), c.bios);
      EXPECT_EQ(IsEfiRomImage(img.data(), n), c.efi);
      EXPECT_EQ(IsFcodeRomImage(img.data(), n), c.fcode);
      EXPECT_EQ(IsPxeRomImage(img.data(), n), c.pxe);
      EXPECT_EQ(IsLastRomImage(img.data(), n), last ? 1 : 0);
      EXPECT_EQ(GetRomImageLength(img.data(), n), 512u);
    }
  }
}

TEST(PciRomImage, FieldAccessors) {
  RomImageSpec s;
  s.codeType = kEfi;
  s.units = 3;
  s.codeRevision = 0x0705;
  s.dataOffset = 0x1C;
  Bytes img = BuildRomImage(s, true);
  const PciRomHeader *h = nullptr;
  const PciDataStructure *d = nullptr;
  ASSERT_EQ(GetHeaderAndData(img.data(), img.size(), &h, &d), 1);
  EXPECT_EQ(GetDataOffset(h), 0x1C);
  EXPECT_EQ(reinterpret_cast<const uint8_t *>(d), img.data() + 0x1C);
  EXPECT_EQ(GetDataLength(d), 24);
  EXPECT_EQ(GetImageLength(d), 3u * 512);
  EXPECT_TRUE(IsVendorImage(d));
  EXPECT_TRUE(IsDriverImage(d));
  EXPECT_TRUE(IsLastImage(d));
  EXPECT_EQ(d->codeRevision >> 8, 7);
  EXPECT_EQ(zdpci_chg_endian(img.data() + 0x18, 2), 0x1C);
  EXPECT_TRUE(CompareSignature(img.data() + 0x1C, "PCIR"));
}

TEST(PciRomImage, RomSignatureAndDataImages) {
  RomImageSpec s;
  s.codeType = kPxe;
  Bytes img = BuildRomImage(s, true);
  img[0] = 0;  // no ROM signature
  EXPECT_EQ(IsPxeRomImage(img.data(), img.size()), 1);
  EXPECT_EQ(IsThisPciImage(img.data(), img.size()), 0);
  EXPECT_EQ(GetRomImageLength(img.data(), img.size()), 0u);

  for (uint16_t dataId : {1, 2, 3}) {
    RomImageSpec d;
    d.deviceId = dataId;
    Bytes data = BuildRomImage(d, true);
    EXPECT_EQ(IsThisPciImage(data.data(), data.size()), 0) << dataId;
    EXPECT_EQ(GetBootCodeEnd(data.data(), data.size()), nullptr) << dataId;
  }
  RomImageSpec other;
  other.codeType = 4;
  Bytes unknown = BuildRomImage(other, true);
  EXPECT_EQ(IsThisPciImage(unknown.data(), unknown.size()), 0);
}

TEST(PciRomChain, WalkAndPatchBiosEfiFcode) {
  const auto specs = BiosEfiFcode(0x2532);
  Bytes chain = BuildOptionRomChain(specs);
  const auto at = ChainImageOffsets(specs);
  EXPECT_EQ(GetBootCodeEnd(chain.data(), chain.size()), chain.data() + chain.size());
  // Trailing bytes after the last image are not part of the chain.
  Bytes padded = chain;
  padded.resize(chain.size() + 4096, 0xFF);
  EXPECT_EQ(GetBootCodeEnd(padded.data(), padded.size()), padded.data() + chain.size());
  EXPECT_EQ(IsLastRomImage(chain.data() + at[1], chain.size() - at[1]), 0);
  EXPECT_EQ(IsLastRomImage(chain.data() + at[2], chain.size() - at[2]), 1);

  ASSERT_EQ(UpdateAllPciHeaders(chain.data(), chain.size(), 0x1D7A, 0x0150, 0x2532, "ZD32002-M"), 0);
  EXPECT_EQ(chain[at[0] + 0x14], 0x2F);
  EXPECT_EQ(memcmp(&chain[at[0] + 9], "2532", 4), 0);
  EXPECT_EQ(Get16(chain, at[0] + 0x2A), 0x2532);
  EXPECT_EQ(memcmp(&chain[at[0] + 0x44], "ZD32002-M ", 10), 0);
  EXPECT_EQ(ComputeChecksum(0, chain.data(), static_cast<uint32_t>(at[0])), 1);
  EXPECT_EQ(Get16(chain, at[1] + 0x60 + kPcirDevice), 0x2532);
  EXPECT_EQ(Get16(chain, at[2] + 0x60 + kPcirDevice), 0x2532);
  EXPECT_EQ(ValidateFCoEPciHeaders(chain.data(), chain.size(), 0x2532), 1);
  EXPECT_EQ(ValidateNICPartitionPciHeaders(chain.data(), chain.size(), 0x2532), 1);
}

TEST(PciRomChain, SecondImageWithoutSignature) {
  const auto specs = BiosEfiFcode(0x2532);
  Bytes chain = BuildOptionRomChain(specs);
  const auto at = ChainImageOffsets(specs);
  chain[at[1]] = 0;
  EXPECT_EQ(UpdateAllPciHeaders(chain.data(), chain.size(), 0x1D7A, 0x0150, 0x2532, "M"), 22);
  EXPECT_EQ(chain[at[0] + 0x14], 0x2F);  // the first image is already patched
  EXPECT_EQ(GetBootCodeEnd(chain.data(), chain.size()), nullptr);
  EXPECT_EQ(ValidateFCoEPciHeaders(chain.data(), chain.size(), 0x2532), 0);
  EXPECT_EQ(ValidateNICPartitionPciHeaders(chain.data(), chain.size(), 0x2532), 0);
}

// Malformed chains: each is refused by the walk; nothing reads past the buffer
// (exact-size buffers, AddressSanitizer in CI).
TEST(PciRomChain, Refusals) {
  const auto specs = BiosEfiFcode(0x2532);
  const Bytes good = BuildOptionRomChain(specs);
  const auto at = ChainImageOffsets(specs);
  struct Case {
    const char *what;
    std::function<void(Bytes &)> patch;
  } cases[] = {
      {"truncated inside the last image", [&](Bytes &b) { b.resize(b.size() - 1); }},
      {"truncated inside a ROM header", [&](Bytes &b) { b.resize(at[1] + 10); }},
      {"truncated inside a data structure", [&](Bytes &b) { b.resize(at[1] + 0x60 + 12); }},
      {"image length past the buffer", [&](Bytes &b) { Put16(b, at[1] + 0x60 + kPcirImageLength, 0x7FFF); }},
      {"image length 0", [&](Bytes &b) { Put16(b, at[1] + 0x60 + kPcirImageLength, 0); }},
      {"data offset past the buffer", [&](Bytes &b) { Put16(b, at[2] + kRomDataOffsetField, 0xFFF0); }},
      {"no last-image flag", [&](Bytes &b) { b[at[2] + 0x60 + kPcirIndicator] = 0; }},
      {"no PCIR", [&](Bytes &b) { b[at[2] + 0x60] = 'X'; }},
      {"data image in the chain", [&](Bytes &b) { Put16(b, at[1] + 0x60 + kPcirDevice, 2); }},
      {"empty buffer", [&](Bytes &b) { b.clear(); }},
  };
  for (const Case &c : cases) {
    Bytes bad = good;
    c.patch(bad);
    bad.shrink_to_fit();
    EXPECT_EQ(GetBootCodeEnd(bad.data(), bad.size()), nullptr) << c.what;
    EXPECT_EQ(ValidateFCoEPciHeaders(bad.data(), bad.size(), 0x2532), 0) << c.what;
    EXPECT_EQ(ValidateiSCSIPciHeaders(bad.data(), bad.size(), 0x2532), 0) << c.what;
    EXPECT_EQ(ValidateNICPciHeaders(bad.data(), bad.size(), 0x8030), 0) << c.what;
    EXPECT_EQ(UpdateAllPciHeaders(bad.data(), bad.size(), 0x1D7A, 1, 0x2532, "M"), 22) << c.what;
  }
}

TEST(PciRomChain, LengthThatPointsBackCannotLoop) {
  // Image lengths only move forward; a chain without a last image ends at the
  // buffer's end instead of cycling.
  RomImageSpec s;
  std::vector<RomImageSpec> many(64, s);
  Bytes chain = BuildOptionRomChain(many, false);
  EXPECT_EQ(GetBootCodeEnd(chain.data(), chain.size()), nullptr);
}

TEST(PciRomChain, BiosLengthByteBeyondTheChain) {
  auto specs = BiosEfiFcode(0x2532);
  Bytes chain = BuildOptionRomChain(specs);
  chain[2] = 0xFF;  // the BIOS image claims 127.5 KB, the buffer holds 4 KB
  chain.shrink_to_fit();
  EXPECT_EQ(UpdateAllPciHeaders(chain.data(), chain.size(), 0x1D7A, 1, 0x2532, "M"), 12);
}

TEST(PciRomChain, UpdateResults) {
  // Unknown chip: the BIOS patch fails.
  Bytes chain = BuildOptionRomChain(BiosEfiFcode(0x1234));
  EXPECT_EQ(UpdateAllPciHeaders(chain.data(), chain.size(), 0x1D7A, 1, 0x1234, "M"), 9);
  // The patch writes the adapter's own type code, so a patched image fits.
  Bytes ok = BuildOptionRomChain(BiosEfiFcode(0x2432));
  EXPECT_EQ(UpdateAllPciHeaders(ok.data(), ok.size(), 0x1D7A, 1, 0x2432, "M"), 0);

  // iSCSI: PXE-only chains patch nothing (22); BIOS with an iSCSI chip works.
  RomImageSpec pxe;
  pxe.codeType = kPxe;
  Bytes pxeOnly = BuildOptionRomChain({pxe});
  EXPECT_EQ(UpdateiSCSIPciHeaders(pxeOnly.data(), pxeOnly.size(), 0x1D7A, 1, 0x8021, "M"), 22);
  Bytes iscsi = BuildOptionRomChain(BiosEfiFcode(0x8021));
  EXPECT_EQ(UpdateiSCSIPciHeaders(iscsi.data(), iscsi.size(), 0x1D7A, 1, 0x8021, "M"), 0);
  EXPECT_EQ(iscsi[0x14], 0x33);
  Bytes iscsiUnknown = BuildOptionRomChain(BiosEfiFcode(0x8001));
  EXPECT_EQ(UpdateiSCSIPciHeaders(iscsiUnknown.data(), iscsiUnknown.size(), 0x1D7A, 1, 0x8001, "M"), 9);
}

TEST(PciRomChain, NicValidation) {
  RomImageSpec bios;
  bios.deviceId = 0x8020;
  RomImageSpec fcode;
  fcode.codeType = kFcode;
  fcode.deviceId = 0x8020;
  Bytes chain = BuildOptionRomChain({bios, fcode});
  struct Case {
    uint16_t adapter;
    int ok;
  } cases[] = {{0x8020, 1}, {0x8030, 1}, {0x8021, 0}};
  for (const Case &c : cases) EXPECT_EQ(ValidateNICPciHeaders(chain.data(), chain.size(), c.adapter), c.ok);
  EXPECT_EQ(validate_nic_pci_headers_helper2(chain.data(), chain.size(), 0x8020), 0);
  EXPECT_EQ(validate_nic_pci_headers_helper2(chain.data(), chain.size(), 0x8021), 10);
  Bytes noPcir = chain;
  noPcir[0x60] = 0;
  EXPECT_EQ(validate_nic_pci_headers_helper2(noPcir.data(), noPcir.size(), 0x8020), 31);
}

TEST(PciRomChain, FcodeDeviceMismatchFailsFcoeValidation) {
  RomImageSpec fcode;
  fcode.codeType = kFcode;
  fcode.deviceId = 0x2532;
  Bytes chain = BuildOptionRomChain({fcode});
  EXPECT_EQ(ValidateFCoEPciHeaders(chain.data(), chain.size(), 0x2532), 1);
  EXPECT_EQ(ValidateFCoEPciHeaders(chain.data(), chain.size(), 0x8031), 0);  // second digit differs
}

TEST(PciRomFile, HeaderFromFile) {
  Bytes chain = BuildOptionRomChain(BiosEfiFcode(0x2532));
  FILE *f = tmpfile();
  ASSERT_NE(f, nullptr);
  fwrite(chain.data(), 1, chain.size(), f);
  uint8_t h[32], d[32];
  EXPECT_EQ(GetFileImageHeader(f, h, d, 2048), 1);
  EXPECT_EQ(d[kPcirCodeType], kEfi);
  EXPECT_EQ(GetFileImageHeader(f, h, d, 100), 0);                 // no ROM signature there
  EXPECT_EQ(GetFileImageHeader(f, h, d, long(chain.size()) - 8), 0);  // short read
  fclose(f);
}

}  // namespace

// Walks over option-ROM chains: end of a chain, checks against an adapter
// and stamping of every image.
#include <gtest/gtest.h>

#include "cnaflash/zdfu/ZdfuPciHeaders.h"
#include "tests/cnaflash/zdfu/zdfu_test_device.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/multiboot_components.h"

namespace {

using namespace hbatest::flash;
using zdfutest::Logged;

RomImageSpec Image(uint8_t codeType, uint16_t deviceId, uint16_t units = 1) {
  RomImageSpec s;
  s.codeType = codeType;
  s.deviceId = deviceId;
  s.units = units;
  s.commonBios = codeType == kBios;
  s.typeCode = 0x40;
  return s;
}

// The five chain walks on one chain: end found, FCoE, iSCSI, NIC, partition.
struct Walks {
  bool end;
  int fcoe, iscsi, nic, partition;
};

Walks RunWalks(const Bytes &chain, uint16_t deviceId) {
  return Walks{zdfuGetBootCodeEnd(chain.data(), chain.size()) != nullptr,
               zdfuValidateFCoEPciHeaders(chain.data(), chain.size(), deviceId),
               zdfuValidateiSCSIPciHeaders(chain.data(), chain.size(), deviceId),
               zdfuValidateNICPciHeaders(chain.data(), chain.size(), deviceId),
               zdfuValidateNICPartitionPciHeaders(chain.data(), chain.size(), deviceId)};
}

TEST(ZdfuPciHeaders, ChainsForEveryWalk) {
  Bytes zeroLength = BuildOptionRomChain({Image(kBios, 0x8021), Image(kEfi, 0x8021)});
  Put16(zeroLength, 0x60 + kPcirImageLength, 0);  // first image of no length, not marked last
  Bytes pastEnd = BuildOptionRomChain({Image(kBios, 0x8021), Image(kEfi, 0x8021, 2)});
  pastEnd.resize(pastEnd.size() - 512);
  struct Case {
    const char *name;
    Bytes chain;
    uint16_t deviceId;
    Walks walks;
  } cases[] = {
      {"one BIOS image", BuildOptionRomChain({Image(kBios, 0x8021)}), 0x8021, {true, 1, 1, 1, 1}},
      {"NIC BIOS of another device", BuildOptionRomChain({Image(kBios, 0x8030)}), 0x8020, {true, 1, 1, 1, 1}},
      {"data image", BuildOptionRomChain({Image(kBios, 0x8021), Image(kEfi, 2)}), 0x8021, {false, 0, 0, 0, 0}},
      {"no image marked last", BuildOptionRomChain({Image(kBios, 0x8021)}, false), 0x8021, {false, 0, 0, 0, 0}},
      {"image of length 0", zeroLength, 0x8021, {false, 0, 0, 0, 0}},
      {"image past the buffer", pastEnd, 0x8021, {false, 0, 0, 0, 0}},
      // An EFI image of another adapter fails the FCoE, iSCSI and NIC checks.
      {"EFI of another adapter", BuildOptionRomChain({Image(kBios, 0x8021), Image(kEfi, 0x2431)}), 0x8021,
       {true, 0, 0, 0, 1}},
      {"FCode of another adapter", BuildOptionRomChain({Image(kFcode, 0x8131)}), 0x8021, {true, 0, 0, 1, 1}},
      {"PXE image", BuildOptionRomChain({Image(kPxe, 0x8021)}), 0x8021,
       {true, 1, 1, 1, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Walks w = RunWalks(c.chain, c.deviceId);
    EXPECT_EQ(w.end, c.walks.end);
    EXPECT_EQ(w.fcoe, c.walks.fcoe);
    EXPECT_EQ(w.iscsi, c.walks.iscsi);
    EXPECT_EQ(w.nic, c.walks.nic);
    EXPECT_EQ(w.partition, c.walks.partition);
  }
}

TEST(ZdfuPciHeaders, BootCodeEndAfterTheLastImage) {
  Bytes chain = BuildOptionRomChain({Image(kBios, 0x8021, 128), Image(kEfi, 0x8021, 64)});
  chain.resize(chain.size() + 16, 0xEE);
  const uint8_t *end = zdfuGetBootCodeEnd(chain.data(), chain.size());
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end - chain.data(), 96 * 1024);
}

TEST(ZdfuPciHeaders, UpdateWalksStampEveryImage) {
  zdfutest::UseLoggingDevice();
  Bytes chain = BuildOptionRomChain({Image(kBios, 0x2532, 2), Image(kEfi, 0x2532), Image(kFcode, 0x2532)});
  std::vector<size_t> at = ChainImageOffsets({Image(kBios, 0, 2), Image(kEfi, 0), Image(kFcode, 0)});
  ASSERT_EQ(zdfuUpdateAllPciHeaders(chain.data(), chain.size(), 0x1D7A, 0, 0x8021, "ZD-8021"), 0u);
  EXPECT_EQ(Get16(chain, 42), 0x8021);
  EXPECT_EQ(chain[20], 0x33);
  EXPECT_EQ(Get16(chain, at[1] + 0x60 + kPcirDevice), 0x8021);
  EXPECT_EQ(Get16(chain, at[2] + 0x60 + kPcirDevice), 0x8021);
  uint8_t sum = 0;
  for (size_t i = 0; i < 1024; ++i) sum = static_cast<uint8_t>(sum + chain[i]);
  EXPECT_EQ(sum, 0);
  EXPECT_TRUE(Logged("UpdateAllPciHeaders: Last Image Udpated"));

  struct Case {
    const char *name;
    Bytes chain;
    uint16_t deviceId;
    bool iscsi;
    uint32_t status;
  } cases[] = {
      {"PXE only", BuildOptionRomChain({Image(kPxe, 0x1111), Image(kPxe, 0x1111)}), 0x8021, false, 0},
      {"PXE only, iSCSI", BuildOptionRomChain({Image(kPxe, 0x1111)}), 0x8022, true, 0},
      {"broken chain", BuildOptionRomChain({Image(kEfi, 0x2532)}, false), 0x8021, false, 22},
      {"broken chain, iSCSI", BuildOptionRomChain({Image(kEfi, 0x2532)}, false), 0x8022, true, 22},
      {"unknown BIOS adapter", BuildOptionRomChain({Image(kBios, 0x2532)}), 0x8099, false, 9},
      {"iSCSI BIOS of 8001", BuildOptionRomChain({Image(kBios, 0x2532)}), 0x8001, true, 9},
      {"unknown EFI adapter", BuildOptionRomChain({Image(kEfi, 0x2532)}), 0x6312, false, 1},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.name);
    Bytes before = c.chain;
    uint32_t status = c.iscsi ? zdfuUpdateiSCSIPciHeaders(c.chain.data(), c.chain.size(), 0, 0, c.deviceId, "M")
                              : zdfuUpdateAllPciHeaders(c.chain.data(), c.chain.size(), 0, 0, c.deviceId, "M");
    EXPECT_EQ(status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(c.chain, before);
    }
  }
}

TEST(ZdfuPciHeaders, HeaderTests) {
  Bytes bios = BuildRomImage(Image(kBios, 0x8021), true);
  Bytes pxe = BuildRomImage(Image(kPxe, 0x8021), false);
  pxe[0] = 0;  // no ROM signature: only the PXE test looks past it
  EXPECT_EQ(zdfuIsBootImageHeader(bios.data(), bios.size()), 1);
  EXPECT_EQ(zdfuIsBIOSImageHeader(bios.data(), bios.size()), 1);
  EXPECT_EQ(zdfuIsLastImageHeader(bios.data(), bios.size()), 1);
  EXPECT_EQ(zdfuIsEfiImageHeader(bios.data(), bios.size()), 0);
  EXPECT_EQ(zdfuIsPXEImageHeader(pxe.data(), pxe.size()), 1);
  EXPECT_EQ(zdfuIsBootImageHeader(pxe.data(), pxe.size()), 0);
  EXPECT_EQ(zdfuGetImageHeaderLength(bios.data(), bios.size()), 512u);
  EXPECT_EQ(zdfuGetImageHeaderLength(bios.data(), 0x70), 0u);  // data structure cut off
  EXPECT_EQ(zdfuImageDeviceIdDiffers(bios.data(), bios.size(), 0x8021), 0);
  EXPECT_EQ(zdfuImageDeviceIdDiffers(bios.data(), bios.size(), 0x8022), 1);
  const PciRomHeader *h = nullptr;
  const PciDataStructure *d = nullptr;
  EXPECT_EQ(zdfuGetHeaderAndData(bios.data(), bios.size(), &h, &d), 1);
  EXPECT_EQ(reinterpret_cast<const uint8_t *>(d) - bios.data(), 0x60);
  // Both headers read from a file at an image's offset.
  Bytes chain = BuildOptionRomChain({Image(kBios, 0x8021), Image(kEfi, 0x8021)});
  FILE *file = fmemopen(chain.data(), chain.size(), "rb");
  ASSERT_NE(file, nullptr);
  uint8_t header[32], data[32];
  EXPECT_EQ(zdfuGetFileImageHeader(file, header, data, 512), 1);
  EXPECT_EQ(data[kPcirCodeType], kEfi);
  EXPECT_EQ(zdfuGetFileImageHeader(file, header, data, 100), 0);  // no ROM signature there
  EXPECT_EQ(zdfuGetFileImageHeader(file, header, data, 1000), 0);  // header cut by the end
  fclose(file);
  const uint8_t two[2] = {0x34, 0x12};
  EXPECT_EQ(zdfu_zdpci_chg_endian(two, 2), 0x1234);
  EXPECT_EQ(zdfu_zdpci_chg_endian(two, 1), 0x3412);
}

}  // namespace

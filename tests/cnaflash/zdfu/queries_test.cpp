// Image and adapter queries of the flash-update library: versions of an
// image and of an adapter's flash, supported adapters and chip revisions,
// port boot settings and the VPD information record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "cnaflash/zdfu/ZdfuAdapterQueries.h"
#include "cnaflash/zdfu/ZdfuImageQueries.h"
#include "cnaflash/zdfu/ZdfuVpdInfo.h"
#include "flash/ImageLayoutTable.h"
#include "tests/cnaflash/zdfu/zdfu_test_device.h"
#include "tests/cnaflash/zdfu/zdfu_test_images.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/multiboot_components.h"

namespace {

using namespace hbatest::flash;
using zdfutest::Logged;
using zdfutest::Region;
using zdfutest::TheFlash;

const uint8_t kV812[3] = {8, 1, 2};


Bytes Image(const std::vector<IltRegionSpec> &regions, const std::vector<IltCardList> &lists) {
  IltSpec spec;
  spec.tableVersion = 2;
  spec.regions = regions;
  spec.cardLists = lists;
  return BuildMultibootImage(spec);
}

Bytes OrviaImage() {
  return Image({Region(0x70, BuildTrailerComponent(0x40400000, kV812)), Region(0x97, BuildK9TFirmwareBlock(kV812))},
               {IltCardList{0, {{0x1D7A, 0x8031, 0xFFFF, 0xFFFF}}}});
}

TEST(ZdfuImageQueries, ImageVersion) {
  zdfutest::UseLoggingDevice();
  ZdfuFlashVersions v;
  Bytes image = OrviaImage();
  ASSERT_EQ(zdfuGetFirmwareImageVersion(&v, image.size(), image.data()), 0u);
  EXPECT_STREQ(v.MultiBootVersion, "12.08.51");
  EXPECT_STREQ(v.MultiBootVersionF2, "12.8.51");
  EXPECT_STREQ(v.CRBInit, "8.1.2");
  EXPECT_STREQ(v.NICFirmwareVersion, "8.01.02");
  EXPECT_STREQ(v.FCFirmwareVersion, "");

  // A component that fails its check leaves only the image version.
  Bytes damaged = image;
  damaged[reinterpret_cast<const ILT_Region_t *>(&damaged[32])->offsetLow + 8] ^= 1;
  ASSERT_EQ(zdfuGetFirmwareImageVersion(&v, damaged.size(), damaged.data()), 0u);
  EXPECT_STREQ(v.MultiBootVersion, "12.08.51");
  EXPECT_STREQ(v.CRBInit, "");

  // Without a layout table, the multiboot version block.
  Bytes mbv(0xC0002, 0xFF);
  memcpy(&mbv[0xBFFC0], "ZMBV\x03\x04\x05", 7);
  ASSERT_EQ(zdfuGetFirmwareImageVersion(&v, mbv.size(), mbv.data()), 0u);
  EXPECT_STREQ(v.MultiBootVersion, "3.04.05");
  EXPECT_STREQ(v.MultiBootVersionF2, "3.4.5");
  EXPECT_EQ(zdfuGetFirmwareImageVersion(&v, 0xC0001, mbv.data()), 25u);
  EXPECT_TRUE(Logged("2 zdfuValidateMBV: Image too small"));
  mbv[0xBFFC0] = 'X';
  EXPECT_EQ(zdfuGetFirmwareImageVersion(&v, mbv.size(), mbv.data()), 25u);
  EXPECT_TRUE(Logged("3 zdfuGetFirmwareImageVersion: Invalid ILTHeader"));
  EXPECT_EQ(zdfuGetFirmwareImageVersion(nullptr, mbv.size(), mbv.data()), 1u);
}

TEST(ZdfuImageQueries, BootVersionForms) {
  char text[24] = {};
  zdfuFormatPxeVersion(text, ZdfuBootVersion{{0, 0}, 0x21, 5});
  EXPECT_STREQ(text, "2.0.1.5");
  memset(text, 0, sizeof text);
  zdfuFormatBootVersion(text, ZdfuBootVersion{{0, 0}, 0, 0});
  EXPECT_STREQ(text, "");
  zdfuFormatBootVersion(text, ZdfuBootVersion{{0, 0}, 4, 12});
  EXPECT_STREQ(text, "4.12");
}

std::vector<std::string> Ids(const SupportedAdapterId *list, uint32_t count) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < count; ++i) {
    char t[40];
    snprintf(t, sizeof t, "%04x/%04x/%04x/%04x", list[i].DeviceId, list[i].VendorId, list[i].SubsystemDeviceId,
             list[i].SubsystemVendorId);
    out.push_back(t);
  }
  return out;
}

TEST(ZdfuImageQueries, SupportedAdaptersAndChipRevisions) {
  zdfutest::UseLoggingDevice();
  struct Case {
    std::vector<IltRegionSpec> regions;
    std::vector<IltCardList> lists;
    std::vector<std::string> ids;
    const char *chips;
  } cases[] = {
      // The same adapter in two lists once; the default list is skipped
      // beside others.
      {{Region(0x74, Bytes(16, 0)), Region(0x97, Bytes(16, 0), 0x5C)},
       {IltCardList{0, {{0x1D7A, 0x9999, 1, 2}}}, IltCardList{1, {{0x1D7A, 0x8020, 0x10, 0x1D7A}}},
        IltCardList{2, {{0x1D7A, 0x8020, 0x10, 0x1D7A}, {0x1D7A, 0x8021, 0x11, 0x1D7A}}}},
       {"8020/1d7a/1d7a/0010", "8021/1d7a/1d7a/0011"},
       "B0, D0, C0"},
      // A single default list is reported.
      {{Region(0x70, Bytes(16, 0), 1), Region(0x72, Bytes(16, 0), 0x33)},
       {IltCardList{0, {{0x1D7A, 0x8031, 0xFFFF, 0xFFFF}}}},
       {"8031/1d7a/ffff/ffff"},
       "A0, 0x33"},
      // One region entry (the time stamp alone): UNKNOWN.
      {{}, {IltCardList{0, {{0x1D7A, 0x8041, 1, 2}}}}, {"8041/1d7a/0002/0001"}, "UNKNOWN"},
  };
  for (const Case &c : cases) {
    Bytes image = Image(c.regions, c.lists);
    SupportedAdapterId *list = nullptr;
    uint32_t count = 0;
    char *chips = nullptr;
    ASSERT_EQ(zdfuGetFirmwareImageSupportedAdaptersV3(&list, &count, &chips, image.data(), image.size()), 0u);
    EXPECT_EQ(Ids(list, count), c.ids);
    EXPECT_STREQ(chips, c.chips);
    free(list);
    free(chips);
  }
  // Broken tables.
  Bytes image = Image({Region(0x70, Bytes(16, 0))}, {IltCardList{1, {{0x1D7A, 0x8031, 1, 2}}}});
  SupportedAdapterId *list = nullptr;
  uint32_t count = 7;
  char *chips = nullptr;
  EXPECT_EQ(zdfuGetFirmwareImageSupportedAdaptersV3(&list, &count, &chips, image.data(), 40), 25u);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(chips, nullptr);
  EXPECT_EQ(zdfuGetFirmwareImageSupportedAdaptersV3(&list, &count, nullptr, image.data(), image.size()), 1u);
}

TEST(ZdfuImageQueries, OlderSeriesFirmwareFiles) {
  struct Case {
    const char *text;
    std::vector<std::string> ids;
  } cases[] = {
      {"..VCX49xx1Firmware..", {"2432/1d7a/ffff/ffff", "2422/1d7a/ffff/ffff"}},
      {"VCX71xxZFirmware", {"2532/1d7a/ffff/ffff"}},
      {"VCX71xxZFirmwar", {}},  // one character short: not a series file
  };
  for (const Case &c : cases) {
    // Even an image with a layout table is a series file when the text is in it.
    Bytes image = OrviaImage();
    image.insert(image.end(), c.text, c.text + strlen(c.text));
    SupportedAdapterId *list = nullptr;
    uint32_t count = 0;
    char *chips = nullptr;
    ASSERT_EQ(zdfuGetFirmwareImageSupportedAdaptersV3(&list, &count, &chips, image.data(), image.size()), 0u);
    if (c.ids.empty()) {
      EXPECT_EQ(Ids(list, count), std::vector<std::string>{"8031/1d7a/ffff/ffff"});
    } else {
      EXPECT_EQ(Ids(list, count), c.ids);
      EXPECT_STREQ(chips, "NA");
    }
    free(list);
    free(chips);
  }
}

// ---- Adapter queries over the test device's flash ----

void PutRegion(uint32_t code, const Bytes &data) {
  TheFlash().layout.push_back({code, static_cast<uint32_t>(data.size())});
  TheFlash().regions[code] = data;
}

TEST(ZdfuAdapterQueries, FlashVersionsWalkStopsAtFirstFailingStep) {
  zdfutest::Register({0x8021, 0x8031, 0x1234});
  Bytes vpd = BuildVpd("K9T CNA", {{"PN", "X1"}, {"V9", "050213"}});
  Bytes firmware(64, 0);
  firmware[4] = 7;
  firmware[5] = 2;
  firmware[6] = 0x2C;
  firmware[7] = 0x01;
  PutRegion(0x81, vpd);
  PutRegion(0x97, firmware);  // a K9T layout without 0x74
  ZdfuFlashVersions v;
  // Region 0x2E is missing: the walk ends there with the texts so far.
  EXPECT_EQ(zdfuGetFlashVersions(nullptr, 0x8021, 0, &v), 28u);
  EXPECT_STREQ(v.MultiBootVersion, "5.02.13");
  EXPECT_STREQ(v.MultiBootVersionF2, "5.2.13");
  EXPECT_STREQ(v.NICFirmwareVersion, "7.2.300");
  EXPECT_TRUE(Logged("3 zdfuGetFlashVersions: zdfuMakeFlashRegionBuffer(NIC BOOT 2e) failed with error 28"));

  // Orvia: an FCoE firmware region shorter than 256 bytes leaves its text
  // empty; the FC firmware text is the word behind "ersion".
  Bytes fc(256, ' ');
  memcpy(&fc[10], "Version   3.10a2 build", 22);
  PutRegion(0xA4, Bytes(128, 'x'));
  PutRegion(0x01, fc);
  EXPECT_EQ(zdfuGetFlashVersions(nullptr, 0x8031, 0, &v), 28u);
  EXPECT_STREQ(v.FCoEFirmwareVersion, "");
  EXPECT_STREQ(v.FCFirmwareVersion, "3.10a2");

  EXPECT_EQ(zdfuGetFlashVersions(nullptr, 0x1234, 0, &v), 2u);  // VPD read, then no family
  EXPECT_TRUE(Logged("0 zdfuGetFlashVersions: DeviceID HW not supported"));
  EXPECT_EQ(zdfuGetFlashVersions(nullptr, 0x4444, 0, &v), 2u);
  EXPECT_EQ(zdfuGetFlashVersions(nullptr, 0x8021, 0, nullptr), 27u);
  TheFlash().regions.erase(0x81);
  EXPECT_EQ(zdfuGetFlashVersions(nullptr, 0x8021, 0, &v), 1u);
  EXPECT_TRUE(Logged("3 zdfuGetFlashVersions: zdfuReadFlashRegion(VPD) failed with error 1"));
}

TEST(ZdfuAdapterQueries, PortBootInfo) {
  zdfutest::Register({0x8021, 0x8031});
  Bytes params(4096, 0);
  params[944 + 1] = 0x02;             // port 0: mode 2
  params[944 + 1024 + 1] = 0x09;      // port 1: mode 9, shown as 4
  PutRegion(0x65, params);
  Bytes nvram(512, 0);
  nvram[256] = 0x08;
  PutRegion(0x15, nvram);
  PutRegion(0x17, Bytes(512, 0));
  struct Case {
    uint32_t id, port, status;
    uint16_t flags;
    uint8_t mode, fcoe;
  } cases[] = {
      {0x8021, 0, 0, 0x0200, 2, 1}, {0x8021, 1, 0, 0x0900, 4, 0}, {0x8031, 5, 0, 0xFF00, 4, 0},
      {0x8031, 0, 0, 0x0200, 2, 0}, {0x1111, 0, 2, 0, 0, 0},
  };
  for (const Case &c : cases) {
    ZdfuPortBootInfo info;
    EXPECT_EQ(zdfuGetPortBootInfo(nullptr, c.id, c.port, &info), c.status) << c.id << "/" << c.port;
    EXPECT_EQ(info.ISCSIFlags, c.flags);
    EXPECT_EQ(info.BootMode, c.mode);
    EXPECT_EQ(info.FCoEBoot, c.fcoe);
  }
}

// ---- VPD information ----

TEST(ZdfuVpdInfo, ParseKeywordsAndEmbeddedVersion) {
  zdfutest::UseLoggingDevice();
  ZdfuVpdInfo info;
  Bytes vpd = BuildVpd("Adapter", {{"PN", "P-1"}, {"VA", "FFV05.02.13"}, {"ZZ", "q"}});
  ASSERT_EQ(zdfuGetVPDInfoFromBuf(vpd.data(), vpd.size(), &info), 0u);
  std::vector<std::string> got;
  for (uint32_t i = 0; i < info.count; ++i)
    if (strcmp(info.entries[i].keyword, "RV") != 0)  // its data is the checksum byte
      got.push_back(std::string(info.entries[i].keyword) + "=" + info.entries[i].data + "/" +
                  info.entries[i].description);
  EXPECT_EQ(got, (std::vector<std::string>{"00=Adapter/Description", "PN=P-1/Part Number",
                                           "VA=FFV05.02.13/UNKNOWN", "ZZ=q/UNKNOWN",
                                           "RM=050213/Flash Image Version"}));
  char keyword[3];
  EXPECT_EQ(zdfuFindEmbeddedFFVTag(vpd.data(), vpd.size(), keyword), 0u);
  EXPECT_STREQ(keyword, "VA");

  // The end tag right behind the read-only header: the identifier alone.
  Bytes bare = {0x82, 2, 0, 'A', 'B', 0x90, 0, 0, 0x78};
  ASSERT_EQ(zdfuGetVPDInfoFromBuf(bare.data(), bare.size(), &info), 0u);
  EXPECT_EQ(info.count, 1u);
  EXPECT_EQ(zdfuFindEmbeddedFFVTag(bare.data(), bare.size(), keyword), 15u);
  Bytes noEnd = {0x82, 2, 0, 'A', 'B', 0x90, 0, 0};
  EXPECT_EQ(zdfuGetVPDInfoFromBuf(noEnd.data(), noEnd.size(), &info), 13u);
  EXPECT_TRUE(Logged("3 zdfuGetVPDInfoFromBuf() : No end tag found"));

  // More keywords than the record holds: it stops at 30 entries, without the
  // extra version entry.
  std::vector<VpdField> many;
  for (int i = 0; i < 40; ++i) many.push_back({i == 35 ? "VB" : "Z" + std::string(1, 'A' + i % 26), "FFV01.02.03"});
  Bytes full = BuildVpd("Many", many);
  ASSERT_EQ(zdfuGetVPDInfoFromBuf(full.data(), full.size(), &info), 0u);
  EXPECT_EQ(info.count, 30u);
  EXPECT_FALSE(VpdInfoHasTag(&info, "RM"));
}

TEST(ZdfuVpdInfo, FieldDescriptions) {
  struct Case {
    const char *keyword, *text;
  } cases[] = {{"PN", "Part Number"}, {"V9", "Flash Image Version"}, {"FFx", "Flash Image Version"},
               {"FC", "FC Code"},     {"V6", "UNKNOWN"},             {"RV", "Checksum & Reserved"}};
  for (const Case &c : cases) EXPECT_STREQ(zdfuGetVPDFieldDescripton(c.keyword), c.text) << c.keyword;
}

}  // namespace

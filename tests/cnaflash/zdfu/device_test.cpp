// Device predicates, VPD checks and field update, region error codes.
#include <gtest/gtest.h>

#include "cnaflash/zdfu/ZdfuDevice.h"
#include "tests/cnaflash/zdfu/zdfu_test_device.h"
#include "tests/fixtures/multiboot_components.h"

namespace {

using hbatest::flash::Bytes;
using hbatest::flash::BuildVpd;
using hbatest::flash::VpdField;
using zdfutest::Logged;

TEST(ZdfuDevicePredicates, FamiliesAndFunctions) {
  struct Case {
    uint32_t id;
    int brenlow, k9t, orvia, tamra, nic, fcoe, iscsi, rdma, fc;
  } cases[] = {
      {0x8000, 1, 0, 0, 0, 1, 0, 0, 0, 0}, {0x8001, 1, 0, 0, 0, 0, 1, 0, 0, 0},
      {0x8002, 0, 0, 0, 0, 0, 0, 1, 0, 0}, {0x8020, 0, 1, 0, 0, 1, 0, 0, 0, 0},
      {0x8023, 0, 1, 0, 0, 0, 0, 0, 1, 0}, {0x8024, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0x2031, 0, 0, 1, 0, 0, 1, 0, 0, 1}, {0x8030, 0, 0, 1, 0, 1, 0, 0, 0, 0},
      {0x8033, 0, 0, 1, 0, 0, 0, 0, 1, 0}, {0x8034, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0x8040, 0, 0, 0, 1, 1, 0, 0, 0, 0}, {0x8044, 0, 0, 0, 1, 0, 0, 0, 0, 0},
      {0x8045, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0x2532, 0, 0, 0, 0, 0, 0, 1, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(zdfuIsBrenlowDevice(c.id), c.brenlow);
    EXPECT_EQ(zdfuIsK9TDevice(c.id), c.k9t);
    EXPECT_EQ(zdfuIsOrviaDevice(c.id), c.orvia);
    EXPECT_EQ(zdfuIsTamraDevice(c.id), c.tamra);
    EXPECT_EQ(zdfuIsNICDevice(c.id), c.nic);
    EXPECT_EQ(zdfuIsFCOEDevice(c.id), c.fcoe);
    EXPECT_EQ(zdfuIsISCSIDevice(c.id), c.iscsi);
    EXPECT_EQ(zdfuIsRDMADevice(c.id), c.rdma);
    EXPECT_EQ(zdfuIsFCDevice(c.id), c.fc);
  }
}

TEST(ZdfuDevicePredicates, RegionUpdateErrorCodes) {
  const uint32_t table[][2] = {{0x01, 30}, {0x07, 23}, {0x14, 33}, {0x16, 33}, {0x2E, 21}, {0x4F, 22},
                               {0x70, 20}, {0x72, 19}, {0x73, 11}, {0x74, 24}, {0x81, 33}, {0x97, 24},
                               {0xA2, 23}, {0xA3, 34}, {0xA4, 31}, {0xB1, 35}, {0x05, 1},  {0x00, 1}};
  for (const auto &row : table) {
    EXPECT_EQ(zdfuGetUpdateErrorCode(row[0], 0x8031), row[1]) << row[0];
    EXPECT_EQ(zdfuGetUpdateErrorCode(row[0], 0x8021), row[1]) << row[0];
  }
}

TEST(ZdfuVpd, BlankAndTags) {
  Bytes ff(64, 0xFF), zero(64, 0x00), mixed(64, 0xFF);
  mixed[40] = 0x00;
  EXPECT_EQ(zdfuIsBlankVpd(ff.data(), ff.size()), 1);
  EXPECT_EQ(zdfuIsBlankVpd(zero.data(), zero.size()), 1);
  EXPECT_EQ(zdfuIsBlankVpd(mixed.data(), mixed.size()), 0);
  EXPECT_EQ(zdfuIsBlankVpd(nullptr, 4), 0);

  Bytes vpd = BuildVpd("ZD-CNA", {{"PN", "ZD8021"}});
  uint32_t at = 0;
  EXPECT_EQ(zdfuVerifyVpdStartTag(vpd.data(), vpd.size()), 0u);
  EXPECT_EQ(zdfuVerifyVpdEndTag(vpd.data(), &at, vpd.size()), 0u);
  EXPECT_EQ(at, vpd.size() - 1);
  EXPECT_EQ(zdfuVerifyVpdEndTag(vpd.data(), nullptr, 0), 13u);
  EXPECT_EQ(zdfuVerifyVpdStartTag(ff.data(), ff.size()), 13u);
  EXPECT_EQ(zdfuVerifyVpdStartTag(nullptr, 4), 13u);
}

TEST(ZdfuVpd, FieldUpdate) {
  struct Case {
    const char *name;
    Bytes vpd;
    const char *keyword, *data;
    uint32_t status;
    bool changed;
  } cases[] = {
      {"same length", BuildVpd("ZD-CNA", {{"PN", "ZD8021"}, {"V3", "1.2.3"}}), "V3", "4.5.6", 0, true},
      {"other length", BuildVpd("ZD-CNA", {{"PN", "ZD8021"}, {"V3", "1.2.3"}}), "V3", "4.5.60", 16, false},
      {"after RV", BuildVpd("ZD-CNA", {{"PN", "ZD8021"}}, true, {{"V5", "abc"}}), "V5", "xyz", 0, true},
      {"no RV", BuildVpd("ZD-CNA", {{"PN", "ZD8021"}}, false), "PN", "ZD8031", 13, true},
      {"absent", BuildVpd("ZD-CNA", {{"PN", "ZD8021"}}), "SN", "ABCDEF", 16, false},
      {"no end tag", Bytes{0x82, 0x01, 0x00, 'Z', 0x90, 0x00, 0x00}, "PN", "x", 15, false},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.name);
    zdfutest::UseLoggingDevice();
    Bytes before = c.vpd;
    EXPECT_EQ(zdfuUpdateVpdField(c.vpd.data(), c.vpd.size(), c.keyword, reinterpret_cast<const uint8_t *>(c.data),
                                 strlen(c.data)),
              c.status);
    EXPECT_EQ(c.vpd != before, c.changed);
    if (c.status == 0) {
      EXPECT_EQ(hbatest::flash::VpdChecksumSum(c.vpd), 0);
    }
  }
  EXPECT_TRUE(Logged("UpdateVpdField: No end tag found"));
}

TEST(ZdfuVpd, LengthsPastTheBufferAreRefused) {
  Bytes vpd = BuildVpd("ZD-CNA", {{"PN", "ZD8021"}});
  // Identifier length past the end, and a read-only area past the end.
  // Identifier length past the end, a read-only area past the end, and a
  // field whose length byte reaches past the buffer.
  Bytes longId = vpd, longArea = vpd, longField = vpd;
  longId[1] = 0xF0;
  longArea[9 + 1] = 0xF0;  // read-only length word after the 6-byte identifier
  longField[14] = 0xFF;    // length byte of "PN"
  const std::string data(0xFF, 'Q');
  struct Case {
    Bytes *vpd;
    size_t dataLength;
    const char *log;
  } cases[] = {{&longId, 6, "UpdateVpdField: VPD Buffer too small"},
               {&longArea, 6, "UpdateVpdField: VPD Buffer too small"},
               {&longField, 0xFF, "UpdateVpdField: tag [PN] VPD Buffer too small"}};
  for (const Case &c : cases) {
    zdfutest::UseLoggingDevice();
    Bytes before = *c.vpd;
    EXPECT_EQ(zdfuUpdateVpdField(c.vpd->data(), c.vpd->size(), "PN", reinterpret_cast<const uint8_t *>(data.data()),
                                 c.dataLength),
              15u);
    EXPECT_EQ(*c.vpd, before);
    EXPECT_TRUE(Logged(c.log)) << c.log;
  }
}

}  // namespace

// FCoE general information, DCBX data, the board UUID and the multi-boot
// version record through the API on ports of the simulated host, with the
// 16 Gb board variant test and the record's writer beside them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ChipFamily.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/SdmDevice.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"
#include "zduapi/src/FCCnaBoardData.h"
#include "zduapi/src/zduapi.h"

namespace {

// Ports in instance order: C/0 converged (family 21), C/1 converged in
// maintenance mode, C/2 a virtual port; M/0 the 16 Gb board variant, S/0 the
// same chip on another board; R/0 the blade board; P/0 a family-25 port.
const char kFleet[] = R"(
[adapter C]
device = 0x8031
[port C/0]
cna_general = 3412a1a2a3a4a5a67856
cna_dcbx = 0102030405
[target C/0/0]
wwpn = 50:0a:1d:00:00:00:00:01
[port C/1]
driver_status_flags = 1
[port C/2]
kind = npiv
[adapter M]
device = 0x2031
subvendor = 0x1D7A
subsystem = 0x0240
board_eeprom = 159/00112233445566778899aabbccddeeff
[adapter S]
device = 0x2031
subvendor = 0x1D7A
subsystem = 0x0241
[adapter R]
device = 0x2532
subvendor = 0x1D7A
subsystem = 0x0175
board_eeprom = 159/0a0b0c0d0e0f10111213141516171819, 1030/56322e30
[port R/0]
[port R/1]
driver_status_flags = 1
[port R/2]
kind = npiv
[adapter P]
device = 0x2261
)";

enum Port { C0, C1, C2, M0, S0, R0, R1, R2, P0, kPorts };

uint64_t gSlept = 0;

class CnaBoardApi : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    zarudevo_test::useFreshHost(std::string(HBA_SANDBOX_WORK) + "/zduapi-cna-" + info->name(), kFleet);
    InitDeviceList();
    ASSERT_EQ(CoreInitializeDevices(), 0u);
    g_myDeviceList = *GetDeviceList();
    ASSERT_EQ(g_myDeviceList.count, static_cast<uint32_t>(kPorts));
    gSlept = 0;
    OSSSetSleepHook([](uint32_t s) { gSlept += s; });
  }
  void TearDown() override {
    OSSSetSleepHook(nullptr);
    memset(&g_myDeviceList, 0, sizeof g_myDeviceList);
    RemoveAllDevicesFromDeviceList();
    zarudevo_test::forgetHost();
  }
  static SDMDevice *record(Port p) {
    SDMDevice *d = GetDeviceList()->head;
    for (int i = 0; d && i < p; ++i) d = d->next;
    return d;
  }
  // The API's copy of a port: its names and its adapter-library handle.
  ZDUAPISDMDevice *handle(Port p) {
    ZDUAPISDMDevice &h = handles_[p];
    memset(&h, 0, sizeof h);
    SDMDevice *d = record(p);
    memcpy(h.DeviceNodeProperty, d->DeviceNodeProperty, 8);
    memcpy(h.DevicePortProperty, d->DevicePortProperty, 8);
    h.DeviceHandle = d->DeviceHandle;
    return &h;
  }
  ZDUAPISDMDevice *stranger() {
    ZDUAPISDMDevice *h = handle(M0);
    h->DevicePortProperty[7] ^= 0xFF;
    return h;
  }
  static void setPortKey(size_t adapter, size_t port, const char *key, const std::string &value) {
    zarudevo::withHost([&](zarudevo::Fleet &fleet) {
      EXPECT_TRUE(zarudevo::setValue(fleet.adapters[adapter].ports[port].section, key, value)) << key;
      return true;
    });
  }
  static void failOnce(size_t adapter, const char *call, uint32_t status) {
    zarudevo::withHost([&](zarudevo::Fleet &fleet) {
      zarudevo::Fault f;
      f.call = call;
      f.statusRaw = std::to_string(status);
      f.status = status;
      f.remaining = 1;
      fleet.adapters[adapter].section.faults.push_back(f);
      return true;
    });
  }
  static std::string eeprom(Port p, uint32_t offset, uint32_t length) {
    std::vector<uint8_t> b(length);
    uint16_t aux = 0;
    if (SDReadSFPData(record(p)->DeviceHandle, 0, 0xA0, b.data(), length, offset, 0x1000, &aux) != 0) return "?";
    return std::string(b.begin(), b.end());
  }
  static uint8_t statusRegister(Port p) {
    uint8_t reg = 0;
    uint16_t aux = 0;
    EXPECT_EQ(SDReadSFPData(record(p)->DeviceHandle, 0, 0xE0, &reg, 1, 0, 0x1001, &aux), 0u);
    return reg;
  }
  ZDUAPISDMDevice handles_[kPorts];
};

std::string parts(const uint16_t v[3]) {
  return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]);
}

TEST_F(CnaBoardApi, FCoEInformationOverRegionLists) {
  std::string eleven;
  for (int i = 0; i < 9; ++i) eleven += "0x2E/0/1/01, ";
  eleven += "0x45/0/1/090807, 0x40/0/1/010101";  // the 0x40 entry is the eleventh
  struct Case {
    const char *name;
    std::string regions;
    uint32_t status;
    const char *nic, *edc;
  } cases[] = {
      {"both running", "0x40/0/1/0a0b0c, 0x45/0/1/010203", 0, "10.11.12", "1.2.3"},
      {"five version bytes fill three parts", "0x40/0/1/0102030405", 0, "1.2.3", "0.0.0"},
      {"entries not running are ignored", "0x40/0/0/090909, 0x45/1/0/09, 0x40/1/1/0102", 0, "1.2.0", "0.0.0"},
      {"boot code only", "0x2E/0/1/050505", 0, "0.0.0", "0.0.0"},
      {"more regions than the list holds", eleven, SD_STATUS_BUFFER_TOO_SMALL, "0.0.0", "9.8.7"},
      {"no regions", "", 0, "0.0.0", "0.0.0"},
  };
  for (const Case &c : cases) {
    setPortKey(0, 0, "cna_regions", c.regions);
    FCoEGeneralInfo info;
    memset(&info, 0xAB, sizeof info);
    EXPECT_EQ(ZDUAPI_GetFCoEGeneralInfo(handle(C0), &info), c.status) << c.name;
    EXPECT_EQ(parts(info.NicMpiFwVersion), c.nic) << c.name;
    EXPECT_EQ(parts(info.EdcPhyFwVersion), c.edc) << c.name;
    EXPECT_EQ(info.PortWord1, 0x1234u) << c.name;
    EXPECT_EQ(info.PortWord2, 0x5678u) << c.name;
    EXPECT_EQ(zarudevo_test::hex(info.PortBytes, 6), "a1a2a3a4a5a6") << c.name;
  }
  // A failed read of the general data leaves its part zero; the versions'
  // read decides the status.
  setPortKey(0, 0, "cna_regions", "0x45/0/1/0102");
  failOnce(0, "SDGetCnaPortData", SD_STATUS_DEVICE_BUSY);
  FCoEGeneralInfo info;
  EXPECT_EQ(ZDUAPI_GetFCoEGeneralInfo(handle(C0), &info), 0u);
  EXPECT_EQ(info.PortWord1, 0u);
  EXPECT_EQ(zarudevo_test::hex(info.PortBytes, 6), "000000000000");
  EXPECT_EQ(parts(info.EdcPhyFwVersion), "1.2.0");
}

TEST_F(CnaBoardApi, FCoEInformationRefusals) {
  struct Case {
    const char *name;
    ZDUAPISDMDevice *port;
  } cases[] = {
      {"family 25", handle(P0)}, {"family 24", handle(M0)}, {"no such port", stranger()}, {"no handle", nullptr}};
  for (const Case &c : cases) {
    FCoEGeneralInfo info;
    memset(&info, 0xAB, sizeof info);
    EXPECT_EQ(ZDUAPI_GetFCoEGeneralInfo(c.port, &info), ZDUAPI_FUNCTION_NOT_APPLICABLE) << c.name;
    FCoEGeneralInfo zero;
    memset(&zero, 0, sizeof zero);
    EXPECT_EQ(memcmp(&info, &zero, sizeof info), 0) << c.name << ": the record is cleared";
  }
  EXPECT_EQ(ZDUAPI_GetFCoEGeneralInfo(handle(C0), nullptr), ZDUAPI_ERROR_INVALID_PARAMETER);
}

TEST_F(CnaBoardApi, DcbxData) {
  void *buffer = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(ZDUAPI_GetDCBXParams(handle(C0), &buffer, &size), 0u);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(size, 256u);
  std::vector<uint8_t> want(256, 0);
  for (int i = 0; i < 5; ++i) want[i] = static_cast<uint8_t>(i + 1);
  EXPECT_EQ(memcmp(buffer, want.data(), 256), 0);
  CoreFree(buffer);

  // Another chip: the adapter library refuses, the caller owns the buffer.
  buffer = nullptr;
  EXPECT_EQ(ZDUAPI_GetDCBXParams(handle(P0), &buffer, &size), SD_STATUS_NOT_SUPPORTED);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(size, 256u);
  CoreFree(buffer);

  struct Case {
    const char *name;
    ZDUAPISDMDevice *port;
    bool withBuffer, withSize;
    uint32_t status;
  } cases[] = {
      {"maintenance mode", handle(C1), true, true, ZDUAPI_ERROR_MAINTENANCE_MODE},
      {"virtual port", handle(C2), true, true, ZDUAPI_ERROR_VIRTUAL_PORT},
      {"no handle", nullptr, true, true, ZDUAPI_ERROR_INVALID_PARAMETER},
      {"no buffer pointer", handle(C0), false, true, ZDUAPI_ERROR_INVALID_PARAMETER},
      {"no size pointer", handle(C0), true, false, ZDUAPI_ERROR_INVALID_PARAMETER},
  };
  for (const Case &c : cases) {
    void *b = nullptr;
    uint32_t n = 7;
    EXPECT_EQ(ZDUAPI_GetDCBXParams(c.port, c.withBuffer ? &b : nullptr, c.withSize ? &n : nullptr), c.status)
        << c.name;
    EXPECT_EQ(b, nullptr) << c.name << ": nothing allocated";
  }
}

TEST_F(CnaBoardApi, BoardUuidAsUpperCaseHex) {
  struct Case {
    Port port;
    const char *uuid;
  } cases[] = {{M0, "00112233445566778899AABBCCDDEEFF"}, {R0, "0A0B0C0D0E0F10111213141516171819"}};
  for (const Case &c : cases) {
    char *text = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(ZDUAPI_GetUUIDFromI2CVPD(handle(c.port), &text, &size), 0u) << c.uuid;
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, c.uuid);
    EXPECT_EQ(size, 128u);
    CoreFree(text);
  }
  // A failed read: the adapter library's status, the text empty.
  failOnce(3, "SDReadSFPData", SD_STATUS_GENERAL_FAILURE);
  char *text = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(ZDUAPI_GetUUIDFromI2CVPD(handle(R0), &text, &size), SD_STATUS_GENERAL_FAILURE);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(size, 128u);
  CoreFree(text);
}

TEST_F(CnaBoardApi, BoardDataRefusals) {
  struct Case {
    const char *name;
    ZDUAPISDMDevice *port;
    uint32_t status;
  } cases[] = {
      {"virtual port", handle(R2), ZDUAPI_ERROR_VIRTUAL_PORT},
      {"16 Gb chip on another board", handle(S0), ZDUAPI_FUNCTION_NOT_APPLICABLE},
      {"family 25", handle(P0), ZDUAPI_FUNCTION_NOT_APPLICABLE},
      {"converged port", handle(C0), ZDUAPI_FUNCTION_NOT_APPLICABLE},
      {"no such port", stranger(), ZDUAPI_FUNCTION_NOT_APPLICABLE},
      {"maintenance mode", handle(R1), ZDUAPI_ERROR_MAINTENANCE_MODE},
      {"no handle", nullptr, ZDUAPI_ERROR_INVALID_PARAMETER},
  };
  for (const Case &c : cases) {
    for (auto fn : {ZDUAPI_GetUUIDFromI2CVPD, ZDUAPI_GetMBIVersionString}) {
      char *text = nullptr;
      uint32_t size = 5;
      EXPECT_EQ(fn(c.port, &text, &size), c.status) << c.name;
      EXPECT_EQ(text, nullptr) << c.name << ": nothing allocated";
    }
  }
  char *text = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(ZDUAPI_GetMBIVersionString(handle(R0), &text, nullptr), ZDUAPI_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(ZDUAPI_GetMBIVersionString(handle(R0), nullptr, &size), ZDUAPI_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(ZDUAPI_GetUUIDFromI2CVPD(handle(R0), nullptr, &size), ZDUAPI_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(text, nullptr);
}

TEST_F(CnaBoardApi, TheVersionRecordIsWrittenAndReadBack) {
  auto mbi = [&](Port p) {
    char *text = nullptr;
    uint32_t size = 0;
    uint32_t st = ZDUAPI_GetMBIVersionString(handle(p), &text, &size);
    std::string s = st == 0 && text ? std::string(text) + "|" + std::to_string(size) : "status " + std::to_string(st);
    if (text) {
      EXPECT_EQ(text[36], '\0');
    }
    CoreFree(text);
    return s;
  };
  EXPECT_EQ(mbi(R0), "V2.0|36");
  EXPECT_EQ(mbi(M0), "|36");

  // A record of exactly 36 bytes: the text has no zero byte of its own.
  uint32_t h = record(M0)->DeviceHandle;
  EXPECT_EQ(CoreUpdateVersionInI2cVpdOverAll(h, 0, "1234567890123", "2026-12-27", 20), 0);
  EXPECT_EQ(mbi(M0), "V:1234567890123,D:2026-12-27,A:Y,T:M|36");
  EXPECT_EQ(gSlept, 1u);
  EXPECT_EQ(statusRegister(M0), 0x10);

  // Nothing is written for another kind, an empty version or a record that
  // does not fit.
  const std::string before = eeprom(M0, 0x400, 0x40);
  EXPECT_EQ(CoreUpdateVersionInI2cVpdOverAll(h, 0, "9.9", "2027-01-01", 21), 0);
  EXPECT_EQ(CoreHandleVersionInI2cVpdOverAll(h, 20, "", "2027-01-01"), 0);
  EXPECT_EQ(CoreUpdateVersionInI2cVpdOverAll(h, 0, "12345678901234", "2026-12-27", 20), -1);
  EXPECT_EQ(CoreUpdateVersionInI2cVpdOverAll(h, 0, nullptr, "2026-12-27", 20), 0);
  EXPECT_EQ(eeprom(M0, 0x400, 0x40), before);
  EXPECT_EQ(gSlept, 1u);

  // A failed step ends the update with its status; the register is touched
  // only once its value was read.
  struct Case {
    const char *call;
    uint32_t status;
    const char *record;
    uint64_t slept;
  } cases[] = {
      {"SDWriteSFPData", SD_STATUS_DEVICE_BUSY, "V:1234567890123,D:2026-12-27,A:Y,T:M", 0},
      {"SDReadSFPData", SD_STATUS_GENERAL_FAILURE, "V:7.1,D:2027-02-02,A:Y,T:M", 0},
  };
  for (const Case &c : cases) {
    zarudevo::withHost([&](zarudevo::Fleet &fleet) {
      zarudevo::setValue(fleet.adapters[1].section, "board_eeprom_status", "0x3");
      return true;
    });
    failOnce(1, c.call, c.status);
    gSlept = 0;
    EXPECT_EQ(CoreHandleVersionInI2cVpdOverAll(h, 20, "7.1", "2027-02-02"), static_cast<int32_t>(c.status)) << c.call;
    EXPECT_EQ(eeprom(M0, 0x406, 36).c_str(), std::string(c.record)) << c.call;
    EXPECT_EQ(statusRegister(M0), 0x3) << c.call;
    EXPECT_EQ(gSlept, c.slept) << c.call;
  }
}

TEST_F(CnaBoardApi, SixteenGigabitBoardVariant) {
  struct Case {
    Port port;
    int32_t variant;
  } cases[] = {{M0, 1}, {S0, 0}, {R0, 0}, {P0, 0}, {C0, 0}};
  for (const Case &c : cases) EXPECT_EQ(CoreGetVCX16GbMireloType(record(c.port)), c.variant) << c.port;
  EXPECT_EQ(CoreGetVCX16GbMireloType(nullptr), 0);
  // The subsystem vendor is read from the NVRAM image the record holds.
  SDMDevice copy = *record(M0);
  copy.DeviceCurrentNVRAM[504] ^= 0x01;
  EXPECT_EQ(CoreGetVCX16GbMireloType(&copy), 0);
}

TEST_F(CnaBoardApi, ElsEchoPath) {
  const uint8_t request[8] = {0x10, 0, 0, 0, 0xde, 0xad, 0xbe, 0xef};
  SdElsAddress to = {SD_ADDRESS_PORT_WWN, {0x50, 0x0a, 0x1d, 0, 0, 0, 0, 1}, 0};
  uint8_t response[16] = {0};
  uint32_t size = sizeof response;
  EXPECT_EQ(CoreGetElsEchoPath(record(C0)->DeviceHandle, 0, &to, request, 8, response, &size), 0u);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(zarudevo_test::hex(response, 8), "02000000deadbeef");
  to.Address[7] = 2;
  EXPECT_EQ(CoreGetElsEchoPath(record(C0)->DeviceHandle, 0, &to, request, 8, response, &size),
            SD_STATUS_NO_SUCH_TARGET);
}

}  // namespace

// Device discovery against the real stand-in adapter library: fleets written
// here become the simulated host, and the device database that
// CoreInitializeDevices builds is checked port by port, target by target and
// LUN by LUN.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/CoreInit.h"
#include "core/Discovery.h"
#include "core/DriverCaps.h"
#include "core/OsLayer.h"
#include "core/SdmDevice.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/support/sandbox.h"

namespace {

// How often the OS device name of each LUN was asked: (handle, target id, LUN).
std::map<std::tuple<uint32_t, uint32_t, uint32_t>, int> g_nameAsks;

}  // namespace

// The library's name queries land here (the program's definition wins) and go
// on to the adapter library.
extern "C" uint32_t zda_get_os_device_name_by_handle(uint32_t handle, uint32_t targetId, uint32_t lun, char *name) {
  using Call = uint32_t (*)(uint32_t, uint32_t, uint32_t, char *);
  static const Call next = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "zda_get_os_device_name_by_handle"));
  ++g_nameAsks[{handle, targetId, lun}];
  return next(handle, targetId, lun, name);
}

namespace {

// The SCSI commands sent, by the last byte of the target's port name, and
// the discovered-target properties read, by (handle, index).
std::map<uint8_t, int> g_scsiByTarget;
std::map<std::pair<uint32_t, uint32_t>, int> g_propertyReads;

void CountScsi(const SdScsiAddress *a) { ++g_scsiByTarget[a ? a->Address[7] : 0]; }

template <typename Call>
Call Next(const char *name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The library's SCSI commands and property reads land here too.
extern "C" uint32_t SDSendScsiPassThruFC(uint32_t h, const SdScsiAddress *a, const uint8_t *cdb, uint32_t cdbLength,
                                         const uint8_t *out, uint32_t outLength, uint8_t *in, uint32_t inLength,
                                         uint8_t *sense, uint32_t senseLength) {
  static const auto next = Next<decltype(&SDSendScsiPassThruFC)>("SDSendScsiPassThruFC");
  CountScsi(a);
  return next(h, a, cdb, cdbLength, out, outLength, in, inLength, sense, senseLength);
}
extern "C" uint32_t SDSendScsiInquiryCmdFC(uint32_t h, const SdScsiAddress *a, uint8_t *b, uint32_t n, uint8_t *s,
                                           uint32_t sn) {
  static const auto next = Next<decltype(&SDSendScsiInquiryCmdFC)>("SDSendScsiInquiryCmdFC");
  CountScsi(a);
  return next(h, a, b, n, s, sn);
}
extern "C" uint32_t SDSendScsiReportLunsCmdFC(uint32_t h, const SdScsiAddress *a, uint8_t *b, uint32_t n, uint8_t *s,
                                              uint32_t sn) {
  static const auto next = Next<decltype(&SDSendScsiReportLunsCmdFC)>("SDSendScsiReportLunsCmdFC");
  CountScsi(a);
  return next(h, a, b, n, s, sn);
}
extern "C" uint32_t SDSendScsiReadCapacityCmdFC(uint32_t h, const SdScsiAddress *a, uint8_t *b, uint32_t n,
                                                uint8_t *s, uint32_t sn) {
  static const auto next = Next<decltype(&SDSendScsiReadCapacityCmdFC)>("SDSendScsiReadCapacityCmdFC");
  CountScsi(a);
  return next(h, a, b, n, s, sn);
}
extern "C" uint32_t SDGetDiscTargetProperty(uint32_t h, uint32_t r, uint32_t index, uint32_t r2,
                                            DiscTargetProperty *record) {
  static const auto next = Next<decltype(&SDGetDiscTargetProperty)>("SDGetDiscTargetProperty");
  ++g_propertyReads[{h, index}];
  return next(h, r, index, r2, record);
}

namespace {

std::vector<uint32_t> g_sleeps;
void RecordSleep(uint32_t s) { g_sleeps.push_back(s); }

class LiveDiscovery : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::string(HBA_SANDBOX_WORK) + "/discovery-live-" + info->name();
    hbatest::runCommand({"/bin/rm", "-rf", dir_});
    hbatest::runCommand({"/bin/mkdir", "-p", dir_});
    setenv("ZARUDEVO_STATE", (dir_ + "/state").c_str(), 1);
    zarudevo::testhooks::resetProcessState();
    InitDeviceList();
    g_sleeps.clear();
    OSSSetSleepHook(RecordSleep);
  }
  void TearDown() override {
    RemoveAllDevicesFromDeviceList();
    OSSSetSleepHook(nullptr);
    unsetenv("ZARUDEVO_FLEET");
    unsetenv("ZARUDEVO_STATE");
    zarudevo::testhooks::resetProcessState();
  }

  void useFleet(const std::string &text) {
    std::string path = dir_ + "/fleet.conf";
    std::ofstream(path, std::ios::trunc) << text;
    setenv("ZARUDEVO_FLEET", path.c_str(), 1);
  }

  static SDMDevice *Device(size_t i) {
    SDMDevice *d = GetDeviceList()->head;
    while (d && i--) d = d->next;
    return d;
  }
  static SDMTarget *TargetByLastByte(SDMDevice *d, uint8_t b) {
    for (SDMTarget *t = d ? d->TargetList.head : nullptr; t; t = t->next)
      if (sdm::PortWwn(t)[7] == b) return t;
    return nullptr;
  }
  static SDMLun *Lun(SDMTarget *t, uint16_t id) {
    for (SDMLun *l = t ? t->LunList.head : nullptr; l; l = l->next)
      if (l->LunID == id) return l;
    return nullptr;
  }
  static std::vector<uint16_t> LunIds(SDMTarget *t) {
    std::vector<uint16_t> ids;
    for (SDMLun *l = t ? t->LunList.head : nullptr; l; l = l->next) ids.push_back(l->LunID);
    return ids;
  }
  uint64_t Slept() const {
    uint64_t s = 0;
    for (uint32_t x : g_sleeps) s += x;
    return s;
  }

  std::string dir_;
};

constexpr uint64_t kUnknown = 0xFEFEFEFE;

TEST_F(LiveDiscovery, PortsTargetsAndLunsFromTheFleet) {
  useFleet(R"(
[adapter A]
device = 0x2261
[port A/0]
wwpn = 21:00:00:00:00:00:0a:00
[target A/0/0]
wwpn = 50:00:00:00:00:00:00:01
vendor = ACME
product = BIGARRAY
revision = 0712
serial = SER-0001
[lun A/0/0/0]
os_name = naa.600a1d7000010203
[lun A/0/0/1]
blocks = 4194304
block_size = 4096
state = passive
[lun A/0/0/2]
state = reserved
[lun A/0/0/3]
fault.SDSendScsiReadCapacityCmdFC = 0x20000074
[lun A/0/0/5]
blocks = 8589934592
[lun A/0/0/7]
fault.SDSendScsiReadCapacityCmdFC = 0x20000074
[lun A/0/0/300]
type = 1
[target A/0/1]
wwpn = 50:00:00:00:00:00:00:02
type = nvme
revision = 2.10
serial = NVSERIAL42
[lun A/0/1/1]
[lun A/0/1/2]
[target A/0/2]
wwpn = 50:00:00:00:00:00:00:03
presence = hidden
lun_count = 2
[target A/0/3]
wwpn = 50:00:00:00:00:00:00:04
presence = fabric
lun_count = 2
[target A/0/4]
wwnn = 00:00:00:00:00:00:00:00
wwpn = 50:00:00:00:00:00:00:05
[port A/1]
driver_status_flags = 1
[target A/1/0]
lun_count = 1
[adapter B]
[port B/0]
state = linkdown
)");
  ASSERT_EQ(CoreInitializeDevices(), 0u);
  ASSERT_EQ(GetDeviceList()->count, 3u);
  EXPECT_EQ(Slept(), 0u) << "nothing asked to wait";

  SDMDevice *d = Device(0);
  EXPECT_TRUE(d->DeviceFlags & kSdmDevAenEnabled);
  // Discovered (null one dropped), hidden and fabric-only targets.
  EXPECT_EQ(d->TargetList.count, 4u);
  EXPECT_EQ(TargetByLastByte(d, 5), nullptr) << "null node name";

  SDMTarget *t = TargetByLastByte(d, 1);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->TargetFlags & 1);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(t->InquiryData + 8), 28), "ACME    BIGARRAY        0712");
  EXPECT_EQ(std::string(reinterpret_cast<char *>(t->TargetSerialNumber)), "SER-0001");
  // LUN 3 fails READ CAPACITY (10) and is left out; LUN 5 needs (16), and so
  // LUN 7 is asked with (16) only, past its script for (10).
  EXPECT_EQ(LunIds(t), (std::vector<uint16_t>{0, 1, 2, 5, 7, 300}));
  SDMLun *l0 = Lun(t, 0);
  EXPECT_EQ(l0->LastLBA, 2097151u);
  EXPECT_EQ(l0->BlockLength, 512u);
  EXPECT_EQ(l0->PassivePath, 0u);
  EXPECT_STREQ(l0->OSDeviceName, "naa.600a1d7000010203");
  EXPECT_EQ(l0->WWULNLength, 16);
  EXPECT_EQ(l0->WWULN[0], 0x60);
  EXPECT_EQ(l0->LunData, 0x80) << "the driver's LUN mask";
  SDMLun *l1 = Lun(t, 1);
  EXPECT_EQ(l1->PassivePath, 1u);
  EXPECT_EQ(l1->LastLBA, kUnknown) << "a standby path answers READ CAPACITY with a check condition";
  EXPECT_EQ(Lun(t, 2)->LastLBA, kUnknown) << "reservation conflict";
  EXPECT_EQ(Lun(t, 5)->LastLBA, 8589934591u);
  EXPECT_EQ(Lun(t, 7)->LastLBA, 2097151u);
  SDMLun *tape = Lun(t, 300);
  EXPECT_EQ(tape->InquiryData[0], 1);
  EXPECT_EQ(tape->LastLBA, kUnknown);
  EXPECT_STREQ(Lun(t, 5)->OSDeviceName, "vmhba1:C0:T0:L5");

  // NVMe namespaces.
  SDMTarget *n = TargetByLastByte(d, 2);
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(n->TargetFlags & 0x800);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(n->NvmeTargetInfo + 4), 10), "NVSERIAL42");
  EXPECT_EQ(LunIds(n), (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(Lun(n, 1)->LunFlags & 1, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(Lun(n, 1)->NvmeLunRevision), 4), "2.10");

  // Hidden ports come from the port database with their LUNs; fabric-only
  // ports are kept unconfigured and never probed.
  SDMTarget *hidden = TargetByLastByte(d, 3);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(LunIds(hidden), (std::vector<uint16_t>{0, 1}));
  SDMTarget *fabric = TargetByLastByte(d, 4);
  ASSERT_NE(fabric, nullptr);
  EXPECT_EQ(fabric->TargetAgentFlags, 1);
  EXPECT_EQ(fabric->LunList.count, 0u);

  // A port whose driver reports status flags: no targets, no events.
  SDMDevice *down = Device(1);
  EXPECT_EQ(down->TargetList.count, 0u);
  EXPECT_FALSE(down->DeviceFlags & kSdmDevAenEnabled);
  // A link-down port: no targets.
  EXPECT_EQ(Device(2)->TargetList.count, 0u);
  EXPECT_EQ(sdm::PortState(Device(2)), SD_PORT_LINK_DOWN);
}

// The host's device name of each LUN: kept when the library gives one of 8
// characters or more (up to the whole field), cleared otherwise.
TEST_F(LiveDiscovery, OsDeviceNameOfEachLun) {
  const std::string longName(255, 'n');  // the most the field holds
  useFleet(R"(
[adapter A]
device = 0x2261
[port A/0]
wwpn = 21:00:00:00:00:00:0a:00
[target A/0/0]
wwpn = 50:00:00:00:00:00:00:01
[lun A/0/0/0]
os_name = sda
[lun A/0/0/1]
os_name = naa.6000
[lun A/0/0/2]
os_name = )" + longName + R"(
[lun A/0/0/3]
[port A/1]
wwpn = 21:00:00:00:00:00:0a:01
fault.zda_get_os_device_name_by_handle = 0x20000064
[target A/1/0]
wwpn = 50:00:00:00:00:00:00:02
lun_count = 1
)");
  ASSERT_EQ(CoreInitializeDevices(), 0u);
  SDMTarget *t = TargetByLastByte(Device(0), 1);
  ASSERT_NE(t, nullptr);
  const struct {
    uint16_t lun;
    std::string name;
  } cases[] = {{0, ""}, {1, "naa.6000"}, {2, std::string(255, 'n')}, {3, "vmhba1:C0:T0:L3"}};
  for (const auto &c : cases) {
    SDMLun *l = Lun(t, c.lun);
    ASSERT_NE(l, nullptr) << c.lun;
    EXPECT_EQ(std::string(l->OSDeviceName, strnlen(l->OSDeviceName, sizeof l->OSDeviceName)), c.name) << c.lun;
  }
  SDMTarget *failing = TargetByLastByte(Device(1), 2);
  ASSERT_NE(failing, nullptr);
  ASSERT_NE(failing->LunList.head, nullptr);
  EXPECT_STREQ(failing->LunList.head->OSDeviceName, "") << "the call failed";
}

// The discovery asks the name of each LUN it makes once; the refresh of every
// name asks each again and finds the same.
TEST_F(LiveDiscovery, OsDeviceNameAskedOncePerLun) {
  useFleet(R"(
[adapter A]
device = 0x2261
[port A/0]
wwpn = 21:00:00:00:00:00:0a:00
[target A/0/0]
wwpn = 50:00:00:00:00:00:00:01
lun_count = 3
[target A/0/1]
wwpn = 50:00:00:00:00:00:00:02
lun_count = 2
[port A/1]
wwpn = 21:00:00:00:00:00:0a:01
[target A/1/0]
wwpn = 50:00:00:00:00:00:00:03
lun_count = 2
)");
  // Every LUN's name, by the key of its queries.
  auto named = [] {
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, std::string> names;
    for (SDMDevice *d = GetDeviceList()->head; d; d = d->next)
      for (SDMTarget *t = d->TargetList.head; t; t = t->next)
        for (SDMLun *l = t->LunList.head; l; l = l->next) {
          EXPECT_NE(l->LunData & 0x80, 0) << "a LUN the refresh names again";
          names[{d->DeviceHandle, static_cast<uint32_t>(sdm::TargetId(t)), l->LunID}] = l->OSDeviceName;
        }
    return names;
  };
  g_nameAsks.clear();
  ASSERT_EQ(CoreInitializeDevices(), 0u);
  const auto names = named();
  ASSERT_EQ(names.size(), 7u);
  ASSERT_EQ(g_nameAsks.size(), names.size());
  for (const auto &[key, asks] : g_nameAsks) EXPECT_EQ(asks, 1) << names.at(key);
  ASSERT_EQ(CoreUpdateLunOSDeviceName(), 0u);
  for (const auto &[key, asks] : g_nameAsks) EXPECT_EQ(asks, 2) << names.at(key);
  EXPECT_EQ(named(), names);
}

// A discovery narrowed to one port lists that port's targets and probes
// only the one named (with its LUNs, as a whole discovery makes them),
// or none; the LUNs' host device names are asked only when wanted.
TEST_F(LiveDiscovery, ScopeNarrowsTargetsProbesAndNames) {
  useFleet(R"(
[adapter A]
device = 0x2261
[port A/0]
wwpn = 21:00:00:00:00:00:0a:00
[target A/0/0]
wwpn = 50:00:00:00:00:00:00:01
lun_count = 2
[target A/0/1]
wwpn = 50:00:00:00:00:00:00:02
serial = SER-0002
[lun A/0/1/0]
[lun A/0/1/4]
blocks = 8589934592
[target A/0/2]
wwpn = 50:00:00:00:00:00:00:03
type = nvme
lun_count = 1
[port A/1]
wwpn = 21:00:00:00:00:00:0a:01
[target A/1/0]
wwpn = 50:00:00:00:00:00:00:04
lun_count = 2
)");
  // A target's record as the whole discovery makes it: its flags, INQUIRY
  // data, serial number, and each LUN's number, capacity, identifier, name.
  auto record = [](SDMTarget *t) {
    std::string r(reinterpret_cast<const char *>(t->InquiryData), sizeof t->InquiryData);
    r += std::to_string(t->TargetFlags) + "/" + std::to_string(t->TargetType) + "/";
    r.append(reinterpret_cast<const char *>(t->TargetSerialNumber), sizeof t->TargetSerialNumber);
    for (SDMLun *l = t->LunList.head; l; l = l->next)
      r += "|" + std::to_string(l->LunID) + ":" + std::to_string(l->LastLBA) + ":" +
           std::string(reinterpret_cast<const char *>(l->WWULN), l->WWULNLength) + ":" + l->OSDeviceName;
    return r;
  };
  ASSERT_EQ(CoreInitializeDevices(), 0u);
  const std::string whole = record(TargetByLastByte(Device(0), 2));
  EXPECT_EQ(LunIds(TargetByLastByte(Device(0), 2)), (std::vector<uint16_t>{0, 4}));

  const CoreTargetDiscoveryScope port0 = {{0x21, 0, 0, 0, 0, 0, 0x0a, 0}, {0}, 0, 1};
  CoreTargetDiscoveryScope one = port0;
  one.Probe = 1;
  one.TargetName[0] = 0x50, one.TargetName[7] = 2;
  CoreTargetDiscoveryScope unnamed = one;
  unnamed.LunOSNames = 0;
  const struct {
    const char *name;
    const CoreTargetDiscoveryScope *scope;
    std::map<uint8_t, int> scsi;  // commands by target: 0 none, -1 some
    bool named;
  } cases[] = {
      {"port 0 listed", &port0, {}, true},
      {"one target probed", &one, {{2, -1}}, true},
      {"one target without names", &unnamed, {{2, -1}}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    RemoveAllDevicesFromDeviceList();
    g_scsiByTarget.clear();
    g_nameAsks.clear();
    CoreSetTargetDiscoveryScope(c.scope);
    ASSERT_EQ(CoreInitializeDevices(), 0u);
    CoreSetTargetDiscoveryScope(nullptr);
    ASSERT_EQ(GetDeviceList()->count, 2u);
    SDMDevice *d = Device(0);
    EXPECT_EQ(d->TargetList.count, 3u) << "every target of the port is listed";
    EXPECT_EQ(Device(1)->TargetList.count, 0u) << "another port finds none";
    std::map<uint8_t, int> sent;
    for (const auto &[target, n] : g_scsiByTarget) sent[target] = -1;
    EXPECT_EQ(sent, c.scsi);
    for (SDMTarget *t = d->TargetList.head; t; t = t->next) {
      if (c.scsi.count(sdm::PortWwn(t)[7])) continue;
      EXPECT_EQ(t->TargetFlags & kSdmTgtReady, 0u) << "not probed";
      EXPECT_EQ(t->LunList.count, 0u);
    }
    if (c.scsi.empty()) continue;
    SDMTarget *t = TargetByLastByte(d, 2);
    if (c.named) {
      EXPECT_EQ(record(t), whole);
    } else {
      EXPECT_TRUE(g_nameAsks.empty());
      EXPECT_STREQ(Lun(t, 4)->OSDeviceName, "");
      EXPECT_EQ(LunIds(t), (std::vector<uint16_t>{0, 4}));
    }
  }
}

// Each target's discovered-target property is asked for once by a
// discovery (its later steps take the summary's), and the record holds what
// the adapter library gives; the refresh of the names reads them again.
TEST_F(LiveDiscovery, DiscoveredTargetPropertyAskedOncePerTarget) {
  useFleet(R"(
[adapter A]
failover = lun
[port A/0]
[target A/0/0]
lun_count = 2
[target A/0/1]
lun_count = 1
[target A/0/2]
presence = hidden
lun_count = 1
[port A/1]
[target A/1/0]
lun_count = 1
)");
  g_propertyReads.clear();
  ASSERT_EQ(CoreInitializeDevices(), 0u);
  ASSERT_EQ(GetDeviceList()->count, 2u);
  // Once for each target's place in the list (the hidden one, known from
  // the port database, is asked for at its place by the refresh).
  std::map<std::pair<uint32_t, uint32_t>, int> once;
  for (SDMDevice *d = GetDeviceList()->head; d; d = d->next)
    for (uint32_t i = 0; i < d->TargetList.count; ++i) once[{d->DeviceHandle, i}] = 1;
  EXPECT_EQ(once.size(), 4u);
  EXPECT_EQ(g_propertyReads, once);
  for (SDMDevice *d = GetDeviceList()->head; d; d = d->next) {
    uint32_t pos = 0;
    for (SDMTarget *t = d->TargetList.head; t && pos < sdm::DiscoveredPortCount(d); t = t->next, ++pos) {
      uint8_t fresh[kSdmDiscTargetPropertySize];
      ASSERT_EQ(SDGetDiscTargetProperty(d->DeviceHandle, 0, pos, 0, reinterpret_cast<DiscTargetProperty *>(fresh)),
                0u);
      EXPECT_EQ(memcmp(fresh, t->DiscTargetProperty, sizeof fresh), 0) << "port " << d->Instance << " target " << pos;
      ++once[{d->DeviceHandle, pos}];  // the comparison's own read
    }
  }
  ASSERT_EQ(CoreUpdateLunOSDeviceName(), 0u);
  for (auto &[key, n] : once) n += 1;
  EXPECT_EQ(g_propertyReads, once);
}

TEST_F(LiveDiscovery, OpenRetryBudgetWithoutRealWaits) {
  struct Case {
    const char *fault;
    uint32_t devices, sleeps;
  } cases[] = {
      {"0x20000071 x6", 3, 6},  // six waits, then the port opens
      {"0x20000071 x7", 2, 6},  // unsupported after six waits; the next port opens at once
      {"0x20000074 x1", 2, 0},  // another failure skips the port without waiting
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fault);
    RemoveAllDevicesFromDeviceList();
    zarudevo::testhooks::resetProcessState();
    g_sleeps.clear();
    useFleet(std::string("[adapter A]\n[port A/0]\n[port A/1]\nfault.SDOpenDevice = ") + c.fault +
             "\n[adapter B]\n");
    CoreInitializeDevices();
    EXPECT_EQ(GetDeviceList()->count, c.devices);
    EXPECT_EQ(g_sleeps, std::vector<uint32_t>(c.sleeps, 5));
  }
}

TEST_F(LiveDiscovery, DuplicatePortsAreDroppedAndClosed) {
  useFleet(R"(
[adapter A]
[port A/0]
wwnn = 20:00:00:00:00:00:0d:00
wwpn = 21:00:00:00:00:00:0d:00
port_id = 0d0000
[adapter B]
[port B/0]
wwnn = 20:00:00:00:00:00:0d:00
wwpn = 21:00:00:00:00:00:0d:00
port_id = 0d0000
[adapter C]
)");
  CoreInitializeDevices();
  ASSERT_EQ(GetDeviceList()->count, 2u);
  EXPECT_EQ(Device(0)->Instance, 0u);
  EXPECT_EQ(Device(1)->Instance, 2u);
  uint16_t instance = 0;
  EXPECT_NE(check_handle(0x1000 + 1, &instance), 0u) << "the duplicate's handle is closed";
  EXPECT_EQ(check_handle(0x1000 + 2, &instance), 0u);
}

// TEST UNIT READY answers of the target drive its readiness check; each
// case is one target of LUNs 0 and 1.
TEST_F(LiveDiscovery, SenseDrivenReadinessOfTargetsAndLuns) {
  struct Case {
    const char *section, *script;
    bool ready;
    std::vector<uint16_t> luns;
    uint32_t sleeps;
  } cases[] = {
      {"target", "sense:2/0x04/0x01", true, {0, 1}, 0},  // not ready, cause not reportable: present, passive LUNs
      {"target", "sense:2/0x04/0x01 x1", true, {0, 1}, 0},
      {"target", "0x20000067 x3", true, {0, 1}, 3},      // busy: a second each
      {"target", "sense:6/0x29/0x00 x2", true, {0, 1}, 2},  // unit attention on the target: a second each
      {"target", "0x20000045", true, {0, 1}, 0},         // reservation conflict: present, LUNs added
      {"target", "sense:5/0x25/0x00 x1", true, {0, 1}, 0},
      {"target", "sense:3/0x11/0x00", false, {}, 0},     // medium error: not ready, kept without LUNs
      {"target", "0x20000074", false, {}, 0},
      {"lun", "sense:6/0x29/0x00 x2", true, {0, 1}, 0},  // unit attention on a LUN: retried at once
      {"lun", "sense:3/0x11/0x00", true, {0}, 0},        // LUN 1 left out
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.section) + " " + c.script);
    RemoveAllDevicesFromDeviceList();
    zarudevo::testhooks::resetProcessState();
    g_sleeps.clear();
    std::string script = "fault.TestUnitReady = " + std::string(c.script) + "\n";
    bool onTarget = std::string(c.section) == "target";
    std::string fleet = "[adapter A]\n[port A/0]\n[target A/0/0]\n" + (onTarget ? script : "") +
                        "[lun A/0/0/0]\n[lun A/0/0/1]\n" + (onTarget ? "" : script);
    useFleet(fleet);
    CoreInitializeDevices();
    SDMTarget *t = TargetByLastByte(Device(0), 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ((t->TargetFlags & 1) != 0, c.ready);
    EXPECT_EQ(LunIds(t), c.luns);
    EXPECT_EQ(Slept(), c.sleeps);
  }
}

// Access denied on every LUN number: ten attempts on each LUN number up to
// 4095, no waiting, the target kept without LUNs.
TEST_F(LiveDiscovery, AccessDeniedWalksEveryLunNumber) {
  useFleet("[adapter A]\n[port A/0]\n[target A/0/0]\nlun_count = 4\nfault.TestUnitReady = sense:2/0x20/0x00\n");
  CoreInitializeDevices();
  SDMTarget *t = TargetByLastByte(Device(0), 0);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->TargetFlags & 1);
  EXPECT_EQ(t->LunList.count, 0u);
  EXPECT_EQ(Slept(), 0u);
}

TEST_F(LiveDiscovery, EventsFoldIntoTheDeviceAfterDiscovery) {
  useFleet("[adapter A]\n[port A/0]\nevents = 3, 2\n[port A/1]\n");
  CoreInitializeDevices();
  ASSERT_EQ(GetDeviceList()->count, 2u);
  EXPECT_EQ(CoreHandleAEN(), -2) << "a link-down event asks for a rebuild";
  EXPECT_EQ(Device(0)->NotificationStatus, 0x0008u);
  EXPECT_EQ(Device(1)->NotificationStatus, 0u);
  EXPECT_EQ(CoreHandleAEN(), 0) << "the queue is empty now";
}

TEST_F(LiveDiscovery, LunPathChangeReadsThePathEntryOfTheDriver) {
  useFleet("[adapter A]\nfailover = lun\n[port A/0]\n[target A/0/0]\nwwpn = 50:00:00:00:00:00:00:01\n"
           "[lun A/0/0/0]\n[lun A/0/0/1]\n");
  CoreInitializeDevices();
  ASSERT_EQ(GetDeviceList()->count, 1u);
  SDMDevice *d = Device(0);
  ASSERT_TRUE(d->DeviceFlags & kSdmDevLunFailover);
  SDMTarget *t = TargetByLastByte(d, 0x01);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(LunIds(t).size(), 2u);
  t->TargetFlags |= kSdmTgtReady | (1u << 17);
  for (SDMLun *l = t->LunList.head; l; l = l->next) l->PathFlag = 0;
  EXPECT_EQ(CoreHandleLunPathChange(), 0);
  for (SDMLun *l = t->LunList.head; l; l = l->next)
    EXPECT_EQ(l->PathFlag, 1) << "LUN " << l->LunID << ": the path to this target is announced and marked";
}

// Initialisation on a large fleet: run on demand with
// --gtest_also_run_disabled_tests; prints the times.
TEST_F(LiveDiscovery, DISABLED_InitialisationTimeGrowsLinearly) {
  for (int targets : {32, 64}) {
    std::string fleet;
    for (int a = 0; a < 16; ++a) {
      fleet += "[adapter a" + std::to_string(a) + "]\n";
      for (int p = 0; p < 2; ++p) {
        std::string pn = "a" + std::to_string(a) + "/" + std::to_string(p);
        fleet += "[port " + pn + "]\n";
        for (int t = 0; t < targets; ++t) fleet += "[target " + pn + "/" + std::to_string(t) + "]\nlun_count = 32\n";
      }
    }
    useFleet(fleet);
    RemoveAllDevicesFromDeviceList();
    zarudevo::testhooks::resetProcessState();
    CoreInitializeDevices();  // seeds the state
    RemoveAllDevicesFromDeviceList();
    zarudevo::testhooks::resetProcessState();
    auto start = std::chrono::steady_clock::now();
    CoreInitializeDevices();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    size_t luns = 0;
    for (SDMDevice *d = GetDeviceList()->head; d; d = d->next)
      for (SDMTarget *t = d->TargetList.head; t; t = t->next) luns += t->LunList.count;
    printf("16 adapters x 2 ports x %d targets x 32 LUNs: %u ports opened, %zu LUNs, %lld ms\n", targets,
           GetDeviceList()->count, luns, static_cast<long long>(ms));
    EXPECT_EQ(Slept(), 0u);
  }
}

// The option-ROM predicates read the flags word where the adapter library's
// node property keeps it (bit 1 UEFI driver, bit 3 legacy BIOS).
TEST_F(LiveDiscovery, OptionRomContentsFromTheNodeProperty) {
  useFleet(
      "[adapter A]\ndevice = 0x2261\noptionrom_flags = 0x000A\n"
      "[adapter B]\ndevice = 0x2261\noptionrom_flags = 0x0008\n"
      "[adapter C]\ndevice = 0x2261\noptionrom_flags = 0x0002\n"
      "[adapter D]\ndevice = 0x2261\n");
  ASSERT_EQ(CoreInitializeDevices(), 0u);
  const struct {
    uint32_t bios, efi;
  } want[] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
  size_t n = 0;
  for (const auto &w : want) {
    SDMDevice *d = Device(n++);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(CoreIsBiosAvailableWithAdapter(d), w.bios) << "adapter " << n;
    EXPECT_EQ(CoreIsEfiAvailableWithAdapter(d), w.efi) << "adapter " << n;
  }
}

}  // namespace

// The failover gateway and its live commands against the stand-in's driver:
// status words, the library-wide switches, both record layouts, and what the
// writers leave for the readers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CoreSettings.h"
#include "core/Discovery.h"
#include "core/SdmDevice.h"
#include "discovery/ConfigApply.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/instance_table.h"
#include "platform/zarudevo/zarudevo.h"
#include "targets/ConfigWriteBack.h"
#include "targets/Failover.h"
#include "targets/FailoverHost.h"
#include "targets/FoRecords.h"
#include "tests/support/sandbox.h"

namespace {

// Runs the failover commands against a simulated host described by a fleet file. Use starts a
// fresh host, while Reopen keeps the state directory and drops only what the process remembers, so
// a value read after Reopen must have been stored by the driver. A handle_ of 0 means that no port
// is open.
class FailoverLive : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name is part of the path, so tests do not share state, and the directory is
    // emptied first because an earlier run may have left one.
    dir_ = std::string(HBA_SANDBOX_WORK) + "/failover-live-" + info->name();
    hbatest::runCommand({"/bin/rm", "-rf", dir_});
    hbatest::runCommand({"/bin/mkdir", "-p", dir_});
    setenv("ZARUDEVO_STATE", (dir_ + "/state").c_str(), 1);
  }
  void TearDown() override {
    if (handle_) SDCloseDevice(handle_);
    unsetenv("ZARUDEVO_FLEET");
    unsetenv("ZARUDEVO_STATE");
    Reset();
  }
  // Drops only in-process state. Files under the state directory stay, which is what lets this act
  // as a process restart.
  static void Reset() {
    zarudevo::testhooks::resetProcessState();
    zarudevo::testhooks::forgetInstanceTable();
  }
  // A new simulated host from `fleet`, its first port open.
  void Use(const std::string &fleet) {
    // The old port is closed while its process state still exists. Zeroing handle_ then keeps
    // TearDown from closing it a second time if a later step fails.
    if (handle_) SDCloseDevice(handle_);
    handle_ = 0;
    Reset();
    // Removing the kept state is what makes the host new; Reopen leaves this step out.
    hbatest::runCommand({"/bin/rm", "-rf", dir_ + "/state"});
    std::string path = dir_ + "/fleet.conf";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // open below.
    std::ofstream(path, std::ios::trunc) << fleet;
    setenv("ZARUDEVO_FLEET", path.c_str(), 1);
    ASSERT_EQ(SDOpenDevice(0, &handle_), 0u);
  }
  // A new process on the same host.
  void Reopen() {
    SDCloseDevice(handle_);
    Reset();
    ASSERT_EQ(SDOpenDevice(0, &handle_), 0u);
  }

  std::string dir_;
  uint32_t handle_ = 0;
};

// `portExtra` lands inside the [port A/0] section, ahead of the first target, so it must consist
// of whole lines ending in a newline. The first target presents LUNs 0, 3 and 2100; the second has
// no LUNs but a control byte of 0x10.
std::string Fleet(const std::string &portExtra, const std::string &flags = "0x4A") {
  return "[adapter A]\ninstance_flags = " + flags +
         "\n[port A/0]\nfailover = lun\n" + portExtra +
         "[target A/0/0]\nwwpn = 500600000000aa01\nwwnn = 500600000000aa00\n"
         "[lun A/0/0/0]\n[lun A/0/0/3]\n[lun A/0/0/2100]\n"
         "[target A/0/1]\nwwpn = 500600000000bb01\nwwnn = 500600000000bb00\nmultipath_control = 0x10\n";
}

TEST_F(FailoverLive, DriverStatusWords) {
  // Pairs a scripted driver answer with the status the caller must see. Words 0, 17 and 19 count
  // as success. Word 15 takes the status after its slash when there is one, and otherwise gives
  // 0x20000064, as 6, 21 and 255 do. A bare status such as 0x20000074 passes through unchanged.
  struct Case {
    const char *fault;
    uint32_t status;
  } cases[] = {
      {"drv:0", 0},           {"drv:1", 0x20000066},     {"drv:6", 0x20000064},    {"drv:13", 0x20000071},
      {"drv:14", 0x20000037}, {"drv:15/0x20000070", 0x20000070}, {"drv:15", 0x20000064}, {"drv:16", 0x20000072},
      {"drv:17", 0},          {"drv:19", 0},             {"drv:20", 0x20000073},   {"drv:21", 0x20000064},
      {"drv:255", 0x20000064}, {"0x20000074", 0x20000074},
  };
  std::unique_ptr<FoLunDataList> luns(new FoLunDataList());
  uint8_t *lunBytes = reinterpret_cast<uint8_t *>(luns.get());
  FoPortSummaryList targets{};
  FoAdapterKey key{};
  uint8_t params[64] = {0}, query[16] = {0}, lb[kFoLbRecordSize] = {0};
  // Every command maps the driver's words the same way.
  const std::vector<std::function<uint32_t(uint32_t)>> commands = {
      [&](uint32_t h) { return FVXFoGetSysParams(h, params, 0); },
      [&](uint32_t h) { return FVXFoSetSysParams(h, params, 0); },
      [&](uint32_t h) { return FVXFoSetCurrentPath(h, query); },
      [&](uint32_t h) { return FVXFoGetStatistics(h, 0); },
      [&](uint32_t h) { return FVXFoGetLunData(h, 0, &key, lunBytes, 0); },
      [&](uint32_t h) { return FVXFoSetTargetData(h, 0, &key, reinterpret_cast<uint8_t *>(&targets), 0); },
      [&](uint32_t h) { return FVXFoSetLBPolicy(h, 0, lb, 0); },
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fault);
    // The repeat count equals the number of commands, giving for example "drv:1 x7". Each command
    // uses up one scripted answer; a count that did not follow the list would either leave the
    // last commands unscripted or spoil the check after the loop.
    Use(Fleet(std::string("fault.zdapi_failover_command = ") + c.fault + " x" + std::to_string(commands.size()) +
              "\n"));
    for (size_t i = 0; i < commands.size(); ++i) EXPECT_EQ(commands[i](handle_), c.status) << "command " << i;
    // The script is spent: the driver answers again.
    EXPECT_EQ(FVXFoGetSysParams(handle_, params, 0), 0u);
  }
}

TEST_F(FailoverLive, RefusedAndUnknownHandles) {
  // Differs from the default 0x4A only in bit 0x20.
  Use(Fleet("", "0x6A"));  // failover commands switched off library-wide
  std::unique_ptr<FoLunDataList> luns(new FoLunDataList());
  FoPortSummaryList targets{};
  FoAdapterKey key{};
  uint8_t params[64] = {0}, query[16] = {0}, paths[kFoPathListSize] = {0};
  uint8_t lb[kFoLbRecordSize] = {0};
  uint8_t *lunBytes = reinterpret_cast<uint8_t *>(luns.get());
  const uint32_t refused = 0x20000066;
  EXPECT_EQ(FVXFoGetSysParams(handle_, params, 0), refused);
  EXPECT_EQ(FVXFoSetSysParams(handle_, params, 0), refused);
  EXPECT_EQ(FVXFoGetPaths(handle_, query, paths, 0), refused);
  EXPECT_EQ(FVXFoSetCurrentPath(handle_, query), refused);
  EXPECT_EQ(FVXFoGetStatistics(handle_, 0), refused);
  EXPECT_EQ(FVXFoResetStatistics(handle_, 0), refused);
  EXPECT_EQ(FVXFoGetLunData(handle_, 0, &key, lunBytes, 0), refused);
  // With the last argument 1 the call addresses the persistent data instead of the driver, and it
  // is refused all the same.
  EXPECT_EQ(FVXFoGetLunData(handle_, 0, &key, lunBytes, 1), refused);
  EXPECT_EQ(FVXFoSetLunData(handle_, 0, &key, lunBytes, 0), refused);
  EXPECT_EQ(FVXFoGetTargetData(handle_, 0, &key, reinterpret_cast<uint8_t *>(&targets), 0), refused);
  EXPECT_EQ(FVXFoSetTargetData(handle_, 0, &key, reinterpret_cast<uint8_t *>(&targets), 0), refused);
  EXPECT_EQ(FVXFoGetLBPolicy(handle_, 0, lb, 0), refused);
  EXPECT_EQ(FVXFoSetLBPolicy(handle_, 0, lb, 0), refused);
  EXPECT_EQ(FVXFoGetFoDriverVersion(handle_, params), refused);
  // Unknown handles.
  const uint32_t bad = 0x7777;
  // The preset value shows that a failed call leaves the output alone.
  uint32_t cap = 0xABCD;
  // The capability query reports an unknown handle as 0x20000065, whereas the calls after it
  // report 0x2000006D.
  EXPECT_EQ(FVXFoGetFoCapability(bad, &cap), 0x20000065u);
  EXPECT_EQ(cap, 0xABCDu);
  EXPECT_EQ(ZdFailOverDeviceIoControl(bad, 0xC07479C8, 0, nullptr, 0, params, 64, nullptr), 0x2000006Du);
  EXPECT_EQ(FVXFoGetLBPolicy(bad, 0, lb, 0), 0x2000006Du);
  // Capability is still answered on the handle whose commands were all refused above.
  EXPECT_EQ(FVXFoGetFoCapability(handle_, &cap), 0u);
  EXPECT_EQ(cap, 0x30000004u);
}

// Writes LUN masks and control bytes, then reads them back in a new process.
void RoundTrip(uint32_t handle, uint32_t lunBytes, std::function<void()> reopen) {
  std::unique_ptr<FoLunDataList> luns(new FoLunDataList());
  FoAdapterKey key{};
  uint8_t *raw = reinterpret_cast<uint8_t *>(luns.get());
  ASSERT_EQ(FVXFoGetLunData(handle, 0, &key, raw, 0), 0u);
  // There is one entry per target, so the second target is listed although it has no LUNs.
  ASSERT_EQ(luns->EntryCount, 2);
  FoLunDataEntry &a = luns->Entry[0];
  EXPECT_EQ(a.PortName[7], 0x01);
  EXPECT_EQ(a.Lun[0], 0x80);
  EXPECT_EQ(a.Lun[3], 0x80);
  EXPECT_EQ(a.Lun[1], 0x80);  // not presented, enabled until a mask is set
  // LUN 2100 is beyond the small layout's LUN bytes.
  EXPECT_EQ(a.Lun[2100], lunBytes > 2100 ? 0x80 : 0x00);
  // `a` refers into the list, so these edits are part of the buffer that is sent back.
  a.Lun[3] = 0xC0;
  a.Lun[0] = 0x00;
  ASSERT_EQ(FVXFoSetLunData(handle, 0, &key, raw, 0), 0u);
  FoPortSummaryList targets{};
  ASSERT_EQ(FVXFoGetTargetData(handle, 0, &key, reinterpret_cast<uint8_t *>(&targets), 0), 0u);
  ASSERT_EQ(targets.EntryCount, 2);
  // The starting value comes from multipath_control in the fleet text. The new one, 0x50, keeps
  // 0x10 and adds 0x40.
  EXPECT_EQ(targets.Entry[1].Control, 0x10);
  targets.Entry[1].Control = 0x50;
  ASSERT_EQ(FVXFoSetTargetData(handle, 0, &key, reinterpret_cast<uint8_t *>(&targets), 0), 0u);
  uint8_t params[64] = {0};
  params[8] = 2;
  // Setting the last byte as well makes the later comparison cover the full 64-byte record.
  params[63] = 0x5A;
  ASSERT_EQ(FVXFoSetSysParams(handle, params, 0), 0u);

  // The calls below go on using the number in `handle`, so the reopened port has to come back
  // under that same number.
  reopen();
  std::unique_ptr<FoLunDataList> back(new FoLunDataList());
  ASSERT_EQ(FVXFoGetLunData(handle, 0, &key, reinterpret_cast<uint8_t *>(back.get()), 0), 0u);
  EXPECT_EQ(back->Entry[0].Lun[0], 0x00);
  EXPECT_EQ(back->Entry[0].Lun[3], 0xC0);
  // Only the LUN bytes that the layout carries are compared: 2048 in the small one, 4096 in the
  // large one.
  EXPECT_EQ(memcmp(back->Entry[1].Lun, luns->Entry[1].Lun, lunBytes), 0);
  FoPortSummaryList tback{};
  ASSERT_EQ(FVXFoGetTargetData(handle, 0, &key, reinterpret_cast<uint8_t *>(&tback), 0), 0u);
  EXPECT_EQ(tback.Entry[0].Control, 0x00);
  EXPECT_EQ(tback.Entry[1].Control, 0x50);
  uint8_t pback[64] = {0};
  ASSERT_EQ(FVXFoGetSysParams(handle, pback, 0), 0u);
  EXPECT_EQ(memcmp(pback, params, 64), 0);
  uint8_t q[16] = {0};
  q[2] = 2;
  memcpy(q + 4, a.PortName, 8);
  uint8_t paths[kFoPathListSize] = {0};
  ASSERT_EQ(FVXFoGetPaths(handle, q, paths, 0), 0u);
  // One index byte per LUN starts at offset 40. LUN 3 is presented and has path index 0; LUN 1 is
  // not and reads 0xFF.
  EXPECT_EQ(paths[40 + 3], 0);
  EXPECT_EQ(paths[40 + 1], 0xFF);
  // Zero is expected in both layouts for different reasons: the large one has a real index for LUN
  // 2100, while the small one never fills that byte. LUN 300 below tells them apart.
  EXPECT_EQ(paths[40 + 2100], lunBytes > 2100 ? 0 : 0x00);
  EXPECT_EQ(paths[40 + 300], lunBytes > 2100 ? 0xFF : 0x00);  // the small layout has 256 index bytes
  // The path data follows room for 4096 index bytes, 40 + 4096 = 4136, and stays at that offset in
  // the small layout too.
  EXPECT_EQ(memcmp(paths + 4136 + 5, a.PortName, 8), 0);
}

TEST_F(FailoverLive, WritersAndReadersInBothLayouts) {
  // The two values differ only in bit 0x40, which selects the large layout when set.
  for (const char *flags : {"0x4A", "0x0A"}) {
    SCOPED_TRACE(flags);
    Use(Fleet("", flags));
    // The character after "0x" tells the values apart: '4' goes with 4096 LUN bytes, '0' with
    // 2048.
    RoundTrip(handle_, flags[2] == '4' ? 4096 : 2048, [this] { Reopen(); });
  }
}

TEST_F(FailoverLive, LoadBalancingAndStatistics) {
  Use(Fleet(""));
  uint8_t lb[kFoLbRecordSize];
  memset(lb, 0x11, sizeof lb);
  // Nothing kept yet: the pre-filled record comes back with the host number.
  ASSERT_EQ(FVXFoGetLBPolicy(handle_, 0, lb, 0), 0u);
  EXPECT_EQ(lb[0], 0);
  EXPECT_EQ(lb[2], 0x11);
  memset(lb, 0, sizeof lb);
  lb[2] = 1;
  lb[32 + 8] = 5;
  ASSERT_EQ(FVXFoSetLBPolicy(handle_, 0, lb, 0), 0u);
  Reopen();
  uint8_t back[kFoLbRecordSize];
  // The filler makes a zero at byte 100 proof that the stored record was copied over the buffer.
  memset(back, 0xEE, sizeof back);
  ASSERT_EQ(FVXFoGetLBPolicy(handle_, 0, back, 0), 0u);
  EXPECT_EQ(back[2], 1);
  EXPECT_EQ(back[32 + 8], 5);
  EXPECT_EQ(back[100], 0);
  EXPECT_EQ(FVXFoGetStatistics(handle_, 0), 0u);
  EXPECT_EQ(FVXFoResetStatistics(handle_, 0), 0u);
  uint8_t q[16] = {0};
  q[2] = 2;
  const uint8_t wwpn[8] = {0x50, 0x06, 0, 0, 0, 0, 0xaa, 0x01};
  memcpy(q + 4, wwpn, 8);
  q[14] = 1;
  EXPECT_EQ(FVXFoSetCurrentPath(handle_, q), 0u);
  char text[8];
  // The text needs seven characters and a terminator, so it exactly fills the eight bytes. The
  // number is returned even without a buffer.
  EXPECT_EQ(FVXFoGetApiVersion(text, sizeof text), 0x03000109u);
  EXPECT_STREQ(text, "3.0.1 b");
  EXPECT_EQ(FVXFoGetApiVersion(nullptr, 0), 0x03000109u);
}

TEST_F(FailoverLive, StatisticsSwitchAndTargetReplacement) {
  Use(Fleet(""));
  InitDeviceList();
  ASSERT_EQ(CoreInitializeDevices(), 0u);
  SDMDevice *d = GetDeviceList()->head;
  ASSERT_NE(d, nullptr);
  uint8_t params[64] = {0};
  // The driver's kept writes: a new file for every write.
  const std::string kept = dir_ + "/state/blobs/failover.A.0";
  // The inode number changes whenever the driver stores something, so comparing two readings shows
  // whether a command was sent. A missing file gives 0.
  auto inode = [&kept] {
    struct stat st;
    return stat(kept.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  ASSERT_EQ(CoreFOStartStatistics(), 0);
  ASSERT_EQ(FVXFoGetSysParams(d->DeviceHandle, params, 0), 0u);
  EXPECT_EQ(params[8], 2);
  const ino_t written = inode();
  ASSERT_NE(written, 0u);
  ASSERT_EQ(CoreFOStartStatistics(), 0);  // already on: nothing sent
  EXPECT_EQ(inode(), written);
  ASSERT_EQ(CoreFOStopStatistics(), 0);
  EXPECT_NE(inode(), written);
  ASSERT_EQ(FVXFoGetSysParams(d->DeviceHandle, params, 0), 0u);
  EXPECT_EQ(params[8], 0);

  // Byte 6 of the port name is the only one that differs between the fleet's two targets, 0xaa and
  // 0xbb.
  auto target = [](SDMDevice *dev, uint8_t b) -> SDMTarget * {
    for (SDMTarget *t = dev->TargetList.head; t; t = t->next) {
      if (sdm::PortWwn(t)[6] == b) return t;
    }
    return nullptr;
  };
  SDMTarget *a = target(d, 0xaa), *b = target(d, 0xbb);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const uint16_t idA = sdm::Get16(a->DiscTargetProperty, 22), idB = sdm::Get16(b->DiscTargetProperty, 22);
  ASSERT_NE(idA, idB);
  const uint8_t unknown[8] = {0x50, 6, 0, 0, 0, 0, 0xee, 1};
  // A replacement that is not among the device's targets is refused with -1.
  EXPECT_EQ(CoreTargetDeviceReplacement(d, sdm::NodeWwn(a), sdm::PortWwn(a), sdm::TgtPortId(a), unknown, unknown,
                                        unknown),
            -1);
  // The names are copied out so that the arguments do not point into the records the replacement
  // changes.
  uint8_t nodeA[8], portA[8], pidA[3], nodeB[8], portB[8], pidB[3];
  memcpy(nodeA, sdm::NodeWwn(a), 8);
  memcpy(portA, sdm::PortWwn(a), 8);
  memcpy(pidA, sdm::TgtPortId(a), 3);
  memcpy(nodeB, sdm::NodeWwn(b), 8);
  memcpy(portB, sdm::PortWwn(b), 8);
  memcpy(pidB, sdm::TgtPortId(b), 3);
  ASSERT_EQ(CoreTargetDeviceReplacement(d, nodeA, portA, pidA, nodeB, portB, pidB), 0);
  // The device and its targets are looked up afresh; pointers taken before the replacement are not
  // used again.
  d = GetDeviceList()->head;
  ASSERT_NE(d, nullptr);
  // The two targets have exchanged ids: the port name with 0xaa now carries the id that 0xbb had.
  EXPECT_EQ(sdm::Get16(target(d, 0xaa)->DiscTargetProperty, 22), idB);
  EXPECT_EQ(sdm::Get16(target(d, 0xbb)->DiscTargetProperty, 22), idA);
  RemoveAllDevicesFromDeviceList();
}

}  // namespace

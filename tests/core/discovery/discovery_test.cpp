/*
 * Runs device discovery against a scripted host and checks the lists of devices, targets and LUNs
 * that it builds. A test describes ports, targets and LUNs in the fake, queues the answers they
 * are to give, and then calls CoreInitializeDevices, which uses those answers up in order. The
 * results are read from the device list, and the counters of the fake tell how often something was
 * asked. Waits arrive at a recording hook, so retry delays can be compared as numbers. The fake,
 * the device list and the recorded waits are shared by all tests, so SetUp resets them before each
 * one.
 */
#include <gtest/gtest.h>
#include <string.h>

#include "core/Discovery.h"
#include "core/OsLayer.h"
#include "core/SdmDevice.h"
#include "tests/core/discovery/fake_adapter.h"

namespace {

// The check status comes with sense data, the three numbers after it in an answer, and these
// decide what discovery does. The busy status carries zeros there.
constexpr uint32_t kCheck = 0x20000040;
constexpr uint32_t kBusy = 0x20000067;
// The open status that is worth a retry, until the shared budget of six is spent.
constexpr uint32_t kNotUsable = 0x20000071;

// One entry per wait, holding its length, so tests can compare both the number of waits and how
// long each was.
std::vector<uint32_t> g_sleeps;
void RecordSleep(uint32_t s) { g_sleeps.push_back(s); }

class DiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    InitDeviceList();
    g_sleeps.clear();
    OSSSetSleepHook(RecordSleep);
  }
  void TearDown() override {
    RemoveAllDevicesFromDeviceList();
    // The hook is one setting for the whole program, so it is taken away again for other suites.
    OSSSetSleepHook(nullptr);
  }
  // Gives null when the list is shorter than asked, for instance Device(1) with a single device.
  SDMDevice *Device(size_t i) {
    SDMDevice *d = GetDeviceList()->head;
    while (d && i--) d = d->next;
    return d;
  }
  // Accepts a null device, so one check of the result covers both a missing device and an empty
  // target list.
  static SDMTarget *FirstTarget(SDMDevice *d) { return d ? d->TargetList.head : nullptr; }
};

TEST_F(DiscoveryTest, OpenRetryBudgetIsSharedUntilAGoodOpen) {
  for (int i = 0; i < 6; i++) fake::addPort(static_cast<uint8_t>(i + 1));
  auto &ports = fake::host().ports;
  // Seven refusals answer the first open and all six retries. Each retry waits 5 seconds, which
  // gives the six recorded fives.
  ports[3].openScript.assign(7, kNotUsable);  // six retries, then unsupported
  ports[4].openScript.assign(1, kNotUsable);  // budget spent: unsupported at once
  // Only the first of the two answers is used: without a good open since port 3, the budget is
  // still empty and the port is given up at once.
  ports[5].openScript.assign(2, kNotUsable);  // still no good open in between
  CoreInitializeDevices();

  EXPECT_EQ(g_sleeps, std::vector<uint32_t>(6, 5));
  EXPECT_EQ(GetDeviceList()->count, 3u);  // instances 0, 1, 2
  // Ports 0 to 2 open at the first try, port 3 takes seven opens, and ports 4 and 5 one each. The
  // closing 6 is the open past the last port, which ends the scan.
  std::vector<uint32_t> expectOpens = {0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 4, 5, 6};
  EXPECT_EQ(fake::host().openCalls, expectOpens);
}

TEST_F(DiscoveryTest, GoodOpenRefillsTheBudgetAndNoRetryMeansNoSleep) {
  for (int i = 0; i < 3; i++) fake::addPort(static_cast<uint8_t>(i + 1));
  // Port 0 spends all six retries and then opens, port 1 opens at once, and port 2 needs three
  // more. The sum of nine waits is possible only if a good open restores the budget.
  fake::host().ports[0].openScript.assign(6, kNotUsable);
  fake::host().ports[2].openScript.assign(3, kNotUsable);
  CoreInitializeDevices();
  EXPECT_EQ(GetDeviceList()->count, 3u);
  EXPECT_EQ(g_sleeps.size(), 9u);

  RemoveAllDevicesFromDeviceList();
  g_sleeps.clear();
  // The scripts were used up in the first pass, so every open succeeds at once and no wait is
  // recorded.
  CoreInitializeDevices();
  EXPECT_TRUE(g_sleeps.empty());
}

TEST_F(DiscoveryTest, DuplicatePortIsDroppedAndClosed) {
  fake::addPort(1);
  fake::Port &b = fake::addPort(2);
  // Node name, port name and port id are all made equal, which turns the second port into a repeat
  // of the first.
  memcpy(b.wwnn, fake::host().ports[0].wwnn, 8);
  memcpy(b.wwpn, fake::host().ports[0].wwpn, 8);
  memcpy(b.portId, fake::host().ports[0].portId, 3);
  CoreInitializeDevices();
  EXPECT_EQ(GetDeviceList()->count, 1u);
  // The handle of the dropped port must be closed, since no device is left in the list to own it.
  // The port kept still has its events enabled.
  EXPECT_EQ(fake::host().ports[1].closes, 1u);
  EXPECT_FALSE(fake::host().ports[1].open);
  EXPECT_TRUE(Device(0)->DeviceFlags & kSdmDevAenEnabled);
}

TEST_F(DiscoveryTest, PortNotOperationalKeepsNoTargetsAndNoEvents) {
  fake::Port &p = fake::addPort(1);
  p.extAttr = 0x4;
  p.statusFlags = 0x1;
  fake::addTarget(p, 1, 2);
  CoreInitializeDevices();
  ASSERT_EQ(GetDeviceList()->count, 1u);
  EXPECT_EQ(Device(0)->TargetList.count, 0u);
  EXPECT_FALSE(Device(0)->DeviceFlags & kSdmDevAenEnabled);
  // The device itself stays in the list with its NVRAM data. Only the targets and the event
  // registration are left out.
  EXPECT_EQ(Device(0)->DeviceInitialNVRAM[0], 0xA5);
}

TEST_F(DiscoveryTest, TargetsAndLunsWithCapacityAndIdentifiers) {
  fake::Port &p = fake::addPort(1);
  fake::Target &t = fake::addTarget(p, 1, 3);
  // The last block is 0x1FFFFFFFF, which does not fit the 32-bit field of the short command, so
  // the long form has to be used.
  t.luns[1].blocks = 0x200000000ull;  // needs READ CAPACITY (16)
  t.luns[1].blockSize = 4096;
  t.luns[2].type = 1;  // tape: no capacity
  CoreInitializeDevices();
  SDMTarget *st = FirstTarget(Device(0));
  ASSERT_NE(st, nullptr);
  EXPECT_TRUE(st->TargetFlags & kSdmTgtReady);
  EXPECT_EQ(memcmp(st->InquiryData + 8, "VENDOR01", 8), 0);
  ASSERT_EQ(st->LunList.count, 3u);
  SDMLun *l0 = st->LunList.head, *l1 = l0->next, *l2 = l1->next;
  // The last address is one less than the number of blocks: 2097152 blocks end at 2097151.
  EXPECT_EQ(l0->LastLBA, 2097151u);
  EXPECT_EQ(l0->BlockLength, 512u);
  EXPECT_EQ(l1->LastLBA, 0x1FFFFFFFFull);
  EXPECT_EQ(l1->BlockLength, 4096u);
  // No capacity was read for the tape, so the field still holds its fill pattern. It must not be
  // taken for a real size.
  EXPECT_EQ(l2->LastLBA, 0xFEFEFEFEu);
  // (16) is used for the LUN that needed it and every later disk of the target.
  EXPECT_EQ(t.rc10Count, 2u);
  EXPECT_EQ(t.rc16Count, 1u);
  EXPECT_EQ(l0->WWULNLength, 16u);
  EXPECT_EQ(l0->WWULN[0], 0x60);
  EXPECT_EQ(st->TargetSerialNumberLength, 12u);
  EXPECT_EQ(memcmp(st->TargetSerialNumber, "SERIAL-00012", 12), 0);
  EXPECT_EQ(l0->Reserved4, 0xFEFEFEFEFEFEFEFEull);
}

TEST_F(DiscoveryTest, ReportLunsAddressingBitAndDriverCapacity) {
  fake::Port &p = fake::addPort(1);
  // The driver's limit of two wins over the five LUNs listed, so just the first two, 5 and 6, are
  // kept.
  p.lunsPerTarget = 2;
  fake::Target &t = fake::addTarget(p, 1, 0);
  for (uint16_t id : {5, 6, 7, 8, 9}) {
    fake::Lun l;
    l.id = id;
    t.luns.push_back(l);
  }
  // Flat-space addressing: 0x40 0x05 is LUN 5.
  t.reportLuns = {0, 0, 0, 40, 0, 0, 0, 0};
  for (uint8_t id = 5; id <= 9; id++) {
    // The other six bytes are zero. The addressing bits have to be masked off: read as a plain
    // number, 0x40 0x05 would be LUN 16389.
    uint8_t e[8] = {0x40, id};
    t.reportLuns.insert(t.reportLuns.end(), e, e + 8);
  }
  CoreInitializeDevices();
  SDMTarget *st = FirstTarget(Device(0));
  ASSERT_NE(st, nullptr);
  ASSERT_EQ(st->LunList.count, 2u);
  EXPECT_EQ(st->LunList.head->LunID, 5);
  EXPECT_EQ(st->LunList.tail->LunID, 6);
}

TEST_F(DiscoveryTest, HugeReportLunsLengthIsBoundedByTheBuffer) {
  fake::Port &p = fake::addPort(1);
  p.lunsPerTarget = 0;  // driver gives no capacity: 4095 entries, 32 KiB
  fake::Target &t = fake::addTarget(p, 1, 1);
  // Only a header and one entry of zeros are really there, however large the length set below
  // claims the list to be.
  t.reportLuns.assign(8 + 8, 0);
  t.reportLuns[0] = 0xFF;  // claims ~500 million entries
  t.reportLuns[1] = 0xFF;
  CoreInitializeDevices();
  SDMTarget *st = FirstTarget(Device(0));
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->LunList.count, 1u);  // the other entries read as LUN 0 duplicates
}

// A LUN listed twice by REPORT LUNS is kept once, where it was first listed,
// for every target and every rebuild of the database.
TEST_F(DiscoveryTest, RepeatedLunNumbersAreKeptOncePerTarget) {
  fake::Port &p = fake::addPort(1);
  // The repeats come next to each other, further apart and at the end, since each place asks
  // something different of the code that drops them.
  const std::vector<std::vector<uint16_t>> listedPerTarget = {{3, 1, 3, 2, 1, 3}, {1, 2, 2}, {7, 7, 7}};
  const std::vector<std::vector<uint16_t>> keptPerTarget = {{3, 1, 2}, {1, 2}, {7}};
  for (size_t i = 0; i < listedPerTarget.size(); i++) {
    fake::Target &t = fake::addTarget(p, static_cast<uint8_t>(i + 1), 0);
    for (uint16_t id : keptPerTarget[i]) {
      fake::Lun l;
      l.id = id;
      t.luns.push_back(l);
    }
    const auto &ids = listedPerTarget[i];
    // The length is put into a single byte, so this builder holds for up to 31 entries. Six
    // entries give 48.
    t.reportLuns = {0, 0, 0, static_cast<uint8_t>(ids.size() * 8), 0, 0, 0, 0};
    for (uint16_t id : ids) {
      // The LUN number goes into the second byte alone, so the numbers in the table must stay
      // below 256.
      uint8_t e[8] = {0, static_cast<uint8_t>(id)};
      t.reportLuns.insert(t.reportLuns.end(), e, e + 8);
    }
  }
  // The second pass starts from an emptied database, so nothing remembered from the first one may
  // make a LUN look like a repeat.
  for (int pass = 0; pass < 2; pass++) {
    SCOPED_TRACE(pass);
    if (pass == 1) RemoveAllDevicesFromDeviceList();
    CoreInitializeDevices();
    SDMDevice *d = Device(0);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->TargetList.count, keptPerTarget.size());
    size_t i = 0;
    for (SDMTarget *t = d->TargetList.head; t; t = t->next, i++) {
      std::vector<uint16_t> ids;
      for (SDMLun *l = t->LunList.head; l; l = l->next) ids.push_back(l->LunID);
      EXPECT_EQ(ids, keptPerTarget[i]) << "target " << i;
      EXPECT_EQ(t->LunList.count, keptPerTarget[i].size());
      // The first list ends in a repeat. The tail must then be LUN 2, the last one kept, and not a
      // record that was dropped.
      ASSERT_NE(t->LunList.tail, nullptr);
      EXPECT_EQ(t->LunList.tail->LunID, keptPerTarget[i].back());
    }
  }
}

// The answer is given repeat times to TEST UNIT READY of LUN 1, after which the LUN reports ready.
// The other fields are what is expected: whether the LUN is listed, its PassivePath value and the
// number of waits.
struct LunSenseCase {
  const char *name;
  fake::Answer answer;
  int repeat;
  bool added;
  uint32_t passive;
  size_t sleeps;
};

class LunSenseTest : public DiscoveryTest, public ::testing::WithParamInterface<LunSenseCase> {};

TEST_P(LunSenseTest, TestUnitReadyOfOneLun) {
  const LunSenseCase &c = GetParam();
  fake::Port &p = fake::addPort(1);
  fake::Target &t = fake::addTarget(p, 1, 2);
  // LUN 0 is left ready, so the target itself is sound and only the outcome for LUN 1 changes.
  t.luns[1].tur.assign(c.repeat, c.answer);
  CoreInitializeDevices();
  SDMTarget *st = FirstTarget(Device(0));
  ASSERT_NE(st, nullptr);
  // A search record with nothing but the LUN number filled in, which is what the lookup goes by
  // here.
  SDMLun probe{};
  probe.LunID = 1;
  SDMLun *l = FindLunInLunList(st, &probe);
  EXPECT_EQ(l != nullptr, c.added) << c.name;
  if (l) {
    EXPECT_EQ(l->PassivePath, c.passive) << c.name;
  }
  EXPECT_EQ(g_sleeps.size(), c.sleeps) << c.name;
}

// A LUN is tried at most ten times. Busy waits between attempts, so two busy answers cost two
// waits and ten cost nine, none following the last. Unit attention uses up attempts without
// waiting. A passive path or a reservation conflict keeps the LUN, while a hardware error or a
// failed transport drops it after one answer.
INSTANTIATE_TEST_SUITE_P(
    Senses, LunSenseTest,
    ::testing::Values(LunSenseCase{"passive path", {kCheck, {2, 0x04, 0x01}}, 1, true, 1, 0},
                      LunSenseCase{"illegal request not ready", {kCheck, {5, 0x04, 0}}, 1, true, 1, 0},
                      LunSenseCase{"medium not present", {kCheck, {2, 0x3A, 0}}, 1, true, 0, 0},
                      LunSenseCase{"reservation conflict", {0x20000045, {0, 0, 0}}, 1, true, 0, 0},
                      LunSenseCase{"unit attention retried at once", {kCheck, {6, 0x29, 0}}, 3, true, 0, 0},
                      LunSenseCase{"unit attention exhausted", {kCheck, {6, 0x29, 0}}, 10, false, 0, 0},
                      LunSenseCase{"busy then ready", {kBusy, {0, 0, 0}}, 2, true, 0, 2},
                      LunSenseCase{"busy exhausted", {kBusy, {0, 0, 0}}, 10, false, 0, 9},
                      LunSenseCase{"hardware error", {kCheck, {4, 0x44, 0}}, 1, false, 0, 0},
                      LunSenseCase{"transport failure", {0x20000074, {0, 0, 0}}, 1, false, 0, 0}));

TEST_F(DiscoveryTest, TargetAccessDeniedWalksEveryLunNumber) {
  fake::Port &p = fake::addPort(1);
  fake::Target &t = fake::addTarget(p, 1, 2);
  // The same refusal for every LUN number, so the walk never meets a LUN it can keep and has to
  // run to its end.
  t.turAll = [](uint16_t) { return fake::Answer{kCheck, {2, 0x20, 0}}; };
  CoreInitializeDevices();
  SDMTarget *st = FirstTarget(Device(0));
  ASSERT_NE(st, nullptr);
  EXPECT_FALSE(st->TargetFlags & kSdmTgtReady);
  EXPECT_EQ(st->LunList.count, 0u);
  // Ten attempts for each of the numbers 0 to 4094 make 40950 commands. None of them waits,
  // otherwise one such target would hold up discovery for hours.
  EXPECT_EQ(t.turCount, 4095u * 10u);
  EXPECT_EQ(t.turLuns.back(), 4094);
  EXPECT_TRUE(g_sleeps.empty());
}

TEST_F(DiscoveryTest, TargetUnitAttentionSleepsBetweenAttempts) {
  fake::Port &p = fake::addPort(1);
  fake::Target &t = fake::addTarget(p, 1, 1);
  // This script belongs to the target, not to one of its LUNs. Here a unit attention does cost a
  // wait of one second before each new attempt, unlike the retries for a single LUN.
  t.tur.assign(3, fake::Answer{kCheck, {6, 0x29, 0}});
  CoreInitializeDevices();
  SDMTarget *st = FirstTarget(Device(0));
  ASSERT_NE(st, nullptr);
  EXPECT_TRUE(st->TargetFlags & kSdmTgtReady);
  EXPECT_EQ(g_sleeps, std::vector<uint32_t>(3, 1));
}

TEST_F(DiscoveryTest, OemTargetIsNeverAskedForPage83) {
  fake::Port &p = fake::addPort(1);
  fake::Target &t = fake::addTarget(p, 1, 2);
  // This pair of vendor and product is what keeps the request from being sent. The LUNs are still
  // listed, just without asking for their identifiers.
  t.vendor = "OSKO";
  t.product = "KR418";
  CoreInitializeDevices();
  EXPECT_EQ(t.page83Count, 0u);
  EXPECT_EQ(FirstTarget(Device(0))->LunList.count, 2u);
}

TEST_F(DiscoveryTest, NvmeNamespacesCarryTheirFlag) {
  fake::Port &p = fake::addPort(1);
  fake::Target &t = fake::addTarget(p, 1, 2);
  // The target's discovery type decides the flag: with 2, bit 0 is set in the LUN's flags.
  t.discType = 2;
  CoreInitializeDevices();
  SDMTarget *st = FirstTarget(Device(0));
  ASSERT_NE(st, nullptr);
  ASSERT_EQ(st->LunList.count, 2u);
  EXPECT_EQ(st->LunList.head->LunFlags & 1, 1);
}

TEST_F(DiscoveryTest, SerialNumberKeepsThePeripheralTypeOfASingleLun) {
  fake::Port &p = fake::addPort(1);
  fake::addTarget(p, 1, 1);
  // The only LUN of the second target is a tape, so the target takes over type 1, while the first
  // one, with a disk, stays at 0.
  fake::addTarget(p, 2, 1).luns[0].type = 1;
  CoreInitializeDevices();
  SDMTarget *first = FirstTarget(Device(0));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->TargetSerialNumberLength, 12u);
  EXPECT_EQ(first->TargetType, 0u);
  EXPECT_EQ(first->next->TargetType, 1u);
  // Kept apart from TargetType: the same target has 1 here and 0 there, so neither may be read in
  // place of the other.
  EXPECT_EQ(sdm::DiscTargetType(first), 1);
}

// One call of GetHBADevicePortStatus: the status bits held before, what the port then reports, and
// the bits expected after it.
struct PortStatusCase {
  uint32_t before;
  uint8_t state;
  uint16_t ls1, ls2;
  uint32_t after;
};

TEST_F(DiscoveryTest, PortStatusBits) {
  // The rows start from different old bits, because the function changes some and must keep the
  // rest. In the first, 0x1E0 has bits 5 to 8 set and only bit 6 is left, giving 0x040.
  const PortStatusCase cases[] = {
      // online, LS2 = 4: bits 5, 7, 8 cleared, bit 6 kept
      {0x1E0, 1, 0, 4, 0x040},
      {0x1A0, 1, 0, 4, 0x000},
      // link down notified, then up: bits 0 and 12 cleared
      {0x1001, 1, 0, 0, 0x0},
      // offline with LS2 = 5: bits 0 and 7 set, 5, 6, 8 cleared
      {0x160, 2, 0, 5, 0x081},
      // offline in D-Port mode
      {0x0, 3, 2, 1, 0x221},
      // unknown state: untouched
      {0x1234, 7, 0, 0, 0x1234},
  };
  fake::Port &p = fake::addPort(1);
  (void)p;
  // Discovery runs once. The loop then changes the port in the fake and overwrites the status
  // bits, so no row depends on the one before.
  CoreInitializeDevices();
  SDMDevice *d = Device(0);
  ASSERT_NE(d, nullptr);
  for (const auto &c : cases) {
    fake::host().ports[0].state = c.state;
    fake::host().ports[0].ls1 = c.ls1;
    fake::host().ports[0].ls2 = c.ls2;
    d->NotificationStatus = c.before;
    // The state is returned as the port reports it, even the unknown 7, for which the bits stay
    // untouched.
    EXPECT_EQ(GetHBADevicePortStatus(d), c.state);
    EXPECT_EQ(d->NotificationStatus, c.after) << std::hex << c.before;
  }
}

TEST_F(DiscoveryTest, RebuildKeepsOnlyLinkDownBits) {
  fake::addPort(1);
  fake::addPort(2);
  CoreInitializeDevices();
  // Bits 0, 5 and 12 are set. The rebuild carries over 0 and 12, giving 0x1001, and drops bit 5.
  Device(0)->NotificationStatus = 0x1021;
  fake::host().ports.pop_back();  // the second port disappears
  CoreReinitializeDevices(1);
  ASSERT_EQ(GetDeviceList()->count, 1u);
  EXPECT_EQ(Device(0)->NotificationStatus, 0x1001u);
  // Checked first because back() on an empty list is undefined. The last alarm is the one that
  // follows the loss of the second port.
  ASSERT_FALSE(fake::host().alarms.empty());
  EXPECT_EQ(fake::host().alarms.back().type, 1u);
}

}  // namespace

namespace {

// The driver's list naming a target twice gives one target, kept where it
// came first; the same names at another port id are a target of their own.
TEST_F(DiscoveryTest, TargetNamedTwiceInTheDriverListIsListedOnce) {
  fake::Port &p = fake::addPort(1);
  for (uint8_t id = 1; id <= 3; id++) fake::addTarget(p, id, 1);
  p.targets.push_back(p.targets[0]);  // the first again
  p.targets.push_back(p.targets[1]);  // the second's names at another port id
  // Only the last byte of the port id is changed, the one read back below. The names stay those of
  // target 2, so the id alone makes this a separate target.
  p.targets.back().portId[2] = 9;
  CoreInitializeDevices();
  SDMDevice *d = Device(0);
  ASSERT_NE(d, nullptr);
  std::vector<uint8_t> ids;
  for (SDMTarget *t = d->TargetList.head; t; t = t->next) ids.push_back(sdm::TgtPortId(t)[2]);
  // The repeat of target 1 is gone and the order of first appearance is kept, with the new port id
  // 9 at the end.
  EXPECT_EQ(ids, (std::vector<uint8_t>{1, 2, 3, 9}));
  EXPECT_EQ(d->TargetList.count, 4u);
}

}  // namespace

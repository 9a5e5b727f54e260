// Virtual-port QoS: the consistency pass and queries over the adapter list,
// the port lists of masterList with their bandwidth accounting, setting and
// validating a port's QoS, the preference keys and the data line parser.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/PadmPreference.h"
#include "targets/QoSPortList.h"
#include "targets/QoSPreferences.h"
#include "targets/QoSValidate.h"
#include "targets/VirtualPorts.h"
#include "tests/targets/vport_fixture.h"

namespace {

using vporttest::Host;
using vporttest::Vport;

// ---- the adapter list ----

TEST(QoSOnAdapterList, ConsistencyPassResetsTheSharesBeyond100InSlotOrder) {
  // A port row starts with id, QoS type (0 priority, 1 bandwidth), value, lock and enable. The
  // expected values are matched to the ports by position.
  struct Case {
    const char *what;
    uint16_t deviceId;
    std::vector<Vport> ports;
    // In the first case the total runs on over shares that were reset: after 60 + 30 the 20 makes
    // 110 and goes to 0, and the 5 goes to 0 as well, although 90 + 5 would fit. The final share
    // of 1 is expected unchanged.
    std::vector<int16_t> after;
    int result;
  };
  const Case cases[] = {
      {"totals 60 90 110 115 116", 0x2261,
       {{0, 1, 60, 0, 1, 10}, {1, 1, 30, 0, 1, 11}, {2, 1, 20, 0, 1, 12}, {3, 1, 5, 0, 1, 13}, {4, 1, 1, 0, 1, 14}},
       {60, 30, 0, 0, 1}, 10},
      {"exactly 100", 0x2261, {{0, 1, 60, 0, 1, 10}, {1, 1, 40, 0, 1, 11}}, {60, 40}, 0},
      {"id 15 and a disabled port are not counted", 0x2261,
       {{0, 1, 90, 0, 1, 10}, {15, 1, 50, 0, 1, 11}, {2, 1, 50, 0, 0, 12}, {3, 1, 50, 0, 2, 13}},
       {90, 50, 50, 50}, 0},
      {"priority mode", 0x2261, {{0, 0, 90, 0, 1, 10}, {1, 0, 90, 0, 1, 11}}, {90, 90}, 0},
      {"chip family 11", 0x2432, {{0, 1, 90, 0, 1, 10}, {1, 1, 90, 0, 1, 11}}, {90, 90}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Host host(c.deviceId);
    // The pass is expected to copy this index into the virtual ports. It is checked for 0x2261
    // only, because the pass leaves the ports of the other chip alone, as their shares of 90 and
    // 90 show.
    host.entry->PortNumber = 7;
    std::vector<AdapterNode *> v;
    for (const Vport &p : c.ports) v.push_back(host.Add(p));
    EXPECT_EQ(AddjustVirtualPortsQoS(host.physical), c.result);
    for (size_t i = 0; i < v.size(); i++) {
      EXPECT_EQ(v[i]->QoSVal, c.after[i]) << i;
      if (c.deviceId == 0x2261) {
        EXPECT_EQ(v[i]->PortNumber, 7u) << "the port index is copied";
      }
    }
  }
  EXPECT_EQ(AddjustVirtualPortsQoS(nullptr), 8);
}

TEST(QoSOnAdapterList, EmptySlotEndsSomeWalksOnly) {
  Host host;
  host.Add({0, 0, 1, 1, 1, 10});
  // The entry in slot 1 is released before its pointer is cleared, or nothing would refer to it
  // any more.
  CoreFree(host.entry->WindowsVPortArray[1]);
  host.entry->WindowsVPortArray[1] = nullptr;
  host.Add({2, 1, 40, 1, 1, 12});
  host.Add({3, 1, 50, 1, 1, 13});
  int16_t current = -7;
  EXPECT_EQ(CheckVirtualPortsQoSType(host.physical), 1) << "goes on past the empty slot";
  EXPECT_EQ(GetRemainingPercentageBW(host.physical), 10);
  // The port in slot 0 is in priority mode and those in slots 2 and 3 are in bandwidth mode. A
  // walk that ends at the empty slot sees just the first, so it finds no mix and reports type 0.
  EXPECT_EQ(DetectQoSTypeInconsistenciesPerHBA(host.physical), 0) << "stops at it";
  EXPECT_EQ(GetCurrentAdapterQoSType(host.physical), 0);
  EXPECT_EQ(IsQoSTypeChanged(host.physical, &current, QOS_BY_PRIORITY), 0);
  EXPECT_EQ(current, 0);
}

TEST(QoSOnAdapterList, RemainingBandwidthAndTypeQueries) {
  struct Case {
    std::vector<Vport> ports;
    // Only ports that are locked, enabled and in bandwidth mode are taken off 100. 50 + 40 leaves
    // 10; 70 + 40 passes 100 and gives 0, not -10; in the last row each port lacks one of the
    // three conditions, so 100 remains.
    int remaining;
  };
  const Case cases[] = {
      {{{0, 1, 50, 1, 1, 10}, {1, 1, 40, 1, 1, 11}}, 10},
      {{{0, 1, 70, 1, 1, 10}, {1, 1, 40, 1, 1, 11}}, 0},
      {{{0, 1, 70, 0, 1, 10}, {1, 1, 40, 1, 0, 11}, {2, 0, 5, 1, 1, 12}}, 100},
  };
  for (const Case &c : cases) {
    Host host;
    for (const Vport &p : c.ports) host.Add(p);
    EXPECT_EQ(GetRemainingPercentageBW(host.physical), c.remaining);
  }
  EXPECT_EQ(GetRemainingPercentageBW(nullptr), 8);

  Host host;
  int16_t current = -7;
  EXPECT_EQ(IsQoSTypeChanged(host.physical, &current, QOS_BY_PRIORITY), 0);
  EXPECT_EQ(current, -7) << "no virtual port: left unwritten";
  host.Add({0, 1, 0, 0, 0, 10});
  host.Add({1, 0, 1, 0, 0, 11});
  // The first port is in bandwidth mode, so a wish for priority counts as a change and the present
  // type, 1, is written out. The second port, already in priority mode, makes the mix that the
  // next check finds.
  EXPECT_EQ(IsQoSTypeChanged(host.physical, &current, QOS_BY_PRIORITY), 1);
  EXPECT_EQ(current, 1);
  EXPECT_EQ(DetectQoSTypeInconsistenciesPerHBA(host.physical), 1);
  EXPECT_EQ(GetCurrentAdapterQoSType(host.physical), 1);
  AdapterNode *e = ModifyAdapterEntryQoSAdapterEntryQoS(host.physical, 1, 33);
  ASSERT_EQ(e, host.entry);
  EXPECT_EQ(e->QoSVal, 33);
  EXPECT_TRUE(IsQoSSupportedDevice(0x2261));
  EXPECT_FALSE(IsQoSSupportedDevice(0x2432));
}

// ---- port lists ----

struct Share {
  uint16_t id;
  int16_t lock, enable, value;
};

class QoSLists : public ::testing::Test {
 protected:
  // masterList is global, so it is emptied after each test; the names and list indexes below count
  // on portCount starting at 0.
  void TearDown() override { FreeQoSList(); }
  // A bandwidth list of the shares, placed in masterList.
  QoSvPortList *List(const std::vector<Share> &shares, int16_t type = QOS_BY_BANDWIDTH) {
    QoSvPortList *l;
    EXPECT_EQ(InitPortList(&l), 1);
    l->QoSType = type;
    // The first byte of a physical name is taken before portCount is raised, giving 0x20 for the
    // first list. The ports' names are made after it, so they begin with 0x41 there and 0x42 in
    // the second list. Equal ids in two lists thus still have different names.
    l->physicalWwpn[0] = static_cast<uint8_t>(0x20 + masterList.portCount);
    masterList.index[masterList.portCount++] = l;
    for (const Share &s : shares) {
      QoSvPortEntry e = {};
      e.vPortId = s.id;
      e.WWPN[0] = static_cast<uint8_t>(0x40 + masterList.portCount);
      e.WWPN[7] = static_cast<uint8_t>(s.id);
      e.QoSType = type;
      e.QoSSettingLock = s.lock;
      e.QoSSettingEnable = s.enable;
      e.QoSVal = s.value;
      // Only the status of the last add is kept. It tells whether the finished list fits: 0 for
      // shares that do, 378 when the locked ones pass 100.
      lastAdd_ = AddVirtualPortToVirtualList(&l, &e);
    }
    return l;
  }
  int lastAdd_ = 0;  // a bandwidth list recalculates at every add
  static std::vector<int16_t> Values(QoSvPortList *l) {
    std::vector<int16_t> out;
    for (QoSvPortEntry *e = l->head; e; e = e->next) out.push_back(e->QoSVal);
    return out;
  }
};

TEST_F(QoSLists, EmptyTableFindsNothing) {
  const uint8_t w[8] = {1};
  EXPECT_EQ(GetVirtualPortList(w), nullptr);
  EXPECT_EQ(GetVirtualPort(w), nullptr);
  EXPECT_EQ(GetPhysicalPortList(w), nullptr);
  EXPECT_EQ(GetVirtualPortListIndex(w), -1);
  EXPECT_EQ(GetVirtualPortIndex(w), -1);
  EXPECT_EQ(IsVirtualListValid(nullptr), 0);
  EXPECT_EQ(IsVirtualPortValid(nullptr), 0);
  int taken = 0;
  // A priority wish needs the port and fails with 10 when it is not found. Type -1 asks for no
  // change and returns 0 without the port being known.
  EXPECT_EQ(ValidateQoSTypeAndValue(w, QOS_BY_PRIORITY, 3, &taken), 10);
  EXPECT_EQ(ValidateQoSTypeAndValue(w, -1, 3, &taken), 0);
  QoSListInitialized = 1;
  FreeQoSList();
  EXPECT_EQ(QoSListInitialized, 0);
}

TEST_F(QoSLists, LookUpsAndTheEntryLimit) {
  QoSvPortList *a = List({{1, 0, 1, 10}, {2, 0, 1, 20}});
  EXPECT_EQ(lastAdd_, 0);
  QoSvPortList *b = List({{1, 0, 1, 10}});
  QoSvPortEntry *second = a->head->next;
  EXPECT_EQ(GetVirtualPortList(second->WWPN), a);
  EXPECT_EQ(GetVirtualPort(second->WWPN), second);
  EXPECT_EQ(GetVirtualPortIndex(second->WWPN), 1);
  EXPECT_EQ(GetVirtualPortListIndex(b->head->WWPN), 1);
  EXPECT_EQ(GetPhysicalPortList(b->physicalWwpn), b);
  // The result is the index of the list, 0 here, not the position 2 at which the name was stored.
  // The other list's port is in no virtualWwpn table yet, hence -1.
  memcpy(a->virtualWwpn[2], second->WWPN, 8);
  EXPECT_EQ(FindTargetVirtualList(second), 0);
  EXPECT_EQ(FindTargetVirtualList(b->head), -1);

  QoSvPortList *full = List({});
  // Ids 0 to 125 fill the list to its limit of 126; the next add returns 11 and must leave the
  // count alone.
  for (int i = 0; i < 126; i++) {
    QoSvPortEntry e = {};
    e.vPortId = static_cast<uint16_t>(i);
    ASSERT_EQ(AddVirtualPortToVirtualList(&full, &e), 0);
  }
  QoSvPortEntry e = {};
  EXPECT_EQ(AddVirtualPortToVirtualList(&full, &e), 11);
  EXPECT_EQ(full->NumOfVirtualPorts, 126);
}

TEST_F(QoSLists, TypesPrioritiesLockAndEnable) {
  QoSvPortList *l = List({{1, 0, 1, 40}, {15, 0, 0, 30}});
  QoSvPortEntry *a = l->head, *high = l->head->next;
  EXPECT_EQ(SetListQoSType(l, QOS_BY_PRIORITY), 0);
  EXPECT_EQ(l->QoSVal, 1);
  EXPECT_EQ(a->QoSType, QOS_BY_PRIORITY);
  EXPECT_EQ(Values(l), (std::vector<int16_t>{40, 30})) << "the values stay";
  EXPECT_EQ(SetPriority(a, 2), 375);
  EXPECT_EQ(SetPriority(a, 5), 0);
  a->QoSType = QOS_BY_BANDWIDTH;
  EXPECT_EQ(SetPriority(a, 5), 374);
  EXPECT_EQ(SetListQoSType(l, 2), 374);
  EXPECT_EQ(SetListBwType(l, 3), 374);
  // A port entry passed as a list has to be recognised by its content and refused with 10.
  EXPECT_EQ(SetListQoSType(reinterpret_cast<QoSvPortList *>(a), 0), 10);

  // The lock member of id 15 is 0, yet the port is reported as locked, and setting its enable
  // member does not make it enabled either.
  EXPECT_EQ(IsVirtualPortLocked(high), 1);
  EXPECT_EQ(IsVirtualPortEnabled(high), 0);
  high->QoSSettingEnable = 1;
  EXPECT_EQ(IsVirtualPortEnabled(high), 0) << "id 15 is beyond the limit";
  EXPECT_EQ(EnableVirtualPort(high, l), 379);
  EXPECT_EQ(LockAndEnableVirtualPort(high, l), 381);

  a->QoSType = QOS_BY_PRIORITY;
  a->QoSSettingEnable = 0;
  EXPECT_EQ(EnableVirtualPort(a, l), 0);
  EXPECT_EQ(a->QoSSettingEnable, 1);
  // The port held priority 5 from the call above; enabling it puts it back to 1.
  EXPECT_EQ(a->QoSVal, 1);
  EXPECT_EQ(GetWwpn(a->WWPN), std::string("41:00:00:00:00:00:00:01"));
  const uint8_t w[8] = {0x20, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x5a};
  EXPECT_STREQ(GetWwpn(w), "20:00:00:11:22:33:44:5a");
  EXPECT_STREQ(GetWwpn(nullptr), "");
}

TEST_F(QoSLists, AccountingOfLockedDisabledAndFreeShares) {
  QoSvPortList *l = List({{1, 1, 1, 30}, {2, 0, 1, 40}, {3, 0, 0, 10}, {4, 0, 2, 5}});
  // Of the shares 30 locked, 40 free, 10 disabled and 5 with enable 2, the total counts the first
  // three: 80. What can be handed out is 100 - 30 - 10 = 60. The unlocked sum takes in all but the
  // locked share, 40 + 10 + 5 = 55, and without the second port's own 40 it is 15.
  EXPECT_EQ(CalculateRemainingPercentageBW(l), 0);
  EXPECT_EQ(l->MaxRemainingPercentageBW, 60);
  EXPECT_EQ(GetTotalPercentageBW(l, 0), 80) << "an enable member of 2 is not counted";
  EXPECT_EQ(GetLockedPercentBw(l), 30);
  EXPECT_EQ(GetUnlockedPercentBw(l), 55);
  EXPECT_EQ(GetNumOfLockedPorts(l), 1);
  EXPECT_EQ(GetNumOfUnlockedPorts(l), 3);
  EXPECT_EQ(GetUnlockedReservedPercentBw(l->head->next, l), 15);
  int taken = 0;
  EXPECT_EQ(SetPercentBwFor(l->head->next, l, 20, &taken), 0);
  EXPECT_EQ(l->head->next->QoSVal, 20) << "a smaller share is set directly";
  EXPECT_EQ(taken, 0);
  EXPECT_EQ(SetMaxPercentageBW(l, 101), 376);
  EXPECT_EQ(CalculateRemainingPercentageBW(nullptr), 10);
  EXPECT_EQ(InitializePortListValues(nullptr), -1);

  // The locked shares alone make 70 + 50 = 120, so no distribution can fit and the list answers
  // 378 to each attempt.
  QoSvPortList *over = List({{1, 1, 1, 70}, {2, 1, 1, 50}, {3, 0, 1, 10}});
  EXPECT_EQ(lastAdd_, 378);
  EXPECT_EQ(CalculateRemainingPercentageBW(over), 378);
  EXPECT_EQ(SetQoSValType(over->tail, over, 5), 378);
  EXPECT_EQ(over->tail->QoSVal, 10) << "the former share is put back";
  // The parameter is unsigned, so -5 arrives as 65531. It is refused as out of range, with another
  // status than the overfull list gives.
  EXPECT_EQ(SetQoSValType(over->tail, over, static_cast<uint16_t>(-5)), 376);
}

TEST_F(QoSLists, LargerSharesAreTakenFromTheUnlockedPorts) {
  struct Case {
    // The shares start as 20, 30, 30, so 20 percent is unused. A new share of 40 uses that up and
    // the others keep theirs; 60 leaves 40 to split into 20 and 20; 100 leaves nothing. The taken
    // flag is set for any increase, even when no other port loses, and stays 0 for the decrease to
    // 10.
    int16_t newShare;
    int status;
    std::vector<int16_t> after;
    int taken;
  };
  const Case cases[] = {
      {40, 0, {40, 30, 30}, 1},
      {60, 0, {60, 20, 20}, 1},
      {100, 0, {100, 0, 0}, 1},
      {10, 0, {10, 30, 30}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.newShare);
    FreeQoSList();
    QoSvPortList *l = List({{1, 0, 1, 20}, {2, 0, 1, 30}, {3, 0, 1, 30}});
    int taken = 0;
    EXPECT_EQ(SetPercentBwFor(l->head, l, c.newShare, &taken), c.status);
    EXPECT_EQ(Values(l), c.after);
    EXPECT_EQ(taken, c.taken);
  }
  FreeQoSList();
  QoSvPortList *l = List({{1, 0, 1, 20}, {2, 1, 1, 50}, {3, 0, 1, 10}});
  int taken = 0;
  // 50 is locked, so the first port can have at most 50. A refused share must leave the others as
  // they were.
  EXPECT_EQ(SetPercentBwFor(l->head, l, 51, &taken), 378) << "more than what remains";
  EXPECT_EQ(Values(l), (std::vector<int16_t>{20, 50, 10}));

  // Larger shares sort first, and among equal shares the higher port id does, so 7 comes before 3.
  QoSBwCandidate c[] = {{3, 20}, {7, 20}, {5, 40}};
  qsort(c, 3, sizeof c[0], CompareBw);
  EXPECT_EQ(c[0].vPortId, 5);
  EXPECT_EQ(c[1].vPortId, 7);
  EXPECT_EQ(c[2].vPortId, 3);
}

TEST_F(QoSLists, ValidationAppliesToTheListAndCommitsToTheAdapterList) {
  Host host;
  AdapterNode *v = host.Add({1, 1, 20, 0, 1, 10});
  QoSvPortList *l = List({{1, 0, 1, 20}, {2, 0, 1, 30}});
  // These two names tie the hand-made list to the simulated adapter; the call finds the list entry
  // by the port name and then commits to the entries of the adapter list.
  memcpy(l->head->WWPN, v->WWPN, 8);
  memcpy(l->physicalWwpn, host.entry->WWPN, 8);
  int taken = 0;
  EXPECT_EQ(ValidateQoSTypeAndValue(v->WWPN, QOS_BY_PRIORITY, 2, &taken), 375);
  EXPECT_EQ(ValidateQoSTypeAndValue(v->WWPN, 3, 2, &taken), 374);
  EXPECT_EQ(ValidateQoSTypeAndValue(v->WWPN, QOS_BY_BANDWIDTH, 60, &taken), 0);
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(v->QoSVal, 60);
  EXPECT_EQ(v->QoSBandwidthType, QOS_BW_PERCENTAGE);
  EXPECT_EQ(host.entry->QoSType, QOS_BY_BANDWIDTH);
  EXPECT_EQ(Values(l), (std::vector<int16_t>{60, 30}));
  EXPECT_EQ(GetMaxQoSBandWidthValue(v->WWPN, QOS_BY_BANDWIDTH), 100);
  EXPECT_EQ(GetMaxQoSBandWidthValue(v->WWPN, QOS_BY_PRIORITY), 0);
  EXPECT_EQ(AutoAdjustAndUpdateQoS(v, QOS_BY_BANDWIDTH, -5, &taken), 17);
  EXPECT_EQ(AutoAdjustAndUpdateQoS(v, QOS_BY_BANDWIDTH, 101, &taken), 376);
  EXPECT_EQ(AutoAdjustAndUpdateQoS(nullptr, QOS_BY_BANDWIDTH, 1, &taken), -1);
}

TEST_F(QoSLists, ListsOfTwoPortsWithin100EachAreValid) {
  List({{1, 0, 1, 40}, {2, 0, 1, 40}});
  // The limit holds for each list by itself: 80 and 80 pass, although together they make 160.
  List({{1, 0, 1, 50}, {2, 0, 1, 30}});
  AdapterNode probe = {};
  EXPECT_EQ(ValidateAndAdjustQoSList(&probe, QOS_BY_BANDWIDTH, 0), 0);
  EXPECT_EQ(ValidateAndAdjustQoSList(nullptr, QOS_BY_BANDWIDTH, 0), 10);
}

TEST(QoSConversions, SpeedsAndPercentages) {
  EXPECT_FLOAT_EQ(PercentageToSpeed(50, 8), 4.25f);
  // 5 percent of 8704 Mbps is 435.2 Mbps. Below 1 Gbps the result is that figure divided by 1000,
  // 0.4352, while 50 percent above is plainly half of 8.5.
  EXPECT_FLOAT_EQ(PercentageToSpeed(5, 8), 0.4352f);
  // 7 of 14.03 Gbps is 49.9 percent, cut to 49, not rounded to 50.
  EXPECT_EQ(SpeedToPercentage(16, 7.0f), 49);
  EXPECT_FLOAT_EQ(GetQoSMaxLineRate(20), 21.04f);
  EXPECT_FLOAT_EQ(GetQoSMaxLineRate(0), 21.04f);
  EXPECT_FLOAT_EQ(GetQoSMaxLineRate(64), 57.8f);
}

// ---- preferences ----

class QoSPreferences : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qosprefs-XXXXXX";
    dir_ = mkdtemp(tmpl);
    file_ = dir_ + "/agent.properties";
    std::ofstream(file_) << "other=1\n";
    snprintf(g_AliasFileName, sizeof g_AliasFileName, "%s", file_.c_str());
  }
  void TearDown() override {
    g_AliasFileName[0] = '\0';
    unlink(file_.c_str());
    rmdir(dir_.c_str());
  }
  std::string File() const {
    std::stringstream s;
    s << std::ifstream(file_).rdbuf();
    return s.str();
  }
  std::string dir_, file_;
};

TEST_F(QoSPreferences, KeysOfAVirtualPortAndOfAPhysicalPort) {
  Host host;
  const uint8_t nn[8] = {0x20, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55};
  const uint8_t pn[8] = {0x21, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55};
  memcpy(host.entry->WWNN, nn, 8);
  memcpy(host.entry->WWPN, pn, 8);
  AdapterNode *v = host.Add({3, 0, 1, 0, 0, 10});
  const std::string key = "adapter.wwnn.20-00-00-11-22-33-44-55.wwpn.21-00-00-11-22-33-44-55.";
  EXPECT_EQ(SetQoSEnableState(v, "true", 1), 0);
  EXPECT_EQ(SetQoSLockState(host.entry, "false", 0), 0);
  // The last argument picks the key: 1 gives vp and the port's id, 0 gives vpp for the physical
  // port. Both are built on the physical port's names, and the line that was in the file before
  // has to survive.
  EXPECT_EQ(File(), "other=1\n" + key + "vp3.qos.enable=true\n" + key + "vpp.qos.lock=false\n");
  // The flag is cleared first so that the next calls show whether they raise it. Values are
  // compared without regard to case, so TRUE equals the stored true.
  g_bQoSConfigChanged = 0;
  EXPECT_EQ(SetQoSEnableState(v, "TRUE", 1), 0);
  EXPECT_EQ(g_bQoSConfigChanged, 0) << "an equal value is left";
  EXPECT_EQ(SetQoSEnableState(v, "false", 1), 0);
  EXPECT_EQ(g_bQoSConfigChanged, 1);

  char out[16] = {0};
  EXPECT_EQ(GetQoSEnableState(v, out, 1), 0);
  EXPECT_STREQ(out, "false");
  EXPECT_EQ(SetQoSLockState(v, "False", 1), 0);
  EXPECT_EQ(GetQoSLockState(v, out, 1), 0);
  AdapterNode *w = host.Add({4, 0, 1, 1, 1, 11});
  EXPECT_EQ(GetQoSLockState(w, nullptr, 1), 1) << "nothing stored: the entry's member";
  EXPECT_EQ(GetQoSLockState(nullptr, nullptr, 1), 0);
  EXPECT_EQ(SetQoSEnableState(nullptr, "true", 1), 370);
  EXPECT_EQ(SetQoSLockState(nullptr, "true", 1), 371);

  // SetvPortQoS reads and writes through the same keys.
  EXPECT_EQ(SetvPortQoS(host.physical, 0, 1, -1, 3), -1) << "not a virtual port's record";
  // The directory does not exist, so storing fails with 370, while reading falls back to the
  // enable member of the entry, 1.
  snprintf(g_AliasFileName, sizeof g_AliasFileName, "%s/missing/agent.properties", dir_.c_str());
  EXPECT_EQ(SetQoSEnableState(v, "true", 1), 370);
  EXPECT_EQ(GetQoSEnableState(w, nullptr, 1), 1);
}

TEST(QoSDataLine, ParserTable) {
  struct Case {
    const char *line;
    int result;  // -2: the position of the value text, found by its digits
    // -9 marks an output the parser has to leave unwritten. "Lun [1-2] =" shows that the range is
    // stored before the missing value is noticed.
    int16_t low, high;
    int value;
    // The type is built up while parsing: 0x20 for Lun or 0x10 for Target, plus 4 once the
    // bracketed range is read. "Lun 1-2 = 3" has no bracket and stops at 0x20; a comment line
    // gives 1.
    int16_t type;
  };
  const Case cases[] = {
      {"Lun [0-7] = 3", -2, 0, 7, 3, 0x24},
      {"Target [5] = 10", -2, 5, 5, 10, 0x14},
      {"  \tLun [ 2 - 9 ] =\t 40x", -2, 2, 9, 40, 0x24},
      {"; Lun [0-7] = 3", 0, -9, -9, -9, 1},
      {"Lun", -1, -9, -9, -9, -9},
      {"Lun [1-2] =", -1, 1, 2, -9, 0x24},
      {"[1-2] = 3", 0, -9, -9, -9, -9},
      {"Lun 1-2 = 3", -1, -9, -9, -9, 0x20},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    char line[300];
    snprintf(line, sizeof line, "%s", c.line);
    // The type is a global that keeps the result of the line before, so it is reset to see whether
    // this line sets it.
    QoSStrDataType = -9;
    int16_t low = -9, high = -9;
    uint8_t value = 0xF7;
    int r = parseQoSDataType(line, &low, &high, &value);
    // For a good line the result is an offset into the line, and atoi stops at the first character
    // that is no digit, so "40x" reads as 40.
    if (c.result == -2) {
      ASSERT_GT(r, 0);
      EXPECT_EQ(atoi(line + r), c.value);
      EXPECT_EQ(value, c.value);
    } else {
      EXPECT_EQ(r, c.result);
    }
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
    EXPECT_EQ(getQoSDataType(), c.type);
  }
  std::string longLine = "Lun [0-1] = 1" + std::string(400, ' ');
  char buf[512];
  snprintf(buf, sizeof buf, "%s", longLine.c_str());
  parseQoSDataType(buf, nullptr, nullptr, nullptr);
  // The parser shortens the caller's own buffer, which is why lines are handed over as writable
  // copies.
  EXPECT_EQ(strlen(buf), 255u);
  // The result is the number of bits for the range, not a text length: 0 to 127 is 128 = 2^7
  // values and gives 7, 0 to 255 gives 8, and a single number gives 0.
  EXPECT_EQ(getQoSDataNumSize("Lun [0-127] = 1", 0), 7);
  EXPECT_EQ(getQoSDataNumSize("Lun [0-255] = 1", 0), 8);
  EXPECT_EQ(getQoSDataNumSize("Lun [5] = 1", 0), 0);
  EXPECT_EQ(getQoSValue("x = 12"), 12);
  EXPECT_EQ(getQoSValue("x ="), -1);
  EXPECT_EQ(getQoSValue(nullptr), 0);
  EXPECT_EQ(getQoSDataCharSize("a  42b", 0), 42);
  EXPECT_EQ(getQoSDataCharSize("a", -5), -5);
  EXPECT_EQ(GetQoSIndexOf("a=b=c", '=', 2), 3);
  EXPECT_EQ(GetQoSIndexOf("abc", '=', 0), -1);
  char out[8] = "-------";
  // The quoted text is copied only when its length equals the one asked for. No terminator is
  // added, so the dashes after xyz remain.
  getQoSDataChar("n \"a\" v \"xyz\"", 3, out);
  EXPECT_STREQ(out, "xyz----");
  getQoSDataChar("n \"a\" v \"xyz\"", 2, out + 4);
  EXPECT_STREQ(out, "xyz----") << "another length copies nothing";
}

}  // namespace

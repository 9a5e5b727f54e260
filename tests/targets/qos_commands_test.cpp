// The QoS commands on the stand-in: checking virtual-port requests (speeds
// to percentages, the id limit, lock), the run over a request list with its
// reports, the virtual fabrics' priorities, and the entry texts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/AdapterList.h"
#include "core/CoreLog.h"
#include "core/PadmPreference.h"
#include "output/DisplayText.h"
#include "targets/QoSCommands.h"
#include "targets/QoSPreferences.h"
#include "targets/UserVsans.h"
#include "targets/VirtualPorts.h"
#include "tests/cli/cli_fixture.h"

namespace {

// A/0: an 8 Gb/s physical port with virtual ports of ids 1, 14 and 15.
const char kFleet[] = R"(
[adapter A]
device = 0x2261
model = HX3222
[port A/0]
speed = 8
supported_speeds = 4,8,16
[port A/1]
kind = npiv
parent = 0
speed = 8
vp_id = 1
[port A/2]
kind = npiv
parent = 0
speed = 8
vp_id = 14
[port A/3]
kind = npiv
parent = 0
speed = 8
vp_id = 15
)";

struct QoSCommands : clitest::SinkTest {
  void SetUp() override {
    SinkTest::SetUp();
    char tmpl[] = "/tmp/qoscmd-XXXXXX";
    dir = mkdtemp(tmpl);
    std::ofstream(dir + "/agent.properties") << "\n";
    // Lock and enable settings are stored in the file this global names, so it has to point into
    // the test's own directory before a setting is written. TearDown empties it again.
    snprintf(g_AliasFileName, sizeof g_AliasFileName, "%s/agent.properties", dir.c_str());
    host = new clitest::SimulatedHost("qoscmd", kFleet);
    // The fleet has one physical port, so the entries of InterfaceType 3 are its three virtual
    // ports and the remaining device is the one the commands are run on.
    for (SDMDevice *d = GetDeviceList()->head; d; d = d->next) {
      AdapterNode *e = FindAdapterInAdapterListBySDMDevice(d);
      ASSERT_NE(e, nullptr);
      if (e->InterfaceType == 3) vports.push_back(e);
      else physical = d;
    }
    ASSERT_EQ(vports.size(), 3u);
    ASSERT_NE(physical, nullptr);
  }
  void TearDown() override {
    FreeParsingvPortList();
    delete host;
    // rmdir removes only an empty directory, so the file has to go first.
    unlink((dir + "/agent.properties").c_str());
    rmdir(dir.c_str());
    g_AliasFileName[0] = '\0';
    SinkTest::TearDown();
  }
  AdapterNode *Vport(uint16_t id) const {
    for (AdapterNode *e : vports)
      if (e->vPortId == id) return e;
    return nullptr;
  }
  // In the kind, bandwidth kind, Lock and Enable members -1 means "not given"; 0 would be a
  // setting. The zero fill also leaves next null, which Queue relies on to end the list.
  static UservPortQoS Request(const uint8_t *wwpn, int16_t kind, int16_t bw, float value, uint16_t unit) {
    UservPortQoS r;
    memset(&r, 0, sizeof r);
    memcpy(r.PortName, wwpn, 8);
    r.Lock = r.Enable = -1;
    r.QoSKind = kind;
    r.BandwidthKind = bw;
    r.Value = value;
    r.SpeedUnit = unit;
    return r;
  }
  // The request is copied to the heap because the list outlives the caller's object and is freed
  // by the library. It is appended at the tail, so requests run in the order they were queued.
  void Queue(const UservPortQoS &r) {
    UservPortQoS *n = static_cast<UservPortQoS *>(CoreZMalloc(sizeof r));
    *n = r;
    UservPortQoS **tail = &g_ParsingQoSvPortList;
    while (*tail) tail = &(*tail)->next;
    *tail = n;
  }
  std::string dir;
  clitest::SimulatedHost *host = nullptr;
  SDMDevice *physical = nullptr;
  std::vector<AdapterNode *> vports;
};

TEST_F(QoSCommands, ValidationTable) {
  const uint8_t *v1 = Vport(1)->WWPN;
  const uint8_t unknown[8] = {0x21, 0, 0, 0x1d, 0x7a, 0x09, 0x09, 0x09};
  struct Case {
    const char *what;
    const uint8_t *wwpn;
    int16_t kind, bw;
    float value;
    uint16_t unit;
    int status;
    // The value the call leaves in the request: a speed is replaced by its percentage only if it
    // is in range. An 8 Gb/s port carries at most 8704 Mbps, which is 8.5 Gbps at 1024 each, so 2
    // Gbps is 23.5 percent and is cut to 23. Refused speeds keep their value and kind.
    float after;
    int16_t bwAfter;
  };
  // No port list is built, so a request that passes the checks ends in the
  // list look-up (10) with the request already converted.
  const Case cases[] = {
      {"2 Gbps on 8 Gb/s", v1, QOS_BY_BANDWIDTH, QOS_BW_SPEED, 2.0f, QOS_BW_SPEED_GBPS, 10, 23.0f, QOS_BW_PERCENTAGE},
      {"9000 Mbps", v1, QOS_BY_BANDWIDTH, QOS_BW_SPEED, 9000.0f, QOS_BW_SPEED_MBPS, 377, 9000.0f, QOS_BW_SPEED},
      {"8704 Mbps is the limit", v1, QOS_BY_BANDWIDTH, QOS_BW_SPEED, 8704.0f, QOS_BW_SPEED_MBPS, 10, 100.0f,
       QOS_BW_PERCENTAGE},
      {"speed 0.0", v1, QOS_BY_BANDWIDTH, QOS_BW_SPEED, 0.0f, QOS_BW_SPEED_GBPS, 10, 0.0f, QOS_BW_PERCENTAGE},
      {"negative speed", v1, QOS_BY_BANDWIDTH, QOS_BW_SPEED, -1.0f, QOS_BW_SPEED_GBPS, 377, -1.0f, QOS_BW_SPEED},
      {"unknown unit", v1, QOS_BY_BANDWIDTH, QOS_BW_SPEED, 1.0f, 2, 377, 1.0f, QOS_BW_SPEED},
      {"nothing to set", v1, -1, -1, 0.0f, 0, 0, 0.0f, -1},
      {"id 14 carries QoS", Vport(14)->WWPN, -1, -1, 0.0f, 0, 0, 0.0f, -1},
      {"id 15 does not", Vport(15)->WWPN, -1, -1, 0.0f, 0, 379, 0.0f, -1},
      {"physical port", sdm::Wwpn(physical), -1, -1, 0.0f, 0, 282, 0.0f, -1},
      {"unknown port", unknown, -1, -1, 0.0f, 0, 283, 0.0f, -1},
  };
  for (const Case &c : cases) {
    UservPortQoS r = Request(c.wwpn, c.kind, c.bw, c.value, c.unit);
    int changed = 0;
    EXPECT_EQ(ValidateQoSvPortUpdateOptions(physical, &r, &changed), c.status) << c.what;
    EXPECT_FLOAT_EQ(r.Value, c.after) << c.what;
    EXPECT_EQ(r.BandwidthKind, c.bwAfter) << c.what;
    // The flag follows the kind of the request, not its success: it is 1 for the speeds refused
    // with 377 as well.
    EXPECT_EQ(changed, c.kind == QOS_BY_BANDWIDTH ? 1 : 0) << c.what;
  }
  // A locked port refuses a new type and clears the request.
  ASSERT_EQ(SetQoSLockState(Vport(1), "true", 1), 0);
  // This part has to follow the loop, since the lock is now stored for vPort 1 and would refuse
  // the table's bandwidth rows too. Unlike an out-of-range speed, a request refused for a lock is
  // emptied.
  UservPortQoS r = Request(v1, QOS_BY_PRIORITY, -1, 3.0f, 0);
  EXPECT_EQ(ValidateQoSvPortUpdateOptions(physical, &r, nullptr), 291);
  EXPECT_EQ(r.QoSKind, -1);
  EXPECT_FLOAT_EQ(r.Value, 0.0f);
}

TEST_F(QoSCommands, RunReportsEachRequestAndStopsWhereTheTableSays) {
  const uint8_t unknown[8] = {0x21, 0, 0, 0x1d, 0x7a, 0x09, 0x09, 0x09};
  ASSERT_EQ(SetQoSEnableState(Vport(1), "true", 1), 0);
  UservPortQoS lock = Request(Vport(1)->WWPN, -1, -1, 0.0f, 0);
  lock.Lock = 1;
  Queue(lock);                                                   // applied
  Queue(Request(Vport(15)->WWPN, -1, -1, 0.0f, 0));              // beyond the QoS ids: goes on
  // Ids 14 and 15 end in the same message by different ways: 15 fails the check with 379, while 14
  // passes it but has nothing to apply. Neither ends the run.
  Queue(Request(Vport(14)->WWPN, -1, -1, 0.0f, 0));              // nothing set: the general failure, goes on
  Queue(Request(Vport(1)->WWPN, QOS_BY_BANDWIDTH, QOS_BW_SPEED, 9000.0f, QOS_BW_SPEED_MBPS));  // stops
  Queue(Request(unknown, -1, -1, 0.0f, 0));                      // not reached
  EXPECT_EQ(UpdateVirtualPorts(physical), 377);
  // The whole list is released, including the request after the stop that was not looked at.
  EXPECT_EQ(g_ParsingQoSvPortList, nullptr);
  const std::string w1 = hbacore::WwnText(Vport(1)->WWPN), w14 = hbacore::WwnText(Vport(14)->WWPN),
                    w15 = hbacore::WwnText(Vport(15)->WWPN);
  EXPECT_EQ(Take(), (std::vector<std::string>{
                        "Successfully updated QoS Settings for vPort WWPN: " + w1,
                        "QoS settings of vPort " + w15 + " is currently disabled!",
                        "QoS settings of vPort " + w14 + " is currently disabled!",
                        "Unable to update vPort " + w1 +
                            ".  The new QoS bandwidth speed (9000.00 Mbps) is out of range!",
                    }));
  EXPECT_EQ(UpdateVirtualPorts(nullptr), 0);
}

TEST_F(QoSCommands, FabricPrioritiesStopAtAMissingFabric) {
  FreeUservSANList();
  ASSERT_EQ(AddUserVSANParameters(3, 1, nullptr, 1), 0);
  auto queue = [](std::vector<std::pair<int, int>> wishes) {
    // Writing starts at the list head without looking for a tail, so the list must be empty.
    // UpdateVirtualFabrics leaves it so, even after an early stop.
    UserVSANEntry **tail = reinterpret_cast<UserVSANEntry **>(&g_ParsingVSANList);
    for (auto w : wishes) {
      UserVSANEntry *n = static_cast<UserVSANEntry *>(CoreZMalloc(sizeof(UservSAN)));
      n->VsanId = w.first;
      n->Qos = w.second;
      *tail = n;
      tail = &n->next;
    }
  };
  // The first wish sets fabric 3 to 6, the second names a fabric that was not added and ends the
  // run. The third is therefore not applied, and the priority stays 6 instead of becoming 1.
  queue({{3, 6}, {9, 2}, {3, 1}});
  EXPECT_EQ(UpdateVirtualFabrics(physical), 410);
  EXPECT_EQ(g_ParsingVSANList, nullptr);
  EXPECT_EQ(Take(), (std::vector<std::string>{"VF QoS Priority Settings completed with good status for VF 3",
                                              "Virtual Fabric 9 does not exist!"}));
  EXPECT_EQ(GetUserVSANList()->Qos, 6);
  queue({{3, 8}});  // a priority above 7 is refused, not reported
  EXPECT_EQ(UpdateVirtualFabrics(physical), -1);
  EXPECT_EQ(GetUserVSANList()->Qos, 6);
  bXmlOutPut = 1;
  queue({{3, 2}});
  EXPECT_EQ(UpdateVirtualFabrics(physical), 0);
  std::string doc = Document(Take());
  EXPECT_NE(doc.find("\t<VirtualFabric>\n\t<VF Id=\"3\"/>\n\t</VirtualFabric>\n"), std::string::npos) << doc;
  FreeUservSANList();
}

TEST_F(QoSCommands, EntryTexts) {
  QoSvPortEntry e;
  memset(&e, 0, sizeof e);
  e.QoSType = QOS_BY_BANDWIDTH;
  e.QoSBwType = QOS_BW_PERCENTAGE;
  e.QoSVal = 7;
  e.QoSSettingEnable = 1;
  // The bar has one 0xFE mark for every two percent, rounded up: 7 percent gives 4 marks, and 100
  // percent gives the 50 counted below.
  EXPECT_EQ(std::string(GetVirtualPortStr(&e)),
            " [BW] [Percent] [7%] [QoSSettingEnable] [Unlocked]\n    \xFE\xFE\xFE\xFE");
  e.QoSType = QOS_BY_PRIORITY;
  e.QoSVal = 5;
  // In priority mode the text has neither the lock state nor a bar.
  EXPECT_STREQ(GetVirtualPortStr(&e), " [Priority] [High] [QoSSettingEnable]");
  e.QoSType = QOS_BY_BANDWIDTH;
  e.QoSVal = 100;
  e.QoSBwType = 0;
  std::string full = GetVirtualPortStr(&e);
  EXPECT_EQ(full.substr(0, 20), " [BW] [Unspecified] ");
  EXPECT_EQ(std::count(full.begin(), full.end(), '\xFE'), 50);
  EXPECT_STREQ(GetVirtualPortStr(nullptr), " ");
  EXPECT_STREQ(PrintLock(nullptr), "[Unknown]");
  EXPECT_STREQ(PrintEnable(&e), "[QoSSettingEnable]");
  e.QoSSettingEnable = 0;
  EXPECT_STREQ(PrintEnable(&e), "[Diabled]");
  // The limits are the line rates 8.5 and 14.03 Gbps times 1024: 8.5 * 1024 = 8704 and 14.03 *
  // 1024 = 14366.72.
  EXPECT_FLOAT_EQ(GetQoSMaxBandwidthMbps(8), 8704.0f);
  EXPECT_FLOAT_EQ(GetQoSMaxBandwidthMbps(16), 14366.72f);
}

}  // namespace

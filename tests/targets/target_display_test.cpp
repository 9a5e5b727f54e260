// The engine's target and LUN blocks through a test sink, as whole texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "output/XmlFrame.h"
#include "targets/LunDisplay.h"
#include "targets/TargetDisplay.h"
#include "targets/XmlTargetInfo.h"
#include "tests/cli/cli_fixture.h"

namespace {

using clitest::SimulatedHost;
using clitest::SinkTest;

// A/0: a driver without congestion, throttling or remote-port reports.
// B/0: a driver that reports them all.
const char kFleet[] = R"(
[adapter A]
device = 0x2261
driver_version = 10.02.00.1-k
[port A/0]
[target A/0/0]
vendor = ZSIM
product = ARRAY
revision = 0101
serial = SN-1
link_speed = 16
lun_count = 1
[adapter B]
device = 0x2261
driver_version = 10.02.00.1-k
driver_attributes = 0xC4000000
ext_attributes = 0x5
[port B/0]
[target B/0/0]
)";

const char kHead[] =
    "Product Vendor                 : ZSIM    \n"
    "Product ID                     : ARRAY           \n"
    "Product Revision               : 0101\n";
const char kNames[] =
    "Node Name                      : 50:0a:1d:00:01:00:80:00\n"
    "Port Name                      : 50:0a:1d:00:01:00:00:00\n";
const char kNoRemote[] =
    "Remote Type                    : Unknown\n"
    "Session State                  : N/A\n"
    "Secure Mode                    : Disabled\n";
const char kDashes[] = "------------------------------------------------------------\n";

struct TargetDisplayTest : SinkTest {
  static void SetUpTestSuite() { host = new SimulatedHost("display", kFleet); }
  static void TearDownTestSuite() { delete host; }
  static SimulatedHost *host;
  static SDMDevice *Port(uint8_t adapter) {
    for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next)
      if (sdm::Wwpn(d)[5] == adapter) return d;
    return nullptr;
  }
  static std::string Text() { return Document(Take()); }
};
SimulatedHost *TargetDisplayTest::host = nullptr;

TEST_F(TargetDisplayTest, TargetBlocks) {
  SDMDevice *a = Port(1), *b = Port(2);
  ASSERT_TRUE(a && b);
  SDMTarget *t = SimulatedHost::Target(a, 0), *bt = SimulatedHost::Target(b, 0);
  t->TargetType = 0;  // a disk
  const std::string identity = std::string(kHead) +
                               "Storage NQN                    : N/A\n"
                               "Storage Controller ID          : 0x0000\n"
                               "Serial Number                  : SN-1\n" +
                               kNames;
  const std::string quiet = std::string(kNoRemote) +
                            "Congestion Current State       : Unknown\n"
                            "I/O Throttling                 : None\n"
                            "Virtual Lane                   : N/A\n";

  PrintSingleTargetInformation(a, t, 0);
  EXPECT_EQ(Text(), identity + "Intelligent Interleave Factor  : 16 Gbps\n" + quiet +
                        "Status                         : Online\n" + kDashes);

  // Path and target id out of range show 0.
  sdm::Set16(t->DiscTargetProperty, 20, 300);
  sdm::Set16(t->DiscTargetProperty, 22, 255);
  PrintSingleTargetInformation(a, t, 1);
  EXPECT_EQ(Text(), std::string("Path                           : 0\n"
                                "Target                         : 0\n"
                                "Device ID                      : 0x00\n") +
                        identity +
                        "Port ID                        : 02:01:00\n"
                        "Product Type                   : FCP Disk \n"
                        "LUN Count(s)                   : 1\n" +
                        quiet + "Status                         : Online\n" + kDashes);

  // Discovered but not ready: offline; the multipath byte's bit 6 makes it
  // unconfigured.
  t->TargetFlags &= ~kSdmTgtReady;
  t->TargetMultipathControl = 0x40;
  PrintSingleTargetInformation(a, t, 0);
  EXPECT_EQ(Text(), std::string(kHead) + kNames + "Intelligent Interleave Factor  : N/A\n" + kNoRemote +
                        "Congestion Current State       : Unknown\n"
                        "I/O Throttling                 : None\n"
                        "Virtual Lane                   : N/A\n"
                        "Status                         : Unconfigured\n" +
                        kDashes);
  t->TargetFlags |= kSdmTgtReady;
  t->TargetMultipathControl = 0;

  // A driver with congestion reports: the events and the throttling state.
  bt->DiscTargetProperty[48] = 1;
  bt->DiscTargetProperty[49] = 1;
  bt->DiscTargetProperty[51] = 2;
  bt->DiscTargetProperty[52] = 7;
  PrintSingleTargetInformation(b, bt, 0);
  std::string text = Text();
  EXPECT_NE(text.find("Congestion Current State       : Unknown\n"   // no fabric support
                      "Link Integrity Events          : Yes\n"
                      "Seconds Since Last Event       : 7\n"
                      "I/O Throttling                 : Active\n"),
            std::string::npos)
      << text;
}

TEST_F(TargetDisplayTest, SlowDeviceListRefusesBeforeListing) {
  SDMDevice *a = Port(1);
  EXPECT_EQ(ListAdapterSanCongMgmtSlowDevices(nullptr, 1), 8);
  EXPECT_EQ(ListAdapterSanCongMgmtSlowDevices(a, 1), 261) << "a fabric without congestion management";
  EXPECT_EQ(Text(), "No compatible HBA(s) found in current system !\n"
                    "Congestion Management not available on connected fabric\n");
  EXPECT_EQ(PrintTargetInformation(nullptr, 0), 8);
  EXPECT_EQ(SANCongestionTargetInfo(a, nullptr), 0);
}

SDMLun Lun(uint64_t mb, uint8_t type) {
  SDMLun l;
  memset(&l, 0, sizeof l);
  l.InquiryData[0] = type;
  memcpy(l.InquiryData + 8, "ZSIM    DISK            0001", 28);
  l.BlockLength = 512;
  l.LastLBA = mb * 2048;
  l.LunID = 40000;
  return l;
}

TEST_F(TargetDisplayTest, LunSizesAndBlock) {
  struct Case {
    uint64_t mb;
    uint8_t type;
    uint32_t blockLength;
    const char *size;
  } cases[] = {
      {999, 0, 512, "999.00 MB"}, {1000, 0, 512, "0.98 GB"}, {2048, 0, 512, "2.00 GB"},
      {999, 12, 512, ""},         {999, 0, 0, ""},           {0, 0, 512, ""},
  };
  for (const Case &c : cases) {
    SDMLun l = Lun(c.mb, c.type);
    l.BlockLength = c.blockLength;
    EXPECT_EQ(hbacore::LunSizeText(&l), c.size) << c.mb << " MB, type " << int(c.type);
  }
  SDMLun l = Lun(999, 0);
  l.WWULNLength = 40;  // more than the record holds: its 32 bytes
  memset(l.WWULN, 0xAB, sizeof l.WWULN);
  EXPECT_EQ(hbacore::LunWwulnText(&l), hbacore::NameText(l.WWULN, 32));
  l.WWULNLength = 0;
  strcpy(l.OSDeviceName, "vmhba1:C0:T0:L1");
  DisplayLunInfo(&l, 1);
  EXPECT_EQ(Text(),
            "Product Vendor                 : ZSIM    \n"
            "Product ID                     : DISK            \n"
            "Product Revision               : 0001\n"
            "LUN ID                         : 40000\n"
            "WWULN                          : N/A\n"
            "OS LUN Name                    : vmhba1:C0:T0:L1\n");
  l = Lun(0, 12);
  DisplayLunInfo(&l, 0);
  EXPECT_NE(Text().find("Size                           : Unknown\n"
                        "Type                           : SCC-2 Storage array controller device (e.g. RAID)\n"),
            std::string::npos);
  EXPECT_STREQ(getLUNTypeString(0x7F & 0x1F), "Unknown");
  EXPECT_EQ(getPerQualType(0x7F), 3);
}

TEST_F(TargetDisplayTest, LunSelectors) {
  SDMDevice *a = Port(1);
  SDMTarget *t = SimulatedHost::Target(a, 0);
  EXPECT_EQ(DisplaySingleHBASingleTargetSingleLunsByDevNumAndTargetWWPN(a->Instance, sdm::PortWwn(t), 0), 0);
  EXPECT_NE(Text().find("LUN ID                         : 0\n"), std::string::npos);
  EXPECT_EQ(DisplaySingleHBASingleTargetSingleLunsByDevNumAndTargetWWPN(a->Instance, sdm::PortWwn(t), 5), 118);
  EXPECT_EQ(Text(), "Unable to find the specified LUN (ID=5)!\n");
  const uint8_t id[3] = {9, 9, 9};
  EXPECT_EQ(DisplaySingleHBASingleTargetAllLunsByDevNumAndTargetPortID(a->Instance, id), 119);
  EXPECT_EQ(Text(), "Specified device not found (09:09:09)!\n");
  EXPECT_EQ(DisplaySingleHBAAllLunsByDevNum(77), 8);
  EXPECT_EQ(Text(), "Unable to locate the specified HBA (Instance 77)!\n");
  EXPECT_EQ(RetrieveFirstLUNOfTarget(t), 0);
  EXPECT_EQ(RetrieveFirstLUNOfTarget(nullptr), 119);
}

TEST_F(TargetDisplayTest, XmlTargetElement) {
  SDMDevice *a = Port(1);
  SDMTarget *t = SimulatedHost::Target(a, 0);
  memcpy(t->InquiryData + 8, "Z&S<IM> ", 8);
  bXmlOutPut = 1;
  EXPECT_EQ(PrintATarget(a, t, 0), 0);
  bXmlOutPut = 0;
  memcpy(t->InquiryData + 8, "ZSIM    ", 8);
  EXPECT_EQ(Text(),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
            "<Zendar>\n"
            "    <AppName>Vistamon FCAPI</AppName>\n"
            "    <AppVersion>v3.0.0 Build 3 </AppVersion>\n"
            "\t<HBA>\n"
            "\t<HBA Instance=\"" + std::to_string(a->Instance) + "\" HBAModel=\"" + hbacore::StoredModel(a) +
            "\" HBAPort=\"1\" WWNN=\"20:00:00:1d:7a:01:00:00\" WWPN=\"21:00:00:1d:7a:01:00:00\" />\n"
            "\t<Target>\n"
            "\t\t<WWNN>50:0a:1d:00:01:00:80:00</WWNN>\n"
            "\t\t<WWPN>50:0a:1d:00:01:00:00:00</WWPN>\n"
            "\t\t<Info Vendor=\"Z&amp;S&lt;IM&gt; \"\n"
            "\t\tProductID=\"ARRAY           \"\n"
            "\t\tRevision=\"0101\"\n"
            "\t\tStorageNQN=\"N/A\"\n"
            "\t\tStorageCtlrId=\"0x0000\"\n"
            "\t\tSerialNumber=\"SN-1\"\n"
            "\t\tIntelligentInterleaveFactor=\"16\"\n"
            "\t\tDeviceStatus=\"Online\" />\n"
            "\t</Target>\n"
            "\t</HBA>\n"
            "</Zendar>\n");
}

}  // namespace

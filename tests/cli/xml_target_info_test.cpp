// The engine's XML Info elements of targets and the LUN elements behind
// them, in both formats, exact and well-formed, on a small simulated host.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "targets/XmlTargetInfo.h"
#include "tests/cli/cli_fixture.h"
#include "zduapi/src/zduapi.h"

namespace {

using Lines = std::vector<std::string>;

// Port A/0: a SCSI target of driver id 26 with three LUNs, an NVMe target
// of driver id 255 with one namespace.
const char kHost[] = R"(
[adapter A]
[port A/0]
[target A/0/0]
wwpn = 50:00:00:00:00:00:00:01
target_id = 26
vendor = V&ND
product = Disk<1>
revision = R1
serial = SN"42
[lun A/0/0/0]
blocks = 2045953
wwuln = 60:0a:09
[lun A/0/0/1]
blocks = 3145729
[lun A/0/0/2]
[target A/0/1]
wwpn = 50:00:00:00:00:00:00:02
type = nvme
target_id = 255
serial = NV-SERIAL-0000000001
[lun A/0/1/1]
)";

// Besides carrying the name, the type makes SmallHostSuite<Tag> a class of its own, so its static
// members are separate from those of the congestion suite further down.
struct Tag {
  static constexpr const char *kName = "xml-target-info";
};

// One simulated host serves all tests here, so a change a test makes to a target or LUN record is
// still there for the next one. Each test has to leave the records as kHost describes them;
// TearDown helps only with the ready flag.
class XmlTargetInfo : public clitest::SmallHostSuite<Tag> {
 public:
  // googletest calls this once before the first test of the suite. The host is stored through the
  // reference that host() returns, and port() and target() work on the records it sets up.
  static void SetUpTestSuite() { host() = new clitest::SimulatedHost(Tag::kName, kHost); }

 protected:
  static SDMDevice *port() { return clitest::SimulatedHost::Port(0); }
  static SDMTarget *target(size_t i) { return clitest::SimulatedHost::Target(port(), i); }
  // Sets the ready flag again on each target of the port, so a test may take a target offline and
  // simply end. Inquiry bytes, the multipath control byte and WWULN lengths are not covered; a
  // test that changes those restores them itself.
  void TearDown() override {
    for (SDMTarget *t = port()->TargetList.head; t; t = t->next) t->TargetFlags |= kSdmTgtReady;
    clitest::SmallHostSuite<Tag>::TearDown();
  }
  // The element lines of one target, and the whole one-target document
  // checked by xmllint.
  static Lines element(SDMTarget *t, bool format2, int detail) {
    // The format switch is a global that stays set after the return. Each caller in this suite
    // passes its format, so no case depends on what an earlier one left.
    bXmlOutPut2 = format2;
    XML_EmitSingleTargetInfo(port(), t, 1, 1, 1, detail);
    Lines all = Take();
    EXPECT_TRUE(hbatest::xmlWellFormed(Document(all))) << Document(all);
    Lines info;
    // True from the line with "<Info " through the line with "/>". The opening is tested before
    // the line is stored and the closing after it, so both end lines are kept and an element on a
    // single line would be too.
    bool in = false;
    for (const std::string &l : all) {
      if (l.find("<Info ") != std::string::npos) in = true;
      if (in) info.push_back(l);
      if (in && l.find("/>") != std::string::npos) in = false;
    }
    return info;
  }
};

// SCSI target 26 in every form; NVMe target 255 (written as 0) in detail.
TEST_F(XmlTargetInfo, InfoElementPerFormDetailAndState) {
  // One row is a target index, an output format, a detail level, the ready state and the exact
  // lines expected. The target index follows the order of the sections in kHost: 0 is the SCSI
  // target, 1 the NVMe one.
  struct Case {
    size_t target;
    bool format2;
    int detail;
    bool online;
    Lines info;
  };
  // Lines are compared as whole strings, so the differences between forms are deliberate. Id 26 is
  // "1a" in format 1 with detail while online, but "26" offline and in format 2. The controller id
  // is StorageCtlrId="0x0001" in format 1 and StorageCtrlId="0x1" in format 2. Padding counts
  // characters before escaping: "V&ND" gets four blanks to fill 8, "Disk<1>" nine to fill 16,
  // however long the entities are. An online NVMe target in format 2 has NamespaceCount after
  // Type, an offline one LunCount before it.
  const Case kCases[] = {
    {0, false, 0, true,
     {"\t\t<Info Vendor=\"V&amp;ND    \"",
      "\t\tProductID=\"Disk&lt;1&gt;         \"",
      "\t\tRevision=\"R1  \"",
      "\t\tStorageNQN=\"N/A\"",
      "\t\tStorageCtlrId=\"0x0000\"",
      "\t\tSerialNumber=\"SN&quot;42\"",
      "\t\tIntelligentInterleaveFactor=\"16\"",
      "\t\tDeviceStatus=\"Online\" />"}},
    {0, false, 0, false,
     {"\t\t<Info Vendor=\"V&amp;ND    \"",
      "\t\tProductID=\"Disk&lt;1&gt;         \"",
      "\t\tRevision=\"R1  \"",
      "\t\tMaxTargetLinkSpeed=\"N/A\"",
      "\t\tDeviceStatus=\"Offline\" />"}},
    {0, false, 1, true,
     {"\t\t<Info Path=\"0\"",
      "\t\tID=\"1a\"",
      "\t\tVendor=\"V&amp;ND    \"",
      "\t\tProductID=\"Disk&lt;1&gt;         \"",
      "\t\tRevision=\"R1  \"",
      "\t\tStorageNQN=\"N/A\"",
      "\t\tStorageCtlrId=\"0x0000\"",
      "\t\tSerialNumber=\"SN&quot;42\"",
      "\t\tDeviceID=\"0x00\"",
      "\t\tPortID=\"02:01:00\"",
      "\t\tLunCount=\"3\"",
      "\t\tType=\"FCP Disk \"",
      "\t\tDeviceStatus=\"Online\" />"}},
    {0, false, 1, false,
     {"\t\t<Info Path=\"0x0\"",
      "\t\tID=\"26\"",
      "\t\tVendor=\"V&amp;ND    \"",
      "\t\tProductID=\"Disk&lt;1&gt;         \"",
      "\t\tRevision=\"R1  \"",
      "\t\tDeviceID=\"0x00\"",
      "\t\tPortID=\"02:01:00\"",
      "\t\tLunCount=\"3\"",
      "\t\tType=\"FCP Disk \"",
      "\t\tDeviceStatus=\"Offline\" />"}},
    {0, true, 0, true,
     {"\t\t<Info Vendor=\"V&amp;ND    \"",
      "\t\tProductID=\"Disk&lt;1&gt;         \"",
      "\t\tRevision=\"R1  \"",
      "\t\tStorageNQN=\"N/A\"",
      "\t\tStorageCtrlId=\"0x0\"",
      "\t\tSerialNumber=\"SN&quot;42\"",
      "\t\tIntelligentInterleaveFactor=\"16\"",
      "\t\tRemoteType=\"Unknown\"",
      "\t\tSessionState=\"N/A\"",
      "\t\tSecureMode=\"Disabled\"",
      "\t\tCurrentState=\"Unknown\"",
      "\t\tIOThrottling=\"None\"",
      "\t\tVirtualLane=\"N/A\"",
      "\t\tDeviceStatus=\"Online\" />"}},
    {0, true, 0, false,
     {"\t\t<Info Vendor=\"V&amp;ND    \"",
      "\t\tProductID=\"Disk&lt;1&gt;         \"",
      "\t\tRevision=\"R1  \"",
      "\t\tMaxTargetLinkSpeed=\"N/A\"",
      "\t\tCongestionCurrentState=\"Unknown\"",
      "\t\tIOThrottling=\"None\"",
      "\t\tVirtualLane=\"N/A\"",
      "\t\tDeviceStatus=\"Offline\" />"}},
    {0, true, 1, true,
     {"\t\t<Info Path=\"0\"",
      "\t\tID=\"26\"",
      "\t\tVendor=\"V&amp;ND    \"",
      "\t\tProductID=\"Disk&lt;1&gt;         \"",
      "\t\tRevision=\"R1  \"",
      "\t\tStorageNQN=\"N/A\"",
      "\t\tStorageCtrlId=\"0x0\"",
      "\t\tSerialNumber=\"SN&quot;42\"",
      "\t\tDeviceID=\"0x00\"",
      "\t\tPortID=\"02:01:00\"",
      "\t\tType=\"FCP Disk \"",
      "\t\tLunCount=\"3\"",
      "\t\tRemoteType=\"Unknown\"",
      "\t\tSessionState=\"N/A\"",
      "\t\tSecureMode=\"Disabled\"",
      "\t\tCurrentState=\"Unknown\"",
      "\t\tIOThrottling=\"None\"",
      "\t\tVirtualLane=\"N/A\"",
      "\t\tDeviceStatus=\"Online\" />"}},
    {0, true, 1, false,
     {"\t\t<Info Path=\"0x0\"",
      "\t\tID=\"26\"",
      "\t\tVendor=\"V&amp;ND    \"",
      "\t\tProductID=\"Disk&lt;1&gt;         \"",
      "\t\tRevision=\"R1  \"",
      "\t\tDeviceID=\"0x00\"",
      "\t\tPortID=\"02:01:00\"",
      "\t\tLunCount=\"3\"",
      "\t\tType=\"FCP Disk \"",
      "\t\tRemoteType=\"Unknown\"",
      "\t\tSessionState=\"Auth unknown\"",
      "\t\tSecureMode=\"Disabled\"",
      "\t\tCongestionCurrentState=\"Unknown\"",
      "\t\tIOThrottling=\"None\"",
      "\t\tVirtualLane=\"N/A\"",
      "\t\tDeviceStatus=\"Offline\" />"}},
    {1, false, 1, true,
     {"\t\t<Info Path=\"0\"",
      "\t\tID=\"0\"",
      "\t\tVendor=\"ZSIM    \"",
      "\t\tProductID=\"NVME            \"",
      "\t\tRevision=\"0001    \"",
      "\t\tStorageNQN=\"nqn.2014-08.com.zendar:subsystem.5000000000000002\"",
      "\t\tStorageCtlrId=\"0x0001\"",
      "\t\tSerialNumber=\"NV-SERIAL-0000000001\"",
      "\t\tDeviceID=\"0x01\"",
      "\t\tPortID=\"02:01:01\"",
      "\t\tLunCount=\"1\"",
      "\t\tType=\"NVMe Disk \"",
      "\t\tDeviceStatus=\"Online\" />"}},
    {1, false, 1, false,
     {"\t\t<Info Path=\"0x0\"",
      "\t\tID=\"0\"",
      "\t\tVendor=\"ZSIM    \"",
      "\t\tProductID=\"NVME            \"",
      "\t\tRevision=\"0001    \"",
      "\t\tDeviceID=\"0x01\"",
      "\t\tPortID=\"02:01:01\"",
      "\t\tLunCount=\"1\"",
      "\t\tType=\"NVMe Disk \"",
      "\t\tDeviceStatus=\"Offline\" />"}},
    {1, true, 1, true,
     {"\t\t<Info Path=\"0\"",
      "\t\tID=\"0\"",
      "\t\tVendor=\"ZSIM    \"",
      "\t\tProductID=\"NVME            \"",
      "\t\tRevision=\"0001    \"",
      "\t\tStorageNQN=\"nqn.2014-08.com.zendar:subsystem.5000000000000002\"",
      "\t\tStorageCtrlId=\"0x1\"",
      "\t\tSerialNumber=\"NV-SERIAL-0000000001\"",
      "\t\tDeviceID=\"0x01\"",
      "\t\tPortID=\"02:01:01\"",
      "\t\tType=\"NVMe Disk \"",
      "\t\tNamespaceCount=\"1\"",
      "\t\tRemoteType=\"Unknown\"",
      "\t\tSessionState=\"N/A\"",
      "\t\tSecureMode=\"Disabled\"",
      "\t\tCurrentState=\"Unknown\"",
      "\t\tIOThrottling=\"None\"",
      "\t\tVirtualLane=\"N/A\"",
      "\t\tDeviceStatus=\"Online\" />"}},
    {1, true, 1, false,
     {"\t\t<Info Path=\"0x0\"",
      "\t\tID=\"0\"",
      "\t\tVendor=\"ZSIM    \"",
      "\t\tProductID=\"NVME            \"",
      "\t\tRevision=\"0001    \"",
      "\t\tDeviceID=\"0x01\"",
      "\t\tPortID=\"02:01:01\"",
      "\t\tLunCount=\"1\"",
      "\t\tType=\"NVMe Disk \"",
      "\t\tRemoteType=\"Unknown\"",
      "\t\tSessionState=\"Auth unknown\"",
      "\t\tSecureMode=\"Disabled\"",
      "\t\tCongestionCurrentState=\"Unknown\"",
      "\t\tIOThrottling=\"None\"",
      "\t\tVirtualLane=\"N/A\"",
      "\t\tDeviceStatus=\"Offline\" />"}},

  };
  for (const Case &c : kCases) {
    // All rows run in one test, so a failure is reported with the row's values; without them the
    // message would not tell which row broke.
    SCOPED_TRACE(testing::Message() << "target " << c.target << " format2 " << c.format2 << " detail " << c.detail
                                    << " online " << c.online);
    // Clearing the ready flag is all it takes to get the offline form, which leaves out the NQN,
    // controller id and serial number and ends with "Offline".
    if (!c.online) target(c.target)->TargetFlags &= ~kSdmTgtReady;
    EXPECT_EQ(element(target(c.target), c.format2, c.detail), c.info);
    // Set again at once because later rows use the same record and TearDown runs only after the
    // last row. EXPECT_EQ does not leave the loop on a mismatch, so this line is reached either
    // way.
    target(c.target)->TargetFlags |= kSdmTgtReady;
  }
}

// A target that is not ready is "Offline" by default; with 0x40 in its multipath control byte it
// is "Unconfigured". The second half checks that a null device or target is refused without a line
// of output.
TEST_F(XmlTargetInfo, UnconfiguredTargetAndMissingRecords) {
  target(0)->TargetFlags &= ~kSdmTgtReady;
  target(0)->TargetMultipathControl = 0x40;
  for (int f2 = 0; f2 < 2; ++f2) {
    Lines info = element(target(0), f2, 0);
    EXPECT_EQ(info.back(), "\t\tDeviceStatus=\"Unconfigured\" />");
  }
  // TearDown does not reset this byte. Left at 0x40, it would turn the "Offline" status expected
  // by other tests into "Unconfigured".
  target(0)->TargetMultipathControl = 0;
  // A null device gives result 8. The two print functions below are called directly, past the
  // checks of XML_EmitSingleTargetInfo, so each has to cope with a null record by itself.
  EXPECT_EQ(XML_EmitSingleTargetInfo(nullptr, target(0), 1, 1, 1, 1), 8);
  XML_EmitPrintSingleTargetInfo(nullptr, target(0), 1);
  XML_2_EmitPrintSingleTargetInfo(port(), nullptr, 1);
  // Take hands over what was written since the last Take, and element() has already collected its
  // own output, so this one check covers all three calls above.
  EXPECT_TRUE(Take().empty());
}

// XML 1.0 forbids most control characters even as character references, so escaping cannot save
// them. Each such byte is written as "?", which keeps the field width and lets xmllint accept the
// document.
TEST_F(XmlTargetInfo, InquiryBytesXmlCannotCarry) {
  uint8_t *vendor = target(0)->InquiryData + 8;
  vendor[2] = 0x01;
  vendor[3] = 0x1f;
  for (int f2 = 0; f2 < 2; ++f2) EXPECT_EQ(element(target(0), f2, 0)[0], "\t\t<Info Vendor=\"V&amp;??    \"");
  // The two bytes go back by hand, since the other tests expect the vendor "V&ND" from this same
  // record.
  vendor[2] = 'N';
  vendor[3] = 'D';
}

// Skeleton of a document: frames, LUN and Info elements, status block.
Lines skeleton(const Lines &doc) {
  // Each known line becomes one short word and any other line is dropped, so tests can compare the
  // nesting and order of a document without its attributes.
  Lines out;
  for (const std::string &l : doc) {
    // Strips the indentation. A line of blanks alone, or an empty one, is taken from position 0,
    // because substr with npos as its start would throw.
    std::string t = l.substr(l.find_first_not_of(" \t") == std::string::npos ? 0 : l.find_first_not_of(" \t"));
    unsigned id = 0;
    // rfind with position 0 is a prefix test. "<HBA>" includes the closing bracket, so an HBA line
    // that carries attributes does not count as a frame. The sscanf branches match only when a
    // decimal number was read: <LUN ID="2" gives "lun 2".
    if (t.rfind("<?xml", 0) == 0) out.push_back("main");
    else if (t.rfind("<HBA>", 0) == 0) out.push_back("hba");
    else if (t.rfind("</HBA>", 0) == 0) out.push_back("/hba");
    else if (t.rfind("<Target>", 0) == 0) out.push_back("tgt");
    else if (t.rfind("</Target>", 0) == 0) out.push_back("/tgt");
    else if (t.rfind("<Info ", 0) == 0) out.push_back("info");
    else if (sscanf(t.c_str(), "<LUN ID=\"%u\"", &id) == 1) out.push_back("lun " + std::to_string(id));
    else if (sscanf(t.c_str(), "<Namespace ID=\"%u\"", &id) == 1) out.push_back("ns " + std::to_string(id));
    else if (sscanf(t.c_str(), "<Status> %u", &id) == 1) out.push_back("status " + std::to_string(id));
    else if (t.rfind("</Zendar>", 0) == 0) out.push_back("end");
  }
  return out;
}

// The two flags after the null argument decide the frame. With 0, 0 only the port line and the
// Info elements appear; with 1, 1 the XML header and the HBA frame are added.
TEST_F(XmlTargetInfo, TargetsOfAPort) {
  for (int f2 = 0; f2 < 2; ++f2) {
    bXmlOutPut2 = f2;
    // The port's HBA line comes first even without the HBA element.
    EXPECT_EQ(XML_EmitTargetInfo(port(), nullptr, 0, 0, nullptr, 1), 0);
    Lines got = Take();
    ASSERT_FALSE(got.empty());
    // The port line matches no prefix in skeleton(), so it is checked by its WWPN here and is
    // absent from the shape compared next.
    EXPECT_NE(got[0].find("WWPN=\"21:00:00:1d:7a:01:00:00\""), std::string::npos) << got[0];
    EXPECT_EQ(skeleton(got), (Lines{"info", "info"}));
    EXPECT_EQ(XML_EmitTargetInfo(port(), nullptr, 1, 1, nullptr, 0), 0);
    // On success the document stays open: no status block and no end tag follow "/hba". That is
    // why xmllint is asked only about the error document below, which is complete.
    EXPECT_EQ(skeleton(Take()), (Lines{"main", "hba", "info", "info", "/hba"}));
    EXPECT_EQ(XML_EmitTargetInfo(nullptr, nullptr, 1, 1, nullptr, 0), 8);
    got = Take();
    EXPECT_EQ(skeleton(got), (Lines{"main", "status 1", "end"}));
    EXPECT_TRUE(hbatest::xmlWellFormed(Document(got))) << Document(got);
  }
}

// Unlike XML_EmitTargetInfo, this call gives each target a frame of its own and finishes the
// document with a status block, so each result here can go through xmllint.
TEST_F(XmlTargetInfo, DiscoveredTargetsOfAPort) {
  for (int f2 = 0; f2 < 2; ++f2) {
    bXmlOutPut2 = f2;
    EXPECT_EQ(XML_EmitDeviceTargetInfo(port(), nullptr, 1, 1, 1, 1, 1), 0);
    Lines got = Take();
    EXPECT_EQ(skeleton(got), (Lines{"main", "hba", "tgt", "info", "/tgt", "tgt", "info", "/tgt", "/hba", "status 0",
                                    "end"}));
    EXPECT_TRUE(hbatest::xmlWellFormed(Document(got))) << Document(got);
    EXPECT_EQ(XML_EmitDeviceTargetInfo(nullptr, nullptr, 1, 1, 1, 1, 1), 8);
    got = Take();
    // With a null device the HBA frame is still opened and closed, though empty;
    // XML_EmitTargetInfo goes straight to the status block in that case. The result is 8 while the
    // status block says 1.
    EXPECT_EQ(skeleton(got), (Lines{"main", "hba", "/hba", "status 1", "end"}));
    EXPECT_TRUE(hbatest::xmlWellFormed(Document(got))) << Document(got);
    // Chip family 25 lists its targets only with the any-family flag.
    ASSERT_EQ(CoreGetVCXType(port()), 25);
    // The last argument is the any-family flag, now 0. The refusal is result 121, with status 1
    // and a message inside a document that is still complete.
    EXPECT_EQ(XML_EmitDeviceTargetInfo(port(), nullptr, 1, 1, 1, 1, 0), 121);
    got = Take();
    EXPECT_EQ(skeleton(got), (Lines{"main", "hba", "/hba", "status 1", "end"}));
    EXPECT_NE(Document(got).find("Option is not supported with current HBA 0 ("), std::string::npos) << Document(got);
    EXPECT_TRUE(hbatest::xmlWellFormed(Document(got))) << Document(got);
  }
}

TEST_F(XmlTargetInfo, LunAndNamespaceElements) {
  // The third LUN has neither wwuln nor blocks in kHost. The simulator makes up an identifier for
  // a LUN without one, as LUN 1 shows, so the length has to be zeroed to reach the "Unknown" text.
  SDMLun *noId = target(0)->LunList.head->next->next;
  const uint8_t length = noId->WWULNLength;
  noId->WWULNLength = 0;
  for (int f2 = 0; f2 < 2; ++f2) {
    bXmlOutPut2 = f2;
    // A null target and LUN select the whole port, so the three LUNs and the namespace come out of
    // one call.
    XML_EmitLunInfo(port(), nullptr, nullptr, 1, 1, 1);
    Lines got = Take();
    EXPECT_TRUE(hbatest::xmlWellFormed(Document(got))) << Document(got);
    Lines luns;
    // Keeps the opening line of each LUN or Namespace element and its WWULN, Revision and Size
    // attributes. Everything else in the document is left to the well-formedness check.
    for (const std::string &l : got)
      if (l.rfind("\t<L", 0) == 0 || l.rfind("\t<N", 0) == 0 || l.find("WWULN") != std::string::npos || l.find("Size") != std::string::npos ||
          l.find("Revision") != std::string::npos)
        luns.push_back(l);
    // Sizes follow from 512-byte blocks: 2045953 blocks are 999.0005 MB, written "999.00 MB", and
    // 3145729 are just over 1.5 GB, written "1.50 GB". LUN 2 has no size, and its "Unknown" comes
    // with a blank after the equals sign. Both formats must give the same lines.
    EXPECT_EQ(luns, (Lines{"\t<LUN ID=\"0\"", "\t\tWWULN=\"60:0a:09\"", "\t\tRevision=\"R1  \"",
                           "\t\tSize=\"999.00 MB\"", "\t<LUN ID=\"1\"", "\t\tWWULN=\"60:0a:1d:70:01:00:00:00:00:00:00:00:00:00:00:01\"", "\t\tRevision=\"R1  \"",
                           "\t\tSize=\"1.50 GB\"", "\t<LUN ID=\"2\"", "\t\tWWULN=\"Unknown\"",
                           "\t\tRevision=\"R1  \"", "\t\tSize= \"Unknown\"", "\t<Namespace ID=\"1\"", 
                           "\t\tWWULN=\"60:0a:1d:70:01:00:01:00:00:00:00:00:00:00:00:01\"",
                           "\t\tRevision=\"0001    \"", "\t\tSize=\"1.00 GB\""}));
  }
  // The length saved above goes back because the record outlives this test.
  noId->WWULNLength = length;
}

// Which records name a walk, and what each walk writes.
TEST_F(XmlTargetInfo, LunWalksByRecordsGiven) {
  SDMTarget *t = target(0);
  // The head of the list is LUN 0, so rows that pass it expect "lun 0" alone wherever the LUN is
  // honoured.
  SDMLun *l = t->LunList.head;
  struct Case {
    SDMDevice *device;
    SDMTarget *target;
    SDMLun *lun;
    int result;
    Lines shape;
  };
  // The walk over one port: both target frames inside one HBA frame. It is kept without header and
  // status so that the full document can be built around it.
  const Lines allPort = {"hba", "tgt", "lun 0", "lun 1", "lun 2", "/tgt", "tgt", "ns 1", "/tgt", "/hba"};
  Lines everything = {"main"};
  everything.insert(everything.end(), allPort.begin(), allPort.end());
  everything.insert(everything.end(), {"status 0", "end"});
  // A LUN or a target alone, without the device, gives result 1 and no output. No records at all
  // means every port, which on this host is the same as port A/0. A device with a LUN but no
  // target ignores the LUN and walks the port. Device and target list the target without an HBA
  // frame, and a target with its LUN gets by without the device.
  const Case kCases[] = {
      {nullptr, nullptr, l, 1, {}},
      {nullptr, t, nullptr, 1, {}},
      {nullptr, nullptr, nullptr, 0, everything},
      {port(), nullptr, nullptr, 0, everything},
      {port(), nullptr, l, 0, everything},
      {port(), t, nullptr, 0, {"main", "tgt", "lun 0", "lun 1", "lun 2", "/tgt", "status 0", "end"}},
      {port(), t, l, 0, {"main", "hba", "tgt", "lun 0", "/tgt", "/hba", "status 0", "end"}},
      {nullptr, t, l, 0, {"main", "hba", "tgt", "lun 0", "/tgt", "/hba", "status 0", "end"}},
  };
  for (int udev = 0; udev < 2; ++udev)
    for (const Case &c : kCases) {
      SCOPED_TRACE(testing::Message() << "udev " << udev << " device " << c.device << " target " << c.target
                                      << " lun " << c.lun);
      // Both functions take the same arguments and are held to the same results, so the table
      // serves twice. Only the expected shape is adjusted for the udev run.
      int rc = udev ? XML_EmitUdevLunInfo(c.device, c.target, c.lun, 1, 1, 1)
                    : XML_EmitLunInfo(c.device, c.target, c.lun, 1, 1, 1);
      EXPECT_EQ(rc, c.result);
      Lines got = Take();
      Lines shape = skeleton(got);
      if (udev) {  // the persistent-name element opens namespaces as LUNs
        // Turns "ns 1" into "lun 1"; substr(3) drops the three characters of "ns ".
        for (std::string &s : shape)
          if (s.rfind("ns ", 0) == 0) s = "lun " + s.substr(3);
      }
      // A copy, since the udev changes below must not touch the table.
      Lines want = c.shape;
      if (udev) {
        for (std::string &s : want)
          if (s.rfind("ns ", 0) == 0) s = "lun " + s.substr(3);
        // The persistent name needs the port: without it the LUN writes nothing.
        if (!c.device && c.target && c.lun) want.erase(std::find(want.begin(), want.end(), "lun 0"));
      }
      EXPECT_EQ(shape, want);
      // The rows with result 1 write nothing, and an empty text is no XML document, so they skip
      // xmllint.
      if (!got.empty()) {
        EXPECT_TRUE(hbatest::xmlWellFormed(Document(got))) << Document(got);
      }
    }
}

// With device, target and LUN all given, the document has every frame and its end tag but no
// "status" entry, where XML_EmitLunInfo adds "status 0" for the same records. The namespace of the
// NVMe target stands in for any LUN.
TEST_F(XmlTargetInfo, SpecificLunWithoutStatusBlock) {
  for (int f2 = 0; f2 < 2; ++f2) {
    bXmlOutPut2 = f2;
    XML_EmitSpecificLunInfo(port(), target(1), target(1)->LunList.head, 1, 1, 1);
    Lines got = Take();
    EXPECT_EQ(skeleton(got), (Lines{"main", "hba", "tgt", "ns 1", "/tgt", "/hba", "end"}));
    EXPECT_TRUE(hbatest::xmlWellFormed(Document(got))) << Document(got);
  }
}

// A family-27 adapter whose driver has congestion management (both
// generations), virtual lanes, I/O throttling and remote-port information.
// Port 0 is registered with the fabric and runs its virtual lanes (mode 1,
// set in its NVRAM too);
// port 1 is not registered and has lane mode 2.
const char kCongestedHost[] = R"(
[adapter A]
device = 0x2281
[port A/0]
driver_attributes = 0xC4800000
ext_attributes = 0x5
scm_fabric_connection_flags = 0x1
scm_virtual_lane_state = 1
nvram_vars = 187:1
[target A/0/0]
wwpn = 50:00:00:00:00:00:01:00
security = on
congestion_state = 1
li_events = 1
seconds_since_event = 300
io_throttle_state = 2
vl_state = 3
[target A/0/1]
wwpn = 50:00:00:00:00:00:01:01
io_throttle_state = 1
vl_state = 1
[target A/0/2]
wwpn = 50:00:00:00:00:00:01:02
congestion_state = 2
io_throttle_state = 5
vl_state = 7
[target A/0/3]
wwpn = 50:00:00:00:00:00:01:03
type = nvme
security = on
auth_state = pending
vl_state = 2
[port A/1]
driver_attributes = 0xC4800000
ext_attributes = 0x5
scm_virtual_lane_state = 2
[target A/1/0]
wwpn = 50:00:00:00:00:00:02:00
congestion_state = 1
vl_state = 2
)";

// The name is also part of the path of the debug log that DebugLogLines writes and reads.
struct CongestedTag {
  static constexpr const char *kName = "xml-target-congested";
};

// A second host with its own device type and port attributes, because the congestion, lane and
// throttling values come out as "Unknown", "None" or "N/A" on the plain host above.
class XmlTargetCongestion : public clitest::SmallHostSuite<CongestedTag> {
 public:
  static void SetUpTestSuite() { host() = new clitest::SimulatedHost(CongestedTag::kName, kCongestedHost); }

 protected:
  // The lines of the format-2 element from RemoteType on, of a document
  // that xmllint accepts.
  static Lines tail(size_t port, size_t index) {
    SDMDevice *d = clitest::SimulatedHost::Port(port);
    bXmlOutPut2 = 1;
    XML_EmitSingleTargetInfo(d, clitest::SimulatedHost::Target(d, index), 1, 1, 1, 1);
    Lines all = Take();
    EXPECT_TRUE(hbatest::xmlWellFormed(Document(all))) << Document(all);
    // The attributes before RemoteType are covered by the other suite, so the comparison starts
    // here.
    auto from = std::find_if(all.begin(), all.end(),
                             [](const std::string &l) { return l.rfind("\t\tRemoteType=", 0) == 0; });
    auto to = std::find_if(from, all.end(), [](const std::string &l) { return l.find("DeviceStatus=") != std::string::npos; });
    // The second search starts where the first one ended, so a missing RemoteType leaves both at
    // the end and gives an empty result, as a missing DeviceStatus does. The +1 includes the
    // status line in the range.
    return to == all.end() ? Lines{} : Lines(from, to + 1);
  }
};

TEST_F(XmlTargetCongestion, StateThrottlingAndLaneFromTheTargetRecord) {
  struct Case {
    size_t port, target;
    Lines tail;
  };
  // Each row reads back the target's keys in kCongestedHost. Throttle state 2 is "Active" and 1
  // "None", while 5 or no key gives "Disabled". Lane states 1, 2 and 3 are "Slow", "Normal" and
  // "Fast", and 7 is "Unknown". A missing congestion state is "Healthy", 1 "Congested" and 2
  // "Unknown". Security without an auth_state counts as "Auth complete".
  const Case kCases[] = {
      {0, 0,
       {"\t\tRemoteType=\"Target\"", "\t\tSessionState=\"Auth complete\"", "\t\tSecureMode=\"Enabled\"",
        "\t\tCongestionCurrentState=\"Congested\"", "\t\tLinkIntegrityEvents=\"Yes\"",
        "\t\tSecondsSinceLastEvents=\"300\"", "\t\tIOThrottling=\"Active\"", "\t\tVirtualLane=\"Fast\"",
        "\t\tDeviceStatus=\"Online\" />"}},
      {0, 1,
       {"\t\tRemoteType=\"Target\"", "\t\tSessionState=\"N/A\"", "\t\tSecureMode=\"Disabled\"",
        "\t\tCongestionCurrentState=\"Healthy\"", "\t\tLinkIntegrityEvents=\"No\"", "\t\tSecondsSinceLastEvents=\"0\"",
        "\t\tIOThrottling=\"None\"", "\t\tVirtualLane=\"Slow\"", "\t\tDeviceStatus=\"Online\" />"}},
      {0, 2,
       {"\t\tRemoteType=\"Target\"", "\t\tSessionState=\"N/A\"", "\t\tSecureMode=\"Disabled\"",
        "\t\tCongestionCurrentState=\"Unknown\"", "\t\tLinkIntegrityEvents=\"No\"", "\t\tSecondsSinceLastEvents=\"0\"",
        "\t\tIOThrottling=\"Disabled\"", "\t\tVirtualLane=\"Unknown\"", "\t\tDeviceStatus=\"Online\" />"}},
      {0, 3,
       {"\t\tRemoteType=\"Target\"", "\t\tSessionState=\"Auth pending\"", "\t\tSecureMode=\"Enabled\"",
        "\t\tCongestionCurrentState=\"Healthy\"", "\t\tLinkIntegrityEvents=\"No\"", "\t\tSecondsSinceLastEvents=\"0\"",
        "\t\tIOThrottling=\"Disabled\"", "\t\tVirtualLane=\"Normal\"", "\t\tDeviceStatus=\"Online\" />"}},
      // Without the fabric registration the state is unknown; lane mode 2
      // knows only a non-operational lane.
      {1, 0,
       {"\t\tRemoteType=\"Target\"", "\t\tSessionState=\"N/A\"", "\t\tSecureMode=\"Disabled\"",
        "\t\tCongestionCurrentState=\"Unknown\"", "\t\tLinkIntegrityEvents=\"No\"", "\t\tSecondsSinceLastEvents=\"0\"",
        "\t\tIOThrottling=\"Disabled\"", "\t\tVirtualLane=\"Unknown\"", "\t\tDeviceStatus=\"Online\" />"}},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(testing::Message() << "port " << c.port << " target " << c.target);
    EXPECT_EQ(tail(c.port, c.target), c.tail);
  }
}

// The debug log of the format-2 element: the port's NVRAM virtual lane
// setting, and an NVMe target's identifiers.
TEST_F(XmlTargetCongestion, DebugLogLines) {
  const std::string log = std::string(HBA_SANDBOX_WORK) + "/cli-" + CongestedTag::kName + "/engine-debug.log";
  // A log left by an earlier run could add its lines to the ones compared below.
  std::remove(log.c_str());
  // The log path is a global buffer shared with the rest of the test program, so all of it is
  // saved and put back afterwards.
  char saved[sizeof messagesfile];
  memcpy(saved, messagesfile, sizeof saved);
  // The path has to be in place before logging is switched on in the next line, or the messages
  // would go to the previous file.
  snprintf(messagesfile, sizeof messagesfile, "%s", log.c_str());
  SetCoreEnableDebugMessage(1);
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  SDMTarget *nvme = clitest::SimulatedHost::Target(d, 3);
  // The log prints each byte in hexadecimal without a leading zero: 00, 01, 0a, ff become "0",
  // "1", "a", "ff", then eleven "0" and "10", which joined give 01aff0000000000010. Small and
  // large bytes are mixed to pin this down.
  const uint8_t guid[16] = {0x00, 0x01, 0x0a, 0xff, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10};
  memcpy(nvme->NvmeTargetInfo + 80, guid, sizeof guid);
  // These bytes are logged in decimal, again without padding: 0, 0x1d and 0x7a become "0", "29"
  // and "122", joined as 029122.
  const uint8_t ieee[3] = {0, 0x1d, 0x7a};
  memcpy(nvme->NvmeTargetInfo + 72, ieee, sizeof ieee);
  XML_2_EmitPrintSingleTargetInfo(d, nvme, 0);
  // Logging goes off before the old path returns, so no debug line of this test can land in that
  // file.
  SetCoreEnableDebugMessage(0);
  memcpy(messagesfile, saved, sizeof saved);
  // The XML itself is not of interest here; taking it keeps it out of the next test's output.
  Take();
  // If no log was written, the stream fails to open, the loop below reads nothing and the
  // comparison reports an empty list.
  std::ifstream in(log);
  Lines wanted = {"Debug: XML_2_EmitPrintSingleTargetInfo: HBA NVRAM Virtual Lane parameter=1",
                  "Debug: XML_2_EmitPrintSingleTargetInfo: guid: 01aff0000000000010",
                  "Debug: XML_2_EmitPrintSingleTargetInfo:  ieee: 029122"};
  Lines got;
  // Only messages of the format-2 printer are kept, since other engine code may log while the
  // switch is on. Their order counts, as the lists are compared element by element.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Debug: XML_2_", 0) == 0) got.push_back(line);
  EXPECT_EQ(got, wanted);
}

}  // namespace

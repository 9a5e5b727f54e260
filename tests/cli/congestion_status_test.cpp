// The congestion, virtual lane and I/O throttling views of a port, as text
// lines and as the Congestion element, against a simulated host.
#include <string>
#include <vector>

#include "cli/CongestionStatus.h"
#include "output/XmlFrame.h"
#include "targets/XmlTargetInfo.h"
#include "tests/cli/cli_fixture.h"

namespace {

using clitest::SimulatedHost;
using Lines = std::vector<std::string>;

// Driver attribute bits: congestion management, its second version, virtual
// lane and I/O throttling.
constexpr unsigned kScm = 1u << 23, kScmV2 = 1u << 26, kLane = 1u << 30, kThrottling = 1u << 31;

// Sets up a simulated host from configuration text, runs the congestion, virtual lane and
// throttling views on its port, and compares the text lines or the XML they send to the sink.
// Port() replaces the host, so a device from an earlier call must not be used after it. Chip id,
// driver attribute bits and port keys together choose what a view shows, and the tables vary them
// one row at a time. bXmlOutPut is a global shared by the views: a test that sets it to 1 puts it
// back to 0 before it expects text again.
struct CongestionTest : clitest::SinkTest {
  void TearDown() override {
    // Releases the last host while the sink is still set up. A test that never called Port() has a
    // null pointer here, which delete accepts.
    delete host_;
    SinkTest::TearDown();
  }
  // One port of the given chip (PCI device id) and driver attributes, with
  // the extra [port] keys.
  SDMDevice *Port(const char *device, unsigned attributes, const std::string &keys) {
    // The old host goes before the new one is built, so the fixture never holds two. The pointer
    // is cleared in between so that TearDown does not delete the old host a second time if the
    // constructor throws.
    delete host_;
    host_ = nullptr;
    // The running number keeps the names apart within one test, the test's own name between tests:
    // the second call in StatusViewRefusalsAndFullView gives "StatusViewRefusalsAndFullView2".
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name() + std::to_string(++hosts_);
    // keys is pasted right after the [port A/0] header, so its lines belong to that port until the
    // text opens a section of its own, as the target test does with [target A/0/0]. The attributes
    // are written as a decimal number.
    host_ = new SimulatedHost(name, std::string("[adapter A]\nmodel = HX3200\ndevice = ") + device +
                                        "\ndriver_attributes = " + std::to_string(attributes) + "\n[port A/0]\n" +
                                        keys);
    return SimulatedHost::Port(0);
  }
  // Owned by the fixture; Port() and TearDown delete it.
  SimulatedHost *host_ = nullptr;
  int hosts_ = 0;
};

// The two driver versions print different blocks. kScm alone gives the event block; kScmV2 gives
// the state block, with or without kScm, as the last row shows. Keys a row leaves out read as
// zero, hence lines such as "Seconds Since Last Event       : 0".
TEST_F(CongestionTest, BlockPerDriverVersionSeverityEventsAndFabricFlags) {
  // The event word is a set of bits: 5 is 4 + 1 and prints Link Integrity and Congestion on a line
  // each, 0 prints None, and 8 has no known bit and prints no such line. In the fabric flags bit 0
  // means completed, 2 adds Brocade and 4 adds Cisco: 7 has both and shows Cisco, 6 lacks bit 0
  // and shows a reject.
  struct Case {
    const char *what;
    unsigned attributes;
    const char *keys;
    Lines lines;
  } cases[] = {
      {"first version, two events, warning, Cisco", kScm,
       "scm_current_events = 5\nscm_seconds_since_last_event = 42\nscm_link_integrity_event_type = 2\n"
       "scm_link_integrity_event_threshold = 7\nscm_delivery_notification = 7\nscm_congestion_event_type = 3\n"
       "scm_congestion_event_period = 250\nscm_congestion_severity = 0xF1\nscm_fabric_connection_flags = 7\n",
       {"Last Event Notification        : Congestion", "Last Event Notification        : Link Integrity",
        "Seconds Since Last Event       : 42", "Link Integrity Event Type      : Loss-of-Synchronization",
        "Link Integrity Event Threshold : 7", "Delivery Reason Code           : Reserved",
        "Congestion Event Type          : Oversubscription", "Congestion Event Period (ms)   : 250",
        "Congestion Severity            : Warning", "Fabric Connection Flags        : RDF Completed (Cisco)"}},
      {"first version, no event, unknown bits, Brocade", kScm,
       "scm_current_events = 0\nscm_link_integrity_event_type = 15\nscm_delivery_notification = 15\n"
       "scm_congestion_event_type = 9\nscm_congestion_severity = 1\nscm_fabric_connection_flags = 3\n",
       {"Last Event Notification        : None", "Seconds Since Last Event       : 0",
        "Link Integrity Event Type      : Device Specific", "Link Integrity Event Threshold : 0",
        "Delivery Reason Code           : Device Specific", "Congestion Event Type          : Reserved",
        "Congestion Event Period (ms)   : 0", "Congestion Severity            : Reserved",
        "Fabric Connection Flags        : RDF Completed (Brocade)"}},
      {"first version, an event word without known bits", kScm,
       "scm_current_events = 8\nscm_link_integrity_event_type = 7\nscm_delivery_notification = 1\n"
       "scm_fabric_connection_flags = 6\n",
       {"Seconds Since Last Event       : 0", "Link Integrity Event Type      : Reserved",
        "Link Integrity Event Threshold : 0", "Delivery Reason Code           : Timeout",
        "Congestion Event Type          : Clear", "Congestion Event Period (ms)   : 0",
        "Congestion Severity            : None", "Fabric Connection Flags        : RDF Reject"}},
      {"second version, congested, alarm", kScm | kScmV2,
       "scm_current_state = 1\nscm_congestion_severity = 0xF7\nscm_link_integrity_events = 1\n"
       "scm_seconds_since_last_event = 9\nscm_fabric_connection_flags = 1\n",
       {"Congestion Current State       : Congested", "Congestion Severity            : Alarm",
        "Link Integrity Events          : Yes", "Delivery Notification Events   : No",
        "Seconds Since Last Event       : 9", "Fabric Connection Flags        : RDF Completed"}},
      {"second version, unknown state", kScmV2, "scm_current_state = 4\nscm_delivery_notification_events = 2\n",
       {"Congestion Current State       : Unknown", "Congestion Severity            : None",
        "Link Integrity Events          : No", "Delivery Notification Events   : Yes",
        "Seconds Since Last Event       : 0", "Fabric Connection Flags        : RDF Reject"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    DisplayAdapterSCMInfo(Port("0x2261", c.attributes, c.keys));
    // Take() must also empty the sink, or the lines of one row would turn up in the comparison of
    // the next.
    EXPECT_EQ(Take(), c.lines);
  }
  // No congestion management on the chip: no lines.
  DisplayAdapterSCMInfo(Port("0x2031", kScm, "scm_current_events = 1\n"));
  // The driver claims the feature through kScm here, yet nothing is printed: the chip has the last
  // word.
  EXPECT_EQ(Take(), Lines{});
  // Without a device the view prints one message instead of staying silent as it does for an
  // unsupported chip.
  DisplayAdapterSCMInfo(nullptr);
  EXPECT_EQ(Take(), Lines{"No compatible HBA(s) found in current system !"});
}

// Each refusal is checked twice on one host, as a text line and as an XML document, and both forms
// must return the same code. After the refusals comes one complete view of a healthy port.
TEST_F(CongestionTest, StatusViewRefusalsAndFullView) {
  struct Case {
    const char *what;
    const char *device;
    const char *keys;
    int result;
    Lines lines;
  } cases[] = {
      {"chip without the feature", "0x2031", "", 7, {"Option is not supported with current HBA 0 (HX3200)!"}},
      {"maintenance mode", "0x2261", "driver_status_flags = 1\n", 66,
       {"Command not supported when adapter port in maintenance mode (HBA 0 - HX3200)!"}},
      {"switched off in NVRAM", "0x2261", "nvram_vars = 137:1\n", 267,
       {"HSCM feature is currently disabled with HBA 0 (HX3200)!"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The host set up by this call serves the XML run below as well, which is why that run asks
    // SimulatedHost::Port(0) and does not build a new one.
    EXPECT_EQ(DisplayAdapterSanCongMgmtStatus(Port(c.device, kScm, c.keys)), c.result);
    EXPECT_EQ(Take(), c.lines);
    bXmlOutPut = 1;
    EXPECT_EQ(DisplayAdapterSanCongMgmtStatus(SimulatedHost::Port(0)), c.result);
    const std::string doc = Document(Take());
    // Back to text before the checks, so the next row's first call prints lines again.
    bXmlOutPut = 0;
    EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
    // The document carries the very text of the refusal line, so the two forms can't drift apart.
    EXPECT_NE(doc.find("<ErrorMsg> " + c.lines[0]), std::string::npos) << doc;
  }
  EXPECT_EQ(DisplayAdapterSanCongMgmtStatus(nullptr), 8);
  EXPECT_EQ(Take(), Lines{"No compatible HBA(s) found in current system !"});

  // Throttling is among the attributes and the virtual lane is not, so the block ends with an
  // Active throttling line and N/A for the lane. Flags 5 are 1 + 4: completed, Cisco.
  SDMDevice *d = Port("0x2261", kScm | kScmV2 | kThrottling,
                      "scm_current_state = 0\nscm_io_throttling_state = 2\nscm_fabric_connection_flags = 5\n");
  EXPECT_EQ(DisplayAdapterSanCongMgmtStatus(d), 0);
  const Lines lines = Take();
  // Must stop the test when it fails: begin() + 7 below would be past the end of a shorter list.
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0], "HBA Model                      : HX3200");
  EXPECT_EQ(lines[1], "HBA Instance                   : 0");
  // The port is counted from 1 in the view, while the configuration and the device index count
  // from 0.
  EXPECT_EQ(lines[2], "HBA Port                       : 1");
  // The seven header lines are skipped; the first three are checked above and the other four are
  // left unchecked. The congestion block comes first, then throttling, then the lane.
  EXPECT_EQ(Lines(lines.begin() + 7, lines.end()),
            (Lines{"Congestion Current State       : Healthy", "Congestion Severity            : None",
                   "Link Integrity Events          : No", "Delivery Notification Events   : No",
                   "Seconds Since Last Event       : 0", "Fabric Connection Flags        : RDF Completed (Cisco)",
                   "I/O Throttling                 : Active", "Virtual Lane                   : N/A"}));
}

// Result and text are pinned separately because 267 goes with two throttling texts: "None" on
// family 27 when the driver lacks the attribute, "N/A" on family 24. Throttling state 1 shows
// None; state 7 and a missing key both show Disabled. Without the driver attribute the reported
// state is ignored, so a state of 2 still shows None.
TEST_F(CongestionTest, VirtualLaneAndThrottlingByFamilyAndDriver) {
  struct Case {
    const char *what;
    const char *device;
    unsigned attributes;
    const char *keys;
    int laneResult;
    const char *lane;
    int throttlingResult;
    const char *throttling;
  } cases[] = {
      {"family 25: no virtual lane", "0x2261", kLane | kThrottling, "scm_io_throttling_state = 1\n", 267, "N/A", 0,
       "None"},
      {"family 27, lane operational, throttling off", "0x2281", kLane | kThrottling,
       "scm_virtual_lane_state = 1\nscm_io_throttling_state = 7\n", 0, "Operational", 0, "Disabled"},
      {"family 27, lane not operational", "0x2281", kLane | kThrottling, "scm_virtual_lane_state = 2\n", 0,
       "Non-Operational", 0, "Disabled"},
      {"family 27, drivers without either", "0x2281", 0, "scm_virtual_lane_state = 1\nscm_io_throttling_state = 2\n",
       267, "N/A", 267, "None"},
      {"family 24: neither", "0x2031", kLane | kThrottling, "", 267, "N/A", 267, "N/A"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SDMDevice *d = Port(c.device, c.attributes, c.keys);
    // The lane is asked first; the order of the two calls is the order of the lines expected
    // below.
    EXPECT_EQ(DisplayAdapterVirtualLaneStatus(d), c.laneResult);
    EXPECT_EQ(DisplayAdapterIOThrottlingStatus(d), c.throttlingResult);
    EXPECT_EQ(Take(), (Lines{std::string("Virtual Lane                   : ") + c.lane,
                             std::string("I/O Throttling                 : ") + c.throttling}));
  }
  // An XML document gets no value line.
  bXmlOutPut = 1;
  // The host is still that of the last row, family 24, so the result stays 267 and only the
  // printed line goes away.
  EXPECT_EQ(DisplayAdapterVirtualLaneStatus(SimulatedHost::Port(0)), 267);
  EXPECT_EQ(Take(), Lines{});
  bXmlOutPut = 0;
  // Chip and driver support both features here, so the refusal with 66 can only come from the
  // maintenance flag.
  SDMDevice *d = Port("0x2281", kLane | kThrottling, "driver_status_flags = 1\n");
  EXPECT_EQ(DisplayAdapterVirtualLaneStatus(d), 66);
  EXPECT_EQ(DisplayAdapterIOThrottlingStatus(d), 66);
  // One identical line from each of the two calls.
  EXPECT_EQ(Take(), Lines(2, "Command not supported when adapter port in maintenance mode (HBA 0 - HX3200)!"));
  EXPECT_EQ(DisplayAdapterVirtualLaneStatus(nullptr), 8);
  EXPECT_EQ(DisplayAdapterIOThrottlingStatus(nullptr), 8);
}

// Checks the Congestion element to the last tab and newline. A chip without the feature returns 7
// but still writes the whole element, filled with N/A, zeros and Unknown, so a reader of the
// document finds the same tags as for the first driver version.
TEST_F(CongestionTest, PortElementInBothDriverVersionsAndWithoutTheFeature) {
  const std::string head = "<Congestion>\n";
  // element holds what stands between the tags, and status is a text that must follow the closing
  // tag. For the third row that is the refusal message instead of a zero status.
  struct Case {
    const char *what;
    const char *device;
    unsigned attributes;
    const char *keys;
    int result;
    std::string element;  // the lines between <Congestion> and </Congestion>
    const char *status;
  } cases[] = {
      {"first version", "0x2281", kScm | kLane | kThrottling,
       "scm_current_events = 3\nscm_link_integrity_event_threshold = 11\nscm_delivery_notification = 2\n"
       "scm_congestion_severity = 0xF7\nscm_fabric_connection_flags = 3\nscm_virtual_lane_state = 2\n"
       "scm_io_throttling_state = 1\n",
       0,
       "\t\t<LastEventNotification>Congestion</LastEventNotification>\n"
       "\t\t<LastEventNotification>Delivery</LastEventNotification>\n"
       "\t\t<SecondsSinceLastEvent>0</SecondsSinceLastEvent>\n"
       "\t\t<LinkIntegrityEventType>Unknown</LinkIntegrityEventType>\n"
       "\t\t<LinkIntegrityThreshold>11</LinkIntegrityThreshold>\n"
       "\t\t<DeliveryReasonCode>Unable to Route</DeliveryReasonCode>\n"
       "\t\t<CongestionEventType>Clear</CongestionEventType>\n"
       "\t\t<CongestionEventPeriod>0</CongestionEventPeriod>\n"
       "\t\t<CongestionSeverity>Alarm</CongestionSeverity>\n"
       "\t\t<FabricConnectionFlags>RDF Completed (Brocade)</FabricConnectionFlags>\n"
       "\t\t<IOThrottling>None</IOThrottling>\n"
       "\t\t<VirtualLane>Non-Operational</VirtualLane>\n",
       "<Status> 0 </Status>"},
      {"second version, drivers without throttling and lane", "0x2261", kScmV2,
       "scm_current_state = 1\nscm_congestion_severity = 0xF1\nscm_link_integrity_events = 1\n"
       "scm_delivery_notification_events = 1\nscm_seconds_since_last_event = 30\n",
       0,
       "\t\t<CongestionCurrentState>Congested</CongestionCurrentState>\n"
       "\t\t<CongestionSeverity>Warning</CongestionSeverity>\n"
       "\t\t<LinkIntegrityEvents>Yes</LinkIntegrityEvents>\n"
       "\t\t<DeliveryNotificationEvents>Yes</DeliveryNotificationEvents>\n"
       "\t\t<SecondsSinceLastEvent>30</SecondsSinceLastEvent>\n"
       "\t\t<FabricConnectionFlags>RDF Reject</FabricConnectionFlags>\n"
       "\t\t<IOThrottling>None</IOThrottling>\n"
       "\t\t<VirtualLane>N/A</VirtualLane>\n",
       "<Status> 0 </Status>"},
      {"chip without the feature", "0x2031", kScm, "scm_current_events = 1\n", 7,
       "\t\t<LastEventNotification>N/A</LastEventNotification>\n"
       "\t\t<SecondsSinceLastEvent>0</SecondsSinceLastEvent>\n"
       "\t\t<LinkIntegrityEventType>Unknown</LinkIntegrityEventType>\n"
       "\t\t<LinkIntegrityThreshold>0</LinkIntegrityThreshold>\n"
       "\t\t<DeliveryReasonCode>N/A</DeliveryReasonCode>\n"
       "\t\t<CongestionEventType>N/A</CongestionEventType>\n"
       "\t\t<CongestionEventPeriod>0</CongestionEventPeriod>\n"
       "\t\t<CongestionSeverity>N/A</CongestionSeverity>\n"
       "\t\t<FabricConnectionFlags>RDF Reject</FabricConnectionFlags>\n"
       "\t\t<IOThrottling>N/A</IOThrottling>\n"
       "\t\t<VirtualLane>N/A</VirtualLane>\n",
       "Command not supported with current HBA"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Set before Port() and the emitter run, and cleared once the document has been taken, before
    // the checks that could leave the body early.
    bXmlOutPut = 1;
    EXPECT_EQ(XML_EmitSANCongestionHbaPortInfo(Port(c.device, c.attributes, c.keys), 1, 1, 1), c.result);
    const std::string doc = Document(Take());
    bXmlOutPut = 0;
    EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
    const size_t open = doc.find("\t<Congestion>\n"), close = doc.find("\t</Congestion>\n");
    // Both tags must be there before substr is called: npos + 14 would wrap round to a small,
    // wrong offset.
    ASSERT_NE(open, std::string::npos) << doc;
    ASSERT_NE(close, std::string::npos) << doc;
    // 14 is the length of the opening line: one tab, the 12 characters of <Congestion> and the
    // newline. The cut ends just before the tab of the closing tag.
    EXPECT_EQ(doc.substr(open + 14, close - open - 14), c.element);
    // Searching from the closing tag on makes sure that the status comes after the element.
    EXPECT_NE(doc.find(c.status, close), std::string::npos) << doc;
  }
  // Unlike an unsupported chip, a missing device writes no element at all; only the result 8 tells
  // the caller.
  EXPECT_EQ(XML_EmitSANCongestionHbaPortInfo(nullptr, 1, 1, 1), 8);
  EXPECT_EQ(Take(), Lines{});
}

TEST_F(CongestionTest, TargetElementsOfBothDriverVersions) {
  // The text starts with its own section header, so the port itself gets no keys. The first target
  // has no NQN and a vendor name that needs escaping; the second is an NVMe target with an NQN and
  // a controller number.
  const std::string keys =
      "[target A/0/0]\nwwpn = 50:00:00:00:00:00:00:01\nvendor = V&V\nproduct = DISK\ncongestion_state = 1\n"
      "li_events = 1\nseconds_since_event = 17\n"
      "[target A/0/1]\nwwpn = 50:00:00:00:00:00:00:02\ntype = nvme\nnqn = nqn.test:sub\ncontroller_id = 5\n";
  for (unsigned attributes : {kScm, kScm | kScmV2}) {
    SCOPED_TRACE(attributes);
    SDMDevice *d = Port("0x2261", attributes, keys);
    for (size_t t = 0; t < 2; ++t) {
      // The target function writes only a fragment. The header and footer give it a root, without
      // which the check for a well-formed document would fail.
      XML_EmitMainHeader();
      EXPECT_EQ(XML_EmitSANCongestionTargetInfo(d, SimulatedHost::Target(d, t)), 0);
      XML_EmitMainFooter();
      const std::string doc = Document(Take());
      EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
      const bool v2 = attributes & kScmV2;
      // Checks both directions: the state element must appear with the second driver version and
      // must be missing with the first.
      EXPECT_EQ(doc.find("<CongestionCurrentState>") != std::string::npos, v2) << doc;
      if (t == 0) {
        EXPECT_NE(doc.find("<Vendor>V&amp;V"), std::string::npos) << doc;
        EXPECT_NE(doc.find("<StorageNQN>N/A</StorageNQN>"), std::string::npos) << doc;
        // The two elements are searched for as one string, which also pins that they follow each
        // other directly and are indented by three tabs.
        EXPECT_NE(doc.find("\t\t\t<LinkIntegrityEvents>Yes</LinkIntegrityEvents>\n"
                           "\t\t\t<SecondsSinceLastEvent>17</SecondsSinceLastEvent>\n"),
                  std::string::npos)
            << doc;
        if (v2) {
          EXPECT_NE(doc.find("<CongestionCurrentState>Congested<"), std::string::npos) << doc;
        }
      } else {
        // The controller number 5 of the configuration appears in hexadecimal, as 0x5.
        EXPECT_NE(doc.find("<StorageNQN>nqn.test:sub</StorageNQN>"), std::string::npos) << doc;
        EXPECT_NE(doc.find("<StorageCtrlId>0x5</StorageCtrlId>"), std::string::npos) << doc;
      }
    }
    // No target: the element is still closed.
    XML_EmitMainHeader();
    // A null target still returns 0, so the result does not tell the caller that there was nothing
    // to describe.
    EXPECT_EQ(XML_EmitSANCongestionTargetInfo(d, nullptr), 0);
    XML_EmitMainFooter();
    const std::string doc = Document(Take());
    EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
  }
}

}  // namespace

// The congestion management status of a port as text and as its XML
// element, and the I/O throttling and virtual lane state lines: per driver
// generation and adapter family, from the port property the stand-in keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/EngineServices.h"
#include "cli/SanCongestionStatus.h"
#include "tests/cli/cli_fixture.h"

namespace {

using Lines = std::vector<std::string>;
using clitest::SimulatedHost;

// Adapter A (family 27): a port whose driver has the second congestion
// generation with I/O throttling and virtual lanes, a port with the first
// generation. Adapter B (family 25): first generation with I/O throttling;
// congestion management off in NVRAM. Adapter C: family 24. Adapter D: a
// port in maintenance mode.
const char kHost[] = R"(
[adapter A]
serial = S1
device = 0x2281
[port A/0]
driver_attributes = 0xC4000000
scm_current_state = 1
scm_congestion_severity = 0xF7
scm_link_integrity_events = 1
scm_seconds_since_last_event = 42
scm_fabric_connection_flags = 7
scm_virtual_lane_state = 1
scm_io_throttling_state = 2
[port A/1]
driver_attributes = 0x00800000
scm_current_events = 5
scm_link_integrity_event_type = 3
scm_link_integrity_event_threshold = 100
scm_delivery_notification = 7
scm_congestion_event_type = 15
scm_congestion_event_period = 250
scm_congestion_severity = 0xF1
scm_fabric_connection_flags = 3
scm_virtual_lane_state = 2
[adapter B]
serial = S2
[port B/0]
driver_attributes = 0x80800000
scm_current_events = 8
scm_congestion_severity = 1
scm_fabric_connection_flags = 6
scm_io_throttling_state = 1
[port B/1]
nvram_vars = 137:1
[adapter C]
serial = S3
device = 0x2031
[port C/0]
[adapter D]
serial = S4
[port D/0]
driver_status_flags = 1
)";

struct Tag {
  static constexpr const char *kName = "san-congestion-status";
};

class SanCongestionStatus : public clitest::SmallHostSuite<Tag> {
 public:
  // Runs once before the first test, so the tests share one host and its ports. Port() numbers
  // them across the adapters: 0 and 1 are on A, 2 and 3 on B, 4 on C, 5 on D.
  static void SetUpTestSuite() { host() = new SimulatedHost(Tag::kName, kHost); }
};

// The port lines every full view starts with.
Lines PortLines(unsigned instance, int port, const char *wwn, const char *portId) {
  // Instances count from 0 through the whole host, while port numbers start at 1 again on each
  // adapter: B/0 is instance 2, port 1. The node and port names share wwn and differ in the
  // leading 20 or 21.
  return {"HBA Model                      : HX1600",
          "HBA Instance                   : " + std::to_string(instance),
          "HBA Port                       : " + std::to_string(port),
          std::string("Node Name                      : 20:00:00:1d:7a:") + wwn,
          std::string("Port Name                      : 21:00:00:1d:7a:") + wwn,
          std::string("Port ID                        : ") + portId,
          "HBA Status                     : Online"};
}

Lines Joined(Lines head, const Lines &tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// A supported port returns 0 and prints the port lines followed by its status. The refusals, 267
// for the NVRAM setting, 7 for the adapter family and 66 for maintenance mode, print one line and
// no port lines.
TEST_F(SanCongestionStatus, TextViewPerDriverGenerationAndRefusals) {
  struct Case {
    size_t port;
    int result;
    Lines lines;
  };
  // The current events are a set of bits with one line for each bit that has a word: port 1 has 5,
  // which is 4 + 1, and gets two Last Event Notification lines, while port 2 has 8 and gets none.
  // Port 0, with the second generation, prints a current state in their place. Severity is matched
  // as a whole value: 0xF1 is Warning, but 1 is Reserved.
  const Case kCases[] = {
      {0, 0,
       Joined(PortLines(0, 1, "01:00:00", "01:01:00"),
              {"Congestion Current State       : Congested", "Congestion Severity            : Alarm",
               "Link Integrity Events          : Yes", "Delivery Notification Events   : No",
               "Seconds Since Last Event       : 42", "Fabric Connection Flags        : RDF Completed (Cisco)",
               "I/O Throttling                 : Active", "Virtual Lane                   : Operational"})},
      {1, 0,
       Joined(PortLines(1, 2, "01:00:01", "01:01:01"),
              {"Last Event Notification        : Congestion", "Last Event Notification        : Link Integrity",
               "Seconds Since Last Event       : 0", "Link Integrity Event Type      : Loss-of-Signal",
               "Link Integrity Event Threshold : 100", "Delivery Reason Code           : Reserved",
               "Congestion Event Type          : Device Specific", "Congestion Event Period (ms)   : 250",
               "Congestion Severity            : Warning", "Fabric Connection Flags        : RDF Completed (Brocade)",
               "I/O Throttling                 : None", "Virtual Lane                   : N/A"})},
      // Event bit 3 has no word; severity 1 is reserved.
      {2, 0,
       Joined(PortLines(2, 1, "02:00:00", "01:02:00"),
              {"Seconds Since Last Event       : 0", "Link Integrity Event Type      : Unknown",
               "Link Integrity Event Threshold : 0", "Delivery Reason Code           : Unknown",
               "Congestion Event Type          : Clear", "Congestion Event Period (ms)   : 0",
               "Congestion Severity            : Reserved", "Fabric Connection Flags        : RDF Reject",
               "I/O Throttling                 : None", "Virtual Lane                   : N/A"})},
      {3, 267, {"HSCM feature is currently disabled with HBA 3 (HX1600)!"}},
      {4, 7, {"Option is not supported with current HBA 4 (HX1600)!"}},
      {5, 66, {"Command not supported when adapter port in maintenance mode (HBA 5 - HX1600)!"}},
  };
  for (const Case &c : kCases) {
    // The call comes before Take(), which must return this call's lines alone; text left from an
    // earlier port would fail the comparison.
    EXPECT_EQ(DisplayAdapterSanCongMgmtStatus(SimulatedHost::Port(c.port)), c.result) << c.port;
    EXPECT_EQ(Take(), c.lines) << "port " << c.port;
  }
  // A null device is answered with 8 and a message, not dereferenced.
  EXPECT_EQ(DisplayAdapterSanCongMgmtStatus(nullptr), 8);
  EXPECT_EQ(Take(), (Lines{"No compatible HBA(s) found in current system !"}));
}

TEST_F(SanCongestionStatus, ThrottlingAndLaneStates) {
  // The two views share one signature, so a row can name the view to call.
  struct Case {
    int (*view)(SDMDevice *);
    size_t port;
    int result;
    const char *line;
  };
  // The result tells support, the line tells state: ports 1 and 2 both print None for throttling,
  // but port 1 returns 267 because its driver lacks it, while port 2 returns 0. Family 24 on port
  // 4 gives N/A instead. Maintenance mode gives the same 66 and message as the full view.
  const Case kCases[] = {
      {DisplayAdapterVirtualLaneStatus, 0, 0, "Virtual Lane                   : Operational"},
      {DisplayAdapterVirtualLaneStatus, 1, 267, "Virtual Lane                   : N/A"},
      {DisplayAdapterVirtualLaneStatus, 2, 267, "Virtual Lane                   : N/A"},
      {DisplayAdapterIOThrottlingStatus, 0, 0, "I/O Throttling                 : Active"},
      {DisplayAdapterIOThrottlingStatus, 1, 267, "I/O Throttling                 : None"},
      {DisplayAdapterIOThrottlingStatus, 2, 0, "I/O Throttling                 : None"},
      {DisplayAdapterIOThrottlingStatus, 4, 267, "I/O Throttling                 : N/A"},
      {DisplayAdapterIOThrottlingStatus, 5, 66,
       "Command not supported when adapter port in maintenance mode (HBA 5 - HX1600)!"},
  };
  for (const Case &c : kCases) {
    EXPECT_EQ(c.view(SimulatedHost::Port(c.port)), c.result) << c.port << " " << c.line;
    EXPECT_EQ(Take(), (Lines{c.line}));
  }
  // In XML mode the state lines are left out.
  bXmlOutPut = 1;
  // The result is still 267 in XML mode, so a caller can learn of missing support without any
  // text.
  EXPECT_EQ(DisplayAdapterVirtualLaneStatus(SimulatedHost::Port(1)), 267);
  EXPECT_TRUE(Take().empty());
}

// The XML element: the view's document in XML mode, an adapter without
// congestion management, a missing port.
TEST_F(SanCongestionStatus, PortCongestionElement) {
  bXmlOutPut = 1;
  // In XML mode a successful view returns 8, where the text view of the same port returned 0.
  EXPECT_EQ(DisplayAdapterSanCongMgmtStatus(SimulatedHost::Port(1)), 8);
  Lines doc = Take();
  EXPECT_TRUE(hbatest::xmlWellFormed(Document(doc))) << Document(doc);
  auto open = std::find(doc.begin(), doc.end(), "\t<Congestion>");
  // The search starts at open, so a missing opening tag leaves both at the end and the ASSERT
  // stops the test before open + 1 is formed.
  auto close = std::find(open, doc.end(), "\t</Congestion>");
  ASSERT_NE(close, doc.end());
  // Event value 5 gives two LastEventNotification elements, matching the two lines of the text
  // view. The values are the same words in both forms, but the tags are not always the labels run
  // together, as LinkIntegrityThreshold shows.
  EXPECT_EQ(Lines(open + 1, close),
            (Lines{"\t\t<LastEventNotification>Congestion</LastEventNotification>",
                   "\t\t<LastEventNotification>Link Integrity</LastEventNotification>",
                   "\t\t<SecondsSinceLastEvent>0</SecondsSinceLastEvent>",
                   "\t\t<LinkIntegrityEventType>Loss-of-Signal</LinkIntegrityEventType>",
                   "\t\t<LinkIntegrityThreshold>100</LinkIntegrityThreshold>",
                   "\t\t<DeliveryReasonCode>Reserved</DeliveryReasonCode>",
                   "\t\t<CongestionEventType>Device Specific</CongestionEventType>",
                   "\t\t<CongestionEventPeriod>250</CongestionEventPeriod>",
                   "\t\t<CongestionSeverity>Warning</CongestionSeverity>",
                   "\t\t<FabricConnectionFlags>RDF Completed (Brocade)</FabricConnectionFlags>",
                   "\t\t<IOThrottling>None</IOThrottling>", "\t\t<VirtualLane>N/A</VirtualLane>"}));
  // With three zeros the output is the Congestion element alone, from its opening to its closing
  // tag.
  EXPECT_EQ(XML_EmitSANCongestionHbaPortInfo(SimulatedHost::Port(0), 0, 0, 0), 8);
  EXPECT_EQ(Take(), (Lines{"\t<Congestion>", "\t\t<CongestionCurrentState>Congested</CongestionCurrentState>",
                           "\t\t<CongestionSeverity>Alarm</CongestionSeverity>",
                           "\t\t<LinkIntegrityEvents>Yes</LinkIntegrityEvents>",
                           "\t\t<DeliveryNotificationEvents>No</DeliveryNotificationEvents>",
                           "\t\t<SecondsSinceLastEvent>42</SecondsSinceLastEvent>",
                           "\t\t<FabricConnectionFlags>RDF Completed (Cisco)</FabricConnectionFlags>",
                           "\t\t<IOThrottling>Active</IOThrottling>", "\t\t<VirtualLane>Operational</VirtualLane>",
                           "\t</Congestion>"}));
  // Port 4 has no congestion management, yet its output still carries a DeliveryReasonCode, filled
  // with N/A, beside the error. The lines are searched for one at a time, so their order is not
  // fixed here.
  EXPECT_EQ(XML_EmitSANCongestionHbaPortInfo(SimulatedHost::Port(4), 1, 1, 1), 8);
  doc = Take();
  EXPECT_TRUE(hbatest::xmlWellFormed(Document(doc))) << Document(doc);
  EXPECT_NE(std::find(doc.begin(), doc.end(), "    <ErrorMsg> Command not supported with current HBA </ErrorMsg>"),
            doc.end());
  EXPECT_NE(std::find(doc.begin(), doc.end(), "\t\t<DeliveryReasonCode>N/A</DeliveryReasonCode>"), doc.end());
  // A null port returns 8 like the other calls, so the empty output is what shows that nothing was
  // written; the text view prints a message instead.
  EXPECT_EQ(XML_EmitSANCongestionHbaPortInfo(nullptr, 1, 1, 1), 8);
  EXPECT_TRUE(Take().empty());
}

}  // namespace

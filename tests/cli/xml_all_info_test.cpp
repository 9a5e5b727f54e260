// The all-information report as XML in both formats (well formed through
// xmllint, section order, FCoE functions left out, no command run), and the
// temperature, FCoE general information and KeenSAN elements.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cli/XmlAllInfo.h"
#include "cli/XmlFcoeFabric.h"
#include "cnacfg/XmlNicMpiParams.h"
#include "core/AdapterList.h"
#include "diag/BoardTemperature.h"
#include "diag/XmlStatistics.h"
#include "nvram/FcfVlanSettings.h"
#include "output/EngineServices.h"
#include "tests/cli/cli_fixture.h"

namespace {

using Lines = std::vector<std::string>;

struct XmlAllInfo : clitest::SinkTest {
  // Counts occurrences by searching again one character past the last hit. Passing an opening tag
  // such as <VPD> leaves the closing tag out of the count, because the slash breaks the match.
  static size_t Count(const std::string &doc, const std::string &what) {
    size_t n = 0;
    for (size_t at = doc.find(what); at != std::string::npos; at = doc.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(XmlAllInfo, EveryPortInBothFormatsIsWellFormedAndRunsNoCommand) {
  // A stty first on PATH that leaves a mark when run.
  const std::string bin = std::string(HBA_SANDBOX_WORK) + "/cli-fake-stty";
  const std::string mark = bin + "/ran";
  // A mark left by an earlier run would look like a command run now, so the directory is rebuilt
  // from nothing.
  hbatest::runCommand({"/bin/rm", "-rf", bin});
  hbatest::runCommand({"/bin/mkdir", "-p", bin});
  std::ofstream(bin + "/stty") << "#!/bin/sh\ntouch " << mark << "\n";
  chmod((bin + "/stty").c_str(), 0755);
  const std::string path = getenv("PATH") ? getenv("PATH") : "";
  // The fake goes in front and the old path stays behind it, so a lookup of stty finds the fake
  // first while other tools can still be found.
  setenv("PATH", (bin + ":" + path).c_str(), 1);
  clitest::SimulatedHost host("allinfo-xml", clitest::kSmallHost);
  for (int format = 1; format <= 2; ++format) {
    bXmlOutPut = 1;
    bXmlOutPut2 = format == 2;
    // A null device asks for every port, which is why the per-port sections below are expected
    // four times in one document.
    XML_EmitAllInfo(nullptr, 1);
    const std::string doc = Document(Take());
    EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << "format " << format << "\n" << doc;
    EXPECT_EQ(Count(doc, "<VPD>"), 4u) << format;
    EXPECT_EQ(Count(doc, "<DMI>"), 4u) << format;
    // Congestion and target list sections belong to format two alone, so format one must show
    // none.
    EXPECT_EQ(Count(doc, "<CongestionInfo>"), format == 2 ? 4u : 0u);
    EXPECT_EQ(Count(doc, "<TargetList>"), format == 2 ? 4u : 0u);
    // Host element before the first port, VPD before parameters.
    EXPECT_LT(doc.find("<Host>"), doc.find("<VPD>"));
    EXPECT_LT(doc.find("</VPD>"), doc.find("<DMI>"));
  }
  setenv("PATH", path.c_str(), 1);
  // Guards the next check: if the fake were missing or not executable, an absent mark would prove
  // nothing.
  EXPECT_NE(access((bin + "/stty").c_str(), X_OK), -1);
  EXPECT_EQ(access(mark.c_str(), F_OK), -1) << "stty was run";
  // An FCoE function (listed in the device database only) alone: the document without a port report.
  bXmlOutPut2 = 0;
  SDMDevice *fcoe = clitest::DatabasePort(3, 0);
  ASSERT_NE(fcoe, nullptr);
  XML_EmitAllInfo(fcoe, 1);
  const std::string doc = Document(Take());
  EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
  EXPECT_EQ(Count(doc, "<VPD>"), 0u);
}

TEST_F(XmlAllInfo, TemperatureSample) {
  clitest::SimulatedHost host("allinfo-temp", "[adapter A]\n[port A/0]\n");
  SDMDevice *port = clitest::SimulatedHost::Port(0);
  TemperatureSample s;
  memset(&s, 0, sizeof s);
  // The whole part and the fraction are separate fields that are joined with a point: 45 and 5
  // print as 45.5.
  s.Temperature = 45;
  s.TemperatureFraction = 5;
  strcpy(s.TimeStamp, "01:02:03 PM");
  // Status 7 stands for a value outside the named ones and must fall back to the unknown text.
  struct Case {
    uint16_t status;
    const char *text;
  } cases[] = {{0, "Good"},
               {1, "Error (Below Min Threshold Value)"},
               {2, "Error (Exceeded Max Threshold Value)"},
               {7, "Error (Unknown)"}};
  for (const Case &c : cases) {
    // Both fields get the same number, so the return check below holds whichever of the two the
    // function hands back.
    s.TemperatureStatus = c.status;
    s.ResultCode = c.status;
    EXPECT_EQ(XML_EmitHBAThermalTempInfo(port, &s, 0, 0), c.status);
    EXPECT_EQ(Take(), (Lines{"\t\t<Statistics PortID=\"01:01:00\"", "\t\tTimeStamp=\"01:02:03 PM\"",
                             "\t\tTemperature=\"45.5\"", std::string("\t\tStatus=\"") + c.text + "\"/>"}));
  }
  // A missing sample gives -1, yet the element is still opened and closed, so a surrounding
  // document stays well formed.
  EXPECT_EQ(XML_EmitHBAThermalTempInfo(port, nullptr, 0, 0), -1);
  EXPECT_EQ(Take(), (Lines{"\t\t<Statistics PortID=\"01:01:00\"", "\t\t/>"}));
  // Whole documents on every path, a missing device included.
  EXPECT_EQ(XML_EmitHBAThermalTempInfo(port, nullptr, 1, 1), -1);
  EXPECT_TRUE(hbatest::xmlWellFormed(Document(Take())));
  // A missing device gives 8 instead of -1. With the first frame flag set and the second clear,
  // the output must still be a complete document, with the message inside.
  EXPECT_EQ(XML_EmitHBAThermalTempInfo(nullptr, &s, 1, 0), 8);
  const std::string doc = Document(Take());
  EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
  EXPECT_NE(doc.find("No compatible HBA(s) found in current system !"), std::string::npos);
}

TEST_F(XmlAllInfo, FcoeGeneralInformationAndKeenSan) {
  clitest::SimulatedHost host("allinfo-fcoe", "[adapter A]\n[port A/0]\n[port A/1]\nkind = npiv\n");
  const uint8_t mac[6] = {0x0e, 0xfc, 0x00, 0x01, 0x02, 0x03};
  const FCoEFirmwareVersion mpi{1, 2, 3}, edc{4, 5, 6};
  // The mode selects the addressing text: 0x8000 gives FPMA and 1 gives SPMA. Version parts are
  // padded to two digits, so 1, 2, 3 becomes 01.02.03.
  struct Case {
    size_t port;
    int mode;
    Lines expected;
  } cases[] = {
      {0, 0x8000,
       {"<FCoE>", "<GenenalInfo ", "MPIFwVersion=\"01.02.03\"", "VNPortMacAddress=\"0e:fc:00:01:02:03\"",
        "VLANId=\"1002\"", "MaxFrameSize=\"2500 Baby Jumbo\"", "AddressingMode=\"FPMA\"/>", "</FCoE>"}},
      // A virtual port carries no firmware versions.
      {1, 1,
       {"<FCoE>", "<GenenalInfo ", "VNPortMacAddress=\"0e:fc:00:01:02:03\"", "VLANId=\"1002\"",
        "MaxFrameSize=\"2500 Baby Jumbo\"", "AddressingMode=\"SPMA\"/>", "</FCoE>"}},
  };
  for (const Case &c : cases) {
    SDMDevice *d = clitest::SimulatedHost::Port(c.port);
    EXPECT_EQ(XML_EmitPrintFCoEGenInfo(d, 1002, c.mode, mac, &mpi, &edc, 0, 0), 0);
    Lines got = Take();
    // The EDC version follows the MPI one only where the board updates it.
    if (got.size() > 3 && got[3].rfind("EDCFWVersion", 0) == 0) got.erase(got.begin() + 3);
    EXPECT_EQ(got, c.expected) << c.port;
  }
  EXPECT_EQ(XML_EmitPrintFCoEGenInfo(nullptr, 0, 0, mac, &mpi, &edc, 1, 0), 8);
  EXPECT_TRUE(hbatest::xmlWellFormed(Document(Take())));
  // Only the low byte counts, and it must equal 1: 0x101 reads as enabled because its low byte is
  // 1, while 2 reads as disabled although it is not zero.
  for (int state : {1, 0x101, 0, 2}) {
    EXPECT_EQ(XML_EmitGetKeenSANFCStatus(clitest::SimulatedHost::Port(0), state, 0, 0), 0);
    EXPECT_EQ(Take(), (Lines{"<KeenSANInfo>", (state & 0xFF) == 1 ? "<KeenSAN>Enabled</KeenSAN>"
                                                                  : "<KeenSAN>Disabled</KeenSAN>",
                             "</KeenSANInfo>"}));
  }
}

TEST_F(XmlAllInfo, FcfVlanElementAndMissingDeviceDocuments) {
  clitest::SimulatedHost host("allinfo-fcf", "[adapter A]\n[port A/0]\n");
  // The selection value 0x101 must be printed as a plain 1, not as 257.
  EXPECT_EQ(XML_DisplayFCFPrimaryVLanIdSettings(clitest::SimulatedHost::Port(0), 1002, 0x101, 0, 0), 0);
  EXPECT_EQ(Take(), (Lines{"<FCF>", "<PrimaryVLANId>1002</PrimaryVLANId>",
                           "<PrimaryVLANIdSelectionEnable>1</PrimaryVLANIdSelectionEnable>", "</FCF>"}));
  EXPECT_EQ(XML_DisplayFCFPrimaryVLanIdSettings(clitest::SimulatedHost::Port(0), 7, 0, 1, 1), 0);
  EXPECT_TRUE(hbatest::xmlWellFormed(Document(Take())));
  // Without a device the result is 9 and the fourth argument alone decides the output: 0 writes
  // nothing, even with the last argument set, and 1 writes a complete document, even with the last
  // argument clear.
  EXPECT_EQ(XML_DisplayFCFPrimaryVLanIdSettings(nullptr, 7, 0, 0, 1), 9);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(XML_DisplayFCFPrimaryVLanIdSettings(nullptr, 7, 0, 1, 0), 9);
  EXPECT_TRUE(hbatest::xmlWellFormed(Document(Take())));
  // The DCBX element without a device: header and footer by the main flag.
  EXPECT_EQ(XML_EmitNicMpiParams(nullptr, nullptr, 0, 1, 0), 8);
  const std::string doc = Document(Take());
  EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
}

// The sections of one port's report in order, with the boot settings of a
// port the supported-adapter list enables, else the placeholder.
TEST_F(XmlAllInfo, SectionOrderAndBootStepOfOnePort) {
  clitest::SimulatedHost host("allinfo-order", "[adapter A]\n[port A/0]\n[target A/0/0]\n[lun A/0/0/0]\n");
  SDMDevice *port = clitest::SimulatedHost::Port(0);
  // The boot step depends on this list entry, so the test switches its EnableStatus directly
  // instead of describing a second host.
  AdapterNode *entry = FindAdapterInAdapterListBySDMDevice(port);
  ASSERT_NE(entry, nullptr);
  struct Case {
    bool format2, enabled;
    // Markers must appear in this sequence, though other output may stand between them. A marker
    // listed twice needs two occurrences: the disabled format-two case expects one BootDeviceInfo
    // element nested in another.
    std::vector<const char *> order;
  } cases[] = {
      {false, true, {"<Host>", "<VPD>", "<Info ", "<LUN ID=", "<BootParam EnableSelectableBoot=\"", "<BootDevice TargetWWNN=", "<DMI>", "</HBA>"}},
      {false, false, {"<Host>", "<VPD>", "<Info ", "<LUN ID=", "<BootDevice>", "EnableSelectableBoot=\"Unsupported\"", "<DMI>", "</HBA>"}},
      {true, true, {"<Host>", "<Information>", "<VPD>", "<Parameters>", "<TargetList>", "<LUNList>", "<SelectiveLUN>",
                    "<BootDeviceInfo>", "<Alt3BootDevice ", "</BootDeviceInfo>", "<DMI>", "<CongestionInfo>", "</HBA>"}},
      {true, false, {"<Host>", "<Information>", "<VPD>", "<Parameters>", "<TargetList>", "<SelectiveLUN>",
                     "<BootDeviceInfo>", "<BootDeviceInfo>", "EnableSelectableBoot=\"Unsupported\"", "</BootDeviceInfo>",
                     "</BootDeviceInfo>", "<DMI>", "<CongestionInfo>", "</HBA>"}},
  };
  // Saved so the entry can be put back once the loop has overwritten it for the four cases.
  const uint32_t saved = entry->EnableStatus;
  for (const Case &c : cases) {
    entry->EnableStatus = c.enabled;
    bXmlOutPut = 1;
    bXmlOutPut2 = c.format2;
    XML_EmitAllInfo(port, 1);
    const std::string doc = Document(Take());
    EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
    size_t at = 0;
    for (const char *marker : c.order) {
      const size_t next = doc.find(marker, at);
      // Stopping here matters: npos plus one wraps to zero, and the search for the next marker
      // would start again from the top of the document.
      ASSERT_NE(next, std::string::npos) << "format2 " << c.format2 << " enabled " << c.enabled << ": " << marker
                                         << " missing or out of order\n" << doc;
      // Moving one past the hit keeps a repeated marker from matching the same place twice.
      at = next + 1;
    }
  }
  entry->EnableStatus = saved;
}

// Adapter A (family 27): a port whose driver has the second congestion
// generation, one with the first. Adapter B (family 25): second generation
// without congested targets, and a driver without congestion support.
// Adapter C: family 24. Adapter D: congestion management off in NVRAM.
const char kCongestionHost[] = R"(
[adapter A]
serial = S1
device = 0x2281
[port A/0]
driver_attributes = 0x04000000
[target A/0/0]
wwpn = 50:00:00:00:00:00:01:00
[target A/0/1]
wwpn = 50:00:00:00:00:00:01:01
[target A/0/2]
wwpn = 50:00:00:00:00:00:01:02
[port A/1]
driver_attributes = 0x00800000
[target A/1/0]
wwpn = 50:00:00:00:00:00:02:00
[target A/1/1]
wwpn = 50:00:00:00:00:00:02:01
[adapter B]
serial = S2
[port B/0]
driver_attributes = 0x04000000
[target B/0/0]
[port B/1]
[target B/1/0]
[adapter C]
serial = S3
device = 0x2031
[port C/0]
[adapter D]
serial = S4
[port D/0]
driver_attributes = 0x04000000
nvram_vars = 137:1
)";

// Congestion values for one simulated target. The cases fill it by position, so the member order
// matters: {1, 0xA, 12, 2, 1000, 2, 3, 50} means state 1, flags 0xA, 12 seconds, link type 2,
// threshold 1000, reason 2, peer type 3 and period 50.
struct TargetCongestion {
  uint8_t state;
  uint16_t flags;
  uint32_t seconds;
  uint16_t linkType;
  uint32_t threshold;
  uint16_t reason, peerType;
  uint32_t period;
};

// Writes the values at the byte offsets where the report is expected to find them. These offsets
// do not follow the struct's order: seconds is the third member but goes last, at 52. Copying with
// memcpy avoids any alignment demand on the byte array and keeps the host's byte order.
void SetCongestion(SDMTarget *t, const TargetCongestion &c) {
  uint8_t *p = t->DiscTargetProperty;
  p[48] = c.state;
  memcpy(p + 30, &c.flags, 2);
  memcpy(p + 32, &c.linkType, 2);
  memcpy(p + 36, &c.threshold, 4);
  memcpy(p + 40, &c.reason, 2);
  memcpy(p + 42, &c.peerType, 2);
  memcpy(p + 44, &c.period, 4);
  memcpy(p + 52, &c.seconds, 4);
}

TEST_F(XmlAllInfo, CongestionSectionOfEachPortKind) {
  clitest::SimulatedHost host("allinfo-congestion", kCongestionHost);
  using clitest::SimulatedHost;
  // Ports are numbered in the order the host text lists them: 0 and 1 on adapter A, 2 and 3 on B,
  // 4 on C and 5 on D.
  SDMDevice *a0 = SimulatedHost::Port(0), *a1 = SimulatedHost::Port(1);
  SetCongestion(SimulatedHost::Target(a0, 0), {1, 0xA, 12, 2, 1000, 2, 3, 50});
  // State 0 with event flags set: a second-generation port lists targets by state, so this one
  // must be missing from the expected section.
  SetCongestion(SimulatedHost::Target(a0, 1), {0, 0x6, 0, 0, 0, 0, 0, 0});
  // The reverse case: a nonzero state without flags is listed, with Clear as its last event. State
  // 5 prints as Unknown, and reason 7 and peer type 9 both print as Reserved.
  SetCongestion(SimulatedHost::Target(a0, 2), {5, 0, 7, 15, 0, 7, 9, 0});
  // State 0 again, but this port has the first generation, where the flags 0xC are enough to list
  // the target; its state then reads Slow. The port's second target gets no values and must not
  // appear.
  SetCongestion(SimulatedHost::Target(a1, 0), {0, 0xC, 3, 6, 20, 1, 15, 10});
  struct Case {
    size_t port;
    // The exact lines between the opening and closing congestion tags. An empty list, as for port
    // 3, means both tags are present with nothing between them.
    Lines section;
  } cases[] = {
      {0,
       {"\t\t<CongestedTarget WWPN=\"50:00:00:00:00:00:01:00\"", "\t\tCongestionCurrentState=\"Congested\"",
        "\t\tLastEvent=\"Delivery, Peer Congestion\"", "\t\tSecondsSinceLastEvent=\"12\"",
        "\t\tLinkIntegrityEventType=\"Loss-of-Synchronization\"", "\t\tLinkIntegrityThreshold=\"1000\"",
        "\t\tDeliveryReasonCode=\"Unable to Route\"", "\t\tPeerCongestionEventType=\"Oversubscription\"",
        "\t\tPeerCongestionEventPeriod=\"50\"/>",
        "\t\t<CongestedTarget WWPN=\"50:00:00:00:00:00:01:02\"", "\t\tCongestionCurrentState=\"Unknown\"",
        "\t\tLastEvent=\"Clear\"", "\t\tSecondsSinceLastEvent=\"7\"", "\t\tLinkIntegrityEventType=\"Device Specific\"",
        "\t\tLinkIntegrityThreshold=\"0\"", "\t\tDeliveryReasonCode=\"Reserved\"",
        "\t\tPeerCongestionEventType=\"Reserved\"", "\t\tPeerCongestionEventPeriod=\"0\"/>"}},
      // The first generation lists a target by its event flags.
      {1,
       {"\t\t<CongestedTarget WWPN=\"50:00:00:00:00:00:02:00\"", "\t\tCongestionCurrentState=\"Slow\"",
        "\t\tLastEvent=\"Link Integrity, Link Integrity\"", "\t\tSecondsSinceLastEvent=\"3\"",
        "\t\tLinkIntegrityEventType=\"Invalid CRC\"", "\t\tLinkIntegrityThreshold=\"20\"",
        "\t\tDeliveryReasonCode=\"Timeout\"", "\t\tPeerCongestionEventType=\"Device Specific\"",
        "\t\tPeerCongestionEventPeriod=\"10\"/>"}},
      {2, {"Congestion not detected"}},
      {3, {}},
      {4, {"Feature not supported"}},
      {5, {"HSCM Feature is currently disabled"}},
  };
  for (const Case &c : cases) {
    SDMDevice *d = SimulatedHost::Port(c.port);
    ASSERT_NE(d, nullptr) << c.port;
    bXmlOutPut = 1;
    // Format two is required, since format one has no congestion section to compare.
    bXmlOutPut2 = 1;
    XML_EmitAllInfo(d, 1);
    const Lines lines = Take();
    EXPECT_TRUE(hbatest::xmlWellFormed(Document(lines))) << Document(lines);
    auto open = std::find(lines.begin(), lines.end(), "\t<CongestionInfo>");
    // Searching from the opening tag also covers its absence: open is then the end, close becomes
    // the end too, and the assertion below stops the test before open + 1 is formed.
    auto close = std::find(open, lines.end(), "\t</CongestionInfo>");
    ASSERT_NE(close, lines.end()) << c.port;
    EXPECT_EQ(Lines(open + 1, close), c.section) << "port " << c.port;
  }
}

}  // namespace

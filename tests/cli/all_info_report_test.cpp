// The all-information report's own pieces: the adapter listing (adapters by
// serial number, physical and virtual port lines, a port with its
// status word set), the host block and its copy into caller buffers, the
// check made before HBA parameters are committed, and the section order of
// one port's report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cli/AllInfoReport.h"
#include "nvram/HbaParams.h"
#include "nvram/UserParamTables.h"
#include "output/EngineServices.h"
#include "tests/cli/cli_fixture.h"

namespace {

using Lines = std::vector<std::string>;

struct AllInfoReport : clitest::SinkTest {
  // Keeps the order of the lines, so callers can compare the result with an ordered list or index
  // into it.
  static Lines Starting(const Lines &all, const char *prefix) {
    Lines out;
    for (const std::string &l : all)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
};

TEST_F(AllInfoReport, AdapterListingCountsAdaptersBySerialNumber) {
  // The models are listed in fleet order, and the default HX1600 appears because these fleets name
  // no model. In the last row the ports A/0, B/0, B/1 and C/0 give four port lines, but the total
  // stays at three adapters.
  struct Case {
    const char *name;
    std::string fleet;
    Lines models;
    size_t portLines;
    const char *total;
  } cases[] = {
      {"one", "[adapter A]\nserial = S1\n[port A/0]\n", {"HBA Model HX1600 (SN S1):"}, 1, "Total Zendar HBA(s) : 1\n"},
      {"two",
       "[adapter A]\nserial = S1\n[port A/0]\n[port A/1]\n[adapter B]\nserial = s2\n[port B/0]\n",
       {"HBA Model HX1600 (SN S1):", "HBA Model HX1600 (SN s2):"},
       3,
       "Total Zendar HBA(s) : 2\n"},
      // Serial numbers that differ only in letter case name one adapter.
      {"case", "[adapter A]\nserial = SX\n[port A/0]\n[adapter B]\nserial = sx\n[port B/0]\n",
       {"HBA Model HX1600 (SN SX):"}, 2, "Total Zendar HBA(s) : 1\n"},
      // A virtual port adds a line, not an adapter.
      {"three",
       "[adapter A]\nserial = S1\n[port A/0]\n[adapter B]\nserial = S2\n[port B/0]\n[port B/1]\nkind = npiv\n"
       "[adapter C]\nserial = S3\n[port C/0]\n",
       {"HBA Model HX1600 (SN S1):", "HBA Model HX1600 (SN S2):", "HBA Model HX1600 (SN S3):"}, 4,
       "Total Zendar HBA(s) : 3\n"},
  };
  for (const Case &c : cases) {
    // Scoped to the loop body, so each host is torn down before the next one is discovered. Both
    // use the same environment variables and device lists.
    clitest::SimulatedHost host(std::string("listing-") + c.name, c.fleet);
    EXPECT_EQ(DisplayZendarDevices(), 0);
    const Lines all = Take();
    EXPECT_EQ(Starting(all, "HBA Model"), c.models) << c.name;
    // Port lines are recognised by their two leading spaces, so a change to that indent in the
    // report breaks this count.
    EXPECT_EQ(Starting(all, "  ").size(), c.portLines) << c.name;
    // Guards the index of the last line but one, which would wrap around on a shorter listing.
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2], std::string(80, '-'));
    EXPECT_EQ(all.back(), c.total) << c.name;
  }
}

TEST_F(AllInfoReport, PortLinesOfEachKindAndAStatusWordSet) {
  clitest::SimulatedHost host("listing-kinds", clitest::kSmallHost);
  // The word is set straight in the port record after discovery, so it has to be in place before
  // the listing is made. Port(1) is A/1, the second port of the first adapter.
  clitest::SimulatedHost::Port(1)->NotificationStatus = 0x200;
  EXPECT_EQ(DisplayZendarDevices(), 0);
  const Lines all = Take();
  // A SUN-branded board's model gains "-S"; text output is not escaped.
  EXPECT_EQ(Starting(all, "HBA Model"), (Lines{"HBA Model HX1600-S (SN ZS-A):", "HBA Model Q&A<2> (SN zs-b):"}));
  const Lines lines = Starting(all, "  ");
  // Four lines for two models: A/0, A/1, B/0 and the virtual B/1. The FCoE adapter C of the same
  // fleet adds neither a model nor a port line.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "  Port   1 WWPN 21:00:00:1d:7a:01:00:00 (HBA instance  0) Online 16 Gbps");
  // The status word's bit gives its text and no speed.
  EXPECT_EQ(lines[1], "  Port   2 WWPN 21:00:00:1d:7a:01:00:01 (HBA instance  1) Diag Port ");
  EXPECT_EQ(lines[3].rfind("  vPort ", 0), 0u) << lines[3];
}

TEST_F(AllInfoReport, EmptyHostAndXmlMode) {
  clitest::SimulatedHost host("listing-empty", "");
  EXPECT_EQ(DisplayZendarDevices(), 8);
  EXPECT_EQ(Take(), (Lines{"No compatible HBA(s) found in current system !"}));
  EXPECT_EQ(DisplayAllInformation(), 8);
  EXPECT_EQ(Take(), (Lines{"No compatible HBA(s) found in current system !"}));
  // With no adapter, XML mode differs from text mode: the listing returns 0 and prints nothing,
  // where text mode returns 8 with a message. TearDown clears the flag.
  bXmlOutPut = 1;
  EXPECT_EQ(DisplayZendarDevices(), 0);
  EXPECT_TRUE(Take().empty());
}

TEST_F(AllInfoReport, HostBlockAndCopy) {
  clitest::SimulatedHost host("host-block", "[adapter A]\n[port A/0]\n");
  ShowHostInfo();
  const Lines lines = Take();
  // A dashed rule, five labelled lines and a closing rule make seven. The count must hold before
  // the lines are indexed.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines.front(), std::string(80, '-'));
  EXPECT_EQ(lines.back(), std::string(80, '-'));
  const char *labels[] = {"Host Name                      : ", "OS Type                        : ",
                          "OS Version                     : ", "FO API Version                 : ",
                          "SDM API Version                : "};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(lines[i + 1].rfind(labels[i], 0), 0u) << lines[i + 1];
  // The copy holds what the block shows; a buffer left out is not written.
  char name[256], os[256];
  // The fill keeps leftover stack bytes from passing for a copied value.
  memset(os, 'x', sizeof os);
  // One size is passed for all the buffers, so name and os must have the same length. The null
  // third buffer is the one left out.
  EXPECT_EQ(GetHostInfo(name, os, nullptr, sizeof name), 0);
  // Labels are padded to 31 characters and followed by ": ", so the value starts at offset 33.
  EXPECT_EQ(lines[1].substr(33), std::string(name));
  EXPECT_EQ(lines[2].substr(33), std::string(os));
}

TEST_F(AllInfoReport, ConfigChangedByFamilyRule) {
  clitest::SimulatedHost host("config-changed",
                              "[adapter A]\n[port A/0]\n[adapter B]\ndevice = 0x2100\n[port B/0]\n");
  SDMDevice *recent = clitest::SimulatedHost::Port(0), *old = clitest::SimulatedHost::Port(1);
  HBAParamsInfo current;
  // Fields not set below stay 0. The LinkDownError and FastErrorReporting rows therefore give 9
  // against 0 and still expect no change, which shows that a difference in those rows does not
  // count.
  memset(&current, 0, sizeof current);
  current.DataRate = 2;
  current.InterruptDelayTimer = 3;
  current.EnableSelectableBoot = 1;
  current.NVMeEnable = 1;
  // Each row gives one parameter and the answer expected on both chips. DataRate 2 equals the
  // current 2 and is no change, while 4 differs and counts on both.
  struct Case {
    const char *row;
    int32_t value;
    int onRecent, onOld;
  } cases[] = {
      {"DataRate", 2, 0, 0},             {"DataRate", 4, 1, 1},
      {"InterruptDelayTimer", 5, 1, 0},  // counts only above chip family 0
      {"EnableSelectableBoot", 0, 1, 1}, {"EnableSelectableBoot", 1, 0, 0},
      {"NVMeEnable", 0, 1, 1},           {"LinkDownError", 9, 0, 0},
      {"FastErrorReporting", 9, 0, 0},
  };
  InitializeParamTable();
  // A freshly initialised table holds no given values, so nothing can differ from the current
  // parameters.
  EXPECT_EQ(IsConfigChanged(recent, &current), 0);  // nothing given
  EXPECT_EQ(IsConfigChanged(nullptr, &current), 0);
  for (const Case &c : cases) {
    // Each row needs a fresh table. A DataRate of 4 left from the row before would make the old
    // chip report a change for InterruptDelayTimer, where 0 is expected.
    InitializeParamTable();
    bool found = false;
    for (UserParamEntry &row : User_NVRam_Entry)
      if (strcmp(row.Name, c.row) == 0) {
        row.Value = c.value;
        found = true;
      }
    // Without this check a misspelled row name would leave the table untouched, and the rows that
    // expect 0 would pass without testing anything.
    ASSERT_TRUE(found) << c.row;
    EXPECT_EQ(IsConfigChanged(recent, &current), c.onRecent) << c.row << "=" << c.value;
    EXPECT_EQ(IsConfigChanged(old, &current), c.onOld) << c.row << "=" << c.value;
  }
  // The table is global, so the value given by the last row must not reach later tests.
  InitializeParamTable();
}

TEST_F(AllInfoReport, SectionOrderOfOnePort) {
  clitest::SimulatedHost host("report-one", clitest::kSmallHost);
  AllInfoForThisOneDevice(clitest::SimulatedHost::Port(0));
  const Lines lines = Take();
  // Titles are compared as whole lines, with their line breaks, spelling and trailing spaces, so a
  // wording change in the report has to be made here too.
  const char *titles[] = {"\nHBA General Information\n",     "\nHBA Flash Conponent Information \n",
                          "\nHBA VPD Information\n",         "\nHBA Parameters Information\n",
                          "\nTargets/LUNs Information\n",    "\nTarget Persistent Binding Information\n",
                          "\nSelective LUN Mapping Information\n", "\nHSCM Configuration\n",
                          "\nHSCM Status - HBA port\n",         "\nHSCM Status - Storage Devices\n"};
  size_t at = 0;
  for (const char *t : titles) {
    // The search resumes just past the previous title, so a section printed too early is not found
    // and fails as out of order. Other lines and sections may stand between the listed ones.
    size_t i = at;
    while (i < lines.size() && lines[i] != t) ++i;
    ASSERT_LT(i, lines.size()) << "missing or out of order: " << t;
    EXPECT_EQ(lines[i - 1], std::string(80, '-')) << t;
    at = i + 1;
  }
  // The boot devices view stands, without a title, before the congestion
  // configuration.
  const auto selective = std::find(lines.begin(), lines.end(), "\nSelective LUN Mapping Information\n");
  const auto hscm = std::find(selective, lines.end(), "\nHSCM Configuration\n");
  // find_if returns its end iterator hscm when no line matches, so inequality means that a line
  // with "Boot" lies between the two titles.
  EXPECT_NE(std::find_if(selective, hscm, [](const std::string &l) { return l.find("Boot") != std::string::npos; }),
            hscm);
  EXPECT_EQ(lines.front().rfind("Time and date:\t\t\t", 0), 0u);
  EXPECT_EQ(lines.back().rfind("Elapsed Time: ", 0), 0u);
  AllInfoForThisOneDevice(nullptr);
  EXPECT_EQ(Take(), (Lines{"Adapter not found!"}));
}

// The binding sections need a driver that keeps bindings: an ioctl "-k"
// driver of the hypervisor has none; a chip 0x2431 port has no parameters.
TEST_F(AllInfoReport, SectionsLeftOutByDriverAndChip) {
  // The bindings go when the version holds both "ioctl" and "-k", in either order. Either one
  // alone keeps them, as the -ioctl-vm and -k-vm rows show.
  struct Case {
    const char *keys;
    bool bindings, parameters;
  } cases[] = {
      {"driver_version = 10.02.00.0-ioctl-k-vm\n", false, true},
      {"driver_version = 10.02.00.0.k-ioctl-vm\n", false, true},
      // "vmw" holds on the simulated hypervisor host whatever the version.
      {"driver_version = 10.02.00.0-ioctl-k\n", false, true},
      {"driver_version = 10.02.00.0-ioctl-vm\n", true, true},
      {"driver_version = 10.02.00.0-k-vm\n", true, true},
      {"device = 0x2431\ndriver_version = 10.02.00.0-k\n", true, false},
  };
  int n = 0;
  for (const Case &c : cases) {
    // The counter gives the rows separate directories, report-skip0 to report-skip5. The keys come
    // right after the adapter header, so they belong to the adapter and not to the port.
    clitest::SimulatedHost host("report-skip" + std::to_string(n++),
                                std::string("[adapter A]\n") + c.keys + "[port A/0]\n[target A/0/0]\n");
    AllInfoForThisOneDevice(clitest::SimulatedHost::Port(0));
    const Lines lines = Take();
    // Matches a whole line, not a part of one, so the titles need their exact line breaks and
    // trailing space.
    auto has = [&](const char *t) {
      for (const std::string &l : lines)
        if (l == t) return true;
      return false;
    };
    // The three binding sections appear or vanish together, independently of the parameters
    // section.
    EXPECT_EQ(has("\nDriver Settings Information \n"), c.bindings) << c.keys;
    EXPECT_EQ(has("\nTarget Persistent Binding Information\n"), c.bindings) << c.keys;
    EXPECT_EQ(has("\nSelective LUN Mapping Information\n"), c.bindings) << c.keys;
    EXPECT_EQ(has("\nHBA Parameters Information\n"), c.parameters) << c.keys;
  }
}

TEST_F(AllInfoReport, EntriesForMissingPorts) {
  clitest::SimulatedHost host("report-missing", "[adapter A]\n[port A/0]\n");
  // Differs from the simulated ports in its sixth byte, 0x09, so the lookup must fail. The message
  // prints the eight bytes in lower-case hex with colons.
  const uint8_t wwpn[8] = {0x21, 0, 0, 0x1d, 0x7a, 0x09, 0, 0};
  EXPECT_EQ(DisplayAllInformationByDevNum(7), 8);
  EXPECT_EQ(Take(), (Lines{"Unable to locate the specified HBA (Instance 7)!"}));
  EXPECT_EQ(DisplayAllInformationByDevWWPN(wwpn), 8);
  EXPECT_EQ(Take(), (Lines{"Adapter not found (WWPN=21:00:00:1d:7a:09:00:00)!"}));
  bXmlOutPut = 1;
  // In XML mode the same refusal must still arrive inside a well-formed document, not as a bare
  // text line.
  EXPECT_EQ(DisplayAllInformationByDevNum(7), 8);
  const std::string doc = Document(Take());
  EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
  EXPECT_NE(doc.find("Unable to locate the specified HBA (Instance 7)!"), std::string::npos);
  // The previous Take emptied the sink, so the document checked next holds this report alone.
  EXPECT_EQ(DisplayAllInformationByDevNum(0), 0);
  EXPECT_TRUE(hbatest::xmlWellFormed(Document(Take())));
}

}  // namespace

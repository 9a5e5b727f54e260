// The engine's command line run for real: engine-host from a private copy of
// the staged tree in the sandbox, exact output and status.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

const char kFleet[] = R"(
[adapter A]
serial = EH01
[port A/0]
[port A/1]
)";

class EngineHost : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    box_ = std::make_unique<hbatest::Sandbox>(std::string("engine-host-") + info->name());
    ASSERT_TRUE(box_->useStageWithProgram("engine-host"));
    box_->setEnv("HBACORE_NO_SLEEP=1");
    box_->writeFleet(kFleet);
  }
  hbatest::RunResult engine(const std::vector<std::string> &args) {
    std::vector<std::string> argv = {"/opt/PelgFcEsxcliPlugin/bin/engine-host"};
    argv.insert(argv.end(), args.begin(), args.end());
    return box_->run(argv);
  }
  void writeStageFile(const std::string &name, const std::string &text) {
    std::ofstream(box_->workDir() + "/stage/" + name, std::ios::trunc | std::ios::binary) << text;
  }
  std::unique_ptr<hbatest::Sandbox> box_;
};

const char kBuildDocument[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<Zendar>\n"
    "    <AppName>Vistamon FCAPI</AppName>\n"
    "    <AppVersion>v3.0.0 Build 3 </AppVersion>\n"
    "    <VersionInfo>\n"
    "\t<Name>Vistamon FCAPI</Name>\n"
    "\t<Version>v3.0.0 Build 3 </Version>\n"
    "\t<CopyRight>Copyright (c) Pellago. All rights reserved.</CopyRight>\n"
    "\t<Desc>Pellago FC/FCoE Common Library</Desc>\n"
    "\t<BuildType>Release</BuildType>\n"
    "\t<BuildDate>Sep 27 2023 12:00:33</BuildDate>\n"
    "    </VersionInfo>\n"
    "    <Status> 0 </Status>\n"
    "    <Reboot> 0 </Reboot>\n"
    "</Zendar>\n";

std::string ErrorDocument(const std::string &message) {
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
         "<Zendar>\n"
         "    <AppName>Vistamon FCAPI</AppName>\n"
         "    <AppVersion>v3.0.0 Build 3 </AppVersion>\n"
         "    <Status> 1 </Status>\n"
         "    <ErrorMsg> " +
         message +
         " </ErrorMsg>\n"
         "    <Reboot> 0 </Reboot>\n"
         "</Zendar>\n";
}

bool Exists(const std::string &path) { return hbatest::runCommand({"/usr/bin/test", "-e", path}).status == 0; }
// The simulated host is seeded at the first discovery.
bool Discovered(const hbatest::Sandbox &box) { return Exists(box.stateDir() + "/state.conf"); }

TEST_F(EngineHost, VersionDocumentAndHelp) {
  auto r = engine({"-x", "-v"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBuildDocument);
  EXPECT_TRUE(hbatest::xmlWellFormed(r.out));
  // A help request with XML output is refused as text, and no command runs.
  r = engine({"-x", "-h"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Online help is not available with XML output!\n");
  // The version alone: the banner is empty here.
  r = engine({"/V"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(Discovered(*box_)) << "nothing was initialised";
}

TEST_F(EngineHost, RefusedLinesPrintOneMessageAndInitialiseNothing) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {{"-bogus"}, 137, "Unsupported command line option!\n"},
      {{"-x", "-bogus"}, 137, ErrorDocument("Unsupported command line option!")},
      {{"-x", "-i", "0", "<v&p>"}, 135, ErrorDocument("Unsupported command line option &apos;&lt;v&amp;p&gt;&apos;!")},
      {{"-l", "all"}, 130, "Please specify the HBA instance or WWPN number!\n"},
      {{"-i", "7a"}, 135, "Unsupported command line option '7a'!\n"},
      {{"-t", "0", "2100001d7a0100ag"}, 132, "Invalid World Wide Port Name!\n"},
      {{"-c", "-o"}, 134, "Option requires additional input(s)!\n"},
      {{"-tp"}, 136, "This feature is not available or disabled!\n"},
      {{"-x", "-tp"}, 136, ErrorDocument("This feature is not available or disabled!")},
      {{"-fwdump", "0"}, 134, "Option requires additional input(s)!\n"},
      {{"-x", "-mbiv", "all", "--rec"}, 130, ErrorDocument("Please specify the HBA instance or WWPN number!")},
      {{"-b", "0", "/opt/none.bin"}, 1, "Unable to open boot/multi-boot image file (/opt/none.bin)!\n"},
      {{"-b", "0", "-rg", "nvram", "x.bin"}, 36, "Unknown flash update region!\n"},
      {{"-sfpdump", "0", "--hex"}, 135, "Invalid option '--hex'!\n"},
      {{"-lunqos", "0", "--show", "x"}, 137, "Unsupported command line option '--show'!\n"},
      {{"-x", "-scm", "0", "--mon", "-I", "0"}, 137, ErrorDocument("Invalid/unsupported input!")},
      {{"-lcb", "0", "-BC", "blink"}, 137, "Invalid/unsupported input!\n"},
      {{"-fcep", "0", "-L", "8"}, 136, "This feature is not available or disabled!\n"},
      {{"--nvme", "-e", "0", "2000001b32aabb01", "2100001b32aabb01", "5", "2", "prim"}, 135,
       "Invalid NVMe storage enable flags!\n"},
  };
  for (const Case &c : cases) {
    auto r = engine(c.args);
    std::string name = ::testing::PrintToString(c.args);
    EXPECT_EQ(r.status, c.status) << name;
    EXPECT_EQ(r.out, c.out) << name;
    if (c.out[0] == '<') {
      EXPECT_TRUE(hbatest::xmlWellFormed(r.out)) << name;
    }
  }
  EXPECT_FALSE(Discovered(*box_)) << "nothing was initialised";
}

TEST_F(EngineHost, OptionFileWords) {
  const std::string opts = box_->workDir() + "/opts.txt";
  std::ofstream(opts, std::ios::binary | std::ios::trunc) << "-i\n0\tvpd\n";
  auto r = engine({"-x", "-f", opts, "-c"});
  EXPECT_EQ(r.status, 135);
  EXPECT_EQ(r.out, ErrorDocument("Unsupported command line option &apos;0\tvpd&apos;!"));
  // Messages of the file reader itself stay text.
  std::ofstream(opts, std::ios::binary | std::ios::trunc) << std::string(4095, ' ');
  r = engine({"-x", "-f", opts});
  EXPECT_EQ(r.status, 15);
  EXPECT_EQ(r.out, "Maximum file size exceeded!\n");
  std::ofstream(opts, std::ios::binary | std::ios::trunc) << "-f " + opts;
  r = engine({"-f", opts});
  EXPECT_EQ(r.status, 134);
  EXPECT_EQ(r.out, "Unsupported command line option!\n");
  r = engine({"-f", opts + ".missing"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Unable to open file '" + opts + ".missing' for reading!\n");
  EXPECT_FALSE(Discovered(*box_)) << "nothing was initialised";
}

TEST_F(EngineHost, AcceptedCommandBringsTheAdapterLayerUp) {
  std::ofstream(box_->workDir() + "/opts.txt", std::ios::trunc) << "-i 0 vpd\n";
  auto r = engine({"-f", box_->workDir() + "/opts.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(Discovered(*box_)) << "the host was discovered";
  // The topology command follows its preference key.
  writeStageFile("pfadm.properties", "node.agent.fabric.scanning.enable=1\n");
  r = engine({"-topology"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
}

// The usage texts and the help listing, called by a program hosting the
// engine: exact lines through the print sink, nothing initialised.
TEST_F(EngineHost, UsageTextsHelpListingAndHelpFile) {
  auto r = engine({"--usage", "DisplayGetFirmwareDumpUsage"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "HBA Firmware Dump Command\n"
            "USAGE:\n"
            "   Save the adapter's firmware dump:\n"
            "   portadm -fwdump <hba instance>|<hba wwpn> <file name>\n"
            "Options:\n"
            "   <hba instance>   Adapter port instance number.\n"
            "   <hba wwpn>       Adapter port World Wide Name.\n"
            "   <file name>      The compressed firmware dump file.\n");
  // A title ending in a newline leaves an empty line after it.
  r = engine({"--usage", "DisplayGetFCTraceUsage"});
  const std::string head = "Fibre Channel HBA Exended Trace Command\n\nUSAGE:\n";
  EXPECT_EQ(r.out.substr(0, head.size()), head);
  // The optional FCoE sections follow the installation's preference file.
  r = engine({"--usage", "DisplayCarvaExtendedUsage"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  writeStageFile("pfadm.properties", "node.carva.reset.fcoe.enable=1\nnode.hba.virtual.vf.enable=1\n");
  r = engine({"--usage", "DisplayCarvaExtendedUsage"});
  EXPECT_EQ(r.out,
            "   FCoE Reset:\n\n"
            "      Reset the FCoE engine:\n"
            "      portadm -fcoe <hba instance>|<hba wwpn> --reset\n\n");
  r = engine({"--usage", "DisplayQoSUsage"});
  EXPECT_EQ(r.out.find("NPIV Quality of Service (QoS)"), std::string::npos);
  EXPECT_NE(r.out.find("\nVirtual Fabric Quality of Service (QoS)\n"), std::string::npos);
  r = engine({"--help-text", "AppUsage"});
  EXPECT_EQ(r.out, "Usage: padm [options]\n\n");
  r = engine({"--help-text", "GetThermalTemperatureTable"});
  const std::string caption = "\n                    Table 6: Thermal Temperature Settings\n";
  ASSERT_GT(r.out.size(), caption.size());
  EXPECT_EQ(r.out.substr(r.out.size() - caption.size()), caption);
  EXPECT_EQ(engine({"--usage", "DisplayNoSuchUsage"}).status, 2);
  // The installation's help file, paged every 25 lines; the Enter wait
  // returns at once.
  std::string text, want;
  for (int i = 1; i <= 26; ++i) {
    text += "line " + std::to_string(i) + "\n";
    want += "line " + std::to_string(i) + "\n\n";
    if (i == 25) want += "\n\t\tPress <Enter> to continue: \n";
  }
  writeStageFile("fc_contents.dat", text);
  r = engine({"--help", "1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, want);
  r = engine({"--help-file", "/opt/PelgFcEsxcliPlugin/no%sfile", "0"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Couldn't open file /opt/PelgFcEsxcliPlugin/no%sfile for reading.\n");
  EXPECT_FALSE(Discovered(*box_)) << "nothing was initialised";
}

// An accepted flash command line runs: the host is discovered.
TEST_F(EngineHost, AcceptedFlashLineRuns) {
  auto r = engine({"-mbiv", "0", "--info"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(Discovered(*box_));
}

// An accepted congestion profile line runs as well.
TEST_F(EngineHost, AcceptedCongestionLineRuns) {
  auto r = engine({"-hscm", "0", "--profile", "RD", "1", "AC", "2"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(Discovered(*box_));
}

// The start-up form with the status thread: with events enabled in the
// preferences the monitor reports the queued events; cleanup then stops it.
TEST_F(EngineHost, StatusThreadRunsTheEventMonitor) {
  box_->writeFleet(std::string(kFleet) + "events = 3,2\n[adapter B]\nmodel = EHB\n[port B/0]\nevents = 9\n");
  writeStageFile("pfadm.properties", "node.app.core.aen.enable=1\n");
  auto r = engine({"--initialize"});
  EXPECT_EQ(r.status, 0);
  // One whole pass: cleanup lets the monitor end it before the lists go.
  EXPECT_EQ(r.out, "\nHBA 1-HX1600: Event[0] (Link Down)\nHBA 1-HX1600: Event[1] (Link Up)\n\nHBA 2-EHB: Event[0] (FEC Active)\n")
      << r.err;
}

// Without any adapter the monitor's start ends the process with SIGTERM,
// through the termination work.
TEST_F(EngineHost, NoAdapterEndsTheProcessWithSigterm) {
  box_->writeFleet("# no adapters\n");
  writeStageFile("pfadm.properties", "node.app.core.aen.enable=1\n");
  auto r = engine({"--initialize"});
  EXPECT_EQ(r.status, 128 + 15) << r.err;
  EXPECT_EQ(r.out, "");
}

// A host supplying the executor runs the all-information report of "-z":
// one port's document in both XML formats, through xmllint; the sections
// the report composes itself exact in format 2.
TEST_F(EngineHost, AllInformationReportOfOnePort) {
  box_->writeFleet(R"(
[adapter A]
serial = EH01
[port A/0]
driver_attributes = 0x04000000
[target A/0/0]
wwpn = 50:00:00:00:00:00:00:01
congestion_state = 1
seconds_since_event = 9
[lun A/0/0/0]
)");
  // The element lines that start a line, outside the transceiver data.
  auto skeleton = [](const std::string &doc) {
    std::vector<std::string> out;
    std::istringstream in(doc);
    bool dmi = false;
    for (std::string line; std::getline(in, line);) {
      if (line == "<DMI>") dmi = true;
      if (!dmi && line.rfind("<", 0) == 0) out.push_back(line);
      if (line == "</DMI>") dmi = false;
    }
    return out;
  };
  auto r = engine({"--executor", "-x", "-z", "0"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(hbatest::xmlWellFormed(r.out)) << r.out;
  EXPECT_EQ(skeleton(r.out), (std::vector<std::string>{
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<Zendar>", "<Flash>", "<Info ", "</Flash>", "<VPD>",
      "</VPD>", "<Param ", "<BootDevice>", "</BootDevice>", "<DriverSettings>", "</DriverSettings>", "</Zendar>"}));
  r = engine({"--executor", "-x2", "-z", "0"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(hbatest::xmlWellFormed(r.out)) << r.out;
  EXPECT_EQ(skeleton(r.out), (std::vector<std::string>{
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<Zendar>", "<Information>", "</Information>", "<Flash>",
      "<Info ", "</Flash>", "<VPD>", "</VPD>", "<Parameters>", "<Param ", "</Parameters>", "<TargetList>",
      "<LUNList>", "</LUNList>", "</TargetList>", "<PersistentBinding>", "</PersistentBinding>", "<SelectiveLUN>",
      "</SelectiveLUN>", "<BootDeviceInfo>", "<BootDeviceInfo>", "</BootDeviceInfo>", "</BootDeviceInfo>",
      "<DriverSettings>", "</DriverSettings>", "</Zendar>"}));
  const size_t targets = r.out.find("<TargetList>\n"), dmi = r.out.find("<DMI>\n"), end = r.out.find("</DMI>\n");
  ASSERT_TRUE(targets != std::string::npos && dmi != std::string::npos && end != std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(targets, dmi - targets),
    "<TargetList>\n"
    "\t<Target>\n"
    "\t\t<WWNN>50:0a:1d:00:01:00:80:00</WWNN>\n"
    "\t\t<WWPN>50:00:00:00:00:00:00:01</WWPN>\n"
    "\t\t<PortID>02:01:00</PortID>\n"
    "\t\t<StorageType>FCP Disk</StorageType>\n"
    "\t\t<Info Path=\"0\"\n"
    "\t\tID=\"0\"\n"
    "\t\tVendor=\"ZSIM    \"\n"
    "\t\tProductID=\"DISK            \"\n"
    "\t\tRevision=\"0001\"\n"
    "\t\tStorageNQN=\"N/A\"\n"
    "\t\tStorageCtrlId=\"0x0\"\n"
    "\t\tSerialNumber=\"ZS00000001\"\n"
    "\t\tDeviceID=\"0x00\"\n"
    "\t\tPortID=\"02:01:00\"\n"
    "\t\tType=\"FCP Disk \"\n"
    "\t\tLunCount=\"1\"\n"
    "\t\tRemoteType=\"Unknown\"\n"
    "\t\tSessionState=\"N/A\"\n"
    "\t\tSecureMode=\"Disabled\"\n"
    "\t\tCongestionCurrentState=\"Unknown\"\n"
    "\t\tLinkIntegrityEvents=\"No\"\n"
    "\t\tSecondsSinceLastEvents=\"9\"\n"
    "\t\tIOThrottling=\"None\"\n"
    "\t\tVirtualLane=\"N/A\"\n"
    "\t\tDeviceStatus=\"Online\" />\n"
    "<LUNList>\n"
    "\t<LUN ID=\"0\"\n"
    "\t\tWWULN=\"60:0a:1d:70:01:00:00:00:00:00:00:00:00:00:00:00\"\n"
    "\t\tVendor=\"ZSIM    \"\n"
    "\t\tProduct=\"DISK            \"\n"
    "\t\tRevision=\"0001\"\n"
    "\t\tSize=\"1.00 GB\"\n"
    "\t\tType=\"SBC-2 Direct access block device (e.g. magnetic disk)\"\n"
    "\t\tOSLunName=\"vmhba1:C0:T0:L0\"/>\n"
    "</LUNList>\n"
    "\t</Target>\n"
    "</TargetList>\n"
    "<PersistentBinding>\n"
    "</PersistentBinding>\n"
    "<SelectiveLUN>\n"
    "</SelectiveLUN>\n"
    "<BootDeviceInfo>\n"
    "<BootDeviceInfo>\n"
    "\t\t<Param EnableSelectableBoot=\"Unsupported\" />\n"
    "\t\t<BootDevice TargetWWPN=\"Unsupported\" LUNID=\"Unsupported\" />\n"
    "</BootDeviceInfo>\n"
    "</BootDeviceInfo>\n"
    "<DriverSettings>\n"
    "\t\t<Info PersistentPlusNew=\"Enable\"\n"
    "\t\tPersistentOnly=\"Disable\"\n"
    "\t\tNewOnly=\"Disable\"\n"
    "\t\tBindbyWWPN=\"Enable\"\n"
    "\t\tBindbyPortID=\"Disable\"/>\n"
    "</DriverSettings>\n");
  EXPECT_EQ(r.out.substr(end),
    "</DMI>\n"
    "\t<CongestionInfo>\n"
    "\t\t<CongestedTarget WWPN=\"50:00:00:00:00:00:00:01\"\n"
    "\t\tCongestionCurrentState=\"Congested\"\n"
    "\t\tLastEvent=\"Clear\"\n"
    "\t\tSecondsSinceLastEvent=\"9\"\n"
    "\t\tLinkIntegrityEventType=\"Unknown\"\n"
    "\t\tLinkIntegrityThreshold=\"0\"\n"
    "\t\tDeliveryReasonCode=\"Unknown\"\n"
    "\t\tPeerCongestionEventType=\"Clear\"\n"
    "\t\tPeerCongestionEventPeriod=\"0\"/>\n"
    "\t</CongestionInfo>\n"
    "     </HBA> \n"
    "    <Status> 0 </Status>\n"
    "    <Reboot> 0 </Reboot>\n"
    "</Zendar>\n");
  // The text report of every port runs to its end.
  r = engine({"--executor", "-z"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nHSCM Configuration\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nElapsed Time: "), std::string::npos) << r.out;
  // A port that is not there: the error document and 8.
  r = engine({"--executor", "-x", "-z", "7"});
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(r.out, ErrorDocument("Unable to locate the specified HBA (Instance 7)!"));
}

}  // namespace

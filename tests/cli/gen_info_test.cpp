// The general information of a port: the text report's rules (supported
// speeds, temperature, lockdown), the whole report of physical, virtual and
// FCoE ports, and the GeneralInfo element in both XML formats.
#include <string>
#include <vector>

#include "cli/HbaGenInfo.h"
#include "tests/cli/cli_fixture.h"

namespace {

using clitest::SimulatedHost;
using Lines = std::vector<std::string>;

// A driver version that reports supported speeds, and one that does not.
const char kSpeedDriver[] = "10.02.00.0-k";
const char kOldDriver[] = "3.01.00.00";

struct GenInfoTest : clitest::SinkTest {
  void TearDown() override {
    delete host_;
    SinkTest::TearDown();
  }
  void Host(const std::string &fleet) {
    delete host_;
    host_ = nullptr;
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name() + std::to_string(++hosts_);
    host_ = new SimulatedHost(name, fleet);
  }
  // The value of the report line with this label, or "(none)".
  static std::string Value(const Lines &lines, const std::string &label) {
    for (const std::string &l : lines)
      if (l.size() > 33 && l.compare(0, 31, label + std::string(31 - label.size(), ' ')) == 0) return l.substr(33);
    return "(none)";
  }
  static Lines Report(SDMDevice *d) {
    EXPECT_EQ(PrintHBAGenInfos(d), 0);
    return Take();
  }
  SimulatedHost *host_ = nullptr;
  int hosts_ = 0;
};

TEST_F(GenInfoTest, SupportedSpeedsByChipFamilyAndDriver) {
  struct Case {
    const char *device;
    const char *driver;
    const char *speeds;  // the port's supported data rates
    const char *text;
  } cases[] = {
      {"0x2100", kOldDriver, "1", "1 Gbps"},
      {"0x2312", kOldDriver, "1,2", "1 2 Gbps"},
      {"0x5432", kOldDriver, "2", "2 Gbps"},
      {"0x2422", kOldDriver, "4", "1 2 4 Gbps"},
      {"0x8432", kOldDriver, "4", "4 Gbps"},
      {"0x8021", kOldDriver, "10", "10 Gbps"},
      {"0x8020", kSpeedDriver, "10", "Unknown"},
      {"0x8022", kSpeedDriver, "10", "Unknown"},
      {"0x8030", kSpeedDriver, "10", "Unknown"},
      {"0x8031", kSpeedDriver, "10", "Unknown"},
      {"0x8032", kOldDriver, "8,16", "Unknown"},
      {"0x8032", kSpeedDriver, "8,10,16,64", "8 16 64 Gbps"},
      {"0x8044", kSpeedDriver, "2,10,4", "2 10 4 Gbps"},
      {"0x8044", kOldDriver, "2,10,4", "4 8 16 Gbps"},
      {"0x2281", kSpeedDriver, "16,32,64", "16 32 64 Gbps"},
      {"0x2281", kOldDriver, "16,32,64", "16 32 64 Gbps"},
      {"0x2261", kSpeedDriver, "8,16,32", "8 16 32 Gbps"},
  };
  std::string fleet;
  int n = 0;
  for (const Case &c : cases) {
    const std::string name = "A" + std::to_string(n++);
    fleet += "[adapter " + name + "]\ndevice = " + c.device + "\ndriver_version = " + c.driver + "\n[port " + name +
             "/0]\nsupported_speeds = " + c.speeds + "\n";
  }
  Host(fleet);
  n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + c.driver);
    EXPECT_EQ(Value(Report(SimulatedHost::Port(n++)), "Supported Speed(s)"), c.text);
  }
}

TEST_F(GenInfoTest, TemperatureByChipFamilyAndAnswer) {
  Host(R"(
[adapter A]
device = 0x2261
temperature = 45
temperature_fraction = 5
[port A/0]
[port A/1]
fault.SDGetBoardTemp = 0x20000066
[port A/2]
fault.SDGetBoardTemp = 0x2000006F
[port A/3]
fault.SDGetBoardTemp = 0x20000072
[adapter B]
device = 0x8032
[adapter C]
device = 0x2432
[adapter D]
device = 0x5432
[adapter E]
device = 0x2031
temperature = -12
firmware_version = 6.6.0
)");
  struct Case {
    const char *text;  // "(none)": no line
    const char *element;
  } cases[] = {
      {"45 ", "45.5"},
      {"Firmware mailbox unsupported", "Firmware mailbox unsupported"},
      {"Firmware mailbox failed", "Firmware mailbox failed"},
      {"Unknown", "Unknown"},
      {"N/A", "N/A"},     // family 22 reads no temperature
      {"(none)", "N/A"},  // nor do the older families
      {"(none)", "N/A"},
      {"-12 ", "-12.0"},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    SCOPED_TRACE(i);
    SDMDevice *d = SimulatedHost::Port(i);
    EXPECT_EQ(Value(Report(d), "HBA Temperature (C)"), cases[i].text);
    EXPECT_EQ(XML_2_EmitHBAGenInfo(d, 0, 0), 0);
    const std::string doc = Document(Take());
    EXPECT_NE(doc.find(std::string("\t\tHBATemperature=\"") + cases[i].element + "\"\n"), std::string::npos) << doc;
  }
}

TEST_F(GenInfoTest, LockdownLinesByAnswer) {
  Host(R"(
[adapter A]
device = 0x2261
optionrom_flags = 0x21
mpi_version = 2.1.3
driver_attributes = 0x02000000
[port A/0]
lockdown_support = 2
lockdown_fw = 0x08000008
[port A/1]
driver_attributes = 0
lockdown_support = 7
[port A/2]
lockdown_firmware = no
[port A/3]
mpi_version = 255.255.255
[adapter C]
device = 0x2261
optionrom_flags = 0x01
mpi_version = 2.1.3
driver_attributes = 0x02000000
lockdown_support = 7
lockdown_config = 0x01000001
[adapter B]
device = 0x2031
lockdown_support = 7
)");
  struct Case {
    const char *config, *firmware, *mpi;
    const char *element[3];
  } cases[] = {
      {"Disabled", "Enabled", "Disabled", {"Disabled", "Enabled", "Disabled"}},
      {"Unsupported driver", "Unsupported driver", "Unsupported driver",
       {"Unsupported driver", "Unsupported driver", "Unsupported driver"}},
      {"Unsupported firmware", "Unsupported firmware", "Unsupported firmware",
       {"Unsupported firmware", "Unsupported firmware", "Unsupported firmware"}},
      {"N/A", "MPI Firmware not active", "N/A", {"N/A", "N/A", "N/A"}},
      {"Unknown", "Unknown", "Unknown", {"Unknown", "Unknown", "Unknown"}},
      {"N/A", "N/A", "N/A", {"N/A", "N/A", "N/A"}},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    SCOPED_TRACE(i);
    SDMDevice *d = SimulatedHost::Port(i);
    const Lines lines = Report(d);
    EXPECT_EQ(Value(lines, "Config Lockdown"), cases[i].config);
    EXPECT_EQ(Value(lines, "Firmware Update Lockdown"), cases[i].firmware);
    EXPECT_EQ(Value(lines, "MPI Lockdown"), cases[i].mpi);
    XML_2_EmitHBAGenInfo(d, 0, 0);
    const std::string doc = Document(Take());
    const char *names[] = {"ConfigLockdown", "FWUpdateLockdown", "MpiLockdown"};
    for (int k = 0; k < 3; ++k)
      EXPECT_NE(doc.find(std::string("\t\t") + names[k] + "=\"" + cases[i].element[k] + "\"\n"), std::string::npos)
          << doc;
  }
}

// Adapter A: a family-25 board with a target, congestion events and an
// adapter alias; its second port is virtual. Adapter B: a converged (FCoE)
// function of family 15. Adapter C: its port property, NVMe host identity and
// firmware property cannot be read.
const char kReportHost[] = R"(
[adapter A]
model = HX3202
serial = GI-A&1
device = 0x2261
driver_version = 10.02.00.0-k
driver_attributes = 0x00800000
optionrom_flags = 0x45
temperature = 41
[port A/0]
supported_speeds = 8,16,32
scm_current_events = 7
scm_link_integrity_event_threshold = 12
scm_delivery_notification = 4
scm_fabric_connection_flags = 3
[target A/0/0]
wwpn = 50:00:00:00:00:00:00:01
[port A/1]
kind = npiv
[adapter B]
device = 0x8001
[port B/0]
kind = fcoe
[adapter C]
device = 0x2261
[port C/0]
fault.SDGetHbaDevicePortProperty = 0x20000074
fault.SDGetNVMeHostInfo = 0x20000074
fault.SDGetHbaDeviceFirmwareProperty = 0x20000074
)";

const Lines kPhysicalReport = {
    std::string(80, '-'),
    "Host Name                      : ",
    "Host NQN                       : nqn.2014-08.org.nvmexpress:uuid:5a53494d-0000-4000-8000-001d7a010000",
    "Host ID                        : 5a53494d000040008000001d7a010000",
    "HBA Instance                   : 0",
    "HBA Model                      : HX3202",
    "HBA Description                : ",
    "HBA ID                         : 0-HX3202",
    "HBA Alias                      : ",
    "HBA Port                       : 1",
    "Port Alias                     : ",
    "Node Name                      : 20:00:00:1d:7a:01:00:00",
    "Port Name                      : 21:00:00:1d:7a:01:00:00",
    "Port ID                        : 01:01:00",
    "Principal Fabric WWN           : 10:00:00:1d:7a:f0:00:01",
    "Adjacent Fabric WWN            : 10:00:00:1d:7a:f0:00:01",
    "Serial Number                  : GI-A&1",
    "Driver Version                 : 10.02.00.0-k",
    "BIOS Version                   : 3.71",
    "Running Firmware Version       : 9.12.01",
    "Running MPI Firmware Version   : 0.00.00",
    "Running PEP Firmware Version   : 0.00.00",
    "Flash BIOS Version             : 3.71",
    "Flash FCode Version            : 0.00",
    "Flash EFI Version              : N/A",
    "Flash Firmware Version         : 9.12.01",
    "Flash MPI Firmware Version     : N/A",
    "Flash PEP Firmware Version     : 0.00.00",
    "Actual Connection Mode         : Point to Point",
    "Actual Data Rate               : 16 Gbps",
    "Supported Speed(s)             : 8 16 32 Gbps",
    "Chip Model Name                : VCX2261 32Gb 2-port FC PCI Express Adapter",
    "Chip Revision                  : 0x1(A0)",
    "PortType (Topology)            : NPort",
    "Target Count                   : 1",
    "PCI Bus Number                 : 16",
    "PCI Device Number              : 0",
    "PCI Function Number            : 0",
    "PCI Device ID                  : 0x2261",
    "Subsystem Device ID            : 0x0400",
    "Subsystem Vendor ID            : 0x1d7a",
    "PCIe Max Bus Width             : x8",
    "PCIe Negotiated Width          : x8",
    "PCIe Max Bus Speed             : 8.0 Gtps",
    "PCIe Negotiated Speed          : 8.0 Gtps",
    "HBA Temperature (C)            : 41 ",
    "Last Event Notification        : Congestion",
    "Last Event Notification        : Delivery",
    "Last Event Notification        : Link Integrity",
    "Seconds Since Last Event       : 0",
    "Link Integrity Event Type      : Unknown",
    "Link Integrity Event Threshold : 12",
    "Delivery Reason Code           : Reserved",
    "Congestion Event Type          : Clear",
    "Congestion Event Period (ms)   : 0",
    "Congestion Severity            : None",
    "Fabric Connection Flags        : RDF Completed (Brocade)",
    "Config Lockdown                : Unknown",
    "Firmware Update Lockdown       : Unknown",
    "MPI Lockdown                   : Unknown",
    "HBA Status                     : Online",
};

TEST_F(GenInfoTest, ReportOfPhysicalVirtualAndFcoePorts) {
  Host(kReportHost);
  EXPECT_EQ(Report(SimulatedHost::Port(0)), kPhysicalReport);

  const Lines virt = Report(SimulatedHost::Port(1));
  EXPECT_EQ(Value(virt, "Virtual Port"), "1");
  EXPECT_EQ(Value(virt, "HBA Port"), "(none)");
  EXPECT_EQ(Value(virt, "Serial Number"), "GI-A&1");
  EXPECT_EQ(Value(virt, "Target Count"), "0");

  // The converged function: its MAC address, 10 Gbps, no congestion lines.
  const Lines fcoe = Report(clitest::DatabasePort(2, 0));
  struct Expect {
    const char *label, *value;
  } fcoeLines[] = {
      {"ENode MAC Address", "00:00:00:00:00:00"},
      {"Serial Number", "Unknown"},
      {"Supported Speed(s)", "10 Gbps"},
      {"Running MPI Firmware Version", "(none)"},
      {"Flash Firmware Version", "9.12.01"},
      {"Chip Revision", "0x1(A0)"},
      {"HBA Temperature (C)", "N/A"},
      {"Last Event Notification", "(none)"},
      {"Config Lockdown", "N/A"},
  };
  for (const Expect &e : fcoeLines) EXPECT_EQ(Value(fcoe, e.label), e.value) << e.label;

  // A port property that cannot be read: the report goes on with the record.
  const Lines unread = Report(SimulatedHost::Port(2));
  ASSERT_FALSE(unread.empty());
  EXPECT_EQ(Value(unread, "Actual Data Rate"), "Unknown");
  EXPECT_EQ(Value(unread, "Supported Speed(s)"), "Gbps");
  EXPECT_EQ(unread.back().substr(0, 31), "HBA Status                     ");

  EXPECT_EQ(PrintHBAGenInfos(nullptr), 0);
  EXPECT_EQ(Take(), Lines{});
}

TEST_F(GenInfoTest, ElementInBothFormats) {
  Host(kReportHost);
  const Lines format1 = {
      "\t\t<GeneralInfo Port=\"0\"",
      "\t\tHostNQN=\"nqn.2014-08.org.nvmexpress:uuid:5a53494d-0000-4000-8000-001d7a010000\"",
      "\t\tHostID=\"5a53494d000040008000001d7a010000\"",
      "\t\tModel=\"HX3202\"",
      "\t\tWWNN=\"20:00:00:1d:7a:01:00:00\"",
      "\t\tWWPN=\"21:00:00:1d:7a:01:00:00\"",
      "\t\tPortID=\"01:01:00\"",
      "\t\tSerialNumber=\"GI-A&amp;1\"",
      "\t\tDriverVersion=\"10.02.00.0-k\"",
      "\t\tBIOSVersion=\"3.71\"",
      "\t\tFirmwareVersion=\"9.12.01\"",
      "\t\tOptionROMBiosVersion=\"3.71\"",
      "\t\tOptionROMFCodeVersion=\"0.00\"",
      "\t\tOptionROMEFIVersion=\"N/A\"",
      "\t\tOptionROMFirmwareVersion=\"9.12.01\"",
      "\t\tTargetCount=\"1\"",
      "\t\tPCIBus=\"16\"",
      "\t\tPCIDevice=\"0\"",
      "\t\tPCIFunction=\"0\"",
      "\t\tActualConnectionMode=\"Point To Point\"",
      "\t\tActualDataRate=\"16 Gbps\"",
      "\t\tPortType=\"NPort\"",
      "\t\tStatus=\"Online\" />",
  };
  // Each attribute once: the host NQN of the fresh query, every set event in
  // one LastEventNotification, the record's link integrity threshold.
  const Lines format2 = {
      "\t\t<GeneralInfo Instance=\"0\"",
      "\t\tHostID=\"5a53494d000040008000001d7a010000\"",
      "\t\tHBAModel=\"HX3202\"",
      "\t\tDescription=\"\"",
      "\t\tHBAID=\"0-HX3202\"",
      "\t\tHBAAlias=\"\"",
      "\t\tHBAPort=\"1\"",
      "\t\tPortAlias=\"\"",
      "\t\tWWNN=\"20:00:00:1d:7a:01:00:00\"",
      "\t\tWWPN=\"21:00:00:1d:7a:01:00:00\"",
      "\t\tPortID=\"01:01:00\"",
      "\t\tHostNQN=\"nqn.2014-08.org.nvmexpress:uuid:5a53494d-0000-4000-8000-001d7a010000\"",
      "\t\tPrincipalFabricWNN=\"10:00:00:1d:7a:f0:00:01\"",
      "\t\tAdjacentFabricWNN=\"10:00:00:1d:7a:f0:00:01\"",
      "\t\tSerialNumber=\"GI-A&amp;1\"",
      "\t\tDriverVersion=\"10.02.00.0-k\"",
      "\t\tBIOSVersion=\"3.71\"",
      "\t\tRunningFirmwareVersion=\"9.12.01\"",
      "\t\tRunningMPIFirmwareVersion=\"0.00.00\"",
      "\t\tRunningPEPFirmwareVersion=\"0.00.00\"",
      "\t\tFlashBiosVersion=\"3.71\"",
      "\t\tFlashFCodeVersion=\"0.00\"",
      "\t\tFlashEFIVersion=\"N/A\"",
      "\t\tFlashFirmwareVersion=\"9.12.01\"",
      "\t\tFlashMPIFirmwareVersion=\"N/A\"",
      "\t\tFlashPEPFirmwareVersion=\"0.00.00\"",
      "\t\tPCIBus=\"16\"",
      "\t\tPCIDevice=\"0\"",
      "\t\tPCIFunction=\"0\"",
      "\t\tActualConnectionMode=\"Point To Point\"",
      "\t\tActualDataRate=\"16 Gbps\"",
      "\t\tsupportedSpeed=\"8 16 32 Gbps\"",
      "\t\tChipModelName=\"VCX2261 32Gb 2-port FC PCI Express Adapter\"",
      "\t\tChipRevision=\"0x1(A0)\"",
      "\t\tTargetCount=\"1\"",
      "\t\tPortType=\"NPort\"",
      "\t\tPCIeMaxBusWidth=\"x8\"",
      "\t\tPCIeMaxBusSpeed=\"8.0 Gtps\"",
      "\t\tPCIeNegotiatedWidth=\"x8\"",
      "\t\tPCIeNegotiatedSpeed=\"8.0 Gtps\"",
      "\t\tHBATemperature=\"41.0\"",
      "\t\tLastEventNotification=\"Congestion, Delivery, Link Integrity\"",
      "\t\tSecondsSinceLastEvent=\"0\"",
      "\t\tLinkIntegrityEventType=\"Unknown\"",
      "\t\tLinkIntegrityThreshold=\"12\"",
      "\t\tDeliveryReasonCode=\"Reserved\"",
      "\t\tCongestionEventType=\"Clear\"",
      "\t\tCongestionEventPeriod=\"0\"",
      "\t\tCongestionSeverity=\"None\"",
      "\t\tFabricConnectionFlags=\"RDF Completed (Brocade)\"",
      "\t\tConfigLockdown=\"Unknown\"",
      "\t\tFWUpdateLockdown=\"Unknown\"",
      "\t\tMpiLockdown=\"Unknown\"",
      "\t\tStatus=\"Online\" />",
  };
  EXPECT_EQ(XML_EmitHBAGenInfo(SimulatedHost::Port(0), 0, 0), 0);
  EXPECT_EQ(Take(), format1);
  bXmlOutPut2 = 1;
  EXPECT_EQ(XML_EmitHBAGenInfo(SimulatedHost::Port(0), 0, 0), 0);
  EXPECT_EQ(Take(), format2);
  // Whole documents of every port, in both formats, parse.
  SDMDevice *ports[] = {SimulatedHost::Port(0), SimulatedHost::Port(1), SimulatedHost::Port(2),
                        clitest::DatabasePort(2, 0)};
  for (int format = 0; format < 2; ++format) {
    bXmlOutPut2 = format;
    for (SDMDevice *d : ports) {
      EXPECT_EQ(XML_EmitHBAGenInfo(d, 1, 1), 0);
      const std::string doc = Document(Take());
      EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
    }
    EXPECT_EQ(XML_EmitHBAGenInfo(nullptr, 1, 1), 8);
    EXPECT_EQ(Take(), Lines{});
  }
  // The fresh host NQN query fails: the attribute is there once, empty.
  XML_2_EmitHBAGenInfo(SimulatedHost::Port(2), 0, 0);
  const std::string doc = Document(Take());
  const size_t nqn = doc.find("HostNQN=");
  ASSERT_NE(nqn, std::string::npos) << doc;
  EXPECT_EQ(doc.compare(nqn, 11, "HostNQN=\"\"\n"), 0) << doc;
  EXPECT_EQ(doc.find("HostNQN=", nqn + 1), std::string::npos) << doc;
}

}  // namespace

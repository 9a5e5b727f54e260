// The adapter information report, the PCI function and SerDes displays and
// the port readers, against a simulated host.
#include <cstring>

#include "cli/AdapterInformation.h"
#include "cli/XmlPciSerdes.h"
#include "tests/cli/cli_fixture.h"

namespace {

using clitest::SimulatedHost;
using Lines = std::vector<std::string>;

// Adapter A: two ports and a virtual one, SerDes text on the first port;
// adapter B: one port whose SerDes read fails.
const char kHost[] = R"(
[adapter A]
serial = INFO-A
subsystem = 0x0432
device = 0x2261
[port A/0]
serdes = lane0=0x1f lane1=<2> & more
[port A/1]
[port A/2]
kind = npiv
[adapter B]
serial = INFO-B
[port B/0]
fault.SDReadSerdesParams = 0x20000074
)";

// Builds a new simulated host for each test, named after the running test. The base class is set
// up before the host and torn down after it, so the host exists only while the base fixture is
// active.
struct AdapterInformationTest : clitest::SinkTest {
  void SetUp() override {
    SinkTest::SetUp();
    host_ = new SimulatedHost(::testing::UnitTest::GetInstance()->current_test_info()->name(), kHost);
  }
  void TearDown() override {
    delete host_;
    SinkTest::TearDown();
  }
  // Counts the lines that start with the prefix: rfind with position 0 can match only at the start
  // of a line.
  static size_t Count(const Lines &lines, const std::string &prefix) {
    size_t n = 0;
    for (const std::string &l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
  }
  SimulatedHost *host_ = nullptr;
};

TEST_F(AdapterInformationTest, ReportListsThePhysicalPortsOfTheAdapter) {
  for (size_t port : {0u, 1u}) {
    // No MPI firmware on the simulated adapter: the lockdown state is unknown.
    EXPECT_EQ(PrintHBAInformation(SimulatedHost::Port(port)), 221u) << port;
    const Lines lines = Take();
    EXPECT_EQ(lines.front(), std::string(80, '-'));
    // Adapter A has three ports, but one is virtual, so the report gives two locations. It gives
    // the same two whichever of the physical ports is asked for.
    EXPECT_EQ(Count(lines, "PCI Location                   : PCI bus "), 2u) << port;
    EXPECT_EQ(Count(lines, "Serial Number                  : INFO-A"), 1u) << port;
    EXPECT_EQ(Count(lines, "Device VCX ID                  : VCX2261"), 1u) << port;
    EXPECT_EQ(Count(lines, "Chip Revision                  : "), 1u) << port;
    EXPECT_EQ(lines.back(), "Firmware Update Lockdown       : Unknown") << port;
  }
  // A null device prints nothing and gives 0, whereas an instance that does not exist prints a
  // message and gives 8. The return value alone cannot tell a null device from success.
  EXPECT_EQ(PrintHBAInformation(nullptr), 0u);
  EXPECT_EQ(Take(), Lines{});
  EXPECT_EQ(DisplayHBAGeneralInformation(77), 8u);
  EXPECT_EQ(Take(), Lines{"Unable to locate the specified HBA (Instance 77)!"});
  EXPECT_EQ(DisplayHBAGeneralInfoByDevNum(77), 8);
  EXPECT_EQ(Take(), Lines{"Unable to locate the specified HBA (Instance 77)!"});
  const uint8_t wwpn[8] = {0x21, 0, 0, 0x1d, 0x7a, 9, 9, 9};
  EXPECT_EQ(DisplayHBAGeneralInfoByDevWWPN(wwpn), 8);
  EXPECT_EQ(Take(), Lines{"Adapter not found (WWPN=21:00:00:1d:7a:09:09:09)!"});
  EXPECT_EQ(DisplayHBAGeneralInfoByDevWWPN(sdm::Wwpn(SimulatedHost::Port(0))), 0);
  EXPECT_EQ(Take().back(), std::string(80, '-'));
}

TEST_F(AdapterInformationTest, SerdesParametersAsTextAndXml) {
  EXPECT_EQ(DisplayAdapterSerdesParams(SimulatedHost::Port(0)), 0u);
  EXPECT_EQ(Take(), Lines{"lane0=0x1f lane1=<2> & more"});
  // Ports are numbered across adapters and virtual ones count: A has 0, 1 and 2, so 3 is the only
  // port of B, whose SerDes read is set to fail.
  SDMDevice *b = SimulatedHost::Port(3);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(DisplayAdapterSerdesParams(b), 700u);
  EXPECT_EQ(Take(), Lines{"Unable to read serdes parameter of adapter instance 3 (" +
                          std::string(sdm::Model(b)) + ")"});
  EXPECT_EQ(DisplayAdapterSerdesParams(nullptr), 8u);
  EXPECT_EQ(Take(), Lines{"No compatible HBA(s) found in current system !"});

  bXmlOutPut = 1;
  EXPECT_EQ(DisplayAdapterSerdesParams(SimulatedHost::Port(0)), 0u);
  const Lines doc = Take();
  // Skips the four opening lines of the document and takes the three lines of the SerDes element.
  const Lines body(doc.begin() + 4, doc.begin() + 7);
  // The parameter text becomes an attribute value here, so <, > and & have to be escaped. The
  // plain text output above prints them as they are.
  EXPECT_EQ(body, (Lines{"<Serdes>", "\t\t<Read Params=\"lane0=0x1f lane1=&lt;2&gt; &amp; more\"/>", "</Serdes>"}));
  EXPECT_EQ(DisplayAdapterSerdesParams(SimulatedHost::Port(3)), 700u);
  const std::string failed = Document(Take());
  EXPECT_NE(failed.find("<ErrorMsg> Unable to read serdes parameter! </ErrorMsg>"), std::string::npos) << failed;
  // After a failed read the document carries the error message in place of the element, so a
  // reader never finds an empty SerDes element.
  EXPECT_EQ(failed.find("<Serdes>"), std::string::npos);
}

TEST_F(AdapterInformationTest, PciFunctionOfEveryPortInOneDocument) {
  bXmlOutPut = 1;
  EXPECT_EQ(XML_EmitAllAdaptersPCIFunction(), 0);
  const Lines doc = Take();
  // Unlike the adapter report, this document includes the virtual port: three ports of A and one
  // of B make 4. The status appears once for the whole document.
  EXPECT_EQ(Count(doc, "<PCIFunction>"), 4u);
  EXPECT_EQ(Count(doc, "\t\t<PCI FunctionNum=\""), 4u);
  EXPECT_EQ(Count(doc, "    <Status> 0 </Status>"), 1u);
  // The low three bits of this number are the PCI function and the bits above them the device, so
  // 0x09 would be device 1, function 1.
  const uint16_t devfn = sdm::PciDevFn(SimulatedHost::Port(1));
  const std::string device = "\t\t<PCI DeviceNum=\"" + std::to_string(devfn >> 3) + "\"/>";
  EXPECT_GE(Count(doc, device), 1u);
  EXPECT_EQ(XML_EmitHbaPCIFunction(nullptr, 1, 1), 8);
}

TEST_F(AdapterInformationTest, FlashComponentElementsPerFamily) {
  bXmlOutPut = 1;
  XML_EmitHbaFlashComponentsVersion(SimulatedHost::Port(0), 0, 0);
  Lines names;
  for (const std::string &l : Take()) {
    const size_t eq = l.find("=\"");
    // Keeps only attribute lines, which start with two tabs, and takes the text between the tabs
    // and the equals sign. The length is eq - 2 because the tabs are not part of the name.
    if (l.rfind("\t\t", 0) == 0 && eq != std::string::npos) names.push_back(l.substr(2, eq - 2));
  }
  if (!names.empty() && names.front() == "MBI") names.erase(names.begin(), names.begin() + 2);  // memo block
  EXPECT_EQ(names, (Lines{"Bios", "FCode", "EFI", "RiscFirmware", "MpiFirmware", "PEPFirmware", "PEPBrdCfg",
                          "PreloadFWArea", "FCBrdCfg"}));
  // Three ports of adapter A (one virtual), then adapter B: two elements.
  XML_EmitAllHbasFlashComponentsVersion();
  EXPECT_EQ(Count(Take(), "<Flash>"), 2u);
  EXPECT_EQ(XML_EmitHbaFlashComponentsVersion(nullptr, 1, 1), 8);
}

// The short HBA element in its wrapper: the wrapper names no device, the
// element itself carries the adapter.
TEST_F(AdapterInformationTest, HbaInformationElementInABareWrapper) {
  bXmlOutPut = 1;
  EXPECT_EQ(XML_EmitHBAInformation(SimulatedHost::Port(0), 0, 1), 0);
  // The element is spread over several lines: the tag opens on the Model line and closes only
  // after the last attribute, so no line in between may be dropped or moved.
  EXPECT_EQ(Take(), (Lines{"\t<HBA>", "<HBAGeneralInfo>", "\t\t<HBA Model=\"HX1600\"", "\t\tAlias=\"\"",
                          "\t\tSerialNumber=\"INFO-A\"", "\t\tDriverVersion=\"10.02.00.0-1vmw\"",
                          "\t\tDriverFirmwareVersion=\"9.12.01\"/>", "</HBAGeneralInfo>", "\t</HBA>"}));
  EXPECT_EQ(XML_EmitHBAInformation(nullptr, 1, 1), 8);
  // A null device is refused before the wrapper is opened, so no half-finished element is left in
  // the output.
  EXPECT_TRUE(Take().empty());
}

TEST_F(AdapterInformationTest, PortReaders) {
  SDMDevice *d = SimulatedHost::Port(0);
  EXPECT_EQ(GetAdapterPortState(d), sdm::PortState(d));
  // Null devices have fixed answers here: 3 for the port state, 2 for the connection mode and 0
  // for the minimum speed below.
  EXPECT_EQ(GetAdapterPortState(nullptr), 3);
  EXPECT_EQ(GetAdapterConnectionMode(nullptr), 2);

  HbaDeviceNodeProperty node;
  ASSERT_EQ(SDGetHbaDeviceNodeProperty(d->DeviceHandle, 0, &node), 0u);
  char expected[16];
  // The version bytes count only when bit 0 of the flags is set; otherwise the reader must answer
  // N/A. The second and third numbers are padded to two digits, so 9, 12 and 1 become 9.12.01.
  if (node.OptionRomFlags & 1)
    snprintf(expected, sizeof expected, "%d.%02d.%02d", node.FlashFwVersion[0], node.FlashFwVersion[1],
             node.FlashFwVersion[2]);
  else
    snprintf(expected, sizeof expected, "N/A");
  char text[64];
  // Fills the buffer with a visible character, so a missing terminator would make the comparison
  // fail.
  memset(text, 'x', sizeof text);
  EXPECT_EQ(GetAdapterFlashFirmwareVersion(d, text, sizeof text), 0u);
  EXPECT_STREQ(text, expected);
  char small[3];
  memset(small, 'x', sizeof small);
  // Three bytes leave room for two characters and the terminator. Cutting the text is not an
  // error, so the result is still 0.
  EXPECT_EQ(GetAdapterFlashFirmwareVersion(d, small, sizeof small), 0u);
  EXPECT_EQ(small[2], 0);  // cut, and terminated
  // A missing buffer gives 135 and a missing device gives 8, so a caller can tell which argument
  // was wrong.
  EXPECT_EQ(GetAdapterFlashFirmwareVersion(d, nullptr, 0), 135u);
  EXPECT_EQ(GetAdapterFlashFirmwareVersion(nullptr, text, sizeof text), 8u);
  EXPECT_EQ(GetAdapterMinSupportedSpeed(nullptr), 0u);
}

}  // namespace

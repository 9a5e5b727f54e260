// The HBA, Target and error-document operations of the XML frame on port and
// target records of a small simulated host, in both formats.
#include <functional>

#include "output/XmlFrame.h"
#include "tests/cli/cli_fixture.h"

namespace {

using clitest::DatabasePort;
using clitest::SimulatedHost;
using Lines = std::vector<std::string>;

// The tag type gives the shared small-host suite its own name, which keeps this use of the
// template a separate type from uses with other tags.
struct FrameOnHostTag {
  static constexpr const char *kName = "frame";
};
using FrameOnHost = clitest::SmallHostSuite<FrameOnHostTag>;

// The format 1 row as the plain HBA header prints it. It names the port by its instance number
// only, and the wide gap between the two names is part of the expected text.
const char kSunHba1[] =
    "        <HBA Port=\"0\" WWNN=\"20:00:00:1d:7a:01:00:00\"         WWPN=\"21:00:00:1d:7a:01:00:00\" />";
// The format 2 row adds the model and the port index. This port has instance 0 but HBAPort 1, so
// the two numbers must not be exchanged.
const char kSunHba2[] =
    "        <HBA Instance=\"0\" HBAModel=\"HX1600-S\" HBAPort=\"1\" WWNN=\"20:00:00:1d:7a:01:00:00\" "
    "WWPN=\"21:00:00:1d:7a:01:00:00\" />";
// The header-footer call indents by a tab and prints the model even in format 1. For this adapter
// the formats differ in the model text: HX1600 here and HX1600-S in the second.
const char kSunPair1[] =
    "\t<HBA Instance=\"0\" HBAModel=\"HX1600\" HBAPort=\"1\" WWNN=\"20:00:00:1d:7a:01:00:00\" "
    "WWPN=\"21:00:00:1d:7a:01:00:00\" />";
const char kSunPair2[] =
    "\t<HBA Instance=\"0\" HBAModel=\"HX1600-S\" HBAPort=\"1\" WWNN=\"20:00:00:1d:7a:01:00:00\" "
    "WWPN=\"21:00:00:1d:7a:01:00:00\" />";
// The model holds markup characters, and its escaped form is the same in both formats, so one
// constant serves both.
const char kMarkupPair[] =
    "\t<HBA Instance=\"2\" HBAModel=\"Q&amp;A&lt;2&gt;\" HBAPort=\"1\" WWNN=\"20:00:00:1d:7a:02:00:00\" "
    "WWPN=\"21:00:00:1d:7a:02:00:00\" />";
// The HBA header of format 2 marks a virtual port with VirtualPort in place of HBAPort.
const char kVirtual2[] =
    "        <HBA Instance=\"3\" HBAModel=\"Q&amp;A&lt;2&gt;\" VirtualPort=\"1\" WWNN=\"20:00:00:1d:7a:02:00:01\" "
    "WWPN=\"21:00:00:1d:7a:02:00:01\" />";
// The header-footer call makes no such difference and prints HBAPort for the same virtual port.
const char kVirtualPair2[] =
    "\t<HBA Instance=\"3\" HBAModel=\"Q&amp;A&lt;2&gt;\" HBAPort=\"1\" WWNN=\"20:00:00:1d:7a:02:00:01\" "
    "WWPN=\"21:00:00:1d:7a:02:00:01\" />";

TEST_F(FrameOnHost, EveryOperationInBothFormats) {
  // Three ports are enough for the variants: one with a plain model, one with markup in its model,
  // and a virtual port of that second adapter. Their names end in 01:00:00, 02:00:00 and 02:00:01,
  // matching the numbers asked for.
  SDMDevice *sun = DatabasePort(1, 0), *markup = DatabasePort(2, 0), *vport = DatabasePort(2, 1);
  ASSERT_TRUE(sun && markup && vport);
  SDMTarget *fcp = SimulatedHost::Target(sun, 0), *nvme = SimulatedHost::Target(sun, 1);
  // Checked before the table is built, because its lambdas use these pointers and a missing record
  // should stop the test here.
  ASSERT_TRUE(fcp && nvme);
  // One operation as a pair of calls with the lines expected from each. The lambdas capture the
  // records by reference, so the table must not outlive this function.
  struct Case {
    const char *what;
    std::function<void()> format1, format2;
    Lines lines1, lines2;
  };
  // The rows without a record show what is printed regardless. The HBA and target headers still
  // write their opening tag, while the header-footer call writes only what its two flags ask for:
  // nothing for 0, 0 and just the closing tag for 0, 1. With a real port and both flags at 0, the
  // HBA row remains on its own. For targets, format 2 adds the port ID and the storage type, and
  // the latter tells FCP from NVMe.
  const Case cases[] = {
      {"HBA header", [&] { XML_EmitHBAHeader(sun); }, [&] { XML_2_EmitHBAHeader(sun); },
       {"     <HBA> ", kSunHba1}, {"     <HBA> ", kSunHba2}},
      {"HBA header of a virtual port", [&] { XML_EmitHBAHeader(vport); }, [&] { XML_2_EmitHBAHeader(vport); },
       {"     <HBA> ",
        "        <HBA Port=\"3\" WWNN=\"20:00:00:1d:7a:02:00:01\"         WWPN=\"21:00:00:1d:7a:02:00:01\" />"},
       {"     <HBA> ", kVirtual2}},
      {"HBA header without a device", [] { XML_EmitHBAHeader(nullptr); }, [] { XML_2_EmitHBAHeader(nullptr); },
       {"     <HBA> "}, {"     <HBA> "}},
      {"HBA footer", [&] { XML_EmitHBAFooter(sun); }, [&] { XML_2_EmitHBAFooter(sun); }, {"     </HBA> "},
       {"     </HBA> "}},
      {"HBA header-footer", [&] { XML_EmitHBAHeaderFooter(sun, 1, 1); },
       [&] { XML_2_EmitHBAHeaderFooter(sun, 1, 1); }, {"\t<HBA>", kSunPair1, "\t</HBA>"},
       {"\t<HBA>", kSunPair2, "\t</HBA>"}},
      {"HBA header-footer, escaped model", [&] { XML_EmitHBAHeaderFooter(markup, 0, 0); },
       [&] { XML_2_EmitHBAHeaderFooter(markup, 0, 0); }, {kMarkupPair}, {kMarkupPair}},
      {"HBA header-footer of a virtual port", [&] { XML_EmitHBAHeaderFooter(vport, 0, 0); },
       [&] { XML_2_EmitHBAHeaderFooter(vport, 0, 0); }, {kVirtualPair2}, {kVirtualPair2}},
      {"HBA header-footer, nothing", [] { XML_EmitHBAHeaderFooter(nullptr, 0, 0); },
       [] { XML_2_EmitHBAHeaderFooter(nullptr, 0, 0); }, {}, {}},
      {"HBA header-footer, close only", [] { XML_EmitHBAHeaderFooter(nullptr, 0, 1); },
       [] { XML_2_EmitHBAHeaderFooter(nullptr, 0, 1); }, {"\t</HBA>"}, {"\t</HBA>"}},
      {"FCP target", [&] { XML_EmitTargetHeader(fcp); }, [&] { XML_2_EmitTargetHeader(fcp); },
       {"\t<Target>", "\t\t<WWNN>50:0a:1d:00:01:00:80:00</WWNN>", "\t\t<WWPN>50:00:00:00:00:00:00:01</WWPN>"},
       {"\t<Target>", "\t\t<WWNN>50:0a:1d:00:01:00:80:00</WWNN>", "\t\t<WWPN>50:00:00:00:00:00:00:01</WWPN>",
        "\t\t<PortID>02:01:00</PortID>", "\t\t<StorageType>FCP Disk</StorageType>"}},
      {"NVMe target", [&] { XML_EmitTargetHeader(nvme); }, [&] { XML_2_EmitTargetHeader(nvme); },
       {"\t<Target>", "\t\t<WWNN>50:0a:1d:00:01:00:80:01</WWNN>", "\t\t<WWPN>50:00:00:00:00:00:00:02</WWPN>"},
       {"\t<Target>", "\t\t<WWNN>50:0a:1d:00:01:00:80:01</WWNN>", "\t\t<WWPN>50:00:00:00:00:00:00:02</WWPN>",
        "\t\t<PortID>02:01:01</PortID>", "\t\t<StorageType>NVMe Disk</StorageType>"}},
      {"no target", [] { XML_EmitTargetHeader(nullptr); }, [] { XML_2_EmitTargetHeader(nullptr); },
       {"\t<Target>"}, {"\t<Target>"}},
      {"target footer", [] { XML_EmitTargetFooter(); }, [] { XML_2_EmitTargetFooter(); }, {"\t</Target>"},
       {"\t</Target>"}},
      {"main footer", [] { XML_EmitMainFooter(); }, [] { XML_2_EmitMainFooter(); }, {"</Zendar>"}, {"</Zendar>"}},
      {"status", [] { XML_EmitStatusMessage(0, nullptr, 0, 0, 0); },
       [] { XML_2_EmitStatusMessage(0, nullptr, 0, 0, 0); }, {"    <Status> 0 </Status>", "    <Reboot> 0 </Reboot>"},
       {"    <Status> 0 </Status>", "    <Reboot> 0 </Reboot>"}},
      {"status without reboot", [] { XML_EmitStatusMessageNoRebootOption(1, "x\"y", 0, 1); },
       [] { XML_2_EmitStatusMessageNoRebootOption(1, "x\"y", 0, 1); },
       {"    <Status>1</Status>", "    <ErrorMsg>x&quot;y</ErrorMsg>", "</Zendar>"},
       {"    <Status>1</Status>", "    <ErrorMsg>x&quot;y</ErrorMsg>", "</Zendar>"}},
      {"status with a reboot option", [] { XML_EmitStatusMessageEx(0, nullptr, 1, 0, 0); },
       [] { XML_2_EmitStatusMessageEx(0, nullptr, 1, 0, 0); }, {"    <Status>0</Status>", "    <Reboot>1</Reboot>"},
       {"    <Status>0</Status>", "    <Reboot>1</Reboot>"}},
  };
  for (const Case &c : cases) {
    // Names the case in any failure message, since all of them share the same few expectations.
    SCOPED_TRACE(c.what);
    c.format1();
    // Taking the lines also empties the capture, so the next call is compared on its own output
    // only.
    EXPECT_EQ(Take(), c.lines1);
    c.format2();
    EXPECT_EQ(Take(), c.lines2);
    bXmlOutPut2 = 1;  // a format-1 operation hands over to its twin
    c.format1();
    EXPECT_EQ(Take(), c.lines2);
    // Back to format 1 before the next case, whose first call expects the lines of that format.
    bXmlOutPut2 = 0;
  }
}

TEST_F(FrameOnHost, ErrorDocumentsAreWholeAndWellFormed) {
  SDMDevice *sun = DatabasePort(1, 0);
  SDMTarget *fcp = SimulatedHost::Target(sun, 0);
  // The port and the target are given, so their rows appear inside the document. The status block
  // comes within the Target element, and the open elements are then closed from the inside out.
  XML_EmitErrorMessage(sun, fcp, 1, "Adapter not found!", 0);
  Lines doc = Take();
  // The HBA row is the header-footer variant, with tab and model, and not the one that the plain
  // header prints.
  EXPECT_EQ(doc, (Lines{"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<Zendar>",
                        "    <AppName>Vistamon FCAPI</AppName>", "    <AppVersion>v3.0.0 Build 3 </AppVersion>",
                        "\t<HBA>", kSunPair1, "\t<Target>", "\t\t<WWNN>50:0a:1d:00:01:00:80:00</WWNN>",
                        "\t\t<WWPN>50:00:00:00:00:00:00:01</WWPN>", "    <Status> 1 </Status>",
                        "    <ErrorMsg> Adapter not found! </ErrorMsg>", "    <Reboot> 0 </Reboot>",
                        "\t</Target>", "\t</HBA>", "</Zendar>"}));
  EXPECT_TRUE(hbatest::xmlWellFormed(Document(doc)));

  // Format 2, no records, a text with markup characters.
  XML_2_EmitErrorMessage(nullptr, nullptr, 8, "<a & b>", 1);
  doc = Take();
  EXPECT_EQ(doc, (Lines{"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<Zendar>",
                        "    <AppName>Vistamon FCAPI</AppName>", "    <AppVersion>v3.0.0 Build 3 </AppVersion>",
                        "    <AppXmlVersion>2.0</AppXmlVersion>", "\t<HBA>", "\t<Target>",
                        "    <Status> 8 </Status>", "    <ErrorMsg> &lt;a &amp; b&gt; </ErrorMsg>",
                        "    <Reboot> 1 </Reboot>", "\t</Target>", "\t</HBA>", "</Zendar>"}));
  EXPECT_TRUE(hbatest::xmlWellFormed(Document(doc)));
}

TEST_F(FrameOnHost, SuccessTrailerClosesAFormat2Document) {
  // Called without a header before it, so exactly the three closing lines are seen. They complete
  // a document that some earlier call has opened.
  XML_2_EmitSuccessTrailer();
  EXPECT_EQ(Take(), (Lines{"    <Status> 0 </Status>", "    <Reboot> 0 </Reboot>", "</Zendar>"}));
}

}  // namespace

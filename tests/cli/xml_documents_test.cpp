// The host, build-information and exit-code documents, exact and
// well-formed, and the status block of a long message.
#include <cstring>
#include <fstream>

#include "cli/XmlBuildInfo.h"
#include "cli/XmlHostInfo.h"
#include "core/CoreSettings.h"
#include "core/PadmPreference.h"
#include "core/PortIdentity.h"
#include "output/XmlFrame.h"
#include "tests/cli/cli_fixture.h"

namespace {

using clitest::SimulatedHost;
using Lines = std::vector<std::string>;

// The opening lines of a format 1 document. The texts are compared whole, so a change to the
// application name or version has to be made here as well.
const Lines kHeader1 = {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<Zendar>",
                        "    <AppName>Vistamon FCAPI</AppName>", "    <AppVersion>v3.0.0 Build 3 </AppVersion>"};
// Format 2 opens with the same lines plus the XML version, so the header is built from a copy of
// the first one.
Lines Header2() {
  Lines h = kHeader1;
  h.push_back("    <AppXmlVersion>2.0</AppXmlVersion>");
  return h;
}
const Lines kSuccess = {"    <Status> 0 </Status>", "    <Reboot> 0 </Reboot>", "</Zendar>"};

// Puts blocks of lines together in the order given, so an expected document reads as a list of its
// parts.
Lines Join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Documents : clitest::SinkTest {};

TEST_F(Documents, HostElementCountsAdaptersBySerialIgnoringCase) {
  // Two ports of AB-1, one of XY-2, and a board reporting ab-1: two adapters,
  // wherever the list puts the ports.
  SimulatedHost host("host", R"(
[adapter A]
serial = AB-1
[port A/0]
[port A/1]
[adapter B]
serial = XY-2
model = X&Y
[port B/0]
[adapter C]
serial = ab-1
[port C/0]
)");
  // The host name and system texts depend on the machine that runs the test. They are therefore
  // read through GetHostInformation and escaped in the same way as the output, not written as
  // constants.
  HostInformation info{};
  ASSERT_EQ(GetHostInformation(&info), 0);
  std::string name = hbacore::XmlEscaped(info.HostName), os = hbacore::XmlEscaped(info.HostSystemType),
              version = hbacore::XmlEscaped(info.OSVersion);
  Lines ports1, ports2;
  // Walks the engine's own device list, so the expected rows come in the same order as the printed
  // ones. One pass prepares the rows of both formats.
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    std::string wwnn = hbacore::NameText(sdm::Wwnn(d), 8), wwpn = hbacore::NameText(sdm::Wwpn(d), 8);
    ports1.push_back("\t\t<HBA Port=\"" + std::to_string(d->Instance) + "\" WWNN=\"" + wwnn + "\" WWPN=\"" + wwpn +
                     "\" />");
    // Byte 5 of the port name carries the adapter's number on the simulated host. Value 2 is
    // adapter B, whose model X&Y must come out escaped; the others have no model line and show
    // HX1600.
    std::string model = sdm::Wwpn(d)[5] == 2 ? "X&amp;Y" : "HX1600";
    ports2.push_back("\t\t<HBA Instance=\"" + std::to_string(d->Instance) + "\" HBAModel=\"" + model +
                     "\" HBAPort=\"" + std::to_string(GetPortIndex(d)) + "\" WWNN=\"" + wwnn + "\" WWPN=\"" + wwpn +
                     "\" />");
  }
  ASSERT_EQ(ports1.size(), 4u);
  const Lines hostOpen = {"\t<Host>", "\t\t<Name>" + name + "</Name>", "\t\t\t<OSType>" + os + "</OSType>",
                          "\t\t\t<OSVersion>" + version + "</OSVersion>"};
  // The four ports above belong to two adapters, so this count differs from the number of HBA
  // rows.
  const Lines hostClose = {"\t\t<NumOfHBA>2</NumOfHBA>", "\t</Host>"};

  EXPECT_EQ(XML_EmitSysGenInfo(1), 0);
  Lines doc = Take();
  EXPECT_EQ(doc, Join({kHeader1, hostOpen, ports1, hostClose, kSuccess}));
  EXPECT_TRUE(hbatest::xmlWellFormed(Document(doc)));

  // In format 2 the header grows by one line, two library versions are added before the ports, and
  // the port rows carry instance, model and port index.
  bXmlOutPut2 = 1;
  EXPECT_EQ(XML_EmitSysGenInfo(1), 0);
  doc = Take();
  const Lines versions = {"\t\t\t<FOAPIVersion>" + hbacore::XmlEscaped(info.FailoverApiVersion) + "</FOAPIVersion>",
                          "\t\t\t<SDMAPIVersion>" + hbacore::XmlEscaped(info.AdapterLibraryVersion) +
                              "</SDMAPIVersion>"};
  EXPECT_EQ(doc, Join({Header2(), hostOpen, versions, ports2, hostClose, kSuccess}));
  EXPECT_TRUE(hbatest::xmlWellFormed(Document(doc)));

  // Without the main flag only the Host element; the listing alone.
  bXmlOutPut2 = 0;
  EXPECT_EQ(XML_EmitSysGenInfo(0), 0);
  EXPECT_EQ(Take(), Join({hostOpen, ports1, hostClose}));
  // The listing on its own puts the count after the rows, with no Host element around them.
  XML_2_EmitDisplayZendarAdapters();
  EXPECT_EQ(Take(), Join({ports2, {"\t\t<NumOfHBA>2</NumOfHBA>"}}));
}

TEST_F(Documents, EmptyHostListsNoAdapters) {
  // The description holds only a comment, so there are no devices. The count line must still be
  // written, with 0.
  SimulatedHost host("empty-host", "# no adapters\n");
  XML_EmitDisplayZendarAdapters();
  EXPECT_EQ(Take(), (Lines{"\t\t<NumOfHBA>0</NumOfHBA>"}));
}

// This block is the same in both formats; only the header in front of it changes.
const Lines kVersionInfo = {"    <VersionInfo>",
                            "\t<Name>Vistamon FCAPI</Name>",
                            "\t<Version>v3.0.0 Build 3 </Version>",
                            "\t<CopyRight>Copyright (c) Pellago. All rights reserved.</CopyRight>",
                            "\t<Desc>Pellago FC/FCoE Common Library</Desc>",
                            "\t<BuildType>Release</BuildType>",
                            "\t<BuildDate>Sep 27 2023 12:00:33</BuildDate>",
                            "    </VersionInfo>"};

TEST_F(Documents, BuildInformation) {
  // With the flag at 0 the block is printed without the header and the closing status, so it can
  // stand inside another document.
  EXPECT_EQ(XML_EmitAppBuildInfo(0), 0);
  EXPECT_EQ(Take(), kVersionInfo);
  EXPECT_EQ(XML_EmitAppBuildInfo(1), 0);
  Lines doc = Take();
  EXPECT_EQ(doc, Join({kHeader1, kVersionInfo, kSuccess}));
  EXPECT_TRUE(hbatest::xmlWellFormed(Document(doc)));
  bXmlOutPut2 = 1;
  EXPECT_EQ(XML_EmitAppBuildInfo(1), 0);
  EXPECT_EQ(Take(), Join({Header2(), kVersionInfo, kSuccess}));
}

TEST_F(Documents, ExitCodeTable) {
  std::string dir = std::string(HBA_SANDBOX_WORK) + "/cli-exitcodes";
  hbatest::runCommand({"/bin/mkdir", "-p", dir});
  std::string file = dir + "/fcpadm-exitcodes.txt";
  std::string longDescription(300, 'd');
  // The stream is a temporary that closes at the end of this statement, so the table is on disk
  // before the engine opens it. The comment, the dashes and the blank line must give no rows. The
  // row for 2 has two commas, and the text after the last one becomes its description.
  std::ofstream(file, std::ios::trunc) << "# code=name,description\n"
                                          "----------\n"
                                          "0=Success,  The command completed\n"
                                          "\n"
                                          "2=Bad<Input>,Say \"no\" & 'yes',extra\n"
                                          "7=Long," << longDescription << "\n"
                                          "8\n";
  EXPECT_EQ(hbacore::EmitAppExitCodes(file.c_str()), 0);
  Lines doc = Take();
  // The fixed start of the row is 51 characters long, which the length sum below relies on.
  const std::string longRow = "\t\t<ReturnCode Number=\"7\" Name=\"Long\"  Description=\"";
  // The 300-character line comes in two pieces: the first cut to fit its row,
  // the rest read as a line of its own.
  const std::string firstPiece(255 - longRow.size() - 3, 'd');
  // A line without a name or description still gives a row with empty attributes. The leftover
  // piece has no leading number and shows as 0, while the plain 8 keeps its number.
  const Lines rows = {
      "\t<AppReturnCodes>",
      "\t\t<ReturnCode Number=\"0\" Name=\"Success\"  Description=\"The command completed\"/>",
      "\t\t<ReturnCode Number=\"2\" Name=\"Bad&lt;Input&gt;\"  Description=\"extra\"/>",
      longRow + firstPiece + "\"/>",
      "\t\t<ReturnCode Number=\"0\" Name=\"\"  Description=\"\"/>",  // the rest of that line
      "\t\t<ReturnCode Number=\"8\" Name=\"\"  Description=\"\"/>",
      "\t</AppReturnCodes>"};
  EXPECT_EQ(doc, Join({kHeader1, kVersionInfo, rows, {"    <Status> 0 </Status>", "    <Reboot> 0 </Reboot>",
                                                      "</Zendar>"}}));
  EXPECT_TRUE(hbatest::xmlWellFormed(Document(doc)));
  for (const std::string &l : doc) EXPECT_LE(l.size(), 255u);

  // No file name, or a file that cannot be opened: a failure status in a
  // well-formed document.
  const struct {
    const char *name;
    std::string shown;
  } failures[] = {{"", ""}, {nullptr, ""}, {"/nonexistent/fcpadm-exitcodes.txt", "/nonexistent/fcpadm-exitcodes.txt"}};
  // An empty name and a null one must give the same message, with nothing between the quotes. The
  // AppReturnCodes element is still opened and closed, so the status follows it at the usual
  // place.
  for (const auto &f : failures) {
    EXPECT_EQ(hbacore::EmitAppExitCodes(f.name), 1);
    doc = Take();
    EXPECT_EQ(doc, Join({kHeader1, kVersionInfo,
                         {"\t<AppReturnCodes>", "\t</AppReturnCodes>", "    <Status> 1 </Status>",
                          "    <ErrorMsg> Unable to open file &apos;" + f.shown + "&apos; for reading! </ErrorMsg>",
                          "    <Reboot> 0 </Reboot>", "</Zendar>"}}));
    EXPECT_TRUE(hbatest::xmlWellFormed(Document(doc)));
  }
  InitPath();  // the library's own file name is empty now
  EXPECT_EQ(XML_DisplayAppExitCodes(), 1);
  // The output was not compared here, only the return code; taking it empties the capture.
  Take();
}

// The text between the tags has room for 255 - 15 - 12 = 228 characters, where 15 and 12 are the
// lengths of the opening and closing parts with their spaces. After 223 letters one 5-character
// &amp; just fits; after 225 only 3 places are left, so the entity is dropped whole and the line
// ends up shorter.
TEST_F(Documents, LongStatusMessageKeepsItsClosingTag) {
  const struct {
    std::string text, errorLine;
  } cases[] = {
      {std::string(300, 'm'), "    <ErrorMsg> " + std::string(255 - 15 - 12, 'm') + " </ErrorMsg>"},
      // The cut never leaves half an entity.
      {std::string(223, 'm') + "&&&&", "    <ErrorMsg> " + std::string(223, 'm') + "&amp; </ErrorMsg>"},
      {std::string(225, 'm') + "&&&&", "    <ErrorMsg> " + std::string(225, 'm') + " </ErrorMsg>"},
  };
  for (const auto &c : cases) {
    XML_EmitStatusMessage(1, c.text.c_str(), 0, 1, 1);
    Lines doc = Take();
    // Four header lines, the status, the message, the reboot line and the closing tag make eight,
    // with the message at index 5.
    ASSERT_EQ(doc.size(), 8u);
    EXPECT_EQ(doc[5], c.errorLine);
    EXPECT_LE(doc[5].size(), 255u);
    EXPECT_TRUE(hbatest::xmlWellFormed(Document(doc)));
  }
}

}  // namespace

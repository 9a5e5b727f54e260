// The engine's XML alias element in both formats, exact lines.
#include <string>
#include <vector>

#include "core/CoreConsole.h"
#include "output/EngineServices.h"
#include "output/XmlAlias.h"
#include "tests/core/alias/alias_fixture.h"
#include "tests/support/sandbox.h"

using namespace aliastest;

namespace {

// Kept at namespace scope so the sink lambda can append to it without a capture; one sink call
// becomes one element, which lets the tests compare whole lines.
std::vector<std::string> gLines;
using Lines = std::vector<std::string>;

class XmlAlias : public AliasFiles {
 protected:
  void SetUp() override {
    AliasFiles::SetUp();
    gLines.clear();
    CoreSetPrintSink([](const char *line) { gLines.emplace_back(line); });
    // These values come back in the expected output: 2 as Port in format one and as Instance in
    // format two, 1 as HBAPort, and the model name with its ampersand escaped.
    port_.Instance = 2;
    port_.DeviceChipProperty[16] = 1;  // the adapter's first port
    snprintf(reinterpret_cast<char *>(port_.DeviceNodeProperty + 88), 32, "%s", "HX&1600");
  }
  // The sink and the format flag are global, so both are reset here; a flag left at 1 would turn a
  // following format-one test into format two.
  void TearDown() override {
    CoreSetPrintSink(nullptr);
    bXmlOutPut2 = 0;
    AliasFiles::TearDown();
  }
  static std::string document() {
    std::string d;
    for (const auto &l : gLines) d += l + "\n";
    return d;
  }
};

const Lines kHeader1 = {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<Zendar>",
                        "    <AppName>Vistamon FCAPI</AppName>", "    <AppVersion>v3.0.0 Build 3 </AppVersion>"};
const Lines kTrailer = {"    <Status> 0 </Status>", "    <Reboot> 0 </Reboot>", "</Zendar>"};

Lines join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(XmlAlias, PortAndAdapterAliasInFormatOne) {
  ASSERT_EQ(SetAdapterAlias(&port_, "Fabric \"A\" <1>", 1), 0u);
  // The second argument asks for the header and trailer; the third picks the port alias (1) or the
  // adapter alias (0).
  EXPECT_EQ(XML_EmitAliasInfo(&port_, 1, 1), 0);
  EXPECT_EQ(gLines, join({kHeader1,
                          {"     <HBA> ",
                           "        <HBA Port=\"2\" WWNN=\"20:00:00:11:22:33:44:55\"         "
                           "WWPN=\"21:00:00:11:22:33:44:55\" />",
                           "<PortAlias>", "\t\t<Alias Name=\"Fabric &quot;A&quot; &lt;1&gt;\" />", "</PortAlias>",
                           "     </HBA> "},
                          kTrailer}));
  EXPECT_TRUE(hbatest::xmlWellFormed(document()));
  gLines.clear();
  EXPECT_EQ(XML_EmitAliasInfo(&port_, 0, 0), 0);
  EXPECT_EQ(gLines, (Lines{"     <HBA> ",
                           "        <HBA Port=\"2\" WWNN=\"20:00:00:11:22:33:44:55\"         "
                           "WWPN=\"21:00:00:11:22:33:44:55\" />",
                           "<HBAAlias>", "\t\t<Alias Name=\"\" />", "</HBAAlias>", "     </HBA> "}))
      << "no adapter alias stored, no main frame";
}

TEST_F(XmlAlias, FormatTwoNamesTheModelAndThePortOrVirtualPort) {
  ASSERT_EQ(SetAdapterAlias(&port_, "edge", 1), 0u);
  bXmlOutPut2 = 1;
  XML_EmitAliasInfo(&port_, 1, 1);
  EXPECT_EQ(gLines, join({kHeader1,
                          {"    <AppXmlVersion>2.0</AppXmlVersion>", "     <HBA> ",
                           "        <HBA Instance=\"2\" HBAModel=\"HX&amp;1600\" HBAPort=\"1\" "
                           "WWNN=\"20:00:00:11:22:33:44:55\" WWPN=\"21:00:00:11:22:33:44:55\" />",
                           "<PortAlias>", "\t\t<Alias Name=\"edge\" />", "</PortAlias>", "     </HBA> "},
                          kTrailer}));
  EXPECT_TRUE(hbatest::xmlWellFormed(document()));
  gLines.clear();
  sdm::Set16(port_.DeviceNodeProperty, 248, 3);  // a virtual port
  // The 5 stored here is what VirtualPort shows, and that attribute takes the place of HBAPort.
  sdm::Set16(port_.DeviceNodeProperty, 250, 5);
  XML_2_EmitAliasInfo(&port_, 0, 1);
  // Without the frame six lines remain: the HBA opening, its element, three alias lines and the
  // HBA closing, so index 1 is the element.
  ASSERT_EQ(gLines.size(), 6u);
  EXPECT_EQ(gLines[1], "        <HBA Instance=\"2\" HBAModel=\"HX&amp;1600\" VirtualPort=\"5\" "
                       "WWNN=\"20:00:00:11:22:33:44:55\" WWPN=\"21:00:00:11:22:33:44:55\" />");
}

TEST_F(XmlAlias, NullDeviceWritesOnlyTheFrame) {
  EXPECT_EQ(XML_EmitAliasInfo(nullptr, 1, 1), 0);
  EXPECT_EQ(gLines, join({kHeader1, kTrailer}));
  gLines.clear();
  XML_EmitAliasInfo(nullptr, 0, 1);
  EXPECT_TRUE(gLines.empty());
}

TEST_F(XmlAlias, ALongEscapedAliasIsCutInsideItsValue) {
  ASSERT_EQ(SetAdapterAlias(&port_, std::string(256, '&').c_str(), 1), 0u);
  XML_EmitAliasInfo(&port_, 1, 1);
  // After the header come the HBA opening, its element and the PortAlias tag, hence the offset of
  // three.
  const std::string &l = gLines.at(kHeader1.size() + 3);
  EXPECT_LE(l.size(), 255u);
  const std::string head = "\t\t<Alias Name=\"", tail = "\" />";
  ASSERT_EQ(l.compare(0, head.size(), head), 0);
  // The head check must pass first: it proves the line has at least 15 characters, so this
  // subtraction cannot wrap.
  ASSERT_EQ(l.compare(l.size() - tail.size(), tail.size(), tail), 0) << l;
  std::string value = l.substr(head.size(), l.size() - head.size() - tail.size());
  // An escaped ampersand takes five characters. Head and tail use 15 and 4 of the 255, leaving
  // 236, so at most 47 whole entities (235 characters) fit; a remainder means one was cut in the
  // middle.
  EXPECT_EQ(value.size() % 5, 0u);
  // This checks membership in a character set, not the sequence, so the well-formed check below is
  // still needed to catch scrambled entities.
  EXPECT_EQ(value.find_first_not_of("&amp;"), std::string::npos);
  EXPECT_TRUE(hbatest::xmlWellFormed(document()));
}

}  // namespace

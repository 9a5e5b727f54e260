// The engine's XML frame as its print sink receives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreConsole.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"

namespace {

// Kept at namespace scope because the sink below is a lambda without captures and can reach
// nothing local to the fixture.
std::vector<std::string> gLines;

struct XmlFrameTest : ::testing::Test {
  void SetUp() override {
    gLines.clear();
    bXmlOutPut2 = 0;
    // Each line is copied into a string of its own, so the test does not depend on how long the
    // engine keeps its buffer.
    CoreSetPrintSink([](const char *line) { gLines.emplace_back(line); });
  }
  void TearDown() override {
    // The sink is removed again, so that output from later tests does not land in this list.
    CoreSetPrintSink(nullptr);
    bXmlOutPut2 = 0;
  }
};

TEST_F(XmlFrameTest, StatusBlocksOfBothFormats) {
  XML_EmitStatusMessage(0, nullptr, 0, 0, 0);
  EXPECT_EQ(gLines, (std::vector<std::string>{"    <Status> 0 </Status>", "    <Reboot> 0 </Reboot>"}));
  gLines.clear();
  // The last two arguments ask for the header and the closing tag, which turn the bare status
  // block above into a whole document.
  XML_EmitStatusMessage(1, "a<b & 'c'", 1, 1, 1);
  EXPECT_EQ(gLines, (std::vector<std::string>{
                        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<Zendar>",
                        "    <AppName>Vistamon FCAPI</AppName>", "    <AppVersion>v3.0.0 Build 3 </AppVersion>",
                        "    <Status> 1 </Status>", "    <ErrorMsg> a&lt;b &amp; &apos;c&apos; </ErrorMsg>",
                        "    <Reboot> 1 </Reboot>", "</Zendar>"}));
  gLines.clear();
  // Reboot option 2 leaves the Reboot line out, while 1 prints it. These variants also write their
  // values without the spaces that the plain status call puts around them.
  XML_EmitStatusMessageEx(0, nullptr, 2, 0, 0);
  XML_EmitStatusMessageEx(0, nullptr, 1, 0, 0);
  XML_EmitStatusMessageNoRebootOption(3, "x", 0, 0);
  EXPECT_EQ(gLines, (std::vector<std::string>{"    <Status>0</Status>", "    <Status>0</Status>",
                                              "    <Reboot>1</Reboot>", "    <Status>3</Status>",
                                              "    <ErrorMsg>x</ErrorMsg>"}));
  gLines.clear();
  bXmlOutPut2 = 1;
  XML_EmitMainHeader();
  // The format 1 header has four lines; the version line is the fifth and comes last.
  ASSERT_EQ(gLines.size(), 5u);
  EXPECT_EQ(gLines.back(), "    <AppXmlVersion>2.0</AppXmlVersion>");
}

TEST_F(XmlFrameTest, LongMessageIsCutTo255Characters) {
  std::string text(400, 'm');
  // Header and closing tag are off, so the lines are status, message and reboot, with the message
  // at index 1. The limit of 255 covers the tags too, not just the text.
  XML_EmitStatusMessage(1, text.c_str(), 0, 0, 0);
  ASSERT_EQ(gLines.size(), 3u);
  EXPECT_EQ(gLines[1].size(), 255u);
}

}  // namespace

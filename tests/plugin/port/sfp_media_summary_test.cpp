// Media summary: media-type code, speed text, maker line, QSFP speeds.
#include <gtest/gtest.h>

#include <string>

#include "plugin/port/SfpMediaSummary.h"
#include "tests/fixtures/sfp_pages.h"
#include "tests/plugin/port/sfp_test_util.h"

namespace {

using fixtures::SfpPageBuilder;
using sfptest::labelLine;

// The printer appends to the decoder's global text buffer, so a buffer must exist before the call.
// It is freed on return, and the caller gets a copy of the text.
std::string summary(const SfpPageBuilder &b, int showMaker = 1, size_t length = 512) {
  sfptest::TextBuffer buffer;
  sfp::PrintMediaInformation(b.data(), length, showMaker);
  return buffer.text();
}

std::string value(const std::string &text, const std::string &label) {
  std::string line = labelLine(text, label);
  return line.empty() ? "<none>" : line.substr(32);
}

// The media type joins the codes for speed, media, technology and distance with dashes, and a part
// without a code leaves its dashes in place ("800-M5--I"). When several bits are set, the last
// match in table order wins: 0x68 names 3200, 1600 and 800, and the type says 800. The speed text
// lists all of them.
TEST(SfpMediaSummary, FibreChannelMediaType) {
  struct {
    const char *name;
    uint8_t speed, media, tech, distance, speed2, extended, compliance;
    const char *mediaType;
    const char *speedText;
  } cases[] = {
      {"classic", 0x54, 0x04, 0x40, 0x20, 0, 0, 0, "800-M5-SN-I",
       "200 MBytes/Sec 400 MBytes/Sec 800 MBytes/Sec "},
      {"no technology", 0x54, 0x04, 0x00, 0x20, 0, 0, 0, "800-M5--I",
       "200 MBytes/Sec 400 MBytes/Sec 800 MBytes/Sec "},
      {"last match", 0x68, 0x0C, 0x50, 0x41, 0, 0, 0, "800-M6-SN-S",
       "3200 MBytes/Sec 1600 MBytes/Sec 800 MBytes/Sec "},
      {"speed 2", 0x20, 0x04, 0x40, 0x40, 0x01, 0, 8, "6400-M5-SN-S",
       "6400 MBytes/Sec 1600 MBytes/Sec "},
      {"speed 2 both", 0x00, 0x04, 0x40, 0x40, 0x03, 0, 8, "12800-M5-SN-S",
       "6400 MBytes/Sec 12800 MBytes/Sec "},
      {"64GFC code", 0x28, 0x04, 0x40, 0x40, 0, 0x80, 8, "6400-M5-SN-S",
       "6400 MBytes/Sec 3200 MBytes/Sec 1600 MBytes/Sec "},
      {"64GFC code 0x51", 0x28, 0x04, 0x40, 0x40, 0, 0x51, 3, "6400-M5-SN-S",
       "6400 MBytes/Sec 3200 MBytes/Sec 1600 MBytes/Sec "},
      {"newer revision", 0x28, 0x04, 0x40, 0x40, 0, 0x80, 9, "1600-M5-SN-S",
       "3200 MBytes/Sec 1600 MBytes/Sec "},
      {"nothing coded", 0, 0, 0, 0, 0, 0, 0, "---", ""},
  };
  for (const auto &c : cases) {
    SfpPageBuilder b;
    b.byte(0, 0x03).byte(10, c.speed).byte(9, c.media).byte(8, c.tech).byte(7, c.distance);
    // Byte 62 and the extended code in byte 36 put their speeds ahead of those from byte 10 and
    // also decide the media type. The extended code 0x80 counts with 8 in byte 94 but is ignored
    // with 9, which leaves 1600 from byte 10.
    b.byte(62, c.speed2).byte(36, c.extended).byte(94, c.compliance);
    const std::string text = summary(b);
    EXPECT_EQ(value(text, "Media Type"), c.mediaType) << c.name;
    EXPECT_EQ(value(text, "Speed"), c.speedText) << c.name;
  }
}

// The six bytes of the mark must match exactly, including case. A flag of 0 drops the whole line,
// which differs from printing "No".
TEST(SfpMediaSummary, MakerLine) {
  struct {
    std::string mark;
    int flag;
    const char *shown;
  } cases[] = {
      {"ZENDAR", 1, "Yes"}, {"ZENDA ", 1, "No"}, {"zendar", 1, "No"}, {"ZENDAR", 0, "<none>"}};
  for (const auto &c : cases) {
    SfpPageBuilder b = fixtures::sfp16GFcWithDiagnostics();
    b.text(96, 6, c.mark);
    EXPECT_EQ(value(summary(b, c.flag), "Zendar SFP Installed"), c.shown) << c.mark;
    // A QSFP module keeps its mark in the upper page.
    SfpPageBuilder q = fixtures::qsfp28Module();
    q.text(224, 6, c.mark);
    EXPECT_EQ(value(summary(q, c.flag), "Zendar SFP Installed"), c.shown) << c.mark;
  }
  // A page that ends before the mark has none.
  SfpPageBuilder b = fixtures::sfp16GFcWithDiagnostics();
  // An image of 100 bytes holds only bytes 96-99, four of the six that the mark needs.
  EXPECT_EQ(value(summary(b, 1, 100), "Zendar SFP Installed"), "No");
}

// The spelling shows where a text comes from: "Gbits/Sec" without a trailing space is computed
// from a nominal rate, "Gbits/Sec " is the Ethernet code, and "Gbit/Sec " the extended code. The
// extended code is used when the Ethernet byte is 0 or 0x80.
TEST(SfpMediaSummary, QsfpSpeed) {
  struct {
    uint8_t nominal, nominalOld, ethernet, extended;
    const char *speed;
  } cases[] = {
      {103, 0, 0, 0, "100 Gbits/Sec"},   // 25750 >> 10 = 25, times 4
      {0, 103, 0, 0, "40 Gbits/Sec"},    // 10300 >> 10 = 10, times 4
      {0, 0, 0x05, 0x02, "40 Gbits/Sec "},
      {0, 0, 0x80, 0x10, "40 Gbit/Sec "},  // "Extended": the extended code
      {0, 0, 0x00, 0x0C, "25 Gbit/Sec "},
      {0, 0, 0x00, 0x00, ""},
  };
  for (const auto &c : cases) {
    SfpPageBuilder b;
    b.byte(0, 0x0D).byte(128, 0x0D).byte(222, c.nominal).byte(140, c.nominalOld).byte(131, c.ethernet);
    b.byte(192, c.extended);
    const std::string text = summary(b);
    // The speed value ends in a line break of its own: an empty line follows.
    EXPECT_NE(text.find(std::string(25, ' ') + "Speed: " + c.speed + "\n\n"), std::string::npos)
        << c.speed;
    EXPECT_NE(text.find(std::string(20, ' ') + "Media Type: \n\n"), std::string::npos);
    // Labels the QSFP table lacks print empty.
    EXPECT_NE(text.find("Serial Number: 0\n" + std::string(20, ' ') + "Identifier: QSFP+\n" +
                        std::string(30, ' ') + ": \n" + std::string(30, ' ') + ": \n"),
              std::string::npos);
  }
}

TEST(SfpMediaSummary, FramingLines) {
  const std::string dashes = "\n" + std::string(81, '-') + "\n";
  const std::string text = summary(fixtures::blankPage());
  // rfind with position 0 can match only at the start, so this checks how the text begins; the
  // next check covers its end.
  EXPECT_EQ(text.rfind(dashes + "Media Information" + dashes, 0), 0u);
  EXPECT_EQ(text.substr(text.size() - dashes.size()), dashes);
  EXPECT_EQ(value(text, "Vendor"), "0");
  EXPECT_EQ(value(text, "Connector"), "Unknown or unspecified");
}

}  // namespace

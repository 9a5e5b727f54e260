// The plug-in's own VPD walk: which keywords an image yields and with which
// values, over one table of images (exact-size buffers).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/port/PhysicalPortVPDCmdsProcessor.h"
#include "tests/fixtures/vpd_images.h"

namespace {

using fixtures::VpdBuilder;

TEST(PortVpdMap, KeywordsOfEachImage) {
  std::vector<uint8_t> cut = VpdBuilder().id("A").readOnly().keyword("PN", "P1").keyword("SN", "ABCDEFGH").bytes();
  // The last item declares eight characters of SN, so dropping three bytes leaves it short of
  // data; the walk must then keep PI and PN and not read past the buffer.
  cut.resize(cut.size() - 3);
  struct Case {
    const char *name;
    std::vector<uint8_t> image;
    VpdKeywordMap want;
  } cases[] = {
      {"both areas, the later occurrence wins",
       VpdBuilder()
           .id("HX1600 ")
           .readOnly()
           .keyword("SN", "RO-SN")
           .keyword("RM", "1.2")
           .keyword("V9", " 3.4")
           .rv()
           .readWrite()
           .keyword("SN", "RW-SN")
           .keyword("YA", "x")
           .end()
           .bytes(),
       {{"PI", "HX1600 "}, {"RM", "1.2"}, {"RV", "??"}, {"SN", "RW-SN"}, {"V9", " 3.4"}, {"YA", "x"}}},
      {"only the end tag", {0x78}, {}},
      {"embedded NUL", VpdBuilder().id("A").keyword("PN", std::string("AB\0CD", 5)).end().bytes(),
       {{"PI", "A"}, {"PN", "AB"}}},
      {"an item cut at the end is left out", cut, {{"PI", "A"}, {"PN", "P1"}}},
      {"no end tag: walked to the length", VpdBuilder().id("A").keyword("EC", "E").bytes(), {{"PI", "A"}, {"EC", "E"}}},
      {"header cut at the end", {0x82, 0x01}, {}},
  };
  for (Case &c : cases) {
    VpdKeywordMap got;
    // The size goes in with the data because an image may lack an end tag. In the last case 0x82
    // opens a large resource with a two-byte length, but just one byte follows, so nothing may be
    // mapped.
    MapVpdData(c.image.data(), c.image.size(), got);
    auto rv = c.want.find("RV");
    if (rv != c.want.end()) {
      ASSERT_EQ(got.count("RV"), 1u) << c.name;
      EXPECT_EQ(got["RV"].size(), 2u) << c.name;  // the checksum byte in hex
      rv->second = got["RV"];
    }
    EXPECT_EQ(got, c.want) << c.name;
  }
}

}  // namespace

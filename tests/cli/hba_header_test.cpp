// The port header block and the chip revision text.
#include <cstring>
#include <thread>

#include "output/HbaHeader.h"
#include "output/XmlFrame.h"
#include "tests/cli/cli_fixture.h"

namespace {

using clitest::DatabasePort;
using clitest::SimulatedHost;
using Lines = std::vector<std::string>;

const std::string kRule(80, '-');

struct HeaderOnHostTag {
  static constexpr const char *kName = "header";
};
using HeaderOnHost = clitest::SmallHostSuite<HeaderOnHostTag>;

TEST_F(HeaderOnHost, PhysicalVirtualAndFCoEPorts) {
  const struct {
    uint8_t adapter, port;
    const char *identification;
  } cases[] = {
      {1, 0, "HBA Instance 0: HX1600-S Port 1 WWPN 21:00:00:1d:7a:01:00:00 PortID 01:01:00"},
      {2, 0, "HBA Instance 2: Q&A<2> Port 1 WWPN 21:00:00:1d:7a:02:00:00 PortID 01:02:00"},
      {2, 1, "HBA Instance 3: Q&A<2> vPort 1 WWPN 21:00:00:1d:7a:02:00:01 PortID 01:02:01"},
      {3, 0, "HBA Instance 4: HX1600"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.identification);
    SDMDevice *d = DatabasePort(c.adapter, c.port);
    ASSERT_NE(d, nullptr);
    PrintHBAHeader(d);
    EXPECT_EQ(Take(), (Lines{kRule, c.identification, "Link: Online", kRule}));
  }
  PrintHBAHeader(nullptr);
  EXPECT_EQ(Take(), Lines{});
}

TEST_F(HeaderOnHost, DisplayModelOfALongSunModelKeepsItsSuffix) {
  SDMDevice copy = *DatabasePort(1, 0);
  std::string longModel(31, 'M');
  memset(copy.DeviceNodeProperty + 88, 0, 32);
  memcpy(copy.DeviceNodeProperty + 88, longModel.data(), 31);
  EXPECT_EQ(hbacore::DisplayModel(&copy), longModel + "-S");
  // A model filling all 32 bytes without a terminator is read as 32 characters.
  memset(copy.DeviceNodeProperty + 88, 'N', 32);
  EXPECT_EQ(hbacore::DisplayModel(&copy), std::string(32, 'N') + "-S");
  // Already carrying "-S", blanks dropped.
  memset(copy.DeviceNodeProperty + 88, 0, 32);
  memcpy(copy.DeviceNodeProperty + 88, "HX 16-S", 7);
  EXPECT_EQ(hbacore::DisplayModel(&copy), "HX16-S");
}

TEST(ChipRevisionText, SteppingNamesByRevisionAndFamily) {
  const struct {
    uint16_t revision;
    int32_t family;
    const char *text;
  } cases[] = {
      {1, 15, "0x1(A0)"},   {1, 21, "0x1(A0)"},   {1, 27, "0x1(A0)"},  {1, 12, "0x1"},
      {2, 15, "0x2(A1)"},   {2, 27, "0x2(A1)"},   {2, 24, "0x2(B0)"},  {2, 21, "0x2(B0)"},
      {2, 12, "0x2"},       {3, 0, "0x3(B1)"},    {0x42, 5, "0x42(B2)"}, {0x50, 5, "0x50(A0)"},
      {0x54, 5, "0x54(B0)"}, {0x55, 5, "0x55(B1)"}, {0x58, 5, "0x58(C0)"}, {0x5c, 9, "0x5c(D0)"},
      {7, 15, "0x7"},       {0xffff, 27, "0xffff"},
  };
  for (const auto &c : cases)
    EXPECT_STREQ(GetFCChipVersionMappingStr(c.revision, c.family), c.text) << c.revision << "/" << c.family;
}

TEST(ChipRevisionText, EachThreadHasItsOwnText) {
  const char *mine = GetFCChipVersionMappingStr(0x5c, 1);
  std::string other;
  std::thread([&] {
    const char *theirs = GetFCChipVersionMappingStr(2, 24);
    EXPECT_NE(theirs, mine);
    other = theirs;
  }).join();
  EXPECT_STREQ(mine, "0x5c(D0)");
  EXPECT_EQ(other, "0x2(B0)");
}

}  // namespace

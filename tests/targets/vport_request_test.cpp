// Virtual port requests: the argument parsers, the name generators in their
// three modes, the free places of a port.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "targets/VPortRequest.h"
#include "targets/VirtualPorts.h"
#include "tests/targets/vport_fixture.h"

namespace {

class VportRequest : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeUserVportOptions();
    // Seeds set by one test (42 or 7) must not carry over into the next.
    hbacore::SeedVPortGenerator(0);
  }
  // Returns a copy, because the table is shared and the next generation overwrites it.
  std::vector<int32_t> Generated() const {
    std::vector<int32_t> out;
    for (int i = 0; i < GetNumberOfVPortWWN(); i++) out.push_back(GetVPortWWNArray()[i]);
    return out;
  }
};

TEST_F(VportRequest, ParsersFillTheRequestOrRefuse) {
  struct Case {
    int type;
    const char *text;
    int status;
    int genType;   // checked when the status is 0
    int hexDigit;  // create: the byte; -1 not checked
  };
  // Create bytes are read as hexadecimal with or without "0x". A well-formed value below 4 gives
  // 287, while text that is no byte gives 282. For a deletion the name needs exactly 16 digits:
  // seven bytes or 17 digits are refused. Types 4 and 7 are refused by this parser.
  const Case cases[] = {
      {1, "AUTO", 0, 0, -1},        {1, "4", 0, 1, 4},          {1, "04", 0, 1, 4},
      {1, "0xfe", 0, 1, 0xfe},      {1, "3", 287, 0, -1},       {1, "0x03", 287, 0, -1},
      {1, "0x123", 282, 0, -1},     {1, "g1", 282, 0, -1},      {1, "", 282, 0, -1},
      {2, "All", 0, 0, -1},         {2, "21:04:00:11:22:33:44:55", 0, 1, -1},
      {2, "2104001122334455", 0, 1, -1}, {2, "21-04-00-11-22-33-44-55", 0, 1, -1},
      {2, "21:04:00:11:22:33:44", 282, 0, -1}, {2, "21040011223344551", 282, 0, -1},
      {4, "all", 282, 0, -1},       {7, "all", 282, 0, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.text);
    // Without this, the request of the preceding accepted case would still be there and the null
    // check after a refusal would mean nothing.
    FreeUserVportOptions();
    EXPECT_EQ(ParseVportParameters(c.type, c.text), c.status);
    if (c.status != 0) {
      EXPECT_EQ(g_UserVPortOption, nullptr) << "a refusal makes no request";
      continue;
    }
    ASSERT_NE(g_UserVPortOption, nullptr);
    EXPECT_EQ(g_UserVPortOption->iCmdType, c.type);
    EXPECT_EQ(g_UserVPortOption->iGenType, c.genType);
    EXPECT_EQ(g_UserVPortOption->iMaxVports, 1);
    if (c.hexDigit >= 0) {
      EXPECT_EQ(g_UserVPortOption->acHexDigit[0], c.hexDigit);
    }
  }
  ASSERT_EQ(ParseVportParameters(2, "21:04:00:11:22:33:44:55"), 0);
  const uint8_t w[8] = {0x21, 0x04, 0, 0x11, 0x22, 0x33, 0x44, 0x55};
  EXPECT_EQ(memcmp(g_UserVPortOption->PortName, w, 8), 0);
}

TEST_F(VportRequest, ExtendedCountsAndFabricNumbers) {
  struct Case {
    uint32_t type;
    const char *text, *arg;
    int status, maxVports, genType;
  };
  // "MAX" stands for 126, while a number may be 1 to 63. A refused count leaves the request at 7
  // and 1. A byte instead of "auto" succeeds without using the count: "05" with "9" still leaves
  // 7.
  const Case cases[] = {
      {1, "auto", "MAX", 0, 126, 2}, {1, "auto", "63", 0, 63, 2}, {1, "auto", "1", 0, 1, 2},
      {1, "auto", "64", -1, 7, 1},   {1, "auto", "0", -1, 7, 1},  {1, "auto", "x", -1, 7, 1},
      {1, "05", "9", 0, 7, 1},       {3, "auto", "9", -1, 7, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.arg);
    FreeUserVportOptions();
    // A known request with one byte and a maximum of 7 is set up first, so that any change made by
    // the extended parser shows.
    ASSERT_EQ(ParseVportParameters(1, "07"), 0);
    g_UserVPortOption->iMaxVports = 7;
    EXPECT_EQ(ParseVportParametersEx(c.type, c.text, c.arg), c.status);
    EXPECT_EQ(g_UserVPortOption->iMaxVports, c.maxVports);
    EXPECT_EQ(g_UserVPortOption->iGenType, c.genType);
  }
  // Types 4 and 5 take a name and a fabric number: 127 is stored, 128 gives -1, and a bad name
  // gives 282.
  EXPECT_EQ(ParseVportParametersEx(4, "21:04:00:11:22:33:44:55", "127"), 0);
  EXPECT_EQ(g_UserVPortOption->VsanNumber, 127);
  EXPECT_EQ(ParseVportParametersEx(5, "21:04:00:11:22:33:44:55", "128"), -1);
  EXPECT_EQ(ParseVportParametersEx(5, "bad", "1"), 282);
}

TEST_F(VportRequest, CountingUpSkipsNamesTheHostHas) {
  vporttest::Host host;
  host.Add({1, 0, 1, 0, 0, 4});
  host.Add({2, 0, 1, 0, 0, 6});
  uint8_t phys[8];
  memcpy(phys, sdm::Wwpn(host.physical), 8);
  EXPECT_EQ(populateVPortWWNArray(phys, 3, 63, 0), 0);
  // Counting starts at 4. The host has 4 and 6, so three names come out as 5, 7 and 8.
  EXPECT_EQ(Generated(), (std::vector<int32_t>{5, 7, 8}));
  // A count of zero is refused, but the three names of the previous call are gone as well.
  EXPECT_EQ(populateVPortWWNArray(phys, 0, 63, 0), -1);
  EXPECT_EQ(GetNumberOfVPortWWN(), 0) << "every generation starts from an empty table";
  // 126 less the two ports. This needs a process in which the maximum has not been set yet; after
  // the call below it is 63 - 2 = 61.
  EXPECT_EQ(GetNumberOfAvailableVports(host.physical), 124) << "the maximum before an initialisation";
  SetMaxSupportedVPortsByDriver(host.physical, nullptr);
  EXPECT_EQ(GetNumberOfAvailableVports(host.physical), 61);
}

TEST_F(VportRequest, RandomAndUserModes) {
  vporttest::Host host;
  host.Add({1, 0, 1, 0, 0, 4});
  uint8_t phys[8];
  memcpy(phys, sdm::Wwpn(host.physical), 8);
  hbacore::SeedVPortGenerator(42);
  ASSERT_EQ(populateVPortWWNArray(phys, 20, 63, 1), 0);
  std::vector<int32_t> first = Generated();
  ASSERT_EQ(first.size(), 20u);
  std::set<int32_t> distinct(first.begin(), first.end());
  EXPECT_EQ(distinct.size(), 20u);
  EXPECT_EQ(distinct.count(4), 0u) << "the host's name";
  EXPECT_GE(*distinct.begin(), 4);
  // The seed is not set again, so equal results mean that each generation starts from the seed
  // instead of continuing the sequence.
  ASSERT_EQ(populateVPortWWNArray(phys, 20, 63, 1), 0);
  EXPECT_EQ(Generated(), first) << "the same seed draws the same names";

  // The user's byte: once, and only when it is free.
  EXPECT_EQ(populateVPortWWNArray(phys, 1, 63, 2), -1) << "no request";
  ASSERT_EQ(ParseVportParameters(1, "9"), 0);
  EXPECT_EQ(populateVPortWWNArray(phys, 1, 63, 2), 0);
  EXPECT_EQ(Generated(), (std::vector<int32_t>{9}));
  // One byte can form only one name, so a count of two cannot be met.
  EXPECT_EQ(populateVPortWWNArray(phys, 2, 63, 2), -1);
  // The parser accepts 4, but the host already has that name, so the generation fails.
  ASSERT_EQ(ParseVportParameters(1, "4"), 0);
  EXPECT_EQ(populateVPortWWNArray(phys, 1, 63, 2), -1);

  uint8_t out[8];
  // Written straight into the request, because the parser refuses bytes below 4.
  g_UserVPortOption->acHexDigit[0] = 0x02;
  EXPECT_EQ(GenerateVPortWWN(host.physical, out, 0), 293);
  uint8_t formed[8];
  host.Wwpn(0x02, formed);
  EXPECT_EQ(memcmp(out, formed, 8), 0) << "the formed name is handed back";
  g_UserVPortOption->acHexDigit[0] = 0x30;
  EXPECT_EQ(GenerateVPortWWN(host.physical, out, 0), 0);
  host.Wwpn(0x30, formed);
  // On success the name is stored in the request as well as in the caller's buffer.
  EXPECT_EQ(memcmp(g_UserVPortOption->PortName, formed, 8), 0);
  EXPECT_EQ(GenerateVPortWWN(nullptr, out, 0), 8);
  EXPECT_EQ(memcmp(out, "\0\0\0\0\0\0\0\0", 8), 0);
}

TEST_F(VportRequest, AFullHostEndsEveryModeInsteadOfSearchingForEver) {
  vporttest::Host host;
  // Second bytes 4 to 255 all taken (some by entries outside the slots).
  for (int b = 4; b <= 255; b++) {
    // The remainder keeps the slot index below 126, so names share slots: byte 130 overwrites the
    // name byte 4 had put in slot 4. Such names are left only in the adapter list, so a search of
    // the slots alone would wrongly find them free.
    AdapterNode *e = host.Add({static_cast<uint16_t>(b % 126), 0, 1, 0, 0, static_cast<uint8_t>(b)});
    (void)e;
  }
  uint8_t phys[8];
  memcpy(phys, sdm::Wwpn(host.physical), 8);
  EXPECT_EQ(populateVPortWWNArray(phys, 1, 63, 0), -1);
  hbacore::SeedVPortGenerator(7);
  EXPECT_EQ(populateVPortWWNArray(phys, 1, 63, 1), -1);
  uint8_t out[8];
  // The fixture starts without a request, so the name is drawn at random; the draws have to end
  // although no byte is free.
  EXPECT_EQ(GenerateVPortWWN(host.physical, out, 0), 293) << "no request: random draws";
}

TEST_F(VportRequest, ArraySlotsAndFreePlaces) {
  initVPortWWNArray();
  EXPECT_EQ(updateVPortWWNArray(0, 9, 1), 0);
  EXPECT_EQ(updateVPortWWNArray(1, 9, 1), -1) << "beyond the bound";
  // The index must also fit the table itself: 126 is refused although the given bound is 200.
  EXPECT_EQ(updateVPortWWNArray(126, 9, 200), -1);
  // The value 9 is stored at index 0. Asked for index 0 it meets only itself, asked for index 1 it
  // is a duplicate, and with a count of 0 there is nothing to compare.
  EXPECT_EQ(isUniqueValInArray(0, 9, 5), 1) << "its own first place";
  EXPECT_EQ(isUniqueValInArray(1, 9, 5), 0);
  EXPECT_EQ(isUniqueValInArray(1, 9, 0), 1);
  resetVPortWWNArray(0, 8);
  EXPECT_EQ(GetVPortWWNArray()[0], 9) << "another value stays";
  resetVPortWWNArray(0, 9);
  // A place is freed only when it holds the value given; -1 marks it as free.
  EXPECT_EQ(GetVPortWWNArray()[0], -1);

  vporttest::Host host;
  SetMaxSupportedNoVports(63);
  for (uint16_t id = 1; id <= 5; id++) host.Add({id, 0, 1, 0, 0, static_cast<uint8_t>(10 + id)});
  memset(host.entry->WindowsVPortArray[100], 0xFF, 8);  // not a valid name, beyond the maximum anyway
  // Slots 1 to 5 are in use, so 63 - 5 = 58; slot 100 must not count.
  EXPECT_EQ(GetNumberOfAvailableVports(host.physical), 58);
  SDMDevice stranger = *host.physical;
  // Flipping the last byte of the port name leaves a device that matches no adapter entry.
  stranger.DevicePortProperty[7] ^= 0xFF;
  EXPECT_EQ(GetNumberOfAvailableVports(&stranger), 63) << "no entry: the maximum";
}

}  // namespace

// The stand-in's ELS pass-through: echo answers cut by the fleet, the switch
// port's RDP payload (the fleet's or the built one), the LCB beacon state
// kept across processes, and the refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/zarudevo/zarudevo.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"

namespace {

// Sends ELS requests through SDSendElsPassThru to ports of one fleet and compares each outcome as
// a single string, either the answer's bytes in hex or the failing status with the size left
// behind. The fixture seeds a fresh host from this text for each test and drops it afterwards. The
// three ports open as instances 0, 1 and 2: the first has a fixed RDP payload and a target, the
// second cuts echoes and names its fabric, and the third is on a loop.
const char kFleet[] = R"(
[adapter A]
device = 0x2261
[port A/0]
rdp_payload = 0000000c 00010005 00000004 00000007
[target A/0/0]
wwpn = 50:0a:1d:00:00:00:00:01
[port A/1]
echo_response_length = 5
fabric_wwn = 10:00:00:00:00:00:00:0a
[port A/2]
topology = loop
)";

const SdElsAddress kFabricPort = {SD_ADDRESS_PORT_ID, {0xFF, 0xFF, 0xFE}, 0};
const SdElsAddress kTargetName = {SD_ADDRESS_PORT_WWN, {0x50, 0x0a, 0x1d, 0, 0, 0, 0, 1}, 0};

class ElsPassThru : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name is part of the directory, so the beacon state one test stores is not found
    // by another.
    zarudevo_test::useFreshHost(std::string(HBA_SANDBOX_WORK) + "/zarudevo-els-" + info->name(), kFleet);
  }
  void TearDown() override { zarudevo_test::forgetHost(); }
  static uint32_t open(uint32_t instance) {
    uint32_t h = 0;
    EXPECT_EQ(SDOpenDevice(instance, &h), SD_STATUS_OK);
    return h;
  }
  // The answer as hex, or "status <n>".
  static std::string send(uint32_t h, const SdElsAddress &to, std::vector<uint8_t> request, uint32_t code,
                          uint32_t room = 508) {
    // One byte more than the announced room is allocated and filled with 0x77. A success string
    // therefore ends in 77 as long as the call writes no further than the size it reports, even
    // when the answer fills the whole room.
    std::vector<uint8_t> response(room + 1, 0x77);
    uint32_t size = room;
    uint32_t st = SDSendElsPassThru(h, 0, &to, request.data(), static_cast<uint32_t>(request.size()), response.data(),
                                    &size, code);
    if (st != SD_STATUS_OK) {
      char text[64];
      snprintf(text, sizeof text, "status 0x%x size %u", st, size);
      return text;
    }
    return zarudevo_test::hex(response.data(), size + 1);  // the byte after the answer stays
  }
};

TEST_F(ElsPassThru, AnswersByCommandCode) {
  const uint32_t a0 = open(0), a1 = open(1), a2 = open(2);
  const std::vector<uint8_t> echo = {0x10, 0, 0, 0, 1, 2, 3, 4};
  const std::vector<uint8_t> rdp(16, 0);
  // The size in a failure string tells refusals apart: a short buffer gets the length it needs
  // (room 8, size 16), while the other refusals leave the 508 passed in.
  struct Case {
    const char *name;
    uint32_t handle;
    const SdElsAddress *to;
    std::vector<uint8_t> request;
    uint32_t code, room;
    std::string answer;
  } cases[] = {
      {"echo answers the request", a0, &kTargetName, echo, 0x10, 508, "100000000102030477"},
      {"echo to the fabric port", a1, &kFabricPort, echo, 0x10, 508, "status 0x20000079 size 508"},
      {"RDP payload of the fleet", a0, &kFabricPort, rdp, 0x18, 508, "0000000c00010005000000040000000777"},
      {"RDP too small a buffer", a0, &kFabricPort, rdp, 0x18, 8, "status 0x20000072 size 16"},
      {"RDP on a loop", a2, &kFabricPort, rdp, 0x18, 508, "status 0x20000079 size 508"},
      {"RDP request too short", a0, &kFabricPort, {0, 0, 0, 12}, 0x18, 508, "status 0x20000065 size 508"},
      {"another code", a0, &kFabricPort, rdp, 0x52, 508, "status 0x20000066 size 508"},
  };
  for (const Case &c : cases) EXPECT_EQ(send(c.handle, *c.to, c.request, c.code, c.room), c.answer) << c.name;

  const SdElsAddress controller = {SD_ADDRESS_PORT_ID, {0xFF, 0xFF, 0xFD}, 0};
  // The same echo that the fabric port refuses is answered at this address, cut to the 5 bytes the
  // fleet sets: 10 00 00 00 01, then the guard byte.
  EXPECT_EQ(send(a1, controller, echo, 0x10), "100000000177");
  // The built payload: list length, then the nine descriptors; its port
  // name descriptor carries the fabric's name.
  const std::string built = send(a1, kFabricPort, rdp, 0x18);
  ASSERT_GT(built.size(), 8u);
  EXPECT_EQ(built.substr(0, 8), "000000e4");
  // The pattern is the descriptor's tag 00010003, its length 0x10 and the first seven bytes of the
  // fabric's name.
  EXPECT_NE(built.find("000100030000001010000000000000"), std::string::npos);
  // The list length leaves out its own 4 bytes, so the answer is 4 + 228 bytes, and the guard byte
  // makes 233, or 466 hex digits.
  EXPECT_EQ(built.size(), 2 * (4 + 0xe4 + 1));
}

TEST_F(ElsPassThru, LinkCableBeaconStateIsKept) {
  const std::vector<uint8_t> on = {1, 0, 0, 0, 2, 4, 0, 30}, off = {2, 0, 0, 0, 1, 1, 0, 0},
                             ask = {3, 0, 0, 0, 0, 0, 0, 0};
  // On and off requests come back as they were sent (30 is 1e), while a query returns only the
  // state in its first byte, 01 for on and 02 for off, with the rest zero. A port never switched
  // on answers 02.
  uint32_t h = open(0);
  EXPECT_EQ(send(h, kFabricPort, ask, 0x81), "020000000000000077");
  EXPECT_EQ(send(h, kFabricPort, on, 0x81),
            "01000000020400"
            "1e77");
  zarudevo::testhooks::resetProcessState();  // as a later process
  h = open(0);
  EXPECT_EQ(send(h, kFabricPort, ask, 0x81), "010000000000000077");
  EXPECT_EQ(send(h, kFabricPort, off, 0x81), "020000000101000077");
  EXPECT_EQ(send(open(2), kFabricPort, on, 0x81), "status 0x20000079 size 508");
}

}  // namespace

// The ELS echo and Read Diagnostic Parameters back ends through the API
// against the simulated host: the requests as bytes, the echo result
// records as a table, and the refusals.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "diag/DiagSettings.h"
#include "diag/ElsEchoResult.h"
#include "diag/SwPortBeacon.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/diag/stats/stats_fixture.h"
#include "tests/fixtures/vpd_images.h"

namespace {

struct Sent {
  SdElsAddress to;
  std::vector<uint8_t> request;
  uint32_t room, code;
};
std::vector<Sent> gSent;

}  // namespace

// Records every request the library sends, then lets the stand-in answer.
extern "C" uint32_t SDSendElsPassThru(uint32_t handle, uint32_t port, const SdElsAddress *to, const uint8_t *request,
                                      uint32_t size, uint8_t *response, uint32_t *responseSize, uint32_t code) {
  using Fn = uint32_t (*)(uint32_t, uint32_t, const SdElsAddress *, const uint8_t *, uint32_t, uint8_t *, uint32_t *,
                          uint32_t);
  static Fn next = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "SDSendElsPassThru"));
  gSent.push_back({to ? *to : SdElsAddress{}, std::vector<uint8_t>(request, request + size),
                   responseSize ? *responseSize : 0, code});
  return next(handle, port, to, request, size, response, responseSize, code);
}

namespace {

const char kHost[] = R"(
[adapter A]
[port A/0]
port_id = 010a00
rdp_payload = 0000000c 00010005 00000004 00000007
[target A/0/0]
wwpn = 50:0a:1d:00:00:00:00:01
[port A/1]
echo_response_length = 200
fault.SDSendElsPassThru = 0x20000097 x1
[port A/2]
driver_status_flags = 1
)";

struct ElsBackEnds : statstest::StatsTest {
  void SetUp() override {
    statstest::StatsTest::SetUp();
    gSent.clear();
  }
};

std::string Hex(const std::vector<uint8_t> &b) { return fixtures::HexText(b); }

TEST_F(ElsBackEnds, RdpRequestAndPayload) {
  clitest::SimulatedHost host("els-rdp", kHost);
  ZDUAPISDMDevice h0 = statstest::HandleOf(clitest::SimulatedHost::Port(0));
  std::vector<uint8_t> buffer(508, 0x77);
  uint32_t length = 508;
  ASSERT_EQ(ZDUAPI_DiagnosticsRDPTest(&h0, buffer.data(), &length), 0u);
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0].code, 0x18u);
  EXPECT_EQ(gSent[0].room, 508u);
  EXPECT_EQ(gSent[0].to.AddressType, SD_ADDRESS_PORT_ID);
  EXPECT_EQ(Hex({gSent[0].to.Address, gSent[0].to.Address + 3}), "fffffe");
  EXPECT_EQ(Hex(gSent[0].request), "0000000c000000030000000400010a00");
  EXPECT_EQ(length, 16u);
  EXPECT_EQ(Hex({buffer.begin(), buffer.begin() + 17}),
            "0000000c000100050000000400000007"
            "00");

  // No such port: 8; maintenance mode: 150; neither sends anything.
  ZDUAPISDMDevice stale = h0, h2 = statstest::HandleOf(clitest::SimulatedHost::Port(2));
  stale.DevicePortProperty[7] ^= 0xFF;
  length = 508;
  EXPECT_EQ(ZDUAPI_DiagnosticsRDPTest(&stale, buffer.data(), &length), 8u);
  EXPECT_EQ(ZDUAPI_DiagnosticsRDPTest(&h2, buffer.data(), &length), 150u);
  EXPECT_EQ(gSent.size(), 1u);
}

TEST_F(ElsBackEnds, EchoResultsAsATable) {
  clitest::SimulatedHost host("els-echo", kHost);
  ZDUAPISDMDevice h0 = statstest::HandleOf(clitest::SimulatedHost::Port(0));
  ZDUAPISDMDevice h1 = statstest::HandleOf(clitest::SimulatedHost::Port(1));
  ZDUAPISDMDevice h2 = statstest::HandleOf(clitest::SimulatedHost::Port(2));
  struct Case {
    const char *name;
    ZDUAPISDMDevice *port;
    const char *wwn;
    int32_t count, stop;
    uint16_t type;
    ZDUAPI_STATUS api;
    uint32_t sends, sent, received, length;
    int32_t status;
    const char *message;
  } cases[] = {
      {"target by port name", &h0, "500a1d0000000001", 2, 0, 2, 0, 2, 2, 2, 512, 0, "Success"},
      {"fabric whatever the text", &h0, "garbage", 1, 0, 3, 0, 1, 1, 1, 256, 0, "Success"},
      {"unknown target", &h0, "500a1d00000000ff", 3, 0, 2, 196, 3, 3, 0, 768, 196, "ECHO ELS test Failed !!"},
      {"stop after the first failure", &h0, "500a1d00000000ff", 3, 1, 2, 196, 1, 1, 0, 256, 196,
       "ECHO ELS test Failed !!"},
      // A/1 fails its first send with a resource error, then answers 200 bytes.
      {"resource error, then a short answer", &h1, "", 2, 0, 3, 197, 2, 2, 1, 460, 197,
       "Response Data return Size Mismatched !!"},
      {"count 0 sends nothing", &h0, "500a1d0000000001", 0, 0, 2, 0, 0, 0, 0, 0, 0, ""},
      {"maintenance mode", &h2, "500a1d0000000001", 1, 0, 2, 150, 0, 0, 0, 0, 0, ""},
  };
  for (const Case &c : cases) {
    gSent.clear();
    g_DiagState = 0;
    ElsEchoTestResult r;
    memset(&r, 0, sizeof r);
    EXPECT_EQ(ZDUAPI_DiagnosticsEchoElsTest(c.port, c.wwn, c.count, c.stop, c.type, &r), c.api) << c.name;
    EXPECT_EQ(gSent.size(), c.sends) << c.name;
    EXPECT_EQ(r.FrameSent, c.sent) << c.name;
    EXPECT_EQ(r.FrameReceived, c.received) << c.name;
    EXPECT_EQ(r.ResponseLength, c.length) << c.name;
    EXPECT_EQ(r.ElsEchoTestStatus, c.status) << c.name;
    EXPECT_STREQ(r.ElsEchoTestMessage, c.message) << c.name;
    for (const Sent &s : gSent) {
      EXPECT_EQ(s.code, 0x10u) << c.name;
      ASSERT_EQ(s.request.size(), 252u) << c.name;
      EXPECT_EQ(Hex({s.request.begin(), s.request.begin() + 4}), "10000000") << c.name;
      // One 8-byte pattern repeated from byte 4 on.
      for (size_t i = 12; i < 252; ++i) EXPECT_EQ(s.request[i], s.request[i - 8]) << c.name;
      EXPECT_EQ(s.to.AddressType, c.type) << c.name;
    }
  }
  // The fabric controller's address; the port name otherwise.
  gSent.clear();
  ElsEchoTestResult r;
  memset(&r, 0, sizeof r);
  ZDUAPI_DiagnosticsEchoElsTest(&h0, "x", 1, 0, 3, &r);
  ZDUAPI_DiagnosticsEchoElsTest(&h0, "50:0a:1d:00:00:00:00:01", 1, 0, 2, &r);
  ASSERT_EQ(gSent.size(), 2u);
  EXPECT_EQ(Hex({gSent[0].to.Address, gSent[0].to.Address + 8}), "fffffd0000000000");
  EXPECT_EQ(Hex({gSent[1].to.Address, gSent[1].to.Address + 8}), "500a1d0000000001");
  EXPECT_EQ(r.FrameSent, 2u);  // the record accumulates over calls
}

TEST_F(ElsBackEnds, SwitchPortBeaconFromTheSettings) {
  clitest::SimulatedHost host("els-lcb", kHost);
  InitializUserSwPortBeaconTable();
  EXPECT_EQ(SendLinkCableBeaconFromAdapterToSwitch(clitest::SimulatedHost::Port(0)), 0);
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0].code, 0x81u);
  EXPECT_EQ(Hex(gSent[0].request), "0100000301060014");
  EXPECT_EQ(Hex({gSent[0].to.Address, gSent[0].to.Address + 3}), "fffffe");

  AddUserSwPortBeaconParam("--BeaconCmd", "off");
  AddUserSwPortBeaconParam("-DR", "120");
  EXPECT_EQ(SendLinkCableBeaconFromAdapterToSwitch(clitest::SimulatedHost::Port(0)), 0);
  EXPECT_EQ(Hex(gSent.back().request), "0200000301060078");
  // Maintenance mode and no device send nothing.
  const size_t sent = gSent.size();
  EXPECT_EQ(SendLinkCableBeaconFromAdapterToSwitch(clitest::SimulatedHost::Port(2)), 66);
  EXPECT_EQ(SendLinkCableBeaconFromAdapterToSwitch(nullptr), 8);
  EXPECT_EQ(gSent.size(), sent);
  InitializUserSwPortBeaconTable();
}

TEST(SwPortBeaconSettings, NamesValuesAndStore) {
  InitializUserSwPortBeaconTable();
  struct Case {
    int row;
    uint32_t value;
    int result;
    const char *message;
  } cases[] = {
      {4, 120, 0, ""},
      {4, 121, 244, "Invalid duration input. Valid value must be from 0-120!"},
      {1, 0, 244, "Invalid LED flash input. Valid value must be from 1-3 (Normal/Warning/Critical)!"},
      {2, 0, 0, ""},
      {3, 0, 0, ""},
      {0, 3, 244, "Invalid beacon command input!"},
      {5, 1, 60, "Invalid diagnostics option (value)!"},
  };
  for (const Case &c : cases) {
    char message[128] = "";
    EXPECT_EQ(ValidateSwPortBeaconParamVal(c.row, c.value, message, 0, sizeof message), c.result) << c.row;
    EXPECT_STREQ(message, c.message) << c.row;
  }
  char small[8] = "";
  EXPECT_EQ(ValidateSwPortBeaconParamVal(4, 121, small, 0, sizeof small), 244);
  EXPECT_STREQ(small, "Invalid");
  EXPECT_EQ(ValidateSwPortBeaconParamName("--frequency"), 3);
  EXPECT_EQ(ValidateSwPortBeaconParamName("-XX"), -1);
  EXPECT_EQ(GetUserSwPortBeaconParamValue("--FlashMode"), 1);
  EXPECT_EQ(GetUserSwPortBeaconParamValue("-FM"), 1);
  char text[40];
  EXPECT_EQ(GetUserSwPortBeaconParamStr("--FlashMode", text), -1);
  AddUserSwPortBeaconParam("-FQ", "on");
  EXPECT_EQ(GetUserSwPortBeaconParamStr("-FQ", text), 1);
  EXPECT_STREQ(text, "1");
  EXPECT_EQ(DisplaySwPortBeaconConfig(), 0);
  InitializUserSwPortBeaconTable();
}

}  // namespace

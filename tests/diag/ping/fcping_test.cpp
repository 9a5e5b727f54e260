// FC ping through the API back end against the simulated host: the status
// table with its API mapping and summary texts, what is sent (one INQUIRY
// per count, none for the refusals), and the engine's per-target pass.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "diag/DiagSettings.h"
#include "diag/FcPing.h"
#include "diag/PingEngine.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/diag/stats/stats_fixture.h"

namespace {

// Counts and selectively fails INQUIRY commands by defining the send function in this program,
// ahead of the library's own, and forwarding the rest to it. Tests start a simulated host, adjust
// target flags, set gFailing, run a ping through the API or the engine, and compare status, text
// and command count. The API tests take one target per call, while the engine tests walk a port's
// targets and return a linked list of records. The counters and g_DiagState are shared globals, so
// a test sets them right before the run that depends on them.
unsigned gInquiries = 0;
unsigned gFailing = 0;  // INQUIRY commands to the third target that fail
// Must equal the wwpn of target A/0/2 in kHost, or no command is ever failed.
const uint8_t kThird[8] = {0x50, 0x0a, 0x1d, 0, 0, 0, 0, 3};

}  // namespace

// Counts the INQUIRY commands the library sends.
extern "C" uint32_t SDSendScsiPassThruFC(uint32_t handle, const SdScsiAddress *address, const uint8_t *cdb,
                                         uint32_t cdbLength, const uint8_t *dataOut, uint32_t dataOutLength,
                                         uint8_t *dataIn, uint32_t dataInLength, uint8_t *sense,
                                         uint32_t senseLength) {
  using Fn = uint32_t (*)(uint32_t, const SdScsiAddress *, const uint8_t *, uint32_t, const uint8_t *, uint32_t,
                          uint8_t *, uint32_t, uint8_t *, uint32_t);
  // RTLD_NEXT finds the definition after this one in load order; a plain lookup could return this
  // function and recurse. The static keeps the result for later calls.
  static Fn next = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "SDSendScsiPassThruFC"));
  // 0x12 is the SCSI INQUIRY opcode. Counting comes before the failure test, so commands failed on
  // purpose are included.
  if (cdb && cdb[0] == 0x12) ++gInquiries;
  if (cdb && cdb[0] == 0x12 && address && memcmp(address->Address, kThird, 8) == 0 && gFailing > 0) {
    // Each failure uses up one unit; at zero the third target answers normally again.
    --gFailing;
    return 0x20000074;
  }
  return next(handle, address, cdb, cdbLength, dataOut, dataOutLength, dataIn, dataInLength, sense, senseLength);
}

namespace {

// Target 1 has no LUN, port 1 has no targets, and port 2 is the one refused as being in
// maintenance mode. Target 3 is ordinary here; tests take it offline by clearing its ready flag.
const char kHost[] = R"(
[adapter A]
[port A/0]
[target A/0/0]
wwpn = 50:0a:1d:00:00:00:00:01
lun_count = 1
[target A/0/1]
wwpn = 50:0a:1d:00:00:00:00:02
[target A/0/2]
wwpn = 50:0a:1d:00:00:00:00:03
lun_count = 1
[target A/0/3]
wwpn = 50:0a:1d:00:00:00:00:04
lun_count = 1
[port A/1]
[port A/2]
driver_status_flags = 1
[target A/2/0]
lun_count = 1
)";

struct FcPing : statstest::StatsTest {
  void SetUp() override {
    statstest::StatsTest::SetUp();
    gInquiries = 0;
    g_DiagState = 0;
    // The engine's record list outlives a call, so it is emptied before and after each test.
    FreeDiagRWBufferList();
  }
  void TearDown() override {
    FreeDiagRWBufferList();
    statstest::StatsTest::TearDown();
  }
};

TEST_F(FcPing, StatusTableWithTheApiMapping) {
  clitest::SimulatedHost host("fcping-table", kHost);
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  ASSERT_NE(d, nullptr);
  clitest::SimulatedHost::Target(d, 3)->TargetFlags &= ~kSdmTgtReady;
  ZDUAPISDMDevice h0 = statstest::HandleOf(d), h1 = statstest::HandleOf(clitest::SimulatedHost::Port(1));
  ZDUAPISDMDevice h2 = statstest::HandleOf(clitest::SimulatedHost::Port(2));
  ZDUAPISDMDevice stale = h0;
  // One changed byte in the port name is enough for the handle to match no device, which gives
  // status 114.
  stale.DevicePortProperty[7] ^= 0xFF;
  // The expected text is a prefix, since the success summary goes on with a measured time, and
  // inquiries is the exact number of commands sent. A count of -5 runs as 100, while 0 fails
  // without sending.
  struct Case {
    ZDUAPISDMDevice *port;
    const char *wwpn;
    int32_t count, stopOnError;
    ZDUAPI_STATUS api;
    const char *text;
    unsigned inquiries;
  } cases[] = {
      {&h0, "500a1d0000000001", 3, 1, 0, "3 replies in ", 3},
      {&h0, "50:0a:1d:00:00:00:00:01", -5, 1, 0, "100 replies in ", 100},
      {&h0, "50-0a-1d-00-00-00-00-01", 0, 1, 138, "Failed", 0},
      {&h0, nullptr, 1, 1, 2, "Invalid target WWPN!", 0},
      {&h0, "50:0a:1d:zz:00:00:00:01", 1, 1, 2, "Invalid World Wide Port Name!", 0},
      {&h0, "500a1d0000000002", 1, 1, 137,
       "Unable to send Pass-Thru Inquiry on selected target device (LUN 0 not available).", 0},
      {&h0, "500a1d00000000ff", 1, 1, 137,
       "Unable to send Pass-Thru Inquiry on selected target device (LUN 0 not available).", 0},
      {&h0, "500a1d0000000004", 1, 1, 139, "Target 50:0a:1d:00:00:00:00:04 is offline.", 0},
      {&h1, "500a1d0000000001", 1, 1, 139, "Unable to find any target device.", 0},
      {&h2, "500a1d0000000001", 1, 1, 150, "Command not supported when adapter port in maintenance mode (HBA ", 0},
      {&stale, "500a1d0000000001", 1, 1, 114, "", 0},
      // The first command fails: with stopOnError it is the answer; without,
      // the last command decides and the summary counts the replies.
      {&h0, "500a1d0000000003", 4, 1, 138, "Failed", 1},
      {&h0, "500a1d0000000003", 4, 0, 0, "3 replies in ", 4},
  };
  // One failure for each of the last two rows, the only ones that ping the third target. With the
  // stop flag the run ends after one command; without it four are sent, one fails and three
  // replies are counted. The row order therefore matters.
  gFailing = 2;
  for (const Case &c : cases) {
    gInquiries = 0;
    char text[256];
    memset(text, 0, sizeof text);
    int32_t ms = -1;
    ZDUAPI_STATUS st = ZDUAPI_DiagnosticsFCPingTest(c.port, c.wwpn, c.count, c.stopOnError, &ms, text, sizeof text);
    const std::string what = std::string(c.wwpn ? c.wwpn : "(none)") + " count " + std::to_string(c.count);
    EXPECT_EQ(st, c.api) << what;
    EXPECT_EQ(std::string(text).rfind(c.text, 0), 0u) << what << ": " << text;
    EXPECT_EQ(gInquiries, c.inquiries) << what;
    // The time is filled in only on success; otherwise it keeps the -1 set above.
    EXPECT_EQ(ms >= 0, st == 0) << what;
    EXPECT_EQ(g_DiagState, c.port == &stale ? g_DiagState : 3u);
  }
}

TEST_F(FcPing, NoTextBufferAndAStopRequest) {
  clitest::SimulatedHost host("fcping-edges", kHost);
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  gInquiries = 0;
  int ms = -1;
  char text[8] = "keep";
  // With a text size of 0 the ping still runs and succeeds, but neither the text nor the time is
  // written.
  EXPECT_EQ(DiagnosticsFCPing(d, "500a1d0000000001", 2, 1, &ms, text, 0), 0);
  EXPECT_STREQ(text, "keep");
  EXPECT_EQ(ms, -1);
  g_DiagState = 1;  // a stop asked before the first command
  EXPECT_EQ(DiagnosticsFCPing(d, "500a1d0000000001", 2, 1, &ms, text, sizeof text), 192);
  EXPECT_STREQ(text, "Failed");
  // Both commands came from the first call, so the stopped one sent nothing.
  EXPECT_EQ(gInquiries, 2u);
  g_DiagState = 0;
}

TEST_F(FcPing, EnginePassRecordsPerTarget) {
  clitest::SimulatedHost host("fcping-engine", kHost);
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  clitest::SimulatedHost::Target(d, 3)->TargetFlags &= ~kSdmTgtReady;
  DiagTable t;
  memset(&t, 0, sizeof t);
  t.TestCount = 2;
  t.DataSize = 512;
  t.DataPatternKind = 5;
  // An excluded entry is the letter D followed by the three port id bytes. Target 1 is excluded
  // this way and gets no record, which leaves three records for four targets.
  t.ExcludedPortIdList[0] = 'D';
  memcpy(t.ExcludedPortIdList + 1, sdm::TgtPortId(clitest::SimulatedHost::Target(d, 1)), 3);
  g_DiagState = 2;
  gInquiries = 0;
  gFailing = 1;
  RWBufferTestResult *list = DiagnosticsFCPingTest(d, &t);
  // The pass itself lowers the requested 512 bytes to 128 in the caller's table.
  EXPECT_EQ(t.DataSize, 128);
  const struct {
    int32_t status;
    const char *text;
    int32_t code;
  } expected[] = {{0, "2 replies in ", 0}, {-11, "Failed", 42}, {-16, "Unknown/Device not present", 44}};
  int i = 0;
  for (const RWBufferTestResult *r = list; r; r = r->pNext, ++i) {
    // Ends the test before a surplus record could index past the expected array.
    ASSERT_LT(i, 3);
    EXPECT_EQ(r->Status, expected[i].status) << i;
    EXPECT_EQ(std::string(r->StatusText).rfind(expected[i].text, 0), 0u) << i << ": " << r->StatusText;
    EXPECT_EQ(r->ResultCode, expected[i].code) << i;
  }
  EXPECT_EQ(i, 3);
  // The third target is not asked again after its failure, although the count is 2, and the
  // offline target gets no command: 2 + 1 + 0.
  EXPECT_EQ(gInquiries, 3u);  // two to the first target, the failing one to the third
}

TEST_F(FcPing, EngineCtPassesThroughTheAdapterLibrary) {
  clitest::SimulatedHost host("ctping-engine", kHost);
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  clitest::SimulatedHost::Target(d, 3)->TargetFlags &= ~kSdmTgtReady;
  for (int trace = 0; trace < 2; ++trace) {
    DiagTable t;
    memset(&t, 0, sizeof t);
    t.TestCount = 2;
    t.DataPatternKind = 5;
    g_DiagState = 2;
    RWBufferTestResult *list = trace ? DiagnosticsCTFabricTraceRouteTest(d, &t) : DiagnosticsCTPingTest(d, &t);
    // Nothing is excluded here, so there are four records. Target 1 succeeds although it has no
    // LUN, unlike in the INQUIRY ping; only the offline target fails.
    const char *texts[] = {"Success", "Success", "Success", "Unknown/Device not present"};
    int i = 0;
    for (const RWBufferTestResult *r = list; r; r = r->pNext, ++i) {
      ASSERT_LT(i, 4);
      EXPECT_STREQ(r->StatusText, texts[i]) << trace << "/" << i << ": " << r->Message;
      EXPECT_EQ(r->Status, i == 3 ? -16 : 0) << trace << "/" << i;
    }
    EXPECT_EQ(i, 4);
    // Empties the list so that the second round's records are counted alone.
    FreeDiagRWBufferList();
  }
  // Without a fabric the requests fail.
  statstest::SetPortKey(0, 0, "topology", "loop");
  DiagTable t;
  memset(&t, 0, sizeof t);
  t.TestCount = 1;
  RWBufferTestResult *list = DiagnosticsCTFabricTraceRouteTest(d, &t);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Status, -9);
  EXPECT_STREQ(list->StatusText, "Failed!");
  EXPECT_STREQ(list->Message, "Unable to send CT FTR to target (0xffffffff)!");
}

TEST(FcPingSettings, CountAgainstIncrement) {
  InitializeUserDiagnosticsTable(2);
  AddUserDiagnosticsData("TC", "10");
  AddUserDiagnosticsData("TI", "20");
  // 10 against 20 gives 2, and swapping the arguments gives 1. A count of 0 below gives 0 even
  // though it is smaller than the increment.
  EXPECT_EQ(CompareUserFCPingParamValue("TC", "TI"), 2);
  EXPECT_EQ(CompareUserFCPingParamValue("TI", "TC"), 1);
  AddUserDiagnosticsData("TC", "0");
  EXPECT_EQ(CompareUserFCPingParamValue("TC", "TI"), 0);
  // The table is global, so it is set up anew to keep these values out of later tests.
  InitializeUserDiagnosticsTable(2);
}

}  // namespace

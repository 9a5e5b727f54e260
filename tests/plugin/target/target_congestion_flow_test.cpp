// The congestion verbs of a target against library answers set by the test
// (this program's own definitions of the library calls win over the
// library's): the order of the checks, the statistics list freed whatever
// the answer, and a failed free after a good display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diag/ScmrStats.h"
#include "plugin/runtime/LibraryOutput.h"
#include "plugin/target/FCTargetSCMChkCmdsProcessor.h"
#include "plugin/target/FCTargetSCMStatsCmdsProcessor.h"
#include "plugin/target/TargetTreeWalk.h"
#include "tests/fixtures/adapter_tree.h"

namespace {

// Runs the scmstats and scmchk commands against scripted library functions and compares the
// status, the printed message and the sequence of library calls. The global g holds both the
// answers to give and the names of the calls made. SetUp resets it, builds a port that passes the
// early checks and sends library output to a temporary file; Run then executes one command on the
// single target and captures its text. Call names pile up in g until a test clears them or the
// next SetUp runs.
struct Library {
  ZDUAPI_STATUS hscmStatus = 0;
  uint8_t enabled = 1;
  ZDUAPI_STATUS listStatus = 0;
  ScmrStatsEntry *list = nullptr;
  ZDUAPI_STATUS freeStatus = 0;
  uint32_t statsStatus = 0;
  std::vector<std::string> calls;
} g;

}  // namespace

extern "C" {
ZDUAPI_STATUS ZDUAPI_IsHSCMFeatureEnabled(ZDUAPISDMDevice *, uint8_t *enabled) {
  g.calls.push_back("hscm");
  *enabled = g.enabled;
  return g.hscmStatus;
}
// Hands out the list even with a failure status, so that a test can see whether it is freed in
// that case too.
ZDUAPI_STATUS ZDUAPI_GetSCMRStatisticsList(ZDUAPISDMDevice *, ScmrStatsEntry **list) {
  g.calls.push_back("list");
  *list = g.list;
  return g.listStatus;
}
// A pointer other than the one handed out is recorded as "free?". Nothing is released, since the
// entries live on a test's stack.
ZDUAPI_STATUS ZDUAPI_FreeSCMRStatisticsList(ScmrStatsEntry *list) {
  g.calls.push_back(list == g.list ? "free" : "free?");
  return g.freeStatus;
}
uint32_t ZDUAPI_GetPortStatisticsFC(uint32_t, uint16_t, void *, void *) {
  g.calls.push_back("stats");
  return g.statsStatus;
}
}

namespace {

// Must agree with SetUp: the 01 follows the number given to AddFunction and the 07 the one given
// to AddTarget.
const std::string kId = "FC_21:00:00:1d:7a:ab:00:01_Target_50:0a:1d:00:00:00:00:07";

class CongestionFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    g = Library();
    saved_ = gpAdapterList;
    gpAdapterList = tree_.list();
    port_ = tree_.AddFunction(tree_.AddPort(tree_.AddAdapter("HX", "S1"), 1), 0x01);
    target_ = tree_.AddTarget(port_, 0x07, {});
    Port(0x2261, 1u << 26, false);
    output_ = std::string(::testing::TempDir()) + "target_congestion_output.log";
    LibraryOutputRedirect::SetPath(output_);
  }
  void TearDown() override {
    LibraryOutputRedirect::SetPath("");
    gpAdapterList = saved_;
  }
  // Sets what the checks ahead of the library calls look at: the chip, the driver word at offset
  // 52 and the port kind at offset 248, where 3 stands for a virtual port.
  void Port(uint16_t device, uint32_t driver, bool virtualPort) {
    sdm::Set16(port_->Device.DeviceChipProperty, 0, 0x1D7A);
    sdm::Set16(port_->Device.DeviceChipProperty, 2, device);
    memcpy(port_->Device.DeviceDriverProperty + 52, &driver, 4);
    sdm::Set16(port_->Device.DeviceNodeProperty, 248, virtualPort ? 3 : 1);
  }
  template <typename Ns>
  CmdStatus Run(const char *name, std::string *out) {
    Ns ns(nullptr, name, "-v", "", 0, 0);
    CmdWords words = {kId};
    testing::internal::CaptureStdout();
    CmdStatus status = ns.CmdGetCommon(words, OUTPUT_TEXT);
    *out = testing::internal::GetCapturedStdout();
    return status;
  }
  // Counts message lines, so a command that printed an error document after its result would give
  // 2.
  static size_t Documents(const std::string &out) {
    size_t n = 0;
    for (size_t at = out.find("Message: "); at != std::string::npos; at = out.find("Message: ", at + 1)) ++n;
    return n;
  }
  static std::string Message(const std::string &out) {
    size_t at = out.find("Message: ");
    // 9 is the length of the label. With the label at 4 and the newline at 20, the value has 20 -
    // 4 - 9 = 7 characters, as in "Success".
    return at == std::string::npos ? "" : out.substr(at + 9, out.find('\n', at) - at - 9);
  }

  fixtures::AdapterTree tree_;
  CoreAdapterEntryList *saved_ = nullptr;
  CoreProtocolEntry *port_ = nullptr;
  SDMTarget *target_ = nullptr;
  std::string output_;
};

TEST_F(CongestionFlow, ChecksInOrder) {
  // The first four rows are all virtual ports, so the status shows which check comes first: family
  // (35), then driver bit (45), then virtual port (51), all before any library call. With only bit
  // 23, scmstats gets as far as 51 while scmchk stops at 45.
  const struct {
    const char *what;
    uint16_t device;
    uint32_t driver;
    bool virtualPort;
    ZDUAPI_STATUS hscm;
    uint8_t enabled;
    CmdStatus stats, chk;  // scmstats, scmchk
    const char *firstCall;
  } cases[] = {
      {"family", 0x2532, 1u << 26, true, 0, 1, 35, 35, ""},
      {"no driver bit", 0x2261, 0, true, 0, 1, 45, 45, ""},
      {"virtual port", 0x2281, 1u << 26, true, 0, 1, 51, 51, ""},
      {"first generation only", 0x2071, 1u << 23, true, 0, 1, 51, 45, ""},
      {"state unreadable", 0x2261, 1u << 26, false, 150, 1, 13, 13, "hscm"},
      {"disabled", 0x2261, 1u << 26, false, 0, 0, 52, 52, "hscm"},
  };
  for (const auto &c : cases) {
    Port(c.device, c.driver, c.virtualPort);
    g.hscmStatus = c.hscm;
    g.enabled = c.enabled;
    std::string out;
    g.calls.clear();
    EXPECT_EQ(Run<FCTargetSCMStatsCmdsProcessor>("scmstats", &out), c.stats) << c.what;
    EXPECT_EQ(g.calls, std::vector<std::string>(c.firstCall[0] ? 1 : 0, c.firstCall)) << c.what;
    g.calls.clear();
    EXPECT_EQ(Run<FCTargetSCMChkCmdsProcessor>("scmchk", &out), c.chk) << c.what;
    EXPECT_EQ(Documents(out), 1u) << c.what;
    EXPECT_EQ(g.calls, std::vector<std::string>(c.firstCall[0] ? 1 : 0, c.firstCall)) << c.what;
  }
}

TEST_F(CongestionFlow, StatisticsListIsAlwaysFreed) {
  // The target's entry is second in the list, so it has to be found by its port name and not taken
  // from the head.
  ScmrStatsEntry port = {}, mine = {};
  port.pNext = &mine;
  memcpy(mine.PortWWN, sdm::PortWwn(target_), 8);
  // A null list is a read error even with status 0 and is not passed to free. When the free fails,
  // Success has already been printed, so only the status changes, to 39.
  const struct {
    const char *what;
    ZDUAPI_STATUS listStatus;
    ScmrStatsEntry *list;
    ZDUAPI_STATUS freeStatus;
    CmdStatus status;
    const char *message;
    std::vector<std::string> calls;
  } cases[] = {
      {"good", 0, &port, 0, 0, "Success", {"hscm", "list", "free"}},
      {"list with a failure", 0xFFFFFFFF, &port, 0, 38, "Failed, Statistics read error", {"hscm", "list", "free"}},
      {"no list", 0, nullptr, 0, 38, "Failed, Statistics read error", {"hscm", "list"}},
      {"failing free", 0, &port, 2, 39, "Success", {"hscm", "list", "free"}},
  };
  for (const auto &c : cases) {
    g.calls.clear();
    g.listStatus = c.listStatus;
    g.list = c.list;
    g.freeStatus = c.freeStatus;
    std::string out;
    EXPECT_EQ(Run<FCTargetSCMStatsCmdsProcessor>("scmstats", &out), c.status) << c.what;
    EXPECT_EQ(Message(out), c.message) << c.what;
    EXPECT_EQ(Documents(out), 1u) << c.what;
    EXPECT_EQ(g.calls, c.calls) << c.what;
  }
}

TEST_F(CongestionFlow, FirstGenerationAndUnopenableOutput) {
  Port(0x2261, 1u << 23, false);
  std::string out;
  // With bit 23 alone the figures come from the port statistics call instead of the list, and its
  // failure gives 38 as well.
  g.statsStatus = 0x2000006F;
  EXPECT_EQ(Run<FCTargetSCMStatsCmdsProcessor>("scmstats", &out), 38u);
  EXPECT_EQ(g.calls, (std::vector<std::string>{"hscm", "stats"}));
  EXPECT_EQ(Message(out), "Failed, Statistics read error");
  LibraryOutputRedirect::SetPath(std::string(::testing::TempDir()) + "no-such-dir/output.log");
  g.calls.clear();
  // The missing driver bit is reported before the output path matters.
  EXPECT_EQ(Run<FCTargetSCMChkCmdsProcessor>("scmchk", &out), 45u);
  Port(0x2261, 1u << 26, false);
  // With bit 26 set, the path that cannot be opened gives 19, still before any library call.
  EXPECT_EQ(Run<FCTargetSCMChkCmdsProcessor>("scmchk", &out), 19u);
  EXPECT_EQ(Message(out), "Failed, File not found");
  EXPECT_TRUE(g.calls.empty());
}

}  // namespace

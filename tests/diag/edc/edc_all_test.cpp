// The EDC commands over every port of the host, and the XML documents of
// the EDC commands: one document per command, one for a whole walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "diag/EdcChipset.h"
#include "diag/UserEdcOptions.h"
#include "tests/diag/edc/edc_host.h"
#include "tests/diag/stats/stats_fixture.h"

namespace {

using Lines = std::vector<std::string>;

const char *const kHost = edctest::kHost;

// Two 32-byte lines at consecutive addresses and the end record.
const char kGoodFile[] =
    ":200100001111111111111111111111111111111111111111111111111111111111111111BF\n"
    ":2001200022222222222222222222222222222222222222222222222222222222222222227F\n"
    ":00000001FF\n";

struct EdcWalks : statstest::StatsTest {
  void SetUp() override {
    statstest::StatsTest::SetUp();
    OSSSetSleepHook([](uint32_t) {});
    memset(&options, 0, sizeof options);
    options.DeviceAddress = kEdcDeviceAddressA0;
    options.Operation = kEdcOpLoad;
    dir = std::string(HBA_SANDBOX_WORK) + "/edc-walks";
    hbatest::runCommand({"/bin/mkdir", "-p", dir});
    const std::string path = dir + "/good.hex";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << kGoodFile;
    snprintf(options.FilePath, sizeof options.FilePath, "%s", path.c_str());
    options.FileSize = sizeof kGoodFile - 1;
    g_ptrUserEdcOptions = nullptr;
    bAllHBA = 0;
  }
  void TearDown() override {
    g_ptrUserEdcOptions = nullptr;
    bAllHBA = 0;
    OSSSetSleepHook(nullptr);
    statstest::StatsTest::TearDown();
  }
  static bool Has(const Lines &lines, const std::string &line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  UserEdcOptions options;
  std::string dir;
};

TEST_F(EdcWalks, OnePortCommandIsOneDocument) {
  clitest::SimulatedHost host("edc-documents", kHost);
  SDMDevice *e0 = clitest::SimulatedHost::Port(0);
  bXmlOutPut = 1;
  EXPECT_EQ(DisplayAdapterEDCChipsetVersion(e0, 0xA0), 0);
  Lines lines = Take();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
  EXPECT_EQ(Lines(lines.end() - 4, lines.end()),
            (Lines{"    <Status> 0 </Status>", "    <Reboot> 0 </Reboot>", "\t</HBA>", "</Zendar>"}));
  EXPECT_TRUE(hbatest::xmlWellFormed(clitest::SinkTest::Document(lines)));

  // A file error closes the HBA element before the status.
  EXPECT_EQ(UpdateAdapterEDCChipset(e0, 0xA0, (dir + "/none.hex").c_str(), 0), 1);
  lines = Take();
  EXPECT_EQ(Lines(lines.end() - 5, lines.end()),
            (Lines{"\t</HBA>", "    <Status> 1 </Status>",
                   "    <ErrorMsg> Unable to open edc firmware image file (" + dir + "/none.hex)! </ErrorMsg>",
                   "    <Reboot> 0 </Reboot>", "</Zendar>"}));
  EXPECT_TRUE(hbatest::xmlWellFormed(clitest::SinkTest::Document(lines)));

  // A refusal stays inside the element; no progress lines reach the document.
  EXPECT_EQ(DisplayAdapterEDCChipsetStatus(clitest::SimulatedHost::Port(1), 0xA0), 435);
  lines = Take();
  EXPECT_EQ(Lines(lines.end() - 5, lines.end()),
            (Lines{"    <Status> 1 </Status>", "    <ErrorMsg> Status error count is nonzero  3 (0 0)! </ErrorMsg>",
                   "    <Reboot> 0 </Reboot>", "\t</HBA>", "</Zendar>"}));
  EXPECT_TRUE(hbatest::xmlWellFormed(clitest::SinkTest::Document(lines)));
}

TEST_F(EdcWalks, WalksOverTheEdcPorts) {
  clitest::SimulatedHost host("edc-walks", kHost);
  struct Case {
    const char *name;
    int (*walk)();
    bool withOptions;
    int result;
    const char *summary;  // the last status text, nullptr for success
  } cases[] = {
      // The adapter's update goes through its first port; F/0 has no chip.
      {"update", UpdateEDCChipsetAllHBAs, true, 0, nullptr},
      {"versions", DisplayEDCChipsetVersiontAllHBAs, true, 0, nullptr},
      {"status", DisplayEDCChipsetStatusAllHBAs, true, 0, "Unable to update Flash to all HBAs (1 of 2 completed)!"},
      {"update without a request", UpdateEDCChipsetAllHBAs, false, 34,
       "Unable to update edc firmware to all HBAs (0 of 3 completed)!"},
      {"versions without a request", DisplayEDCChipsetVersiontAllHBAs, false, 34,
       "Unable to update Flash to all HBAs (0 of 1 completed)!"},
  };
  for (const Case &c : cases) {
    g_ptrUserEdcOptions = c.withOptions ? &options : nullptr;
    bXmlOutPut = 1;
    EXPECT_EQ(c.walk(), c.result) << c.name;
    EXPECT_EQ(bAllHBA, 0) << c.name;
    const Lines lines = Take();
    const std::string doc = clitest::SinkTest::Document(lines);
    EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << c.name << "\n" << doc;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "<Zendar>"), 1) << c.name;
    const std::string last = c.summary ? std::string("    <ErrorMsg> ") + c.summary + " </ErrorMsg>"
                                       : std::string("    <Status> 0 </Status>");
    EXPECT_EQ(lines[lines.size() - 3], last) << c.name;
    EXPECT_EQ(Has(lines, "    <ErrorMsg> This feature is not available or disabled! </ErrorMsg>"), !c.withOptions)
        << c.name;
  }
  // Text mode: the per-port texts, no summary.
  g_ptrUserEdcOptions = &options;
  bXmlOutPut = 0;
  EXPECT_EQ(DisplayEDCChipsetVersiontAllHBAs(), 0);
  const Lines text = Take();
  EXPECT_TRUE(Has(text, "Version -> B: 01.03"));
  EXPECT_TRUE(Has(text, "Version -> A: 02.07"));
}

TEST_F(EdcWalks, EmptyHostHasNoPortToWalk) {
  FreeMyDeviceList(1);
  g_ptrUserEdcOptions = &options;
  for (int (*walk)() : {UpdateEDCChipsetAllHBAs, DisplayEDCChipsetVersiontAllHBAs, DisplayEDCChipsetStatusAllHBAs}) {
    EXPECT_EQ(walk(), 8);
    EXPECT_EQ(Take(), (Lines{"No compatible HBA(s) found in current system !"}));
  }
}

}  // namespace

// The KeenSAN status and configuration commands: refusals by chip family,
// maintenance mode and the failed query, as text and as XML.
#include <string>
#include <vector>

#include "cli/KeenSanCommands.h"
#include "tests/cli/cli_fixture.h"

namespace {

using clitest::SimulatedHost;
using Lines = std::vector<std::string>;

const char kFailed[] = "Failed to query KeenSAN driver parameter setting!";
const char kNoFc[] = "No compatible FC HBA(s) found in current system !";

// Port 0: a family without KeenSAN; port 1: one in maintenance mode; port 2:
// a family with KeenSAN.
const char kHost[] = R"(
[adapter A]
model = HX8400
device = 0x8432
[port A/0]
[adapter B]
model = HX3200
device = 0x2261
[port B/0]
driver_status_flags = 1
[port B/1]
)";

struct KeenSanTest : clitest::SinkTest {
  static void SetUpTestSuite() { host = new SimulatedHost("keensan", kHost); }
  static void TearDownTestSuite() {
    delete host;
    host = nullptr;
  }
  static SimulatedHost *host;
};
SimulatedHost *KeenSanTest::host = nullptr;

TEST_F(KeenSanTest, StatusAndConfigurationOfOnePort) {
  SDMDevice *other = SimulatedHost::Port(0), *busy = SimulatedHost::Port(1), *port = SimulatedHost::Port(2);
  struct Case {
    const char *what;
    int (*run)(SDMDevice *);
    SDMDevice *device;
    int result;
    std::string text;
  } cases[] = {
      {"status, family without KeenSAN", [](SDMDevice *d) { return GetKeenSANStatusFC(d, 1, 1); }, other, 923,
       "Keensan is not supported with HBA 0 (HX8400)!"},
      {"status", [](SDMDevice *d) { return GetKeenSANStatusFC(d, 1, 1); }, port, 920, kFailed},
      {"status, no port", [](SDMDevice *d) { return GetKeenSANStatusFC(d, 1, 1); }, nullptr, 920, ""},
      {"enable", [](SDMDevice *d) { return ConfigureKeenSANFC(d, 1); }, port, 920, kFailed},
      {"enable, family without KeenSAN", [](SDMDevice *d) { return ConfigureKeenSANFC(d, 1); }, other, 923,
       "Keensan is not supported with HBA 0 (HX8400)!"},
      {"enable, maintenance mode", [](SDMDevice *d) { return ConfigureKeenSANFC(d, 0x101); }, busy, 66,
       "Command not supported when adapter port in maintenance mode (HBA 1 - HX3200)!"},
      {"enable, no port", [](SDMDevice *d) { return ConfigureKeenSANFC(d, 1); }, nullptr, 920, "Adapter not found!"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.run(c.device), c.result);
    EXPECT_EQ(Take(), Lines{c.text});
    // A failed query is never a success document.
    bXmlOutPut = 1;
    EXPECT_EQ(c.run(c.device), c.result);
    const std::string doc = Document(Take());
    bXmlOutPut = 0;
    EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
    EXPECT_NE(doc.find("<Status> 1 </Status>"), std::string::npos) << doc;
    EXPECT_NE(doc.find(c.text.empty() ? kFailed : c.text.c_str()), std::string::npos) << doc;
  }
}

TEST_F(KeenSanTest, AllAdaptersStopAtTheFirstPortWithKeenSan) {
  // The maintenance-mode port counts for the status, not for the change.
  EXPECT_EQ(GetKeenSANStatusFCAllAdapters(), 920);
  EXPECT_EQ(Take(), Lines{kFailed});
  EXPECT_EQ(ConfigureKeenSANFCAllAdapters(0), 920);
  EXPECT_EQ(Take(), Lines{kFailed});
}

struct KeenSanOtherFamilies : clitest::SinkTest {};

TEST_F(KeenSanOtherFamilies, NoPortQualifies) {
  {
    SimulatedHost host("keensan-none", "[adapter A]\ndevice = 0x8432\n[port A/0]\n[adapter B]\ndevice = 0x2261\n"
                                       "[port B/0]\ndriver_status_flags = 1\n");
    EXPECT_EQ(ConfigureKeenSANFCAllAdapters(1), 923);
    EXPECT_EQ(Take(), Lines{kNoFc});
    EXPECT_EQ(GetKeenSANStatusFCAllAdapters(), 920);
    Take();
  }
  {
    SimulatedHost host("keensan-none2", "[adapter A]\ndevice = 0x8432\n[port A/0]\n");
    EXPECT_EQ(GetKeenSANStatusFCAllAdapters(), 923);
    EXPECT_EQ(Take(), Lines{kNoFc});
  }
}

}  // namespace

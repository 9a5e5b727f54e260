// The D-Port test when its response buffer cannot be allocated. This program
// exports its own CoreZMalloc, which refuses the response buffers' sizes
// while the test asks it to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "diag/DPortTest.h"
#include "diag/DiagSettings.h"
#include "tests/cli/cli_fixture.h"

namespace {
bool gRefuseResponses = false;
}  // namespace

extern "C" void *CoreMalloc(size_t size) { return size ? malloc(size) : nullptr; }
extern "C" void *CoreZMalloc(size_t size) {
  if (gRefuseResponses && (size == 72 || size == 1146)) return nullptr;
  return size ? calloc(1, size) : nullptr;
}
extern "C" void CoreFree(void *p) { free(p); }

namespace {

TEST(DPortAllocation, NoResponseBufferStillFillsThePortAndTimes) {
  clitest::SimulatedHost host("dport-alloc", "[adapter A]\n[port A/0]\n");
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  ASSERT_NE(d, nullptr);
  for (bool second : {false, true}) {
    DPortTestResult r;
    memset(&r, 0, sizeof r);
    g_iDiagResult = -3;
    gRefuseResponses = true;
    ASSERT_EQ(second ? DPortDiagnosticTestV2(d, &r) : DPortDiagnosticTest(d, &r), &r);
    gRefuseResponses = false;
    EXPECT_EQ(r.HBAOveralTestResult, 115) << second;
    EXPECT_EQ(g_iDiagResult, -3) << second;
    EXPECT_EQ(memcmp(r.PortWWN, sdm::Wwpn(d), 8), 0);
    EXPECT_EQ(memcmp(r.PortId, sdm::PortId(d), 3), 0);
    EXPECT_EQ(strlen(r.StartTime), 25u);
    EXPECT_EQ(strlen(r.EndTime), 25u);
  }
}

}  // namespace

// The loopback and per-target diagnostic results as engine XML: the lines
// by topology, escaped result texts, and the run's result codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "diag/LoopbackTest.h"
#include "diag/RWBufferTest.h"
#include "diag/XmlDiagResults.h"
#include "tests/cli/cli_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Works on a device record filled in by hand, without a simulated host. Only the bytes that the
// emitters need are set: the port ID at offset 8 and, in each test, the topology at offset 13.
struct XmlDiagResults : clitest::SinkTest {
  void SetUp() override {
    clitest::SinkTest::SetUp();
    memset(&device, 0, sizeof device);
    const uint8_t id[3] = {0x01, 0x02, 0x03};
    memcpy(device.DevicePortProperty + 8, id, 3);
    // This counter adds up over calls, so it has to start from zero for the totals below to hold.
    g_iDiagTotalErrors = 0;
  }
  SDMDevice device;
};

TEST_F(XmlDiagResults, LoopbackByTopology) {
  LoopbackTestResult r;
  memset(&r, 0, sizeof r);
  r.CrcErrorCount = 3;
  r.FrameLengthErrorCount = 1;
  r.ResultCode = 42;
  snprintf(r.StatusText, sizeof r.StatusText, "Error=0x1 (<bad>)");
  // Topology 1 names the element Port and 2 names it Loop. The element opens on the first line and
  // is closed by the Result line, with the counters as attributes in between.
  for (uint8_t topology : {1, 2}) {
    device.DevicePortProperty[13] = topology;
    // The record's own ResultCode is handed back as the return value and also left in
    // g_iDiagResult.
    EXPECT_EQ(XML_EmitHBALoopbackTestResult(&device, &r, 0, 0), 42);
    EXPECT_EQ(g_iDiagResult, 42);
    EXPECT_EQ(Take(), (Lines{topology == 1 ? "\t\t<Port ID=\"01:02:03\"" : "\t\t<Loop ID=\"01:02:03\"",
                             "\t\tCRCError=\"3\"", "\t\tDisparityError=\"0\"", "\t\tFrameLengthError=\"1\"",
                             "\t\tResult=\"Error=0x1 (&lt;bad&gt;)\"/>"}));
  }
  EXPECT_EQ(XML_EmitHBALoopbackTestResult(nullptr, &r, 1, 1), 8);
}

TEST_F(XmlDiagResults, PerTargetRecordsCountFailedTargetsOverTheRun) {
  RWBufferTestResult a, b;
  memset(&a, 0, sizeof a);
  memset(&b, 0, sizeof b);
  // b ends the list, because the memset above left its pNext null.
  a.pNext = &b;
  // Only the low byte is expected in the loop ID: 0x1EF is printed as 0xef.
  a.TargetId = 0x1EF;
  memset(a.TargetNodeName, 0x20, 8);
  memset(a.TargetPortName, 0x21, 8);
  snprintf(a.StatusText, sizeof a.StatusText, "Success");
  b.Status = -7;
  b.MiscompareCount = 2;
  b.InvalidCrcCount = 5;
  const uint8_t id[3] = {0xAA, 0xBB, 0xCC};
  memcpy(b.PortId, id, 3);
  snprintf(b.StatusText, sizeof b.StatusText, "Data mis-compare");
  device.DevicePortProperty[13] = 2;
  // One failed record, b with status -7, makes the whole call return -1 even though a succeeded.
  EXPECT_EQ(XML_EmitHBAReadWriteBufferTestResult(&device, &a, 1, 0, 0), -1);
  const Lines lines = Take();
  // Each target takes 11 lines, so two targets and the wrapper pair give 24. The second block
  // starts at index 12, which puts its miscompare count at 16 and its CRC count at 20.
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 12),
            (Lines{"<RWBufferTest>", "<Target>", "\t\t<WWNN>20:20:20:20:20:20:20:20</WWNN>",
                   "\t\t<WWPN>21:21:21:21:21:21:21:21</WWPN>", "\t\t<Loop ID=\"0xef\"", "\t\tDataMiscompare=\"0\"",
                   "\t\tLinkFailure=\"0\"", "\t\tLossOfSync=\"0\"", "\t\tLossOfSignal=\"0\"", "\t\tInvalidCRC=\"0\"",
                   "\t\tResult=\"Success\"/>", "</Target>"}));
  EXPECT_EQ(lines[16], "\t\tDataMiscompare=\"2\"");
  EXPECT_EQ(lines[20], "\t\tInvalidCRC=\"5\"");
  EXPECT_EQ(lines[23], "</RWBufferTest>");
  device.DevicePortProperty[13] = 1;
  EXPECT_EQ(XML_EmitHBAReadWriteBufferTestResult(&device, &b, 2, 0, 0), -1);
  EXPECT_EQ(Take()[4], "\t\t<Port ID=\"aa:bb:cc\"");
  // Each of the two calls met b as its one failed target. The total of 2 shows that a new call
  // does not reset the counter.
  EXPECT_EQ(g_iDiagTotalErrors, 2);
  g_iDiagTotalErrors = 0;
  // An empty list is a success that still prints its wrapper, here under the element name for test
  // type 4.
  EXPECT_EQ(XML_EmitHBAReadWriteBufferTestResult(&device, nullptr, 4, 0, 0), 0);
  EXPECT_EQ(Take(), (Lines{"<CTFTRTest>", "</CTFTRTest>"}));
}

}  // namespace

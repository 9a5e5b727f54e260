// The D-Port command's result text: the passed test through the second
// interface with its powers and cable, the failed test's reason lines, and
// the first interface's shorter text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/port/PhysicalPortDPortDiagCmdsProcessor.h"

namespace {

// Compares the whole result text with a hand-written expectation. Record fills a result whose
// overall code and two mailbox words vary, Text renders it through the chosen interface, and Head
// spells out the lines that both interfaces share. Head repeats Record's fixed values as literals,
// so a change to one needs the same change to the other.
DPortTestResult Record(uint8_t overall, uint16_t mbx1, uint16_t mbx2) {
  DPortTestResult r;
  memset(&r, 0, sizeof r);
  // Both time strings carry their own line feed, and the expected text has just one after each
  // time.
  snprintf(r.StartTime, sizeof r.StartTime, "Thu Jan  1 00:00:00 1971\n");
  snprintf(r.EndTime, sizeof r.EndTime, "Thu Jan  1 00:00:09 1971\n");
  r.HBAPort = 1;
  r.HBAOveralTestResult = overall;
  r.HBAElectricalLoopbackTestType = 1;
  // The electrical loopback follows the overall code, while the optical code stays 2 and the link
  // traffic code 79, so Head's last lines are the same for a passed and a failed test.
  r.HBAElectricalLoopbackTestResult = overall;
  r.HBAOpticalLoopbackTestType = 2;
  r.HBAOpticalLoopbackTestResult = 2;
  r.HBALinkTrafficTestType = 0x13;
  r.HBALinkTrafficTestResult = 79;
  r.Mbx1 = mbx1;
  r.Mbx2 = mbx2;
  // The multi-byte switch and power values are stored byte-swapped and must come out in host
  // order: 250 has to read as "250 ns", not as its swapped form.
  r.SwRoundTripLinkLatency = __builtin_bswap32(250);
  r.SwLinkDistance = __builtin_bswap32(1000);
  r.HBATxPower = __builtin_bswap16(10000);  // 1 mW: 0 dBm
  r.HBARxPower = __builtin_bswap16(1000);   // -10 dBm
  r.SwRxPower = __builtin_bswap16(100);     // -20 dBm
  r.SwTxPower = __builtin_bswap16(1000);    // -10 dBm
  return r;
}

// Copies the text out as a string ending at the first null, so the local buffer may go out of
// scope.
std::string Text(bool second, const DPortTestResult &r) {
  char buffer[2048] = {};
  PhysicalPortDPortDiagCmdsProcessor::BuildResultText(second, r, buffer, sizeof buffer);
  return buffer;
}

// The word is passed beside the code rather than looked up, which keeps the expectation
// independent of the table under test.
std::string Head(uint8_t overall, const char *word) {
  return std::string("Start Time: Thu Jan  1 00:00:00 1971\n") + "      Stop Time: Thu Jan  1 00:00:09 1971\n" +
         "      HBA Port Value: 0x1\n      HBA Port Status: " + std::to_string(overall) +
         "\n      HBA Port Result: " + word + "\n      Electrical Loopback Value: 0x1\n" +
         "      Electrical Loopback Status: " + std::to_string(overall) + "\n      Electrical Loopback Result: " + word +
         "\n      Optical Loopback Value: 0x2\n      Optical Loopback Status: 2\n"
         "      Optical Loopback Result: Skipped\n      Link Traffic Value: 0x13\n      Link Traffic Status: 79\n"
         "      Link Traffic Result: Not Supported\n";
}

// Egress pairs the HBA's transmit power with the switch's receive power: 0 - (-20) = 20 dBm.
// Ingress pairs the switch's transmit power with the HBA's receive power: -10 - (-10) = 0. The raw
// 10000 also appears unconverted, as 0x2710.
TEST(DPortResultText, PassedThroughTheSecondInterface) {
  EXPECT_EQ(Text(true, Record(1, 0x81, 0)),
            Head(1, "Passed") +
                "      Tx Power: 0x2710\n      Rx Power: 0x3e8\n      Mbx1: 0x81\n      Mbx2: 0x0\n"
                "      Roundtrip Link Latency: 250 ns\n      Cable Link Distance: 1000 meters\n"
                "      Allowable Power Loss: 7.000000\n"
                "      Egress Power: Tx: 0.000000 dBm, Rx: -20.000000 dBm, Diff: 20.000000 dBm\n"
                "      Ingress Power: Tx: -10.000000 dBm, Rx: -10.000000 dBm, Diff: 0.000000 dBm\n");
  // The first interface ends after the shared lines: no powers, mailbox words or cable data.
  EXPECT_EQ(Text(false, Record(1, 0x81, 0)), Head(1, "Passed"));
}

TEST(DPortResultText, FailedTestsByReason) {
  const struct {
    uint16_t mbx1, mbx2;
    const char *reason;  // "" no reason line (phase not 2)
    bool switchZero;
  } cases[] = {
      {0x02, 0, "Reserved", false},
      {0x02, 1, "Unexpected Reject Code", false},
      {0x82, 2, "Unexpected Phase", false},
      {0x42, 3, "Retry Exceeded", false},
      {0x02, 0x14, "Test Timeout", false},
      {0x02, 5, "Dynamic mode not supported by attached switch", true},
      {0x02, 6, "Test stopped by user", false},
      {0x02, 9, "Unknown", true},
      {0x01, 5, "", false},
  };
  for (const auto &c : cases) {
    const std::string sw = c.switchZero ? "0.000000" : "";
    // With switchZero the switch's two powers must print as zero although the record still holds
    // 100 and 1000. Rows with reason codes 5 and 9 in phase 2 expect this; code 5 in phase 1 does
    // not.
    const std::string rx = c.switchZero ? "0.000000" : "-20.000000";
    const std::string tx = c.switchZero ? "0.000000" : "-10.000000";
    std::string expected = Head(3, "Failed") + "      Tx Power: 0x2710\n      Rx Power: 0x3e8\n";
    if (c.reason[0]) expected += std::string("      Reason: ") + c.reason + "\n";
    // A failed test prints both differences and the ingress Rx as zero, though the record's HBA
    // receive power is -10 dBm, and the power loss as a plain "0" without decimals. The Mbx lines
    // are absent too.
    expected += "      Roundtrip Link Latency: 250 ns\n      Cable Link Distance: 1000 meters\n"
                "      Allowable Power Loss: 0\n"
                "      Egress Power: Tx: 0.000000 dBm, Rx: " + rx + " dBm, Diff: 0.000000 dBm\n" +
                "      Ingress Power: Tx: " + tx + " dBm, Rx: 0.000000 dBm, Diff: 0.000000 dBm\n";
    EXPECT_EQ(Text(true, Record(3, c.mbx1, c.mbx2)), expected) << c.reason;
  }
}

TEST(DPortResultText, SwitchPowersOfZeroAreZeroDbm) {
  DPortTestResult r = Record(1, 0x81, 0);
  // The logarithm of zero is minus infinity, so a raw power of 0 needs its own branch; it must
  // print as 0 dBm and give a difference of 0.
  r.SwRxPower = r.SwTxPower = 0;
  const std::string text = Text(true, r);
  EXPECT_NE(text.find("Egress Power: Tx: 0.000000 dBm, Rx: 0.000000 dBm, Diff: 0.000000 dBm\n"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("inf"), std::string::npos) << text;
}

TEST(DPortResultText, StatusWords) {
  const struct {
    uint8_t code;
    const char *word;
  } cases[] = {{0, "Not Started"}, {1, "Passed"},  {2, "Skipped"},   {3, "Failed"},       {71, "Failed"},
               {4, "Running"},     {5, "Remote Port"}, {6, "Stopped"}, {56, "Unexpected Reject"},
               {57, "Unexpected Phase"}, {58, "Retry Exceeded"}, {59, "Timeout"}, {78, "Not Supported"},
               {79, "Not Supported"}, {115, "Memory Error"}, {72, "Unknown"}};
  // One string serves all rows and starts with text, so a call that appended or left it alone
  // would fail, also for the unknown code 72.
  std::string word = "left over";
  for (const auto &c : cases) {
    PhysicalPortDPortDiagCmdsProcessor::DPortResultText(word, c.code);
    EXPECT_EQ(word, c.word) << int(c.code);
  }
}

}  // namespace

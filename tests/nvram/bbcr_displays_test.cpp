// The engine's credit recovery displays against the simulated adapter: the
// exact text and XML of one port and of a whole board with live states, the
// refusals, the live record lines and the lost credit counters.
#include "tests/nvram/flash_host.h"

#include "nvram/BBCRDisplays.h"
#include "output/EngineServices.h"

using namespace nvramtest;
using hbafixture::BbcrByteOf;
using hbafixture::BoardConfigRegion;

namespace {

// Runs the engine's BB credit recovery displays on simulated boards and checks the lines they
// print and the status they return. A test builds a host, clears lines_, calls a display and joins
// the captured lines into one string for the comparison; some XML documents also go through
// xmllint. The global bXmlOutPut picks text or XML, so a test sets it before the call and TearDown
// puts it back to text. The clear belongs between building the host and the call under test, or
// earlier lines would enter the exact comparisons.
class BbcrDisplaysTest : public FlashHostTest {
 protected:
  void TearDown() override {
    bXmlOutPut = 0;
    FlashHostTest::TearDown();
  }
  // A four-port family-25 board: recovery on at ports 1 (BB_SC_N 9, online,
  // negotiated 3), 3 (BB_SC_N 2, offline: login reject) and 4 (BB_SC_N 5,
  // online); off at port 2.
  SDMDevice *board(const std::string &firmware = "8.4.0", const std::string &portKeys = "") {
    Bytes r = BoardConfigRegion(25);
    // The high nibble of a port's byte is its BB_SC_N: 0x9B gives the 9 that the display shows as
    // configured, 0x28 gives 2 and 0x58 gives 5. Port 2 keeps the byte that BoardConfigRegion
    // made, which the tests expect to read as disabled.
    r[BbcrByteOf(1)] = 0x9B;
    r[BbcrByteOf(3)] = 0x28;
    r[BbcrByteOf(4)] = 0x58;
    hbafixture::FixBoardConfigChecksums(r);
    const std::string file = regionFile("fbc.bin", r);
    // portKeys is spliced in ahead of the [port A/1] heading, so extra keys land in the section of
    // the first port and the other three keep theirs.
    return host(25,
                "firmware_version = " + firmware + "\nflash_layout = 0xBA:0x20000\nregion.0xBA.file = " + file +
                    "\n[port A/0]\nspeed = 16\nbbcr_configured = 9\nbbcr_negotiated = 3\n" + portKeys +
                    "\n[port A/1]\n[port A/2]\nbbcr_configured = 2\nbbcr_state = 0\nbbcr_offline_reason = 4\n"
                    "[port A/3]\nbbcr_configured = 5\nbbcr_negotiated = 5\n",
                0);
  }
  std::string joined() const {
    std::string s;
    for (const std::string &l : lines_) s += l + "\n";
    return s;
  }
  void xmlParses(const std::string &name) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before xmllint opens it.
    std::ofstream(dir_ + "/" + name) << joined();
    EXPECT_EQ(hbatest::runCommand({"/usr/bin/xmllint", "--noout", dir_ + "/" + name}).status, 0) << joined();
  }
};

const char kHead[] = "---------------------------\nHX25 (SN SN25) \n";

TEST_F(BbcrDisplaysTest, TextOfOnePortAndOfTheWholeBoardWithLiveStates) {
  SDMDevice *d = board();
  lines_.clear();
  // The second argument picks this port (0) or the whole board (1), and the third adds the live
  // state lines.
  EXPECT_EQ(DisplayAdapterBBCreditsInfo(d, 0, 1, 0, 0), 0u);
  EXPECT_EQ(joined(), std::string(kHead) +
                          "Port 1 Instance 0\nLink Speed: 16 Gbps\n---------------------------\n"
                          "BBCR Recovery Status        : Enabled\nBBCR Recovery Configured    : 9\n"
                          "BBCR Recovery State         : Online\nBBCR Recovery Negotiated    : 3\n");
  lines_.clear();
  EXPECT_EQ(DisplayAdapterBBCreditsInfo(d, 1, 1, 0, 0), 0u);
  // In the whole-board form the full heading repeats for every port, with a boxed port number
  // below it in place of the Port and Instance line.
  auto block = [](const char *speed, int n, const std::string &status) {
    return std::string(kHead) + "Link Speed: " + speed + "\n---------------------------\n=======\nPort " +
           std::to_string(n) + ": \n=======\n" + status;
  };
  EXPECT_EQ(joined(),
            block("16 Gbps", 1,
                 "BBCR Recovery Status        : Enabled\nBBCR Recovery Configured    : 9\n"
                 "BBCR Recovery State         : Online\nBBCR Recovery Negotiated    : 3\n") +
                block("16 Gbps", 2, "BBCR Recovery Status        : Disabled\n") +
                block("16 Gbps", 3,
                     "BBCR Recovery Status        : Enabled\nBBCR Recovery Configured    : 2\n"
                     "BBCR Recovery State         : Offline\nBBCR Recovery Offline Reason: Login Reject\n") +
                block("16 Gbps", 4,
                     "BBCR Recovery Status        : Enabled\nBBCR Recovery Configured    : 5\n"
                     "BBCR Recovery State         : Online\nBBCR Recovery Negotiated    : 5\n"));
  // Without the live lines only the setting shows; an offline port answers 248.
  lines_.clear();
  EXPECT_EQ(DisplayAdapterBBCreditsInfo(port(2), 0, 0, 0, 0), 248u);
  EXPECT_EQ(joined(), std::string(kHead) +
                          "Port 3 Instance 2\nLink Speed: 16 Gbps\n---------------------------\n"
                          "BBCR Recovery Status        : Enabled\nBBCR Recovery Configured    : 2\n");
}

TEST_F(BbcrDisplaysTest, XmlOfOnePortAndOfEveryAdapter) {
  board();
  bXmlOutPut = 1;
  lines_.clear();
  EXPECT_EQ(DisplayAdapterBBCreditsInfo(port(1), 0, 1, 0, 0), 0u);
  // A disabled port has a Count of 0 where an enabled one has ConfiguredCount, and no state
  // element follows even with live states asked for.
  EXPECT_EQ(joined(),
            "<BBCRInfo>\n<Port>\n<PortNumber>2</PortNumber>\n<Model>HX25</Model>\n<SerialNumber>SN25</SerialNumber>\n"
            "<BBCredits>Disabled</BBCredits>\n<Count>0</Count>\n</Port>\n</BBCRInfo>\n");
  lines_.clear();
  EXPECT_EQ(DisplayAllAdaptersBBCreditsInfo(1, 1), 0u);
  const std::string doc = joined();
  // The searched string runs from port 3's element into the start of port 4's, so it also pins the
  // port order.
  EXPECT_NE(doc.find("<Port>\n<PortNumber>3</PortNumber>\n<Model>HX25</Model>\n<SerialNumber>SN25</SerialNumber>\n"
                     "<BBCredits>Enabled</BBCredits>\n<ConfiguredCount>2</ConfiguredCount>\n"
                     "<BBCRState>Offline</BBCRState>\n<OfflineReasion>Login Reject</OfflineReasion>\n</Port>\n"
                     "<Port>\n<PortNumber>4</PortNumber>"),
            std::string::npos)
      << doc;
  EXPECT_NE(doc.find("<ConfiguredCount>9</ConfiguredCount>\n<BBCRState>Online</BBCRState>\n"
                     "<NegotiatedCount>3</NegotiatedCount>\n"),
            std::string::npos);
  xmlParses("bbcr.xml");
  // A null second argument is refused with 247 for a real port. The next call passes null for both
  // and gets 8, so the device check comes first.
  EXPECT_EQ(XML_EmitDisplayAdapterBBCreditsInfo(port(0), nullptr, 0, 0, 0), 247u);
  EXPECT_EQ(XML_EmitDisplayAdapterBBCreditsInfo(nullptr, nullptr, 0, 0, 0), 8u);
}

// Two kinds of refusal: status 300 for the firmware and 7 for the board. The first two rows sit on
// either side of the family 25 limit, 8.3.0 refused and 8.3.1 accepted, while the family 27 and 24
// rows run 9.0.0 and are refused all the same.
TEST_F(BbcrDisplaysTest, FirmwareAndBoardRefusals) {
  struct Case {
    uint32_t vcx;
    const char *firmware;
    const char *chipRevision;
    uint32_t status;
    const char *text;
  } cases[] = {
      {25, "8.3.0", "1", 300, "Unsupported firmware on HBA 0 (HX25)\n"},
      {25, "8.3.1", "1", 0, nullptr},
      {27, "9.0.0", "0", 7, "Option is not supported with current HBA 0 (HX27)!\n"},
      {24, "9.0.0", "1", 7, "Option is not supported with current HBA 0 (HX24)!\n"},
  };
  for (const Case &c : cases) {
    SDMDevice *d = host(c.vcx, std::string("firmware_version = ") + c.firmware + "\nchip_revision = " +
                                   c.chipRevision + "\n");
    lines_.clear();
    EXPECT_EQ(DisplayAdapterBBCreditsInfo(d, 0, 1, 0, 0), c.status) << c.vcx << " " << c.firmware;
    if (c.text) {
      EXPECT_EQ(joined(), c.text);
    }
  }
  // No recovery board on the host at all.
  bXmlOutPut = 1;
  lines_.clear();
  // Relies on the last row above: its family 24 host is still the current one, so the search finds
  // no match and answers 7. A supported board in that row would break this check.
  EXPECT_EQ(DisplayAllAdaptersBBCreditsInfo(0, 0), 7u);
  EXPECT_NE(joined().find("Unable to find HBA that supports this feature."), std::string::npos);
  xmlParses("none.xml");
}

TEST_F(BbcrDisplaysTest, LiveRecordLines) {
  struct Case {
    // Filled by position: recovery status, state, configured and negotiated BB_SC_N, offline
    // reason. The first row has status 0 and prints nothing although its state is 1; online rows
    // print the negotiated value and offline ones the reason, where 0x20 has no text and becomes
    // Unknown (0x20).
    BBCRData data;
    const char *text;
  } cases[] = {
      {{0, 1, 3, 3, 0, {}}, ""},
      {{1, 1, 3, 0xA, 0, {}}, "Status: Enabled\nState: Online\nConfigured BBSCN: 0x3\nNegotiated BBSCN: 0xA\n"},
      {{1, 0, 3, 0, 2, {}},
       "Status: Enabled\nState: Offline\nConfigured BBSCN: 0x3\nOffline Reason:\nUnsupported Peer Port\n"},
      {{1, 0, 15, 0, 0x20, {}}, "Status: Enabled\nState: Offline\nConfigured BBSCN: 0xF\nOffline Reason:\n"
                                "Unknown (0x20)\n"},
  };
  for (const Case &c : cases) {
    lines_.clear();
    PrintBBCrData(&c.data);
    EXPECT_EQ(joined(), c.text);
  }
  PrintBBCrData(nullptr);
}

TEST_F(BbcrDisplaysTest, LostCreditsOfAPort) {
  SDMDevice *d = board("8.4.0", "credit_lost_tx = 13\ncredit_lost_rx = 14\n");
  lines_.clear();
  EXPECT_EQ(DisplayAdapterBBCreditsStats(d, 0, 0, 0), 0u);
  EXPECT_EQ(joined(), std::string(kHead) +
                          "Port 1 Instance 0\nLink Speed: 16 Gbps\n---------------------------\n"
                          "Transmitted Credits Loss: 13\nReceived Credits Loss   : 14\n");
  bXmlOutPut = 1;
  lines_.clear();
  EXPECT_EQ(DisplayAdapterBBCreditsStats(d, 0, 1, 0), 0u);
  EXPECT_NE(joined().find("<BBCRStats>\n<Port>\n<PortNumber>1</PortNumber>\n<Model>HX25</Model>\n"
                          "<BBCrState>Enabled</BBCrState>\n<TransmittedCreditsLoss>13</TransmittedCreditsLoss>\n"
                          "<ReceivedCreditsLoss>14</ReceivedCreditsLoss>\n</Port>\n</BBCRStats>\n"),
            std::string::npos)
      << joined();
  xmlParses("stats.xml");
  // A port whose recovery is offline has no counters to show.
  bXmlOutPut = 0;
  lines_.clear();
  // Port 3 is the offline one. Unlike the settings display, which prints its heading along with
  // 248, the counters come without a heading.
  EXPECT_EQ(DisplayAdapterBBCreditsStats(port(2), 0, 0, 0), 248u);
  EXPECT_EQ(joined(), "Transmitted Credits Loss: Disabled\nReceived Credits Loss   : Disabled\n");
  EXPECT_EQ(XML_EmitDisplayAdapterBBCreditsStats(nullptr, 1, 0, 0, 0, 0), 8u);
}

}  // namespace

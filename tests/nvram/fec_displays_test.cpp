// The engine's FEC commands against the simulated adapter: the exact lines
// of the text and XML displays, the change with its link speed check, and
// the received FEC error counters.
#include "tests/nvram/flash_host.h"

#include "nvram/FecDisplays.h"
#include "nvram/FecSettings.h"
#include "output/EngineServices.h"

using namespace nvramtest;
using hbafixture::BoardConfigRegion;
using hbafixture::FecBytesOf;

namespace {

// Each test gets its own simulated host through the base fixture. The displays print into the
// static lines_, so a test clears it before each output it compares.
class FecDisplaysTest : public FlashHostTest {
 protected:
  void TearDown() override {
    // bXmlOutPut is global and outlives the test. Left at 1 by the XML test, it would carry over
    // into tests that expect plain text.
    bXmlOutPut = 0;
    FlashHostTest::TearDown();
  }
  // A two-port family-25 board: FEC on at port 1, off at port 2.
  SDMDevice *board(const std::string &portKeys = "", const std::string &adapterKeys = "") {
    Bytes r = BoardConfigRegion(25);
    r[FecBytesOf(25, 1).enable] |= 0x01;
    // The edits touch single bits and leave the template's other bits alone. Port 2's fec byte is
    // not changed, only its enable bit is cleared.
    r[FecBytesOf(25, 1).fec] |= 0x02;
    r[FecBytesOf(25, 2).enable] &= 0xFE;
    // This has to follow the last edit of r, because the checksums must match the bytes written to
    // the file.
    hbafixture::FixBoardConfigChecksums(r);
    const std::string file = regionFile("fbc.bin", r);
    return host(25, "firmware_version = 8.2.0\nflash_layout = 0xBA:0x20000\nregion.0xBA.file = " + file + "\n" +
                        adapterKeys,
                2, portKeys);
  }
  // Ends each captured line with a newline, so one string comparison checks the text, order and
  // number of lines.
  std::string joined() const {
    std::string s;
    for (const std::string &l : lines_) s += l + "\n";
    return s;
  }
};

TEST_F(FecDisplaysTest, TextOfOnePortAndOfTheWholeAdapter) {
  SDMDevice *d = board("speed = 16\n");
  lines_.clear();
  EXPECT_EQ(DisplayAdapterHostFECSupportInfo(d, 0, 0, 0), 0u);
  EXPECT_EQ(joined(), "HBA 0 HX25 Port 1 SN25 FEC setting: Enabled\n");
  lines_.clear();
  // With 1 as the second argument the display covers both ports, although d is the first one, and
  // repeats the adapter header for each.
  EXPECT_EQ(DisplayAdapterHostFECSupportInfo(d, 1, 0, 0), 0u);
  EXPECT_EQ(joined(),
            "---------------------------\nHX25 (SN SN25) \nLink Speed: 16 Gbps\n---------------------------\n"
            "=======\nPort 1: \n=======\nFEC: Enabled\n"
            "---------------------------\nHX25 (SN SN25) \nLink Speed: 16 Gbps\n---------------------------\n"
            "=======\nPort 2: \n=======\nFEC: Disabled\n");
}

TEST_F(FecDisplaysTest, XmlOfTheAdapterParses) {
  SDMDevice *d = board("speed = 16\n");
  bXmlOutPut = 1;
  lines_.clear();
  EXPECT_EQ(DisplayAdapterHostFECSupportInfo(d, 1, 0, 0), 0u);
  EXPECT_EQ(joined(),
            "<FECInfo>\n<Port>\n<PortNumber>1</PortNumber>\n<Model>HX25</Model>\n<SerialNumber>SN25</SerialNumber>\n"
            "<ActualDataRate>16 Gbps</ActualDataRate>\n<FEC>Enabled</FEC>\n</Port>\n"
            "<Port>\n<PortNumber>2</PortNumber>\n<Model>HX25</Model>\n<SerialNumber>SN25</SerialNumber>\n"
            "<ActualDataRate>16 Gbps</ActualDataRate>\n<FEC>Disabled</FEC>\n</Port>\n</FECInfo>\n");
  // Without this clear the file would hold two FECInfo root elements, which xmllint rejects as
  // malformed.
  lines_.clear();
  EXPECT_EQ(DisplayAllAdaptersHostFECSupportInfo(1), 0u);
  std::ofstream(dir_ + "/fec.xml") << joined();
  EXPECT_EQ(hbatest::runCommand({"/usr/bin/xmllint", "--noout", dir_ + "/fec.xml"}).status, 0);
  EXPECT_EQ(XML_EmitDisplayAdapterFECInfo(d, nullptr, 0, 0), 9u);
}

TEST_F(FecDisplaysTest, ChangeChecksTheLinkSpeedAndWritesThePort) {
  SDMDevice *d = board("speed = 32\n");
  // A copy of the whole region, so the refused change can be shown to have altered no byte.
  const Bytes before = region(d, 0xBA, 0x20000);
  lines_.clear();
  EXPECT_EQ(ConfigureAdapterHostFECSupport(d, 1, 0), 311u);
  EXPECT_EQ(joined(), "Command aborted. Enabling or disabling FEC setting is not allowed with HBA 0 (HX25)\n");
  EXPECT_EQ(region(d, 0xBA, 0x20000), before);

  // Written at once, or stored with the reset held back (a reboot takes it).
  for (const char *held : {"no", "yes"}) {
    // board() builds a new host, so port 2 starts with FEC off in both rounds. It also frees the
    // old device list, so d must be taken again.
    d = board("speed = 16\n", std::string("flash_reset_disabled = ") + held + "\n");
    lines_.clear();
    // port() counts from 0, so port(1) is port 2, the one with FEC off.
    EXPECT_EQ(ConfigureAdapterHostFECSupport(port(1), 1, 0), std::string(held) == "yes" ? 201u : 0u) << held;
    EXPECT_EQ(joined(), "Successful, please reboot for the change to take effect.\n");
    FecDataInfo r{};
    // 0xFE is neither on nor off, so a field the read leaves unfilled fails the checks below.
    r.FECPort1 = r.FECPort2 = r.FECPort3 = r.FECPort4 = 0xFE;
    ASSERT_EQ(GetAdapterFECSupportInfo(d, &r), 0u);
    EXPECT_EQ(r.FECPort1, 1);
    EXPECT_EQ(r.FECPort2, 1);
  }
}

TEST_F(FecDisplaysTest, CountersAsTextAndXml) {
  SDMDevice *d = board("speed = 16\n");
  lines_.clear();
  EXPECT_EQ(DisplayAdapterFECErrorCounters(d, 0, 0, 0), 0u);
  // Fatal on a mismatch, since the next checks index into lines_.
  ASSERT_EQ(lines_.size(), 7u);
  EXPECT_EQ(lines_[2], "Port 1 Instance 0");
  EXPECT_EQ(lines_[5].substr(0, 35), "Received Correctable FEC Errors  : ");
  lines_.clear();
  // The counts are passed in, which makes the exact output predictable: 1500 prints as
  // 1.500000E+03.
  EXPECT_EQ(XML_EmitDisplayAdapterRcvdFECErrorCounters(d, 0, 0, 0, 1500, 0), 0u);
  EXPECT_EQ(joined(),
            "<FECStats>\n<Port>\n<PortNumber>1</PortNumber>\n<SerialNumber>SN25</SerialNumber>\n"
            "<ActualDataRate>16 Gbps</ActualDataRate>\n<Model>HX25</Model>\n"
            "<RcvdCorrFECErrors>1.500000E+03</RcvdCorrFECErrors>\n"
            "<RcvdUncorrFECErrors>0.000000E+00</RcvdUncorrFECErrors>\n</Port>\n</FECStats>\n");
  EXPECT_EQ(XML_EmitDisplayAdapterRcvdFECErrorCounters(nullptr, 0, 0, 0, 0, 0), 8u);

  // Replaces the 8.2.0 host with a one-port adapter on older firmware. The refusal must be the
  // only line printed.
  d = host(25, "firmware_version = 7.10.0\n", 1);
  lines_.clear();
  EXPECT_EQ(DisplayAdapterFECErrorCounters(d, 0, 0, 0), 310u);
  EXPECT_EQ(joined(), "Unsupported firmware on HBA 0 (HX25)\n");
}

}  // namespace

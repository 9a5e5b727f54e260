// Port statistics: rates between reads on a test clock, reads in the same
// second, failed reads, the settings validators, the API back ends of the
// refresh, reset, port property and description, and the XML sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/AdapterList.h"
#include "diag/AdapterHostInfo.h"
#include "diag/LinkStatus.h"
#include "diag/XmlStatistics.h"
#include "tests/diag/stats/stats_fixture.h"

namespace {

using statstest::Clock;
using statstest::SetPortKey;

// Port 0 is a point-to-point port whose reads succeed, and port 1 a loop port whose statistics
// read fails. The tests pick a port for its topology or for its failure.
const char kHost[] = R"(
[adapter A]
model = ZX2700
serial = SN-A
[port A/0]
topology = ptp
statistics = 1,2,3,4,5,6,7
[port A/1]
topology = loop
fault.SDGetStatistics = 0x20000074
)";

struct HbaStatistics : statstest::StatsTest {};

TEST_F(HbaStatistics, RatesOverTheIntervalSinceTheLastRead) {
  clitest::SimulatedHost host("stats-rates", kHost);
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  ASSERT_NE(d, nullptr);
  // Rates are the difference of two counters divided by the seconds between them. The counters
  // wrap at 32 bits: from 4294967290 to 10 is 16 steps, and 16 over 5 seconds is 3 in whole
  // numbers. Megabytes become bytes in 64 bits, since 4096 MB is 4294967296, one more than 32 bits
  // can hold.
  struct Case {
    const char *name;
    uint32_t lastIo, lastMb, io, mb, seconds;
    int64_t iops, bps;
  } cases[] = {
      {"wrapped I/O counter", 4294967290u, 0, 10, 0, 5, 3, 0},
      {"one megabyte in a second", 0, 7, 0, 8, 1, 0, 1048576},
      {"4096 megabytes in a second", 0, 0, 0, 4096, 1, 0, 4294967296LL},
      {"no change", 50, 50, 50, 50, 9, 0, 0},
  };
  for (const Case &c : cases) {
    Clock() += 100;
    // Plants the previous sample in the port record, as if a read had taken it at the clock's
    // present time. The host's counters are then set to the new values and the clock moves by the
    // interval.
    d->LastIOCount = c.lastIo;
    d->LastMBCount = c.lastMb;
    d->LastPollTime = static_cast<uint32_t>(Clock());
    SetPortKey(0, 0, "io_count", std::to_string(c.io));
    SetPortKey(0, 0, "mb_count", std::to_string(c.mb));
    Clock() += c.seconds;
    HBAStatisticsEntry *e = GetHBAStatistics(d);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Status, 0) << c.name;
    EXPECT_EQ(e->IOPS, c.iops) << c.name;
    EXPECT_EQ(e->BPS, c.bps) << c.name;
    EXPECT_EQ(e->IOCount, c.io) << c.name;
    // The read also becomes the base for the next one: the record takes over the new counter and
    // the time of this read.
    EXPECT_EQ(d->LastIOCount, c.io) << c.name;
    EXPECT_EQ(d->LastPollTime, static_cast<uint32_t>(Clock())) << c.name;
  }
}

TEST_F(HbaStatistics, AReadInTheSameSecondReturnsTheLastSampleWithoutWaiting) {
  clitest::SimulatedHost host("stats-same-second", kHost);
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  // The count of slept seconds is kept across calls, so it is cleared for the zero below to speak
  // of this test alone.
  OSSResetSleptSeconds();
  Clock() += 1000;
  // Copied by value, so that the comparison holds even if the next read fills the same entry
  // again.
  HBAStatisticsEntry first = *GetHBAStatistics(d);
  // The host's counter changes while the clock stands still. The second read must therefore still
  // give the old count, and the 999 appears once the clock has moved by one second.
  SetPortKey(0, 0, "io_count", "999");
  HBAStatisticsEntry *again = GetHBAStatistics(d);
  EXPECT_EQ(again->IOCount, first.IOCount);
  EXPECT_EQ(again->Status, 0);
  // No interval means no rate can be worked out; the answer is the last sample, not a pause until
  // the next second.
  EXPECT_EQ(OSSGetSleptSeconds(), 0u);
  Clock() += 1;
  EXPECT_EQ(GetHBAStatistics(d)->IOCount, 999);
}

TEST_F(HbaStatistics, AFailedReadIsReportedWithoutCounters) {
  clitest::SimulatedHost host("stats-failed-read", kHost);
  SDMDevice *d = clitest::SimulatedHost::Port(1);
  // Fills the record with a known pattern, which tells apart two things after the failed read: the
  // returned entry has zero counters, and the record itself was not overwritten.
  memset(d->DeviceStatistics, 0x11, sizeof d->DeviceStatistics);
  Clock() += 1000;
  HBAStatisticsEntry *e = GetHBAStatistics(d);
  EXPECT_EQ(e->Status, kHbaStatReadFailed);
  EXPECT_EQ(gStatisticsStatus, kHbaStatReadFailed);
  EXPECT_EQ(e->PortErrors, 0);
  EXPECT_EQ(e->IOCount, 0);
  EXPECT_EQ(d->DeviceStatistics[0], 0x11);  // the record keeps what it had
  // A null device still gives an entry, so a caller can read its Status without checking the
  // pointer. The module-wide status follows the same value.
  EXPECT_EQ(GetHBAStatistics(nullptr)->Status, 8);
  EXPECT_EQ(gStatisticsStatus, 8);
}

TEST_F(HbaStatistics, SettingsValidators) {
  // The name is turned into a row number first, and the value is then checked against that row.
  // Long and short names give the same row in any case. SetRate has a gap in its range: 1 is
  // accepted, 2 is refused, and 5 to 300 is accepted. A name that is not known gives row -1, which
  // the value check refuses with 52 and an empty message.
  struct Case {
    const char *name;
    uint32_t value;
    int row, result;
    const char *message;
  } cases[] = {
      {"AutoPoll", 256, 0, 0, ""},
      {"ap", 257, 0, 52, "Polling iteration value must be from 0 to 256. (0 = non-stop polling)!"},
      {"SetRate", 1, 1, 0, ""},
      {"sr", 5, 1, 0, ""},
      {"SR", 300, 1, 0, ""},
      {"SetRate", 0, 1, 52, "Polling time interval must be 1 or between 5 and 300 seconds!"},
      {"SetRate", 2, 1, 52, "Polling time interval must be 1 or between 5 and 300 seconds!"},
      {"SetRate", 301, 1, 52, "Polling time interval must be 1 or between 5 and 300 seconds!"},
      {"LogToFile", 12345, 2, 0, ""},
      {"DeviceFilter", 1, 5, 0, ""},
      {"df", 2, 5, 52, "Device filter option must be 0 or 1!"},
      {"LowAlarm", 10, -1, 52, ""},
      {"HI", 10, -1, 52, ""},
  };
  for (const Case &c : cases) {
    int row = ValidateHBAStatisticsParamName(c.name);
    EXPECT_EQ(row, c.row) << c.name;
    char message[256] = "";
    EXPECT_EQ(ValidateHBAStatisticsParamValue(row, c.value, message, sizeof message), c.result) << c.name << " " << c.value;
    EXPECT_STREQ(message, c.message) << c.name << " " << c.value;
  }
  // The reason is cut to the caller's buffer.
  char small[8] = "";
  EXPECT_EQ(ValidateHBAStatisticsParamValue(0, 257, small, sizeof small), 52);
  EXPECT_STREQ(small, "Polling");
  char buffer[260];
  EXPECT_EQ(GetStatisticsUserConfig("DF", buffer), -1);
  EXPECT_EQ(GetStatisticsUserConfig("sr", buffer), 10);
}

TEST_F(HbaStatistics, BackEndsOfRefreshResetPropertyAndDescription) {
  clitest::SimulatedHost host("stats-back-ends", kHost);
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  // The handle carries the port's names and its library handle but zeroed statistics, so the 77
  // checked below must have been brought in by the refresh.
  ZDUAPISDMDevice handle = statstest::HandleOf(d);

  SetPortKey(0, 0, "statistics", "0,0,0,0,0,0,77");
  Clock() += 1000;
  EXPECT_EQ(ZDUAPI_RefreshDeviceStats(&handle), 0u);
  // Offset 24 is the seventh 32-bit counter, 6 × 4 bytes in, where the host was given 77.
  EXPECT_EQ(sdm::Get32(handle.DeviceStatistics, 24), 77u);
  EXPECT_EQ(ZDUAPI_ResetDeviceStats(&handle), 0u);
  // Moves to another second, because a read in the same second as the last one gives the earlier
  // sample, and the old 77 could then hide the reset.
  Clock() += 1;
  EXPECT_EQ(ZDUAPI_RefreshDeviceStats(&handle), 0u);
  EXPECT_EQ(sdm::Get32(handle.DeviceStatistics, 24), 0u);

  HbaDevicePortProperty property;
  memset(&property, 0, sizeof property);
  EXPECT_EQ(ZDUAPI_GetHbaDevicePortProperty(d->DeviceHandle, 0, &property), 0u);
  EXPECT_EQ(memcmp(property.WWPN, sdm::Wwpn(d), 8), 0);
  // A handle the library does not know is answered with the library's own status code, not with
  // one of the API's errors.
  EXPECT_EQ(ZDUAPI_GetHbaDevicePortProperty(0xDEAD, 0, &property), SD_STATUS_INVALID_HANDLE);

  AdapterNode *node = FindAdapterInAdapterListBySDMDevice(d);
  ASSERT_NE(node, nullptr);
  strcpy(node->Description, "ZX2700 Fibre Channel adapter");
  char description[8];
  // Filling the buffer with 'x' makes a write past the given size visible. With size 5 the text is
  // cut to four characters and a terminator, and byte 5 must still be 'x'.
  memset(description, 'x', sizeof description);
  EXPECT_EQ(ZDUAPI_GetFCAdapterDecription(&handle, description, 5), 0u);
  EXPECT_STREQ(description, "ZX27");
  EXPECT_EQ(description[5], 'x');

  ZDUAPISDMDevice stranger = handle;
  // Both the port name and the handle are altered, so that the port cannot be found by either of
  // them.
  stranger.DevicePortProperty[7] ^= 0xFF;
  stranger.DeviceHandle = 0xDEAD;
  // Five bytes, the terminator included. A failed call must leave the caller's text as it was.
  memcpy(description, "keep", 5);
  EXPECT_EQ(ZDUAPI_GetFCAdapterDecription(&stranger, description, 8), ZDUAPI_ERROR_INVALID_PARAMETER);
  EXPECT_STREQ(description, "keep");
  EXPECT_EQ(ZDUAPI_ResetDeviceStats(&stranger), ZDUAPI_ERROR_ADAPTER_NOT_FOUND);
  EXPECT_EQ(ZDUAPI_ResetDeviceStats(nullptr), ZDUAPI_ERROR_ADAPTER_NOT_FOUND);
  EXPECT_EQ(ZDUAPI_GetLinkStatus(&stranger), nullptr);
}

TEST_F(HbaStatistics, XmlSampleOfPointToPointAndLoopPorts) {
  clitest::SimulatedHost host("stats-xml", kHost);
  HBAStatisticsEntry entry;
  memset(&entry, 0, sizeof entry);
  // Each field gets a different value, so that two attributes swapped in the output would show.
  // The byte rate does not fit in 32 bits, which checks that it is printed in full.
  entry.PortErrors = 1;
  entry.DeviceErrors = 2;
  entry.Resets = 3;
  entry.IOCount = 4;
  entry.IOPS = 5;
  entry.BPS = 4294967296LL;
  entry.Status = 0;
  strcpy(entry.TimeStamp, "12:00:01");
  SDMDevice *ptp = clitest::SimulatedHost::Port(0);
  SDMDevice *loop = clitest::SimulatedHost::Port(1);
  EXPECT_EQ(XML_EmitHBAStatisticsResult(ptp, &entry, 0, 0), 0);
  EXPECT_EQ(Document(Take()),
            "\t\t<Statistics PortID=\"01:01:00\"\n\t\tPortError=\"1\"\n\t\tDeviceError=\"2\"\n\t\tReset=\"3\"\n"
            "\t\tIOCount=\"4\"\n\t\tIOPS=\"5\"\n\t\tBPS=\"4294967296\"\n\t\tTimeStamp=\"12:00:01\"/>\n");
  // The topology decides the attribute: a point-to-point port is named by PortID and a loop port
  // by LoopID. Without an entry the element is still opened and closed, so the XML stays balanced,
  // but the result is -1.
  EXPECT_EQ(XML_EmitHBAStatisticsResult(loop, nullptr, 0, 0), -1);
  EXPECT_EQ(Document(Take()), "\t\t<Statistics LoopID=\"01:01:01\"\n\t\t/>\n");
  // Main and HBA flags: the document and the HBA element around the sample,
  // the status block before the footer.
  EXPECT_EQ(XML_EmitHBAStatisticsResult(ptp, &entry, 1, 1), 0);
  std::vector<std::string> lines = Take();
  // The checks below index back from the end; with fewer lines the unsigned subtraction could wrap
  // round, so the test stops here.
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[0].rfind("<?xml", 0), 0u) << lines[0];
  EXPECT_EQ(lines[lines.size() - 4], "\t</HBA>");
  EXPECT_EQ(lines[lines.size() - 3], "    <Status> 0 </Status>");
  EXPECT_EQ(lines[lines.size() - 2], "    <Reboot> 0 </Reboot>");
  // This switch is global and selects the second XML layout. It is set back to 0 below, or the
  // tests that run later would get that layout too.
  bXmlOutPut2 = 1;
  EXPECT_EQ(XML_EmitHBAStatisticsResult(ptp, &entry, 1, 1), 0);
  std::vector<std::string> format2 = Take();
  EXPECT_NE(format2, lines);
  EXPECT_NE(std::find(format2.begin(), format2.end(), "\t\tBPS=\"4294967296\""), format2.end());
  bXmlOutPut2 = 0;
  // A null device is refused before anything is written, even with both flags set, so no header is
  // left without its footer.
  EXPECT_EQ(XML_EmitHBAStatisticsResult(nullptr, &entry, 1, 1), 8);
  EXPECT_TRUE(Take().empty());
}

TEST_F(HbaStatistics, HostHeaderLinesOfTheCsvFiles) {
  clitest::SimulatedHost host("stats-host-header", kHost);
  char *text = nullptr;
  size_t size = 0;
  // The text and its size are valid only after the stream is flushed or closed, so the string is
  // built after fclose. The buffer belongs to the caller and is released with free.
  FILE *f = open_memstream(&text, &size);
  DisplayAdapterHostInfo(clitest::SimulatedHost::Port(1), f);
  fclose(f);
  std::string out(text, size);
  free(text);
  // The host name depends on the machine that runs the test, so only the label is compared; the
  // adapter's lines are compared in full.
  EXPECT_EQ(out.substr(0, 12), "#Host Name: ");
  // The port is shown counting from 1, so Port(1) prints as 2, while its WWPN still ends in 01.
  EXPECT_EQ(out.substr(out.find("#HBA Model")),
            "#HBA Model: ZX2700\n#HBA Serial Number: SN-A\n#HBA Port: 2\n#HBA WWPN: 21:00:00:1d:7a:01:00:01\n");
  EXPECT_EQ(DisplayAdapterHostInfo(nullptr, stdout), -1);
}

}  // namespace

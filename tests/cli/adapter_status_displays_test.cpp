// The transceiver check, the FC event trace file and the flash version
// views of the engine, against a simulated host.
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "cli/AdapterStatusDisplays.h"
#include "tests/cli/cli_fixture.h"

namespace {

using clitest::SimulatedHost;

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string and no
// error, so the caller has to check existence and size itself.
std::string ReadWhole(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
using Lines = std::vector<std::string>;

// Holds one simulated host at a time, since a host lives in process-wide state: two environment
// variables and the device lists.
struct StatusDisplaysTest : clitest::SinkTest {
  void TearDown() override {
    // The host is destroyed while the print sink is still set, so anything printed during its
    // teardown still goes to the sink.
    delete host_;
    SinkTest::TearDown();
  }
  SDMDevice *Host(const std::string &fleet) {
    // The old host must go first. Its destructor unsets the environment variables and empties the
    // device lists, which would wipe out the new host if it ran afterwards.
    delete host_;
    // The counter gives each host of a test its own directory, such as "FlashViewOncePerAdapter1"
    // for the first one there.
    name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name() + std::to_string(++hosts_);
    host_ = new SimulatedHost(name_, fleet);
    return SimulatedHost::Port(0);
  }
  // Must build the same path as the SimulatedHost constructor does from this name.
  std::string Work() const { return std::string(HBA_SANDBOX_WORK) + "/cli-" + name_; }
  // Gives "" when no line has the prefix, which is what a row without an optics line expects.
  static std::string Last(const Lines &lines, const std::string &prefix) {
    std::string found;
    for (const std::string &l : lines)
      if (l.rfind(prefix, 0) == 0) found = l;
    return found;
  }
  SimulatedHost *host_ = nullptr;
  std::string name_;
  int hosts_ = 0;
};

TEST_F(StatusDisplaysTest, TransceiverStatePerLinkStates) {
  // Within state2 = 6 the value of state3 picks the text and the code: 1 gives 414, 2 gives 415,
  // and both 3 and the unlisted 9 give 416 with different texts.
  struct Case {
    int state2, state3;
    const char *optics;  // "" no line
    int result;
  } cases[] = {
      {0, 0, "SFP N/A", 0},
      {1, 0, "SFP Not Present", 411},
      {3, 0, "8Gb SFP Present", 0},
      {4, 0, "4Gb SFP is present, but the requested data rate is 8 Gb", 412},
      {5, 0, "8Gb SFP is present, but the requested data rate is 1 Gb", 413},
      {6, 1, "SFP vendor validation failed!", 414},
      {6, 2, "SFP speed validation failed!", 415},
      {6, 3, "SFP access error!", 416},
      {6, 9, "SFP validation failed (Unknown error)!", 416},
      {8, 0x8000, "32Gb SFP Present", 0},
      {12, 0, "", 8},
  };
  for (const Case &c : cases) {
    // Names the row in a failure: {6, 2} shows as 602 and {8, 0x8000} as 800 + 32768 = 33568.
    SCOPED_TRACE(c.state2 * 100 + c.state3);
    SDMDevice *d = Host("[adapter A]\ndevice = 0x2261\nserial = SFP-A\n[port A/0]\nlink_state2 = " +
                        std::to_string(c.state2) + "\nlink_state3 = " + std::to_string(c.state3) + "\n");
    EXPECT_EQ(CheckAdapterSFPModule(d, 0, 1), c.result);
    // Take also empties the sink, so the XML document checked further down holds nothing of this
    // text run.
    const Lines lines = Take();
    EXPECT_EQ(Last(lines, "Optics SFP Transceiver Status  : "),
              *c.optics ? "Optics SFP Transceiver Status  : " + std::string(c.optics) : "");
    EXPECT_EQ(lines.back(), c.state3 == 0x8000 ? "HBA Status                     : Online (FEC)"
                                                : "HBA Status                     : Online");
    // The flag is global and Host does not clear it, so it has to be back at 0 before the next
    // row's text run.
    bXmlOutPut = 1;
    EXPECT_EQ(CheckAdapterSFPModule(d, 1, 1), c.result);
    const std::string doc = Document(Take());
    bXmlOutPut = 0;
    EXPECT_NE(doc.find("<SFPModuleInfo HBASerialNo=\"SFP-A\""), std::string::npos) << doc;
    // A state without optics text must leave the name out of the document altogether, not give it
    // an empty value.
    EXPECT_EQ(doc.find("OpticsSFPTransceiverStatus") != std::string::npos, *c.optics != 0) << doc;
  }
  EXPECT_EQ(CheckAdapterSFPModule(nullptr, 0, 0), 8);
}

// The whole text of one port's check: the identity block with the port id
// and the PCI ids, then the transceiver and the port state.
TEST_F(StatusDisplaysTest, TransceiverCheckTextOfOnePort) {
  SDMDevice *d = Host("[adapter A]\ndevice = 0x2261\nsubvendor = 0x1abc\nsubsystem = 0x0432\nmodel = QX2742\n"
                      "serial = SFP-A\n[port A/0]\nwwnn = 20:00:00:1d:7a:01:02:00\nwwpn = 21:00:00:1d:7a:01:02:00\n"
                      "port_id = 0a0b0c\nlink_state2 = 8\n");
  EXPECT_EQ(CheckAdapterSFPModule(d, 0, 1), 0);
  // Comparing the whole list makes an extra, missing or moved line fail, not just a wrong value.
  EXPECT_EQ(Take(), (Lines{
                        "HBA Model                      : QX2742",
                        "Serial Number                  : SFP-A",
                        "Number Of Ports                : 1",
                        "HBA Port                       : 1",
                        "HBA Instance                   : 0",
                        "Node Name                      : 20:00:00:1d:7a:01:02:00",
                        "Port Name                      : 21:00:00:1d:7a:01:02:00",
                        "Port ID                        : 0a:0b:0c",
                        "PCI Device ID                  : 0x2261",
                        "Subsystem Device ID            : 0x0432",
                        "Subsystem Vendor ID            : 0x1abc",
                        "Optics SFP Transceiver Status  : 32Gb SFP Present",
                        "HBA Status                     : Online",
                    }));
}

TEST_F(StatusDisplaysTest, TraceFileHoldsTheWholeTrace) {
  // The limit is 262144 bytes (256 * 1024): a trace of exactly that size is saved whole, and one
  // byte more is refused with 202 instead of being cut short.
  struct Case {
    const char *what;
    const char *keys;
    bool path;
    int result;
    size_t bytes;  // of the file
  } cases[] = {
      {"short trace", "trace_size = 300\n", true, 0, 300},
      {"full buffer", "trace_size = 262144\n", true, 0, 262144},
      {"larger than the buffer", "trace_size = 262145\n", true, 202, 0},
      {"failing read", "trace_size = 300\nfault.SDGetTraceBuffer = 0x20000074\n", true, 202, 0},
      {"no path", "trace_size = 300\n", false, 8, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SDMDevice *d = Host(std::string("[adapter A]\nmodel = HX32\n[port A/0]\n") + c.keys);
    // The host's directory is created empty, so a file found here was written by this row's call.
    const std::string path = Work() + "/trace.bin";
    EXPECT_EQ(GetAdapterFCTrace(d, c.path ? path.c_str() : nullptr), c.result);
    const Lines lines = Take();
    struct stat st;
    if (c.result == 0) {
      ASSERT_EQ(stat(path.c_str(), &st), 0);
      EXPECT_EQ(static_cast<size_t>(st.st_size), c.bytes);
      std::string data = ReadWhole(path);
      bool counting = true;
      // Byte i of the simulated trace is i modulo 256, so byte 299 must be 43. The cast matters
      // where char is signed: 0x80 would otherwise compare as -128.
      for (size_t i = 0; i < data.size(); ++i) counting &= static_cast<uint8_t>(data[i]) == (i & 0xFF);
      EXPECT_TRUE(counting);
      EXPECT_EQ(lines, Lines{"FCE trace of HBA instance 0 (HX32) has been saved successfully as " + path});
    } else {
      // A refused trace must not leave an empty or partial file behind.
      EXPECT_NE(stat(path.c_str(), &st), 0);
      if (c.result == 202) {
        EXPECT_EQ(lines, Lines{"Unable to get FCE trace of HBA instance 0 (HX32) "});
      }
    }
  }
  SDMDevice *d = Host("[adapter A]\nmodel = HX32\n[port A/0]\ntrace_size = 16\n");
  const std::string missing = Work() + "/no/such/dir/trace.bin";
  EXPECT_EQ(GetAdapterFCTrace(d, missing.c_str()), 1);
  EXPECT_EQ(Take(), Lines{"Unable to open file '" + missing + "' for writing!"});
  // A file that takes no byte is a failed write, never a saved trace.
  const int full = GetAdapterFCTrace(d, "/dev/full");
  EXPECT_NE(full, 0);
  const Lines refused = Take();
  // Must stop the test here, since the next check reads the first element.
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].find("saved successfully"), std::string::npos) << refused[0];
  EXPECT_EQ(GetAdapterFCTrace(nullptr, missing.c_str()), 8);
}

TEST_F(StatusDisplaysTest, FlashViewOncePerAdapter) {
  // The ports carry the serials ab-1, ab-1, AB-1X and AB-1, and three banners are expected from
  // them. AB-1 being a prefix of AB-1X must not merge C with B.
  Host("[adapter A]\nserial = ab-1\n[port A/0]\n[port A/1]\n[adapter B]\nserial = AB-1X\n[port B/0]\n"
       "[adapter C]\nserial = AB-1\n[port C/0]\n");
  DisplayAllAdaptersFlashComponentsVersion();
  size_t banners = 0;
  for (const std::string &l : Take()) banners += l.rfind("Serial Number                  : ", 0) == 0;
  // A and its second port once; C's serial differs from B's, so it is shown.
  EXPECT_EQ(banners, 3u);
  EXPECT_EQ(DisplayAdapterFlashComponentsVersion(nullptr, 0, 1), 8);
  EXPECT_EQ(Take(), Lines{"Adapter not found!"});
}

}  // namespace

// The engine's firmware dump commands on a simulated host: the result and
// message for each answer of the adapter library in both wordings, the dump
// appended byte for byte to the caller's file, and the all-ports form.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/CoreFile.h"
#include "core/DumpFiles.h"
#include "core/PortIdentity.h"
#include "diag/FirmwareDump.h"
#include "output/XmlFrame.h"
#include "tests/cli/cli_fixture.h"

namespace {

// The adapters of one chip family: five ports of one adapter, one per answer
// of the dump calls, and two adapters whose read (not the probe before it)
// fails with "not supported" and "out of memory". Each adapter is known by
// its serial number "SN-<name>"; all show the model "MD-<family>".
std::string Family(const std::string &f, const char *device) {
  auto adapter = [&](const std::string &name) {
    return "[adapter " + name + "]\ndevice = " + device + "\nmodel = MD-" + f + "\nserial = SN-" + name + "\n";
  };
  // The probe answers "buffer too small" (size 260 kept), the read `status`.
  auto readFails = [&](const std::string &name, const char *status) {
    return adapter(name) + "fault.SDGetFwDump = " + status + "\n[port " + name +
           "/0]\nfw_dump_size = 10\nfault.SDGetFwDump = 0x20000072 x1\n";
  };
  // Ports: a dump, "buffer too small" always, no dump, a dump in a file,
  // another failure.
  return adapter(f) + "[port " + f + "/0]\nfw_dump_size = 5000\n" + "[port " + f +
         "/1]\nfw_dump_size = 10\nfault.SDGetFwDump = 0x20000072\n" + "[port " + f + "/2]\n" + "[port " + f +
         "/3]\nfw_dump_size = 3000\nfw_dump_mode = file\n" + "[port " + f +
         "/4]\nfw_dump_size = 10\nfault.SDGetFwDump = 0x200000AE\n" + readFails(f + "66", "0x20000066") + readFails(f + "74", "0x20000074");
}

// R: RISC wording (family 25); M: mini dump (family 17); O: too old (15);
// T: two ports, the second without a dump; F: family 26, mini dump in the
// all-ports wording only; B: a 1 MiB dump.
const std::string kFleet = Family("R", "0x2261") + Family("M", "0x8021") +
                           "[adapter O]\ndevice = 0x8001\nmodel = MD-O\nserial = SN-O\n"
                           "[port O/0]\nfw_dump_size = 10\nfault.SDGetFwDump = 0x20000066 x1\n"
                           "[adapter T]\ndevice = 0x2261\nmodel = MD-T\nserial = SN-T\n"
                           "[port T/0]\nfw_dump_size = 400\n[port T/1]\n"
                           "[adapter F]\ndevice = 0x8041\nmodel = MD-F\nserial = SN-F\n"
                           "[port F/0]\nfw_dump_size = 70\n[port F/1]\n"
                           "[adapter B]\ndevice = 0x2261\nmodel = MD-B\nserial = SN-B\n"
                           "[port B/0]\nfw_dump_size = 1048576\n";

// The engine's XML document frame.
const char kXmlHeader[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Zendar>\n    <AppName>Vistamon FCAPI</AppName>\n"
    "    <AppVersion>v3.0.0 Build 3 </AppVersion>\n";
const char kXmlFooter[] = "</Zendar>\n";

std::string Counting(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i & 0xFF);
  return s;
}

std::string Contents(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file holds exactly `expected` (reported by length and first
// difference, not by contents).
::testing::AssertionResult Holds(const std::string &path, const std::string &expected) {
  const std::string got = Contents(path);
  if (got == expected) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << path << ": " << got.size() << " bytes, " << expected.size()
                                       << " expected, first difference at " << at;
}

bool Exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

struct Tag {
  static constexpr const char *kName = "fwdump";
};

class FirmwareDump : public clitest::SinkTest {
 protected:
  static void SetUpTestSuite() { host() = new clitest::SimulatedHost(Tag::kName, kFleet); }
  static void TearDownTestSuite() {
    delete host();
    host() = nullptr;
  }
  static clitest::SimulatedHost *&host() {
    static clitest::SimulatedHost *h = nullptr;
    return h;
  }
  void SetUp() override {
    SinkTest::SetUp();
    const std::string work = std::string(HBA_SANDBOX_WORK) + "/cli-fwdump";
    saved_ = CoreGetFwDumpDirectory();
    ASSERT_EQ(CoreSetFwDumpDirectory((work + "/state/blobs").c_str()), 0);
    out_ = work + "/out-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    hbatest::runCommand({"/bin/rm", "-rf", out_});
    hbatest::runCommand({"/bin/mkdir", "-p", out_});
  }
  void TearDown() override {
    CoreSetFwDumpDirectory(saved_.c_str());
    SinkTest::TearDown();
  }
  // The local device list's port `index` (from 0, as in the fleet) of
  // adapter `name`.
  static SDMDevice *Port(const std::string &name, uint32_t index = 0) {
    char serial[32];
    for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
      GetAdapterSerialNo(d, serial);
      if (serial == "SN-" + name && GetPortIndex(d) == index + 1) return d;
    }
    ADD_FAILURE() << name << "/" << index;
    return nullptr;
  }
  // A message with the port's instance in place of %u.
  static std::string WithInstance(const char *format, const SDMDevice *d, const std::string &tail = "") {
    char text[512];
    snprintf(text, sizeof text, format, d->Instance);
    return text + tail;
  }

  std::string saved_, out_;
};

TEST_F(FirmwareDump, ResultAndMessagePerAnswerInBothWordings) {
  struct Case {
    const char *adapter;  // after the family's letter
    uint32_t port;
    int code;
    const char *risc;  // %u: instance; then the model and, for 0, the path
    const char *mini;
    size_t saved;  // bytes appended
  } cases[] = {
      {"", 0, 0, "RISC firmware dump of HBA %u (MD-R) has been saved as ",
       "Firmware mini dump of HBA %u (MD-M) has been saved as ", 5000},
      {"66", 0, 1005, "RISC firmware dump is not supported with HBA %u (MD-R)",
       "Firmware mini dump is not supported with HBA %u (MD-M)", 0},
      {"", 1, 1001, "Failed to retrieve RISC firmware dump of HBA %u (MD-R). Buffer too small!",
       "Failed to retrieve firmware mini dump of HBA %u (MD-M). Buffer too small!", 0},
      {"74", 0, 1002, "Out of memory", "Out of memory", 0},
      {"", 2, 1004, "No Risc FW dump available with adaptert port 3 (instance %u - MD-R).",
       "No Mini dump available with adapter port 3 (instance %u - MD-M).", 0},
      {"", 3, 0, "RISC firmware dump of HBA %u (MD-R) has been saved as ",
       "Firmware mini dump of HBA %u (MD-M) has been saved as ", 3000},
      {"", 4, 1000, "Unable to issue RISC firmware dump request of HBA %u (MD-R)!",
       "Unable to issue firmware mini dump request of HBA %u (MD-M)!", 0},
  };
  for (const Case &c : cases) {
    for (bool mini : {false, true}) {
      const std::string adapter = (mini ? "M" : "R") + std::string(c.adapter);
      SDMDevice *d = Port(adapter, c.port);
      const std::string path = out_ + "/dump-" + adapter + "-" + std::to_string(c.port);
      EXPECT_EQ(GetAdapterPortFirmwareDump(d, 1, path.c_str()), c.code) << path;
      const std::string text = WithInstance(mini ? c.mini : c.risc, d, c.code == 0 ? path : "");
      EXPECT_EQ(Take(), (std::vector<std::string>{"Retrieving adapter firmware dump, please wait...", text}));
      EXPECT_EQ(Exists(path), c.saved > 0) << path;  // no dump: the file is not even created
      if (c.saved) {
        EXPECT_TRUE(Holds(path, Counting(c.saved)));
      }
    }
  }
  // The driver's own dump files stay; the copies handed over are gone.
  const std::string blobs = std::string(HBA_SANDBOX_WORK) + "/cli-fwdump/state/blobs";
  EXPECT_TRUE(Holds(blobs + "/fwdump.R.3", Counting(3000)));
  EXPECT_EQ(hbatest::runCommand({"/bin/ls", blobs}).out.find("fwdump-client."), std::string::npos);

  // In XML mode each message is one status block of a document.
  bXmlOutPut = 1;
  EXPECT_EQ(GetAdapterPortFirmwareDump(Port("R", 2), 0, (out_ + "/x").c_str()), 1004);
  EXPECT_EQ(Document(Take()), kXmlHeader + std::string("    <Status> 1 </Status>\n") +
                                  WithInstance("    <ErrorMsg> No Risc FW dump available with adaptert port 3 "
                                               "(instance %u - MD-R). </ErrorMsg>\n",
                                               Port("R", 2)) +
                                  "    <Reboot> 0 </Reboot>\n" + kXmlFooter);
}

TEST_F(FirmwareDump, DumpsAppendedInOrderByteForByte) {
  const std::string path = out_ + "/both.bin";
  EXPECT_EQ(GetAdapterPortFirmwareDumpRaw(Port("B"), path.c_str()), 0);
  EXPECT_TRUE(Holds(path, Counting(1048576)));
  EXPECT_EQ(GetAdapterFirmwareDump(Port("R"), 0, path.c_str()), 0);
  EXPECT_EQ(GetAdapterFirmwareDump(Port("R", 3), 1, path.c_str()), 0);
  EXPECT_TRUE(Holds(path, Counting(1048576) + Counting(5000) + Counting(3000)));
}

// A file that cannot be written is a failure, and the driver's dump is then
// not removed.
TEST_F(FirmwareDump, UnwritableFileIsAFailure) {
  const std::string path = out_ + "/missing/dump.bin";
  for (uint32_t port : {0u, 3u}) {
    EXPECT_EQ(GetAdapterFirmwareDump(Port("R", port), 1, path.c_str()), -1) << port;
    EXPECT_EQ(GetAdapterPortFirmwareDump(Port("R", port), 1, path.c_str()), 1000) << port;
    EXPECT_EQ(Take().back(), WithInstance("Unable to issue RISC firmware dump request of HBA %u (MD-R)!", Port("R", port)));
  }
  EXPECT_EQ(GetAdapterFirmwareDump(Port("R"), 1, nullptr), -1);
  EXPECT_FALSE(Exists(path));
}

TEST_F(FirmwareDump, RefusalsWithoutAnAdapterCall) {
  const std::string path = out_ + "/none.bin";
  SDMDevice *old = Port("O");
  EXPECT_EQ(GetAdapterFirmwareDump(old, 1, path.c_str()), 121);
  EXPECT_EQ(GetAdapterPortFirmwareDump(old, 1, path.c_str()), 121);
  EXPECT_EQ(GetAdapterFirmwareDumpAll(old, 1, path.c_str()), 121);
  const std::string tooOld = WithInstance("Operation is not supported with current HBA %u (MD-O)!", old);
  EXPECT_EQ(Take(), (std::vector<std::string>{tooOld, tooOld}));
  // The one scripted answer of the old port is still unused.
  char probe[260] = {};
  int32_t size = 260;
  EXPECT_EQ(CoreGetDumpDataSize(old, probe, &size), -1);
  EXPECT_EQ(CoreGetDumpDataSize(old, probe, &size), 0);

  SDMDevice vport = *Port("R");
  vport.next = nullptr;
  reinterpret_cast<HbaDeviceNodeProperty *>(vport.DeviceNodeProperty)->InterfaceType = SD_INTERFACE_NPIV;
  EXPECT_EQ(GetAdapterPortFirmwareDump(&vport, 1, path.c_str()), 286);
  const uint8_t *w = sdm::Wwpn(&vport);
  char ignored[96];
  snprintf(ignored, sizeof ignored, "Ignored virtual HBA (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!", w[0], w[1], w[2],
           w[3], w[4], w[5], w[6], w[7]);
  EXPECT_EQ(GetAdapterPortFirmwareDump(nullptr, 1, path.c_str()), 1000);
  EXPECT_EQ(GetAdapterFirmwareDumpAll(nullptr, 1, path.c_str()), 8);
  EXPECT_EQ(GetAdapterFirmwareDump(nullptr, 1, path.c_str()), 8);
  EXPECT_EQ(ForceAdapterFirmwareDump(), 0);
  EXPECT_EQ(Take(), (std::vector<std::string>{ignored, "No compatible HBA(s) found in current system !",
                                              "No compatible HBA(s) found in current system !",
                                              "Selected functionality is not available with this version."}));
  EXPECT_FALSE(Exists(path));
}

TEST_F(FirmwareDump, AllPortsOfOneAdapterToOnePath) {
  struct Case {
    const char *adapter;
    uint32_t port;  // the port given
    int code;       // the last port's
    std::vector<std::string> texts;
    size_t saved;
  } cases[] = {
      {"T", 1, 1004,
       {"RISC firmware dump of HBA %u (MD-T) has been saved as ", "Adapter port 2 has no FC dump (instance %u - MD-T)."},
       400},
      {"F", 0, 1004,
       {"Firmware mini dump of HBA %u (MD-F) has been saved as ",
        "Adapter port 2 has no mini dump (instance %u - MD-F)."},
       70},
  };
  for (const Case &c : cases) {
    const std::string path = out_ + "/all-" + c.adapter;
    EXPECT_EQ(GetAdapterFirmwareDumpAll(Port(c.adapter, c.port), 1, path.c_str()), c.code) << c.adapter;
    EXPECT_EQ(Take(), (std::vector<std::string>{"Retrieving adapter firmware dump, please wait...",
                                                WithInstance(c.texts[0].c_str(), Port(c.adapter, 0), path),
                                                WithInstance(c.texts[1].c_str(), Port(c.adapter, 1))}))
        << c.adapter;
    EXPECT_TRUE(Holds(path, Counting(c.saved))) << c.adapter;
  }
  // Every port of R in turn as one XML document, the last one's code; read
  // kind 3 is "not supported", in the wording of the all-ports form.
  const std::string path = out_ + "/all-R";
  bXmlOutPut = 1;
  EXPECT_EQ(GetAdapterFirmwareDumpAll(Port("R", 1), 3, path.c_str()), 1000);
  std::string expected = kXmlHeader;
  const char *texts[] = {
      "Firmware dump capability is not supported with HBA %u (MD-R)",
      "Firmware dump capability is not supported with HBA %u (MD-R)",
      "Adapter port 3 has no FC dump (instance %u - MD-R).",
      "RISC firmware dump of HBA %u (MD-R) has been saved as ",
      "Unable to issue RISC firmware dump request of HBA %u (MD-R)!",
  };
  for (uint32_t i = 0; i < 5; ++i)
    expected += "    <Status> 1 </Status>\n    <ErrorMsg> " + WithInstance(texts[i], Port("R", i), i == 3 ? path : "") +
                " </ErrorMsg>\n    <Reboot> 0 </Reboot>\n";
  EXPECT_EQ(Document(Take()), expected + kXmlFooter);
  EXPECT_TRUE(Holds(path, Counting(3000)));
}

}  // namespace

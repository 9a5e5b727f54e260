// The simulated host behind the adapter library's calls: answers from the
// fleet, scripted faults, persistence across processes, reseeding, refusal of
// a malformed fleet and atomic writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/zarudevo/fleet_model.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"
#include "tests/support/sandbox.h"

using namespace zarudevo;

namespace {

std::string readAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Host : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::string(HBA_SANDBOX_WORK) + "/zarudevo-host-" + info->name();
    hbatest::runCommand({"/bin/rm", "-rf", dir_});
    hbatest::runCommand({"/bin/mkdir", "-p", dir_});
    state_ = dir_ + "/state";
    setenv("ZARUDEVO_STATE", state_.c_str(), 1);
    unsetenv("ZARUDEVO_FLEET");
    testhooks::resetProcessState();
  }
  void TearDown() override {
    testhooks::beforeRename = nullptr;
    testhooks::wallClock = nullptr;
    unsetenv("ZARUDEVO_FLEET");
    unsetenv("ZARUDEVO_STATE");
  }

  std::string fleetFile(const std::string &name, const std::string &text) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
  }
  void useFleet(const std::string &path) { setenv("ZARUDEVO_FLEET", path.c_str(), 1); }
  std::string stateText() { return readAll(state_ + "/state.conf"); }

  static int inChild(const std::function<int()> &fn) { return zarudevo_test::inChild(fn); }

  static uint32_t openStatus(uint32_t instance) {
    uint32_t h = 0;
    return SDOpenDevice(instance, &h);
  }
  static uint32_t open(uint32_t instance) {
    uint32_t h = 0;
    EXPECT_EQ(SDOpenDevice(instance, &h), SD_STATUS_OK) << "instance " << instance;
    return h;
  }
  static uint32_t countInstances() {
    uint32_t n = 0;
    uint32_t h;
    while (n < 64 && SDOpenDevice(n, &h) == SD_STATUS_OK) ++n;
    return n;
  }

  std::string dir_, state_;
};

using zarudevo_test::hex;

TEST_F(Host, DefaultFleetAnswersTheFirstCalls) {
  EXPECT_EQ(countInstances(), 11u);
  EXPECT_EQ(openStatus(11), SD_STATUS_NO_MORE_DEVICES);
  EXPECT_EQ(openStatus(30), SD_STATUS_NO_MORE_DEVICES);

  uint32_t h = open(0);
  HbaDeviceChipProperty chip;
  ASSERT_EQ(SDGetHbaDeviceChipProperty(h, 0, &chip), SD_STATUS_OK);
  EXPECT_EQ(chip.VendorId, 0x1D7A);
  EXPECT_EQ(chip.DeviceId, 0x2532);
  EXPECT_EQ(chip.SubVendorId, 0x1D7A);
  EXPECT_EQ(chip.SubSystemId, 0x0412);
  EXPECT_EQ(chip.PciBusNumber, 0x05);
  EXPECT_EQ(chip.PhysPortNumber, 1);
  EXPECT_EQ(chip.ChipRevision, 2);

  HbaDeviceNodeProperty node;
  ASSERT_EQ(SDGetHbaDeviceNodeProperty(h, 0, &node), SD_STATUS_OK);
  EXPECT_EQ(hex(node.WWNN, 8), "2000001d7a080000");
  EXPECT_STREQ(node.Manufacturer, "Zendar");
  EXPECT_STREQ(node.Model, "HX0822");
  EXPECT_STREQ(node.SerialNumber, "ZSA08A0001");
  EXPECT_STREQ(node.DriverVersion, "8.07.00.2-1vmw");
  EXPECT_STREQ(node.FirmwareVersion, "8.08.231");
  EXPECT_STREQ(node.OptionRomVersion, "3.67");
  EXPECT_EQ(node.InterfaceType, SD_INTERFACE_FC);
  EXPECT_EQ(hex(node.FlashFwVersion, 3), "0808e7");

  HbaDevicePortProperty port;
  ASSERT_EQ(SDGetHbaDevicePortProperty(h, 0, &port), SD_STATUS_OK);
  EXPECT_EQ(hex(port.WWPN, 8), "2100001d7a080000");
  EXPECT_EQ(hex(port.PortId, 3), "010800");
  EXPECT_EQ(port.PortState, SD_PORT_ONLINE);
  EXPECT_EQ(port.PortSpeed, 0x8u);
  EXPECT_EQ(port.SupportedSpeed, SD_SPEED_BIT_2G | SD_SPEED_BIT_4G | SD_SPEED_BIT_8G);
  EXPECT_EQ(port.DiscoveredPortCount, 1);

  HbaDeviceDriverProperty drv;
  ASSERT_EQ(SDGetHbaDeviceDriverProperty(h, 0, &drv), SD_STATUS_OK);
  EXPECT_EQ(drv.LunsPerTarget, 256);
  EXPECT_EQ(drv.ExtAttributes, 0x4u);
  EXPECT_EQ(drv.DriverStatusFlags, 0u);

  HbaDeviceStatistics st;
  ASSERT_EQ(SDGetStatistics(h, 0, &st), SD_STATUS_OK);
  EXPECT_EQ(st.IoCount, 120400u);
  EXPECT_EQ(st.MegabyteCount, 5870u);

  // The second port of the 8 Gb adapter has its link down.
  uint32_t h1 = open(1);
  ASSERT_EQ(SDGetHbaDevicePortProperty(h1, 0, &port), SD_STATUS_OK);
  EXPECT_EQ(port.PortState, SD_PORT_LINK_DOWN);
  EXPECT_EQ(port.PortSpeed, 0u);
  EXPECT_EQ(port.DiscoveredPortCount, 0);
  ASSERT_EQ(SDGetHbaDeviceChipProperty(h1, 0, &chip), SD_STATUS_OK);
  EXPECT_EQ(chip.PhysPortNumber, 2);

  // The converged adapter's Fibre Channel functions report themselves as
  // physical ports of the converged chip.
  uint32_t h8 = open(8);
  ASSERT_EQ(SDGetHbaDeviceNodeProperty(h8, 0, &node), SD_STATUS_OK);
  EXPECT_EQ(node.InterfaceType, SD_INTERFACE_FC);
  ASSERT_EQ(SDGetHbaDeviceChipProperty(h8, 0, &chip), SD_STATUS_OK);
  EXPECT_EQ(chip.DeviceId, 0x8031);
  EXPECT_EQ(chip.PciDevFunc & 7, 2);
  ASSERT_EQ(SDGetHbaDevicePortProperty(h8, 0, &port), SD_STATUS_OK);
  EXPECT_EQ(port.PortSpeed, 0x10u);
}

TEST_F(Host, UnknownAndClosedHandlesAreRefused) {
  HbaDeviceChipProperty chip;
  HbaDeviceDriverProperty drv;
  HbaDeviceNodeProperty node;
  HbaDevicePortProperty port;
  HbaDeviceStatistics st;
  uint8_t nv[512];
  auto all = [&](uint32_t h) {
    return std::vector<uint32_t>{SDGetHbaDeviceChipProperty(h, 0, &chip), SDGetHbaDeviceDriverProperty(h, 0, &drv),
                                 SDGetHbaDeviceNodeProperty(h, 0, &node), SDGetHbaDevicePortProperty(h, 0, &port),
                                 SDGetStatistics(h, 0, &st),                SDGetNVRam(h, 0, 1, nv, sizeof nv),
                                 SDCloseDevice(h)};
  };
  const std::vector<uint32_t> refused(7, SD_STATUS_INVALID_HANDLE);
  EXPECT_EQ(all(0), refused);
  EXPECT_EQ(all(0x1000 + 3), refused) << "never opened";
  EXPECT_EQ(all(0xFFFFFFFF), refused);
  uint32_t h = open(3);
  EXPECT_EQ(SDCloseDevice(h), SD_STATUS_OK);
  EXPECT_EQ(all(h), refused) << "closed";
  EXPECT_EQ(SDOpenDevice(0, nullptr), SD_STATUS_INVALID_PARAMETER);
  h = open(3);
  EXPECT_EQ(SDGetHbaDevicePortProperty(h, 0, nullptr), SD_STATUS_INVALID_PARAMETER);
}

uint32_t wordSum(const uint8_t *b, size_t n) {
  uint32_t s = 0;
  for (size_t i = 0; i + 4 <= n; i += 4) s += b[i] | b[i + 1] << 8 | b[i + 2] << 16 | static_cast<uint32_t>(b[i + 3]) << 24;
  return s;
}

TEST_F(Host, NvramImagesAreValidAndCanBeGiven) {
  std::string nv(1024, '0');
  nv.replace(0, 8, "56435820");  // "VCX "
  useFleet(fleetFile("f.conf", "[adapter A]\nsubsystem = 0x0432\n[port A/0]\nwwpn = 2100001d7a0000aa\n"
                               "[port A/1]\nnvram_current = " + nv + "\n"));
  uint32_t h = open(0);
  uint8_t img[600];
  for (uint32_t kind : {SD_NVRAM_CURRENT, SD_NVRAM_INITIAL}) {
    std::memset(img, 0xEE, sizeof img);
    ASSERT_EQ(SDGetNVRam(h, 0, kind, img, 512), SD_STATUS_OK);
    EXPECT_EQ(std::memcmp(img, "VCX ", 4), 0);
    EXPECT_EQ(wordSum(img, 512), 0u) << "checksum";
    EXPECT_EQ(hex(img + 20, 8), "2100001d7a0000aa");
    EXPECT_EQ(img[506] | img[507] << 8, 0x0432);
  }
  EXPECT_EQ(SDGetNVRam(h, 0, SD_NVRAM_CURRENT, img, sizeof img), SD_STATUS_OK) << "a larger buffer is fine";
  EXPECT_EQ(img[512], 0xEE) << "nothing written past the image";
  EXPECT_EQ(SDGetNVRam(h, 0, SD_NVRAM_CURRENT, img, 511), SD_STATUS_BUFFER_TOO_SMALL);
  // One copy: the image the next write stores into is the current one.
  uint8_t next[512];
  ASSERT_EQ(SDGetNVRam(h, 0, SD_NVRAM_NEXT, next, 512), SD_STATUS_OK);
  EXPECT_EQ(std::memcmp(next, img, 512), 0);
  EXPECT_EQ(SDGetNVRam(h, 0, 4, img, 512), SD_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SDGetNVRam(h, 0, SD_NVRAM_CURRENT, nullptr, 512), SD_STATUS_INVALID_PARAMETER);

  // The fleet's image is given as it is (no checksum fixed up).
  uint32_t h1 = open(1);
  ASSERT_EQ(SDGetNVRam(h1, 0, SD_NVRAM_CURRENT, img, 512), SD_STATUS_OK);
  EXPECT_EQ(hex(img, 6), "564358200000");
  ASSERT_EQ(SDGetNVRam(h1, 0, SD_NVRAM_INITIAL, img, 512), SD_STATUS_OK);
  EXPECT_EQ(wordSum(img, 512), 0u) << "initial image stays the default";

  // A stored image wins over both; reseeding forgets it.
  std::vector<uint8_t> stored(512, 0x5A);
  ASSERT_TRUE(writeBlob("nvram1.A.0", stored));
  ASSERT_EQ(SDGetNVRam(h, 0, SD_NVRAM_CURRENT, img, 512), SD_STATUS_OK);
  EXPECT_EQ(img[0], 0x5A);
  useFleet(fleetFile("g.conf", "[adapter A]\n"));
  h = open(0);
  ASSERT_EQ(SDGetNVRam(h, 0, SD_NVRAM_CURRENT, img, 512), SD_STATUS_OK);
  EXPECT_EQ(std::memcmp(img, "VCX ", 4), 0);
}

TEST_F(Host, StatusTextsAndVersion) {
  // Every status the library answers or its callers test: the named ones of
  // the header, what scripted faults stand for, and what the failover
  // gateway maps driver statuses to.
  const uint32_t statuses[] = {
      SD_STATUS_CHECK_CONDITION, SD_STATUS_RESERVATION_CONFLICT, SD_STATUS_INVALID_HANDLE,
      SD_STATUS_INVALID_PARAMETER, SD_STATUS_NOT_SUPPORTED, SD_STATUS_DEVICE_BUSY, SD_STATUS_DATA_OVERRUN,
      SD_STATUS_DATA_UNDERRUN, SD_STATUS_NO_MORE_DEVICES, SD_STATUS_ADAPTER_NOT_USABLE, SD_STATUS_BUFFER_TOO_SMALL,
      SD_STATUS_GENERAL_FAILURE, SD_STATUS_PARTIAL_LUN_LIST, SD_STATUS_NO_SUCH_TARGET, SD_STATUS_CT_NOT_ACCEPTED,
      SD_STATUS_LOCKDOWN_ACTIVE, 0x20000037, 0x20000063, 0x20000068, 0x20000069, 0x2000006A, 0x2000006E,
      0x2000006F, 0x20000070, 0x20000073, 0x20000075, 0x20000076, 0x20000078, 0x2000007A, 0x2000007B,
      0x20000081, 0x20000088, 0x20000097, 0x200000A8, 0x200000AE, 0x200000B0, 0x200000C0, 0x20000100,
      0x20000110, 0x20000115};
  std::set<std::string> texts;
  for (uint32_t s : statuses) {
    ASSERT_NE(SDGetErrorString(s), nullptr);
    EXPECT_STRNE(SDGetErrorString(s), "Unknown status") << std::hex << s;
    EXPECT_STRNE(SDGetErrorString(s), "Success") << std::hex << s;
    texts.insert(SDGetErrorString(s));
  }
  EXPECT_EQ(texts.size(), std::size(statuses)) << "each status has its own text";
  EXPECT_STREQ(SDGetErrorString(SD_STATUS_CT_NOT_ACCEPTED), "CT request not accepted for sending");
  EXPECT_STREQ(SDGetErrorString(0), "Success");
  EXPECT_STREQ(SDGetErrorString(0x20000099), "Unknown status");
  EXPECT_STREQ(SDGetErrorString(7), "Unknown status");

  uint32_t len = 4;
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(SDGetVersion(small, &len), SD_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(small[0], 'x') << "nothing written into too small a buffer";
  ASSERT_GT(len, 4u);
  std::vector<char> buf(len);
  uint32_t need = len;
  EXPECT_EQ(SDGetVersion(buf.data(), &len), SD_STATUS_OK);
  EXPECT_EQ(len, need);
  EXPECT_EQ(strlen(buf.data()) + 1, need);
  EXPECT_EQ(SDGetVersion(buf.data(), nullptr), SD_STATUS_INVALID_PARAMETER);
}

TEST_F(Host, CountedFaultRunsOutAcrossProcesses) {
  useFleet(fleetFile("f.conf", "[adapter A]\n[port A/0]\nfault.SDOpenDevice = 0x20000071 x3\n[port A/1]\n"));
  std::vector<uint32_t> seen;
  for (int i = 0; i < 5; ++i) {
    int rc = inChild([] {
      uint32_t s = openStatus(0);
      return s == 0x20000071 ? 1 : s == 0 ? 0 : 2;
    });
    seen.push_back(static_cast<uint32_t>(rc));
    if (i == 0) {
      EXPECT_NE(stateText().find("fault.SDOpenDevice = 0x20000071 x2\n"), std::string::npos) << stateText();
    }
  }
  EXPECT_EQ(seen, (std::vector<uint32_t>{1, 1, 1, 0, 0}));
  EXPECT_EQ(stateText().find("fault."), std::string::npos) << "a spent fault is gone";
  EXPECT_EQ(openStatus(1), SD_STATUS_OK) << "the other port never failed";
}

// Threads of one process take turns on the fleet it holds: every answer of
// a counted fault is given exactly once, and reading calls beside the
// writing ones see a whole fleet.
TEST_F(Host, ThreadsOfOneProcessTakeTurns) {
  useFleet(fleetFile("f.conf", "[adapter A]\n[port A/0]\nfault.SDGetHbaDevicePortProperty = 0x20000074 x60\n"
                               "[port A/1]\n"));
  const uint32_t h0 = open(0), h1 = open(1);
  constexpr int kThreads = 4, kCalls = 40;
  std::atomic<int> faulted{0}, answered{0}, wrongRead{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      for (int n = 0; n < kCalls; ++n) {
        HbaDevicePortProperty p;
        uint32_t st = SDGetHbaDevicePortProperty(h0, 0, &p);
        (st == 0x20000074u ? faulted : st == SD_STATUS_OK ? answered : wrongRead)++;
        HbaDeviceNodeProperty node;
        if (SDGetHbaDeviceNodeProperty(h1, 0, &node) != SD_STATUS_OK || std::strcmp(node.Manufacturer, "Zendar") != 0) {
          ++wrongRead;
        }
      }
    });
  }
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(faulted.load(), 60);
  EXPECT_EQ(answered.load(), kThreads * kCalls - 60);
  EXPECT_EQ(wrongRead.load(), 0);
  EXPECT_EQ(stateText().find("fault."), std::string::npos) << "the spent fault is gone from the state";
}

TEST_F(Host, AdapterFaultsCoverAllPortsAndPortFaultsComeFirst) {
  useFleet(fleetFile("f.conf",
                     "[adapter A]\nfault.SDGetHbaDevicePortProperty = 0x20000074 x2\nfault.SDGetStatistics = 0x20000067\n"
                     "[port A/0]\n[port A/1]\nfault.SDGetStatistics = 0x20000066 x1\n"));
  uint32_t h0 = open(0), h1 = open(1);
  HbaDevicePortProperty p;
  EXPECT_EQ(SDGetHbaDevicePortProperty(h0, 0, &p), 0x20000074u);
  EXPECT_EQ(SDGetHbaDevicePortProperty(h1, 0, &p), 0x20000074u);
  EXPECT_EQ(SDGetHbaDevicePortProperty(h0, 0, &p), SD_STATUS_OK) << "the two answers are shared by the ports";
  HbaDeviceStatistics s;
  EXPECT_EQ(SDGetStatistics(h1, 0, &s), 0x20000066u) << "the port's own script first";
  EXPECT_EQ(SDGetStatistics(h1, 0, &s), 0x20000067u) << "then the adapter's, which never runs out";
  EXPECT_EQ(SDGetStatistics(h0, 0, &s), 0x20000067u);
  EXPECT_EQ(SDGetStatistics(h0, 0, &s), 0x20000067u);
}

TEST_F(Host, StatePersistsAndADifferentFleetReseeds) {
  std::string a = fleetFile("a.conf", "[adapter A]\nmodel = ONE\n[port A/0]\nfault.SDOpenDevice = 0x20000071 x3\n");
  std::string b = fleetFile("b.conf", "[adapter A]\n[adapter B]\n");
  useFleet(a);
  EXPECT_EQ(inChild([] { return openStatus(0) == 0x20000071 ? 0 : 1; }), 0);
  EXPECT_NE(stateText().find("x2\n"), std::string::npos);

  useFleet(b);
  EXPECT_EQ(inChild([] { return static_cast<int>(countInstances()); }), 2);

  useFleet(a);  // back to the first file: a fresh seed, so three failures again
  EXPECT_EQ(inChild([] {
              int fails = 0;
              while (openStatus(0) == 0x20000071 && fails < 10) ++fails;
              return fails;
            }),
            3);

  // Same path, other contents: reseeded.
  fleetFile("a.conf", "[adapter A]\nmodel = TWO\n");
  EXPECT_EQ(inChild([] {
              uint32_t h = 0;
              HbaDeviceNodeProperty n;
              if (SDOpenDevice(0, &h) || SDGetHbaDeviceNodeProperty(h, 0, &n)) return 9;
              return std::string(n.Model) == "TWO" ? 0 : 1;
            }),
            0);

  // No fleet named: the state seeded from a file stays.
  unsetenv("ZARUDEVO_FLEET");
  EXPECT_EQ(inChild([] { return static_cast<int>(countInstances()); }), 1);
}

// The built-in fleet's seed line carries the hash its text has when read
// from a file, so a state seeded by an earlier version is not taken for
// another fleet's.
TEST_F(Host, BuiltInSeedHashIsThatOfItsText) {
  auto seedLine = [this] {
    const std::string text = stateText();
    const size_t at = text.find("# seed ");
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
  };
  ASSERT_EQ(openStatus(0), SD_STATUS_OK);
  const std::string builtIn = seedLine();
  const std::string path = fleetFile("copy.conf", kDefaultFleet);
  useFleet(path);
  ASSERT_EQ(openStatus(0), SD_STATUS_OK);  // another path: seeded again
  const std::string fromFile = seedLine();
  ASSERT_EQ(fromFile.size(), 7 + 16 + 1 + path.size()) << fromFile;
  EXPECT_EQ(builtIn, fromFile.substr(0, 7 + 16) + " (built-in)");
}

TEST_F(Host, MalformedFleetIsRefusedOnceAndLeavesTheState) {
  std::string good = fleetFile("good.conf", "[adapter A]\n[port A/0]\nfault.SDOpenDevice = 0x20000071 x2\n");
  useFleet(good);
  EXPECT_EQ(openStatus(0), 0x20000071u);
  ASSERT_TRUE(writeBlob("nvram1.A.0", std::vector<uint8_t>(512, 1)));
  const std::string before = stateText();
  const std::string blob = readAll(state_ + "/blobs/nvram1.A.0");

  std::string bad = fleetFile("bad.conf", "[adapter A]\n[port A/0]\nspeed = fast\n");
  useFleet(bad);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(openStatus(0), SD_STATUS_NO_MORE_DEVICES);
  EXPECT_EQ(openStatus(0), SD_STATUS_NO_MORE_DEVICES);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "zarudevo: fleet description refused, simulated host left as it was: " + bad +
                     ":3: bad value 'fast' for 'speed': expected a data rate in Gb/s (1, 2, 4, 8, 10, 16, 32, 64 or "
                     "128)\n");
  EXPECT_EQ(stateText(), before);
  EXPECT_EQ(readAll(state_ + "/blobs/nvram1.A.0"), blob);

  useFleet(dir_ + "/missing.conf");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(openStatus(0), SD_STATUS_NO_MORE_DEVICES);
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "zarudevo: cannot read fleet file " + dir_ + "/missing.conf: No such file or directory\n");
  EXPECT_EQ(stateText(), before);

  // The good file again: the state it left is still there (one failure left).
  useFleet(good);
  EXPECT_EQ(openStatus(0), 0x20000071u);
  EXPECT_EQ(openStatus(0), SD_STATUS_OK);
}

TEST_F(Host, CrashBeforeRenameKeepsTheOldState) {
  useFleet(fleetFile("f.conf", "[adapter A]\n[port A/0]\nfault.SDOpenDevice = 0x20000071 x3\n"));
  EXPECT_EQ(countInstances(), 0u) << "seeds the state; the first open fails";
  const std::string before = stateText();
  ASSERT_NE(before.find("x2"), std::string::npos);

  int rc = inChild([] {
    testhooks::beforeRename = [](const std::string &) { _exit(42); };
    openStatus(0);  // uses up one answer, so the state is written
    return 0;
  });
  EXPECT_EQ(rc, 42);
  EXPECT_EQ(stateText(), before) << "the interrupted write changed nothing";

  testhooks::resetProcessState();
  EXPECT_EQ(openStatus(0), 0x20000071u);
  EXPECT_EQ(openStatus(0), 0x20000071u);
  EXPECT_EQ(openStatus(0), SD_STATUS_OK);
  DIR *d = opendir(state_.c_str());
  ASSERT_NE(d, nullptr);
  while (struct dirent *e = readdir(d)) {
    EXPECT_NE(strncmp(e->d_name, ".tmp.", 5), 0) << "left-over temporary file " << e->d_name;
  }
  closedir(d);
}

// Forks a child that keeps what this process holds (its cached state and
// open descriptors), as a program that forks without exec would.
int inForkedChild(const std::function<int()> &fn) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(fn());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(Host, WritesOfOtherProcessesAreSeenAtTheNextCall) {
  useFleet(fleetFile("f.conf", "[adapter A]\n[port A/0]\nfault.SDOpenDevice = 0x20000071 x3\n"));
  EXPECT_EQ(openStatus(0), 0x20000071u);  // two answers left, as this process holds it
  EXPECT_EQ(inChild([] { return openStatus(0) == 0x20000071 ? 0 : 1; }), 0);
  // A child that inherited this process's memory of the host: it still sees
  // the first child's write, and writes under a lock of its own.
  EXPECT_EQ(inForkedChild([] { return openStatus(0) == 0x20000071 ? 0 : 1; }), 0);
  EXPECT_EQ(openStatus(0), SD_STATUS_OK) << "three answers in all, whichever process used them";
  EXPECT_EQ(stateText().find("fault."), std::string::npos);
}

TEST_F(Host, CallsReadTheStateAgainOnlyAfterAnotherProcessWroteIt) {
  useFleet(fleetFile("f.conf", "[adapter A]\n[port A/0]\nfault.SDGetStatistics = 0x20000066 x2\n[port A/1]\n"));
  uint32_t h0 = open(0), h1 = open(1);
  HbaDevicePortProperty p;
  HbaDeviceStatistics st;
  const testhooks::FileReads start = testhooks::fileReads();
  EXPECT_EQ(start.state, 1u) << "read once before seeding";
  EXPECT_EQ(start.fleet, 1u);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(SDGetHbaDevicePortProperty(h1, 0, &p), SD_STATUS_OK);
  EXPECT_EQ(SDGetStatistics(h0, 0, &st), 0x20000066u);  // this process's own write
  for (int i = 0; i < 100; ++i) ASSERT_EQ(SDGetHbaDevicePortProperty(h1, 0, &p), SD_STATUS_OK);
  testhooks::FileReads now = testhooks::fileReads();
  EXPECT_EQ(now.state, start.state) << "neither calls nor own writes read the state file";
  EXPECT_EQ(now.fleet, start.fleet);

  EXPECT_EQ(inChild([] {
              uint32_t h = 0;
              HbaDeviceStatistics s;
              if (SDOpenDevice(0, &h) != SD_STATUS_OK) return 9;
              return SDGetStatistics(h, 0, &s) == 0x20000066u ? 0 : 1;
            }),
            0);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(SDGetHbaDevicePortProperty(h1, 0, &p), SD_STATUS_OK);
  now = testhooks::fileReads();
  EXPECT_EQ(now.state, start.state + 1) << "the other process's write is read once";
  EXPECT_EQ(SDGetStatistics(h0, 0, &st), SD_STATUS_OK) << "and its use of the last answer is seen";
}

// What a process keeps read from its targets (their LUN count and identity)
// follows a state another process seeded anew from the mended fleet file.
TEST_F(Host, TargetKeysKeptByAProcessFollowAnotherProcessesReseed) {
  const char kTarget[] = "[adapter A]\n[port A/0]\n[target A/0/0]\nwwpn = 50:00:00:00:00:00:00:01\n";
  std::string path = fleetFile("f.conf", std::string(kTarget) + "vendor = OLD\nlun_count = 2\n");
  useFleet(path);
  const uint32_t h = open(0);
  SdScsiAddress a;
  std::memset(&a, 0, sizeof a);
  a.AddressType = SD_ADDRESS_PORT_WWN;
  const uint8_t wwpn[8] = {0x50, 0, 0, 0, 0, 0, 0, 1};
  std::memcpy(a.Address, wwpn, 8);
  auto inquiry = [&](uint16_t lun) {  // peripheral byte and vendor
    uint8_t data[36] = {0}, sense[32];
    a.Lun = lun;
    EXPECT_EQ(SDSendScsiInquiryCmdFC(h, &a, data, sizeof data, sense, sizeof sense), SD_STATUS_OK);
    return std::to_string(data[0]) + " " + std::string(reinterpret_cast<char *>(data + 8), 8);
  };
  char name[SD_OS_DEVICE_NAME_SIZE];
  EXPECT_EQ(inquiry(1), "0 OLD     ");
  EXPECT_EQ(inquiry(2), "127 OLD     ");
  EXPECT_EQ(zda_get_os_device_name_by_handle(h, 0, 2, name), SD_STATUS_INVALID_PARAMETER);

  fleetFile("f.conf", std::string(kTarget) + "vendor = NEWER\nlun_count = 3\n");
  EXPECT_EQ(inChild([] { return openStatus(0) == SD_STATUS_OK ? 0 : 1; }), 0);  // reseeds the state
  EXPECT_EQ(inquiry(2), "0 NEWER   ");
  ASSERT_EQ(zda_get_os_device_name_by_handle(h, 0, 2, name), SD_STATUS_OK);
  EXPECT_STREQ(name, "vmhba1:C0:T0:L2");
  EXPECT_EQ(inquiry(3), "127 NEWER   ");
}

// A process remembers which blobs are missing; what other processes write or
// clear afterwards is seen at its next read, also with a lock file of a
// single counter as earlier versions left it.
TEST_F(Host, BlobsOfOtherProcessesAreSeenAtTheNextRead) {
  struct Case {
    const char *name;
    bool oldLockFile;
  } cases[] = {{"lock file as written now", false}, {"lock file of one counter", true}};
  int round = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    useFleet(fleetFile("f.conf", "[adapter A]\n[port A/" + std::to_string(round++) + "]\n"));
    testhooks::resetProcessState();
    ASSERT_EQ(openStatus(0), SD_STATUS_OK);  // seeds the state
    if (c.oldLockFile) {
      testhooks::resetProcessState();
      ASSERT_EQ(truncate((state_ + "/lock").c_str(), 8), 0);
      ASSERT_EQ(openStatus(0), SD_STATUS_OK);
    }
    std::vector<uint8_t> got;
    EXPECT_FALSE(readBlob("nvram1.A.0", got));
    EXPECT_FALSE(readBlob("nvram1.A.0", got));
    EXPECT_EQ(inChild([] { return writeBlob("nvram1.A.0", {1, 2, 3}) ? 0 : 1; }), 0);
    ASSERT_TRUE(readBlob("nvram1.A.0", got)) << "written by another process";
    EXPECT_EQ(got, std::vector<uint8_t>({1, 2, 3}));
    EXPECT_FALSE(readBlob("nvram2.A.0", got));
    EXPECT_EQ(inChild([] { return writeBlob("nvram2.A.0", {4}) ? 0 : 1; }), 0);
    ASSERT_TRUE(readBlob("nvram2.A.0", got)) << "a second blob after the first was seen";
    EXPECT_EQ(got, std::vector<uint8_t>({4}));

    // This process's own write, then another process's reseed clears both.
    ASSERT_TRUE(writeBlob("region.A.1", {5}));
    ASSERT_TRUE(readBlob("region.A.1", got));
    fleetFile("f.conf", "[adapter A]\n[port A/9]\n");
    EXPECT_EQ(inChild([] { return openStatus(0) == SD_STATUS_OK ? 0 : 1; }), 0);
    EXPECT_FALSE(readBlob("region.A.1", got)) << "cleared by the other process's reseed";
    EXPECT_FALSE(readBlob("nvram1.A.0", got));
    EXPECT_EQ(inChild([] { return writeBlob("region.A.1", {6}) ? 0 : 1; }), 0);
    ASSERT_TRUE(readBlob("region.A.1", got)) << "written again after the clear";
    EXPECT_EQ(got, std::vector<uint8_t>({6}));
  }
}

// A read of a blob's start takes that many of its bytes, or all of a shorter
// one; the whole blob is read without a limit.
TEST_F(Host, ABlobsStartIsReadAlone) {
  useFleet(fleetFile("f.conf", "[adapter A]\n[port A/0]\n"));
  ASSERT_EQ(openStatus(0), SD_STATUS_OK);
  std::vector<uint8_t> blob(70000);
  for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(writeBlob("region.A.95", blob));
  for (size_t limit : {size_t{0}, size_t{16}, size_t{65536}, size_t{69999}, size_t{70000}, size_t{1} << 20}) {
    std::vector<uint8_t> got(limit, 0xEE);
    size_t read = 0;
    ASSERT_TRUE(readBlobHead("region.A.95", got.data(), limit, &read)) << limit;
    got.resize(read);
    EXPECT_EQ(got, std::vector<uint8_t>(blob.begin(), blob.begin() + static_cast<long>(std::min(limit, blob.size()))))
        << limit;
  }
  std::vector<uint8_t> whole;
  ASSERT_TRUE(readBlob("region.A.95", whole));
  EXPECT_EQ(whole, blob);
}

// What a port answers from the fleet alone (its VPD, port property and the
// NVRAM image it came with) follows a state another process seeded anew.
TEST_F(Host, PortAnswersKeptByAProcessFollowAnotherProcessesReseed) {
  auto fleet = [](const char *model, const char *wwpn, const char *state) {
    return std::string("[adapter A]\nmodel = ") + model + "\n[port A/0]\nwwpn = " + wwpn + "\nstate = " + state + "\n";
  };
  const std::string path = fleetFile("f.conf", fleet("ONE", "2100001d7a0000aa", "online"));
  useFleet(path);
  const uint32_t h = open(0);
  auto answers = [h] {
    uint8_t vpd[256];
    uint32_t size = sizeof vpd;
    HbaDevicePortProperty p;
    uint8_t nv[512];
    if (SDGetVpd(h, 0, vpd, &size) != SD_STATUS_OK || SDGetHbaDevicePortProperty(h, 0, &p) != SD_STATUS_OK ||
        SDGetNVRam(h, 0, SD_NVRAM_INITIAL, nv, sizeof nv) != SD_STATUS_OK)
      return std::string("failed");
    return std::string(reinterpret_cast<char *>(vpd + 3), 3) + " " + hex(p.WWPN, 8) + " " +
           std::to_string(p.PortState) + " " + hex(nv + 20, 8);
  };
  EXPECT_EQ(answers(), "ONE 2100001d7a0000aa 1 2100001d7a0000aa");
  EXPECT_EQ(answers(), "ONE 2100001d7a0000aa 1 2100001d7a0000aa");
  fleetFile("f.conf", fleet("TWO", "2100001d7a0000bb", "linkdown"));
  EXPECT_EQ(inChild([] { return openStatus(0) == SD_STATUS_OK ? 0 : 1; }), 0);  // reseeds the state
  EXPECT_EQ(answers(), "TWO 2100001d7a0000bb 3 2100001d7a0000bb");
}

TEST_F(Host, ReadingCallsGoOnWhileAnotherProcessHoldsTheLock) {
  useFleet(fleetFile("f.conf", "[adapter A]\n[port A/0]\nfault.SDGetStatistics = 0x20000066 x1\n"));
  uint32_t h = open(0);
  int held[2], release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {  // another process in the middle of a write
    int fd = ::open((state_ + "/lock").c_str(), O_RDWR);
    if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(held[1], "x", 1) != 1) _exit(1);
    // Released when the reading calls are done, or after a minute when they
    // wait for it (which fails the test instead of hanging it).
    struct pollfd done = {release[0], POLLIN, 0};
    _exit(poll(&done, 1, hbatest::hangSeconds() * 1000) == 1 ? 0 : 3);
  }
  char c = 0;
  ASSERT_EQ(read(held[0], &c, 1), 1);
  HbaDevicePortProperty p;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(SDGetHbaDevicePortProperty(h, 0, &p), SD_STATUS_OK);
  ASSERT_EQ(write(release[1], "x", 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reading calls waited for the lock";
  HbaDeviceStatistics st;
  EXPECT_EQ(SDGetStatistics(h, 0, &st), 0x20000066u) << "a call that writes takes the lock once it is free";
  EXPECT_EQ(stateText().find("fault."), std::string::npos);
  for (int fd : {held[0], held[1], release[0], release[1]}) close(fd);
}

TEST_F(Host, AFleetFileMendedInPlaceIsTakenAtTheNextCall) {
  std::string path = fleetFile("f.conf", "[adapter A]\n[port A/0]\nspeed = fast\n");
  useFleet(path);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(openStatus(0), SD_STATUS_NO_MORE_DEVICES);
  ::testing::internal::GetCapturedStderr();
  fleetFile("f.conf", "[adapter A]\n[port A/0]\nspeed = 8\n");
  EXPECT_EQ(openStatus(0), SD_STATUS_OK);
}

// The clock three seconds on: a fleet file written just now looks as if it
// had been left alone for a while before it was hashed.
long long clockAhead() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return (static_cast<long long>(ts.tv_sec) + 3) * 1000000000LL + ts.tv_nsec;
}

long long changeTimeNs(const std::string &path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
}

// The modification time of `path` set back to `mtime`, as `touch -d` does,
// and its change time moved past `ctime` (the file system's clock moves on
// within a few milliseconds).
void setTimesBack(const std::string &path, const struct timespec &mtime, long long ctime) {
  const struct timespec times[2] = {mtime, mtime};
  do {
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  } while (changeTimeNs(path) == ctime);
}

// A fleet file unchanged since a process hashed it is known by its identity
// (kept in the lock file) and not read again by later processes; one written
// too recently to be told apart from a later rewrite is hashed again, until
// a process hashes it once it is old enough.
TEST_F(Host, AnUnchangedFleetFileIsNotReadAgain) {
  const std::string path = fleetFile("f.conf", "[adapter A]\n[port A/0]\n");
  useFleet(path);
  auto fleetReads = [] {
    testhooks::resetProcessState();
    if (countInstances() != 1) return -1;
    return static_cast<int>(testhooks::fileReads().fleet);
  };
  struct Case {
    const char *what;
    long long (*seedClock)(), (*laterClock)();
    int reads[2];  // of the two processes after the seed
  } cases[] = {
      {"changed just before it was hashed", nullptr, nullptr, {1, 1}},
      {"left alone before it was hashed", clockAhead, clockAhead, {0, 0}},
      {"left alone before a later process hashed it", nullptr, clockAhead, {1, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    hbatest::runCommand({"/bin/rm", "-rf", state_});
    testhooks::wallClock = c.seedClock;
    EXPECT_EQ(inChild([] { return openStatus(0) == SD_STATUS_OK ? 0 : 1; }), 0);  // seeds the state
    testhooks::wallClock = c.laterClock;
    EXPECT_EQ(fleetReads(), c.reads[0]);
    EXPECT_EQ(testhooks::fileReads().state, 1u);
    EXPECT_EQ(fleetReads(), c.reads[1]);
  }
}

// A fleet file rewritten with the same size and its modification time set
// back, or replaced by rename, is seen by the next process.
TEST_F(Host, AChangedFleetFileIsSeenThoughItsSizeAndTimeStay) {
  testhooks::wallClock = clockAhead;
  const std::string path = fleetFile("f.conf", "[adapter A]\nmodel = ONE\n[port A/0]\n");
  useFleet(path);
  struct stat first;
  ASSERT_EQ(stat(path.c_str(), &first), 0);
  auto model = [] {
    return inChild([] {
      uint32_t h = 0;
      HbaDeviceNodeProperty n;
      if (SDOpenDevice(0, &h) || SDGetHbaDeviceNodeProperty(h, 0, &n)) return 9;
      return std::string(n.Model) == "ONE" ? 1 : std::string(n.Model) == "TWO" ? 2 : 3;
    });
  };
  struct Case {
    const char *what, *text;
    bool rename;
    int model;
  } cases[] = {{"rewritten in place", "TWO", false, 2}, {"replaced by rename", "ONE", true, 1}};
  ASSERT_EQ(model(), 1);  // seeds the state
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const long long ctime = changeTimeNs(path);
    const std::string text = std::string("[adapter A]\nmodel = ") + c.text + "\n[port A/0]\n";
    if (c.rename) {
      const std::string aside = fleetFile("g.conf", text);
      setTimesBack(aside, first.st_mtim, ctime);
      ASSERT_EQ(rename(aside.c_str(), path.c_str()), 0);
    } else {
      fleetFile("f.conf", text);
      setTimesBack(path, first.st_mtim, ctime);
    }
    struct stat now;
    ASSERT_EQ(stat(path.c_str(), &now), 0);
    ASSERT_EQ(now.st_size, first.st_size);
    ASSERT_EQ(now.st_mtim.tv_nsec, first.st_mtim.tv_nsec);
    EXPECT_EQ(model(), c.model);
    testhooks::resetProcessState();
    ASSERT_EQ(countInstances(), 1u);
    EXPECT_EQ(testhooks::fileReads().fleet, 0u) << "known again after the reseed";
  }
}

// A lock file without the fleet file's record (as earlier versions left it),
// or with a record cut short: the fleet file is hashed as before, the state
// is kept, and the record is written anew.
TEST_F(Host, ALockFileWithoutAWholeRecordHashesTheFleetFile) {
  testhooks::wallClock = clockAhead;
  useFleet(fleetFile("f.conf", "[adapter A]\n[port A/0]\nfault.SDOpenDevice = 0x20000071 x3\n[port A/1]\n"));
  const std::string lock = state_ + "/lock";
  struct Case {
    const char *what;
    std::function<int()> spoil;
  } cases[] = {
      {"two counters only", [&] { return truncate(lock.c_str(), 16); }},
      {"a record cut short", [&] {
         const int fd = ::open(lock.c_str(), O_WRONLY);
         const char half[8] = {1, 2, 3, 4, 5, 6, 7, 8};
         const bool ok = fd >= 0 && pwrite(fd, half, sizeof half, 16) == 8;  // over its hash
         if (fd >= 0) close(fd);
         return ok ? 0 : 1;
       }},
  };
  EXPECT_EQ(inChild([] { return openStatus(0) == 0x20000071 ? 0 : 1; }), 0);  // seeds the state
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.spoil(), 0);
    testhooks::resetProcessState();
    EXPECT_EQ(openStatus(0), 0x20000071u) << "the state's count goes on: not reseeded";
    EXPECT_EQ(testhooks::fileReads().fleet, 1u);
    testhooks::resetProcessState();
    EXPECT_EQ(openStatus(1), SD_STATUS_OK);
    EXPECT_EQ(testhooks::fileReads().fleet, 0u);
  }
  EXPECT_EQ(openStatus(0), SD_STATUS_OK) << "three answers in all";
}

TEST_F(Host, StateDirectoryIsOwnerOnly) {
  EXPECT_EQ(openStatus(0), SD_STATUS_OK);
  struct stat st;
  ASSERT_EQ(stat(state_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((state_ + "/state.conf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(stateText().rfind("# Simulated host state", 0), 0u);
}

// A state file that is there but cannot be read is no missing state: the
// host offers no adapters and neither the state nor its blobs are replaced.
// A state file that is there but cannot be read, or that does not parse, is
// refused and kept with the blobs; nothing is seeded in its place.
TEST_F(Host, StateFileThatCannotBeReadIsRefusedAndKept) {
  useFleet(fleetFile("f.conf", "[adapter A]\n[port A/0]\n"));
  ASSERT_EQ(countInstances(), 1u);
  const std::vector<uint8_t> image(512, 7);
  ASSERT_TRUE(writeBlob("nvram1.A.0", image));
  const std::string file = state_ + "/state.conf", aside = state_ + "/aside.conf";
  const std::string text = stateText();
  auto putAside = [&] { return rename(file.c_str(), aside.c_str()); };
  auto putBack = [&] { return rename(aside.c_str(), file.c_str()); };
  struct Case {
    const char *what;
    std::function<int()> make, undo;
    std::string reason;
  } cases[] = {
      {"a symbolic link", [&] { return putAside() | symlink("aside.conf", file.c_str()); },
       [&] { return unlink(file.c_str()) | putBack(); }, "cannot read " + file + ": a symbolic link"},
      {"a directory", [&] { return putAside() | mkdir(file.c_str(), 0700); },
       [&] { return rmdir(file.c_str()) | putBack(); }, "cannot read " + file + ": not a regular file"},
      {"a FIFO", [&] { return putAside() | mkfifo(file.c_str(), 0600); }, [&] { return unlink(file.c_str()) | putBack(); },
       "cannot read " + file + ": not a regular file"},
      {"a text that does not parse",
       [&] {
         std::ofstream(file + ".new") << "; another file saved here\nExecution throttle [0-65535] = 100\n";
         return putAside() | rename((file + ".new").c_str(), file.c_str());
       },
       putBack, file + ":1: expected 'key = value' or a [section] header"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.make(), 0);
    testhooks::resetProcessState();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(openStatus(0), SD_STATUS_NO_MORE_DEVICES);
    EXPECT_EQ(openStatus(0), SD_STATUS_NO_MORE_DEVICES);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "zarudevo: state refused, simulated host left as it was: " + c.reason + "\n");
    std::vector<uint8_t> kept;
    EXPECT_TRUE(readBlob("nvram1.A.0", kept));
    EXPECT_EQ(kept, image);
    EXPECT_EQ(readAll(aside), text);
    ASSERT_EQ(c.undo(), 0);
    testhooks::resetProcessState();
    EXPECT_EQ(countInstances(), 1u);
    EXPECT_EQ(stateText(), text);
  }
}

// A blob that is there but is not a regular file is not taken for one
// nobody wrote: the calls that read it fail, once reported, and write
// nothing; put back, it is read again.
TEST_F(Host, ABlobThatCannotBeReadFailsTheCallsThatReadIt) {
  useFleet(fleetFile("f.conf", "[adapter A]\n[port A/0]\n"));
  const uint32_t h = open(0);
  const std::vector<uint8_t> image(512, 7);
  ASSERT_TRUE(writeBlob("nvram1.A.0", image));
  const std::string blob = state_ + "/blobs/nvram1.A.0";
  ASSERT_EQ(rename(blob.c_str(), (blob + ".kept").c_str()), 0);
  ASSERT_EQ(mkfifo(blob.c_str(), 0600), 0);
  const std::string text = stateText();
  std::vector<uint8_t> got;
  ::testing::internal::CaptureStderr();
  {
    BlobReads call;
    EXPECT_FALSE(readBlob("nvram1.A.0", got));
    EXPECT_TRUE(call.refused());
    EXPECT_FALSE(writeBlob("nvram2.A.0", image));
  }
  uint8_t buffer[512];
  EXPECT_EQ(SDGetNVRam(h, 0, SD_NVRAM_CURRENT, buffer, sizeof buffer), SD_STATUS_GENERAL_FAILURE);
  EXPECT_EQ(SDUpdateNVRam(h, 0, 0, image.data(), 512), SD_STATUS_GENERAL_FAILURE);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zarudevo: blob refused, left as it was: cannot read " + blob + ": not a regular file\n");
  struct stat st;
  ASSERT_EQ(lstat(blob.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(stateText(), text);
  ASSERT_EQ(rename((blob + ".kept").c_str(), blob.c_str()), 0);
  EXPECT_EQ(SDGetNVRam(h, 0, SD_NVRAM_CURRENT, buffer, sizeof buffer), SD_STATUS_OK);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 512), image);
}

// A host whose ports see targets with [lun] sections and fault scripts, for
// the state's target sections read at their first use.
const char kTargetsFleet[] =
    "[adapter A]\n[port A/0]\n"
    "[target A/0/0]\nwwpn = 5000000000000000\nvendor = ARRAY\n"
    "[lun A/0/0/0]\nfault.TestUnitReady = sense:2/0x04/0x01 x2\n[lun A/0/0/1]\nblocks = 4096\n"
    "[target A/0/1]\nwwpn = 5000000000000001\npresence = hidden\n"
    "[target A/0/2]\nwwpn = 5000000000000002\npresence = fabric\n"
    "[port A/1]\n"
    "[target A/1/0]\nwwpn = 5000000000000010\nlun_count = 2\n"
    "[target A/1/1]\nwwpn = 5000000000000011\n";

// Puts `text` in the state file's place, as an editor does (a new file
// renamed over it).
void replaceState(const std::string &file, const std::string &text) {
  std::ofstream(file + ".new", std::ios::binary) << text;
  ASSERT_EQ(rename((file + ".new").c_str(), file.c_str()), 0);
}

// The line of `text` where `what` starts.
int lineOf(const std::string &text, const std::string &what) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + text.find(what), '\n'));
}

// A test unit ready to a LUN of port A/0's first target: 0 good, 1 the
// scripted sense, 9 anything else.
int testUnitReady(uint32_t h) {
  SdScsiAddress a = zarudevo_test::wwpnAddress(0x00);
  const uint8_t cdb[6] = {0x00};
  uint8_t sense[32] = {};
  const uint32_t st = SDSendScsiPassThruFC(h, &a, cdb, 6, nullptr, 0, nullptr, 0, sense, sizeof sense);
  if (st == SD_STATUS_OK) return 0;
  return st == SD_STATUS_CHECK_CONDITION && (sense[2] & 0xF) == 2 && sense[12] == 0x04 && sense[13] == 0x01 ? 1
                                                                                                            : 9;
}

// The state the library wrote keeps each port's target sections unread until
// a call asks for that port's targets: the port calls answer without them,
// and a target call reads its own port's only.
TEST_F(Host, TargetSectionsAreReadAtTheFirstCallThatAsksForThem) {
  useFleet(fleetFile("f.conf", kTargetsFleet));
  ASSERT_EQ(inChild([] { return openStatus(0) == SD_STATUS_OK ? 0 : 1; }), 0);  // seeds the state
  testhooks::resetProcessState();
  const uint32_t h0 = open(0), h1 = open(1);
  HbaDevicePortProperty p;
  ASSERT_EQ(SDGetHbaDevicePortProperty(h0, 0, &p), SD_STATUS_OK);
  EXPECT_EQ(p.DiscoveredPortCount, 1) << "one discovered, one hidden, one in the fabric only";
  ASSERT_EQ(SDGetHbaDevicePortProperty(h1, 0, &p), SD_STATUS_OK);
  EXPECT_EQ(p.DiscoveredPortCount, 2);
  EXPECT_EQ(testhooks::fileReads().targets, 0u) << "no target section read";

  SdScsiAddress a = zarudevo_test::wwpnAddress(0x11);
  uint32_t speed = 0;
  ASSERT_EQ(SDGetTargetIDMALinkSpeed(h1, 0, &a, &speed), SD_STATUS_OK);
  EXPECT_EQ(speed, 0x16u);
  EXPECT_EQ(testhooks::fileReads().targets, 1u) << "port 1's sections, and only those";
  a = zarudevo_test::wwpnAddress(0x10);
  ASSERT_EQ(SDGetTargetIDMALinkSpeed(h1, 0, &a, &speed), SD_STATUS_OK);
  ASSERT_EQ(SDGetHbaDevicePortProperty(h0, 0, &p), SD_STATUS_OK);
  EXPECT_EQ(testhooks::fileReads().targets, 1u);
  EXPECT_EQ(testUnitReady(h0), 1);
  EXPECT_EQ(testhooks::fileReads().targets, 2u);
}

// A change to one port's target writes every other section as it was: those
// never read are copied through, the text is the one a write of the whole
// fleet gives, and the next process too reads its targets only when asked.
TEST_F(Host, AChangeToOnePortsTargetLeavesEveryOtherSectionAsItWas) {
  useFleet(fleetFile("f.conf", kTargetsFleet));
  ASSERT_EQ(inChild([] { return openStatus(0) == SD_STATUS_OK ? 0 : 1; }), 0);
  const std::string before = stateText();
  // The header lines, then the fleet in the writer's form, and nothing else.
  ParseResult seeded = parseFleet(kTargetsFleet, "f.conf");
  ASSERT_TRUE(seeded.ok);
  ASSERT_EQ(before.substr(before.find("\n[adapter") + 1), serializeFleet(seeded.fleet));
  testhooks::resetProcessState();
  const uint32_t h1 = open(1);
  SdScsiAddress a = zarudevo_test::wwpnAddress(0x11);
  ASSERT_EQ(SDSetTargetIDMALinkSpeed(h1, 0, 0, &a, 0x8), SD_STATUS_OK);
  EXPECT_EQ(testhooks::fileReads().targets, 1u) << "port 0's sections were never read";
  std::string expected = before;
  const std::string target = "[target A/1/1]\nwwpn = 5000000000000011\n";
  expected.insert(expected.find(target) + target.size(), "link_speed = 8\n");
  EXPECT_EQ(stateText(), expected);

  testhooks::resetProcessState();
  const uint32_t h0 = open(0);
  HbaDevicePortProperty p;
  ASSERT_EQ(SDGetHbaDevicePortProperty(h0, 0, &p), SD_STATUS_OK);
  EXPECT_EQ(testhooks::fileReads().targets, 0u);
  uint32_t speed = 0;
  ASSERT_EQ(SDGetTargetIDMALinkSpeed(open(1), 0, &a, &speed), SD_STATUS_OK);
  EXPECT_EQ(speed, 0x8u);
  EXPECT_EQ(testhooks::fileReads().targets, 1u);
}

// A counted fault in a [lun] section read late is used up one answer a
// process, each written back (the last one gone), the other port's sections
// as they were.
TEST_F(Host, ACountedFaultInALateReadSectionIsSpentAcrossProcesses) {
  useFleet(fleetFile("f.conf", kTargetsFleet));
  ASSERT_EQ(inChild([] { return openStatus(0) == SD_STATUS_OK ? 0 : 1; }), 0);
  const std::string before = stateText();
  const std::string port1 = before.substr(before.find("[port A/1]"));
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    seen.push_back(inChild([] { return testUnitReady(open(0)); }));
    const std::string now = stateText();
    EXPECT_EQ(now.substr(now.find("[port A/1]")), port1);
    if (i == 0) {
      EXPECT_NE(now.find("[lun A/0/0/0]\nfault.TestUnitReady = sense:2/0x04/0x01 x1\n[lun A/0/0/1]"), std::string::npos)
          << now;
    } else {
      EXPECT_EQ(now.find("fault."), std::string::npos) << now;
      EXPECT_NE(now.find("[lun A/0/0/0]\n[lun A/0/0/1]\nblocks = 4096\n"), std::string::npos) << now;
    }
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 1, 0}));
}

// A state text that does not parse is refused at load wherever it is bad,
// also deep in a port's target sections. Only the text the library wrote last
// (as the lock file records it) has them read later; should they then not
// parse, that port answers no targets, stderr says so once, and they are
// written back as they were.
TEST_F(Host, AStateThatDoesNotParseIsRefusedAtLoadWhereverItIsBad) {
  useFleet(fleetFile("f.conf", kTargetsFleet));
  ASSERT_EQ(inChild([] { return openStatus(0) == SD_STATUS_OK ? 0 : 1; }), 0);
  const std::string file = state_ + "/state.conf", text = stateText();
  std::string bad = text;
  const std::string target = "[target A/1/1]\nwwpn = 5000000000000011\n";
  bad.insert(bad.find(target) + target.size(), "colour = red\n");
  const std::string where =
      file + ":" + std::to_string(lineOf(bad, "colour")) + ": unknown key 'colour' in [target A/1/1]";

  replaceState(file, bad);  // a hand edit: not the text the library wrote
  testhooks::resetProcessState();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(openStatus(0), SD_STATUS_NO_MORE_DEVICES);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zarudevo: state refused, simulated host left as it was: " + where + "\n");
  EXPECT_EQ(stateText(), bad);

  // The same text recorded as the library's own (no text the library writes).
  ASSERT_TRUE(testhooks::keepStateAsWritten());
  testhooks::resetProcessState();
  ::testing::internal::CaptureStderr();
  const uint32_t h0 = open(0), h1 = open(1);
  SdScsiAddress a = zarudevo_test::wwpnAddress(0x10);
  uint32_t speed = 0;
  EXPECT_EQ(SDGetTargetIDMALinkSpeed(h1, 0, &a, &speed), SD_STATUS_NO_SUCH_TARGET);
  EXPECT_EQ(SDGetTargetIDMALinkSpeed(h1, 0, &a, &speed), SD_STATUS_NO_SUCH_TARGET);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zarudevo: targets refused, left in the state as they were: " + where + "\n");
  EXPECT_EQ(testUnitReady(h0), 1) << "the other port answers";
  const std::string written = stateText();
  EXPECT_EQ(written.substr(written.find("[port A/1]")), bad.substr(bad.find("[port A/1]")));

  // A text that parses but is not the one the library wrote last (an
  // earlier version's, a hand edit): read whole at load, its targets with it.
  replaceState(file, text + "# an edit\n");
  testhooks::resetProcessState();
  a = zarudevo_test::wwpnAddress(0x11);
  ASSERT_EQ(SDGetTargetIDMALinkSpeed(open(1), 0, &a, &speed), SD_STATUS_OK);
  EXPECT_EQ(testhooks::fileReads().targets, 0u) << "nothing was left to read later";
  EXPECT_EQ(testUnitReady(open(0)), 1);
  const std::string rewritten = stateText();
  EXPECT_NE(rewritten.find("fault.TestUnitReady = sense:2/0x04/0x01 x1\n"), std::string::npos)
      << "the count goes on from the text's";
  EXPECT_EQ(rewritten.find("# an edit"), std::string::npos);
}

TEST_F(Host, StateDirectoryThatCannotBeMadeMeansNoAdapters) {
  std::string file = fleetFile("plain", "x");
  setenv("ZARUDEVO_STATE", file.c_str(), 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(openStatus(0), SD_STATUS_NO_MORE_DEVICES);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "zarudevo: cannot use state directory " + file + ": not a directory\n");
}

}  // namespace

// The stand-in's flash: the layout protocol and the default layouts, whole-
// region reads and writes kept across processes, region fault scripts and
// the power loss, active regions, and the NVRAM writes and variables.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/fixtures/image_status.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"
#include "tests/support/sandbox.h"

using namespace zarudevo;
using zarudevo_test::inChild;

namespace {

class FlashCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::string(HBA_SANDBOX_WORK) + "/zarudevo-flash-" + info->name();
    hbatest::runCommand({"/bin/rm", "-rf", dir_});
    hbatest::runCommand({"/bin/mkdir", "-p", dir_});
    setenv("ZARUDEVO_STATE", (dir_ + "/state").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("ZARUDEVO_FLEET");
    unsetenv("ZARUDEVO_STATE");
    testhooks::resetProcessState();
  }
  // Seeds the host from `fleet` and opens instance 0.
  uint32_t open(const std::string &fleet, uint32_t instance = 0) {
    std::string path = dir_ + "/fleet.conf";
    std::ofstream(path) << fleet;
    setenv("ZARUDEVO_FLEET", path.c_str(), 1);
    testhooks::resetProcessState();
    uint32_t h = 0;
    EXPECT_EQ(SDOpenDevice(instance, &h), SD_STATUS_OK);
    return h;
  }
  // The layout as "code:size" pairs, asked for with the two-call protocol.
  static std::string layout(uint32_t h) {
    uint8_t head[16] = {0};
    uint32_t st = SDGetOptionRomLayout(h, 0, head);
    uint32_t n;
    memcpy(&n, head + 4, 4);
    if (st != SD_STATUS_OK && st != SD_STATUS_BUFFER_TOO_SMALL) return "status " + std::to_string(st);
    std::vector<uint8_t> buf(8 + 8 * n, 0);
    memcpy(buf.data() + 4, &n, 4);
    if (SDGetOptionRomLayout(h, 0, buf.data()) != SD_STATUS_OK) return "second call failed";
    std::string out;
    char item[32];
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t code, size;
      memcpy(&code, &buf[8 + 8 * i], 4);
      memcpy(&size, &buf[12 + 8 * i], 4);
      snprintf(item, sizeof item, "%s%x:%x", i ? " " : "", code, size);
      out += item;
    }
    return out;
  }
  static std::vector<uint8_t> read(uint32_t h, uint32_t code, uint32_t size, uint32_t *status = nullptr) {
    std::vector<uint8_t> b(size, 0xEE);
    uint32_t st = SDGetOptionRomEx(h, 0, b.data(), size, code);
    if (status) *status = st;
    return st == SD_STATUS_OK ? b : std::vector<uint8_t>();
  }
  std::string dir_;
};

// The converged family keeps its FC functions' PCI VPD in flash: the FC VPD
// region and its copy hold the VPD the port reports until written; once the
// FC VPD region holds another VPD, the port reports that one, and a region
// written with no VPD in it leaves the port reporting the fleet's. A layout
// of the fleet's own keeps them as it gives them.
TEST_F(FlashCalls, TheConvergedFamilysVpdLivesInItsFcVpdRegion) {
  auto vpd = [](uint32_t h) {
    uint32_t size = 2048;
    std::vector<uint8_t> b(size);
    EXPECT_EQ(SDGetVpd(h, 0, b.data(), &size), SD_STATUS_OK);
    b.resize(size);
    return b;
  };
  for (const char *device : {"0x8031", "0x2031"}) {
    SCOPED_TRACE(device);
    const uint32_t h = open(std::string("[adapter A]\ndevice = ") + device + "\nmodel = CX9\nserial = SV1\n");
    const std::vector<uint8_t> reported = vpd(h);
    ASSERT_GT(reported.size(), 8u);
    EXPECT_EQ(reported[0], 0x82);
    EXPECT_EQ(reported.back(), 0x78);
    for (uint32_t code : {0x14u, 0x16u}) {
      std::vector<uint8_t> want = reported;
      want.resize(0x400, 0xFF);
      EXPECT_EQ(read(h, code, 0x400), want) << code;
    }
    EXPECT_EQ(read(h, 0x81, 0x400), std::vector<uint8_t>(0x400, 0xFF));
    // Another VPD written: reported from then on (a process of its own too).
    std::vector<uint8_t> other = reported;
    other[3] = 'Z';
    other.resize(0x400, 0xFF);
    ASSERT_EQ(SDUpdateOptionRomEx(h, 0, other.data(), 0x400, 0x14), SD_STATUS_OK);
    other.resize(reported.size());
    EXPECT_EQ(vpd(h), other);
    EXPECT_EQ(inChild([&] {
                uint32_t again = 0, size = 2048;
                std::vector<uint8_t> b(size);
                if (SDOpenDevice(0, &again) != SD_STATUS_OK || SDGetVpd(again, 0, b.data(), &size) != SD_STATUS_OK)
                  return 2;
                b.resize(size);
                return b == other ? 0 : 1;
              }),
              0);
    // Erased: the fleet's again.
    const std::vector<uint8_t> erased(0x400, 0xFF);
    ASSERT_EQ(SDUpdateOptionRomEx(h, 0, erased.data(), 0x400, 0x14), SD_STATUS_OK);
    EXPECT_EQ(vpd(h), reported);
  }
  const uint32_t h = open("[adapter A]\ndevice = 0x8031\nflash_layout = 0x14:0x400, 0x16:0x400\n");
  EXPECT_EQ(read(h, 0x14, 0x400), std::vector<uint8_t>(0x400, 0xFF));
}

TEST_F(FlashCalls, DefaultLayoutsPerFamilyAndTheCountQuery) {
  struct Case {
    uint16_t device;
    const char *layout;
  } cases[] = {
      {0x2312, "0:20000 ff:40000"},
      {0x2532, "1:40000 7:40000 82:1000 18:1000 ff:100000"},
      {0x8031, "1:100000 7:80000 82:1000 a4:80000 70:4000 89:1000 ba:3000 21:4000 a2:80000 a6:10000 71:5000"},
      {0x2261, "1:100000 2:100000 7:80000 9:80000 82:1000 95:10000 96:10000 df:1000 ba:20000 21:4000"},
      {0x2281, "1:100000 2:100000 7:80000 9:80000 82:1000 95:10000 96:10000 125:10000 126:10000 df:1000 124:1000 "
               "ba:20000 10b:20000 14e:4000 179:4000 191:1000 193:1000 195:1000 197:1000"},
  };
  // Every family's list goes on with its flash configuration tables; the
  // dual-bank families' lists end with the regions of their multiboot
  // image's components.
  auto tables = [](uint16_t device) -> std::string {
    switch (device) {
      case 0x2312: return "";
      case 0x2261: return " 13:10000 9e:1000 9f:1000 e1:40000 e5:40000 d3:40000 d1:40000 d2:20000 cf:20000";
      case 0x2281:
        return " 13:10000 107:10000 9e:1000 9f:1000 11:80000 a:80000 d2:20000 105:20000 d1:40000 f1:40000 "
               "cf:20000 106:20000 101:20000 108:20000 d3:40000 f0:40000 102:10000 109:10000 103:20000 10a:20000";
      case 0x2031:
      case 0x8031:
        // and then its PCI VPD: the NIC VPD, the FC VPD and its copy.
        return " 13:10000 2b:8000 81:400 14:400 16:400";
      default: return " 13:10000 2b:8000";
    }
  };
  for (const Case &c : cases) {
    uint32_t h = open("[adapter A]\ndevice = " + std::to_string(c.device) + "\n");
    EXPECT_EQ(layout(h), c.layout + tables(c.device)) << std::hex << c.device;
  }
  // Room for fewer entries than there are: the count and nothing else.
  uint32_t h = open("[adapter A]\nflash_layout = 0x01:16, 0x95 : 0x20 ,7:8\n");
  uint8_t buf[24];
  memset(buf, 0xAB, sizeof buf);
  uint32_t room = 2;
  memcpy(buf + 4, &room, 4);
  EXPECT_EQ(SDGetOptionRomLayout(h, 0, buf), SD_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(buf[4], 3);
  EXPECT_EQ(buf[8], 0xAB);
  EXPECT_EQ(layout(h), "1:10 95:20 7:8");
  h = open("[adapter A]\nflash_layout =\n");
  EXPECT_EQ(layout(h), "");
}

// The boards with a choice of personality hold what reading and changing it
// needs: a feature mask that lets it change, the current personality in a
// feature configuration area whose words sum to zero, and a board
// configuration that leaves the choice to the user, its checksum right.
TEST_F(FlashCalls, PersonalityRegionsOfTheBoardsWithAChoice) {
  auto word = [](const std::vector<uint8_t> &b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
  };
  auto sum = [&](const std::vector<uint8_t> &b, size_t n) {
    uint32_t s = 0;
    for (size_t i = 0; i < n; i += 4) s += word(b, i);
    return s;
  };
  struct Case {
    uint16_t device;
    uint8_t personality;
  } cases[] = {{0x2031, 0}, {0x8031, 1}};
  for (const Case &c : cases) {
    uint32_t h = open("[adapter A]\ndevice = " + std::to_string(c.device) + "\n");
    std::vector<uint8_t> mask = read(h, 0x82, 0x1000), cfg = read(h, 0xA6, 0x10000), board = read(h, 0x71, 0x5000);
    ASSERT_FALSE(mask.empty() || cfg.empty() || board.empty()) << std::hex << c.device;
    EXPECT_EQ((word(mask, 12) >> 22) & 3, 2u);
    EXPECT_EQ(word(cfg, 0), 0x47434647u);
    EXPECT_EQ(cfg[4], c.personality);
    EXPECT_EQ(sum(cfg, 256), 0u);
    EXPECT_EQ(cfg[256], 0xFF);
    EXPECT_EQ(board[0x40] & 0x10, 0x10);
    EXPECT_EQ(sum(board, 0x5000), 0u);
  }
  // A board without the choice keeps its feature region erased.
  uint32_t h = open("[adapter A]\ndevice = 0x8021\n");
  std::vector<uint8_t> cfg = read(h, 0xA6, 0x10000);
  ASSERT_FALSE(cfg.empty());
  EXPECT_EQ(word(cfg, 0), 0xFFFFFFFFu);
}

TEST_F(FlashCalls, RegionContentsWholeWritesAndPersistence) {
  std::string file = dir_ + "/boot.bin";
  std::ofstream(file) << "BOOT";
  uint32_t h = open("[adapter A]\ndevice = 0x2532\nflash_layout = 1:8, 7:6, 0x82:4\n"
                    "region.0x01 = 01 02 03\nregion.7.file = boot.bin\n");
  EXPECT_EQ(read(h, 0x01, 8), (std::vector<uint8_t>{1, 2, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(read(h, 0x07, 6), (std::vector<uint8_t>{'B', 'O', 'O', 'T', 0xFF, 0xFF}));
  EXPECT_EQ(read(h, 0x82, 4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));

  // The first bytes of a region, never none nor more than it holds, only
  // codes of the layout; a refused write stores nothing.
  EXPECT_EQ(read(h, 0x01, 4), (std::vector<uint8_t>{1, 2, 3, 0xFF}));
  uint8_t room[9];
  for (uint32_t size : {0u, 9u}) {
    memset(room, 0xEE, sizeof room);
    EXPECT_EQ(SDGetOptionRomEx(h, 0, room, size, 0x01), SD_STATUS_INVALID_REQUEST) << size;
    EXPECT_EQ(room[0], 0xEE) << size;
  }
  uint32_t st = 0;
  read(h, 0x55, 8, &st);
  EXPECT_EQ(st, SD_STATUS_INVALID_PARAMETER);
  const uint8_t data[9] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
  EXPECT_EQ(SDUpdateOptionRomEx2(h, 0, data, 9, 0x01), SD_STATUS_INVALID_REQUEST);
  EXPECT_EQ(SDUpdateOptionRomEx2(h, 0, data, 0, 0x01), SD_STATUS_INVALID_REQUEST);
  EXPECT_EQ(SDUpdateOptionRomEx(h, 1, data, 8, 0x55), SD_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(read(h, 0x01, 8)[0], 1);

  EXPECT_EQ(SDUpdateOptionRomEx2(h, 1, data, 8, 0x01), SD_STATUS_OK);
  EXPECT_EQ(SDUpdateOptionRomEx(h, 0, data, 6, 0x07), SD_STATUS_OK);
  // Another process sees what was written.
  EXPECT_EQ(inChild([&] {
              uint32_t c = 0;
              if (SDOpenDevice(0, &c) != SD_STATUS_OK) return 2;
              std::vector<uint8_t> b(8);
              if (SDGetOptionRomEx(c, 0, b.data(), 8, 0x01) != 0) return 3;
              return std::memcmp(b.data(), data, 8) == 0 ? 0 : 4;
            }),
            0);
  EXPECT_EQ(read(h, 0x07, 6), (std::vector<uint8_t>{9, 8, 7, 6, 5, 4}));

  // Fleet contents that do not fit the region, or a file that cannot be
  // read, leave it unreadable, and the caller's buffer as it was.
  std::ofstream(dir_ + "/long.bin") << "LONG";
  h = open("[adapter A]\nflash_layout = 1:2, 2:2, 3:2\nregion.1 = 010203\nregion.2.file = none.bin\n"
           "region.3.file = long.bin\n");
  for (uint32_t code : {1u, 2u, 3u}) {
    std::vector<uint8_t> b(2, 0xEE);
    EXPECT_EQ(SDGetOptionRomEx(h, 0, b.data(), 2, code), SD_STATUS_GENERAL_FAILURE) << "region " << code;
    EXPECT_EQ(b, (std::vector<uint8_t>{0xEE, 0xEE})) << "region " << code;
  }
}

// A write of the first bytes of a region stores them over its start and
// keeps the rest as it was (a torn one stores half of them); a read of the
// first bytes of a region never written gives the start of its default
// contents as a read of the whole region makes them (a checksum over the
// whole region, the NVRAM defaults inside the boot code).
TEST_F(FlashCalls, TheFirstBytesOfARegion) {
  uint32_t h = open("[adapter A]\nflash_layout = 7:8\nregion.7 = 0102030405060708\n"
                    "fault.SDUpdateOptionRomEx2@0x7 = torn x1 after 1\n");
  const uint8_t data[4] = {9, 9, 9, 9}, other[4] = {0xA, 0xA, 0xA, 0xA};
  EXPECT_EQ(SDUpdateOptionRomEx2(h, 0, data, 4, 0x07), SD_STATUS_OK);
  EXPECT_EQ(read(h, 0x07, 8), (std::vector<uint8_t>{9, 9, 9, 9, 5, 6, 7, 8}));
  EXPECT_EQ(read(h, 0x07, 4), (std::vector<uint8_t>{9, 9, 9, 9}));
  EXPECT_EQ(SDUpdateOptionRomEx2(h, 0, other, 4, 0x07), SD_STATUS_OK);
  EXPECT_EQ(read(h, 0x07, 8), (std::vector<uint8_t>{0xA, 0xA, 9, 9, 5, 6, 7, 8}));

  // Every region of every family's default layout, at heads that end
  // inside, at the edge of and past the tables and defaults each holds.
  for (uint16_t device : {0x2312, 0x2532, 0x2422, 0x2031, 0x8031, 0x8001, 0x2261, 0x2281}) {
    h = open("[adapter A]\ndevice = " + std::to_string(device) + "\n[port A/0]\n[port A/1]\n");
    std::istringstream regions(layout(h));
    std::string item;
    while (regions >> item) {
      const uint32_t code = static_cast<uint32_t>(std::stoul(item.substr(0, item.find(':')), nullptr, 16));
      const uint32_t size = static_cast<uint32_t>(std::stoul(item.substr(item.find(':') + 1), nullptr, 16));
      const std::vector<uint8_t> whole = read(h, code, size);
      ASSERT_EQ(whole.size(), size) << std::hex << device << " " << code;
      for (uint32_t head : {1u, 0x10u, 0x50u, 0x100u, 0x1200u, 0x8001u, 0x8100u, 0xEE00u, 0x40000u, size - 1}) {
        if (head >= size || head == 0) continue;
        EXPECT_TRUE(read(h, code, head) == std::vector<uint8_t>(whole.begin(), whole.begin() + head))
            << std::hex << device << " region " << code << " head " << head;
      }
    }
  }
  h = open("[adapter A]\ndevice = 0x2031\n");
  // The boot code regions keep their NVRAM defaults in their first 0x40000
  // bytes.
  const std::vector<uint8_t> boot = read(h, 0x07, 0x40000);
  ASSERT_EQ(boot.size(), 0x40000u);
  EXPECT_EQ(std::string(boot.begin() + 0x8000, boot.begin() + 0x8006), "MEVCX ");
}

TEST_F(FlashCalls, RegionFaultScriptsAndPowerLoss) {
  uint32_t h = open("[adapter A]\nflash_layout = 1:8, 0x95:8\n"
                    "fault.SDGetOptionRomEx@0X95 = 0x20000075 x2\n"
                    "fault.SDUpdateOptionRomEx2@0x1 = 0 x1\n"
                    "fault.SDUpdateOptionRomEx@0x1 = torn x1\n"
                    "[port A/0]\nfault.SDUpdateOptionRomEx2@0x95 = poweroff x1\n");
  uint32_t st = 0;
  read(h, 0x95, 8, &st);
  EXPECT_EQ(st, SD_STATUS_CHIP_RESET);
  read(h, 0x01, 8, &st);  // the other region is not scripted
  EXPECT_EQ(st, SD_STATUS_OK);
  read(h, 0x95, 8, &st);
  EXPECT_EQ(st, SD_STATUS_CHIP_RESET);
  read(h, 0x95, 8, &st);
  EXPECT_EQ(st, SD_STATUS_OK);

  // A scripted 0 answers success and stores nothing.
  const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(SDUpdateOptionRomEx2(h, 0, data, 8, 0x01), SD_STATUS_OK);
  EXPECT_EQ(read(h, 0x01, 8), std::vector<uint8_t>(8, 0xFF));
  // A torn write answers success and stores the first half only.
  EXPECT_EQ(SDUpdateOptionRomEx(h, 0, data, 8, 0x01), SD_STATUS_OK);
  EXPECT_EQ(read(h, 0x01, 8), (std::vector<uint8_t>{1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF}));

  // The power fails half-way: half the data is kept, the process ends.
  EXPECT_EQ(inChild([&] {
              uint32_t c = 0;
              if (SDOpenDevice(0, &c) != SD_STATUS_OK) return 2;
              SDUpdateOptionRomEx2(c, 0, data, 8, 0x95);
              return 0;
            }),
            137);
  testhooks::resetProcessState();
  ASSERT_EQ(SDOpenDevice(0, &h), SD_STATUS_OK);
  EXPECT_EQ(read(h, 0x95, 8), (std::vector<uint8_t>{1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF}));
  // The script was used up before the process ended.
  EXPECT_EQ(SDUpdateOptionRomEx2(h, 0, data, 8, 0x95), SD_STATUS_OK);
  EXPECT_EQ(read(h, 0x95, 8), std::vector<uint8_t>(data, data + 8));
}

TEST_F(FlashCalls, PowerLossEndsTheOpenFlashSession) {
  uint32_t h = open("[adapter A]\nflash_layout = 1:8\nfault.SDUpdateOptionRomEx2 = poweroff x1\n");
  const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(inChild([&] {
              uint32_t c = 0, token = 0;
              if (SDOpenDevice(0, &c) != SD_STATUS_OK || SDStartFlashUpdate(c, 0, &token) != SD_STATUS_OK) return 2;
              SDUpdateOptionRomEx2(c, 0, data, 8, 0x01);
              return 0;
            }),
            137);
  testhooks::resetProcessState();
  ASSERT_EQ(SDOpenDevice(0, &h), SD_STATUS_OK);
  EXPECT_EQ(read(h, 0x01, 8), (std::vector<uint8_t>{1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF}));
  // The next process opens a session of its own, with the next token.
  uint32_t token = 0;
  EXPECT_EQ(SDStartFlashUpdate(h, 0, &token), SD_STATUS_OK);
  EXPECT_EQ(token, 0x5E550002u);
  EXPECT_EQ(SDEndFlashUpdate(h, 0, token), SD_STATUS_OK);
}

TEST_F(FlashCalls, AKilledWriteLeavesTheOldRegion) {
  uint32_t h = open("[adapter A]\nflash_layout = 1:0x10000\nregion.1 = 0102\n");
  std::vector<uint8_t> data(0x10000, 0x33);
  EXPECT_EQ(inChild([&] {
              testhooks::beforeRename = [](const std::string &) { _exit(9); };
              uint32_t c = 0;
              if (SDOpenDevice(0, &c) != SD_STATUS_OK) return 2;
              SDUpdateOptionRomEx2(c, 0, data.data(), 0x10000, 0x01);
              return 0;
            }),
            9);
  // The killed write's file never had a name: nothing is left behind, even
  // before another write comes.
  if (DIR *d = opendir((dir_ + "/state/blobs").c_str())) {
    while (struct dirent *e = readdir(d)) EXPECT_NE(strncmp(e->d_name, ".tmp.", 5), 0) << e->d_name;
    closedir(d);
  }
  testhooks::resetProcessState();
  ASSERT_EQ(SDOpenDevice(0, &h), SD_STATUS_OK);
  std::vector<uint8_t> now = read(h, 0x01, 0x10000);
  ASSERT_EQ(now.size(), 0x10000u);
  EXPECT_EQ(now[0], 0x01);
  EXPECT_EQ(now[2], 0xFF);
  EXPECT_EQ(now[0xFFFF], 0xFF);
}

TEST_F(FlashCalls, ImageStatusActiveRegionsAndCapabilities) {
  // Dual-bank flash starts with valid headers, the primary set active.
  uint32_t h = open("[adapter A]\ndevice = 0x2281\n");
  std::vector<uint8_t> p = read(h, 0x95, 0x10000), s = read(h, 0x96, 0x10000), a = read(h, 0x125, 0x10000);
  ASSERT_FALSE(p.empty());
  // status, generation, version 1.0, bitmap, spare, tool; checksum; signature
  EXPECT_EQ(zarudevo_test::hex(p.data(), 16), "010100010000000020043104dffacefa");
  EXPECT_EQ(zarudevo_test::hex(s.data(), 16), "000000010000000021053104dffacefa");
  EXPECT_EQ(zarudevo_test::hex(a.data(), 16), "010000010000000012053104edfacefa");
  EXPECT_EQ(p[16], 0xFF);
  uint8_t rec[SD_ACTIVE_REGIONS_SIZE];
  EXPECT_EQ(SDGetActiveRegions(h, 0, rec), SD_STATUS_OK);
  EXPECT_EQ(zarudevo_test::hex(rec, 6), "010101010101");
  uint64_t caps = 9;
  EXPECT_EQ(SDGetFlashUpdateCapabilities(h, 0, &caps), SD_STATUS_OK);
  EXPECT_EQ(caps, 2u);

  // The secondary set made active with a higher generation.
  std::vector<uint8_t> flipped = s;
  flipped[0] = 1, flipped[1] = 2;
  flipped[8] -= 1, flipped[9] -= 2;  // keeps the words' sum at zero
  ASSERT_EQ(SDUpdateOptionRomEx2(h, 0, flipped.data(), 0x10000, 0x96), SD_STATUS_OK);
  EXPECT_EQ(SDGetActiveRegions(h, 0, rec), SD_STATUS_OK);
  EXPECT_EQ(rec[0], 2);

  struct Case {
    const char *fleet;
    uint32_t status;
    const char *record;
    uint64_t caps;
  } cases[] = {
      {"device = 0x2532\n", SD_STATUS_NOT_SUPPORTED, "000000000000", 0},
      {"device = 0x2261\nactive_regions = 02 01 02 01 02 01\nflash_update_capability = 5\n", SD_STATUS_OK,
       "020102010201", 5},
      {"device = 0x2261\nactive_regions = unsupported\n", SD_STATUS_NOT_SUPPORTED, "000000000000", 2},
  };
  for (const Case &c : cases) {
    h = open(std::string("[adapter A]\n") + c.fleet);
    memset(rec, 0xEE, sizeof rec);
    EXPECT_EQ(SDGetActiveRegions(h, 0, rec), c.status) << c.fleet;
    EXPECT_EQ(zarudevo_test::hex(rec, 6), c.record) << c.fleet;
    EXPECT_EQ(SDGetFlashUpdateCapabilities(h, 0, &caps), SD_STATUS_OK);
    EXPECT_EQ(caps, c.caps) << c.fleet;
  }
}

TEST_F(FlashCalls, OptionRomOfTheOldestFamilies) {
  uint32_t h = open("[adapter A]\ndevice = 0x2312\nregion.0 = 55aa\n[adapter B]\ndevice = 0x2532\n");
  std::vector<uint8_t> rom(SD_OPTION_ROM_SIZE);
  ASSERT_EQ(SDGetOptionRom(h, 0, rom.data(), SD_OPTION_ROM_SIZE), SD_STATUS_OK);
  EXPECT_EQ(rom[0], 0x55);
  EXPECT_EQ(rom[2], 0xFF);
  rom[2] = 0x07;
  EXPECT_EQ(SDUpdateOptionRom(h, 0, rom.data(), 0x10000), SD_STATUS_INVALID_REQUEST);
  EXPECT_EQ(SDUpdateOptionRom(h, 0, rom.data(), SD_OPTION_ROM_SIZE), SD_STATUS_OK);
  EXPECT_EQ(read(h, 0, SD_OPTION_ROM_SIZE)[2], 0x07);
  uint32_t other = 0;
  ASSERT_EQ(SDOpenDevice(1, &other), SD_STATUS_OK);
  EXPECT_EQ(SDGetOptionRom(other, 0, rom.data(), SD_OPTION_ROM_SIZE), SD_STATUS_NOT_SUPPORTED);
}

TEST_F(FlashCalls, NvramUpdateReloadAndVariables) {
  uint32_t h = open("[adapter A]\nsubvendor = 0x103C\nsubsystem = 0x12BA\n[port A/0]\n[port A/1]\nnvram_reload = reboot\n");
  uint8_t image[SD_NVRAM_SIZE];
  ASSERT_EQ(SDGetNVRam(h, 0, SD_NVRAM_CURRENT, image, sizeof image), SD_STATUS_OK);
  EXPECT_EQ(SDGetVariableValue(h, image, SD_NVRAM_VAR_SUBSYSTEM_VENDOR), 0x103Cu);
  EXPECT_EQ(SDGetVariableValue(h, image, SD_NVRAM_VAR_SUBSYSTEM_ID), 0x12BAu);
  image[506] = 0x34, image[507] = 0x12;  // the image passed, not the stored one
  EXPECT_EQ(SDGetVariableValue(h, image, SD_NVRAM_VAR_SUBSYSTEM_ID), 0x1234u);

  EXPECT_EQ(SDUpdateNVRam(h, 1, 3, image, 0), SD_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SDUpdateNVRam(h, 1, 3, image, SD_NVRAM_SIZE + 1), SD_STATUS_INVALID_PARAMETER);
  ASSERT_EQ(SDUpdateNVRam(h, 1, 3, image, sizeof image), SD_STATUS_OK);
  uint8_t back[SD_NVRAM_SIZE];
  ASSERT_EQ(SDGetNVRam(h, 0, SD_NVRAM_CURRENT, back, sizeof back), SD_STATUS_OK);
  EXPECT_EQ(back[506], 0x34);
  ASSERT_EQ(SDGetNVRam(h, 0, SD_NVRAM_INITIAL, back, sizeof back), SD_STATUS_OK);
  EXPECT_NE(back[506], 0x34);
  ASSERT_EQ(SDReloadNvramAndInitFw(h, 0), SD_STATUS_OK);
  ASSERT_EQ(SDGetNVRam(h, 0, SD_NVRAM_INITIAL, back, sizeof back), SD_STATUS_OK);
  EXPECT_EQ(back[506], 0x34);

  // A port that takes NVRAM only at the next reboot.
  uint32_t p1 = 0;
  ASSERT_EQ(SDOpenDevice(1, &p1), SD_STATUS_OK);
  ASSERT_EQ(SDUpdateNVRam(p1, 1, 3, image, sizeof image), SD_STATUS_OK);
  EXPECT_EQ(SDReloadNvramAndInitFw(p1, 0), SD_STATUS_RESET_DISABLED);
  ASSERT_EQ(SDGetNVRam(p1, 0, SD_NVRAM_INITIAL, back, sizeof back), SD_STATUS_OK);
  EXPECT_NE(back[506], 0x34);
}

// A reload brings the link up as the current image sets it: its data rate
// (Auto and a rate the port lacks: the top supported speed) and the topology
// of its connection options (loop preferred: what the port is attached to).
// A reload that does not happen (reboot) leaves the link; the factory image
// (loop preferred at the fleet's speed) keeps it as the fleet gives it.
TEST_F(FlashCalls, AReloadBringsTheLinkUpAsTheImageSetsIt) {
  const uint32_t h = open(
      "[adapter A]\ndevice = 0x2261\n[port A/0]\nspeed = 16\nsupported_speeds = 8,16,32\ntopology = loop\n"
      "[port A/1]\nspeed = 16\nsupported_speeds = 8,16,32\nnvram_reload = reboot\n");
  auto link = [](uint32_t handle) {
    HbaDevicePortProperty p;
    EXPECT_EQ(SDGetHbaDevicePortProperty(handle, 0, &p), SD_STATUS_OK);
    return std::to_string(p.PortSpeed) + "/" + std::to_string(p.Topology);
  };
  uint8_t image[SD_NVRAM_SIZE];
  ASSERT_EQ(SDGetNVRam(h, 0, SD_NVRAM_CURRENT, image, sizeof image), SD_STATUS_OK);
  EXPECT_EQ(image[18], 2) << "factory connection options: loop preferred";
  ASSERT_EQ(SDReloadNvramAndInitFw(h, 0), SD_STATUS_OK);
  EXPECT_EQ(link(h), "22/2") << "16 Gb/s (0x16), the loop it is attached to";
  const struct {
    uint8_t rate, connection;
    const char *link;
  } cases[] = {
      {4, 1, "8/1"},    // 8 Gb/s, point to point only
      {2, 1, "50/1"},   // Auto: the top speed, 32 Gb/s (0x32)
      {7, 0, "50/2"},   // 64 Gb/s is no rate of the port; loop only
      {5, 2, "22/2"},   // loop preferred: the attachment's loop
  };
  for (const auto &c : cases) {
    image[16] = c.rate;
    image[18] = c.connection;
    ASSERT_EQ(SDSetVariableValue(h, image, 57, c.rate), SD_STATUS_OK);  // seals the checksum again
    ASSERT_EQ(SDUpdateNVRam(h, 1, 3, image, sizeof image), SD_STATUS_OK);
    EXPECT_EQ(link(h), "22/2") << "no reload yet";
    ASSERT_EQ(SDReloadNvramAndInitFw(h, 0), SD_STATUS_OK);
    EXPECT_EQ(link(h), c.link) << int(c.rate) << "/" << int(c.connection);
    // A new process sees the same link.
    const std::string want = c.link;
    EXPECT_EQ(zarudevo_test::inChild([&] {
                uint32_t again = 0;
                if (SDOpenDevice(0, &again) != SD_STATUS_OK) return 2;
                return link(again) == want ? 0 : 1;
              }),
              0);
    // Back to the factory image's link for the next case.
    image[16] = 5;
    image[18] = 2;
    ASSERT_EQ(SDSetVariableValue(h, image, 57, 5), SD_STATUS_OK);
    ASSERT_EQ(SDUpdateNVRam(h, 1, 3, image, sizeof image), SD_STATUS_OK);
    ASSERT_EQ(SDReloadNvramAndInitFw(h, 0), SD_STATUS_OK);
  }
  uint32_t p1 = 0;
  ASSERT_EQ(SDOpenDevice(1, &p1), SD_STATUS_OK);
  image[16] = 4;
  ASSERT_EQ(SDSetVariableValue(h, image, 57, 4), SD_STATUS_OK);
  ASSERT_EQ(SDUpdateNVRam(p1, 1, 3, image, sizeof image), SD_STATUS_OK);
  EXPECT_EQ(SDReloadNvramAndInitFw(p1, 0), SD_STATUS_RESET_DISABLED);
  EXPECT_EQ(link(p1), "22/1") << "the link stays until the reboot";
}

// Writes the primary auxiliary header active with `bitmap` (bit 1: the
// NVRAM copy 2 is current).
void writeAuxHeader(uint32_t h, uint8_t bitmap, uint16_t generation) {
  hbatest::flash::StatusHeaderSpec aux;
  aux.mask = 1;
  aux.generation = generation;
  aux.bitmap = bitmap;
  aux.signature = hbatest::flash::kAuxStatusSignature;
  std::vector<uint8_t> region(0x10000, 0xFF);
  const hbatest::flash::Bytes header = hbatest::flash::BuildImageStatusHeader(aux);
  std::copy(header.begin(), header.end(), region.begin());
  ASSERT_EQ(SDUpdateOptionRomEx2(h, 0, region.data(), 0x10000, 0x125), SD_STATUS_OK);
}

std::vector<uint8_t> nvramOfKind(uint32_t h, uint32_t kind) {
  std::vector<uint8_t> b(SD_NVRAM_SIZE, 0);
  EXPECT_EQ(SDGetNVRam(h, 0, kind, b.data(), SD_NVRAM_SIZE), SD_STATUS_OK);
  return b;
}
std::vector<uint8_t> currentNvram(uint32_t h) { return nvramOfKind(h, SD_NVRAM_CURRENT); }
// The copy the next write stores into.
std::vector<uint8_t> nextNvram(uint32_t h) { return nvramOfKind(h, SD_NVRAM_NEXT); }

TEST_F(FlashCalls, TwoNvramCopiesOnTheSecondDualBankFamily) {
  // Which copy is current: the auxiliary headers, unless the driver's
  // active regions name a set (then their byte 2).
  const struct {
    const char *key;
    bool headersDecide;
  } cases[] = {
      {"", true},
      {"active_regions = unsupported\n", true},
      {"active_regions = 00 00 00 00 00 00\n", true},
      {"active_regions = 01 01 01 01 01 01\n", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.key);
    const uint32_t h = open(std::string("[adapter A]\ndevice = 0x2281\n") + c.key + "[port A/0]\n[port A/1]\n");
    uint32_t peer = 0;
    ASSERT_EQ(SDOpenDevice(1, &peer), SD_STATUS_OK);
    const std::vector<uint8_t> old = currentNvram(h), peerOld = currentNvram(peer);
    std::vector<uint8_t> image = old;
    image[506] = 0x34;
    // The copy not in use takes the image; the current one stays.
    ASSERT_EQ(SDUpdateNVRam(h, 1, 3, image.data(), SD_NVRAM_SIZE), SD_STATUS_OK);
    EXPECT_EQ(currentNvram(h), old);
    EXPECT_EQ(nextNvram(h), image) << "the written copy reads back before it is current";
    // The auxiliary header that flips the NVRAM/VPD component makes it
    // current, for this port only in what it changes: the other port reads
    // what it read before.
    writeAuxHeader(h, 0x02, 2);
    EXPECT_EQ(currentNvram(h), c.headersDecide ? image : old);
    EXPECT_EQ(nextNvram(h), c.headersDecide ? old : image);
    EXPECT_EQ(currentNvram(peer), peerOld);
    // The next write goes to the other copy, over the image now current.
    std::vector<uint8_t> next = c.headersDecide ? image : old;
    next[505] = 0x56;
    ASSERT_EQ(SDUpdateNVRam(h, 1, 3, next.data(), SD_NVRAM_SIZE), SD_STATUS_OK);
    EXPECT_EQ(currentNvram(h), c.headersDecide ? image : old);
    writeAuxHeader(h, 0x00, 3);
    EXPECT_EQ(currentNvram(h), c.headersDecide ? next : old);
    EXPECT_EQ(currentNvram(peer), peerOld);
  }
}

// A driver that answers the active regions reads them when the firmware
// starts: a status flip changes its answer, and the copy it reads as
// current, at the next reload that works (a failed one changes nothing).
TEST_F(FlashCalls, ADriverAnsweringTheActiveRegionsTakesTheHeadersAtAReload) {
  const uint32_t h = open(
      "[adapter A]\ndevice = 0x2281\nactive_regions = 01 01 01 01 01 01\n"
      "fault.SDReloadNvramAndInitFw = 0x2000006F x1 after 1\n[port A/0]\n");
  auto answered = [&] {
    uint8_t record[SD_ACTIVE_REGIONS_SIZE] = {0};
    EXPECT_EQ(SDGetActiveRegions(h, 0, record), SD_STATUS_OK);
    return std::vector<uint8_t>(record, record + 6);
  };
  const std::vector<uint8_t> old = currentNvram(h);
  std::vector<uint8_t> image = old;
  image[506] = 0x34;
  ASSERT_EQ(SDUpdateNVRam(h, 1, 3, image.data(), SD_NVRAM_SIZE), SD_STATUS_OK);
  writeAuxHeader(h, 0x02, 2);
  EXPECT_EQ(currentNvram(h), old) << "not before the reload";
  EXPECT_EQ(answered(), std::vector<uint8_t>(6, 1));
  ASSERT_EQ(SDReloadNvramAndInitFw(h, 0), SD_STATUS_OK);
  EXPECT_EQ(currentNvram(h), image);
  EXPECT_EQ(nextNvram(h), old);
  EXPECT_EQ(nvramOfKind(h, SD_NVRAM_INITIAL), image);
  EXPECT_EQ(answered(), std::vector<uint8_t>({1, 1, 2, 1, 1, 1}));
  // Flipped back: the failed reload keeps the answer, the next one takes it.
  writeAuxHeader(h, 0x00, 3);
  EXPECT_EQ(SDReloadNvramAndInitFw(h, 0), 0x2000006Fu);
  EXPECT_EQ(currentNvram(h), image);
  ASSERT_EQ(SDReloadNvramAndInitFw(h, 0), SD_STATUS_OK);
  EXPECT_EQ(currentNvram(h), old);
  EXPECT_EQ(answered(), std::vector<uint8_t>(6, 1));
}

TEST_F(FlashCalls, ANvramCopyNeverWrittenKeepsItsOwnBytes) {
  const uint32_t h = open("[adapter A]\ndevice = 0x2281\n[port A/0]\n");
  const std::vector<uint8_t> old = currentNvram(h);
  // Copy 2 current before anything wrote it: the port's first image.
  writeAuxHeader(h, 0x02, 2);
  EXPECT_EQ(currentNvram(h), old);
  // A write goes to copy 1 and leaves the current image until the switch.
  std::vector<uint8_t> image = old;
  image[506] = 0x34;
  ASSERT_EQ(SDUpdateNVRam(h, 1, 3, image.data(), SD_NVRAM_SIZE), SD_STATUS_OK);
  EXPECT_EQ(currentNvram(h), old);
  writeAuxHeader(h, 0x00, 3);
  EXPECT_EQ(currentNvram(h), image);
}

TEST(FlashFleetKeys, BadValuesAreRefused) {
  const char *bad[] = {
      "flash_layout = 1:16, 1:32\n",          // a code twice
      "flash_layout = 1-16\n",                // no colon
      "flash_layout = 1:0x4000000\n",         // 64 MiB
      "region.0x1 = 0g\n",                    // not hex
      "region.x = 00\n",                      // not a code
      "active_regions = 01020304050607\n",    // seven bytes
      "fault.SDGetNVRam = poweroff\n",        // no power loss for reads of NVRAM
      "fault.SDGetOptionRomEx@0x1 = torn\n",  // a read is not torn
      "fault.SDGetNVRam@0x1 = 0\n",           // not a region call
      "fault.SDGetOptionRomEx@95 = 0\n",      // the code is 0x-hex
      "fault.SDGetOptionRomEx@0x95 = 0\nfault.SDGetOptionRomEx@0x095 = 0\n",  // the same region twice
  };
  for (const char *b : bad) {
    ParseResult r = parseFleet(std::string("[adapter A]\n") + b, "f");
    EXPECT_FALSE(r.ok) << b;
  }
  ParseResult r = parseFleet("[adapter A]\nflash_layout = 0x01:16\nregion.0x01 = 00\nregion.0x7.file = /x\n"
                             "fault.SDUpdateOptionRomEx@0xA4 = poweroff x1\n[port A/0]\nnvram_reload = reboot\n",
                             "f");
  ASSERT_TRUE(r.ok) << r.error;
  // The canonical form of the script serialises and parses back.
  std::string text = serializeFleet(r.fleet);
  EXPECT_NE(text.find("fault.SDUpdateOptionRomEx@0xa4 = poweroff x1"), std::string::npos) << text;
  EXPECT_TRUE(parseFleet(text, "f").ok);
}

}  // namespace

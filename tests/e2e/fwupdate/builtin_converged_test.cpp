// The multiboot update of the built-in fleet's converged boards (no fleet
// file): the 16 Gb board and the converged adapter run the converged flow
// over the regions of their default layout, whose boot code regions are
// larger than the boot code the flow writes. Each region is then read
// afresh through the simulated host: the written ones hold the new
// components, the rest of a boot code region what it held; a failed write
// gives every region its old contents back.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/zarudevo/zarudevo.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/support/sandbox.h"

namespace {

using hbatest::RunResult;
using hbatest::Sandbox;
using namespace hbatest::flash;
using Regions = std::map<uint32_t, std::string>;

const char kStars[] = "****************************************************\n";
constexpr size_t kBootCodeBytes = 0x40000;  // what the flow writes of a boot code region

std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string UpdateDoc(bool reboot, const std::string &message) {
  return std::string(kStars) + "FlashUpdate:\nReboot Required: " + (reboot ? "true" : "false") + "\nMessage: " +
         message + "\n" + kStars;
}

// Every region of the port's adapter as the simulated host holds it now,
// read whole through the adapter library by a process of its own: a new
// image of this program (the tests run commands from several threads, and a
// bare fork's child could find the allocator locked by one of them), which
// reads them at its start and ends there.
constexpr char kFreshEnv[] = "HBA_TEST_FRESH_REGIONS";  // "<instance> <output file>"

[[maybe_unused]] const bool kFreshReader = [] {
  const char *job = getenv(kFreshEnv);
  if (!job) return false;
  char out[4096] = {0};
  unsigned instance = 0;
  if (sscanf(job, "%u %4095[^\n]", &instance, out) != 2) _exit(6);
  uint32_t h = 0;
  if (SDOpenDevice(instance, &h) != 0) _exit(2);
  uint8_t head[16] = {0};
  uint32_t st = SDGetOptionRomLayout(h, 0, head);
  uint32_t n = 0;
  memcpy(&n, head + 4, 4);
  std::vector<uint8_t> layout(8 + 8 * size_t(n), 0);
  memcpy(layout.data() + 4, &n, 4);
  if ((st != 0 && st != 0x20000072u) || SDGetOptionRomLayout(h, 0, layout.data()) != 0) _exit(3);
  std::ofstream f(out, std::ios::binary | std::ios::trunc);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t code = 0, size = 0;
    memcpy(&code, &layout[8 + 8 * i], 4);
    memcpy(&size, &layout[12 + 8 * i], 4);
    std::vector<uint8_t> b(size);
    if (SDGetOptionRomEx(h, 0, b.data(), size, code) != 0) _exit(4);
    f.write(reinterpret_cast<const char *>(&code), 4).write(reinterpret_cast<const char *>(&size), 4);
    f.write(reinterpret_cast<const char *>(b.data()), std::streamsize(size));
  }
  f.close();
  _exit(f ? 0 : 5);
}();

Regions FreshRegions(const Sandbox &sb, uint32_t instance) {
  const std::string out = sb.workDir() + "/fresh.bin";
  // The state as it is, whatever seeded it: no fleet.
  std::vector<std::string> env;
  for (char **e = environ; *e; ++e)
    if (strncmp(*e, "ZARUDEVO_STATE=", 15) != 0 && strncmp(*e, "ZARUDEVO_FLEET=", 15) != 0 &&
        strncmp(*e, kFreshEnv, sizeof kFreshEnv - 1) != 0)
      env.push_back(*e);
  env.push_back("ZARUDEVO_STATE=" + sb.stateDir());
  env.push_back(std::string(kFreshEnv) + "=" + std::to_string(instance) + " " + out);
  std::vector<char *> envp;
  for (std::string &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char self[] = "/proc/self/exe";
  char *argv[] = {self, nullptr};
  pid_t pid = -1;
  int status = 0;
  if (posix_spawn(&pid, self, nullptr, nullptr, argv, envp.data()) == 0) waitpid(pid, &status, 0);
  else status = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the regions could not be read (" << status << ")";
  Regions all;
  const std::string b = ReadFile(out);
  for (size_t at = 0; at + 8 <= b.size();) {
    uint32_t code = 0, size = 0;
    memcpy(&code, b.data() + at, 4);
    memcpy(&size, b.data() + at + 4, 4);
    all[code] = b.substr(at + 8, size);
    at += 8 + size;
  }
  return all;
}

// The regions without what the clock writes: the time and checksum of the
// flash memo block (region 0x89) and of the image layout table ("ZILT")
// behind each boot code.
Regions WithoutClock(Regions regions) {
  for (auto &r : regions) {
    std::string &b = r.second;
    auto clear = [&b](size_t from, size_t n) {
      for (size_t k = from; k < from + n && k < b.size(); ++k) b[k] = '\0';
    };
    if (r.first == 0x89) clear(12, 4), clear(36, 7);
    for (size_t t = b.find("ZILT"); t != std::string::npos && t + 32 <= b.size(); t = b.find("ZILT", t + 4)) {
      const size_t entries = static_cast<uint8_t>(b[t + 10]) | static_cast<uint8_t>(b[t + 11]) << 8;
      clear(t + 8, 2);
      clear(t + 32 * entries + 6, 8);
    }
  }
  return regions;
}

std::string Hex(uint32_t code) {
  char b[16];
  snprintf(b, sizeof b, "0x%X", code);
  return b;
}

// A converged board of the built-in fleet.
struct ConvergedBoard {
  const char *id, *section;
  std::string model;
  uint16_t device, subsystem;
  uint32_t instance;  // its first port
};

const ConvergedBoard kBoards[] = {
    {"Adapter_HX1622_ZSA16B0002", "hx16", "HX1622", 0x2031, 0x0416, 2},
    {"Adapter_CX1022_ZSC10E0005", "cx10", "CX1022", 0x8031, 0x0410, 8},
};

// The converged family's multiboot image for the board, made as its maker
// ships it: every component valid, one card-type list naming the board.
IltSpec ImageSpec(const ConvergedBoard &board) {
  IltSpec spec = ComponentFamilySpec(ComponentFamily::kOrvia, board.device);
  spec.cardLists = {IltCardList{0, {{0x1D7A, board.device, 0x1D7A, board.subsystem}}}};
  return spec;
}

const Bytes &Payload(const IltSpec &spec, uint32_t code) {
  return spec.regions.at(size_t(IltRegionIndex(spec, uint16_t(code)))).payload;
}

std::vector<std::string> Update(const ConvergedBoard &board, const Sandbox &sb) {
  return {"-t", "adapter", "updatecli", board.id, sb.workDir() + "/mbi.bin", "MBI"};
}

std::vector<std::string> Info(const ConvergedBoard &board) {
  return {"-t", "adapter", "-s", "info", "getcli", board.id};
}

Bytes WriteImage(const Sandbox &sb, const IltSpec &spec) {
  const Bytes image = BuildMultibootImage(spec);
  WriteFile(sb.workDir() + "/mbi.bin", std::string(image.begin(), image.end()));
  return image;
}

// The components of the image that the default layout holds, each written
// into the start of its region: the firmware regions and the CRB
// initialisation as the image gives them, erased behind; both boot codes
// (with the image layout table behind them) in the first 0x40000 bytes of
// their 0x80000-byte region, whose rest keeps what it held. Every other
// region keeps what it held, but the flash memo block, which takes the new
// versions, and the FC VPD and its copy, which take the image's multiboot
// version. A second run of the same image answers the same and leaves the
// same image.
TEST(BuiltInConvergedUpdateE2E, MultibootImageOnEachConvergedBoard) {
  for (const ConvergedBoard &board : kBoards) {
    SCOPED_TRACE(board.id);
    Sandbox sb(std::string("builtin_converged_") + board.section);
    sb.setEnv("HBACORE_NO_SLEEP=1");
    const IltSpec spec = ImageSpec(board);
    const Bytes image = WriteImage(sb, spec);
    const Regions before = FreshRegions(sb, board.instance);
    ASSERT_EQ(before.at(0x07).size(), 0x80000u);
    ASSERT_EQ(before.at(0xA2).size(), 0x80000u);

    const RunResult r = sb.plugin(Update(board, sb));
    EXPECT_EQ(r.out, UpdateDoc(true, "Success")) << r.err;
    const Regions after = FreshRegions(sb, board.instance);
    ASSERT_EQ(after.size(), before.size());
    for (uint32_t code : {0x01u, 0xA4u, 0x70u}) {
      const Bytes &p = Payload(spec, code);
      std::string want(p.begin(), p.end());
      want.resize(before.at(code).size(), '\xFF');
      EXPECT_TRUE(after.at(code) == want) << "region " << Hex(code);
    }
    for (uint32_t code : {0x07u, 0xA2u}) {
      const std::string &got = after.at(code);
      const size_t component = Payload(spec, code).size();
      ASSERT_EQ(got.size(), 0x80000u) << Hex(code);
      // The boot code chain (its BIOS image, the first 0x800 bytes, stamped
      // with the board's model), then the image's layout table, then erased
      // bytes up to what the flow writes; the rest of the region as it was.
      const Bytes &p = Payload(spec, code);
      EXPECT_EQ(got.substr(0, 2), "\x55\xAA") << Hex(code);
      EXPECT_EQ(got.substr(0x44, 8), board.model + std::string(" \0", 2)) << Hex(code);
      EXPECT_TRUE(got.substr(0x800, component - 0x800) == std::string(p.begin() + 0x800, p.end())) << Hex(code);
      EXPECT_EQ(got.substr(component, 8), std::string(image.begin(), image.begin() + 8)) << Hex(code);
      const size_t table = size_t(image[6]) | size_t(image[7]) << 8;
      EXPECT_EQ(got.substr(0, kBootCodeBytes).find_first_not_of('\xFF', component + table), std::string::npos)
          << Hex(code);
      EXPECT_TRUE(got.substr(kBootCodeBytes) == before.at(code).substr(kBootCodeBytes)) << Hex(code);
    }
    for (const auto &region : before) {
      if (region.first == 0x01 || region.first == 0xA4 || region.first == 0x70 || region.first == 0x07 ||
          region.first == 0xA2 || region.first == 0x89 || region.first == 0x14 || region.first == 0x16)
        continue;
      EXPECT_TRUE(after.at(region.first) == region.second) << "region " << Hex(region.first) << " changed";
    }
    EXPECT_FALSE(after.at(0x89) == before.at(0x89)) << "the flash memo block kept the old versions";
    // Both FC VPD copies take the image's multiboot version (12.08.51 as
    // "120851"), the same VPD in each.
    for (uint32_t code : {0x14u, 0x16u}) {
      EXPECT_EQ(before.at(code).find("120851"), std::string::npos) << Hex(code);
      EXPECT_NE(after.at(code).find("120851"), std::string::npos) << Hex(code);
    }
    EXPECT_TRUE(after.at(0x14) == after.at(0x16));

    const RunResult again = sb.plugin(Update(board, sb));
    EXPECT_EQ(again.out, UpdateDoc(true, "Success")) << again.err;
    EXPECT_TRUE(WithoutClock(FreshRegions(sb, board.instance)) == WithoutClock(after))
        << "the image written again differs";
  }
}

// The built-in fleet's description with one more key in the board's section.
std::string BuiltInFleetWith(const ConvergedBoard &board, const std::string &key) {
  std::string fleet = ReadFile(std::string(HBA_SOURCE_DIR) + "/platform/zarudevo/default-fleet.conf");
  const std::string header = std::string("[adapter ") + board.section + "]\n";
  const size_t at = fleet.find(header);
  if (at == std::string::npos) return "";
  return fleet.insert(at + header.size(), key);
}

// A write of a middle region refused on the built-in 16 Gb board: the update
// fails and every region, the boot code regions whole, holds what it held;
// the adapter information shows what it showed. The update run again writes
// the new image.
TEST(BuiltInConvergedUpdateE2E, AFailedWriteOfAMiddleRegionLeavesTheOldImage) {
  const ConvergedBoard &board = kBoards[0];
  Sandbox sb("builtin_converged_fault");
  sb.setEnv("HBACORE_NO_SLEEP=1");
  const IltSpec spec = ImageSpec(board);
  WriteImage(sb, spec);
  const std::string fleet = BuiltInFleetWith(board, "fault.SDUpdateOptionRomEx2@0xA2 = 0x20000074 x1\n");
  ASSERT_FALSE(fleet.empty());
  sb.writeFleet(fleet);
  const std::string shown = sb.plugin(Info(board)).out;  // the host seeded from the fleet
  const Regions before = FreshRegions(sb, board.instance);

  const RunResult r = sb.plugin(Update(board, sb));
  EXPECT_EQ(r.out, UpdateDoc(false, "Failed, Flash Update Error")) << r.err;
  EXPECT_EQ(ReadFile(sb.stateDir() + "/state.conf").find("\nfault."), std::string::npos) << "the fault was not met";
  const Regions after = FreshRegions(sb, board.instance);
  for (const auto &region : before)
    EXPECT_TRUE(after.at(region.first) == region.second) << "region " << Hex(region.first) << " not as it was";
  EXPECT_EQ(sb.plugin(Info(board)).out, shown);
  // The FC boot code, written before the failure, was written back.
  EXPECT_EQ(access((sb.stateDir() + "/blobs/region.hx16.7").c_str(), F_OK), 0);

  const RunResult again = sb.plugin(Update(board, sb));
  EXPECT_EQ(again.out, UpdateDoc(true, "Success")) << again.err;
  const Regions written = FreshRegions(sb, board.instance);
  EXPECT_EQ(written.at(0xA2).substr(Payload(spec, 0xA2).size(), 4), "ZILT");
}

// The power lost at each write of the update of a built-in converged board
// in turn (every region written in place, one copy of each), the update
// killed there: the next command of the tool (the board's information, the
// same update, or another adapter's information) finds the whole old image
// or the whole new one, with no record left, and the update run (again)
// completes the new image.
TEST(BuiltInConvergedUpdateE2E, AnUpdateCutAtAnyWriteIsSettledByTheNextCommand) {
  for (size_t b = 0; b < 2; ++b) {
    const ConvergedBoard &board = kBoards[b], &other = kBoards[1 - b];
    SCOPED_TRACE(board.id);
    Sandbox ref(std::string("builtin_converged_cut_ref_") + board.section);
    ref.setEnv("HBACORE_NO_SLEEP=1");
    WriteImage(ref, ImageSpec(board));
    const Regions before = FreshRegions(ref, board.instance);
    ASSERT_EQ(ref.plugin(Update(board, ref)).out, UpdateDoc(true, "Success"));
    const Regions after = WithoutClock(FreshRegions(ref, board.instance));
    std::atomic<int> reached{-1}, next{0};
    auto work = [&] {
      for (int i; (i = next++) < 3 * 16;) {
        const int writes = i / 3, then = i % 3;
        if (reached >= 0 && writes > reached) continue;
        SCOPED_TRACE("power lost after " + std::to_string(writes) + " writes, then command " + std::to_string(then));
        Sandbox sb(std::string("builtin_converged_cut_") + board.section + "_" + std::to_string(i));
        sb.setEnv("HBACORE_NO_SLEEP=1");
        WriteImage(sb, ImageSpec(board));
        sb.writeFleet(BuiltInFleetWith(board, "fault.SDUpdateOptionRomEx2 = poweroff x1 after " +
                                                  std::to_string(writes) + "\n"));
        const RunResult r = sb.plugin(Update(board, sb));
        if (r.status != 137) {
          EXPECT_EQ(r.out, UpdateDoc(true, "Success")) << r.err;
          int was = -1;
          if (then == 0) reached.compare_exchange_strong(was, writes);
          continue;
        }
        const std::vector<std::string> command = then == 0 ? Info(board) : then == 1 ? Update(board, sb) : Info(other);
        const RunResult settled = sb.plugin(command);
        EXPECT_EQ(settled.status, 0) << settled.out << settled.err;
        if (then != 1) {
          const Regions now = FreshRegions(sb, board.instance);
          std::string diff;
          for (const auto &region : before)
            if (!now.count(region.first) || now.at(region.first) != region.second) diff += Hex(region.first) + " ";
          EXPECT_TRUE(now == before || WithoutClock(now) == after)
              << "the adapter holds part of the new image: " << diff;
          const std::string id = board.id, serial = id.substr(id.rfind('_') + 1);
          struct stat st;
          EXPECT_NE(lstat((sb.workDir() + "/opt-tmp/inplace-" + serial + ".pending").c_str(), &st), 0)
              << "the record is still there";
          EXPECT_EQ(sb.plugin(Update(board, sb)).out, UpdateDoc(true, "Success"));
        } else {
          EXPECT_EQ(settled.out, UpdateDoc(true, "Success")) << settled.err;
        }
        EXPECT_TRUE(WithoutClock(FreshRegions(sb, board.instance)) == after) << "the update left another image";
      }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < 4; ++t) pool.emplace_back(work);
    for (std::thread &t : pool) t.join();
    EXPECT_GT(reached.load(), 0) << "the update was never got through";
  }
}

}  // namespace

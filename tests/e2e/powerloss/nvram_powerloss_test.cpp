// The power lost while a port's HBA parameters, or its NVMe boot
// configuration, are committed to its NVRAM, on the family that keeps two
// NVRAM copies: the port is found and read again, its current image is the
// one before or after the commit, and the commit run again ends as one
// never interrupted.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/powerloss/power_walk.h"

namespace {

using powerwalk::Sandbox;
using powerwalk::Store;
using powerwalk::UpdateKind;

const char kPort[] = "FC_21:00:00:1d:7a:01:00:00";

const std::string *Blob(const Store &s, const std::string &name) {
  auto it = s.find(name);
  return it == s.end() ? nullptr : &it->second;
}

// The image of the NVRAM copy the auxiliary image status makes current.
std::string CurrentImage(const Store &s) {
  const std::string *two = Blob(s, "nvram1.A.0.2"), *one = Blob(s, "nvram1.A.0");
  if (powerwalk::AuxCopy(s, "A", 1) == 2 && two) return *two;
  return one ? *one : "";
}

TEST(PowerLossE2E, HbaParameterCommit) {
  UpdateKind kind;
  kind.name = "powerloss_nvram";
  kind.setUp = [](Sandbox &sb, const std::string &keys) {
    sb.writeFleet("[adapter A]\ndevice = 0x2281\nsubsystem = 0x0464\n" + keys + "[port A/0]\n");
  };
  kind.stage = {{"-t", "port", "-s", "hbaparams", "setFile", kPort, "--login-retry-count", "20", "-w", "9"}};
  kind.update = {"-t", "port", "-s", "hbaparams", "setcli", kPort};
  kind.views = {{"-t", "adapter", "list"}, {"-t", "port", "-s", "hbaparams", "getcli", kPort}};
  kind.currentNvram = CurrentImage;
  // The NVRAM copy not in use, then the auxiliary headers that make it
  // current.
  powerwalk::Walk(kind, {{"SDUpdateNVRam", false}, {"@0x125", true}, {"@0x126", true}});
}

// The power lost while an NVMe boot configuration is committed on the same
// family: the boot settings go to the NVRAM copy not in use, made current,
// then the boot entries to the copy of their region not in use, made current
// too. After each cut the next processes read the port, its current NVRAM
// image is the one before or after, sealed, and the views show wholly the
// state before or after (a cut between the two writes is settled by the
// next command: both, or neither); the staged configuration is kept, and run
// again it commits whole.
TEST(PowerLossE2E, NvmeBootConfigurationCommit) {
  const std::string fleet =
      "[adapter A]\ndevice = 0x2281\nsubsystem = 0x0464\noptionrom_flags = 0x000A\n"
      "flash_layout = 0x01:0x100000, 0x02:0x100000, 0x07:0x80000, 0x09:0x80000, 0x82:0x1000, 0x95:0x10000, "
      "0x96:0x10000, 0xDF:0x1000, 0x125:0x10000, 0x126:0x10000, 0x124:0x1000, 0x14E:0x4000, 0x179:0x4000\n"
      "@[port A/0]\nnvme_host_nqn = nqn.2014-08.com.zendar:host.a\n"
      "[target A/0/0]\ntype = nvme\nwwnn = 50:06:01:60:3b:20:19:00\nwwpn = 50:06:01:60:3b:20:19:0b\n"
      "nqn = nqn.2014-08.com.zendar:sub.1\ncontroller_id = 42\n[lun A/0/0/1]\n";
  auto setUp = [&](Sandbox &sb, const std::string &keys) {
    std::string text = fleet;
    text.replace(text.find('@'), 1, keys);
    sb.writeFleet(text);
    sb.setEnv("HBACORE_NO_SLEEP=1");
  };
  const powerwalk::Args stage = {"-t", "port", "-s", "bootconfigext", "setFile", kPort, "NVME", "-g", "true",
                                 "-n", "1", "-p", "50:06:01:60:3b:20:19:0b", "-o", "1", "-l", "true"};
  const powerwalk::Args update = {"-t", "port", "-s", "bootconfigext", "setcli", kPort};
  const std::vector<powerwalk::Args> views = {{"-t", "adapter", "list"},
                                              {"-t", "port", "-s", "bootconfigext", "getcli", kPort, "UEFI"},
                                              {"-t", "port", "-s", "bootconfigext", "getcli", kPort, "NVME"}};
  auto view = [&](const Sandbox &sb) {
    std::vector<std::string> docs;
    for (const powerwalk::Args &v : views) docs.push_back(sb.plugin(v).out);
    return docs;
  };
  Sandbox ref("powerloss_nvme_boot_ref");
  setUp(ref, "");
  const std::vector<std::string> before = view(ref);
  const std::string imageBefore = CurrentImage(powerwalk::ReadStore(ref));
  ASSERT_EQ(ref.plugin(stage).status, 0);
  const hbatest::RunResult done = ref.plugin(update);
  ASSERT_NE(done.out.find("Message: Success"), std::string::npos) << done.out;
  const std::vector<std::string> after = view(ref);
  const std::string imageAfter = CurrentImage(powerwalk::ReadStore(ref));
  ASSERT_NE(imageBefore, imageAfter);
  ASSERT_NE(before[2], after[2]);
  const struct {
    const char *at;  // a call, or @ and a region of the region writes
    int passes;      // writes of it that go through before the cut one
  } kCuts[] = {
      {"SDUpdateNVRam", 0}, {"@0x125", 0}, {"@0x126", 0},
      // The entries' copy, then the flip that makes it current.
      {"@0x179", 0},        {"@0x125", 1}, {"@0x126", 1},
  };
  powerwalk::ForEach(sizeof kCuts / sizeof kCuts[0], 3, [&](size_t i) {
    const auto &cut = kCuts[i];
    SCOPED_TRACE(std::string("power lost at ") + cut.at + " after " + std::to_string(cut.passes));
    Sandbox sb("powerloss_nvme_boot_cut" + std::to_string(i));
    const std::string later = cut.passes ? " after " + std::to_string(cut.passes) : "";
    std::string keys;
    if (cut.at[0] != '@')
      keys = std::string("fault.") + cut.at + " = poweroff x1" + later + "\n";
    else
      for (const char *call : {"SDUpdateOptionRomEx", "SDUpdateOptionRomEx2"})
        keys += std::string("fault.") + call + cut.at + " = poweroff x1" + later + "\n";
    setUp(sb, keys);
    ASSERT_EQ(sb.plugin(stage).status, 0);
    ASSERT_EQ(sb.plugin(update).status, 137) << "the cut was not reached";
    const std::string image = CurrentImage(powerwalk::ReadStore(sb));
    EXPECT_TRUE(image == imageBefore || image == imageAfter) << "the NVRAM holds neither image";
    const std::vector<std::string> now = view(sb);
    EXPECT_NE(now[1].find("Message: Success"), std::string::npos) << now[1];
    EXPECT_TRUE(now == before || now == after) << now[1] << now[2];
    // The staged configuration, kept, commits whole.
    EXPECT_EQ(sb.plugin(update).out, done.out);
    EXPECT_EQ(view(sb), after);
  });
}

}  // namespace

// Several hbaplugin processes of one host at once, started together inside
// one sandbox run: every value a staging edit answered with success is
// staged or committed afterwards, whatever edit or commit of the same port
// ran beside it; dual-bank updates of one adapter, offline and online, take
// turns, so each success raises the image status generation by one.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fixtures/flash_memo.h"
#include "tests/fixtures/image_status.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/support/sandbox.h"

namespace {

using hbatest::RunResult;
using hbatest::Sandbox;
using namespace hbatest::flash;
using Args = std::vector<std::string>;

std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool Succeeded(const RunResult &r) { return r.status == 0 && r.out.find("Message: Success\n") != std::string::npos; }

// Starts every command (hbaplugin arguments) at once in one run of the
// sandbox and waits for all: their exit statuses and outputs, in order.
std::vector<RunResult> AtOnce(const Sandbox &sb, const std::vector<Args> &commands) {
  std::vector<RunResult> results = sb.pluginsAtOnce(commands);
  EXPECT_EQ(results.size(), commands.size()) << "the run of the commands failed";
  return results;
}

std::string Port(int adapter, int port) {
  char id[32];
  snprintf(id, sizeof id, "FC_21:00:00:1d:7a:%02x:00:%02x", adapter + 1, port);
  return id;
}

// One option a staging process gives: its words, and the line the port's
// display then shows.
struct Staged {
  Args option;
  std::string shown;
};

// Each round starts with nothing staged: the staging processes of the round,
// one option each (every one a key of its own), and `commits` commits, all
// at once; then one more commit takes what is still staged. Every option
// whose process answered with success must be what the port shows.
void Rounds(const Sandbox &sb, const std::string &group, const std::string &port,
            const std::vector<std::vector<Staged>> &rounds, int commits) {
  for (size_t r = 0; r < rounds.size(); ++r) {
    SCOPED_TRACE(group + " round " + std::to_string(r) + " with " + std::to_string(commits) + " commits");
    std::vector<Args> commands;
    for (const Staged &s : rounds[r]) {
      Args a = {"-t", "port", "-s", group, "setFilecli", port};
      a.insert(a.end(), s.option.begin(), s.option.end());
      commands.push_back(a);
    }
    for (int c = 0; c < commits; ++c) commands.push_back({"-t", "port", "-s", group, "setcli", port});
    const std::vector<RunResult> results = AtOnce(sb, commands);
    if (results.size() != commands.size()) return;
    sb.plugin({"-t", "port", "-s", group, "setcli", port});
    const RunResult shown = sb.plugin({"-t", "port", "-s", group, "getcli", port});
    for (size_t i = 0; i < rounds[r].size(); ++i) {
      // Processes of one port wait for each other, they do not fail.
      if (!Succeeded(results[i])) {
        ADD_FAILURE() << rounds[r][i].option[0] << " failed: " << results[i].out;
        continue;
      }
      EXPECT_NE(shown.out.find(rounds[r][i].shown), std::string::npos)
          << rounds[r][i].option[0] << " answered success and is lost:\n" << shown.out;
    }
  }
}

std::vector<Staged> HbaParamsRound(int r) {
  struct Counter {
    const char *option, *label;
  } counters[] = {{"-u", "Login Retry Count"},   {"-w", "Port Down Retry Count"},
                  {"-o", "Link Down Timeout In Seconds"}, {"-y", "Luns Per Target"},
                  {"-r", "Loop Reset Delay In Seconds"},  {"-l", "Hard Loop Id"}};
  std::vector<Staged> round;
  int n = 0;
  for (const Counter &c : counters) {
    const std::string v = std::to_string(10 * (r + 1) + n++);
    round.push_back({{c.option, v}, std::string("\n") + c.label + ": " + v + "\n"});
  }
  return round;
}

// A 32 Gb board: the staging edits of one port, with commits of that port
// beside them, and alone.
TEST(ParallelE2E, HbaParamsStagedBesideCommitsAreKept) {
  Sandbox sb("parallel_hbaparams");
  sb.writeFleet("[adapter A]\ndevice = 0x2261\nsubsystem = 0x0432\n[port A/0]\n");
  const std::string port = Port(0, 0);
  for (int commits : {0, 2}) {
    std::vector<std::vector<Staged>> rounds;
    for (int r = 0; r < 2; ++r) rounds.push_back(HbaParamsRound(r + 2 * commits));
    Rounds(sb, "hbaparams", port, rounds, commits);
  }
  // Edits at once without a commit leave one file holding every edit, in
  // the order creation wrote the keys.
  const std::vector<Staged> round = HbaParamsRound(9);
  std::vector<Args> commands;
  for (const Staged &s : round) {
    Args a = {"-t", "port", "-s", "hbaparams", "setFile", port};
    a.insert(a.end(), s.option.begin(), s.option.end());
    commands.push_back(a);
  }
  AtOnce(sb, commands);
  const std::string file = ReadFile(sb.workDir() + "/opt-tmp/HBAParams_" + port);
  for (const char *line : {"\nLogin_Retry_Count=100\n", "\nPort_Down_Retry_Count=101\n", "\nLink_Down_Timeout=102\n",
                           "\nLuns_Per_Target=103\n", "\nLoop_Reset_Delay=104\n", "\nHard_Loop_ID=105\n"})
    EXPECT_NE(file.find(line), std::string::npos) << line << file;
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 22) << file;
}

std::vector<Staged> BootConfigRound(int r) {
  const bool on = r % 2 == 0;
  const std::string word = on ? "true" : "false";
  std::vector<Staged> round = {
      {{"-a", word}, std::string("Adapter BIOS: ") + word + "\n"},
      {{"-d", word}, std::string("Selectable Boot: ") + word + "\n"},
      {{"-f", word}, std::string("Fabric Assigned Boot LUN: ") + word + "\n"},
  };
  static const char *const kDrive[] = {"-j", "-k", "-l", "-m"};
  for (int n = 0; n < 4; ++n) {
    const std::string target = "50:06:01:60:3b:20:19:0" + std::to_string((r + n) % 8);
    round.push_back({{kDrive[n], target + "-3"},
                     "Drive " + std::to_string(n) + " WWPN: " + target + "\n      Drive " + std::to_string(n) +
                         " LUN: 3\n"});
  }
  return round;
}

// A board with both boot ROMs and eight targets: the boot settings of one
// port staged at once, with commits beside them and alone.
TEST(ParallelE2E, BootConfigStagedBesideCommitsAreKept) {
  Sandbox sb("parallel_bootconfig");
  std::string fleet = "[adapter S]\ndevice = 0x2261\nsubsystem = 0x0432\noptionrom_flags = 0x000A\n[port S/0]\n";
  for (int t = 0; t < 8; ++t)
    fleet += "[target S/0/" + std::to_string(t) + "]\nwwpn = 50:06:01:60:3b:20:19:0" + std::to_string(t) +
             "\n[lun S/0/" + std::to_string(t) + "/3]\n";
  sb.writeFleet(fleet);
  for (int commits : {0, 2}) {
    std::vector<std::vector<Staged>> rounds;
    for (int r = 0; r < 2; ++r) rounds.push_back(BootConfigRound(r + 2 * commits));
    Rounds(sb, "bootconfig", Port(0, 0), rounds, commits);
  }
}

// The first dual-bank family's board running its primary set, and
// `processes` updates of it at once, in rounds (online: with the library
// version of the online flow). Each update makes the other set active, with
// generations by the headers it read; updates that took turns leave the
// image status headers as the same number of updates one after another
// leave them on a second host seeded alike, and the active set holds the
// image's firmware.
void DualBankUpdatesTakeTurns(bool online, int processes) {
  IltSpec spec = ComponentFamilySpec(ComponentFamily::kVarek, 0x2261);
  spec.cardLists = {IltCardList{0, {{0x1D7A, 0x2261, 0x1D7A, 0x0432}}}};
  const Bytes image = BuildMultibootImage(spec);
  StatusHeaderSpec primary, secondary;
  primary.mask = 1;
  auto host = [&](Sandbox &sb) {
    sb.setEnv("HBACORE_NO_SLEEP=1");
    std::ofstream(sb.workDir() + "/mbi.bin", std::ios::binary)
        .write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
    sb.writeFleet(std::string("[adapter V]\ndevice = 0x2261\nmodel = HX32\nserial = SV\nsubsystem = 0x0432\n") +
                  (online ? "library_version = 6.04\nflash_update_capability = 2\n" : "") +
                  "flash_layout = 0x01:0x2000, 0x02:0x2000, 0x07:0x4000, 0x09:0x4000, 0x9E:0x1000, 0x9F:0x1000, "
                  "0xE1:0x1000, 0xE5:0x1000, 0xD3:0x1000, 0xF0:0x1000, 0xD1:0x1000, 0xF1:0x1000, 0xD2:0x1000, "
                  "0x95:0x1000, 0x96:0x1000, 0xDF:0x1000, 0x82:0x1000\n" +
                  RegionKey(0x95, BuildImageStatusHeader(primary)) +
                  RegionKey(0x96, BuildImageStatusHeader(secondary)) +
                  RegionKey(0xDF, BuildFlashMemoBlock(FlashMemoSpec())));
    sb.plugin({"-t", "adapter", "list"});
  };
  const std::string kind = online ? "online" : "offline";
  Sandbox sb("parallel_dualbank_" + kind), reference("parallel_dualbank_reference_" + kind);
  host(sb);
  host(reference);
  const Bytes &firmware = spec.regions.at(size_t(IltRegionIndex(spec, 0x01))).payload;
  std::string written(firmware.begin(), firmware.end());
  written.resize(0x2000, '\xFF');
  auto blob = [](const Sandbox &on, const char *code) {
    return ReadFile(on.stateDir() + "/blobs/region.V." + code);
  };
  auto headers = [&](const Sandbox &on) { return blob(on, "95").substr(0, 16) + blob(on, "96").substr(0, 16); };
  const Args update = {"-t", "adapter", "updatecli", "Adapter_HX32_SV", "mbi.bin", "MBI"};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(kind + " round " + std::to_string(round));
    const std::vector<RunResult> results = AtOnce(sb, std::vector<Args>(size_t(processes), update));
    int successes = 0;
    for (const RunResult &r : results) successes += Succeeded(r);
    EXPECT_EQ(successes, processes) << results[0].out;
    for (int n = 0; n < successes; ++n) EXPECT_TRUE(Succeeded(reference.plugin(update)));
    EXPECT_TRUE(headers(sb) == headers(reference)) << "the headers of the lost updates differ";
    const std::string p = blob(sb, "95"), s = blob(sb, "96");
    const bool secondaryActive = s.size() > 0 && (s[0] & 1) && !(p.size() > 0 && (p[0] & 1));
    EXPECT_TRUE(blob(sb, secondaryActive ? "2" : "1") == written) << (secondaryActive ? "secondary" : "primary");
  }
}

TEST(ParallelE2E, OfflineDualBankUpdatesOfOneAdapterTakeTurns) { DualBankUpdatesTakeTurns(false, 4); }

// Online, the second update waits for the first to end its flash session
// and starts from the headers it left.
TEST(ParallelE2E, OnlineDualBankUpdatesOfOneAdapterTakeTurns) { DualBankUpdatesTakeTurns(true, 2); }

}  // namespace

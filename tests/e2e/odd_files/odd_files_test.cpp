// A FIFO where the program or the simulated host reads or writes a file: a
// file the user names, a cache file, a blob, the state file, the fleet file.
// The command answers at once with its message for a file it cannot use,
// changes nothing, and the next command works.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/fixtures/sfp_firmware.h"
#include "tests/fixtures/sfp_pages.h"
#include "tests/support/sandbox.h"

namespace {

using hbatest::RunResult;
using hbatest::Sandbox;
using Args = std::vector<std::string>;

const char kStars[] = "****************************************************\n";
const char kProgram[] = "/opt/PelgFcEsxcliPlugin/bin/hbaplugin";
const char kCacheDir[] = "/opt/PelgFcEsxcliPlugin/tmp";

std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string Port(int adapter, int port) {
  char id[32];
  snprintf(id, sizeof id, "FC_21:00:00:1d:7a:%02x:00:%02x", adapter + 1, port);
  return id;
}

std::string Doc(const std::string &body) { return kStars + body + kStars; }

// Runs the program inside the sandbox after the shell commands `before`
// (they share the run: /tmp is the run's own); a program still running after
// a minute is killed (exit status 137).
RunResult Plugin(const Sandbox &sb, const std::string &before, const Args &args, const std::string &input = "") {
  std::string command = before + (before.empty() ? "" : " && ") + "exec /usr/bin/timeout -s KILL " +
                              std::to_string(hbatest::hangSeconds()) + " " + kProgram;
  for (const std::string &a : args) command += " '" + a + "'";
  return sb.run({"/bin/sh", "-c", command}, input);
}

// What the host and the program keep: the state file, the blobs and the
// cache files, by name with their contents. The stand-in's note of the last
// flash session opened and closed is left out (an update that refuses its
// file after opening its session moves it).
std::string WithoutSessionNote(const std::string &state) {
  std::string out;
  for (size_t at = 0; at < state.size();) {
    size_t end = state.find('\n', at);
    end = end == std::string::npos ? state.size() : end + 1;
    const std::string line = state.substr(at, end - at);
    if (line.compare(0, 23, "flash_update_session = ") != 0 && line.compare(0, 20, "flash_update_last = ") != 0)
      out += line;
    at = end;
  }
  return out;
}

std::map<std::string, std::string> Kept(const Sandbox &sb) {
  std::map<std::string, std::string> kept;
  for (const std::string &dir : {sb.stateDir(), sb.stateDir() + "/blobs", sb.workDir() + "/opt-tmp"}) {
    DIR *d = opendir(dir.c_str());
    if (!d) continue;
    while (struct dirent *e = readdir(d)) {
      const std::string path = dir + "/" + e->d_name;
      struct stat st;
      if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && std::string(e->d_name) != "lock")
        kept[path] = dir == sb.stateDir() ? WithoutSessionNote(ReadFile(path)) : ReadFile(path);
    }
    closedir(d);
  }
  return kept;
}

std::string WtdModule() {
  const auto page = fixtures::sfp16GFcWithDiagnostics()
                        .text(20, 16, "WTD")
                        .text(40, 16, "KXLV318-240-E-ZP")
                        .sfpChecksums()
                        .page();
  return fixtures::HexOf(page.data(), page.size());
}

TEST(OddFilesE2E, AFifoInPlaceOfAFileIsRefusedAtOnce) {
  Sandbox sb("odd_files_fifo");
  // A 16/32 Gb board, and a 64 Gb one with the module its firmware update
  // takes.
  sb.writeFleet("[adapter A]\ndevice = 0x2261\nsubsystem = 0x0432\n[port A/0]\n[port A/1]\n"
                "[adapter B]\ndevice = 0x2281\nsupported_speeds = 16,32,64\next_attributes = 0x2\n"
                "[port B/0]\nsfp = " + WtdModule() + "\n");
  const std::string port = Port(0, 0), adapter = "Adapter_HX1600_ZSIM000001";
  const std::string fifo = sb.workDir() + "/fifo", image = sb.workDir() + "/module.img";
  const std::string saved = sb.workDir() + "/saved.dat";
  const std::string cache = std::string(kCacheDir) + "/HBAParams_" + port;
  const std::string state = sb.stateDir() + "/state.conf", blob = sb.stateDir() + "/blobs/nvram1.A.0";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  WriteFile(image, fixtures::SfpFirmwareImage().bytes());
  // A committed value, and the port's parameters saved as a data file.
  Plugin(sb, "", {"-t", "port", "-s", "hbaparams", "setFilecli", port, "-u", "10"});
  ASSERT_NE(Plugin(sb, "", {"-t", "port", "-s", "hbaparams", "setcli", port}).out.find("Login Retry Count: 10\n"),
            std::string::npos);
  ASSERT_NE(Plugin(sb, "", {"-t", "port", "-s", "hbaparams", "savecli", port, saved}).out.find("Message: Success\n"),
            std::string::npos);

  const std::string nvramFileOpen = Doc("UpdateNVRAM:\nReboot Required: false\nMessage: Failed, File Open Error\n");
  auto flash = [](const std::string &message) {
    return Doc("FlashUpdate:\nReboot Required: false\nMessage: " + message + "\n");
  };
  const Args getParams = {"-t", "port", "-s", "hbaparams", "getcli", port};
  // What the port holds once the cache file rows have committed.
  const std::string committed = "Login Retry Count: 11\n";
  // The shell that puts a FIFO back as it was fails loudly when the command
  // replaced it.
  auto putBack = [](const std::string &path, const std::string &kept) {
    return "[ -p '" + path + "' ] || echo replaced; rm -f '" + path + "'" +
           (kept.empty() ? std::string() : "; mv '" + kept + "' '" + path + "'");
  };
  struct Case {
    std::string name;
    std::string setup;  // shell commands of the command's run
    Args args;
    std::string input;  // the prompt's lines
    std::string out, err;
    std::string restore;  // shell commands after it
    Args next;
    std::string nextShows;
  } cases[] = {
      {"updatenvram", "", {"-t", "port", "updatenvramcli", port, fifo}, "", nvramFileOpen,
       "updatenvramcli: Unable to open NVRAM file (" + fifo + ")!\n", "",
       {"-t", "port", "updatenvramcli", port, saved}, "Message: Success\n"},
      {"update MBI", "", {"-t", "adapter", "updatecli", adapter, fifo, "MBI"}, "", flash("Failed, File Open Error"),
       "", "", {"-t", "adapter", "listcli"}, "Adapters: " + adapter + "\n"},
      {"update BrdCfg", "", {"-t", "adapter", "updatecli", adapter, fifo, "BrdCfg"}, "", flash("Failed, File Open Error"),
       "updatecli: Cannot open default/template file!\n", "", {"-t", "adapter", "listcli"},
       "Adapters: " + adapter + "\n"},
      {"update FWPreload", "", {"-t", "adapter", "updatecli", adapter, fifo, "FWPreload"}, "",
       flash("Failed, File Open Error"), "updatecli: Unable to open file '" + fifo + "' for reading!\n", "",
       {"-t", "adapter", "listcli"}, "Adapters: " + adapter + "\n"},
      {"update PEPCfg", "", {"-t", "adapter", "updatecli", adapter, fifo, "PEPCfg"}, "", flash("Failed, File Open Error"),
       "updatecli: Unable to open file '" + fifo + "' for reading!\n", "", {"-t", "adapter", "listcli"},
       "Adapters: " + adapter + "\n"},
      // No flash session is left open: the next update loads.
      {"dmi update", "", {"-t", "port", "-s", "dmi", "updatecli", Port(1, 0), fifo, "WTD"}, "",
       Doc("SFPFirmwareUpdate:\nMessage: Failed, File Open Error\n"), "", "",
       {"-t", "port", "-s", "dmi", "updatecli", Port(1, 0), image, "WTD"}, "Message: Success\n"},
      {"log in the prompt", "", {}, "log " + fifo + "\nversion\nq\n",
       "$>Failed to create file " + fifo + "\n$>Pellago Zendar Vistamon FC ESXCLI Plugin v1.5.5\r\n$>", "", "",
       {"-t", "adapter", "listcli"}, "Adapters: " + adapter + "\n"},
      {"cache file of setFile", "mkfifo '" + cache + "'", {"-t", "port", "-s", "hbaparams", "setFilecli", port, "-u", "11"},
       "", Doc("HBAParametersInfo:\nMessage: Failed, File Open Error\nHBAParameters: "), "", putBack(cache, ""),
       {"-t", "port", "-s", "hbaparams", "setFilecli", port, "-u", "11"}, "Login Retry Count: 11\n"},
      {"cache file of set", "mv '" + cache + "' '" + cache + ".kept' && mkfifo '" + cache + "'",
       {"-t", "port", "-s", "hbaparams", "setcli", port}, "",
       Doc("HBAParametersInfo:\nReboot Required: false\nMessage: Failed, File Open Error\nHBAParameters: "), "",
       putBack(cache, cache + ".kept"), {"-t", "port", "-s", "hbaparams", "setcli", port}, "Login Retry Count: 11\n"},
      {"blob", "mv '" + blob + "' '" + blob + ".kept' && mkfifo '" + blob + "'", getParams, "",
       Doc("HBAParametersInfo:\nMessage: Failed, NVRAM read failed\nHBAParameters: "),
       "zarudevo: blob refused, left as it was: cannot read " + blob + ": not a regular file\n",
       putBack(blob, blob + ".kept"), getParams, committed},
      {"state file", "mv '" + state + "' '" + state + ".kept' && mkfifo '" + state + "'", {"-t", "adapter", "listcli"},
       "", Doc(""),
       "zarudevo: state refused, simulated host left as it was: cannot read " + state + ": not a regular file\n",
       putBack(state, state + ".kept"), getParams, committed},
      {"fleet file", "mkfifo /tmp/fleet && export ZARUDEVO_FLEET=/tmp/fleet", {"-t", "adapter", "listcli"}, "", Doc(""),
       "zarudevo: cannot read fleet file /tmp/fleet: not a regular file\n", "", getParams, committed},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = Kept(sb);
    const RunResult r = Plugin(sb, c.setup, c.args, c.input);
    EXPECT_EQ(r.status, 0) << "stopped after 30 s";
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    if (!c.restore.empty()) {
      EXPECT_EQ(sb.run({"/bin/sh", "-c", c.restore}).out, "");
    }
    EXPECT_EQ(Kept(sb), before) << "the refused command changed what the host or the program keeps";
    const RunResult next = Plugin(sb, "", c.next);
    EXPECT_NE(next.out.find(c.nextShows), std::string::npos) << next.out << next.err;
    EXPECT_EQ(next.err, "");
  }
}

}  // namespace

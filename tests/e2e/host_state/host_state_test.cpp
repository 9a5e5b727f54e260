// The simulated host's state as the whole program meets it when it cannot be
// used as it is: a state file that is a symbolic link, not a regular file or
// does not parse is refused and keeps the committed NVRAM; a read-only state
// directory is read, and a commit to it fails with the update-failure text.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;

const char kStars[] = "****************************************************\n";
const char kPort[] = "FC_21:00:00:1d:7a:01:00:00";
const char kFleet[] = "[adapter A]\n[port A/0]\n";

// The blobs of the state directory by name, with a digest of their contents.
std::map<std::string, size_t> Blobs(const Sandbox &sb) {
  std::map<std::string, size_t> out;
  const std::string dir = sb.stateDir() + "/blobs";
  DIR *d = opendir(dir.c_str());
  if (!d) return out;
  while (struct dirent *e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::ifstream f(dir + "/" + name, std::ios::binary);
    out[name] = std::hash<std::string>()(std::string(std::istreambuf_iterator<char>(f), {}));
  }
  closedir(d);
  return out;
}

// The loop reset delay line of a get, or the whole document when it has none.
std::string LoopResetDelay(const std::string &doc) {
  const std::string label = "Loop Reset Delay In Seconds: ";
  size_t at = doc.find(label);
  if (at == std::string::npos) return doc;
  return doc.substr(at, doc.find('\n', at) - at);
}

std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string Shell(const std::string &command) {
  return hbatest::runCommand({"/bin/sh", "-c", command}).err;
}

// A port whose committed NVRAM holds a loop reset delay of 20.
void Commit20(const Sandbox &sb) {
  sb.plugin({"-t", "port", "-s", "hbaparams", "setFilecli", kPort, "-r", "20"});
  ASSERT_NE(sb.plugin({"-t", "port", "-s", "hbaparams", "setcli", kPort}).out.find("Message: Success\n"),
            std::string::npos);
  ASSERT_EQ(LoopResetDelay(sb.plugin({"-t", "port", "-s", "hbaparams", "getcli", kPort}).out),
            "Loop Reset Delay In Seconds: 20");
}

TEST(HostStateE2E, UnreadableStateFileIsRefusedAndTheNvramKept) {
  struct Case {
    const char *what;
    const char *sandbox;
    const char *setup;    // shell commands in the state directory
    const char *restore;
    const char *reason;
  } cases[] = {
      {"a symbolic link", "host_state_link", "mv state.conf real.conf && ln -s real.conf state.conf",
       "rm state.conf && mv real.conf state.conf", "a symbolic link"},
      {"a directory", "host_state_dir", "mv state.conf real.conf && mkdir state.conf", "rmdir state.conf && mv real.conf state.conf",
       "not a regular file"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox sb(c.sandbox);
    sb.writeFleet(kFleet);
    Commit20(sb);
    const auto blobs = Blobs(sb);
    ASSERT_FALSE(blobs.empty());
    ASSERT_EQ(Shell("cd '" + sb.stateDir() + "' && " + c.setup), "");

    // The host offers no adapters while the state is refused; nothing of it
    // is touched.
    for (int run = 0; run < 2; ++run) {
      auto r = sb.plugin({"-t", "port", "-s", "hbaparams", "getcli", kPort});
      EXPECT_EQ(r.out, std::string(kStars) + "HBAParametersInfo:\nMessage: Failed, Invalid parameter\nHBAParameters: " +
                           kStars + "Usage: get\r\n");
      EXPECT_EQ(r.err, "zarudevo: state refused, simulated host left as it was: cannot read " + sb.stateDir() +
                           "/state.conf: " + c.reason + "\ngetcli: no port of this host has this identifier: \"" +
                           kPort + "\"\n");
    }
    EXPECT_EQ(Blobs(sb), blobs);

    // The state put right: the committed value is still there.
    ASSERT_EQ(Shell("cd '" + sb.stateDir() + "' && " + c.restore), "");
    EXPECT_EQ(LoopResetDelay(sb.plugin({"-t", "port", "-s", "hbaparams", "getcli", kPort}).out),
              "Loop Reset Delay In Seconds: 20");
  }
}

// A state file that does not parse (here another command's save written in
// its place, which that command rightly answers with success) is refused as
// an unreadable one is, never seeded again: once a good copy is put back,
// every committed change is still there.
TEST(HostStateE2E, StateFileThatDoesNotParseIsRefusedNotReseeded) {
  Sandbox sb("host_state_unparsed");
  // A board of the 8 Gb generation, whose parameters the save writes.
  sb.writeFleet("[adapter G]\ndevice = 0x2532\nsubsystem = 0x0412\n[port G/0]\n");
  Commit20(sb);
  const std::string state = sb.stateDir() + "/state.conf", copy = sb.workDir() + "/state.copy";
  ASSERT_EQ(Shell("cp '" + state + "' '" + copy + "'"), "");
  const auto blobs = Blobs(sb);
  ASSERT_FALSE(blobs.empty());

  auto save = sb.plugin({"-t", "port", "-s", "hbaparams", "savecli", kPort, state});
  ASSERT_NE(save.out.find("Message: Success\n"), std::string::npos) << save.out;
  const std::string saved = ReadFile(state);
  ASSERT_NE(saved.find("Execution throttle"), std::string::npos) << saved.substr(0, 200);

  const std::string refused = "zarudevo: state refused, simulated host left as it was: " + state + ":";
  for (int run = 0; run < 2; ++run) {
    auto r = sb.plugin({"-t", "port", "-s", "hbaparams", "getcli", kPort});
    EXPECT_EQ(r.out, std::string(kStars) + "HBAParametersInfo:\nMessage: Failed, Invalid parameter\nHBAParameters: " +
                         kStars + "Usage: get\r\n");
    // The state's line once, then the command's refusal of a port the host
    // now lacks.
    EXPECT_EQ(r.err.compare(0, refused.size(), refused), 0) << r.err;
    const std::string stateLine = r.err.substr(0, r.err.find('\n') + 1);
    auto names = [&](const char *verb) {
      return stateLine + verb + ": no port of this host has this identifier: \"" + kPort + "\"\n";
    };
    EXPECT_EQ(r.err, names("getcli"));
    EXPECT_EQ(sb.plugin({"-t", "port", "-s", "hbaparams", "setFilecli", kPort, "-r", "30"}).err, names("setFilecli"));
    EXPECT_EQ(sb.plugin({"-t", "port", "-s", "hbaparams", "setcli", kPort}).err, names("setcli"));
  }
  EXPECT_EQ(ReadFile(state), saved);
  EXPECT_EQ(Blobs(sb), blobs);

  // The good copy renamed into place: the committed value is there.
  ASSERT_EQ(Shell("cp '" + copy + "' '" + state + ".new' && mv '" + state + ".new' '" + state + "'"), "");
  auto get = sb.plugin({"-t", "port", "-s", "hbaparams", "getcli", kPort});
  EXPECT_EQ(LoopResetDelay(get.out), "Loop Reset Delay In Seconds: 20");
  EXPECT_EQ(get.err, "");
}

TEST(HostStateE2E, ReadOnlyStateDirectoryIsReadAndRefusesCommits) {
  Sandbox sb("host_state_read_only");
  sb.writeFleet(kFleet);
  Commit20(sb);
  const auto blobs = Blobs(sb);
  // Each run sees the state directory on a read-only mount.
  auto readOnly = [&](const std::vector<std::string> &words) {
    std::string command = "mount --bind -o ro '" + sb.stateDir() + "' '" + sb.stateDir() + "' && mount -o remount,bind,ro '" +
                          sb.stateDir() + "' && exec /opt/PelgFcEsxcliPlugin/bin/hbaplugin";
    for (const std::string &w : words) command += " '" + w + "'";
    return sb.run({"/bin/sh", "-c", command});
  };
  auto get = readOnly({"-t", "port", "-s", "hbaparams", "getcli", kPort});
  EXPECT_EQ(LoopResetDelay(get.out), "Loop Reset Delay In Seconds: 20");
  EXPECT_EQ(get.err, "");
  // A lock file of one counter, as earlier versions left it, cannot be grown
  // there: the committed blob is still read.
  ASSERT_EQ(Shell("truncate -s 8 '" + sb.stateDir() + "/lock'"), "");
  get = readOnly({"-t", "port", "-s", "hbaparams", "getcli", kPort});
  EXPECT_EQ(LoopResetDelay(get.out), "Loop Reset Delay In Seconds: 20");
  EXPECT_EQ(get.err, "");
  // Staging lives outside the state directory; the commit cannot be kept.
  EXPECT_EQ(LoopResetDelay(readOnly({"-t", "port", "-s", "hbaparams", "setFilecli", kPort, "-r", "21"}).out),
            "Loop Reset Delay In Seconds: 21");
  auto set = readOnly({"-t", "port", "-s", "hbaparams", "setcli", kPort});
  EXPECT_EQ(set.out, std::string(kStars) +
                         "HBAParametersInfo:\nReboot Required: false\nMessage: Failed, NVRAM update failed\n"
                         "HBAParameters: " +
                         kStars);
  EXPECT_EQ(set.err, "zarudevo: cannot write in " + sb.stateDir() + "/blobs: Read-only file system\n");
  // A setting kept in the state file itself.
  auto beacon = readOnly({"-t", "port", "-s", "beacon", "setcli", kPort, "on"});
  EXPECT_NE(beacon.out.find("Message: Failed, Beacon update failed\n"), std::string::npos) << beacon.out;
  EXPECT_EQ(beacon.err, "zarudevo: cannot write in " + sb.stateDir() + ": Read-only file system\n");
  EXPECT_EQ(Blobs(sb), blobs);
  EXPECT_EQ(LoopResetDelay(sb.plugin({"-t", "port", "-s", "hbaparams", "getcli", kPort}).out),
            "Loop Reset Delay In Seconds: 20");
}

}  // namespace

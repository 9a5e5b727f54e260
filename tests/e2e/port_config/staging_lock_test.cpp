// A staged change of one adapter frozen inside its NVRAM write, as a driver
// call that hangs would hold it: the changes of another adapter's staged
// settings go ahead at once, and the next change of the same adapter fails
// within the bound with its message, staging and changing nothing. Once the
// frozen change goes on, it ends with its own success.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;
using Words = std::vector<std::string>;

const char kBusy[] = "Failed, Another change of this adapter is in progress";
// Adapter A (two ports) and adapter B, both boards with a boot ROM of each
// kind and a target with LUN 3 on every port.
const char kA0[] = "FC_21:00:00:1d:7a:0a:00:00";
const char kA1[] = "FC_21:00:00:1d:7a:0a:00:01";
const char kB0[] = "FC_21:00:00:1d:7a:0b:00:00";

std::string Fleet() {
  std::string fleet;
  for (const char *a : {"A", "B"}) {
    fleet += std::string("[adapter ") + a + "]\ndevice = 0x2261\nsubsystem = 0x0432\noptionrom_flags = 0x000A\n" +
             "serial = ZSLOCK" + a + "1\n";
    for (int p = 0; p < (a[0] == 'A' ? 2 : 1); ++p) {
      const std::string id = std::string(a) + "/" + std::to_string(p);
      const std::string hex = std::string(a[0] == 'A' ? "0a" : "0b") + ":00:0" + std::to_string(p);
      fleet += "[port " + id + "]\nwwpn = 21:00:00:1d:7a:" + hex + "\nwwnn = 20:00:00:1d:7a:" + hex + "\n[target " +
               id + "/0]\nwwpn = 50:06:01:60:3b:20:19:0a\n[lun " + id + "/0/3]\n";
    }
  }
  return fleet;
}

Words Port(const char *space, const char *verb, const char *port, const Words &options = {}) {
  Words args = {"-t", "port", "-s", space, verb, port};
  args.insert(args.end(), options.begin(), options.end());
  return args;
}

std::string Quoted(const Words &args) {
  std::string line;
  for (const std::string &w : args) line += " '" + w + "'";
  return line;
}

// The value after "<label>: " in a text document ("" when absent).
std::string Field(const std::string &doc, const std::string &label) {
  const std::string at = label + ": ";
  const size_t from = doc.find(at);
  if (from == std::string::npos) return "";
  const size_t start = from + at.size();
  return doc.substr(start, doc.find('\n', start) - start);
}

std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Every file of the cache folder with its bytes: as a map, and as the
// script lists it (each name, a colon and a line feed, then the bytes).
std::string Listing(const std::map<std::string, std::string> &files) {
  std::string text;
  for (const auto &kv : files) text += kv.first + ":\n" + kv.second;
  return text;
}

std::map<std::string, std::string> CacheFolder(const Sandbox &sb) {
  std::map<std::string, std::string> files;
  const std::string dir = sb.workDir() + "/opt-tmp";
  if (DIR *d = opendir(dir.c_str())) {
    while (const dirent *e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") files[name] = ReadFile(dir + "/" + name);
    }
    closedir(d);
  }
  return files;
}

// One command of the script: its output, exit status and time taken.
struct Step {
  std::string out;
  int status = -1;
  long ms = -1;
};

// Runs the frozen change in the background (stopped at its NVRAM write),
// then each command in turn with a bound of one second, then lists the cache
// folder, then lets the frozen change go on. The first step is the frozen
// change's stop ("T" once it is stopped), the one before the last the
// listing, the last the frozen change's own output.
std::vector<Step> BesideAFrozenChange(const Sandbox &sb, const Words &frozen, const std::vector<Words> &commands) {
  std::string script =
      "P=/opt/PelgFcEsxcliPlugin/bin/hbaplugin\n"
      "LD_PRELOAD='" HBA_TEST_BIN_DIR "/libtest_e2e_freeze_nvram_write.so' \"$P\"" + Quoted(frozen) +
      " >/tmp/frozen.out 2>&1 &\n"
      "frozen=$!\n"
      "for i in $(seq 1 6000); do\n"
      "  s=$(sed 's/.*) //' /proc/$frozen/stat 2>/dev/null | cut -d' ' -f1); [ \"$s\" = T ] && break; sleep 0.01\n"
      "done\n"
      "printf '@@@ 0 0\\n%s\\n' \"$s\"\n"
      "export HBACORE_CHANGE_LOCK_SECONDS=1\n";
  for (const Words &c : commands)
    script += "t0=$(date +%s%N); out=$(timeout 30 \"$P\"" + Quoted(c) +
              " 2>&1); rc=$?; printf '@@@ %s %s\\n%s\\n' $rc $(( ($(date +%s%N) - t0) / 1000000 )) \"$out\"\n";
  script +=
      "printf '@@@ 0 0\\n'; for f in /opt/PelgFcEsxcliPlugin/tmp/*; do [ -e \"$f\" ] && printf '%s:\\n' "
      "\"${f##*/}\" && cat \"$f\"; done\n"
      "kill -CONT $frozen; wait $frozen; rc=$?\n"
      "printf '@@@ %s 0\\n' $rc; cat /tmp/frozen.out\n";
  const hbatest::RunResult run = sb.run({"/bin/bash", "-c", script});
  std::vector<Step> steps;
  for (size_t at = run.out.find("@@@ "); at != std::string::npos;) {
    const size_t line = run.out.find('\n', at);
    const size_t next = run.out.find("@@@ ", line);
    Step s;
    sscanf(run.out.substr(at + 4, line - at - 4).c_str(), "%d %ld", &s.status, &s.ms);
    s.out = run.out.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1);
    steps.push_back(s);
    at = next;
  }
  return steps;
}

TEST(PortStagingLock, AFrozenCommitHoldsItsOwnAdapterOnly) {
  struct Case {
    const char *space;
    Words stage;        // staged on A/0, then committed and frozen there
    const char *label;  // the field that shows it
    const char *before, *after;
  } cases[] = {
      {"hbaparams", {"-u", "20"}, "Login Retry Count", "8", "20"},
      {"bootconfig", {"-d", "true"}, "Selectable Boot", "false", "true"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.space);
    Sandbox sb(std::string("port_staging_lock_") + c.space);
    sb.writeFleet(Fleet());
    ASSERT_EQ(Field(sb.plugin(Port(c.space, "setFilecli", kA0, c.stage)).out, "Message"), "Success");
    const std::map<std::string, std::string> staged = CacheFolder(sb);
    ASSERT_EQ(staged.size(), 1u);
    const std::vector<Words> commands = {
        // Another adapter: both namespaces staged and committed at once.
        Port("hbaparams", "setFilecli", kB0, {"-u", "30"}),
        Port("bootconfig", "setFilecli", kB0, {"-d", "true"}),
        Port("hbaparams", "setcli", kB0),
        Port("bootconfig", "setcli", kB0),
        // The same adapter, its frozen port and its other one: refused.
        Port("hbaparams", "setFilecli", kA0, {"-u", "40"}),
        Port("bootconfig", "setFilecli", kA0, {"-d", "true"}),
        Port("hbaparams", "setFilecli", kA1, {"-u", "40"}),
        Port("bootconfig", "setFilecli", kA1, {"-d", "true"}),
        Port(c.space, "setcli", kA0),
        // Readers of the same adapter do not wait.
        Port(c.space, "getcli", kA0),
    };
    const std::vector<Step> steps = BesideAFrozenChange(sb, Port(c.space, "setcli", kA0), commands);
    ASSERT_EQ(steps.size(), commands.size() + 3);
    ASSERT_EQ(steps[0].out, "T\n") << "the change did not stop at its NVRAM write";
    for (size_t i = 0; i < 4; ++i) {
      const Step &s = steps[i + 1];
      EXPECT_EQ(Field(s.out, "Message"), "Success") << i << ": " << s.out;
      EXPECT_LT(s.ms, 1500) << i << ": another adapter's change waited";
    }
    EXPECT_EQ(Field(steps[3].out, "Login Retry Count"), "30") << steps[3].out;
    EXPECT_EQ(Field(steps[4].out, "Selectable Boot"), "true") << steps[4].out;
    for (size_t i = 4; i < 9; ++i) {
      const Step &s = steps[i + 1];
      EXPECT_EQ(Field(s.out, "Message"), kBusy) << i << ": " << s.out;
      EXPECT_GE(s.ms, 900) << i << ": refused before the bound";
      EXPECT_LT(s.ms, 2500) << i << ": the bound did not hold";
    }
    EXPECT_EQ(Field(steps[10].out, c.label), c.before) << steps[10].out;
    EXPECT_LT(steps[10].ms, 1500);
    // Nothing the refused changes asked is staged; another adapter's
    // commits left nothing either.
    EXPECT_EQ(steps[11].out, Listing(staged)) << "a refused change touched the cache folder";
    // The frozen change goes on to its end: committed, its file gone.
    EXPECT_EQ(steps.back().status, 0) << steps.back().out;  // the process ended by itself
    EXPECT_EQ(Field(steps.back().out, "Message"), "Success") << steps.back().out;
    EXPECT_EQ(Field(steps.back().out, c.label), c.after) << steps.back().out;
    EXPECT_TRUE(CacheFolder(sb).empty());
    EXPECT_EQ(Field(sb.plugin(Port(c.space, "getcli", kA0)).out, c.label), c.after);
    EXPECT_EQ(Field(sb.plugin(Port("hbaparams", "getcli", kA1)).out, "Login Retry Count"), "8");
    EXPECT_EQ(Field(sb.plugin(Port("hbaparams", "getcli", kB0)).out, "Login Retry Count"), "30");
    // And the same adapter's changes work again.
    EXPECT_EQ(Field(sb.plugin(Port("hbaparams", "setFilecli", kA1, {"-u", "40"})).out, "Message"), "Success");
    EXPECT_EQ(Field(sb.plugin(Port("hbaparams", "setcli", kA1)).out, "Login Retry Count"), "40");
  }
}

}  // namespace

// NVRAM commits of one adapter as whole program runs: several at once on one
// port and on the two ports of an adapter (each value answered with success
// shows afterwards), commits killed mid-way (the next ones work, nothing
// waits), commits over a failed read or a write that lies or is cut short
// (never a success, and never an image the adapter then uses, that was not
// read or not written whole), over a status header that is not written or a
// reload that fails, and on a board whose driver answers the active regions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

using hbatest::RunResult;
using hbatest::Sandbox;
using Args = std::vector<std::string>;

std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The value of a "Label: value" line of a document.
std::string Field(const std::string &doc, const std::string &label) {
  const size_t at = doc.find(label + ": ");
  if (at == std::string::npos) return "<none>";
  const size_t from = at + label.size() + 2;
  return doc.substr(from, doc.find('\n', from) - from);
}

bool Succeeded(const RunResult &r) { return r.status == 0 && Field(r.out, "Message") == "Success"; }

// Starts every command (hbaplugin arguments) at once in one run of the
// sandbox and waits for all: their exit statuses and outputs, in order.
std::vector<RunResult> AtOnce(const Sandbox &sb, const std::vector<Args> &commands) {
  std::vector<RunResult> results = sb.pluginsAtOnce(commands);
  EXPECT_EQ(results.size(), commands.size()) << "the run of the commands failed";
  return results;
}

std::string Port(int port) {
  char id[32];
  snprintf(id, sizeof id, "FC_21:00:00:1d:7a:01:00:%02x", port);
  return id;
}

// The adapter's port name bytes as the NVRAM holds them.
std::string Wwpn(int port) { return std::string("\x21\x00\x00\x1d\x7a\x01\x00", 7) + static_cast<char>(port); }

// The port name bytes of an NVRAM image.
std::string NameIn(const std::string &image) { return image.size() < 28 ? "<no image>" : image.substr(20, 8); }

// Two boards of two ports with a boot ROM: one that keeps each port's NVRAM
// in one copy, and one of the family that keeps two copies and one status
// for both ports saying which is current.
struct Family {
  const char *name;
  const char *adapter;
  bool twoCopies;
};
const Family kFamilies[] = {
    {"one_copy", "[adapter A]\ndevice = 0x2261\nsubsystem = 0x0432\noptionrom_flags = 0x000A\n", false},
    {"two_copies", "[adapter A]\ndevice = 0x2281\nsubsystem = 0x0464\noptionrom_flags = 0x000A\n", true},
};

std::string FleetOf(const Family &f, const std::string &port0Keys = "", const std::string &adapterKeys = "") {
  return std::string(f.adapter) + adapterKeys + "[port A/0]\n" + port0Keys + "[port A/1]\n";
}

// A driver that answers the active regions itself: the copy it calls
// current changes only when the firmware reloads.
const char kDriverRegions[] = "active_regions = 01 01 01 01 01 01\n";

// The port's NVRAM image the adapter uses now: on two copies the copy the
// auxiliary image status names (its active header goes to region 0x125; bit
// 1 of its bitmap is the NVRAM's), else the one copy; "" before anything
// wrote it.
std::string CurrentNvram(const Sandbox &sb, const Family &f, int port) {
  const std::string blobs = sb.stateDir() + "/blobs/";
  const std::string one = ReadFile(blobs + "nvram1.A." + std::to_string(port));
  if (!f.twoCopies) return one;
  const std::string aux = ReadFile(blobs + "region.A.125");
  const bool second = aux.size() > 5 && (aux[0] & 1) && (aux[5] & 0x02);
  return second ? ReadFile(blobs + "nvram1.A." + std::to_string(port) + ".2") : one;
}

// What a failed command must leave as it was: the image each port uses and
// the auxiliary image status.
std::string AdapterNvramState(const Sandbox &sb, const Family &f) {
  const std::string blobs = sb.stateDir() + "/blobs/";
  return "port 0: " + CurrentNvram(sb, f, 0) + "\nport 1: " + CurrentNvram(sb, f, 1) +
         "\nstatus: " + ReadFile(blobs + "region.A.125") + ReadFile(blobs + "region.A.126");
}

// Adds fault scripts to a section of the running host ("[port A/0]\n"),
// keeping what its adapters hold.
void AddFaults(const Sandbox &sb, const std::string &section, const std::string &keys) {
  const std::string path = sb.stateDir() + "/state.conf";
  std::string state = ReadFile(path);
  const size_t at = state.find(section);
  ASSERT_NE(at, std::string::npos) << state;
  state.insert(at + section.size(), keys);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << state;
}
void AddPort0Faults(const Sandbox &sb, const std::string &keys) { AddFaults(sb, "[port A/0]\n", keys); }

Args Port(const char *group, const char *verb, int port, const Args &more = {}) {
  Args a = {"-t", "port", "-s", group, verb, Port(port)};
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

// In rounds: on both ports, an HBA parameter and a boot setting staged
// before, then their commits and a D-Port change, six processes at once.
// Each commit answered with success shows afterwards, on its port only; on
// two copies also where the driver answers the active regions (each value
// read after its reload).
TEST(NvramCommitE2E, CommitsAtOnceKeepEveryAcknowledgedValue) {
  const struct {
    const Family &f;
    const char *name;
    const char *adapterKeys;
  } fleets[] = {{kFamilies[0], "one_copy", ""}, {kFamilies[1], "two_copies", ""},
                {kFamilies[1], "two_copies_driver_regions", kDriverRegions}};
  for (const auto &fleet : fleets) {
    const Family &f = fleet.f;
    SCOPED_TRACE(fleet.name);
    Sandbox sb(std::string("nvram_commit_parallel_") + fleet.name);
    sb.writeFleet(FleetOf(f, "", fleet.adapterKeys));
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      std::vector<Args> commits;
      std::string retries[2], selectable[2], dport[2];
      for (int p = 0; p < 2; ++p) {
        retries[p] = std::to_string(20 + 10 * round + p);
        selectable[p] = (round + p) % 2 ? "true" : "false";
        dport[p] = (round + p) % 2 ? "false" : "true";
        ASSERT_TRUE(Succeeded(sb.plugin(Port("hbaparams", "setFilecli", p, {"-u", retries[p]}))));
        ASSERT_TRUE(Succeeded(sb.plugin(Port("bootconfig", "setFilecli", p, {"-d", selectable[p]}))));
        commits.push_back(Port("hbaparams", "setcli", p));
        commits.push_back(Port("bootconfig", "setcli", p));
        commits.push_back(Port("dportdiag", "setcli", p, {dport[p]}));
      }
      const std::vector<RunResult> results = AtOnce(sb, commits);
      for (size_t i = 0; i < results.size(); ++i)
        EXPECT_TRUE(Succeeded(results[i])) << commits[i][3] << " of port " << i / 3 << ": " << results[i].out;
      for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE("port " + std::to_string(p));
        EXPECT_EQ(Field(sb.plugin(Port("hbaparams", "getcli", p)).out, "Login Retry Count"), retries[p]);
        EXPECT_EQ(Field(sb.plugin(Port("bootconfig", "getcli", p)).out, "Selectable Boot"), selectable[p]);
        EXPECT_EQ(Field(sb.plugin(Port("dportdiag", "getcli", p)).out, "Diagnostics Port Status"), dport[p]);
        EXPECT_EQ(NameIn(CurrentNvram(sb, f, p)), Wwpn(p));
      }
    }
  }
}

// A commit whose reload fails on a two-copy board whose driver answers the
// active regions itself (the copy it calls current, and reads, changes only
// when the firmware reloads): it is taken at the next reboot, its copy named
// current by the image status; the commit after it builds on it, and once
// its reload works both read back.
TEST(NvramCommitE2E, ACommitWhoseReloadFailsIsKeptByTheNext) {
  const Family &f = kFamilies[1];
  Sandbox sb("nvram_commit_driver_regions");
  sb.writeFleet(FleetOf(f, "fault.SDReloadNvramAndInitFw = 0x2000006F x1\n", kDriverRegions));
  ASSERT_TRUE(Succeeded(sb.plugin(Port("hbaparams", "setFilecli", 0, {"-u", "61"}))));
  const RunResult deferred = sb.plugin(Port("hbaparams", "setcli", 0));
  EXPECT_TRUE(Succeeded(deferred)) << deferred.out;
  EXPECT_EQ(Field(deferred.out, "Reboot Required"), "true") << deferred.out;
  // The login retry count is byte 11 of the image.
  const std::string named = CurrentNvram(sb, f, 0);
  ASSERT_GT(named.size(), 11u);
  EXPECT_EQ(static_cast<int>(static_cast<uint8_t>(named[11])), 61) << "the copy the image status names";
  ASSERT_TRUE(Succeeded(sb.plugin(Port("hbaparams", "setFilecli", 0, {"-w", "45"}))));
  const RunResult next = sb.plugin(Port("hbaparams", "setcli", 0));
  EXPECT_TRUE(Succeeded(next)) << next.out;
  EXPECT_EQ(Field(next.out, "Reboot Required"), "false") << next.out;
  // It built on the commit taken at the reboot, which shows with it.
  const std::string shown = sb.plugin(Port("hbaparams", "getcli", 0)).out;
  EXPECT_EQ(Field(shown, "Port Down Retry Count"), "45");
  EXPECT_EQ(Field(shown, "Login Retry Count"), "61");
  EXPECT_EQ(NameIn(CurrentNvram(sb, f, 0)), Wwpn(0));
}

// A commit whose process ends mid-way (the power lost while it writes the
// NVRAM copy not in use, or the status that makes it current): the lock it
// held is given back, so the commits after it, all at once, work at once,
// and every one shows.
TEST(NvramCommitE2E, AKilledCommitHoldsNothingUp) {
  const Family &f = kFamilies[1];
  const struct {
    const char *keys;
    const char *after;  // the option after the cut ("" either)
  } cuts[] = {
      {"fault.SDUpdateNVRam = poweroff x1\n", "false"},  // the copy written was never made current
      {"fault.SDUpdateOptionRomEx2@0x125 = poweroff x1\n", ""},
  };
  for (const auto &cut : cuts) {
    SCOPED_TRACE(cut.keys);
    Sandbox sb("nvram_commit_killed");
    sb.writeFleet(FleetOf(f, cut.keys));
    const std::string before = Field(sb.plugin(Port("dportdiag", "getcli", 0)).out, "Diagnostics Port Status");
    ASSERT_EQ(before, "false");
    EXPECT_EQ(sb.plugin(Port("dportdiag", "setcli", 0, {"true"})).status, 137);
    // The image before or after the killed change, whole.
    const RunResult read = sb.plugin(Port("hbaparams", "getcli", 0));
    EXPECT_EQ(Field(read.out, "Message"), "Success") << read.out;
    const std::string after = Field(sb.plugin(Port("dportdiag", "getcli", 0)).out, "Diagnostics Port Status");
    if (*cut.after) {
      EXPECT_EQ(after, cut.after);
    }
    for (int p = 0; p < 2; ++p)
      ASSERT_TRUE(Succeeded(sb.plugin(Port("hbaparams", "setFilecli", p, {"-w", std::to_string(40 + p)}))));
    const std::vector<Args> commits = {Port("hbaparams", "setcli", 0), Port("hbaparams", "setcli", 1),
                                       Port("dportdiag", "setcli", 0, {"true"}),
                                       Port("dportdiag", "setcli", 1, {"true"})};
    const std::vector<RunResult> results = AtOnce(sb, commits);
    for (size_t i = 0; i < results.size(); ++i) EXPECT_TRUE(Succeeded(results[i])) << i << ": " << results[i].out;
    for (int p = 0; p < 2; ++p) {
      EXPECT_EQ(Field(sb.plugin(Port("hbaparams", "getcli", p)).out, "Port Down Retry Count"), std::to_string(40 + p));
      EXPECT_EQ(Field(sb.plugin(Port("dportdiag", "getcli", p)).out, "Diagnostics Port Status"), "true");
      EXPECT_EQ(NameIn(CurrentNvram(sb, f, p)), Wwpn(p));
    }
  }
}

// Commits while another process changes the adapter (a program that holds
// its change lock): they wait for it, and when their bound passes (here at
// once) they fail with their message, the adapter as it was and the staged
// values kept; readers do not wait. Once the other change ends they work.
TEST(NvramCommitE2E, ACommitBesideAnotherChangeOfTheAdapterFailsClearly) {
  const Family &f = kFamilies[1];
  Sandbox sb("nvram_commit_busy");
  sb.writeFleet(std::string(f.adapter) + "serial = ZSBUSY01\n[port A/0]\n[port A/1]\n");
  ASSERT_TRUE(sb.useStageWithProgram("test_e2e_lock_holder"));
  ASSERT_TRUE(Succeeded(sb.plugin(Port("dportdiag", "setcli", 0, {"false"}))));
  ASSERT_TRUE(Succeeded(sb.plugin(Port("hbaparams", "setFilecli", 1, {"-u", "44"}))));
  const std::string before = AdapterNvramState(sb, f);
  const std::vector<Args> beside = {Port("dportdiag", "setcli", 0, {"true"}), Port("hbaparams", "setcli", 1),
                                    Port("hbaparams", "getcli", 1)};
  std::string script =
      "P=/opt/PelgFcEsxcliPlugin/bin/hbaplugin\n"
      "coproc HOLD { /opt/PelgFcEsxcliPlugin/bin/test_e2e_lock_holder zsbusy01; }\n"
      "read -r said <&\"${HOLD[0]}\"; echo \"### $said\"\n";
  for (const Args &a : beside) {
    script += "echo '### '; HBACORE_CHANGE_LOCK_SECONDS=0 \"$P\"";
    for (const std::string &w : a) script += " '" + w + "'";
    script += "\n";
  }
  script += "eval \"exec ${HOLD[1]}>&-\"; wait\n";
  const RunResult run = sb.run({"/bin/bash", "-c", script});
  std::vector<std::string> parts;
  for (size_t at = run.out.find("### "); at != std::string::npos;) {
    const size_t next = run.out.find("### ", at + 4);
    parts.push_back(run.out.substr(at + 4, next == std::string::npos ? std::string::npos : next - at - 4));
    at = next;
  }
  ASSERT_EQ(parts.size(), 4u) << run.out << run.err;
  EXPECT_EQ(parts[0], "held\n") << "the holder (its serial in another letter case names the same adapter)";
  EXPECT_EQ(Field(parts[1], "Message"), "Failed, Another change of this adapter is in progress") << parts[1];
  EXPECT_EQ(Field(parts[2], "Message"), "Failed, Another change of this adapter is in progress") << parts[2];
  EXPECT_EQ(Field(parts[3], "Message"), "Success") << parts[3];
  EXPECT_EQ(Field(parts[3], "Login Retry Count"), "8");
  EXPECT_TRUE(AdapterNvramState(sb, f) == before) << "what the adapter uses changed";
  // The other change over: the same commits work, the staged value with them.
  EXPECT_TRUE(Succeeded(sb.plugin(beside[0])));
  EXPECT_TRUE(Succeeded(sb.plugin(beside[1])));
  EXPECT_EQ(Field(sb.plugin(Port("dportdiag", "getcli", 0)).out, "Diagnostics Port Status"), "true");
  EXPECT_EQ(Field(sb.plugin(beside[2]).out, "Login Retry Count"), "44");
}

// The installation's NVRAM template with another execution throttle, for
// the board's subsystem id.
std::string DataFile(const std::string &subsystem) {
  std::string text = ReadFile(std::string(HBA_SOURCE_DIR) + "/data/default_nvram71.dat");
  const std::pair<std::string, std::string> edits[] = {
      {"Execution throttle [", "Execution throttle [0-65535] = 100"},
      {"Board subsystem device ID [", "Board subsystem device ID [0-65535] = " + subsystem},
  };
  for (const auto &e : edits) {
    const size_t at = text.find(e.first);
    if (at == std::string::npos) return "";
    text.replace(at, text.find('\n', at) - at, e.second);
  }
  return text;
}

// The changes of port 0 that commit its NVRAM: by a file, by its D-Port
// option, by its HBA parameters and by its boot settings.
struct Change {
  const char *what;
  Args stage;  // staged before, when the change commits staged values
  Args command;
  std::string label, value;  // what the change shows when made
  const char *failed;        // its message when the commit fails
  const char *readFailed;    // a staged commit's message when the port's values cannot be read
};
const Change kChanges[] = {
    {"updatenvram", {}, {"-t", "port", "updatenvramcli", Port(0), "@file"}, "Execution Throttle", "100",
     "Failed, NVRAM update failed", nullptr},
    {"dport", {}, Port("dportdiag", "setcli", 0, {"true"}), "Diagnostics Port Status", "true",
     "Failed, DPortDiag update failed", nullptr},
    {"hbaparams", Port("hbaparams", "setFilecli", 0, {"-u", "33"}), Port("hbaparams", "setcli", 0),
     "Login Retry Count", "33", "Failed, NVRAM update failed", "Failed, NVRAM read failed"},
    {"bootconfig", Port("bootconfig", "setFilecli", 0, {"-d", "true"}), Port("bootconfig", "setcli", 0),
     "Selectable Boot", "true", "Failed, Boot Config update failed", "Failed, Boot Config read failed"},
};

// The value a change shows, read afresh.
std::string Shown(const Sandbox &sb, const Change &ch) {
  const Args view = ch.label == "Diagnostics Port Status" ? Port("dportdiag", "getcli", 0)
                    : ch.label == "Selectable Boot"         ? Port("bootconfig", "getcli", 0)
                                                            : Port("hbaparams", "getcli", 0);
  return Field(sb.plugin(view).out, ch.label);
}

// The change's command, its file written into the sandbox.
Args CommandOf(const Sandbox &sb, const Family &f, const Change &ch) {
  const std::string file = sb.workDir() + "/update.dat";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << DataFile(f.twoCopies ? "1124" : "1074");
  Args command = ch.command;
  for (std::string &w : command)
    if (w == "@file") w = file;
  return command;
}

// One failed read of the NVRAM when the ports are found, a read that always
// fails, a write answered done that stored nothing, one cut short though
// answered done, a reload that fails, and on two copies a second status
// header not written or not stored: each before a change of port 0 by a
// file, by its D-Port option, by its HBA parameters and by its boot
// settings. A read that works again under the change's lock gives a success
// with the port's own names, as does a failed reload (a reboot then
// required) and a first status header that cannot be put back; otherwise
// the command fails with its message and what the adapter uses is as it
// was; the next command works. Each time a fresh read shows what the answer
// said.
TEST(NvramCommitE2E, FailedReadsAndWritesNeverBecomeASuccess) {
  struct Case {
    const char *what;
    const char *keys;  // of port 0
    bool succeeds;     // the change is made (the read works again)
    bool next;         // the next run of the command works
    bool reboot = false;          // a success that takes effect at the next reboot
    bool twoCopiesOnly = false;   // a fault of the image status the two copies have
  };
  const Case kCases[] = {
      {"first read at discovery fails", "fault.SDGetNVRam = 0x20000074 x1\n", true, true},
      {"both reads at discovery fail", "fault.SDGetNVRam = 0x20000074 x2\n", true, true},
      {"the NVRAM cannot be read", "fault.SDGetNVRam = 0x20000074\n", false, false},
      {"a lying write", "fault.SDUpdateNVRam = 0 x1\n", false, true},
      {"a torn write", "fault.SDUpdateNVRam = torn x1\n", false, true},
      // The NVRAM reload after the commit fails: the image is stored, and
      // taken at the next reboot.
      {"the reload fails", "fault.SDReloadNvramAndInitFw = 0x2000006F x1\n", true, true, true},
      // The status header that makes the copy written current (0x125) is
      // written, the second one (0x126) is not: the first is put back.
      {"the second status header's write fails", "fault.SDUpdateOptionRomEx2@0x126 = 0x20000074 x1\n", false, true,
       false, true},
      {"the second status header is not stored", "fault.SDUpdateOptionRomEx2@0x126 = 0 x1\n", false, true, false,
       true},
      // ... and when the first cannot be put back either, the copy written
      // is the one its header makes current: a success.
      {"the second status header fails, the first cannot be put back",
       "fault.SDUpdateOptionRomEx2@0x126 = 0x20000074 x1\nfault.SDUpdateOptionRomEx2@0x125 = 0x20000074 x1 after 1\n",
       true, true, false, true},
  };
  for (const Family &f : kFamilies) {
    for (const Case &c : kCases) {
      if (c.twoCopiesOnly && !f.twoCopies) continue;
      for (const Change &ch : kChanges) {
        SCOPED_TRACE(std::string(f.name) + ", " + c.what + ", " + ch.what);
        Sandbox sb(std::string("nvram_commit_faults_") + f.name);
        sb.writeFleet(FleetOf(f));
        const std::string file = sb.workDir() + "/update.dat";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << DataFile(f.twoCopies ? "1124" : "1074");
        Args command = ch.command;
        for (std::string &w : command)
          if (w == "@file") w = file;
        auto show = [&] {
          const Args view = ch.label == "Diagnostics Port Status" ? Port("dportdiag", "getcli", 0)
                            : ch.label == "Selectable Boot"         ? Port("bootconfig", "getcli", 0)
                                                                    : Port("hbaparams", "getcli", 0);
          return Field(sb.plugin(view).out, ch.label);
        };
        // A commit before, so that the adapter holds NVRAM images written.
        ASSERT_TRUE(Succeeded(sb.plugin(Port("dportdiag", "setcli", 0, {"false"}))));
        const std::string shownBefore = show();
        if (!ch.stage.empty()) {
          ASSERT_TRUE(Succeeded(sb.plugin(ch.stage)));
        }
        AddPort0Faults(sb, c.keys);
        const std::string before = AdapterNvramState(sb, f);
        const RunResult r = sb.plugin(command);
        if (c.succeeds) {
          EXPECT_EQ(Field(r.out, "Message"), "Success") << r.out;
          EXPECT_EQ(Field(r.out, "Reboot Required"), c.reboot ? "true" : "false") << r.out;
          // The settings shown are those the adapter holds, also before
          // the reboot that takes them in.
          EXPECT_EQ(show(), ch.value);
          if (c.reboot && ch.label == "Selectable Boot") {
            // The image stored holds the change (selectable boot: byte 7
            // bit 1).
            const std::string stored = CurrentNvram(sb, f, 0);
            EXPECT_TRUE(stored.size() > 7 && (stored[7] & 0x02)) << "the change stored";
          }
          EXPECT_EQ(NameIn(CurrentNvram(sb, f, 0)), Wwpn(0)) << "the port's own name";
          continue;
        }
        // (The staged commit reads the port's values first and says so.)
        const bool readFirst = !c.next && !ch.stage.empty();
        EXPECT_EQ(Field(r.out, "Message"), readFirst ? ch.readFailed : ch.failed) << r.out;
        EXPECT_TRUE(AdapterNvramState(sb, f) == before) << "what the adapter uses changed";
        if (!c.next) continue;
        EXPECT_EQ(show(), shownBefore) << "the value before the failed change";
        EXPECT_EQ(Field(sb.plugin(command).out, "Message"), "Success");
        EXPECT_EQ(show(), ch.value);
        EXPECT_EQ(NameIn(CurrentNvram(sb, f, 0)), Wwpn(0)) << "the port's own name";
      }
    }
  }
}

// Two copies: one failed read of the status header that names the copy in
// use, at each read a commit makes (the header's read-back after the flip
// among them), before each change of port 0. A success shows the change and
// the adapter, after a reset, uses the copy written with the port's own
// names; a failure leaves what it uses as it was and the value shown before.
TEST(NvramCommitE2E, AFailedStatusHeaderReadIsAnsweredAsTheHeadersSay) {
  const Family &f = kFamilies[1];
  // ... and the restore of the defaults, after a login retry count of 33
  // was committed.
  std::vector<Change> changes(std::begin(kChanges), std::end(kChanges));
  changes.push_back({"restoreDefaults", {}, Port("hbaparams", "restoreDefaultscli", 0), "Login Retry Count", "8",
                     "Failed, NVRAM update failed", nullptr});
  for (const Change &ch : changes) {
    for (int passes = 0; passes < 8; ++passes) {
      SCOPED_TRACE(std::string(ch.what) + ", the header read after " + std::to_string(passes) + " fails");
      Sandbox sb("nvram_commit_header_read");
      sb.writeFleet(FleetOf(f));
      const Args command = CommandOf(sb, f, ch);
      ASSERT_TRUE(Succeeded(sb.plugin(Port("dportdiag", "setcli", 0, {"false"}))));
      if (ch.stage.empty() && ch.value == "8") {
        ASSERT_TRUE(Succeeded(sb.plugin(Port("hbaparams", "setFilecli", 0, {"-u", "33"}))));
        ASSERT_TRUE(Succeeded(sb.plugin(Port("hbaparams", "setcli", 0))));
      }
      const std::string shownBefore = Shown(sb, ch);
      if (!ch.stage.empty()) {
        ASSERT_TRUE(Succeeded(sb.plugin(ch.stage)));
      }
      AddPort0Faults(sb, "fault.SDGetOptionRomEx@0x125 = 0x20000074 x1 after " + std::to_string(passes) + "\n");
      const std::string before = AdapterNvramState(sb, f);
      const RunResult r = sb.plugin(command);
      if (Succeeded(r)) {
        EXPECT_EQ(Shown(sb, ch), ch.value);
        EXPECT_FALSE(AdapterNvramState(sb, f) == before) << "a success with the adapter as it was";
        EXPECT_EQ(NameIn(CurrentNvram(sb, f, 0)), Wwpn(0)) << "the port's own name";
        continue;
      }
      EXPECT_EQ(Field(r.out, "Message").rfind("Failed, ", 0), 0u) << r.out;
      EXPECT_TRUE(AdapterNvramState(sb, f) == before) << "a failure with the change in effect: " << r.out;
      EXPECT_EQ(Shown(sb, ch), shownBefore);
    }
  }
}

// One copy: a write that does not arrive whole and whose image before cannot
// be written back either (the write-back fails, or is cut short too): the
// failure says that the port's NVRAM could not be restored, a fresh read of
// the HBA parameters finds the broken image, and restoreDefaults mends it.
TEST(NvramCommitE2E, AnImageThatCannotBePutBackIsSaid) {
  const Family &f = kFamilies[0];
  const struct {
    const char *what;
    const char *port, *adapter;  // faults of port 0 (the first write) and of the adapter (the write-back)
  } kCases[] = {
      {"the write-back fails", "fault.SDUpdateNVRam = torn x1\n", "fault.SDUpdateNVRam = 0x20000074 x1\n"},
      {"the write-back is answered done but not stored", "fault.SDUpdateNVRam = torn x1\n",
       "fault.SDUpdateNVRam = 0 x1\n"},
  };
  for (const auto &c : kCases) {
    for (const Change &ch : kChanges) {
      SCOPED_TRACE(std::string(c.what) + ", " + ch.what);
      Sandbox sb("nvram_commit_not_restored");
      sb.writeFleet(FleetOf(f));
      const Args command = CommandOf(sb, f, ch);
      ASSERT_TRUE(Succeeded(sb.plugin(Port("dportdiag", "setcli", 0, {"false"}))));
      if (!ch.stage.empty()) {
        ASSERT_TRUE(Succeeded(sb.plugin(ch.stage)));
      }
      AddPort0Faults(sb, c.port);
      AddFaults(sb, "[adapter A]\n", c.adapter);
      const RunResult r = sb.plugin(command);
      EXPECT_EQ(Field(r.out, "Message"),
                "Failed, The port's NVRAM could not be restored; restoreDefaults writes it again")
          << r.out;
      EXPECT_EQ(Field(sb.plugin(Port("hbaparams", "getcli", 0)).out, "Message"), "Failed, NVRAM read failed");
      const RunResult mend = sb.plugin(Port("hbaparams", "restoreDefaultscli", 0));
      EXPECT_TRUE(Succeeded(mend)) << mend.out;
      const RunResult read = sb.plugin(Port("hbaparams", "getcli", 0));
      EXPECT_EQ(Field(read.out, "Message"), "Success") << read.out;
      EXPECT_EQ(NameIn(CurrentNvram(sb, f, 0)), Wwpn(0)) << "the port's own name";
    }
  }
}

}  // namespace

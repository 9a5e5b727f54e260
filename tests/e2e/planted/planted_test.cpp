// What another local user can put first where root's commands kept their
// locks and keep their logs and library output: semaphore sets under the
// keys that named the library's lock, an adapter's change lock and the
// store's lock (made held), links and files at the lock folder, and
// whatever at the fixed names in /var/tmp. Root's commands go on as if
// nothing were there (what is in /var/tmp is moved aside, never removed),
// or, where they cannot use what only root can have put there, fail saying
// so and leave it as it was, never a run that prints nothing. Also
// a lock file that cannot be made, and wait bounds that are not a whole
// number of seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

using hbatest::RunResult;
using hbatest::Sandbox;
using Args = std::vector<std::string>;

const char kProgram[] = "/opt/PelgFcEsxcliPlugin/bin/hbaplugin";
const char kFleet[] =
    "[adapter A]\ndevice = 0x2261\nsubsystem = 0x0432\nserial = ZSPLANT1\n[port A/0]\n[port A/1]\n";
const char kPort0[] = "FC_21:00:00:1d:7a:01:00:00";
// Runs a shell command as an unprivileged user.
const char kAsNobody[] = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

const Args kList = {"-t", "adapter", "listcli"};
const Args kStage = {"-t", "port", "-s", "hbaparams", "setFilecli", kPort0, "-u", "20"};
Args DPort(const char *verb, const std::string &more = "") {
  Args a = {"-t", "port", "-s", "dportdiag", verb, kPort0};
  if (!more.empty()) a.push_back(more);
  return a;
}

// The value of a "Label: value" line of a document.
std::string Field(const std::string &doc, const std::string &label) {
  const size_t at = doc.find(label + ": ");
  if (at == std::string::npos) return "<none>";
  return doc.substr(at + label.size() + 2, doc.find('\n', at) - at - label.size() - 2);
}

// The shell words of a program run, killed when still running after a minute.
std::string Command(const Args &args) {
  std::string c = "timeout -s KILL " + std::to_string(hbatest::hangSeconds()) + " " + kProgram;
  for (const std::string &a : args) c += " '" + a + "'";
  return c;
}

// Runs the shell script; its parts are what follows each "### " it prints.
std::vector<std::string> Parts(const Sandbox &sb, const std::string &script, RunResult *whole = nullptr) {
  const RunResult run = sb.run({"/bin/bash", "-c", script});
  if (whole) *whole = run;
  std::vector<std::string> parts;
  for (size_t at = run.out.find("### "); at != std::string::npos;) {
    const size_t next = run.out.find("### ", at + 4);
    parts.push_back(run.out.substr(at + 4, next == std::string::npos ? std::string::npos : next - at - 4));
    at = next;
  }
  return parts;
}

// What the simulated host keeps: a checksum of each of its state files.
std::string HostState(const Sandbox &sb) {
  return hbatest::runCommand({"/bin/sh", "-c", "cd '" + sb.stateDir() +
                                                   "' && find . -type f ! -name lock | sort | xargs md5sum"})
      .out;
}

// The owners of the host's semaphore sets, one line each, sorted.
std::string SetOwners(const Sandbox &sb) {
  return sb.run({"/bin/sh", "-c", "awk 'NR > 1 { print $5, $7 }' /proc/sysvipc/sem | sort"}).out;
}

// CRC-32 of a text, as a System V key.
std::string CrcKey(const std::string &text) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : text) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return std::to_string(static_cast<int32_t>(c ^ 0xFFFFFFFFu));
}

// FNV-1a of a text, as a System V key.
std::string FnvKey(const std::string &text) {
  uint32_t h = 2166136261u;
  for (unsigned char b : text) {
    h ^= b;
    h *= 16777619u;
  }
  return std::to_string(static_cast<int32_t>(h));
}

// Another user makes, held, every semaphore set the program's locks were
// once made of (the library's lock, the adapter's and the store's), and
// tries to put a folder, a link or a file where the locks are now: the sets
// no longer matter (root makes none), nothing of theirs gets in, and the
// adapter list and a change work. Root's lock folder and files take their
// modes from the program, whatever the umask.
TEST(PlantedE2E, SemaphoreSetsAndFilesOfAnotherUserDoNotMatter) {
  Sandbox sb("planted_sets");
  sb.writeFleet(kFleet);
  ASSERT_TRUE(sb.useStageWithProgram("test_e2e_sem_planter"));
  const RunResult list = sb.plugin(kList);
  ASSERT_NE(list.out.find("Adapters: "), std::string::npos) << list.out;
  const std::string keys[][2] = {
      {CrcKey("ZDUAPIMutexKey"), "2"},
      {FnvKey("HBAAdapterChangeKey:ZSPLANT1"), "1"},
      {FnvKey("HBAAdapterChangeKey:DRIVER OPTION STORE"), "1"},
  };
  // What they try at the lock folder, before root's runs made it and after.
  const std::string tries = std::string(kAsNobody) +
                            "sh -c 'mkdir /run/hbacore/x || ln -s /tmp /run/hbacore/adapter.ZSPLANT1.lock || "
                            "touch /run/hbacore/access.0F3668A9.lock || ls /run/hbacore || echo refused' 2>/dev/null\n";
  std::string script =
      "rm -rf /run/hbacore\n"
      "cp /opt/PelgFcEsxcliPlugin/bin/test_e2e_sem_planter /tmp/planter && chmod 755 /tmp/planter\n"
      "ipcrm --all=sem\n";
  for (const auto &k : keys)
    script += std::string(kAsNobody) + "/tmp/planter " + k[0] + " " + k[1] + " 0666 || echo planting failed\n";
  script += std::string(kAsNobody) + "sh -c 'mkdir /run/hbacore || ln -s /tmp /run/hbacore || echo refused' 2>/dev/null\n";
  script += "umask 000\n";
  for (bool on : {true, false}) {
    script += "printf '### '; " + Command(kList) + "\n";
    script += "printf '### '; " + Command(DPort("setcli", on ? "true" : "false")) + "\n";
    script += "printf '### '; " + Command(DPort("getcli")) + "\n";
    script += "printf '### '; " + tries;
  }
  script += "printf '### '; stat -c '%n %a %U %F' /run/hbacore /run/hbacore/*\n";
  RunResult run;
  const std::vector<std::string> parts = Parts(sb, script, &run);
  ASSERT_EQ(parts.size(), 9u) << run.out << run.err;
  EXPECT_EQ(run.out.substr(0, run.out.find("### ")), "refused\n") << "the sets were not planted";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(parts[4 * round], list.out);
    EXPECT_EQ(Field(parts[4 * round + 1], "Message"), "Success") << parts[4 * round + 1];
    EXPECT_EQ(Field(parts[4 * round + 2], "Diagnostics Port Status"), round == 0 ? "true" : "false");
    EXPECT_EQ(parts[4 * round + 3], "refused\n");
  }
  EXPECT_EQ(parts[8],
            "/run/hbacore 700 root directory\n"
            "/run/hbacore/access.0F3668A9.lock 600 root regular empty file\n"
            "/run/hbacore/adapter.ZSPLANT1.lock 600 root regular empty file\n"
            "/run/hbacore/hostfile.hba%2Econf.lock 600 root regular empty file\n");
  EXPECT_EQ(SetOwners(sb), "65534 65534\n65534 65534\n65534 65534\n") << "root made a set of its own";
}

// What only root could have put at the lock folder's name (a link to a
// folder of another user, a file), a folder of another user, or a /run that
// others may write: nothing is used nor removed; every command says that
// the library's lock could not be made, what was there stays, and the
// command runs again once the folder is root's alone.
TEST(PlantedE2E, ALockFolderThatIsNotRootsAloneIsRefusedAndLeftAlone) {
  Sandbox sb("planted_folder");
  sb.writeFleet(kFleet);
  const RunResult list = sb.plugin(kList);
  ASSERT_NE(list.out.find("Adapters: "), std::string::npos) << list.out;
  const std::string refused = "Failed, The library's access lock could not be made; nothing was changed\r\n";
  struct Case {
    const char *name;
    const char *plant;
    const char *stays;  // the mode, owner and kind at the folder's name afterwards
  } cases[] = {
      {"a link to their folder",
       "mkdir -m 0777 /tmp/theirs && chown 65534 /tmp/theirs && ln -s /tmp/theirs /run/hbacore",
       "777 root symbolic link\n"},
      {"a file", "echo x > /run/hbacore && chmod 0644 /run/hbacore", "644 root regular file\n"},
      {"their folder", "mkdir -m 0777 /run/hbacore && chown 65534 /run/hbacore", "777 nobody directory\n"},
      {"a folder others may write", "mkdir -m 0733 /run/hbacore", "733 root directory\n"},
      {"a /run that others may write", "mkdir -m 0700 /run/hbacore && chmod 1777 /run", "700 root directory\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> parts =
        Parts(sb, std::string("rm -rf /run/hbacore\n") + c.plant + "\nprintf '### '; " + Command(kList) +
                      "\nprintf '### '; ls -A /tmp/theirs 2>/dev/null; stat -c '%a %U %F' /run/hbacore\n"
                      "chmod 0755 /run; rm -rf /run/hbacore\nprintf '### '; " + Command(kList) + "\n");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], refused);
    EXPECT_EQ(parts[1], c.stays);
    EXPECT_EQ(parts[2], list.out);
  }
}

// A host whose runs write every log, and its adapter list without a plant.
Sandbox LoggingHost(const std::string &name, RunResult *list) {
  Sandbox sb(name);
  sb.writeFleet(kFleet);
  sb.setEnv("ZDFC_DEBUG_LEVEL=65535");
  *list = sb.plugin(kList);
  return sb;
}

// What is at a name: stat's words and what it holds (a folder's file x, a
// file's text; a file of the program's own 0600 only whether it was
// written).
const char kShow[] =
    "show() { stat -c '%U %a %F %h' $1 2>/dev/null || echo missing; if [ -d $1 ]; then cat $1/x; "
    "elif [ ! -L $1 ] && [ -f $1 ]; then if [ \"$(stat -c %U:%a $1)\" = root:600 ]; then "
    "[ -s $1 ] && echo written || echo empty; else cat $1; fi; fi; }\n";

// Another account's link (to a file of root's), FIFO, file or folder (with
// a file in it), or a second name of a file of root's, at each of the
// program's fixed names in /var/tmp (the library output file, the library
// log, its previous copy, the trace log), put there before a run or, at the
// log, in the moment after the run moved the log aside (the rotation held
// for a while): the run answers as without it; nothing of it is removed,
// followed or written through: it is moved aside to a fresh name beside it,
// one line on standard error says what it was and where it went, and the
// program's own file is made at the name and written.
TEST(PlantedE2E, WhatAnotherAccountPutsAtAFixedNameIsSetAsideAndTheNameTakenBack) {
  RunResult list;
  const Sandbox sb = LoggingHost("planted_fixed_names", &list);
  ASSERT_NE(list.out.find("Adapters: "), std::string::npos) << list.out;
  const std::string log = "/var/tmp/zduapi.log", prev = "/var/tmp/zduapi_prev.log";
  const std::string hang = std::to_string(hbatest::hangSeconds());
  const struct {
    const char *name;
    const char *plant;  // shell commands (run as the other user unless `root`); $F is the name
    bool root;
    const char *said;   // what standard error calls it
    const char *stays;  // what it is and holds once moved aside
  } kinds[] = {
      {"link", "ln -s /var/tmp/victim $F", false, "a symbolic link of user 65534", "nobody 777 symbolic link 1\n"},
      {"fifo", "mkfifo -m 0666 $F", false, "a FIFO of user 65534", "nobody 666 fifo 1\n"},
      {"their file", "echo theirs > $F; chmod 0666 $F", false, "a file of user 65534",
       "nobody 666 regular file 1\ntheirs\n"},
      {"their folder", "mkdir -m 0777 $F && echo theirs > $F/x", false, "a folder of user 65534",
       "nobody 777 directory 2\ntheirs\n"},
      {"second name", "ln /var/tmp/victim $F", true, "a file of user 0 with 2 names",
       "root 644 regular file 2\nkeep\n"},
  };
  const struct {
    const char *name;
    std::string file;    // where the plant goes
    std::string before;  // shell commands before the checked run
    std::string run;     // the checked run
  } moments[] = {
      {"the library output file", "/var/tmp/zduapi-output.log", "plant\n", Command(kList)},
      {"the library log", log, "plant\n", Command(kList)},
      {"the library log's previous copy", prev, Command(kList) + " >/dev/null 2>&1\nplant\n", Command(kList)},
      {"the trace log", "/var/tmp/hbaplugin.log", "plant\n", Command(kList)},
      // The other user waits for the log to move aside, and plants at once
      // (the rename's return is held back a second, longer on a machine
      // given more time); the run starts once the other user waits.
      {"the library log, after the rotation", log,
       Command(kList) + " >/dev/null 2>&1\nrm -f /tmp/waiting\n" + kAsNobody + "env F=" + log + " P=\"$P\" timeout " +
           hang + " sh -c 'touch /tmp/waiting; until [ -e " + prev +
           " ] && [ ! -e $F ]; do :; done; eval \"$P\" && echo planted' >> /tmp/planted &\n"
           "for i in $(seq 1 " + std::to_string(hbatest::hangSeconds() * 100) +
           "); do [ -e /tmp/waiting ] && break; sleep 0.01; done\n",
       // A leak check cannot stop the world of a traced process: a
       // sanitized build leaves it out of this run alone.
       "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -qq -o /dev/null -P " + log +
           " -e trace=rename,renameat,renameat2 -e inject=rename,renameat,renameat2:delay_exit=" +
           std::to_string(static_cast<long>(1000000 * hbatest::timeFactor())) + " " + Command(kList) + "\nwait"},
  };
  for (const auto &m : moments) {
    for (const auto &k : kinds) {
      if (k.root && m.run.find("strace") != std::string::npos) continue;  // only another user races the run
      SCOPED_TRACE(std::string(m.name) + ": " + k.name);
      const std::string script =
          "umask 022; rm -rf /var/tmp/* /tmp/planted; echo keep > /var/tmp/victim\nF=" + m.file + "\nP='" + k.plant +
          "'\n" + kShow + "plant() { " + (k.root ? std::string() : std::string(kAsNobody)) +
          "env F=$F sh -c \"$P\" && echo planted >> /tmp/planted; }\n" + m.before + "printf '### '; { " + m.run +
          "\n} 2>/tmp/err\nprintf '### '; cat /tmp/planted /var/tmp/victim; show $F; for a in $F.aside-*; do show $a; "
          "done\nprintf '### '; sed 's/aside-....../aside-XXXXXX/' /tmp/err";
      RunResult run;
      const std::vector<std::string> parts = Parts(sb, script, &run);
      ASSERT_EQ(parts.size(), 3u) << run.out << run.err;
      EXPECT_EQ(parts[0], list.out);
      EXPECT_EQ(parts[1], "planted\nkeep\nroot 600 regular file 1\nwritten\n" + std::string(k.stays)) << run.err;
      EXPECT_EQ(parts[2], "hbaplugin: " + m.file + ": " + k.said + ", moved aside to " + m.file + ".aside-XXXXXX\n");
    }
  }
}

// Where what another account put at a fixed name cannot be moved aside (here
// a file of theirs mounted at the name, which no rename moves), nothing of
// it is written and the run answers as without it: the library output goes
// to an unnamed file of the program's own, and the library log (or the
// trace log) is not written, each said once on standard error.
TEST(PlantedE2E, AFixedNameThatCannotBeTakenBackLeavesTheAnswerAsItIs) {
  RunResult list;
  const Sandbox sb = LoggingHost("planted_fixed_names_kept", &list);
  ASSERT_NE(list.out.find("Adapters: "), std::string::npos) << list.out;
  const struct {
    const char *file;
    const char *said;
  } cases[] = {
      {"/var/tmp/zduapi-output.log",
       "hbaplugin: /var/tmp/zduapi-output.log could not be taken back (Device or resource busy): the library output of "
       "this run goes to an unnamed file\n"},
      {"/var/tmp/zduapi.log", "The library log /var/tmp/zduapi.log could not be made: Device or resource busy\n"},
      {"/var/tmp/hbaplugin.log",
       "hbaplugin: /var/tmp/hbaplugin.log could not be taken back (Device or resource busy): the trace lines of this "
       "run are not written\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<std::string> parts = Parts(
        sb, std::string("rm -rf /var/tmp/*; F=") + c.file + "\n" + kShow + kAsNobody +
                "sh -c 'echo theirs > /tmp/theirs; chmod 0666 /tmp/theirs; : > $0; chmod 0666 $0' $F\n"
                "mount --bind /tmp/theirs $F\nprintf '### '; " + Command(kList) +
                " 2>/tmp/err\nprintf '### '; show $F; ls /var/tmp | grep -c aside\nprintf '### '; cat /tmp/err");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], list.out);
    EXPECT_EQ(parts[1], "nobody 666 regular file 1\ntheirs\n0\n");
    EXPECT_EQ(parts[2], c.said);
  }
}

// A change lock that cannot be made (here: a folder at its name, which only
// root could put there): a change, and a staged setting, fail saying the
// lock could not be made (nothing staged), the library log says why,
// nothing changes, and reads go on; with the name free again the same
// change works.
TEST(PlantedE2E, ALockThatCannotBeMadeFailsTheChangeClearly) {
  Sandbox sb("planted_lock_not_made");
  sb.writeFleet(kFleet);
  sb.setEnv("ZDFC_DEBUG_LEVEL=65535");
  const RunResult list = sb.plugin(kList);
  ASSERT_NE(list.out.find("Adapters: "), std::string::npos) << list.out;
  const std::string before = HostState(sb);
  ASSERT_NE(before, "");
  const std::string old = Field(sb.plugin(DPort("getcli")).out, "Diagnostics Port Status");
  const std::string next = old == "true" ? "false" : "true";
  const std::vector<std::string> parts =
      Parts(sb,
            "mkdir /run/hbacore/adapter.ZSPLANT1.lock\n"
            "printf '### '; " + Command(DPort("setcli", next)) +
                // The next run starts a new library log.
                "\nprintf '### '; grep -c 'adapter.ZSPLANT1.lock: the lock file could not be opened (Is a directory)' "
                "/var/tmp/zduapi.log"
                // A staged setting takes the same lock: nothing is staged.
                "\nprintf '### '; " + Command(kStage) + "\nprintf '### '; ls -A /opt/PelgFcEsxcliPlugin/tmp" +
                "\nprintf '### '; " + Command(DPort("getcli")) + "\nprintf '### '; " + Command(kList) +
                "\nrmdir /run/hbacore/adapter.ZSPLANT1.lock\n");
  ASSERT_EQ(parts.size(), 6u);
  EXPECT_EQ(Field(parts[0], "Message"), "Failed, The change lock of this adapter could not be made") << parts[0];
  EXPECT_EQ(parts[1], "1\n") << "the library log does not say why";
  EXPECT_EQ(Field(parts[2], "Message"), "Failed, The change lock of this adapter could not be made") << parts[2];
  EXPECT_EQ(parts[3], "") << "a refused setFile staged a file";
  EXPECT_EQ(Field(parts[4], "Diagnostics Port Status"), old) << parts[4];
  EXPECT_EQ(parts[5], list.out);
  EXPECT_EQ(HostState(sb), before) << "the refused change changed the host";
  EXPECT_EQ(Field(sb.plugin(DPort("setcli", next)).out, "Message"), "Success");
  EXPECT_EQ(Field(sb.plugin(DPort("getcli")).out, "Diagnostics Port Status"), next);
}

// A wait bound that is not a whole number of seconds up to a day is named
// on standard error with its value, and the default applies (a change of a
// free adapter goes ahead, the adapter list shows); a whole number, or an
// empty value, says nothing.
TEST(PlantedE2E, AWaitBoundThatIsNotAWholeNumberIsNamed) {
  Sandbox sb("planted_bad_bound");
  sb.writeFleet(kFleet);
  struct Case {
    const char *value;
    bool bad;
  } cases[] = {{"abc", true}, {"-1", true}, {"2.5", true}, {" 2", true}, {"2 ", true}, {"+2", true},
               {"86401", true}, {"99999999999999999999", true}, {"0", false}, {"86400", false}, {"", false}};
  bool on = false;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("'") + c.value + "'");
    on = !on;
    Args argv = {"/usr/bin/env", std::string("HBACORE_CHANGE_LOCK_SECONDS=") + c.value, kProgram};
    for (const std::string &a : DPort("setcli", on ? "true" : "false")) argv.push_back(a);
    const RunResult r = sb.run(argv);
    EXPECT_EQ(r.err, c.bad ? std::string("HBACORE_CHANGE_LOCK_SECONDS is not a whole number of seconds from 0 to "
                                         "86400: \"") + c.value + "\"; the default of 600 seconds applies\n"
                           : std::string());
    EXPECT_EQ(Field(r.out, "Message"), "Success") << r.out;
  }
  // The access lock's bound is read alike.
  const RunResult r = sb.run({"/usr/bin/env", "HBACORE_ACCESS_LOCK_SECONDS=2.5", kProgram, "-t", "adapter", "listcli"});
  EXPECT_EQ(r.err,
            "HBACORE_ACCESS_LOCK_SECONDS is not a whole number of seconds from 0 to 86400: \"2.5\"; the default of 120 "
            "seconds applies\n");
  EXPECT_NE(r.out.find("Adapters: "), std::string::npos) << r.out;
}

}  // namespace

// What another local user can put first where root's commands keep their
// locks and their library output: semaphore sets under the keys of the
// library's lock and of an adapter's change lock (made held), and a link, a
// FIFO or a file at the library output file. Root's commands go on as if
// nothing were there, and put their own in its place; what cannot be
// replaced is a failure that says so, never a run that prints nothing. Also
// the system refusing to make a change lock (its set limit reached), and
// wait bounds that are not a whole number of seconds.
#include <gtest/gtest.h>

#include <algorithm>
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

// The shell words of a program run, killed when still running after 30 s.
std::string Command(const Args &args) {
  std::string c = std::string("timeout -s KILL 30 ") + kProgram;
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

// The semaphore sets of the host: "key perms uid cuid" lines, sorted.
std::string Sets(const Sandbox &sb) {
  return sb.run({"/bin/sh", "-c", "awk 'NR > 1 { print $1, $3, $5, $7 }' /proc/sysvipc/sem | sort"}).out;
}

// Sets of another user under the keys of the library's lock and of the
// adapter's change lock, made held (all semaphores 0), in the forms a user
// can make: open to all, or owner-only and given to root afterwards (the
// maker keeps control of it). The adapter list and a change of root work,
// and the keys then name sets of root's own.
TEST(PlantedE2E, SemaphoreSetsOfAnotherUserAreReplaced) {
  Sandbox sb("planted_sets");
  sb.writeFleet(kFleet);
  ASSERT_TRUE(sb.useStageWithProgram("test_e2e_sem_planter"));
  const RunResult list = sb.plugin(kList);
  ASSERT_NE(list.out.find("Adapters: "), std::string::npos) << list.out;
  ASSERT_EQ(Field(sb.plugin(DPort("setcli", "true")).out, "Message"), "Success");
  // The keys of the two locks, as root's runs made them.
  std::vector<std::string> keys;
  {
    std::istringstream lines(Sets(sb));
    for (std::string key, perms, uid, cuid; lines >> key >> perms >> uid >> cuid;) {
      EXPECT_EQ(perms + " " + uid + " " + cuid, "600 0 0") << key;
      keys.push_back(key);
    }
  }
  ASSERT_EQ(keys.size(), 2u) << "the library's lock and the adapter's change lock";
  std::string ownSets;
  for (const std::string &k : keys) ownSets += k + " 600 0 0\n";

  struct Form {
    const char *name;
    const char *planter;  // count, mode and more of test_e2e_sem_planter
    const char *value;    // the change of the run
    const char *owners;   // owner and maker of the planted sets
  } forms[] = {
      {"open to all", "1 0666", "false", "65534 65534\n"},
      {"given to root", "2 0600 root", "true", "0 65534\n"},
  };
  for (const Form &form : forms) {
    SCOPED_TRACE(form.name);
    std::string script =
        "cp /opt/PelgFcEsxcliPlugin/bin/test_e2e_sem_planter /tmp/planter && chmod 755 /tmp/planter\n"
        "ipcrm --all=sem\n";
    for (const std::string &k : keys)
      script += std::string(kAsNobody) + "/tmp/planter " + k + " " + form.planter + " || echo planting failed\n";
    script += "awk 'NR > 1 { print $5, $7 }' /proc/sysvipc/sem | sort -u\n";
    script += "printf '### '; " + Command(kList) + "\n";
    script += "printf '### '; " + Command(DPort("setcli", form.value)) + "\n";
    script += "printf '### '; " + Command(DPort("getcli")) + "\n";
    RunResult run;
    const std::vector<std::string> parts = Parts(sb, script, &run);
    ASSERT_EQ(parts.size(), 3u) << run.out << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find("### ")), form.owners) << "the sets were not planted";
    EXPECT_EQ(parts[0], list.out);
    EXPECT_EQ(Field(parts[1], "Message"), "Success") << parts[1];
    EXPECT_EQ(Field(parts[2], "Diagnostics Port Status"), form.value) << parts[2];
    EXPECT_EQ(Sets(sb), ownSets);
  }
}

// Another user's link (to a file of root's), FIFO or file at the library
// output file, or a second name of a file of root's: the adapter list shows
// as always, the file is root's own afterwards and nothing it pointed to
// changed. A folder of theirs with something in it cannot be replaced: the
// run says which file failed it.
TEST(PlantedE2E, TheLibraryOutputFileOfAnotherUserIsReplaced) {
  Sandbox sb("planted_output");
  sb.writeFleet(kFleet);
  const RunResult list = sb.plugin(kList);
  ASSERT_NE(list.out.find("Adapters: "), std::string::npos) << list.out;
  const std::string file = "/var/tmp/zduapi-output.log";
  struct Case {
    const char *name;
    std::string plant;  // shell commands; /var/tmp/victim is root's "keep"
  } cases[] = {
      {"link", kAsNobody + std::string("ln -s /var/tmp/victim ") + file},
      {"fifo", kAsNobody + std::string("mkfifo -m 0666 ") + file},
      {"their file", kAsNobody + std::string("sh -c 'echo theirs > ") + file + "; chmod 0666 " + file + "'"},
      {"second name", "ln /var/tmp/victim " + file},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> parts =
        Parts(sb, "echo keep > /var/tmp/victim\n" + c.plant + "\nprintf '### '; " + Command(kList) +
                      "\nprintf '### '; cat /var/tmp/victim; stat -c '%U %a %F %h' " + file + "; grep -c theirs " +
                      file);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], list.out);
    EXPECT_EQ(parts[1], "keep\nroot 600 regular file 1\n0\n");
  }
  const RunResult refused =
      sb.run({"/bin/sh", "-c",
              kAsNobody + std::string("sh -c 'mkdir ") + file + " && touch " + file + "/x' && " + Command(kList)});
  EXPECT_EQ(refused.out, "Failed, File Open Error: /var/tmp/zduapi-output.log\r\n");
  EXPECT_EQ(refused.status, 0);
}

// The system's limit of semaphore sets reached (the library's lock made
// before it): a change, and a staged setting, fail saying the lock could not
// be made (nothing staged), the library log says why, nothing changes, and
// reads go on; with room again the same change works.
TEST(PlantedE2E, ALockTheSystemCannotMakeFailsTheChangeClearly) {
  Sandbox sb("planted_set_limit");
  sb.writeFleet(kFleet);
  sb.setEnv("ZDFC_DEBUG_LEVEL=65535");
  const RunResult list = sb.plugin(kList);
  ASSERT_NE(list.out.find("Adapters: "), std::string::npos) << list.out;
  const std::string sets = Sets(sb);
  ASSERT_EQ(std::count(sets.begin(), sets.end(), '\n'), 1) << "only the library's lock: " << sets;
  const std::string before = HostState(sb);
  ASSERT_NE(before, "");
  const std::string old = Field(sb.plugin(DPort("getcli")).out, "Diagnostics Port Status");
  const std::string next = old == "true" ? "false" : "true";
  const std::vector<std::string> parts =
      Parts(sb,
            "read -r a b c d < /proc/sys/kernel/sem && echo \"$a $b $c 1\" > /proc/sys/kernel/sem\n"
            "printf '### '; " + Command(DPort("setcli", next)) +
                // The next run starts a new library log.
                "\nprintf '### '; grep -c 'could not be made (No space left on device)' /var/tmp/zduapi.log"
                // A staged setting takes the same lock: nothing is staged.
                "\nprintf '### '; " + Command(kStage) + "\nprintf '### '; ls -A /opt/PelgFcEsxcliPlugin/tmp" +
                "\nprintf '### '; " + Command(DPort("getcli")) + "\nprintf '### '; " + Command(kList) +
                "\necho \"$a $b $c $d\" > /proc/sys/kernel/sem\n");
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
// free adapter goes ahead); a whole number, or an empty value, says nothing.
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
}

}  // namespace

// The host's locks (the library's access lock, an adapter's change lock, the
// driver option store's lock) against commands that are killed, stall or
// freeze while they hold one, as whole programs in the sandbox: a killed
// holder leaves nothing held, a stalled one makes the next change of its
// adapter wait its turn, and a frozen one keeps nobody waiting past the
// bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fixtures/conf_module.h"
#include "tests/support/sandbox.h"

namespace {

using hbatest::RunResult;
using hbatest::Sandbox;

// The stall of a change that sleeps right after it took its lock: 7 s on a
// quiet machine, longer where the machine is given more time. The bounds
// that tell a wait for it from none scale alike.
int StallSeconds() { return static_cast<int>(7 * hbatest::timeFactor()); }
long Scaled(long ms) { return static_cast<long>(static_cast<double>(ms) * hbatest::timeFactor()); }
// Waits for a condition of the shell, a minute at most (0.01 s a try).
std::string Until(const std::string &condition) {
  return "for i in $(seq 1 " + std::to_string(hbatest::hangSeconds() * 100) + "); do " + condition +
         " && break; sleep 0.01; done\n";
}

// A shell function: `lockkey FILE` prints the file as the kernel's lock table
// names it (major:minor:inode, the first two in hex). The table is the whole
// machine's, and the many small file systems of other test hosts have inodes
// of the same numbers: a file is known there by its device and inode.
const char kLockKey[] =
    "lockkey() { d=$((0x$(stat -c %D \"$1\"))) && i=$(stat -c %i \"$1\") &&\n"
    "  printf '%02x:%02x:%s' $(( (d >> 8) & 0xfff )) $(( (d & 0xff) | ((d >> 12) & 0xfff00) )) \"$i\"; }\n";

// Adapter A (ports A/0 with targets a and b, and A/1) and adapter B.
const char kFleet[] =
    "[adapter A]\ndevice = 0x2261\nsubsystem = 0x0432\nserial = ZSLOCKA\n"
    "[port A/0]\nwwpn = 21:00:00:1d:7a:01:00:00\n"
    "[target A/0/0]\nwwnn = 500600000000a000\nwwpn = 500600000000a100\nport_id = 0100a0\n[lun A/0/0/0]\n"
    "[target A/0/1]\nwwnn = 500600000000b000\nwwpn = 500600000000b100\nport_id = 0100b0\n[lun A/0/1/0]\n"
    "[port A/1]\nwwpn = 21:00:00:1d:7a:01:00:01\n"
    "[adapter B]\ndevice = 0x2261\nsubsystem = 0x0432\nserial = ZSLOCKB\n"
    "[port B/0]\nwwpn = 21:00:00:1d:7a:02:00:00\n";
const char kA0[] = "FC_21:00:00:1d:7a:01:00:00";
const char kA1[] = "FC_21:00:00:1d:7a:01:00:01";
const char kB0[] = "FC_21:00:00:1d:7a:02:00:00";

// The script's preamble: P the program, C the store client, F the forking
// client, L the preload
// that acts right after a lock; `step CMD...` runs a command and prints
// "@@@ STATUS MS" and its output (standard error included).
const char kPreamble[] =
    "P=/opt/PelgFcEsxcliPlugin/bin/hbaplugin\n"
    "C=/opt/PelgFcEsxcliPlugin/bin/test_e2e_store_client\n"
    "F=/opt/PelgFcEsxcliPlugin/bin/test_e2e_fork_client\n"
    // A program built with AddressSanitizer wants its runtime first in the
    // list of libraries: the preloaded one comes before it.
    "export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\n"
    "L=\"env HBATEST_STALL_SECONDS=$STALL LD_PRELOAD=" HBA_TEST_BIN_DIR "/libtest_e2e_lock_events.so\"\n"
    "step() { t0=$(date +%s%N); out=$(\"$@\" 2>&1); rc=$?;\n"
    "  printf '@@@ %s %s\\n%s\\n' $rc $(( ($(date +%s%N) - t0) / 1000000 )) \"$out\"; }\n"
    // A follower that found a lock kept for ever would wait ten minutes.
    "run() { step timeout -s KILL $HANG \"$@\"; }\n";

struct Step {
  int status = -1;
  long ms = -1;
  std::string out;
};

std::vector<Step> Steps(const Sandbox &sb, const std::string &script, RunResult *whole = nullptr) {
  const std::string values =
      "export STALL=" + std::to_string(StallSeconds()) + " HANG=" + std::to_string(hbatest::hangSeconds()) + "\n";
  const RunResult run = sb.run({"/bin/bash", "-c", values + kPreamble + script});
  if (whole) *whole = run;
  std::vector<Step> steps;
  for (size_t at = run.out.find("@@@ "); at != std::string::npos;) {
    const size_t line = run.out.find('\n', at);
    const size_t next = run.out.find("\n@@@ ", line);
    Step s;
    sscanf(run.out.substr(at + 4, line - at - 4).c_str(), "%d %ld", &s.status, &s.ms);
    s.out = run.out.substr(line + 1, next == std::string::npos ? std::string::npos : next - line);
    steps.push_back(s);
    at = next == std::string::npos ? next : next + 1;
  }
  return steps;
}

std::string Field(const std::string &doc, const std::string &label) {
  const size_t at = doc.find(label + ": ");
  if (at == std::string::npos) return "<none>";
  return doc.substr(at + label.size() + 2, doc.find('\n', at) - at - label.size() - 2);
}

std::string DPort(const char *verb, const char *port, const char *value = "") {
  return std::string("$P -t port -s dportdiag ") + verb + " " + port + " " + value;
}

// What the simulated host keeps: a checksum of each of its state files.
std::string HostState(const Sandbox &sb) {
  return hbatest::runCommand({"/bin/sh", "-c", "cd '" + sb.stateDir() +
                                                   "' && find . -type f ! -name lock | sort | xargs md5sum"})
      .out;
}

// The driver's configuration module and option files (target a bound to
// id 0 on A/0), for the store client.
std::string StoreSetUp(const Sandbox &sb) {
  fixtures::WriteDriverConfModule(sb.workDir());
  return "printf 'options zda2xxx\\n' > /etc/modprobe.conf\n"
         "printf 'scsi-zda0-adapter-port=2100001d7a010000\\\\;scsi-zda0-tgt-0-di-0-node=500600000000a000\\\\;"
         "scsi-zda0-tgt-0-di-0-port=500600000000a100\\\\;scsi-zda0-tgt-0-di-0-control=00\\\\;\\n' > /etc/zda2xxx.conf\n"
         "$C load >/dev/null 2>&1 || echo load failed\n";
}

// Killed right after it made each lock (SIGKILL: no handler, no clean-up):
// a reader and a change of the same adapter then finish at once, and so
// does the killed command run again.
TEST(LocksE2E, ACommandKilledRightAfterEachLockLeavesNothingHeld) {
  Sandbox sb("locks_killed");
  sb.writeFleet(kFleet);
  ASSERT_TRUE(sb.useStageWithProgram("test_e2e_store_client"));
  const RunResult list = sb.plugin({"-t", "adapter", "listcli"});
  ASSERT_NE(list.out.find("Adapters: Adapter_HX1600_ZSLOCKA"), std::string::npos) << list.out;
  struct Case {
    const char *lock;     // the lock file the command is killed after
    std::string command;  // the command killed, run again afterwards
    std::string again;    // what it then answers ("" the adapter list)
  } cases[] = {
      {"access.", "$P -t adapter listcli", ""},
      {"adapter.ZSLOCKA.", DPort("setcli", kA0, "true"), "Message: Success"},
      {"store.driver-options.", "$C bind 2100001d7a010000 b 1", "bind 0"},
  };
  const std::string setUp = StoreSetUp(sb);
  bool on = false;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lock);
    on = !on;
    const std::vector<Step> steps =
        Steps(sb, setUp + "rm -f /tmp/locked\n"
                  "step $L HBATEST_AFTER_LOCK='" + c.lock + ":kill' " + c.command + "\n"
                  "step cat /tmp/locked\n"
                  "run $P -t adapter listcli\n"
                  "run " + DPort("setcli", kA0, on ? "false" : "true") + "\n"
                  "run " + DPort("getcli", kA0) + "\n"
                  "run " + c.command + "\n");
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[0].status, 137) << steps[0].out;
    EXPECT_EQ(steps[1].out.find(std::string("/run/hbacore/") + c.lock), 0u) << steps[1].out;
    EXPECT_EQ(steps[2].out, list.out);
    EXPECT_EQ(Field(steps[3].out, "Message"), "Success") << steps[3].out;
    EXPECT_EQ(Field(steps[4].out, "Diagnostics Port Status"), on ? "false" : "true") << steps[4].out;
    const std::string again = c.again.empty() ? list.out : c.again;
    EXPECT_NE(steps[5].out.find(again), std::string::npos) << steps[5].out;
    for (size_t i = 2; i < steps.size(); ++i) EXPECT_LT(steps[i].ms, Scaled(20000)) << i << " waited";
  }
}

// A change that stalls 7 s right after it took its adapter's lock, and a
// second change of the same adapter started meanwhile: the second waits for
// the first to end, and both values are kept. A change of another adapter
// does not wait.
TEST(LocksE2E, AStalledChangeMakesTheNextChangeOfItsAdapterWaitItsTurn) {
  Sandbox sb("locks_stalled");
  sb.writeFleet(kFleet);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const char *value = round == 0 ? "true" : "false";
    const std::vector<Step> steps = Steps(
        sb, std::string("rm -f /tmp/locked\n"
                        "( $L HBATEST_AFTER_LOCK='adapter.ZSLOCKA.:sleep' ") +
                DPort("setcli", kA0, value) +
                " > /tmp/one 2>&1 ) &\n" +
                Until("[ -e /tmp/locked ]") +
                "run " + DPort("setcli", kB0, value) + "\n"
                "run " + DPort("setcli", kA1, value) + "\n"
                "date +%s%N > /tmp/two.end; wait\n"
                "step cat /tmp/one\n"
                // The first change holds the lock for its stall from the
                // moment it took it (the marker's time); its process may end
                // later than the second change (its own end takes a while
                // under a sanitizer), so the second is held against the stall.
                "step sh -c '[ $(cat /tmp/two.end) -gt $(( $(stat -c %.9Y /tmp/locked | tr -d .) + $STALL * 1000000000 )) ]"
                " && echo after'\n"
                "run " + DPort("getcli", kA0) + "\nrun " + DPort("getcli", kA1) + "\n");
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(Field(steps[0].out, "Message"), "Success") << steps[0].out;
    EXPECT_LT(steps[0].ms, Scaled(5000)) << "another adapter's change waited";
    EXPECT_EQ(Field(steps[1].out, "Message"), "Success") << steps[1].out;
    EXPECT_GT(steps[1].ms, 2000) << "the second change did not wait";
    EXPECT_EQ(Field(steps[2].out, "Message"), "Success") << steps[2].out;
    EXPECT_EQ(steps[3].out, "after\n") << "the second change ended before the first gave its lock back";
    EXPECT_EQ(Field(steps[4].out, "Diagnostics Port Status"), value) << steps[4].out;
    EXPECT_EQ(Field(steps[5].out, "Diagnostics Port Status"), value) << steps[5].out;
  }
}

// A command frozen inside the library's initialisation (a driver call that
// does not return) holds the access lock: readers and changes of other
// adapters end within their bound (here one second), saying which lock kept
// them and that nothing changed, and nothing did; once the frozen command
// goes on it ends as always, and so do the others.
TEST(LocksE2E, ACommandFrozenInInitialisationKeepsNobodyPastTheBound) {
  Sandbox sb("locks_frozen");
  sb.writeFleet(kFleet);
  const RunResult list = sb.plugin({"-t", "adapter", "listcli"});
  ASSERT_NE(list.out.find("Adapters: Adapter_HX1600_ZSLOCKB"), std::string::npos) << list.out;
  const std::string before = HostState(sb);
  const std::string refused = "Failed, Another command holds the library's access lock; nothing was changed\r\n";
  const std::vector<Step> steps = Steps(
      sb, "$L HBATEST_FREEZE_OPEN=1 $P -t adapter listcli > /tmp/frozen.out 2>&1 &\n"
          "frozen=$!\n"
          "for i in $(seq 1 6000); do\n"
          "  s=$(sed 's/.*) //' /proc/$frozen/stat 2>/dev/null | cut -d' ' -f1); [ \"$s\" = T ] && break; sleep 0.01\n"
          "done\n"
          "step echo \"$s $frozen\"\n"
          "export HBACORE_ACCESS_LOCK_SECONDS=1\n"
          "run $P -t adapter listcli\n"
          "run " + DPort("getcli", kB0) + "\n"
          "run " + DPort("setcli", kB0, "true") + "\n"
          "run $P -t port -s hbaparams setFilecli " + kB0 + " -u 20\n"
          "step ls -A /opt/PelgFcEsxcliPlugin/tmp\n"
          "kill -CONT $frozen; wait $frozen\n"
          "step cat /tmp/frozen.out\n"
          "run $P -t adapter listcli\n");
  ASSERT_EQ(steps.size(), 8u);
  ASSERT_EQ(steps[0].out.substr(0, 2), "T ") << "the command did not stop in its initialisation";
  // Each refusal names the holder on standard error, then says its text.
  const std::string holder = steps[0].out.substr(2, steps[0].out.size() - 3);
  const std::string said = "hbaplugin: /run/hbacore/access.0F3668A9.lock: held by process " + holder + "\n";
  for (size_t i = 1; i <= 4; ++i) {
    EXPECT_EQ(steps[i].out, said + refused) << i;
    EXPECT_LT(steps[i].ms, Scaled(20000)) << i << " waited past its bound";
  }
  EXPECT_EQ(steps[5].out, "\n") << "a refused setFile staged a file";
  EXPECT_EQ(HostState(sb), before) << "a refused command changed the host";
  EXPECT_EQ(steps[6].out, list.out);
  EXPECT_EQ(steps[7].out, list.out);
}

// While a change holds its adapter's lock (stalled 7 s right after it took
// it), the lock's file is taken from under it: the folder removed, the file
// removed, a new /run mounted over the old one, or the file replaced while a
// second change waits for it (the new one held by a third party until it
// writes /tmp/three.end). The second change of the same adapter waits for
// whoever holds the lock, never goes ahead beside it, and both values are
// kept in turn.
TEST(LocksE2E, ALockTakenFromUnderItsHolderIsNotTakenTwice) {
  Sandbox sb("locks_taken_from_under");
  sb.writeFleet(kFleet);
  const std::string file = "/run/hbacore/adapter.ZSLOCKA.lock";
  struct Case {
    const char *name;
    bool waiting;        // the second change starts before the action
    std::string action;  // what is done to the lock's file
    const char *until;   // the second change ends after this file's time
  } cases[] = {
      {"folder removed", false, "rm -rf /run/hbacore\n", "/tmp/one.end"},
      {"file removed", false, "rm " + file + "\n", "/tmp/one.end"},
      {"new /run", false, "mount -t tmpfs -o mode=0755 run /run\n", "/tmp/one.end"},
      {"replaced under a waiter", true,
       "rm " + file + "\n( flock " + file + " sh -c 'sleep 10; date +%s%N > /tmp/three.end' ) &\n" +
           Until("k=$(lockkey " + file + " 2>/dev/null) && grep -q \"^[0-9]*: FLOCK .* $k \" /proc/locks"),
       "/tmp/three.end"},
  };
  bool on = false;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    on = !on;
    const char *value = on ? "true" : "false";
    const std::string second = "( " + DPort("setcli", kA1, value) + " > /tmp/two 2>&1; date +%s%N > /tmp/two.end ) &\n";
    const std::vector<Step> steps = Steps(
        sb, std::string(kLockKey) + "rm -f /tmp/locked /tmp/three.end\n"
            "( $L HBATEST_AFTER_LOCK='adapter.ZSLOCKA.:sleep' " + DPort("setcli", kA0, value) +
                " > /tmp/one 2>&1 ) &\n" +
                Until("[ -e /tmp/locked ]") +
                // The stalled change gives its lock back at the end of its
                // stall.
                "echo $(( $(stat -c %.9Y /tmp/locked | tr -d .) + $STALL * 1000000000 )) > /tmp/one.end\n" +
                (c.waiting ? second + Until("grep -q -- \"-> FLOCK.* $(lockkey " + file + ") \" /proc/locks") : "") +
                c.action + (c.waiting ? "" : second) +
                "wait\n"
                "step cat /tmp/one\nstep cat /tmp/two\n"
                "step sh -c '[ $(cat /tmp/two.end) -gt $(cat " + c.until + ") ] && echo after'\n"
                "run " + DPort("getcli", kA0) + "\nrun " + DPort("getcli", kA1) + "\n");
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(Field(steps[0].out, "Message"), "Success") << steps[0].out;
    EXPECT_EQ(Field(steps[1].out, "Message"), "Success") << steps[1].out;
    EXPECT_EQ(steps[2].out, "after\n") << "the second change went ahead beside the holder";
    EXPECT_EQ(Field(steps[3].out, "Diagnostics Port Status"), value) << steps[3].out;
    EXPECT_EQ(Field(steps[4].out, "Diagnostics Port Status"), value) << steps[4].out;
  }
}

// What is done to a lock's file ($F) or its folder while a process holds the
// lock (stopped right after it took it): the file moved aside, its folder
// moved aside, the file copied away, removed and copied back, a file with
// bytes renamed over it, a copy of the folder mounted over it, /run saved
// and restored onto a new tmpfs, a tmpfs over /run unmounted lazily (the
// holder took its lock there), and the file removed, the folder removed, a
// new /run mounted over the old one.
struct TakenFromUnder {
  const char *name;
  const char *before;  // before the holder starts
  const char *action;
};
const TakenFromUnder kTakenFromUnder[] = {
    {"file moved aside", "", "mv $F $F.aside"},
    {"folder moved aside", "", "mv /run/hbacore /run/hbacore.aside"},
    {"copied away, removed, copied back", "", "cp $F /tmp/copy && rm $F && cp /tmp/copy $F"},
    {"a file with bytes renamed over it", "", "printf x > /run/hbacore/new && mv /run/hbacore/new $F"},
    {"a copy of the folder mounted over it", "", "cp -a /run/hbacore /tmp/folder && mount --bind /tmp/folder /run/hbacore"},
    {"/run restored from tar onto a new tmpfs", "",
     "tar -C /run -cf /tmp/run.tar . && mount -t tmpfs -o mode=0755 run /run && tar -C /run -xpf /tmp/run.tar"},
    {"a tmpfs over /run unmounted lazily", "mount -t tmpfs -o mode=0755 upper /run", "umount -l /run"},
    {"file removed", "", "rm $F"},
    {"folder removed", "", "rm -rf /run/hbacore"},
    {"a new /run", "", "mount -t tmpfs -o mode=0755 run /run"},
};

// How a holder runs in a round: as the other commands; in a network
// namespace of its own (the mount and PID namespaces shared, as a service
// started with a network of its own); or with another account's process
// bound to the socket name the lock's anchor used to have from before the
// holder starts until it has its lock (the account then leaves).
enum class HolderKind { kPlain, kOwnNetwork, kPassingSquatter };
const HolderKind kHolderKinds[] = {HolderKind::kPlain, HolderKind::kOwnNetwork, HolderKind::kPassingSquatter};
const char *KindName(HolderKind k) {
  return k == HolderKind::kPlain        ? ""
         : k == HolderKind::kOwnNetwork ? ", the holder in a network namespace of its own"
                                        : ", another account's socket at the lock's path until the holder had it";
}

// The script of one round: the holder (a command stopped while it holds the
// lock of $F, `holder` with $NET before the program) started and stopped,
// then what is done to the lock, then the second taker; then the holder
// goes on. Steps: the holder's process, the second taker, the holder's own
// answer.
std::string TakenFromUnderRound(const TakenFromUnder &c, const std::string &file, const std::string &holder,
                                const std::string &second, HolderKind kind) {
  const bool squat = kind == HolderKind::kPassingSquatter;
  return std::string("rm -rf /tmp/locked /run/hbacore.aside /run/hbacore/*.aside\nF=") + file + "\n" +
         (kind == HolderKind::kOwnNetwork ? "NET='unshare --net --'\n" : "NET=\n") +
         (squat ? "cp " HBA_TEST_BIN_DIR "/test_e2e_squatter /tmp/squatter && chmod 755 /tmp/squatter\n"
                  "setpriv --reuid=65534 --regid=65534 --clear-groups /tmp/squatter bind \"$F\" > /tmp/squat &\n"
                  "squatter=$!\n" + Until("grep -q ready /tmp/squat")
                : "") +
         c.before + "\n" + holder + " > /tmp/one 2>&1 &\nholder=$!\n"
         "for i in $(seq 1 6000); do\n"
         "  s=$(sed 's/.*) //' /proc/$holder/stat 2>/dev/null | cut -d' ' -f1); [ \"$s\" = T ] && break; sleep 0.01\n"
         "done\n" +
         (squat ? "kill $squatter; wait $squatter\n" : "") + "step echo \"$s $holder\"\n" + c.action + "\nrun " +
         second + "\nkill -CONT $holder; wait $holder\nstep cat /tmp/one\n";
}

// While a change holds its adapter's lock, each of those is done to the
// lock's file: in every round a second change of the adapter is refused once
// its bound ends, naming the holder (with the document of a change refused
// for a busy adapter), and the holder's change goes ahead and is kept; the
// holder runs as the others, in a network namespace of its own, or with
// another account's process at its lock's socket name until it has the lock.
TEST(LocksE2E, AnAdapterLockMovedCopiedOrMountedOverIsNeverTakenTwice) {
  Sandbox sb("locks_moved_adapter");
  sb.writeFleet(kFleet);
  ASSERT_EQ(Field(sb.plugin({"-t", "port", "-s", "dportdiag", "setcli", kA1, "false"}).out, "Message"), "Success");
  const std::string file = "/run/hbacore/adapter.ZSLOCKA.lock";
  const std::string second = "env HBACORE_CHANGE_LOCK_SECONDS=1 " + DPort("setcli", kA1, "true");
  // A change refused while another process holds the lock at its name: its
  // line on standard error (up to the holder), then its document.
  const std::vector<Step> busy = Steps(sb, "flock -o " + file + " sleep 30 &\nholder=$!\n"
                                           "for i in $(seq 1 3000); do grep -q \" $holder \" /proc/locks && break; sleep 0.01; done\n"
                                           "run " + second + "\nkill $holder\n");
  ASSERT_EQ(busy.size(), 1u);
  const std::string said = "hbaplugin: " + file + ": held by process ";
  ASSERT_EQ(busy[0].out.compare(0, said.size(), said), 0) << busy[0].out;
  const std::string refused = busy[0].out.substr(busy[0].out.find('\n') + 1);
  ASSERT_EQ(Field(refused, "Message"), "Failed, Another change of this adapter is in progress") << refused;
  bool on = false;
  for (const TakenFromUnder &c : kTakenFromUnder) {
    for (HolderKind kind : kHolderKinds) {
      SCOPED_TRACE(std::string(c.name) + KindName(kind));
      on = !on;
      const std::vector<Step> steps = Steps(
          sb, TakenFromUnderRound(c, file, "$L HBATEST_AFTER_LOCK='adapter.ZSLOCKA.:stop' $NET " +
                                               DPort("setcli", kA0, on ? "true" : "false"),
                                  second, kind) +
                  "run " + DPort("getcli", kA0) + "\nrun " + DPort("getcli", kA1) + "\n");
      ASSERT_EQ(steps.size(), 5u);
      ASSERT_EQ(steps[0].out.substr(0, 2), "T ") << "the holder did not stop with the lock";
      const std::string holder = steps[0].out.substr(2, steps[0].out.size() - 3);
      EXPECT_EQ(steps[1].out, said + holder + "\n" + refused) << "a second change went ahead beside the holder";
      EXPECT_EQ(Field(steps[2].out, "Message"), "Success") << steps[2].out;
      EXPECT_EQ(Field(steps[3].out, "Diagnostics Port Status"), on ? "true" : "false") << steps[3].out;
      EXPECT_EQ(Field(steps[4].out, "Diagnostics Port Status"), "false") << "the refused change changed the adapter";
    }
  }
}

// The same for the library's access lock, held by a command stopped inside
// the library's initialisation: in every round a second command is refused
// once its bound ends, naming the holder, and the holder then ends as
// always.
TEST(LocksE2E, TheAccessLockMovedCopiedOrMountedOverIsNeverTakenTwice) {
  Sandbox sb("locks_moved_access");
  sb.writeFleet(kFleet);
  const RunResult list = sb.plugin({"-t", "adapter", "listcli"});
  ASSERT_NE(list.out.find("Adapters: Adapter_HX1600_ZSLOCKA"), std::string::npos) << list.out;
  const std::string file = "/run/hbacore/access.0F3668A9.lock";
  for (const TakenFromUnder &c : kTakenFromUnder) {
    for (HolderKind kind : kHolderKinds) {
      SCOPED_TRACE(std::string(c.name) + KindName(kind));
      const std::vector<Step> steps =
          Steps(sb, TakenFromUnderRound(c, file, "$L HBATEST_FREEZE_OPEN=1 $NET $P -t adapter listcli",
                                        "env HBACORE_ACCESS_LOCK_SECONDS=1 $P -t adapter listcli", kind));
      ASSERT_EQ(steps.size(), 3u);
      ASSERT_EQ(steps[0].out.substr(0, 2), "T ") << "the holder did not stop in its initialisation";
      const std::string holder = steps[0].out.substr(2, steps[0].out.size() - 3);
      EXPECT_EQ(steps[1].out, "hbaplugin: " + file + ": held by process " + holder +
                                  "\nFailed, Another command holds the library's access lock; nothing was changed\r\n")
          << "a second command went ahead beside the holder";
      EXPECT_EQ(steps[2].out, list.out);
    }
  }
}

// Two hosts of their own (mount namespaces with /run folders of their own)
// on one network, as containers or test hosts: while commands of one are
// stopped holding an adapter's change lock and the library's access lock,
// the other's adapter list and a change of its adapter of the same serial
// number answer as always, keeping nobody waiting.
TEST(LocksE2E, AHostOfItsOwnOnTheSameNetworkKeepsNobodyWaiting) {
  Sandbox a("locks_network_a"), b("locks_network_b");
  a.writeFleet(kFleet);
  b.writeFleet(kFleet);
  b.shareNetworkWith(a);
  const RunResult list = b.plugin({"-t", "adapter", "listcli"});
  ASSERT_NE(list.out.find("Adapters: Adapter_HX1600_ZSLOCKA"), std::string::npos) << list.out;
  // The holders stay stopped after the run that started them ends.
  const std::vector<Step> started = Steps(
      a, "stopped() { for i in $(seq 1 6000); do\n"
         "  s=$(sed 's/.*) //' /proc/$1/stat 2>/dev/null | cut -d' ' -f1); [ \"$s\" = T ] && break; sleep 0.01\n"
         "done; echo $s; }\n"
         "$L HBATEST_AFTER_LOCK='adapter.ZSLOCKA.:stop' " + DPort("setcli", kA0, "true") + " > /dev/null 2>&1 &\n"
         "change=$!\nstep echo \"$(stopped $change) $change\"\n"
         "$L HBATEST_FREEZE_OPEN=1 $P -t adapter listcli > /dev/null 2>&1 &\n"
         "access=$!\nstep echo \"$(stopped $access) $access\"\n");
  ASSERT_EQ(started.size(), 2u);
  std::vector<pid_t> holders;
  for (const Step &s : started) {
    EXPECT_EQ(s.out.substr(0, 2), "T ") << "a holder did not stop with its lock";
    holders.push_back(static_cast<pid_t>(atol(s.out.c_str() + 2)));
  }
  const std::vector<Step> steps =
      Steps(b, "export HBACORE_ACCESS_LOCK_SECONDS=5 HBACORE_CHANGE_LOCK_SECONDS=5\n"
               "run $P -t adapter listcli\nrun " + DPort("setcli", kA0, "false") + "\n");
  for (pid_t pid : holders)
    if (pid > 0) kill(pid, SIGKILL);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].out, list.out);
  EXPECT_EQ(Field(steps[1].out, "Message"), "Success") << steps[1].out;
}

// Another account holds 19,000 flocks of files of its own (the kernel's lock
// table long: the lock files' tests hold 76,000 for a moment; holding them
// for a whole run of commands would slow every reader of the table on the
// machine for as long) and binds the socket names the locks' anchors used
// to have, before root's commands run: the adapter list and a change answer
// as always, and a change of an adapter whose lock a stopped command holds
// is refused once its bound ends, naming the holder, and changes nothing.
TEST(LocksE2E, AnotherAccountsFloodOfLocksAndSocketNamesKeepNoCommandWaiting) {
  Sandbox sb("locks_flood");
  sb.writeFleet(kFleet);
  const RunResult list = sb.plugin({"-t", "adapter", "listcli"});
  ASSERT_NE(list.out.find("Adapters: Adapter_HX1600_ZSLOCKA"), std::string::npos) << list.out;
  ASSERT_EQ(Field(sb.plugin({"-t", "port", "-s", "dportdiag", "setcli", kA1, "false"}).out, "Message"), "Success");
  const std::string as = "setpriv --reuid=65534 --regid=65534 --clear-groups /tmp/squatter ";
  std::string script = "cp " HBA_TEST_BIN_DIR "/test_e2e_squatter /tmp/squatter && chmod 755 /tmp/squatter\n";
  script += as + "flood 19000 > /tmp/flood 2>&1 &\nothers=$!\n";
  script += as + "bind /run/hbacore/access.0F3668A9.lock /run/hbacore/adapter.ZSLOCKA.lock "
                 "/run/hbacore/adapter.ZSLOCKB.lock /run/hbacore/hostfile.hba%2Econf.lock "
                 "/run/hbacore/store.driver-options.lock > /tmp/squat 2>&1 &\nothers=\"$others $!\"\n";
  script += Until("[ $(cat /tmp/flood /tmp/squat 2>/dev/null | grep -c ready) = 2 ]") +
            "step sh -c 'cat /tmp/flood /tmp/squat | grep -c ready'\n"
            "run $P -t adapter listcli\n"
            "run " + DPort("setcli", kA0, "true") + "\n"
            "$L HBATEST_AFTER_LOCK='adapter.ZSLOCKA.:stop' " + DPort("setcli", kA0, "false") + " > /tmp/one 2>&1 &\n"
            "holder=$!\n"
            "for i in $(seq 1 6000); do\n"
            "  s=$(sed 's/.*) //' /proc/$holder/stat 2>/dev/null | cut -d' ' -f1); [ \"$s\" = T ] && break; sleep 0.01\n"
            "done\n"
            "step echo \"$s $holder\"\n"
            "HBACORE_CHANGE_LOCK_SECONDS=1 run " + DPort("setcli", kA1, "true") + "\n"
            "kill -CONT $holder; wait $holder\nstep cat /tmp/one\n"
            "run " + DPort("getcli", kA0) + "\nrun " + DPort("getcli", kA1) + "\n"
            "kill $others; wait\n";
  const std::vector<Step> steps = Steps(sb, script);
  ASSERT_EQ(steps.size(), 8u);
  ASSERT_EQ(steps[0].out, "2\n") << "the other account's processes did not both start";
  EXPECT_EQ(steps[1].out, list.out);
  EXPECT_EQ(Field(steps[2].out, "Message"), "Success") << steps[2].out;
  ASSERT_EQ(steps[3].out.substr(0, 2), "T ") << "the holder did not stop with the lock";
  const std::string holder = steps[3].out.substr(2, steps[3].out.size() - 3);
  EXPECT_EQ(steps[4].out.substr(0, steps[4].out.find('\n') + 1),
            "hbaplugin: /run/hbacore/adapter.ZSLOCKA.lock: held by process " + holder + "\n");
  EXPECT_EQ(Field(steps[4].out, "Message"), "Failed, Another change of this adapter is in progress") << steps[4].out;
  EXPECT_EQ(Field(steps[5].out, "Message"), "Success") << steps[5].out;
  EXPECT_EQ(Field(steps[6].out, "Diagnostics Port Status"), "false") << steps[6].out;
  EXPECT_EQ(Field(steps[7].out, "Diagnostics Port Status"), "false") << "the refused change changed the adapter";
}

// A change that waits for its adapter's lock sleeps in the kernel (it is a
// waiter of the kernel's lock table): over two seconds of its wait it takes
// next to no processor time and is hardly ever woken. When its bound ends it
// names the holder's process on standard error, then refuses.
TEST(LocksE2E, AWaiterSleepsAndNamesTheHolder) {
  Sandbox sb("locks_waiter");
  sb.writeFleet(kFleet);
  ASSERT_EQ(Field(sb.plugin({"-t", "port", "-s", "dportdiag", "setcli", kA0, "true"}).out, "Message"), "Success");
  std::vector<Step> steps = Steps(
      // The holder keeps the lock until the waiter has ended.
      sb, "rm -f /tmp/release\n"
          "flock -o /run/hbacore/adapter.ZSLOCKA.lock sh -c 'until [ -e /tmp/release ]; do sleep 0.1; done'"
          " > /dev/null &\nholder=$!\n" +
          Until("grep -q \" $holder \" /proc/locks") + "HBACORE_CHANGE_LOCK_SECONDS=5 " +
          DPort("setcli", kA0, "false") + " > /tmp/waiter 2>&1 &\nwaiter=$!\n" +
          Until("grep -q -- \"-> FLOCK.* $waiter \" /proc/locks") +
          "step grep -- \"-> FLOCK.* $waiter \" /proc/locks\n"
          "step sh -c 'ls -li /run/hbacore; cat /proc/locks'\n"
          // Processor ticks and wake-ups of all its threads.
          "use() { cat /proc/$waiter/task/*/stat | sed 's/.*) //' | awk '{t += $12 + $13} END {print t}'; }\n"
          "woken() { cat /proc/$waiter/task/*/status | awk '/ctxt_switches/ {n += $2} END {print n}'; }\n"
          "t0=$(use); w0=$(woken); sleep 2; t1=$(use); w1=$(woken)\n"
          "step echo $(( t1 - t0 )) $(( w1 - w0 ))\n"
          "wait $waiter\ntouch /tmp/release\nstep cat /tmp/waiter\nstep echo $holder\nwait\n");
  ASSERT_EQ(steps.size(), 5u);
  // One line of the waiter's in the kernel's lock table, blocked; the lock
  // folder and the whole table are shown when it is not so.
  ASSERT_EQ(std::count(steps[0].out.begin(), steps[0].out.end(), '\n'), 1)
      << "the waiter is not waiting in the kernel's lock table once:\n"
      << steps[0].out << steps[1].out;
  steps.erase(steps.begin(), steps.begin() + 2);
  int ticks = -1, wakeups = -1;
  ASSERT_EQ(sscanf(steps[0].out.c_str(), "%d %d", &ticks, &wakeups), 2) << steps[0].out;
  EXPECT_LE(ticks, 3) << "the waiter spent processor time while it waited";
  EXPECT_LE(wakeups, 20) << "the waiter was woken while nothing freed the lock";
  const std::string said = "hbaplugin: /run/hbacore/adapter.ZSLOCKA.lock: held by process " + steps[2].out;
  EXPECT_EQ(steps[1].out.substr(0, said.size()), said) << steps[1].out;
  EXPECT_EQ(Field(steps[1].out, "Message"), "Failed, Another change of this adapter is in progress") << steps[1].out;
}

// A threaded program of the library forks children while one of its threads
// waits for and takes an adapter's lock, then dies holding it: none of the
// children, alive still, holds the lock, and the next change of the adapter
// goes ahead at once.
TEST(LocksE2E, NoLockReachesAForkedChild) {
  Sandbox sb("locks_forks");
  sb.writeFleet(kFleet);
  ASSERT_TRUE(sb.useStageWithProgram("test_e2e_fork_client"));
  ASSERT_EQ(Field(sb.plugin({"-t", "port", "-s", "dportdiag", "setcli", kA0, "true"}).out, "Message"), "Success");
  const std::vector<Step> steps = Steps(
      sb, "flock /run/hbacore/adapter.ZSLOCKA.lock sleep 1 &\nholder=$!\n" +
          Until("grep -q \" $holder \" /proc/locks") +
          "step $F ZSLOCKA /tmp/children\n"
          "HBACORE_CHANGE_LOCK_SECONDS=5 run " + DPort("setcli", kA0, "false") + "\n"
          "step sh -c 'n=0; for c in $(cat /tmp/children); do [ -d /proc/$c ] && n=$((n + 1)); done;"
          " [ $n -gt 10 ] && echo alive'\n"
          "kill -9 $(cat /tmp/children)\nwait\n"
          "run " + DPort("getcli", kA0) + "\n");
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].status, 137) << steps[0].out;
  EXPECT_EQ(steps[0].out, "held\n");
  EXPECT_EQ(Field(steps[1].out, "Message"), "Success") << steps[1].out;
  EXPECT_LT(steps[1].ms, Scaled(4000)) << "the next change waited for a child of the dead holder";
  EXPECT_EQ(steps[2].out, "alive\n") << "the children did not live through the next change";
  EXPECT_EQ(Field(steps[3].out, "Diagnostics Port Status"), "false") << steps[3].out;
}

// A user other than root is told so before any lock is made.
TEST(LocksE2E, AUserOtherThanRootIsRefusedBeforeAnyLock) {
  Sandbox sb("locks_not_root");
  sb.writeFleet(kFleet);
  const std::vector<Step> steps =
      Steps(sb, "rm -rf /run/hbacore\n"
                "cd /tmp && step setpriv --reuid=65534 --regid=65534 --clear-groups $P -t adapter listcli\n"
                "step ls -A /run\n");
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].status, 1) << steps[0].out;
  EXPECT_EQ(steps[0].out, "Error: You must be root to use this program.\n");
  EXPECT_EQ(steps[1].out, "\n") << "a refused run made a lock";
}

}  // namespace

// Edits of the persistent bindings and LUN masks in the driver's store by
// several processes at once, on two ports of two adapters that share the
// store, in rounds: every edit answered with success shows afterwards.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/fixtures/conf_module.h"
#include "tests/support/sandbox.h"

namespace {

// Port A/0 with targets a (LUNs 0-2), b, c, d; port B/0 with e (LUNs 0-1)
// and f.
std::string Fleet() {
  std::string f;
  auto target = [&](const char *port, int i, char x, int luns) {
    char b[256];
    snprintf(b, sizeof b, "[target %s/%d]\nwwnn = 500600000000%c000\nwwpn = 500600000000%c100\nport_id = 0100%c0\n",
             port, i, x, x, x);
    f += b;
    for (int l = 0; l < luns; ++l) f += "[lun " + std::string(port) + "/" + std::to_string(i) + "/" + std::to_string(l) + "]\n";
  };
  f += "[adapter A]\n[port A/0]\nwwpn = 21:00:00:1d:7a:01:00:00\n";
  target("A/0", 0, 'a', 3);
  target("A/0", 1, 'b', 1);
  target("A/0", 2, 'c', 1);
  target("A/0", 3, 'd', 1);
  f += "[adapter B]\n[port B/0]\nwwpn = 21:00:00:1d:7a:02:00:00\n";
  target("B/0", 0, 'e', 2);
  target("B/0", 1, 'f', 1);
  return f;
}

const char kA[] = "2100001d7a010000";
const char kB[] = "2100001d7a020000";

// The stored binding of target x to an id on the port of slot i.
std::string Bound(int slot, char x, int id) {
  char b[256];
  snprintf(b, sizeof b,
           "scsi-zda%d-tgt-%d-di-0-node=500600000000%c000\\\\;scsi-zda%d-tgt-%d-di-0-port=500600000000%c100\\\\;"
           "scsi-zda%d-tgt-%d-di-0-control=00\\\\;",
           slot, id, x, slot, id, x, slot, id);
  return b;
}

struct Round {
  std::vector<std::string> edits;  // client arguments, all run at once
  std::string shown;               // what the store holds afterwards
};

// The host of the edits: the store client beside the program, the fleet,
// and the driver's configuration module with room for the options text.
void SetUpHost(hbatest::Sandbox &sb) {
  ASSERT_TRUE(sb.useStageWithProgram("test_e2e_store_client"));
  sb.writeFleet(Fleet());
  fixtures::WriteDriverConfModule(sb.workDir());
}

// Shell lines that make the store bind a on A/0 and e on B/0 (in the store
// file and the module).
std::string FirstStore() {
  return "printf 'options zda2xxx\\n' > /etc/modprobe.conf\n"
         "printf 'scsi-zda0-adapter-port=2100001d7a010000\\\\;" +
         Bound(0, 'a', 0) + "scsi-zda1-adapter-port=2100001d7a020000\\\\;" + Bound(1, 'e', 0) +
         "\\n' > /etc/zda2xxx.conf\n$C load || echo load failed\n";
}

TEST(StoreEditsE2E, EditsOfOneStoreAtOnceAreAllKept) {
  hbatest::Sandbox sb("store_edits");
  SetUpHost(sb);
  if (HasFatalFailure()) return;

  const std::string a = kA, b = kB;
  const Round rounds[] = {
      {{"bind " + a + " b 1", "bind " + a + " c 2", "lun " + a + " a 1 0", "lun " + a + " a 2 0",
        "bind " + b + " f 1", "lun " + b + " e 1 0"},
       "ids a=0 b=1 c=2\nluns a0=on a1=off a2=off\nids e=0 f=1\nluns e0=on e1=off\n"},
      {{"unbind " + a + " b", "bind " + a + " d 3", "lun " + a + " a 1 1", "lun " + a + " a 0 0",
        "unbind " + b + " f", "lun " + b + " e 0 0"},
       "ids a=0 c=2 d=3\nluns a0=off a1=on a2=off\nids e=0\nluns e0=off e1=off\n"},
      {{"bind " + a + " b 4", "unbind " + a + " c", "lun " + a + " a 2 1", "bind " + b + " f 2",
        "lun " + b + " e 1 1"},
       "ids a=0 b=4 d=3\nluns a0=off a1=on a2=on\nids e=0 f=2\nluns e0=off e1=on\n"},
  };
  // One run: /etc belongs to it. The store binds a on A/0 and e on B/0.
  std::string script = "C=/opt/PelgFcEsxcliPlugin/bin/test_e2e_store_client\n" + FirstStore();
  std::string expected;
  for (size_t r = 0; r < sizeof rounds / sizeof rounds[0]; ++r) {
    const Round &round = rounds[r];
    for (size_t i = 0; i < round.edits.size(); ++i)
      script += "$C " + round.edits[i] + " >/tmp/out." + std::to_string(i) + " 2>/tmp/err." + std::to_string(i) + " &\n";
    script += "wait\necho round " + std::to_string(r) + "\n";
    expected += "round " + std::to_string(r) + "\n";
    for (size_t i = 0; i < round.edits.size(); ++i) {
      script += "cat /tmp/out." + std::to_string(i) + "\n";
      const std::string &e = round.edits[i];
      expected += e.substr(0, e.find(' ')) + " 0\n";
    }
    script += "$C show " + a + " a\n$C show " + b + " e\n";
    expected += round.shown;
  }
  const hbatest::RunResult r = sb.run({"/bin/bash", "-c", script});
  EXPECT_EQ(r.out, expected) << r.err;
}

// A binding save of b (its discovered id 1) to id 4 on A/0, and its undoing,
// read by another process all the while, then killed at each of its renames
// in turn: every read shows the binding before the save or after it, never
// b at its discovered id.
TEST(StoreEditsE2E, ASaveReadOrKilledMidwayShowsTheOldOrTheNewBinding) {
  hbatest::Sandbox sb("store_save_whole");
  SetUpHost(sb);
  if (HasFatalFailure()) return;
  const std::string a = kA;
  // Each read as one word: old, new or what it showed.
  std::string script = "C=/opt/PelgFcEsxcliPlugin/bin/test_e2e_store_client\n" + FirstStore() +
                       "look() { r=$($C show " + a + " a | tr '\\n' ' ')\n"
                       "  case \"$r\" in 'ids a=0 luns a0=on a1=on a2=on ') echo old ;;\n"
                       "  'ids a=0 b=4 luns a0=on a1=on a2=on ') echo new ;; *) echo \"$r\" ;; esac; }\n"
                       "( for i in $(seq 60); do look; done ) > /tmp/reads &\n"
                       "for i in $(seq 8); do $C bind " + a + " b 4; $C unbind " + a + " b; done >/dev/null 2>&1\n"
                       "wait\nsort -u /tmp/reads | grep -v -x -e old -e new\necho kills\n";
  // One run per rename of the save, until the save ends unkilled.
  const char kRenames[] = "rename,renameat,renameat2";
  script += std::string("for n in $(seq 40); do\n") + FirstStore() + "  out=$(strace -f -qq -o /dev/null -e trace=" +
            kRenames + " -e inject=" + kRenames + ":signal=KILL:when=$n $C bind " + a + " b 4 2>/dev/null)\n" +
            "  look\n  [ \"$out\" = 'bind 0' ] && break\ndone | uniq\n";
  const hbatest::RunResult r = sb.run({"/bin/bash", "-c", script});
  EXPECT_EQ(r.out, "kills\nold\nnew\n") << r.err;
}

}  // namespace

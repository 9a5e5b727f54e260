// A run that ends before its command's work, as whole programs in the
// sandbox: the library's access lock held by another process, a link at
// the lock's name, /run read-only, the library's output file that cannot be
// made, a user other than root. Under a verb's plain entry the answer is one
// document of that verb (every field it declares, the cause in the one that
// tells the outcome), under its twin the text; the cause is one line on standard error, and
// nothing changes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;

const char kPort[] = "FC_21:00:00:1d:7a:32:00:00";
const char kBusy[] = "Failed, Another command holds the library's access lock; nothing was changed";
const char kNotMade[] = "Failed, The library's access lock could not be made; nothing was changed";
const char kNotRoot[] = "Error: You must be root to use this program.";

struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the set-up lines, then the program with the words, in one sandbox run
// (as root, or as nobody with a prefix such as setpriv); then the after lines.
Outcome RunAfter(const Sandbox &sb, const std::string &setup, const std::string &words,
                 const std::string &prefix = "", const std::string &after = "") {
  const std::string script = "P=/opt/PelgFcEsxcliPlugin/bin/hbaplugin\n" + setup + "\n" + prefix +
                             " $P " + words + " >out.txt 2>err.txt 9>&-\necho $? >status.txt\n" + after;
  const hbatest::RunResult r = sb.run({"/bin/bash", "-c", script});
  EXPECT_EQ(r.status, 0) << r.err;
  Outcome o;
  o.status = std::stoi("0" + ReadFile(sb.workDir() + "/status.txt"));
  o.out = ReadFile(sb.workDir() + "/out.txt");
  o.err = ReadFile(sb.workDir() + "/err.txt");
  return o;
}

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The document of a verb's early end: every field it declares, the message
// where the document has "MESSAGE" (its apostrophes escaped).
std::string EarlyDocument(const std::string &document, const std::string &message) {
  std::string escaped;
  for (char c : message) escaped += c == '\'' ? std::string("&apos;") : std::string(1, c);
  std::string out = document;
  out.replace(out.find("MESSAGE"), 7, escaped);
  return out;
}

// What the simulated host keeps: a checksum of each of its state files.
std::string HostState(const Sandbox &sb) {
  return hbatest::runCommand({"/bin/sh", "-c", "cd '" + sb.stateDir() +
                                                   "' && find . -type f ! -name lock | sort | xargs md5sum"})
      .out;
}

// An XML verb and its twin of each kind: a list (its one row tells the
// cause in its identifier's column) and a change (the cause in its Message,
// nothing known in its other fields).
struct Verb {
  const char *words;
  const char *document;  // null: a twin
};
const Verb kVerbs[] = {
    {"-t adapter list",
     "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<list type=\"structure\">\n"
     "<structure typeName=\"AdapterList\">\n<field name=\"Adapters\">\n<string>MESSAGE</string></field>\n"
     "</structure>\n</list>\n</output>\n"},
    {"-t adapter listcli", nullptr},
    {"-t port -s fec set FC_21:00:00:1d:7a:32:00:00 -r reset",
     "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"FECInfo\">\n"
     "<field name=\"Message\">\n<string>MESSAGE</string></field>\n<field name=\"Reboot Required\">\n"
     "<bool>false</bool></field>\n<field name=\"FEC\">\n<list type=\"structure\">\n</list>\n</field>\n"
     "</structure>\n</output>\n"},
    {"-t port -s fec setcli FC_21:00:00:1d:7a:32:00:00 -r reset", nullptr},
};

// The access lock held by another process, a symbolic link at its name, /run
// read-only, a file or a link at the lock folder's name (left as it is): the
// document or the text that says so, and nothing changed; one line on
// standard error names the lock's file (or folder) and the cause, or the
// holder's process.
TEST(StartupE2E, AnAccessLockThatCannotBeHadEndsTheRunWithTheVerbsAnswer) {
  Sandbox sb("startup_lock");
  sb.setEnv("HBACORE_ACCESS_LOCK_SECONDS=0");
  ASSERT_EQ(sb.plugin({"-t", "adapter", "listcli"}).status, 0);
  const std::string before = HostState(sb);
  // The lock's file, as the first run made it.
  const hbatest::RunResult made = sb.run({"/bin/sh", "-c", "ls /run/hbacore/access.*.lock"});
  ASSERT_EQ(Lines(made.out).size(), 1u) << made.out;
  const std::string lock = "L=" + Lines(made.out)[0] + "\n";
  const std::string file = Lines(made.out)[0];
  const struct {
    const char *name, *setup, *after;
    const char *message;
    std::string says;  // the line on standard error (a holder: up to its process id)
  } cases[] = {
      // This shell holds the lock while the program runs.
      {"held", "exec 9<>\"$L\"\nflock 9", "", kBusy, "hbaplugin: " + file + ": held by process "},
      {"a link at its name", "rm -f \"$L\"\nln -s /tmp/elsewhere \"$L\"", "rm -f \"$L\"", kNotMade,
       "hbaplugin: " + file + ": a symbolic link is at the lock file's name (Too many levels of symbolic links)"},
      {"/run read-only", "rm -rf /run/hbacore\nmount --bind -o ro /run /run", "", kNotMade,
       "hbaplugin: /run/hbacore: the lock folder could not be made (Read-only file system)"},
      // What is at the folder's name is left as it is.
      {"a file at the folder's name", "rm -rf /run/hbacore\necho x > /run/hbacore",
       "[ \"$(cat /run/hbacore)\" = x ] && rm /run/hbacore", kNotMade,
       "hbaplugin: /run/hbacore: something other than a folder is at its name (Not a directory)"},
      {"a link at the folder's name", "rm -rf /run/hbacore\nln -s /tmp /run/hbacore",
       "[ -L /run/hbacore ] && rm /run/hbacore", kNotMade,
       "hbaplugin: /run/hbacore: a symbolic link is at the lock folder's name (Too many levels of symbolic links)"},
  };
  for (const auto &c : cases) {
    for (const Verb &v : kVerbs) {
      SCOPED_TRACE(std::string(c.name) + ": " + v.words);
      const Outcome o = RunAfter(sb, lock + c.setup, v.words, "", c.after);
      EXPECT_EQ(o.out, v.document ? EarlyDocument(v.document, c.message) : c.message + std::string("\r\n"));
      if (v.document) {
        EXPECT_TRUE(hbatest::xmlWellFormed(o.out));
      }
      const std::vector<std::string> lines = Lines(o.err);
      ASSERT_EQ(lines.size(), 1u) << o.err;
      if (c.message == kBusy) {
        ASSERT_EQ(lines[0].compare(0, c.says.size(), c.says), 0) << lines[0];
        const std::string pid = lines[0].substr(c.says.size());
        EXPECT_TRUE(!pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos) << lines[0];
      } else {
        EXPECT_EQ(lines[0], c.says);
      }
      EXPECT_EQ(o.status, 0);
    }
  }
  EXPECT_EQ(HostState(sb), before) << "a refused command changed the host";
  EXPECT_NE(sb.plugin({"-t", "adapter", "listcli"}).out.find("Adapter_HX3222_ZSA32C0003"), std::string::npos);
}

// The library's output file cannot be made (/var/tmp read-only): the verb's
// answer names the file, and one line on standard error says which file and
// why. A folder at its name (empty or not) is no such end: it is moved aside
// whole, said in one line, and the verb answers as without it.
TEST(StartupE2E, AnOutputFileThatCannotBeMadeEndsTheRunWithTheVerbsAnswer) {
  Sandbox sb("startup_output");
  const std::string refused = "Failed, File not found: /var/tmp/zduapi-output.log";
  for (const Verb &v : kVerbs) {
    SCOPED_TRACE(v.words);
    const Outcome o = RunAfter(sb, "mount --bind -o ro /var/tmp /var/tmp", v.words);
    EXPECT_EQ(o.out, v.document ? EarlyDocument(v.document, refused) : refused + "\r\n");
    EXPECT_EQ(o.err, "hbaplugin: cannot open /var/tmp/zduapi-output.log: Read-only file system\n");
  }
  for (const char *plant : {"mkdir /var/tmp/zduapi-output.log", "mkdir /var/tmp/zduapi-output.log && touch /var/tmp/zduapi-output.log/x"}) {
    for (const Verb &v : kVerbs) {
      SCOPED_TRACE(std::string(plant) + ": " + v.words);
      const Outcome plain = RunAfter(sb, "", v.words);
      const Outcome o = RunAfter(sb, plant, v.words, "", "ls -A /var/tmp/zduapi-output.log.aside-* > left.txt");
      EXPECT_EQ(o.out, plain.out);
      EXPECT_EQ(o.err.substr(0, o.err.size() - 7),
                "hbaplugin: /var/tmp/zduapi-output.log: a folder of user 0, moved aside to "
                "/var/tmp/zduapi-output.log.aside-");
      EXPECT_EQ(ReadFile(sb.workDir() + "/left.txt"), strstr(plant, "/x") ? "x\n" : "") << "the folder was touched";
    }
  }
}

// A user other than root: the line on standard error, under a plain entry
// also its document, exit status 1, and nothing made in /var/tmp (not even
// the trace logs it is asked for).
TEST(StartupE2E, AUserOtherThanRootGetsTheTextAndNothingMore) {
  Sandbox sb("startup_nobody");
  sb.setEnv("ZDFC_DEBUG_LEVEL=65535");
  std::vector<Verb> verbs(std::begin(kVerbs), std::end(kVerbs));
  verbs.push_back({"", nullptr});  // the prompt
  for (const Verb &v : verbs) {
    SCOPED_TRACE(v.words);
    const Outcome o =
        RunAfter(sb, "", v.words, "setpriv --reuid=65534 --regid=65534 --clear-groups", "ls -A /var/tmp >made.txt");
    EXPECT_EQ(o.out, v.document ? EarlyDocument(v.document, kNotRoot) : "");
    EXPECT_EQ(o.err, kNotRoot + std::string("\n"));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(ReadFile(sb.workDir() + "/made.txt"), "");
  }
}

}  // namespace

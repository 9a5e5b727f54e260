// The staged namespaces (hbaparams, bbcr, bootconfig, bootconfigext) as whole
// program runs: a typed value that is not a whole value of its option is
// refused and stages nothing; the first setFile on a port makes the same
// checks of one option against another as later ones; a set that cannot
// remove its cache file commits nothing, and one whose commit fails keeps the
// file as it was; a change frozen on one adapter holds up that adapter's
// staged changes only.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;
using Words = std::vector<std::string>;

const char kStars[] = "****************************************************\n";
const char kXmlHead[] = "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n";
const char kPort[] = "FC_21:00:00:1d:7a:01:00:00";
const char kTarget[] = "50:06:01:60:3b:20:19:0a";  // LUN 3 only

// One 32 Gb board with a boot ROM of both kinds and one target with LUN 3;
// `port` adds keys to the port's section.
std::string Fleet(const std::string &port = "") {
  return "[adapter S]\ndevice = 0x2261\nsubsystem = 0x0432\noptionrom_flags = 0x000A\n[port S/0]\n" + port +
         "[target S/0/0]\nwwpn = 50:06:01:60:3b:20:19:0a\n[lun S/0/0/3]\n";
}

// A staged namespace: its word, its cache file's kind, the words before the
// options (bootconfigext takes its configuration word first) and the names
// of its result document.
struct Space {
  const char *name, *kind, *mode, *info, *field;
};
const Space kHba = {"hbaparams", "HBAParams", nullptr, "HBAParametersInfo", "HBAParameters"};
const Space kBbcr = {"bbcr", "BBCR", nullptr, "BBCRInfo", "BBCR"};
const Space kBoot = {"bootconfig", "BootConfig", nullptr, "BootConfigInfo", "BootConfig"};
const Space kBootExt = {"bootconfigext", "BootConfigExt", "UEFI", "BootConfigInfo", "BootConfig"};

Words Cmd(const Space &s, const char *verb, const Words &options = {}) {
  Words args = {"-t", "port", "-s", s.name, verb, kPort};
  if (s.mode) args.push_back(s.mode);
  args.insert(args.end(), options.begin(), options.end());
  return args;
}

std::string ErrorXml(const Space &s, const std::string &message) {
  return std::string(kXmlHead) + "<structure typeName=\"" + s.info + "\">\n<field name=\"Message\">\n<string>" +
         message + "</string></field>\n<field name=\"" + s.field +
         "\">\n<list type=\"structure\">\n</list>\n</field>\n</structure>\n</output>\n";
}

// The text form of a failed set: the reboot field before the message.
std::string SetErrorText(const Space &s, const std::string &message) {
  return std::string(kStars) + s.info + ":\nReboot Required: false\nMessage: " + message + "\n" + s.field + ": " +
         kStars;
}

std::string CachePath(const Sandbox &sb, const Space &s) {
  return sb.workDir() + "/opt-tmp/" + s.kind + "_" + kPort;
}

// The file's bytes, or "(absent)".
std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return "(absent)";
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The names in a directory, "." and ".." aside.
std::vector<std::string> Entries(const std::string &dir) {
  std::vector<std::string> names;
  if (DIR *d = opendir(dir.c_str())) {
    while (const dirent *e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// The value after "<label>: " in a text document ("" when absent).
std::string Field(const std::string &doc, const std::string &label) {
  const std::string at = label + ": ";
  const size_t from = doc.find(at);
  if (from == std::string::npos) return "";
  const size_t start = from + at.size();
  return doc.substr(start, doc.find('\n', start) - start);
}

TEST(PortStaging, TypedValuesThatAreNoWholeValueOfTheirOptionStageNothing) {
  Sandbox sb("port_staging_typed");
  sb.writeFleet(Fleet());
  const std::string lun = std::string(kTarget) + "-";
  struct Case {
    const Space *space;
    Words options;
  } cases[] = {
      {&kHba, {"-u", "0x10"}},
      {&kHba, {"-u", ""}},
      {&kHba, {"-u", "1x"}},
      {&kHba, {"-u", "+5"}},
      {&kHba, {"-u", "-1"}},
      {&kHba, {"-u", " 5"}},
      {&kHba, {"-u", "256"}},
      {&kHba, {"--port-down-retry-count", "9 "}},
      {&kHba, {"-o", "241"}},
      {&kHba, {"-y", "2.5"}},
      {&kHba, {"-z", "2048x"}},
      {&kHba, {"-z", "4294969344"}},  // 2048 beyond 32 bits
      {&kHba, {"-l", "1e2"}},
      {&kHba, {"-r", "0x1"}},
      {&kHba, {"-m", "Interrupt_When_Interrupt_Delay_Timer_Expires", "-e", "5s"}},
      {&kHba, {"-u", "12", "-w", ""}},  // a good value before a bad one stages neither
      {&kBbcr, {"-c", ""}},
      {&kBbcr, {"-c", "0x3"}},
      {&kBbcr, {"-c", "3a"}},
      {&kBbcr, {"-c", "-0"}},
      {&kBbcr, {"-c", "16"}},
      {&kBbcr, {"-b", "true", "-c", "4294967299"}},  // 3 beyond 32 bits
      {&kBoot, {"-j", lun + "3x"}},
      {&kBoot, {"-j", lun + "+3"}},
      {&kBoot, {"-j", lun + "65539"}},  // 3 beyond 16 bits
      {&kBoot, {"-j", lun}},
      {&kBoot, {"-j", "0x50:06:01:60:3b:20:19:0a-3"}},
      {&kBoot, {"-j", "50:06:01:60:3b:20:19:0a:00-3"}},
      {&kBoot, {"-j", "50:06:01:60:3b:20:19-3"}},
      {&kBoot, {"-j", "050:06:01:60:3b:20:19:0a-3"}},
      {&kBoot, {"-j", "00:00:00:00:00:00:00:00-x"}},
      {&kBoot, {"-j", "xyz"}},
      {&kBoot, {"-j", ""}},
      {&kBootExt, {"-n", "1x", "-p", kTarget, "-o", "3"}},
      {&kBootExt, {"-n", "", "-p", kTarget, "-o", "3"}},
      {&kBootExt, {"-n", "1", "-p", kTarget, "-o", "3x"}},
      {&kBootExt, {"-n", "1", "-p", kTarget, "-o", "65539"}},  // 3 beyond 16 bits
      {&kBootExt, {"-n", "1", "-p", std::string(kTarget) + ":ff", "-o", "3"}},
      {&kBootExt, {"-n", "1", "-p", "zz", "-o", "3"}},
      {&kBootExt, {"-n", "1", "-p", " 50:06:01:60:3b:20:19:0a", "-o", "3"}},
  };
  // Each file as a setFile without options writes it: the adapter's values.
  for (const Space *s : {&kHba, &kBbcr, &kBoot, &kBootExt})
    ASSERT_NE(sb.plugin(Cmd(*s, "setFile")).out.find("<string>Success</string>"), std::string::npos) << s->name;
  for (const Case &c : cases) {
    const std::string file = CachePath(sb, *c.space), before = ReadFile(file);
    ASSERT_NE(before, "(absent)");
    EXPECT_EQ(sb.plugin(Cmd(*c.space, "setFile", c.options)).out, ErrorXml(*c.space, "Failed, Invalid parameter"))
        << c.space->name << " " << c.options[0] << " '" << c.options[1] << "'";
    EXPECT_EQ(ReadFile(file), before) << c.space->name << " " << c.options[0] << " '" << c.options[1] << "'";
  }
  // The whole values are taken.
  const auto hba = sb.plugin(Cmd(kHba, "setFilecli", {"-u", "255", "-o", "007"}));
  EXPECT_EQ(Field(hba.out, "Login Retry Count"), "255") << hba.out;
  EXPECT_EQ(Field(hba.out, "Link Down Timeout In Seconds"), "7") << hba.out;
  EXPECT_EQ(Field(sb.plugin(Cmd(kBbcr, "setFilecli", {"-c", "15"})).out, "Data"), "BBCR Status: false");
  EXPECT_NE(ReadFile(CachePath(sb, kBbcr)).find("BBCR_Count=15\n"), std::string::npos);
  const auto drive = sb.plugin(Cmd(kBoot, "setFilecli", {"-j", "50:6:1:60:3B:20:19:A-3"}));
  EXPECT_EQ(Field(drive.out, "Drive 0 LUN"), "3") << drive.out;
  const auto target = sb.plugin(Cmd(kBootExt, "setFilecli", {"-n", "1", "-p", kTarget, "-o", "3"}));
  EXPECT_EQ(Field(target.out, "Message"), "Success") << target.out;
  EXPECT_NE(ReadFile(CachePath(sb, kBootExt)).find("Alternate_Boot_Target_1_LUN=3\n"), std::string::npos);
}

// The port's NVRAM holds loop only and operation mode 0 (interrupt for every
// completion); a first setFile checks against them as a later one does.
TEST(PortStaging, TheFirstSetFileChecksAgainstTheAdaptersValues) {
  Sandbox sb("port_staging_first");
  sb.writeFleet(Fleet("nvram_vars = 44:0\n"));
  const std::string file = CachePath(sb, kHba);
  const char kLoopOnly[] = "Failed, Connection Options value Loop_Only not supported for data rate value 16 Gbps and above";
  const char kDelay[] =  // as the XML form writes it
      "Failed, Interrupt Delay Timer value &gt; 0 not supported for Operation Mode value "
      "Interrupt_For_Every_I/O_Completion";
  ASSERT_EQ(Field(sb.plugin(Cmd(kHba, "setFilecli")).out, "Message"), "Success");
  const std::string created = ReadFile(file);
  ASSERT_NE(created.find("Connection_Options=0\n"), std::string::npos) << created;
  ASSERT_NE(created.find("Operation_Mode=0\n"), std::string::npos) << created;
  struct Case {
    Words options;
    const char *message;
  } cases[] = {
      {{"-d", "16_Gbps"}, kLoopOnly},
      {{"-u", "20", "-d", "16_Gbps"}, kLoopOnly},
      {{"-e", "3"}, kDelay},
  };
  for (const Case &c : cases) {
    for (bool first : {true, false}) {
      if (first) std::remove(file.c_str());
      EXPECT_EQ(sb.plugin(Cmd(kHba, "setFile", c.options)).out, ErrorXml(kHba, c.message))
          << c.options[0] << (first ? " first" : " later");
      // The refused first one leaves no file; a later one the file as it was.
      EXPECT_EQ(ReadFile(file), first ? "(absent)" : created) << c.options[0] << (first ? " first" : " later");
      if (first) {
        ASSERT_EQ(Field(sb.plugin(Cmd(kHba, "setFilecli")).out, "Message"), "Success");
      }
    }
  }
  // A commit of what was staged writes nothing the checks refused; then the
  // adapter holds 16 Gb/s point to point, which a first setFile of loop only
  // checks against.
  EXPECT_EQ(Field(sb.plugin(Cmd(kHba, "setcli")).out, "Message"), "Success");
  const auto get = sb.plugin(Cmd(kHba, "getcli"));
  EXPECT_EQ(Field(get.out, "Data Rate"), "Auto") << get.out;
  EXPECT_EQ(Field(get.out, "Interrupt Delay Timer In 100us"), "0") << get.out;
  EXPECT_EQ(Field(sb.plugin(Cmd(kHba, "setFilecli", {"-c", "Point_To_Point_Only", "-d", "16_Gbps"})).out, "Message"),
            "Success");
  EXPECT_EQ(Field(sb.plugin(Cmd(kHba, "setcli")).out, "Message"), "Success");
  EXPECT_EQ(ReadFile(file), "(absent)");
  EXPECT_EQ(sb.plugin(Cmd(kHba, "setFile", {"-c", "Loop_Only"})).out, ErrorXml(kHba, kLoopOnly));
  EXPECT_EQ(ReadFile(file), "(absent)");
  ASSERT_EQ(Field(sb.plugin(Cmd(kHba, "setFilecli")).out, "Message"), "Success");
  EXPECT_NE(ReadFile(file).find("Connection_Options=1\n"), std::string::npos);
}

// A refused setFile on a port with nothing staged leaves the cache folder as
// it was (no file made from the adapter's values), so the next set still
// finds nothing staged and changes nothing.
TEST(PortStaging, ARefusedFirstSetFileStagesNothing) {
  Sandbox sb("port_staging_refused_first");
  sb.writeFleet(Fleet("nvram_vars = 44:0\n"));  // loop only
  const std::string lun = std::string(kTarget) + "-";
  struct Case {
    const Space *space;
    Words options;
    const char *message;
  } cases[] = {
      {&kHba, {"-u", "0x10"}, "Failed, Invalid parameter"},
      {&kHba, {"-u", "12", "-d", "16_Gbps"},
       "Failed, Connection Options value Loop_Only not supported for data rate value 16 Gbps and above"},
      {&kBoot, {"-j", lun + "3x"}, "Failed, Invalid parameter"},
      {&kBoot, {"-d", "true", "-j", "xyz"}, "Failed, Invalid parameter"},
      {&kBootExt, {"-n", "1x", "-p", kTarget, "-o", "3"}, "Failed, Invalid parameter"},
      {&kBbcr, {"-c", "16"}, "Failed, Invalid parameter"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.space->name) + " " + c.options[0] + " " + c.options[1]);
    EXPECT_EQ(sb.plugin(Cmd(*c.space, "setFile", c.options)).out, ErrorXml(*c.space, c.message));
    EXPECT_EQ(Entries(sb.workDir() + "/opt-tmp"), std::vector<std::string>());
    const auto set = sb.plugin(Cmd(*c.space, "setcli"));
    EXPECT_EQ(Field(set.out, "Message"), "Failed, Invalid Request") << set.out;
  }
}

// Runs the command with the cache directory mounted read-only (inside the
// run's own mount namespace only).
hbatest::RunResult RunReadOnly(const Sandbox &sb, const Words &args) {
  Words argv = {"/bin/sh", "-c", "mount -o remount,bind,ro /opt/PelgFcEsxcliPlugin/tmp && exec \"$@\"", "sh",
                "/opt/PelgFcEsxcliPlugin/bin/hbaplugin"};
  argv.insert(argv.end(), args.begin(), args.end());
  return sb.run(argv);
}

TEST(PortStaging, ASetThatCannotRemoveItsFileCommitsNothing) {
  Sandbox sb("port_staging_read_only");
  sb.writeFleet(Fleet());
  // Each namespace: what it stages, the field that shows it, the adapter's
  // value and the staged one, the message of its file failure.
  struct Case {
    const Space *space;
    Words options;
    const char *label, *before, *after, *message;
  } cases[] = {
      {&kHba, {"-u", "20"}, "Login Retry Count", "8", "20", "Failed, Unknown"},
      {&kBbcr, {"-c", "5"}, "BBCR Configured", "0", "5", "Failed, File not found"},
      {&kBoot, {"-d", "true"}, "Selectable Boot", "false", "true", "Failed, Unknown"},
      {&kBootExt, {"-g", "true"}, "World Login", "false", "true", "Failed, Unknown"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.space->name);
    const std::string file = CachePath(sb, *c.space);
    ASSERT_EQ(Field(sb.plugin(Cmd(*c.space, "setFilecli", c.options)).out, c.label), c.after);
    const std::string staged = ReadFile(file);
    for (int round = 0; round < 2; ++round) {
      const auto set = RunReadOnly(sb, Cmd(*c.space, "setcli"));
      EXPECT_EQ(set.out, SetErrorText(*c.space, c.message)) << set.err;
      EXPECT_EQ(ReadFile(file), staged);
      EXPECT_EQ(Field(sb.plugin(Cmd(*c.space, "getcli")).out, c.label), c.before) << "nothing committed";
    }
    // Writable again, the next set commits it once and removes the file.
    const auto set = sb.plugin(Cmd(*c.space, "setcli"));
    EXPECT_EQ(Field(set.out, "Message"), "Success") << set.out;
    EXPECT_EQ(Field(set.out, c.label), c.after) << set.out;
    EXPECT_EQ(ReadFile(file), "(absent)");
    EXPECT_EQ(Entries(sb.workDir() + "/opt-tmp"), std::vector<std::string>()) << "nothing left beside it";
    EXPECT_EQ(Field(sb.plugin(Cmd(*c.space, "getcli")).out, c.label), c.after);
  }
  // A first setFile there cannot create the file: refused, nothing left.
  std::remove(CachePath(sb, kHba).c_str());
  EXPECT_EQ(RunReadOnly(sb, Cmd(kHba, "setFile", {"-u", "30"})).out, ErrorXml(kHba, "Failed, Unknown"));
  EXPECT_EQ(ReadFile(CachePath(sb, kHba)), "(absent)");
}

// What a setFile or set killed on its way leaves beside its cache file (a
// temporary whose maker is gone: no process holds its lock) is removed by the
// next command that edits that file; a temporary whose maker is at work
// (here one that holds its lock while the command runs) stays, and so do
// another port's.
TEST(PortStaging, TemporariesLeftByAKilledEditGoWithTheNextEditOfTheFile) {
  Sandbox sb("port_staging_left_temporaries");
  sb.writeFleet(Fleet());
  const std::string dir = sb.workDir() + "/opt-tmp/";
  mkdir(dir.c_str(), 0755);
  struct Case {
    const Space *space;
    const char *verb;
    Words options;
    bool staged;  // a setFile first (the set the kill cut short commits it)
  } cases[] = {
      {&kBbcr, "set", {}, true},
      {&kBbcr, "setFile", {"-c", "5"}, false},
      {&kHba, "setFile", {"-u", "20"}, true},
      {&kBoot, "setFile", {"-d", "true"}, false},
      {&kBootExt, "set", {}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.space->name) + " " + c.verb);
    if (c.staged) {
      ASSERT_EQ(Field(sb.plugin(Cmd(*c.space, "setFilecli", {})).out, "Message"), "Success");
    }
    const std::string own = std::string(c.space->kind) + "_" + kPort;
    const std::string killed = own + "_tmpK1lled", working = own + "_tmpAtWork",
                      other = std::string(c.space->kind) + "_FC_21:00:00:1d:7a:01:00:01_tmpK1lled";
    for (const std::string &name : {killed, working, other}) {
      std::ofstream(dir + name) << "left";
      ASSERT_EQ(ReadFile(dir + name), "left");
    }
    Words run = {"/usr/bin/flock", "/opt/PelgFcEsxcliPlugin/tmp/" + working,
                 "/opt/PelgFcEsxcliPlugin/bin/hbaplugin"};
    const Words command = Cmd(*c.space, c.verb, c.options);
    run.insert(run.end(), command.begin(), command.end());
    const hbatest::RunResult r = sb.run(run);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Success"), std::string::npos) << r.out;
    std::vector<std::string> left = Entries(dir);
    std::sort(left.begin(), left.end());
    std::vector<std::string> want = {other, working};
    if (ReadFile(CachePath(sb, *c.space)) != "(absent)") want.push_back(own);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(left, want);
    for (const std::string &name : Entries(dir)) std::remove((dir + name).c_str());
  }
}

// A commit the adapter refuses leaves the staged file as it was read, and the
// next set commits it.
TEST(PortStaging, AFailedCommitKeepsTheStagedFile) {
  Sandbox sb("port_staging_failed_commit");
  sb.writeFleet(Fleet("fault.SDUpdateNVRam = 1 x1\n"));
  const std::string file = CachePath(sb, kHba);
  ASSERT_EQ(Field(sb.plugin(Cmd(kHba, "setFilecli", {"-u", "20"})).out, "Message"), "Success");
  const std::string staged = ReadFile(file);
  EXPECT_EQ(sb.plugin(Cmd(kHba, "setcli")).out, SetErrorText(kHba, "Failed, NVRAM update failed"));
  EXPECT_EQ(ReadFile(file), staged);
  EXPECT_EQ(Field(sb.plugin(Cmd(kHba, "getcli")).out, "Login Retry Count"), "8");
  const auto set = sb.plugin(Cmd(kHba, "setcli"));
  EXPECT_EQ(Field(set.out, "Login Retry Count"), "20") << set.out;
  EXPECT_EQ(ReadFile(file), "(absent)");
  EXPECT_EQ(Field(sb.plugin(Cmd(kHba, "getcli")).out, "Login Retry Count"), "20");
}

// A staged change of one adapter frozen inside its NVRAM write, as a driver
// call that hangs would hold it: the changes of another adapter's staged
// settings go ahead at once, and the next change of the same adapter fails
// within the bound with its message, staging and changing nothing. Once the
// frozen change goes on, it ends with its own success.
const char kBusy[] = "Failed, Another change of this adapter is in progress";
// Adapter A (two ports) and adapter B, both boards with a boot ROM of each
// kind and a target with LUN 3 on every port.
const char kA0[] = "FC_21:00:00:1d:7a:0a:00:00";
const char kA1[] = "FC_21:00:00:1d:7a:0a:00:01";
const char kB0[] = "FC_21:00:00:1d:7a:0b:00:00";

std::string TwoAdapterFleet() {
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

Words PortCmd(const char *space, const char *verb, const char *port, const Words &options = {}) {
  Words args = {"-t", "port", "-s", space, verb, port};
  args.insert(args.end(), options.begin(), options.end());
  return args;
}

std::string Quoted(const Words &args) {
  std::string line;
  for (const std::string &w : args) line += " '" + w + "'";
  return line;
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
  for (const std::string &name : Entries(dir)) files[name] = ReadFile(dir + "/" + name);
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
      // A program built with AddressSanitizer wants its runtime first in
      // the list of libraries: the preloaded one comes before it.
      "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 "
      "LD_PRELOAD='" HBA_TEST_BIN_DIR "/libtest_e2e_freeze_nvram_write.so' \"$P\"" + Quoted(frozen) +
      " >/tmp/frozen.out 2>&1 &\n"
      "frozen=$!\n"
      "for i in $(seq 1 6000); do\n"
      "  s=$(sed 's/.*) //' /proc/$frozen/stat 2>/dev/null | cut -d' ' -f1); [ \"$s\" = T ] && break; sleep 0.01\n"
      "done\n"
      "printf '@@@ 0 0\\n%s\\n' \"$s\"\n"
      "export HBACORE_CHANGE_LOCK_SECONDS=1\n";
  for (const Words &c : commands)
    script += "t0=$(date +%s%N); out=$(timeout " + std::to_string(hbatest::hangSeconds()) + " \"$P\"" + Quoted(c) +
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

TEST(PortStaging, AFrozenCommitHoldsItsOwnAdapterOnly) {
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
    sb.writeFleet(TwoAdapterFleet());
    ASSERT_EQ(Field(sb.plugin(PortCmd(c.space, "setFilecli", kA0, c.stage)).out, "Message"), "Success");
    const std::map<std::string, std::string> staged = CacheFolder(sb);
    ASSERT_EQ(staged.size(), 1u);
    const std::vector<Words> commands = {
        // Another adapter: both namespaces staged and committed at once.
        PortCmd("hbaparams", "setFilecli", kB0, {"-u", "30"}),
        PortCmd("bootconfig", "setFilecli", kB0, {"-d", "true"}),
        PortCmd("hbaparams", "setcli", kB0),
        PortCmd("bootconfig", "setcli", kB0),
        // The same adapter, its frozen port and its other one: refused.
        PortCmd("hbaparams", "setFilecli", kA0, {"-u", "40"}),
        PortCmd("bootconfig", "setFilecli", kA0, {"-d", "true"}),
        PortCmd("hbaparams", "setFilecli", kA1, {"-u", "40"}),
        PortCmd("bootconfig", "setFilecli", kA1, {"-d", "true"}),
        PortCmd(c.space, "setcli", kA0),
        // Readers of the same adapter do not wait.
        PortCmd(c.space, "getcli", kA0),
    };
    const std::vector<Step> steps = BesideAFrozenChange(sb, PortCmd(c.space, "setcli", kA0), commands);
    ASSERT_EQ(steps.size(), commands.size() + 3);
    ASSERT_EQ(steps[0].out, "T\n") << "the change did not stop at its NVRAM write";
    // The frozen change never lets go while these run: a change that waited
    // for it would be refused at the bound, a reader that waited would be
    // killed as hung.
    for (size_t i = 0; i < 4; ++i) {
      const Step &s = steps[i + 1];
      EXPECT_EQ(Field(s.out, "Message"), "Success") << i << ": another adapter's change waited: " << s.out;
    }
    EXPECT_EQ(Field(steps[3].out, "Login Retry Count"), "30") << steps[3].out;
    EXPECT_EQ(Field(steps[4].out, "Selectable Boot"), "true") << steps[4].out;
    for (size_t i = 4; i < 9; ++i) {
      const Step &s = steps[i + 1];
      EXPECT_EQ(Field(s.out, "Message"), kBusy) << i << ": " << s.out;
      EXPECT_GE(s.ms, 900) << i << ": refused before the bound";
      EXPECT_LT(s.ms, 3000 * hbatest::timeFactor()) << i << ": the bound did not hold";
    }
    EXPECT_EQ(Field(steps[10].out, c.label), c.before) << "a reader waited: " << steps[10].out;
    // Nothing the refused changes asked is staged; another adapter's
    // commits left nothing either.
    EXPECT_EQ(steps[11].out, Listing(staged)) << "a refused change touched the cache folder";
    // The frozen change goes on to its end: committed, its file gone.
    EXPECT_EQ(steps.back().status, 0) << steps.back().out;  // the process ended by itself
    EXPECT_EQ(Field(steps.back().out, "Message"), "Success") << steps.back().out;
    EXPECT_EQ(Field(steps.back().out, c.label), c.after) << steps.back().out;
    EXPECT_TRUE(CacheFolder(sb).empty());
    EXPECT_EQ(Field(sb.plugin(PortCmd(c.space, "getcli", kA0)).out, c.label), c.after);
    EXPECT_EQ(Field(sb.plugin(PortCmd("hbaparams", "getcli", kA1)).out, "Login Retry Count"), "8");
    EXPECT_EQ(Field(sb.plugin(PortCmd("hbaparams", "getcli", kB0)).out, "Login Retry Count"), "30");
    // And the same adapter's changes work again.
    EXPECT_EQ(Field(sb.plugin(PortCmd("hbaparams", "setFilecli", kA1, {"-u", "40"})).out, "Message"), "Success");
    EXPECT_EQ(Field(sb.plugin(PortCmd("hbaparams", "setcli", kA1)).out, "Login Retry Count"), "40");
  }
}

}  // namespace

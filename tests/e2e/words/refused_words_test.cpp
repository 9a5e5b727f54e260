// Words a verb does not take, run as whole programs on the built-in fleet:
// each is refused with the parameter error's document (the one the verb
// shows for an identifier that names nothing), one line on standard error
// naming the word, and the simulated host (its state, NVRAM among it) and
// the cache folder of staged settings as they were.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;
using Words = std::vector<std::string>;

// Runs each row of a table as the plain verb and as its text form, beside a reference command that
// is known to be refused, and requires both to print the same document. The state and cache
// folders are read into a map once some settings are staged, and compared with it after each pair
// of runs, so a refusal that leaves a trace fails. A second test checks that accepted spellings
// still work, and a third that a refused personality word leaves the adapter's personality as it
// was. Each test keeps one sandbox throughout, so its runs build on each other.
const char kPort[] = "FC_21:00:00:1d:7a:32:00:00";  // the 32 Gb board's first port
// Has the same form as kPort but names no port of the fleet, so a verb given it answers with the
// parameter error the refused words are measured against.
const char kNoPort[] = "FC_21:00:00:1d:7a:09:00:00";
const char kAdapter[] = "Adapter_CX1022_ZSC10E0005";  // the converged adapter, CNA
const char kNoAdapter[] = "Adapter_HX9999_ZSX0000000";
const char kTarget[] = "FC_21:00:00:1d:7a:32:00:00_Target_50:0a:1d:00:32:00:00:00";
// Differs from kTarget in the port part alone; the target WWPN is the same.
const char kNoTarget[] = "FC_21:00:00:1d:7a:09:00:00_Target_50:0a:1d:00:32:00:00:00";
const char kTargetWwpn[] = "50:0a:1d:00:32:00:00:00";

// Every regular file below dir (path relative to it) with its bytes.
void Collect(const std::string &dir, const std::string &rel, std::map<std::string, std::string> &out) {
  DIR *d = opendir(dir.c_str());
  // A folder that does not exist adds nothing and is no error, so a wrong path would give an empty
  // result; the first test guards against that by asserting one known key.
  if (!d) return;
  while (const dirent *e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = dir + "/" + name;
    struct stat st;
    // lstat does not follow links, so a link to a folder is not descended into and cannot lead the
    // walk round in a circle.
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // rel carries its own trailing slash, so keys read like state/blobs/name. Folders themselves
      // get no entry: an empty one that appears or vanishes goes unnoticed.
      Collect(path, rel + name + "/", out);
    } else {
      std::ifstream f(path, std::ios::binary);
      out[rel + name] = std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
  }
  closedir(d);
}

// The prefixes keep the two trees apart in one map, so equal file names cannot overwrite each
// other. Comparing two snapshots shows added, removed and altered files alike, since names and
// whole contents are both held.
std::map<std::string, std::string> Snapshot(const Sandbox &sb) {
  std::map<std::string, std::string> files;
  Collect(sb.stateDir(), "state/", files);
  Collect(sb.workDir() + "/opt-tmp", "cache/", files);
  return files;
}

// One refused command line and the command whose answer it must share. The test puts words or
// reference after the same space, so the two runs differ only in what follows the verb.
struct Case {
  // The verb has to be the last element, because the test forms the text entry by appending cli to
  // it: setFile becomes setFilecli.
  Words space;      // the namespace words and the verb (its plain entry)
  Words words;      // after the verb
  // Compared with its quotation marks, so it must be spelled exactly as in words, case included:
  // -U, not -u.
  std::string bad;  // the word named on standard error
  Words reference;  // the same verb given an identifier that names nothing
};

// Builds the table afresh from short namespace lists. A new row needs a word the verb refuses and
// a reference that fails with the parameter error, or the test stops at that row.
std::vector<Case> Cases() {
  const Words hba = {"-t", "port", "-s", "hbaparams"}, boot = {"-t", "port", "-s", "bootconfig"},
              ext = {"-t", "port", "-s", "bootconfigext"}, bbcr = {"-t", "port", "-s", "bbcr"},
              fec = {"-t", "port", "-s", "fec"}, scm = {"-t", "port", "-s", "scmprofile"},
              beacon = {"-t", "port", "-s", "beacon"}, dport = {"-t", "port", "-s", "dportdiag"},
              stats = {"-t", "port", "-s", "stats"}, dmi = {"-t", "port", "-s", "dmi"},
              loop = {"-t", "port", "-s", "loopback"}, rw = {"-t", "port", "-s", "rwbuffer"},
              ping = {"-t", "port", "-s", "fcping"},
              ct = {"-t", "port", "-s", "ctdiag"};
  // Takes the list by value, so adding the verb changes a copy and hba, boot and the others can be
  // used again for the next row.
  auto in = [](Words space, const char *verb) {
    space.push_back(verb);
    return space;
  };
  // The port rows share this reference: the identifier alone is enough to draw the parameter
  // error, even for verbs such as loopback run that take more words.
  const Words noPort = {kNoPort};
  const std::string p = kPort;
  // The word named depends on the mistake. An unknown, repeated or valueless option is named
  // itself, a bad value is named instead of its option, and a surplus word is named as it stands.
  // So -u 256 names 256, while -u 21 -u 22 names -u. Long and short spellings count as one option:
  // after --login-retry-count 21, the -U is the repeat.
  return {
      {in(hba, "setFile"), {p, "--bogus", "1"}, "--bogus", noPort},
      {in(hba, "setFile"), {p, "-u"}, "-u", noPort},
      {in(hba, "setFile"), {p, "-u", "21", "-u", "22"}, "-u", noPort},
      {in(hba, "setFile"), {p, "--login-retry-count", "21", "-U", "22"}, "-U", noPort},
      {in(hba, "setFile"), {p, "-u", "-w", "3"}, "-u", noPort},
      {in(hba, "setFile"), {p, "-u", "256"}, "256", noPort},
      {in(hba, "setFile"), {p, "-w", "3", "extra"}, "extra", noPort},
      {in(hba, "setFile"), {p, "-d", "128_Gbps"}, "128_Gbps", noPort},
      {in(hba, "setFile"), {p, "-x", "abc"}, "abc", noPort},
      {in(hba, "set"), {p, "-u", "5"}, "-u", noPort},
      {in(hba, "restoreDefaults"), {p, "now"}, "now", noPort},
      {in(hba, "save"), {p, "/tmp/params.txt", "extra"}, "extra", noPort},
      {in(hba, "get"), {p, "-x"}, "-x", noPort},
      {in(boot, "setFile"), {p, "-b", "LEGACY"}, "LEGACY", noPort},
      {in(boot, "setFile"), {p, "-a", "maybe"}, "maybe", noPort},
      {in(boot, "setFile"), {p, "--drive-8", "00:00:00:00:00:00:00:00"}, "--drive-8", noPort},
      {in(boot, "setFile"), {p, "-b", "UEFI", "-b", "BIOS"}, "-b", noPort},
      {in(boot, "set"), {p, "extra"}, "extra", noPort},
      {in(boot, "get"), {p, "-b", "UEFI", "-b", "BIOS"}, "-b", noPort},
      {in(ext, "setFile"), {p, "LEGACY"}, "LEGACY", noPort},
      {in(ext, "setFile"), {p, "-n", "1"}, "-n", noPort},
      {in(ext, "setFile"), {p, "UEFI", "-n", "8"}, "8", noPort},
      {in(ext, "setFile"), {p, "UEFI", "-p"}, "-p", noPort},
      {in(ext, "set"), {p, "banana"}, "banana", noPort},
      {in(ext, "get"), {p, "LEGACY"}, "LEGACY", noPort},
      {in(bbcr, "setFile"), {p, "-c", "16"}, "16", noPort},
      {in(bbcr, "setFile"), {p, "-b", "on"}, "on", noPort},
      {in(bbcr, "setFile"), {p, "-b", "true", "--bbcr-status", "false"}, "--bbcr-status", noPort},
      {in(bbcr, "set"), {p, "-c", "3"}, "-c", noPort},
      {in(fec, "set"), {p, "-f", "true", "-f", "false"}, "-f", noPort},
      {in(fec, "set"), {p, "-r", "now"}, "now", noPort},
      {in(fec, "set"), {p, "--bogus", "x"}, "--bogus", noPort},
      {in(scm, "set"), {p, "-a", "Reckless"}, "Reckless", noPort},
      {in(scm, "set"), {p, "-r"}, "-r", noPort},
      {in(beacon, "set"), {p, "blink"}, "blink", noPort},
      {in(beacon, "set"), {p, "ON", "extra"}, "extra", noPort},
      {in(dport, "set"), {p, "yes"}, "yes", noPort},
      {in(stats, "reset"), {p, "Driver"}, "Driver", noPort},
      {in(stats, "reset"), {p, "Firmware", "extra"}, "extra", noPort},
      {in(dmi, "save"), {p, "/tmp/sfp.bin", "xml"}, "xml", noPort},
      {in(dmi, "update"), {p, "/tmp/sfp.img", "WTD", "extra"}, "extra", noPort},
      {{"-t", "port", "updatenvram"}, {p, "/tmp/nvram.dat", "extra"}, "extra", noPort},
      {{"-t", "port", "-s", "fwdump", "get"}, {p, "/tmp/dump.bin", "extra"}, "extra", noPort},
      {in(loop, "run"), {p, "1x", "1", "8", "Ignore", "Internal", "CRPAT"}, "1x", noPort},
      {in(loop, "run"), {p, "1", "1", "8", "Never", "Internal", "CRPAT"}, "Never", noPort},
      {in(loop, "run"), {p, "1", "1", "8", "Ignore", "Internal", "Zigzag"}, "Zigzag", noPort},
      {in(loop, "run"), {p, "1", "1", "8", "Ignore", "Internal", "CRPAT", "extra"}, "extra", noPort},
      {in(loop, "run"), {p, "1", "1", "8", "Ignore", "Internal", "Custom", "-d", "A-B-C-D-E-F-G-H", "-d", "A-B-C-D-E-F-G-H"},
       "-d", noPort},
      // A custom pattern without the data pattern Custom, whatever it holds, and Custom without one.
      {in(loop, "run"), {p, "1", "1", "8", "Ignore", "Internal", "Random", "-d", "$(junk)"}, "-d", noPort},
      {in(loop, "run"), {p, "1", "1", "8", "Ignore", "Internal", "CRPAT", "--data-pattern", std::string(4096, 'x')},
       "--data-pattern", noPort},
      {in(loop, "run"), {p, "1", "1", "8", "Ignore", "Internal", "Custom"}, "Custom", noPort},
      {in(rw, "run"), {p, "1", "1", "8", "Ignore", "01010101", "-d", ""}, "-d", noPort},
      {in(rw, "run"), {p, "1", "1", "8", "Ignore", "custom"}, "custom", noPort},
      // A size in the range of the sizes that is none of them.
      {in(loop, "run"), {p, "1", "1", "9", "Ignore", "Internal", "CRPAT"}, "9", noPort},
      {in(rw, "run"), {p, "1", "1", "100", "Ignore", "CRPAT"}, "100", noPort},
      {in(hba, "setFile"), {p, "-z", "1000"}, "1000", noPort},
      {in(ping, "run"), {p, kTargetWwpn, "3", "true", "extra"}, "extra", noPort},
      {in(ping, "run"), {p, kTargetWwpn, "3x", "true"}, "3x", noPort},
      {in(ct, "run"), {p, "Ping", kTargetWwpn, "2", "true"}, "Ping", noPort},
      {{"-t", "adapter", "-s", "personality", "set"}, {kAdapter, "banana"}, "banana", {kNoAdapter}},
      {{"-t", "adapter", "-s", "personality", "set"}, {kAdapter, "FC", "now"}, "now", {kNoAdapter}},
      {{"-t", "adapter", "update"}, {kAdapter, "/tmp/image.bin", "XYZ"}, "XYZ", {kNoAdapter, "/tmp/image.bin", "MBI"}},
      {{"-t", "adapter", "update"}, {kAdapter, "/tmp/image.bin", "MBI", "extra"}, "extra",
       {kNoAdapter, "/tmp/image.bin", "MBI"}},
      {{"-t", "target", "-v", "iidma", "set"}, {kTarget, "fast"}, "fast", {kNoTarget}},
      {{"-t", "target", "-v", "iidma", "set"}, {kTarget, "8_Gbps", "extra"}, "extra", {kNoTarget}},
  };
}

// Label for failure messages, with a space after each word so output can follow directly. It shows
// the plain verb even when the text form was the one that failed.
std::string Line(const Case &c) {
  std::string s;
  for (const Words *w : {&c.space, &c.words})
    for (const std::string &x : *w) s += x + " ";
  return s;
}

// Goes through the table with both forms of each verb. The snapshot is taken once and never
// renewed, so a change left by one row also fails the rows after it; look at the first failure.
TEST(RefusedWords, EachIsTheParameterErrorAndChangesNothing) {
  Sandbox sb("refused_words");
  // A staged setting of every staged namespace, so that a refused edit of
  // an existing file shows too.
  sb.plugin({"-t", "port", "-s", "hbaparams", "setFile", kPort, "-u", "12"});
  sb.plugin({"-t", "port", "-s", "bbcr", "setFile", kPort, "-c", "3"});
  sb.plugin({"-t", "port", "-s", "bootconfig", "setFile", kPort, "-a", "true"});
  const auto before = Snapshot(sb);
  // Without this the comparisons could pass for nothing: were the staged file not found under this
  // key, the cache part of the snapshot might be empty before and after.
  ASSERT_EQ(before.count("cache/HBAParams_" + std::string(kPort)), 1u);
  for (const Case &c : Cases()) {
    for (bool text : {false, true}) {
      Words args = c.space, reference = c.space;
      // Has to come before the operands are added, while back() is still the verb; afterwards it
      // would alter the last operand.
      if (text) {
        args.back() += "cli";
        reference.back() += "cli";
      }
      args.insert(args.end(), c.words.begin(), c.words.end());
      reference.insert(reference.end(), c.reference.begin(), c.reference.end());
      const auto run = sb.plugin(args);
      // Runs before the snapshot is compared, so the reference command too must leave the files
      // alone.
      const auto expected = sb.plugin(reference);
      // Makes sure the reference itself was refused; otherwise two equal answers of another kind
      // would satisfy the next check.
      ASSERT_NE(expected.out.find("Failed, Invalid parameter"), std::string::npos) << Line(c) << expected.out;
      EXPECT_EQ(run.out, expected.out) << Line(c);
      // Only the plain entry answers in XML.
      if (!text) {
        EXPECT_TRUE(hbatest::xmlWellFormed(run.out)) << Line(c);
      }
      // One line, naming the word.
      EXPECT_NE(run.err.find("\"" + c.bad + "\""), std::string::npos) << Line(c) << run.err;
      // The first newline must be the last character. Empty output would pass here, as both sides
      // become npos, but the check above has already failed it.
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << Line(c) << run.err;
      EXPECT_TRUE(Snapshot(sb) == before) << Line(c);
    }
  }
}

// The words the verbs take still pass beside them.
TEST(RefusedWords, TheWordsTakenStillPass) {
  Sandbox sb("refused_words_taken");
  // Each word lies close to a refused one: an option in capitals, leading zeros read as decimal 7,
  // FALSE and auto in other case, and 1024 where the table has 1000 refused.
  auto run = sb.plugin({"-t", "port", "-s", "hbaparams", "setFilecli", kPort, "--LOGIN-RETRY-COUNT", "21", "-w", "007",
                        "-b", "FALSE", "-d", "auto", "-z", "1024"});
  EXPECT_NE(run.out.find("Login Retry Count: 21\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Port Down Retry Count: 7\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Frame Size: 1024\n"), std::string::npos) << run.out;
  // A word that is taken must not draw the line on standard error that a refused one does.
  EXPECT_EQ(run.err, "");
  // set commits in the boot mode staged; the mode word may follow the port.
  run = sb.plugin({"-t", "port", "-s", "bootconfigext", "setFilecli", kPort, "UEFI", "-e", "true"});
  EXPECT_NE(run.out.find("Message: Success"), std::string::npos) << run.out;
  // Relies on the file staged by the run before. The same verb with banana in place of UEFI is
  // refused in the table.
  run = sb.plugin({"-t", "port", "-s", "bootconfigext", "setcli", kPort, "UEFI"});
  EXPECT_NE(run.out.find("Message: Success"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

// The converged adapter keeps its personality when the word is none of
// FC and CNA; the words are compared without regard to case.
TEST(RefusedWords, APersonalityWordThatIsNoneIsRefused) {
  Sandbox sb("refused_words_personality");
  const Words get = {"-t", "adapter", "-s", "personality", "getcli", kAdapter};
  const std::string cna = sb.plugin(get).out;
  // The rest of the test relies on starting from CNA: a reading that stays the same means
  // something only if it is known.
  ASSERT_NE(cna.find("Personality: CNA"), std::string::npos) << cna;
  // Taken after the first reading, so files that run may have made are already counted.
  const auto before = Snapshot(sb);
  // FCoE begins with a valid word and "cna fc" is a single argument holding both, so matching only
  // the start of a word would let them through. The empty string is passed as a real argument.
  for (const char *word : {"banana", "ethernet", "FCoE", "", "cna fc"}) {
    const auto run = sb.plugin({"-t", "adapter", "-s", "personality", "setcli", kAdapter, word});
    EXPECT_EQ(run.out,
              "****************************************************\nAdapterPersonality:\nReboot Required: false\n"
              "Message: Failed, Invalid parameter\nPersonality: Unknown\n"
              "****************************************************\nUsage: set [adapter identifier]\r\n")
        << word;
    EXPECT_TRUE(Snapshot(sb) == before) << word;
    // The refusal prints Personality: Unknown, which says nothing of the adapter, so its
    // personality is asked for again.
    EXPECT_EQ(sb.plugin(get).out, cna) << word;
  }
  // Comes last because this word is accepted, and the earlier comparisons need the files
  // unchanged.
  const auto cnaAgain = sb.plugin({"-t", "adapter", "-s", "personality", "setcli", kAdapter, "cNa"});
  EXPECT_NE(cnaAgain.out.find("Message: Success\nPersonality: CNA\n"), std::string::npos) << cnaAgain.out;
}

}  // namespace

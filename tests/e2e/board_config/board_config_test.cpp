// The FC board configuration region as whole program runs: FEC and credit
// recovery changes of both ports of one adapter started at once all stay;
// writes the adapter answers done without storing them whole fail with the
// command's failure message and leave the current copy as it was; a change
// refused while another process holds the adapter's change lock changes
// nothing; and an image set whose signature region was not stored whole
// is never made the one the adapter starts from.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/fixtures/flash_memo.h"
#include "tests/fixtures/image_status.h"
#include "tests/fixtures/link_settings_regions.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/flashcfg/board_config_builder.h"
#include "tests/support/sandbox.h"

namespace {

using hbatest::RunResult;
using hbatest::Sandbox;
using Args = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

const char kStars[] = "****************************************************\n";
const char kBusy[] = "Failed, Another change of this adapter is in progress";
const char kP0[] = "FC_21:00:00:1d:7a:01:00:00";
const char kP1[] = "FC_21:00:00:1d:7a:01:00:01";

std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string &path, const Bytes &b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(b.data()),
                                              static_cast<std::streamsize>(b.size()));
}

bool Succeeded(const RunResult &r) { return r.status == 0 && r.out.find("Message: Success\n") != std::string::npos; }

// The outputs of the commands of one sandbox run, split at the marker lines
// "@@@ <exit status>" the script prints before each.
std::vector<RunResult> Split(const std::string &all) {
  std::vector<RunResult> results;
  for (size_t at = all.find("\n@@@ "); at != std::string::npos;) {
    const size_t body = all.find('\n', at + 5);
    if (body == std::string::npos) break;
    RunResult r;
    r.status = atoi(all.substr(at + 5, body - at - 5).c_str());
    const size_t next = all.find("\n@@@ ", body);
    r.out = all.substr(body + 1, next == std::string::npos ? std::string::npos : next - body - 1);
    results.push_back(r);
    at = next;
  }
  return results;
}

std::string Quoted(const Args &args) {
  std::string line = "\"$P\"";
  for (const std::string &a : args) line += " '" + a + "'";
  return line;
}

// Starts every command (hbaplugin arguments) at once in one run of the
// sandbox and waits for all: their exit statuses and outputs, in order.
std::vector<RunResult> AtOnce(const Sandbox &sb, const std::vector<Args> &commands) {
  std::vector<RunResult> results = sb.pluginsAtOnce(commands);
  EXPECT_EQ(results.size(), commands.size()) << "the run of the commands failed";
  return results;
}

std::string Hex(uint32_t code) {
  char b[16];
  snprintf(b, sizeof b, "%x", code);
  return b;
}

// Adapter A of the family (25 or 27), two ports up at 16 Gbps, its board
// configuration region (both copies on 27) from the fixtures, with the
// fixtures' templates in a private copy of the installation. With `stale`
// the second copy holds other bytes past the SerDes part, as a copy left
// from before may.
class BoardHost {
 public:
  BoardHost(Sandbox &sb, uint32_t vcx, const std::string &adapterKeys = "", bool stale = false)
      : sb_(sb), vcx_(vcx) {
    const std::string stage = sb.workDir() + "/stage";
    EXPECT_EQ(hbatest::runCommand({"/bin/cp", "-a", hbatest::stageDir(), stage}).status, 0);
    std::ofstream(stage + "/data/" + hbafixture::BoardConfigTemplateName(vcx))
        << hbafixture::BoardConfigTemplate(vcx);
    sb.setStageDir(stage);
    seed_[0xBA] = hbafixture::BoardConfigRegion(vcx, 2);
    std::string keys = "[adapter A]\nmodel = HX\nserial = SA\nsubvendor = 0x1D7A\nsubsystem = 0x0432\n" + adapterKeys;
    if (vcx == 27) {
      // The auxiliary image status whole, so that a header put back shows
      // as the one seeded.
      for (uint32_t code : {0x125u, 0x126u}) {
        hbatest::flash::StatusHeaderSpec header;
        header.mask = code == 0x125 ? 1 : 0;
        header.generation = code == 0x125 ? 2 : 1;
        header.signature = hbatest::flash::kAuxStatusSignature;
        seed_[code] = hbatest::flash::BuildImageStatusHeader(header);
        seed_[code].resize(0x10000, 0xFF);
      }
      seed_[0x10B] = seed_[0xBA];
      if (stale)
        for (size_t i = 0x10000; i < seed_[0x10B].size(); ++i) seed_[0x10B][i] = 0;
      keys += "device = 0x2281\nchip_revision = 1\nflash_layout = 0x95:0x10000, 0x96:0x10000, 0x125:0x10000, "
              "0x126:0x10000, 0xBA:0x20000, 0x10B:0x20000\n";
    } else {
      keys += "device = 0x2261\nflash_layout = 0xBA:0x20000\n";
    }
    for (const auto &s : seed_)
      keys += "region.0x" + Hex(s.first) + ".file = " +
              hbafixture::WriteRegionFile(sb.workDir() + "/seed." + Hex(s.first), s.second) + "\n";
    sb.writeFleet(keys + "[port A/0]\nspeed = 16\n[port A/1]\nspeed = 16\n");
  }
  RunResult run(const char *ns, const Args &words) const {
    Args argv = {"-t", "port", "-s", ns};
    argv.insert(argv.end(), words.begin(), words.end());
    return sb_.plugin(argv);
  }
  // What the adapter holds that a refused change must leave: the current
  // copy of the region (0xBA while nothing was made current since the
  // seed) and the image status headers that tell which copy is current.
  std::map<uint32_t, std::string> kept() const {
    std::map<uint32_t, std::string> held;
    for (uint32_t code : vcx_ == 27 ? std::vector<uint32_t>{0xBA, 0x95, 0x96, 0x125, 0x126}
                                    : std::vector<uint32_t>{0xBA}) {
      const std::string blob = sb_.stateDir() + "/blobs/region.A." + Hex(code);
      if (access(blob.c_str(), F_OK) == 0) {
        held[code] = ReadFile(blob);
      } else if (seed_.count(code)) {
        held[code] = std::string(seed_.at(code).begin(), seed_.at(code).end());
      } else {
        held[code] = "never written";
      }
    }
    return held;
  }

 private:
  Sandbox &sb_;
  uint32_t vcx_;
  std::map<uint32_t, Bytes> seed_;
};

std::string FecError(const char *message) {
  return std::string(kStars) + "FECInfo:\nReboot Required: false\nMessage: " + message + "\nFEC: " + kStars;
}
std::string BbcrError(const char *message) {
  return std::string(kStars) + "BBCRInfo:\nReboot Required: false\nMessage: " + message + "\nBBCR: " + kStars;
}
std::string FecShown(bool on) { return std::string("\nFEC_Status: ") + (on ? "true" : "false") + "\n"; }
std::string BbcrShown(int configured) {
  return "BBCR Status: false\n      BBCR Configured: " + std::to_string(configured) + "\n";
}

// Each round every value of both ports changes: the FEC of both and the
// credit recovery (off, BB_SC_N staged first) of both, the four sets at
// once. Every set answers success and shows afterwards.
TEST(BoardConfigE2E, ChangesOfBothPortsAtOnceAreAllKept) {
  for (uint32_t vcx : {25u, 27u}) {
    Sandbox sb("board_config_parallel_" + std::to_string(vcx));
    BoardHost host(sb, vcx);
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE("family " + std::to_string(vcx) + " round " + std::to_string(round));
      const bool fec = round % 2 == 0;
      const int bbscn[2] = {round + 2, 9 - round};
      for (int p = 0; p < 2; ++p)
        ASSERT_TRUE(Succeeded(host.run("bbcr", {"setFilecli", p ? kP1 : kP0, "-b", "false", "-c",
                                                std::to_string(bbscn[p])})));
      const std::string word = fec ? "true" : "false";
      const std::vector<RunResult> results =
          AtOnce(sb, {{"-t", "port", "-s", "fec", "setcli", kP0, "-f", word},
                      {"-t", "port", "-s", "fec", "setcli", kP1, "-f", word},
                      {"-t", "port", "-s", "bbcr", "setcli", kP0},
                      {"-t", "port", "-s", "bbcr", "setcli", kP1}});
      for (const RunResult &r : results) EXPECT_TRUE(Succeeded(r)) << r.out;
      for (int p = 0; p < 2; ++p) {
        const char *port = p ? kP1 : kP0;
        EXPECT_NE(host.run("fec", {"getcli", port}).out.find(FecShown(fec)), std::string::npos) << port;
        const RunResult bbcr = host.run("bbcr", {"getcli", port});
        EXPECT_NE(bbcr.out.find(BbcrShown(bbscn[p])), std::string::npos) << port << "\n" << bbcr.out;
      }
    }
  }
}

// The two credit recovery values of one port changed by two processes at
// once, each staging only its own value and committing it: a set answers
// success, or finds nothing left staged (the other one committed it), and
// both values show afterwards.
TEST(BoardConfigE2E, TwoValuesOfOnePortChangedAtOnceAreBothKept) {
  for (uint32_t vcx : {25u, 27u}) {
    Sandbox sb("board_config_bbcr_values_" + std::to_string(vcx));
    BoardHost host(sb, vcx);
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE("family " + std::to_string(vcx) + " round " + std::to_string(round));
      // From enabled (its live values shown) to disabled at a new BB_SC_N
      // (the configured values shown).
      ASSERT_TRUE(Succeeded(host.run("bbcr", {"setFilecli", kP0, "-b", "true", "-c", "1"})));
      ASSERT_TRUE(Succeeded(host.run("bbcr", {"setcli", kP0})));
      const std::string enable = "false";
      const std::string bbscn = std::to_string(round + 3);
      const Args stage[2] = {{"-t", "port", "-s", "bbcr", "setFilecli", kP0, "-b", enable},
                             {"-t", "port", "-s", "bbcr", "setFilecli", kP0, "-c", bbscn}};
      const Args set = {"-t", "port", "-s", "bbcr", "setcli", kP0};
      std::string script = "P=/opt/PelgFcEsxcliPlugin/bin/hbaplugin\n";
      for (int i = 0; i < 2; ++i)
        script += "( " + Quoted(stage[i]) + " >/dev/null 2>&1 && " + Quoted(set) + " >/tmp/out." +
                  std::to_string(i) + " 2>&1 ) &\n";
      script += "wait\nfor i in 0 1; do printf '\\n@@@ 0\\n'; cat /tmp/out.$i; done\n";
      const RunResult all = sb.run({"/bin/bash", "-c", script});
      const std::vector<RunResult> results = Split(all.out);
      ASSERT_EQ(results.size(), 2u) << all.out << all.err;
      for (const RunResult &r : results)
        EXPECT_TRUE(r.out.find("Message: Success\nReboot Required: true\n") != std::string::npos ||
                    r.out == BbcrError("Failed, Invalid Request"))
            << r.out;
      const std::string shown = host.run("bbcr", {"getcli", kP0}).out;
      EXPECT_NE(shown.find("BBCR Status: " + enable + "\n      BBCR Configured: " + bbscn + "\n"),
                std::string::npos)
          << shown;
    }
  }
}

// A write answered done that stores nothing (a lying write), or only its
// first half (a torn one, over a copy whose second half differs), or a
// second status header not written or not stored: the set fails with its
// message, the current copy and the headers that name it stay, the value
// shown stays, and the same set then works.
TEST(BoardConfigE2E, WritesNotStoredWholeFailAndChangeNothing) {
  struct Case {
    const char *what;
    uint32_t vcx;
    bool fec;
    const char *fault;
    bool stale;
  } cases[] = {
      {"lying write", 25, true, "fault.SDUpdateOptionRomEx2@0xBA = 0 x1\n", false},
      {"lying write", 25, false, "fault.SDUpdateOptionRomEx2@0xBA = 0 x1\n", false},
      {"lying write of the other copy", 27, true, "fault.SDUpdateOptionRomEx2@0x10B = 0 x1\n", false},
      {"lying write of the other copy", 27, false, "fault.SDUpdateOptionRomEx2@0x10B = 0 x1\n", false},
      {"torn write of the other copy", 27, true, "fault.SDUpdateOptionRomEx2@0x10B = torn x1\n", true},
      {"torn write of the other copy", 27, false, "fault.SDUpdateOptionRomEx2@0x10B = torn x1\n", true},
      // The status header that makes the other copy current (0x125) is
      // written, the second one (0x126) not: the first is put back.
      {"second status header not written", 27, true, "fault.SDUpdateOptionRomEx2@0x126 = 0x20000074 x1\n", false},
      {"second status header not written", 27, false, "fault.SDUpdateOptionRomEx2@0x126 = 0x20000074 x1\n", false},
      {"second status header not stored", 27, true, "fault.SDUpdateOptionRomEx2@0x126 = 0 x1\n", false},
      {"second status header not stored", 27, false, "fault.SDUpdateOptionRomEx2@0x126 = 0 x1\n", false},
  };
  for (const Case &c : cases) {
    const std::string what = std::string(c.what) + " family " + std::to_string(c.vcx) + (c.fec ? " fec" : " bbcr");
    SCOPED_TRACE(what);
    Sandbox sb("board_config_fault");
    BoardHost host(sb, c.vcx, c.fault, c.stale);
    const char *ns = c.fec ? "fec" : "bbcr";
    const Args set = c.fec ? Args{"setcli", kP0, "-f", "true"} : Args{"setcli", kP0};
    if (!c.fec) {
      ASSERT_TRUE(Succeeded(host.run("bbcr", {"setFilecli", kP0, "-b", "false", "-c", "5"})));
    }
    const auto before = host.kept();
    EXPECT_EQ(host.run(ns, set).out,
              c.fec ? FecError("Failed, FEC update failed") : BbcrError("Failed, NVRAM update failed"));
    EXPECT_TRUE(host.kept() == before) << "the adapter's current board configuration changed";
    const std::string old = c.fec ? FecShown(false) : BbcrShown(0);
    const std::string now = c.fec ? FecShown(true) : BbcrShown(5);
    EXPECT_NE(host.run(ns, {"getcli", kP0}).out.find(old), std::string::npos);
    // The staged value stays staged for the next set, which works.
    EXPECT_TRUE(Succeeded(host.run(ns, set)));
    EXPECT_NE(host.run(ns, {"getcli", kP0}).out.find(now), std::string::npos);
  }
}

// The program that holds an adapter's change lock, beside this test's own.
std::string HolderPath() {
  const std::string self = hbatest::selfPath();
  return self.substr(0, self.rfind('/') + 1) + "test_e2e_lock_holder";
}

// While another process holds the adapter's change lock past the bound
// (none here), the FEC set, the credit recovery set and the board
// configuration update each fail with their message and change nothing;
// once it is given back each works.
TEST(BoardConfigE2E, ChangesRefusedWhileAnotherChangeHoldsTheAdapter) {
  Sandbox sb("board_config_busy");
  BoardHost host(sb, 25);
  ASSERT_TRUE(Succeeded(host.run("bbcr", {"setFilecli", kP0, "-b", "false", "-c", "5"})));
  const flashcfgtest::BoardConfigFile file =
      flashcfgtest::MakeBoardConfig(flashcfgtest::kVarekFamily, 0x1D7A, 0x0432, 2, 1);
  const std::string data = sb.workDir() + "/brdcfg.dat";
  std::ofstream(data, std::ios::binary) << file.text;
  const std::vector<Args> changes = {{"-t", "port", "-s", "fec", "setcli", kP0, "-f", "true"},
                                     {"-t", "port", "-s", "bbcr", "setcli", kP0},
                                     {"-t", "adapter", "updatecli", "Adapter_HX_SA", data, "BrdCfg"}};
  sb.plugin({"-t", "adapter", "list"});
  const auto before = host.kept();
  std::string script =
      "P=/opt/PelgFcEsxcliPlugin/bin/hbaplugin\nmkfifo /tmp/hold /tmp/held\nexec 4<>/tmp/held\n"
      "LD_LIBRARY_PATH=/opt/PelgFcEsxcliPlugin/lib64 '" + HolderPath() +
      "' sa </tmp/hold >/tmp/held 2>/tmp/holder.err &\nholder=$!\n"
      // The holder's line says whether it holds the lock (one that says
      // busy lets the changes go ahead, and the checks fail).
      "exec 3>/tmp/hold\nread -t 60 -u 4 line\n"
      "export HBACORE_CHANGE_LOCK_SECONDS=0\n";
  for (const Args &c : changes) script += "printf '\\n@@@ 0\\n'; " + Quoted(c) + " 2>&1\n";
  script += "exec 3>&-\nwait $holder\nrc=$?\nprintf '\\n@@@ 0\\n'; echo \"$line $rc\"; cat /tmp/holder.err\n"
            "printf '\\n@@@ 0\\n'; echo $holder\n";
  const RunResult all = sb.run({"/bin/bash", "-c", script});
  const std::vector<RunResult> results = Split(all.out);
  ASSERT_EQ(results.size(), changes.size() + 2) << all.out << all.err;
  EXPECT_EQ(results[3].out, "held 0\n") << "the holder did not hold the lock";
  // Each refusal names the holder on standard error first.
  const std::string said = "hbaplugin: /run/hbacore/adapter.SA.lock: held by process " + results[4].out;
  EXPECT_EQ(results[0].out, said + FecError(kBusy));
  EXPECT_EQ(results[1].out, said + BbcrError(kBusy));
  EXPECT_EQ(results[2].out, said + std::string(kStars) + "FlashUpdate:\nReboot Required: false\nMessage: " + std::string(kBusy) + "\n" +
                                 kStars);
  EXPECT_TRUE(host.kept() == before) << "a refused change changed the board configuration";
  EXPECT_NE(host.run("fec", {"getcli", kP0}).out.find(FecShown(false)), std::string::npos);
  for (const Args &c : changes) {
    const RunResult r = sb.plugin(c);
    EXPECT_TRUE(Succeeded(r)) << c[4] << "\n" << r.out;
  }
}

}  // namespace

namespace {

using namespace hbatest::flash;

// The blobs of every region written, but one.
std::map<std::string, std::string> BlobsBut(const Sandbox &sb, const std::string &except) {
  std::map<std::string, std::string> all;
  const std::string dir = sb.stateDir() + "/blobs";
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.rfind("region.", 0) == 0 && name != except) all[name] = ReadFile(dir + "/" + name);
    }
    closedir(d);
  }
  return all;
}

std::string UpdateDoc(const char *message, bool reboot) {
  return std::string(kStars) + "FlashUpdate:\nReboot Required: " + (reboot ? "true" : "false") + "\nMessage: " +
         message + "\n" + kStars;
}

// The multiboot update of a dual-bank board running its primary set writes
// the secondary set, the signature region 0x9F first. A signature write
// answered done that stores nothing, or only its first half, fails the
// update before any other region or the image status is written; on the
// 64 Gb board a second image status header not written or not stored fails
// it with the primary set still the active one. The next update writes the
// set whole and makes it active.
TEST(BoardConfigE2E, ASetWhoseSignatureIsNotStoredWholeIsNeverMadeActive) {
  IltSpec dovo = ComponentFamilySpec(ComponentFamily::kDovo, 0x2281);
  dovo.regions.at(size_t(IltRegionIndex(dovo, 0x13))).payload = StampableConfigTable(0x444F564A);
  dovo.regions.at(size_t(IltRegionIndex(dovo, 0xCF))).payload = StampableConfigTable(0x444F5649);
  dovo.regions.at(size_t(IltRegionIndex(dovo, 0xBA))).payload = DovoBoardConfigRegion(0x4000, 0x11, 13);
  dovo.cardLists = {IltCardList{0, {{0x1D7A, 0x2281, 0x1D7A, 0x0464}}}};
  IltSpec varek = ComponentFamilySpec(ComponentFamily::kVarek, 0x2261);
  varek.cardLists = {IltCardList{0, {{0x1D7A, 0x2261, 0x1D7A, 0x0432}}}};
  std::string dovoLayout = "flash_layout = ";
  for (uint32_t code : {0x9E, 0x07, 0x11, 0xD2, 0xD1, 0xCF, 0x13, 0x101, 0xD3, 0x102, 0x103, 0xBA, 0x01, 0x9F, 0x09,
                        0x0A, 0x105, 0xF1, 0x106, 0x107, 0x108, 0xF0, 0x109, 0x10A, 0x10B, 0x02})
    dovoLayout += "0x" + Hex(code) + ":0x4000, ";
  dovoLayout += "0x95:0x10000, 0x96:0x10000, 0x125:0x10000, 0x126:0x10000, 0xDF:0x1000, 0x124:0x1000, 0x1C:0x1000\n";
  StatusHeaderSpec primary, secondary;
  primary.mask = 1;
  const std::string varekKeys =
      "device = 0x2261\nsubsystem = 0x0432\nflash_layout = 0x01:0x2000, 0x02:0x2000, 0x07:0x4000, 0x09:0x4000, "
      "0x9E:0x1000, 0x9F:0x1000, 0xE1:0x1000, 0xE5:0x1000, 0xD3:0x1000, 0xF0:0x1000, 0xD1:0x1000, 0xF1:0x1000, "
      "0xD2:0x1000, 0x95:0x1000, 0x96:0x1000, 0xDF:0x1000, 0x82:0x1000\n" +
      RegionKey(0x95, BuildImageStatusHeader(primary)) + RegionKey(0x96, BuildImageStatusHeader(secondary)) +
      RegionKey(0xDF, BuildFlashMemoBlock(FlashMemoSpec()));
  struct Case {
    const char *what;
    bool dovo;
    const char *fault;
    size_t signatureRegion;  // seeded with 0x5A bytes when not 0
    bool statusFault = false;  // the set is written whole; its image status is not
  } cases[] = {
      {"lying write, 64 Gb board", true, "fault.SDUpdateOptionRomEx2@0x9F = 0 x1\n", 0},
      {"torn write, 64 Gb board", true, "fault.SDUpdateOptionRomEx2@0x9F = torn x1\n", 0x4000},
      {"lying write, 32 Gb board", false, "fault.SDUpdateOptionRomEx2@0x9F = 0 x1\n", 0},
      {"torn write, 32 Gb board", false, "fault.SDUpdateOptionRomEx2@0x9F = torn x1\n", 0x1000},
      // The header that makes the secondary set active (0x96) is written,
      // the second one (0x95) is not: the first is put back, and the set
      // running stays the one the adapter starts from.
      {"second image status header not written, 64 Gb board", true,
       "fault.SDUpdateOptionRomEx2@0x95 = 0x20000074 x1\n", 0, true},
      {"second image status header not stored, 64 Gb board", true, "fault.SDUpdateOptionRomEx2@0x95 = 0 x1\n", 0,
       true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox sb("board_config_signature");
    sb.setEnv("HBACORE_NO_SLEEP=1");
    const IltSpec &spec = c.dovo ? dovo : varek;
    const std::string image = sb.workDir() + "/mbi.bin";
    WriteFile(image, BuildMultibootImage(spec));
    std::string keys = std::string("[adapter A]\nmodel = HX\nserial = SA\n") + c.fault;
    if (c.dovo) {
      const std::string board = sb.workDir() + "/board.bin";
      WriteFile(board, DovoBoardConfigRegion(0x4000, 0x5A, 7));
      keys += "device = 0x2281\nsubsystem = 0x0464\n" + dovoLayout +
              "flash_update_capability = 2\nregion.0xBA.file = " + board + "\n";
    } else {
      keys += varekKeys;
    }
    if (c.signatureRegion) {
      const std::string seed = sb.workDir() + "/signature.bin";
      WriteFile(seed, Bytes(c.signatureRegion, 0x5A));
      keys += "region.0x9F.file = " + seed + "\n";
    }
    sb.writeFleet(keys);
    sb.plugin({"-t", "adapter", "list"});
    const auto before = BlobsBut(sb, "region.A.9f");
    // The secondary set's image status header says it is active (the
    // adapter starts from the primary set, whose header stays active).
    const auto secondaryActive = [&] {
      const std::string header = ReadFile(sb.stateDir() + "/blobs/region.A.96");
      return !header.empty() && (header[0] & 1);
    };
    const Args update = {"-t", "adapter", "updatecli", "Adapter_HX_SA", image, "MBI"};
    EXPECT_EQ(sb.plugin(update).out, UpdateDoc("Failed, Flash Update Error", false));
    if (c.statusFault) {
      EXPECT_FALSE(secondaryActive()) << "the set written is active";
    } else {
      EXPECT_TRUE(BlobsBut(sb, "region.A.9f") == before) << "more than the signature region was written";
    }
    const RunResult again = sb.plugin(update);
    EXPECT_TRUE(Succeeded(again)) << again.out;
    EXPECT_TRUE(secondaryActive()) << "the set written is not active";
    const Bytes &signature = spec.regions.at(size_t(IltRegionIndex(spec, 0x9E))).payload;
    std::string written(signature.begin(), signature.end());
    written.resize(c.dovo ? 0x4000 : 0x1000, '\xFF');
    EXPECT_TRUE(ReadFile(sb.stateDir() + "/blobs/region.A.9f") == written) << "the signature of the set written";
  }
}

}  // namespace

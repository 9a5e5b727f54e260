// Updates killed mid-way, given a bad image, or answered by a write that
// stored nothing, as whole programs in the sandbox: a process killed with
// its flash session open, or holding the adapter, leaves the adapter to the
// next update, which runs and succeeds; an image that is not good for the
// adapter never opens a flash session, and one larger than its flash is not
// even read; an update that fails after writing leaves the adapter on the
// set it ran, with the regions both sets share as they were.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/flash_memo.h"
#include "tests/fixtures/image_status.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/fixtures/sfp_firmware.h"
#include "tests/fixtures/sfp_pages.h"
#include "tests/fixtures/vpd_images.h"
#include "tests/e2e/fwupdate/update_hosts.h"
#include "tests/support/sandbox.h"

namespace {

using namespace hbatest::flash;
using namespace updatehosts;

std::string SfpDoc(const std::string &message) {
  return std::string(kStars) + "SFPFirmwareUpdate:\nMessage: " + message + "\n" + kStars;
}

// Whether the simulated host holds a flash session open on any adapter.
bool SessionOpen(const Sandbox &sb) {
  return ReadFile(sb.stateDir() + "/state.conf").find("\nflash_update_session = 0x") != std::string::npos;
}

std::string Blob(const Sandbox &sb, const std::string &name) { return ReadFile(sb.stateDir() + "/blobs/" + name); }

// Runs the command with the waits of a real adapter (HBACORE_NO_SLEEP off)
// and kills it with SIGKILL once `reached` (a shell condition, $pid the
// command) holds, or, with `looks` given, after that many looks; its exit
// status: 137 when it was killed, its own when it ended first.
int KillWhen(const Sandbox &sb, const Args &command, const std::string &reached, int looks = 0) {
  std::string line = "HBACORE_NO_SLEEP=0 /opt/PelgFcEsxcliPlugin/bin/hbaplugin";
  for (const std::string &a : command) line += " '" + a + "'";
  const std::string script = line + " >/dev/null 2>&1 &\npid=$!\nn=0\n" + "until " + reached +
                             "; do\n"
                             "  kill -0 $pid 2>/dev/null || break\n"
                             "  n=$((n + 1)); [ " + std::to_string(looks) + " -eq 0 ] || [ $n -lt " +
                             std::to_string(looks) + " ] || break\n"
                             "done\n"
                             "kill -KILL $pid 2>/dev/null\nwait $pid\necho $?\n";
  const RunResult r = sb.run({"/bin/bash", "-c", script});
  return atoi(r.out.c_str());
}

const char kSessionOpened[] = "grep -qs '^flash_update_session = 0x' \"$ZARUDEVO_STATE/state.conf\"";

// A 64 Gb board whose port carries the transceiver the module image is for.
const char kSfpPort[] = "FC_21:00:00:1d:7a:01:00:00";

void SfpHost(Sandbox &sb, const std::string &keys = "") {
  sb.setEnv("HBACORE_NO_SLEEP=1");
  const auto page = fixtures::sfp16GFcWithDiagnostics()
                        .text(20, 16, "WTD")
                        .text(40, 16, "KXLV318-240-E-ZP")
                        .sfpChecksums()
                        .page();
  sb.writeFleet("[adapter S]\ndevice = 0x2281\nsupported_speeds = 16,32,64\next_attributes = 0x2\n" + keys +
                "[port S/0]\nsfp = " + fixtures::HexOf(page.data(), page.size()) + "\n");
  WriteBytes(sb.workDir() + "/good.img", fixtures::SfpFirmwareImage().bytes());
}

Args SfpUpdate(const std::string &file) { return {"-t", "port", "-s", "dmi", "updatecli", kSfpPort, file, "WTD"}; }

// Each kind of update killed after it began changing the adapter: an
// online update with its flash session open, an offline one after its
// first region write, a module firmware update while its image file
// (a FIFO nobody writes) holds it up. The next update of the adapter runs
// and succeeds, and leaves no session open.
TEST(UpdateFaultsE2E, AKilledUpdateLeavesTheAdapterToTheNext) {
  struct Row {
    const char *name;
    std::function<void(Sandbox &)> host;
    Args update;
    std::string reached;
  } rows[] = {
      {"varek online", [](Sandbox &sb) { VarekHost(sb, true); }, kVarekUpdate, kSessionOpened},
      {"dovo online", [](Sandbox &sb) { DovoHost(sb); }, kDovoUpdate, kSessionOpened},
      // The secondary set's first region, the adapter signature.
      {"varek offline", [](Sandbox &sb) { VarekHost(sb, false); }, kVarekUpdate,
       "[ -e \"$ZARUDEVO_STATE/blobs/region.V.9f\" ]"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    std::string name = std::string("update_killed_") + row.name;
    for (char &c : name) c = c == ' ' ? '_' : c;
    Sandbox sb(name);
    row.host(sb);
    EXPECT_EQ(KillWhen(sb, row.update, row.reached), 137) << "not killed mid-way";
    const RunResult next = sb.plugin(row.update);
    EXPECT_TRUE(Succeeded(next)) << next.out;
    EXPECT_FALSE(SessionOpen(sb));
    const std::string adapter = row.update[3] == "Adapter_HX32_SV" ? "V" : "D";
    EXPECT_EQ(RunningSet(sb, adapter), 2) << "the written set is not the one the adapter starts from";
  }
  SCOPED_TRACE("module firmware");
  Sandbox sb("update_killed_sfp");
  SfpHost(sb);
  const std::string fifo = sb.workDir() + "/image.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The kernel names the wait of an open of a FIFO without a writer; where
  // it does not, a few thousand looks stand for the wait.
  const int killed = KillWhen(sb, SfpUpdate(fifo), "grep -qs wait_for_partner /proc/$pid/wchan", 3000);
  // Killed while it waits on the FIFO, or it refused the FIFO by itself.
  EXPECT_TRUE(killed == 137 || killed == 0) << killed;
  EXPECT_FALSE(SessionOpen(sb));
  EXPECT_EQ(sb.plugin(SfpUpdate(sb.workDir() + "/good.img")).out, SfpDoc("Success"));
  EXPECT_EQ(Blob(sb, "sfp_firmware.S.0"), ReadFile(sb.workDir() + "/good.img"));
  EXPECT_FALSE(SessionOpen(sb));
}

// An update that cannot have the adapter while another one changes it (the
// wait bounded to a second here) fails; once the other is gone the next one
// runs.
TEST(UpdateFaultsE2E, AnUpdateKeptWaitingTooLongFails) {
  Sandbox sb("update_kept_waiting");
  VarekHost(sb, true);
  std::string program = "/opt/PelgFcEsxcliPlugin/bin/hbaplugin";
  for (const std::string &a : kVarekUpdate) program += " '" + a + "'";
  // The first holds the adapter with its session open, the second waits
  // for it, then the first is killed.
  const RunResult r = sb.run({"/bin/bash", "-c",
                              "HBACORE_NO_SLEEP=0 " + program + " >/dev/null 2>&1 &\npid=$!\n" + "until " +
                                  kSessionOpened + "; do kill -0 $pid 2>/dev/null || break; done\n" +
                                  "HBACORE_CHANGE_LOCK_SECONDS=1 " + program + "\n" +
                                  "kill -KILL $pid\nwait $pid\necho $?\n"});
  EXPECT_EQ(r.out, UpdateDoc(false, "Failed, Another change of this adapter is in progress") + "137\n");
  const RunResult next = sb.plugin(kVarekUpdate);
  EXPECT_TRUE(Succeeded(next)) << next.out;
  EXPECT_EQ(RunningSet(sb, "V"), 2);
}

// An image that is not good for the adapter is refused before the flash
// session opens: with the session's end failing on the adapter, none is
// left open, and nothing is written.
TEST(UpdateFaultsE2E, ABadImageOpensNoFlashSession) {
  const char kEndFails[] = "fault.SDEndFlashUpdate = 0x20000074\n";
  struct Case {
    const char *name;
    Bytes image;
    const char *dovo, *varek;  // the message of each family's flow
  };
  Bytes good = BuildMultibootImage(DovoSpec());
  Bytes truncated(good.begin(), good.begin() + good.size() / 2);
  IltSpec other = DovoSpec();
  other.cardLists = {IltCardList{0, {{0x1D7A, 0x2281, 0x1D7A, 0x0999}}}};
  const char kNotValid[] = "Failed, File not Valid", kError[] = "Failed, Flash Update Error";
  const Case mbi[] = {
      {"not an image", Bytes(4096, 0x5A), kNotValid, kError},
      {"another board's image", BuildMultibootImage(other), kNotValid, kError},
      {"image cut short", truncated, kError, kError},
      {"empty file", Bytes(), "Failed, Invalid File Size", "Failed, Invalid File Size"},
  };
  for (bool dovo : {true, false}) {
    Sandbox sb(dovo ? "update_bad_image_dovo" : "update_bad_image_varek");
    if (dovo)
      DovoHost(sb, kEndFails);
    else
      VarekHost(sb, true, kEndFails);
    const std::string adapter = dovo ? "D" : "V";
    const std::string headers = Headers(sb, adapter);
    for (const Case &c : mbi) {
      SCOPED_TRACE(std::string(dovo ? "dovo " : "varek ") + c.name);
      WriteBytes(sb.workDir() + "/bad.bin", c.image);
      Args update = dovo ? kDovoUpdate : kVarekUpdate;
      update[4] = "bad.bin";
      EXPECT_EQ(sb.plugin(update).out, UpdateDoc(false, dovo ? c.dovo : c.varek));
      EXPECT_FALSE(SessionOpen(sb));
      EXPECT_EQ(Headers(sb, adapter), headers);
      EXPECT_EQ(Blob(sb, "region." + adapter + ".9f"), "") << "the inactive set was written";
    }
  }
  Sandbox sb("update_bad_image_sfp");
  SfpHost(sb, kEndFails);
  fixtures::SfpFirmwareImage otherPart;
  otherPart.partNumber = "KXLV318-999-E-ZP";
  std::vector<uint8_t> header = fixtures::SfpFirmwareImage().bytes();
  header.resize(256);
  const struct {
    const char *name;
    std::vector<uint8_t> image;
    const char *message;
  } sfp[] = {
      {"bad checksum", fixtures::SfpFirmwareImage().withChecksum(1).bytes(), "Failed, Checksum Error"},
      {"header only", header, "Failed, SFP FW file not supported for this SFP"},
      {"empty file", {}, "Failed, Invalid File Size"},
      {"another part number", otherPart.bytes(), "Failed, SFP FW file not supported for this SFP"},
  };
  for (const auto &c : sfp) {
    SCOPED_TRACE(std::string("module firmware ") + c.name);
    WriteBytes(sb.workDir() + "/bad.img", Bytes(c.image.begin(), c.image.end()));
    EXPECT_EQ(sb.plugin(SfpUpdate(sb.workDir() + "/bad.img")).out, SfpDoc(c.message));
    EXPECT_FALSE(SessionOpen(sb));
    EXPECT_EQ(Blob(sb, "sfp_firmware.S.0"), "");
  }
}

// The offline update of a board running its primary set writes the
// secondary set, then the header that makes it active, then the primary's.
// A header write answered done that stored nothing fails the update, and
// the header already written gets its old contents back: the adapter starts
// from its running set as it was. The next update runs.
TEST(UpdateFaultsE2E, AnImageStatusWriteThatStoredNothingFailsTheOfflineUpdate) {
  const struct {
    const char *name, *keys;
    int running;
  } rows[] = {
      {"the new set's header", "fault.SDUpdateOptionRomEx2@0x96 = 0 x1\n", 1},
      {"the old set's header", "fault.SDUpdateOptionRomEx2@0x95 = 0 x1\n", 1},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    Sandbox sb(std::string("update_status_lie_") + (&row == rows ? "new" : "old"));
    VarekHost(sb, false, row.keys);
    const std::string headers = Headers(sb, "V");
    EXPECT_EQ(sb.plugin(kVarekUpdate).out, UpdateDoc(false, "Failed, Flash Update Error"));
    EXPECT_EQ(RunningSet(sb, "V"), row.running);
    EXPECT_EQ(Headers(sb, "V"), headers);
    const RunResult next = sb.plugin(kVarekUpdate);
    EXPECT_TRUE(Succeeded(next)) << next.out;
    EXPECT_EQ(RunningSet(sb, "V"), 3 - row.running);
  }
}

// The MPI and PEP regions are the same in both image sets: an update of the
// first dual-bank family writes them in place, before the image status makes
// its set active. An update that fails after that (a later region refused,
// or answered done with nothing stored, the MPI region torn, either header
// of the switch) puts back their old contents, with the headers: the adapter
// starts from the set it ran, as it was. Where the headers cannot be put
// back (refused at each of the three tries) and the new set is what they
// name, the update is done: it answers success, and the shared regions hold
// the new images.
TEST(UpdateFaultsE2E, AFailedUpdateLeavesTheSharedRegionsAsTheyWere) {
  // The whole MPI region seeded, so that a torn write of it shows.
  const std::string seeded =
      RegionKey(0xD3, Bytes(0x1000, 0x3D)) + RegionKey(0xD1, Bytes(48, 0x1D)) + RegionKey(0xD2, Bytes(48, 0x2D));
  const IltSpec spec = ComponentFamilySpec(ComponentFamily::kVarek, 0x2261);
  const Bytes &mpi = spec.regions.at(size_t(IltRegionIndex(spec, 0xD3))).payload;
  const struct {
    const char *name, *keys;
    bool done;
    bool onlineOnly = false;
  } rows[] = {
      {"a later region refused", "fault.SDUpdateOptionRomEx2@0x02 = 0x20000074 x1\n", false},
      // The online update announces the firmware before its region, the last.
      {"the new firmware refused", "fault.SDSendFlashUpdateFWAttributes = 0x20000074 x1\n", false, true},
      {"a later region not stored", "fault.SDUpdateOptionRomEx2@0x02 = 0 x1\n", false},
      {"the MPI region torn", "fault.SDUpdateOptionRomEx2@0xD3 = torn x1\n", false},
      {"the new set's header refused", "fault.SDUpdateOptionRomEx2@0x96 = 0x20000074 x1\n", false},
      {"the old set's header refused", "fault.SDUpdateOptionRomEx2@0x95 = 0x20000074 x1\n", false},
      {"the old set's header refused, the new one kept",
       "fault.SDUpdateOptionRomEx2@0x95 = 0x20000074 x1\nfault.SDUpdateOptionRomEx2@0x96 = 0x20000074 x3 after 1\n",
       true},
  };
  int n = 0;
  for (const auto &row : rows) {
    for (bool online : {true, false}) {
      if (row.onlineOnly && !online) continue;
      SCOPED_TRACE(std::string(row.name) + (online ? " (online)" : " (offline)"));
      Sandbox sb("update_shared_regions_" + std::to_string(n++));
      VarekHost(sb, online, seeded + row.keys);
      const std::string headers = Headers(sb, "V");
      std::vector<std::string> shared;
      for (uint32_t code : {0xD3u, 0xD1u, 0xD2u}) shared.push_back(Whole(sb, "V", code, 0x1000));
      const RunResult r = sb.plugin(kVarekUpdate);
      if (row.done) {
        EXPECT_TRUE(Succeeded(r)) << r.out;
        EXPECT_EQ(RunningSet(sb, "V"), 2);
        EXPECT_TRUE(Whole(sb, "V", 0xD3, 0x1000).substr(0, mpi.size()) == std::string(mpi.begin(), mpi.end()))
            << "the MPI region does not hold the new image";
        continue;
      }
      EXPECT_EQ(r.out, UpdateDoc(false, "Failed, Flash Update Error"));
      EXPECT_EQ(RunningSet(sb, "V"), 1);
      EXPECT_EQ(Headers(sb, "V"), headers);
      EXPECT_TRUE(Whole(sb, "V", 0xD3, 0x1000) == shared[0]) << "the MPI region does not hold its old contents";
      EXPECT_TRUE(Whole(sb, "V", 0xD1, 0x1000) == shared[1]) << "the PEP firmware region changed";
      EXPECT_TRUE(Whole(sb, "V", 0xD2, 0x1000) == shared[2]) << "the PEP SoftROM region changed";
      EXPECT_FALSE(SessionOpen(sb));
    }
  }
}

// The second dual-bank family's switch makes the written set active, then
// the written copy of the board configuration. When the second step fails
// (its header refused, or answered done with nothing stored), the first is
// undone too: the update fails, and a fresh read shows the set and the
// board configuration copy the adapter ran. The next update runs.
TEST(UpdateFaultsE2E, ABoardConfigurationCopyNotSwitchedUndoesTheSetSwitch) {
  const struct {
    const char *name, *keys;
  } rows[] = {
      {"refused", "fault.SDUpdateOptionRomEx2@0x125 = 0x20000074 x1\n"},
      {"not stored", "fault.SDUpdateOptionRomEx2@0x125 = 0 x1\n"},
  };
  const std::string seeded = FirstBoardConfigCopy();
  int n = 0;
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    Sandbox sb("update_aux_switch_" + std::to_string(n++));
    DovoHost(sb, seeded + row.keys);
    auto aux = [&sb] { return AuxHeaders(sb); };
    const std::string before = aux();
    EXPECT_EQ(sb.plugin(kDovoUpdate).out, UpdateDoc(false, "Failed, Flash Update Error"));
    EXPECT_EQ(RunningSet(sb, "D"), 1) << "the written set is the one the adapter starts from";
    EXPECT_EQ(aux(), before) << "the board configuration copy in use changed";
    const RunResult next = sb.plugin(kDovoUpdate);
    EXPECT_TRUE(Succeeded(next)) << next.out;
    EXPECT_EQ(RunningSet(sb, "D"), 2);
    EXPECT_NE(aux(), before);
  }
}

// The power lost on each write of an update of the first dual-bank family
// (the shared regions written in place, then the switch): the next update of
// the adapter, here one given another board's image (refused before it
// writes), first settles the interrupted one. The adapter then runs a
// matching pair: the set it ran with the shared regions as they were, or
// the written set with the images the uninterrupted update left there. A
// good update runs after it.
TEST(UpdateFaultsE2E, AnUpdateCutBeforeItsSwitchIsSettledByTheNext) {
  const std::string seeded =
      RegionKey(0xD3, Bytes(0x1000, 0x3D)) + RegionKey(0xD1, Bytes(48, 0x1D)) + RegionKey(0xD2, Bytes(48, 0x2D));
  IltSpec other = ComponentFamilySpec(ComponentFamily::kVarek, 0x2261);
  other.cardLists = {IltCardList{0, {{0x1D7A, 0x2261, 0x1D7A, 0x0999}}}};
  const Bytes otherImage = BuildMultibootImage(other);
  const std::vector<uint32_t> shared = {0xD3, 0xD1, 0xD2};
  for (bool online : {true, false}) {
    // What the uninterrupted update leaves in the shared regions.
    Sandbox ref(std::string("update_cut_ref_") + (online ? "online" : "offline"));
    VarekHost(ref, online, seeded);
    std::vector<std::string> before, after;
    for (uint32_t code : shared) before.push_back(Whole(ref, "V", code, 0x1000));
    ASSERT_TRUE(Succeeded(ref.plugin(kVarekUpdate)));
    for (uint32_t code : shared) after.push_back(Whole(ref, "V", code, 0x1000));
    ASSERT_NE(before, after);
    // The secondary set, the shared regions, the headers, the memo block.
    std::vector<uint32_t> cuts = {0x9F, 0x09, 0xE5, 0xD3, 0xD1, 0x02, 0x96, 0x95, 0xDF};
    if (online) cuts.insert(cuts.begin() + 5, 0xD2);
    int n = 0;
    for (uint32_t cut : cuts) {
      char at[16];
      snprintf(at, sizeof at, "@0x%x", cut);
      SCOPED_TRACE(std::string(online ? "online" : "offline") + ", power lost at " + at);
      Sandbox sb(std::string("update_cut_") + (online ? "online_" : "offline_") + std::to_string(n++));
      std::string keys;
      for (const char *call : {"SDUpdateOptionRomEx", "SDUpdateOptionRomEx2", "SDUpdateOptionRomOffset"})
        keys += std::string("fault.") + call + at + " = poweroff x1\n";
      VarekHost(sb, online, seeded + keys);
      ASSERT_EQ(sb.plugin(kVarekUpdate).status, 137) << "the cut was not reached";
      WriteBytes(sb.workDir() + "/other.bin", otherImage);
      Args next = kVarekUpdate;
      next[4] = "other.bin";
      EXPECT_EQ(sb.plugin(next).out, UpdateDoc(false, "Failed, Flash Update Error"));
      const int running = RunningSet(sb, "V");
      std::vector<std::string> now;
      for (uint32_t code : shared) now.push_back(Whole(sb, "V", code, 0x1000));
      EXPECT_EQ(now == (running == 1 ? before : after), true)
          << "set " << running << " runs with the shared regions of the other";
      EXPECT_EQ(running, cut == 0x96 || cut == 0x95 || cut == 0xDF ? 2 : 1);
      const RunResult again = sb.plugin(kVarekUpdate);
      EXPECT_TRUE(Succeeded(again)) << again.out;
      now.clear();
      for (uint32_t code : shared) now.push_back(Whole(sb, "V", code, 0x1000));
      EXPECT_EQ(now == after, true);
    }
  }
}

// The power lost on each write of an update of the first dual-bank family
// (or the update killed once it wrote the MPI region), then a command that
// only reads the host (the adapter list, the adapter's
// flash information): its initialisation settles the interrupted update, so
// that the adapter runs a matching pair at once (by a fresh read of its
// regions) and no record is left, and it prints the document the same read
// prints once nothing is left to settle. While another process holds the
// adapter's change lock (an update of it may be running) the record and the
// regions are left as they are; the first read after it lets go settles
// them.
TEST(UpdateFaultsE2E, AnUpdateCutBeforeItsSwitchIsSettledByTheNextRead) {
  const std::string seeded =
      RegionKey(0xD3, Bytes(0x1000, 0x3D)) + RegionKey(0xD1, Bytes(48, 0x1D)) + RegionKey(0xD2, Bytes(48, 0x2D));
  const std::vector<uint32_t> shared = {0xD3, 0xD1, 0xD2};
  auto sharedNow = [&shared](const Sandbox &sb) {
    std::vector<std::string> now;
    for (uint32_t code : shared) now.push_back(Whole(sb, "V", code, 0x1000));
    return now;
  };
  auto cutAt = [](uint32_t cut) {
    char at[16];
    snprintf(at, sizeof at, "@0x%x", cut);
    std::string keys;
    for (const char *call : {"SDUpdateOptionRomEx", "SDUpdateOptionRomEx2", "SDUpdateOptionRomOffset"})
      keys += std::string("fault.") + call + at + " = poweroff x1\n";
    return keys;
  };
  const std::vector<Args> reads = {{"-t", "adapter", "list"},
                                   {"-t", "adapter", "-s", "flashinfo", "get", "Adapter_HX32_SV"}};
  for (bool online : {true, false}) {
    Sandbox ref(std::string("update_cut_read_ref_") + (online ? "online" : "offline"));
    VarekHost(ref, online, seeded);
    const std::vector<std::string> before = sharedNow(ref);
    ASSERT_TRUE(Succeeded(ref.plugin(kVarekUpdate)));
    const std::vector<std::string> after = sharedNow(ref);
    ASSERT_NE(before, after);
    // The secondary set, the shared regions, the headers, the memo block.
    std::vector<uint32_t> cuts = {0x9F, 0x09, 0xE5, 0xD3, 0xD1, 0x02, 0x96, 0x95, 0xDF};
    if (online) cuts.insert(cuts.begin() + 5, 0xD2);
    int n = 0;
    for (uint32_t cut : cuts) {
      for (size_t read = 0; read < reads.size(); ++read) {
        SCOPED_TRACE(std::string(online ? "online" : "offline") + ", power lost at " + std::to_string(cut) +
                     ", then " + reads[read][reads[read].size() > 3 ? 3 : 2]);
        Sandbox sb(std::string("update_cut_read_") + (online ? "online_" : "offline_") + std::to_string(n++));
        VarekHost(sb, online, seeded + cutAt(cut));
        ASSERT_EQ(sb.plugin(kVarekUpdate).status, 137) << "the cut was not reached";
        const std::string record = sb.workDir() + "/opt-tmp/dualbank-SV.pending";
        const RunResult first = sb.plugin(reads[read]);
        EXPECT_EQ(first.status, 0) << first.out << first.err;
        const int running = RunningSet(sb, "V");
        EXPECT_EQ(sharedNow(sb) == (running == 1 ? before : after), true)
            << "set " << running << " runs with the shared regions of the other";
        EXPECT_EQ(running, cut == 0x96 || cut == 0x95 || cut == 0xDF ? 2 : 1);
        struct stat st;
        EXPECT_NE(lstat(record.c_str(), &st), 0) << "the record is still there";
        const RunResult again = sb.plugin(reads[read]);
        EXPECT_EQ(first.out, again.out);
        EXPECT_EQ(first.err, again.err);
      }
    }
  }
  {
    // Killed once the MPI region is written, before the switch: the old set
    // would run with the new MPI firmware.
    Sandbox sb("update_killed_read");
    VarekHost(sb, false, seeded);
    const std::vector<std::string> before = sharedNow(sb);
    ASSERT_EQ(KillWhen(sb, kVarekUpdate, "[ -e \"$ZARUDEVO_STATE/blobs/region.V.d3\" ]"), 137) << "not killed mid-way";
    ASSERT_NE(sharedNow(sb), before) << "killed before the MPI region was written";
    const RunResult first = sb.plugin(reads[0]);
    EXPECT_TRUE(sharedNow(sb) == before) << "the MPI region was not put back";
    EXPECT_EQ(RunningSet(sb, "V"), 1);
    struct stat st;
    EXPECT_NE(lstat((sb.workDir() + "/opt-tmp/dualbank-SV.pending").c_str(), &st), 0) << "the record is still there";
    EXPECT_EQ(sb.plugin(reads[0]).out, first.out);
  }
  // Cut after the MPI region was written: the old set runs with the new MPI
  // firmware until the lock is let go.
  Sandbox sb("update_cut_read_held");
  VarekHost(sb, false, seeded + cutAt(0xD1));
  const std::vector<std::string> before = sharedNow(sb);
  ASSERT_TRUE(sb.useStageWithProgram("test_e2e_lock_holder"));
  ASSERT_EQ(sb.plugin(kVarekUpdate).status, 137) << "the cut was not reached";
  const std::vector<std::string> cut = sharedNow(sb);
  ASSERT_NE(cut, before);
  const std::string record = sb.workDir() + "/opt-tmp/dualbank-SV.pending";
  const std::string kept = ReadFile(record);
  ASSERT_FALSE(kept.empty());
  // The library log says what was left alone, and what was done.
  sb.setEnv("ZDFC_DEBUG_LEVEL=65535");
  const char kLog[] = "echo '### log'; grep -h 'PendingUpdate: ' /var/tmp/zduapi.log\n";
  const RunResult held = sb.run({"/bin/bash", "-c",
                                 std::string("coproc HOLD { /opt/PelgFcEsxcliPlugin/bin/test_e2e_lock_holder SV; }\n"
                                             "read -r said <&\"${HOLD[0]}\"; echo \"### $said\"\n"
                                             "/opt/PelgFcEsxcliPlugin/bin/hbaplugin -t adapter list\n") +
                                     kLog + "eval \"exec ${HOLD[1]}>&-\"; wait\n"});
  ASSERT_EQ(held.out.compare(0, 9, "### held\n"), 0) << held.out << held.err;
  const size_t log = held.out.find("### log\n");
  ASSERT_NE(log, std::string::npos) << held.out;
  EXPECT_NE(held.out.find("Another change of this adapter is in progress; its record", log), std::string::npos) << held.out.substr(log);
  EXPECT_TRUE(sharedNow(sb) == cut) << "the shared regions were written while the lock was held";
  EXPECT_EQ(RunningSet(sb, "V"), 1);
  EXPECT_TRUE(ReadFile(record) == kept) << "the record changed while the lock was held";
  const RunResult settled = sb.run(
      {"/bin/bash", "-c", std::string("/opt/PelgFcEsxcliPlugin/bin/hbaplugin -t adapter list >/dev/null\n") + kLog});
  EXPECT_NE(settled.out.find("undone: set 1 runs as it was"), std::string::npos) << settled.out;
  EXPECT_TRUE(sharedNow(sb) == before) << "the shared regions were not put back";
  EXPECT_EQ(RunningSet(sb, "V"), 1);
  struct stat st;
  EXPECT_NE(lstat(record.c_str(), &st), 0) << "the record is still there";
  EXPECT_EQ(sb.plugin({"-t", "adapter", "list"}).out, held.out.substr(9, log - 9));
}

// A read whose settling cannot put the MPI region back (its write refused
// at each of its three tries) keeps the record and prints its document as
// ever; the next update, refused the same put-back, refuses to run over the
// record and writes nothing. The first read after that settles it.
TEST(UpdateFaultsE2E, ARecordThatCannotBeSettledStaysForTheNextCommand) {
  const std::string seeded = RegionKey(0xD3, Bytes(0x1000, 0x3D));
  std::string keys = "fault.SDUpdateOptionRomEx2@0xD3 = 0x20000074 x9 after 1\n";
  for (const char *call : {"SDUpdateOptionRomEx", "SDUpdateOptionRomEx2", "SDUpdateOptionRomOffset"})
    keys += std::string("fault.") + call + "@0xd1 = poweroff x1\n";
  Sandbox sb("update_cut_not_settled");
  VarekHost(sb, false, seeded + keys);
  const std::string mpi = Whole(sb, "V", 0xD3, 0x1000);
  ASSERT_EQ(sb.plugin(kVarekUpdate).status, 137) << "the cut was not reached";
  const std::string cut = Whole(sb, "V", 0xD3, 0x1000);
  ASSERT_NE(cut, mpi);
  const std::string record = sb.workDir() + "/opt-tmp/dualbank-SV.pending";
  // The record but for the notes of its writes (the order and digest of
  // each, and the record's digest after them): a put-back tried notes itself
  // as the write under way.
  auto withoutNotes = [](std::string b) {
    const size_t count = b.size() < 16 ? 0 : uint8_t(b[12]) | size_t(uint8_t(b[13])) << 8;
    if (24 + 8 * count + 4 <= b.size()) b.replace(24, 8 * count + 4, 8 * count + 4, '\0');
    return b;
  };
  const std::string kept = withoutNotes(ReadFile(record));
  ASSERT_FALSE(kept.empty());
  const Args read = {"-t", "adapter", "list"};
  const RunResult first = sb.plugin(read);
  EXPECT_EQ(first.status, 0);
  EXPECT_TRUE(Whole(sb, "V", 0xD3, 0x1000) == cut);
  EXPECT_TRUE(withoutNotes(ReadFile(record)) == kept) << "the record did not stay";
  const std::string headers = Headers(sb, "V");
  EXPECT_EQ(sb.plugin(kVarekUpdate).out, UpdateDoc(false, "Failed, Flash Update Error"));
  EXPECT_EQ(Headers(sb, "V"), headers);
  EXPECT_TRUE(Whole(sb, "V", 0xD3, 0x1000) == cut);
  EXPECT_TRUE(withoutNotes(ReadFile(record)) == kept) << "the record did not stay";
  EXPECT_EQ(ReadFile(sb.stateDir() + "/state.conf").find("\nfault.SDUpdateOptionRomEx2@0xd3"), std::string::npos)
      << "the put-back was not refused nine times";
  EXPECT_EQ(sb.plugin(read).out, first.out);
  EXPECT_TRUE(Whole(sb, "V", 0xD3, 0x1000) == mpi) << "the MPI region does not hold its old contents";
  EXPECT_EQ(RunningSet(sb, "V"), 1);
  struct stat st;
  EXPECT_NE(lstat(record.c_str(), &st), 0) << "the record is still there";
}

// A failed update whose put-back of the MPI region is refused too (at each
// of its three tries) leaves the old set running with the new MPI firmware,
// and says so: the next update of the adapter (one refused before it
// writes) puts the region back first.
TEST(UpdateFaultsE2E, ASharedRegionNotPutBackIsPutBackByTheNextUpdate) {
  const std::string seeded = RegionKey(0xD3, Bytes(0x1000, 0x3D));
  IltSpec other = ComponentFamilySpec(ComponentFamily::kVarek, 0x2261);
  other.cardLists = {IltCardList{0, {{0x1D7A, 0x2261, 0x1D7A, 0x0999}}}};
  for (bool online : {true, false}) {
    SCOPED_TRACE(online ? "online" : "offline");
    Sandbox sb(std::string("update_put_back_refused_") + (online ? "online" : "offline"));
    VarekHost(sb, online,
              seeded + "fault.SDUpdateOptionRomEx2@0x02 = 0x20000074 x1\n"
                       "fault.SDUpdateOptionRomEx2@0xD3 = 0x20000074 x3 after 1\n");
    const std::string mpi = Whole(sb, "V", 0xD3, 0x1000);
    EXPECT_EQ(sb.plugin(kVarekUpdate).out, UpdateDoc(false, kNotPutBack));
    EXPECT_EQ(ReadFile(sb.stateDir() + "/state.conf").find("\nfault."), std::string::npos) << "the faults were not met";
    ASSERT_NE(Whole(sb, "V", 0xD3, 0x1000), mpi) << "the MPI region was put back at once";
    WriteBytes(sb.workDir() + "/other.bin", BuildMultibootImage(other));
    Args next = kVarekUpdate;
    next[4] = "other.bin";
    EXPECT_EQ(sb.plugin(next).out, UpdateDoc(false, "Failed, Flash Update Error"));
    EXPECT_EQ(RunningSet(sb, "V"), 1);
    EXPECT_TRUE(Whole(sb, "V", 0xD3, 0x1000) == mpi) << "the MPI region does not hold its old contents";
  }
}

// A board whose second set cannot be written (its second firmware region
// smaller than the first) has its running set written in place by the
// offline update: a failed write whose put-back does not take is a failure
// that says the adapter is mixed, the record stays, and the next command
// puts the shared region back.
TEST(UpdateFaultsE2E, ARunningSetWrittenInPlaceAndNotPutBackIsAFailure) {
  Sandbox sb("update_running_set_not_put_back");
  VarekHost(sb, false,
            RegionKey(0xD3, Bytes(0x1000, 0x3D)) + "fault.SDUpdateOptionRomEx2@0x01 = 0x20000074 x1\n"
                                                    "fault.SDUpdateOptionRomEx2@0xD3 = 0x20000074 x3 after 1\n");
  std::string fleet = ReadFile(sb.workDir() + "/fleet.conf");
  const size_t at = fleet.find(" 0x02:0x2000,");
  ASSERT_NE(at, std::string::npos);
  fleet.replace(at, 13, " 0x02:0x1000,");
  sb.writeFleet(fleet);
  const std::string mpi = Whole(sb, "V", 0xD3, 0x1000);
  EXPECT_EQ(sb.plugin(kVarekUpdate).out, UpdateDoc(false, kNotPutBack));
  EXPECT_EQ(ReadFile(sb.stateDir() + "/state.conf").find("\nfault."), std::string::npos) << "the faults were not met";
  struct stat st;
  EXPECT_EQ(lstat((sb.workDir() + "/opt-tmp/dualbank-SV.pending").c_str(), &st), 0) << "no record kept";
  sb.plugin({"-t", "adapter", "list"});
  EXPECT_EQ(RunningSet(sb, "V"), 1);
  EXPECT_TRUE(Whole(sb, "V", 0xD3, 0x1000) == mpi) << "the MPI region does not hold its old contents";
}

// The memo block is written once the written set is active: a write of it
// that fails is made again, so that the block describes the new images.
TEST(UpdateFaultsE2E, AMemoBlockWriteThatFailsIsMadeAgain) {
  for (bool online : {true, false}) {
    SCOPED_TRACE(online ? "online" : "offline");
    Sandbox sb(std::string("update_memo_") + (online ? "online" : "offline"));
    VarekHost(sb, online, "fault.SDUpdateOptionRomEx2@0xDF = 0x20000074 x1\n");
    const std::string memo = Whole(sb, "V", 0xDF, 0x1000);
    const RunResult r = sb.plugin(kVarekUpdate);
    EXPECT_TRUE(Succeeded(r)) << r.out;
    EXPECT_EQ(ReadFile(sb.stateDir() + "/state.conf").find("\nfault."), std::string::npos) << "the fault was not met";
    EXPECT_EQ(RunningSet(sb, "V"), 2);
    EXPECT_NE(Whole(sb, "V", 0xDF, 0x1000), memo) << "the memo block still describes the old images";
  }
}

// The power lost in the image status switch once the written set is
// active (its header written, the other's cut): the next command, a read,
// finds the written set running and writes the memo block for it, so that
// it names the new images (its versions as the uninterrupted update
// leaves them), read back.
TEST(UpdateFaultsE2E, ASettledSwitchWritesTheMemoBlockOfTheWrittenSet) {
  auto versions = [](const std::string &memo) { return memo.substr(16, 8); };  // FFV and MBI versions
  for (bool online : {true, false}) {
    SCOPED_TRACE(online ? "online" : "offline");
    Sandbox ref(std::string("update_memo_cut_ref_") + (online ? "online" : "offline"));
    VarekHost(ref, online);
    const std::string old = versions(Whole(ref, "V", 0xDF, 0x1000));
    ASSERT_TRUE(Succeeded(ref.plugin(kVarekUpdate)));
    const std::string written = versions(Whole(ref, "V", 0xDF, 0x1000));
    ASSERT_NE(written, old);
    Sandbox sb(std::string("update_memo_cut_") + (online ? "online" : "offline"));
    std::string keys;
    for (const char *call : {"SDUpdateOptionRomEx", "SDUpdateOptionRomEx2", "SDUpdateOptionRomOffset"})
      keys += std::string("fault.") + call + "@0x95 = poweroff x1\n";
    VarekHost(sb, online, keys);
    ASSERT_EQ(sb.plugin(kVarekUpdate).status, 137) << "the cut was not reached";
    ASSERT_EQ(RunningSet(sb, "V"), 2);
    ASSERT_EQ(versions(Whole(sb, "V", 0xDF, 0x1000)), old);
    const RunResult read = sb.plugin({"-t", "adapter", "list"});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(RunningSet(sb, "V"), 2);
    const std::string memo = Whole(sb, "V", 0xDF, 0x1000);
    EXPECT_EQ(versions(memo), written) << "the memo block still names the images before the update";
    uint32_t sum = 0;
    for (size_t at = 0; at < 48; at += 4)
      sum += uint32_t(uint8_t(memo[at])) | uint32_t(uint8_t(memo[at + 1])) << 8 |
             uint32_t(uint8_t(memo[at + 2])) << 16 | uint32_t(uint8_t(memo[at + 3])) << 24;
    EXPECT_EQ(sum, 0u) << "the memo block is not sealed";
    struct stat st;
    EXPECT_NE(lstat((sb.workDir() + "/opt-tmp/dualbank-SV.pending").c_str(), &st), 0) << "the record is still there";
  }
}

// The second family's switch undone after the board configuration copy
// would not switch, and the undoing refused too (at each of its three
// tries): the answer is what the headers now put in effect. The written set
// runs: the rest of its switch is written once more and the update is done.
// Where the copy's headers cannot be written either (nor put back), the
// written images run with the old copy: the update fails, saying so, and
// its record stays; the next command, a read, finds the written set active
// and finishes its switch.
TEST(UpdateFaultsE2E, ASwitchThatCannotBeUndoneAnswersTheSetInEffect) {
  const std::string seeded = FirstBoardConfigCopy();
  const struct {
    const char *name, *keys;
    std::string doc;
    bool recordLeft;
  } rows[] = {
      // The undoing finds the copy's header as it was and writes the running
      // set's back first.
      {"the copy switched the second time",
       "fault.SDUpdateOptionRomEx2@0x125 = 0x20000074 x1\nfault.SDUpdateOptionRomEx2@0x95 = 0x20000074 x3 after 1\n",
       UpdateDoc(true, "Success"), false},
      // And its write once more refused too.
      {"the copy refused again",
       "fault.SDUpdateOptionRomEx2@0x125 = 0x20000074 x2\nfault.SDUpdateOptionRomEx2@0x95 = 0x20000074 x3 after 1\n",
       UpdateDoc(false, kNotPutBack), true},
  };
  int n = 0;
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    Sandbox sb("update_aux_undo_" + std::to_string(n++));
    DovoHost(sb, seeded + row.keys);
    auto aux = [&sb] { return AuxHeaders(sb); };
    const std::string before = aux();
    EXPECT_EQ(sb.plugin(kDovoUpdate).out, row.doc);
    EXPECT_EQ(ReadFile(sb.stateDir() + "/state.conf").find("\nfault."), std::string::npos) << "the faults were not met";
    EXPECT_EQ(RunningSet(sb, "D"), 2) << "the written set is not the one the adapter starts from";
    EXPECT_EQ(aux() == before, row.recordLeft);
    EXPECT_EQ(RecordLeft(sb), row.recordLeft);
    const RunResult read = sb.plugin({"-t", "adapter", "list"});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_NE(aux(), before) << "the board configuration copy's switch was not finished";
    EXPECT_FALSE(RecordLeft(sb));
    const RunResult next = sb.plugin(kDovoUpdate);
    EXPECT_TRUE(Succeeded(next)) << next.out;
    EXPECT_EQ(RunningSet(sb, "D"), 1);
  }
}

// Once the image status names the written set, that set is the one the
// adapter starts from. An online update whose flash session then would not
// end, or whose activation failed or asked for a reboot, answers done with a
// reboot needed, and a fresh read of the headers shows the written set
// active; the next update runs. The first dual-bank family's board holds
// the image's MPI and PEP firmware, so that its first update is activated;
// the second family's first update changes components that need a reboot
// (no activation), its second writes the same ones again and is activated:
// the faults are scripted for that one.
TEST(UpdateFaultsE2E, AFailureAfterTheSwitchAnswersTheSetMadeActive) {
  const IltSpec varek = ComponentFamilySpec(ComponentFamily::kVarek, 0x2261);
  const std::string sameFirmware = RegionKey(0xD3, varek.regions.at(size_t(IltRegionIndex(varek, 0xE1))).payload) +
                                   RegionKey(0xD1, varek.regions.at(size_t(IltRegionIndex(varek, 0xD1))).payload);
  const struct {
    const char *name;
    std::function<std::string(int)> keys;  // by the updates before the faulted one
  } faults[] = {
      // Every end of the faulted update's session tried fails.
      {"the session not ended",
       [](int before) { return "fault.SDEndFlashUpdate = 0x20000074 x3 after " + std::to_string(before) + "\n"; }},
      {"the activation failed", [](int) { return std::string("fault.SDOnlineActivateFlashUpdate = 0x20000074 x1\n"); }},
      {"the activation asks for a reboot",
       [](int) { return std::string("fault.SDOnlineActivateFlashUpdate = 0x20000063 x1\n"); }},
  };
  int n = 0;
  for (const auto &fault : faults) {
    for (bool dovo : {false, true}) {
      SCOPED_TRACE(std::string(fault.name) + (dovo ? " (dovo)" : " (varek)"));
      Sandbox sb("update_after_switch_" + std::to_string(n++));
      const int before = dovo ? 1 : 0;
      if (dovo)
        DovoHost(sb, fault.keys(before));
      else
        VarekHost(sb, true, sameFirmware + fault.keys(before));
      const std::string adapter = dovo ? "D" : "V";
      const Args &update = dovo ? kDovoUpdate : kVarekUpdate;
      if (dovo) {
        ASSERT_EQ(sb.plugin(update).out, UpdateDoc(true, "Success"));
      }
      const int running = RunningSet(sb, adapter);
      const std::string headers = Headers(sb, adapter);
      EXPECT_EQ(sb.plugin(update).out, UpdateDoc(true, "Success"));
      EXPECT_EQ(ReadFile(sb.stateDir() + "/state.conf").find("\nfault."), std::string::npos) << "the fault was not met";
      EXPECT_NE(Headers(sb, adapter), headers);
      EXPECT_EQ(RunningSet(sb, adapter), 3 - running) << "the written set is not the one the adapter starts from";
      const RunResult next = sb.plugin(update);
      EXPECT_TRUE(Succeeded(next)) << next.out;
      EXPECT_EQ(RunningSet(sb, adapter), running);
    }
  }
}

// Whether any flash region of the simulated host was written.
bool AnyRegionWritten(const Sandbox &sb) {
  DIR *d = opendir((sb.stateDir() + "/blobs").c_str());
  bool written = false;
  for (dirent *e = d ? readdir(d) : nullptr; e; e = readdir(d))
    written = written || strncmp(e->d_name, "region.", 7) == 0;
  if (d) closedir(d);
  return written;
}

// An image file larger than all of the adapter's flash is refused before it
// is read, whatever the adapter's flow: a sparse file of 1 GiB, with the
// program's address space capped well below it, gets the invalid-file
// answer and nothing is written.
// The run's address space is capped below what reading the file whole would
// take; AddressSanitizer's shadow memory needs more address space than any
// cap, so the sanitizer build checks the answer alone.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char kMemoryCap[] = "";
#else
constexpr const char kMemoryCap[] = "ulimit -v 786432; ";
#endif

TEST(UpdateFaultsE2E, AFileLargerThanTheFlashIsRefusedUnread) {
  auto plain = [](const std::string &fleet) {
    return [fleet](Sandbox &sb) {
      sb.setEnv("HBACORE_NO_SLEEP=1");
      sb.writeFleet(fleet);
      sb.plugin({"-t", "adapter", "list"});
    };
  };
  const struct {
    const char *name;
    std::function<void(Sandbox &)> host;
    Args update;
  } rows[] = {
      {"varek online", [](Sandbox &sb) { VarekHost(sb, true); }, kVarekUpdate},
      {"varek offline", [](Sandbox &sb) { VarekHost(sb, false); }, kVarekUpdate},
      {"dovo online", [](Sandbox &sb) { DovoHost(sb); }, kDovoUpdate},
      {"converged second family",
       plain("[adapter C]\ndevice = 0x8031\nsubsystem = 0x0410\nmodel = CX10\nserial = SC\n"),
       {"-t", "adapter", "updatecli", "Adapter_CX10_SC", "mbi.bin", "MBI"}},
  };
  int n = 0;
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    Sandbox sb("update_file_too_large_" + std::to_string(n++));
    row.host(sb);
    const std::string path = sb.workDir() + "/mbi.bin";
    std::ofstream(path, std::ios::trunc).close();
    ASSERT_EQ(truncate(path.c_str(), 1L << 30), 0);
    std::string line = std::string(kMemoryCap) + "exec /opt/PelgFcEsxcliPlugin/bin/hbaplugin";
    for (const std::string &a : row.update) line += " '" + a + "'";
    const RunResult r = sb.run({"/bin/bash", "-c", line});
    EXPECT_EQ(r.out, UpdateDoc(false, "Failed, File not Valid")) << r.err;
    EXPECT_FALSE(AnyRegionWritten(sb));
    EXPECT_FALSE(SessionOpen(sb));
  }
}

// A data file far longer than any data file of its table (a sparse file of
// 64 GiB) is refused at once by each table update, with nothing written:
// the file is measured, never read through (which would take minutes; the
// bound is generous).
TEST(UpdateFaultsE2E, ADataFileLongerThanItsTableAllowsIsRefusedUnread) {
  const struct {
    const char *word, *message;
  } rows[] = {
      {"BrdCfg", "Failed, Corrupted File"},
      {"FWPreload", "Failed, Corrupted File"},
      {"PEPCfg", "Failed, Flash Update Error"},
  };
  for (const auto &row : rows) {
    const std::string word = row.word;
    SCOPED_TRACE(word);
    Sandbox sb("update_data_file_too_long_" + word);
    sb.setEnv("HBACORE_NO_SLEEP=1");
    sb.writeFleet("[adapter V]\nmodel = HX32\nserial = SV\ndevice = 0x2261\nsubvendor = 0x1D7A\n"
                  "subsystem = 0x0432\nflash_layout = 0x13:0x40, 0xCF:0x40, 0xBA:0x20000, 0x95:0x10000, "
                  "0x96:0x10000, 0xDF:0x1000\n");
    sb.plugin({"-t", "adapter", "list"});
    const std::string path = sb.workDir() + "/table.dat";
    std::ofstream(path, std::ios::trunc) << "# a data file\n";
    ASSERT_EQ(truncate(path.c_str(), 64L << 30), 0);
    const RunResult r = sb.run({"/bin/bash", "-c",
                                "timeout 60 /opt/PelgFcEsxcliPlugin/bin/hbaplugin -t adapter updatecli "
                                "Adapter_HX32_SV table.dat " + word + "; echo \"status $?\""});
    EXPECT_EQ(r.out, UpdateDoc(false, row.message) + "status 0\n") << r.err;
    EXPECT_FALSE(AnyRegionWritten(sb));
  }
}

// ---- Updates that rewrite one copy of each region in place ----

// What a fault on one of the update's region calls must leave.
enum class Left {
  kOld,     // the update fails; every region holds what it held before
  kUnread,  // refused before the first write: nothing written at all
  kNew,     // done: the write stored every byte that changes
  kCut,     // the power lost: the next update completes the new image
};

struct InPlaceFault {
  std::string name, keys;
  Left left;
};

// One region the faults are put on: its code, the reads of it in the
// update before the one that reads its write back, and whether the new
// contents differ from the old in the first half only (a torn write of it
// stores every byte that changes).
struct FaultedRegion {
  uint32_t code;
  int readsBefore;
  bool changesInFirstHalf;
};

// The faults of each region: a write answered done that stored nothing,
// one that stored half, one refused, its read-back failing, the power lost
// on it; and the first region unreadable before anything is written.
std::vector<InPlaceFault> FaultsOf(const char *write, const std::vector<FaultedRegion> &regions) {
  std::vector<InPlaceFault> rows;
  char at[32];
  for (const FaultedRegion &r : regions) {
    snprintf(at, sizeof at, "@0x%X", r.code);
    const std::string call = std::string("fault.") + write + at, read = std::string("fault.SDGetOptionRomEx") + at;
    rows.push_back({std::string(at) + " lying", call + " = 0 x1\n", Left::kOld});
    rows.push_back({std::string(at) + " torn", call + " = torn x1\n", r.changesInFirstHalf ? Left::kNew : Left::kOld});
    rows.push_back({std::string(at) + " refused", call + " = 0x20000074 x1\n", Left::kOld});
    rows.push_back({std::string(at) + " read-back failed",
                    read + " = 0x20000074 x1 after " + std::to_string(r.readsBefore) + "\n", Left::kOld});
    rows.push_back({std::string(at) + " power lost", call + " = poweroff x1\n", Left::kCut});
    if (&r == &regions.front())
      rows.push_back({std::string(at) + " unreadable before",
                      read + " = 0x20000074 x1 after " + std::to_string(r.readsBefore - 1) + "\n", Left::kUnread});
  }
  return rows;
}

// Each fault on a host of its own, against the update run through on one
// without faults: a failure leaves every region as it was (and the flash
// information shows what it showed), a success or a power cut leaves the
// adapter to the next update, which ends as one never interrupted; so does
// the update run again after a failure.
void WalkInPlaceFaults(const InPlaceBoard &board, const std::vector<InPlaceFault> &faults) {
  const Args view = {"-t", "adapter", "-s", "flashinfo", "getcli", board.update[3]};
  Sandbox ref(std::string("inplace_") + board.name + "_ref");
  InPlaceHost(ref, board, "");
  const std::vector<std::string> seeded = Regions(ref, board);
  const RunResult first = ref.plugin(board.update);
  ASSERT_TRUE(Succeeded(first)) << first.out << first.err;
  const std::vector<std::string> updated = WithoutClock(Regions(ref, board), board);
  for (size_t i = 0; i < updated.size(); ++i)
    ASSERT_TRUE(updated[i] != WithoutClock(seeded, board)[i]) << "region 0x" << std::hex << board.regions[i].first;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < faults.size();) {
      const InPlaceFault &f = faults[i];
      SCOPED_TRACE(std::string(board.name) + " " + f.name);
      Sandbox sb(std::string("inplace_") + board.name + "_" + std::to_string(i));
      InPlaceHost(sb, board, "");
      const std::string shown = sb.plugin(view).out;
      InPlaceHost(sb, board, f.keys);  // the host seeded anew, with the fault
      const RunResult r = sb.plugin(board.update);
      EXPECT_EQ(ReadFile(sb.stateDir() + "/state.conf").find("\nfault."), std::string::npos) << "the fault was not met";
      switch (f.left) {
        case Left::kCut:
          EXPECT_EQ(r.status, 137) << r.out << r.err;
          EXPECT_EQ(sb.plugin(view).status, 0);
          break;
        case Left::kNew:
          EXPECT_EQ(r.out, first.out) << r.err;
          EXPECT_TRUE(WithoutClock(Regions(sb, board), board) == updated) << "the adapter does not hold the new image";
          break;
        case Left::kOld:
        case Left::kUnread:
          EXPECT_EQ(r.out, UpdateDoc(false, "Failed, Flash Update Error")) << r.err;
          EXPECT_TRUE(Regions(sb, board) == seeded) << "a region does not hold what it held before";
          EXPECT_EQ(sb.plugin(view).out, shown);
          // (A region whose write stored nothing is not written back.)
          if (f.left == Left::kUnread) {
            EXPECT_FALSE(AnyRegionWritten(sb)) << "the fault was met on another read";
          }
          break;
      }
      const RunResult again = sb.plugin(board.update);
      EXPECT_EQ(again.out, first.out) << again.err;
      EXPECT_TRUE(WithoutClock(Regions(sb, board), board) == updated) << "the update run again left another image";
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < 4; ++t) pool.emplace_back(work);
  for (std::thread &t : pool) t.join();
}

// The power lost at each write (through call) of the update in turn, the
// update killed there: the next command of the tool, a read of the board,
// the same update or a read of another adapter, settles what the update
// left. Every region its record covers then holds what it held before or
// what the whole update leaves, and no record is left; the update run
// (again) completes the new image. The walk ends with the first count of
// writes the update gets through.
void WalkInPlaceCuts(const InPlaceBoard &board, const char *call) {
  const std::string other = "[adapter O]\nmodel = HXO\nserial = SO\n";
  const Args view = {"-t", "adapter", "-s", "flashinfo", "getcli", board.update[3]};
  const std::vector<Args> next = {view, board.update, {"-t", "adapter", "-s", "flashinfo", "getcli", "Adapter_HXO_SO"}};
  InPlaceBoard both = board;
  both.ports += other;
  Sandbox ref(std::string("inplace_cut_") + board.name + "_" + call + "_ref");
  InPlaceHost(ref, both, "");
  const size_t recorded = board.recorded ? board.recorded : board.regions.size();
  auto covered = [recorded](std::vector<std::string> regions) {
    regions.resize(recorded);
    return regions;
  };
  const std::vector<std::string> seeded = covered(Regions(ref, board));
  const RunResult first = ref.plugin(board.update);
  ASSERT_TRUE(Succeeded(first)) << first.out << first.err;
  const std::vector<std::string> updated = WithoutClock(Regions(ref, board), board);
  std::atomic<int> reached{-1};
  std::atomic<int> next_{0};
  auto work = [&] {
    for (int i; (i = next_++) < 3 * 24;) {
      const int writes = i / 3;
      const size_t then = size_t(i % 3);
      if (reached >= 0 && writes > reached) continue;
      SCOPED_TRACE(std::string(board.name) + ": power lost after " + std::to_string(writes) + " writes through " +
                   call + ", then " + next[then][next[then].size() - 2] + " " + next[then].back());
      Sandbox sb(std::string("inplace_cut_") + board.name + "_" + call + "_" + std::to_string(i));
      InPlaceHost(sb, both, std::string("fault.") + call + " = poweroff x1 after " + std::to_string(writes) + "\n");
      const RunResult r = sb.plugin(board.update);
      if (r.status != 137) {
        EXPECT_EQ(r.out, first.out) << r.err;
        int was = -1;
        if (then == 0) reached.compare_exchange_strong(was, writes);
        continue;
      }
      const RunResult settled = sb.plugin(next[then]);
      EXPECT_EQ(settled.status, 0) << settled.out << settled.err;
      if (then == 1) {
        EXPECT_EQ(settled.out, first.out) << settled.err;
      } else {
        const std::vector<std::string> now = covered(Regions(sb, board));
        EXPECT_TRUE(now == seeded || covered(WithoutClock(Regions(sb, board), board)) == covered(updated))
            << "the adapter holds part of the new image";
        EXPECT_FALSE(RecordLeft(sb));
        const RunResult again = sb.plugin(board.update);
        EXPECT_EQ(again.out, first.out) << again.err;
      }
      EXPECT_TRUE(WithoutClock(Regions(sb, board), board) == updated) << "the update run again left another image";
      EXPECT_FALSE(RecordLeft(sb));
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < 4; ++t) pool.emplace_back(work);
  for (std::thread &t : pool) t.join();
  EXPECT_GT(reached.load(), 0) << "the update was never got through";
}

TEST(UpdateFaultsE2E, AConvergedUpdateLeavesTheOldImageOrCompletesTheNew) {
  const InPlaceBoard board = ConvergedBoard();
  WalkInPlaceFaults(board, FaultsOf("SDUpdateOptionRomEx2", {{0x07, 2, false},
                                                             {0x72, 1, false},
                                                             {0x97, 1, false},
                                                             {0x89, 1, true},
                                                             {0x81, 1, true},
                                                             {0x16, 1, true}}));
}

TEST(UpdateFaultsE2E, AnOptionRomRegionUpdateLeavesTheOldImageOrCompletesTheNew) {
  const InPlaceBoard board = Hx8Board();
  WalkInPlaceFaults(board, FaultsOf("SDUpdateOptionRomEx", {{0x01, 1, false}, {0x07, 1, false}}));
}

TEST(UpdateFaultsE2E, TheFirstConvergedUpdatesLeaveTheOldImageOrCompleteTheNew) {
  const std::vector<InPlaceBoard> boards = FirstConvergedBoards();
  // The earliest writes its NIC regions with the second call, its FC ones
  // with the first; the first family's boot code is read for its BIOS
  // defaults first.
  WalkInPlaceFaults(boards[0], FaultsOf("SDUpdateOptionRomEx2", {{0x2E, 1, false}, {0x40, 1, false}}));
  WalkInPlaceFaults(boards[0], FaultsOf("SDUpdateOptionRomEx", {{0x01, 1, false}}));
  WalkInPlaceFaults(boards[1], FaultsOf("SDUpdateOptionRomEx2", {{0x07, 2, false}, {0x72, 1, false}, {0x97, 1, false}}));
}

TEST(UpdateFaultsE2E, ASixteenGbUpdateLeavesTheOldImageOrCompletesTheNew) {
  const InPlaceBoard board = SixteenBoard();
  WalkInPlaceFaults(board, FaultsOf("SDUpdateOptionRomEx2",
                                    {{0x07, 2, false}, {0xA4, 1, false}, {0x01, 1, false}, {0x89, 1, true}}));
}

// Every in-place update killed after each of its writes, then settled by
// the next command.
TEST(UpdateFaultsE2E, AnInPlaceUpdateCutAtAnyWriteIsSettledByTheNextCommand) {
  WalkInPlaceCuts(ConvergedBoard(), "SDUpdateOptionRomEx2");
  WalkInPlaceCuts(Hx8Board(), "SDUpdateOptionRomEx");
  const std::vector<InPlaceBoard> first = FirstConvergedBoards();
  WalkInPlaceCuts(first[0], "SDUpdateOptionRomEx2");
  WalkInPlaceCuts(first[0], "SDUpdateOptionRomEx");
  WalkInPlaceCuts(first[1], "SDUpdateOptionRomEx2");
  WalkInPlaceCuts(SixteenBoard(), "SDUpdateOptionRomEx2");
  WalkInPlaceCuts(TamraBoard(), "SDUpdateOptionRomEx2");
}

// A converged update failing at a later region puts back the regions it
// wrote, the last first; a put-back refused is tried again, up to three
// times. Refused once, the update fails with every region as it was and no
// record left. Refused three times, the adapter holds part of the new
// image: the update fails, its record stays, and the next command of the
// tool (a read) puts the region back; the same update then completes.
TEST(UpdateFaultsE2E, APutBackThatFailsIsTriedAgain) {
  const InPlaceBoard board = ConvergedBoard();
  const Args read = {"-t", "adapter", "list"};
  Sandbox ref("inplace_put_back_ref");
  InPlaceHost(ref, board, "");
  const std::vector<std::string> seeded = Regions(ref, board);
  const RunResult first = ref.plugin(board.update);
  ASSERT_TRUE(Succeeded(first));
  const std::vector<std::string> updated = WithoutClock(Regions(ref, board), board);
  for (int refused : {1, 3}) {
    SCOPED_TRACE("the put-back of region 0x07 refused " + std::to_string(refused) + " times");
    Sandbox sb("inplace_put_back_" + std::to_string(refused));
    InPlaceHost(sb, board, "fault.SDUpdateOptionRomEx2@0x72 = 0x20000074 x1\n"
                           "fault.SDUpdateOptionRomEx2@0x07 = 0x20000074 x" + std::to_string(refused) + " after 1\n");
    const RunResult r = sb.plugin(board.update);
    EXPECT_EQ(r.out, UpdateDoc(false, refused == 1 ? "Failed, Flash Update Error" : kNotPutBack))
        << r.err;
    EXPECT_EQ(ReadFile(sb.stateDir() + "/state.conf").find("\nfault."), std::string::npos) << "the faults were not met";
    const std::vector<std::string> now = Regions(sb, board);
    if (refused == 1) {
      EXPECT_TRUE(now == seeded) << "a region does not hold what it held before";
      EXPECT_FALSE(RecordLeft(sb));
    } else {
      EXPECT_TRUE(now[0] != seeded[0]) << "region 0x07 was put back";
      EXPECT_TRUE(std::vector<std::string>(now.begin() + 1, now.end()) ==
                  std::vector<std::string>(seeded.begin() + 1, seeded.end()));
      EXPECT_TRUE(RecordLeft(sb));
      EXPECT_EQ(sb.plugin(read).status, 0);
      EXPECT_TRUE(Regions(sb, board) == seeded) << "the next command did not put region 0x07 back";
      EXPECT_FALSE(RecordLeft(sb));
    }
    const RunResult again = sb.plugin(board.update);
    EXPECT_EQ(again.out, first.out) << again.err;
    EXPECT_TRUE(WithoutClock(Regions(sb, board), board) == updated);
  }
}

// The power lost again while the next command puts back what a cut update
// wrote (in the middle of an earlier region's put-back): the command after
// it puts back the rest, the region cut the second time too, and the adapter
// holds its old image whole.
TEST(UpdateFaultsE2E, APutBackCutOnItsWayIsSettledByTheNextCommand) {
  const InPlaceBoard board = ConvergedBoard();
  Sandbox sb("inplace_put_back_cut");
  InPlaceHost(sb, board, "");
  const std::vector<std::string> seeded = Regions(sb, board);
  // The fourth write cut, then the second write of region 0xA2 (its put-back).
  InPlaceHost(sb, board, "fault.SDUpdateOptionRomEx2 = poweroff x1 after 3\n"
                         "fault.SDUpdateOptionRomEx2@0xA2 = poweroff x1 after 1\n");
  ASSERT_EQ(sb.plugin(board.update).status, 137) << "the cut was not reached";
  const Args read = {"-t", "adapter", "list"};
  ASSERT_EQ(sb.plugin(read).status, 137) << "the put-back was not cut";
  EXPECT_TRUE(RecordLeft(sb));
  const RunResult r = sb.plugin(read);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Regions(sb, board) == seeded) << "the adapter does not hold its old image";
  EXPECT_FALSE(RecordLeft(sb));
}

// A fault fails the update at a region (its write refused), then the power
// is lost while the update puts back an earlier region (in the middle of
// its write back): the next command of the tool, a read, finds the
// put-back noted in the record and puts back the rest, the region cut the
// second time too; the adapter holds its old image whole and no record is
// left. The same update then completes.
void WalkPutBackCuts(const InPlaceBoard &board, const char *call, uint32_t failing) {
  Sandbox ref(std::string("put_back_cut_") + board.name + "_ref");
  InPlaceHost(ref, board, "");
  const std::vector<std::string> seeded = Regions(ref, board);
  const RunResult first = ref.plugin(board.update);
  ASSERT_TRUE(Succeeded(first)) << first.out << first.err;
  const std::vector<std::string> updated = WithoutClock(Regions(ref, board), board);
  std::vector<uint32_t> before;
  for (const auto &r : board.regions) {
    if (r.first == failing) break;
    before.push_back(r.first);
  }
  ASSERT_FALSE(before.empty());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < before.size();) {
      char keys[160];
      snprintf(keys, sizeof keys, "fault.%s@0x%X = 0x20000074 x1\nfault.%s@0x%X = poweroff x1 after 1\n", call,
               failing, call, before[i]);
      SCOPED_TRACE(std::string(board.name) + ": the put-back of region " + keys);
      Sandbox sb(std::string("put_back_cut_") + board.name + "_" + std::to_string(i));
      InPlaceHost(sb, board, keys);
      const RunResult r = sb.plugin(board.update);
      ASSERT_EQ(r.status, 137) << "the put-back was not cut\n" << r.out << r.err;
      EXPECT_TRUE(RecordLeft(sb));
      EXPECT_TRUE(Regions(sb, board) != seeded);
      const RunResult read = sb.plugin({"-t", "adapter", "list"});
      EXPECT_EQ(read.status, 0) << read.err;
      EXPECT_EQ(read.err, "");
      EXPECT_TRUE(Regions(sb, board) == seeded) << "the adapter does not hold its old image";
      EXPECT_FALSE(RecordLeft(sb));
      const RunResult again = sb.plugin(board.update);
      EXPECT_EQ(again.out, first.out) << again.err;
      EXPECT_TRUE(WithoutClock(Regions(sb, board), board) == updated);
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < 4; ++t) pool.emplace_back(work);
  for (std::thread &t : pool) t.join();
}

TEST(UpdateFaultsE2E, APutBackCutByAPowerLossIsSettledByTheNextCommand) {
  WalkPutBackCuts(ConvergedBoard(), "SDUpdateOptionRomEx2", 0x97);
  WalkPutBackCuts(FirstConvergedBoards()[1], "SDUpdateOptionRomEx2", 0x97);
  WalkPutBackCuts(Hx8Board(), "SDUpdateOptionRomEx", 0x07);
}

// The BIOS-only board (0x2312): its one write of the option ROM is recorded.
// A write that stores half the image is put back, the put-back tried three
// times and read back: refused once it takes (the update fails with the old
// option ROM); refused three times the option ROM holds part of the new
// image, the answer says so and the record stays, so that the next command
// puts it back; the power lost in the middle of the put-back is settled by
// the next command too. The same update then completes.
TEST(UpdateFaultsE2E, TheOptionRomPutBackIsTriedThreeTimesAndSettledByTheNext) {
  const Args update = {"-t", "adapter", "updatecli", "Adapter_HX23_SO", "mbi.bin", "MBI"};
  RomImageSpec bios;
  bios.chipCode = "2312";
  bios.deviceId = 0x2312;
  bios.units = 0x80;  // 64 KB
  const std::string fleet = "[adapter O]\ndevice = 0x2312\nmodel = HX23\nserial = SO\nsubsystem = 0x0412\n"
                            "region.0x00.file = rom.bin\n";
  const struct {
    const char *what, *keys;
    int status;
    std::string doc;  // empty: cut
    bool mixed;       // the option ROM holds part of the new image, its record left
  } rows[] = {
      {"put back at its second try",
       "fault.SDUpdateOptionRom@0x0 = torn x1\nfault.SDUpdateOptionRom = 0x20000074 x1\n", 0,
       UpdateDoc(false, "Failed, Flash Update Error"), false},
      {"not put back", "fault.SDUpdateOptionRom@0x0 = torn x1\nfault.SDUpdateOptionRom = 0x20000074 x3\n", 0,
       UpdateDoc(false, kNotPutBack), true},
      // Written whole, its read-back failing, then the put-back cut.
      {"the power lost in the put-back",
       "fault.SDGetOptionRom@0x0 = 0x20000074 x1 after 1\nfault.SDUpdateOptionRom = poweroff x1 after 1\n", 137, "",
       true},
  };
  // The option ROM: its blob once written, else the file it was seeded from.
  auto rom = [](const Sandbox &sb) {
    const std::string blob = ReadFile(sb.stateDir() + "/blobs/region.O.0");
    return blob.empty() ? ReadFile(sb.workDir() + "/rom.bin") : blob;
  };
  int n = 0;
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    Sandbox sb("option_rom_put_back_" + std::to_string(n++));
    sb.setEnv("HBACORE_NO_SLEEP=1");
    WriteBytes(sb.workDir() + "/mbi.bin", BuildRomImage(bios, true));
    WriteBytes(sb.workDir() + "/rom.bin", Bytes(0x20000, 0x5A));
    sb.writeFleet(fleet + row.keys);
    const std::string old = rom(sb);
    const RunResult r = sb.plugin(update);
    EXPECT_EQ(r.status, row.status) << r.err;
    if (!row.doc.empty()) {
      EXPECT_EQ(r.out, row.doc) << r.err;
    }
    EXPECT_EQ(ReadFile(sb.stateDir() + "/state.conf").find("\nfault."), std::string::npos) << "the faults were not met";
    EXPECT_EQ(rom(sb) == old, !row.mixed) << "the option ROM";
    EXPECT_EQ(RecordLeft(sb), row.mixed);
    EXPECT_EQ(sb.plugin({"-t", "adapter", "list"}).status, 0);
    EXPECT_TRUE(rom(sb) == old) << "the option ROM does not hold its old contents";
    EXPECT_FALSE(RecordLeft(sb));
    EXPECT_TRUE(Succeeded(sb.plugin(update)));
    EXPECT_TRUE(rom(sb) != old);
  }
}

// The second family's switch cut on its way by a power loss at each read of
// the image status regions (nothing half written), among them the cut
// between the set's switch and its board configuration copy's (the new set
// active, the old copy in use). The next command, a read, settles it: the
// adapter runs the set and the copy it ran, or the written set with the
// written copy, and no record is left; the update then runs.
TEST(UpdateFaultsE2E, ADovoSwitchCutOnItsWayIsSettledByTheNextCommand) {
  const std::string seeded = FirstBoardConfigCopy();
  auto aux = AuxHeaders;
  Sandbox ref("dovo_switch_cut_ref");
  DovoHost(ref, seeded);
  const std::string headersBefore = Headers(ref, "D"), auxBefore = aux(ref);
  ASSERT_TRUE(Succeeded(ref.plugin(kDovoUpdate)));
  ASSERT_EQ(RunningSet(ref, "D"), 2);
  const std::string headersAfter = Headers(ref, "D"), auxAfter = aux(ref);
  ASSERT_NE(auxAfter, auxBefore);
  for (uint32_t code : {0x95u, 0x125u}) {
    std::atomic<int> reached{-1}, inWindow{0};
    std::atomic<int> next{0};
    auto work = [&] {
      for (int reads; (reads = next++) < 64;) {
        if (reached >= 0 && reads > reached) continue;
        char keys[96];
        snprintf(keys, sizeof keys, "fault.SDGetOptionRomEx@0x%X = poweroff x1 after %d\n", code, reads);
        SCOPED_TRACE(keys);
        Sandbox sb("dovo_switch_cut_" + std::to_string(code) + "_" + std::to_string(reads));
        DovoHost(sb, seeded + keys, false);
        const RunResult r = sb.plugin(kDovoUpdate);
        if (r.status != 137) {
          EXPECT_TRUE(Succeeded(r)) << r.out << r.err;
          int was = -1;
          while (!reached.compare_exchange_weak(was, reads) && (was < 0 || reads < was)) {
          }
          continue;
        }
        if (Headers(sb, "D") == headersAfter && aux(sb) == auxBefore) ++inWindow;
        const RunResult read = sb.plugin({"-t", "adapter", "list"});
        EXPECT_EQ(read.status, 0) << read.err;
        const bool old = Headers(sb, "D") == headersBefore && aux(sb) == auxBefore;
        EXPECT_TRUE(old || (Headers(sb, "D") == headersAfter && aux(sb) == auxAfter))
            << "set " << RunningSet(sb, "D") << " runs with another board configuration copy";
        EXPECT_FALSE(RecordLeft(sb));
        const RunResult again = sb.plugin(kDovoUpdate);
        EXPECT_TRUE(Succeeded(again)) << again.out << again.err;
      }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < 4; ++t) pool.emplace_back(work);
    for (std::thread &t : pool) t.join();
    EXPECT_GT(reached.load(), 0) << "the update was never got through";
    if (code == 0x95) {
      EXPECT_GT(inWindow.load(), 0) << "no cut came between the set's switch and the copy's";
    }
  }
}

}  // namespace

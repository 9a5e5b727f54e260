// The records of updates cut on their way that cannot be used, as whole
// programs in the sandbox: a record out of date, not whole, of another kind,
// at a name two adapters share, or left by the build before (no digest of
// its own) writes nothing of itself; it is set aside, and while it is, every
// command names the adapter on standard error and the adapter information
// shows its state, until the same update completes. So too a switch of the
// 64 Gb family left on its way with no record, and a record that cannot be
// written or set aside because the installation's tmp folder is full or
// read-only.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "flash/PendingUpdate.h"
#include "tests/e2e/fwupdate/update_hosts.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/image_status.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/support/sandbox.h"

namespace {

using namespace hbatest::flash;
using namespace updatehosts;

const char kTmp[] = "/opt/PelgFcEsxcliPlugin/bin/../tmp/";
const char kState[] = "      Flash Image State: incomplete update; run the same update again\n";

Args InfoOf(const Args &update, bool xml) { return {"-t", "adapter", "-s", "info", xml ? "get" : "getcli", update[3]}; }

// The line with its one %s filled.
std::string FormatLine(const std::string &line, const std::string &word) {
  std::string out = line;
  out.replace(out.find("%s"), 2, word);
  return out;
}

// Whether the file of the installation's tmp folder is there.
bool InTmp(const Sandbox &sb, const std::string &name) {
  struct stat st;
  return lstat((sb.workDir() + "/opt-tmp/" + name).c_str(), &st) == 0;
}

// The line every later command writes for a flash record set aside.
std::string KeptLine(int hba, const std::string &record) {
  return "HBA " + std::to_string(hba) + " holds an incomplete flash update: the record of its interrupted update is "
         "kept as " +
         std::string(kTmp) + record + ".unusable. Run the update again to complete the adapter's image.\n";
}

// Flips one byte of what the adapter holds in a region (its blob written
// anew): the adapter changed since a record of it was made.
void Poke(const Sandbox &sb, const std::string &adapter, uint32_t code, size_t size, size_t at) {
  std::string bytes = Whole(sb, adapter, code, size);
  bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
  char name[32];
  snprintf(name, sizeof name, "region.%s.%x", adapter.c_str(), code);
  std::ofstream(sb.stateDir() + "/blobs/" + name, std::ios::binary | std::ios::trunc) << bytes;
}

// The record's bytes (the current version): the head, eight bytes of note
// per region, the record's digest, sixteen bytes of entry per region, then
// every region's contents before and after.
size_t NotesAt() { return 24; }
size_t CountOf(const std::string &r) { return static_cast<uint8_t>(r[12]) | static_cast<uint8_t>(r[13]) << 8; }
size_t EntriesAt(const std::string &r) { return NotesAt() + 8 * CountOf(r) + 4; }
size_t ContentsAt(const std::string &r) { return EntriesAt(r) + 16 * CountOf(r); }
uint32_t Le32At(const std::string &b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

// Four bytes, little-endian.
std::string Le(uint32_t v) {
  std::string b;
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
  return b;
}

hbacore::PendingUpdate Decoded(const std::string &bytes) {
  hbacore::PendingUpdate r;
  EXPECT_TRUE(hbacore::DecodePendingUpdate(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), &r));
  return r;
}

// The bytes of a record in the form the build before wrote (version 2: no
// digest of its own; the in-place regions' entries, their contents, then
// the flash memo block a dual-bank set gets), from a record of this build
// (the image status headers a dual-bank record of this build keeps were not
// recorded then).
std::string SecondVersionOf(const std::string &current) {
  const hbacore::PendingUpdate r = Decoded(current);
  std::string entries, bytes, memo;
  uint32_t memoCode = 0, count = 0;
  for (const hbacore::PendingRegion &g : r.regions) {
    if (g.before.empty()) {
      memoCode = g.code;
      memo.assign(g.after.begin(), g.after.end());
      continue;
    }
    if (!g.after.empty()) continue;
    ++count;
    entries += Le(g.code) + Le(static_cast<uint32_t>(g.before.size())) + Le(g.order) + Le(g.digest) +
               Le(g.call == hbacore::PendingCall::kPlain ? 1 : 0);
    bytes.append(g.before.begin(), g.before.end());
  }
  return "ZDBP" + Le(2) + std::string(1, static_cast<char>(r.runningSet)) +
         std::string(1, static_cast<char>(r.writtenSet)) + std::string(2, '\0') + Le(count) + Le(memoCode) +
         Le(static_cast<uint32_t>(memo.size())) + entries + bytes + memo;
}

// The first version of the dual-bank record (the release before): the sets,
// then each in-place region's code, length and whole contents before.
std::string FirstVersionOf(const std::string &current) {
  const hbacore::PendingUpdate r = Decoded(current);
  std::string body;
  uint32_t count = 0;
  for (const hbacore::PendingRegion &g : r.regions) {
    if (g.before.empty() || !g.after.empty()) continue;
    ++count;
    body += Le(g.code) + Le(static_cast<uint32_t>(g.before.size())) + std::string(g.before.begin(), g.before.end());
  }
  return "ZDBP" + Le(1) + std::string(1, static_cast<char>(r.runningSet)) +
         std::string(1, static_cast<char>(r.writtenSet)) + std::string(2, '\0') + Le(count) + body;
}

void PutRecord(const std::string &path, const std::string &bytes) {
  unlink(path.c_str());
  {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
}

// Runs the commands one after the other in one run of the sandbox, with the
// installation's tmp folder made read-only, or a small file system filled
// to the last block holding what it held: each command's status, output and
// error; *listing what the folder holds after them.
enum class Tmp { kReadOnly, kFull };
std::vector<RunResult> RunWithTmp(const Sandbox &sb, Tmp tmp, const std::vector<Args> &commands,
                                  std::string *listing = nullptr) {
  std::string script = "set -e\nT=/opt/PelgFcEsxcliPlugin/tmp\n";
  if (tmp == Tmp::kReadOnly)
    script += "mount --bind \"$T\" \"$T\"\nmount -o remount,ro,bind \"$T\"\n";
  else
    script += "mkdir /tmp/keep\ncp -a \"$T\"/. /tmp/keep/\nmount -t tmpfs -o size=2m hba-full \"$T\"\n"
              "cp -a /tmp/keep/. \"$T\"/\ndd if=/dev/zero of=\"$T\"/filler bs=4k 2>/dev/null || true\n";
  script += "set +e\n";
  for (size_t i = 0; i < commands.size(); ++i) {
    std::string line = "/opt/PelgFcEsxcliPlugin/bin/hbaplugin";
    for (const std::string &a : commands[i]) line += " '" + a + "'";
    script += line + " >/tmp/out." + std::to_string(i) + " 2>/tmp/err." + std::to_string(i) + "; echo $? >/tmp/st." +
              std::to_string(i) + "\n";
  }
  script += "for i in $(seq 0 " + std::to_string(commands.size() - 1) +
            "); do printf '\\036'; cat /tmp/st.$i; printf '\\036'; cat /tmp/out.$i; printf '\\036'; cat /tmp/err.$i;"
            " done\nprintf '\\036'; ls \"$T\"\n";
  const RunResult run = sb.run({"/bin/bash", "-c", script});
  std::vector<std::string> parts;
  size_t at = run.out.find('\036');
  while (at != std::string::npos) {
    const size_t end = run.out.find('\036', at + 1);
    parts.push_back(run.out.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
    at = end;
  }
  std::vector<RunResult> results;
  for (size_t i = 0; i + 2 < parts.size() && results.size() < commands.size(); i += 3)
    results.push_back({atoi(parts[i].c_str()), parts[i + 1], parts[i + 2]});
  EXPECT_EQ(results.size(), commands.size()) << run.out << run.err;
  results.resize(commands.size());
  if (listing) *listing = parts.empty() ? "" : parts.back();
  return results;
}

// A family of updates that record what they rewrite: a host of one adapter,
// its update and the fault that cuts it after it wrote (the written region
// first in the record's order, then a region the cut tore).
struct Family {
  const char *name;
  std::function<void(Sandbox &, const std::string &keys)> host;
  Args update;
  std::string record;  // the record's name in the installation's tmp folder
  std::string cut;     // the fault keys that cut the update
  // The region written before the cut, for a record made out of date (empty
  // adapter: none, the update writes one region only).
  std::string adapter;
  uint32_t written;
  size_t size;
  // What the update writes, as the test compares it: the regions it writes
  // (without what the clock writes).
  std::function<std::vector<std::string>(const Sandbox &)> regions;
  // Whether the update run again leaves what it leaves on a host where
  // nothing was cut (the 64 Gb family's switch writes the set not running:
  // after a cut in it, the other one).
  bool again = true;
  int hba = 0;  // the number of the adapter's first port
};

std::vector<Family> Families() {
  std::vector<Family> all;
  auto inPlace = [&all](const InPlaceBoard &board, const char *call, int after) {
    const std::string serial = board.update[3].substr(board.update[3].rfind('_') + 2);
    all.push_back({board.name, [board](Sandbox &sb, const std::string &keys) { InPlaceHost(sb, board, keys); },
                   board.update, "inplace-S" + serial + ".pending",
                   std::string("fault.") + call + " = poweroff x1 after " + std::to_string(after) + "\n",
                   board.adapter, board.regions[0].first, board.regions[0].second.size(),
                   [board](const Sandbox &sb) { return WithoutClock(Regions(sb, board), board); }});
  };
  inPlace(ConvergedBoard(), "SDUpdateOptionRomEx2", 2);
  inPlace(Hx8Board(), "SDUpdateOptionRomEx", 1);
  const std::vector<InPlaceBoard> first = FirstConvergedBoards();
  inPlace(first[0], "SDUpdateOptionRomEx2", 2);
  inPlace(first[1], "SDUpdateOptionRomEx2", 2);
  all.back().hba = 1;  // its first port is its FCoE function
  all.back().hba = 1;  // its first port is its FCoE function
  inPlace(SixteenBoard(), "SDUpdateOptionRomEx2", 2);
  inPlace(TamraBoard(), "SDUpdateOptionRomEx2", 2);
  std::string varekCut;
  for (const char *call : {"SDUpdateOptionRomEx", "SDUpdateOptionRomEx2", "SDUpdateOptionRomOffset"})
    varekCut += std::string("fault.") + call + "@0xd1 = poweroff x1\n";
  const uint32_t varekCodes[] = {0x95, 0x96, 0xD3, 0xD1};
  all.push_back({"dual-bank 32 Gb",
                 [](Sandbox &sb, const std::string &keys) {
                   VarekHost(sb, false, RegionKey(0xD3, Bytes(0x1000, 0x3D)) + keys);
                 },
                 kVarekUpdate, "dualbank-SV.pending", varekCut, "V", 0xD3, 0x1000,
                 [varekCodes](const Sandbox &sb) {
                   std::vector<std::string> r;
                   for (uint32_t code : varekCodes) r.push_back(Whole(sb, "V", code, 0x1000));
                   return r;
                 }});
  all.push_back({"dual-bank 64 Gb switch",
                 [](Sandbox &sb, const std::string &keys) {
                   DovoHost(sb,
                            FirstBoardConfigCopy() + RegionKey(0x95, Header(true, 1, kDovoStatusSignature)) +
                                RegionKey(0x96, Header(false, 1, kDovoStatusSignature)) + keys,
                            false);
                 },
                 kDovoUpdate, "inplace-SD.pending", "fault.SDUpdateOptionRomEx2@0x96 = poweroff x1\n", "D", 0x95,
                 0x10000, [](const Sandbox &sb) { return std::vector<std::string>{Headers(sb, "D"), AuxHeaders(sb)}; },
                 false});
  all.push_back({"option ROM",
                 [](Sandbox &sb, const std::string &keys) {
                   sb.setEnv("HBACORE_NO_SLEEP=1");
                   RomImageSpec bios;
                   bios.chipCode = "2312";
                   bios.deviceId = 0x2312;
                   bios.units = 0x80;
                   WriteBytes(sb.workDir() + "/mbi.bin", BuildRomImage(bios, true));
                   WriteBytes(sb.workDir() + "/rom.bin", Bytes(0x20000, 0x5A));
                   sb.writeFleet("[adapter O]\ndevice = 0x2312\nmodel = HX23\nserial = SO\nsubsystem = 0x0412\n"
                                 "region.0x00.file = rom.bin\n" + keys);
                 },
                 {"-t", "adapter", "updatecli", "Adapter_HX23_SO", "mbi.bin", "MBI"}, "inplace-SO.pending",
                 "fault.SDUpdateOptionRom = poweroff x1\n", "", 0, 0,
                 [](const Sandbox &sb) {
                   const std::string blob = ReadFile(sb.stateDir() + "/blobs/region.O.0");
                   return std::vector<std::string>{blob.empty() ? ReadFile(sb.workDir() + "/rom.bin") : blob};
                 }});
  return all;
}

// What a record is made into before the next command finds it.
enum class Spoil { kTornNote, kFailedDigest, kOutOfDate };

// The record of every family's update cut after a write, torn in its notes
// (the notes of the last write there, the digest as before), with a bit of
// a region's contents flipped, or out of date (a region the update wrote
// changed since): three commands, a read and both forms of the adapter
// information, each name the adapter in one line on standard error and
// write nothing, and the information shows the adapter's state after its
// versions. The same update then runs through: the adapter holds the new
// image whole, the file set aside goes to a name no command counts, and the
// next command is silent again.
TEST(UpdateRecordsE2E, EveryFamilyNamesAnAdapterLeftPartOldUntilItsUpdateCompletes) {
  const std::vector<Family> families = Families();
  struct Case {
    const Family *family;
    Spoil spoil;
  };
  std::vector<Case> cases;
  for (const Family &f : families)
    for (Spoil s : {Spoil::kTornNote, Spoil::kFailedDigest, Spoil::kOutOfDate})
      if (s != Spoil::kOutOfDate || !f.adapter.empty()) cases.push_back({&f, s});
  std::vector<std::vector<std::string>> updated(families.size());
  std::vector<std::string> shown(families.size());
  for (size_t i = 0; i < families.size(); ++i) {
    Sandbox ref(std::string("records_ref_") + std::to_string(i));
    families[i].host(ref, "");
    ASSERT_TRUE(Succeeded(ref.plugin(families[i].update))) << families[i].name;
    updated[i] = families[i].regions(ref);
    shown[i] = ref.plugin(InfoOf(families[i].update, false)).out;
    ASSERT_EQ(shown[i].find(kState), std::string::npos);
  }
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < cases.size();) {
      const Family &f = *cases[i].family;
      const size_t fi = static_cast<size_t>(&f - families.data());
      const char *spoiled[] = {"a torn note", "a failed digest", "out of date"};
      SCOPED_TRACE(std::string(f.name) + ", " + spoiled[static_cast<int>(cases[i].spoil)]);
      Sandbox sb("records_family_" + std::to_string(i));
      f.host(sb, f.cut);
      ASSERT_EQ(sb.plugin(f.update).status, 137) << "the cut was not reached";
      const std::string path = sb.workDir() + "/opt-tmp/" + f.record;
      std::string record = ReadFile(path);
      ASSERT_GT(record.size(), ContentsAt(record) + 0x20);
      switch (cases[i].spoil) {
        case Spoil::kTornNote: {
          // The note of the write under way as if its sector were torn: the
          // notes of before, the digest after.
          size_t last = 0;
          for (size_t k = 0; k < CountOf(record); ++k)
            if (Le32At(record, NotesAt() + 8 * k) > Le32At(record, NotesAt() + 8 * last)) last = k;
          for (size_t b = 0; b < 8; ++b) record[NotesAt() + 8 * last + b] = 0;
          break;
        }
        case Spoil::kFailedDigest: record[ContentsAt(record) + 0x11] ^= 0x08; break;
        case Spoil::kOutOfDate: Poke(sb, f.adapter, f.written, f.size, 0x123); break;
      }
      {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << record;
      }
      const std::vector<std::string> cut = f.regions(sb);
      const Args commands[] = {{"-t", "adapter", "list"}, InfoOf(f.update, false), InfoOf(f.update, true)};
      for (size_t c = 0; c < 3; ++c) {
        SCOPED_TRACE(commands[c][commands[c].size() - 2]);
        const RunResult r = sb.plugin(commands[c]);
        EXPECT_EQ(r.status, 0);
        if (c == 0) {
          EXPECT_EQ(r.err.find("The record of an interrupted flash update of HBA " + std::to_string(f.hba) + " (" +
                               std::string(kTmp) + f.record + ") cannot be used"),
                    0u)
              << r.err;
          EXPECT_NE(r.err.find("; it is kept as " + std::string(kTmp) + f.record + ".unusable. Run the update "
                               "again to complete the adapter's image.\n"),
                    std::string::npos)
              << r.err;
        } else {
          EXPECT_EQ(r.err, KeptLine(f.hba, f.record));
          EXPECT_NE(r.out.find(kState), std::string::npos) << r.out;
        }
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(f.regions(sb) == cut) << "a region was written";
      }
      EXPECT_TRUE(ReadFile(path + ".unusable") == record) << "the record was not set aside as it was";
      EXPECT_FALSE(InTmp(sb, f.record));
      const RunResult again = sb.plugin(f.update);
      EXPECT_TRUE(Succeeded(again)) << again.out << again.err;
      if (f.again) {
        EXPECT_TRUE(f.regions(sb) == updated[fi]) << "the update run again left another image";
      }
      const RunResult after = sb.plugin(InfoOf(f.update, false));
      EXPECT_EQ(after.err, "");
      EXPECT_EQ(after.out.find(kState), std::string::npos) << after.out;
      EXPECT_FALSE(InTmp(sb, f.record + ".unusable"));
      EXPECT_TRUE(ReadFile(path + ".ended") == record) << "the record set aside was not kept";
      EXPECT_EQ(sb.plugin({"-t", "adapter", "list"}).err, "");
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < 4; ++t) pool.emplace_back(work);
  for (std::thread &t : pool) t.join();
}

// A record of an update cut long ago (settled since, the adapter updated
// twice after it) put back at its name: the regions hold neither what the
// record had before nor what its update wrote, so the next command sets it
// aside, names it and writes nothing. The adapter keeps the image of its
// last update.
TEST(UpdateRecordsE2E, AnOutOfDateRecordIsSetAsideWithNothingWritten) {
  const InPlaceBoard board = ConvergedBoard();
  Sandbox sb("inplace_stale_record");
  InPlaceHost(sb, board, "fault.SDUpdateOptionRomEx2 = poweroff x1 after 4\n");
  ASSERT_EQ(sb.plugin(board.update).status, 137) << "the cut was not reached";
  const std::string path = sb.workDir() + "/opt-tmp/inplace-SC.pending";
  const std::string record = ReadFile(path);
  ASSERT_FALSE(record.empty());
  const Args read = {"-t", "adapter", "list"};
  EXPECT_EQ(sb.plugin(read).status, 0);
  ASSERT_FALSE(RecordLeft(sb));
  // Two later updates, each with firmware of its own.
  for (uint8_t major : {7, 8}) {
    IltSpec spec = ComponentFamilySpec(ComponentFamily::kOrvia, 0x8031);
    spec.cardLists = {IltCardList{0, {{0x1D7A, 0x8031, 0x1D7A, 0x0410}}}};
    const uint8_t version[3] = {major, 3, 1};
    spec.regions.at(size_t(IltRegionIndex(spec, 0x97))).payload = BuildK9TFirmwareBlock(version);
    WriteBytes(sb.workDir() + "/mbi.bin", BuildMultibootImage(spec));
    ASSERT_TRUE(Succeeded(sb.plugin(board.update)));
  }
  const std::vector<std::string> last = Regions(sb, board);
  {
    std::ofstream(path, std::ios::binary) << record;
  }
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  const RunResult r = sb.plugin(read);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "The record of an interrupted flash update of HBA 0 (" + std::string(kTmp) + "inplace-SC.pending) "
                   "cannot be used (out of date: the adapter holds neither what it kept nor what its update wrote); it "
                   "is kept as " + std::string(kTmp) + "inplace-SC.pending.unusable. Run the update again to complete "
                   "the adapter's image.\n");
  EXPECT_TRUE(Regions(sb, board) == last) << "a region was written over the last update";
  EXPECT_FALSE(RecordLeft(sb));
  EXPECT_TRUE(ReadFile(path + ".unusable") == record);
}

// A file at the record's name that is no usable record (a folder, a FIFO,
// a record cut short, one others may read, one with a second name) is set
// aside under a name that says so and named on standard error; the update
// of the adapter then runs through and completes the image, and what was
// set aside goes to a name no command counts.
TEST(UpdateRecordsE2E, AnUnusableRecordIsSetAsideAndTheUpdateCompletes) {
  const struct {
    const char *what;
    const char *make;  // a shell line making it at $R
  } cases[] = {
      {"a folder", "mkdir \"$R\""},
      {"a FIFO", "mkfifo -m 600 \"$R\""},
      {"a record cut short", "printf 'ZDBP\\002\\0\\0' >\"$R\"; chmod 600 \"$R\""},
      {"readable by others", "printf 'ZDBP' >\"$R\"; chmod 644 \"$R\""},
      {"with a second name", "printf 'ZDBP' >\"$R\"; chmod 600 \"$R\"; ln \"$R\" \"$R.2\""},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox sb("update_unusable_record_" + std::to_string(n++));
    VarekHost(sb, false);
    const std::string path = sb.workDir() + "/opt-tmp/dualbank-SV.pending";
    ASSERT_EQ(sb.run({"/bin/bash", "-c", std::string("R=/opt/PelgFcEsxcliPlugin/tmp/dualbank-SV.pending; ") + c.make})
                  .status,
              0);
    const RunResult r = sb.plugin(kVarekUpdate);
    EXPECT_TRUE(Succeeded(r)) << r.out << r.err;
    EXPECT_NE(r.err.find("cannot be used; it is kept as "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("/tmp/dualbank-SV.pending.unusable. "), std::string::npos) << r.err;
    EXPECT_EQ(RunningSet(sb, "V"), 2);
    EXPECT_FALSE(InTmp(sb, "dualbank-SV.pending.unusable"));
    EXPECT_TRUE(InTmp(sb, "dualbank-SV.pending.ended"));
    EXPECT_FALSE(InTmp(sb, "dualbank-SV.pending")) << "a record of the update stays";
    const RunResult again = sb.plugin(kVarekUpdate);
    EXPECT_TRUE(Succeeded(again)) << again.out;
    EXPECT_EQ(again.err, "");
  }
}

// The first dual-bank family's record of an update cut after it wrote the
// MPI region in place, settled, then two later updates, and the old record
// put back at its name: the next command sets it aside without writing, so
// that the set running keeps the firmware of its own image, and its memo
// block stays. So too when the last update's MPI firmware is the one the record's
// update wrote (the set it ran, and its image status, changed since): a
// record whose set holds neither what it held nor what its update wrote is
// out of date as a whole, whatever its shared regions hold.
TEST(UpdateRecordsE2E, AnOutOfDateDualBankRecordIsSetAsideWithNothingWritten) {
  const std::string seeded = RegionKey(0xD3, Bytes(0x1000, 0x3D));
  std::string keys;
  for (const char *call : {"SDUpdateOptionRomEx", "SDUpdateOptionRomEx2", "SDUpdateOptionRomOffset"})
    keys += std::string("fault.") + call + "@0xd1 = poweroff x1\n";
  auto image = [](const uint8_t *mpi, const uint8_t *risc) {
    IltSpec spec = ComponentFamilySpec(ComponentFamily::kVarek, 0x2261);
    spec.cardLists = {IltCardList{0, {{0x1D7A, 0x2261, 0x1D7A, 0x0432}}}};
    if (mpi) spec.regions.at(size_t(IltRegionIndex(spec, 0xD3))).payload = BuildRiscFirmware(mpi, 0, 128);
    if (risc) {
      IltRegionSpec &fw = spec.regions.at(size_t(IltRegionIndex(spec, 0x01)));
      fw.payload = BuildRiscFirmware(risc, 0x40);
      memcpy(fw.version, risc, 3);
    }
    return BuildMultibootImage(spec);
  };
  const uint8_t mpi2[3] = {3, 4, 2}, mpi3[3] = {3, 4, 3}, risc3[3] = {8, 3, 0x40};
  const struct {
    const char *what;
    std::vector<Bytes> later;  // the two later updates' images
  } rows[] = {
      {"each with MPI firmware of its own", {image(mpi2, nullptr), image(mpi3, nullptr)}},
      {"the record's image again, then one with its MPI firmware", {image(nullptr, nullptr), image(nullptr, risc3)}},
  };
  int n = 0;
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    Sandbox sb("update_stale_dual_bank_record_" + std::to_string(n++));
    VarekHost(sb, false, seeded + keys);
    ASSERT_EQ(sb.plugin(kVarekUpdate).status, 137) << "the cut was not reached";
    const std::string path = sb.workDir() + "/opt-tmp/dualbank-SV.pending";
    const std::string record = ReadFile(path);
    ASSERT_FALSE(record.empty());
    const Args read = {"-t", "adapter", "list"};
    EXPECT_EQ(sb.plugin(read).status, 0);
    ASSERT_NE(access(path.c_str(), F_OK), 0);
    for (const Bytes &later : row.later) {
      WriteBytes(sb.workDir() + "/mbi.bin", later);
      const RunResult u = sb.plugin(kVarekUpdate);
      ASSERT_TRUE(Succeeded(u)) << u.out << u.err;
    }
    const uint32_t codes[] = {0x95, 0x96, 0xD3, 0xD1, 0xDF, 0x01, 0x02};
    std::vector<std::string> last;
    for (uint32_t code : codes) last.push_back(Whole(sb, "V", code, 0x1000));
    {
      std::ofstream(path, std::ios::binary) << record;
    }
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    const RunResult r = sb.plugin(read);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("dualbank-SV.pending) cannot be used (out of date: "), std::string::npos) << r.err;
    std::vector<std::string> now;
    for (uint32_t code : codes) now.push_back(Whole(sb, "V", code, 0x1000));
    EXPECT_TRUE(now == last) << "a region was written over the last update";
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "the record is still there";
    EXPECT_TRUE(ReadFile(path + ".unusable") == record);
  }
}

// A record is used only whole. The record of a converged update cut after
// four writes, with one bit flipped in its head, a note, its digest, an
// entry, the old contents of a region written or the last byte: the next
// command names it on standard error, sets it aside as it is, and writes
// nothing; so does every later one, until the update run again completes the
// image.
TEST(UpdateRecordsE2E, ARecordWithABitFlippedIsSetAsideWithNothingWritten) {
  const InPlaceBoard board = ConvergedBoard();
  const size_t n = board.regions.size();
  // The record's bytes: the head (24), a note of 8 bytes per region, the
  // digest, an entry of 16 bytes per region, the regions' old contents in
  // their order.
  const size_t notes = 24, digest = notes + 8 * n, entries = digest + 4, contents = entries + 16 * n;
  const struct {
    const char *what;
    size_t at;  // SIZE_MAX: the last byte
    int bit;
  } flips[] = {
      {"the set it writes", 9, 0},          {"the count of regions", 12, 3},
      {"the note of the first write", notes + 1, 6}, {"the record's digest", digest + 2, 1},
      {"a region's code", entries + 16, 0}, {"the old contents of the first region written", contents + 0x123, 5},
      {"the last byte", SIZE_MAX, 7},
  };
  const Args read = {"-t", "adapter", "list"};
  Sandbox ref("record_flipped_ref");
  InPlaceHost(ref, board, "");
  const std::string listed = ref.plugin(read).out;
  const RunResult first = ref.plugin(board.update);
  ASSERT_TRUE(Succeeded(first));
  int i = 0;
  for (const auto &f : flips) {
    SCOPED_TRACE(f.what);
    Sandbox sb("record_flipped_" + std::to_string(i++));
    InPlaceHost(sb, board, "fault.SDUpdateOptionRomEx2 = poweroff x1 after 4\n");
    ASSERT_EQ(sb.plugin(board.update).status, 137) << "the cut was not reached";
    const std::string path = sb.workDir() + "/opt-tmp/inplace-SC.pending";
    std::string record = ReadFile(path);
    ASSERT_GT(record.size(), contents + 0x123);
    const size_t at = f.at == SIZE_MAX ? record.size() - 1 : f.at;
    record[at] = static_cast<char>(record[at] ^ (1 << f.bit));
    {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << record;
    }
    const std::vector<std::string> cut = Regions(sb, board);
    const RunResult r = sb.plugin(read);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, listed);
    EXPECT_EQ(r.err, "The record of an interrupted flash update of HBA 0 (/opt/PelgFcEsxcliPlugin/bin/../tmp/inplace-SC."
                     "pending) cannot be used; it is kept as /opt/PelgFcEsxcliPlugin/bin/../tmp/inplace-SC.pending."
                     "unusable. Run the update again to complete the adapter's image.\n");
    EXPECT_TRUE(Regions(sb, board) == cut) << "a region was written from the record";
    EXPECT_FALSE(RecordLeft(sb));
    EXPECT_TRUE(ReadFile(path + ".unusable") == record);
    const RunResult again = sb.plugin(read);
    EXPECT_EQ(again.err, KeptLine(0, "inplace-SC.pending"));
    const RunResult update = sb.plugin(board.update);
    EXPECT_EQ(update.out, first.out) << update.err;
    EXPECT_EQ(sb.plugin(read).err, "");
  }
}

// Records the release before left (the first version: the first dual-bank
// family's, the shared regions' old contents, no digest, never changed after
// it was written whole) are used only as far as the adapter confirms them:
// with the set the update wrote active, the update was done and the record
// goes; with it not active and a region written, the old contents the record
// holds are nothing the adapter confirms: set aside, nothing written. One
// whose regions are not what its update kept (a region at another size than
// the layout's) is set aside too.
TEST(UpdateRecordsE2E, ARecordOfTheFirstVersionWritesNothing) {
  const Bytes mpi(0x1000, 0x3D), pep(0x1000, 0x1D);
  const std::string seeded = RegionKey(0xD3, mpi) + RegionKey(0xD1, pep);
  auto v1 = [](const std::vector<std::pair<uint32_t, Bytes>> &regions) {
    std::string b = "ZDBP" + Le(1) + std::string("\x01\x02\0\0", 4) + Le(static_cast<uint32_t>(regions.size()));
    for (const auto &r : regions) b += Le(r.first) + Le(static_cast<uint32_t>(r.second.size())) +
                                       std::string(r.second.begin(), r.second.end());
    return b;
  };
  std::string cut;
  for (const char *call : {"SDUpdateOptionRomEx", "SDUpdateOptionRomEx2", "SDUpdateOptionRomOffset"})
    cut += std::string("fault.") + call + "@0xd1 = poweroff x1\n";
  const struct {
    const char *what;
    bool switched;  // the update ran through (its set active) before the record was put there
    std::string record;
    bool old, setAside;  // the shared regions hold their old contents after; the record set aside
  } rows[] = {
      {"cut after the MPI write", false, v1({{0xD3, mpi}, {0xD1, pep}}), false, true},
      {"its set active", true, v1({{0xD3, mpi}, {0xD1, pep}}), false, false},
      {"a region of another size", false, v1({{0xD3, Bytes(0x800, 0x3D)}}), false, true},
  };
  int n = 0;
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    Sandbox sb("update_first_version_record_" + std::to_string(n++));
    VarekHost(sb, false, seeded + (row.switched ? "" : cut));
    const RunResult update = sb.plugin(kVarekUpdate);
    ASSERT_EQ(update.status, row.switched ? 0 : 137) << update.out << update.err;
    const std::string path = sb.workDir() + "/opt-tmp/dualbank-SV.pending";
    unlink(path.c_str());
    {
      std::ofstream(path, std::ios::binary) << row.record;
    }
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    const std::string headers = Headers(sb, "V"), mpiNow = Whole(sb, "V", 0xD3, 0x1000);
    ASSERT_TRUE(mpiNow != std::string(mpi.begin(), mpi.end())) << "the MPI region was not written";
    const RunResult r = sb.plugin({"-t", "adapter", "list"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.empty(), !row.setAside) << r.err;
    EXPECT_EQ(Headers(sb, "V"), headers);
    if (row.old) {
      EXPECT_TRUE(Whole(sb, "V", 0xD3, 0x1000) == std::string(mpi.begin(), mpi.end())) << "the MPI region";
      EXPECT_TRUE(Whole(sb, "V", 0xD1, 0x1000) == std::string(pep.begin(), pep.end())) << "the PEP region";
    } else {
      EXPECT_TRUE(Whole(sb, "V", 0xD3, 0x1000) == mpiNow) << "the MPI region was written";
    }
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "the record is still there";
    EXPECT_EQ(access((path + ".unusable").c_str(), F_OK) == 0, row.setAside);
    EXPECT_TRUE(Succeeded(sb.plugin(kVarekUpdate)));
  }
}


// Records the build before left (version 2, in place and dual-bank, and the
// dual-bank record of the release before, version 1) carry no digest: a
// byte of one that changed cannot be told. Each is used only as far as the
// adapter confirms it. A record of an update cut after it wrote, whole or
// with one bit flipped in its head, an entry, or the contents of any region
// (the memo block a dual-bank set gets among them), writes nothing: it would
// put back old contents the adapter no longer holds. It is set aside and the
// adapter named until the update completes. A record whose every region
// holds what its update wrote, or what it kept, is dropped without a word.
TEST(UpdateRecordsE2E, ARecordOfTheBuildBeforeWritesOnlyWhatTheAdapterConfirms) {
  const std::vector<Family> all = Families();
  struct Row {
    const Family *family;
    bool first;  // the release before's version 1, else version 2
  };
  std::vector<Row> rows;
  for (const Family &f : all) {
    const std::string name = f.name;
    if (name == "converged" || name == "hx8" || name == "dual-bank 32 Gb") rows.push_back({&f, false});
    if (name == "dual-bank 32 Gb") rows.push_back({&f, true});
  }
  ASSERT_EQ(rows.size(), 4u);
  std::atomic<size_t> next{0};
  std::atomic<size_t> flips{0};
  auto work = [&] {
    for (size_t i; (i = next++) < rows.size();) {
      const Family &f = *rows[i].family;
      SCOPED_TRACE(std::string(f.name) + (rows[i].first ? ", version 1" : ", version 2"));
      Sandbox sb("records_before_" + std::to_string(i));
      f.host(sb, f.cut);
      ASSERT_EQ(sb.plugin(f.update).status, 137) << "the cut was not reached";
      const std::string path = sb.workDir() + "/opt-tmp/" + f.record;
      const std::string current = ReadFile(path);
      const std::string old = rows[i].first ? FirstVersionOf(current) : SecondVersionOf(current);
      const std::vector<std::string> cut = f.regions(sb);
      // Every part of the record: the head, each entry, each region's
      // contents (a bit near its start and one near its end).
      std::vector<size_t> at = {8, 12, 16, 20};
      const hbacore::PendingUpdate decoded = Decoded(old);
      const size_t head = rows[i].first ? 16 : 24;
      size_t entries = 0, offset = head;
      for (const hbacore::PendingRegion &g : decoded.regions) entries += g.before.empty() ? 0 : 1;
      if (!rows[i].first)
        for (size_t e = 0; e < entries; ++e)
          for (size_t field = 0; field < 5; ++field) at.push_back(head + 20 * e + 4 * field);
      offset = rows[i].first ? head : head + 20 * entries;
      for (const hbacore::PendingRegion &g : decoded.regions) {
        const size_t length = g.before.empty() ? g.after.size() : g.before.size();
        if (rows[i].first) {
          at.push_back(offset + 4);  // its length
          offset += 8;
        }
        at.push_back(offset + 3);
        at.push_back(offset + length - 2);
        offset += length;
      }
      ASSERT_EQ(offset, old.size());
      for (size_t k = 0; k <= at.size(); ++k) {
        std::string record = old;
        if (k < at.size()) record[at[k]] = static_cast<char>(record[at[k]] ^ (1 << (k % 8)));
        SCOPED_TRACE(k < at.size() ? "a bit flipped at " + std::to_string(at[k]) : std::string("whole"));
        PutRecord(path, record);
        const RunResult r = sb.plugin({"-t", "adapter", "list"});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.err.find(") cannot be used"), std::string::npos) << r.err;
        EXPECT_TRUE(f.regions(sb) == cut) << "a region was written from a record without a digest";
        EXPECT_TRUE(ReadFile(path + ".unusable") == record);
        EXPECT_EQ(sb.plugin(InfoOf(f.update, false)).err, KeptLine(f.hba, f.record));
        unlink((path + ".unusable").c_str());
        ++flips;
      }
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < 4; ++t) pool.emplace_back(work);
  for (std::thread &t : pool) t.join();
  EXPECT_GT(flips.load(), 40u);

  // The 8 Gb board's record of version 2 after the same update ran through
  // (both regions hold what it wrote: done), and after the regions were put
  // back (both hold what it kept: never begun): dropped, nothing named.
  const Family *hx8 = nullptr;
  for (const Family &f : all)
    if (std::string(f.name) == "hx8") hx8 = &f;
  for (bool done : {true, false}) {
    SCOPED_TRACE(done ? "done" : "never begun");
    Sandbox sb(std::string("records_before_whole_") + (done ? "done" : "undone"));
    hx8->host(sb, hx8->cut);
    ASSERT_EQ(sb.plugin(hx8->update).status, 137);
    const std::string path = sb.workDir() + "/opt-tmp/" + hx8->record;
    const std::string old = SecondVersionOf(ReadFile(path));
    // This build's record settled: the regions hold what they held before.
    ASSERT_EQ(sb.plugin({"-t", "adapter", "list"}).err, "");
    if (done) {
      ASSERT_TRUE(Succeeded(sb.plugin(hx8->update)));
    }
    const std::vector<std::string> now = hx8->regions(sb);
    PutRecord(path, old);
    const RunResult r = sb.plugin(InfoOf(hx8->update, false));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find(kState), std::string::npos);
    EXPECT_FALSE(InTmp(sb, hx8->record));
    EXPECT_FALSE(InTmp(sb, hx8->record + ".unusable"));
    EXPECT_TRUE(hx8->regions(sb) == now);
  }
}


// The 64 Gb family's switch cut between the two writes of a header pair by
// a build that kept no record of it: both main headers active (the new set
// runs, its board configuration copy not yet current), or both auxiliary
// ones. Every command names the adapter and the information shows its
// state, until the update runs through. A board whose set and board
// configuration copy are out of step, each pair whole (as a change of the
// board configuration alone leaves it), is not named.
TEST(UpdateRecordsE2E, ASwitchLeftOnItsWayWithoutARecordIsNamedUntilTheUpdateCompletes) {
  auto aux = [](bool primary, bool secondary) {
    StatusHeaderSpec p, s;
    p.mask = primary ? 1 : 0;
    s.mask = secondary ? 1 : 0;
    p.generation = 1;
    s.generation = 2;
    p.signature = s.signature = kAuxStatusSignature;
    return RegionKey(0x125, BuildImageStatusHeader(p)) + RegionKey(0x126, BuildImageStatusHeader(s));
  };
  const std::string line = "The image status of HBA 0 was left on its way by an interrupted switch (both %s image "
                           "status headers are active). Run the update again to complete the adapter's image.\n";
  const struct {
    const char *what, *pair;  // pair: "" not named
    std::string keys;
  } rows[] = {
      {"both main headers active", "main",
       RegionKey(0x95, Header(true, 1, kDovoStatusSignature)) + RegionKey(0x96, Header(true, 2, kDovoStatusSignature)) +
           aux(true, false)},
      {"both auxiliary headers active", "auxiliary",
       RegionKey(0x95, Header(true, 2, kDovoStatusSignature)) +
           RegionKey(0x96, Header(false, 1, kDovoStatusSignature)) + aux(true, true)},
      {"the set out of step with its copy", "",
       RegionKey(0x95, Header(false, 1, kDovoStatusSignature)) +
           RegionKey(0x96, Header(true, 2, kDovoStatusSignature)) + aux(true, false)},
  };
  int n = 0;
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    Sandbox sb("records_switch_window_" + std::to_string(n++));
    DovoHost(sb, row.keys, false);
    const std::string named = *row.pair ? FormatLine(line, row.pair) : "";
    for (const Args &command : {Args{"-t", "adapter", "list"}, InfoOf(kDovoUpdate, false), InfoOf(kDovoUpdate, true)}) {
      const RunResult r = sb.plugin(command);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, named);
      if (command[2] == "-s") {
        EXPECT_EQ(r.out.find(kState) != std::string::npos, *row.pair != 0) << r.out;
      }
    }
    const std::string headers = Headers(sb, "D") + AuxHeaders(sb);
    EXPECT_EQ(Headers(sb, "D") + AuxHeaders(sb), headers) << "a header was written";
    const RunResult update = sb.plugin(kDovoUpdate);
    EXPECT_TRUE(Succeeded(update)) << update.out << update.err;
    const RunResult after = sb.plugin(InfoOf(kDovoUpdate, false));
    EXPECT_EQ(after.err, "");
    EXPECT_EQ(after.out.find(kState), std::string::npos);
  }
}

// A file at an adapter's record name that its update does not write: an
// in-place record at a 32 Gb dual-bank board's name, a record at the name
// of two boards with one serial number, or of two serial numbers that make
// one name. It belongs to no update of the adapter: set aside, nothing
// written, the adapter named until an update of it completes.
TEST(UpdateRecordsE2E, ARecordOfAnotherKindOrAtASharedNameIsSetAside) {
  const std::string junk = "ZDBP\003\0\0\0";
  {
    SCOPED_TRACE("an in-place record at a dual-bank board's name");
    Sandbox sb("records_other_kind");
    VarekHost(sb, false);
    PutRecord(sb.workDir() + "/opt-tmp/inplace-SV.pending", junk);
    const RunResult r = sb.plugin({"-t", "adapter", "list"});
    EXPECT_EQ(r.err, "The record of an interrupted flash update of HBA 0 (" + std::string(kTmp) +
                         "inplace-SV.pending) cannot be used (a record of another kind of update than this "
                         "adapter's); it is kept as " + std::string(kTmp) +
                         "inplace-SV.pending.unusable. Run the update again to complete the adapter's image.\n");
    EXPECT_EQ(ReadFile(sb.workDir() + "/opt-tmp/inplace-SV.pending.unusable"), junk);
    EXPECT_EQ(sb.plugin(InfoOf(kVarekUpdate, false)).err, KeptLine(0, "inplace-SV.pending"));
    EXPECT_TRUE(Succeeded(sb.plugin(kVarekUpdate)));
    EXPECT_EQ(sb.plugin({"-t", "adapter", "list"}).err, "");
    EXPECT_TRUE(InTmp(sb, "inplace-SV.pending.ended"));
  }
  const struct {
    const char *what, *first, *second, *name;
  } shared[] = {
      {"one serial number on two boards", "SP", "SP", "inplace-SP.pending"},
      {"two serial numbers of one name", "S/P", "S_P", "inplace-S_P.pending"},
  };
  int n = 0;
  for (const auto &row : shared) {
    SCOPED_TRACE(row.what);
    Sandbox sb("records_shared_name_" + std::to_string(n++));
    sb.setEnv("HBACORE_NO_SLEEP=1");
    sb.writeFleet(std::string("[adapter P]\ndevice = 0x2532\nmodel = HX8\nserial = ") + row.first +
                  "\nsubsystem = 0x0412\npci_bus = 0x21\n[adapter Q]\ndevice = 0x2532\nmodel = HX8\nserial = " +
                  row.second + "\nsubsystem = 0x0412\npci_bus = 0x22\n");
    ASSERT_EQ(sb.plugin({"-t", "adapter", "list"}).err, "");
    PutRecord(sb.workDir() + "/opt-tmp/" + row.name, junk);
    const RunResult r = sb.plugin({"-t", "adapter", "list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find(std::string(row.name) + ") cannot be used (its name is that of more than one adapter); it is "
                         "kept as "),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadFile(sb.workDir() + "/opt-tmp/" + row.name + ".unusable"), junk);
    EXPECT_NE(sb.plugin({"-t", "adapter", "list"}).err.find(std::string(row.name) + ".unusable"), std::string::npos);
  }
}


// The installation's tmp folder read-only or full, with the record of an
// update cut on its way in it (this build's, or the build before's): no
// command answers over the adapter in silence. Read-only, this build's
// record cannot take the note of the settling's first write, and the build
// before's cannot be set aside: it stays, named by every command, and the
// update writes nothing. Full, the build before's record is set aside and
// named, and the update, which cannot record itself, says so and writes
// nothing.
TEST(UpdateRecordsE2E, ARecordInAFullOrReadOnlyFolderLeavesNoCommandSilent) {
  const std::vector<Family> all = Families();
  const Family *hx8 = nullptr;
  for (const Family &f : all)
    if (std::string(f.name) == "hx8") hx8 = &f;
  const std::string record = std::string(kTmp) + hx8->record;
  const struct {
    const char *what;
    Tmp tmp;
    bool before;       // the record in the form of the build before
    std::string line;  // what every read says
  } rows[] = {
      {"read-only, this build's record", Tmp::kReadOnly, false,
       "The record of an interrupted flash update of HBA 0 (" + record + ") could not be settled (its write of "
       "region 0x7 cannot be noted in the record); the adapter may hold part of the new image. Run the update "
       "again to complete it.\n"},
      {"read-only, the build before's record", Tmp::kReadOnly, true,
       "The record of an interrupted flash update of HBA 0 (" + record + ") cannot be used and cannot be set aside "
       "(Read-only file system); no update of the adapter runs until it is removed.\n"},
      {"full, the build before's record", Tmp::kFull, true, ""},
  };
  int n = 0;
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    Sandbox sb("records_tmp_" + std::to_string(n++));
    hx8->host(sb, hx8->cut);
    ASSERT_EQ(sb.plugin(hx8->update).status, 137);
    const std::string path = sb.workDir() + "/opt-tmp/" + hx8->record;
    if (row.before) PutRecord(path, SecondVersionOf(ReadFile(path)));
    const std::vector<std::string> cut = hx8->regions(sb);
    std::string listing;
    const std::vector<RunResult> r =
        RunWithTmp(sb, row.tmp,
                   {{"-t", "adapter", "list"}, InfoOf(hx8->update, false), InfoOf(hx8->update, true), hx8->update},
                   &listing);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(r[i].status, 0);
      if (!row.line.empty()) {
        EXPECT_EQ(r[i].err, row.line) << i;
      } else if (i == 0) {
        EXPECT_NE(r[i].err.find(") cannot be used (written by an earlier version without a digest: what it would put "
                                "back is not confirmed by the adapter); it is kept as " + record + ".unusable."),
                  std::string::npos)
            << r[i].err;
      } else {
        EXPECT_EQ(r[i].err, KeptLine(0, hx8->record));
      }
      if (i > 0) {
        EXPECT_NE(r[i].out.find(kState), std::string::npos) << r[i].out;
      }
    }
    EXPECT_EQ(r[3].out.find("Message: Success"), std::string::npos) << r[3].out;
    if (row.tmp == Tmp::kFull) {
      EXPECT_NE(r[3].err.find("The flash update of HBA 0 cannot be recorded at " + record + "; nothing was written.\n"),
                std::string::npos)
          << r[3].err;
      EXPECT_NE(listing.find(hx8->record + ".unusable\n"), std::string::npos) << listing;
    } else {
      EXPECT_FALSE(r[3].err.empty());
    }
    EXPECT_TRUE(hx8->regions(sb) == cut) << "a region was written";
  }
}

// The NVMe boot configuration commit with the installation's tmp folder
// full or read-only: the set cannot record its commit, says so, and writes
// nothing. A record the build before left there (version 1, no digest) of
// a commit killed between its two writes is named by every command;
// read-only, it cannot even be set aside.
TEST(UpdateRecordsE2E, AnNvmeCommitThatCannotBeRecordedSaysSo) {
  const std::string port = "FC_21:00:00:1d:7a:32:00:00";
  const Args stage = {"-t", "port", "-s", "bootconfigext", "setFilecli", port, "NVME", "-n", "0", "-p",
                      "50:0a:1d:00:32:00:00:01", "-o", "1", "-l", "true"};
  const Args set = {"-t", "port", "-s", "bootconfigext", "setcli", port};
  const Args get = {"-t", "port", "-s", "bootconfigext", "getcli", port, "NVME"};
  const Args info = {"-t", "adapter", "-s", "info", "getcli", "Adapter_HX3222_ZSA32C0003"};
  const std::string name = "nvmeboot-5A534133324330303033.pending";
  const std::string failed = std::string(kStars) + "BootConfigInfo:\nReboot Required: false\nMessage: Failed, Boot "
                             "Config update failed\nBootConfig: " + kStars;
  const std::string cannot = "The NVMe boot configuration commit of HBA 4 cannot be recorded at " + std::string(kTmp) +
                             name + "; nothing was written.\n";
  for (Tmp tmp : {Tmp::kReadOnly, Tmp::kFull}) {
    SCOPED_TRACE(tmp == Tmp::kReadOnly ? "read-only" : "full");
    Sandbox sb(std::string("records_nvme_tmp_") + (tmp == Tmp::kReadOnly ? "ro" : "full"));
    sb.setEnv("HBACORE_NO_SLEEP=1");
    ASSERT_NE(sb.plugin(stage).out.find("Message: Success"), std::string::npos);
    const std::string before = sb.plugin(get).out;
    const std::vector<RunResult> r = RunWithTmp(sb, tmp, {set, get});
    EXPECT_EQ(r[0].out, failed);
    EXPECT_EQ(r[0].err, cannot);
    EXPECT_EQ(r[1].out, before) << "the entries were written";

    // A commit killed between its two writes (the settings written, the
    // entries not), its record in the form of the build before.
    const std::string state = sb.stateDir() + "/state.conf";
    std::string text = ReadFile(state);
    ASSERT_NE(text.find("[port hx32/0]\n"), std::string::npos);
    text.insert(text.find("[port hx32/0]\n") + 14, "fault.SDGetOptionRomEx@0x21 = poweroff x1\n");
    std::ofstream(state, std::ios::binary | std::ios::trunc) << text;
    ASSERT_EQ(sb.plugin(set).status, 137);
    const std::string path = sb.workDir() + "/opt-tmp/" + name;
    std::string old = ReadFile(path);
    ASSERT_GT(old.size(), 8u);
    old.resize(old.size() - 4);  // no digest
    old[4] = 1;
    PutRecord(path, old);
    const std::vector<RunResult> named = RunWithTmp(sb, tmp, {{"-t", "adapter", "list"}, info, set});
    if (tmp == Tmp::kReadOnly) {
      const std::string line = "The record of an interrupted NVMe boot configuration commit of HBA 4 (" +
                               std::string(kTmp) + name + ") cannot be used (written by an earlier build without a "
                               "digest: what it would put back is not confirmed by the adapter) and cannot be set "
                               "aside (Read-only file system); no NVMe boot configuration of the adapter is committed "
                               "until it is removed.\n";
      EXPECT_EQ(named[0].err, line);
      EXPECT_EQ(named[1].err, line);
    } else {
      EXPECT_NE(named[0].err.find("; it is kept as " + std::string(kTmp) + name + ".unusable."), std::string::npos)
          << named[0].err;
      EXPECT_EQ(named[1].err, "HBA 4 holds an incomplete NVMe boot configuration commit: the record of its "
                              "interrupted commit is kept as " + std::string(kTmp) + name + ".unusable. Run set "
                              "again to complete the port's configuration.\n");
    }
    EXPECT_NE(named[1].out.find(kState), std::string::npos) << named[1].out;
    EXPECT_EQ(named[2].out.find("Message: Success"), std::string::npos) << named[2].out;
    // With room again: set aside, named until a set commits whole.
    EXPECT_NE(sb.plugin({"-t", "adapter", "list"}).err.find(".unusable. Run set again"), std::string::npos);
    EXPECT_NE(sb.plugin(set).out.find("Message: Success"), std::string::npos);
    const RunResult after = sb.plugin(info);
    EXPECT_EQ(after.err, "");
    EXPECT_EQ(after.out.find(kState), std::string::npos);
    EXPECT_TRUE(InTmp(sb, name + ".ended"));
  }
}

}  // namespace

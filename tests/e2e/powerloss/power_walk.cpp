/*
 * Runs an update uninterrupted on a reference host, then repeats it on a fresh host per cut, whose
 * fleet text carries fault lines that cut the power at one chosen write. ReadStore turns a host's
 * state into a map of named contents, and Masked blanks the clock's bytes so that maps from
 * different hosts can be compared. Walk records the reference states first, since every cut is
 * judged against them. After a cut it checks views, sets and NVRAM image, then runs the update
 * again and compares the final store.
 */
#include "tests/e2e/powerloss/power_walk.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

namespace powerwalk {

namespace {

// Cuts of one walk run at once.
constexpr size_t kWalkThreads = 4;

std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The caller must make sure four bytes exist from `at`. The step through uint8_t keeps a byte such
// as 0xFA from being sign-extended over the higher ones.
uint32_t Le32(const std::string &b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

std::string RegionBlob(const std::string &adapter, uint32_t code) {
  char name[64];
  snprintf(name, sizeof name, "region.%s.%x", adapter.c_str(), code);
  return name;
}

// Zeroes in place and stops at the end of the blob, so lengths still count in a comparison and a
// range past the end does no harm.
void Clear(std::string &b, size_t from, size_t length) {
  for (size_t i = from; i < from + length && i < b.size(); ++i) b[i] = '\0';
}

// The store without the bytes the clock wrote: the kind's ranges, and in
// every image layout table a region holds ("ZILT") the time of the write
// and the table checksum over it.
Store Masked(Store store, const UpdateKind &kind) {
  for (auto &entry : store) {
    std::string &b = entry.second;
    // Matched by prefix, so one range can cover several blobs.
    for (const auto &range : kind.clock)
      if (entry.first.rfind(range.first, 0) == 0) Clear(b, range.second.first, range.second.second);
    if (entry.first.rfind("region.", 0) != 0) continue;
    // The 32-byte check makes the reads at t + 10 and t + 11 valid. The search goes on after the
    // tag, so a blob with several tables has each one masked.
    for (size_t t = b.find("ZILT"); t != std::string::npos && t + 32 <= b.size(); t = b.find("ZILT", t + 4)) {
      const size_t entries = static_cast<uint8_t>(b[t + 10]) | static_cast<uint8_t>(b[t + 11]) << 8;
      Clear(b, t + 8, 2);
      // The position depends on the table's own entry count: with 2 entries, bytes 70 to 77 from
      // the tag are cleared.
      Clear(b, t + 32 * entries + 6, 8);
    }
  }
  return store;
}

// A view's document without the update time the memo block shows.
std::string WithoutClock(std::string doc) {
  static const std::string kLabel = "Last Update Time: ";
  // The label itself stays in the text, so the search has to resume past `at` or it would find the
  // same label forever.
  for (size_t at = doc.find(kLabel); at != std::string::npos; at = doc.find(kLabel, at + 1)) {
    const size_t from = at + kLabel.size();
    // The value ends at a newline in plain text or at the next tag in XML; with neither, the rest
    // of the document is replaced.
    const size_t to = doc.find_first_of("\n<", from);
    doc.replace(from, to == std::string::npos ? std::string::npos : to - from, "(clock)");
  }
  return doc;
}

// A failed view still adds its document, so index v means the same command in the lists taken
// before, after and following a cut.
std::vector<std::string> Views(const Sandbox &sb, const UpdateKind &kind) {
  std::vector<std::string> docs;
  for (const Args &view : kind.views) {
    const hbatest::RunResult r = sb.plugin(view);
    EXPECT_EQ(r.status, 0) << view.back() << ": " << r.err;
    docs.push_back(WithoutClock(r.out));
  }
  return docs;
}

// The names whose contents differ between two stores.
std::string Differences(const Store &a, const Store &b) {
  // An empty result means the stores are equal, which is what Walk expects. Names are cut to 60
  // characters because a "conf" key holds a whole line of the state file.
  std::string names;
  for (const auto &entry : a) {
    auto other = b.find(entry.first);
    if (other == b.end() || other->second != entry.second) names += entry.first.substr(0, 60) + "; ";
  }
  for (const auto &entry : b)
    if (!a.count(entry.first)) names += entry.first.substr(0, 60) + " (only after); ";
  return names;
}

// Null tells a blob that was never written from one that is empty. The pointer is good only as
// long as the store it came from.
const std::string *Find(const Store &store, const std::string &name) {
  auto it = store.find(name);
  return it == store.end() ? nullptr : &it->second;
}

// The set that ran before the cut is byte for byte what it was; the set the
// adapter starts from now has a valid header and, if it is the written one,
// every region as the uninterrupted update left it.
void CheckSets(const DualBank &db, const Store &start, const Store &once, const Store &cut, const UpdateKind &kind) {
  const auto header = [&](const Store &s, uint32_t code) {
    return StatusHeader(s, db.adapter, code, code == 0x95 ? db.seededPrimary : db.seededSecondary);
  };
  const int before = ActiveSet(header(start, 0x95), header(start, 0x96), db.signature);
  const int now = ActiveSet(header(cut, 0x95), header(cut, 0x96), db.signature);
  EXPECT_TRUE(HeaderValid(header(cut, now == 1 ? 0x95 : 0x96), db.signature)) << "set " << now;
  const std::vector<uint32_t> &running = before == 1 ? db.primary : db.secondary;
  // Compared without masking: the running set may not change by even a clock byte. A region absent
  // from both stores counts as equal.
  for (uint32_t code : running) {
    const std::string *was = Find(start, RegionBlob(db.adapter, code)), *is = Find(cut, RegionBlob(db.adapter, code));
    EXPECT_TRUE((!was && !is) || (was && is && *was == *is)) << "running set region 0x" << std::hex << code;
  }
  // Without a switch the other set may be half written, so its contents are not judged.
  if (now == before) return;
  // `once` arrives already masked, so the cut store needs the same treatment before the two can
  // match.
  const Store masked = Masked(cut, kind);
  for (uint32_t code : now == 1 ? db.primary : db.secondary) {
    const std::string *want = Find(once, RegionBlob(db.adapter, code)), *is = Find(masked, RegionBlob(db.adapter, code));
    EXPECT_TRUE((!want && !is) || (want && is && *want == *is)) << "active set region 0x" << std::hex << code;
  }
}

std::string FaultLines(const Cut &cut) {
  const std::string after = cut.passes ? " after " + std::to_string(cut.passes) : "";
  if (cut.at.empty() || cut.at[0] != '@') return "fault." + cut.at + " = poweroff x1" + after + "\n";
  std::string lines;
  // A cut names a region, not the call that writes it, so each region call gets a line. "@0x125"
  // with passes 1 gives "fault.SDUpdateOptionRomEx@0x125 = poweroff x1 after 1" and the same for
  // the other two.
  for (const char *call : {"SDUpdateOptionRomEx", "SDUpdateOptionRomEx2", "SDUpdateOptionRomOffset"})
    lines += std::string("fault.") + call + cut.at + " = poweroff x1" + after + "\n";
  return lines;
}

}  // namespace

void ForEach(size_t count, size_t threads, const std::function<void(size_t)> &work) {
  // A count of 0 still starts one thread, which finds no work and ends; 2 items with a limit of 4
  // start two threads.
  threads = std::max<size_t>(1, std::min(count, threads));
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (size_t t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      // The atomic increment hands each index to exactly one thread. A fatal check inside `work`
      // returns from that index only, and the thread takes the next one.
      for (size_t i; (i = next++) < count;) work(i);
    });
  // The threads hold references to `next`, `count` and `work`, so they must all end before this
  // function returns.
  for (std::thread &t : pool) t.join();
}

Store ReadStore(const Sandbox &sb) {
  Store all;
  const std::string blobs = sb.stateDir() + "/blobs";
  if (DIR *d = opendir(blobs.c_str())) {
    while (dirent *e = readdir(d)) {
      const std::string name = e->d_name;
      // The prefixes also leave out the "." and ".." entries.
      if (name.rfind("region.", 0) == 0 || name.rfind("nvram", 0) == 0) all[name] = ReadFile(blobs + "/" + name);
    }
    closedir(d);
  }
  const std::string state = ReadFile(sb.stateDir() + "/state.conf");
  for (size_t pos = 0; pos < state.size();) {
    size_t end = state.find('\n', pos);
    if (end == std::string::npos) end = state.size();
    const std::string line = state.substr(pos, end - pos);
    // The line is part of the key, so a changed setting appears in Differences as one name gone
    // and another added.
    if (line.rfind("region.", 0) == 0 || line.rfind("[adapter", 0) == 0) all["conf " + line] = line;
    pos = end + 1;
  }
  return all;
}

// A blob shorter than 16 bytes gives a short header, which HeaderValid rejects.
std::string StatusHeader(const Store &store, const std::string &adapter, uint32_t code, const std::string &seeded) {
  const std::string *blob = Find(store, RegionBlob(adapter, code));
  return (blob ? *blob : seeded).substr(0, 16);
}

bool HeaderValid(const std::string &header, uint32_t signature) {
  if (header.size() < 16) return false;
  uint32_t sum = 0;
  // The sum wraps at 32 bits: words 1, 2, 0xFFFFFFFA and 3 add up to 0, so that header is valid
  // for signature 3.
  for (size_t i = 0; i < 16; i += 4) sum += Le32(header, i);
  return sum == 0 && Le32(header, 12) == signature;
}

int ActiveSet(const std::string &primary, const std::string &secondary, uint32_t signature) {
  const bool pv = HeaderValid(primary, signature), sv = HeaderValid(secondary, signature);
  const bool pm = pv && (primary[0] & 1), sm = sv && (secondary[0] & 1);
  // Exactly one active flag decides at once, whatever the generations say; an invalid header
  // counts as not active.
  if (sv && pm != sm) return sm ? 2 : 1;
  if (!sv) return 1;
  const auto generation = [](const std::string &h) {
    return static_cast<uint8_t>(h[1]) | static_cast<uint8_t>(h[2]) << 8;
  };
  // Generations 5 and 6 choose set 2; a tie stays with set 1.
  return generation(primary) < generation(secondary) ? 2 : 1;
}

// `stage` is false for the run after a cut, which must work from what the cut run left staged.
static hbatest::RunResult Update(const Sandbox &sb, const UpdateKind &kind, bool stage = true) {
  if (stage) {
    for (const Args &command : kind.stage) EXPECT_EQ(sb.plugin(command).status, 0) << command.back();
  }
  return sb.plugin(kind.update);
}

std::vector<Cut> CutsAt(const std::vector<uint32_t> &codes, bool switched) {
  std::vector<Cut> cuts;
  char at[16];
  for (uint32_t code : codes) {
    snprintf(at, sizeof at, "@0x%x", code);
    cuts.push_back({at, switched});
  }
  return cuts;
}

std::vector<Cut> CutsAfter(const std::vector<uint32_t> &codes, bool switched, int passes, bool settled) {
  std::vector<Cut> cuts = CutsAt(codes, switched);
  // `passes` 1 puts the cut on the second write of each region.
  for (Cut &c : cuts) c.passes = passes, c.settled = settled;
  return cuts;
}

void StageWithData(Sandbox &sb, const std::vector<std::pair<std::string, std::string>> &files) {
  const std::string stage = sb.workDir() + "/stage";
  // `cp -al` makes hard links. The target must not exist yet, or cp would put the tree inside it,
  // so call this once per sandbox.
  ASSERT_EQ(hbatest::runCommand({"/bin/cp", "-al", hbatest::stageDir(), stage}).status, 0);
  for (const auto &f : files) {
    const std::string path = stage + "/data/" + f.first;
    unlink(path.c_str());  // a link into the staged tree is never written through
    std::ofstream(path, std::ios::binary) << f.second;
  }
  sb.setStageDir(stage);
}

void WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

int AuxCopy(const Store &store, const std::string &adapter, int bit) {
  constexpr uint32_t kAuxSignature = 0xFACEFAED;
  const std::string *p = Find(store, RegionBlob(adapter, 0x125)), *q = Find(store, RegionBlob(adapter, 0x126));
  // A missing 0x125 counts as active while a missing 0x126 does not, so an unwritten store gives
  // copy 1 for every bit.
  const bool pa = !p || (HeaderValid(*p, kAuxSignature) && ((*p)[0] & 1));
  const bool qa = q && HeaderValid(*q, kAuxSignature) && ((*q)[0] & 1);
  uint8_t bitmap = 0;
  if (pa && !qa && p) bitmap = static_cast<uint8_t>((*p)[5]);
  if (!pa && qa) bitmap = static_cast<uint8_t>((*q)[5]);
  // The bitmap counts only when one header alone is active; both or neither leave it 0. With only
  // 0x126 active and its byte 5 equal to 0x02, bit 1 gives copy 2 and bit 0 gives copy 1.
  return (bitmap >> bit) & 1 ? 2 : 1;
}

// A rerun after a cut that had switched sets is a second update from
// there: it ends as two uninterrupted updates do, except that the status
// headers may count other generations (the same set active, its header
// valid) and a component whose copy the auxiliary status chooses may sit in
// the other copy (the cut came before its switch; the copy in use holds the
// same).
std::string SecondUpdateDifferences(const Store &now, const Store &twice, const UpdateKind &kind) {
  if (!kind.dualBank) return Differences(now, twice);
  const DualBank &db = *kind.dualBank;
  Store a = now, b = twice;
  std::string differences;
  const auto header = [&](const Store &s, uint32_t code) {
    return StatusHeader(s, db.adapter, code, code == 0x95 ? db.seededPrimary : db.seededSecondary);
  };
  const int set = ActiveSet(header(now, 0x95), header(now, 0x96), db.signature);
  if (set != ActiveSet(header(twice, 0x95), header(twice, 0x96), db.signature)) differences += "the active set; ";
  if (!HeaderValid(header(now, set == 1 ? 0x95 : 0x96), db.signature)) differences += "the active header; ";
  // Both stores lose the status headers here, because their generations may differ; the active set
  // and its header were checked just above.
  for (uint32_t code : {0x95u, 0x96u}) a.erase(RegionBlob(db.adapter, code)), b.erase(RegionBlob(db.adapter, code));
  for (const DualBank::AuxComponent &c : db.aux) {
    const auto inUse = [&](const Store &s) {
      const std::string *copy = Find(s, RegionBlob(db.adapter, AuxCopy(s, db.adapter, c.bit) == 2 ? c.second : c.first));
      return copy ? *copy : std::string();
    };
    // Compares contents, not places: copy 2 in one store matches copy 1 in the other if the bytes
    // are equal.
    if (inUse(now) != inUse(twice)) differences += "the copy in use of bit " + std::to_string(c.bit) + "; ";
    for (uint32_t code : {c.first, c.second}) a.erase(RegionBlob(db.adapter, code)), b.erase(RegionBlob(db.adapter, code));
  }
  // With no auxiliary components listed, these two headers stay in and must match byte for byte.
  if (!db.aux.empty())
    for (uint32_t code : {0x125u, 0x126u}) a.erase(RegionBlob(db.adapter, code)), b.erase(RegionBlob(db.adapter, code));
  return differences + Differences(a, b);
}

void Walk(const UpdateKind &kind, const std::vector<Cut> &cuts) {
  Sandbox ref(kind.name + "_ref");
  kind.setUp(ref, "");
  const std::vector<std::string> before = Views(ref, kind);
  const Store start = ReadStore(ref);
  const hbatest::RunResult first = Update(ref, kind);
  const std::string success = kind.success.empty() ? first.out : kind.success;
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  ASSERT_NE(first.out.find("Message: Success"), std::string::npos) << first.out << first.err;
  ASSERT_EQ(first.out, success) << first.err;
  const std::vector<std::string> after = Views(ref, kind);
  const Store once = Masked(ReadStore(ref), kind);
  // An update that changed nothing would let the before-or-after checks pass without proving
  // anything.
  ASSERT_NE(once, Masked(start, kind));
  // The second run finds the versions it writes already there (no reboot
  // needed where the first one asked for it).
  const hbatest::RunResult second = Update(ref, kind);
  ASSERT_NE(second.out.find("Message: Success"), std::string::npos) << second.out << second.err;
  const Store twice = Masked(ReadStore(ref), kind);

  // Each cut runs on a host of its own: a few at a time.
  ForEach(cuts.size(), kWalkThreads, [&](size_t i) {
    const Cut &cut = cuts[i];
    SCOPED_TRACE(kind.name + ": power lost at " + cut.at);
    Sandbox sb(kind.name + "_cut" + std::to_string(i));
    kind.setUp(sb, FaultLines(cut));
    // The fault lines alone must not change what the views show, or the comparisons with the
    // reference would mean nothing.
    EXPECT_EQ(Views(sb, kind), before);
    const hbatest::RunResult r = Update(sb, kind);
    ASSERT_EQ(r.status, 137) << "the cut was not reached; the update writes " << Differences(Masked(start, kind), once)
                             << "\n" << r.out << r.err;
    // Taken before the views run, so that it holds what the cut left and not what a later command
    // may have settled.
    const Store cutStore = ReadStore(sb);
    // The next process finds the adapter and reads it.
    const std::vector<std::string> now = Views(sb, kind);
    for (size_t v = 0; v < now.size(); ++v) {
      // Each view is judged by itself: one may show the state before while another shows the state
      // after.
      EXPECT_TRUE(!cut.settled || now[v] == before[v] || now[v] == after[v]) << now[v];
      if (now[v].rfind("<?xml", 0) == 0) {
        EXPECT_TRUE(hbatest::xmlWellFormed(now[v]));
      }
    }
    if (kind.dualBank) CheckSets(*kind.dualBank, start, once, cutStore, kind);
    if (kind.currentNvram) {
      const std::string image = kind.currentNvram(cutStore);
      EXPECT_TRUE(image == kind.currentNvram(start) || image == kind.currentNvram(once))
          << "the NVRAM holds neither the image before nor the one after the commit";
      uint32_t sum = 0;
      // Words are added modulo 2^32. An empty image, the port's default, sums to 0 and passes.
      for (size_t at = 0; at + 4 <= image.size(); at += 4) sum += Le32(image, at);
      EXPECT_EQ(sum, 0u) << "the current NVRAM image is not sealed";
    }
    // The same update again runs through to the uninterrupted result.
    const hbatest::RunResult again = Update(sb, kind, false);
    EXPECT_EQ(again.out, cut.switched ? second.out : success) << again.err;
    const Store rerun = Masked(ReadStore(sb), kind);
    // A cut before the switch must end as one full update; a cut after it makes this run a second
    // update, so it is held against `twice`.
    EXPECT_EQ(cut.switched ? SecondUpdateDifferences(rerun, twice, kind) : Differences(rerun, once), "");
  });
}

}  // namespace powerwalk

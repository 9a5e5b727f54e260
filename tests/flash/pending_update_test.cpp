// The record of a dual-bank update under way: its bytes, its file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "core/PadmPreference.h"
#include "core/UpdateRecords.h"
#include "flash/PendingUpdate.h"
#include "tests/support/sandbox.h"

namespace {

using hbacore::PendingRead;
using hbacore::PendingUpdate;

PendingUpdate Sample() {
  PendingUpdate r;
  r.kind = hbacore::PendingKind::kDualBank;
  r.runningSet = 1;
  r.writtenSet = 2;
  hbacore::PendingRegion mpi, pep, status, memo;
  mpi.code = 0xD3;
  mpi.before.assign(64, 0x3D);
  mpi.order = 1;
  mpi.digest = 0x12345678;
  pep.code = 0xD1;
  pep.before.assign(48, 0x1D);
  pep.digest = 0x9ABCDEF0;
  pep.call = hbacore::PendingCall::kPlain;
  status.code = 0x96;
  status.before.assign(32, 0x96);
  status.after.assign(32, 0x69);
  memo.code = 0xDF;
  memo.after.assign(32, 0x4D);
  r.regions = {mpi, pep, status, memo};
  return r;
}

// Offsets of the record's bytes: the head (the update at 10, the count at
// 12, the scope at 16, the body's digest at 20), 8 bytes of note per
// region, the record's digest, 16 bytes per region, then their contents.
constexpr size_t kKind = 10, kCount = 12, kScope = 16, kBodyDigest = 20, kNotes = 24;
size_t RecordDigestAt(size_t count) { return kNotes + 8 * count; }
size_t EntriesAt(size_t count) { return RecordDigestAt(count) + 4; }

void Put32(std::string &b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
uint32_t Crc(const std::string &b, size_t from, size_t to) {
  return hbacore::RecordDigest(reinterpret_cast<const uint8_t *>(b.data()) + from, to - from);
}
// Both digests made anew over changed bytes: what a writer of such a
// record would have written.
std::string Resealed(std::string b, size_t count) {
  Put32(b, kBodyDigest, Crc(b, EntriesAt(count), b.size()));
  Put32(b, RecordDigestAt(count), Crc(b, 0, RecordDigestAt(count)));
  return b;
}

bool Decodes(const std::string &bytes, PendingUpdate *out) {
  return hbacore::DecodePendingUpdate(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), out);
}

TEST(PendingUpdateTest, BytesRoundTripAndAnythingElseIsRefused) {
  const std::string good = hbacore::EncodePendingUpdate(Sample());
  PendingUpdate back;
  ASSERT_TRUE(Decodes(good, &back));
  EXPECT_EQ(back.version, 3u);
  EXPECT_EQ(back.kind, hbacore::PendingKind::kDualBank);
  EXPECT_EQ(back.runningSet, 1);
  EXPECT_EQ(back.writtenSet, 2);
  ASSERT_EQ(back.regions.size(), 4u);
  EXPECT_EQ(back.regions[0].code, 0xD3u);
  EXPECT_EQ(back.regions[1].before, std::vector<uint8_t>(48, 0x1D));
  EXPECT_EQ(back.regions[0].order, 1u);
  EXPECT_EQ(back.regions[0].digest, 0x12345678u);
  EXPECT_EQ(back.regions[1].digest, 0x9ABCDEF0u);
  EXPECT_EQ(back.regions[1].call, hbacore::PendingCall::kPlain);
  EXPECT_EQ(back.regions[2].after, std::vector<uint8_t>(32, 0x69));
  EXPECT_TRUE(back.regions[3].before.empty());
  EXPECT_TRUE(back.regions[0].digestKnown);
  EXPECT_EQ(hbacore::EncodePendingUpdate(back), good);
  // An update without a switch names no sets; the region update its scope.
  PendingUpdate inPlace = Sample();
  inPlace.kind = hbacore::PendingKind::kRegionUpdate;
  inPlace.scope = 0xFF;
  inPlace.runningSet = inPlace.writtenSet = 0;
  ASSERT_TRUE(Decodes(hbacore::EncodePendingUpdate(inPlace), &back));
  EXPECT_EQ(back.writtenSet, 0);
  EXPECT_EQ(back.scope, 0xFFu);
  const size_t n = 4;
  const size_t entry = EntriesAt(n), contents = entry + 16 * n;
  // Each field out of its range, the digests made anew: the form alone
  // refuses it.
  auto with = [&good](size_t at, char c) {
    std::string b = good;
    b[at] = c;
    return Resealed(b, n);
  };
  auto with32 = [&good](size_t at, uint32_t v) {
    std::string b = good;
    Put32(b, at, v);
    return Resealed(b, n);
  };
  const struct {
    const char *what;
    std::string bytes;
  } refused[] = {
      {"empty", ""},
      {"cut short", Resealed(good.substr(0, good.size() - 1), n)},
      {"a byte more", Resealed(good + '\0', n)},
      {"another signature", with(0, 'X')},
      {"a later version", with(4, 4)},
      {"set 3 running", with(8, 3)},
      {"set 0 written", with(9, 0)},
      {"an unknown update", with(kKind, 9)},
      {"a reserved byte set", with(11, 1)},
      {"a scope for another update than the region update", with32(kScope, 0xFF)},
      {"more regions than a record holds", with32(kCount, 61)},
      {"a region named twice", with32(entry + 16, 0xD3)},
      {"a write order used twice", with32(kNotes + 8 + 0, 1)},
      {"an unknown write call", with32(entry + 12, 3)},
      {"an unknown flag", with32(entry + 12, 0x200)},
      {"contents after of another length", with32(entry + 2 * 16 + 8, 31)},
      {"a region without contents", with32(entry + 3 * 16 + 8, 0)},
  };
  for (const auto &c : refused) {
    PendingUpdate out = Sample();
    EXPECT_FALSE(Decodes(c.bytes, &out)) << c.what;
    EXPECT_EQ(out.regions.size(), 4u) << c.what << ": the record changed";
  }
  EXPECT_GT(good.size(), contents);
}

// The record is used only whole: one bit flipped anywhere (the head, a
// note, the digests, an entry, the contents before or after) and it is no
// record.
TEST(PendingUpdateTest, EveryFlippedBitIsRefused) {
  PendingUpdate small = Sample();
  for (hbacore::PendingRegion &r : small.regions) {
    if (!r.before.empty()) r.before.resize(6);
    if (!r.after.empty()) r.after.resize(6);
  }
  const std::string good = hbacore::EncodePendingUpdate(small);
  PendingUpdate out;
  ASSERT_TRUE(Decodes(good, &out));
  int accepted = 0;
  for (size_t at = 0; at < good.size(); ++at)
    for (int bit = 0; bit < 8; ++bit) {
      std::string b = good;
      b[at] = static_cast<char>(b[at] ^ (1 << bit));
      if (Decodes(b, &out)) {
        ++accepted;
        ADD_FAILURE() << "byte " << at << " bit " << bit << " flipped is taken for a record";
      }
    }
  EXPECT_EQ(accepted, 0);
}

// The records of the two versions before are read as they were written:
// the first version's dual-bank record (no digest of the new contents,
// whole regions), the second version's (notes in place, the memo block the
// written set gets); whole, or not at all.
TEST(PendingUpdateTest, RecordsOfTheEarlierVersionsAreReadAsTheyWereWritten) {
  auto le = [](uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
    return s;
  };
  // Version 1: the head (sets 2 and 1), then code, length and bytes.
  const std::string v1 = std::string("ZDBP") + le(1) + std::string("\x02\x01\0\0", 4) + le(2) + le(0xD3) + le(4) +
                         "MPI!" + le(0xD1) + le(2) + "PE";
  PendingUpdate r;
  ASSERT_TRUE(Decodes(v1, &r));
  EXPECT_EQ(r.version, 1u);
  EXPECT_EQ(r.kind, hbacore::PendingKind::kDualBank);
  EXPECT_EQ(r.runningSet, 2);
  EXPECT_EQ(r.writtenSet, 1);
  ASSERT_EQ(r.regions.size(), 2u);
  EXPECT_EQ(r.regions[0].before, std::vector<uint8_t>({'M', 'P', 'I', '!'}));
  EXPECT_FALSE(r.regions[0].digestKnown);
  EXPECT_EQ(r.regions[1].order, 0u);
  // Version 2: the head with the memo block's code and length, 20 bytes per
  // region (code, length, order, digest, call), the bytes, the memo block.
  const std::string v2 = std::string("ZDBP") + le(2) + std::string("\x01\x02\0\0", 4) + le(1) + le(0xDF) + le(3) +
                         le(0xD3) + le(4) + le(1) + le(0xCAFE) + le(1) + "MPI!" + "MEM";
  ASSERT_TRUE(Decodes(v2, &r));
  EXPECT_EQ(r.version, 2u);
  EXPECT_EQ(r.kind, hbacore::PendingKind::kDualBank);
  ASSERT_EQ(r.regions.size(), 2u);
  EXPECT_EQ(r.regions[0].order, 1u);
  EXPECT_EQ(r.regions[0].digest, 0xCAFEu);
  EXPECT_EQ(r.regions[0].call, hbacore::PendingCall::kPlain);
  EXPECT_TRUE(r.regions[0].digestKnown);
  EXPECT_EQ(r.regions[1].code, 0xDFu);
  EXPECT_TRUE(r.regions[1].before.empty());
  EXPECT_EQ(r.regions[1].after, std::vector<uint8_t>({'M', 'E', 'M'}));
  // An in-place record of version 2 names no update.
  std::string inPlace = v2;
  inPlace[8] = inPlace[9] = 0;
  ASSERT_TRUE(Decodes(inPlace, &r));
  EXPECT_EQ(r.kind, hbacore::PendingKind::kNone);
  for (const std::string *old : {&v1, &v2}) {
    EXPECT_FALSE(Decodes(old->substr(0, old->size() - 1), &r));
    EXPECT_FALSE(Decodes(*old + "x", &r));
  }
  std::string v1InPlace = v1;
  v1InPlace[8] = 0;  // the first version knew only dual-bank records
  EXPECT_FALSE(Decodes(v1InPlace, &r));
}

// The regions each update's record may name: what the update writes, on
// the adapter's chip revision, its sets or the region asked for; nothing
// else (the running set's own regions of a dual-bank update among them).
TEST(PendingUpdateTest, ARecordMayNameOnlyTheRegionsItsUpdateWrites) {
  auto writes = [](hbacore::PendingKind kind, uint8_t running, uint8_t written, uint32_t scope, uint16_t chip) {
    PendingUpdate r;
    r.kind = kind;
    r.runningSet = running;
    r.writtenSet = written;
    r.scope = scope;
    return hbacore::PendingUpdateWrites(r, chip);
  };
  using K = hbacore::PendingKind;
  const struct {
    const char *what;
    std::vector<uint32_t> codes;
    std::vector<uint32_t> named, notNamed;
  } rows[] = {
      {"the first dual-bank family, the secondary set written", writes(K::kDualBank, 1, 2, 0, 0),
       {0xD3, 0xD1, 0xD2, 0x95, 0x96, 0xDF}, {0x01, 0x02, 0x07, 0x09, 0x9E}},
      {"the first dual-bank family, the primary set written in place", writes(K::kDualBank, 1, 1, 0, 0),
       {0x01, 0x07, 0xD3, 0x95}, {0x02, 0x09}},
      {"the second dual-bank family's switch", writes(K::kDovoSwitch, 1, 2, 0, 0), {0x95, 0x96, 0x125, 0x126},
       {0x01, 0xBA}},
      {"the first converged family (chip revision 0x58)", writes(K::kK9T, 0, 0, 0, 0x58), {0x07, 0x70, 0x97, 0x81},
       {0x71, 0x74}},
      {"the second converged family", writes(K::kOrvia, 0, 0, 0, 0), {0x07, 0xA2, 0x89, 0x14}, {0x71, 0xDF}},
      {"the region update of a whole image", writes(K::kRegionUpdate, 0, 0, 0xFF, 0), {0x01, 0x07, 0x05, 0x12},
       {0xFF, 0x82}},
      {"the region update of one region", writes(K::kRegionUpdate, 0, 0, 0x82, 0), {0x82}, {0x01, 0x07}},
      {"the standard BIOS update", writes(K::kOptionRom, 0, 0, 0, 0), {0x00}, {0x01}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    for (uint32_t code : row.named)
      EXPECT_NE(std::find(row.codes.begin(), row.codes.end(), code), row.codes.end()) << std::hex << code;
    for (uint32_t code : row.notNamed)
      EXPECT_EQ(std::find(row.codes.begin(), row.codes.end(), code), row.codes.end()) << std::hex << code;
  }
}

class PendingFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = hbatest::FreshTestFolder("tmp");
    saved_ = PADMGetInstallationDir();
    PADMSetInstallationDir(dir_.c_str(), static_cast<int>(dir_.size() + 1));
    memset(&device_, 0, sizeof device_);
    memcpy(device_.DeviceNodeProperty + 120, "SV/../x y", 9);
  }
  void TearDown() override { PADMSetInstallationDir(saved_.c_str(), static_cast<int>(saved_.size() + 1)); }
  std::string dir_, saved_;
  SDMDevice device_;
};

TEST_F(PendingFileTest, SavedWholeOwnerOnlyAndGoneOnceCleared) {
  const std::string path = hbacore::PendingUpdatePath(&device_);
  EXPECT_EQ(path, dir_ + "/tmp/inplace-SV____x_y.pending");
  PendingUpdate r;
  EXPECT_EQ(hbacore::LoadPendingUpdate(&device_, 1 << 20, &r), PendingRead::kNone);
  ASSERT_TRUE(hbacore::SavePendingUpdate(&device_, Sample()));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(hbacore::LoadPendingUpdate(&device_, 1 << 20, &r), PendingRead::kFound);
  EXPECT_EQ(hbacore::EncodePendingUpdate(r), hbacore::EncodePendingUpdate(Sample()));
  // Larger than the flash could hold: not read.
  EXPECT_EQ(hbacore::LoadPendingUpdate(&device_, 64, &r), PendingRead::kUnusable);
  EXPECT_TRUE(hbacore::ClearPendingUpdate(&device_));
  EXPECT_NE(access(path.c_str(), F_OK), 0);
  EXPECT_TRUE(hbacore::ClearPendingUpdate(&device_));
  // A link or a folder at the path is not a record.
  ASSERT_EQ(symlink("/etc/passwd", path.c_str()), 0);
  EXPECT_EQ(hbacore::LoadPendingUpdate(&device_, 1 << 20, &r), PendingRead::kUnusable);
  ASSERT_EQ(unlink(path.c_str()), 0);
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  EXPECT_EQ(hbacore::LoadPendingUpdate(&device_, 1 << 20, &r), PendingRead::kUnusable);
  EXPECT_FALSE(hbacore::SavePendingUpdate(&device_, Sample()));
}

// Each write the update is about to make is noted in the saved record in
// place: its order and the digest of what it writes.
TEST_F(PendingFileTest, AWriteIsNotedInTheSavedRecord) {
  PendingUpdate r = Sample();
  r.regions[0].order = 0;
  ASSERT_TRUE(hbacore::SavePendingUpdate(&device_, r));
  ASSERT_TRUE(hbacore::NotePendingWrite(&device_, 1, 1, 0x0BADF00D));
  ASSERT_TRUE(hbacore::NotePendingWrite(&device_, 0, 2, 0x600DCAFE));
  PendingUpdate back;
  ASSERT_EQ(hbacore::LoadPendingUpdate(&device_, 1 << 20, &back), PendingRead::kFound);
  EXPECT_EQ(back.regions[0].order, 2u);
  EXPECT_EQ(back.regions[0].digest, 0x600DCAFEu);
  EXPECT_EQ(back.regions[1].order, 1u);
  EXPECT_EQ(back.regions[1].digest, 0x0BADF00Du);
  EXPECT_EQ(back.regions[1].before, r.regions[1].before);
  // A record at the name is never replaced by another.
  EXPECT_FALSE(hbacore::SavePendingUpdate(&device_, Sample()));
  // One that is not whole (a bit of a note flipped), or of an earlier
  // version, takes no note: it stays as it is.
  const std::string path = hbacore::PendingUpdatePath(&device_);
  std::string flipped = hbacore::EncodePendingUpdate(back);
  flipped[kNotes + 3] ^= 0x10;
  const std::string v2 = std::string("ZDBP\2\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0", 24) +
                         std::string("\x01\0\0\0\4\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20) + "FW!!";
  const std::string *files[] = {&flipped, &v2};
  for (const std::string *bytes : files) {
    ASSERT_TRUE(hbacore::ClearPendingUpdate(&device_));
    std::ofstream(path, std::ios::binary) << *bytes;
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_FALSE(hbacore::NotePendingWrite(&device_, 0, 3, 0));
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), *bytes);
  }
  ASSERT_TRUE(hbacore::ClearPendingUpdate(&device_));
  EXPECT_FALSE(hbacore::NotePendingWrite(&device_, 0, 3, 0));
}

// A file at the record's name that is no usable record is renamed aside as
// it is (a link or a folder never followed, a FIFO never opened), named on
// standard error, and nothing else happens: the name is free for the next
// update's record.
TEST_F(PendingFileTest, AnUnusableRecordIsSetAside) {
  const std::string path = hbacore::PendingUpdatePath(&device_);
  // A record of the region update of a whole image (this adapter's kind of
  // update): the firmware and the boot code.
  PendingUpdate own;
  own.kind = hbacore::PendingKind::kRegionUpdate;
  own.scope = 0xFF;
  own.regions.resize(2);
  own.regions[0].code = 0x01;
  own.regions[0].before.assign(64, 0x11);
  own.regions[0].order = 1;
  own.regions[1].code = 0x07;
  own.regions[1].before.assign(48, 0x77);
  const std::string good = hbacore::EncodePendingUpdate(own);
  auto named = [&own](uint32_t code) {
    PendingUpdate r = own;
    r.regions[1].code = code;
    return hbacore::EncodePendingUpdate(r);
  };
  PendingUpdate dualBank = own;
  dualBank.kind = hbacore::PendingKind::kDualBank;
  dualBank.scope = 0;
  dualBank.runningSet = 1;
  dualBank.writtenSet = 2;
  auto file = [&path](const std::string &bytes, mode_t mode) {
    std::ofstream(path, std::ios::binary) << bytes;
    chmod(path.c_str(), mode);
  };
  const struct {
    const char *what;
    std::function<void()> make;
    mode_t kind;
  } cases[] = {
      {"truncated", [&] { file(good.substr(0, good.size() - 3), 0600); }, S_IFREG},
      {"a bit of its contents before flipped", [&] { file(good.substr(0, good.size() - 1) + char(good.back() ^ 4), 0600); },
       S_IFREG},
      {"a region of the layout its update does not write", [&] { file(named(0x71), 0600); }, S_IFREG},
      {"a region its update writes that the layout lacks", [&] { file(named(0x05), 0600); }, S_IFREG},
      {"a region larger than the layout has it", [&] { file(named(0x12), 0600); }, S_IFREG},
      {"an update that does not run on the adapter", [&] { file(hbacore::EncodePendingUpdate(dualBank), 0600); },
       S_IFREG},
      {"foreign", [&] { file(std::string(good.size(), 'x'), 0600); }, S_IFREG},
      {"readable by others", [&] { file(good, 0644); }, S_IFREG},
      {"with a second name", [&] { file(good, 0600); link(path.c_str(), (path + ".2").c_str()); }, S_IFREG},
      {"larger than the flash", [&] { file(good + std::string(1 << 16, 0), 0600); }, S_IFREG},
      {"a link to a record", [&] { file(good, 0600); rename(path.c_str(), (path + ".2").c_str());
                                   symlink((path + ".2").c_str(), path.c_str()); }, S_IFLNK},
      {"a FIFO", [&] { mkfifo(path.c_str(), 0600); }, S_IFIFO},
      {"a folder", [&] { mkdir(path.c_str(), 0700); }, S_IFDIR},
  };
  const std::vector<hbacore::RegionEntry> layout = {{0x01, 64}, {0x07, 48}, {0x71, 48}, {0x12, 32}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    hbatest::runCommand({"/bin/rm", "-rf", dir_ + "/tmp"});
    hbatest::runCommand({"/bin/mkdir", "-p", dir_ + "/tmp"});
    c.make();
    hbacore::ListUpdateRecords();  // as each command starts
    testing::internal::CaptureStderr();
    EXPECT_EQ(hbacore::SettlePendingUpdate(&device_, layout), hbacore::Settled::kSetAside);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(") cannot be used"), std::string::npos) << err;
    EXPECT_NE(err.find("; it is kept as " + path + ".unusable."), std::string::npos) << err;
    struct stat st;
    EXPECT_NE(lstat(path.c_str(), &st), 0) << "still at its name";
    ASSERT_EQ(lstat((path + ".unusable").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.kind);
    // Nothing left to settle, nothing said again.
    testing::internal::CaptureStderr();
    EXPECT_EQ(hbacore::SettlePendingUpdate(&device_, layout), hbacore::Settled::kNone);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(hbacore::SavePendingUpdate(&device_, Sample()));
  }
  // A second file set aside takes a name of its own.
  ASSERT_TRUE(hbacore::ClearPendingUpdate(&device_));
  file("x", 0600);
  testing::internal::CaptureStderr();
  EXPECT_EQ(hbacore::SettlePendingUpdate(&device_, layout), hbacore::Settled::kSetAside);
  testing::internal::GetCapturedStderr();
  struct stat st;
  EXPECT_EQ(lstat((path + ".unusable.1").c_str(), &st), 0);
}

// A named temporary of the record (written where the folder has no unnamed
// files) whose writer was killed before the rename is removed by the next
// writer of that adapter's record; others' files stay.
TEST_F(PendingFileTest, ATemporaryLeftByAKilledWriterIsRemoved) {
  const std::string tmp = dir_ + "/tmp/";
  std::ofstream(tmp + ".inplace-SV____x_y.Ab12Cd") << "half";
  std::ofstream(tmp + ".inplace-OTHER.Ab12Cd") << "another adapter's";
  ASSERT_TRUE(hbacore::SavePendingUpdate(&device_, Sample()));
  EXPECT_NE(access((tmp + ".inplace-SV____x_y.Ab12Cd").c_str(), F_OK), 0);
  EXPECT_EQ(access((tmp + ".inplace-OTHER.Ab12Cd").c_str(), F_OK), 0);
}

}  // namespace

// The record of an NVMe boot configuration commit: its bytes and back, what
// is no whole record, and a record with any bit changed set aside on a host
// with nothing of it written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/AdapterChangeLock.h"
#include "core/UpdateRecords.h"
#include "nvram/NVMeBootCommit.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/nvram/flash_host.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using hbacore::NVMeBootRecord;

NVMeBootRecord Sample(uint32_t regionBytes = 0x4000) {
  NVMeBootRecord r;
  const uint8_t wwpn[8] = {0x21, 0, 0, 0x1d, 0x7a, 0x32, 0, 0};
  memcpy(r.wwpn, wwpn, 8);
  r.nvram = true;
  r.nvramBefore.assign(512, 0x56);
  r.nvramAfter = 0x01020304;
  r.region = true;
  r.regionCode = 0x21;
  r.regionBefore.assign(regionBytes, 0xFF);
  r.regionAfter = 0xA0B0C0D0;
  return r;
}

bool Decodes(const std::string &bytes, NVMeBootRecord *out) {
  return hbacore::DecodeNVMeBootRecord(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), out);
}

// The bytes with their last four made the digest of the rest again.
std::string Sealed(std::string b) {
  if (b.size() < 4) return b;
  const uint32_t crc = GetCRC32Sum(b.data(), static_cast<uint32_t>(b.size() - 4));
  for (int i = 0; i < 4; ++i) b[b.size() - 4 + i] = static_cast<char>(crc >> (8 * i));
  return b;
}

TEST(NVMeBootRecordTest, BytesRoundTripAndAnythingElseIsRefused) {
  const std::string good = hbacore::EncodeNVMeBootRecord(Sample());
  NVMeBootRecord back;
  ASSERT_TRUE(Decodes(good, &back));
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(back.wwpn), 8), std::string("\x21\0\0\x1d\x7a\x32\0\0", 8));
  EXPECT_EQ(back.nvramBefore, Sample().nvramBefore);
  EXPECT_EQ(back.nvramAfter, 0x01020304u);
  EXPECT_EQ(back.regionCode, 0x21u);
  EXPECT_EQ(back.regionBefore, Sample().regionBefore);
  EXPECT_EQ(back.regionAfter, 0xA0B0C0D0u);
  // A commit recorded before its second write: the NVRAM part alone.
  NVMeBootRecord first = Sample();
  first.region = false;
  first.regionBefore.clear();
  const std::string half = hbacore::EncodeNVMeBootRecord(first);
  ASSERT_TRUE(Decodes(half, &back));
  EXPECT_TRUE(back.nvram);
  EXPECT_FALSE(back.region);
  // The record an earlier build wrote: version 1, no digest; read as it was
  // written.
  std::string earlier = good.substr(0, good.size() - 4);
  earlier[4] = 1;
  ASSERT_TRUE(Decodes(earlier, &back));
  EXPECT_EQ(hbacore::EncodeNVMeBootRecord(back), good);
  // Each refusal with its digest made right again: the parts themselves are
  // checked.
  auto with = [&good](size_t at, char c) {
    std::string b = good;
    b[at] = c;
    return Sealed(b);
  };
  const struct {
    const char *what;
    std::string bytes;
  } refused[] = {
      {"empty", ""},
      {"cut short", Sealed(good.substr(0, good.size() - 1))},
      {"a byte more", Sealed(good + '\0')},
      {"the digest left off", good.substr(0, good.size() - 4)},
      {"the second part missing",
       Sealed(half.substr(0, 16) + std::string(1, 3) + half.substr(17, 3) + half.substr(20))},
      {"another signature", with(0, 'X')},
      {"a later version", with(4, 3)},
      {"an unknown part", with(16, 7)},
      {"an image larger than any NVRAM", with(21, 4)},
      {"an empty image", Sealed(with(20, 0).replace(21, 1, 1, 0))},
      {"an earlier build's record with a digest", Sealed(earlier + "1234")},
  };
  for (const auto &c : refused) {
    NVMeBootRecord out = Sample();
    EXPECT_FALSE(Decodes(c.bytes, &out)) << c.what;
    EXPECT_EQ(out.regionBefore.size(), 0x4000u) << c.what << ": the record changed";
  }
}

// Every single bit of a whole record flipped: never a record.
TEST(NVMeBootRecordTest, EveryFlippedBitIsRefused) {
  const std::string good = hbacore::EncodeNVMeBootRecord(Sample(64));
  NVMeBootRecord out;
  size_t accepted = 0;
  for (size_t bit = 0; bit < good.size() * 8; ++bit) {
    std::string b = good;
    b[bit / 8] = static_cast<char>(b[bit / 8] ^ (1 << (bit % 8)));
    if (Decodes(b, &out)) ++accepted;
  }
  EXPECT_EQ(accepted, 0u) << "of " << good.size() * 8 << " flips";
}

using nvramtest::Bytes;

class NVMeBootRecordHostTest : public nvramtest::FlashHostTest {
 protected:
  static Bytes Nvram(const SDMDevice *d) {
    Bytes b(512, 0);
    EXPECT_EQ(SDGetNVRam(d->DeviceHandle, 0, 1, b.data(), 512), 0u);
    return b;
  }
  static std::string Read(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  static void Write(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  }
  // A port of family 25 whose NVMe boot entries' region (0x21) holds region.
  SDMDevice *EntriesHost(const Bytes &region) {
    return host(25, "subsystem = 0x0432\nflash_layout = 0x21:0x4000\nregion.0x21.file = " +
                        regionFile("nvme.bin", region) + "\n");
  }
  // The record of a commit of the port that writes newNvram (the image it
  // read with the set-on-write bit set) and entries of the given digest over
  // oldRegion in region 0x21.
  static NVMeBootRecord CommitOf(SDMDevice *d, const Bytes &oldNvram, Bytes *newNvram, const Bytes &oldRegion,
                                 uint32_t regionAfter) {
    *newNvram = oldNvram;
    EXPECT_EQ(SDSetVariableValue(d->DeviceHandle, newNvram->data(), 6, 1), 0u);  // set on write
    EXPECT_NE(*newNvram, oldNvram);
    NVMeBootRecord r;
    memcpy(r.wwpn, d->DevicePortProperty, 8);
    r.nvram = true;
    r.nvramBefore = oldNvram;
    r.nvramAfter = GetCRC32Sum(newNvram->data(), 512);
    r.region = true;
    r.regionCode = 0x21;
    r.regionBefore = oldRegion;
    r.regionAfter = regionAfter;
    return r;
  }
};

// A commit cut after its NVRAM write and while its entries were written: the
// adapter holds the new NVRAM image and a torn entries' region. Its record,
// whole, puts both back; with any one bit of its header, its NVRAM image or
// its digest flipped (the first bits in full, then a sample spread over the
// image) it is set aside, named once on stderr, and nothing of it is
// written.
TEST_F(NVMeBootRecordHostTest, ARecordWithAnyBitFlippedIsSetAsideAndNothingWritten) {
  const Bytes oldRegion(0x4000, 0x00);
  SDMDevice *d = EntriesHost(oldRegion);
  ASSERT_NE(d, nullptr);
  const Bytes oldNvram = Nvram(d);
  Bytes newNvram;
  const NVMeBootRecord r = CommitOf(d, oldNvram, &newNvram, oldRegion, 0x12345678);
  Bytes torn = oldRegion;
  std::fill(torn.begin(), torn.begin() + 0x800, 0x5A);
  const std::string good = hbacore::EncodeNVMeBootRecord(r);
  const std::string path = hbacore::NVMeBootCommitPath(d);
  auto cut = [&] {
    ASSERT_EQ(SDUpdateNVRam(d->DeviceHandle, 0, 1, newNvram.data(), 512), 0u);
    ASSERT_EQ(SDUpdateOptionRomEx(d->DeviceHandle, 0, torn.data(), 0x4000, 0x21), 0u);
  };
  // Whole, the record is settled: both parts hold what they held before.
  cut();
  Write(path, good);
  testing::internal::CaptureStderr();
  hbacore::SettleNVMeBootCommitAtStart(d);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Nvram(d), oldNvram);
  EXPECT_EQ(region(d, 0x21, 0x4000), oldRegion);
  EXPECT_NE(access(path.c_str(), F_OK), 0);

  cut();
  std::vector<size_t> bits;
  constexpr size_t kHeaderBits = 8 * (20 + 8), kNvramAt = 28;
  for (size_t bit = 0; bit < kHeaderBits; ++bit) bits.push_back(bit);
  for (size_t k = 0; k < 1024; ++k) bits.push_back(8 * kNvramAt + k * 4 + k % 4);
  for (size_t bit = 0; bit < 32; ++bit) bits.push_back(8 * (good.size() - 4) + bit);
  size_t written = 0, kept = 0, named = 0;
  for (size_t bit : bits) {
    std::string flipped = good;
    flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
    Write(path, flipped);
    hbacore::ListUpdateRecords();  // as each command starts
    testing::internal::CaptureStderr();
    hbacore::SettleNVMeBootCommitAtStart(d);
    const std::string err = testing::internal::GetCapturedStderr();
    if (Nvram(d) != newNvram || region(d, 0x21, 0x4000) != torn) {
      ++written;
      cut();
    }
    if (access(path.c_str(), F_OK) != 0 && Read(path + ".unusable") == flipped) ++kept;
    if (err == "The record of an interrupted NVMe boot configuration commit of HBA " + std::to_string(d->Instance) +
                   " (" + path + ") cannot be used (not a whole record); it is kept as " + path +
                   ".unusable. Run set again to complete the port's configuration.\n")
      ++named;
    unlink((path + ".unusable").c_str());
  }
  EXPECT_EQ(written, 0u) << "of " << bits.size() << " flips";
  EXPECT_EQ(kept, bits.size());
  EXPECT_EQ(named, bits.size());
}

// A whole record that would write what no commit of its adapter writes: a
// region other than the entries', a region or an image of another size, a
// port of another adapter or of none. Set aside, nothing written.
TEST_F(NVMeBootRecordHostTest, AWholeRecordOfWhatItsCommitDoesNotWriteIsSetAside) {
  const Bytes oldRegion(0x4000, 0x00);
  SDMDevice *d = host(25, "subsystem = 0x0432\nflash_layout = 0x21:0x4000, 0x22:0x4000\nregion.0x21.file = " +
                              regionFile("nvme.bin", oldRegion) + "\n", 2);
  ASSERT_NE(d, nullptr);
  const Bytes nvram = Nvram(d), secondNvram = Nvram(port(1));
  const Bytes entries = region(d, 0x21, 0x4000), other = region(d, 0x22, 0x4000);
  NVMeBootRecord base;
  memcpy(base.wwpn, d->DevicePortProperty, 8);
  base.nvram = true;
  base.nvramBefore.assign(512, 0x11);
  base.nvramAfter = 1;
  base.region = true;
  base.regionCode = 0x21;
  base.regionBefore.assign(0x4000, 0x22);
  base.regionAfter = 2;
  const struct {
    const char *why;
    void (*change)(NVMeBootRecord &);
  } kCases[] = {
      {"a region other than the NVMe boot entries'", [](NVMeBootRecord &r) { r.regionCode = 0x22; }},
      {"a region of another size", [](NVMeBootRecord &r) { r.regionBefore.resize(0x2000); }},
      {"an image of another size", [](NVMeBootRecord &r) { r.nvramBefore.resize(256); }},
      {"a port the host does not have", [](NVMeBootRecord &r) { r.wwpn[7] ^= 0x40; }},
  };
  const std::string path = hbacore::NVMeBootCommitPath(d);
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.why);
    NVMeBootRecord r = base;
    c.change(r);
    const std::string bytes = hbacore::EncodeNVMeBootRecord(r);
    Write(path, bytes);
    hbacore::ListUpdateRecords();
    testing::internal::CaptureStderr();
    hbacore::SettleNVMeBootCommitAtStart(d);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(std::string("cannot be used (") + c.why + ")"), std::string::npos) << err;
    EXPECT_EQ(Read(path + ".unusable"), bytes);
    EXPECT_EQ(Nvram(d), nvram);
    EXPECT_EQ(Nvram(port(1)), secondNvram);
    EXPECT_EQ(region(d, 0x21, 0x4000), entries);
    EXPECT_EQ(region(d, 0x22, 0x4000), other);
    unlink((path + ".unusable").c_str());
  }
  // The record of the adapter's other port is its own: settled.
  NVMeBootRecord second = base;
  memcpy(second.wwpn, port(1)->DevicePortProperty, 8);
  second.region = false;
  second.regionBefore.clear();
  second.nvramBefore = Nvram(port(1));
  Write(path, hbacore::EncodeNVMeBootRecord(second));
  hbacore::SettleNVMeBootCommitAtStart(d);
  EXPECT_NE(access(path.c_str(), F_OK), 0);
  EXPECT_NE(access((path + ".unusable").c_str(), F_OK), 0);
}


// A record of the build before (version 1: the same parts, no digest) of
// the same cut commit writes nothing: whole, it would give back bytes no
// digest vouches for, so it is set aside and named; so is any one of its
// bits flipped (the header, the NVRAM image, the entries' region), which
// nothing can tell. One whose parts both hold what it kept is dropped, one
// whose parts both hold what its commit wrote is done: nothing named.
TEST_F(NVMeBootRecordHostTest, ARecordOfTheBuildBeforeWritesNothing) {
  const Bytes oldRegion(0x4000, 0x00);
  SDMDevice *d = EntriesHost(oldRegion);
  ASSERT_NE(d, nullptr);
  const Bytes oldNvram = Nvram(d);
  Bytes newNvram;
  Bytes newRegion = oldRegion;
  std::fill(newRegion.begin(), newRegion.begin() + 0x40, 0x5A);
  std::string v1 =
      hbacore::EncodeNVMeBootRecord(CommitOf(d, oldNvram, &newNvram, oldRegion, GetCRC32Sum(newRegion.data(), 0x4000)));
  v1.resize(v1.size() - 4);
  v1[4] = 1;
  NVMeBootRecord decoded;
  ASSERT_TRUE(hbacore::DecodeNVMeBootRecord(reinterpret_cast<const uint8_t *>(v1.data()), v1.size(), &decoded));
  EXPECT_FALSE(decoded.sealed);
  const std::string path = hbacore::NVMeBootCommitPath(d);
  auto hold = [&](const Bytes &nvram, const Bytes &region) {
    ASSERT_EQ(SDUpdateNVRam(d->DeviceHandle, 0, 1, const_cast<uint8_t *>(nvram.data()), 512), 0u);
    Bytes copy = region;
    ASSERT_EQ(SDUpdateOptionRomEx(d->DeviceHandle, 0, copy.data(), 0x4000, 0x21), 0u);
  };
  auto settle = [&](const std::string &bytes) {
    Write(path, bytes);
    hbacore::ListUpdateRecords();
    testing::internal::CaptureStderr();
    hbacore::SettleNVMeBootCommitAtStart(d);
    return testing::internal::GetCapturedStderr();
  };
  // The settings written, the entries not: cut between the two writes.
  hold(newNvram, oldRegion);
  std::vector<size_t> bits;
  for (size_t bit = 0; bit < 8 * 28; ++bit) bits.push_back(bit);
  for (size_t k = 0; k < 256; ++k) bits.push_back(8 * 28 + k * 16 + k % 8);
  for (size_t k = 0; k < 256; ++k) bits.push_back(8 * (v1.size() - 0x4000) + k * 128 + k % 8);
  size_t written = 0, named = 0;
  for (size_t i = 0; i <= bits.size(); ++i) {
    std::string flipped = v1;
    if (i < bits.size()) flipped[bits[i] / 8] = static_cast<char>(flipped[bits[i] / 8] ^ (1 << (bits[i] % 8)));
    const std::string err = settle(flipped);
    if (Nvram(d) != newNvram || region(d, 0x21, 0x4000) != oldRegion) {
      ++written;
      hold(newNvram, oldRegion);
    }
    if (err.find("cannot be used (") != std::string::npos && Read(path + ".unusable") == flipped) ++named;
    unlink((path + ".unusable").c_str());
  }
  EXPECT_EQ(written, 0u) << "of " << bits.size() + 1 << " records";
  EXPECT_EQ(named, bits.size() + 1);
  // Never begun, or done: dropped without a word.
  for (bool done : {false, true}) {
    SCOPED_TRACE(done ? "done" : "never begun");
    hold(done ? newNvram : oldNvram, done ? newRegion : oldRegion);
    EXPECT_EQ(settle(v1), "");
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_NE(access((path + ".unusable").c_str(), F_OK), 0);
    EXPECT_EQ(Nvram(d), done ? newNvram : oldNvram);
  }
}

}  // namespace

// The regions an in-place update rewrites, on the simulated adapter: what
// each write's read-back tells (a write answered done that stored nothing
// or half, one refused, a read-back that fails), and the put-back of every
// region written, the last first, with its own writes read back.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "core/UpdateRecords.h"
#include "flash/PendingUpdate.h"
#include "flash/RegionJournal.h"
#include "tests/flash/sim_adapter.h"

namespace {

using hbacore::RegionJournal;
using Bytes = std::vector<uint8_t>;

class RegionJournalTest : public hbatest::SimAdapterTest {
 protected:
  // Two regions of 0x1000 bytes, each holding its own fill.
  void adapter(const std::string &faults) {
    host(0x2532, "flash_layout = 0x01:0x1000, 0x07:0x1000\n" + Fill(0x01, 0x11) + Fill(0x07, 0x77) + faults);
  }
  static std::string Fill(uint32_t code, uint8_t byte) {
    char key[32];
    snprintf(key, sizeof key, "region.0x%02X = ", code);
    std::string line = key;
    for (int i = 0; i < 0x1000; ++i) line += "0123456789abcdef"[byte >> 4], line += "0123456789abcdef"[byte & 15];
    return line + "\n";
  }
  RegionJournal::Write writer() {
    return [this](uint32_t code, uint8_t *data, uint32_t size) {
      return SDUpdateOptionRomEx2(device.DeviceHandle, 0, data, size, code);
    };
  }
};

TEST_F(RegionJournalTest, AWriteCountsOnlyWhenItReadsBack) {
  const struct {
    const char *name, *faults;
    RegionJournal::Written written;
    uint32_t status;
    bool stored;  // the region holds the new contents
  } cases[] = {
      {"stored", "", RegionJournal::Written::kYes, 0, true},
      {"stored, reset held back", "flash_reset_disabled = always\n", RegionJournal::Written::kYes, 0x20000100, true},
      {"answered done, nothing stored", "fault.SDUpdateOptionRomEx2@0x07 = 0 x1\n", RegionJournal::Written::kDiffers,
       0, false},
      {"answered done, half stored", "fault.SDUpdateOptionRomEx2@0x07 = torn x1\n",
       RegionJournal::Written::kDiffers, 0, false},
      {"refused", "fault.SDUpdateOptionRomEx2@0x07 = 0x20000074 x1\n", RegionJournal::Written::kFailed, 0x20000074,
       false},
      // The first read is the one that keeps the old contents.
      {"read-back failed", "fault.SDGetOptionRomEx@0x07 = 0x20000074 x1 after 1\n",
       RegionJournal::Written::kDiffers, 0, true},
  };
  const Bytes fresh(0x1000, 0xA5);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    adapter(c.faults);
    RegionJournal journal(&device);
    ASSERT_EQ(journal.keep(0x07, 0x1000), 0u);
    ASSERT_NE(journal.before(0x07), nullptr);
    EXPECT_TRUE(*journal.before(0x07) == Bytes(0x1000, 0x77));
    Bytes data = fresh;
    uint32_t status = 1;
    EXPECT_EQ(journal.write(0x07, data.data(), 0x1000, writer(), &status), c.written);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(region(0x07, 0x1000) == fresh, c.stored);
    EXPECT_TRUE(journal.touched());
  }
}

// A failure after the first region: both get their old contents back,
// the last written first; a put-back write that fails (or stores nothing)
// is made again, up to three times, and one that never takes is reported.
TEST_F(RegionJournalTest, ThePutBackRestoresEveryRegionWritten) {
  const struct {
    const char *name, *faults;
    bool restored;
    Bytes first;  // what region 0x01 holds after the put-back
  } cases[] = {
      {"put back", "fault.SDUpdateOptionRomEx2@0x07 = 0x20000074 x1\n", true, Bytes(0x1000, 0x11)},
      {"the put-back of the first region refused once",
       "fault.SDUpdateOptionRomEx2@0x07 = 0x20000074 x1\nfault.SDUpdateOptionRomEx2@0x01 = 0x20000074 x1 after 1\n",
       true, Bytes(0x1000, 0x11)},
      {"the put-back of the first region stored nothing twice",
       "fault.SDUpdateOptionRomEx2@0x07 = 0x20000074 x1\nfault.SDUpdateOptionRomEx2@0x01 = 0 x2 after 1\n", true,
       Bytes(0x1000, 0x11)},
      {"the put-back of the first region refused three times",
       "fault.SDUpdateOptionRomEx2@0x07 = 0x20000074 x1\nfault.SDUpdateOptionRomEx2@0x01 = 0x20000074 x3 after 1\n",
       false, Bytes(0x1000, 0xA5)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    hbacore::ForgetFlashNotPutBack();
    adapter(c.faults);
    RegionJournal journal(&device);
    ASSERT_EQ(journal.keep(0x01, 0x1000), 0u);
    ASSERT_EQ(journal.keep(0x07, 0x1000), 0u);
    Bytes data(0x1000, 0xA5);
    uint32_t status = 0;
    ASSERT_EQ(journal.write(0x01, data.data(), 0x1000, writer(), &status), RegionJournal::Written::kYes);
    ASSERT_EQ(journal.write(0x07, data.data(), 0x1000, writer(), &status), RegionJournal::Written::kFailed);
    EXPECT_EQ(journal.putBack(writer()), c.restored);
    EXPECT_TRUE(region(0x01, 0x1000) == c.first);
    EXPECT_TRUE(region(0x07, 0x1000) == Bytes(0x1000, 0x77));
    EXPECT_FALSE(journal.touched());
    EXPECT_EQ(hbacore::FlashNotPutBack(), !c.restored);
  }
  hbacore::ForgetFlashNotPutBack();
}

// A region that cannot be read is not kept: nothing to put back from.
TEST_F(RegionJournalTest, AnUnreadableRegionIsNotKept) {
  adapter("fault.SDGetOptionRomEx@0x01 = 0x20000074 x1\n");
  RegionJournal journal(&device);
  EXPECT_EQ(journal.keep(0x01, 0x1000), 0x20000074u);
  EXPECT_EQ(journal.before(0x01), nullptr);
  EXPECT_EQ(journal.keep(0x01, 0x1000), 0u);  // read again, it is kept
  EXPECT_TRUE(*journal.before(0x01) == Bytes(0x1000, 0x11));
}

// A journal that records its update keeps the record from its first write
// (each write noted in it first) to its end; an update that ends on the way
// (its journal gone without done or a put-back) leaves it, and the settling
// gives the adapter back its old image, or finds the new one whole.
TEST_F(RegionJournalTest, ARecordedUpdateLeftOnTheWayIsSettled) {
  const std::vector<hbacore::RegionEntry> layout = {{0x01, 0x1000}, {0x07, 0x1000}};
  const Bytes data(0x1000, 0xA5);
  const struct {
    const char *name;
    int writes;  // regions written before the update ends
    hbacore::Settled settled;
    Bytes first, second;  // what regions 0x01 and 0x07 hold then
  } cases[] = {
      {"ended before its first write", 0, hbacore::Settled::kNone, Bytes(0x1000, 0x11), Bytes(0x1000, 0x77)},
      {"ended after its first write", 1, hbacore::Settled::kUndone, Bytes(0x1000, 0x11), Bytes(0x1000, 0x77)},
      {"ended after its last write", 2, hbacore::Settled::kDone, data, data},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    adapter("");
    const std::string path = hbacore::PendingUpdatePath(&device);
    {
      RegionJournal journal(&device, hbacore::PendingKind::kRegionUpdate, 0xFF);
      ASSERT_TRUE(journal.settleEarlier(layout));
      ASSERT_EQ(journal.keep(0x01, 0x1000), 0u);
      ASSERT_EQ(journal.keep(0x07, 0x1000), 0u);
      uint32_t status = 0;
      for (int i = 0; i < c.writes; ++i) {
        Bytes copy = data;
        ASSERT_EQ(journal.write(i ? 0x07 : 0x01, copy.data(), 0x1000, writer(), &status),
                  RegionJournal::Written::kYes);
        hbacore::PendingUpdate record;
        ASSERT_EQ(hbacore::LoadPendingUpdate(&device, 1 << 20, &record), hbacore::PendingRead::kFound);
        EXPECT_EQ(record.regions.at(size_t(i)).order, uint32_t(i + 1));
        EXPECT_EQ(record.regions.at(size_t(i)).digest, hbacore::RecordDigest(data.data(), data.size()));
      }
    }
    EXPECT_EQ(hbacore::SettlePendingUpdate(&device, layout), c.settled);
    EXPECT_TRUE(region(0x01, 0x1000) == c.first);
    EXPECT_TRUE(region(0x07, 0x1000) == c.second);
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "the record is still there";
  }
  // Done, or put back whole: no record stays; a put-back that never takes
  // leaves it for the next command.
  for (const char *put : {"", "fault.SDUpdateOptionRomEx2@0x01 = 0x20000074 x3 after 1\n"}) {
    SCOPED_TRACE(*put ? "put-back refused" : "put back");
    adapter(put);
    RegionJournal journal(&device, hbacore::PendingKind::kRegionUpdate, 0xFF);
    ASSERT_EQ(journal.keep(0x01, 0x1000), 0u);
    Bytes copy = data;
    uint32_t status = 0;
    ASSERT_EQ(journal.write(0x01, copy.data(), 0x1000, writer(), &status), RegionJournal::Written::kYes);
    EXPECT_EQ(journal.putBack(writer()), !*put);
    EXPECT_EQ(access(hbacore::PendingUpdatePath(&device).c_str(), F_OK) == 0, *put != '\0');
    hbacore::ForgetFlashNotPutBack();
  }
}

// A recorded update keeps (and so records) only regions its own update
// writes, and nothing once its first write is noted: a record could
// otherwise name a region the settling must not write.
TEST_F(RegionJournalTest, ARecordedUpdateKeepsOnlyItsOwnRegions) {
  host(0x2532, "flash_layout = 0x01:0x1000, 0x07:0x1000, 0x82:0x1000\n");
  RegionJournal whole(&device, hbacore::PendingKind::kRegionUpdate, 0xFF);
  EXPECT_EQ(whole.keep(0x82, 0x1000), uint32_t(SD_STATUS_INVALID_PARAMETER)) << "not a region of a whole image";
  ASSERT_EQ(whole.keep(0x01, 0x1000), 0u);
  Bytes data(0x1000, 0xA5);
  uint32_t status = 0;
  ASSERT_EQ(whole.write(0x01, data.data(), 0x1000, writer(), &status), RegionJournal::Written::kYes);
  EXPECT_NE(whole.keep(0x07, 0x1000), 0u) << "kept after the first write";
  uint32_t other = 0;
  EXPECT_EQ(whole.write(0x07, data.data(), 0x1000, writer(), &other), RegionJournal::Written::kFailed);
  EXPECT_TRUE(region(0x07, 0x1000) != data) << "a region not kept was written";
  whole.done();
  // The region asked for alone.
  RegionJournal one(&device, hbacore::PendingKind::kRegionUpdate, 0x82);
  EXPECT_EQ(one.keep(0x82, 0x1000), 0u);
  EXPECT_NE(one.keep(0x01, 0x1000), 0u);
}

// The in-place record the build before wrote (the second version: no digest
// of its own, notes in place) is used only as far as the adapter confirms
// it: with every region as it kept it, or every region as its update wrote
// it, it is dropped; with one region written and the other not, putting the
// first back would write old contents nothing vouches for: the record is
// set aside, nothing written.
TEST_F(RegionJournalTest, ARecordOfTheSecondVersionWritesNothing) {
  const std::vector<hbacore::RegionEntry> layout = {{0x01, 0x1000}, {0x07, 0x1000}};
  const Bytes fresh1(0x1000, 0xA5), fresh7(0x1000, 0x5A);
  auto le = [](uint32_t v) {
    std::string b;
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
    return b;
  };
  // Head (no sets, no memo block), two entries (code, length, order, digest,
  // plain write call), their old contents.
  std::string v2 = "ZDBP" + le(2) + std::string(4, '\0') + le(2) + le(0) + le(0);
  v2 += le(0x01) + le(0x1000) + le(1) + le(hbacore::RecordDigest(fresh1.data(), fresh1.size())) + le(1);
  v2 += le(0x07) + le(0x1000) + le(2) + le(hbacore::RecordDigest(fresh7.data(), fresh7.size())) + le(1);
  v2 += std::string(0x1000, '\x11') + std::string(0x1000, '\x77');
  const struct {
    const char *what;
    bool first, second;  // written with the update's contents
    hbacore::Settled settled;
  } cases[] = {
      {"nothing written", false, false, hbacore::Settled::kUndone},
      {"both written", true, true, hbacore::Settled::kDone},
      {"the first written", true, false, hbacore::Settled::kSetAside},
      {"the second written", false, true, hbacore::Settled::kSetAside},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    adapter("");
    for (const auto &w : {std::make_pair(c.first, 0x01u), std::make_pair(c.second, 0x07u)}) {
      if (!w.first) continue;
      Bytes copy = w.second == 0x01 ? fresh1 : fresh7;
      ASSERT_EQ(writer()(w.second, copy.data(), 0x1000), 0u);
    }
    const Bytes one = region(0x01, 0x1000), seven = region(0x07, 0x1000);
    const std::string path = hbacore::PendingUpdatePath(&device);
    {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << v2;
    }
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    hbacore::ListUpdateRecords();  // as each command starts
    testing::internal::CaptureStderr();
    EXPECT_EQ(hbacore::SettlePendingUpdate(&device, layout), c.settled);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(region(0x01, 0x1000) == one && region(0x07, 0x1000) == seven) << "a region was written";
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "the record is still there";
    const bool aside = c.settled == hbacore::Settled::kSetAside;
    EXPECT_EQ(access((path + ".unusable").c_str(), F_OK) == 0, aside);
    EXPECT_EQ(err.find("(written by an earlier version without a digest: what it would put back is not confirmed by "
                       "the adapter)") != std::string::npos,
              aside)
        << err;
    unlink((path + ".unusable").c_str());
  }
}

}  // namespace

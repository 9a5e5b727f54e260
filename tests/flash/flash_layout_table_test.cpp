// The flash layout table: version, checksum over the header, the entry area
// and 16 bytes beyond, the entry lookup, and the table's buffer as the bound
// of everything read.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/CoreLog.h"
#include "flash/FlashLayoutTable.h"
#include "tests/fixtures/flash_images.h"

namespace {

using hbatest::flash::Bytes;
using hbatest::flash::Put16;
using hbatest::flash::Put32;

struct Entry {
  uint8_t code, attribute;
  uint32_t length, offset;
};

// Header, the entries, then filler up to the end of the checksummed range
// (length + 24 bytes), with the checksum that makes its 16-bit words sum
// to 0. The length defaults to the entries' bytes.
Bytes Table(uint16_t version, const std::vector<Entry> &entries, int length = -1) {
  const uint16_t len = static_cast<uint16_t>(length < 0 ? 16 * entries.size() : length);
  Bytes b(8 + 16 * entries.size(), 0);
  Put16(b, 0, version);
  Put16(b, 2, len);
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t e = 8 + 16 * i;
    b[e] = entries[i].code;
    b[e + 2] = entries[i].attribute;
    Put32(b, e + 4, entries[i].length);
    Put32(b, e + 8, entries[i].offset);
  }
  const size_t covered = (len + 24u) / 2 * 2;
  if (b.size() < covered) b.resize(covered, 0x5A);
  uint16_t sum = 0;
  for (size_t i = 0; i < covered; i += 2) sum = static_cast<uint16_t>(sum + (b[i] | b[i + 1] << 8));
  Put16(b, 4, static_cast<uint16_t>(0u - sum));
  return b;
}

const FlashLayoutTable *T(const Bytes &b) { return reinterpret_cast<const FlashLayoutTable *>(b.data()); }
uint32_t Size(const Bytes &b) { return static_cast<uint32_t>(b.size()); }

const std::vector<Entry> kThree = {{0x01, 0x10, 0x100000, 0x0}, {0x25, 0x20, 0x10000, 0x100000},
                                   {0x07, 0x30, 0x80000, 0x110000}};

TEST(FlashLayoutTable, EntriesCountedFromTheLength) {
  const Bytes full = Table(0x0102, kThree);
  ASSERT_EQ(full.size(), 0x30u + 24);
  EXPECT_EQ(GetFlashLayoutVersion(T(full), Size(full)), 0x0102);
  EXPECT_EQ(ValidateFlashLayout2(T(full), Size(full)), 1);
  EXPECT_EQ(ValidateFlashLayout(T(full), Size(full)), 0);
  const FlashLayoutEntry *e = GetFlashLayoutEntryByRegionCode(T(full), Size(full), 0x125);
  ASSERT_EQ(reinterpret_cast<const uint8_t *>(e), full.data() + 8 + 16) << "the code's low byte matches entry 1";
  EXPECT_EQ(e->Attribute, 0x20);
  EXPECT_EQ(GetFlashLayoutEntryByRegionCode(T(full), Size(full), 0x07)->RegionOffset, 0x110000u);
  EXPECT_EQ(GetFlashLayoutEntryByRegionCode(T(full), Size(full), 0x33), nullptr);

  // A length of 0x2F holds two whole entries: the third is not looked at.
  const Bytes two = Table(0x0102, kThree, 0x2F);
  EXPECT_EQ(ValidateFlashLayout2(T(two), Size(two)), 1);
  EXPECT_NE(GetFlashLayoutEntryByRegionCode(T(two), Size(two), 0x25), nullptr);
  EXPECT_EQ(GetFlashLayoutEntryByRegionCode(T(two), Size(two), 0x07), nullptr);
  // No entries at all.
  const Bytes none = Table(7, {});
  EXPECT_EQ(ValidateFlashLayout2(T(none), Size(none)), 1);
  EXPECT_EQ(GetFlashLayoutEntryByRegionCode(T(none), Size(none), 0), nullptr);
}

TEST(FlashLayoutTable, EveryCheckedByteCounts) {
  const Bytes good = Table(0x0203, kThree);
  for (size_t i = 0; i < good.size(); ++i) {
    Bytes bad = good;
    bad[i] ^= 0x40;
    if (i == 2 || i == 3) continue;  // the length itself: checked by the bounds below
    EXPECT_EQ(ValidateFlashLayout2(T(bad), Size(bad)), 0) << i;
    EXPECT_EQ(ValidateFlashLayout(T(bad), Size(bad)), 1) << i;
    EXPECT_EQ(GetFlashLayoutVersion(T(bad), Size(bad)), i < 2 ? (0x0203 ^ (i == 0 ? 0x40 : 0x4000)) : 0x0203) << i;
  }
  // Bytes past the checksummed range do not count.
  Bytes longer = good;
  longer.resize(good.size() + 32, 0xEE);
  EXPECT_EQ(ValidateFlashLayout2(T(longer), Size(longer)), 1);
}

TEST(FlashLayoutTable, NothingReadPastTheBuffer) {
  const Bytes good = Table(9, kThree);
  struct Case {
    const char *what;
    Bytes table;
    uint32_t size;
    int valid2, valid;
    bool found;
    uint16_t version;
  } cases[] = {
      {"exactly the checked range", good, Size(good), 1, 0, true, 9},
      {"checked range one byte short", good, Size(good) - 1, 0, 1, true, 9},
      {"entries one byte short", good, 8 + 0x30 - 1, 0, 1, false, 9},
      {"header only", good, 8, 0, 1, false, 9},
      {"version only", good, 2, 0, 1, false, 9},
      {"less than the version", good, 1, 0, 1, false, 0},
      {"length far past the buffer", Bytes{9, 0, 0xF0, 0xFF, 0, 0, 0, 0, 0x07, 0, 0, 0, 0, 0, 0, 0}, 16, 0, 1, false,
       9},
  };
  for (const Case &c : cases) {
    // The buffer handed in is exactly as large as said.
    Bytes buffer(c.table.begin(), c.table.begin() + c.size);
    EXPECT_EQ(ValidateFlashLayout2(T(buffer), c.size), c.valid2) << c.what;
    EXPECT_EQ(ValidateFlashLayout(T(buffer), c.size), c.valid) << c.what;
    EXPECT_EQ(GetFlashLayoutEntryByRegionCode(T(buffer), c.size, 0x07) != nullptr, c.found) << c.what;
    EXPECT_EQ(GetFlashLayoutVersion(T(buffer), c.size), c.version) << c.what;
  }
}

TEST(FlashLayoutTable, NullTablesAndRelease) {
  EXPECT_EQ(GetFlashLayoutVersion(nullptr, 64), 0);
  EXPECT_EQ(ValidateFlashLayout2(nullptr, 64), 0);
  EXPECT_EQ(ValidateFlashLayout(nullptr, 64), 1);
  EXPECT_EQ(GetFlashLayoutEntryByRegionCode(nullptr, 64, 1), nullptr);
  FlashLayoutTable *table = nullptr;
  DestroyFlashLayout(&table);
  DestroyFlashLayout(nullptr);
  table = static_cast<FlashLayoutTable *>(CoreZMalloc(64));
  ASSERT_NE(table, nullptr);
  DestroyFlashLayout(&table);
  EXPECT_EQ(table, nullptr);
}

}  // namespace

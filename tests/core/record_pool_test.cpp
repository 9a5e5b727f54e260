// The fixed-size record pool: reused records come back zeroed, a pointer the
// pool did not hand out is freed, reservations size their block for what the
// given-back records do not cover, a trim keeps every record, and a block of
// huge pages gets its pages ahead of its records where no huge page is given.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/prctl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/RecordPool.h"

namespace {

constexpr size_t kRecord = 400;

TEST(RecordPool, RecordsAreZeroAndReusedRecordsAreCleared) {
  if (!RecordPool::KeepsRecordsInBlocks()) GTEST_SKIP() << "records are heap blocks in this build";
  RecordPool pool(kRecord);
  auto *a = static_cast<unsigned char *>(pool.TakeZeroed());
  ASSERT_NE(a, nullptr);
  for (size_t i = 0; i < kRecord; ++i) ASSERT_EQ(a[i], 0) << i;
  memset(a, 0xAB, kRecord);
  pool.Give(a);
  auto *b = static_cast<unsigned char *>(pool.TakeZeroed());
  EXPECT_EQ(b, a);  // handed out again
  for (size_t i = 0; i < kRecord; ++i) ASSERT_EQ(b[i], 0) << i;
  pool.Give(nullptr);  // nothing to give back
}

TEST(RecordPool, MemoryOfMallocIsFreed) {
  if (!RecordPool::KeepsRecordsInBlocks()) GTEST_SKIP() << "records are heap blocks in this build";
  RecordPool pool(kRecord);
  void *own = pool.Take();
  // A record made by malloc (a hand-built list) is released like one: the
  // allocator's checks (and a sanitizer build) see the free.
  pool.Give(malloc(kRecord));
  pool.Give(own);
  EXPECT_EQ(pool.Take(), own);
}

TEST(RecordPool, ReserveSizesOneBlockForWhatIsMissing) {
  if (!RecordPool::KeepsRecordsInBlocks()) GTEST_SKIP() << "records are heap blocks in this build";
  const struct {
    size_t count;
    size_t mapped;  // bytes mapped by the reservation
  } cases[] = {
      {1, 64 * 1024},                            // small: the first block of the usual growth
      {50000, (50000 * kRecord + 4095) / 4096 * 4096},  // large: exactly what the records need
  };
  for (const auto &c : cases) {
    RecordPool pool(kRecord);
    pool.Reserve(c.count);
    EXPECT_EQ(pool.MappedBytes(), c.mapped) << c.count;
    for (size_t i = 0; i < c.count; ++i) ASSERT_NE(pool.Take(), nullptr);
    EXPECT_EQ(pool.MappedBytes(), c.mapped) << c.count << ": the records came from the reserved block";
  }
  // Records given back count toward a reservation.
  RecordPool pool(kRecord);
  std::vector<void *> taken;
  for (int i = 0; i < 200; ++i) taken.push_back(pool.Take());
  const size_t before = pool.MappedBytes();
  for (void *p : taken) pool.Give(p);
  pool.Reserve(200);
  EXPECT_EQ(pool.MappedBytes(), before);
}

TEST(RecordPool, TrimKeepsTheRecords) {
  RecordPool pool(kRecord);
  std::vector<unsigned char *> taken;
  // Past the blocks of small pages into one of huge pages, ending inside a
  // huge page.
  for (int i = 0; i < 12000; ++i) {
    auto *r = static_cast<unsigned char *>(pool.TakeZeroed());
    ASSERT_NE(r, nullptr);
    memset(r, i & 0xFF, kRecord);
    taken.push_back(r);
  }
  pool.Trim();
  for (size_t i = 0; i < taken.size(); ++i)
    ASSERT_EQ(taken[i][kRecord - 1], static_cast<unsigned char>(i & 0xFF)) << i;
  auto *next = static_cast<unsigned char *>(pool.TakeZeroed());
  ASSERT_NE(next, nullptr);
  for (size_t i = 0; i < kRecord; ++i) ASSERT_EQ(next[i], 0) << i;
  pool.Give(next);
  for (unsigned char *r : taken) pool.Give(r);
}

// Whether the kernel makes a range's pages in one call.
bool KernelPopulates() {
#ifdef MADV_POPULATE_WRITE
  void *p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  const bool ok = madvise(p, 4096, MADV_POPULATE_WRITE) == 0;
  munmap(p, 4096);
  return ok;
#else
  return false;
#endif
}

// With huge pages refused (as when the kernel has none free), the first
// record of a large block brings the pages of the huge page's span it starts
// in, in one call, rather than a fault for each small page as its records
// reach them; the records are zero as ever.
TEST(RecordPool, LargeBlocksGetTheirPagesAheadOfTheRecords) {
  if (!RecordPool::KeepsRecordsInBlocks()) GTEST_SKIP() << "records are heap blocks in this build";
  if (!KernelPopulates()) GTEST_SKIP() << "the kernel does not make pages ahead";
  ASSERT_EQ(prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0), 0);
  {
    constexpr size_t kSpan = size_t{2} << 20;
    RecordPool pool(kRecord);
    pool.Reserve(2 * kSpan / kRecord);  // one block of huge pages, at a huge page's boundary
    auto *first = static_cast<unsigned char *>(pool.TakeZeroed());
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(first) % kSpan, 0u);
    std::vector<unsigned char> resident(kSpan / 4096);
    ASSERT_EQ(mincore(first, kSpan, resident.data()), 0);
    size_t in = 0;
    for (unsigned char r : resident) in += r & 1;
    EXPECT_EQ(in, resident.size()) << "pages of the span in place before their records are written";
    for (size_t i = 0; i < kSpan / kRecord; ++i) {
      auto *r = static_cast<unsigned char *>(pool.TakeZeroed());
      ASSERT_NE(r, nullptr);
      ASSERT_EQ(r[0] | r[kRecord - 1], 0) << i;
      memset(r, 0x5A, kRecord);
    }
  }
  prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
}

}  // namespace

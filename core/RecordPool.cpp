// Records of one size in blocks of their own.
#include "core/RecordPool.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/AddressSanitizer.h"

namespace {

// Under AddressSanitizer every record is a heap block of its own, so that the
// sanitizer sees each one's bounds, its use after being given back and its
// leaks, which it cannot inside a block of records.
constexpr bool kHeapRecords = hbacore::kAddressSanitizer;

constexpr size_t kPage = 4096;
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kLargestGrowth = size_t{32} << 20;

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

// `size` bytes (a multiple of the page), zero, at a huge-page boundary when
// `size` holds at least one huge page, its whole huge pages advised to be
// backed by huge pages; the rest stays on small pages. Null on failure.
uint8_t *MapBlock(size_t size) {
  if (size < kHugePage) {
    void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t *>(p);
  }
  // Mapped with a huge page to spare, then cut to the boundary.
  const size_t span = size + kHugePage;
  void *p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  auto *raw = static_cast<uint8_t *>(p);
  auto *base = reinterpret_cast<uint8_t *>(RoundUp(reinterpret_cast<uintptr_t>(raw), kHugePage));
  if (base > raw) munmap(raw, static_cast<size_t>(base - raw));
  uint8_t *end = base + size;
  if (raw + span > end) munmap(end, static_cast<size_t>(raw + span - end));
#ifdef MADV_HUGEPAGE
  madvise(base, size / kHugePage * kHugePage, MADV_HUGEPAGE);  // advice: no harm when refused
#endif
  return base;
}

// A block of huge pages gets its pages a huge page's span at a time, as its
// records reach them: one call instead of a fault for each small page where
// the kernel has no huge page to give (the span's pages would be touched by
// the records about to be made anyway). Where the call is not known (an older
// kernel), the records' writes fault the pages in as before.
void PopulateAhead(uint8_t *from, size_t size) {
#ifdef MADV_POPULATE_WRITE
  madvise(from, size, MADV_POPULATE_WRITE);
#else
  (void)from;
  (void)size;
#endif
}

// Records made by malloc would have filled the memory that the heap holds
// free from earlier work (a large parse or state write leaves much of it
// behind, still resident); records kept here do not, so whenever a pool opens
// a large block (a handful of times in a run) that memory goes back to the
// system first.
void ReleaseFreeHeap() { malloc_trim(0); }

}  // namespace

bool RecordPool::Owns(const void *p) const {
  const auto *b = static_cast<const uint8_t *>(p);
  // The latest blocks are the largest: most records are there.
  for (size_t i = blockCount_; i-- > 0;)
    if (b >= blocks_[i].base && b < blocks_[i].base + blocks_[i].used) return true;
  return false;
}

bool RecordPool::OpenBlock(size_t atLeast) {
  if (blockCount_ == kMaxBlocks) return false;
  size_t size = RoundUp(atLeast > nextBlock_ ? atLeast : nextBlock_, kPage);
  if (size >= kHugePage) ReleaseFreeHeap();
  uint8_t *base = MapBlock(size);
  if (!base) return false;
  blocks_[blockCount_++] = Block{base, size, 0, size >= kHugePage ? 0 : size};
  if (nextBlock_ < kLargestGrowth) nextBlock_ *= 2;
  return true;
}

void *RecordPool::TakeLocked() {
  if (free_) {
    void *r = free_;
    memcpy(&free_, r, sizeof free_);
    --freeCount_;
    return r;
  }
  Block *b = blockCount_ ? &blocks_[blockCount_ - 1] : nullptr;
  if (!b || b->size - b->used < size_) {
    if (!OpenBlock(size_)) return nullptr;
    b = &blocks_[blockCount_ - 1];
  }
  void *r = b->base + b->used;
  b->used += size_;
  if (b->used > b->populated) {
    const size_t end = std::min(RoundUp(b->used, kHugePage), b->size);
    PopulateAhead(b->base + b->populated, end - b->populated);
    b->populated = end;
  }
  return r;
}

bool RecordPool::KeepsRecordsInBlocks() { return !kHeapRecords; }

void *RecordPool::Take() {
  if (kHeapRecords) return malloc(size_);
  Lock lock(busy_);
  return TakeLocked();
}

void *RecordPool::TakeZeroed() {
  if (kHeapRecords) return calloc(1, size_);
  Lock lock(busy_);
  // A record never handed out is still as the kernel mapped it: zero, and
  // not touched until its owner writes it.
  const bool reused = free_ != nullptr;
  void *r = TakeLocked();
  if (r && reused) memset(r, 0, size_);
  return r;
}

void RecordPool::Give(void *record) {
  if (!record) return;
  if (kHeapRecords) {
    free(record);
    return;
  }
  Lock lock(busy_);
  if (!Owns(record)) {
    free(record);
    return;
  }
  memcpy(record, &free_, sizeof free_);
  free_ = record;
  ++freeCount_;
}

void RecordPool::Reserve(size_t count) {
  if (kHeapRecords || count == 0) return;
  Lock lock(busy_);
  // Records given back are handed out first.
  if (count <= freeCount_) return;
  const size_t bytes = (count - freeCount_) * size_;
  if (blockCount_ && blocks_[blockCount_ - 1].size - blocks_[blockCount_ - 1].used >= bytes) return;
  OpenBlock(bytes);  // on failure Take opens a block by itself or fails
}

void RecordPool::Trim() {
  if (kHeapRecords) return;
  Lock lock(busy_);
  if (!blockCount_) return;
  Block &b = blocks_[blockCount_ - 1];
  const size_t wholeHuge = b.size / kHugePage * kHugePage;
  const size_t hugeStart = b.used / kHugePage * kHugePage;
  if (hugeStart >= wholeHuge) return;  // the block's end is on small pages anyway
  // The huge page that holds the last record handed out may be resident
  // past it: the rest of the block goes to small pages, and what follows
  // the last record in that huge page is released.
#ifdef MADV_NOHUGEPAGE
  madvise(b.base + hugeStart, wholeHuge - hugeStart, MADV_NOHUGEPAGE);
#endif
  const size_t from = RoundUp(b.used, kPage);
  if (from < hugeStart + kHugePage) madvise(b.base + from, hugeStart + kHugePage - from, MADV_DONTNEED);
}

size_t RecordPool::MappedBytes() const {
  Lock lock(busy_);
  size_t n = 0;
  for (size_t i = 0; i < blockCount_; ++i) n += blocks_[i].size;
  return n;
}

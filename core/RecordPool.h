// Records of one fixed size kept in blocks of their own: no allocator header
// beside each record, no allocator call per record, and blocks large enough
// to be backed by huge pages where the kernel gives them (one page fault for
// 2 MiB of records instead of 512). Blocks stay mapped for the rest of the
// run; a record given back is handed out again by the next Take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <atomic>

class RecordPool {
 public:
  // `recordSize` is rounded up to keep every record 8-byte aligned.
  explicit constexpr RecordPool(size_t recordSize) : size_((recordSize + 7) & ~size_t{7}) {}
  RecordPool(const RecordPool &) = delete;
  RecordPool &operator=(const RecordPool &) = delete;

  // A record whose bytes are all zero; null when no memory is left.
  void *TakeZeroed();
  // A record whose bytes are unspecified (for a caller that writes it whole).
  void *Take();
  // Gives back a record that Take handed out; any other non-null pointer is
  // memory of malloc and is freed.
  void Give(void *record);
  // The next `count` records come from the records given back and one block;
  // a block opened for them holds exactly what the records given back do not
  // cover (or the usual growth when that is larger), so a caller that knows
  // its total leaves no huge page partly used.
  void Reserve(size_t count);
  // Releases the pages past the last record handed out that a huge page
  // brought in, and keeps the rest of the block to small pages, so that the
  // pool holds no memory it did not hand out (for the end of a phase that
  // made many records).
  void Trim();

  // False in a build whose records are each a heap block of their own (the
  // AddressSanitizer build), where nothing is kept in blocks or reused.
  static bool KeepsRecordsInBlocks();

  // The blocks' bytes the pool has mapped (for tests).
  size_t MappedBytes() const;

 private:
  struct Block {
    uint8_t *base;
    size_t size;  // bytes mapped
    size_t used;  // bytes handed out from the start (never given back to the block)
    size_t populated;  // bytes from the start whose pages were made in one call (blocks of huge pages)
  };
  static constexpr size_t kMaxBlocks = 64;

  void *TakeLocked();
  bool OpenBlock(size_t atLeast);
  bool Owns(const void *p) const;

  // Held for a moment by each call: a flag rather than a mutex, since the
  // calls come by the hundred thousand and hardly ever from two threads.
  class Lock {
   public:
    explicit Lock(std::atomic_flag &f) : f_(f) {
      while (f_.test_and_set(std::memory_order_acquire)) {
      }
    }
    ~Lock() { f_.clear(std::memory_order_release); }

   private:
    std::atomic_flag &f_;
  };

  const size_t size_;
  mutable std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
  Block blocks_[kMaxBlocks] = {};
  size_t blockCount_ = 0;
  size_t nextBlock_ = 64 * 1024;  // the size of the next block opened by growth
  void *free_ = nullptr;          // records given back, linked through their first bytes
  size_t freeCount_ = 0;
};

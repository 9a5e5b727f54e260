// Scratch buffers kept for the run.
#include "core/RunBuffer.h"

#include <sys/mman.h>

#include <initializer_list>
#include <new>

#include "core/AddressSanitizer.h"

namespace {

// A region read writes its buffer whole at once: a large one is mapped with
// its pages already in place, which costs the system less than taking them
// one fault at a time as the read reaches them. (Under AddressSanitizer it
// stays a heap block, whose bounds the sanitizer checks.)
constexpr size_t kPopulateFrom = size_t{64} << 10;
bool WrittenWhole(RunBufferId id) { return id == RunBufferId::RegionRead; }
// The target data reply is read whole (every entry, the unused ones zero)
// but written only where targets are: a large one is mapped with the shared
// zero page in all its places at once, instead of one read fault per page.
bool ReadWhole(RunBufferId id) { return id == RunBufferId::TargetDataReply; }
#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22  // Linux 5.14; older kernels refuse it and fault as before
#endif

struct Slot {
  uint8_t *data = nullptr;
  size_t size = 0;
  bool mapped = false;

  void release() {
    if (mapped)
      munmap(data, size);
    else
      delete[] data;
    data = nullptr;
    size = 0;
    mapped = false;
  }
  ~Slot() { release(); }
};

Slot &SlotOf(RunBufferId id) {
  thread_local Slot slots[static_cast<size_t>(RunBufferId::Count)];
  return slots[static_cast<size_t>(id)];
}

}  // namespace

uint8_t *RunBuffer(RunBufferId id, size_t size) {
  Slot &s = SlotOf(id);
  if (s.size < size) {
    s.release();
    if (!hbacore::kAddressSanitizer && (WrittenWhole(id) || ReadWhole(id)) && size >= kPopulateFrom) {
      const int populate = WrittenWhole(id) ? MAP_POPULATE : 0;
      void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
      if (p != MAP_FAILED) {
        if (!populate) madvise(p, size, MADV_POPULATE_READ);
        s.data = static_cast<uint8_t *>(p);
        s.size = size;
        s.mapped = true;
        return s.data;
      }
    }
    s.data = new (std::nothrow) uint8_t[size];  // default-initialised: not cleared
    s.size = s.data ? size : 0;
  }
  return s.data;
}

void ReleaseDiscoveryRunBuffers() {
  for (RunBufferId id : {RunBufferId::LunDataList, RunBufferId::LunDataReply, RunBufferId::TargetDataReply,
                         RunBufferId::PathReply, RunBufferId::PathList, RunBufferId::TargetDataList}) {
    SlotOf(id).release();
  }
}

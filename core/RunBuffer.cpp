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
    if (!hbacore::kAddressSanitizer && WrittenWhole(id) && size >= kPopulateFrom) {
      void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
      if (p != MAP_FAILED) {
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

// Scratch buffers kept for the run.
#include "core/RunBuffer.h"

#include <memory>
#include <new>

namespace {

struct Slot {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
};

}  // namespace

uint8_t *RunBuffer(RunBufferId id, size_t size) {
  thread_local Slot slots[static_cast<size_t>(RunBufferId::Count)];
  Slot &s = slots[static_cast<size_t>(id)];
  if (s.size < size) {
    s.data.reset(new (std::nothrow) uint8_t[size]);  // default-initialised: not cleared
    s.size = s.data ? size : 0;
  }
  return s.data.get();
}

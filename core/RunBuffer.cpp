// Scratch buffers kept for the run.
#include "core/RunBuffer.h"

#include <initializer_list>
#include <memory>
#include <new>

namespace {

struct Slot {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
};

Slot &SlotOf(RunBufferId id) {
  thread_local Slot slots[static_cast<size_t>(RunBufferId::Count)];
  return slots[static_cast<size_t>(id)];
}

}  // namespace

uint8_t *RunBuffer(RunBufferId id, size_t size) {
  Slot &s = SlotOf(id);
  if (s.size < size) {
    s.data.reset(new (std::nothrow) uint8_t[size]);  // default-initialised: not cleared
    s.size = s.data ? size : 0;
  }
  return s.data.get();
}

void ReleaseDiscoveryRunBuffers() {
  for (RunBufferId id : {RunBufferId::LunDataList, RunBufferId::LunDataReply, RunBufferId::TargetDataReply,
                         RunBufferId::PathReply, RunBufferId::PathList, RunBufferId::TargetDataList}) {
    Slot &s = SlotOf(id);
    s.data.reset();
    s.size = 0;
  }
}

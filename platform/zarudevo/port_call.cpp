#include "platform/zarudevo/port_call.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "platform/zarudevo/fleet_index.h"
#include "platform/zarudevo/zarudevo.h"

namespace zarudevo {

namespace {

// A set of handles: a flag per instance for the handles this library gives
// out, read without a lock (every port call asks), a tree for any other value.
// Changes are made under gHandleMutex.
std::mutex gHandleMutex;

constexpr size_t kFlagged = 1 << 16;
// Zero until a handle is opened (static storage, no start-up work; pages
// never touched stay unmapped).
std::atomic<uint8_t> gOpenFlags[kFlagged];
std::atomic<uint8_t> gAenFlags[kFlagged];
// Per handle the port it was opened on: (adapter + 1) << 32 | port index, 0
// when none is recorded.
std::atomic<uint64_t> gBindings[kFlagged];

class HandleSet {
 public:
  explicit HandleSet(std::atomic<uint8_t> *flags) : flags_(flags) {}
  bool has(uint32_t handle) const {
    size_t i = handle - kHandleBase;
    if (handle >= kHandleBase && i < kFlagged) return flags_[i].load(std::memory_order_acquire) != 0;
    std::lock_guard<std::mutex> g(gHandleMutex);
    return others_.count(handle) != 0;
  }
  void set(uint32_t handle, bool in) {
    size_t i = handle - kHandleBase;
    if (handle >= kHandleBase && i < kFlagged) {
      if (in && i >= used_) used_ = i + 1;
      flags_[i].store(in ? 1 : 0, std::memory_order_release);
    } else if (in) {
      others_.insert(handle);
    } else {
      others_.erase(handle);
    }
  }
  void clear() {
    for (size_t i = 0; i < used_; ++i) flags_[i].store(0, std::memory_order_release);
    used_ = 0;
    others_.clear();
  }

 private:
  std::atomic<uint8_t> *flags_;
  size_t used_ = 0;  // flags past this one are all clear
  std::set<uint32_t> others_;
};

HandleSet gOpen(gOpenFlags);
HandleSet gAen(gAenFlags);

bool inSet(const HandleSet &set, uint32_t handle) { return set.has(handle); }

}  // namespace

bool aenEnabled(uint32_t handle) { return inSet(gAen, handle); }

void markAen(uint32_t handle, bool enabled) {
  std::lock_guard<std::mutex> g(gHandleMutex);
  gAen.set(handle, enabled);
}

bool handleOpen(uint32_t handle) { return inSet(gOpen, handle); }

void markOpen(uint32_t handle, bool open) {
  std::lock_guard<std::mutex> g(gHandleMutex);
  gOpen.set(handle, open);
  if (!open) gAen.set(handle, false);
}

void forgetOpenHandles() {
  std::lock_guard<std::mutex> g(gHandleMutex);
  gOpen.clear();
  gAen.clear();
  // Bindings are only read for open handles: the ones left are never asked.
}

bool handleBinding(uint32_t handle, size_t &adapter, uint32_t &portIndex) {
  const size_t i = handle - kHandleBase;
  if (handle < kHandleBase || i >= kFlagged) return false;
  const uint64_t b = gBindings[i].load(std::memory_order_acquire);
  if (b == 0) return false;
  adapter = static_cast<size_t>((b >> 32) - 1);
  portIndex = static_cast<uint32_t>(b);
  return true;
}

void bindHandle(uint32_t handle, size_t adapter, uint32_t portIndex) {
  const size_t i = handle - kHandleBase;
  if (handle < kHandleBase || i >= kFlagged) return;
  gBindings[i].store((static_cast<uint64_t>(adapter) + 1) << 32 | portIndex, std::memory_order_release);
}

bool handlePort(const Fleet &fleet, uint32_t handle, PortRef &ref, PortView &view) {
  const size_t instance = handle - kHandleBase;
  size_t adapter = 0;
  uint32_t portIndex = 0;
  const bool bound = handleBinding(handle, adapter, portIndex);
  // The usual case: the port is still at the instance it was opened as.
  if (indexedPort(fleet, instance, ref, view) &&
      (!bound || (ref.adapter == adapter && view.port->index == portIndex))) {
    return true;
  }
  if (!bound || adapter >= fleet.adapters.size()) return false;
  size_t now = 0;
  for (size_t a = 0; a < adapter; ++a) now += fleet.adapters[a].ports.size();
  for (const Port &p : fleet.adapters[adapter].ports) {
    if (p.index == portIndex) return indexedPort(fleet, now, ref, view);
    ++now;
  }
  return false;  // a virtual port deleted since
}

void copyText(char *field, size_t size, const std::string &text) {
  std::memset(field, 0, size);
  if (size) std::memcpy(field, text.data(), text.size() < size ? text.size() : size - 1);
}

namespace {

// The frame around a port call's answer: handle, port, fault script.
template <typename Answer>
uint32_t portFrame(uint32_t handle, const char *call, Answer &answer) {
  if (!handleOpen(handle)) return SD_STATUS_INVALID_HANDLE;
  // One pointer for the work handed over, so that it is not copied to the heap.
  struct Frame {
    uint32_t handle;
    const char *call;
    Answer &answer;
    uint32_t status;
  } frame{handle, call, answer, SD_STATUS_INVALID_HANDLE};
  const bool kept = withHost([f = &frame](Fleet &fleet) {
    PortRef ref;
    PortView view;
    if (!handlePort(fleet, f->handle, ref, view)) return false;
    bool changed = false;
    if (!view.index || view.index->portFaults) {
      FaultHit hit = takeFault(fleet, ref, f->call, &changed);
      if (hit.hit) {
        f->status = hit.status;
        return changed;
      }
    }
    BlobReads blobs;
    f->status = f->answer(fleet, ref, view, changed);
    // An answer made without a blob that is there but cannot be read is no
    // answer; nothing it changed is kept.
    if (blobs.refused()) {
      f->status = SD_STATUS_GENERAL_FAILURE;
      return false;
    }
    return changed;
  });
  // A change that could not be kept is no success.
  if (!kept && frame.status == SD_STATUS_OK) return SD_STATUS_GENERAL_FAILURE;
  return frame.status;
}

}  // namespace

uint32_t runPortCallWrite(uint32_t handle, const char *call,
                          CallRef<uint32_t(Fleet &, const PortRef &, bool &changed)> answer) {
  auto frameAnswer = [&answer](Fleet &fleet, const PortRef &ref, const PortView &, bool &changed) {
    return answer(fleet, ref, changed);
  };
  return portFrame(handle, call, frameAnswer);
}

uint32_t runPortCall(uint32_t handle, const char *call, CallRef<uint32_t(const PortView &)> answer) {
  auto frameAnswer = [&answer](Fleet &, const PortRef &, const PortView &view, bool &) { return answer(view); };
  return portFrame(handle, call, frameAnswer);
}

}  // namespace zarudevo

// The binding mode of a port: the driver's feature 4, read from its feature
// list, and the memo of BindModeScope.
#include "targets/BindMode.h"

#include <cstring>

#include "core/CoreHooks.h"
#include "core/CoreLog.h"
#include "core/ZdCalls.h"
#include "targets/FeatureList.h"

namespace {

constexpr int kLogError = 3;
constexpr int kLogDebug = 100;
constexpr uint32_t kBufferTooSmall = 0x20000072;
constexpr uint32_t kGeneral = 0x20000064;
constexpr uint32_t kNoMemory = 0x20000074;

// Reads the binding mode into `mode` (unchanged when the feature list has no
// feature 4; `found` tells which).
uint32_t ReadBindMode(SDMDevice *device, uint32_t *mode, bool *found) {
  if (found) *found = false;
  if (!device) {
    CoreLogMessage(kLogError, "GetFeatures: Adapter not found.\n");
    return kGeneral;
  }
  HbaFeatureList one;
  memset(&one, 0, sizeof(one));
  one.Count = 1;
  uint32_t rc = SDGetHbaSupportedFeatureList(device->DeviceHandle, &one, 0, 0);
  if (rc == kBufferTooSmall) {
    uint32_t n = one.Count ? one.Count : 1;
    size_t size = static_cast<size_t>(n - 1) * sizeof(HbaFeature) + sizeof(HbaFeatureList);
    auto *list = static_cast<HbaFeatureList *>(CoreZMalloc(size));
    if (!list) {
      CoreLogMessage(kLogError, "GetFeatures: Unable to allocate memory for SDGetHbaSupportedFeatureList call.\n");
      return kNoMemory;
    }
    list->Count = n;
    rc = SDGetHbaSupportedFeatureList(device->DeviceHandle, list, 0, 0);
    if (rc == 0) {
      const HbaFeature *e = list->Entry;
      uint32_t filled = list->Count < n ? list->Count : n;
      for (uint32_t i = 0; i < filled; i++) {
        if (e[i].FeatureId == 4 && mode) {
          *mode = e[i].CurrentValue;
          if (found) *found = true;
        }
      }
    } else {
      CoreLogMessage(kLogDebug, "GetFeatures: SDGetHbaSupportedFeatureList failed (0x%x) (%s)", rc, ZdErrorText(rc));
    }
    CoreFree(list);
    return rc;
  }
  if (rc != 0) {
    CoreLogMessage(kLogDebug, "GetFeatures: SDGetHbaSupportedFeatureList failed (0x%x) (%s)", rc, ZdErrorText(rc));
    return rc;
  }
  if (one.Count >= 1 && one.Entry[0].FeatureId == 4 && mode) {
    *mode = one.Entry[0].CurrentValue;
    if (found) *found = true;
  }
  return 0;
}

// The binding mode kept by the innermost BindModeScope.
struct BindModeMemo {
  const SDMDevice *device = nullptr;
  bool known = false;
  bool hasMode = false;  // the feature list had feature 4
  uint32_t mode = 0;
};
thread_local BindModeMemo g_bindMemo;

// The device database finds a target by its binding through this answer.
const bool kBindModeHooked = (CoreSetBindModeQuery(isBindByPortName), true);

}  // namespace

BindModeScope::BindModeScope(const SDMDevice *device) : outer_(g_bindMemo.device) {
  g_bindMemo = BindModeMemo();
  g_bindMemo.device = device;
}

BindModeScope::~BindModeScope() {
  g_bindMemo = BindModeMemo();
  g_bindMemo.device = outer_;
}

extern "C" {

uint32_t isBindByPortName(SDMDevice *device, uint32_t *mode) {
  BindModeMemo &m = g_bindMemo;
  if (!device || device != m.device) return ReadBindMode(device, mode, nullptr);
  if (!m.known) {
    uint32_t rc = ReadBindMode(device, &m.mode, &m.hasMode);
    if (rc != 0) return rc;
    m.known = true;
  }
  if (m.hasMode && mode) *mode = m.mode;
  return 0;
}

}  // extern "C"

#include "flashcfg/FeatureMask.h"

#include "core/ChipFamily.h"
#include "core/CoreHooks.h"
#include "core/CoreLog.h"
#include "flashcfg/FeatureConfig.h"

namespace {
constexpr uint32_t kFeatureRegion = 0x82;
constexpr uint32_t kDefaultRegionSize = 0x10000;
constexpr uint32_t kRegionUnreadable = 0x20000066;
constexpr uint32_t kMaskOffset = 12;
}  // namespace

extern "C" uint32_t GetAdapterFeatureMask(SDMDevice *device, uint8_t *mask) {
  if (!device) return 8;
  if (!CoreDeviceFamilyHas(device, kTraitFeaturePersonality)) return 121;
  uint8_t *buf = nullptr;
  uint32_t size = 0;
  uint32_t st = hbacore::ReadWholeRegion(device, kFeatureRegion, kDefaultRegionSize, &buf, &size);
  if (st != 0) return st;
  if (size >= kMaskOffset + 4) {
    const uint32_t word = sdm::Get32(buf, kMaskOffset);
    if (mask) *mask = static_cast<uint8_t>((word & 0xC00000u) >> 22);
  } else {
    st = kRegionUnreadable;  // a region too short to hold the mask word
  }
  CoreFree(buf);
  return st;
}

namespace {

// The version predicates of core/ ask for the mask.
const bool kFeatureMaskHooked = (CoreSetFeatureMaskQuery(GetAdapterFeatureMask), true);

}  // namespace

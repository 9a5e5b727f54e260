// The driver's binding features, presented as a list of five features.
#pragma once

#include <cstddef>
#include <cstdint>

struct HbaFeature {
  uint32_t Version;      // 1
  uint32_t RecordSize;   // 88
  uint32_t FeatureId;
  uint32_t OptionGroup;  // 2 "ConfigRequired=", 1 "Bind="
  uint32_t MinValue;
  uint32_t MaxValue;
  uint32_t DefaultValue;
  uint32_t CurrentValue;
  uint32_t Flags;
  uint32_t Reserved;
  char Name[48];
};
static_assert(sizeof(HbaFeature) == 88, "feature record");
static_assert(offsetof(HbaFeature, FeatureId) == 8, "feature id");
static_assert(offsetof(HbaFeature, CurrentValue) == 28, "current value");

struct HbaFeatureList {
  uint32_t Count;  // in: capacity in entries; out: filled or needed
  HbaFeature Entry[1];
};
static_assert(sizeof(HbaFeatureList) == 92, "one-entry feature list");

extern "C" {
// Fills the list from the built-in feature table and the driver's "Bind=" and
// "ConfigRequired=" options (modules files under the configuration root).
uint32_t SDGetHbaSupportedFeatureList(uint32_t handle, HbaFeatureList *list, uint32_t reserved1,
                                      uint32_t reserved2);
// Options line text for the feature list (tests give it directly; NULL reads
// the host's modules files).
void HbaFeatureSetOptionLineForTest(const char *line);
}

// The driver's binding features ("Bind=" and "ConfigRequired=" on its
// options line in the modules file), presented as a list of five features.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
static_assert(offsetof(HbaFeature, Flags) == 32, "flags");
static_assert(offsetof(HbaFeature, Name) == 40, "name");

struct HbaFeatureList {
  uint32_t Count;  // in: capacity in entries; out: filled or needed
  HbaFeature Entry[1];
};
static_assert(sizeof(HbaFeatureList) == 92, "one-entry feature list");

struct HbaFeatureSetting {
  uint32_t FeatureId;
  uint32_t Value;
  uint32_t Mode;  // 0 apply, 1 leave the feature untouched
  uint32_t Reserved;
};
struct HbaFeatureSettingList {
  uint32_t Count;
  HbaFeatureSetting Entry[1];
};
static_assert(sizeof(HbaFeatureSetting) == 16, "feature setting");
static_assert(offsetof(HbaFeatureSettingList, Entry) == 4, "feature settings");

// One driver option: "Bind=" or "ConfigRequired=".
struct DriverOptionParam {
  uint16_t Set;     // read: found; write: write this option
  uint16_t Remove;  // write: drop the option from the line
  uint32_t Value;
  char Name[32];
};
static_assert(sizeof(DriverOptionParam) == 40, "driver option");

constexpr size_t kOptLineSize = 65536;  // an options line with its newline and terminator

namespace fo_features {
// The two options read from an options line (records from their templates).
void ParseOptions(std::string_view line, DriverOptionParam *params);
// The new options line of a driver from the old one (nullptr: none) and the
// two records, with its newline.
std::string BuildOptionsLine(const char *oldLine, const char *driver, DriverOptionParam *params);
}  // namespace fo_features

extern "C" {
uint32_t SDGetHbaSupportedFeatureList(uint32_t handle, HbaFeatureList *list, uint32_t reserved1,
                                      uint32_t reserved2);
uint32_t SDGetHbaFeature(uint32_t handle, uint32_t featureId, HbaFeature *feature);
uint32_t SDSetHbaFeature(uint32_t handle, uint32_t featureId, uint32_t value, uint32_t mode);
uint32_t SDSetHbaFeatureList(uint32_t handle, const HbaFeatureSettingList *list);
// The first options line of the instance's driver in the first modules file
// that opens (kOptLineSize bytes of buffer).
uint32_t zdapi_get_drv_param_optline(uint32_t instance, char *line);
// Replaces every options line of the driver (or appends the line) in that
// file; the file is replaced in one step.
uint32_t zdapi_set_drv_param_optline(uint32_t instance, const char *line);
uint32_t zdapi_get_drv_params(uint32_t handle, DriverOptionParam *params);
uint32_t zdapi_set_drv_params(uint32_t handle, DriverOptionParam *params);
uint32_t zdapi_check_feature_value(uint32_t featureId, uint32_t value);
}

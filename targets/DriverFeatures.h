// The driver's persistent-binding feature settings of a port: reading them
// into the result list, filling the user table from them, building and
// writing the list of settings, and the displays.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "targets/UserLists.h"

extern "C" {

// A write request: the port's instance and the first entry to write.
struct FeatureSetRequest {
  uint32_t Instance;
  FeatureSetEntry *List;
};

// The outcome of the last write (one record of the process).
struct FeatureSetStatus {
  int32_t Status;
  char Message[256];
};

// Reads the port's driver features into g_ptrGetFeatureList; returns the
// address of that head.
FeatureResult **GetFeatures(const uint32_t *instance);
FeatureResult *FindFeatureInFeatureGetList(FeatureResult **list, uint32_t feature);
// The current value of a feature read afresh (0 when absent).
uint32_t GetFeatureConfig(SDMDevice *port, int feature);
int PopulateUserFeaturesTable(SDMDevice *port, int useCurrent);
int UpdateFeatureFromUser(SDMDevice *port, FeatureSetRequest *request);
FeatureSetStatus *SetFeatures(FeatureSetRequest *request);
int SetHBAFeatureList(SDMDevice *port);
int GetHBAFeatureList(SDMDevice *port);
void PrintHBAFeatureList(SDMDevice *port, FeatureResult **list);
void PrintHBAFeatureSetList(FeatureSetEntry *list);
void PrintHBAFeatureSetRequestList(FeatureSetEntry *list);
void PrintFeatureConfigTable(SDMDevice *port, FeatureSetRequest *request);
int GetDriverSettingState(void);
int SetDriverSettingState(uint32_t state);
}

// The members of a result node's driver entry.
namespace driver_features {
uint32_t Id(const FeatureResult *node);
uint32_t Default(const FeatureResult *node);
uint32_t Current(const FeatureResult *node);
uint32_t Mode(const FeatureResult *node);
}  // namespace driver_features

// The user lists of the targets subsystem that live between one command's
// parsing and the library's clean-up: the persistent device list, the driver
// feature read and write lists, the user virtual port request and the LUN QoS
// list, with their release functions.
#pragma once

#include <cstdint>

extern "C" {

// One persistently bound target.
struct PersistentDeviceEntry {
  uint8_t NodeName[8];
  uint8_t PortName[8];
  uint8_t PortId[3];
  uint16_t TargetId;
  PersistentDeviceEntry *next;
};
extern PersistentDeviceEntry *g_GetDevicePersisListWWNList;
void FreePersistentDeviceList(void);
uint32_t PersistentDeviceListCount(void);

// One driver feature read: the first 56 bytes of the driver's feature entry,
// the read's status and message (kept in the first node), next.
struct FeatureResult {
  uint8_t Feature[56];
  int32_t Status;
  char Message[256];
  FeatureResult *next;
};
// One driver feature to write.
struct FeatureSetEntry {
  uint32_t iFeature;
  uint32_t iCurrent;
  uint32_t iOperation;
  char Name[64];
  FeatureSetEntry *next;
};
extern FeatureResult *g_ptrGetFeatureList;
extern FeatureSetEntry *g_ptrSetFeatureList;
void FreeGetFeatureResultList(void);
void FreeSetFeatureResultList(void);

// The pending virtual port request of the process.
struct UserVPortOption {
  int32_t iGenType;
  int32_t iCmdType;
  int32_t VsanNumber;
  uint8_t acHexDigit[9];
  uint8_t NodeName[8];
  uint8_t PortName[8];
  int32_t iMaxVports;
};
extern UserVPortOption *g_UserVPortOption;
void FreeUserVportOptions(void);

// One entry of the user's LUN QoS list.
struct QoSLunItem {
  uint8_t TargetWWPN[8];
  uint16_t LunId;
  uint8_t QoSValue;
  QoSLunItem *next;
};
extern QoSLunItem *gQoSLunList;
void FreeQoSLunList(void);

}  // extern "C"

// Core settings (keys of the core preference file and their defaults), the
// host information record, the merge of the preference file's old and new
// copies, and the failover driver's statistics switch.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

int CoreLoadPollingInterval(void);
int CoreGetPollingInterval(void);
int CoreSetPollingInterval(int seconds);

int CoreLoadQuietMode(void);
int CoreGetQuietMode(void);
uint32_t CoreSetQuietMode(uint32_t value);
int CoreLoadFabricScanning(void);
int CoreGetFabricScanning(void);
int CoreGetFlashUpdateConfig(void);
uint32_t CoreGetSecuredFlashUpdate(void);

extern uint32_t g_coreQuietModeEnable;
extern uint32_t g_coreFabricScanningEnable;
extern uint32_t g_SecuredFlashUpdateEnable;

// The configuration password is kept as a salted one-way hash, never in the
// clear, and never logged.
int CoreValidateConfigurationPassword(const char *candidate);
int CoreUpdateConfigurationPassword(const char *password);

int CoreBuildTargetBeaconKey(char *buf, uint32_t instance, const uint8_t *portName);
int CoreSetTargetBeaconState(const char *key, uint32_t state);
int CoreGetTargetBeaconState(const char *key, uint32_t *out);
int CoreBuildiiDMAKey(char *buf, const uint8_t *first, const uint8_t *second);
int CoreSetiiDMAValue(const char *key, uint32_t value);
int CoreGetiiDMAValue(const char *key, uint32_t *out);

// Keeps the values of /etc/agent.properties.orig and adds the keys that only
// /etc/agent.properties has; MergePropertiesFilesIn does the same in another
// directory.
int MergePropertiesFiles(void);
int MergePropertiesFilesIn(const char *dir);

struct HostInformation {
  char HostName[256];
  char HostSystemType[256];
  char OSVersion[256];
  char AgentVersion[64];
  uint32_t Valid;
  char AdapterLibraryVersion[64];
  uint32_t FailoverCapability;
  char FailoverApiVersion[64];
  char FailoverDriverVersion[32];
  uint8_t Reserved[36];
};
static_assert(sizeof(HostInformation) == 1036, "host information record");
static_assert(offsetof(HostInformation, HostSystemType) == 256, "host system type");
static_assert(offsetof(HostInformation, OSVersion) == 512, "OS version");
static_assert(offsetof(HostInformation, AgentVersion) == 768, "agent version");
static_assert(offsetof(HostInformation, Valid) == 832, "valid flag");
static_assert(offsetof(HostInformation, AdapterLibraryVersion) == 836, "adapter library version");
static_assert(offsetof(HostInformation, FailoverCapability) == 900, "failover capability");
static_assert(offsetof(HostInformation, FailoverApiVersion) == 904, "failover API version");
static_assert(offsetof(HostInformation, FailoverDriverVersion) == 968, "failover driver version");
static_assert(offsetof(HostInformation, Reserved) == 1000, "zero tail");

HostInformation *CreateNewHostInformation(void);
int DeleteHostInformation(HostInformation *record);
int GetHostInformation(HostInformation *record);

}  // extern "C"

// The engine's congestion-management profile: its two-row settings table
// and validators, applying the table to one port or an adapter, the
// profile display, the NVRAM disable option, and the plot tool path.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

struct ScmrProfileParam {
  char Alias[4];
  char Name[16];
  int32_t Value;  // -1: not given
};
extern ScmrProfileParam ScmrProfileParams[2];

void InitializeScmrProfile(void);
// 0 RevertToDrv/RD, 1 Activation/AC, -1 otherwise.
int ValidateScmrProfileParamName(const char *name);
// 0 valid, 60 invalid (the message written, at most size - 1 characters),
// -1 no message buffer.
int ValidateScmrProfileParamValue(int index, int value, char *message, size_t size);
// 0 valid, 60 invalid (message written), -1 a missing argument.
int ParseScmrProfileParams(const char *name, const char *value, char *message, size_t size);
int AddScmrProfileParamValue(const char *name, const char *value);
int GetScmrProfileParamValue(const char *name);
// record: disabled flag, control, policy. 0, 265 or -1.
int UpdateSCMRProfileUserSettings(SDMDevice *device, uint8_t *record);
int ConfigureHBAPortSCMRProfile(SDMDevice *device);
int ConfigureAdapterSCMRProfile(SDMDevice *device, int all);
int DisplayHBAPortSCMRProfile(SDMDevice *device, int document, int element);
int DisplayAdapterSANCongMgmtOption(SDMDevice *device, int option);
int GetAdapterNvramScmDisableOpt(SDMDevice *device);
// 0 stored; -1 no path or a path of 260 characters or more (nothing kept).
int PADMSetExternalPlotToolPath(const char *path);
int PADMFindExternalPlotToolPath(void);
const char *CoreGetExternalPlotToolPath(void);

}  // extern "C"

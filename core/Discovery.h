// Device discovery, target and LUN discovery, events and port state. The
// functions that read the driver's failover side and feature list are those of
// discovery/; the port status, PCI property and SCSI type names those of
// core/DeviceFacts.cpp; the host notification alarm core/CoreHooks.cpp's.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "platform/zarudevo/zarudevo.h"

// SCSI addressing record of the adapter library's pass-through calls
// (2 by port WWN, 3 by port id; the address; the LUN).
typedef SdScsiAddress ZdScsiAddress;
static_assert(sizeof(ZdScsiAddress) == 12, "SCSI address record");

struct CorePciProperty {
  uint16_t DeviceId;
  uint16_t ChipType;
  uint16_t PortKind;
  uint16_t PciDevice;
  uint16_t PciBus;
  uint16_t PciFunction;
};

extern "C" {
// Discovery of ports.
uint32_t CoreInitializeDevices(void);
void CreateNewSDMDevice(uint32_t handle, uint32_t instance);
uint32_t CoreReinitializeDevices(uint32_t reason);
// The ports the last discovery met but could not read: an instance that could
// not be opened, or a port whose node property could not be read. They are in
// no list, so a command that names one finds no port of that name.
uint32_t CoreUnreadablePortCount(void);
uint8_t GetHBADevicePortStatus(SDMDevice *device);
int CoreGetAdapterPCIProperty(SDMDevice *device, CorePciProperty *out);

// Targets and LUNs.
int RetrieveTargetSummaryForDevice(SDMDevice *device);
int RetrievePortSummaryForDevice(SDMDevice *device);
int RetrieveTargetPersistForDevice(SDMDevice *device);
int RetrieveLunsForTarget(SDMDevice *device, SDMTarget *target);
int CheckTargetReady(SDMDevice *device, SDMTarget *target);
int CheckLunReady(SDMDevice *device, SDMTarget *target, uint16_t lun, uint32_t *passive);
int RetrieveWWULunNumberForLun(SDMDevice *device, SDMTarget *target, SDMLun *lun);
int RetrieveSerialNumberForTarget(SDMDevice *device, SDMTarget *target, SDMLun *lun);
uint32_t GetSingleTargetsOSMapping(SDMDevice *device, SDMTarget *target, uint16_t lun, char *name);
uint32_t SDSendScsiReadCapacityLargeCmdFC(uint32_t handle, const SdScsiAddress *address, uint8_t *buffer, uint32_t length,
                                          uint8_t *sense, uint32_t senseLength);
const char *GetSCSIPeripheralType(uint8_t type);
void UpdateTargetWithOEMParameters(SDMDevice *device, SDMTarget *target);
int RetrieveLunDataForTargets(SDMDevice *device);
int RetrievePathInfoForTargets(SDMDevice *device);
int RetrieveTargetDataForTargets(SDMDevice *device);
uint32_t CoreUpdateLunOSDeviceName(void);
int QueryNPIVTargetInformation(SDMDevice *device, SDMTarget *target);
int QueryLunsForNPIVTarget(SDMDevice *device, SDMTarget *target);

// Remote and secure port information.
int CoreGetRemotePortInfo(SDMDevice *device, uint8_t **buffer);
int CoreGetSecurePortInfo(SDMDevice *device, uint8_t **buffer);
int RetrieveRemotePortInfoForTargets(SDMDevice *device);
int RetrieveSecureInfoForTargets(SDMDevice *device);
void CorePrintRemotePortInfo(const uint8_t *buffer);
void CorePrintSecurePortInfo(const uint8_t *buffer);

// Events and port state.
int CoreHandleAEN(void);
int CoreHandlePortStateChange(void);
int CoreHandleLunPathChange(void);
void CorePollingLoop(void);
}

// CoreUpdateLunOSDeviceName without the names: each target's discovered-target
// property again by its position (in a discovery, the answer it had). For the
// discovery that has just named every LUN it made, so that each name is asked
// once.
void CoreRefreshDiscoveredTargets(void);

// One discovery (CoreInitializeDevices), while it lives: each
// discovered-target property read is kept, and the steps after the target
// summary that need one again take the kept answer instead of asking the
// library.
class DiscoveryRun {
 public:
  DiscoveryRun();
  ~DiscoveryRun();
  DiscoveryRun(const DiscoveryRun &) = delete;
  DiscoveryRun &operator=(const DiscoveryRun &) = delete;
};

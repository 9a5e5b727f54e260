// The engine's adapter list: one AdapterNode per port (physical and virtual),
// rebuilt at every initialisation. It carries what a device record does not:
// the adapter serial number as the engine determined it, the supported-adapter
// verdict and description, the virtual-port slots of a physical port, the QoS
// settings of virtual ports and the port status text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/SdmDevice.h"

enum : uint32_t { kVirtualPortSlots = 126 };

struct AdapterNode {
  uint32_t Instance;
  uint32_t OSInstance;
  uint32_t PortNumber;
  uint32_t Handle;
  uint8_t ConfigState;
  uint8_t PciDeviceNumber;
  uint8_t PciBusNumber;
  uint8_t PciFunctionNumber;
  uint32_t BeaconState;
  uint32_t EnableStatus;  // 1 supported by the supported-adapter list
  uint16_t ChipClass;     // 1 chip family below 8, else 2
  uint16_t vPortId;
  uint16_t SSVID;
  uint16_t SSDID;
  uint16_t DeviceId;
  uint16_t ChipRevision;
  uint8_t WWNN[8];
  uint8_t WWPN[8];
  uint8_t MacAddress[6];
  char Model[32];
  char SerialNumber[32];
  char WWPNText[24];
  char WWNNText[24];
  char Description[128];
  uint8_t PortId[3];
  uint16_t InterfaceType;  // 1 physical, 3 virtual, 4 FCoE function
  int16_t BoundVSANId;     // -1 none
  int16_t QoSType;
  int16_t QoSBandwidthType;
  int16_t QoSSettingLock;
  int16_t QoSSettingEnable;
  int16_t QoSVal;
  uint32_t PortSpeed;
  // Per virtual port index an 8-byte WWPN buffer of its own (freed with
  // DeleteAdapter); only ports of chip family above 9 have them.
  uint8_t *WindowsVPortArray[kVirtualPortSlots];
  char Status[32];
  uint32_t FlashAccess;
  uint16_t VendorId;
  uint8_t Reserved[74];
  AdapterNode *next;
  AdapterNode *prev;
};
static_assert(sizeof(AdapterNode) == 1464, "adapter entry size");

struct AdapterNodeList {
  uint32_t count;
  AdapterNode *head;
  AdapterNode *tail;
};

// Element sorted by SortVirtualPortArray.
struct VirtualPortSortItem {
  uint32_t Instance;
  uint32_t VPortId;
  uint8_t PortName[8];
  uint8_t NodeName[8];
  uint8_t PortId[3];
};

extern "C" {

AdapterNodeList *GetAdapterList(void);
uint32_t GetCountOfEntryInAdapterList(void);
void InitAdapterList(void);
AdapterNode *CreateNewAdapter(void);
int DeleteAdapter(AdapterNode *entry);
int RemoveAllAdaptersFromAdapterList(void);
AdapterNode *FindAdapterInAdapterList(AdapterNode *entry);
int AddNewAdapterToAdapterList(AdapterNode *entry);
int AddAdapterToAdapterList(AdapterNode *entry);
int FindLocationInAdapterEntryList(const AdapterNode *listed, const AdapterNode *candidate);
int DeleteAdapterNodeFromAdapterList(const AdapterNode *entry);

AdapterNode *FindAdapterInAdapterListBySDMDevice(const SDMDevice *record);
AdapterNode *FindAdapterInAdapterListByWWN(const uint8_t *wwn);
AdapterNode *FindVirtualPortInAdapterListByVPortID(uint16_t id);
AdapterNode *FindPhysicalAdapterEntryByVirtualPortInAdapterList(const AdapterNode *entry);
SDMDevice *FindPhysicalPortByVirtualPortInAdapterList(const AdapterNode *entry);
AdapterNode *FindAndUpdateAdapterInAdapterListBySDMDevice(SDMDevice *record);

int CreateAdapterEntryFromSDMDevice(SDMDevice *record, AdapterNode *entry);
int UpdateAdapterEntryList(SDMDevice *record);
AdapterNode *UpdateAdapterEntryInAdapterList(const AdapterNode *entry);
AdapterNode *UpdatePhysicalAdapterEntryByVirtualPortInAdapterList(const AdapterNode *entry);
int UpdateAdapterEntryNodeInAdapterList(const AdapterNode *entry, uint8_t value, int set);
int UpdateAllAdapterEntryNodesInAdapterList(SDMDevice *record, uint8_t value);
int CheckAdapterEntryConfigStatusInAdapterList(SDMDevice *record);
int CheckvPortConfigStatusInAdapterList(SDMDevice *record, uint8_t state);
int UpdatePhysicalAdapterEntryVportArray(SDMDevice *record, AdapterNode *entry);
int UpdateAdapterEntryVportList(void);
int UpdateFlashAccessAdapterEntry(SDMDevice *record, uint32_t value);
int UpdateAdapterBeaconState(SDMDevice *record, uint32_t state);
uint32_t GetAdapterBeaconState(SDMDevice *record);
uint16_t GetAdapterOSInstance(SDMDevice *record);
int GetAdapterDescription(SDMDevice *record, char *buffer, uint32_t size);

char *GetAdapterQoSType(int type, char *buffer, uint32_t size);
char *GetAdapterQoSValue(int type, int bandwidthType, int value, uint32_t portSpeed, char *buffer, uint32_t size);
char *GetAdapterLock(int flag, char *buffer, uint32_t size);
char *GetAdapterEnable(int flag, char *buffer, uint32_t size);

void SortVirtualPortArray(VirtualPortSortItem *items, uint32_t count, int key);
int ComparePortName(const void *a, const void *b);
int ComparePortID(const void *a, const void *b);
int CompareVportId(const void *a, const void *b);
int CompareInstanceNumber(const void *a, const void *b);
int CompareAdapterEntryWWPN(const AdapterNode *entry, const AdapterNode *other);

int GetConfigChangeStatus(void);
int forceSingleRefresh(void);
int ClearSingleRefresh(void);
int getRebuildDBRequest(void);
extern int g_localConfigChange;
extern int g_singleRefreshRequest;

}  // extern "C"

namespace hbacore {
// Fills an entry from a device record as CreateAdapterEntryFromSDMDevice
// does, without the virtual-port slots.
void FillAdapterEntryBasics(SDMDevice *record, AdapterNode *entry);

// Gives every empty virtual-port slot of an entry its cleared buffer; false
// when one cannot be allocated (the slots given so far stay).
bool AllocateSlots(AdapterNode *entry);
}  // namespace hbacore

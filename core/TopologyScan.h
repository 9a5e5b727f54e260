// Fabric topology held per HBA API adapter index: the interconnect elements
// (switches) seen behind each adapter, their management addresses and ports,
// and the devices attached to each port.
#pragma once

#include <time.h>

#include <hbaapi.h>
#include <stddef.h>
#include <stdint.h>

struct TopoManagementAddress {
  uint8_t length;
  char address[255];  // a kind, a slash and the address
  TopoManagementAddress *next;
};

struct TopoAttachedDevice {
  uint8_t portName[8];
  uint8_t nodeName[8];
  uint8_t deviceType;  // 'c' until identified
  uint8_t qualifier;
  uint8_t modifier;
  char vendor[8];
  char product[16];
  char revision[4];
  char identity[64];  // adapter serial number when this is one of our ports
  uint32_t beaconState;
  TopoAttachedDevice *next;
};

struct TopoPort {
  uint8_t portName[8];
  uint8_t entry[3];  // port type, fabric port type, port state
  uint32_t physicalPortNumber;
  uint8_t reserved[16];
  TopoAttachedDevice *attached;
  TopoPort *next;
};

struct InterConnectElement {
  uint8_t name[8];
  uint8_t type;
  uint8_t domainId;
  uint32_t portCount;
  char identity[64];
  uint32_t beaconState;
  uint8_t reserved[12];
  TopoManagementAddress *addresses;
  TopoPort *ports;
  InterConnectElement *next;
};

struct TopoHead {
  InterConnectElement *first;
};

static_assert(sizeof(TopoManagementAddress) == 264, "management address node size");
static_assert(offsetof(TopoManagementAddress, next) == 256, "management address link");
static_assert(sizeof(TopoAttachedDevice) == 128, "attached device node size");
static_assert(offsetof(TopoAttachedDevice, identity) == 47, "attached device identity");
static_assert(offsetof(TopoAttachedDevice, beaconState) == 112, "attached device beacon");
static_assert(sizeof(TopoPort) == 48, "port node size");
static_assert(offsetof(TopoPort, physicalPortNumber) == 12, "port number");
static_assert(sizeof(InterConnectElement) == 120, "interconnect element size");
static_assert(offsetof(InterConnectElement, portCount) == 12, "element port count");
static_assert(offsetof(InterConnectElement, identity) == 16, "element identity");
static_assert(offsetof(InterConnectElement, beaconState) == 80, "element beacon");
static_assert(sizeof(TopoHead) == 8, "slot head size");

// Beacon states kept in the topology.
enum : uint32_t { kTopoBeaconOff = 0, kTopoBeaconOn = 1, kTopoBeaconUnknown = 100 };

extern "C" {

extern void *g_topoArray[256];

int OSSCleanupTopo(void);
int OSSUpdateCoreFabricDevices(void);
int OSSUpdateBeaconTopo(const uint8_t *name, uint32_t state);
int FindZSWAPISwitchIPByWWN(const uint8_t *name, char *text);
int GetSwitchIPFromMA(const unsigned char *address, char *text);
// The HBA API adapter one of whose ports has this port name.
int SDGetHBAAPIIndexUsingSDMIndex(int unused, int *index, const uint8_t *wwpn);
int IsZendarOUI(const unsigned char *name, int *result);

}  // extern "C"

namespace hbacore {
// The number of the port of an open HBA API adapter whose port name is
// wwpn, or -1; the adapter's attributes land in attributes when given.
int HbaApiPortByName(HBA_HANDLE handle, const uint8_t *wwpn, HBA_ADAPTERATTRIBUTES *attributes = nullptr);
}  // namespace hbacore

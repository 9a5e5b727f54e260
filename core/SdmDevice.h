// Device database records and lists: one SDMDevice per opened adapter port,
// the targets (remote ports) seen through it and their logical units.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ByteOrder.h"

// Defines a three-level tree, devices holding targets and targets holding LUNs, in which each
// record carries its own list links and each parent holds the list of its children by value.
// Property data stays in the records as raw bytes, and the sdm accessors read fields from it at
// fixed offsets, so those offsets and the static_asserts have to agree with the arrays. A record
// is created, filled so that its key is valid, and then added to its parent's list. Deletion runs
// from the top down through the Remove functions, and the lists have no lock of their own.
struct SDMDevice;
struct SDMTarget;
struct SDMLun;

// In an empty list count is 0 and both pointers are null; otherwise head has no prev, tail has no
// next, and count is the number of records between them.
struct SDMDeviceList {
  uint32_t count;
  SDMDevice *head;
  SDMDevice *tail;
};
// Held by value in the device record, so a byte copy of a device shares its targets with the
// original.
struct SDMTargetList {
  uint32_t count;
  SDMTarget *head;
  SDMTarget *tail;
};
// Held by value in the target record. Setting it to empty does not free the LUNs it pointed to.
struct SDMLunList {
  uint32_t count;
  SDMLun *head;
  SDMLun *tail;
};

// Sizes of the adapter library's property records held in a device record.
enum : size_t {
  // Each size moves the members after it: the chip property at 12 takes 80 bytes, which puts the
  // driver property at 92, the node property at 92 + 104 = 196 and the port property at 196 + 388
  // = 584.
  kSdmChipPropertySize = 80,
  kSdmDriverPropertySize = 104,
  kSdmNodePropertySize = 388,
  kSdmPortPropertySize = 148,
  kSdmStatisticsSize = 184,
  kSdmDiscTargetPropertySize = 156,
  kSdmNvramSize = 512,
};

// The members of a device record from NotificationStatus through Reserved5,
// which the API's deep copy of a record (ZDUAPISDMDevice, zduapi/src/zduapi.h)
// begins with too, at the same offsets.
#define SDM_DEVICE_SHARED_MEMBERS                                      \
  uint32_t NotificationStatus;                                         \
  uint32_t DeviceHandle;                                               \
  uint32_t Instance;                                                   \
  alignas(4) uint8_t DeviceChipProperty[kSdmChipPropertySize];         \
  alignas(4) uint8_t DeviceDriverProperty[kSdmDriverPropertySize];     \
  alignas(4) uint8_t DeviceNodeProperty[kSdmNodePropertySize];         \
  alignas(4) uint8_t DevicePortProperty[kSdmPortPropertySize];         \
  alignas(8) uint8_t DeviceStatistics[kSdmStatisticsSize];             \
  uint32_t LastIOCount;                                                \
  uint32_t LastMBCount;                                                \
  uint32_t LastPollTime;                                               \
  uint32_t DeviceFlashSequenceNumber;                                  \
  uint32_t Reserved1;                                                  \
  uint8_t DeviceInitialNVRAM[kSdmNvramSize];                           \
  uint8_t DeviceCurrentNVRAM[kSdmNvramSize];                           \
  uint32_t DeviceFlags;                                                \
  SDMTargetList TargetList;                                            \
  uint32_t BeaconStatus;                                               \
  uint32_t QoSVal;                                                     \
  uint32_t QoSType;                                                    \
  uint8_t Reserved2; /* 'U' at creation */                             \
  uint8_t Reserved3;                                                   \
  uint64_t Reserved4;                                                  \
  uint32_t Reserved5;

// The property sub-records are kept as the adapter library fills them; the
// members the library reads are reached through the accessors below.
struct SDMDevice {
  // Has to come first in the record, so that these members keep the offsets they share with the
  // API's copy. The members after it are free of that tie.
  SDM_DEVICE_SHARED_MEMBERS
  uint8_t NvmeHostInfo[512];
  uint8_t Reserved6[8];
  // The one pair of links means that a device can be in one list at a time; a second list needs
  // copies, as CloneCopySDMDeviceList makes them.
  SDMDevice *next;
  SDMDevice *prev;
};

// One remote port as seen through one adapter port: the same remote port behind two adapter ports
// has two records, each with its own LUN list.
struct SDMTarget {
  // The first 19 bytes (node name, port name, port id) are the key that AddTargetToTargetList
  // compares, so they have to be filled before the target is added.
  alignas(4) uint8_t DiscTargetProperty[kSdmDiscTargetPropertySize];
  uint8_t InquiryData[36];
  uint8_t TargetMultipathControl;
  uint8_t TargetNewMultipathControl;
  uint16_t TargetAgentFlags;
  uint32_t TargetFlags;
  uint32_t TargetBindEnableFlag;
  uint16_t TargetLoopID;
  uint16_t TargetPortDatabaseInfo;
  uint32_t TargetAbilityFlags;
  uint32_t TargetWWULNOffset;
  uint16_t TargetQueryLun;
  SDMLunList LunList;
  // Set to 999 by CreateNewTarget, the one member that does not start as zero.
  uint32_t TargetType;
  uint32_t TargetBeaconState;
  uint32_t TargetSerialNumberOffset;
  uint8_t TargetSerialNumber[64];
  uint32_t TargetSerialNumberLength;
  // A whole entry of the secure-port table, as RetrieveSecureInfoForTargets copied it; zero in a
  // new record until an entry matches.
  uint8_t SecurePortInfo[72];
  // A whole 64-byte entry of the remote-port table, with the same rule: zero in a new record until
  // RetrieveRemotePortInfoForTargets finds a match.
  uint8_t RemotePortInfo[64];
  uint8_t NvmeTargetInfo[1024];
  SDMTarget *next;
  SDMTarget *prev;
};

// Small and numerous, so the records come from a pool. After DeleteLun the pool's link covers the
// first 8 bytes, LunID and the mask bytes among them.
struct SDMLun {
  // The key of the record within its target's list.
  uint16_t LunID;
  uint8_t LunData;
  // The edited mask, kept apart from LunData so that an edit does not change what was reported;
  // CoreInitializeTargets sets the two equal again.
  uint8_t PendingLunData;
  uint8_t Reserved1;
  uint8_t Reserved2;
  uint8_t InquiryData[36];
  uint8_t PathFlag;
  uint8_t WWULN[32];
  uint8_t WWULNLength;
  uint64_t LastLBA;
  uint32_t BlockLength;
  uint32_t Reserved3;
  char OSDeviceName[256];
  uint64_t Reserved4;
  uint32_t PassivePath;
  uint8_t LunFlags;
  uint8_t NvmeLunRevision[8];
  uint32_t Reserved5;
  SDMLun *next;
  SDMLun *prev;
};

// These sizes hold with 8-byte pointers. 1504 and 400 are multiples of 8, so the record pools add
// no padding to a target or a LUN.
static_assert(sizeof(SDMDevice) == 2560, "device record size");
static_assert(sizeof(SDMTarget) == 1504, "target record size");
static_assert(sizeof(SDMLun) == 400, "LUN record size");
// The shared members start with three 32-bit values, hence 3 * 4 = 12.
static_assert(offsetof(SDMDevice, DeviceChipProperty) == 12, "chip property");
static_assert(offsetof(SDMDevice, DeviceDriverProperty) == 92, "driver property");
static_assert(offsetof(SDMDevice, DeviceNodeProperty) == 196, "node property");
static_assert(offsetof(SDMDevice, DevicePortProperty) == 584, "port property");
// One 16-bit id and four single bytes come before it: 2 + 4 = 6, with no padding since byte arrays
// need none.
static_assert(offsetof(SDMLun, InquiryData) == 6, "LUN inquiry data");

// DeviceFlags bits.
enum : uint32_t {
  // Tells DeleteDevice that event reporting has to be switched off before the handle is closed.
  kSdmDevAenEnabled = 1u << 31,
  kSdmDevTargetFailover = 1u << 27,
  kSdmDevLunFailover = 1u << 26,
};
// TargetFlags, TargetAgentFlags, TargetAbilityFlags bits.
enum : uint32_t {
  // The enum mixes the bits of three members, so a bit has a meaning only with its own member: Tgt
  // bits go with TargetFlags, Agent bits with the 16-bit TargetAgentFlags, Ability bits with
  // TargetAbilityFlags.
  kSdmTgtReady = 1u << 0,
  kSdmTgtNvme = 1u << 11,
  kSdmAgentConfigured = 0x2,
  kSdmAgentLunData = 0x10,
  kSdmAbilityCreated = 1u << 31,
  kSdmAbilityWwuln = 1u << 30,
};

// ---- member access by the adapter library's record offsets ----
namespace sdm {

// The offset counts bytes from p and is not checked against the array's size; the caller keeps off
// + 2 within it.
inline uint16_t Get16(const uint8_t *p, size_t off) { return hbacore::Le16(p + off); }
inline uint32_t Get32(const uint8_t *p, size_t off) { return hbacore::Le32(p + off); }
inline void Set16(uint8_t *p, size_t off, uint16_t v) { hbacore::PutLe16(p + off, v); }

// Device record.
inline const uint8_t *Wwnn(const SDMDevice *d) { return d->DeviceNodeProperty; }
inline const uint8_t *Wwpn(const SDMDevice *d) { return d->DevicePortProperty; }
// Three bytes, right after the 8-byte port name.
inline const uint8_t *PortId(const SDMDevice *d) { return d->DevicePortProperty + 8; }
inline uint8_t PortState(const SDMDevice *d) { return d->DevicePortProperty[12]; }
inline uint16_t DiscoveredPortCount(const SDMDevice *d) { return Get16(d->DevicePortProperty, 16); }
// n counts from 1: link 1 is read at 56 and link 2 at 58. The range of n is not checked.
inline uint16_t LinkState(const SDMDevice *d, int n) { return Get16(d->DevicePortProperty, 56 + 2 * (n - 1)); }
// Points into the record, so it lasts as long as the record does. The serial number starts at 120,
// which leaves 32 bytes for the model.
inline const char *Model(const SDMDevice *d) { return reinterpret_cast<const char *>(d->DeviceNodeProperty + 88); }
inline const char *SerialNumber(const SDMDevice *d) {
  return reinterpret_cast<const char *>(d->DeviceNodeProperty + 120);
}
// The same offset that ChipAllowed reads from a fresh chip property; this one reads the copy kept
// in the record.
inline uint16_t DeviceId(const SDMDevice *d) { return Get16(d->DeviceChipProperty, 2); }
inline uint16_t PciBus(const SDMDevice *d) { return Get16(d->DeviceChipProperty, 8); }
inline uint16_t PciDevFn(const SDMDevice *d) { return Get16(d->DeviceChipProperty, 10); }
inline uint16_t ChipRevision(const SDMDevice *d) { return Get16(d->DeviceChipProperty, 28); }
inline uint16_t LunsPerTarget(const SDMDevice *d) { return Get16(d->DeviceDriverProperty, 36); }
inline uint32_t DriverAttributes(const SDMDevice *d) { return Get32(d->DeviceDriverProperty, 52); }
inline uint32_t DriverExtAttributes(const SDMDevice *d) { return Get32(d->DeviceDriverProperty, 72); }
inline uint32_t DriverStatusFlags(const SDMDevice *d) { return Get32(d->DeviceDriverProperty, 76); }

// Target record (discovered-target property).
inline const uint8_t *NodeWwn(const SDMTarget *t) { return t->DiscTargetProperty; }
inline const uint8_t *PortWwn(const SDMTarget *t) { return t->DiscTargetProperty + 8; }
inline const uint8_t *TgtPortId(const SDMTarget *t) { return t->DiscTargetProperty + 16; }
// The writable overloads reach the bytes of the list key. Changing them in a target already listed
// is not checked for duplicates.
inline uint8_t *NodeWwn(SDMTarget *t) { return t->DiscTargetProperty; }
inline uint8_t *PortWwn(SDMTarget *t) { return t->DiscTargetProperty + 8; }
inline uint8_t *TgtPortId(SDMTarget *t) { return t->DiscTargetProperty + 16; }
inline uint16_t BusNumber(const SDMTarget *t) { return Get16(t->DiscTargetProperty, 20); }
inline uint16_t TargetId(const SDMTarget *t) { return Get16(t->DiscTargetProperty, 22); }
// Returns a reference so that the byte can be assigned through the accessor; the const overload
// below gives a copy.
inline uint8_t &PortType(SDMTarget *t) { return t->DiscTargetProperty[24]; }
inline uint8_t PortType(const SDMTarget *t) { return t->DiscTargetProperty[24]; }
// The finders take 1 as FCP and 2 as NVMe, each as an alternative to the port type byte.
inline uint8_t &DiscTargetType(SDMTarget *t) { return t->DiscTargetProperty[27]; }
inline uint8_t DiscTargetType(const SDMTarget *t) { return t->DiscTargetProperty[27]; }
inline uint16_t DiscLoopId(const SDMTarget *t) { return Get16(t->DiscTargetProperty, 28); }

}  // namespace sdm

// Target record: the state bytes of the discovered-target property, the
// peripheral device type, the NVMe controller identity and the remote-port
// and secure-port entries as discovery stored them.
namespace sdm {

// Four single state bytes lie at 48 to 51, followed by the 32-bit event age at 52.
inline uint8_t CongestionState(const SDMTarget *t) { return t->DiscTargetProperty[48]; }
inline uint8_t LinkIntegrityEvents(const SDMTarget *t) { return t->DiscTargetProperty[49]; }
inline uint8_t VirtualLaneState(const SDMTarget *t) { return t->DiscTargetProperty[50]; }
inline uint8_t IoThrottleState(const SDMTarget *t) { return t->DiscTargetProperty[51]; }
inline uint32_t SecondsSinceEvent(const SDMTarget *t) { return Get32(t->DiscTargetProperty, 52); }
// SCSI peripheral device type of the target (999 when it never answered).
inline int32_t PeripheralDeviceType(const SDMTarget *t) { return static_cast<int32_t>(t->TargetType); }

constexpr size_t kNvmeFwRevisionSize = 8;
// Starting at 96, the name ends at 96 + 256 = 352, well within the 1024 bytes of NvmeTargetInfo.
// The size is a bound, not a promise of a terminator.
constexpr size_t kNvmeSubsystemNqnSize = 256;
inline const uint8_t *NvmeFwRevision(const SDMTarget *t) { return t->NvmeTargetInfo + 64; }
inline uint16_t NvmeControllerId(const SDMTarget *t) { return Get16(t->NvmeTargetInfo, 78); }
inline const uint8_t *NvmeSubsystemNqn(const SDMTarget *t) { return t->NvmeTargetInfo + 96; }

inline const uint8_t *RemotePortId(const SDMTarget *t) { return t->RemotePortInfo; }
// Holds more than the role: bits 0 and 1 are initiator and target, bits 2 and 3 NVMe and FCP, bit
// 4 security and bit 5 online, as CorePrintRemotePortInfo decodes them.
inline uint8_t RemoteRole(const SDMTarget *t) { return t->RemotePortInfo[4]; }
inline const uint8_t *RemotePortName(const SDMTarget *t) { return t->RemotePortInfo + 8; }
// The value that CorePrintRemotePortInfo prints as the authentication state, with names for 0 to
// 5.
inline uint32_t RemoteSessionState(const SDMTarget *t) { return Get32(t->RemotePortInfo, 32); }

// All zero when no secure entry matched the target, so compare it with the target's own port id
// before relying on the fields below.
inline const uint8_t *SecurePortId(const SDMTarget *t) { return t->SecurePortInfo; }
inline const uint8_t *SecurePortName(const SDMTarget *t) { return t->SecurePortInfo + 4; }
inline uint8_t SecureRemoteType(const SDMTarget *t) { return t->SecurePortInfo[12]; }
inline uint8_t SecureRemoteState(const SDMTarget *t) { return t->SecurePortInfo[13]; }
inline uint8_t SecureAuthState(const SDMTarget *t) { return t->SecurePortInfo[14]; }

}  // namespace sdm

extern "C" {

// Static storage starts zeroed, so the list is a valid empty one even before InitDeviceList.
extern SDMDeviceList g_sdmDeviceList;

SDMDeviceList *GetDeviceList(void);
int GetDeviceListCount(void);
void InitDeviceList(void);
SDMDevice *CreateNewDevice(void);
uint32_t AddDeviceToDeviceList(SDMDevice *device);
SDMDevice *FindDeviceInDeviceList(const SDMDevice *device);
SDMDevice *FindSDMAPIAdapterByWWPN(const uint8_t *wwpn);
// Leaves the device list as it is: the neighbours' links, head, tail and count still refer to the
// record, so a caller deleting a single device has to unlink it first.
uint32_t DeleteDevice(SDMDevice *device);
void RemoveAllDevicesFromDeviceList(void);
SDMDevice *CloneCopySDMDeviceList(const SDMDeviceList *list);
void CloneFreeSDMDeviceList(SDMDevice *first);

void InitTargetList(SDMDevice *device);
// The new target belongs to no device; until it is added, the caller has to release it with
// DeleteTarget.
SDMTarget *CreateNewTarget(void);
// Returns 0 when added and 0xFFFFFFFF for a null argument or a key already present, without
// telling the two apart.
uint32_t AddTargetToTargetList(SDMDevice *device, SDMTarget *target);
// Appends without looking for a target of the same key (the caller has).
void AppendTargetToTargetList(SDMDevice *device, SDMTarget *target);
SDMTarget *FindTargetInTargetList(SDMDevice *device, const SDMTarget *target);
SDMTarget *FindTargetByWWNNInTargetList(SDMDevice *device, const uint8_t *nodeWWN);
SDMTarget *FindTargetByWWNNAndWWPNInTargetList(SDMDevice *device, const uint8_t *nodeWWN, const uint8_t *portWWN);
SDMTarget *FindTargetByWWNNAndWWPNOrPortIdInTargetList(SDMDevice *device, const uint8_t *nodeWWN,
                                                       const uint8_t *portWWN, const uint8_t *portId);
SDMTarget *FindFCPTargetByWWNNAndWWPNInTargetList(SDMDevice *device, const uint8_t *nodeWWN, const uint8_t *portWWN);
SDMTarget *FindNVMeTargetByWWNNAndWWPNInTargetList(SDMDevice *device, const uint8_t *nodeWWN,
                                                   const uint8_t *portWWN);
SDMTarget *FindTargetInTargetListPrim(const uint8_t *nodeWWN, const uint8_t *portWWN);
// Also deletes the target's LUNs but does not unlink the target from its device;
// RemoveAllTargetsFromTargetList resets the list after its own calls.
uint32_t DeleteTarget(SDMTarget *target);
void RemoveAllTargetsFromTargetList(SDMDevice *device);
uint32_t CheckAndAddNewTargets(SDMDevice *device);

void InitLunList(SDMTarget *target);
SDMLun *CreateNewLun(void);
uint32_t DeleteLun(SDMLun *lun);
void RemoveAllLunsFromLunList(SDMTarget *target);
SDMLun *FindLunInLunList(SDMTarget *target, const SDMLun *lun);
uint32_t AddLunToLunList(SDMTarget *target, SDMLun *lun);

void CoreInitializeTargets(void);
// Returns 1 for a usable name and 0 for null or a filler pattern. It reads eight bytes and does
// not look the name up in any list.
uint32_t IsWwpnValid(const uint8_t *wwpn);

}  // extern "C"

// Appends a LUN that the caller knows is not in the target's list yet:
// AddLunToLunList without its walk of the list.
void AppendNewLunToLunList(SDMTarget *target, SDMLun *lun);

// Gives the system back the memory the target and LUN records' blocks hold
// past the last record made (for the end of a discovery).
void TrimDeviceRecords();

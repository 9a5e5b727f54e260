// Records of the failover interface and its persistent stores (LUN data,
// port summary, adapter key, the option store's slot table), the view of the
// adapter library's instance table, and the two store-support predicates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/zarudevo/zarudevo.h"

constexpr uint32_t kFoEntries = 256;
constexpr uint32_t kFoLuns = 4096;
constexpr uint32_t kFoSlots = 32;
constexpr uint32_t kFoInstanceScan = 31;  // instance records consulted

// Status numbers of the failover interface and the option stores.
constexpr uint32_t kFoOk = 0;
constexpr uint32_t kFoGeneral = 0x20000064;
constexpr uint32_t kFoNoMemory = 0x20000074;
constexpr uint32_t kFoEndOfData = 0x20000075;
constexpr uint32_t kFoTextRefused = 0x20000076;
constexpr uint32_t kFoNotAccessible = 0x20000078;

// LUN mask byte.
constexpr uint8_t kLunEnabled = 0x80;
constexpr uint8_t kLunPreferred = 0x40;

struct FoLunDataEntry {
  uint8_t NodeName[8];     // +0
  uint8_t PortName[8];     // +8
  uint8_t Reserved1[2];    // +16
  uint8_t DeviceIndex;     // +18 ("-di-")
  uint8_t TargetId;        // +19 ("-tgt-")
  uint8_t Reserved2[12];   // +20
  uint8_t Lun[kFoLuns];    // +32: bit 7 enabled, bit 6 preferred path
};

struct FoLunDataList {
  uint16_t Version;        // +0
  uint16_t EntryCount;     // +2
  uint8_t Reserved[28];    // +4
  FoLunDataEntry Entry[kFoEntries];  // +32
};

struct FoPortSummaryEntry {
  uint16_t EntryFlags;     // +0
  uint8_t DeviceIndex;     // +2
  uint8_t TargetId;        // +3
  uint32_t TargetFlags;    // +4
  uint8_t Control;         // +8: bit 4 known by port name, bit 6 no preferred masks
  uint8_t Reserved1;       // +9
  uint16_t Word10;         // +10
  uint8_t PortId[3];       // +12
  uint8_t Reserved2;       // +15
  uint8_t NodeName[8];     // +16
  uint8_t PortName[8];     // +24: all zero = free entry
};

struct FoPortSummaryList {
  uint16_t Version;        // +0
  uint16_t EntryCount;     // +2
  uint8_t Reserved[28];    // +4
  FoPortSummaryEntry Entry[kFoEntries];  // +32
};

struct FoAdapterKey {
  uint8_t NodeName[8];     // +0
  uint8_t PortName[8];     // +8
  char Model[32];          // +16
  uint8_t Reserved[16];    // +48
};

// One slot of the option store: the keys "scsi-zda<i>-..." of slot i.
struct FoStoreSlot {
  uint8_t Reserved[8];     // +0
  uint8_t PortName[8];     // +8: all zero = free slot
  FoPortSummaryList *PortSummary;  // +16
  FoLunDataList *LunData;          // +24
};

static_assert(sizeof(FoLunDataEntry) == 4128, "LUN data entry size");
static_assert(offsetof(FoLunDataEntry, DeviceIndex) == 18, "LUN data device index");
static_assert(offsetof(FoLunDataEntry, TargetId) == 19, "LUN data target id");
static_assert(offsetof(FoLunDataEntry, Lun) == 32, "LUN data LUN bytes");
static_assert(sizeof(FoLunDataList) == 1056800, "LUN data list size");
static_assert(offsetof(FoLunDataList, Entry) == 32, "LUN data entries");
static_assert(sizeof(FoPortSummaryEntry) == 32, "port summary entry size");
static_assert(offsetof(FoPortSummaryEntry, DeviceIndex) == 2, "port summary device index");
static_assert(offsetof(FoPortSummaryEntry, TargetFlags) == 4, "port summary target flags");
static_assert(offsetof(FoPortSummaryEntry, Control) == 8, "port summary control");
static_assert(offsetof(FoPortSummaryEntry, Word10) == 10, "port summary word");
static_assert(offsetof(FoPortSummaryEntry, PortId) == 12, "port summary port id");
static_assert(offsetof(FoPortSummaryEntry, NodeName) == 16, "port summary node name");
static_assert(offsetof(FoPortSummaryEntry, PortName) == 24, "port summary port name");
static_assert(sizeof(FoPortSummaryList) == 8224, "port summary list size");
static_assert(sizeof(FoAdapterKey) == 64, "adapter key size");
static_assert(offsetof(FoAdapterKey, PortName) == 8, "adapter key port name");
static_assert(offsetof(FoAdapterKey, Model) == 16, "adapter key model");
static_assert(sizeof(FoStoreSlot) == 32, "store slot size");
static_assert(offsetof(FoStoreSlot, PortSummary) == 16, "store slot port summary");

// True when all n bytes are zero.
bool FoAllZero(const uint8_t *bytes, size_t n);

// The instance record of an instance number when it is in use, else NULL.
const SdInstanceRecord *FoInstance(uint32_t instance);
// Flags word of the first record: the library-wide switches.
uint32_t FoLibrarySwitches();
// A driver name fit to join a path or an options line: 1 to 15 characters
// of letters, digits, '_' and '-'.
bool FoDriverNameValid(const char *name);
// Copies the driver name of an in-use instance (16 bytes, terminated);
// false when there is none or it is not a valid name.
bool FoInstanceDriverName(uint32_t instance, char (&out)[16]);

extern "C" {
uint32_t zdapi_hba_support_new_cfg_store(uint32_t handle);
uint32_t zdapi_drvr_support_new_cfg_store(const char *driverName, uint8_t *found);
}

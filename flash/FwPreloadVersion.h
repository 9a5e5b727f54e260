// The process-wide record of the firmware preload table versions: the
// adapter's table (slot of mode 0) and a file's or saved table (mode 1).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

struct FwPreloadVersionRecord {
  uint32_t Signature;
  uint8_t AdapterVersion[3];  // major, minor, subminor
  uint8_t FileVersion[3];
  uint16_t SubVendorId;  // of the adapter's table (chip families 21 and above)
  uint16_t SubDeviceId;
  uint8_t Reserved[10];
};
static_assert(sizeof(FwPreloadVersionRecord) == 24, "preload version record");
static_assert(offsetof(FwPreloadVersionRecord, SubVendorId) == 10, "preload version record: ssvid");

// The smallest table RetrieveFwPreloadVersion reads from, per chip family
// (the bytes past its highest offset); 0 for families it reads nothing of.
uint32_t FwPreloadTableMinimumSize(int32_t chipFamily);

// The version (and in mode 0 the subsystem ids) of a table of at least
// FwPreloadTableMinimumSize bytes into the record. 0; 8 no adapter or table;
// 115 no memory.
uint32_t RetrieveFwPreloadVersion(SDMDevice *adapter, const uint8_t *table, int mode);
// Bytes 0-3 of the table as the signature (modes 0 and 1). 0; 8; 115.
uint32_t RetrieveFwPreloadSignature(SDMDevice *adapter, const uint8_t *table, int mode);
// The record's signature, 0 without a record.
uint32_t GetFwPreloadSignatureFromFile(void);
FwPreloadVersionRecord *GetFwPreloadVersion(void);
void FreeFwPreloadVersion(void);

}  // extern "C"

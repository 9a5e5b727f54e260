// The per-port FC-NVMe boot parameter block of the adapter flash: eight boot
// entries, the host's NVMe qualified name and host id under a signature and a
// 32-bit checksum. All ports of an adapter share one region of 4096-byte
// slots, one per physical port; the block fills the first 2560 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/SdmDevice.h"

extern "C" {

typedef struct FcNVMeBootEntry {
  uint8_t TargetWWPN[8];  // all zero: the entry is empty
  uint8_t TargetWWNN[8];
  uint32_t TargetNSID;
  uint16_t TargetCtrlID;  // 0xFFFF any available controller
  uint8_t Reserved1[2];
  uint8_t TargetFlags;  // 1 the boot driver maps this device
  uint8_t Reserved2[3];
  char TargetNQN[256];
} FcNVMeBootEntry;
static_assert(offsetof(FcNVMeBootEntry, TargetNSID) == 16, "entry: namespace id");
static_assert(offsetof(FcNVMeBootEntry, TargetCtrlID) == 20, "entry: controller id");
static_assert(offsetof(FcNVMeBootEntry, TargetFlags) == 24, "entry: flags");
static_assert(offsetof(FcNVMeBootEntry, TargetNQN) == 28, "entry: subsystem NQN");
static_assert(sizeof(FcNVMeBootEntry) == 284, "a boot entry is 284 bytes");

typedef struct FcNVMeBootParams {
  uint32_t Signature;  // kNVMeParamsSignature
  uint32_t Version;
  uint32_t Length;    // bytes the checksum covers
  uint32_t Checksum;  // the block's words sum to 0
  FcNVMeBootEntry BootEntry[8];  // 0 the primary boot device
  char HostNQN[256];
  uint8_t HostID[16];
} FcNVMeBootParams;
static_assert(offsetof(FcNVMeBootParams, BootEntry) == 16, "block: entries");
static_assert(offsetof(FcNVMeBootParams, HostNQN) == 2288, "block: host NQN");
static_assert(offsetof(FcNVMeBootParams, HostID) == 2544, "block: host id");
static_assert(sizeof(FcNVMeBootParams) == 2560, "the block is 2560 bytes");

enum : uint32_t {
  kNVMeParamsSignature = 0x4D564E5A,  // "ZNVM" in memory order
  kNVMeParamsSlotSize = 4096,
};

// 1 when word is the block's signature, else 0.
int isValidNVMeParamsSignature(uint32_t word);
// 0 valid: signature, Length 2560 and the words over it summing to 0; 88
// invalid or NULL.
uint32_t CheckNVMeBootParametersAndDriveMapping(const FcNVMeBootParams *block);
// Reads the port's block; a valid one is copied whole into out when out is
// given. 0; 88 invalid; 8 no device or a physical port outside 1 to 4; 121
// chip family below 24; 115 no memory; 36 a region too small for the port's
// slot; a status of the region size or read.
uint32_t GetNVMeBootDeviceEntries(SDMDevice *device, FcNVMeBootParams *out);
// Writes the eight boot entries of block into the port's slot, with the
// host's identity from the adapter library and a new checksum; on the
// dual-copy family into the inactive copy, which then becomes active (a
// region rewritten in place gets its contents before back when the write
// does not read back whole). 0; 8; 66 maintenance mode; 88 the new block
// fails its check (nothing written); 115; 36; 204 the copy could not be made
// active; the host identity's read status when it cannot be read (nothing
// written); a region or write status.
uint32_t SetNVMeBootDeviceEntries(SDMDevice *device, const FcNVMeBootParams *block);

}  // extern "C"

namespace hbacore {

// The region the port's block is read from now (on the dual-copy family the
// copy in use) in *region, and its whole contents: 0, or the status of the
// region size or read.
uint32_t ReadNVMeBootRegionInUse(SDMDevice *device, uint32_t *region, std::vector<uint8_t> &bytes);

// Whether code names a region that holds the adapter's NVMe boot entries
// (0x21; on the dual-copy family either copy, 0x14E or 0x179).
bool IsNVMeBootRegion(const SDMDevice *device, uint32_t code);

}  // namespace hbacore

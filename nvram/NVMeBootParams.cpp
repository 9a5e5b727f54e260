// The FC-NVMe boot parameter block: validation, the port's slot read and the
// slot write with the other copy made active on the dual-copy family.
#include "nvram/NVMeBootParams.h"

#include <cstring>

#include "core/AdapterChangeLock.h"
#include "core/ByteOrder.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "core/OsLayer.h"
#include "core/PortIdentity.h"
#include "core/ZdCalls.h"
#include "flash/ActiveRegions.h"
#include "flash/FlashRegion.h"
#include "flash/ImageStatus.h"
#include "flash/ImageStatusFlip.h"
#include "nvram/NVMeBootCommit.h"
#include "output/EngineServices.h"

namespace {

using hbacore::kNoDevice;
const uint32_t kInvalid = 88;
const uint32_t kNoMemory = 115;
const uint32_t kNotSupported = 121;
const uint32_t kRegionTooSmall = 36;
using hbacore::kMaintenanceMode;
const uint32_t kAuxFailed = 204;
const uint32_t kResetDisabled = 0x20000100;
const uint8_t kAuxNvmeComponent = 0x10;
const uint32_t kBlockSize = sizeof(FcNVMeBootParams);
const uint32_t kHostInfoSize = 512;
const uint32_t kHostIdAt = 0;
const uint32_t kHostNqnAt = 16;
const uint32_t kHostNqnSize = 256;
const int kHostInfoReads = 2;

// The block's region of one copy, and the two copies of the dual-copy
// family.
constexpr uint32_t kOneCopyRegion = 0x21, kPrimaryRegion = 0x14E, kSecondaryRegion = 0x179;
bool DualCopy(const SDMDevice *device) { return CoreDeviceFamilyHas(device, kTraitAuxImageStatus) != 0; }

// The region of the block and, on the dual-copy family, the active-regions
// record it was chosen by.
uint32_t BlockRegion(SDMDevice *device, ActiveRegions *regions) {
  memset(regions, 0, sizeof *regions);
  if (!DualCopy(device)) return kOneCopyRegion;
  if (CoreGetActiveRegions(device, regions) != 0) {
    memset(regions, 0, sizeof *regions);
    return kPrimaryRegion;
  }
  return regions->ActiveNVMeParameters == 1 ? kPrimaryRegion : kSecondaryRegion;
}

// The whole region in a zero-filled buffer the caller frees.
uint32_t ReadRegion(SDMDevice *device, uint32_t region, uint8_t **out, uint32_t *size) {
  *out = nullptr;
  uint32_t st = GetOptionROMRegionSize(device, region, size);
  if (st) return st;
  uint8_t *buffer = static_cast<uint8_t *>(CoreZMalloc(*size ? *size : 1));
  if (!buffer) return kNoMemory;
  uint32_t got = 0;
  st = GetOptionROMRegionData(device, buffer, *size, region, &got);
  if (st) {
    CoreFree(buffer);
    return st;
  }
  *out = buffer;
  return 0;
}

// The port's slot in the region buffer, or an error status.
uint32_t Slot(SDMDevice *device, uint32_t regionSize, uint32_t *offset) {
  const uint32_t port = GetPortIndex(device);
  if (port < 1 || port > 4) {
    PADMLogMessage(CORE_MSG_DEBUG, "NVMe boot parameters: physical port %u has no slot", port);
    return kNoDevice;
  }
  *offset = (port - 1) * kNVMeParamsSlotSize;
  if (regionSize < *offset + kBlockSize) {
    PADMLogMessage(CORE_MSG_ERROR, "NVMe boot parameters: region of %u bytes has no slot for port %u", regionSize,
                   port);
    return kRegionTooSmall;
  }
  return 0;
}

// The port's slot: the region of the block read whole (a buffer the caller
// frees) and the slot's offset in it.
struct SlotRead {
  ActiveRegions regions;
  uint32_t region = 0;
  uint8_t *buffer = nullptr;
  uint32_t size = 0;
  uint32_t offset = 0;
};

uint32_t ReadSlot(SDMDevice *device, SlotRead &r) {
  r.region = BlockRegion(device, &r.regions);
  uint32_t st = ReadRegion(device, r.region, &r.buffer, &r.size);
  if (st) return st;
  st = Slot(device, r.size, &r.offset);
  if (st) {
    CoreFree(r.buffer);
    r.buffer = nullptr;
  }
  return st;
}

using hbacore::Le32;

void Progress(const char *text) {
  if (!bXmlOutPut) PADMLogMessage(CORE_MSG_DEBUG, "%s", text);
}

void LogBlock(const FcNVMeBootParams *b) {
  PADMLogMessage(CORE_MSG_DEBUG, "CheckNVMeBootParametersAndDriveMapping: Signature=0x%08X Version=%u Length=%u "
                 "Checksum=0x%08X", b->Signature, b->Version, b->Length, b->Checksum);
  for (int i = 0; i < 8; ++i) {
    const FcNVMeBootEntry &e = b->BootEntry[i];
    char nqn[257];
    memcpy(nqn, e.TargetNQN, 256);
    nqn[256] = 0;
    PADMLogMessage(CORE_MSG_DEBUG,
                   "  Entry %d: WWPN %02x%02x%02x%02x%02x%02x%02x%02x WWNN %02x%02x%02x%02x%02x%02x%02x%02x NSID %u "
                   "CtrlID 0x%04X Flags %u NQN %s",
                   i, e.TargetWWPN[0], e.TargetWWPN[1], e.TargetWWPN[2], e.TargetWWPN[3], e.TargetWWPN[4],
                   e.TargetWWPN[5], e.TargetWWPN[6], e.TargetWWPN[7], e.TargetWWNN[0], e.TargetWWNN[1],
                   e.TargetWWNN[2], e.TargetWWNN[3], e.TargetWWNN[4], e.TargetWWNN[5], e.TargetWWNN[6],
                   e.TargetWWNN[7], e.TargetNSID, e.TargetCtrlID, e.TargetFlags, nqn);
  }
  char nqn[257];
  memcpy(nqn, b->HostNQN, 256);
  nqn[256] = 0;
  char id[33];
  for (int i = 0; i < 16; ++i) snprintf(id + 2 * i, 3, "%02x", b->HostID[i]);
  PADMLogMessage(CORE_MSG_DEBUG, "  Host NQN %s Host ID %s", nqn, id);
}

}  // namespace

namespace hbacore {

uint32_t ReadNVMeBootRegionInUse(SDMDevice *device, uint32_t *region, std::vector<uint8_t> &bytes) {
  bytes.clear();
  ActiveRegions regions;
  *region = BlockRegion(device, &regions);
  uint8_t *buffer = nullptr;
  uint32_t size = 0;
  const uint32_t st = ReadRegion(device, *region, &buffer, &size);
  if (st) return st;
  bytes.assign(buffer, buffer + size);
  CoreFree(buffer);
  return 0;
}

bool IsNVMeBootRegion(const SDMDevice *device, uint32_t code) {
  if (!DualCopy(device)) return code == kOneCopyRegion;
  return code == kPrimaryRegion || code == kSecondaryRegion;
}

}  // namespace hbacore

extern "C" {

int isValidNVMeParamsSignature(uint32_t word) { return word == kNVMeParamsSignature ? 1 : 0; }

uint32_t CheckNVMeBootParametersAndDriveMapping(const FcNVMeBootParams *block) {
  if (!block) return kInvalid;
  const uint8_t *bytes = reinterpret_cast<const uint8_t *>(block);
  if (!isValidNVMeParamsSignature(Le32(bytes))) {
    PADMLogMessage(CORE_MSG_DEBUG, "CheckNVMeBootParametersAndDriveMapping: Invalid signature!");
    return kInvalid;
  }
  // The checksum covers the whole block; any other length is a damaged
  // header (and could reach past the slot).
  if (Le32(bytes + 8) != kBlockSize) {
    PADMLogMessage(CORE_MSG_DEBUG, "CheckNVMeBootParametersAndDriveMapping: Invalid length %u!", Le32(bytes + 8));
    return kInvalid;
  }
  if (CoreValidateChecksum32(bytes, kBlockSize) != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "CheckNVMeBootParametersAndDriveMapping: Invalid checksum!");
    return kInvalid;
  }
  LogBlock(block);
  return 0;
}

uint32_t GetNVMeBootDeviceEntries(SDMDevice *device, FcNVMeBootParams *out) {
  if (!device) return kNoDevice;
  if (!CoreDeviceFamilyHas(device, kTraitNvmeBoot)) {
    PADMLogMessage(CORE_MSG_DEBUG,
                   "GetNVMeBootDeviceEntries: NVMe boot configuration is not supported with current adapter.");
    return kNotSupported;
  }
  SlotRead r;
  uint32_t st = ReadSlot(device, r);
  if (st) return st;
  FcNVMeBootParams block;
  memcpy(&block, r.buffer + r.offset, kBlockSize);
  CoreFree(r.buffer);
  st = CheckNVMeBootParametersAndDriveMapping(&block);
  if (st == 0 && out) memcpy(out, &block, kBlockSize);
  return st;
}

uint32_t SetNVMeBootDeviceEntries(SDMDevice *device, const FcNVMeBootParams *in) {
  if (!device) return kNoDevice;
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    PADMLogMessage(CORE_MSG_WARNING, "SetNVMeBootDeviceEntries: returned %d (Adapter port in maintenance mode)",
                   static_cast<int>(kMaintenanceMode));
    return kMaintenanceMode;
  }
  if (!in) return kInvalid;
  const bool dualCopy = DualCopy(device);
  // From the read of the region to the status that makes the copy written
  // current, no other process changes the adapter (the other ports' slots
  // of the region, the auxiliary image status).
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    PADMLogMessage(CORE_MSG_DEBUG, "SetNVMeBootDeviceEntries: %s", hbacore::AdapterChangeLock::RefusalText());
    return SD_STATUS_GENERAL_FAILURE;
  }
  // Everything the block needs is read before anything is written: the
  // host's identity (read again once when it fails; without it the block
  // would keep whatever its slot held, unset bytes included), then the
  // region.
  uint8_t host[kHostInfoSize];
  uint32_t hostSt = 0;
  for (int attempt = 0; attempt < kHostInfoReads; ++attempt) {
    memset(host, 0, sizeof host);
    hostSt = ZdCall(SDGetNVMeHostInfo, device->DeviceHandle, 0u, host, 0u);
    if (hostSt == 0) break;
    PADMLogMessage(CORE_MSG_DEBUG, "SetNVMeBootDeviceEntries: SDGetNVMeHostInfo failed (0x%x) (%s)", hostSt,
                   ZdErrorText(hostSt));
  }
  if (hostSt != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "SetNVMeBootDeviceEntries: the host's identity is not known; nothing written");
    return hostSt;
  }
  SlotRead r;
  uint32_t st = ReadSlot(device, r);
  if (st) return st;
  ActiveRegions &regions = r.regions;
  const uint32_t region = r.region;
  uint8_t *buffer = r.buffer;
  const uint32_t size = r.size;
  const uint32_t offset = r.offset;
  FcNVMeBootParams block;
  memcpy(&block, buffer + offset, kBlockSize);
  if (CheckNVMeBootParametersAndDriveMapping(&block) != 0) {
    block.Signature = kNVMeParamsSignature;
    block.Version = 2;
    block.Length = kBlockSize;
    block.Checksum = 0;
  }
  for (int i = 0; i < 8; ++i) {
    FcNVMeBootEntry &to = block.BootEntry[i];
    const FcNVMeBootEntry &from = in->BootEntry[i];
    memcpy(to.TargetWWPN, from.TargetWWPN, 8);
    memcpy(to.TargetWWNN, from.TargetWWNN, 8);
    to.TargetNSID = from.TargetNSID;
    to.TargetCtrlID = from.TargetCtrlID;
    to.TargetFlags = from.TargetFlags;
    memcpy(to.TargetNQN, from.TargetNQN, sizeof to.TargetNQN);
  }
  memcpy(block.HostNQN, host + kHostNqnAt, kHostNqnSize);
  block.HostNQN[kHostNqnSize - 1] = 0;
  memcpy(block.HostID, host + kHostIdAt, sizeof block.HostID);
  block.Checksum = 0;
  CoreCalculateChecksum32(reinterpret_cast<uint8_t *>(&block), kBlockSize, offsetof(FcNVMeBootParams, Checksum));
  st = CheckNVMeBootParametersAndDriveMapping(&block);
  if (st) {
    PADMLogMessage(CORE_MSG_DEBUG, "SetNVMeBootDeviceEntries: Checksum check failed (%d)", static_cast<int>(st));
    PADMLogMessage(CORE_MSG_DEBUG, "SetNVMeBootDeviceEntries: Aborting...");
    CoreFree(buffer);
    return st;
  }
  const uint32_t target = CoreGetAlternateRegion(region, &regions);
  // What the region held: for the record of a commit under way and, for a
  // region rewritten in place (the one copy), to be written back when the
  // new contents do not arrive whole.
  uint8_t *held = static_cast<uint8_t *>(CoreZMalloc(size ? size : 1));
  if (!held) {
    CoreFree(buffer);
    return kNoMemory;
  }
  memcpy(held, buffer, size);
  memcpy(buffer + offset, &block, kBlockSize);
  if (!hbacore::RecordNVMeBootRegion(device, region, held, buffer, size)) {
    PADMLogMessage(CORE_MSG_DEBUG, "SetNVMeBootDeviceEntries: the commit cannot be recorded; nothing written");
    CoreFree(held);
    CoreFree(buffer);
    return SD_STATUS_GENERAL_FAILURE;
  }
  uint16_t reset = 0;
  st = AppUpdateOptionRomEx3(device, buffer, target, size, &reset);
  // The region written is read back before anything depends on it: a copy
  // that does not read back whole is never made current. (A write answered
  // with the reset disabled is taken as done: it may show only after the
  // reset.)
  if (st == kResetDisabled) {
    st = 0;
  } else if (st == 0) {
    const int32_t check = CoreCheckOptionRomData(device, target, size, buffer, size);
    if (check != 0) st = static_cast<uint32_t>(check);
  }
  CoreFree(buffer);
  if (st && target == region) {
    uint16_t again = 0;
    uint32_t back = AppUpdateOptionRomEx3(device, held, target, size, &again);
    if (back == 0) back = static_cast<uint32_t>(CoreCheckOptionRomData(device, target, size, held, size));
    PADMLogMessage(CORE_MSG_DEBUG, "SetNVMeBootDeviceEntries: region 0x%x %s (0x%x)", target,
                   back == 0 ? "holds its previous contents again" : "could not be given its previous contents",
                   back);
  }
  CoreFree(held);
  if (st) {
    PADMLogMessage(CORE_MSG_DEBUG, "SetNVMeBootDeviceEntries: Failed to save configuration");
    return st;
  }
  // The copy written becomes the current one; a block rewritten in place
  // (the active copy unknown) is current already.
  if (!dualCopy || target == region) return 0;
  const bool secondary = target == kSecondaryRegion;
  Progress(secondary ? "Updating Adapter Secondary Aux Image Status... " : "Updating Adapter Primary Aux Image Status... ");
  const int32_t aux = CoreUpdateAuxImageStatus(device, &regions, 0, kAuxNvmeComponent);
  Progress(secondary ? "Verifying Secondary Aux Image Status data... " : "Verifying Primary Aux Image Status data... ");
  if (!bXmlOutPut) OSSSleep(1);
  Progress(aux == 0 ? "Success" : "Failed");
  return aux == 0 ? 0 : kAuxFailed;
}

}  // extern "C"

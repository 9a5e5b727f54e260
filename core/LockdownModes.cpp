#include "core/LockdownModes.h"

#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"

namespace {

constexpr size_t kNodeOptionRomFlags = 252;
constexpr uint32_t kRomFlagMpiFirmware = 1u << 5;
constexpr size_t kNodeRunningMpiVersion = 262;
constexpr size_t kNodeFlashMpiVersion = 268;
constexpr int kGlobal = 0;
constexpr int kDriver = 3;

// Offsets of the flag words in the lockdown state record.
constexpr size_t kConfigFlags = 4;
constexpr size_t kFwUpdateFlags = 8;
constexpr size_t kMpiFlags = 12;
constexpr size_t kSupportBits = 16;

const char *const kUpdateBitNames[] = {"Global", "BIOS", "UEFI", "Driver", "ROM", "MPI", "Fw"};
const char *const kMpiBitNames[] = {"Global", "Smbus", "PcieVdm"};

// Configuration and firmware update lockdown: Global, else Driver.
uint8_t UpdateFlag(uint32_t flags) {
  return hbacore::LockdownBit(flags, kGlobal) || hbacore::LockdownBit(flags, kDriver) ? 1 : 0;
}

struct KindReader {
  const char *name;
  size_t flagsOffset;
  const char *const *bitNames;
  int bitCount;
  bool mpi;
};

const KindReader kConfigReader = {"GetAdapterConfigLockdownMode", kConfigFlags, kUpdateBitNames, 7, false};
const KindReader kFwReader = {"GetAdapterFwLockdownMode", kFwUpdateFlags, kUpdateBitNames, 7, false};
const KindReader kMpiReader = {"GetAdapterMpiDisableMode", kMpiFlags, kMpiBitNames, 3, true};

int ReadKind(const KindReader &r, SDMDevice *device, uint8_t *flag) {
  CoreLogMessage(CORE_MSG_DEBUG, "%s: Enter...", r.name);
  if (!device) {
    CoreLogMessage(CORE_MSG_DEBUG, "%s: Invalid adapter handle!", r.name);
    return kLockdownNoPort;
  }
  if (flag) *flag = 0;
  if (!CoreDeviceFamilyHas(device, kTraitLockdown)) {
    CoreLogMessage(CORE_MSG_DEBUG, "%s: Lockdown not supported with this HBA", r.name);
    return kLockdownNoFamily;
  }
  auto *record = static_cast<uint8_t *>(CoreZMalloc(kLockDownStateSize));
  if (!record) return kLockdownNoMemory;
  int result = CoreGetAdapterLockDownStateRecord(device, record);
  if (result != 0) {
    CoreLogMessage(CORE_MSG_DEBUG, "%s: Unable to retrieve firmware lockdown state of HBA instance %u (%d)", r.name,
                   device->Instance, result);
  } else {
    const uint32_t flags = sdm::Get32(record, r.flagsOffset);
    CoreLogMessage(CORE_MSG_DEBUG, "%s: Flags=0x%08x Valid=0x%02x Value=0x%02x", r.name, flags, flags >> 24,
                   flags & 0xFF);
    for (int bit = 0; bit < r.bitCount; ++bit)
      CoreLogMessage(CORE_MSG_DEBUG, "%s: %s %s", r.name, r.bitNames[bit],
                     hbacore::LockdownBit(flags, bit) ? "Enable" : "Disable");
    if (flag) *flag = r.mpi ? (hbacore::LockdownBit(flags, kGlobal) ? 1 : 0) : UpdateFlag(flags);
  }
  CoreFree(record);
  CoreLogMessage(CORE_MSG_DEBUG, "%s: return %d", r.name, result);
  return result;
}

}  // namespace

namespace hbacore {

bool LockdownBit(uint32_t flags, int bit) {
  const uint32_t value = 1u << bit;
  return (flags & value) && (flags & (value << 24));
}

}  // namespace hbacore

extern "C" {

int GetAdapterLockdownMode(SDMDevice *device, int kind, uint8_t *flag) {
  CoreLogMessage(CORE_MSG_DEBUG, "GetAdapterLockdownMode: Enter...");
  if (!device) return kLockdownNoPort;
  if (!CoreDeviceFamilyHas(device, kTraitLockdown)) {
    CoreLogMessage(CORE_MSG_DEBUG, "GetAdapterLockdownMode: Lockdown not supported with this HBA");
    return kLockdownNoFamily;
  }
  if (!(sdm::Get16(device->DeviceNodeProperty, kNodeOptionRomFlags) & kRomFlagMpiFirmware)) {
    CoreLogMessage(CORE_MSG_DEBUG, "GetAdapterLockdownMode: Adapter doesn't have MPI Fw");
    return kLockdownNoMpiFw;
  }
  const uint8_t *flash = device->DeviceNodeProperty + kNodeFlashMpiVersion;
  const uint8_t *running = device->DeviceNodeProperty + kNodeRunningMpiVersion;
  CoreLogMessage(CORE_MSG_DEBUG, "GetAdapterLockdownMode: Flash MPI Fw version %d.%d.%d", flash[0], flash[1], flash[2]);
  CoreLogMessage(CORE_MSG_DEBUG, "GetAdapterLockdownMode: Running MPI Fw version %d.%d.%d", running[0], running[1],
                 running[2]);
  if (running[0] == 0xFF && running[1] == 0xFF && running[2] == 0xFF) {
    CoreLogMessage(CORE_MSG_DEBUG, "GetAdapterLockdownMode: MPI Fw is not running");
    return kLockdownMpiNotRunning;
  }
  auto *record = static_cast<uint8_t *>(CoreZMalloc(kLockDownStateSize));
  if (!record) return kLockdownNoMemory;
  if (flag) *flag = 0;
  int result = CoreGetAdapterLockDownStateRecord(device, record);
  if (result == -55) {
    CoreLogMessage(CORE_MSG_DEBUG, "GetAdapterLockdownMode: Risc/Mpi fw not support lockdown feature!");
    result = kLockdownNoFwSupport;
  } else if (result == -56) {
    CoreLogMessage(CORE_MSG_DEBUG, "GetAdapterLockdownMode: Driver not support lockdown feature!");
    result = kLockdownNoDriverSupport;
  } else if (result == 0 && flag) {
    const uint32_t support = sdm::Get32(record, kSupportBits);
    switch (kind) {
      case kLockdownConfig:
        if (support & 1)
          *flag = UpdateFlag(sdm::Get32(record, kConfigFlags));
        else
          CoreLogMessage(CORE_MSG_DEBUG, "GetAdapterLockdownMode: Config update lockdown disabled");
        break;
      case kLockdownFwUpdate:
        if (support & 2)
          *flag = UpdateFlag(sdm::Get32(record, kFwUpdateFlags));
        else
          CoreLogMessage(CORE_MSG_DEBUG, "GetAdapterLockdownMode: Fw update lockdown disabled");
        break;
      case kLockdownMpi:
        if (support & 4)
          *flag = hbacore::LockdownBit(sdm::Get32(record, kMpiFlags), kGlobal) ? 1 : 0;
        else
          CoreLogMessage(CORE_MSG_DEBUG, "GetAdapterLockdownMode: Mpi lockdown disabled");
        break;
      default:
        break;
    }
  }
  CoreFree(record);
  CoreLogMessage(CORE_MSG_DEBUG, "GetAdapterLockdownMode: return %d", result);
  return result;
}

int GetAdapterConfigLockdownMode(SDMDevice *device, uint8_t *flag) { return ReadKind(kConfigReader, device, flag); }
int GetAdapterFwLockdownMode(SDMDevice *device, uint8_t *flag) { return ReadKind(kFwReader, device, flag); }
int GetAdapterMpiDisableMode(SDMDevice *device, uint8_t *flag) { return ReadKind(kMpiReader, device, flag); }

}  // extern "C"

// Remote and secure port information of the 64Gb chip family.
#include <string.h>

#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/Discovery.h"
#include "core/DriverCaps.h"
#include "core/ZdCalls.h"

namespace {

// Fetches the remote-port and secure-port tables of one adapter port as raw bytes and copies the
// entries that fit into the target records of that device. The two Retrieve functions drive it:
// they check the chip, have the matching CoreGet function allocate and fill a buffer, walk the
// target list against the entries, and free the buffer. A target takes an entry when both port
// name and port id agree; one without a match keeps the bytes it had. The target list must
// therefore be built before either is called.
constexpr int kLogDebug = 100;
constexpr uint32_t kBufferTooSmall = 0x20000072;
// The 32-byte header and 512 entries of 64 bytes: 32 + 512 * 64 = 32800. Change the capacity and
// this size together.
constexpr uint32_t kRemoteBufferSize = 32800;
constexpr uint16_t kRemoteCapacity = 512;
constexpr uint32_t kRemoteEntriesOffset = 32;
constexpr uint32_t kRemoteEntrySize = 64;
constexpr uint32_t kSecureHeader = 40;
// An entry is copied whole into SDMTarget::SecurePortInfo, so this has to stay equal to that
// array's 72 bytes.
constexpr uint32_t kSecureEntrySize = 72;
// The secure-port query grows its buffer to what the library asks for; the
// count is one byte, so one growth to 255 entries is all that can be needed.
constexpr int kSecureMaxRounds = 4;

// Addresses the adapter port itself by its three-byte port id; the rest of the address stays zero.
ZdScsiAddress OwnAddress(const SDMDevice *d) {
  ZdScsiAddress a;
  memset(&a, 0, sizeof(a));
  a.AddressType = 3;
  memcpy(a.Address, sdm::PortId(d), 3);
  return a;
}

// False when the chip property can be read and the chip is not of the family.
bool ChipAllowed(SDMDevice *d, const char *fmt) {
  uint8_t chip[kSdmChipPropertySize];
  memset(chip, 0, sizeof(chip));
  // A chip property that cannot be read does not stop the caller: the port query that follows
  // gives the error, if there is one.
  if (ZdCall(SDGetHbaDeviceChipProperty, d->DeviceHandle, 0u, reinterpret_cast<HbaDeviceChipProperty *>(chip)) != 0) return true;
  uint16_t id = sdm::Get16(chip, 2);
  if (CoreFamilyHas(CoreGetVCXTypeOfDeviceId(id), kTraitSecurePorts)) return true;
  // The caller's format has to take exactly one integer, the chip id.
  CoreLogMessage(kLogDebug, fmt, id);
  return false;
}

const char *AuthStateName(uint32_t v) {
  static const char *kNames[] = {"N/A", "Needed", "Pending", "Failed", "Complete", "Terminate"};
  // The value is unsigned, so this one comparison keeps the index within the six names.
  return v <= 5 ? kNames[v] : "Unknown";
}

}  // namespace

extern "C" {

void CorePrintRemotePortInfo(const uint8_t *buf) {
  if (!buf) return;
  uint32_t count = sdm::Get16(buf, 0);
  // The count comes from the reply: 600 would become 512, whose last entry ends exactly at byte
  // 32800.
  if (count > kRemoteCapacity) count = kRemoteCapacity;
  CoreLogMessage(kLogDebug, "CorePrintRemotePortInfo: PortCount: %d", count);
  CoreLogMessage(kLogDebug, "CorePrintRemotePortInfo: PortTotal: %d", sdm::Get16(buf, 2));
  CoreLogMessage(kLogDebug, "CorePrintRemotePortInfo: Version: %d", buf[4]);
  for (uint32_t i = 0; i < count; i++) {
    const uint8_t *e = buf + kRemoteEntriesOffset + i * kRemoteEntrySize;
    uint8_t f = e[4];
    // Both role bits are tested together before either alone. A flag byte of 0x26 prints as
    // Target, NVMe, security Disabled, Online.
    const char *role = (f & 3) == 3 ? "Initiator-Target" : (f & 1) ? "Initiator" : (f & 2) ? "Target" : "Unknown";
    CoreLogMessage(kLogDebug, "CorePrintRemotePortInfo: PortId: %02x%02x%02x", e[0], e[1], e[2]);
    CoreLogMessage(kLogDebug, "CorePrintRemotePortInfo: Role: %s", role);
    CoreLogMessage(kLogDebug, "CorePrintRemotePortInfo: Protocol: %s", (f & 4) ? "NVMe" : (f & 8) ? "FCP" : "Unknown");
    CoreLogMessage(kLogDebug, "CorePrintRemotePortInfo: Security: %s", (f & 0x10) ? "Enabled" : "Disabled");
    CoreLogMessage(kLogDebug, "CorePrintRemotePortInfo: State: %s", (f & 0x20) ? "Online" : "Offline");
    CoreLogMessage(kLogDebug, "CorePrintRemotePortInfo: Auth State: %s", AuthStateName(sdm::Get32(e, 32)));
  }
}

void CorePrintSecurePortInfo(const uint8_t *buf) {
  if (!buf) return;
  uint32_t count = buf[0];
  CoreLogMessage(kLogDebug, "CorePrintSecurePortInfo: Count: %d", count);
}

int CoreGetRemotePortInfo(SDMDevice *d, uint8_t **buffer) {
  if (!d || !buffer) return -1;
  if (CoreIsAdapterPortInMaintenanceMode(d)) return -24;
  auto *buf = static_cast<uint8_t *>(CoreZMalloc(kRemoteBufferSize));
  if (!buf) {
    CoreLogMessage(kLogDebug, "CoreGetRemotePortInfo: Cannot allocate memory for buffer!");
    return -17;
  }
  *buffer = buf;
  // The same field carries the capacity in and, after the call, the number of entries that the
  // readers take from it.
  sdm::Set16(buf, 0, kRemoteCapacity);
  ZdScsiAddress a = OwnAddress(d);
  uint32_t rc = ZdCall(SDGetRemotePortInfo, d->DeviceHandle, &a, buf, kRemoteBufferSize);
  // The buffer is already in *buffer here, so the caller has to free it on this failure too.
  if (rc != 0) return -1;
  CorePrintRemotePortInfo(buf);
  return 0;
}

int CoreGetSecurePortInfo(SDMDevice *d, uint8_t **buffer) {
  if (!d || !buffer) return -1;
  // The first round offers the header alone. If the library then asks for 3 entries, the next
  // buffer is 3 * 72 + 40 = 256 bytes.
  uint32_t size = kSecureHeader;
  uint8_t capacity = 0;
  for (int round = 0; round < kSecureMaxRounds; round++) {
    auto *buf = static_cast<uint8_t *>(CoreZMalloc(size));
    if (!buf) {
      CoreLogMessage(kLogDebug, "CoreGetSecurePortInfo: Failed to allocate memory for pPortInfo.");
      return -1;
    }
    *buffer = buf;
    buf[0] = capacity;
    ZdScsiAddress a = OwnAddress(d);
    uint32_t rc = ZdCall(SDGetSecurePortInfo, d->DeviceHandle, &a, buf, size);
    if (rc == kBufferTooSmall) {
      capacity = buf[0];
      // At most 255 * 72 + 40 = 18400, so the sum cannot overflow.
      uint32_t needed = capacity * kSecureEntrySize + kSecureHeader;
      CoreFree(buf);
      *buffer = nullptr;
      if (needed <= size) return -1;  // the library asks for no more room
      size = needed;
      continue;
    }
    if (rc != 0) {
      CoreLogMessage(kLogDebug, "CoreGetSecurePortInfo: SDGetSecurePortInfo failed (0x%x) (%s)", rc, ZdErrorText(rc));
      return -1;
    }
    // The library may not claim more entries than the buffer holds.
    uint32_t fits = (size - kSecureHeader) / kSecureEntrySize;
    // A 256-byte buffer holds (256 - 40) / 72 = 3 entries, so a larger count is cut to 3 before a
    // caller loops over it.
    if (buf[0] > fits) buf[0] = static_cast<uint8_t>(fits);
    CorePrintSecurePortInfo(buf);
    return 0;
  }
  // Reached when every round asked for a larger buffer; the last one is freed and *buffer is null.
  return -1;
}

int RetrieveRemotePortInfoForTargets(SDMDevice *d) {
  if (!d) return -1;
  if (CoreIsAdapterPortInMaintenanceMode(d)) {
    CoreLogMessage(kLogDebug, "RetrieveRemotePortInfoForTargets: returned %d (Adapter port in maintenance mode)", -24);
    return -24;
  }
  if (!ChipAllowed(d, "RetrieveRemotePortInfoForTargets: Unsupported chip ID 0x%x")) return -1;
  uint8_t *buf = nullptr;
  int rc = CoreGetRemotePortInfo(d, &buf);
  if (rc != 0) {
    // A query that failed after allocating has left its buffer here.
    CoreFree(buf);
    return rc;
  }
  uint32_t count = sdm::Get16(buf, 0);
  if (count > kRemoteCapacity) count = kRemoteCapacity;
  for (SDMTarget *t = d->TargetList.head; t; t = t->next)
    for (uint32_t i = 0; i < count; i++) {
      const uint8_t *e = buf + kRemoteEntriesOffset + i * kRemoteEntrySize;
      // The entry has its port id at 0 and its port name at 8. If several entries match a target,
      // the last one stays.
      if (memcmp(sdm::PortWwn(t), e + 8, 8) == 0 && memcmp(sdm::TgtPortId(t), e, 3) == 0)
        memcpy(t->RemotePortInfo, e, kRemoteEntrySize);
    }
  CoreFree(buf);
  return 0;
}

int RetrieveSecureInfoForTargets(SDMDevice *d) {
  if (!d) return -1;
  if (!ChipAllowed(d, "RetrieveSecureInfoForTargets: Unsupported chip ID 0x%x")) return -1;
  uint8_t *buf = nullptr;
  int rc = CoreGetSecurePortInfo(d, &buf);
  if (rc != 0) {
    CoreFree(buf);
    return rc;
  }
  // CoreGetSecurePortInfo has already cut this count to what the buffer holds.
  uint32_t count = buf[0];
  for (SDMTarget *t = d->TargetList.head; t; t = t->next)
    for (uint32_t i = 0; i < count; i++) {
      const uint8_t *e = buf + kSecureHeader + i * kSecureEntrySize;
      // Here the name starts at 4, not at 8 as in a remote-port entry.
      if (memcmp(sdm::PortWwn(t), e + 4, 8) == 0 && memcmp(sdm::TgtPortId(t), e, 3) == 0)
        memcpy(t->SecurePortInfo, e, kSecureEntrySize);
    }
  CoreFree(buf);
  return 0;
}

}  // extern "C"

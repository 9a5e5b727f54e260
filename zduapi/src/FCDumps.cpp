// Back ends of the VPD read, the firmware dumps and the firmware trace
// buffer: pass-throughs to the adapter library, and the buffer-growing
// protocol of the dump and trace reads (a dump may also come as a file).
#include <cstdlib>
#include <cstring>

#include "core/ChipFamily.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/LocalDeviceList.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/zduapi.h"

namespace {

constexpr uint32_t kInitialDumpSize = 260;

// The port whose adapter-library handle this is, from the local device list.
SDMDevice *DeviceByHandle(uint32_t handle) {
  for (SDMDevice *d = g_myDeviceList.head; d; d = d->next)
    if (d->DeviceHandle == handle) return d;
  return nullptr;
}

ZDUAPI_STATUS DumpFailure(uint32_t status) {
  switch (status) {
    case SD_STATUS_BUFFER_TOO_SMALL: return ZDUAPI_ERROR_BUFFER_TOO_SMALL;
    case SD_STATUS_GENERAL_FAILURE: return ZDUAPI_ERROR_NO_MEMORY;
    case SD_STATUS_NOT_SUPPORTED: return 38;
    // The adapter library's own answer: callers tell "no dump" by it.
    case SD_STATUS_NO_FW_DUMP: return SD_STATUS_NO_FW_DUMP;
    case 0x200000AEu: return 123;
    case 0x200000A8u: return 124;
    case SD_STATUS_FW_DUMP_IN_FILE: return ZDUAPI_SUCCESS;
    default: return ZDUAPI_ERROR_GENERAL;
  }
}

// Reads the dump the adapter library left in the file its answer names.
ZDUAPI_STATUS DumpFromFile(const uint8_t *answer, uint32_t answerSize, void **out, uint32_t *size) {
  char path[kInitialDumpSize];
  size_t n = strnlen(reinterpret_cast<const char *>(answer), answerSize);
  if (n > sizeof path - 1) n = sizeof path - 1;
  memcpy(path, answer, n);
  path[n] = '\0';
  uint8_t *data = nullptr;
  int32_t length = 0;
  if (CoreReadFileToBuffer(&data, path, &length) != 0 || length < 0) {
    free(data);
    return ZDUAPI_ERROR_GENERAL;
  }
  *out = data;
  *size = static_cast<uint32_t>(length);
  return ZDUAPI_SUCCESS;
}

}  // namespace

extern "C" {

ZDUAPI_STATUS FC_GetVpd(uint32_t handle, uint16_t selector, uint8_t *buffer, uint32_t *size) {
  ZduProfilerFrame frame("FC_GetVpd");
  ZDU_LOG_DEBUG("FC_GetVpd() : SDGetVpd() Device = %u", handle);
  uint32_t status = SDGetVpd(handle, selector, buffer, size);
  if (status != 0) ZDU_LOG_ERROR("FC_GetVpd(): SDGetVpd() call returned failure = %u", status);
  return status;
}

uint32_t GetHBAVPDData2(SDMDevice *device) {
  if (!device || !CoreFamilyHas(GetVCXType(device), kTraitVpd)) return 1;
  constexpr uint32_t kSize = 512;
  auto *buffer = static_cast<uint8_t *>(CoreZMalloc(kSize));
  if (!buffer) return 1;
  uint32_t size = kSize;
  uint32_t status = FC_GetVpd(device->DeviceHandle, 0, buffer, &size);
  if (status == 0) PrintVPD(buffer, size < kSize ? size : kSize);
  CoreFree(buffer);
  return status;
}

ZDUAPI_STATUS FC_SDGetFwDump(uint32_t handle, uint16_t type, uint8_t *buffer, uint32_t *size) {
  ZduProfilerFrame frame("FC_SDGetFwDump");
  ZDU_LOG_DEBUG("FC_SDGetFwDump() : SDGetFwDump() Device = %u", handle);
  uint32_t status = SDGetFwDump(handle, type, buffer, size);
  if (status != 0) ZDU_LOG_ERROR("FC_SDGetFwDump(): SDGetFwDump() call returned failure = %u", status);
  return status;
}

ZDUAPI_STATUS FC_SDGetFwDump2(uint32_t handle, uint16_t type, void **out, uint32_t *size) {
  ZduProfilerFrame frame("FC_SDGetFwDump2");
  if (!out || !size) return ZDUAPI_ERROR_INVALID_PARAMETER;
  SDMDevice *device = DeviceByHandle(handle);
  if (!device) {
    ZDU_LOG_ERROR("FC_SDGetFwDump2: DeviceNumber '%u' is not found!", handle);
    return 12;
  }
  if (!CoreDeviceFamilyHas(device, kTraitFirmwareDump)) {
    ZDU_LOG_ERROR("FC_SDGetFwDump2: Option is unsupported with selected HBA (Instance %d - %s)!",
                  static_cast<int>(device->Instance), sdm::Model(device));
    return ZDUAPI_ERROR_NOT_SUPPORTED;
  }
  uint32_t length = kInitialDumpSize;
  auto *buffer = static_cast<uint8_t *>(CoreZMalloc(length));
  if (!buffer) return ZDUAPI_ERROR_NO_MEMORY;
  uint32_t status = SDGetFwDump(handle, type, buffer, &length);
  if (status == SD_STATUS_OK || status == SD_STATUS_BUFFER_TOO_SMALL) {
    // Asked again with a buffer of the size reported.
    CoreFree(buffer);
    buffer = nullptr;
    if (length == 0) {
      // Nothing to hand over: success without a dump.
      *out = nullptr;
      *size = 0;
      return ZDUAPI_SUCCESS;
    }
    buffer = static_cast<uint8_t *>(CoreZMalloc(length));
    if (!buffer) return ZDUAPI_ERROR_NO_MEMORY;
    const uint32_t capacity = length;
    status = SDGetFwDump(handle, type, buffer, &length);
    if (status == SD_STATUS_OK) {
      *out = buffer;
      *size = length < capacity ? length : capacity;
      return ZDUAPI_SUCCESS;
    }
    if (status == SD_STATUS_FW_DUMP_IN_FILE) length = capacity;
  }
  ZDUAPI_STATUS result;
  if (status == SD_STATUS_FW_DUMP_IN_FILE) {
    result = DumpFromFile(buffer, length < kInitialDumpSize ? length : kInitialDumpSize, out, size);
  } else {
    ZDU_LOG_ERROR("FC_SDGetFwDump2(): SDGetFwDump() call returned failure = %u", status);
    result = DumpFailure(status);
  }
  CoreFree(buffer);
  return result;
}

ZDUAPI_STATUS FC_SDGetTraceBuffer(uint32_t handle, void **out, uint32_t *size) {
  ZduProfilerFrame frame("FC_SDGetTraceBuffer");
  if (!out || !size) return ZDUAPI_ERROR_INVALID_PARAMETER;
  ZDU_LOG_DEBUG("FC_SDGetTraceBuffer(): requested size = %u", *size);
  auto *buffer = static_cast<uint8_t *>(CoreZMalloc(*size));
  if (!buffer) {
    ZDU_LOG_ERROR("FC_SDGetTraceBuffer(): Could not allocate enough memory for org size");
    return ZDUAPI_ERROR_NO_MEMORY;
  }
  *out = buffer;
  uint32_t status = SDGetTraceBuffer(handle, buffer, size);
  if (status != SD_STATUS_BUFFER_TOO_SMALL) return status;
  CoreFree(buffer);
  *out = nullptr;
  ZDU_LOG_DEBUG("FC_SDGetTraceBuffer(): new size = %u", *size);
  buffer = static_cast<uint8_t *>(CoreZMalloc(*size));
  if (!buffer) {
    ZDU_LOG_ERROR("FC_SDGetTraceBuffer(): Could not allocate enough memory for new size");
    return SD_STATUS_BUFFER_TOO_SMALL;
  }
  *out = buffer;
  return SDGetTraceBuffer(handle, buffer, size) == 0 ? ZDUAPI_SUCCESS : ZDUAPI_ERROR_GENERAL;
}

ZDUAPI_STATUS FC_SDGetMPIFwDump(uint32_t handle) {
  ZduProfilerFrame frame("FC_SDGetMPIFwDump");
  if (!g_myDeviceList.head) return ZDUAPI_SUCCESS;
  SDMDevice *device = DeviceByHandle(handle);
  if (!device) return 12;
  if (!CoreDeviceFamilyHas(device, kTraitFirmwareDump)) return ZDUAPI_ERROR_NOT_SUPPORTED;
  for (const char *which : {"WWNN", "WWPN"}) {
    const uint8_t *w = which[2] == 'N' ? device->DeviceNodeProperty : device->DevicePortProperty;
    ZDU_LOG_DEBUG("FC_SDGetMPIFwDump() %s = %02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X", which, w[0], w[1], w[2], w[3],
                  w[4], w[5], w[6], w[7]);
  }
  return ZDUAPI_SUCCESS;
}

}  // extern "C"

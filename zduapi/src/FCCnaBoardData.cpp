// Back ends of the converged-port data (FCoE general information, DCBX data)
// and of the board data in the I2C EEPROM (UUID, multi-boot version).
#include "zduapi/src/FCCnaBoardData.h"

#include <cstdio>
#include <cstring>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/HexDigits.h"
#include "core/PortIdentity.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

// The list is an 8-byte header followed by 24-byte entries, so entry 2 starts at 8 + 2 * 24 = 56.
// An entry has four 16-bit fields and then 16 version bytes.
constexpr size_t kRegionListHeader = 8;
constexpr size_t kRegionEntrySize = 24;
constexpr size_t kEntryVersionBytes = kRegionEntrySize - 8;
constexpr uint16_t kRegionNicMpi = 0x40;
constexpr uint16_t kRegionEdcPhy = 0x45;
constexpr size_t kVersionParts = 3;

constexpr uint32_t kDcbxSize = 256;
// The text needs only 33 bytes, 32 digits and the closing zero, but the caller is given 128 and
// told that size.
constexpr uint32_t kUuidTextSize = 128;
constexpr uint32_t kUuidBytes = 16;
constexpr uint32_t kUuidOffset = 159;
constexpr uint32_t kMbiVersionSize = 36;
constexpr uint32_t kMbiVersionOffset = 1030;

// Copying avoids a misaligned read, as the fields may lie at odd addresses. The bytes are taken in
// the host's order.
uint16_t get16(const uint8_t *p) {
  uint16_t v;
  memcpy(&v, p, sizeof v);
  return v;
}

bool servedFamily(const SDMDevice *d) { return CoreDeviceFamilyHas(d, kTraitFcoe) != 0; }

// The checks of the board-data back ends: 29 virtual port, 36 neither the
// blade board nor the 16 Gb board variant, 150 maintenance mode.
ZDUAPI_STATUS boardPort(SDMDevice *device, const char *name) {
  if (isVirtualPortHBA(device)) return ZDUAPI_ERROR_VIRTUAL_PORT;
  if (!isRuvokHBA(device) && !CoreGetVCX16GbMireloType(device)) return ZDUAPI_FUNCTION_NOT_APPLICABLE;
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    ZDU_LOG_DEBUG("%s() disabled as driver in maintenance mode", name);
    return ZDUAPI_ERROR_MAINTENANCE_MODE;
  }
  return ZDUAPI_SUCCESS;
}

// The start of a board-data read: the checks, then a zero-filled text of
// `allocate` bytes handed to the caller with `reported` as its size.
ZDUAPI_STATUS boardText(ZDUAPISDMDevice *port, char **text, uint32_t *size, const char *name, uint32_t allocate,
                        uint32_t reported, SDMDevice **device) {
  // Both outputs are cleared before the port is checked, so a refusal leaves the caller nothing to
  // release. After a success the text is the caller's, even if the read that follows fails.
  if (!port || !text || !size) return ZDUAPI_ERROR_INVALID_PARAMETER;
  *text = nullptr;
  *size = 0;
  *device = GetSDMDevice(port);
  ZDUAPI_STATUS refusal = boardPort(*device, name);
  if (refusal != ZDUAPI_SUCCESS) return refusal;
  *text = static_cast<char *>(CoreZMalloc(allocate));
  if (!*text) return ZDUAPI_ERROR_NO_MEMORY;
  *size = reported;
  return ZDUAPI_SUCCESS;
}

// boardPort has already let through only the two kinds of board, so a device that is not the blade
// board is the other variant.
uint32_t boardOption(const SDMDevice *device) {
  return isRuvokHBA(device) ? SD_I2C_BLADE_OPTION : SD_I2C_BOARD_OPTION;
}

}  // namespace

namespace hbacore {

// Ten bytes are the least that will do, because the second word occupies bytes 8 and 9. Shorter
// data leaves the result untouched.
void DecodeCnaGeneralData(const uint8_t *data, size_t length, FCoEGeneralInfo *info) {
  if (!data || length < 10) return;
  info->PortWord1 = get16(data);
  info->PortWord2 = get16(data + 8);
  memcpy(info->PortBytes, data + 2, sizeof info->PortBytes);
}

void DecodeCnaRegionVersions(const uint8_t *data, size_t length, FCoEGeneralInfo *info) {
  if (!data) return;
  for (uint32_t i = 0; i < kCnaRegionListEntries; ++i) {
    size_t at = kRegionListHeader + i * kRegionEntrySize;
    // The whole entry must fit. In a full list of 248 bytes the tenth entry runs from 224 to 248
    // and is still read.
    if (at + kRegionEntrySize > length) break;
    const uint8_t *e = data + at;
    uint16_t region = get16(e), sub = get16(e + 2), running = get16(e + 4), count = get16(e + 6);
    uint16_t *parts = nullptr;
    if (running && region == kRegionNicMpi) parts = info->NicMpiFwVersion;
    if (running && region == kRegionEdcPhy) parts = info->EdcPhyFwVersion;
    // An entry that is not running or belongs to another region is logged and skipped. If two
    // running entries name the same region, the later one overwrites the parts it supplies.
    if (!parts) {
      ZDU_LOG_DEBUG("FC_GetFCoEGeneralInfo: region 0x%x subregion %u running %u, %u version bytes", region, sub,
                    running, count);
      continue;
    }
    // The count comes from the adapter and is cut twice, to the bytes an entry has and to the
    // parts the result holds: 20 becomes 16, then 3. A count of 2 leaves the third part as it was.
    size_t n = count < kEntryVersionBytes ? count : kEntryVersionBytes;
    if (n > kVersionParts) n = kVersionParts;
    for (size_t k = 0; k < n; ++k) parts[k] = e[8 + k];
  }
}

}  // namespace hbacore

extern "C" {

ZDUAPI_STATUS FC_GetFCoEGeneralInfo(ZDUAPISDMDevice *port, FCoEGeneralInfo *out) {
  ZduProfilerFrame frame("FC_GetFCoEGeneralInfo");
  if (!out) return ZDUAPI_ERROR_INVALID_PARAMETER;
  // The result is cleared at once, so a port that is not served leaves zeros behind instead of old
  // data.
  memset(out, 0, sizeof *out);
  SDMDevice *device = GetSDMDevice(port);
  if (!device || !servedFamily(device)) return ZDUAPI_FUNCTION_NOT_APPLICABLE;

  FCoEGeneralInfo info;
  memset(&info, 0, sizeof info);
  uint8_t general[hbacore::kCnaGeneralDataSize] = {0};
  uint32_t size = sizeof general;
  uint32_t status = SDGetCnaPortData(device->DeviceHandle, 0, SD_CNA_GENERAL, general, &size);
  // A failed general query does not stop the region query. Its fields stay zero, and the status
  // returned at the end is that of the last query made.
  if (status == 0) hbacore::DecodeCnaGeneralData(general, sizeof general, &info);

  auto *list = static_cast<uint8_t *>(CoreZMalloc(hbacore::kCnaRegionListSize));
  if (list) {
    // The first four bytes of the list tell the adapter library how many entries there is room
    // for, so they must be filled before the call.
    uint32_t capacity = hbacore::kCnaRegionListEntries;
    memcpy(list, &capacity, sizeof capacity);
    size = static_cast<uint32_t>(hbacore::kCnaRegionListSize);
    status = SDGetCnaPortData(device->DeviceHandle, 0, SD_CNA_REGIONS, list, &size);
    // A list reported as too small is still decoded. The buffer was zero-filled, so entries that
    // were not written show running as 0 and are skipped. The too-small status is nevertheless
    // returned.
    if (status == 0 || status == SD_STATUS_BUFFER_TOO_SMALL)
      hbacore::DecodeCnaRegionVersions(list, hbacore::kCnaRegionListSize, &info);
    CoreFree(list);
  }
  *out = info;
  return status;
}

ZDUAPI_STATUS FC_GetDCBXParams(ZDUAPISDMDevice *port, void **buffer, uint32_t *size) {
  ZduProfilerFrame frame("FC_GetDCBXParams");
  if (!port || !buffer || !size) return ZDUAPI_ERROR_INVALID_PARAMETER;
  *buffer = nullptr;
  *size = 0;
  SDMDevice *device = GetSDMDevice(port);
  if (isVirtualPortHBA(device)) return ZDUAPI_ERROR_VIRTUAL_PORT;
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    ZDU_LOG_DEBUG("FC_GetDCBXParams() disabled as driver in maintenance mode");
    return ZDUAPI_ERROR_MAINTENANCE_MODE;
  }
  // The buffer is handed over before the read, so the caller has 256 bytes to release even when a
  // failure status comes back.
  auto *data = static_cast<uint8_t *>(CoreZMalloc(kDcbxSize));
  if (!data) return ZDUAPI_ERROR_NO_MEMORY;
  *buffer = data;
  *size = kDcbxSize;
  // The size the adapter library writes back is not the buffer's: the
  // caller keeps the size of what was allocated.
  uint32_t length = kDcbxSize;
  // The port index counts from 1 and the query wants it from 0, so the first port is asked for as
  // 0.
  uint16_t portIndex = static_cast<uint16_t>(GetPortIndex(device) - 1);
  uint32_t status = SDGetCnaPortData(port->DeviceHandle, portIndex, SD_CNA_DCBX, data, &length);
  if (status == 0)
    ZDU_LOG_DEBUG("FC_GetDCBXParams: Successfully get DCBX Parameters, BufferSize=%d!", static_cast<int>(*size));
  else
    ZDU_LOG_DEBUG("FC_GetDCBXParams: Failed to get DCBX parameters, status=%d", static_cast<int>(status));
  return status;
}

ZDUAPI_STATUS FC_GetUUIDFromI2CVPD(ZDUAPISDMDevice *port, char **text, uint32_t *size) {
  ZduProfilerFrame frame("FC_GetUUIDFromI2CVPD");
  SDMDevice *device = nullptr;
  ZDUAPI_STATUS start = boardText(port, text, size, "FC_GetUUIDFromI2CVPD", kUuidTextSize, kUuidTextSize, &device);
  if (start != ZDUAPI_SUCCESS) return start;
  char *out = *text;
  uint8_t raw[kUuidBytes] = {0};
  uint16_t aux = 0;
  uint32_t status = SDReadSFPData(port->DeviceHandle, 0, SD_I2C_BOARD_EEPROM, raw, kUuidBytes, kUuidOffset,
                                  boardOption(device), &aux);
  // On a failed read the text stays empty, since its buffer was zero-filled, but it still belongs
  // to the caller.
  if (status != 0) {
    ZDU_LOG_DEBUG("FC_GetUUIDFromI2CVPD(): SDReadSFPData: Failed to get VPD buffer, status=%d",
                  static_cast<int>(status));
    return status;
  }
  // Each step writes two digits and a zero byte, which the next pair overwrites; 0x0A becomes 0A.
  // The last zero stays at offset 32 and ends the text.
  for (uint32_t i = 0; i < kUuidBytes; ++i) snprintf(out + 2 * i, 3, "%02X", raw[i]);
  ZDU_LOG_DEBUG("FC_GetUUIDFromI2CVPD(): UUID = %s", out);
  // The digits are read back and compared with the raw bytes. The outcome only decides whether a
  // line is logged; the returned status does not depend on it.
  bool same = true;
  for (uint32_t i = 0; i < kUuidBytes && same; ++i) {
    // Upper-case digits only.
    int hi = hbacore::HexDigitValue(out[2 * i], hbacore::HexLetters::kUpper),
        lo = hbacore::HexDigitValue(out[2 * i + 1], hbacore::HexLetters::kUpper);
    same = hi >= 0 && lo >= 0 && static_cast<uint8_t>(hi << 4 | lo) == raw[i];
  }
  if (same) ZDU_LOG_DEBUG("FC_GetUUIDFromI2CVPD(): UUID Cross check successful");
  return ZDUAPI_SUCCESS;
}

ZDUAPI_STATUS FC_GetMBIVersionString(ZDUAPISDMDevice *port, char **text, uint32_t *size) {
  ZduProfilerFrame frame("FC_GetMBIVersionString");
  // The record's 36 bytes need not end in a zero byte: one follows them.
  SDMDevice *device = nullptr;
  ZDUAPI_STATUS start =
      boardText(port, text, size, "FC_GetMBIVersion", kMbiVersionSize + 1, kMbiVersionSize, &device);
  if (start != ZDUAPI_SUCCESS) return start;
  char *out = *text;
  uint16_t aux = 0;
  uint32_t status = SDReadSFPData(port->DeviceHandle, 0, SD_I2C_BOARD_EEPROM, reinterpret_cast<uint8_t *>(out),
                                  kMbiVersionSize, kMbiVersionOffset, boardOption(device), &aux);
  if (status == 0) {
    ZDU_LOG_DEBUG("FC_GetMBIVersion(): SDReadSFPData: Successfully got MBI Version =%s!", out);
  } else {
    // A failed read may have left part of the record, so its 36 bytes are cleared and the caller
    // gets an empty text. The buffer itself is still handed over.
    memset(out, 0, kMbiVersionSize);
    ZDU_LOG_DEBUG("FC_GetMBIVersion(): SDReadSFPData: Failed to get MBI Version, status=%d",
                  static_cast<int>(status));
  }
  return status;
}

}  // extern "C"

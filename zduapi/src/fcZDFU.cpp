// Callbacks through which the older flash-update library of the converged
// adapters reaches an adapter: flash region reads and writes, the flash
// layout, log lines and the running firmware version.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/AdapterFamilies.h"
#include "flash/FlashRegion.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/zduapi.h"

namespace {

// Status that fcZDFUGetFlashLayoutTable accepts from its first layout call, since that call only
// asks for the count, and that it sets itself when the second answer has grown.
constexpr uint32_t kSdBufferTooSmall = 0x20000072u;
// More regions than any flash part holds: a count beyond it is not believed.
constexpr uint32_t kMaxLayoutEntries = 1024;

// Reads the 32-bit entry count at byte 4 of a layout header, in host byte order. memcpy is used
// because a byte buffer need not be aligned for a uint32_t.
uint32_t LayoutCount(const uint8_t *header) {
  uint32_t n;
  memcpy(&n, header + 4, sizeof n);
  return n;
}

}  // namespace

extern "C" {

uint32_t fcZDFUReadFlashRegion(SDMDevice *device, uint32_t region, uint32_t size, uint8_t *buffer) {
  ZduProfilerFrame frame("fcZDFUReadFlashRegion");
  ZDU_LOG_DEBUG("fcZDFUReadFlashRegion: (  region=%d, bufsize=%d .. )", static_cast<int>(region),
                static_cast<int>(size));
  // A null device or buffer is answered with 1 before any driver call. Every driver failure also
  // becomes 1, so the real status is found only in the warning line.
  if (!device || !buffer) return 1;
  uint32_t status = SDGetOptionRomEx(device->DeviceHandle, 0, buffer, size, region);
  if (status != 0) {
    ZDU_LOG_WARNING("fcZDFUReadFlashRegion: SDGetOptionRomEx( 0x%X, %u ) failed with error %u", region, size, status);
    return 1;
  }
  return 0;
}

uint32_t fcZDFUWriteFlashRegion(SDMDevice *device, uint32_t region, uint32_t size, const uint8_t *data) {
  ZduProfilerFrame frame("fcZDFUWriteFlashRegion");
  ZDU_LOG_DEBUG("fcZDFUWriteFlashRegion: Write Flash Region call zd_k9t_write_flash_region( 0x%2.2x, %u, ..)", region,
                size);
  if (!device || !data) return 1;
  // AppUpdateOptionRomEx2 takes a non-const pointer, hence the cast. Mind the argument order:
  // region comes before size here, whereas SDGetOptionRomEx takes size before region.
  uint32_t status = AppUpdateOptionRomEx2(device, const_cast<uint8_t *>(data), region, size, 1);
  // The write asks the driver to hold the adapter's reset back: an answer
  // saying it did is a written region, effective after the reboot the
  // update's own report asks for.
  if (status == SD_STATUS_RESET_DISABLED) {
    ZDU_LOG_DEBUG("fcZDFUWriteFlashRegion: Write Flash Region 0x%2.2x written, reset held back", region);
    status = 0;
  }
  if (status != 0) {
    ZDU_LOG_WARNING("fcZDFUWriteFlashRegion: AppUpdateOptionRomEx2( x%X, %u ) failed with error %u", region, size,
                    status);
    return 1;
  }
  ZDU_LOG_DEBUG("fcZDFUWriteFlashRegion: Write Flash Region 0x%2.2x Success", region);
  return 0;
}

// Asks for the layout twice: first into a 16-byte header to learn the entry count, then into a
// buffer made for that count. On success the caller owns *layout, which comes from calloc and is
// released with free. On every failure the outputs that were given stay null and 0, because they
// are cleared before the arguments are checked.
uint32_t fcZDFUGetFlashLayoutTable(SDMDevice *device, uint8_t **layout, int *length) {
  ZduProfilerFrame frame("fcZDFUGetFlashLayoutTable");
  if (layout) *layout = nullptr;
  if (length) *length = 0;
  if (!device || !layout || !length) return 1;
  // Room for the 8-byte head and one 8-byte entry. It is zeroed so that the count reads as 0 if
  // the call fills nothing in.
  uint8_t header[16];
  memset(header, 0, sizeof header);
  uint32_t status = SDGetOptionRomLayout(device->DeviceHandle, 0, header);
  if (status != 0 && status != kSdBufferTooSmall) {
    ZDU_LOG_WARNING("fcZDFUGetFlashLayoutTable: SDGetOptionRomLayout( ) failed with error %u", status);
    return 1;
  }
  uint32_t entries = LayoutCount(header);
  if (entries > kMaxLayoutEntries) {
    ZDU_LOG_WARNING("fcZDFUGetFlashLayoutTable: SDGetOptionRomLayout( ) reports %u regions", entries);
    return 1;
  }
  // Eight bytes of head plus eight per entry: 3 regions give 8 + 24 = 32 bytes. With the limit of
  // 1024 entries the size is at most 8200, so it also fits the int behind length. For 0 entries
  // length is 8, though 16 bytes are allocated.
  size_t bytes = 8 + 8 * static_cast<size_t>(entries);
  uint8_t *buffer = static_cast<uint8_t *>(calloc(1, bytes < 16 ? 16 : bytes));
  if (!buffer) return 1;
  // The second request carries the count learned from the first one, so the buffer states how many
  // entries it has room for.
  memcpy(buffer + 4, &entries, sizeof entries);
  status = SDGetOptionRomLayout(device->DeviceHandle, 0, buffer);
  // The adapter may not claim more entries than the buffer was made for.
  if (status == 0 && LayoutCount(buffer) > entries) status = kSdBufferTooSmall;
  if (status != 0) {
    ZDU_LOG_WARNING("fcZDFUGetFlashLayoutTable: SDGetOptionRomLayout( ) -2- failed with error %u", status);
    free(buffer);
    return 1;
  }
  *layout = buffer;
  *length = static_cast<int>(bytes);
  return 0;
}

void fcZDFULogMsg(int level, const char *format, ...) {
  // Levels outside 0 to 3 and a null format are dropped silently.
  if (!format || level < 0 || level > 3) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  // Cuts a message at 1023 characters plus the terminator. The finished text is then logged
  // through "%s", so a percent sign in it is not taken as a format again.
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  switch (level) {
    case 0: ZDU_LOG_DEBUG("%s", text); break;
    case 1: ZDU_LOG_INFO("%s", text); break;
    case 2: ZDU_LOG_WARNING("%s", text); break;
    default: ZDU_LOG_ERROR("%s", text); break;
  }
}

// Reads three dotted numbers from the firmware version text of the device node property. A text
// starting "8.7.0" gives 8, 7, 0 and returns 0. With "8.7" the result is 1, yet major and minor
// already hold 8 and 7, so callers must go by the return value.
uint32_t fcZDFUGetRunningFirmwareVersion(SDMDevice *device, uint32_t *major, uint32_t *minor, uint32_t *subMinor) {
  ZduProfilerFrame frame("fcZDFUGetRunningFirmwareVersion");
  uint32_t dummy[3];
  if (!major) major = &dummy[0];
  if (!minor) minor = &dummy[1];
  if (!subMinor) subMinor = &dummy[2];
  *major = *minor = *subMinor = 0;
  if (!device) return 1;
  char text[33];
  // The field is copied as 32 raw bytes and terminated by hand, since a version that fills the
  // whole field would leave sscanf without an end.
  memcpy(text, device->DeviceNodeProperty + offsetof(HbaDeviceNodeProperty, FirmwareVersion), 32);
  text[32] = '\0';
  return sscanf(text, "%u.%u.%u", major, minor, subMinor) == 3 ? 0 : 1;
}

void fcZDFUInit(void) {
  ZduProfilerFrame frame("fcZDFUInit");
  // The family table's update-engine devices, in the order of its column.
  size_t rows = 0;
  const AdapterFamilyRow *table = CoreAdapterFamilyRows(&rows);
  std::vector<uint32_t> ids;
  // Each pass appends the rows whose zdfuOrder equals order, and the first order without a row
  // ends the loop. The column must therefore run from 1 without a gap: with orders 1, 2 and 4, the
  // row with 4 would not be registered.
  for (int8_t order = 1;; ++order) {
    size_t before = ids.size();
    for (size_t r = 0; r < rows; ++r)
      if (table[r].zdfuOrder == order) ids.push_back(table[r].deviceId);
    if (ids.size() == before) break;
  }
  for (uint32_t id : ids) {
    // Looks through the entries already registered, including those added earlier in this loop. A
    // second call of fcZDFUInit or a device id listed twice therefore adds no duplicate entry.
    bool present = false;
    for (uint32_t i = 0; i < gDeviceUpdateFunctionCount; ++i)
      if (gDeviceUpdateFunctions[i].DeviceId == id) present = true;
    if (present) continue;
    if (gDeviceUpdateFunctionCount >= kZdfuMaxDeviceEntries) {
      ZDU_LOG_WARNING("fcZDFUInit: callback table full, device 0x%X not registered", id);
      // Goes on instead of stopping, so each device that finds no room gets its own warning.
      continue;
    }
    DeviceUpdateFunctionEntry &e = gDeviceUpdateFunctions[gDeviceUpdateFunctionCount++];
    e.DeviceId = id;
    e.ReadFlashRegion = fcZDFUReadFlashRegion;
    e.WriteFlashRegion = fcZDFUWriteFlashRegion;
    e.GetFlashLayoutTable = fcZDFUGetFlashLayoutTable;
    e.LogMessage = fcZDFULogMsg;
    e.GetRunningFirmwareVersion = fcZDFUGetRunningFirmwareVersion;
  }
}

// Translates a status of the update library by table lookup. 0 stays 0, anything above 35 becomes
// 37, and several codes inside the range share 37 too, so the original code cannot be recovered
// from the result.
uint32_t fcZDFUStatusToCNAStatus(uint32_t status) {
  static const uint8_t kMap[36] = {0,  37, 38, 39, 40, 41, 42, 43, 37, 44, 52, 45, 46, 47, 48, 47, 49, 50,
                                   51, 52, 53, 54, 55, 56, 57, 58, 59, 37, 37, 37, 37, 37, 37, 37, 60, 61};
  return status > 35 ? 37 : kMap[status];
}

}  // extern "C"

#include "cnaflash/zdfu/ZdfuFrame.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/OsLayer.h"
#include "flash/FlashBytes.h"

namespace {

// The flash layout handed out by the layout callback: a reserved word, the
// region count and count entries of {region code, region size}.
constexpr size_t kLayoutHeader = 8;
constexpr size_t kLayoutEntry = 8;

}  // namespace

extern "C" {

DeviceUpdateFunctionEntry gDeviceUpdateFunctions[kZdfuMaxDeviceEntries];
uint32_t gDeviceUpdateFunctionCount = 0;

ZdfuLogFn g_zdfuLogMsg = nullptr;

int zdfuLookupDevice(uint32_t deviceId) {
  uint32_t count = gDeviceUpdateFunctionCount < kZdfuMaxDeviceEntries ? gDeviceUpdateFunctionCount
                                                                      : kZdfuMaxDeviceEntries;
  for (uint32_t i = 0; i < count; ++i) {
    if (gDeviceUpdateFunctions[i].DeviceId == deviceId) {
      g_zdfuLogMsg = gDeviceUpdateFunctions[i].LogMessage;
      return static_cast<int>(i);
    }
  }
  return -1;
}

void zdfuLogMessage(int level, const char *format, ...) {
  if (!g_zdfuLogMsg || level == ZDFU_LOG_NONE || !format) return;
  char text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The text is handed over as data, never as a format.
  g_zdfuLogMsg(level, "%s", text);
}

uint32_t zdfuMakeFlashRegionBuffer(void *device, uint32_t deviceId, uint32_t region, uint32_t *size,
                                   uint8_t **buffer) {
  if (!size || !buffer) return ZDFU_STATUS_MISSING_BUFFER;
  *size = 0;
  *buffer = nullptr;
  int index = zdfuLookupDevice(deviceId);
  if (index < 0 || !gDeviceUpdateFunctions[index].GetFlashLayoutTable) return ZDFU_STATUS_UNSUPPORTED_DEVICE;
  uint8_t *layout = nullptr;
  int length = 0;
  uint32_t status = gDeviceUpdateFunctions[index].GetFlashLayoutTable(static_cast<SDMDevice *>(device), &layout,
                                                                       &length);
  if (status != 0) {
    free(layout);
    return status;
  }
  // Only the entries that lie inside the table handed out are read.
  size_t entries = 0;
  if (layout && length >= static_cast<int>(kLayoutHeader)) {
    entries = flashbytes::Le32(layout + 4);
    size_t room = (static_cast<size_t>(length) - kLayoutHeader) / kLayoutEntry;
    if (entries > room) entries = room;
  }
  uint32_t regionSize = 0;
  bool found = false;
  for (size_t i = 0; i < entries && !found; ++i) {
    const uint8_t *entry = layout + kLayoutHeader + kLayoutEntry * i;
    uint32_t code = flashbytes::Le32(entry);
    zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuMakeFlashRegionBuffer (pFLT->Region[x].Region=%x region=%x", code, region);
    if (code == region) {
      regionSize = flashbytes::Le32(entry + 4);
      found = true;
    }
  }
  free(layout);
  // A region of no bytes cannot be read; it counts as absent.
  if (!found || regionSize == 0) return ZDFU_STATUS_REGION_NOT_IN_LAYOUT;
  uint8_t *block = static_cast<uint8_t *>(zdfuZMalloc(regionSize));
  if (!block) return ZDFU_STATUS_OUT_OF_MEMORY;
  *size = regionSize;
  *buffer = block;
  return ZDFU_STATUS_SUCCESS;
}

void *zdfuZMalloc(size_t size) { return size ? calloc(1, size) : nullptr; }

int zdfuOSSSleep(uint32_t seconds) {
  OSSSleep(seconds);
  return 0;
}

int zdfustriscmp(const char *a, const char *b) {
  if (!a || !b) return -1;
  if (!*a) return -2;
  if (!*b) return -3;
  if (strlen(a) != strlen(b)) return -4;
  for (; *a; ++a, ++b) {
    if (tolower(static_cast<unsigned char>(*a)) != tolower(static_cast<unsigned char>(*b))) return -1;
  }
  return 0;
}

char *zdfuRightTrim(const char *text, size_t count) {
  if (!text || !*text) return nullptr;
  size_t length = strlen(text);
  if (count > length) count = length;
  char *out = static_cast<char *>(zdfuZMalloc(count + 1));
  if (!out) return nullptr;
  memcpy(out, text + length - count, count);
  return out;
}

uint16_t zdfuHLPR_Sum16(const void *buffer, uint32_t words) {
  const uint8_t *p = static_cast<const uint8_t *>(buffer);
  uint16_t sum = 0;
  zdfuLogMessage(ZDFU_LOG_DEBUG, "HLPR_Sum16: size=%u (short) words", words);
  if (p) {
    for (uint32_t i = 0; i < words; ++i) sum = static_cast<uint16_t>(sum + flashbytes::Le16(p + 2 * i));
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "HLPR_Sum16: raw sum=%x", sum);
  uint16_t result = static_cast<uint16_t>(0u - sum);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "HLPR_Sum16: result = two's complement of sum=%x", result);
  return result;
}

uint16_t zdfuCalculateChksum(const void *buffer, uint32_t words) { return zdfuHLPR_Sum16(buffer, words); }

uint32_t zdfuHLPR_Sum32(const void *buffer, uint32_t words) {
  const uint8_t *p = static_cast<const uint8_t *>(buffer);
  uint32_t sum = 0;
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuHLPR_Sum32: size=%u (4byte) words", words);
  if (p) {
    for (uint32_t i = 0; i < words; ++i) sum += flashbytes::Le32(p + 4 * static_cast<size_t>(i));
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuHLPR_Sum32: raw sum=%x", sum);
  uint32_t result = 0u - sum;
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuHLPR_Sum32: result = two's complement of sum=%x", result);
  return result;
}

uint32_t zdfuHLPR_GetDoubleWord(uint16_t low, uint16_t high) { return (static_cast<uint32_t>(high) << 16) | low; }
uint8_t zdfuHLPR_GetByte0(uint32_t value) { return static_cast<uint8_t>(value); }
uint8_t zdfuHLPR_GetByte1(uint32_t value) { return static_cast<uint8_t>(value >> 8); }
uint8_t zdfuHLPR_GetByte2(uint32_t value) { return static_cast<uint8_t>(value >> 16); }
uint8_t zdfuHLPR_GetByte3(uint32_t value) { return static_cast<uint8_t>(value >> 24); }
uint32_t zdfuHLPR_BEndian4(const void *bytes) { return flashbytes::Be32(static_cast<const uint8_t *>(bytes)); }

}  // extern "C"

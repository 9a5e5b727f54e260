#include "cnaflash/zdfu/ZdfuBoardConfig.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cnaflash/zdfu/ZdfuFrame.h"
#include "flash/FlashBytes.h"

namespace {

constexpr size_t kField = 63;

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool StartsWith(const char *text, const char *prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

uint32_t Refuse(const char *message, const std::string &id = std::string()) {
  zdfuLogMessage(ZDFU_LOG_ERROR, message, id.c_str());
  return ZDFU_STATUS_MALFORMED_INPUT;
}

// Parses one line (without its newline) into the item; 0 or 9.
uint32_t ParseLine(const char *line, size_t length, BoardConfigItem *item, uint32_t *byteOffset,
                   uint32_t *bitOffset) {
  const char *end = line + length;
  const char *open = static_cast<const char *>(memchr(line, '[', length));
  std::string id(line, open ? open : end);
  while (!id.empty() && Blank(id.back())) id.pop_back();
  if (!open) return Refuse("parseBoardConfigBuffer() - missing '[' marker for item '%s'", id);
  if (open == line) return Refuse("parseBoardConfigBuffer() - missing missing ID");
  if (id.empty()) return Refuse("parseBoardConfigBuffer() - blank ID");
  snprintf(item->id, sizeof item->id, "%.*s", static_cast<int>(kField), id.c_str());
  const char *close = static_cast<const char *>(memchr(open, ']', static_cast<size_t>(end - open)));
  if (!close) return Refuse("parseBoardConfigBuffer() - missing ']' marker for item '%s'", id);
  std::string range(open + 1, close);
  snprintf(item->range, sizeof item->range, "%.*s", static_cast<int>(kField), range.c_str());
  if (range.compare(0, 2, "0-") != 0)
    return Refuse("parseBoardConfigBuffer() - invalid range, expected 0-xxxxx for item '%s'", id);
  std::string bound = range.substr(2);
  std::string digits;
  if (!bound.empty() && bound.back() == 'h') {
    digits = bound.substr(0, std::min<size_t>(bound.size() - 1, 19));
  } else {
    for (char c : bound)
      if (!isdigit(static_cast<unsigned char>(c)))
        return Refuse("parseBoardConfigBuffer() - invalid range, expected 0-xxxxx for item '%s'", id);
    char hex[24];
    snprintf(hex, sizeof hex, "%llX", bound.empty() ? 0ULL : strtoull(bound.c_str(), nullptr, 10));
    digits = hex;
  }
  uint32_t width = 0;
  for (char c : digits) {
    switch (c) {
      case '1': width += 1; break;
      case '3': width += 2; break;
      case '7': width += 3; break;
      case 'F': width += 4; break;
      default: {
        char shown[2] = {c, '\0'};
        zdfuLogMessage(ZDFU_LOG_ERROR,
                       "parseBoardConfigBuffer() - unexpected char in upper range [%1.1s] for item '%s'", shown,
                       id.c_str());
        return ZDFU_STATUS_MALFORMED_INPUT;
      }
    }
  }
  item->bits = width;
  item->byteOffset = *byteOffset;
  item->bitOffset = *bitOffset;
  *byteOffset += width / 8;
  *bitOffset += width % 8;
  if (*bitOffset > 7) {
    *bitOffset = 0;
    *byteOffset += 1;
  }
  const char *equals = static_cast<const char *>(memchr(close, '=', static_cast<size_t>(end - close)));
  if (!equals) return Refuse("parseBoardConfigBuffer() - missing '=' marker for item '%s'", id);
  const char *value = equals + 1;
  while (value < end && Blank(*value)) ++value;
  if (value == end) return Refuse("parseBoardConfigBuffer() - missing VALUE for item '%s'", id);
  std::string valueText(value, end);
  item->value = static_cast<uint32_t>(strtoul(valueText.c_str(), nullptr, 16));
  // Narrow fields keep only their own bits.
  if (width >= 1 && width <= 4) item->value &= (1u << width) - 1;
  return 0;
}

// How the two update functions differ.
struct Update {
  const char *name;          // message prefix
  const char *notFound;      // unregistered device, and a text without items
  bool checkIdentity;
  bool onlyDoubleWords;
};
const Update kUpdate = {"zdfuUpdateBoardConfigData", "zdfuUpdateFirmwareImage2: deviceID %4.4x not found in ZDFU",
                        true, false};
const Update kReplace = {"zdfuReplaceBoardConfigData", "zdfuReplaceBoardConfigData: deviceID %4.4x not found in ZDFU",
                         false, true};

void PrintItems(const BoardConfigItem *items, uint32_t count) {
  zdfuLogMessage(ZDFU_LOG_INFO, "ID                            Range           Bits  ByteOffset  BitOffset  Value");
  zdfuLogMessage(ZDFU_LOG_INFO,
                 "============================  ==============  ====  ==========  =========  ================");
  for (uint32_t i = 0; i < count; ++i) {
    char offset[16];
    snprintf(offset, sizeof offset, "0x%X", items[i].byteOffset);
    zdfuLogMessage(ZDFU_LOG_INFO, "%-28.28s  %-14.14s  %4u  %10s        0x%1X  %16X", items[i].id, items[i].range,
                   items[i].bits, offset, items[i].bitOffset, items[i].value);
  }
}

bool IdentityMatches(const BoardConfigItem *items, uint32_t count, uint32_t deviceId, uint32_t ssid, uint32_t svid) {
  bool ssidsvid = false, device = false;
  uint32_t expected = (ssid << 16) | svid;
  for (uint32_t i = 0; i < count; ++i) {
    const BoardConfigItem &it = items[i];
    if (StartsWith(it.id, "SUBVEND_SUBDEV_")) {
      if (it.value == expected) {
        ssidsvid = true;
        zdfuLogMessage(ZDFU_LOG_INFO, "zdfuUpdateBoardConfigData() - match ssidsvid 0x%X for %s", expected, it.id);
      } else {
        zdfuLogMessage(ZDFU_LOG_INFO, "zdfuUpdateBoardConfigData() - mismatch ssidsvid 0x%X for %s entry=0x%X",
                       expected, it.id, it.value);
      }
    } else if (StartsWith(it.id, "DEVICE_ID_")) {
      if (it.value == deviceId) {
        device = true;
        zdfuLogMessage(ZDFU_LOG_INFO, "zdfuUpdateBoardConfigData() - match deviceID 0x%4X for %s", deviceId, it.id);
      } else {
        zdfuLogMessage(ZDFU_LOG_INFO, "zdfuUpdateBoardConfigData() - mismatch deviceID 0x%X for %s entry=0x%X",
                       deviceId, it.id, it.value);
      }
    }
  }
  return ssidsvid && device;
}

// Stores one item into the region; false when it does not fit.
bool Store(const Update &u, const BoardConfigItem &it, uint8_t *region, uint32_t size) {
  uint32_t value = it.value;
  size_t at = it.byteOffset;
  if (it.bitOffset == 0 && it.bits == 32 && flashbytes::InBounds(size, at, 4)) {
    flashbytes::PutLe32(region + at, value);
    return true;
  }
  if (u.onlyDoubleWords) return false;
  if (it.bitOffset == 0 && it.bits == 16 && flashbytes::InBounds(size, at, 2)) {
    flashbytes::PutLe16(region + at, static_cast<uint16_t>(value));
    return true;
  }
  if (it.bitOffset == 0 && it.bits == 8 && at < size) {
    region[at] = static_cast<uint8_t>(value);
    return true;
  }
  if (it.bits >= 1 && it.bits <= 4 && it.bitOffset + it.bits <= 8 && at < size) {
    uint8_t mask = static_cast<uint8_t>(((1u << it.bits) - 1) << it.bitOffset);
    region[at] = static_cast<uint8_t>((region[at] & ~mask) | ((value << it.bitOffset) & mask));
    return true;
  }
  return false;
}

uint32_t UpdateRegion(const Update &u, void *device, uint32_t deviceId, uint32_t ssid, uint32_t svid,
                      uint32_t length, const char *text) {
  if (!device || !text) return ZDFU_STATUS_MISSING_BUFFER;
  int index = zdfuLookupDevice(deviceId);
  if (index < 0) {
    zdfuLogMessage(ZDFU_LOG_ERROR, u.notFound, deviceId);
    return ZDFU_STATUS_UNSUPPORTED_DEVICE;
  }
  BoardConfigItem *items = nullptr;
  uint32_t count = 0;
  uint32_t status = parseBoardConfigBuffer(length, text, &items, &count);
  if (status != 0) {
    zdfuLogMessage(ZDFU_LOG_ERROR, "%s() parseBoardConfigBuffer() failed with error %u", u.name, status);
    return status;
  }
  uint8_t *region = nullptr;
  uint32_t size = 0;
  do {
    if (count == 0) {
      zdfuLogMessage(ZDFU_LOG_ERROR, u.notFound, deviceId);
      status = ZDFU_STATUS_MALFORMED_INPUT;
      break;
    }
    PrintItems(items, count);
    if (u.checkIdentity && !IdentityMatches(items, count, deviceId, ssid, svid)) {
      zdfuLogMessage(ZDFU_LOG_ERROR, "zdfuUpdateBoardConfigData() ssid/svid/deviceid match failed");
      status = ZDFU_STATUS_MISMATCH;
      break;
    }
    status = zdfuMakeFlashRegionBuffer(device, deviceId, ZDFU_BOARD_CONFIG_REGION, &size, &region);
    if (status != 0) {
      zdfuLogMessage(ZDFU_LOG_ERROR, "%s: zdfuMakeFlashRegionBuffer(BOARD_CONFIG) failed with error %u", u.name,
                     status);
      break;
    }
    const DeviceUpdateFunctionEntry &e = gDeviceUpdateFunctions[index];
    status = e.ReadFlashRegion ? e.ReadFlashRegion(static_cast<SDMDevice *>(device), ZDFU_BOARD_CONFIG_REGION, size,
                                                   region)
                               : ZDFU_STATUS_UNSUPPORTED_DEVICE;
    if (status != 0) {
      zdfuLogMessage(ZDFU_LOG_ERROR, "%s() zdfuReadFlashRegion( 0x71 ) failed with status=%u", u.name, status);
      break;
    }
    bool failed = false, haveChecksum = false;
    uint32_t checksumOffset = 0;
    for (uint32_t i = 0; i < count; ++i) {
      BoardConfigItem it = items[i];
      if (StartsWith(it.id, "MAC_ADDRESS_") || StartsWith(it.id, "SUBVEND_SUBDEV_") ||
          StartsWith(it.id, "DEVICE_ID_"))
        continue;
      if (StartsWith(it.id, "CHECKSUM")) {
        it.value = 0;
        haveChecksum = true;
        checksumOffset = it.byteOffset;
      }
      if (!Store(u, it, region, size)) {
        zdfuLogMessage(ZDFU_LOG_ERROR, "%s: skip overwrite past end of region buffer", u.name);
        failed = true;
      }
    }
    if (!haveChecksum) {
      zdfuLogMessage(ZDFU_LOG_ERROR, "%s: CHECKSUM entry not found", u.name);
      status = ZDFU_STATUS_MALFORMED_INPUT;
      break;
    }
    if (failed || !flashbytes::InBounds(size, checksumOffset, 4)) {
      status = ZDFU_STATUS_MALFORMED_INPUT;
      break;
    }
    flashbytes::PutLe32(region + checksumOffset, zdfuHLPR_Sum32(region, size / 4));
    status = e.WriteFlashRegion ? e.WriteFlashRegion(static_cast<SDMDevice *>(device), ZDFU_BOARD_CONFIG_REGION,
                                                     size, region)
                                : ZDFU_STATUS_UNSUPPORTED_DEVICE;
    if (status != 0)
      zdfuLogMessage(ZDFU_LOG_ERROR, "%s() zdfuWriteFlashRegion( 0x71 ) failed with status=%u", u.name, status);
    else
      zdfuLogMessage(ZDFU_LOG_DEBUG, "%s() zdfuWriteFlashRegion sucess", u.name);
  } while (false);
  free(region);
  free(items);
  return status;
}

}  // namespace

extern "C" {

uint32_t parseBoardConfigBuffer(uint32_t length, const char *text, BoardConfigItem **items, uint32_t *count) {
  if (!text || !items || !count) return ZDFU_STATUS_MISSING_BUFFER;
  *items = nullptr;
  *count = 0;
  // A terminated copy, so that a last line without a newline keeps its last
  // character.
  std::string copy(text, strnlen(text, length));
  size_t lines = 1;
  for (char c : copy) lines += c == '\n';
  BoardConfigItem *out = static_cast<BoardConfigItem *>(zdfuZMalloc(sizeof(BoardConfigItem) * lines));
  if (!out) return ZDFU_STATUS_OUT_OF_MEMORY;
  uint32_t n = 0, byteOffset = 0, bitOffset = 0;
  size_t at = 0;
  while (at <= copy.size()) {
    size_t newline = copy.find('\n', at);
    if (newline == std::string::npos) newline = copy.size();
    size_t start = at;
    while (start < newline && Blank(copy[start])) ++start;
    size_t end = newline;
    if (end > start && copy[end - 1] == '\r') --end;
    at = newline + 1;
    if (start == end || copy[start] == ';') continue;
    uint32_t status = ParseLine(copy.data() + start, end - start, &out[n], &byteOffset, &bitOffset);
    if (status != 0) {
      free(out);
      return status;
    }
    ++n;
  }
  if (n == 0) {
    free(out);
    out = nullptr;
  }
  *items = out;
  *count = n;
  return 0;
}

uint32_t zdfuUpdateBoardConfigData(void *device, uint32_t deviceId, uint32_t ssid, uint32_t svid, uint32_t length,
                                   const char *text) {
  return UpdateRegion(kUpdate, device, deviceId, ssid, svid, length, text);
}

uint32_t zdfuReplaceBoardConfigData(void *device, uint32_t deviceId, uint32_t length, const char *text) {
  return UpdateRegion(kReplace, device, deviceId, 0, 0, length, text);
}

}  // extern "C"

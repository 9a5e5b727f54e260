#include "flash/FlashMemoBlock.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "core/AdapterChangeLock.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreInit.h"
#include "core/CoreLog.h"
#include "core/LibraryStatus.h"
#include "core/VpdRecord.h"
#include "flash/ActiveRegions.h"
#include "flash/FlashBytes.h"
#include "flash/FlashMemoTools.h"
#include "flash/FlashRegion.h"
#include "flash/MultibootVersion.h"
#include "output/EngineServices.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using hbacore::kNoDevice;
constexpr int kNotSupported = 7;
constexpr int kNoMemory = 115;
constexpr int kReadFailed = 37;
constexpr int kInvalidRecord = 35;
constexpr int kUpdateFailed = 526;
constexpr int kBadBuffer = 135;
constexpr uint32_t kResetDisabled = 0x20000100u;

using flashbytes::Le32;
using flashbytes::PutLe32;

// The tool ids the writer records, by the tool id the driving tool
// registered.
const char *WrittenToolId(uint32_t toolId) {
  switch (toolId) {
    case 10: return "ESXP";
    case 11: return "HBPL";
    case 13: return "FCQS";
    case 14: return "WBEX";
    default: return nullptr;
  }
}

// The length of the record's checksummed part in bytes, 0 when the length
// word is unusable for a buffer of size bytes.
uint32_t CheckedLength(const uint8_t *b, uint32_t size) {
  const uint64_t bytes = static_cast<uint64_t>(FlashMemoFoldWord(Le32(b + 4))) * 4;
  if (bytes < FLASH_MEMO_CHECKSUM_OFFSET + 4 || bytes > size) return 0;
  return static_cast<uint32_t>(bytes);
}

// Reads the region whole into a new buffer (released by the caller).
int ReadRegion(SDMDevice *device, uint32_t region, uint8_t **data, uint32_t *size) {
  *data = nullptr;
  *size = 0;
  uint32_t st = GetOptionROMRegionSize(device, region, size);
  if (st != 0) return static_cast<int>(st);
  *data = static_cast<uint8_t *>(CoreZMalloc(*size));
  if (!*data) return kNoMemory;
  if (getHBAOptionROMInfos(device, *data, *size, region) != 0) {
    CoreFree(*data);
    *data = nullptr;
    return kReadFailed;
  }
  return 0;
}

// The six-character "%c%c.%c%c.%c%c" form of a multiboot version text.
void SixDigitForm(const char *mbi, char *out, size_t size) {
  // A text shorter than six characters ends the result where it ends.
  char c[6] = {0};
  memcpy(c, mbi, strnlen(mbi, 6));
  snprintf(out, size, "%c%c.%c%c.%c%c", c[0], c[1], c[2], c[3], c[4], c[5]);
}

}  // namespace

const char *FlashMemoToolName(const char *id4) {
  for (const FlashMemoTool &t : kFlashMemoTools)
    if (id4 && strncasecmp(id4, t.id, 4) == 0) return t.engineName;
  return kFlashMemoUnknownTool;
}

extern "C" {

uint32_t FlashMemoFoldWord(uint32_t x) { return (x >> 24) | (x & 0xFF) | ((x << 8) & 0xFF0000); }

int isCorrectFlashMemoBlockSignature(const void *block, uint32_t size) {
  if (!block || size < FLASH_MEMO_SIZE) return 0;
  const auto *b = static_cast<const uint8_t *>(block);
  if (Le32(b) != FLASH_MEMO_SIGNATURE) return 0;
  uint32_t bytes = CheckedLength(b, size);
  if (bytes == 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "Flash memo block length 0x%x does not fit 0x%x bytes", Le32(b + 4), size);
    return 0;
  }
  return VerifyChecksum32(b, bytes, FLASH_MEMO_CHECKSUM_OFFSET) == 0 ? 1 : 0;
}

int UpdateFlashMemoBlockData(SDMDevice *device, uint8_t *region, uint32_t size, const SFlashImageVersion *versions) {
  if (!region || size < FLASH_MEMO_SIZE) return kNoMemory;
  if (!device) return -1;
  auto *b = static_cast<uint8_t *>(CoreZMalloc(size));
  if (!b) return -1;
  memcpy(b, region, size);
  uint32_t checked = FLASH_MEMO_SIZE;
  if (isCorrectFlashMemoBlockSignature(b, size)) {
    checked = CheckedLength(b, size);
  } else {
    PADMLogMessage(CORE_MSG_DEBUG, "UpdateFlashMemoBlockData: no valid record, a new one is made");
    memset(b, 0xFF, size);
    PutLe32(b, FLASH_MEMO_SIGNATURE);
    PutLe32(b + 4, FLASH_MEMO_WORDS);
    PutLe32(b + 8, 3);
  }
  if (versions) {
    const auto *v = reinterpret_cast<const uint8_t *>(versions);
    memcpy(b + 20, v + 75, 3);
    b[16] = v[116];
    b[17] = v[117];
    b[18] = v[119];
    b[19] = v[118];
    char date[32];
    snprintf(date, sizeof date, "%04d%02d%02d", versions->BuildYear, versions->BuildMonth, versions->BuildDay);
    memcpy(b + 24, date, 8);
    const uint32_t version = FlashMemoFoldWord(Le32(b + 8));
    const uint8_t level = b[43];
    const uint16_t tableVersion = flashbytes::Le16(v + 124);
    if (version > 3 || (level >= 1 && level <= 254)) {
      b[43] = v[122];
    } else if (tableVersion > 4) {
      b[43] = v[122];
      PutLe32(b + 8, 4);
    }
  }
  if (const char *id = WrittenToolId(CoreGetToolId())) memcpy(b + 32, id, 4);
  unsigned char tv[4];
  const char *toolVersion = CoreGetToolVersion();
  int got = toolVersion ? sscanf(toolVersion, "%hhu:%hhu:%hhu:%hhu", &tv[0], &tv[1], &tv[2], &tv[3]) : 0;
  for (int i = 0; i < got && i < 4; ++i) b[44 + i] = tv[i];
  time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local)) {
    flashbytes::PutLe16(b + 36, static_cast<uint16_t>(local.tm_year + 1900));
    b[38] = static_cast<uint8_t>(local.tm_mon + 1);
    b[39] = static_cast<uint8_t>(local.tm_mday);
    b[40] = static_cast<uint8_t>(local.tm_hour);
    b[41] = static_cast<uint8_t>(local.tm_min);
    b[42] = static_cast<uint8_t>(local.tm_sec);
  }
  ComputeChecksum32(b, checked, FLASH_MEMO_CHECKSUM_OFFSET, 1);
  memcpy(region, b, size);
  CoreFree(b);
  return 0;
}

int UpdateFlashMemoBlockRegion(SDMDevice *device, const SFlashImageVersion *versions) {
  if (!device) return kNoDevice;
  const uint32_t region =
      CoreDeviceFamilyHas(device, kTraitOrviaMemoRegion) ? FLASH_MEMO_REGION_ORVIA : FLASH_MEMO_REGION;
  pafxDiagnosticsPrint("Updating Adapter Flash Memo Block... ");
  // The block is read, changed and written back with no other process
  // changing the adapter.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    if (!bXmlOutPut) pafxPrint("Failed");
    return kUpdateFailed;
  }
  uint8_t *data = nullptr;
  uint32_t size = 0;
  bool ok = ReadRegion(device, region, &data, &size) == 0 && UpdateFlashMemoBlockData(device, data, size, versions) == 0;
  if (ok) {
    uint16_t reset = 0;
    uint32_t st = AppUpdateOptionRomEx3(device, data, region, size, &reset);
    ok = st == 0 || st == kResetDisabled;
    if (ok) pafxPrint("Success");
  }
  if (ok) {
    if (!bXmlOutPut) pafxDiagnosticsPrint("Verifying Adapter Flash Memo Block... ");
    ok = CoreCheckOptionRomData(device, region, size, data, size) == 0;
    if (ok && !bXmlOutPut) pafxPrint("Success");
  }
  CoreFree(data);
  if (!ok) {
    if (!bXmlOutPut) pafxPrint("Failed");
    return kUpdateFailed;
  }
  return 0;
}

uint32_t FlashMemoBlockReadRegion(SDMDevice *device) {
  const int32_t family = CoreGetVCXType(device);
  if (!CoreFamilyHas(family, kTraitMemoBlock)) return 0;
  if (CoreFamilyHas(family, kTraitOrviaMemoRegion)) return FLASH_MEMO_REGION_ORVIA;
  if (CoreFamilyHas(family, kTraitMemoSecondaryCopy)) {
    ActiveRegions active;
    memset(&active, 0, sizeof active);
    if (CoreGetActiveRegions(device, &active) == 0 && active.ActiveGlobalRegions != 1)
      return FLASH_MEMO_REGION_DOVO_SECONDARY;
  }
  return FLASH_MEMO_REGION;
}

int GetAdapterFlashMemoBlock(SDMDevice *device, SFlashMemoBlock *out) {
  if (!device) return kNoDevice;
  const uint32_t region = FlashMemoBlockReadRegion(device);
  if (region == 0) return kNotSupported;
  if (!out) return kNoMemory;
  uint8_t *data = nullptr;
  uint32_t size = 0;
  int st = ReadRegion(device, region, &data, &size);
  if (st != 0) return st;
  if (!isCorrectFlashMemoBlockSignature(data, size)) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterFlashMemoBlock: region 0x%x holds no valid record", region);
    CoreFree(data);
    return kInvalidRecord;
  }
  memcpy(out, data, FLASH_MEMO_SIZE);
  CoreFree(data);
  return 0;
}

char *GetAbbreviationNameOfMonth(uint32_t month, char *buffer, uint32_t length) {
  static const char *const kMonths[] = {"Jan.", "Feb.", "Mar.", "Apr.", "May",  "June",
                                        "July", "Aug.", "Sept.", "Oct.", "Nov.", "Dec."};
  if (!buffer) return nullptr;
  if (length == 0) return buffer;
  memset(buffer, 0, length);
  const uint8_t m = static_cast<uint8_t>(month);
  if (m >= 1 && m <= 12) snprintf(buffer, length, "%s", kMonths[m - 1]);
  return buffer;
}

int RetrieveMBIVersionFromAdapter(SDMDevice *device, char *text, int32_t size) {
  if (!text || size < 1) return kBadBuffer;
  if (!device) return 0;
  const int32_t family = CoreGetVCXType(device);
  if (CoreFamilyHas(family, kTraitMbiFromFirmware)) {
    char version[64];
    int st = RetrieveFirmwareMBImageVersionFromAdapter(device, version, sizeof version);
    if (st != 0) return st;
    snprintf(text, static_cast<size_t>(size), "%s", version);
    return 0;
  }
  if (CoreFamilyHas(family, kTraitMbiFromVpd)) {
    char value[256];
    int st = 0;
    for (const char *keyword : {"RM", "VV", "V9"}) {
      memset(value, 0, sizeof value);
      st = retrieveSpecificVpdField(device, keyword, value, sizeof value);
      if (st == 0) break;
    }
    if (st != 0) return st;
    if (value[0] == '\0') return 0;
    size_t n = 0;
    for (const char *p = value; *p && n + 1 < static_cast<size_t>(size); ++p)
      if (*p >= '0' && *p <= '9') text[n++] = *p;
    text[n] = '\0';
    return 0;
  }
  SFlashMemoBlock block;
  memset(&block, 0, sizeof block);
  int st = GetAdapterFlashMemoBlock(device, &block);
  if (st != 0) return st;
  snprintf(text, static_cast<size_t>(size), "%02d%02d%02d", block.MbiVersion[0], block.MbiVersion[1],
           block.MbiVersion[2]);
  return 0;
}

int RetrieveFFVVersionFromAdapter(SDMDevice *device, char *text, int32_t size, uint8_t withMbi) {
  if (!device) return kNoDevice;
  const uint32_t region = FlashMemoBlockReadRegion(device);
  if (region == 0) return kInvalidRecord;
  uint32_t regionSize = 0;
  if (GetOptionROMRegionSize(device, region, &regionSize) != 0) return kReadFailed;
  auto *data = static_cast<uint8_t *>(CoreZMalloc(regionSize));
  if (!data) return kNoMemory;
  uint32_t st = getHBAOptionROMInfos(device, data, regionSize, region);
  if (st != 0) {
    CoreFree(data);
    return static_cast<int>(st);
  }
  const bool valid = isCorrectFlashMemoBlockSignature(data, regionSize) == 1;
  const bool haveText = text && size > 0;
  int result = 0;
  char adapterMbi[16] = {0};
  char adapterForm[32] = {0};
  if (valid) {
    if (haveText)
      snprintf(text, static_cast<size_t>(size), "%02d.%02d.%02d", data[16], data[17], data[18]);
    if (withMbi) {
      char blockForm[32];
      snprintf(blockForm, sizeof blockForm, "%02d.%02d.%02d", data[20], data[21], data[22]);
      result = RetrieveMBIVersionFromAdapter(device, adapterMbi, sizeof adapterMbi);
      if (result == 0) {
        SixDigitForm(adapterMbi, adapterForm, sizeof adapterForm);
        if (striscmp(blockForm, adapterForm) != 0 && haveText)
          snprintf(text, static_cast<size_t>(size), "%s", adapterForm);
      }
    }
  } else if (!withMbi) {
    result = kInvalidRecord;
  } else {
    result = RetrieveMBIVersionFromAdapter(device, adapterMbi, sizeof adapterMbi);
    if (result == 0 && haveText) {
      SixDigitForm(adapterMbi, adapterForm, sizeof adapterForm);
      snprintf(text, static_cast<size_t>(size), "%s", adapterForm);
    }
  }
  CoreFree(data);
  return result;
}

}  // extern "C"

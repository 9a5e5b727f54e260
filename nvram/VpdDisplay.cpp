// The engine's VPD displays, the version normaliser and the debugging dumps.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/VpdRecord.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "platform/zarudevo/zarudevo.h"

using namespace hbacore;

namespace {

enum class Value { None, Raw, Trimmed, FirstByte, Digits };
enum class Sink { Print, Debug };

struct Row {
  const char *keyword;
  const char *label;
  Value value;
  Sink sink;
  bool version;  // left out when the caller skips versions
};

// clang-format off
const Row kRows[] = {
  {"RV", "Checksum & Reserved",        Value::FirstByte, Sink::Debug, false},
  {"RW", "Remaining RW Data",          Value::FirstByte, Sink::Debug, false},
  {"PN", "Part Number",                Value::Raw,       Sink::Print, false},
  {"EC", "Engineering Date Code",      Value::Raw,       Sink::Print, false},
  {"CC", "Custom Card Identification", Value::Raw,       Sink::Debug, false},
  {"SN", "Serial Number",              Value::Raw,       Sink::Print, false},
  {"V0", "Misc. Information",          Value::Raw,       Sink::Print, false},
  {"V2", "Manufacturing Date Code",    Value::Raw,       Sink::Print, true},
  {"MN", "Manufacturing Id",           Value::Raw,       Sink::Print, false},
  {"V1", "EFI Driver Version",         Value::Trimmed,   Sink::Print, true},
  {"V3", "Firmware Version",           Value::Trimmed,   Sink::Print, true},
  {"V4", "BIOS Version",               Value::Trimmed,   Sink::Print, true},
  {"V5", "FCode Version",              Value::Trimmed,   Sink::Print, true},
  {"VV", "Flash Image Version (Osko)", Value::Digits,    Sink::Print, false},
  {"RM", "Flash Image Version",        Value::Trimmed,   Sink::Print, false},
  {"V9", "Flash Image Version",        Value::Trimmed,   Sink::Print, false},
  {"FC", "FC Code",                    Value::Raw,       Sink::Print, false},
  {"FN", "Fru Number",                 Value::Raw,       Sink::Print, false},
  {"YA", "Asset Tag",                  Value::Raw,       Sink::Debug, false},
};
// clang-format on

constexpr size_t kLineSize = 256;

// The value up to its first NUL, at most 127 bytes, leading blanks and tabs
// removed.
void TrimmedText(const uint8_t *value, int32_t length, char text[128]) {
  int32_t n = 0;
  while (n < length && n < 127 && value[n]) n++;
  int32_t k = 0;
  while (k < n && (value[k] == ' ' || value[k] == '\t')) k++;
  memcpy(text, value + k, static_cast<size_t>(n - k));
  text[n - k] = '\0';
}

// The line of one item; false when the item prints nothing.
bool FormatLine(const uint8_t *item, const uint8_t *value, int32_t length, bool skipVersions, char line[kLineSize],
                Sink *sink) {
  if (!item || length < 0) return false;
  const char *header = nullptr;
  switch (item[0]) {
    case kVpdIdString:
      snprintf(line, kLineSize, "%-31s: %.*s", "Product Identifier", length, reinterpret_cast<const char *>(value));
      *sink = Sink::Print;
      return true;
    case kVpdReadOnly: header = "VPD-R Tag"; break;
    case kVpdReadWrite: header = "VPD-W Tag"; break;
    case kVpdEndTag: header = "End Tag"; break;
    default: break;
  }
  if (header) {
    snprintf(line, kLineSize, "%-31s: ", header);
    *sink = Sink::Debug;
    return true;
  }
  for (const Row &r : kRows) {
    if (item[0] != r.keyword[0] || item[1] != r.keyword[1]) continue;
    if (r.version && skipVersions) return false;
    char text[128];
    switch (r.value) {
      case Value::FirstByte:
        snprintf(line, kLineSize, "%-31s: %02x", r.label, length > 0 ? value[0] : 0);
        break;
      case Value::Raw:
        snprintf(line, kLineSize, "%-31s: %.*s", r.label, length, reinterpret_cast<const char *>(value));
        break;
      case Value::Trimmed:
        TrimmedText(value, length, text);
        snprintf(line, kLineSize, "%-31s: %s", r.label, text);
        break;
      case Value::Digits: {
        TrimmedText(value, length, text);
        char digits[130];
        size_t n = 0;
        for (const char *p = text; *p; ++p)
          if (isdigit(static_cast<unsigned char>(*p))) digits[n++] = *p;
        digits[n++] = '\n';
        digits[n] = '\0';
        snprintf(line, kLineSize, "%-31s: %s", r.label, digits);
        break;
      }
      case Value::None: return false;
    }
    *sink = r.sink;
    return true;
  }
  return false;
}

// Every item of the image in order to show(item, value, length).
template <typename Show>
void ShowItems(const uint8_t *image, uint32_t length, Show show) {
  WalkVpd(image, length, VpdZeroByte::Step3, [&](const VpdItem &item) {
    show(image + item.offset, item.value, static_cast<int32_t>(item.length));
    return true;
  });
}

void PrintLine(const char *format, ...) __attribute__((format(printf, 1, 2)));
void PrintLine(const char *format, ...) {
  char line[kLineSize];
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  pafxPrint(line);
}

// Two characters of a value as a decimal number (missing ones end it).
int Field(const uint8_t *value, uint32_t length, uint32_t at) {
  char text[3] = {0, 0, 0};
  for (uint32_t i = 0; i < 2 && at + i < length; i++) text[i] = static_cast<char>(value[at + i]);
  return atoi(text);
}

}  // namespace

extern "C" {

void printVpdFieldData(const uint8_t *item, const uint8_t *value, int32_t length, int skipVersions) {
  char line[kLineSize];
  Sink sink;
  if (!FormatLine(item, value, length, skipVersions != 0, line, &sink)) return;
  if (sink == Sink::Print) pafxPrint(line);
  if (item[0] == kVpdIdString)
    PADMLogMessage(CORE_MSG_DEBUG, "printVpdFieldData: %s", line);
  else if (sink == Sink::Debug)
    PADMLogMessage(CORE_MSG_DEBUG, "%s", line);
}

void printVpdField(const uint8_t *item, const uint8_t *value, int32_t length) {
  char line[kLineSize];
  Sink sink;
  if (!FormatLine(item, value, length, false, line, &sink)) return;
  if (sink == Sink::Print)
    pafxPrint(line);
  else
    debugPrint(4, "%s", line);
}

void DisplayVpdInfo(SDMDevice *device, const uint8_t *image, uint32_t length) {
  const int skip = !device || !CoreDeviceFamilyHas(device, kTraitVpdAllFields);
  ShowItems(image, length, [&](const uint8_t *item, const uint8_t *value, int32_t n) {
    printVpdFieldData(item, value, n, skip);
  });
}

void printVdp(const uint8_t *image, uint32_t length) { ShowItems(image, length, printVpdField); }

int GetHBAVPDData(SDMDevice *device) {
  if (!device) {
    pafxPrint("Adapter not found!");
    return 8;
  }
  if (!CoreDeviceFamilyHas(device, kTraitVpd)) {
    PrintLine("Option is not supported with current HBA %u (%s)!", device->Instance, sdm::Model(device));
    return 165;
  }
  uint8_t *buffer = nullptr;
  uint32_t got = 0, adapterStatus = 0;
  int result = ReadPortVpd(device, &buffer, &got, &adapterStatus);
  if (result == 115) {
    pafxPrint("Unable to allocate memory!");
    return 115;
  }
  if (result != 0) {
    const char *t = SDGetErrorString(adapterStatus);
    PrintLine("Unable to read VPD of this HBA %u). Error=(x%x) (%s)!", device->Instance, adapterStatus, t ? t : "");
    return 164;
  }
  int start = verifyVpdStartTag(buffer, got), end = start == 0 ? verifyVpdEndTag(buffer, got) : 0;
  if (start != 0 || end != 0) {
    if (start != 0)
      PADMLogMessage(CORE_MSG_DEBUG, "GetHBAVPDData: No start tag found (error=%d)", start);
    else
      PADMLogMessage(CORE_MSG_DEBUG, "GetHBAVPDData: No end tag found (error=%d)", end);
    PrintLine("VPD of HBA %u might be corrupted!", device->Instance);
    CoreFree(buffer);
    return 161;
  }
  PrintHBAHeader(device);
  DisplayVpdInfo(device, buffer, got);
  CoreFree(buffer);
  return 0;
}

int GetAllHBAsVPDData(void) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list) return 0;
  if (list->count == 0 || !list->head) {
    pafxPrint("No compatible HBA(s) found in current system !");
    return 8;
  }
  int result = 0;
  for (SDMDevice *d = list->head; d; d = d->next) {
    if (isFCOeHBA(d)) continue;
    int st = GetHBAVPDData(d);
    if (st != 0 && st != 165) result = st;
    if (bMenu) {
      pafxDiagnosticsPrint("\n\t\tPress <Enter> to continue: ");
      PAFX_GetEnterKeystroke();
    }
    OSSSleep(1);
  }
  return result;
}

int parseVPD(uint8_t *image, uint32_t length) {
  struct Version {
    const char *keyword;
    int fields;
    const char *log;
  };
  static const Version kVersions[] = {
      {"V1", 2, "EFI Version: %02d.%02d\n"},
      {"V4", 2, "BIOS Version: %02d.%02d\n"},
      {"V5", 2, "Fcode Version: %02d.%02d\n"},
      {"V3", 3, "Firmware Version: %02d.%02d.%02d\n"},
      {"RM", 3, "Flash Image Version: %02d.%02d.%02d\n"},
      {"V9", 3, "Flash Image Version: %02d.%02d.%02d\n"},
      {"VA", 3, "Family Firmware Version: %02d.%02d.%02d\n"},
  };
  static const char *const kSkipped[] = {"EC", "MN", "CC", "YA", "PN", "SN", "RV", "V0", "V2"};
  int result = 160;
  VpdWalkEnd end = WalkVpd(image, length, VpdZeroByte::Keyword, [&](const VpdItem &item) {
    if (item.tag == kVpdEndTag) {
      result = 0;
      return false;
    }
    if (item.tag == kVpdIdString) {
      printVpdField(image + item.offset, item.value, static_cast<int32_t>(item.length));
      return true;
    }
    if (item.tag == kVpdReadOnly) return true;
    for (const char *k : kSkipped)
      if (IsVpdKeyword(item, image, k)) return true;
    for (const Version &v : kVersions) {
      if (!IsVpdKeyword(item, image, v.keyword)) continue;
      uint8_t *value = image + item.offset + 3;
      int a = Field(value, item.length, 0), b = Field(value, item.length, 3), c = Field(value, item.length, 6);
      char text[32];
      if (v.fields == 2) {
        snprintf(text, sizeof text, "%02d.%02d", a, b);
        PADMLogMessage(CORE_MSG_DEBUG, v.log, a, b);
      } else {
        unsigned first = static_cast<uint8_t>(a);
        if (first > 99) first %= 100;
        a = static_cast<int>(first);
        snprintf(text, sizeof text, "%02d.%02d.%02d", a, b, c);
        PADMLogMessage(CORE_MSG_DEBUG, v.log, a, b, c);
      }
      size_t n = strnlen(text, item.length);
      memcpy(value, text, n);
      memset(value + n, 0, item.length - n);
      return true;
    }
    return false;  // the VPD-W header, RW and unknown keywords
  });
  return end == VpdWalkEnd::EndTag ? result : 160;
}

void DumpVpd(const uint8_t *bytes, uint32_t length) {
  if (!bytes) return;
  for (uint32_t i = 0; i < length; i++) printf("%02x%c", bytes[i], (i + 1) % 16 == 0 ? '\n' : ' ');
  if (length % 16 != 0) printf("\n");
}

void printTags(const uint8_t *image, uint32_t length) {
  if (!image) return;
  uint32_t off = 0;
  while (off < length) {
    const uint8_t tag = image[off];
    if (tag == kVpdEndTag) {
      printf(" 0x%02x\n", tag);
      return;
    }
    if (length - off < 3) return;
    uint32_t n;
    if (tag == kVpdIdString || tag == kVpdReadOnly || tag == kVpdReadWrite) {
      n = static_cast<uint32_t>(image[off + 1] | (image[off + 2] << 8));
      printf(" 0x%02x  %04X\n", tag, n);
    } else {
      n = image[off + 2];
    }
    if (n > length - off - 3) return;
    off += 3 + n;
  }
}

void printVdp2(const uint8_t *image, uint32_t length) {
  WalkVpd(image, length, VpdZeroByte::Step3, [&](const VpdItem &item) {
    const uint8_t *at = image + item.offset;
    const int n = static_cast<int>(item.length);
    const char *value = reinterpret_cast<const char *>(item.value);
    if (item.tag == kVpdIdString)
      printf(" 0x%02x  \"%.*s\"\n", item.tag, n, value);
    else if (item.tag == kVpdReadOnly || item.tag == kVpdReadWrite || item.tag == kVpdEndTag)
      printf(" 0x%02x\n", item.tag);
    else if (item.tag == 0x00)
      return true;
    else if ((at[0] == 'R' && at[1] == 'V') || (at[0] == 'R' && at[1] == 'W'))
      printf(" \"%2.2s\"  %02x\n", reinterpret_cast<const char *>(at), n > 0 ? item.value[0] : 0);
    else
      printf(" \"%2.2s\"  \"%.*s\"\n", reinterpret_cast<const char *>(at), n, value);
    return true;
  });
}

}  // extern "C"

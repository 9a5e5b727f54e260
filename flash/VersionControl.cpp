#include "flash/VersionControl.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cnaflash/CnaImageVersions.h"
#include "core/ChipFamily.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/LineReader.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

VersionCtrEntry *g_VersionCtrEntryList = nullptr;

namespace {

constexpr size_t kLineRoom = 255;     // 254 characters and the terminator
constexpr size_t kVersionText = 11;   // a version text is cut to this before splitting
constexpr int kFields = 9;

template <size_t N>
void CopyField(char (&field)[N], const std::string &text) {
  snprintf(field, N, "%s", text.c_str());
}

// The subsystem id text of the adapter side.
std::string IdText(const SDMDevice *d, uint32_t variable) {
  char text[16];
  snprintf(text, sizeof text, "0x%04x", SDGetVariableValue(d->DeviceHandle, d->DeviceCurrentNVRAM, variable) & 0xFFFF);
  return text;
}

bool SameId(const char *a, const std::string &b) {
  return strlen(a) == b.size() && strncasecmp(a, b.c_str(), b.size()) == 0;
}

// Fields of one line: split at commas and tabs, runs of separators count as
// one, fields after the ninth are dropped.
int SplitFields(const char *line, std::string fields[kFields]) {
  int n = 0;
  const char *p = line;
  while (*p && n < kFields) {
    while (*p == ',' || *p == '\t') ++p;
    if (!*p) break;
    const char *start = p;
    while (*p && *p != ',' && *p != '\t') ++p;
    fields[n++].assign(start, static_cast<size_t>(p - start));
  }
  return n;
}

bool SkippedLine(const char *line) {
  while (*line == ' ' || *line == '\t' || *line == '\r' || *line == '\n') ++line;
  return *line == 0 || *line == '#' || *line == ';';
}

// Versions compared part by part as numbers: <0, 0, >0.
int CompareParts(const uint8_t *a, const uint8_t *b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

bool CallsForUpdate(int mode, int order) {
  switch (mode) {
    case 0: return order < 0;
    case 2: return order <= 0;
    default: return order != 0;  // force downgrade
  }
}

}  // namespace

extern "C" {

VersionCtrEntry *CreateNewEntry(void) {
  return static_cast<VersionCtrEntry *>(calloc(1, sizeof(VersionCtrEntry)));
}

VersionCtrEntry *InsertNewEntry(VersionCtrEntry *entry) {
  if (!entry) return g_VersionCtrEntryList;
  entry->next = nullptr;
  if (!g_VersionCtrEntryList) {
    g_VersionCtrEntryList = entry;
  } else {
    VersionCtrEntry *tail = g_VersionCtrEntryList;
    while (tail->next) tail = tail->next;
    tail->next = entry;
  }
  return g_VersionCtrEntryList;
}

void DeleteFlashCtrVersionList(void) {
  VersionCtrEntry *e = g_VersionCtrEntryList;
  while (e) {
    VersionCtrEntry *next = e->next;
    free(e);
    e = next;
  }
  g_VersionCtrEntryList = nullptr;
  PADMLogMessage(CORE_MSG_DEBUG, "DeleteFlashCtrVersionList: OK.");
}

void PrintFlashCtrVersionList(const VersionCtrEntry *first) {
  int n = 1;
  for (const VersionCtrEntry *e = first; e; e = e->next, ++n)
    PADMLogMessage(CORE_MSG_DEBUG, "%2d: %s %s %s %d.%02d %d.%02d %d.%02d %d.%02d.%02d %s %02d.%02d.%02d ", n,
                   e->SubsystemDeviceId, e->SubsystemVendorId, e->Model, e->BiosVersion[0], e->BiosVersion[1],
                   e->EfiVersion[0], e->EfiVersion[1], e->FCodeVersion[0], e->FCodeVersion[1],
                   e->FirmwareVersion[0], e->FirmwareVersion[1], e->FirmwareVersion[2], e->ImageFile,
                   e->MultibootVersion[0], e->MultibootVersion[1], e->MultibootVersion[2]);
}

int FillVersion(const char *text, uint8_t *destination, size_t width) {
  if (!text || !destination) return -1;
  const std::string cut(text, strnlen(text, kVersionText));
  size_t stored = 0, at = 0;
  while (at <= cut.size() && stored < width) {
    size_t dot = cut.find('.', at);
    if (dot == std::string::npos) dot = cut.size();
    if (dot > at) destination[stored++] = static_cast<uint8_t>(strtoul(cut.substr(at, dot - at).c_str(), nullptr, 10));
    at = dot + 1;
  }
  if (stored > 0 && stored < width) destination[stored] = 0;
  return 0;
}

uint32_t BuildFlashCtrListFromFile(const char *path) {
  FILE *f = path ? CoreOpenRegularStream(path, "r", 0) : nullptr;
  if (!f) return 330;
  const uint32_t st = hbacore::BuildFlashCtrListFromStream(f);
  fclose(f);
  if (st == 0) PrintFlashCtrVersionList(g_VersionCtrEntryList);
  return st;
}

VersionCtrEntry *GetVersionFromFlashCtrFile(SDMDevice *device, VersionCtrEntry *destination) {
  if (!device || !destination) return destination;
  const std::string ssdid = IdText(device, SD_NVRAM_VAR_SUBSYSTEM_ID);
  const std::string ssvid = IdText(device, SD_NVRAM_VAR_SUBSYSTEM_VENDOR);
  for (const VersionCtrEntry *e = g_VersionCtrEntryList; e; e = e->next) {
    if (SameId(e->SubsystemDeviceId, ssdid) && SameId(e->SubsystemVendorId, ssvid)) {
      memcpy(destination, e, sizeof *destination);
      break;
    }
  }
  return destination;
}

VersionCtrEntry *BuildFlashCtrListFromHBA(SDMDevice *device, VersionCtrEntry *destination) {
  if (!device || !destination) return nullptr;
  const auto *node = reinterpret_cast<const HbaDeviceNodeProperty *>(device->DeviceNodeProperty);
  CopyField(destination->SubsystemDeviceId, IdText(device, SD_NVRAM_VAR_SUBSYSTEM_ID));
  CopyField(destination->SubsystemVendorId, IdText(device, SD_NVRAM_VAR_SUBSYSTEM_VENDOR));
  CopyField(destination->Model, std::string(node->Model, strnlen(node->Model, sizeof node->Model)));
  char text[sizeof node->OptionRomVersion + 1] = {0};
  char clean[sizeof text] = {0};
  memcpy(text, node->OptionRomVersion, sizeof node->OptionRomVersion);
  CleanStr(text, clean);
  FillVersion(clean, destination->BiosVersion, sizeof destination->BiosVersion);
  const int32_t family = CoreGetVCXType(device);
  if (!CoreFamilyHas(family, kTrait4GbOrNewer)) {
    memcpy(text, node->FirmwareVersion, sizeof node->FirmwareVersion);
    FillVersion(text, destination->FirmwareVersion, sizeof destination->FirmwareVersion);
  } else {
    if (node->OptionRomFlags & 0x2) memcpy(destination->EfiVersion, node->EfiVersion, 2);
    memcpy(destination->FCodeVersion, node->FCodeVersion, 2);
    if (node->OptionRomFlags & 0x1) memcpy(destination->FirmwareVersion, node->FlashFwVersion, 3);
  }
  if (CoreFamilyHas(family, kTrait8GbOrNewer)) {
    SFlashImageVersion versions;
    memset(&versions, 0, sizeof versions);
    if (GetExistingCNAFlashImageVersions(device, &versions) == 0) {
      memcpy(destination->MultibootVersion, versions.MultibootExisting, 3);
      PADMLogMessage(CORE_MSG_DEBUG, "BuildFlashCtrListFromHBA: MultibootVersion=%02d%02d%02d",
                     versions.MultibootExisting[0], versions.MultibootExisting[1], versions.MultibootExisting[2]);
    }
  }
  return destination;
}

int GetFlashUpdatePolicy(SDMDevice *device, const VersionCtrEntry *adapterEntry, const VersionCtrEntry *fileEntry) {
  const int32_t family = device ? CoreGetVCXType(device) : 2;
  const int mode = g_iFlashMode;
  PADMLogMessage(CORE_MSG_DEBUG, "GetFlashUpdatePolicy: VCXType=%d FlashMode=%d", family, mode);
  switch (mode) {
    case 1: PADMLogMessage(CORE_MSG_DEBUG, "Force Write mode."); return 1;
    case 0: PADMLogMessage(CORE_MSG_DEBUG, "Standard mode."); break;
    case 2: PADMLogMessage(CORE_MSG_DEBUG, "Force ReWrite mode."); break;
    case 3: PADMLogMessage(CORE_MSG_DEBUG, "Force Downgrade mode."); break;
    default: PADMLogMessage(CORE_MSG_DEBUG, "GetFlashUpdatePolicy: Unknown command line option!"); return 0;
  }
  if (!adapterEntry || !fileEntry) return 0;
  const VersionCtrEntry &a = *adapterEntry, &f = *fileEntry;
  auto calls = [mode](const uint8_t *x, const uint8_t *y, size_t n) { return CallsForUpdate(mode, CompareParts(x, y, n)); };
  int update = 0;
  if (CoreFamilyHas(family, kTraitPolicyMultiboot)) {
    update = calls(a.MultibootVersion, f.MultibootVersion, 3);
  } else if (CoreFamilyHas(family, kTraitPolicyComponents)) {
    update = calls(a.BiosVersion, f.BiosVersion, 2) || calls(a.EfiVersion, f.EfiVersion, 2) ||
             calls(a.FCodeVersion, f.FCodeVersion, 2) || calls(a.FirmwareVersion, f.FirmwareVersion, 3);
    if (!update && mode == 0 && CoreFamilyHas(family, kTrait8GbOrNewer))
      update = calls(a.MultibootVersion, f.MultibootVersion, 3);
  } else {
    update = calls(a.BiosVersion, f.BiosVersion, 2);
  }
  PADMLogMessage(CORE_MSG_DEBUG, "GetFlashUpdatePolicy: return iUpdateStatus=%d", update);
  return update;
}

}  // extern "C"

namespace hbacore {

uint32_t BuildFlashCtrListFromStream(FILE *f) {
  // Fields 4 to 9 are inherited by later lines that lack them.
  std::string kept[kFields];
  char line[kLineRoom];
  while (hbacore::ReadLinePiece(f, line)) {
    line[strcspn(line, "\r\n")] = 0;
    if (SkippedLine(line)) continue;
    VersionCtrEntry *e = CreateNewEntry();
    if (!e) {
      DeleteFlashCtrVersionList();
      return 115;
    }
    std::string fields[kFields];
    const int n = SplitFields(line, fields);
    for (int i = 3; i < n; ++i) kept[i] = fields[i];
    CopyField(e->SubsystemDeviceId, fields[0]);
    CopyField(e->SubsystemVendorId, fields[1]);
    CopyField(e->Model, fields[2]);
    FillVersion(kept[3].c_str(), e->BiosVersion, sizeof e->BiosVersion);
    FillVersion(kept[4].c_str(), e->EfiVersion, sizeof e->EfiVersion);
    FillVersion(kept[5].c_str(), e->FCodeVersion, sizeof e->FCodeVersion);
    FillVersion(kept[6].c_str(), e->FirmwareVersion, sizeof e->FirmwareVersion);
    const size_t blanks = kept[7].find_first_not_of(' ');
    CopyField(e->ImageFile, blanks == std::string::npos ? std::string() : kept[7].substr(blanks));
    FillVersion(kept[8].c_str(), e->MultibootVersion, sizeof e->MultibootVersion);
    InsertNewEntry(e);
  }
  return 0;
}

}  // namespace hbacore

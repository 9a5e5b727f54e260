#include "cnaflash/CnaImageVersions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "cnaflash/MultibootFirmware.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/VpdRecord.h"
#include "flash/FlashMemoBlock.h"
#include "flash/ImageLayoutTable.h"
#include "flash/PldmHeader.h"
#include "zduapi/src/common/src/utils.h"

namespace {

constexpr uint32_t kVpdText = 256;
constexpr int kBadPackage = 522;

// The decimal value of the digits among the first n characters.
uint8_t Decimal(const char *text, size_t n) {
  unsigned v = 0;
  for (size_t i = 0; i < n && text[i]; ++i)
    if (text[i] >= '0' && text[i] <= '9') v = v * 10 + static_cast<unsigned>(text[i] - '0');
  return static_cast<uint8_t>(v);
}

int ReadKeyword(SDMDevice *device, const char *keyword, char *text) {
  memset(text, 0, kVpdText);
  const int st = retrieveSpecificVpdField(device, keyword, text, kVpdText);
  if (st != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetExistingCNAFlashImageVersions: VPD keyword %s not read (%d)", keyword, st);
    text[0] = '\0';
  }
  return st;
}

// "MM.mm": major from characters 0-1, minor from 3-4.
void TwoPart(const char *text, uint8_t out[2]) {
  const size_t n = strlen(text);
  out[0] = Decimal(text, n < 2 ? n : 2);
  out[1] = n > 3 ? Decimal(text + 3, 2) : 0;
}

void ThreePart(const char *text, uint8_t out[3]) {
  const size_t n = strlen(text);
  if (n == 8) {
    for (int i = 0; i < 3; ++i) out[i] = Decimal(text + 3 * i, 2);
  } else if (n == 11) {
    for (int i = 0; i < 3; ++i) out[i] = Decimal(text + 4 * i, 3);
  } else {
    hbacore::VpdVersionParts(text, out);
  }
}

int FromVpd(SDMDevice *device, SFlashImageVersion *v) {
  char text[kVpdText];
  ReadKeyword(device, "V1", text);
  TwoPart(text, v->FcEfiExisting);
  ReadKeyword(device, "V3", text);
  ThreePart(text, v->FcFirmwareExisting);
  ReadKeyword(device, "V4", text);
  TwoPart(text, v->FcBiosExisting);
  ReadKeyword(device, "V5", text);
  TwoPart(text, v->FcFcodeExisting);
  int st = 0;
  for (const char *kw : {"VV", "RM", "V9"}) {
    st = ReadKeyword(device, kw, text);
    if (st == 0) break;
  }
  hbacore::VpdVersionParts(st == 0 ? text : "", v->MultibootExisting);
  if (ReadKeyword(device, "VA", text) == 0) {
    std::string digits;
    for (const char *p = text; *p; ++p)
      if (*p >= '0' && *p <= '9') digits += *p;
    auto pair = [&](size_t i) { return digits.size() > 2 * i ? Decimal(digits.c_str() + 2 * i, 2) : uint8_t{0}; };
    v->FfvExisting[0] = pair(0);
    v->FfvExisting[1] = pair(1);
    v->FfvExisting[3] = pair(2);
  }
  return st;
}

}  // namespace

namespace hbacore {

void VpdVersionParts(const char *text, uint8_t parts[3]) {
  parts[0] = parts[1] = parts[2] = 0;
  if (!text) return;
  if (strchr(text, '.')) {
    const char *p = text;
    for (int i = 0; i < 3 && p; ++i) {
      const char *dot = strchr(p, '.');
      parts[i] = Decimal(p, dot ? static_cast<size_t>(dot - p) : strlen(p));
      p = dot ? dot + 1 : nullptr;
    }
    return;
  }
  std::string digits;
  for (const char *p = text; *p; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  for (size_t i = 0; i < 3 && 2 * i < digits.size(); ++i) parts[i] = Decimal(digits.c_str() + 2 * i, 2);
}

}  // namespace hbacore

extern "C" {

int GetExistingCNAFlashImageVersions(SDMDevice *device, SFlashImageVersion *versions) {
  if (!device || !versions) return 8;
  const int32_t family = CoreGetVCXType(device);
  if (CoreFamilyHas(family, kTraitMbiInFirmwareBlock)) return getMBImageVersionInFirmwareFromAdapter(device, versions);
  if (CoreFamilyHas(family, kTraitMbiFromMemo)) {
    SFlashMemoBlock memo{};
    const int st = GetAdapterFlashMemoBlock(device, &memo);
    if (st == 0) memcpy(versions->MultibootExisting, memo.MbiVersion, 3);
    return st;
  }
  return FromVpd(device, versions);
}

int GetExistingAndNewFlashImageVersions(SDMDevice *device, const char *path, SFlashImageVersion *versions) {
  if (!versions || !path) return 8;
  if (device) {
    const int st = GetExistingCNAFlashImageVersions(device, versions);
    PADMLogMessage(CORE_MSG_DEBUG, "GetExistingAndNewFlashImageVersions: adapter versions status %d", st);
  }
  long size = 0;
  int st = getFileSize(path, &size);
  if (st != 0) return st;
  if (size <= 0 || size > 0x7FFFFFFF) return 13;
  std::vector<uint8_t> file;
  try {
    file.assign(static_cast<size_t>(size), 0);
  } catch (const std::bad_alloc &) {
    return 115;
  }
  FILE *f = CoreOpenRegularStream(path, "rb", 0);
  if (!f) return 1;
  const size_t got = fread(file.data(), 1, file.size(), f);
  fclose(f);
  if (got != file.size()) return 13;
  const uint8_t *data = file.data();
  uint32_t length = static_cast<uint32_t>(file.size());
  if (CoreIsPLDMFwImage(data, length)) {
    const uint32_t header = CoreGetPLDMFwImageHeaderSize(data, length);
    if (header == 0 || header >= length) return kBadPackage;
    data += header;
    length -= header;
  }
  const auto *table = reinterpret_cast<const ILT_Header_t *>(data);
  if (length < sizeof(ILT_Header_t) || !ILT_Header_CompareSignature(table)) return ILT_STATUS_BAD_SIGNATURE;
  st = GetILTImageBuildDate(table, versions);
  versions->MultibootNew[0] = table->imageVerMajor;
  versions->MultibootNew[1] = table->imageVerMinor;
  versions->MultibootNew[2] = table->imageVerSubMinor;
  return st;
}

int GetFlashImageVersionPreUpdateInfo(SDMDevice *device, const char *path, SFlashImageVersion *versions) {
  const int st = GetExistingAndNewFlashImageVersions(device, path, versions);
  if (st != 0) return st == 1 ? -1 : -2;
  const uint8_t *o = versions->MultibootExisting, *n = versions->MultibootNew;
  const bool other = CompareCNAFlashImageVersion(versions) != 0;
  PADMLogMessage(CORE_MSG_DEBUG,
                 other ? "GetFlashImageVersionPreUpdateInfo: Updating from the current version v%02d%02d%02d to the "
                         "new version v%02d%02d%02d"
                       : "GetFlashImageVersionPreUpdateInfo: Updating from the current version v%02d%02d%02d to the "
                         "same version v%02d%02d%02d",
                 o[0], o[1], o[2], n[0], n[1], n[2]);
  return other ? 1 : 0;
}

int CompareCNAFlashImageVersion(const SFlashImageVersion *versions) {
  if (!versions) return 0;
  char existing[16], fresh[16];
  const uint8_t *o = versions->MultibootExisting, *n = versions->MultibootNew;
  snprintf(existing, sizeof existing, "%02d%02d%02d", o[0], o[1], o[2]);
  snprintf(fresh, sizeof fresh, "%02d%02d%02d", n[0], n[1], n[2]);
  return strcmp(fresh, existing);
}

int DisplayFlashComponentVersions(const SFlashImageVersion *versions) {
  if (!versions) return 0;
  char text[128];
  auto two = [&](const char *label, const uint8_t *v) {
    snprintf(text, sizeof text, "%-34s: %d.%02d", label, v[0], v[1]);
    pafxPrint(text);
  };
  auto three = [&](const char *label, const uint8_t *v) {
    snprintf(text, sizeof text, "%-34s: %d.%02d.%02d", label, v[0], v[1], v[2]);
    pafxPrint(text);
  };
  two("BIOS Version", versions->FcBiosNew);
  two("FCode Version", versions->FcFcodeNew);
  two("UEFI Version", versions->FcEfiNew);
  three("Firmware Version", versions->FcFirmwareNew);
  two("PXE Boot Version", versions->NicBiosNew);
  two("NIC FCode Version", versions->NicFcodeNew);
  two("NIC EFI Version", versions->NicEfiNew);
  three("MPI Version", versions->MpiFirmwareNew);
  three("EDC Version", versions->EdcFirmwareNew);
  return 0;
}

void PrintCNAFlashImageVersionFromAdapter(SDMDevice *device) {
  if (!device) return;
  pafxPrint("\n    Flash Image (CNA): ");
  // Only the earliest converged adapter keeps its image version where this
  // reader looks; the others show N/A once.
  if (!CoreDeviceFamilyHas(device, kTraitCnaImageVersion)) {
    pafxPrint("\tCurrent Version: N/A\n");
    return;
  }
  SFlashImageVersion v{};
  if (GetExistingCNAFlashImageVersions(device, &v) == 0) {
    char text[64];
    snprintf(text, sizeof text, "\tCurrent Version: v%02d%02d%02d\n", v.MultibootExisting[0], v.MultibootExisting[1],
             v.MultibootExisting[2]);
    pafxPrint(text);
  } else {
    pafxPrint("N/A\n");
  }
}

}  // extern "C"

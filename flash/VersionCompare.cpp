#include "flash/VersionCompare.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ChipFamily.h"
#include "core/CoreLog.h"

namespace {

constexpr int kParts = 4;

// The numbers of a version text; the count of numbers found.
int Split(char *text, unsigned long numbers[kParts]) {
  int n = 0;
  char *save = nullptr;
  for (char *t = strtok_r(text, "-:.", &save); t && n < kParts; t = strtok_r(nullptr, "-:.", &save))
    numbers[n++] = strtoul(t, nullptr, 10);
  return n;
}

int CompareTexts(const char *adapter, const char *image) {
  char a[32], b[32];
  snprintf(a, sizeof a, "%s", adapter);
  snprintf(b, sizeof b, "%s", image);
  return VersionCompare(a, b);
}

int Compare2(const uint8_t *adapter, const uint8_t *image) {
  char a[16], b[16];
  snprintf(a, sizeof a, "%d.%02d", adapter[0], adapter[1]);
  snprintf(b, sizeof b, "%d.%02d", image[0], image[1]);
  return CompareTexts(a, b);
}

int Compare3(const uint8_t *adapter, const uint8_t *image) {
  char a[16], b[16];
  snprintf(a, sizeof a, "%d.%02d.%02d", adapter[0], adapter[1], adapter[2]);
  snprintf(b, sizeof b, "%d.%02d.%02d", image[0], image[1], image[2]);
  return CompareTexts(a, b);
}

int Compare4(const uint8_t *adapter, const uint8_t *image) {
  char a[20], b[20];
  snprintf(a, sizeof a, "%d.%02d.%02d.%02d", adapter[0], adapter[1], adapter[2], adapter[3]);
  snprintf(b, sizeof b, "%d.%02d.%02d.%02d", image[0], image[1], image[2], image[3]);
  return CompareTexts(a, b);
}

int CompareBoot(const uint8_t *aBios, const uint8_t *iBios, const uint8_t *aFcode, const uint8_t *iFcode,
                const uint8_t *aEfi, const uint8_t *iEfi, int (*compare)(const uint8_t *, const uint8_t *)) {
  int r = compare(aBios, iBios);
  if (r == 0) r = compare(aFcode, iFcode);
  if (r == 0) r = compare(aEfi, iEfi);
  return r;
}

}  // namespace

extern "C" {

int VersionCompare(char *text1, char *text2) {
  if (!text1 || !text2) return -2;
  unsigned long a[kParts] = {0}, b[kParts] = {0};
  Split(text1, a);
  const int n = Split(text2, b);
  if (n == 0) return -2;
  for (int i = 0; i < n; ++i) {
    if (a[i] > b[i]) return 1;
    if (a[i] < b[i]) return -1;
  }
  return 0;
}

int CompareVarekFlashComponentsVersion(SDMDevice *device, const SFlashComponentsVersion *adapter,
                                       const SFlashImageVersion *image, uint32_t type) {
  if (!device || !adapter || !image || CoreGetVCXType(device) <= 24) return -1;
  int r = -1;
  switch (type) {
    case 1:
      r = CompareBoot(adapter->BiosVersion, image->FcBiosNew, adapter->FcodeVersion, image->FcFcodeNew,
                      adapter->EfiVersion, image->FcEfiNew, Compare2);
      break;
    case 9: r = Compare3(adapter->PepSoftRomVersion, image->BootloaderNew); break;
    case 10: r = Compare3(adapter->PepFwVersion, image->EdcFirmwareNew); break;
    case 11: r = Compare3(adapter->MpiFwVersion, image->MpiFirmwareNew); break;
    case 12: r = Compare3(adapter->RiscFwVersion, image->FcFirmwareNew); break;
    default: return -1;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "CompareVarekFlashComponentsVersion: type %u: %d", type, r);
  return r;
}

int CompareFlashComponentsVersion(SDMDevice *device, const SFlashComponentsVersion *adapter,
                                  const SFlashComponentsVersion *image, uint32_t type) {
  if (!device || !adapter || !image || CoreGetVCXType(device) <= 24) return -1;
  int r = -1;
  switch (type) {
    case 1:
      r = CompareBoot(adapter->BiosVersion, image->BiosVersion, adapter->FcodeVersion, image->FcodeVersion,
                      adapter->EfiVersion, image->EfiVersion, Compare3);
      break;
    case 2:
      r = CompareBoot(adapter->BiosExpVersion, image->BiosExpVersion, adapter->FcodeExpVersion,
                      image->FcodeExpVersion, adapter->EfiExpVersion, image->EfiExpVersion, Compare3);
      break;
    case 3: r = Compare3(adapter->MpiSoftRomVersion, image->MpiSoftRomVersion); break;
    case 4: r = Compare4(adapter->PcieSerdesVersion, image->PcieSerdesVersion); break;
    case 5: r = Compare4(adapter->PepBoardConfigVersion, image->PepBoardConfigVersion); break;
    case 6: r = Compare3(adapter->FcBoardConfigVersion, image->FcBoardConfigVersion); break;
    case 7: r = Compare3(adapter->FwPreloadVersion, image->FwPreloadVersion); break;
    case 8: r = Compare4(adapter->FcSoftRomVersion, image->FcSoftRomVersion); break;
    case 9: r = Compare4(adapter->PepSoftRomVersion, image->PepSoftRomVersion); break;
    case 10: r = Compare4(adapter->PepFwVersion, image->PepFwVersion); break;
    case 11: r = Compare3(adapter->MpiFwVersion, image->MpiFwVersion); break;
    case 12: r = Compare3(adapter->RiscFwVersion, image->RiscFwVersion); break;
    case 14: r = Compare3(adapter->SignatureVersion, image->SignatureVersion); break;
    default: return -1;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "CompareFlashComponentsVersion: type %u: %d", type, r);
  return r;
}

}  // extern "C"

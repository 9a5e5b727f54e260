#include "cnaflash/zdfu/ZdfuImageQueries.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <tuple>

#include "cnaflash/zdfu/ZdfuDevice.h"
#include "cnaflash/zdfu/ZdfuImageCheck.h"
#include "cnaflash/zdfu/ZdfuLayoutTable.h"

namespace {

constexpr size_t kText = sizeof(ZdfuFlashVersions::MultiBootVersion);
constexpr uint32_t kMbvMinimumSize = 0xC0002;
constexpr size_t kMaxChipRevisions = 8;

void PutImageVersion(ZdfuFlashVersions *v, unsigned major, unsigned minor, unsigned subMinor, const char *f2) {
  snprintf(v->MultiBootVersion, kText, "%d.%.2d.%.2d", major, minor, subMinor);
  snprintf(v->MultiBootVersionF2, kText, f2, major, minor, subMinor);
}

bool Zero(const ZdfuComponentVersion &c) { return !c.major && !c.minor && !c.subMinor; }

void PutFirmware(char *text, const ZdfuComponentVersion &c) {
  if (!Zero(c)) snprintf(text, kText, "%u.%.2u.%.2u", c.major, c.minor, c.subMinor);
}

void PutComponent(char *text, const ZdfuComponentVersion &c) {
  if (!Zero(c)) snprintf(text, kText, "%u.%u.%u", c.major, c.minor, c.subMinor);
}

// The adapter list of one query: grows geometrically; a set finds repeats.
class AdapterList {
 public:
  ~AdapterList() { free(entries_); }
  // 0 added or already held; 4 no memory.
  uint32_t Add(const SupportedAdapterId &id, bool *added) {
    *added = false;
    auto key = std::make_tuple(id.DeviceId, id.VendorId, id.SubsystemDeviceId, id.SubsystemVendorId);
    if (seen_.count(key)) return 0;
    if (count_ == capacity_) {
      uint32_t capacity = capacity_ ? capacity_ * 2 : 8;
      void *grown = realloc(entries_, sizeof(SupportedAdapterId) * capacity);
      if (!grown) return ZDFU_STATUS_OUT_OF_MEMORY;
      entries_ = static_cast<SupportedAdapterId *>(grown);
      capacity_ = capacity;
    }
    entries_[count_++] = id;
    seen_.insert(key);
    *added = true;
    return 0;
  }
  uint32_t count() const { return count_; }
  SupportedAdapterId *Release() {
    SupportedAdapterId *list = entries_;
    entries_ = nullptr;
    return list;
  }

 private:
  SupportedAdapterId *entries_ = nullptr;
  uint32_t count_ = 0, capacity_ = 0;
  std::set<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> seen_;
};

const char *ChipRevisionName(uint16_t value, char *buffer, size_t size) {
  switch (value) {
    case 1: return "A0";
    case 2:
    case 0x54: return "B0";
    case 0x55: return "B1";
    case 0x58: return "C0";
    case 0x5C: return "D0";
    default: snprintf(buffer, size, "0x%2.2X", value); return buffer;
  }
}

// Which of the two older series' firmware texts the buffer holds, in one
// pass: "VCX", two series digits, "xx", any character, "Firmware".
int SeriesFirmwareText(const uint8_t *image, size_t size) {
  static const char kTail[] = "Firmware";
  constexpr size_t kLength = 16;
  bool found71 = false;
  if (size < kLength) return 0;
  const uint8_t *end = image + size - kLength + 1;
  for (const uint8_t *p = image; p < end; ++p) {
    p = static_cast<const uint8_t *>(memchr(p, 'V', static_cast<size_t>(end - p)));
    if (!p) break;
    if (memcmp(p, "VCX", 3) != 0 || p[5] != 'x' || p[6] != 'x' || memcmp(p + 8, kTail, 8) != 0) continue;
    if (p[3] == '4' && p[4] == '9') return 49;
    if (p[3] == '7' && p[4] == '1') found71 = true;
  }
  return found71 ? 71 : 0;
}

}  // namespace

extern "C" {

void zdfuFormatBootVersion(char *text, const ZdfuBootVersion &v) {
  if (v.major || v.minor) snprintf(text, kText, "%u.%u", v.major, v.minor);
}

void zdfuFormatPxeVersion(char *text, const ZdfuBootVersion &v) {
  if (!v.major && !v.minor) return;
  char digits[3];
  snprintf(digits, sizeof digits, "%.2x", v.major);
  snprintf(text, kText, "%c.0.%c.%x", digits[0], digits[1], v.minor);
}

int zdfuValidateMBV(const uint8_t *image, uint32_t size) {
  if (!image || size < kMbvMinimumSize) {
    zdfuLogMessage(ZDFU_LOG_WARNING, "zdfuValidateMBV: Image too small");
    return 0;
  }
  if (memcmp(image + ZDFU_MBV_OFFSET, "ZMBV", 4) == 0) return 1;
  zdfuLogMessage(ZDFU_LOG_WARNING, "zdfuValidateMBV: Invalid signature");
  return 0;
}

uint32_t zdfuGetFirmwareImageVersion(ZdfuFlashVersions *v, uint32_t size, const uint8_t *image) {
  if (!v || !image) return ZDFU_STATUS_MISSING_ARGUMENT;
  memset(v, 0, sizeof *v);
  if (!zdfuILT_ValidateILTHeader(image, size)) {
    if (zdfuValidateMBV(image, size)) {
      const uint8_t *block = image + ZDFU_MBV_OFFSET;
      PutImageVersion(v, block[4], block[5], block[6], "%d.%d.%d");
      return 0;
    }
    zdfuLogMessage(ZDFU_LOG_ERROR, "zdfuGetFirmwareImageVersion: Invalid ILTHeader");
    return ZDFU_STATUS_BAD_ILT_HEADER;
  }
  const ILT_Header_t *header = reinterpret_cast<const ILT_Header_t *>(image);
  if (!zdfuILT_Header_CompareSignature(header)) {
    zdfuLogMessage(ZDFU_LOG_ERROR, "zdfuGetFirmwareImageVersion: Invalid ILTHeader signature");
    return ZDFU_STATUS_BAD_ILT_HEADER;
  }
  PutImageVersion(v, header->imageVerMajor, header->imageVerMinor, header->imageVerSubMinor, "%u.%u.%u");
  ZdfuImageVersions r;
  memset(&r, 0, sizeof r);
  if (zdfuGetImageFWVersions(image, size, &r) != 0) return 0;
  PutFirmware(v->FCFirmwareVersion, r.RiscFirmware);
  PutFirmware(v->FCoEFirmwareVersion, r.FcoeFirmware);
  PutFirmware(v->NICFirmwareVersion, r.MpiFirmware);
  PutFirmware(v->NICFirmwareVersion, r.Firmware);
  zdfuFormatPxeVersion(v->NicBiosBoot, r.NicBios);
  zdfuFormatBootVersion(v->NicFCodeBoot, r.NicFcode);
  zdfuFormatPxeVersion(v->NicEFIBoot, r.NicEfi);
  zdfuFormatBootVersion(v->FCBiosBoot, r.FcBios);
  zdfuFormatBootVersion(v->FCFCodeBoot, r.FcFcode);
  zdfuFormatBootVersion(v->FCEFIBoot, r.FcEfi);
  zdfuFormatBootVersion(v->FCoEBiosBoot, r.FcoeBios);
  zdfuFormatBootVersion(v->FCoEFCodeBoot, r.FcoeFcode);
  zdfuFormatBootVersion(v->FCoEEFIBoot, r.FcoeEfi);
  zdfuFormatBootVersion(v->iSCSIBiosBoot, r.IscsiBios);
  zdfuFormatBootVersion(v->iSCSIFCodeBoot, r.IscsiFcode);
  zdfuFormatBootVersion(v->iSCSIEFIBoot, r.IscsiEfi);
  PutComponent(v->CRBInit, r.CRBinit);
  PutComponent(v->BootLoader, r.Bootloader);
  PutComponent(v->PegTune, r.Pegtune);
  return 0;
}

uint32_t zdfuGetFirmwareImageSupportedAdapters(SupportedAdapterId **list, uint32_t *count, const uint8_t *image,
                                               uint32_t size) {
  if (!list || !count) return ZDFU_STATUS_MISSING_ARGUMENT;
  *count = 0;
  *list = nullptr;
  if (!g_zdfuLogMsg && gDeviceUpdateFunctionCount > 0)
    g_zdfuLogMsg = gDeviceUpdateFunctions[gDeviceUpdateFunctionCount - 1].LogMessage;
  if (!image || !zdfuILT_ValidateILTHeader(image, size)) {
    zdfuLogMessage(ZDFU_LOG_ERROR, "zdfuGetFirmwareImageSupportedAdapters: Invalid ILTHeader");
    return ZDFU_STATUS_BAD_ILT_HEADER;
  }
  if (!zdfuILT_Header_CompareSignature(reinterpret_cast<const ILT_Header_t *>(image))) {
    zdfuLogMessage(ZDFU_LOG_ERROR, "zdfuGetFirmwareImageSupportedAdapters: Invalid ILTHeader signature");
    return ZDFU_STATUS_BAD_ILT_HEADER;
  }
  uint16_t lists = zdfuILT_CardType_Header_GetNumOfCardTypeList(image, size);
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuGetFirmwareImageSupportedAdapters: numberOfCardType=%x", lists);
  uint32_t result = 0;
  AdapterList adapters;
  zdfuCardListWalk walk(image, size);
  for (uint16_t i = 0; i < lists; ++i) {
    const ILT_CardTypeList_t *cards = walk.Next();
    if (!cards) {
      // The lists behind one that lies outside the image cannot be found
      // either.
      result = ZDFU_STATUS_MALFORMED_INPUT;
      break;
    }
    if (cards->cardType == 0 && lists != 1) continue;
    zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuGetFirmwareImageSupportedAdapters: list i=%x list->noEntriesInList=%x", i,
                   cards->noEntriesInList);
    for (uint16_t e = 0; e < cards->noEntriesInList; ++e) {
      const ILT_CardTypeList_Entry_t *entry = zdfuCardListWalk::Entry(cards, e);
      SupportedAdapterId id{entry->deviceID, entry->vendorID, entry->ssdid, entry->ssvid};
      bool added = false;
      if (adapters.Add(id, &added) != 0) {
        result = ZDFU_STATUS_OUT_OF_MEMORY;
        break;
      }
      if (added)
        zdfuLogMessage(ZDFU_LOG_DEBUG,
                       "zdfuGetFirmwareImageSupportedAdapters: added entry sid=%4.4x vid=%4.4x ssid=%4.4x svid=%4.4x",
                       id.DeviceId, id.VendorId, id.SubsystemDeviceId, id.SubsystemVendorId);
    }
    if (result == ZDFU_STATUS_OUT_OF_MEMORY) break;
  }
  *count = adapters.count();
  *list = adapters.Release();
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuGetFirmwareImageSupportedAdapters: returns %u entries", *count);
  return result;
}

uint32_t zdfuGetFirmwareImageSupportedAdaptersV2(SupportedAdapterId **list, uint32_t *count, char **chipText,
                                                 const uint8_t *image, uint32_t size) {
  if (!chipText) return ZDFU_STATUS_MISSING_ARGUMENT;
  char *text = static_cast<char *>(zdfuZMalloc(ZDFU_CHIP_TEXT_SIZE));
  if (!text) return ZDFU_STATUS_OUT_OF_MEMORY;
  uint32_t status = zdfuGetFirmwareImageSupportedAdapters(list, count, image, size);
  if (status != 0) {
    zdfuLogMessage(ZDFU_LOG_ERROR, "zdfuGetFirmwareImageSupportedAdaptersV2: Failure retrieving cardList");
    free(text);
    return status;
  }
  bool brenlow = false, k9t = false;
  for (uint32_t i = 0; i < *count; ++i) {
    brenlow = brenlow || zdfuIsBrenlowDevice((*list)[i].DeviceId);
    k9t = k9t || zdfuIsK9TDevice((*list)[i].DeviceId);
  }
  const ILT_Header_t *header = reinterpret_cast<const ILT_Header_t *>(image);
  uint16_t entries = zdfuILT_Header_GetNumOfRegionEntries(header);
  uint16_t values[kMaxChipRevisions];
  size_t held = 0;
  auto add = [&](uint16_t value) {
    for (size_t i = 0; i < held; ++i)
      if (values[i] == value) return;
    if (held < kMaxChipRevisions) values[held++] = value;
  };
  if (entries > 1) {
    for (uint16_t i = 0; i + 1 < entries; ++i) {
      const ILT_Region_t *region = zdfuILT_Region_GetRegionByIndex(header, size, i);
      if (!region) continue;
      add(region->chipRevision);
      if (brenlow) {
        if (region->regionType == 1) {
          add(1);
          add(2);
        }
      } else if (k9t) {
        if (region->regionType == 0x74) add(0x54);
        if (region->regionType == 0x97) add(0x58);
      }
    }
  }
  std::string joined;
  for (size_t i = 0; i < held; ++i) {
    if (values[i] == 0) continue;
    char buffer[8];
    if (!joined.empty()) joined += ", ";
    joined += ChipRevisionName(values[i], buffer, sizeof buffer);
  }
  snprintf(text, ZDFU_CHIP_TEXT_SIZE, "%s", joined.empty() ? "UNKNOWN" : joined.c_str());
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuGetFirmwareImageSupportedAdaptersV2 reporting chipID's [%s]", text);
  *chipText = text;
  return 0;
}

uint32_t zdfuGetFirmwareImageSupportedAdaptersV3(SupportedAdapterId **list, uint32_t *count, char **chipText,
                                                 const uint8_t *image, uint32_t size) {
  if (!list || !count || !chipText) return ZDFU_STATUS_MISSING_ARGUMENT;
  int series = image ? SeriesFirmwareText(image, size) : 0;
  if (series == 0) return zdfuGetFirmwareImageSupportedAdaptersV2(list, count, chipText, image, size);
  static const SupportedAdapterId k49[] = {{0x2432, 0x1D7A, 0xFFFF, 0xFFFF}, {0x2422, 0x1D7A, 0xFFFF, 0xFFFF}};
  static const SupportedAdapterId k71[] = {{0x2532, 0x1D7A, 0xFFFF, 0xFFFF}};
  const SupportedAdapterId *fixed = series == 49 ? k49 : k71;
  uint32_t n = series == 49 ? 2 : 1;
  *count = 0;
  *list = static_cast<SupportedAdapterId *>(zdfuZMalloc(sizeof(SupportedAdapterId) * n));
  if (!*list) return ZDFU_STATUS_OUT_OF_MEMORY;
  memcpy(*list, fixed, sizeof(SupportedAdapterId) * n);
  *chipText = static_cast<char *>(zdfuZMalloc(24));
  if (!*chipText) {
    free(*list);
    *list = nullptr;
    return ZDFU_STATUS_OUT_OF_MEMORY;
  }
  snprintf(*chipText, 24, "NA");
  *count = n;
  return 0;
}

}  // extern "C"

#include "cnaflash/zdfu/ZdfuVpdInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cnaflash/zdfu/ZdfuDevice.h"
#include "cnaflash/zdfu/ZdfuFrame.h"

namespace {

struct Description {
  const char *keyword;
  const char *text;
};
const Description kDescriptions[] = {
    {"PN", "Part Number"},          {"00", "Description"},
    {"CC", "Custom Card Identification"},
    {"EC", "Engineering Date Code"}, {"SN", "Serial Number"},
    {"V0", "Misc. Information"},    {"V2", "Manufacturing Date Code"},
    {"MN", "Manufacturing Id"},     {"RV", "Checksum & Reserved"},
    {"V1", "EFI Driver Version"},   {"V3", "Firmware Version"},
    {"V4", "BIOS Version"},         {"V5", "FCode Version"},
    {"YA", "Asset Tag"},            {"RW", "Remaining RW Data"},
    {"RM", "Flash Image Version"},  {"FF", "Flash Image Version"},
    {"V9", "Flash Image Version"},  {"FN", "FRU Number"},
    {"FC", "FC Code"},
};

// Copies up to length bytes of text (stopping at a NUL) and at most the
// field's room minus one.
void CopyText(char *field, size_t room, const uint8_t *data, size_t length) {
  size_t n = 0;
  while (n < length && n + 1 < room && data[n]) {
    field[n] = static_cast<char>(data[n]);
    ++n;
  }
  field[n] = '\0';
}

}  // namespace

extern "C" {

const char *zdfuGetVPDFieldDescripton(const char *keyword) {
  if (!keyword) return "UNKNOWN";
  for (const Description &d : kDescriptions)
    if (strncmp(keyword, d.keyword, 2) == 0) return d.text;
  return "UNKNOWN";
}

int VpdInfoHasTag(const ZdfuVpdInfo *info, const char *keyword) {
  if (!info || !keyword) return 0;
  for (uint32_t i = 0; i < info->count && i < ZDFU_VPD_MAX_ENTRIES; ++i)
    if (strcmp(info->entries[i].keyword, keyword) == 0) return 1;
  return 0;
}

uint32_t zdfuFindEmbeddedFFVTag(const uint8_t *vpd, size_t length, char *keyword) {
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuFindEmbeddedFFVTag() searching for FFV in %d bytes", static_cast<int>(length));
  if (!vpd || !keyword || length < 6) return ZDFU_STATUS_VPD_MALFORMED;
  for (size_t p = 0; p + 6 <= length; ++p) {
    if (memcmp(vpd + p + 3, "FFV", 3) != 0) continue;
    zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuFindEmbeddedFFVTag() FFV found");
    if (vpd[p + 2] > 2 && vpd[p] == 'V' && vpd[p + 1] >= 'A' && vpd[p + 1] <= 'Z') {
      keyword[0] = 'V';
      keyword[1] = static_cast<char>(vpd[p + 1]);
      keyword[2] = '\0';
      zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuFindEmbeddedFFVTag() returns [%s]", keyword);
      return 0;
    }
  }
  return ZDFU_STATUS_VPD_MALFORMED;
}

uint32_t zdfuGetVPDInfoFromBuf(const uint8_t *vpd, size_t length, ZdfuVpdInfo *info) {
  uint32_t status = zdfuVerifyVpdStartTag(vpd, length);
  if (status != 0) {
    zdfuLogMessage(ZDFU_LOG_ERROR, "zdfuGetVPDInfoFromBuf() : No start tag found");
    return status;
  }
  status = zdfuVerifyVpdEndTag(vpd, nullptr, length);
  if (status != 0) {
    zdfuLogMessage(ZDFU_LOG_ERROR, "zdfuGetVPDInfoFromBuf() : No end tag found");
    return status;
  }
  if (!info) return ZDFU_STATUS_VPD_BAD;
  memset(info, 0, sizeof *info);
  // The identifier string, bounded by the buffer.
  size_t idLength = length >= 3 ? static_cast<size_t>(vpd[1] | (vpd[2] << 8)) : 0;
  size_t idRoom = length >= 3 ? length - 3 : 0;
  ZdfuVpdEntry &id = info->entries[0];
  strcpy(id.keyword, "00");
  CopyText(id.data, sizeof id.data, vpd + 3, std::min(std::min(idLength, idRoom), static_cast<size_t>(255)));
  strcpy(id.description, "Description");
  info->count = 1;
  size_t at = idLength + 6;
  if (at < length && vpd[at] != 0x78 && idLength + 5 < length) {
    size_t end = at + static_cast<size_t>(vpd[idLength + 4] | (vpd[idLength + 5] << 8));
    if (end > length) end = length;
    // Each keyword entry must lie inside the read-only area and the buffer.
    while (at + 3 <= end && info->count < ZDFU_VPD_MAX_ENTRIES) {
      size_t dataLength = vpd[at + 2];
      if (at + 3 + dataLength > length) break;
      ZdfuVpdEntry &e = info->entries[info->count];
      e.keyword[0] = static_cast<char>(vpd[at]);
      e.keyword[1] = static_cast<char>(vpd[at + 1]);
      CopyText(e.data, sizeof e.data, vpd + at + 3, dataLength);
      snprintf(e.description, sizeof e.description, "%s", zdfuGetVPDFieldDescripton(e.keyword));
      zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuGetVPDInfoFromBuf: i=%d len=%d Tag:%s, Field:%s", info->count,
                     static_cast<int>(dataLength), e.keyword, e.data);
      ++info->count;
      at += 3 + dataLength;
      if (at < length && vpd[at] == 0x78) break;
    }
  }
  if (!VpdInfoHasTag(info, "RM") && !VpdInfoHasTag(info, "V9") && info->count < ZDFU_VPD_MAX_ENTRIES) {
    for (uint32_t i = 1; i < info->count; ++i) {
      const ZdfuVpdEntry &e = info->entries[i];
      if (e.keyword[0] != 'V' || strncmp(e.data, "FFV", 3) != 0 || strlen(e.data) < 11) continue;
      ZdfuVpdEntry &rm = info->entries[info->count++];
      strcpy(rm.keyword, "RM");
      const char *d = e.data;
      snprintf(rm.data, sizeof rm.data, "%c%c%c%c%c%c", d[3], d[4], d[6], d[7], d[9], d[10]);
      strcpy(rm.description, "Flash Image Version");
      break;
    }
  }
  zdfuLogMessage(ZDFU_LOG_DEBUG, "zdfuGetVPDInfoFromBuf: Num VPD Entries Total=%d", info->count);
  for (uint32_t i = 0; i < info->count; ++i)
    zdfuLogMessage(ZDFU_LOG_DEBUG, "Tag: %.3s=Descripion: %sData: %s \n", info->entries[i].keyword,
                   info->entries[i].description, info->entries[i].data);
  return 0;
}

}  // extern "C"

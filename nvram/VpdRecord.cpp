// PCI VPD keyword lookup.
#include "nvram/VpdRecord.h"

#include <cstdio>
#include <cstring>

#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

constexpr uint8_t kIdString = 0x82;
constexpr uint8_t kVpdR = 0x90;
constexpr uint8_t kVpdW = 0x91;
constexpr uint8_t kEndTag = 0x78;

uint32_t NoVpdReader(uint32_t, uint32_t, uint8_t *, uint32_t *) { return SD_STATUS_NOT_SUPPORTED; }
hbacore::VpdReader g_vpdReader = NoVpdReader;

bool HasByte(const uint8_t *image, uint32_t length, uint8_t b) {
  if (!image) return false;
  for (uint32_t i = 0; i < length; i++)
    if (image[i] == b) return true;
  return false;
}

bool Keyword(const uint8_t *item, const char *kw) { return item[0] == kw[0] && item[1] == kw[1]; }

void CopyValue(const uint8_t *value, uint32_t length, char *out, uint32_t outSize, bool trim) {
  size_t n = 0;
  while (n < length && value[n]) n++;
  if (n > outSize - 1) n = outSize - 1;
  memcpy(out, value, n);
  out[n] = '\0';
  if (trim) {
    size_t k = 0;
    while (out[k] == ' ' || out[k] == '\t') k++;
    memmove(out, out + k, strlen(out + k) + 1);
  }
}

}  // namespace

namespace hbacore {

void SetVpdReader(VpdReader reader) { g_vpdReader = reader ? reader : NoVpdReader; }

int VpdLookup(const uint8_t *image, size_t length, const char *keyword, char *out, size_t outSize) {
  if (!image || !keyword || !keyword[0] || !keyword[1] || !out || outSize == 0) return 164;
  size_t off = 0;
  while (off < length) {
    uint8_t tag = image[off];
    if (tag == kEndTag) return 164;
    if (off + 3 > length) return 164;
    if (tag == kVpdR || tag == kVpdW || tag == 0x00) {
      off += 3;
      continue;
    }
    if (tag == kIdString) {
      off += 3 + (image[off + 1] | (image[off + 2] << 8));
      continue;
    }
    uint32_t n = image[off + 2];
    if (off + 3 + n > length) return 164;  // value runs past the image
    if (Keyword(image + off, keyword)) {
      getVpdTagField(image + off, image + off + 3, n, out, static_cast<uint32_t>(outSize));
      return 0;
    }
    off += 3 + n;
  }
  return 164;
}

}  // namespace hbacore

extern "C" {

int verifyVpdStartTag(const uint8_t *image, uint32_t length) { return HasByte(image, length, kIdString) ? 0 : 1; }
int verifyVpdEndTag(const uint8_t *image, uint32_t length) { return HasByte(image, length, kEndTag) ? 0 : 2; }

char *getVpdTagField(const uint8_t *item, const uint8_t *value, uint32_t length, char *out, uint32_t outSize) {
  if (!item || !out || outSize == 0) return out;
  if (item[0] == kIdString) {
    CopyValue(value, length, out, outSize, false);
    return out;
  }
  if (item[0] == kVpdR || item[0] == kVpdW || item[0] == kEndTag) return out;
  static const char *const kRaw[] = {"PN", "EC", "SN", "MN", "V0"};
  static const char *const kTrimmed[] = {"V1", "V2", "V3", "V4", "V5", "V9", "RM", "VV", "FC", "FN", "YA"};
  for (const char *k : kRaw)
    if (Keyword(item, k)) {
      CopyValue(value, length, out, outSize, false);
      return out;
    }
  if (Keyword(item, "RV") || Keyword(item, "RW")) {
    CopyValue(value, length < 2 ? length : 2, out, outSize, false);
    return out;
  }
  for (const char *k : kTrimmed)
    if (Keyword(item, k)) {
      CopyValue(value, length, out, outSize, true);
      return out;
    }
  return out;  // CC, VA and unknown keywords leave out as it was
}

int retrieveSpecificVpdField(SDMDevice *device, const char *keyword, char *out, uint32_t outSize) {
  if (!keyword || !out || outSize == 0) return 164;
  if (!device) return 164;
  if (CoreGetVCXType(device) <= 7) {
    PADMLogMessage(CORE_MSG_DEBUG, "Option is not supported with current HBA %u (%s)!", device->Instance,
                   sdm::Model(device));
    return 165;
  }
  uint32_t size = CoreGetCNAType(device) ? 1024 : 512;
  uint8_t *buffer = static_cast<uint8_t *>(CoreZMalloc(size));
  if (!buffer) return 115;
  uint32_t got = size;
  int result;
  uint32_t st = g_vpdReader(device->DeviceHandle, 0, buffer, &got);
  if (st != 0) {
    const char *t = SDGetErrorString(st);
    PADMLogMessage(CORE_MSG_DEBUG, "Unable to read VPD of this HBA %u). Error=(x%x) (%s)!", device->Instance, st,
                   t ? t : "");
    result = 164;
  } else {
    if (got > size) got = size;  // never trust a size beyond the buffer
    if (verifyVpdStartTag(buffer, got) != 0)
      result = 1;
    else if (verifyVpdEndTag(buffer, got) != 0)
      result = 2;
    else
      result = hbacore::VpdLookup(buffer, got, keyword, out, outSize);
  }
  CoreFree(buffer);
  return result;
}

}  // extern "C"

// The checks of a VPD image (tags, blank, RV checksum), the serial number of
// a held image and the in-place keyword update.
#include <cstring>

#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/VpdRecord.h"

using namespace hbacore;

namespace {

// Where the RV checksum byte lies: 0 and its offset, or 162 when the walk
// meets the end tag or the end of the image first (or RV has no value byte).
int FindChecksumByte(const uint8_t *image, uint32_t length, size_t *at) {
  int result = 162;
  WalkVpd(image, length, VpdZeroByte::Keyword, [&](const VpdItem &item) {
    if (item.tag == kVpdEndTag || !IsVpdKeyword(item, image, "RV")) return true;
    if (item.length > 0) {
      *at = item.offset + 3;
      result = 0;
    }
    return false;
  });
  return result;
}

uint8_t SumUpTo(const uint8_t *image, size_t end) {
  uint8_t sum = 0;
  for (size_t i = 0; i < end; i++) sum = static_cast<uint8_t>(sum + image[i]);
  return sum;
}

}  // namespace

extern "C" {

int verifyVpdStartTag(const uint8_t *image, uint32_t length) {
  bool found = false;
  WalkVpd(image, length, VpdZeroByte::Step3, [&](const VpdItem &item) {
    found = item.tag == kVpdIdString;
    return !found;
  });
  return found ? 0 : 1;
}

int verifyVpdEndTag(const uint8_t *image, uint32_t length) {
  return WalkVpd(image, length, VpdZeroByte::Step3, [](const VpdItem &) { return true; }) == VpdWalkEnd::EndTag ? 0
                                                                                                             : 2;
}

int IsBlankVpd(const uint8_t *image, uint32_t length) {
  if (!image || length == 0) return 1;
  const uint8_t first = image[0];
  if (first != 0xFF && first != 0x00) return 0;
  for (uint32_t i = 1; i < length; i++)
    if (image[i] != first) return 0;
  return 1;
}

int verifyVpdChecksum(const uint8_t *image, uint32_t length) {
  PADMLogMessage(CORE_MSG_DEBUG, "verifyVpdChecksum: Enter.");
  size_t at = 0;
  int result = FindChecksumByte(image, length, &at);
  if (result == 0) {
    const uint8_t sum = SumUpTo(image, at + 1);
    PADMLogMessage(CORE_MSG_DEBUG, "verifyVpdChecksum: chksum=0x%x", sum);
    result = sum == 0 ? 0 : 162;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "verifyVpdChecksum: return %d", result);
  return result;
}

int checkVpdCheckSum(SDMDevice *device) {
  int result;
  if (!device) {
    result = 160;
  } else if (!CoreDeviceFamilyHas(device, kTraitVpd)) {
    result = 165;
  } else {
    uint8_t *buffer = nullptr;
    uint32_t got = 0;
    result = ReadPortVpd(device, &buffer, &got);
    if (result == 0) {
      if (verifyVpdStartTag(buffer, got) != 0)
        result = 161;
      else if (verifyVpdEndTag(buffer, got) != 0)
        result = 2;
      else
        result = verifyVpdChecksum(buffer, got);
      CoreFree(buffer);
    }
  }
  PADMLogMessage(CORE_MSG_DEBUG, "checkVpdCheckSum: retVal=%d", result);
  return result;
}

int getSerialNoFromVPD(const uint8_t *image, uint32_t length, char *out, uint32_t outSize) {
  if (!out || outSize == 0) return 163;
  if (!image) return 160;
  if (verifyVpdStartTag(image, length) != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "getSerialNoFromVPD: No start tag found");
    return 161;
  }
  if (verifyVpdEndTag(image, length) != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "getSerialNoFromVPD: No end tag found");
    return 161;
  }
  char value[256];
  if (VpdLookup(image, length, "SN", value, sizeof value) == 0) {
    size_t n = strnlen(value, outSize - 1);
    memcpy(out, value, n);
    out[n] = '\0';
  }
  return 0;
}

int UpdateVpdField(uint8_t *image, uint32_t length, const char *keyword, const char *value) {
  if (IsBlankVpd(image, length)) {
    PADMLogMessage(CORE_MSG_DEBUG, "UpdateVpdField: Detected a blank VPD!");
    return 166;
  }
  if (!keyword || !keyword[0] || !keyword[1] || !value) return 160;
  if (verifyVpdStartTag(image, length) != 0 || verifyVpdEndTag(image, length) != 0) return 160;
  bool found = false;
  VpdWalkEnd end = WalkVpd(image, length, VpdZeroByte::Keyword, [&](const VpdItem &item) {
    if (item.tag == kVpdEndTag || !IsVpdKeyword(item, image, keyword)) return true;
    // The item keeps its length: the new text is cut to it or padded.
    uint8_t *field = image + item.offset + 3;
    size_t n = strnlen(value, item.length);
    memcpy(field, value, n);
    memset(field + n, 0, item.length - n);
    found = true;
    PADMLogMessage(CORE_MSG_DEBUG, "UpdateVpdField: VPD \"%c%c\" updated!", keyword[0], keyword[1]);
    return true;
  });
  if (!found) return end == VpdWalkEnd::EndTag ? 164 : 160;
  size_t at = 0;
  if (FindChecksumByte(image, length, &at) == 0) image[at] = static_cast<uint8_t>(0x100 - SumUpTo(image, at));
  if (verifyVpdChecksum(image, length) != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "UpdateVpdField: Detected bad checksum!");
    return 162;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "UpdateVpdField: New checksum has been verified successfully!");
  return 0;
}

}  // extern "C"

// PCI VPD keyword lookup and the port's VPD read.
#include "core/VpdRecord.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using hbacore::kVpdEndTag;
using hbacore::kVpdIdString;
using hbacore::kVpdReadOnly;
using hbacore::kVpdReadWrite;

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

// The VPD reads kept while a VpdSnapshot exists: by adapter library handle,
// the buffer's capacity and the bytes the read gave.
struct KeptVpd {
  uint32_t handle;
  uint32_t capacity;
  std::vector<uint8_t> bytes;
};
struct VpdKeeping {
  int depth = 0;
  std::vector<KeptVpd> kept;
};
thread_local VpdKeeping tVpd;

}  // namespace

namespace hbacore {

VpdSnapshot::VpdSnapshot() { ++tVpd.depth; }

VpdSnapshot::~VpdSnapshot() {
  if (--tVpd.depth == 0) tVpd.kept.clear();
}

int VpdLookup(const uint8_t *image, size_t length, const char *keyword, char *out, size_t outSize) {
  if (!image || !keyword || !keyword[0] || !keyword[1] || !out || outSize == 0) return 164;
  int result = 164;
  WalkVpd(image, length, VpdZeroByte::Step3, [&](const VpdItem &item) {
    if (!IsVpdKeyword(item, image, keyword)) return true;
    getVpdTagField(image + item.offset, item.value, item.length, out, static_cast<uint32_t>(outSize));
    result = 0;
    return false;
  });
  return result;
}

int ReadPortVpd(SDMDevice *device, uint8_t **buffer, uint32_t *size, uint32_t *adapterStatus) {
  const uint32_t capacity = CoreGetCNAType(device) ? 1024 : 512;
  auto *vpd = static_cast<uint8_t *>(CoreZMalloc(capacity));
  if (!vpd) return 115;
  if (tVpd.depth > 0) {
    for (const KeptVpd &k : tVpd.kept) {
      if (k.handle != device->DeviceHandle || k.capacity != capacity) continue;
      memcpy(vpd, k.bytes.data(), k.bytes.size());
      if (adapterStatus) *adapterStatus = 0;
      *buffer = vpd;
      *size = static_cast<uint32_t>(k.bytes.size());
      return 0;
    }
  }
  uint32_t got = capacity;
  uint32_t st = SDGetVpd(device->DeviceHandle, 0, vpd, &got);
  if (adapterStatus) *adapterStatus = st;
  if (st != 0) {
    const char *t = SDGetErrorString(st);
    PADMLogMessage(CORE_MSG_DEBUG, "Unable to read VPD of this HBA %u). Error=(x%x) (%s)!", device->Instance, st,
                   t ? t : "");
    CoreFree(vpd);
    return 164;
  }
  *buffer = vpd;
  *size = got > capacity ? capacity : got;  // never trust a size beyond the buffer
  if (tVpd.depth > 0) {
    try {
      tVpd.kept.push_back({device->DeviceHandle, capacity, std::vector<uint8_t>(vpd, vpd + *size)});
    } catch (const std::bad_alloc &) {
      // Not kept: read again next time.
    }
  }
  return 0;
}

}  // namespace hbacore

extern "C" {

char *getVpdTagField(const uint8_t *item, const uint8_t *value, uint32_t length, char *out, uint32_t outSize) {
  if (!item || !out || outSize == 0) return out;
  if (item[0] == kVpdIdString) {
    CopyValue(value, length, out, outSize, false);
    return out;
  }
  if (item[0] == kVpdReadOnly || item[0] == kVpdReadWrite || item[0] == kVpdEndTag) return out;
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
  if (!CoreDeviceFamilyHas(device, kTraitVpd)) {
    PADMLogMessage(CORE_MSG_DEBUG, "Option is not supported with current HBA %u (%s)!", device->Instance,
                   sdm::Model(device));
    return 165;
  }
  uint8_t *buffer = nullptr;
  uint32_t got = 0;
  int result = hbacore::ReadPortVpd(device, &buffer, &got);
  if (result != 0) return result;
  if (verifyVpdStartTag(buffer, got) != 0)
    result = 1;
  else if (verifyVpdEndTag(buffer, got) != 0)
    result = 2;
  else
    result = hbacore::VpdLookup(buffer, got, keyword, out, outSize);
  CoreFree(buffer);
  return result;
}

}  // extern "C"

#include "flash/PreservedAreas.h"

#include <cstring>

#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "flash/FlashBytes.h"
#include "flash/ImageStatus.h"
#include "flash/PciRom.h"

namespace {

constexpr uint32_t kPollTime = 0x1C0;
constexpr uint32_t kPollEnable = 0x1C1;
constexpr uint32_t kPortBbcr = 0x332;
constexpr uint32_t kPortFec = 0x336;
constexpr uint32_t kPortStride = 0x3C0;
constexpr uint32_t kLastField = kPortFec + 3 * kPortStride + 1;  // end of port 3's FEC byte
constexpr uint32_t kDefaultsBlock = 512;
const uint8_t kDefaultsMarker[6] = {'M', 'E', 'V', 'C', 'X', ' '};

// First position p in [from, to) with the marker at p (inside size bytes).
bool FindMarker(const uint8_t *b, uint32_t from, uint32_t size, uint32_t *at) {
  if (size < sizeof kDefaultsMarker) return false;
  const uint8_t *end = b + size - sizeof kDefaultsMarker + 1;  // past the last place it may start
  for (const uint8_t *p = b + from; p < end;) {
    // Only where its first byte is: found by the library's scan, not byte by byte.
    p = static_cast<const uint8_t *>(memchr(p, kDefaultsMarker[0], static_cast<size_t>(end - p)));
    if (!p) return false;
    if (memcmp(p, kDefaultsMarker, sizeof kDefaultsMarker) == 0) {
      *at = static_cast<uint32_t>(p - b);
      return true;
    }
    ++p;
  }
  return false;
}

void CarrySvid(const uint8_t *current, uint8_t *image) {
  if (memcmp(current + 0x1C, "SVID", 4) == 0 && memcmp(image + 0x1C, "SVID", 4) == 0 &&
      memcmp(current + 0x20, image + 0x20, 2) != 0)
    memcpy(image + 0x20, current + 0x20, 2);
}

// The checksum byte at length - 1 over the length - 2 bytes before it.
void FixBiosChecksum(uint8_t *image, uint32_t length) {
  uint8_t sum = 0;
  for (uint32_t i = 0; i + 2 < length; ++i) sum = static_cast<uint8_t>(sum + image[i]);
  image[length - 1] = static_cast<uint8_t>(0u - sum);
}

}  // namespace

namespace hbacore {

int32_t PreserveBiosDefaults(const uint8_t *current, uint8_t *fresh, uint32_t size, bool firstBiosOnly,
                             const char *fn) {
  if (!current || !fresh) return -1;
  uint32_t x = 0;
  int handled = 0;
  for (int index = 0;; ++index) {
    const PciDataStructure *d = x < size ? PciRomFindDataStructure(fresh + x, size - x, 1) : nullptr;
    if (!d) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: no image at offset 0x%x", fn, x);
      return -1;
    }
    const bool first = index == 0;
    const bool handle = IsBiosImage(d) || (firstBiosOnly && first);
    if (handle) {
      uint8_t *image = fresh + x;
      const bool initial = first;
      ++handled;
      if (initial) CarrySvid(current, image);
      const uint32_t length = static_cast<uint32_t>(image[2]) * PCI_ROM_UNIT;
      PADMLogMessage(CORE_MSG_DEBUG,
                     initial ? "%s: initial BIOS Image size is %d.\n" : "%s: next BIOS Image size is %d.\n", fn,
                     static_cast<int>(length));
      if (length == 0 || length > size || !flashbytes::InBounds(size, x, length)) {
        PADMLogMessage(
            CORE_MSG_DEBUG,
            initial ? "%s: Skipping initial image with length %d.\n" : "%s: Skipping next image with length %d.\n", fn,
            static_cast<int>(length));
        return -1;
      }
      if (!initial) CarrySvid(current, image);
      uint32_t o = 0, m = 0;
      // The block is copied only when its 512 bytes lie inside the current
      // contents and inside this image.
      const bool copy = FindMarker(current, 0, size, &o) && FindMarker(fresh, x, size, &m) &&
                        flashbytes::InBounds(size, o + 2u, kDefaultsBlock) && m + 2u >= x &&
                        flashbytes::InBounds(x + length, m + 2u, kDefaultsBlock);
      if (copy) memcpy(fresh + m + 2, current + o + 2, kDefaultsBlock);
      if (copy || firstBiosOnly) FixBiosChecksum(image, length);
      if (firstBiosOnly && handled == 2) return 0;
    }
    const uint32_t next = GetImageLength(d);
    if (IsLastImage(d)) return 0;
    if (next == 0 || !flashbytes::InBounds(size, x, next)) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: image at 0x%x runs past the buffer", fn, x);
      return -1;
    }
    x += next;
  }
}

}  // namespace hbacore

extern "C" {

int32_t CorePreserveFCBrdCfgData(SDMDevice *device, const uint8_t *current, uint32_t currentSize, uint8_t *fresh,
                                 uint32_t freshSize) {
  static const char kFn[] = "CorePreserveFCBrdCfgData";
  if (!device) return -1;
  if (!CoreDeviceFamilyHas(device, kTraitFcBoardConfigPreserve)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: Unsupported operation", kFn);
    return -1;
  }
  if (!current || !fresh) return -1;
  if (currentSize < 16 || freshSize < 16 || flashbytes::Le32(current) != FC_BOARD_CONFIG_SIGNATURE ||
      flashbytes::Le32(fresh) != FC_BOARD_CONFIG_SIGNATURE) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: Signature not match!", kFn);
    return -1;
  }
  const uint64_t length = static_cast<uint64_t>(flashbytes::Le32(fresh + 12)) * 4;
  if (currentSize < kLastField || freshSize < kLastField || length > freshSize || length > currentSize || length < 12) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: data length 0x%llx does not fit the buffers (0x%x, 0x%x)", kFn,
                   static_cast<unsigned long long>(length), currentSize, freshSize);
    return -1;
  }
  fresh[kPollTime] = current[kPollTime];
  fresh[kPollEnable] = static_cast<uint8_t>((fresh[kPollEnable] & ~1u) | (current[kPollEnable] & 1u));
  for (uint32_t p = 0; p < 4; ++p) {
    fresh[kPortBbcr + p * kPortStride] = current[kPortBbcr + p * kPortStride];
    uint8_t &fec = fresh[kPortFec + p * kPortStride];
    fec = static_cast<uint8_t>((fec & ~2u) | (current[kPortFec + p * kPortStride] & 2u));
  }
  flashbytes::PutLe32(fresh + 8, 0);
  flashbytes::PutLe16(fresh + 16, sdm::Get16(device->DeviceChipProperty, 4));
  flashbytes::PutLe16(fresh + 18, sdm::Get16(device->DeviceChipProperty, 6));
  const uint32_t n = static_cast<uint32_t>(length);
  CoreCalculateChecksum32(fresh, n, 8);
  const int32_t st = CoreValidateChecksum32(fresh, n);
  PADMLogMessage(CORE_MSG_DEBUG, st == 0 ? "%s: Checksum OK (%d)." : "%s: Checksum error (%d)!", kFn, st);
  return st == 0 ? 0 : -1;
}

int32_t CorePreserveVCXDefaults(SDMDevice *device, const uint8_t *current, uint8_t *fresh, uint32_t size) {
  if (!device || !CoreDeviceFamilyHas(device, kTrait8GbOrNewer)) return -1;
  return hbacore::PreserveBiosDefaults(current, fresh, size, false, "CorePreserveVCXDefaults");
}

int32_t PreserveOptionROMUnusedData(uint8_t *fresh, const uint8_t *old) {
  if (!fresh || !old) return 0;
  memcpy(fresh + 0x40000, old + 0x40000, 0x40000);
  memcpy(fresh + 0xC0000, old + 0xC0000, 0x40000);
  return 0;
}

}  // extern "C"

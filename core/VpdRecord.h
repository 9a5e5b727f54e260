// A port's PCI Vital Product Data: keyword lookup from the live adapter, the
// checks made before a VPD region is rewritten, the in-place keyword update
// with its RV checksum, and the engine's displays and debugging dumps.
//
// Statuses: 0 success; 1 no start tag (lookup); 2 no end tag (lookup, port
// checksum check); 8 no device; 115 no memory; 160 invalid argument, no tag
// for an update, or an item the version normaliser does not know; 161 start
// or end tag missing; 162 RV checksum wrong or no RV keyword; 163 no output
// buffer; 164 VPD unreadable, keyword absent, or no keyword or output buffer;
// 165 chip family 7 or below; 166 blank image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// Reads the port's VPD and copies the value of the two-letter keyword into
// out (at most outSize bytes with the NUL).
int retrieveSpecificVpdField(SDMDevice *device, const char *keyword, char *out, uint32_t outSize);
// Copies one item's value as text into out by the keyword's kind (raw,
// leading blanks trimmed, two bytes, or not copied); returns out.
char *getVpdTagField(const uint8_t *item, const uint8_t *value, uint32_t length, char *out, uint32_t outSize);
// 0 when an item of the image is the identifier string, else 1.
int verifyVpdStartTag(const uint8_t *image, uint32_t length);
// 0 when the items of the image reach the end tag, else 2.
int verifyVpdEndTag(const uint8_t *image, uint32_t length);
// 1 when the image is NULL, empty, all 0xFF or all 0x00.
int IsBlankVpd(const uint8_t *image, uint32_t length);
// 0 when the bytes up to the RV checksum byte sum to 0 modulo 256, else 162.
int verifyVpdChecksum(const uint8_t *image, uint32_t length);
// Reads the port's VPD and checks its tags and checksum.
int checkVpdCheckSum(SDMDevice *device);
// The SN value of a held image (0 with out untouched when there is none).
int getSerialNoFromVPD(const uint8_t *image, uint32_t length, char *out, uint32_t outSize);
// Overwrites every occurrence of keyword's value (its length kept) with the
// text of value, NUL-padded, and recomputes the RV checksum in place.
int UpdateVpdField(uint8_t *image, uint32_t length, const char *keyword, const char *value);

// The engine's displays (print sink and debug log).
int GetAllHBAsVPDData(void);
int GetHBAVPDData(SDMDevice *device);
void DisplayVpdInfo(SDMDevice *device, const uint8_t *image, uint32_t length);
void printVpdFieldData(const uint8_t *item, const uint8_t *value, int32_t length, int skipVersions);
void printVdp(const uint8_t *image, uint32_t length);
void printVpdField(const uint8_t *item, const uint8_t *value, int32_t length);
// Rewrites the version keywords of the image into their normal forms.
int parseVPD(uint8_t *image, uint32_t length);
// Debugging dumps to standard output.
void DumpVpd(const uint8_t *bytes, uint32_t length);
void printTags(const uint8_t *image, uint32_t length);
void printVdp2(const uint8_t *image, uint32_t length);

}  // extern "C"

namespace hbacore {

// Item tags of the format.
constexpr uint8_t kVpdIdString = 0x82;
constexpr uint8_t kVpdReadOnly = 0x90;
constexpr uint8_t kVpdReadWrite = 0x91;
constexpr uint8_t kVpdEndTag = 0x78;

// One item of an image: the identifier string, an area header, the end tag
// or a keyword (two letters, a length byte, the value).
struct VpdItem {
  size_t offset;
  uint8_t tag;           // the first byte
  const uint8_t *value;  // the data after the header (none for headers and the end tag)
  uint32_t length;       // bytes of value
};

// How a walker reads a 0x00 byte at an item position: as a 3-byte item, or
// as a keyword with its own length byte.
enum class VpdZeroByte { Step3, Keyword };

// Why a walk ended.
enum class VpdWalkEnd { EndTag, Stopped, Length, Cut };

// Calls visit for every item from offset 0 in order, the end tag included
// (which ends the walk); visit returns false to stop. An item whose header
// or data would run past length is not visited and ends the walk (Cut).
template <typename Visit>
VpdWalkEnd WalkVpd(const uint8_t *image, size_t length, VpdZeroByte zero, Visit visit) {
  if (!image) return VpdWalkEnd::Length;
  size_t off = 0;
  while (off < length) {
    const uint8_t tag = image[off];
    if (tag == kVpdEndTag) {
      visit(VpdItem{off, tag, nullptr, 0});
      return VpdWalkEnd::EndTag;
    }
    if (length - off < 3) return VpdWalkEnd::Cut;
    uint32_t n;
    if (tag == kVpdReadOnly || tag == kVpdReadWrite || (tag == 0x00 && zero == VpdZeroByte::Step3))
      n = 0;
    else if (tag == kVpdIdString)
      n = static_cast<uint32_t>(image[off + 1] | (image[off + 2] << 8));
    else
      n = image[off + 2];
    if (n > length - off - 3) return VpdWalkEnd::Cut;
    if (!visit(VpdItem{off, tag, image + off + 3, n})) return VpdWalkEnd::Stopped;
    off += 3 + n;
  }
  return VpdWalkEnd::Length;
}

inline bool IsVpdKeyword(const VpdItem &item, const uint8_t *image, const char *kw) {
  return item.tag != kVpdIdString && item.tag != kVpdReadOnly && item.tag != kVpdReadWrite &&
         item.tag != kVpdEndTag && image[item.offset] == static_cast<uint8_t>(kw[0]) &&
         image[item.offset + 1] == static_cast<uint8_t>(kw[1]);
}

// The keyword walk over a held image: 0 copied, 164 the end tag or the end
// of the image came first.
int VpdLookup(const uint8_t *image, size_t length, const char *keyword, char *out, size_t outSize);

// The port's VPD read into a new zero-filled buffer of 512 bytes (1024 on a
// converged function): 0 with the buffer (release with CoreFree) and the
// size the adapter returned, bounded by the buffer; 115 no memory; 164 the
// read failed (logged; the adapter library's status in *adapterStatus).
int ReadPortVpd(SDMDevice *device, uint8_t **buffer, uint32_t *size, uint32_t *adapterStatus = nullptr);

// While one exists (in the thread that made it), ReadPortVpd hands out
// again, in a new buffer, what a port's VPD read gave the first time instead
// of reading it again: the adapter list's build asks each port's VPD for
// its serial number several times while nothing writes it. A read that
// failed is made again.
class VpdSnapshot {
 public:
  VpdSnapshot();
  ~VpdSnapshot();
  VpdSnapshot(const VpdSnapshot &) = delete;
  VpdSnapshot &operator=(const VpdSnapshot &) = delete;
};

}  // namespace hbacore

// Variable access of a port's NVRAM image through the adapter library, and
// the eight boot entries of an HBA parameters record, for the NVRAM units.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "nvram/HbaParams.h"
#include "platform/zarudevo/zarudevo.h"

namespace nvramvar {

inline uint32_t Get(const SDMDevice *d, const uint8_t *image, uint32_t id) {
  return SDGetVariableValue(d->DeviceHandle, image, id);
}

// False when the adapter library refused the value (an unknown id, or a value
// wider than the variable); the image is then unchanged.
inline bool Set(const SDMDevice *d, uint8_t *image, uint32_t id, uint32_t value) {
  return SDSetVariableValue(d->DeviceHandle, image, id, value) == 0;
}

// The variable writes of one edit of an image: `fits()` turns false once the
// adapter library refused a value. With a base (the image the caller's
// values were read from), a value the base already holds is no change of the
// caller's and is not written: the image keeps its own.
class ImageWrites {
 public:
  ImageWrites(const SDMDevice *d, uint8_t *image, const uint8_t *base = nullptr) : d_(d), image_(image), base_(base) {}
  void operator()(uint32_t id, uint32_t value) {
    if (base_ && Get(d_, base_, id) == value) return;
    always(id, value);
  }
  // A value written whatever the base holds.
  void always(uint32_t id, uint32_t value) {
    if (!Set(d_, image_, id, value)) fits_ = false;
  }
  // A name of eight bytes from `first`, written whole when any byte differs
  // from the base's.
  void name(uint32_t first, const uint8_t *bytes) {
    bool same = base_ != nullptr;
    for (uint32_t k = 0; same && k < 8; ++k) same = Get(d_, base_, first + k) == bytes[k];
    if (same) return;
    for (uint32_t k = 0; k < 8; ++k) Set(d_, image_, first + k, bytes[k]);
  }
  bool fits() const { return fits_; }

 private:
  const SDMDevice *d_;
  uint8_t *image_;
  const uint8_t *base_;
  bool fits_ = true;
};

// Eight name bytes at the ids from `first`, most significant first.
inline void ReadName(const SDMDevice *d, const uint8_t *image, uint32_t first, uint8_t *name) {
  for (uint32_t k = 0; k < 8; ++k) name[k] = static_cast<uint8_t>(Get(d, image, first + k));
}

inline void WriteName(const SDMDevice *d, uint8_t *image, uint32_t first, const uint8_t *name) {
  for (uint32_t k = 0; k < 8; ++k) Set(d, image, first + k, name[k]);
}

// One boot entry of a record: its name, its LUN, and the id of its first
// name byte (the LUN's id follows the eight name ids).
template <typename Byte, typename Lun>
struct BootEntry {
  Byte *name;
  Lun *lun;
  uint32_t firstId;
};

using Entry = BootEntry<uint8_t, uint16_t>;
using ConstEntry = BootEntry<const uint8_t, const uint16_t>;

// The eight entries of a record (HBAParamsInfo or its const form), primary
// first.
template <typename E, typename Record>
inline void BootEntries(Record &r, E out[8]) {
  out[0] = {r.BootPortName, &r.BootLunNumber, NVRAMVarBootPortName0};
  out[1] = {r.Alt1BootPortName, &r.Alt1BootLunNumber, NVRAMVarAlt1BootPortName0};
  out[2] = {r.Alt2BootPortName, &r.Alt2BootLunNumber, NVRAMVarAlt2BootPortName0};
  out[3] = {r.Alt3BootPortName, &r.Alt3BootLunNumber, NVRAMVarAlt3BootPortName0};
  out[4] = {r.Alt4BootPortName, &r.Alt4BootLunNumber, NVRAMVarAlt4BootPortName0};
  out[5] = {r.Alt5BootPortName, &r.Alt5BootLunNumber, NVRAMVarAlt5BootPortName0};
  out[6] = {r.Alt6BootPortName, &r.Alt6BootLunNumber, NVRAMVarAlt6BootPortName0};
  out[7] = {r.Alt7BootPortName, &r.Alt7BootLunNumber, NVRAMVarAlt7BootPortName0};
}

}  // namespace nvramvar

// The regions an update rewrites in place, each with what it held before
// the first write: every write is read back, and after a failure every
// region written (or tried) gets its old contents back, the last first,
// each read back. A region kept in one copy cannot be made safe against a
// power cut in the middle of its own write; the next run of the same update
// writes it whole again.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/SdmDevice.h"

namespace hbacore {

class RegionJournal {
 public:
  // The write a flow makes of a region: the adapter library's status.
  using Write = std::function<uint32_t(uint32_t code, uint8_t *data, uint32_t size)>;
  enum class Written { kYes, kFailed, kDiffers };

  explicit RegionJournal(SDMDevice *device) : d_(device) {}

  // Reads size bytes of the region and keeps them (a region already kept
  // is not read again): the library's status, 0 when kept.
  uint32_t keep(uint32_t code, uint32_t size);
  // What the region held before the update; NULL when it was not kept.
  const std::vector<uint8_t> *before(uint32_t code) const;
  // Writes data and reads the region back. kYes: the region holds data (a
  // write done with the adapter's reset held back included); kFailed: the
  // write answered *status; kDiffers: the write was answered done but the
  // region reads back different, or cannot be read. Whatever the outcome,
  // the region is one the put-back restores.
  Written write(uint32_t code, uint8_t *data, uint32_t size, const Write &write, uint32_t *status);
  // Whether a region was written (or tried) since the journal began.
  bool touched() const { return !touched_.empty(); }
  // Every region written or tried gets what it held before, the last
  // first, each read back: true when all of them hold it again.
  bool putBack(const Write &write);

 private:
  struct Kept {
    uint32_t code;
    std::vector<uint8_t> bytes;
  };
  const Kept *find(uint32_t code) const;

  SDMDevice *d_;
  std::vector<Kept> kept_;
  std::vector<uint32_t> touched_;
};

}  // namespace hbacore

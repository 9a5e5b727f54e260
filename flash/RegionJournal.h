// The regions an update rewrites in place, each with what it held before
// the first write: every write is read back, and after a failure every
// region written (or tried) gets its old contents back, the last first,
// each read back (each put-back tried three times). A journal that records
// its update on the host keeps the record of flash/PendingUpdate.h: made
// whole before its first write, with each write noted before it begins, and
// removed once the update is done or put back; a command killed on the way
// leaves it for the next command of the tool on that adapter, which settles
// it. A region kept in one copy cannot be made safe against a power cut in
// the middle of its own write; that region is put back whole by the settling,
// or the next run of the same update writes it whole again.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/SdmDevice.h"
#include "flash/FlashRegion.h"

namespace hbacore {

class RegionJournal {
 public:
  // The write a flow makes of a region: the adapter library's status.
  using Write = std::function<uint32_t(uint32_t code, uint8_t *data, uint32_t size)>;
  enum class Written { kYes, kFailed, kDiffers };

  // recorded: the update is recorded on the host (the caller holds the
  // adapter's change lock from settleEarlier to its last write).
  explicit RegionJournal(SDMDevice *device, bool recorded = false) : d_(device), recorded_(recorded) {}
  ~RegionJournal();
  RegionJournal(const RegionJournal &) = delete;
  RegionJournal &operator=(const RegionJournal &) = delete;

  // A record an earlier update of the adapter left is settled before this
  // update reads anything it would write (layout: the adapter's): false,
  // with the cause on standard error, when a record stays (nothing may be
  // written).
  bool settleEarlier(const std::vector<RegionEntry> &layout);
  // Reads size bytes of the region and keeps them (a region already kept
  // is not read again): the library's status, 0 when kept. plainWrite: the
  // flow writes the region with the library's plain region write (the
  // settling of its record writes it back so too).
  uint32_t keep(uint32_t code, uint32_t size, bool plainWrite = false);
  // What the region held before the update; NULL when it was not kept.
  const std::vector<uint8_t> *before(uint32_t code) const;
  // Writes data and reads the region back. kYes: the region holds data (a
  // write done with the adapter's reset held back included); kFailed: the
  // write answered *status (SD_STATUS_GENERAL_FAILURE without a write when
  // the record cannot be made or noted); kDiffers: the write was answered
  // done but the region reads back different, or cannot be read. Whatever
  // the outcome of a write made, the region is one the put-back restores.
  Written write(uint32_t code, uint8_t *data, uint32_t size, const Write &write, uint32_t *status);
  // Whether a region was written (or tried) since the journal began.
  bool touched() const { return !touched_.empty(); }
  // Every region written or tried gets what it held before, the last
  // first, each read back: true when all of them hold it again (the record
  // is then removed; otherwise it stays for the next command, and
  // FlashNotPutBack() says so).
  bool putBack(const Write &write);
  // The update is done: its record is removed.
  void done();

 private:
  struct Kept {
    uint32_t code;
    std::vector<uint8_t> bytes;
    bool plainWrite;
  };
  const Kept *find(uint32_t code) const;
  // Makes the record before the first write, and notes this one in it.
  bool note(uint32_t code, const uint8_t *data, uint32_t size);
  void clear();

  SDMDevice *d_;
  bool recorded_;
  bool saved_ = false;  // the record of this update is on the host
  bool ours_ = false;   // marked as this process's
  uint32_t writes_ = 0;
  std::vector<Kept> kept_;
  std::vector<uint32_t> touched_;
};

// Writes bytes over the region through write and reads it back, up to
// three times until it reads back so (a put-back, or a block rewritten
// whole): true when it does.
bool RewriteRegion(SDMDevice *device, uint32_t code, const std::vector<uint8_t> &bytes,
                   const RegionJournal::Write &write);

// A put-back of this process (since ForgetFlashNotPutBack) did not take:
// the adapter holds part of the new image. What the failure says.
bool FlashNotPutBack();
void ForgetFlashNotPutBack();
constexpr const char kFlashNotPutBackText[] =
    "Failed, The adapter holds part of the new image; the same update run again completes it";

}  // namespace hbacore

// The regions an update rewrites in place, each with what it held before
// the first write: every write is read back, and after a failure every
// region written (or tried) gets its old contents back, the last first,
// each read back (each put-back tried three times). A journal that records
// its update on the host keeps the record of flash/PendingUpdate.h: made
// whole before its first write, with each write (forward or a put-back)
// noted before it begins, and removed once the update is done or put back;
// a command killed on the way leaves it for the next command of the tool on
// that adapter, which settles it. A region kept in one copy cannot be made
// safe against a power cut in the middle of its own write; that region is
// put back whole by the settling, or the next run of the same update writes
// it whole again.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/SdmDevice.h"
#include "flash/FlashRegion.h"
#include "flash/PendingUpdate.h"

namespace hbacore {

class RegionJournal {
 public:
  // The write a flow makes of a region: the adapter library's status.
  using Write = std::function<uint32_t(uint32_t code, uint8_t *data, uint32_t size)>;
  enum class Written { kYes, kFailed, kDiffers };

  // kind: the update recorded on the host (kNone: not recorded; the caller
  // of a recorded one holds the adapter's change lock from settleEarlier to
  // its last write); scope: the region update's region asked for.
  explicit RegionJournal(SDMDevice *device, PendingKind kind = PendingKind::kNone, uint32_t scope = 0)
      : d_(device), kind_(kind), scope_(scope) {}
  ~RegionJournal();
  RegionJournal(const RegionJournal &) = delete;
  RegionJournal &operator=(const RegionJournal &) = delete;

  // A dual-bank update: the set it starts from and the set it writes, named
  // before the first region is kept.
  void switchSets(uint8_t running, uint8_t written);
  // A record an earlier update of the adapter left is settled before this
  // update reads anything it would write (layout: the adapter's): false,
  // with the cause on standard error, when a record stays (nothing may be
  // written).
  bool settleEarlier(const std::vector<RegionEntry> &layout);
  // Reads size bytes of the region and keeps them (a region already kept
  // is not read again): the library's status, 0 when kept. call: how the
  // flow writes the region (the settling of its record writes it back so
  // too). A recorded update keeps only regions its update writes
  // (PendingUpdateWrites), and nothing once its first write is noted.
  uint32_t keep(uint32_t code, uint32_t size, PendingCall call = PendingCall::kResetAware);
  // Keeps bytes the flow read already as the region's contents before the
  // update: false when it may not (as keep).
  bool keepRead(uint32_t code, const std::vector<uint8_t> &bytes, PendingCall call = PendingCall::kResetAware);
  // What the region gets once the update is done (a dual-bank update's
  // writes at and after its switch): the settling writes it there when it
  // finds the written set active. A region not kept (the flash memo block)
  // is one written only then. False when it may not be kept.
  bool finishWith(uint32_t code, const std::vector<uint8_t> &bytes);
  // Makes the record of a recorded update now, before its first write (the
  // first note makes it otherwise): false, with the cause on standard error,
  // when it cannot be made (nothing may then be written).
  bool record();
  // What the region held before the update; NULL when it was not kept.
  const std::vector<uint8_t> *before(uint32_t code) const;
  // Writes data and reads the region back. kYes: the region holds data (a
  // write done with the adapter's reset held back included); kFailed: the
  // write answered *status (SD_STATUS_GENERAL_FAILURE without a write when
  // the record cannot be made or noted); kDiffers: the write was answered
  // done but the region reads back different, or cannot be read. Whatever
  // the outcome of a write made, the region is one the put-back restores.
  Written write(uint32_t code, uint8_t *data, uint32_t size, const Write &write, uint32_t *status);
  // A write the flow makes itself, noted before it is made (the record made
  // first): false when it cannot be noted, and nothing may then be written.
  bool note(uint32_t code, const uint8_t *data, uint32_t size);
  // Whether a region was written (or tried) since the journal began.
  bool touched() const { return !touched_.empty(); }
  // Every region written or tried gets what it held before, the last
  // first (one that holds it already is not written), each put-back noted
  // first, tried three times and read back:
  // true when all of them hold it again (the record is then removed). The
  // first that does not take ends the put-back: the record stays for the
  // next command, and FlashNotPutBack() says so until done().
  bool putBack(const Write &write);
  // The update is done (also after a put-back that did not take, when the
  // adapter turns out to run the update whole): its record is removed.
  void done();

 private:
  struct Kept {
    uint32_t code;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> after;
    PendingCall call;
    uint32_t digest;  // of the contents its last forward write stores
  };
  Kept *find(uint32_t code);
  const Kept *find(uint32_t code) const;
  // Whether the region may be kept: a region its update writes, before the
  // first write.
  bool mayKeep(uint32_t code) const;
  bool noteAt(size_t index, uint32_t digest);
  void clear();

  SDMDevice *d_;
  PendingKind kind_;
  uint32_t scope_;
  uint8_t running_ = 0, written_ = 0;
  bool saved_ = false;  // the record of this update is on the host
  bool ours_ = false;   // marked as this process's
  bool mixed_ = false;  // a put-back did not take
  uint32_t writes_ = 0;
  mutable std::vector<uint32_t> own_;  // the regions its update writes, once asked
  std::vector<Kept> kept_;
  std::vector<uint32_t> touched_;
};

// Writes bytes over the region through write and reads it back (by the
// call that writes it), up to three times until it reads back so (a
// put-back, or a block rewritten whole): true when it does.
bool RewriteRegion(SDMDevice *device, uint32_t code, const std::vector<uint8_t> &bytes,
                   const RegionJournal::Write &write, PendingCall call = PendingCall::kResetAware);

// A put-back of this process (since ForgetFlashNotPutBack) did not take:
// the adapter holds part of the new image. What the failure says.
bool FlashNotPutBack();
void ForgetFlashNotPutBack();
constexpr const char kFlashNotPutBackText[] =
    "Failed, The adapter holds part of the new image; the same update run again completes it";

}  // namespace hbacore

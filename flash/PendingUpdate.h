// The record of a flash update under way that rewrites regions in place:
// the regions it is about to rewrite, each with its contents before the
// update, a digest (CRC-32) of what it writes there and the place of that
// write among the update's writes, noted in the record (synced) before the
// write begins. A dual-bank update also names the set it started
// from and the set it writes, made active by its image status switch at
// the end, and the flash memo block it gives that set.
//
// A cut (a power loss, a killed process) between the first of those writes
// and the end of the update leaves the adapter with some regions new and
// some old. The update keeps this record on the host, written whole and
// synced before its first write, and removes it once it is done (or once a
// failed update has put the regions back). The next command of the tool on
// that adapter finds a record left behind at its initialisation and settles
// it before it reads the adapter (the next update does so first where that
// could not be done):
// - each region must hold exactly its old contents or the new ones the
//   record names, but the region written last, which a cut may have left
//   torn; a region holding neither tells of a record older than the
//   adapter's contents (updated since): the record is dropped, nothing
//   written;
// - a dual-bank update whose written set is active was done (the switch is
//   written only after every region read back as written): its memo block
//   is written, and the record goes;
// - an update without a switch whose every region holds the new contents
//   was done: the record goes;
// - otherwise every region holding the new contents (or torn) gets its
//   old contents back, the last written first, each read back, and the
//   record goes. Each put-back is noted in the record as the write under
//   way before it begins, so that a cut in its middle leaves a region the
//   next settling puts back.
// While the adapter's change lock is held by another, the record is left
// alone: its update may be running.
//
// The record is a file of the installation's tmp folder named by the
// adapter's serial number ("dualbank-<serial>.pending" for the first
// dual-bank family, "inplace-<serial>.pending" for the others), owner-only
// (0600, one link), read and written only under the adapter's change lock.
// A file at that name that is no usable record is never followed nor
// dropped: it is renamed aside ("<name>.unusable", a number added where that
// name is taken), and named once on standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/SdmDevice.h"
#include "flash/FlashRegion.h"

namespace hbacore {

struct PendingRegion {
  uint32_t code = 0;
  std::vector<uint8_t> before;  // the whole region before the update
  uint32_t order = 0;           // the write's place among the update's writes (1, 2, ...); 0 not written
  uint32_t digest = 0;          // CRC-32 of what the update writes there
  bool plainWrite = false;      // written with the library's plain region write, not the reset-aware one
};

struct PendingUpdate {
  // Dual-bank: the set the adapter started from and the set the update
  // writes (1 or 2). 0 and 0 for an update without a switch.
  uint8_t runningSet = 0;
  uint8_t writtenSet = 0;
  std::vector<PendingRegion> regions;
  // The flash memo block the written set gets once active (the whole
  // region); none when memoCode is 0.
  uint32_t memoCode = 0;
  std::vector<uint8_t> memo;
};

// The digest the record keeps of a region's contents.
uint32_t PendingDigest(const uint8_t *bytes, size_t length);

// The record's bytes, and back: false for bytes that are not a whole
// record (a wrong signature or version, sets other than both 0 or both 1
// or 2, a region named twice or empty, a write order used twice, a memo
// block without a code or a code without one, a length that does not end
// where the bytes do).
std::string EncodePendingUpdate(const PendingUpdate &record);
bool DecodePendingUpdate(const uint8_t *bytes, size_t length, PendingUpdate *record);

// Where the adapter's record lives: the serial number with every character
// other than a letter, a digit, '-' or '_' made '_'.
std::string PendingUpdatePath(const SDMDevice *device);

// Writes the record whole (an unnamed file of the tmp folder, synced, mode
// 0600, linked at the record's name; where the folder has no unnamed files
// a named temporary renamed there), and the folder synced: false when it
// could not be made, also when a file is at the name already. Temporaries
// an earlier writer of this adapter's record left (its process gone, the
// caller holding the change lock) are removed first.
bool SavePendingUpdate(const SDMDevice *device, const PendingUpdate &record);

// Notes in the saved record that the update is about to write region
// `index` (of record.regions) as its order-th write, with contents of
// `digest`, synced before it returns (the entry's few bytes rewritten in
// place): false when the record is not there as this process wrote it, or
// cannot be written.
bool NotePendingWrite(const SDMDevice *device, size_t index, uint32_t order, uint32_t digest);

enum class PendingRead { kNone, kFound, kUnusable };
// The adapter's record: kNone without one; kUnusable for a file that is not
// a regular file of this user with mode 0600 and one link, is larger than
// limit or is no whole record.
PendingRead LoadPendingUpdate(const SDMDevice *device, uint64_t limit, PendingUpdate *record);

// Removes the record: false when one is still there.
bool ClearPendingUpdate(const SDMDevice *device);

// What settling the adapter's record found and did.
enum class Settled {
  kNone,        // no record
  kSetAside,    // a file that is no usable record: renamed aside and named on stderr
  kNotAside,    // such a file that could not be renamed aside: it stays, named on stderr
  kStale,       // a region holds neither its old nor the update's contents: dropped, nothing written
  kDone,        // the update had completed (dual-bank: its memo block written); removed
  kUndone,      // the regions the update wrote hold their old contents again; removed
  kUnreadable,  // a region or an image status header could not be read: the record stays
  kNotUndone,   // a region could not be put back: the record stays
};
// Settles the record an earlier update of the adapter left, under the
// adapter's change lock, which the caller holds; layout is the adapter's
// region layout (a record naming a region the layout does not have at its
// size is no usable record). Each put-back is tried three times, each read
// back. Logged; nothing is shown but the stderr line of a file set aside.
Settled SettlePendingUpdate(SDMDevice *device, const std::vector<RegionEntry> &layout);

// At initialisation, for one port of each adapter: an adapter with a record
// (one look at the tmp folder, nothing read from the adapter without one)
// has it settled, when its change lock is free at once and no update of
// this process is under way on it. A lock held elsewhere leaves the record
// alone (its update may be running); a record that cannot be settled stays
// for the next command, and the next update refuses to run over it.
void SettlePendingUpdateAtStart(SDMDevice *device);

// An update of this process keeps its record from its first in-place write
// until it ends: the settling at initialisation leaves that record alone.
void MarkPendingUpdateOurs(const SDMDevice *device, bool ours);

}  // namespace hbacore

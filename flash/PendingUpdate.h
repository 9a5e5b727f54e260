// The record of a dual-bank update under way: the regions both image sets
// share, which the update rewrites in place before the image status makes
// the written set active, with their contents before the update.
//
// A cut (a power loss, a killed process) between the first of those writes
// and the switch leaves the set the adapter ran with the new shared images.
// The update keeps this record on the host, written whole and synced before
// its first in-place write, and removes it once the switch reads back (or
// once a failed update has put the regions back). The next command of the
// tool finds a record left behind at its initialisation and settles it
// before it reads the adapter (the next update does so first where that
// could not be done): with the written set active the shared regions hold
// its images (the update was done); otherwise they get their old contents
// back. While the adapter's change lock is held by another, the record is
// left alone: its update may be running.
//
// The record is a file of the installation's tmp folder named by the
// adapter's serial number ("dualbank-<serial>.pending"), owner-only, read
// and written only under the adapter's change lock.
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
};

struct PendingUpdate {
  uint8_t runningSet = 0;  // the set the adapter started from (1 or 2)
  uint8_t writtenSet = 0;  // the set the update writes (the same: in place)
  std::vector<PendingRegion> regions;
};

// The record's bytes, and back: false for bytes that are not a whole
// record (a wrong signature or version, a set other than 1 or 2, a length
// that does not end where the bytes do).
std::string EncodePendingUpdate(const PendingUpdate &record);
bool DecodePendingUpdate(const uint8_t *bytes, size_t length, PendingUpdate *record);

// Where the adapter's record lives: the serial number with every character
// other than a letter, a digit, '-' or '_' made '_'.
std::string PendingUpdatePath(const SDMDevice *device);

// Writes the record whole (a temporary file renamed into place, synced,
// mode 0600): false when it could not be made.
bool SavePendingUpdate(const SDMDevice *device, const PendingUpdate &record);

enum class PendingRead { kNone, kFound, kUnusable };
// The adapter's record: kNone without one; kUnusable for a file that is not
// a regular file of this user, is larger than limit or is no whole record.
PendingRead LoadPendingUpdate(const SDMDevice *device, uint64_t limit, PendingUpdate *record);

// Removes the record: false when one is still there.
bool ClearPendingUpdate(const SDMDevice *device);

// What settling the adapter's record found and did.
enum class Settled {
  kNone,        // no record
  kDiscarded,   // a file that is no usable record for this layout: removed
  kDone,        // the written set is active: the update was done; removed
  kUndone,      // the shared regions hold their old contents again; removed
  kUnreadable,  // an image status header could not be read: the record stays
  kNotUndone,   // a region could not be put back: the record stays
};
// Settles the record an earlier update of the adapter left (cut before its
// switch read back), under the adapter's change lock, which the caller
// holds; layout is the adapter's region layout. With the written set
// active the record goes (the shared regions hold its images); otherwise
// every shared region that differs gets its old contents back, read back,
// and then the record goes. Only regions of the layout at their size are
// written. Logged; nothing is shown.
Settled SettlePendingUpdate(SDMDevice *device, const std::vector<RegionEntry> &layout);

// At initialisation, for one port of each adapter: an adapter of the first
// dual-bank family with a record (one look at the tmp folder, nothing read
// from the adapter without one) has it settled, when its change lock is
// free at once and no update of this process is under way on it. A lock
// held elsewhere leaves the record alone (its update may be running); a
// record that cannot be settled stays for the next command, and the next
// update refuses to run over it. Silent but for the library log.
void SettlePendingUpdateAtStart(SDMDevice *device);

// An update of this process keeps its record from its first in-place write
// until it ends: the settling at initialisation leaves that record alone.
void MarkPendingUpdateOurs(const SDMDevice *device, bool ours);

}  // namespace hbacore

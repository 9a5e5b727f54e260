// The record of a flash update under way that rewrites regions in place:
// the regions it is about to rewrite, each with its contents before the
// update, a digest (CRC-32) of what it writes there and the place of that
// write among the update's writes, noted in the record (synced) before the
// write begins; a put-back is noted the same way before it begins. A
// dual-bank update also names the set it started from and the set it
// writes, made active by its image status switch, and keeps what the
// regions written at and after the switch (the image status headers, the
// flash memo block) hold once it is done.
//
// A cut (a power loss, a killed process) between the first of those writes
// and the end of the update leaves the adapter with some regions new and
// some old. The update keeps this record on the host, written whole and
// synced before its first write, and removes it once it is done (or once a
// failed update has put the regions back). The next command of the tool on
// that adapter finds a record left behind at its initialisation and settles
// it before it reads the adapter (the next update does so first where that
// could not be done):
// - the record is used only whole: its digest (over every byte of it) and
//   its form are checked before anything is read from it, and it may name
//   only regions its own update writes, in the adapter's layout;
// - each region must hold exactly its old contents or the new ones the
//   record names, but the region written last, which a cut may have left
//   torn; a region holding neither tells of a record older than the
//   adapter's contents (updated since) or changed since it was made: the
//   record is out of date, set aside and named, nothing written;
// - a dual-bank update whose written set is active was done (the switch is
//   written only after every region before it read back as written): the
//   regions it writes at and after the switch get what the update gives
//   them, and the record goes;
// - an update without a switch whose every region holds the new contents
//   was done: the record goes;
// - otherwise every region holding the new contents (or torn) gets its
//   old contents back, the last written first, each read back, and the
//   record goes.
// Each write of the settling is noted in the record as the write under way
// before it begins, so that a cut in its middle leaves a region the next
// settling finishes. While the adapter's change lock is held by another,
// the record is left alone: its update may be running.
//
// The record is a file of the installation's tmp folder named by the
// adapter's serial number ("dualbank-<serial>.pending" for the first
// dual-bank family, "inplace-<serial>.pending" for the others), owner-only
// (0600, one link), read and written only under the adapter's change lock.
// A file at that name that is no usable record is never followed nor
// dropped: it is renamed aside ("<name>.unusable", a number added where that
// name is taken), and the adapter counts as holding part of an update until
// its update completes (core/UpdateRecords.h), named by every command.
//
// Records of the two earlier versions of this file are read as they were
// written; they carry no digest of their own, so they are used only as far
// as the adapter confirms them: they tell an update done (every region
// holds what it wrote) or never begun (every region holds what it kept),
// and are then dropped; a record that would write anything is set aside
// (see PendingUpdate.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/SdmDevice.h"
#include "flash/FlashRegion.h"

namespace hbacore {

// The update a record belongs to; the regions it may write follow from it
// (PendingUpdateWrites).
enum class PendingKind : uint8_t {
  kNone = 0,          // none named (an in-place record of the second version): any region of the layout
  kRegionUpdate = 1,  // the region update of the 8 Gb and older boards (scope: the region asked for)
  kEarliest = 2,      // the multiboot update of the earliest converged family
  kK9T = 3,           // that of the first converged family
  kOrvia = 4,         // that of the second converged family and of the 16 Gb boards
  kTamra = 5,         // that of the third converged family
  kDualBank = 6,      // the first dual-bank family's: shared regions in place, then the image status switch
  kDovoSwitch = 7,    // the second dual-bank family's switch: both image status pairs
  kOptionRom = 8,     // the standard BIOS update of the oldest boards: the option ROM whole
};

// How a region is written back and read.
enum class PendingCall : uint8_t {
  kResetAware = 0,  // the library's reset-aware region write
  kPlain = 1,       // its plain region write
  kOptionRom = 2,   // the whole option ROM of the oldest boards (region 0)
};

struct PendingRegion {
  uint32_t code = 0;
  // The start of the region before the update (as many bytes as the update
  // writes there); empty for a region the update only writes once it is
  // done (the flash memo block in records of the second version).
  std::vector<uint8_t> before;
  // What the region gets once the update is found done (the regions a
  // dual-bank update writes at and after its switch); empty: nothing.
  std::vector<uint8_t> after;
  uint32_t order = 0;   // the place of the write under way (1, 2, ...); 0 not written
  uint32_t digest = 0;  // CRC-32 of what that write stores
  PendingCall call = PendingCall::kResetAware;
  // False in records of the first version, which keep no digest: any
  // contents but the old ones count as the update's.
  bool digestKnown = true;
};

struct PendingUpdate {
  uint32_t version = 0;  // of the bytes decoded (a record is always written in the current one)
  PendingKind kind = PendingKind::kNone;
  uint32_t scope = 0;  // the region update: the region asked for, 0xFF the whole image; else 0
  // Dual-bank: the set the adapter started from and the set the update
  // writes (1 or 2); 0 and 0 for an update without a switch.
  uint8_t runningSet = 0;
  uint8_t writtenSet = 0;
  std::vector<PendingRegion> regions;
};

// At most this many regions in one record: its head, with every region's
// note and the record's digest, fits one sector and is rewritten by one
// write.
constexpr size_t kPendingRegionsMax = 60;

// The digest the record keeps of a region's contents is the store's
// (RecordDigest, core/UpdateRecords.h).

// The record's bytes (the current version), and back: false for bytes that
// are not a whole record (a wrong signature, an unknown version, a digest
// that does not hold, an unknown update or write call, sets other than
// both 0 or both 1 or 2, a region named twice, empty, or with its contents
// after the update of another length, a write order used twice, a length
// that does not end where the bytes do). The two earlier versions decode
// too (version set).
std::string EncodePendingUpdate(const PendingUpdate &record);
bool DecodePendingUpdate(const uint8_t *bytes, size_t length, PendingUpdate *record);

// The regions the record's update may write on an adapter of that chip
// revision, each of them at most as large as the layout has it: the update
// writes nothing else. A record that names another is no usable record.
std::vector<uint32_t> PendingUpdateWrites(const PendingUpdate &record, uint16_t chipRevision);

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

// Notes in the saved record that region `index` (of record.regions) is about
// to be written as the order-th write, with contents of `digest`, synced
// before it returns (the notes and the digest rewritten in place by one
// write): false when the record is not there whole as a record of this
// version, or cannot be written.
bool NotePendingWrite(const SDMDevice *device, size_t index, uint32_t order, uint32_t digest);

enum class PendingRead { kNone, kFound, kUnusable };
// The adapter's record: kNone without one; kUnusable for a file that is not
// a regular file of this user with mode 0600 and one link, is larger than
// limit or is no whole record.
PendingRead LoadPendingUpdate(const SDMDevice *device, uint64_t limit, PendingUpdate *record);

// Removes the record, the folder synced: false when one is still there.
bool ClearPendingUpdate(const SDMDevice *device);

// What settling the adapter's record found and did.
enum class Settled {
  kNone,        // no record
  kSetAside,    // a file that is no usable record, or an earlier version's record that would write
                // what the adapter does not confirm: renamed aside and named on stderr
  kNotAside,    // such a file that could not be renamed aside: it stays, named on stderr
  kStale,       // a region holds neither its old nor the update's contents: set aside, nothing written
  kDone,        // the update had completed (dual-bank: what it writes at and after the switch written); removed
  kUndone,      // the regions the update wrote hold their old contents again; removed
  kUnreadable,  // a region or an image status header could not be read: the record stays
  kNotUndone,   // a region could not be put back (or completed): the record stays
};
// Settles the record an earlier update of the adapter left, under the
// adapter's change lock, which the caller holds; layout is the adapter's
// region layout. Each write is tried three times, each read back. Logged;
// nothing is shown but the stderr line of a file set aside. A settling that
// finds the update done ends the adapter's incomplete update of this record
// (core/UpdateRecords.h).
Settled SettlePendingUpdate(SDMDevice *device, const std::vector<RegionEntry> &layout);
// Why the last settling of this process left its record (kUnreadable,
// kNotUndone): a phrase for the texts.
const char *PendingUpdateLeftBecause();

// At initialisation, for one port of each adapter: an adapter with a record
// (one look at the tmp folder, nothing read from the adapter without one)
// has it settled, when its change lock is free at once and no update of
// this process is under way on it. A lock held elsewhere leaves the record
// alone (its update may be running); a record that cannot be settled stays
// for the next command (named on stderr), and the next update refuses to
// run over it. A file at the adapter's name of the other kind ("inplace-"
// for a first dual-bank family board, "dualbank-" for any other), or at a
// name more than one adapter has (shared), is set aside and named. Records
// set aside before are named; so is, on the second dual-bank family, a
// switch its headers show left on its way (flash/SwitchWindow.h).
// With listed false the folder holds no record (nothing but the headers is
// looked at). Run for every adapter at initialisation, as the settle of the
// flash update records (core/UpdateRecords.h, RecordKind::kFlashUpdate).
void SettlePendingUpdateAtStart(SDMDevice *device, bool shared = false, bool listed = true);

// The adapter's update completed (or a settling found it done): the records
// set aside at either of its names no longer count (core/UpdateRecords.h).
void EndIncompleteFlashUpdate(const SDMDevice *device);

// An update of this process keeps its record from its first in-place write
// until it ends: the settling at initialisation leaves that record alone.
void MarkPendingUpdateOurs(const SDMDevice *device, bool ours);

// Reads the start of a region (size bytes) by the call that writes it: the
// library's status.
uint32_t ReadPendingRegion(SDMDevice *device, uint32_t code, PendingCall call, uint8_t *data, uint32_t size);

}  // namespace hbacore

// What the records of the updates under way (the flash updates' in-place
// records, the NVMe boot configuration commits') share on the host: the
// installation's tmp folder they live in, looked at once per initialisation;
// the names a file that is no usable record is set aside under; and the
// adapters known to hold part of an update (part old, part new).
//
// An adapter holds part of an update while a record of it is set aside
// ("<record>.unusable", ".unusable.1", ...: nothing of it was written, so the
// adapter may hold what the interrupted update left), while a record of it
// stays that could not be settled, and while its flash shows a switch left
// on its way. Every command says so, in one line on standard error per
// adapter, and the adapter information shows it, until the same update of the
// adapter completes (or a settling finds it done): the files set aside from
// that record are then renamed "<record>.ended" (a number added where that
// name is taken), a name no command counts.
//
// Every kind of record is kept the same way (the store below): a file of the
// tmp folder, owner-only, beginning with its kind's signature and the
// version of its layout and carrying a digest of its bytes, written whole
// (never seen in part), the folder synced after every link, rename and
// removal; and each kind's settling runs from one place at the start of
// every command, registered by the kind from a static initializer of its
// unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SDMDevice;
struct SDMDeviceList;

namespace hbacore {

// ---- the store ----

// The path of the record named name: "<installation>/tmp/<name>".
std::string RecordPathOf(const std::string &name);

// The digest a record keeps of bytes (its own, or what a write stores):
// CRC-32.
uint32_t RecordDigest(const uint8_t *bytes, size_t length);

// A record's first eight bytes: the four bytes of its kind's signature, then
// the version of its layout (little-endian). RecordHead gives the version
// of bytes that begin so, false for bytes that do not (too short, another
// signature).
void PutRecordHead(std::string &out, const uint8_t *signature, uint32_t version);
bool RecordHead(const uint8_t *bytes, size_t length, const uint8_t *signature, uint32_t *version);

// A record that ends in the digest of every byte before it: the digest
// appended, and whether bytes end in theirs.
void SealRecord(std::string &out);
bool RecordSealed(const uint8_t *bytes, size_t length);

// How SaveRecord treats a file at the record's name.
enum class RecordSave {
  kNew,      // only where none is: a file there already fails the write
  kReplace,  // renamed over it
};

// Writes bytes as the record at path, whole: an unnamed file of its folder,
// mode 0600, synced, then linked at the name (kNew) or renamed over it
// through a name made from tempTemplate (kReplace; a path in the record's
// folder ending in XXXXXX); where the folder has no unnamed files, a named
// temporary made from tempTemplate, renamed there. The folder is synced.
// The temporaries an ended writer left are removed first (the caller holds
// the adapter's change lock, under which alone they are made). False,
// logged as who, when the record could not be written.
bool SaveRecord(const std::string &path, const std::string &bytes, const std::string &tempTemplate, RecordSave how,
                const char *who);

// Removes the files of tempTemplate whose writer ended (their maker's lock
// free), each logged as who, the folder synced when any went.
void RemoveRecordTemporaries(const std::string &tempTemplate, const char *who);

enum class RecordLoad { kNone, kFound, kUnusable };
// The bytes of the record at path, read whole: kNone without a file there;
// kUnusable for a file that is not a regular file of this user no larger
// than limit (with ownerOnly also mode 0600 and one name), or that cannot be
// read whole. Never followed through a link.
RecordLoad LoadRecord(const std::string &path, uint64_t limit, bool ownerOnly, std::vector<uint8_t> &bytes,
                      const char *who);

// Removes the record at path, the folder synced: false (logged as who) when
// one is still there.
bool RemoveRecord(const std::string &path, const char *who);

// ---- the settles run at the start of every command ----

// The kinds of record, in the order their settles run on each adapter.
enum class RecordKind : int {
  kFlashUpdate,     // the flash updates' in-place records (flash/PendingUpdate.h)
  kNVMeBootCommit,  // the NVMe boot configuration commits' records (nvram/NVMeBootCommit.h)
  kCount
};

struct RecordSettle {
  // Settles the adapter's record of this kind, for one port of the adapter:
  // shared when its name is that of more than one adapter (it belongs to
  // none of them); listed false when the tmp folder holds no record at all.
  void (*settle)(SDMDevice *port, bool shared, bool listed);
  // The adapter's record path, where two adapters may have one name (their
  // records are then shared); null for a kind whose name is one serial
  // number's alone.
  std::string (*path)(const SDMDevice *port);
};

// Registers the settle of a kind (from a static initializer of its unit);
// an unregistered kind is not settled.
void RegisterRecordSettle(RecordKind kind, const RecordSettle &settle);

// At initialisation, over the local device list: the records that cut
// changes left are settled before the command reads the adapters, every
// kind in turn on one port of each adapter (the list is in serial number
// order, an adapter's ports side by side), after one listing of the tmp
// folder (ListUpdateRecords). A record name more than one adapter has (one
// serial number on two boards, or two serial numbers that make one name)
// belongs to none of them: shared.
void SettleLeftRecordsAtStart(SDMDeviceList *list);

// ---- the listing, the names set aside, the adapters holding part of an update ----

// The state line of the adapter information while the adapter holds part of
// an update.
constexpr const char kIncompleteUpdateState[] = "incomplete update; run the same update again";

// One listing of the installation's tmp folder, at the start of each
// initialisation: true when it holds any record (a name ending ".pending")
// or any record set aside, or when it cannot be listed whole (then every
// adapter is looked at). The names seen serve the questions below for the
// rest of the process; the notes of the initialisation before are
// forgotten (each initialisation names an adapter again).
bool ListUpdateRecords();

// The files set aside from the record at path that the listing saw (their
// paths), and those this process set aside since.
std::vector<std::string> SetAsideFrom(const std::string &path);

// Renames the file at the record's path aside (a link or a folder as it is,
// never followed) under the first unused name of "<path>.unusable",
// "<path>.unusable.1", ... and syncs the folder: the name it got, or empty
// (errno set; EEXIST when ten such names are taken).
std::string SetAsideRecord(const std::string &path);

// Runs settle with the adapter's change lock held, when it is free at once
// (not a moment's wait: a holder is a change of the adapter running now, an
// update among them, whose record this may be; the record is then left to
// it, or to the next command): false, logged as who, when another holds it.
// A lock not had here is no refusal of the command's own change.
bool WithFreeChangeLock(SDMDevice *device, const char *who, const std::string &path,
                        const std::function<void()> &settle);

// Notes that the adapter of device holds part of an update, for the record
// at path: line (one sentence, no newline) is written to standard error when
// it is the first note of that adapter in this process; a later one is only
// logged.
void NoteIncompleteUpdate(const SDMDevice *device, const std::string &path, const std::string &line);

// Whether the adapter of device holds part of an update by a note of this
// process.
bool HoldsIncompleteUpdate(const SDMDevice *device);

// The update recorded at path completed on the adapter of device (or a
// settling found it done): every file set aside from that record is renamed
// "<path>.ended" (".ended.1", ...; the first name replaced when ten are
// taken), the folder synced, and the adapter's notes for that record go.
void EndIncompleteUpdate(const SDMDevice *device, const std::string &path);

}  // namespace hbacore

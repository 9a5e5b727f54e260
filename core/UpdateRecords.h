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
#pragma once

#include <functional>
#include <string>
#include <vector>

struct SDMDevice;

namespace hbacore {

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

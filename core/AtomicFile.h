// Writing a file that a caller names: never through a symbolic link in the
// last component of the path. A whole file appears whole or not at all: the
// content goes to a temporary file beside the target, which is renamed over
// it only when the writer succeeded and every byte reached the file (a link
// at the path is replaced, its target left alone). The temporary file has no
// name while it is written (where the file system offers unnamed files), so a
// writer killed on the way leaves nothing behind. A file that grows (a log)
// is opened without following a link.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace hbacore {

// The step of ReplaceFileWith that failed.
enum class ReplaceStep { None, Create, Write, Rename };

// Replaces path by the file fill(fd) writes: the descriptor is of an unnamed
// file of path's directory (O_TMPFILE), given the name made from tempTemplate
// (a path in the same directory ending in XXXXXX, its letters random) only
// once it is whole, and renamed over path at once; where the file system has
// no unnamed files, a named one made from the template (mkstemp) is written
// instead. The temporary holds its maker's lock (below) while it is open.
// The kept file gets mode (and is synced first with sync). fill's non-zero
// status is returned (nothing replaced), 1 when the file cannot be created,
// written or renamed, else 0; failedStep (when given) tells which.
int32_t ReplaceFileWith(const char *path, const std::string &tempTemplate, mode_t mode, bool sync,
                        const std::function<int32_t(int)> &fill, ReplaceStep *failedStep = nullptr);
// The same for the file `name` of the folder open at dir (an O_PATH
// descriptor will do), the temporary named from tempName (ending in XXXXXX)
// in that folder: no path is looked up from the root again, so a folder
// above that is renamed or replaced meanwhile changes nothing. Names with a
// slash are refused (1, step Create).
int32_t ReplaceFileAt(int dir, const std::string &name, const std::string &tempName, mode_t mode, bool sync,
                      const std::function<int32_t(int)> &fill, ReplaceStep *failedStep = nullptr);

// Temporaries hold their maker's lock (an flock of the file) from before
// they have a name until they are gone, so that a maker that was killed can
// be told from one at work: ReplaceFileWith's and these.
//
// A file made from tempTemplate (a path ending in XXXXXX, its letters random)
// that holds the lock: unnamed while it is made where the file system offers
// unnamed files, then linked at the name (in `name`). The descriptor (open
// for writing, close-on-exec, mode 0600), or -1. The maker removes the name
// and closes the descriptor when done.
int MakeHeldTemporary(const std::string &tempTemplate, std::string &name);

// Removes the files of this process's user in the template's directory whose
// names the template makes and whose lock nobody holds: those a killed
// maker left (removed, when given, is told each one's name).
void RemoveUnheldTemporaries(const std::string &tempTemplate,
                             const std::function<void(const char *)> &removed = nullptr);

// Calls write with the open temporary stream; its status 0 keeps the file.
// Returns write's non-zero status (the target untouched), 1 when the file
// cannot be created, written or renamed (also when the path names something
// other than a regular file or a link, a device for one), else 0. The kept
// file gets the permissions of a newly created file (0666 less the umask).
int32_t WriteFileReplacing(const char *path, const std::function<int32_t(FILE *)> &write);

// The whole file made of length bytes of data, as WriteFileReplacing: 0 or 1.
int32_t WriteBytesReplacing(const char *path, const void *data, size_t length);

// The folder of the file at path ("." for a name without one).
std::string FolderOf(const std::string &path);
// Makes a link, rename or removal of a file of path's folder survive a power
// loss: the folder itself synced.
void SyncFolder(const std::string &path);

// Writes all `length` bytes to fd (a short write goes on, an interrupted one
// is tried again); false when the file takes no more.
bool WriteWhole(int fd, const void *data, size_t length);

// Opens path for writing with a stdio mode ("w", "w+", "a", "a+", with or
// without 'b'): a link in the last component is not followed and only a
// regular file (or a new one, 0666 less the umask) is opened; nullptr
// otherwise, with errno set.
FILE *OpenOutputNoFollow(const char *path, const char *mode);

}  // namespace hbacore

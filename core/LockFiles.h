// Host-wide locks that die with their holder.
//
// A lock is an flock(2) on a file of its own in a folder only root can write
// (kLockFolder, made 0700; /run is root's and is emptied at every boot). The
// kernel gives a lock back when the last descriptor of its holder closes,
// however the holder ends, and nothing but the lock itself is kept: there is
// no value to set after making it and no age to guess. Another user can
// neither make, hold nor remove one: they cannot open anything in the folder.
//
// The folder is used only when it is a directory of this process's user that
// nobody else may write, in a parent of root's that nobody else may write; a
// link or a file at its name is removed and the folder made again. A lock
// file is used only when it is a regular file of ours with one name; anything
// else at its name (only root can have put it there) is refused, never
// removed: removing a lock file could leave two holders.
//
// Locks are taken in one order everywhere: the library's access lock, then
// an adapter's change lock, then the driver option store's lock. A lock this
// process already holds may be taken again (nested) at any point.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace hbacore {

constexpr char kLockFolder[] = "/run/hbacore";

// The file name of a lock: the kind, a dot, the name with every character
// but letters, digits, '-' and '_' written as %XX (at most 64 characters of
// it), and ".lock".
std::string LockFileName(const char *kind, const std::string &name);

// Opens (makes when missing, mode 0600) the lock file of that name in the
// lock folder: a close-on-exec descriptor above 2, or -1 with errno set and
// what failed in *why.
int OpenLockFile(const std::string &name, std::string *why);

enum class LockWait { kTaken, kBusy, kFailed };
// Takes the exclusive lock of an open lock file, trying again until the
// deadline while another open file holds it (one attempt when the deadline
// has passed). kFailed (errno set) when the system refuses the lock itself.
LockWait TakeLockFile(int fd, std::chrono::steady_clock::time_point deadline);
// Gives it back (the descriptor stays open).
void GiveLockFile(int fd);

// The wait bound named by an environment variable, in seconds: the default
// when unset or empty; a value that is not a whole number of seconds from 0
// to 86400 is named on standard error and the default applies.
uint32_t WaitSecondsSetting(const char *variable, uint32_t defaultSeconds);

}  // namespace hbacore

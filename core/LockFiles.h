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
// nobody else may write, in a parent of root's that nobody else may write. A
// lock file is used only when it is a regular file of ours with one name.
// Anything else at either name (only root can have put it there) is refused,
// never removed: the program removes nothing it did not make, and removing a
// lock file could leave two holders.
//
// A lock is the file at its name. Once taken, the descriptor's file is
// compared with the one at the name (device, inode, one link); when they
// differ (the file or its folder was removed or replaced, or a new /run
// mounted over the old one) the lock is taken again on the file now there.
//
// An earlier holder is known by what it holds besides the file, not by the
// path that file had nor by what it holds. From right after it has the lock
// until right before it gives it back, every holder marks its hold: a read
// lock of one byte (of an open file of its own, F_OFD_SETLK) at the lock's
// place plus the holder's process id, in two files that only root can open
// and whose locks the kernel drops with their holder:
//  - the host's marks file (kMarksFile, in /dev/shm, outside /run), at the
//    place of the lock's name in the holder's mount namespace: seen by every
//    process of that mount namespace, whatever becomes of the lock folder or
//    of /run;
//  - the marks file beside the lock folder (kLockFolder plus ".marks", in
//    /run), at the place of the lock's name: seen by every process that
//    shares that /run, of any mount namespace, whatever becomes of the lock
//    folder in it.
// A taker that has the lock at the name marks its hold, then looks at both
// places for the marks of other processes (a few fcntl calls: no table of
// the host is read) and waits out each one that holds the lock of this name
// on another file (a descriptor of it at this name's mark, LockMark, holding
// the kernel's lock): a holder whose file was moved aside, removed, copied
// over, renamed over, hidden by a folder or a /run mounted over its own, or
// left behind by a lazy unmount is never joined by a second holder. Two
// takers that mark at once see each other, and the one whose file is not
// the one at the name lets go. No other account can open either place, so
// nothing they bind, lock or plant keeps a taker looking or waiting. A
// holder in another network namespace is waited for as one in this one; a
// holder in another mount namespace is waited for when it sees the lock
// folder this process took the lock in at the folder's name, never when its
// /run is its own. Seen are the processes this process's /proc shows. Where
// a marks file cannot be had (a /dev/shm that is no folder of root's,
// another account's entry at its name that cannot be set aside, something
// only root can have put beside the lock folder), that is said once on
// standard error and earlier holders are looked for in the other one only.
//
// No descriptor of a lock reaches a forked child: every lock descriptor, and
// every descriptor a mark stands on, is recorded before it is used, and a
// child closes all of them at once (closing, not unlocking: the parent's
// lock and marks stay its own). Descriptors are close-on-exec.
//
// A waiter sleeps in the kernel until the lock is free or its bound ends,
// and costs no processor time while it waits: a thread of the library's own
// (every signal blocked in it) sleeps in flock on an open file of its own
// while the caller sleeps on a condition until its deadline. No signal is
// sent, no handler installed and no mask of the caller's changed. A thread
// whose caller stopped waiting closes its file as soon as it has the lock,
// which gives it back at once. A wait that ends unfulfilled, and a lock that
// cannot be made, are said in one line on standard error: the lock's file
// and the holder's process id (its marks tell it; for a holder that set
// none, the kernel's lock table, read once and for a quarter of a second at
// most), or what was wrong.
//
// Locks are taken in one order everywhere: the library's access lock, then
// an adapter's change lock, then the driver option store's lock. A lock this
// process already holds may be taken again (nested) at any point.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace hbacore {

constexpr char kLockFolder[] = "/run/hbacore";
// Where the holds of the locks are marked for their mount namespace: a file
// of root's alone (0600) in a folder outside /run (see above).
constexpr char kMarksFile[] = "/dev/shm/hbacore.marks";

// The file name of a lock: the kind, a dot, the name with every character
// but letters, digits, '-' and '_' written as %XX (at most 64 characters of
// it), and ".lock".
std::string LockFileName(const char *kind, const std::string &name);

// Opens (makes when missing, mode 0600) the lock file of that name in the
// lock folder: a close-on-exec descriptor above 2 standing at the name's
// mark, or -1 with errno set and what failed in *why (also said on standard
// error).
int OpenLockFile(const std::string &name, std::string *why);
// The file position that marks the descriptors of a lock of that name.
off_t LockMark(const std::string &name);
// Closes a lock file opened here.
void CloseLockFile(int fd);

enum class LockWait { kTaken, kBusy, kFailed };
// Takes the lock of the file at that name in the lock folder, waiting until
// the deadline. *fd is the lock file when open (its number is kept when the
// file is opened again), or -1: it is then opened (or made). Taken: *fd is
// locked and is the file at the name. Otherwise one line on standard error
// names the holder (kBusy) or what failed (kFailed, also in *why); *fd stays
// open when it was given, and is -1 when it was not.
LockWait TakeLockAtName(const std::string &name, int *fd, std::chrono::steady_clock::time_point deadline,
                        std::string *why);
// Gives it back (the descriptor stays open).
void GiveLockFile(int fd);

// Says on standard error that the lock of that name is held by a process
// (the line of a busy answer), once per process for the same line.
void SayLockHeld(const std::string &name, long pid);

// The wait bound named by an environment variable, in seconds: the default
// when unset or empty; a value that is not a whole number of seconds from 0
// to 86400 is named on standard error and the default applies.
uint32_t WaitSecondsSetting(const char *variable, uint32_t defaultSeconds);

}  // namespace hbacore

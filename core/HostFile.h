// A host file that every program of the host reads and root's commands write
// (/etc/hba.conf), reached through symbolic links only where no account but
// root can turn them: the walk follows a link only when the link is root's in
// a folder only root can write, and takes the file only when it is root's in
// such folders. What it finds is held by the descriptor of the folder the file
// lies in, so a read or a write made there reaches the file the walk checked,
// whatever is renamed meanwhile.
#pragma once

#include <sys/stat.h>

#include <string>

namespace hbacore {

// A regular file of root's that nobody else may change.
bool RootOnlyFile(const struct stat &st);
// A folder of root's that nobody else may write.
bool RootOnlyFolder(const struct stat &st);

// Where the walk found a host file.
struct HostFilePlace {
  HostFilePlace() = default;
  HostFilePlace(const HostFilePlace &) = delete;
  HostFilePlace &operator=(const HostFilePlace &) = delete;
  ~HostFilePlace();

  int folder = -1;       // the folder the file lies in (an O_PATH descriptor)
  std::string name;      // the file's name in that folder
  std::string path;      // the file's path as the walk went (for texts)
  bool linked = false;   // a link was followed on the way
  bool exists = false;   // false: nothing at the name yet (never so past a link)
  struct stat st {};     // the file itself (not followed), when it exists
};

// Walks path (absolute) one name at a time without letting the system follow
// any link. The file at the path itself may be a regular file or missing. A
// link is followed only when it is root's, every folder above it is root's
// and only root may write it, and so is every folder after it; what the links
// lead to must be a regular file of root's that nobody else may change. False
// with the reason otherwise, in words that follow the path ("is not a
// regular file", "is a symbolic link that root does not own", "is a symbolic
// link to P, which is not a file of root's in folders only root can write",
// ...). Nothing is opened but folders.
bool FindHostFile(const char *path, HostFilePlace &place, std::string &why);

// Opens the file the walk found (flags as open(2) takes them; O_NOFOLLOW and
// O_NONBLOCK are added, the descriptor comes back blocking and
// close-on-exec) and checks that it is the file found: the same device and
// inode, a regular file. -1 with errno otherwise (ESTALE when another file is
// at the name by now).
int OpenFoundHostFile(const HostFilePlace &place, int flags);

// Whether a program that opens path, following links as the system does,
// meets a regular file (or nothing) that no account but root can turn into
// another file: a regular file or nothing at the path (one lstat), or links
// that FindHostFile follows. A FIFO, a socket or a device there, or a link
// another account can turn, gives false: it may block the open for ever.
bool HostFileSafeToRead(const char *path);

}  // namespace hbacore

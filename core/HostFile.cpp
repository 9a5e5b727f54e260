/*
 * Walks an absolute path name by name from a descriptor of "/", resolving symbolic links itself,
 * and hands back the last folder's descriptor with the final name instead of a path to look up
 * again. Without a link the folders may be anyone's; once a link is followed, the folders entered
 * and the file itself must be root's and writable by root alone. FindHostFile fills a
 * HostFilePlace, which owns the folder descriptor, and OpenFoundHostFile opens the name there only
 * if it is still the same file. HostFileSafeToRead needs the walk just for a name that is itself a
 * link.
 */
#include "core/HostFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace hbacore {

// 022 are the write bits of group and others: mode 0644 passes, 0664 does not.
bool RootOnlyFile(const struct stat &st) { return S_ISREG(st.st_mode) && st.st_uid == 0 && !(st.st_mode & 022); }

bool RootOnlyFolder(const struct stat &st) { return S_ISDIR(st.st_mode) && st.st_uid == 0 && !(st.st_mode & 022); }

HostFilePlace::~HostFilePlace() {
  if (folder >= 0) close(folder);
}

namespace {

// As the system allows on one lookup.
constexpr int kMaxLinks = 40;

// The names of a path, put before those still to walk; empty names and "."
// say nothing.
void PutInFront(std::deque<std::string> &rest, const std::string &path) {
  // Collected first and inserted as one block to keep their order: "a//b/" before a waiting "c"
  // gives a, b, c. ".." is kept for the walk to handle.
  std::vector<std::string> names;
  for (size_t at = 0; at <= path.size();) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    const std::string name = path.substr(at, slash - at);
    if (!name.empty() && name != ".") names.push_back(name);
    at = slash + 1;
  }
  rest.insert(rest.begin(), names.begin(), names.end());
}

// The folders the walk stands in, "/" first; each is closed with the walk
// unless handed on.
struct Folders {
  struct Entry {
    int fd;
    std::string path;  // "" for "/"
  };
  std::vector<Entry> stack;
  ~Folders() {
    for (const Entry &e : stack) close(e.fd);
  }
  // Callers pass at least 1, so the entry for "/" stays and stack.back() is valid throughout the
  // walk.
  void popTo(size_t size) {
    while (stack.size() > size) {
      close(stack.back().fd);
      stack.pop_back();
    }
  }
};

std::string Looked(int error) { return std::string("cannot be looked at: ") + strerror(error); }

}  // namespace

bool FindHostFile(const char *path, HostFilePlace &place, std::string &why) {
  // A place may be used again: its earlier folder is closed, and a failed search leaves it without
  // folder or file.
  if (place.folder >= 0) close(place.folder);
  place.folder = -1;
  place.name.clear();
  place.path.clear();
  place.linked = place.exists = false;
  place.st = {};
  if (!path || path[0] != '/') {
    why = "is not an absolute path";
    return false;
  }
  Folders folders;
  struct stat st;
  // O_PATH asks for no read permission on the folder and still serves fstat and the lookups
  // relative to it.
  const int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) {
    why = Looked(errno);
    return false;
  }
  folders.stack.push_back({root, ""});
  // Every folder entered so far is root's and only root may write it.
  bool trusted = fstat(root, &st) == 0 && RootOnlyFolder(st);
  std::deque<std::string> rest;
  PutInFront(rest, path);
  if (rest.empty()) {
    why = "is not a regular file";
    return false;
  }
  bool linked = false;
  int links = 0;
  // The path the walk is after, from the name it stands at.
  const auto after = [&](const std::string &name) {
    // With the walk in /etc, name "a" and "b" still waiting, this gives /etc/a/b.
    std::string text = folders.stack.back().path + "/" + name;
    for (const std::string &r : rest) text += "/" + r;
    return text;
  };
  const auto notRoots = [&](const std::string &name) {
    why = "is a symbolic link to " + after(name) + ", which is not a file of root's in folders only root can write";
    return false;
  };
  std::string name;
  while (!rest.empty()) {
    name = rest.front();
    rest.pop_front();
    if (name == "..") {
      // Steps back to the folder the walk came through; at "/" it stays there. The trusted flag is
      // not raised again when a folder that failed the test is left.
      folders.popTo(folders.stack.size() > 1 ? folders.stack.size() - 1 : 1);
      if (rest.empty()) return linked ? notRoots("") : (why = "is not a regular file", false);
      continue;
    }
    const int at = folders.stack.back().fd;
    if (fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      const int error = errno;
      // A missing last name still counts as found when no link was followed: the folder and name
      // are handed on with exists false.
      if (error == ENOENT && rest.empty() && !linked) break;  // no file yet
      if (error == ENOENT && linked) {
        why = "is a symbolic link to no file";
        return false;
      }
      why = Looked(error);
      return false;
    }
    if (S_ISLNK(st.st_mode)) {
      // The link's own owner and the folders up to it are judged before its target is read, since
      // whoever controls either could choose the target.
      if (st.st_uid != 0) {
        if (linked) return notRoots(name);
        why = "is a symbolic link that root does not own";
        return false;
      }
      if (!trusted) {
        if (linked) return notRoots(name);
        why = "is a symbolic link in a folder that others can write";
        return false;
      }
      char target[PATH_MAX];
      const ssize_t n = readlinkat(at, name.c_str(), target, sizeof target);
      // readlinkat adds no terminator and cuts a long target silently, so a completely filled
      // buffer counts as too long. The count covers the whole walk, which ends a circle of links
      // at the 41st.
      if (++links > kMaxLinks || n <= 0 || n >= static_cast<ssize_t>(sizeof target)) {
        why = Looked(links > kMaxLinks ? ELOOP : n < 0 ? errno : ENAMETOOLONG);
        return false;
      }
      linked = true;
      // An absolute target starts again at "/"; a relative one goes on from the folder holding the
      // link. For /etc/a to ../usr/b the walk continues with "..", "usr", "b" and ends at /usr/b.
      if (target[0] == '/') folders.popTo(1);
      PutInFront(rest, std::string(target, static_cast<size_t>(n)));
      if (rest.empty()) return notRoots("");
      continue;
    }
    if (rest.empty()) {
      // The file itself.
      if (linked && !(trusted && RootOnlyFile(st))) return notRoots(name);
      if (!S_ISREG(st.st_mode)) {
        why = "is not a regular file";
        return false;
      }
      place.exists = true;
      place.st = st;
      break;
    }
    if (!S_ISDIR(st.st_mode)) {
      if (linked) return notRoots(name);
      why = Looked(ENOTDIR);
      return false;
    }
    // If the name became a link since the look, O_NOFOLLOW with O_DIRECTORY makes this fail. The
    // fstat then judges the folder really opened, not the one seen before.
    const int fd = openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || fstat(fd, &st) != 0) {
      why = Looked(errno);
      if (fd >= 0) close(fd);
      return false;
    }
    trusted = trusted && RootOnlyFolder(st);
    if (linked && !trusted) {
      close(fd);
      return notRoots(name);
    }
    folders.stack.push_back({fd, folders.stack.back().path + "/" + name});
  }
  // The descriptor passes to place, so its entry is popped without closing; left on the stack, it
  // would be closed by the Folders destructor. The path is built first because it needs that
  // entry.
  place.folder = folders.stack.back().fd;
  place.path = folders.stack.back().path + "/" + name;
  folders.stack.pop_back();
  place.name = name;
  place.linked = linked;
  return true;
}

int OpenFoundHostFile(const HostFilePlace &place, int flags) {
  if (place.folder < 0 || !place.exists) {
    errno = ENOENT;
    return -1;
  }
  // O_NONBLOCK keeps the open from waiting on a FIFO put at the name since the look. Unless the
  // caller asked for it, it is cleared again below, where O_APPEND and O_NOATIME are passed along
  // because F_SETFL would otherwise drop them.
  const int fd = openat(place.folder, place.name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  int error = 0;
  if (fstat(fd, &st) != 0)
    error = errno;
  else if (!S_ISREG(st.st_mode) || st.st_dev != place.st.st_dev || st.st_ino != place.st.st_ino)
    error = ESTALE;
  else if (!(flags & O_NONBLOCK) && fcntl(fd, F_SETFL, flags & (O_APPEND | O_NOATIME)) != 0)
    error = errno;
  if (error != 0) {
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// True when nothing is at the name, for a regular file of any owner, and for a link that
// FindHostFile accepts. A null path, a folder, a FIFO or a failed look gives false.
bool HostFileSafeToRead(const char *path) {
  struct stat st;
  if (!path || lstat(path, &st) != 0) return path && errno == ENOENT;
  if (S_ISREG(st.st_mode)) return true;
  if (!S_ISLNK(st.st_mode)) return false;
  HostFilePlace place;
  std::string why;
  return FindHostFile(path, place, why);
}

}  // namespace hbacore

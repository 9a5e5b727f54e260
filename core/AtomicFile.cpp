#include "core/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/CoreFile.h"

namespace hbacore {

namespace {

// The temporary file's own short name, whatever the length of the target's
// name: a long last component must not push it past the name limit.
constexpr char kTemporaryName[] = "/.hbatmp.XXXXXX";
// True when a file may be replaced at path: nothing there yet, a regular
// file or a symbolic link (the link itself is replaced).
bool Replaceable(const char *path) {
  struct stat st;
  if (lstat(path, &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
}

// The name of the template with its trailing XXXXXX made random letters.
std::string RandomName(const std::string &tmpl) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static unsigned counter = 0;
  unsigned char bytes[6];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    unsigned long long v = static_cast<unsigned long long>(ts.tv_nsec) ^ (static_cast<unsigned long long>(getpid())
                                                                           << 20) ^ (++counter * 2654435761u);
    for (unsigned char &b : bytes) {
      b = static_cast<unsigned char>(v);
      v >>= 8;
    }
  }
  std::string name = tmpl;
  for (size_t i = 0; i < sizeof bytes && i < name.size(); ++i)
    name[name.size() - sizeof bytes + i] = kLetters[bytes[i] % (sizeof kLetters - 1)];
  return name;
}

// Gives the unnamed file open at fd an unused name made from the template
// (a path relative to the folder open at dir, or AT_FDCWD); false when it
// cannot be linked.
bool LinkUnnamed(int fd, int dir, const std::string &tmpl, std::string &name) {
  char self[40];
  snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = RandomName(tmpl);
    int rc = linkat(AT_FDCWD, self, dir, name.c_str(), AT_SYMLINK_FOLLOW);
    // Without /proc, the descriptor itself (a privilege the program has).
    if (rc != 0 && errno != EEXIST) rc = linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH);
    if (rc == 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

// An unnamed file of the directory (relative to the folder open at at, or
// AT_FDCWD), open for writing and holding its maker's lock
// (RemoveUnheldTemporaries), or -1.
int OpenUnnamed(int at, const std::string &dir) {
  const int fd = openat(at, dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A new file made from the template (a path relative to the folder open at
// dir, or AT_FDCWD; its XXXXXX replaced, in `name`), mode 0600, its lock
// taken at once: the descriptor, or -1.
int MakeNamedHeld(int dir, const std::string &tmpl, std::string &name) {
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    name = RandomName(tmpl);
    fd = openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return -1;
  }
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    unlinkat(dir, name.c_str(), 0);
    return -1;
  }
  return fd;
}

// ReplaceFileWith, with path and tempTemplate relative to the folder open at
// dir (or AT_FDCWD).
int32_t ReplaceIn(int dir, const char *path, const std::string &tempTemplate, mode_t mode, bool sync,
                  const std::function<int32_t(int)> &fill, ReplaceStep &step) {
  step = ReplaceStep::None;
  if (!path || !*path || tempTemplate.size() < 6) {
    step = ReplaceStep::Create;
    return 1;
  }
  // Unnamed while it is written: a writer killed before the end leaves
  // nothing behind. A file system that has no unnamed files gets a named
  // temporary from the start.
  std::string temp;
  bool named = false;
  int fd = OpenUnnamed(dir, FolderOf(path));
  if (fd < 0) {
    fd = MakeNamedHeld(dir, tempTemplate, temp);
    if (fd < 0) {
      step = ReplaceStep::Create;
      return 1;
    }
    named = true;
  }
  int32_t status = fill(fd);
  if (status != 0) step = ReplaceStep::Write;
  if (status == 0 && (fchmod(fd, mode) != 0 || (sync && fsync(fd) != 0))) {
    step = ReplaceStep::Write;
    status = 1;
  }
  // Named only for the moment between the link and the rename.
  if (status == 0 && !named) {
    named = LinkUnnamed(fd, dir, tempTemplate, temp);
    if (!named) {
      step = ReplaceStep::Write;
      status = 1;
    }
  }
  if (close(fd) != 0 && status == 0) {
    step = ReplaceStep::Write;
    status = 1;
  }
  if (status == 0 && renameat(dir, temp.c_str(), dir, path) != 0) {
    step = ReplaceStep::Rename;
    status = 1;
  }
  if (status != 0 && named) {
    const int error = errno;
    unlinkat(dir, temp.c_str(), 0);
    errno = error;
  }
  return status;
}

}  // namespace

int MakeHeldTemporary(const std::string &tempTemplate, std::string &name) {
  if (tempTemplate.size() < 6) return -1;
  const int fd = OpenUnnamed(AT_FDCWD, FolderOf(tempTemplate));
  if (fd >= 0) {
    if (fchmod(fd, 0600) == 0 && LinkUnnamed(fd, AT_FDCWD, tempTemplate, name)) return fd;
    close(fd);
    return -1;
  }
  return MakeNamedHeld(AT_FDCWD, tempTemplate, name);
}

void RemoveUnheldTemporaries(const std::string &tempTemplate, const std::function<void(const char *)> &removed) {
  if (tempTemplate.size() < 6) return;
  const std::string dir = FolderOf(tempTemplate);
  const size_t slash = tempTemplate.rfind('/');
  // The names the template makes: its last component, six letters in
  // place of the XXXXXX.
  const std::string base = tempTemplate.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::string stem = base.substr(0, base.size() - 6);
  DIR *d = opendir(dir.c_str());
  if (!d) return;
  while (struct dirent *e = readdir(d)) {
    if (strlen(e->d_name) != base.size() || strncmp(e->d_name, stem.c_str(), stem.size()) != 0) continue;
    const int fd = openat(dirfd(d), e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, named;
    // A lock that can be had is no maker's any more; the name is removed
    // only while it is still that file's.
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && fstatat(dirfd(d), e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino && unlinkat(dirfd(d), e->d_name, 0) == 0 &&
        removed)
      removed(e->d_name);
    close(fd);
  }
  closedir(d);
}

std::string FolderOf(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

void SyncFolder(const std::string &path) {
  const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

int32_t ReplaceFileWith(const char *path, const std::string &tempTemplate, mode_t mode, bool sync,
                        const std::function<int32_t(int)> &fill, ReplaceStep *failedStep) {
  ReplaceStep ignored;
  return ReplaceIn(AT_FDCWD, path, tempTemplate, mode, sync, fill, failedStep ? *failedStep : ignored);
}

int32_t ReplaceFileAt(int dir, const std::string &name, const std::string &tempName, mode_t mode, bool sync,
                      const std::function<int32_t(int)> &fill, ReplaceStep *failedStep) {
  ReplaceStep ignored;
  ReplaceStep &step = failedStep ? *failedStep : ignored;
  if (dir < 0 || name.find('/') != std::string::npos || tempName.find('/') != std::string::npos) {
    step = ReplaceStep::Create;
    return 1;
  }
  return ReplaceIn(dir, name.c_str(), tempName, mode, sync, fill, step);
}

int32_t WriteFileReplacing(const char *path, const std::function<int32_t(FILE *)> &write) {
  if (!path || !*path || !Replaceable(path)) return 1;
  const std::string dir = FolderOf(path);
  // A saved file is 0644 whatever the caller's umask: others may read it,
  // no one else may change it.
  return ReplaceFileWith(path, (dir == "/" ? "" : dir) + kTemporaryName, 0644, false, [&](int fd) -> int32_t {
    const int copy = dup(fd);
    FILE *out = copy >= 0 ? fdopen(copy, "w") : nullptr;
    if (!out) {
      if (copy >= 0) close(copy);
      return 1;
    }
    int32_t status = write(out);
    bool written = fflush(out) == 0 && !ferror(out);
    written = fclose(out) == 0 && written;
    return status != 0 ? status : written ? 0 : 1;
  });
}

int32_t WriteBytesReplacing(const char *path, const void *data, size_t length) {
  if (!data && length) return 1;
  return WriteFileReplacing(path, [&](FILE *out) -> int32_t {
    return length == 0 || fwrite(data, 1, length, out) == length ? 0 : 1;
  });
}

bool WriteWhole(int fd, const void *data, size_t length) {
  const char *p = static_cast<const char *>(data);
  while (length > 0) {
    const ssize_t n = write(fd, p, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

FILE *OpenOutputNoFollow(const char *path, const char *mode) {
  if (!path || !*path || !mode || (mode[0] != 'w' && mode[0] != 'a')) {
    errno = EINVAL;
    return nullptr;
  }
  return CoreOpenRegularStream(path, mode, O_NOFOLLOW);
}

}  // namespace hbacore

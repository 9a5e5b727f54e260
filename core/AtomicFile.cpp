#include "core/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

int32_t WriteFileReplacing(const char *path, const std::function<int32_t(FILE *)> &write) {
  if (!path || !*path || !Replaceable(path)) return 1;
  std::string target(path);
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "" : target.substr(0, slash));
  std::string temp = dir + kTemporaryName;
  int fd = mkstemp(&temp[0]);
  if (fd < 0) return 1;
  FILE *out = fdopen(fd, "w");
  if (!out) {
    close(fd);
    unlink(temp.c_str());
    return 1;
  }
  int32_t status = write(out);
  bool written = fflush(out) == 0 && !ferror(out);
  if (status == 0 && written) {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  written = fclose(out) == 0 && written;
  if (status == 0 && !written) status = 1;
  if (status == 0 && rename(temp.c_str(), path) != 0) status = 1;
  if (status != 0) unlink(temp.c_str());
  return status;
}

int32_t WriteBytesReplacing(const char *path, const void *data, size_t length) {
  if (!data && length) return 1;
  return WriteFileReplacing(path, [&](FILE *out) -> int32_t {
    return length == 0 || fwrite(data, 1, length, out) == length ? 0 : 1;
  });
}

FILE *OpenOutputNoFollow(const char *path, const char *mode) {
  if (!path || !*path || !mode || (mode[0] != 'w' && mode[0] != 'a')) {
    errno = EINVAL;
    return nullptr;
  }
  const bool update = strchr(mode, '+') != nullptr;
  int flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  flags |= mode[0] == 'a' ? O_APPEND : 0;
  int fd = open(path, flags, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return nullptr;
  }
  // Emptied only once it is known to be a regular file.
  if (mode[0] == 'w' && ftruncate(fd, 0) != 0) {
    close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE *f = fdopen(fd, mode);
  if (!f) close(fd);
  return f;
}

}  // namespace hbacore

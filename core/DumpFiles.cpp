// Checked access to the driver's dump files.
#include "core/DumpFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/AtomicFile.h"
#include "core/CoreLog.h"

namespace {

constexpr size_t kPathRoom = 260;
constexpr off_t kMaxFileLength = 409600000;
constexpr size_t kMaxExtension = 15;

// Where the stand-in adapter library's driver leaves its dump files (the
// blobs of its default state directory).
std::string gDumpDirectory = "/var/lib/zarudevo/blobs";

// A descriptor of a directory, closed on scope exit.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
};

// The dump directory opened, when `path` names a file directly inside it;
// the file's own name goes to `name`. -1 (logged) otherwise.
int DumpDirFor(const char *path, std::string *name) {
  if (!path || path[0] != '/' || strnlen(path, kPathRoom) >= kPathRoom) {
    CoreLogMessage(CORE_MSG_ERROR, "Dump file path refused (not an absolute path of at most %zu characters)",
                   kPathRoom - 1);
    return -1;
  }
  const char *slash = strrchr(path, '/');
  *name = slash + 1;
  if (name->empty() || *name == "." || *name == "..") {
    CoreLogMessage(CORE_MSG_ERROR, "Dump file path %s refused (no file name)", path);
    return -1;
  }
  const std::string parent = slash == path ? "/" : std::string(path, static_cast<size_t>(slash - path));
  int dir = open(gDumpDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Fd other(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat a, b;
  if (dir < 0 || other.fd < 0 || fstat(dir, &a) != 0 || fstat(other.fd, &b) != 0 || a.st_dev != b.st_dev ||
      a.st_ino != b.st_ino) {
    CoreLogMessage(CORE_MSG_ERROR, "Dump file %s refused (not in the dump directory %s)", path,
                   gDumpDirectory.c_str());
    if (dir >= 0) close(dir);
    return -1;
  }
  return dir;
}

}  // namespace

extern "C" {

int CoreSetFwDumpDirectory(const char *dir) {
  if (!dir || dir[0] != '/' || strnlen(dir, kPathRoom) >= kPathRoom) return -1;
  gDumpDirectory = dir;
  return 0;
}

const char *CoreGetFwDumpDirectory(void) { return gDumpDirectory.c_str(); }

}  // extern "C"

namespace hbacore {

int OpenDumpDirFile(const char *path) {
  std::string name;
  Fd dir(DumpDirFor(path, &name));
  if (dir.fd < 0) return -1;
  int fd = openat(dir.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
  CoreLogMessage(CORE_MSG_ERROR, "Dump file %s refused (not a regular file)", path);
  if (fd >= 0) close(fd);
  return -1;
}

int ReadDumpDirFile(const char *path, uint8_t **out, int32_t *length) {
  if (!out) return -1;
  Fd file(OpenDumpDirFile(path));
  struct stat st;
  if (file.fd < 0 || fstat(file.fd, &st) != 0) return -1;
  if (st.st_size > kMaxFileLength) {
    CoreLogMessage(CORE_MSG_ERROR, "CoreReadFileToBuffer: Read file %s length %d too long!", path,
                   static_cast<int>(st.st_size));
    return -1;
  }
  const size_t size = static_cast<size_t>(st.st_size);
  auto *buf = static_cast<uint8_t *>(calloc(1, size + 1));
  if (!buf) {
    CoreLogMessage(CORE_MSG_ERROR, "CoreReadFileToBuffer: Out of Memory.");
    return -17;
  }
  size_t got = 0;
  while (got < size) {
    ssize_t n = read(file.fd, buf + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      CoreLogMessage(CORE_MSG_ERROR, "Failed to read the %s file!", path);
      free(buf);
      return -1;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  CoreLogMessage(CORE_MSG_DEBUG, "CoreReadFileToBuffer: totalBytes %d bytes", static_cast<int>(got));
  *out = buf;
  if (length && got == size) *length = static_cast<int32_t>(size);
  return 0;
}

int RemoveDumpDirFile(const char *path) {
  std::string name;
  Fd dir(DumpDirFor(path, &name));
  struct stat st;
  if (dir.fd < 0) return -1;
  if (fstatat(dir.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
    CoreLogMessage(CORE_MSG_ERROR, "Dump file %s refused (not a regular file)", path);
    return -1;
  }
  return unlinkat(dir.fd, name.c_str(), 0) == 0 ? 0 : -1;
}

int CopyDumpDirFile(const char *path, const char *extension, char *out, size_t room) {
  if (!out) return -1;
  std::string suffix;
  for (const char *p = extension; p && *p && suffix.size() < kMaxExtension; ++p) {
    const char c = *p;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
      suffix += c;
  }
  if (!suffix.empty()) suffix.insert(0, ".");
  const std::string pattern = gDumpDirectory + "/fwdump-client.XXXXXX" + suffix;
  if (pattern.size() >= room) return -1;
  Fd in(OpenDumpDirFile(path));
  if (in.fd < 0) return -1;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  Fd copy(mkstemps(name.data(), static_cast<int>(suffix.size())));
  if (copy.fd < 0) return -1;
  bool ok = true;
  uint8_t block[65536];
  for (;;) {
    ssize_t n = read(in.fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (!hbacore::WriteWhole(copy.fd, block, static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  ok = close(copy.fd) == 0 && ok;
  copy.fd = -1;
  if (!ok) {
    unlink(name.data());
    return -1;
  }
  memcpy(out, name.data(), name.size());
  return 0;
}

}  // namespace hbacore

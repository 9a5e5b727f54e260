// Redirection of standard output around library calls.
#include "plugin/runtime/LibraryOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/CoreFile.h"

const char kLibraryOutputFile[] = "/var/tmp/zduapi-output.log";

namespace {
std::string gPathOverride;
// Rounds of "remove what is there, make ours" before giving up.
constexpr int kReplaceRounds = 4;
}  // namespace

int OpenFixedFileForAppend(const char *path) {
  if (!path) return -1;
  // The name lies in a folder everyone may write to: whatever another user
  // put there first (a link, a FIFO, a file of theirs, a second name of
  // another file) is removed and our own file made in its place. A few
  // rounds against someone who puts it back at once.
  for (int round = 0; round < kReplaceRounds; ++round) {
    int fd = CoreOpenRegularFile(path, O_RDWR | O_APPEND | O_NOFOLLOW, 0);
    if (fd >= 0) {
      struct stat st;
      if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && st.st_nlink == 1) return fd;
      close(fd);
    } else if (errno == ENOENT) {
      fd = CoreOpenRegularFile(path, O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
      if (fd >= 0 || errno != EEXIST) return fd;
      continue;
    } else if (errno != ELOOP && errno != EINVAL && errno != ENXIO && errno != EISDIR) {
      return -1;
    }
    if (unlink(path) != 0 && errno != ENOENT && !(errno == EISDIR && rmdir(path) == 0)) return -1;
  }
  errno = EEXIST;
  return -1;
}

void LibraryOutputRedirect::SetPath(const std::string &path) { gPathOverride = path; }
std::string LibraryOutputRedirect::Path() { return gPathOverride.empty() ? kLibraryOutputFile : gPathOverride; }

bool LibraryOutputRedirect::Begin() {
  if (Active()) return true;
  fflush(stdout);
  int fd = OpenFixedFileForAppend(Path().c_str());
  if (fd < 0) return false;
  int saved = dup(STDOUT_FILENO);
  if (saved < 0 || dup2(fd, STDOUT_FILENO) < 0) {
    if (saved >= 0) close(saved);
    close(fd);
    return false;
  }
  close(fd);
  savedFd_ = saved;
  return true;
}

void LibraryOutputRedirect::End() {
  if (!Active()) return;
  fflush(stdout);
  dup2(savedFd_, STDOUT_FILENO);
  close(savedFd_);
  savedFd_ = -1;
}

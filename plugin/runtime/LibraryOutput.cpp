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
}  // namespace

int OpenFixedFileForAppend(const char *path) {
  if (!path) return -1;
  // The name lies in a folder everyone may write to: only a regular file of
  // our own with one name is used. Whatever else stands there (a link, a
  // FIFO, a folder, a file of another user, a second name of another file)
  // stays as it is and is refused: nothing the program did not make is
  // removed. Two rounds: another may make the file between the two opens.
  for (int round = 0; round < 2; ++round) {
    int fd = CoreOpenRegularFile(path, O_RDWR | O_APPEND | O_NOFOLLOW, 0);
    if (fd >= 0) {
      struct stat st;
      int error = 0;
      if (fstat(fd, &st) != 0)
        error = errno;
      else if (st.st_uid != geteuid())
        error = EPERM;
      else if (st.st_nlink != 1)
        error = EMLINK;
      if (error == 0) return fd;
      close(fd);
      errno = error;
      return -1;
    }
    if (errno != ENOENT) return -1;
    fd = CoreOpenRegularFile(path, O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      if (fchmod(fd, 0600) == 0) return fd;
      const int error = errno;
      close(fd);
      errno = error;
      return -1;
    }
    if (errno != EEXIST) return -1;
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

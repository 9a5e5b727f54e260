// Redirection of standard output around library calls.
#include "plugin/runtime/LibraryOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "core/CoreFile.h"

const char kLibraryOutputFile[] = "/var/tmp/zduapi-output.log";

namespace {
std::string gPathOverride;
}

int OpenFixedFileForAppend(const char *path) {
  if (!path) return -1;
  int fd = CoreOpenRegularFile(path, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_uid != geteuid()) {
    close(fd);
    return -1;
  }
  return fd;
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

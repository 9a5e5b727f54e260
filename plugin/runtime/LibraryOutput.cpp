// Redirection of standard output around library calls.
#include "plugin/runtime/LibraryOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/FixedNames.h"
#include "core/LockFiles.h"

const char kLibraryOutputFile[] = "/var/tmp/zduapi-output.log";

int OpenFixedFileForAppend(const char *path) { return CoreOpenOwnFixedFile(path, O_RDWR | O_APPEND); }

namespace {

std::string gPathOverride;

// Where the output goes when the file's name cannot be had back from what
// another account keeps putting there: an unnamed file of the program's own
// (in the file's folder, else in the lock folder), one for the run.
int UnnamedOutput(const std::string &path, int error) {
  static int unnamed = -1;
  if (unnamed < 0) {
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    unnamed = CoreOpenUnnamedFile(folder.empty() ? "." : folder.c_str());
    if (unnamed < 0) unnamed = CoreOpenUnnamedFile(hbacore::kLockFolder);
    if (unnamed < 0) return -1;
    fprintf(stderr, "hbaplugin: %s could not be taken back (%s): the library output of this run goes to an unnamed "
            "file\n", path.c_str(), strerror(error));
  }
  return dup(unnamed);
}

}  // namespace

void LibraryOutputRedirect::SetPath(const std::string &path) { gPathOverride = path; }
std::string LibraryOutputRedirect::Path() { return gPathOverride.empty() ? kLibraryOutputFile : gPathOverride; }

bool LibraryOutputRedirect::Begin() {
  if (Active()) return true;
  fflush(stdout);
  const std::string path = Path();
  int fd = OpenFixedFileForAppend(path.c_str());
  if (fd < 0) {
    const int error = errno;
    // Another account's entry that could not be set aside, or one put back
    // each time: the command goes on all the same.
    if (error == EEXIST || CoreForeignEntryAt(path.c_str())) fd = UnnamedOutput(path, error);
    if (fd < 0) {
      errno = error;
      return false;
    }
  }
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

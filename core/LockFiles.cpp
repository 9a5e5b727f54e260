#include "core/LockFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace hbacore {

namespace {

constexpr uint32_t kMostWaitSeconds = 86400;
constexpr size_t kMostNameCharacters = 64;
// How long a waiter sleeps between two attempts.
constexpr long kRetryNanoseconds = 5 * 1000 * 1000;

std::mutex gFolderMutex;
int gFolder = -1;

std::string Failed(const char *what, int error) {
  errno = error;
  return std::string(what) + " (" + strerror(error) + ")";
}

// The folder's parent: root's (or ours), and nobody else may write it, so
// nobody else can have made or can replace the folder.
bool ParentIsSafe(std::string *why) {
  std::string parent = kLockFolder;
  parent.erase(parent.rfind('/'));
  struct stat st;
  if (stat(parent.c_str(), &st) != 0) {
    *why = Failed(("the lock folder's parent " + parent).c_str(), errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode) || (st.st_uid != 0 && st.st_uid != geteuid()) || (st.st_mode & (S_IWGRP | S_IWOTH))) {
    *why = Failed((parent + " may be written by others").c_str(), EPERM);
    return false;
  }
  return true;
}

// The lock folder, opened once per process; -1 with *why.
int Folder(std::string *why) {
  std::lock_guard<std::mutex> guard(gFolderMutex);
  if (gFolder >= 0) return gFolder;
  if (!ParentIsSafe(why)) return -1;
  for (int round = 0; round < 2; ++round) {
    if (mkdir(kLockFolder, 0700) != 0 && errno != EEXIST) {
      *why = Failed("the lock folder could not be made", errno);
      return -1;
    }
    const int fd = open(kLockFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      // A link or a file at its name: removed, and the folder made.
      if ((error == ELOOP || error == ENOTDIR) && round == 0 && unlink(kLockFolder) == 0) continue;
      *why = Failed("the lock folder could not be opened", error);
      return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH))) {
      close(fd);
      *why = Failed("the lock folder is not our own", EPERM);
      return -1;
    }
    if ((st.st_mode & 07777) != 0700 && fchmod(fd, 0700) != 0) {
      const int error = errno;
      close(fd);
      *why = Failed("the lock folder could not be made private", error);
      return -1;
    }
    gFolder = fd;
    return fd;
  }
  *why = Failed("the lock folder could not be made", EEXIST);
  return -1;
}

}  // namespace

std::string LockFileName(const char *kind, const std::string &name) {
  std::string out = std::string(kind) + ".";
  size_t n = 0;
  for (unsigned char c : name) {
    if (n++ == kMostNameCharacters) break;
    if (isalnum(c) || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out + ".lock";
}

int OpenLockFile(const std::string &name, std::string *why) {
  std::string ignored;
  if (!why) why = &ignored;
  const int folder = Folder(why);
  if (folder < 0) return -1;
  int fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    *why = Failed(("the lock file " + name + " could not be opened").c_str(), errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1) {
    close(fd);
    *why = Failed(("the lock file " + name + " is not a file of our own").c_str(), EPERM);
    return -1;
  }
  // Its mode is ours to give, whatever the umask took.
  if ((st.st_mode & 07777) != 0600 && fchmod(fd, 0600) != 0) {
    const int error = errno;
    close(fd);
    *why = Failed(("the lock file " + name + " could not be made private").c_str(), error);
    return -1;
  }
  if (fd <= 2) {
    // Kept away from the standard streams (and from 0, which callers take
    // for "no lock").
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int error = errno;
    close(fd);
    if (moved < 0) {
      *why = Failed(("the lock file " + name + " could not be kept open").c_str(), error);
      return -1;
    }
    fd = moved;
  }
  return fd;
}

LockWait TakeLockFile(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return LockWait::kTaken;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return LockWait::kFailed;
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return LockWait::kBusy;
    const long ns = static_cast<long>(
        std::min<long long>(kRetryNanoseconds, std::chrono::duration_cast<std::chrono::nanoseconds>(left).count()));
    struct timespec ts = {0, ns};
    nanosleep(&ts, nullptr);
  }
}

void GiveLockFile(int fd) {
  while (flock(fd, LOCK_UN) != 0 && errno == EINTR) {
  }
}

uint32_t WaitSecondsSetting(const char *variable, uint32_t defaultSeconds) {
  const char *e = getenv(variable);
  if (!e || !*e) return defaultSeconds;
  char *end = nullptr;
  errno = 0;
  const unsigned long v = strtoul(e, &end, 10);
  if (errno != 0 || *end != '\0' || !isdigit(static_cast<unsigned char>(*e)) || v > kMostWaitSeconds) {
    // Said where the one who set it sees it.
    fprintf(stderr, "%s is not a whole number of seconds from 0 to %u: \"%s\"; the default of %u seconds applies\n",
            variable, kMostWaitSeconds, e, defaultSeconds);
    return defaultSeconds;
  }
  return static_cast<uint32_t>(v);
}

}  // namespace hbacore

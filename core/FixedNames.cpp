// Files at fixed names in folders every account may write to.
#include "core/FixedNames.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "core/CoreFile.h"

namespace {

// Rounds of "set aside what is there, then open or make ours" against an
// account that puts something at the name again at once.
constexpr int kOpenRounds = 3;
// Tries at a fresh name for what is set aside.
constexpr int kAsideTries = 8;
constexpr size_t kPathBytes = 4096;

// The program's own file: regular, this process's user's, one name.
bool Own(const struct stat &st) { return S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1; }

// A text built in a buffer of the caller's (always terminated).
class Text {
 public:
  Text(char *buf, size_t size) : buf_(buf), size_(size) { buf_[0] = '\0'; }
  Text &operator<<(const char *s) {
    for (; s && *s && len_ + 1 < size_; ++s) buf_[len_++] = *s;
    buf_[len_] = '\0';
    return *this;
  }
  Text &operator<<(unsigned long v) {
    char digits[24];
    int n = 0;
    do digits[n++] = static_cast<char>('0' + v % 10);
    while ((v /= 10) != 0);
    while (n > 0 && len_ + 1 < size_) buf_[len_++] = digits[--n];
    buf_[len_] = '\0';
    return *this;
  }
  size_t size() const { return len_; }

 private:
  char *buf_;
  size_t size_;
  size_t len_ = 0;
};

const char *Kind(const struct stat &st) {
  switch (st.st_mode & S_IFMT) {
    case S_IFLNK:
      return "a symbolic link";
    case S_IFIFO:
      return "a FIFO";
    case S_IFSOCK:
      return "a socket";
    case S_IFDIR:
      return "a folder";
    case S_IFCHR:
    case S_IFBLK:
      return "a device";
    default:
      return "a file";
  }
}

// One line on standard error: what was at the name and where it went.
void SayMoved(const char *path, const struct stat &st, const char *aside) {
  char line[2 * kPathBytes + 160];
  Text text(line, sizeof line);
  text << program_invocation_short_name << ": " << path << ": " << Kind(st) << " of user "
       << static_cast<unsigned long>(st.st_uid);
  if (!S_ISDIR(st.st_mode) && st.st_nlink > 1) text << " with " << static_cast<unsigned long>(st.st_nlink) << " names";
  text << ", moved aside to " << aside << "\n";
  (void)!write(STDERR_FILENO, line, text.size());
}

// A fresh name beside `path`: PATH.aside-XXXXXX with six letters or digits.
bool FreshName(const char *path, unsigned round, char *out, size_t size) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char r[6];
  if (getrandom(r, sizeof r, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof r)) {
    struct timespec ts = {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    unsigned long long v = static_cast<unsigned long long>(ts.tv_nsec) ^
                           (static_cast<unsigned long long>(getpid()) << 20) ^ (round * 0x9E3779B97F4A7C15ull);
    for (unsigned char &c : r) {
      v = v * 6364136223846793005ull + 1442695040888963407ull;
      c = static_cast<unsigned char>(v >> 56);
    }
  }
  const size_t n = strlen(path);
  if (n + sizeof ".aside-" + sizeof r >= size) return false;
  memcpy(out, path, n);
  memcpy(out + n, ".aside-", sizeof ".aside-" - 1);
  size_t at = n + sizeof ".aside-" - 1;
  for (unsigned char c : r) out[at++] = kLetters[c % (sizeof kLetters - 1)];
  out[at] = '\0';
  return true;
}

}  // namespace

extern "C" {

int CoreSetAsideForeignEntry(const char *path) {
  if (!path || !*path || strlen(path) >= kPathBytes) {
    errno = EINVAL;
    return -1;
  }
  for (unsigned round = 0; round < kAsideTries; ++round) {
    struct stat st;
    if (fstatat(AT_FDCWD, path, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : -1;
    if (Own(st)) return 0;
    char aside[kPathBytes + 16];
    if (!FreshName(path, round, aside, sizeof aside)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    if (renameat2(AT_FDCWD, path, AT_FDCWD, aside, RENAME_NOREPLACE) != 0) {
      // The fresh name was taken, or the entry went meanwhile: look again.
      if (errno == EEXIST || errno == ENOENT) continue;
      return -1;
    }
    struct stat moved;
    if (fstatat(AT_FDCWD, aside, &moved, AT_SYMLINK_NOFOLLOW) != 0) moved = st;
    // What was renamed is the program's own file after all (another command
    // of its made it since the look): it goes back, or stays where it went
    // when the name is taken again meanwhile.
    if (Own(moved)) {
      if (renameat2(AT_FDCWD, aside, AT_FDCWD, path, RENAME_NOREPLACE) == 0) return 0;
      continue;
    }
    SayMoved(path, moved, aside);
    return 0;
  }
  errno = EEXIST;
  return -1;
}

int CoreOpenOwnFixedFile(const char *path, int flags) {
  const int access = flags & (O_ACCMODE | O_APPEND);
  for (int round = 0; round < kOpenRounds; ++round) {
    if (CoreSetAsideForeignEntry(path) != 0) return -1;
    int fd = CoreOpenRegularFile(path, access | O_NOFOLLOW, 0);
    if (fd >= 0) {
      struct stat st;
      if (fstat(fd, &st) == 0 && Own(st)) {
        if (!(flags & O_TRUNC) || ftruncate(fd, 0) == 0) return fd;
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
      }
      // Another entry took the name between the look and the open: it is
      // set aside in the next round.
      close(fd);
      continue;
    }
    if (errno != ENOENT) {
      // Something else than a file of ours came meanwhile (a link, a FIFO,
      // a folder): the next round sets it aside. Any other failure is the
      // name's folder's.
      if (errno == ELOOP || errno == EISDIR || errno == EINVAL || errno == ENXIO) continue;
      return -1;
    }
    fd = CoreOpenRegularFile(path, access | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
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

int CoreForeignEntryAt(const char *path) {
  struct stat st;
  return path && fstatat(AT_FDCWD, path, &st, AT_SYMLINK_NOFOLLOW) == 0 && !Own(st) ? 1 : 0;
}

int CoreOpenUnnamedFile(const char *folder) {
  if (!folder) {
    errno = EINVAL;
    return -1;
  }
  const int fd = open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (fchmod(fd, 0600) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // extern "C"

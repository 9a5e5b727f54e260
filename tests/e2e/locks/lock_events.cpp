// Preloaded into hbaplugin by the lock tests: what becomes of the process
// right after it takes a lock, or inside the library's initialisation.
//
//   HBATEST_AFTER_LOCK=PART:ACTION  once the process first holds a lock whose
//       file's path holds PART (the lock's file taken with flock, and its
//       hold just marked beside the lock folder, /run/hbacore.marks, the
//       last mark a taker sets):
//       "/tmp/locked" is written (the path), then ACTION: kill (SIGKILL), stop
//       (SIGSTOP) or sleep (HBATEST_STALL_SECONDS, 7 unless given).
//   HBATEST_FREEZE_OPEN=1  the first SDOpenDevice stops the process (SIGSTOP)
//       before it reaches the adapter, as a driver call that hangs would.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The file this process last took an exclusive flock on (the lock being
// taken: its hold is marked right after).
char gLastLocked[4096];

// A lock's hold was marked beside its folder (a read lock of one byte, of
// the process's own open file of /run/hbacore.marks, set on `fd`).
void AfterMark(int fd, int cmd, const void *arg) {
  static bool done = false;
  const char *want = getenv("HBATEST_AFTER_LOCK");
  const struct flock *l = static_cast<const struct flock *>(arg);
  if (done || !want || cmd != F_OFD_SETLK || !l || l->l_type != F_RDLCK || l->l_len != 1) return;
  char link[64], marks[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, marks, sizeof marks - 1);
  if (n <= 0) return;
  marks[n] = '\0';
  if (strcmp(marks, "/run/hbacore.marks") != 0) return;
  const char *colon = strrchr(want, ':');
  if (!colon) return;
  const std::string path = gLastLocked;
  const std::string part(want, static_cast<size_t>(colon - want));
  if (path.find(part) == std::string::npos) return;
  done = true;
  const int marker = open("/tmp/locked", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (marker >= 0) {
    (void)!write(marker, path.data(), path.size());
    close(marker);
  }
  const char *action = colon + 1;
  if (strcmp(action, "kill") == 0) raise(SIGKILL);
  if (strcmp(action, "stop") == 0) raise(SIGSTOP);
  if (strcmp(action, "sleep") == 0) {
    const char *seconds = getenv("HBATEST_STALL_SECONDS");
    sleep(seconds ? static_cast<unsigned>(atoi(seconds)) : 7u);
  }
}

using Fcntl = int (*)(int, int, void *);
int Forward(Fcntl next, int fd, int cmd, void *arg) {
  const int rc = next ? next(fd, cmd, arg) : -1;
  if (rc == 0) AfterMark(fd, cmd, arg);
  return rc;
}

}  // namespace

extern "C" int flock(int fd, int operation) {
  using Flock = int (*)(int, int);
  static const Flock next = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
  const int rc = next ? next(fd, operation) : -1;
  if (rc == 0 && (operation & LOCK_EX)) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, gLastLocked, sizeof gLastLocked - 1);
    gLastLocked[n > 0 ? n : 0] = '\0';
  }
  return rc;
}

// Every command of fcntl takes an int or a pointer, passed on as a word.
// fcntl64 is the same call (off_t is 64 bits wide already).
extern "C" int fcntl(int fd, int cmd, ...) {
  va_list args;
  va_start(args, cmd);
  void *arg = va_arg(args, void *);
  va_end(args);
  static const Fcntl next = reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, "fcntl"));
  return Forward(next, fd, cmd, arg);
}
extern "C" int fcntl64(int fd, int cmd, ...) __attribute__((alias("fcntl")));

extern "C" uint32_t SDOpenDevice(uint32_t instance, uint32_t *handle) {
  using Open = uint32_t (*)(uint32_t, uint32_t *);
  static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "SDOpenDevice"));
  static bool stopped = false;
  if (!stopped && getenv("HBATEST_FREEZE_OPEN")) {
    stopped = true;
    raise(SIGSTOP);
  }
  return next ? next(instance, handle) : 1;
}

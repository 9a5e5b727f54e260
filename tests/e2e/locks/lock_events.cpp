// Preloaded into hbaplugin by the lock tests: what becomes of the process
// right after it takes a lock, or inside the library's initialisation.
//
//   HBATEST_AFTER_LOCK=PART:ACTION  after the first exclusive lock the process
//       takes on a file whose path holds PART: "/tmp/locked" is written, then
//       ACTION: kill (SIGKILL), stop (SIGSTOP) or sleep (HBATEST_STALL_SECONDS,
//       7 unless given).
//   HBATEST_FREEZE_OPEN=1  the first SDOpenDevice stops the process (SIGSTOP)
//       before it reaches the adapter, as a driver call that hangs would.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void AfterLock(int fd) {
  static bool done = false;
  const char *want = getenv("HBATEST_AFTER_LOCK");
  if (done || !want) return;
  const char *colon = strrchr(want, ':');
  if (!colon) return;
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return;
  path[n] = '\0';
  const std::string part(want, static_cast<size_t>(colon - want));
  if (!strstr(path, part.c_str())) return;
  done = true;
  const int marker = open("/tmp/locked", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (marker >= 0) {
    (void)!write(marker, path, static_cast<size_t>(n));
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

}  // namespace

extern "C" int flock(int fd, int operation) {
  using Flock = int (*)(int, int);
  static const Flock next = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
  const int rc = next ? next(fd, operation) : -1;
  if (rc == 0 && (operation & LOCK_EX)) AfterLock(fd);
  return rc;
}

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

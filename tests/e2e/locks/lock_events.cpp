// Preloaded into hbaplugin by the lock tests: what becomes of the process
// right after it takes a lock, or inside the library's initialisation.
//
//   HBATEST_AFTER_LOCK=PART:ACTION  once the process first holds a lock whose
//       file's path holds PART (the lock's anchor, named after that path, has
//       just begun to listen): "/tmp/locked" is written (the path), then
//       ACTION: kill (SIGKILL), stop (SIGSTOP) or sleep (HBATEST_STALL_SECONDS,
//       7 unless given).
//   HBATEST_FREEZE_OPEN=1  the first SDOpenDevice stops the process (SIGSTOP)
//       before it reaches the adapter, as a driver call that hangs would.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// `fd` listens: a lock's anchor when its name is of the abstract namespace
// (a zero byte, then the lock file's path).
void AfterLock(int fd) {
  static bool done = false;
  const char *want = getenv("HBATEST_AFTER_LOCK");
  if (done || !want) return;
  const char *colon = strrchr(want, ':');
  if (!colon) return;
  sockaddr_un address = {};
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0 || address.sun_family != AF_UNIX ||
      length <= offsetof(sockaddr_un, sun_path) + 1 || address.sun_path[0] != '\0')
    return;
  const std::string path(address.sun_path + 1, length - offsetof(sockaddr_un, sun_path) - 1);
  const size_t n = path.size();
  const std::string part(want, static_cast<size_t>(colon - want));
  if (path.find(part) == std::string::npos) return;
  done = true;
  const int marker = open("/tmp/locked", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (marker >= 0) {
    (void)!write(marker, path.data(), n);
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

extern "C" int listen(int fd, int backlog) {
  using Listen = int (*)(int, int);
  static const Listen next = reinterpret_cast<Listen>(dlsym(RTLD_NEXT, "listen"));
  const int rc = next ? next(fd, backlog) : -1;
  if (rc == 0) AfterLock(fd);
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

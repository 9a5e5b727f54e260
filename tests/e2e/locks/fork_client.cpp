// A threaded program of the library that forks while another of its threads
// takes an adapter's change lock, then dies holding the lock.
//
//   test_e2e_fork_client SERIAL CHILDREN
//
// One thread takes the change lock of adapter SERIAL (waiting while another
// process holds it); meanwhile another thread forks a child every few
// milliseconds, each child living on (its standard streams on /dev/null)
// until it is killed, its process id appended to the file CHILDREN. Once the
// lock is had the program prints "held" and kills itself (SIGKILL) with the
// lock held and the children alive.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "core/AdapterChangeLock.h"

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s SERIAL CHILDREN\n", argv[0]);
    return 2;
  }
  const int children = open(argv[2], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (children < 0 || null < 0) return 2;
  std::atomic<bool> taken{false};
  std::thread forker([&] {
    for (int n = 0; n < 400 && !taken; ++n) {
      const pid_t child = fork();
      if (child == 0) {
        for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
        for (;;) pause();
      }
      if (child > 0) {
        const std::string line = std::to_string(child) + "\n";
        (void)!write(children, line.data(), line.size());
      }
      usleep(5000);
    }
  });
  hbacore::AdapterChangeLock lock(argv[1]);
  taken = true;
  forker.join();
  if (!lock.held()) return printf("not held\n"), 1;
  printf("held\n");
  fflush(stdout);
  raise(SIGKILL);
  return 1;
}

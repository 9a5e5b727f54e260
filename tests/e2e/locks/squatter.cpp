// What another account can do to root's commands, run as that account by the
// lock tests:
//
//   test_e2e_squatter bind NAME...   binds each NAME in the abstract socket
//       namespace (anyone may bind any name there), listening, then says
//       "ready" and stays until it is killed.
//   test_e2e_squatter flood N   takes N flocks of unnamed files of its own
//       (in /dev/shm; N below the account's limit of open files), so that
//       the kernel's lock table grows long, then says "ready" and stays
//       until it is killed.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv) {
  if (argc < 3) return 2;
  if (strcmp(argv[1], "bind") == 0) {
    for (int i = 2; i < argc; ++i) {
      sockaddr_un address = {};
      address.sun_family = AF_UNIX;
      const size_t n = strnlen(argv[i], sizeof address.sun_path - 1);
      memcpy(address.sun_path + 1, argv[i], n);
      const int s = socket(AF_UNIX, SOCK_STREAM, 0);
      if (s < 0 || bind(s, reinterpret_cast<sockaddr *>(&address),
                        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n)) != 0 ||
          listen(s, 4) != 0) {
        perror(argv[i]);
        return 1;
      }
    }
  } else if (strcmp(argv[1], "flood") == 0) {
    // As many open files as this account may have.
    struct rlimit files;
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
      files.rlim_cur = files.rlim_max;
      setrlimit(RLIMIT_NOFILE, &files);
    }
    for (long i = 0, n = atol(argv[2]); i < n; ++i) {
      const int fd = open("/dev/shm", O_TMPFILE | O_RDWR, 0600);
      if (fd < 0 || flock(fd, LOCK_EX) != 0) {
        perror("flood");
        return 1;
      }
    }
  } else {
    return 2;
  }
  printf("ready\n");
  fflush(stdout);
  for (;;) pause();
}

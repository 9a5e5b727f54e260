// Times two commands run by turns, for a ratio of two short commands that a
// drift of the machine's speed does not skew: run i starts A then B when i is
// even, B then A when odd, and each pair's two wall times are printed as one
// line "seconds-of-A seconds-of-B". The commands' output goes to /dev/null.
//
//   interleave PAIRS WARMUP-PAIRS A [ARGS...] -- B [ARGS...]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char **environ;

namespace {

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Wall time of one run of `argv`, or a negative value when it did not run or
// did not end with status 0.
double TimeOne(char *const *argv, const posix_spawn_file_actions_t *quiet) {
  double start = Now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0], quiet, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  double end = Now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return end - start;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 6) {
    fprintf(stderr, "usage: %s PAIRS WARMUP-PAIRS A [ARGS...] -- B [ARGS...]\n", argv[0]);
    return 2;
  }
  long pairs = strtol(argv[1], nullptr, 10), warmup = strtol(argv[2], nullptr, 10);
  std::vector<char *> a, b;
  std::vector<char *> *into = &a;
  for (int i = 3; i < argc; i++) {
    if (strcmp(argv[i], "--") == 0 && into == &a) {
      into = &b;
      continue;
    }
    into->push_back(argv[i]);
  }
  if (pairs <= 0 || warmup < 0 || a.empty() || b.empty()) {
    fprintf(stderr, "%s: need a count of pairs and two commands\n", argv[0]);
    return 2;
  }
  a.push_back(nullptr);
  b.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  for (long i = -warmup; i < pairs; i++) {
    double ta, tb;
    if (i % 2 == 0) {
      ta = TimeOne(a.data(), &quiet);
      tb = TimeOne(b.data(), &quiet);
    } else {
      tb = TimeOne(b.data(), &quiet);
      ta = TimeOne(a.data(), &quiet);
    }
    if (ta < 0 || tb < 0) {
      fprintf(stderr, "%s: %s did not run or failed\n", argv[0], ta < 0 ? a[0] : b[0]);
      return 1;
    }
    if (i >= 0) printf("%.9f %.9f\n", ta, tb);
  }
  posix_spawn_file_actions_destroy(&quiet);
  return 0;
}

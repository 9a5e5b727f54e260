// Holds the change lock of one adapter (named by its serial number) until
// its standard input ends: prints "held" once it has it, or "busy".
//
//   test_e2e_lock_holder SERIAL
#include <cstdio>
#include <unistd.h>

#include "core/AdapterChangeLock.h"

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  hbacore::AdapterChangeLock lock(argv[1]);
  printf("%s\n", lock.held() ? "held" : "busy");
  fflush(stdout);
  char c;
  while (read(0, &c, 1) > 0) {
  }
  return lock.held() ? 0 : 1;
}

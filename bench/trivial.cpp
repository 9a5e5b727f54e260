// The yardstick of the command timings: the start and end of a trivial
// dynamically linked C++ program that prints one line.
#include <iostream>

int main() {
  std::cout << "ok\n";
  return 0;
}

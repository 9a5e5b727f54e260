// The lines the library's engine composes for its console (its print sink,
// which keeps nothing otherwise) while a command's library call runs: a
// library refusal's own text, for the command to name on standard error.
#pragma once

#include <string>

class LibraryLines {
 public:
  // From here on the lines are kept (one object at a time).
  LibraryLines();
  ~LibraryLines();
  LibraryLines(const LibraryLines &) = delete;
  LibraryLines &operator=(const LibraryLines &) = delete;
  // The last line composed, without its line end; "" none, or when the call
  // was refused for another change's turn (that refusal names its lock).
  const std::string &Last() const;
};

// Library calls print to the console; the workers send that output to the
// library output file for the duration of the calls.
#pragma once

#include <string>

// The library output file.
extern const char kLibraryOutputFile[];

class LibraryOutputRedirect {
 public:
  LibraryOutputRedirect() {}
  ~LibraryOutputRedirect() { End(); }
  // Replaces standard output by the file (appending); false when it cannot
  // be opened, standard output then stays as it was. What another account
  // put at its name is set aside and the program's own file made there (see
  // OpenFixedFileForAppend); where that cannot be done, the output goes to an
  // unnamed file of the program's own for the rest of the run (said once on
  // standard error).
  bool Begin();
  // Restores standard output; nothing when Begin did not succeed.
  void End();
  bool Active() const { return savedFd_ >= 0; }

  // The file used instead of kLibraryOutputFile ("" restores it).
  static void SetPath(const std::string &path);
  static std::string Path();

 private:
  LibraryOutputRedirect(const LibraryOutputRedirect &) = delete;
  LibraryOutputRedirect &operator=(const LibraryOutputRedirect &) = delete;
  int savedFd_ = -1;
};

// Opens a fixed-name file in a folder others may write to for appending (and
// reading): only the program's own regular file with one name, or a new one
// made exclusively, owner-only, never through a link; anything else another
// account put at the name (a link, FIFO, folder, their file, a second name)
// is renamed aside to a fresh name beside it, never removed or written
// through, and named on standard error (CoreOpenOwnFixedFile). -1 with errno
// when the name cannot be had. Safe in a signal handler.
int OpenFixedFileForAppend(const char *path);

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
  // be opened, standard output then stays as it was.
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

// Opens a fixed-name file for appending: never through a symbolic link, only
// a regular file of our own with no other name, created owner-only; anything
// else at the name (a link, FIFO, folder, another user's file, a second name)
// is left as it is and refused. -1 on failure (errno tells why: EPERM for a
// file of another user, EMLINK for a second name). Safe in a signal handler.
int OpenFixedFileForAppend(const char *path);

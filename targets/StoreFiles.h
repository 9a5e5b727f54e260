// File handling of the driver option stores: whole-file reads, atomic
// replacement beside the file (a temporary file, unnamed while ReplaceFile
// writes it, synced and renamed over it; the replaced file's mode kept),
// the modules files and the options line of a driver.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/AdapterChangeLock.h"

namespace fo_files {

// The drivers' option files (their store files and configuration modules,
// and the modules files that hold their options lines) are one store for the
// whole host, whichever adapter an edit is for. Every edit of them holds
// this lock from its first read to its last write, so that edits for ports
// of two adapters do not undo each other; a caller that edits for one
// adapter holds that adapter's change lock around it (never the other way
// round). It is the adapters' lock, named for the store: the system gives it
// back when its holder dies, and a second process waits its turn (bounded).
class StoreLock {
 public:
  // Waits for the store; with `take` false it stands for no lock at all.
  explicit StoreLock(bool take = true);
  // False when the store could not be had (or was not asked for): the edit
  // is refused.
  bool held() const { return lock_.held(); }

 private:
  hbacore::AdapterChangeLock lock_;
};

enum class ReadResult { Ok, Missing, TooBig, Failed };
// Reads a regular file whole; TooBig when it holds `limit` bytes or more.
ReadResult ReadFile(const std::string &path, size_t limit, std::string &out);
// A new content of a file, written to a temporary file beside it with the
// mode of the file it replaces (`newMode` for a new file) and synced; it
// replaces the file when committed and is removed otherwise.
class StagedFile {
 public:
  StagedFile(const std::string &path, const std::string &data, mode_t newMode);
  ~StagedFile();
  StagedFile(const StagedFile &) = delete;
  StagedFile &operator=(const StagedFile &) = delete;
  bool ok() const { return !temp_.empty(); }
  // Renames the temporary file over the file; false when that fails.
  bool commit();

 private:
  std::string path_, temp_;
};
// Replaces `path` by `data` in one step; false (the old file untouched) on
// any failure.
bool ReplaceFile(const std::string &path, const std::string &data, mode_t newMode);
// Keeps a copy of `path` as `copy` (replaced the same way); true when `path`
// does not exist.
bool KeepCopy(const std::string &path, const std::string &copy);

// The lines of a text, each with its newline (the last may have none).
std::vector<std::string_view> Lines(const std::string &text);
// A line whose first non-blank character is '#'.
bool IsComment(std::string_view line);
// Position just past "options <driver>" in a line that is not a comment and
// names the driver as a whole word; npos when there is none.
size_t OptionsMatch(std::string_view line, const char *driver);

// The first of the files that exists and reads; its path in `path`.
ReadResult ReadFirst(const std::vector<const char *> &paths, size_t limit, std::string &path, std::string &text);

// While one exists (in any thread), ReadFirst answers from what it already
// read of a file, found or missing, instead of opening it again: a discovery
// pass asks every port for the same modules files. Every file this process
// replaces through this unit drops all that was read.
class ReadMemo {
 public:
  ReadMemo();
  ~ReadMemo();
  ReadMemo(const ReadMemo &) = delete;
  ReadMemo &operator=(const ReadMemo &) = delete;
};

// Runs "depmod -a" (absolute path, fixed environment, no shell); a missing
// program is logged and not an error.
void RunDepmod();

}  // namespace fo_files

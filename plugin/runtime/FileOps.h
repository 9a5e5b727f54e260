// Small key=value text files (the cache files of staged settings) and the
// lookup of a named option among a verb's words.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "plugin/runtime/CmdStatus.h"

class FileOps {
 public:
  virtual ~FileOps() {}

  // 0, or CMD_FILE_NOT_FOUND when the file cannot be removed.
  static CmdStatus RemoveFile(const char *path);
  // 1 for an existing regular file, else 0.
  static int IsFilePresent(const char *path);
  // Why an input file (an image to write) cannot be used: CMD_FILE_NOT_FOUND
  // when nothing is at the path, CMD_FILE_OPEN_ERROR when what is there does
  // not open as a regular file (a directory, a FIFO, no permission),
  // CMD_INVALID_FILE_SIZE when it is empty; else CMD_SUCCESS. Never waits on
  // what it finds.
  static CmdStatus CheckInputFile(const char *path);
  // 1 found (value copied, cut to fit), 0 absent, -1 missing argument,
  // -2 file not readable.
  static int GetKeyValueFromFile(const char *path, const char *key, char *value, size_t valueSize, char separator);
  // Sets key=value: every line holding the key text is replaced by the new
  // line, or the line is appended; a missing file is created. The file is
  // replaced as a whole (temporary file, then rename), so a failure leaves
  // it as it was. 0, or CMD_FILE_NOT_FOUND on any file error.
  static CmdStatus UpdateKeyValueInFile(const char *path, const char *key, const char *value);
  // As UpdateKeyValueInFile for each pair in order, in one rewrite of the
  // file: the same bytes, and nothing written when any pair is refused.
  static CmdStatus UpdateKeyValuesInFile(const char *path,
                                         const std::vector<std::pair<std::string, std::string>> &pairs);
};

// One edit of a key=value file by one process: the constructor takes the
// lock of the one file (every edit of it takes it, so two processes take
// turns; edits of other files go on beside it) and reads the file once;
// lookups and changes work on that copy; Save writes it back in one
// replacement, Remove deletes it. The lock is held until the object is gone,
// so nothing another process stages is lost between the read and the write.
// The wait for it is bounded (HBACORE_CHANGE_LOCK_SECONDS, as the adapter's
// change lock): past the bound the edit is not usable and busy() tells why.
// A missing file holds no lock: its Save creates it only where no other
// edit made one meanwhile (else it fails and raced() tells so), so nothing
// is lost either. Callers that edit a port's file take its adapter's change
// lock first: that one orders them, this one is never waited for long. One
// edit of a file at a time in a process (a second one of the same file
// would wait for the first); a child forked meanwhile shares the lock until
// it execs or ends. Each edit first removes the temporaries of the file that
// a killed edit or commit left beside it (those no process holds any more).
class KeyValueFile {
 public:
  explicit KeyValueFile(const std::string &path);
  ~KeyValueFile();
  KeyValueFile(const KeyValueFile &) = delete;
  KeyValueFile &operator=(const KeyValueFile &) = delete;

  const std::string &path() const { return path_; }
  // The lock is held and the file was read, or the file is missing.
  bool usable() const { return state_ >= 0; }
  // Another edit of the file kept it past the bound.
  bool busy() const { return state_ == -3; }
  // The last Save found the file made by another edit since this one found
  // none (nothing written).
  bool raced() const { return raced_; }
  // An existing regular file of ours, read whole.
  bool present() const { return state_ == 1; }
  // As FileOps::GetKeyValueFromFile, on the copy (what was read and set so
  // far, saved or not): 1 found, 0 absent, -1 missing argument, -2 the file
  // could not be read.
  int Get(const char *key, char *value, size_t valueSize, char separator) const;
  // As FileOps::UpdateKeyValuesInFile, on the copy: 0, or CMD_FILE_NOT_FOUND
  // for a key or value that would make lines of its own (nothing changed).
  CmdStatus Set(const std::vector<std::pair<std::string, std::string>> &pairs);
  CmdStatus Set(const std::map<std::string, std::string> &pairs);
  // A Set has changed the copy since it was read.
  bool changed() const { return changed_; }
  // The copy written in place of the file (created when missing): 0, or
  // CMD_FILE_NOT_FOUND (the file then stays as it was).
  CmdStatus Save();
  // 0, or CMD_FILE_NOT_FOUND when the file cannot be removed.
  CmdStatus Remove();
  // A temporary file can be made beside the file and removed again: the
  // directory takes the removal of the file (a read-only directory, or one
  // that keeps its names, does not). A probe left by a killed process is
  // removed by the next edit of the file, as any temporary of it.
  bool DirectoryTakesChanges() const;

 private:
  std::string path_;
  int lockFd_ = -1;
  int state_ = -2;  // 1 read, 0 missing, -2 not usable, -3 kept by another edit
  bool changed_ = false;
  bool raced_ = false;
  std::string content_;
};

class CmdLineParser {
 public:
  virtual ~CmdLineParser() {}
  // Finds the option (long or short name) among the words and removes it;
  // 1 with the following word copied into value, else 0.
  static int GetOptionValue(std::vector<std::string> &words, const std::string &longName,
                            const std::string &shortName, std::string &value);
};

// Small key=value text files (the cache files of staged settings) and the
// lookup of a named option among a verb's words.
#pragma once

#include <cstddef>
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

class CmdLineParser {
 public:
  virtual ~CmdLineParser() {}
  // Finds the option (long or short name) among the words and removes it;
  // 1 with the following word copied into value, else 0.
  static int GetOptionValue(std::vector<std::string> &words, const std::string &longName,
                            const std::string &shortName, std::string &value);
};

// The shared option values and the write of the staged keys.
#include "plugin/port/CacheFileEdit.h"

#include <cstdlib>

#include "plugin/runtime/FileOps.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"

namespace cachefile {

int Switch(const std::string &word) {
  if (CompareNoCase(word.c_str(), "true") == 0) return 1;
  if (CompareNoCase(word.c_str(), "false") == 0) return 0;
  return -1;
}

uint32_t Number(const char *text) { return static_cast<uint32_t>(strtoull(text, nullptr, 10)); }

bool Writable(const std::string &value) {
  for (unsigned char c : value)
    if (c <= ' ' || c == '=' || c == '#' || c == 0x7F) return false;
  return !value.empty();
}

CmdStatus WritePairs(const std::string &path, const Pairs &pairs, const char *className, const char *fn) {
  for (const auto &kv : pairs)
    if (!Writable(kv.second)) return CMD_INVALID_PARAM;
  for (const auto &kv : pairs) {
    const CmdStatus st = FileOps::UpdateKeyValueInFile(path.c_str(), kv.first.c_str(), kv.second.c_str());
    if (st != CMD_SUCCESS) {
      TraceLogLevel(4, "%s::%s: file ops failed", className, fn);
      return st;
    }
  }
  return CMD_SUCCESS;
}

}  // namespace cachefile

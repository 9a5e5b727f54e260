// The shared option values and the staging of the keys.
#include "plugin/port/CacheFileEdit.h"

#include <cstdlib>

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

CmdStatus StagePairs(KeyValueFile &file, const Pairs &pairs, const char *className, const char *fn,
                     bool emptyAllowed) {
  for (const auto &kv : pairs)
    if (!(emptyAllowed && kv.second.empty()) && !Writable(kv.second)) return CMD_INVALID_PARAM;
  const CmdStatus st = file.Set(pairs);
  if (st != CMD_SUCCESS) TraceLogLevel(4, "%s::%s: file ops failed", className, fn);
  return st;
}

CmdStatus StageEdit(KeyValueFile &file, const std::function<CmdStatus()> &create,
                    const std::function<CmdStatus()> &update, const char *className, const char *fn) {
  if (!file.usable()) {
    TraceLogLevel(4, "%s::%s: file ops failed", className, fn);
    return CMD_FILE_NOT_FOUND;
  }
  const bool created = !file.present();
  if (!created) {
    TraceLogLevel(4, "%s::%s: %s file present", className, fn, file.path().c_str());
  } else if (const CmdStatus st = create()) {
    TraceLogLevel(4, "%s::%s: creating the file failed", className, fn);
    return st;
  }
  const CmdStatus st = update();
  if (st != CMD_SUCCESS) TraceLogLevel(4, "%s::%s: staging the options failed with uRet=%d", className, fn, static_cast<int>(st));
  if (st != CMD_SUCCESS && !created) return st;
  if (file.changed() && file.Save() != CMD_SUCCESS) {
    TraceLogLevel(4, "%s::%s: file ops failed", className, fn);
    return CMD_FILE_NOT_FOUND;
  }
  return st;
}

}  // namespace cachefile

// The shared option values and the staging of the keys.
#include "plugin/port/CacheFileEdit.h"

#include <cstdlib>

#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"

namespace cachefile {

namespace {

// The serial number of the adapter the port belongs to ("" when the port is
// in no adapter of the list): the name of its change lock.
const char *AdapterSerialOf(const ZDUAPISDMDevice &port) {
  // The port is matched by address, not by content, so `port` must be the very record inside this
  // list; a copy of it would yield "". The returned text belongs to the adapter's entry.
  const CoreAdapterEntryList *list = ZDUAPI_GetAdapterList();
  // A null list at any level counts as an empty one, and the search moves on.
  for (const CoreAdapterEntry *a = list ? list->pHead : nullptr; a; a = a->pNext)
    for (const CorePhyPortEntry *p = a->pPhyPortList ? a->pPhyPortList->pHead : nullptr; p; p = p->pNext)
      for (const CoreProtocolEntry *e = p->pProtocolList ? p->pProtocolList->pHead : nullptr; e; e = e->pNext)
        if (&e->Device == &port) return a->SerialNumber;
  return "";
}

}  // namespace

// `lock_` is declared before `file_`, so it is taken first and, as members are destroyed in
// reverse, given up last.
PortFileEdit::PortFileEdit(const ZDUAPISDMDevice &port, const std::string &path)
    : lock_(AdapterSerialOf(port)) {
  if (!lock_.held()) {
    TraceLogLevel(1, "PortFileEdit: %s not edited: %s", path.c_str(), hbacore::AdapterChangeLock::RefusalText());
    return;
  }
  // Reached only with the adapter lock held; on the early return `file_` stays empty, which is
  // what refused() reports.
  file_.emplace(path);
}

// Leading zeros are accepted, so "007" reads as 7.
bool Decimal(const std::string &text, uint32_t max, uint32_t &out) {
  if (text.empty()) return false;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint64_t>(c - '0');
    // Testing after each digit keeps `n` far from the 64-bit limit however long the text is. With
    // a `max` of 15, "16" passes at 1 and fails at 16.
    if (n > max) return false;
  }
  out = static_cast<uint32_t>(n);
  return true;
}

// The bytes are taken as unsigned, so those from 0x80 up pass instead of comparing as negative
// numbers below the blank.
bool Writable(const std::string &value) {
  for (unsigned char c : value)
    if (c <= ' ' || c == '=' || c == '#' || c == 0x7F) return false;
  return !value.empty();
}

// All values are checked before the single Set call, so a bad one at the end of the map cannot
// leave the earlier ones staged.
CmdStatus StagePairs(KeyValueFile &file, const Pairs &pairs, const char *className, const char *fn,
                     bool emptyAllowed) {
  for (const auto &kv : pairs)
    if (!(emptyAllowed && kv.second.empty()) && !Writable(kv.second)) {
      optwords::ReportRefusal(className, kv.second, "a value a cache file cannot keep (a blank, '=', '#' or a control "
                                                     "character, or nothing)");
      return CMD_INVALID_PARAM;
    }
  const CmdStatus st = file.Set(pairs);
  if (st != CMD_SUCCESS) TraceLogLevel(4, "%s::%s: file ops failed", className, fn);
  return st;
}

// Both callbacks work on the copy in memory; Save is the only step here that writes it out, which
// is why every refusal can simply return.
CmdStatus StageEdit(KeyValueFile &file, const std::function<CmdStatus()> &create,
                    const std::function<CmdStatus()> &update, const char *className, const char *fn) {
  if (!file.usable()) {
    // Something that is not a file of ours stands at the cache path.
    TraceLogLevel(4, "%s::%s: file ops failed", className, fn);
    return CMD_FILE_OPEN_ERROR;
  }
  const bool created = !file.present();
  if (!created) {
    TraceLogLevel(4, "%s::%s: %s file present", className, fn, file.path().c_str());
  } else if (const CmdStatus st = create()) {
    TraceLogLevel(4, "%s::%s: creating the file failed", className, fn);
    return st;
  }
  const CmdStatus st = update();
  if (st != CMD_SUCCESS) {
    // Nothing staged, not even the file the edit would have made.
    TraceLogLevel(4, "%s::%s: staging the options failed with uRet=%d", className, fn, static_cast<int>(st));
    return st;
  }
  // An update that leaves the copy unchanged skips the write and still succeeds.
  if (file.changed() && file.Save() != CMD_SUCCESS) {
    TraceLogLevel(4, "%s::%s: file ops failed", className, fn);
    return CMD_FILE_NOT_FOUND;
  }
  return CMD_SUCCESS;
}

// The order carries the guarantee: the directory test comes before the adapter is touched, and the
// removal only after commit() has succeeded, so a failed commit can be repeated from the same
// file.
CmdStatus CommitEdit(KeyValueFile &file, const std::function<CmdStatus()> &commit, const char *className,
                     const char *fn) {
  if (!file.DirectoryTakesChanges()) {
    TraceLogLevel(1, "%s::%s: %s cannot be removed, nothing committed", className, fn, file.path().c_str());
    return CMD_FILE_NOT_FOUND;
  }
  const CmdStatus st = commit();
  if (st != CMD_SUCCESS) return st;
  if (file.Remove() != CMD_SUCCESS) {
    TraceLogLevel(1, "%s::%s: %s committed but not removed", className, fn, file.path().c_str());
    return CMD_FILE_NOT_FOUND;
  }
  return CMD_SUCCESS;
}

}  // namespace cachefile

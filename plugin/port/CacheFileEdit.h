// What the staging verbs share for their cache files: the value words and
// numbers of the options, the staging of a command's accepted keys, the one
// write of an edit and the consumption of the file by a commit.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/AdapterChangeLock.h"
#include "plugin/runtime/CmdStatus.h"
#include "plugin/runtime/FileOps.h"
#include "zduapi/src/zduapi.h"

namespace cachefile {

// Key to value, written in ascending byte order of the keys.
using Pairs = std::map<std::string, std::string>;

// A whole unsigned decimal number of at most `max`: one or more digits and
// nothing else (no blank, sign, "0x" or trailing letter). True with the
// number in `out`; false (out unchanged) for any other text. Every number a
// user types for a staged option, and every number read back from a cache
// file, goes through this one reader.
bool Decimal(const std::string &text, uint32_t max, uint32_t &out);
// A value the file can hold as one word of its line: no blank, "=", "#" or
// control character, not empty.
bool Writable(const std::string &value);
// Sets every pair in the edit's copy of the file: 0; 6 when a value cannot
// be written (empty values pass when emptyAllowed; nothing is set then);
// 19 on a file failure. className and fn name the trace of a failure.
CmdStatus StagePairs(KeyValueFile &file, const Pairs &pairs, const char *className, const char *fn,
                     bool emptyAllowed = false);
// The locks of one edit of a port's cache file ("setFile" or "set"), taken
// in the one order every change takes them: the change lock of the port's
// adapter first (so the edit and any commit of the adapter take turns), then
// the file's own (KeyValueFile). A change of another adapter never waits for
// them. When another change keeps the adapter past the bound
// (HBACORE_CHANGE_LOCK_SECONDS), refused() is true, the file is neither
// locked nor read, and the command fails with kRefusedStatus, shown as
// "Another change of this adapter is in progress".
class PortFileEdit {
 public:
  // port: the port's record in the adapter list.
  PortFileEdit(const ZDUAPISDMDevice &port, const std::string &path);
  PortFileEdit(const PortFileEdit &) = delete;
  PortFileEdit &operator=(const PortFileEdit &) = delete;

  bool refused() const { return !file_.has_value(); }
  // The file, held and read; only when not refused.
  KeyValueFile &file() { return *file_; }

  static constexpr CmdStatus kRefusedStatus = CMD_WRITE_FAILED;

 private:
  hbacore::AdapterChangeLock lock_;
  std::optional<KeyValueFile> file_;
};
// One "setFile" edit of a file held by `file`: when the file is missing,
// create() fills the copy with the current values first; update() then
// checks the command's options and stages them. The copy is written once,
// after an accepted update: a refusal writes nothing, so the file stays as it
// was and a missing one stays missing. 0, the first refusal, or 19 when the
// file cannot be used or written.
CmdStatus StageEdit(KeyValueFile &file, const std::function<CmdStatus()> &create,
                    const std::function<CmdStatus()> &update, const char *className, const char *fn);
// One "set" of a file held by `file` and read: commit() writes its values
// to the adapter, then the file is removed. So that a committed file is never
// left to be committed again, the file's directory must first take a change
// (a temporary file created and removed beside it): when it does not,
// nothing is committed and the result is 19. A failed commit keeps the file
// and returns commit()'s status. A file that still cannot be removed after
// its commit (the directory changed meanwhile) is 19 too: the adapter then
// holds the values, but no Success is answered while the file stays.
CmdStatus CommitEdit(KeyValueFile &file, const std::function<CmdStatus()> &commit, const char *className,
                     const char *fn);

}  // namespace cachefile

// Files of the new-format option store.
#include "targets/OptionStore.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "targets/FoRecords.h"
#include "targets/OptionText.h"
#include "targets/StoreFiles.h"

namespace {

// The name goes into the path as it is, so each caller checks it with FoDriverNameValid first.
std::string StorePath(const char *driver) { return std::string("/etc/") + driver + ".conf"; }

}  // namespace

extern "C" {

uint32_t zdapi_get_opt_from_file(const char *driver, char *text) {
  if (!text || !FoDriverNameValid(driver)) return kFoNotAccessible;
  std::string data;
  // The text and its terminator must fit the buffer.
  if (fo_files::ReadFile(StorePath(driver), kFoOptionTextSize, data) != fo_files::ReadResult::Ok) {
    return kFoNotAccessible;
  }
  memcpy(text, data.data(), data.size());
  text[data.size()] = 0;
  return kFoOk;
}

uint32_t zdapi_save_line_to_file(const char *driver, const char *text) {
  if (!text || !FoDriverNameValid(driver)) return kFoNotAccessible;
  size_t length = strnlen(text, kFoOptionTextSize);
  if (length >= kFoOptionTextSize) return kFoNotAccessible;
  fo_files::StoreLock storeLock;
  if (!storeLock.held()) return kFoNotAccessible;
  std::string path = StorePath(driver);
  // The new store is complete before the backup is taken, so a failure
  // leaves both files as they were.
  fo_files::StagedFile store(path, std::string(text, length), 0644);
  // The order of the tests matters: the backup is made from the store still in place, and commit
  // comes last.
  if (!store.ok() || !fo_files::KeepCopy(path, path + ".bak") || !store.commit()) return kFoNotAccessible;
  return kFoOk;
}

// Renaming uses the backup up, so a second call changes nothing until another save has made a new
// one. No status is returned.
void zdapi_restore_config_file(const char *driver) {
  if (!FoDriverNameValid(driver)) return;
  std::string path = StorePath(driver);
  // The rename replaces the store in one step; without a backup the store
  // stays as it is.
  rename((path + ".bak").c_str(), path.c_str());
}

uint32_t zdapi_read_old_conf_file(const char *driver, uint8_t *found) {
  if (!found || !FoDriverNameValid(driver)) return kFoNotAccessible;
  *found = 0;
  std::string path, text;
  if (fo_files::ReadFirst({"/etc/conf.modules", "/etc/modules.conf"}, SIZE_MAX, path, text) !=
      fo_files::ReadResult::Ok) {
    return kFoNotAccessible;
  }
  for (std::string_view line : fo_files::Lines(text)) {
    size_t end = fo_files::OptionsMatch(line, driver);
    // A line with nothing after the driver name cannot hold the option.
    if (end == std::string_view::npos || end == line.size()) continue;
    if (line.find("zd2xopts=") != std::string_view::npos) {
      *found = 1;
      break;
    }
  }
  return kFoOk;
}

uint32_t zdapi_update_old_conf_file(const char *driver, uint32_t) {
  if (!FoDriverNameValid(driver)) return kFoNotAccessible;
  static const char *const kFiles[] = {"/etc/conf.modules", "/etc/modprobe.conf.local", "/etc/modprobe.conf",
                                       "/etc/modules.conf"};
  fo_files::StoreLock store;
  if (!store.held()) return kFoNotAccessible;
  std::string path, text;
  if (fo_files::ReadFirst({kFiles[0], kFiles[1], kFiles[2], kFiles[3]}, SIZE_MAX, path, text) !=
      fo_files::ReadResult::Ok) {
    return kFoNotAccessible;
  }
  // The modprobe files get only ConfigRequired=1; the other two also get zd2xuseextopts=1 and lose
  // their zd2xopts text.
  const bool modprobe = path == kFiles[1] || path == kFiles[2];
  std::string out;
  out.reserve(text.size() + 64);
  bool matched = false, removedOpts = false;
  for (std::string_view line : fo_files::Lines(text)) {
    size_t end = fo_files::OptionsMatch(line, driver);
    if (end == std::string_view::npos) {
      out.append(line);
      continue;
    }
    matched = true;
    // Nothing follows the name, so the line is kept, yet it counts as matched and no new line is
    // added below.
    if (end == line.size()) {
      out.append(line);
      continue;
    }
    std::string changed(line);
    // Inserted right after the driver name, ahead of zd2xopts=, so the cut below cannot remove it.
    if (changed.find("ConfigRequired=") == std::string::npos) changed.insert(end, " ConfigRequired=1");
    if (!modprobe && changed.find("zd2xuseextopts=") == std::string::npos) {
      size_t opts = changed.find("zd2xopts=");
      if (opts != std::string::npos) {
        // Cuts from the blank before the option to the end of the line, newline included. "options
        // drv zd2xopts=scsi-zda" has by now become "options drv ConfigRequired=1
        // zd2xopts=scsi-zda" and ends as "options drv ConfigRequired=1 zd2xuseextopts=1".
        changed.erase(opts > 0 ? opts - 1 : 0);
        removedOpts = true;
      } else if (!changed.empty() && changed.back() == '\n') {
        changed.pop_back();
      }
      changed += " zd2xuseextopts=1\n";
    }
    out += changed;
  }
  if (!matched) {
    out += "\noptions ";
    out += driver;
    out += modprobe ? " ConfigRequired=1\n" : " ConfigRequired=1 zd2xuseextopts=1\n";
  }
  fo_files::StagedFile modules(path, out, 0644);
  // The copy is made only when option text was cut out, and before commit replaces the file that
  // holds it.
  if (!modules.ok() || (removedOpts && !fo_files::KeepCopy(path, path + ".zbak")) || !modules.commit()) {
    return kFoNotAccessible;
  }
  return kFoOk;
}

// Runs a program by absolute path without a shell and waits for it. The result is its exit status,
// 0 to 255, or 0xFFFFFFFF if it could not be started or did not exit normally. The argument array
// must end with a null pointer.
uint32_t q_system(const char *const *argv) {
  if (!argv || !argv[0] || argv[0][0] != '/') return 0xFFFFFFFFu;
  if (access(argv[0], X_OK) != 0) return 0xFFFFFFFFu;
  static const char *const kEnv[] = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "LC_ALL=C", nullptr};
  // Writes out buffered output first, so it appears ahead of the program's own.
  fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return 0xFFFFFFFFu;
  if (pid == 0) {
    execve(argv[0], const_cast<char *const *>(argv), const_cast<char *const *>(kEnv));
    // Reached only if execve fails. _exit skips the parent's exit handlers and stdio buffers,
    // which the child inherited.
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // A signal can interrupt the wait; trying again avoids leaving the child uncollected.
    if (errno != EINTR) return 0xFFFFFFFFu;
  }
  if (!WIFEXITED(status)) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(WEXITSTATUS(status));
}

}  // extern "C"

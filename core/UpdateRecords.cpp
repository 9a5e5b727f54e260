#include "core/UpdateRecords.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "core/AdapterChangeLock.h"
#include "core/AtomicFile.h"
#include "core/CoreLog.h"
#include "core/PadmPreference.h"
#include "core/PortIdentity.h"
#include "core/SdmDevice.h"

namespace hbacore {

namespace {

constexpr char kRecordSuffix[] = ".pending";
constexpr char kAsideSuffix[] = ".unusable";
constexpr char kEndedSuffix[] = ".ended";
// Names tried for a file set aside, and for one whose update ended.
constexpr int kNames = 10;

struct Adapter {
  bool said = false;
  std::vector<std::pair<std::string, std::string>> notes;  // record path, line
};

std::mutex gMutex;
std::set<std::string> gNames;  // the file names of the tmp folder that matter here
std::map<std::string, Adapter> gAdapters;  // by serial number

std::string BaseName(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EndsWith(const char *name, size_t n, const char *suffix) {
  const size_t k = strlen(suffix);
  return n >= k && memcmp(name + n - k, suffix, k) == 0;
}

// The name of a file set aside from the record named base: base.unusable, or
// base.unusable.N with N of 1 to 9.
bool AsideOf(const std::string &name, const std::string &base) {
  const std::string stem = base + kAsideSuffix;
  if (name.compare(0, stem.size(), stem) != 0) return false;
  if (name.size() == stem.size()) return true;
  return name.size() == stem.size() + 2 && name[stem.size()] == '.' && name[stem.size() + 1] >= '1' &&
         name[stem.size() + 1] <= '9';
}

// A name of the listing worth keeping: a record or a record set aside.
bool Counts(const char *name) {
  const size_t n = strlen(name);
  if (EndsWith(name, n, kRecordSuffix)) return true;
  const char *aside = strstr(name, ".pending.unusable");
  if (!aside) return false;
  const std::string tail(aside + strlen(".pending"));
  return tail == kAsideSuffix || (tail.size() == strlen(kAsideSuffix) + 2 && tail[strlen(kAsideSuffix)] == '.' &&
                                  tail.back() >= '1' && tail.back() <= '9');
}

std::string TmpFolder() {
  const char *dir = PADMGetInstallationDir();
  return std::string(dir ? dir : "") + "/tmp";
}

// The names of the folder that count; false when it cannot be listed whole.
bool List(const std::string &folder, std::set<std::string> &names, bool *any) {
  *any = false;
  DIR *dir = opendir(folder.c_str());
  if (!dir) return errno == ENOENT;
  errno = 0;
  while (const struct dirent *e = readdir(dir)) {
    if (!Counts(e->d_name)) continue;
    names.insert(e->d_name);
    *any = true;
  }
  const bool whole = errno == 0;
  closedir(dir);
  return whole;
}

std::string SerialOf(const SDMDevice *device) {
  char serial[32] = {0};
  GetAdapterSerialNoFromAPIs(device, serial);
  return std::string(serial, strnlen(serial, sizeof serial));
}

// The first unused name of path+suffix, path+suffix.1, ...; empty when all
// are taken.
std::string FreeName(const std::string &path, const char *suffix) {
  for (int n = 0; n < kNames; ++n) {
    const std::string name = path + suffix + (n ? "." + std::to_string(n) : std::string());
    struct stat st;
    if (lstat(name.c_str(), &st) != 0 && errno == ENOENT) return name;
  }
  return "";
}

}  // namespace

bool ListUpdateRecords() {
  std::set<std::string> names;
  bool any = false;
  const bool whole = List(TmpFolder(), names, &any);
  std::lock_guard<std::mutex> guard(gMutex);
  gNames = std::move(names);
  // A new initialisation: every adapter is named again, its notes made anew.
  gAdapters.clear();
  return any || !whole;
}

std::vector<std::string> SetAsideFrom(const std::string &path) {
  const std::string base = BaseName(path);
  const std::string folder = FolderOf(path);
  std::vector<std::string> found;
  std::lock_guard<std::mutex> guard(gMutex);
  for (auto it = gNames.lower_bound(base); it != gNames.end() && it->compare(0, base.size(), base) == 0; ++it)
    if (AsideOf(*it, base)) found.push_back(folder + "/" + *it);
  return found;
}

std::string SetAsideRecord(const std::string &path) {
  const std::string aside = FreeName(path, kAsideSuffix);
  if (aside.empty()) {
    errno = EEXIST;
    return "";
  }
  if (rename(path.c_str(), aside.c_str()) != 0) return "";
  SyncFolder(path);
  std::lock_guard<std::mutex> guard(gMutex);
  gNames.erase(BaseName(path));
  gNames.insert(BaseName(aside));
  return aside;
}

bool WithFreeChangeLock(SDMDevice *device, const char *who, const std::string &path,
                        const std::function<void()> &settle) {
  const bool refused = AdapterChangeLock::Refused();
  AdapterChangeLock lock(device, 0);
  if (!lock.held()) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: HBA %u: %s; its record %s is left alone", who, device->Instance,
                   AdapterChangeLock::RefusalText(), path.c_str());
    if (!refused) AdapterChangeLock::ForgetRefusals();
    return false;
  }
  settle();
  return true;
}

void NoteIncompleteUpdate(const SDMDevice *device, const std::string &path, const std::string &line) {
  if (!device) return;
  const std::string serial = SerialOf(device);
  bool say = false;
  {
    std::lock_guard<std::mutex> guard(gMutex);
    Adapter &a = gAdapters[serial];
    const std::pair<std::string, std::string> note(path, line);
    bool known = false;
    for (const auto &n : a.notes) known = known || n == note;
    if (!known) a.notes.push_back(note);
    say = !a.said;
    a.said = true;
  }
  PADMLogMessage(CORE_MSG_ERROR, "UpdateRecords: adapter %s holds part of an update: %s", serial.c_str(),
                 line.c_str());
  if (say) fprintf(stderr, "%s\n", line.c_str());
}

bool HoldsIncompleteUpdate(const SDMDevice *device) {
  if (!device) return false;
  const std::string serial = SerialOf(device);
  std::lock_guard<std::mutex> guard(gMutex);
  const auto it = gAdapters.find(serial);
  return it != gAdapters.end() && !it->second.notes.empty();
}

void EndIncompleteUpdate(const SDMDevice *device, const std::string &path) {
  const std::string folder = FolderOf(path), base = BaseName(path);
  // A fresh look: what this process or another set aside since the start.
  std::set<std::string> names;
  bool any = false;
  List(folder, names, &any);
  bool renamed = false;
  for (const std::string &name : names) {
    if (!AsideOf(name, base)) continue;
    const std::string from = folder + "/" + name;
    std::string to = FreeName(path, kEndedSuffix);
    if (to.empty()) to = path + kEndedSuffix;
    if (rename(from.c_str(), to.c_str()) == 0) {
      renamed = true;
      PADMLogMessage(CORE_MSG_DEBUG, "UpdateRecords: its update ended: %s kept as %s", from.c_str(), to.c_str());
      std::lock_guard<std::mutex> guard(gMutex);
      gNames.erase(name);
    } else {
      PADMLogMessage(CORE_MSG_ERROR, "UpdateRecords: %s could not be renamed %s (%s)", from.c_str(), to.c_str(),
                     strerror(errno));
    }
  }
  if (renamed) SyncFolder(path);
  if (!device) return;
  const std::string serial = SerialOf(device);
  std::lock_guard<std::mutex> guard(gMutex);
  const auto it = gAdapters.find(serial);
  if (it == gAdapters.end()) return;
  auto &notes = it->second.notes;
  for (size_t i = notes.size(); i-- > 0;)
    if (notes[i].first == path) notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace hbacore

#include "core/UpdateRecords.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "core/AdapterChangeLock.h"
#include "core/AtomicFile.h"
#include "core/ByteOrder.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/PadmPreference.h"
#include "core/PortIdentity.h"
#include "core/SdmDevice.h"
#include "zduapi/src/common/src/utils.h"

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

// Links the unnamed file open at fd at path; false (errno set) when it
// cannot, EEXIST for a file at path.
bool LinkInPlace(int fd, const std::string &path) {
  char self[40];
  snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) return false;
  // Without /proc, the descriptor itself (a privilege the program has).
  return linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
}

// Writes bytes at path through a named temporary renamed there (over a file
// at path when replace is set, else only where none is), synced: false when
// that cannot be done.
bool WriteThroughTemporary(const std::string &path, const std::string &bytes, const std::string &tempTemplate,
                           bool replace, const char *who) {
  struct stat st;
  if (!replace && lstat(path.c_str(), &st) == 0) {
    PADMLogMessage(CORE_MSG_ERROR, "%s: %s is there already", who, path.c_str());
    return false;
  }
  ReplaceStep step = ReplaceStep::None;
  const bool ok =
      ReplaceFileWith(
          path.c_str(), tempTemplate, 0600, true,
          [&bytes](int out) -> int32_t { return WriteWhole(out, bytes.data(), bytes.size()) ? 0 : 1; }, &step) == 0;
  if (!ok) {
    const int err = errno;
    PADMLogMessage(CORE_MSG_ERROR, "%s: %s could not be written (step %d)", who, path.c_str(),
                   static_cast<int>(step));
    errno = err;
  }
  return ok;
}

// The settles registered, by kind.
RecordSettle gSettles[static_cast<int>(RecordKind::kCount)] = {};

}  // namespace

std::string RecordPathOf(const std::string &name) { return TmpFolder() + "/" + name; }

uint32_t RecordDigest(const uint8_t *bytes, size_t length) {
  return GetCRC32Sum(bytes, static_cast<uint32_t>(length));
}

void PutRecordHead(std::string &out, const uint8_t *signature, uint32_t version) {
  uint8_t head[8];
  memcpy(head, signature, 4);
  PutLe32(head + 4, version);
  out.append(reinterpret_cast<const char *>(head), sizeof head);
}

bool RecordHead(const uint8_t *bytes, size_t length, const uint8_t *signature, uint32_t *version) {
  if (!bytes || length < 8 || memcmp(bytes, signature, 4) != 0) return false;
  *version = Le32(bytes + 4);
  return true;
}

void SealRecord(std::string &out) {
  uint8_t digest[4];
  PutLe32(digest, RecordDigest(reinterpret_cast<const uint8_t *>(out.data()), out.size()));
  out.append(reinterpret_cast<const char *>(digest), sizeof digest);
}

bool RecordSealed(const uint8_t *bytes, size_t length) {
  return bytes && length >= 4 && Le32(bytes + length - 4) == RecordDigest(bytes, length - 4);
}

void RemoveRecordTemporaries(const std::string &tempTemplate, const char *who) {
  bool removed = false;
  RemoveUnheldTemporaries(tempTemplate, [&](const char *name) {
    removed = true;
    PADMLogMessage(CORE_MSG_DEBUG, "%s: a temporary %s left by an ended writer removed", who, name);
  });
  if (removed) SyncFolder(tempTemplate);
}

bool SaveRecord(const std::string &path, const std::string &bytes, const std::string &tempTemplate, RecordSave how,
                const char *who) {
  RemoveRecordTemporaries(tempTemplate, who);
  bool ok = false;
  if (how == RecordSave::kReplace) {
    ok = ReplaceFileWith(path.c_str(), tempTemplate, 0600, true, [&bytes](int fd) -> int32_t {
           return WriteWhole(fd, bytes.data(), bytes.size()) ? 0 : 1;
         }) == 0;
    if (!ok) {
      const int err = errno;
      PADMLogMessage(CORE_MSG_ERROR, "%s: %s could not be written (%s)", who, path.c_str(), strerror(err));
      errno = err;
    }
  } else if (const int fd = open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); fd >= 0) {
    // Unnamed until it is whole and synced, then linked at its name: a
    // writer killed on the way leaves nothing behind.
    ok = WriteWhole(fd, bytes.data(), bytes.size()) && fchmod(fd, 0600) == 0 && fsync(fd) == 0 &&
         LinkInPlace(fd, path);
    const int err = errno;
    close(fd);
    if (!ok) PADMLogMessage(CORE_MSG_ERROR, "%s: %s could not be written (%s)", who, path.c_str(), strerror(err));
    errno = err;
  } else {
    // A folder without unnamed files: a named temporary, which the next
    // writer of this record removes when its maker was killed before the
    // rename. A file at the name already is not replaced.
    ok = WriteThroughTemporary(path, bytes, tempTemplate, false, who);
  }
  if (!ok) return false;
  SyncFolder(path);
  return true;
}

RecordLoad LoadRecord(const std::string &path, uint64_t limit, bool ownerOnly, std::vector<uint8_t> &bytes,
                      const char *who) {
  bytes.clear();
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return RecordLoad::kNone;
  if (!S_ISREG(st.st_mode)) {
    PADMLogMessage(CORE_MSG_ERROR, "%s: %s is not a regular file", who, path.c_str());
    return RecordLoad::kUnusable;
  }
  const int fd = CoreOpenRegularFile(path.c_str(), O_RDONLY | O_NOFOLLOW, 0);
  if (fd < 0) return RecordLoad::kUnusable;
  RecordLoad result = RecordLoad::kUnusable;
  // Only a record this user wrote (owner-only, under this one name, where
  // its kind asks so).
  if (fstat(fd, &st) == 0 && st.st_uid == geteuid() &&
      (!ownerOnly || ((st.st_mode & 07777) == 0600 && st.st_nlink == 1)) &&
      static_cast<uint64_t>(st.st_size) <= limit) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    if (done == bytes.size()) result = RecordLoad::kFound;
  }
  close(fd);
  if (result != RecordLoad::kFound) bytes.clear();
  return result;
}

bool RemoveRecord(const std::string &path, const char *who) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT) {
    PADMLogMessage(CORE_MSG_ERROR, "%s: %s could not be removed (%s)", who, path.c_str(), strerror(errno));
    return false;
  }
  SyncFolder(path);
  return true;
}

void RegisterRecordSettle(RecordKind kind, const RecordSettle &settle) {
  const int k = static_cast<int>(kind);
  if (k >= 0 && k < static_cast<int>(RecordKind::kCount)) gSettles[k] = settle;
}

void SettleLeftRecordsAtStart(SDMDeviceList *list) {
  if (!list) return;
  const bool records = ListUpdateRecords();
  // One entry per adapter: its first port, whether ports of another board
  // carry its serial number.
  struct Adapter {
    SDMDevice *port;
    std::string serial;
    bool twoBoards;
  };
  std::vector<Adapter> adapters;
  for (SDMDevice *d = list->head; d; d = d->next) {
    if (isVirtualPortHBA(d)) continue;
    char serial[32] = {0};
    GetAdapterSerialNoFromAPIs(d, serial);
    const std::string s(serial, strnlen(serial, sizeof serial));
    if (!adapters.empty() && adapters.back().serial == s) {
      const SDMDevice *first = adapters.back().port;
      if (sdm::PciBus(first) != sdm::PciBus(d) || sdm::DeviceId(first) != sdm::DeviceId(d))
        adapters.back().twoBoards = true;
      continue;
    }
    adapters.push_back({d, s, false});
  }
  constexpr int kKinds = static_cast<int>(RecordKind::kCount);
  // How many adapters have each record name, of the kinds whose names two
  // adapters may share (with no record in the folder, none is looked at).
  std::map<std::string, int> names[kKinds];
  if (records)
    for (int k = 0; k < kKinds; ++k)
      if (gSettles[k].settle && gSettles[k].path)
        for (const Adapter &a : adapters) ++names[k][gSettles[k].path(a.port)];
  for (const Adapter &a : adapters)
    for (int k = 0; k < kKinds; ++k) {
      if (!gSettles[k].settle) continue;
      const bool shared =
          records && (a.twoBoards || (gSettles[k].path && names[k][gSettles[k].path(a.port)] > 1));
      gSettles[k].settle(a.port, shared, records);
    }
}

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

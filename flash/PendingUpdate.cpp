#include "flash/PendingUpdate.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "core/AdapterChangeLock.h"
#include "core/AtomicFile.h"
#include "core/ChipFamily.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/PadmPreference.h"
#include "flash/DualBankSteps.h"
#include "flash/ImageStatus.h"
#include "flash/RegionJournal.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

namespace hbacore {

namespace {

// "ZDBP", then the version of the layout below.
constexpr uint8_t kSignature[4] = {'Z', 'D', 'B', 'P'};
constexpr uint32_t kVersion = 2;
// Signature, version, the two sets and two bytes kept zero, the count of
// regions; the memo block's code and length.
constexpr size_t kHeaderSize = 4 + 4 + 4 + 4 + 4 + 4;
// Each region: its code, its length, its write order, the digest of its
// new contents and the write call that writes it (1 the plain one, 0 the
// reset-aware one); the regions' bytes follow the entries, then the memo
// block.
constexpr size_t kEntrySize = 20;
constexpr size_t kEntryNoteOffset = 8;  // the order and the digest of an entry
// The serial number's part of the file name.
constexpr size_t kSerialLength = 32;

void Put32(std::string &out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

uint32_t Get32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

bool KnownSet(uint8_t set) { return set == 1 || set == 2; }

constexpr uint32_t kPrimaryStatus = 0x95;
constexpr uint32_t kSecondaryStatus = 0x96;
constexpr uint8_t kStatusUnknown = 2;
constexpr uint32_t kResetDisabled = 0x20000100u;

// The records of the updates under way in this process.
std::mutex gOursMutex;
std::set<std::string> gOurs;

bool Ours(const std::string &path) {
  std::lock_guard<std::mutex> guard(gOursMutex);
  return gOurs.count(path) != 0;
}

bool LayoutSize(const std::vector<RegionEntry> &layout, uint32_t code, uint32_t *size) {
  for (const RegionEntry &e : layout)
    if (e.code == code) {
      *size = e.size;
      return true;
    }
  return false;
}

// The set the adapter starts from by a fresh read of both image status
// headers (an invalid header counts as unknown): the active flag, then the
// newer generation, the primary without a valid secondary; 0 when one
// cannot be read.
uint8_t StartingSet(SDMDevice *device, const std::vector<RegionEntry> &layout) {
  uint8_t mask[2] = {kStatusUnknown, kStatusUnknown};
  uint16_t gen[2] = {0, 0};
  const uint32_t codes[2] = {kPrimaryStatus, kSecondaryStatus};
  for (int i = 0; i < 2; ++i) {
    uint32_t size = 0;
    if (!LayoutSize(layout, codes[i], &size) || size < IMAGE_STATUS_HEADER_SIZE) continue;
    std::vector<uint8_t> region(size);
    if (getHBAOptionROMInfos(device, region.data(), size, codes[i]) != 0) return 0;
    auto *h = reinterpret_cast<ImageStatusHeader *>(region.data());
    if (!CoreIsImageStatusRegionValid(h, IMAGE_STATUS_SIGNATURE_VAREK)) continue;
    mask[i] = CoreGetImageStatusMask(h);
    gen[i] = CoreGetImageStatusGenerationNumber(h);
  }
  if (mask[1] == kStatusUnknown) return 1;
  const bool pm = mask[0] == 1, sm = mask[1] == 1;
  if (pm != sm) return sm ? 2 : 1;
  return gen[0] < gen[1] ? 2 : 1;
}

// The prefix of the named temporaries of the adapter's record.
std::string TemporaryPrefix(const std::string &path) {
  const size_t slash = path.rfind('/');
  const std::string name = path.substr(slash + 1);
  return "." + name.substr(0, name.size() - strlen(".pending")) + ".";
}

// Removes the named temporaries an earlier writer of this record left: the
// caller holds the adapter's change lock, under which alone they are made,
// so their maker is gone.
void RemoveLeftTemporaries(const std::string &path) {
  const std::string prefix = TemporaryPrefix(path);
  DIR *dir = opendir(FolderOf(path).c_str());
  if (!dir) return;
  while (const struct dirent *e = readdir(dir)) {
    if (strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    struct stat st;
    if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != geteuid() ||
        S_ISDIR(st.st_mode))
      continue;
    if (unlinkat(dirfd(dir), e->d_name, 0) == 0)
      PADMLogMessage(CORE_MSG_DEBUG, "PendingUpdate: a temporary %s left by an ended writer removed", e->d_name);
  }
  closedir(dir);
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

// Renames the file at the record's name aside (a link or a folder as it
// is, never followed) and says so once on standard error.
Settled SetAside(const SDMDevice *device, const std::string &path) {
  const std::string aside = AsideName(path);
  if (!aside.empty() && rename(path.c_str(), aside.c_str()) == 0) {
    SyncFolder(path);
    PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: %s is no usable record: kept as %s", path.c_str(), aside.c_str());
    fprintf(stderr,
            "The record of an interrupted flash update of HBA %u (%s) cannot be used; it is kept as %s. Run the "
            "update again to complete the adapter's image.\n",
            device->Instance, path.c_str(), aside.c_str());
    return Settled::kSetAside;
  }
  const int err = aside.empty() ? EEXIST : errno;
  PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: %s is no usable record and cannot be set aside (%s)", path.c_str(),
                 strerror(err));
  fprintf(stderr,
          "The record of an interrupted flash update of HBA %u (%s) cannot be used and cannot be set aside (%s); no "
          "update of the adapter runs until it is removed.\n",
          device->Instance, path.c_str(), strerror(err));
  return Settled::kNotAside;
}

// What a region holds against the record. The region written last (the
// write under way at a cut) may hold part of each: torn.
enum class Holds { kOld, kNew, kBoth, kTorn, kNeither };

Holds Compare(const PendingRegion &r, const std::vector<uint8_t> &now, uint32_t lastOrder) {
  const bool old = now == r.before;
  const bool fresh = r.order != 0 && PendingDigest(now.data(), now.size()) == r.digest;
  if (old && fresh) return Holds::kBoth;
  if (old || fresh) return old ? Holds::kOld : Holds::kNew;
  return r.order != 0 && r.order == lastOrder ? Holds::kTorn : Holds::kNeither;
}

}  // namespace

uint32_t PendingDigest(const uint8_t *bytes, size_t length) {
  return GetCRC32Sum(bytes, static_cast<uint32_t>(length));
}

std::string EncodePendingUpdate(const PendingUpdate &record) {
  std::string out(reinterpret_cast<const char *>(kSignature), sizeof kSignature);
  Put32(out, kVersion);
  out.push_back(static_cast<char>(record.runningSet));
  out.push_back(static_cast<char>(record.writtenSet));
  out.push_back(0);
  out.push_back(0);
  Put32(out, static_cast<uint32_t>(record.regions.size()));
  Put32(out, record.memoCode);
  Put32(out, static_cast<uint32_t>(record.memo.size()));
  for (const PendingRegion &r : record.regions) {
    Put32(out, r.code);
    Put32(out, static_cast<uint32_t>(r.before.size()));
    Put32(out, r.order);
    Put32(out, r.digest);
    Put32(out, r.plainWrite ? 1 : 0);
  }
  for (const PendingRegion &r : record.regions)
    out.append(reinterpret_cast<const char *>(r.before.data()), r.before.size());
  out.append(reinterpret_cast<const char *>(record.memo.data()), record.memo.size());
  return out;
}

bool DecodePendingUpdate(const uint8_t *bytes, size_t length, PendingUpdate *record) {
  if (!bytes || !record || length < kHeaderSize) return false;
  if (memcmp(bytes, kSignature, sizeof kSignature) != 0 || Get32(bytes + 4) != kVersion) return false;
  PendingUpdate r;
  r.runningSet = bytes[8];
  r.writtenSet = bytes[9];
  const bool noSwitch = r.runningSet == 0 && r.writtenSet == 0;
  if ((!noSwitch && (!KnownSet(r.runningSet) || !KnownSet(r.writtenSet))) || bytes[10] != 0 || bytes[11] != 0)
    return false;
  const uint32_t count = Get32(bytes + 12);
  r.memoCode = Get32(bytes + 16);
  const uint32_t memoLength = Get32(bytes + 20);
  if ((r.memoCode == 0) != (memoLength == 0)) return false;
  if (count > (length - kHeaderSize) / kEntrySize) return false;
  size_t at = kHeaderSize + static_cast<size_t>(count) * kEntrySize;
  std::set<uint32_t> codes, orders;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t *e = bytes + kHeaderSize + static_cast<size_t>(i) * kEntrySize;
    PendingRegion region;
    region.code = Get32(e);
    const uint32_t size = Get32(e + 4);
    region.order = Get32(e + 8);
    region.digest = Get32(e + 12);
    const uint32_t call = Get32(e + 16);
    if (call > 1) return false;
    region.plainWrite = call == 1;
    if (size == 0 || length - at < size || !codes.insert(region.code).second) return false;
    if (region.order != 0 && !orders.insert(region.order).second) return false;
    region.before.assign(bytes + at, bytes + at + size);
    at += size;
    r.regions.push_back(std::move(region));
  }
  if (length - at != memoLength) return false;
  r.memo.assign(bytes + at, bytes + length);
  *record = std::move(r);
  return true;
}

std::string PendingUpdatePath(const SDMDevice *device) {
  std::string serial;
  const char *s = device ? sdm::SerialNumber(device) : "";
  for (size_t i = 0; i < kSerialLength && s[i]; ++i) {
    const char c = s[i];
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_';
    serial.push_back(plain ? c : '_');
  }
  const char *dir = PADMGetInstallationDir();
  const char *kind = device && CoreIsVarek(device) ? "dualbank-" : "inplace-";
  return std::string(dir ? dir : "") + "/tmp/" + kind + serial + ".pending";
}

bool SavePendingUpdate(const SDMDevice *device, const PendingUpdate &record) {
  const std::string path = PendingUpdatePath(device);
  const std::string bytes = EncodePendingUpdate(record);
  RemoveLeftTemporaries(path);
  // Unnamed until it is whole and synced, then linked at its name: a writer
  // killed on the way leaves nothing behind.
  int fd = open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  bool ok = false;
  if (fd >= 0) {
    ok = WriteWhole(fd, bytes.data(), bytes.size()) && fchmod(fd, 0600) == 0 && fsync(fd) == 0 &&
         LinkInPlace(fd, path);
    const int err = errno;
    close(fd);
    if (!ok)
      PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: %s could not be written (%s)", path.c_str(), strerror(err));
  } else {
    // A folder without unnamed files: a named temporary, which the next
    // writer of this record removes when its maker was killed before the
    // rename. A file at the name already is not replaced.
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
      PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: %s is there already", path.c_str());
      return false;
    }
    ReplaceStep step = ReplaceStep::None;
    ok = ReplaceFileWith(
             path.c_str(), FolderOf(path) + "/" + TemporaryPrefix(path) + "XXXXXX", 0600, true,
             [&bytes](int out) -> int32_t { return WriteWhole(out, bytes.data(), bytes.size()) ? 0 : 1; },
             &step) == 0;
    if (!ok)
      PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: %s could not be written (step %d)", path.c_str(),
                     static_cast<int>(step));
  }
  if (!ok) return false;
  SyncFolder(path);
  PADMLogMessage(CORE_MSG_DEBUG, "PendingUpdate: %s written (%zu regions)", path.c_str(), record.regions.size());
  return true;
}

bool NotePendingWrite(const SDMDevice *device, size_t index, uint32_t order, uint32_t digest) {
  const std::string path = PendingUpdatePath(device);
  const int fd = CoreOpenRegularFile(path.c_str(), O_WRONLY | O_NOFOLLOW, 0);
  if (fd < 0) {
    PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: %s cannot be opened to note a write", path.c_str());
    return false;
  }
  struct stat st;
  uint8_t note[8];
  for (int i = 0; i < 4; ++i) {
    note[i] = static_cast<uint8_t>(order >> (8 * i));
    note[4 + i] = static_cast<uint8_t>(digest >> (8 * i));
  }
  const off_t at = static_cast<off_t>(kHeaderSize + index * kEntrySize + kEntryNoteOffset);
  bool ok = fstat(fd, &st) == 0 && st.st_uid == geteuid() && st.st_nlink == 1 &&
            static_cast<uint64_t>(st.st_size) >= static_cast<uint64_t>(at) + sizeof note;
  ok = ok && pwrite(fd, note, sizeof note, at) == static_cast<ssize_t>(sizeof note) && fdatasync(fd) == 0;
  close(fd);
  if (!ok)
    PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: the write of region %zu not noted in %s", index, path.c_str());
  return ok;
}

PendingRead LoadPendingUpdate(const SDMDevice *device, uint64_t limit, PendingUpdate *record) {
  const std::string path = PendingUpdatePath(device);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return PendingRead::kNone;
  if (!S_ISREG(st.st_mode)) {
    PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: %s is not a regular file", path.c_str());
    return PendingRead::kUnusable;
  }
  const int fd = CoreOpenRegularFile(path.c_str(), O_RDONLY | O_NOFOLLOW, 0);
  if (fd < 0) return PendingRead::kUnusable;
  PendingRead result = PendingRead::kUnusable;
  // Only a record this user wrote, owner-only, under this one name.
  if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 07777) == 0600 && st.st_nlink == 1 &&
      static_cast<uint64_t>(st.st_size) <= limit) {
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    if (done == bytes.size() && DecodePendingUpdate(bytes.data(), bytes.size(), record)) result = PendingRead::kFound;
  }
  close(fd);
  if (result != PendingRead::kFound) PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: %s is no record", path.c_str());
  return result;
}

bool ClearPendingUpdate(const SDMDevice *device) {
  const std::string path = PendingUpdatePath(device);
  if (unlink(path.c_str()) != 0 && errno != ENOENT) {
    PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: %s could not be removed (%s)", path.c_str(), strerror(errno));
    return false;
  }
  SyncFolder(path);
  return true;
}

Settled SettlePendingUpdate(SDMDevice *device, const std::vector<RegionEntry> &layout) {
  const std::string path = PendingUpdatePath(device);
  PendingUpdate record;
  switch (LoadPendingUpdate(device, ImageFileLimit(layout, true), &record)) {
    case PendingRead::kNone: return Settled::kNone;
    case PendingRead::kUnusable: return SetAside(device, path);
    case PendingRead::kFound: break;
  }
  RemoveLeftTemporaries(path);
  // Only regions of the adapter's layout are ever written back, each at
  // most as large as the layout has it (a write covers the start of its
  // region).
  std::vector<uint32_t> codes;
  for (const PendingRegion &r : record.regions) codes.push_back(r.code);
  if (record.memoCode) codes.push_back(record.memoCode);
  for (size_t i = 0; i < codes.size(); ++i) {
    const size_t bytes = i < record.regions.size() ? record.regions[i].before.size() : record.memo.size();
    uint32_t size = 0;
    if (LayoutSize(layout, codes[i], &size) && bytes <= size) continue;
    PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: the record of an earlier update of HBA %u names region 0x%x "
                                   "of %zu bytes, which the layout does not hold", device->Instance, codes[i], bytes);
    return SetAside(device, path);
  }
  // What each region holds now.
  uint32_t last = 0;
  for (const PendingRegion &r : record.regions) last = std::max(last, r.order);
  std::vector<Holds> holds;
  for (const PendingRegion &r : record.regions) {
    std::vector<uint8_t> now(r.before.size());
    if (SDGetOptionRomEx(device->DeviceHandle, 0, now.data(), static_cast<uint32_t>(now.size()), r.code) != 0) {
      PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: region 0x%x of HBA %u cannot be read: the record of its "
                                     "interrupted update stays", r.code, device->Instance);
      return Settled::kUnreadable;
    }
    holds.push_back(Compare(r, now, last));
  }
  for (size_t i = 0; i < holds.size(); ++i) {
    if (holds[i] != Holds::kNeither) continue;
    // The adapter was changed since the record was made: what it holds is
    // not the record's to judge.
    PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: region 0x%x of HBA %u holds neither its contents before nor "
                                   "after the recorded update: the record is out of date and dropped, nothing "
                                   "written", record.regions[i].code, device->Instance);
    ClearPendingUpdate(device);
    return Settled::kStale;
  }
  const bool allNew =
      std::all_of(holds.begin(), holds.end(), [](Holds h) { return h == Holds::kNew || h == Holds::kBoth; });
  uint8_t now = 0;
  if (record.writtenSet != 0) {
    now = StartingSet(device, layout);
    if (now == 0) {
      PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: the image status of HBA %u cannot be read: the record of its "
                                     "interrupted update stays", device->Instance);
      return Settled::kUnreadable;
    }
    if (now == record.writtenSet && record.writtenSet != record.runningSet) {
      if (!allNew) {
        // The switch is written only after every shared region read back
        // as written: old contents under the written set are another
        // update's doing.
        PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: set %u of HBA %u is active without the recorded update's "
                                       "shared regions: the record is out of date and dropped, nothing written",
                       now, device->Instance);
        ClearPendingUpdate(device);
        return Settled::kStale;
      }
      // The switch was written: the shared regions hold the images of the
      // set now active, whose memo block names them.
      PADMLogMessage(CORE_MSG_DEBUG, "PendingUpdate: the interrupted update of HBA %u had made set %u active: done",
                     device->Instance, now);
      if (record.memoCode && !RewriteRegion(device, record.memoCode, record.memo,
                                            [device](uint32_t code, uint8_t *data, uint32_t size) {
                                              uint16_t reset = 1;
                                              return AppUpdateOptionRomEx3(device, data, code, size, &reset);
                                            }))
        PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: the flash memo block 0x%x of HBA %u could not be written: it "
                                       "still describes the images before the update", record.memoCode,
                       device->Instance);
      ClearPendingUpdate(device);
      return Settled::kDone;
    }
  } else if (allNew) {
    PADMLogMessage(CORE_MSG_DEBUG, "PendingUpdate: the interrupted update of HBA %u had written every region: done",
                   device->Instance);
    ClearPendingUpdate(device);
    return Settled::kDone;
  }
  // The image the adapter ran before the update: every region written
  // since gets its old contents back, the last written first.
  std::vector<size_t> back;
  for (size_t i = 0; i < holds.size(); ++i)
    if (holds[i] == Holds::kNew || holds[i] == Holds::kTorn) back.push_back(i);
  std::sort(back.begin(), back.end(),
            [&record](size_t a, size_t b) { return record.regions[a].order > record.regions[b].order; });
  uint16_t reset = 1;
  for (size_t i : back) {
    const PendingRegion &r = record.regions[i];
    // Noted as the write under way first: a cut in the middle of the
    // put-back leaves the region torn for the next settling to put back.
    if (!NotePendingWrite(device, i, ++last, r.digest)) return Settled::kNotUndone;
    // Written back as the update wrote it.
    const RegionJournal::Write write = [device, &reset, &r](uint32_t code, uint8_t *data, uint32_t size) {
      return r.plainWrite ? AppUpdateOptionRomEx(device, data, code, size, 0)
                          : AppUpdateOptionRomEx3(device, data, code, size, &reset);
    };
    if (!RewriteRegion(device, r.code, r.before, write)) {
      PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: region 0x%x of the interrupted update of HBA %u could not be "
                                     "put back: the record stays", r.code, device->Instance);
      return Settled::kNotUndone;
    }
    PADMLogMessage(CORE_MSG_DEBUG, "PendingUpdate: region 0x%x of the interrupted update of HBA %u put back", r.code,
                   device->Instance);
  }
  if (record.writtenSet != 0)
    PADMLogMessage(CORE_MSG_DEBUG, "PendingUpdate: the interrupted update of HBA %u undone: set %u runs as it was",
                   device->Instance, now);
  else
    PADMLogMessage(CORE_MSG_DEBUG, "PendingUpdate: the interrupted update of HBA %u undone: its regions hold what "
                                   "they held before", device->Instance);
  ClearPendingUpdate(device);
  return Settled::kUndone;
}

void SettlePendingUpdateAtStart(SDMDevice *device) {
  if (!device) return;
  const std::string path = PendingUpdatePath(device);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (Ours(path)) return;
  // Not a moment's wait: a holder is a change of the adapter running now,
  // an update among them, whose record this may be; the record is then
  // left to it (or to the next command). A lock not had here is no refusal
  // of the command's own change.
  const bool refused = AdapterChangeLock::Refused();
  AdapterChangeLock lock(device, 0);
  if (!lock.held()) {
    PADMLogMessage(CORE_MSG_DEBUG, "PendingUpdate: HBA %u: %s; its record %s is left alone", device->Instance,
                   AdapterChangeLock::RefusalText(), path.c_str());
    if (!refused) AdapterChangeLock::ForgetRefusals();
    return;
  }
  std::vector<RegionEntry> layout;
  if (ReadRegionLayout(device, layout) != LayoutRead::kOk || layout.empty()) {
    PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: the flash layout of HBA %u cannot be read: its record %s stays",
                   device->Instance, path.c_str());
    return;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "PendingUpdate: settling %s (HBA %u)", path.c_str(), device->Instance);
  SettlePendingUpdate(device, layout);
}

void MarkPendingUpdateOurs(const SDMDevice *device, bool ours) {
  const std::string path = PendingUpdatePath(device);
  std::lock_guard<std::mutex> guard(gOursMutex);
  if (ours)
    gOurs.insert(path);
  else
    gOurs.erase(path);
}

}  // namespace hbacore

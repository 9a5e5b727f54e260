#include "flash/PendingUpdate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

namespace hbacore {

namespace {

// "ZDBP", then the version of the layout below.
constexpr uint8_t kSignature[4] = {'Z', 'D', 'B', 'P'};
constexpr uint32_t kVersion = 1;
// Signature, version, the two sets and two bytes kept zero, the count.
constexpr size_t kHeaderSize = 4 + 4 + 4 + 4;
// Each region: its code and its length, then its bytes.
constexpr size_t kRegionHeaderSize = 8;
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

// Makes the rename of a file of the folder survive a power loss.
void SyncFolder(const std::string &path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

std::string EncodePendingUpdate(const PendingUpdate &record) {
  std::string out(reinterpret_cast<const char *>(kSignature), sizeof kSignature);
  Put32(out, kVersion);
  out.push_back(static_cast<char>(record.runningSet));
  out.push_back(static_cast<char>(record.writtenSet));
  out.push_back(0);
  out.push_back(0);
  Put32(out, static_cast<uint32_t>(record.regions.size()));
  for (const PendingRegion &r : record.regions) {
    Put32(out, r.code);
    Put32(out, static_cast<uint32_t>(r.before.size()));
    out.append(reinterpret_cast<const char *>(r.before.data()), r.before.size());
  }
  return out;
}

bool DecodePendingUpdate(const uint8_t *bytes, size_t length, PendingUpdate *record) {
  if (!bytes || !record || length < kHeaderSize) return false;
  if (memcmp(bytes, kSignature, sizeof kSignature) != 0 || Get32(bytes + 4) != kVersion) return false;
  PendingUpdate r;
  r.runningSet = bytes[8];
  r.writtenSet = bytes[9];
  if (!KnownSet(r.runningSet) || !KnownSet(r.writtenSet) || bytes[10] != 0 || bytes[11] != 0) return false;
  const uint32_t count = Get32(bytes + 12);
  size_t at = kHeaderSize;
  for (uint32_t i = 0; i < count; ++i) {
    if (length - at < kRegionHeaderSize) return false;
    PendingRegion region;
    region.code = Get32(bytes + at);
    const uint32_t size = Get32(bytes + at + 4);
    at += kRegionHeaderSize;
    if (size == 0 || length - at < size) return false;
    region.before.assign(bytes + at, bytes + at + size);
    at += size;
    r.regions.push_back(std::move(region));
  }
  if (at != length) return false;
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
  return std::string(dir ? dir : "") + "/tmp/dualbank-" + serial + ".pending";
}

bool SavePendingUpdate(const SDMDevice *device, const PendingUpdate &record) {
  const std::string path = PendingUpdatePath(device);
  const std::string bytes = EncodePendingUpdate(record);
  const size_t slash = path.rfind('/');
  const std::string tmpl = path.substr(0, slash + 1) + ".pending.XXXXXX";
  ReplaceStep step = ReplaceStep::None;
  const int32_t st = ReplaceFileWith(
      path.c_str(), tmpl, 0600, true,
      [&bytes](int fd) -> int32_t {
        size_t done = 0;
        while (done < bytes.size()) {
          const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) return 1;
          done += static_cast<size_t>(n);
        }
        return 0;
      },
      &step);
  if (st != 0) {
    PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: %s could not be written (step %d)", path.c_str(),
                   static_cast<int>(step));
    return false;
  }
  SyncFolder(path);
  PADMLogMessage(CORE_MSG_DEBUG, "PendingUpdate: %s written (%zu regions)", path.c_str(), record.regions.size());
  return true;
}

PendingRead LoadPendingUpdate(const SDMDevice *device, uint64_t limit, PendingUpdate *record) {
  const std::string path = PendingUpdatePath(device);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return PendingRead::kNone;
  const int fd = CoreOpenRegularFile(path.c_str(), O_RDONLY | O_NOFOLLOW, 0);
  if (fd < 0) return PendingRead::kUnusable;
  PendingRead result = PendingRead::kUnusable;
  if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && static_cast<uint64_t>(st.st_size) <= limit) {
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
  PendingUpdate record;
  switch (LoadPendingUpdate(device, ImageFileLimit(layout, true), &record)) {
    case PendingRead::kNone: return Settled::kNone;
    case PendingRead::kUnusable:
      // Not a record this tool wrote whole: it cannot say what to put back.
      PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: the record of an earlier update of HBA %u is unusable",
                     device->Instance);
      ClearPendingUpdate(device);
      return Settled::kDiscarded;
    case PendingRead::kFound: break;
  }
  // Only regions of the adapter's layout, each as large as the layout has
  // it, are ever written back.
  for (const PendingRegion &r : record.regions) {
    uint32_t size = 0;
    if (LayoutSize(layout, r.code, &size) && size == r.before.size()) continue;
    PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: the record of an earlier update of HBA %u names region 0x%x "
                                   "of %zu bytes, which the layout does not have", device->Instance, r.code,
                   r.before.size());
    ClearPendingUpdate(device);
    return Settled::kDiscarded;
  }
  const uint8_t now = StartingSet(device, layout);
  if (now == 0) {
    PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: the image status of HBA %u cannot be read: the record of its "
                                   "interrupted update stays", device->Instance);
    return Settled::kUnreadable;
  }
  if (now == record.writtenSet && record.writtenSet != record.runningSet) {
    // The switch was written, so every region before it had read back as
    // written: the shared regions hold the images of the set now active.
    PADMLogMessage(CORE_MSG_DEBUG, "PendingUpdate: the interrupted update of HBA %u had made set %u active: done",
                   device->Instance, now);
    ClearPendingUpdate(device);
    return Settled::kDone;
  }
  // The set that ran before the cut runs: the regions it shares get its
  // images back.
  uint16_t reset = 1;
  for (const PendingRegion &r : record.regions) {
    const uint32_t size = static_cast<uint32_t>(r.before.size());
    std::vector<uint8_t> old(r.before);
    if (CoreCheckOptionRomData(device, r.code, size, old.data(), size) == 0) continue;
    const uint32_t st = AppUpdateOptionRomEx3(device, old.data(), r.code, size, &reset);
    if ((st != 0 && st != kResetDisabled) || CoreCheckOptionRomData(device, r.code, size, old.data(), size) != 0) {
      PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: region 0x%x of the interrupted update of HBA %u could not be "
                                     "put back: the record stays", r.code, device->Instance);
      return Settled::kNotUndone;
    }
    PADMLogMessage(CORE_MSG_DEBUG, "PendingUpdate: region 0x%x of the interrupted update of HBA %u put back", r.code,
                   device->Instance);
  }
  PADMLogMessage(CORE_MSG_DEBUG, "PendingUpdate: the interrupted update of HBA %u undone: set %u runs as it was",
                 device->Instance, now);
  ClearPendingUpdate(device);
  return Settled::kUndone;
}

void SettlePendingUpdateAtStart(SDMDevice *device) {
  if (!device || !CoreIsVarek(device)) return;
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

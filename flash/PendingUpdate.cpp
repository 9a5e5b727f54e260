#include "flash/PendingUpdate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/AtomicFile.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/PadmPreference.h"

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

}  // namespace hbacore

// The surveys of FC board configuration templates: kept in this process and
// as records in the installation's tmp and data folders.
#include "flashcfg/BoardConfigSurvey.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "core/AtomicFile.h"
#include "core/ByteOrder.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "flashcfg/FwAreaSupport.h"

namespace fwarea {

namespace {

using hbacore::Le32;
using hbacore::Le64;
using hbacore::PutLe32;

// Record: "BCWS", version, the key (family, region size, template length
// and digest), the survey, and a digest of all the bytes before it.
const uint32_t kMagic = 0x53574342;  // "BCWS"
const uint32_t kVersion = 1;
const size_t kFixed = 4 * 4 + 2 * 8 + 5 * 4 + 4;  // up to the record's digest
const size_t kRecord = kFixed + 8;
const size_t kMaxKept = 8;

struct Kept {
  std::string path;
  BoardConfigSurveyKey key;
  struct stat st;
  BoardConfigSurvey survey;
  // Whether the file's status tells its bytes: its last change was well
  // before it was read, so a later change cannot share its times.
  bool settled;
};

// A file's times move at the kernel's clock tick: a change in the same tick
// as the one before keeps the times. One changed this long before it was
// read is known by its status alone.
const long kSettleSeconds = 2;

std::mutex gMutex;
std::vector<Kept> gKept;

bool SameFile(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

bool SameKey(const BoardConfigSurveyKey &a, const BoardConfigSurveyKey &b) {
  return a.length == b.length && a.digest == b.digest && a.vcxType == b.vcxType && a.regionSize == b.regionSize;
}

void PutLe64(uint8_t *p, uint64_t v) {
  PutLe32(p, static_cast<uint32_t>(v));
  PutLe32(p + 4, static_cast<uint32_t>(v >> 32));
}

}  // namespace

std::string EncodeBoardConfigSurvey(const BoardConfigSurveyKey &key, const BoardConfigSurvey &s) {
  std::string out(kRecord, '\0');
  uint8_t *p = reinterpret_cast<uint8_t *>(&out[0]);
  PutLe32(p, kMagic);
  PutLe32(p + 4, kVersion);
  PutLe32(p + 8, key.vcxType);
  PutLe32(p + 12, key.regionSize);
  PutLe64(p + 16, key.length);
  PutLe64(p + 24, key.digest);
  PutLe32(p + 32, s.boardChecksumAt);
  PutLe32(p + 36, s.serdesChecksumAt);
  PutLe32(p + 40, s.serdesStart);
  PutLe32(p + 44, s.endOffset);
  PutLe32(p + 48, s.templateVendorId);
  p[52] = s.fecPorts;
  p[53] = s.bbcrPorts;
  PutLe64(p + kFixed, Digest64(p, kFixed));
  return out;
}

bool DecodeBoardConfigSurvey(const std::string &bytes, const BoardConfigSurveyKey &key, BoardConfigSurvey *s) {
  const uint8_t *p = reinterpret_cast<const uint8_t *>(bytes.data());
  if (bytes.size() != kRecord || Le32(p) != kMagic || Le32(p + 4) != kVersion) return false;
  if (Le64(p + kFixed) != Digest64(p, kFixed)) return false;
  if (Le32(p + 8) != key.vcxType || Le32(p + 12) != key.regionSize || Le64(p + 16) != key.length ||
      Le64(p + 24) != key.digest || p[54] != 0 || p[55] != 0)
    return false;
  BoardConfigSurvey r;
  r.boardChecksumAt = Le32(p + 32);
  r.serdesChecksumAt = Le32(p + 36);
  r.serdesStart = Le32(p + 40);
  r.endOffset = Le32(p + 44);
  r.templateVendorId = Le32(p + 48);
  r.fecPorts = p[52];
  r.bbcrPorts = p[53];
  const uint32_t size = key.regionSize;
  if (r.boardChecksumAt > size || size - r.boardChecksumAt < 4 || r.serdesChecksumAt > size ||
      size - r.serdesChecksumAt < 4 || r.endOffset > size || r.serdesStart > r.endOffset || r.fecPorts > 0x0F ||
      r.bbcrPorts > 0x0F)
    return false;
  *s = r;
  return true;
}

namespace {

// A folder of the installation ("tmp", "data") when it is a folder of the
// program's own user that nobody else may write ("" otherwise).
std::string OwnFolder(const char *name) {
  const char *dir = InstallationDir();
  if (!*dir) return "";
  const std::string folder = std::string(dir) + "/" + name;
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
      (st.st_mode & (S_IWGRP | S_IWOTH)))
    return "";
  return folder;
}

// The survey of the key from the record in the folder, when there is a sound
// one the program's own user made and nobody else may change.
bool ReadRecord(const std::string &folder, const BoardConfigSurveyKey &key, BoardConfigSurvey *survey) {
  if (folder.empty()) return false;
  const std::string path = folder + "/" + BoardConfigSurveyName(key);
  const int fd = CoreOpenRegularFile(path.c_str(), O_RDONLY | O_NOFOLLOW, 0);
  if (fd < 0) return false;
  struct stat st;
  char bytes[kRecord + 1];
  ssize_t got = -1;
  if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && !(st.st_mode & (S_IWGRP | S_IWOTH)) &&
      st.st_size <= static_cast<off_t>(kRecord))
    got = read(fd, bytes, sizeof bytes);
  close(fd);
  const bool sound = got > 0 && DecodeBoardConfigSurvey(std::string(bytes, static_cast<size_t>(got)), key, survey);
  if (!sound) Debug("BoardConfigSurvey: %s does not hold this template's survey", path.c_str());
  return sound;
}

void WriteRecord(const BoardConfigSurveyKey &key, const BoardConfigSurvey &survey) {
  const std::string path = BoardConfigSurveyPath(key);
  if (path.empty()) return;
  const std::string bytes = EncodeBoardConfigSurvey(key, survey);
  const std::string temporary = path.substr(0, path.rfind('/') + 1) + ".walk-XXXXXX";
  hbacore::RemoveUnheldTemporaries(temporary);
  // A record appears whole or not at all; one lost is made again.
  const int32_t st = hbacore::ReplaceFileWith(path.c_str(), temporary, 0600, false, [&bytes](int fd) -> int32_t {
    return hbacore::WriteWhole(fd, bytes.data(), bytes.size()) ? 0 : 1;
  });
  if (st != 0) PADMLogMessage(CORE_MSG_WARNING, "BoardConfigSurvey: %s could not be written", path.c_str());
}

void Remember(const Kept &k) {
  std::lock_guard<std::mutex> guard(gMutex);
  for (Kept &old : gKept) {
    if (old.path == k.path && old.key.vcxType == k.key.vcxType && old.key.regionSize == k.key.regionSize) {
      old = k;
      return;
    }
  }
  if (gKept.size() >= kMaxKept) gKept.erase(gKept.begin());
  gKept.push_back(k);
}

}  // namespace

std::string BoardConfigSurveyName(const BoardConfigSurveyKey &key) {
  // The template's file name, in characters that are plain in any name.
  std::string name = key.name.substr(0, 64);
  for (char &c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '-';
    if (!plain) c = '_';
  }
  return name + ".walk-" + std::to_string(key.vcxType);
}

std::string BoardConfigSurveyPath(const BoardConfigSurveyKey &key) {
  const std::string folder = OwnFolder("tmp");
  return folder.empty() ? "" : folder + "/" + BoardConfigSurveyName(key);
}

bool FindSurveyOfFile(const std::string &path, const struct stat &st, uint32_t vcxType, uint32_t regionSize,
                      BoardConfigSurvey *survey) {
  std::lock_guard<std::mutex> guard(gMutex);
  for (const Kept &k : gKept) {
    if (k.settled && k.path == path && k.key.vcxType == vcxType && k.key.regionSize == regionSize &&
        SameFile(k.st, st)) {
      *survey = k.survey;
      return true;
    }
  }
  return false;
}

bool FindBoardConfigSurvey(const BoardConfigSurveyKey &key, BoardConfigSurvey *survey) {
  {
    std::lock_guard<std::mutex> guard(gMutex);
    for (const Kept &k : gKept) {
      if (SameKey(k.key, key)) {
        *survey = k.survey;
        return true;
      }
    }
  }
  // The installation's own templates have theirs in the data folder.
  return ReadRecord(OwnFolder("data"), key, survey) || ReadRecord(OwnFolder("tmp"), key, survey);
}

void KeepBoardConfigSurvey(const std::string &path, const BoardConfigSurveyKey &key, const struct stat &st,
                           const BoardConfigSurvey &survey, bool record) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const bool settled =
      st.st_ctim.tv_sec + kSettleSeconds < now.tv_sec && st.st_mtim.tv_sec + kSettleSeconds < now.tv_sec;
  Remember(Kept{path, key, st, survey, settled});
  if (record) WriteRecord(key, survey);
}

void ForgetBoardConfigSurveys() {
  std::lock_guard<std::mutex> guard(gMutex);
  gKept.clear();
}

}  // namespace fwarea

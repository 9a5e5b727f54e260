#include "targets/StoreFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "core/AtomicFile.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "targets/OptionStore.h"

namespace fo_files {

StoreLock::StoreLock(bool take) : lock_(hbacore::AdapterChangeLock::StoreName{take ? "driver-options" : nullptr}) {}

namespace {

std::string DirOf(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The rename that replaced a file reaches the disk.
void SyncDirOf(const std::string &path) {
  int dir = open(DirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

// What ReadFirst read of each file while a ReadMemo exists.
struct MemoEntry {
  std::string path;
  size_t limit;
  ReadResult result;  // Ok or Missing
  std::string text;
};
struct Memo {
  std::mutex lock;
  int depth = 0;
  std::vector<MemoEntry> entries;
};
Memo &TheMemo() {
  static Memo memo;
  return memo;
}

// One file's read, through the memo while one exists.
ReadResult ReadRemembered(const char *path, size_t limit, std::string &text) {
  Memo &m = TheMemo();
  std::lock_guard<std::mutex> g(m.lock);
  if (m.depth == 0) return ReadFile(path, limit, text);
  for (const MemoEntry &e : m.entries) {
    if (e.limit != limit || e.path != path) continue;
    if (e.result == ReadResult::Ok) text = e.text;
    return e.result;
  }
  ReadResult r = ReadFile(path, limit, text);
  if (r == ReadResult::Ok || r == ReadResult::Missing) m.entries.push_back({path, limit, r, r == ReadResult::Ok ? text : std::string()});
  return r;
}

// Drops what the memo read: a file was replaced.
void ForgetReads() {
  Memo &m = TheMemo();
  std::lock_guard<std::mutex> g(m.lock);
  m.entries.clear();
}

}  // namespace

ReadMemo::ReadMemo() {
  Memo &m = TheMemo();
  std::lock_guard<std::mutex> g(m.lock);
  m.depth++;
}

ReadMemo::~ReadMemo() {
  Memo &m = TheMemo();
  std::lock_guard<std::mutex> g(m.lock);
  if (--m.depth == 0) m.entries.clear();
}

ReadResult ReadFile(const std::string &path, size_t limit, std::string &out) {
  int fd = CoreOpenRegularFile(path.c_str(), O_RDONLY, 0);
  if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return ReadResult::Failed;
  }
  if (static_cast<uint64_t>(st.st_size) >= limit) {
    close(fd);
    return ReadResult::TooBig;
  }
  out.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return ReadResult::Failed;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() >= limit) {
      close(fd);
      return ReadResult::TooBig;
    }
  }
  close(fd);
  return ReadResult::Ok;
}

StagedFile::StagedFile(const std::string &path, const std::string &data, mode_t newMode) : path_(path) {
  mode_t mode = newMode;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return;  // never write through a link
    mode = st.st_mode & 07777;
  }
  std::string temp = path + ".XXXXXX";
  int fd = mkstemp(&temp[0]);
  if (fd < 0) return;
  bool ok = fchmod(fd, mode) == 0 && hbacore::WriteWhole(fd, data.data(), data.size()) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok) {
    unlink(temp.c_str());
    return;
  }
  temp_ = temp;
}

StagedFile::~StagedFile() {
  if (!temp_.empty()) unlink(temp_.c_str());
}

bool StagedFile::commit() {
  if (temp_.empty()) return false;
  bool renamed = rename(temp_.c_str(), path_.c_str()) == 0;
  ForgetReads();
  if (!renamed) return false;
  temp_.clear();
  SyncDirOf(path_);
  return true;
}

bool ReplaceFile(const std::string &path, const std::string &data, mode_t newMode) {
  mode_t mode = newMode;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return false;  // never write through a link
    mode = st.st_mode & 07777;
  }
  // Written unnamed and named only to be renamed over the file: a writer
  // killed on the way leaves nothing behind.
  const bool replaced = hbacore::ReplaceFileWith(path.c_str(), path + ".XXXXXX", mode, true, [&](int fd) -> int32_t {
                          return hbacore::WriteWhole(fd, data.data(), data.size()) ? 0 : 1;
                        }) == 0;
  ForgetReads();
  if (!replaced) return false;
  SyncDirOf(path);
  return true;
}

bool KeepCopy(const std::string &path, const std::string &copy) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISREG(st.st_mode)) return false;
  std::string data;
  if (ReadFile(path, SIZE_MAX, data) != ReadResult::Ok) return false;
  return ReplaceFile(copy, data, st.st_mode & 07777);
}

std::vector<std::string_view> Lines(const std::string &text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string::npos ? text.size() : nl + 1;
    lines.emplace_back(text.data() + start, end - start);
    start = end;
  }
  return lines;
}

bool IsComment(std::string_view line) {
  size_t p = line.find_first_not_of(" \t");
  return p != std::string_view::npos && line[p] == '#';
}

size_t OptionsMatch(std::string_view line, const char *driver) {
  if (IsComment(line)) return std::string_view::npos;
  std::string key = std::string("options ") + driver;
  for (size_t p = line.find(key); p != std::string_view::npos; p = line.find(key, p + 1)) {
    size_t end = p + key.size();
    if (end == line.size() || line[end] == ' ' || line[end] == '\t' || line[end] == '\n') return end;
  }
  return std::string_view::npos;
}

ReadResult ReadFirst(const std::vector<const char *> &paths, size_t limit, std::string &path, std::string &text) {
  ReadResult last = ReadResult::Missing;
  for (const char *p : paths) {
    last = ReadRemembered(p, limit, text);
    if (last == ReadResult::Missing) continue;
    path = p;
    return last;
  }
  return last;
}

void RunDepmod() {
  static const char *const kArgs[] = {"/sbin/depmod", "-a", nullptr};
  uint32_t rc = q_system(kArgs);
  if (rc != 0) PADMLogMessage(3, "depmod -a: %s (status %u)", rc == 0xFFFFFFFFu ? "not run" : "failed", rc);
}

}  // namespace fo_files

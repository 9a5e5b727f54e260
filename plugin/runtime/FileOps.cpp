// Key=value files and option lookup.
#include "plugin/runtime/FileOps.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "core/AdapterChangeLock.h"
#include "core/AtomicFile.h"
#include "core/CoreFile.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The temporaries of the file beside it: "<name>_tmp" and six letters, each
// holding its maker's lock while the maker lives (core/AtomicFile).
std::string TemporaryTemplate(const std::string &path) { return path + "_tmpXXXXXX"; }

// Writes the whole new content beside the file and moves it into place:
// the descriptor that holds the new file's lock (taken before the file has
// its name, so the edit keeps the file it wrote), or -1.
int ReplaceFile(const char *path, const std::string &content) {
  // The temporary file lies beside the file, so the rename stays on one
  // file system. Cache files are the program's own: owner-only, whatever
  // was there.
  hbacore::ReplaceStep failed = hbacore::ReplaceStep::None;
  int lockFd = -1;
  const int32_t status = hbacore::ReplaceFileWith(
      path, TemporaryTemplate(path), 0600, true,
      [&](int fd) -> int32_t {
        if (!hbacore::WriteWhole(fd, content.data(), content.size())) return 1;
        lockFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        return lockFd >= 0 && flock(lockFd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1;
      },
      &failed);
  if (status == 0) return lockFd;
  if (lockFd >= 0) close(lockFd);
  TraceLogLevel(TRACE_INFORMATION, failed == hbacore::ReplaceStep::Create ? "FileOps::UpdateKeyValueInFile: temp file open failed"
                                   : failed == hbacore::ReplaceStep::Rename ? "FileOps::UpdateKeyValueInFile: rename file failed"
                                   : "FileOps::UpdateKeyValueInFile: File open failed in write mode");
  return -1;
}

// Opens an existing file for reading only when it is a regular file of ours
// and not a link (never waiting on a FIFO or a device in its place): the
// descriptor, or -1 (errno ENOENT when it is missing).
int OpenOwnRegular(const char *path, struct stat &st) {
  int fd = CoreOpenRegularFile(path, O_RDONLY | O_NOFOLLOW, 0);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || st.st_uid != geteuid()) {
    close(fd);
    errno = EPERM;
    return -1;
  }
  return fd;
}

// The key of a line as the reader takes it: leading blanks skipped, the text
// before the separator cut at its first blank; false for blank lines,
// comments and lines without the separator.
bool LineKey(const char *line, char separator, std::string &key) {
  const char *p = line;
  while (*p && IsBlank(*p)) ++p;
  if (*p == '\0' || *p == '#') return false;
  const char *sep = strchr(p, separator);
  if (!sep) return false;
  const char *end = p;
  while (end < sep && !IsBlank(*end)) ++end;
  key.assign(p, static_cast<size_t>(end - p));
  return true;
}

std::string DirectoryOf(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The whole file open at fd, read from its start: false on a read error.
bool ReadWhole(int fd, std::string &content) {
  content.clear();
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t n = pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      content.clear();
      return false;
    }
    if (n == 0) return true;
    content.append(buffer, static_cast<size_t>(n));
    at += n;
  }
}

// The whole file, read once: 1 read, 0 missing, -2 a link, a file of
// someone else, not a regular file or a read error.
int ReadOwnRegular(const char *path, std::string &content) {
  content.clear();
  struct stat st;
  const int fd = OpenOwnRegular(path, st);
  if (fd < 0) return errno == ENOENT ? 0 : -2;
  const bool read = ReadWhole(fd, content);
  close(fd);
  return read ? 1 : -2;
}

// The lock of the one file at path, and the file read whole under it: 1
// with the descriptor that holds the lock in lockFd, 0 when there is no
// file (nothing held), -2 for a link, a file of someone else, not a regular
// file or a read error, -3 when another edit of the file kept it past the
// bound. An edit that replaces the file puts a new one in its place
// (already locked) and one that removes it unlinks it: a lock taken on a
// file that is no longer at the path is given back and the file that is
// there now is taken instead.
int LockAndRead(const std::string &path, int &lockFd, std::string &content) {
  lockFd = -1;
  content.clear();
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(hbacore::AdapterChangeLock::WaitSeconds());
  for (;;) {
    struct stat st;
    const int fd = OpenOwnRegular(path.c_str(), st);
    if (fd < 0) return errno == ENOENT ? 0 : -2;
    for (;;) {
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) break;
      const int error = errno;
      if (error == EINTR) continue;
      if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
        close(fd);
        return error == EWOULDBLOCK ? -3 : -2;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    struct stat now;
    if (lstat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
      if (!ReadWhole(fd, content)) {
        close(fd);
        return -2;
      }
      lockFd = fd;
      return 1;
    }
    close(fd);
  }
}

// Creates the file at path holding content, locked before it gets its name,
// where no file is: the descriptor that holds its lock, or -1 (errno EEXIST
// when another edit created the file meanwhile).
int CreateLocked(const std::string &path, const std::string &content) {
  std::string temp;
  int fd = open(DirectoryOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    // No unnamed files on this file system: a named one, linked as well.
    fd = hbacore::MakeHeldTemporary(TemporaryTemplate(path), temp);
    if (fd < 0) return -1;
  }
  bool ok = hbacore::WriteWhole(fd, content.data(), content.size()) && fchmod(fd, 0600) == 0 && fsync(fd) == 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
  int error = ok ? 0 : errno;
  if (ok && temp.empty()) {
    // A link never replaces a file that is there.
    char self[40];
    snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    ok = linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
         (errno != EEXIST && linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0);
    error = ok ? 0 : errno;
  } else if (ok) {
    ok = link(temp.c_str(), path.c_str()) == 0;
    error = ok ? 0 : errno;
  }
  if (!temp.empty()) unlink(temp.c_str());
  if (!ok) {
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// Calls each(piece) for the pieces the reader takes, in order: a line with
// its line feed, at most 1022 bytes at a time (a longer line is examined as
// several); each returns false to stop.
template <typename Each>
void ForEachPiece(const std::string &content, Each each) {
  size_t at = 0;
  while (at < content.size()) {
    const size_t nl = content.find('\n', at);
    const size_t len = nl == std::string::npos ? content.size() - at : nl + 1 - at;
    const size_t take = len > 1022 ? 1022 : len;
    if (!each(content.substr(at, take))) return;
    at += take;
  }
}

// The reading rules over the text of a file.
int LookUp(const std::string &content, const char *key, char *value, size_t valueSize, char separator) {
  int found = 0;
  ForEachPiece(content, [&](const std::string &piece) {
    std::string lineKey;
    if (!LineKey(piece.c_str(), separator, lineKey) || strcasecmp(lineKey.c_str(), key) != 0) return true;
    const char *v = strchr(piece.c_str(), separator) + 1;
    while (*v && IsBlank(*v)) ++v;
    const char *vEnd = v;
    while (*vEnd && !IsBlank(*vEnd) && *vEnd != '#') ++vEnd;
    size_t n = static_cast<size_t>(vEnd - v);
    if (n > valueSize - 1) n = valueSize - 1;
    memcpy(value, v, n);
    value[n] = '\0';
    found = 1;
    return false;
  });
  return found;
}

// False when a key or value would make lines of its own.
bool PairsWritable(const std::vector<std::pair<std::string, std::string>> &pairs) {
  for (const auto &kv : pairs) {
    const char *key = kv.first.c_str(), *value = kv.second.c_str();
    // A line end inside the key or the value would write lines of its own.
    if (!key[0] || strpbrk(key, "\r\n") || strpbrk(value, "\r\n") || kv.first.size() != strlen(key) ||
        kv.second.size() != strlen(value))
      return false;
  }
  return true;
}

// The writing rules over the text of a file: false (nothing changed) for
// pairs that are not writable.
bool ApplyPairs(std::string &content, const std::vector<std::pair<std::string, std::string>> &pairs) {
  if (!PairsWritable(pairs)) return false;
  std::vector<std::string> newLines;
  newLines.reserve(pairs.size());
  for (const auto &kv : pairs) {
    const char *key = kv.first.c_str(), *value = kv.second.c_str();
    std::string newLine;
    FormatString(newLine, "%s=%s\n", key, value);
    TraceLogLevel(TRACE_INFORMATION, "FileOps::UpdateKeyValueInFile: NewValue=%s", newLine.c_str());
    newLines.push_back(newLine);
  }
  // Each pair in turn, as separate edits would: the key of each line as the
  // reader sees it decides whether it is replaced, else the line is added.
  for (size_t i = 0; i < pairs.size(); ++i) {
    std::string next;
    bool replaced = false;
    ForEachPiece(content, [&](const std::string &piece) {
      std::string lineKey;
      if (LineKey(piece.c_str(), '=', lineKey) && strcasecmp(lineKey.c_str(), pairs[i].first.c_str()) == 0) {
        next += newLines[i];
        replaced = true;
      } else {
        next += piece;
      }
      return true;
    });
    if (!replaced) next += newLines[i];
    content.swap(next);
  }
  return true;
}

}  // namespace

KeyValueFile::KeyValueFile(const std::string &path) : path_(path) {
  if (path.empty()) return;
  // Every edit of the file first removes the temporaries a killed edit or
  // commit of it left.
  hbacore::RemoveUnheldTemporaries(TemporaryTemplate(path));
  state_ = LockAndRead(path, lockFd_, content_);
  // Only a file that is not there may be created; one that cannot be read,
  // a link or a file of someone else is left alone.
  if (state_ == 0)
    TraceLogLevel(TRACE_INFORMATION, "FileOps::UpdateKeyValueInFile: File open failed in read mode, creating it");
  else if (state_ == -3)
    TraceLogLevel(TRACE_INFORMATION, "FileOps::UpdateKeyValueInFile: %s kept by another edit", path.c_str());
  else if (state_ < 0)
    TraceLogLevel(TRACE_INFORMATION, "FileOps::UpdateKeyValueInFile: File open failed in read mode");
}

KeyValueFile::~KeyValueFile() {
  if (lockFd_ >= 0) close(lockFd_);
}

int KeyValueFile::Get(const char *key, char *value, size_t valueSize, char separator) const {
  if (!key || !value || valueSize == 0) return -1;
  // The copy, also when it is still to be saved (a file being created).
  if (!usable()) return -2;
  return LookUp(content_, key, value, valueSize, separator);
}

CmdStatus KeyValueFile::Set(const std::vector<std::pair<std::string, std::string>> &pairs) {
  if (!usable()) return CMD_FILE_NOT_FOUND;
  std::string next = content_;
  if (!ApplyPairs(next, pairs)) return CMD_FILE_NOT_FOUND;
  if (next != content_ || state_ == 0) changed_ = true;
  content_.swap(next);
  return CMD_SUCCESS;
}

CmdStatus KeyValueFile::Set(const std::map<std::string, std::string> &pairs) {
  return Set(std::vector<std::pair<std::string, std::string>>(pairs.begin(), pairs.end()));
}

CmdStatus KeyValueFile::Save() {
  if (!usable()) return CMD_FILE_NOT_FOUND;
  raced_ = false;
  int fd;
  if (state_ == 1) {
    fd = ReplaceFile(path_.c_str(), content_);
  } else {
    fd = CreateLocked(path_, content_);
    if (fd < 0) {
      raced_ = errno == EEXIST;
      TraceLogLevel(TRACE_INFORMATION, raced_ ? "FileOps::UpdateKeyValueInFile: %s made by another edit meanwhile"
                                              : "FileOps::UpdateKeyValueInFile: File open failed in write mode",
                    path_.c_str());
    }
  }
  if (fd < 0) return CMD_FILE_NOT_FOUND;
  // The lock of the file now at the path: the one given up was of the file
  // it replaced.
  if (lockFd_ >= 0) close(lockFd_);
  lockFd_ = fd;
  state_ = 1;
  changed_ = false;
  return CMD_SUCCESS;
}

bool KeyValueFile::DirectoryTakesChanges() const {
  std::string probe;
  const int fd = hbacore::MakeHeldTemporary(TemporaryTemplate(path_), probe);
  if (fd < 0) return false;
  const bool removed = unlink(probe.c_str()) == 0;
  close(fd);
  return removed;
}

CmdStatus KeyValueFile::Remove() {
  if (!usable()) return CMD_FILE_NOT_FOUND;
  // Removed with its lock held: an edit waiting for it then finds no file.
  const CmdStatus st = FileOps::RemoveFile(path_.c_str());
  if (st == CMD_SUCCESS) {
    state_ = 0;
    content_.clear();
  }
  return st;
}

CmdStatus FileOps::RemoveFile(const char *path) {
  if (!path || remove(path) != 0) {
    TraceLogLevel(TRACE_DEBUG, "FileOps::UpdateKeyValueInFile: remove file failed");
    return CMD_FILE_NOT_FOUND;
  }
  return CMD_SUCCESS;
}

CmdStatus FileOps::CheckInputFile(const char *path) {
  struct stat st;
  if (!path || !path[0] || lstat(path, &st) != 0) return CMD_FILE_NOT_FOUND;
  const int fd = CoreOpenRegularFile(path, O_RDONLY | O_NONBLOCK, 0);
  if (fd < 0) {
    TraceLogLevel(TRACE_INFORMATION, "FileOps::CheckInputFile: %s cannot be opened as a file (%s)", path,
                  strerror(errno));
    return CMD_FILE_OPEN_ERROR;
  }
  const bool empty = fstat(fd, &st) != 0 || st.st_size == 0;
  close(fd);
  if (empty) {
    TraceLogLevel(TRACE_INFORMATION, "FileOps::CheckInputFile: %s is empty", path);
    return CMD_INVALID_FILE_SIZE;
  }
  return CMD_SUCCESS;
}

int FileOps::IsFilePresent(const char *path) {
  TraceLogLevel(TRACE_INFORMATION, "FileOps::IsFilePresent: Entered for file=%s", path ? path : "");
  struct stat st;
  // A link in the file's place is not the file.
  if (!path || lstat(path, &st) != 0) {
    TraceLogLevel(TRACE_INFORMATION, "FileOps::IsFilePresent: File not present");
    return 0;
  }
  if (!S_ISREG(st.st_mode)) return 0;
  TraceLogLevel(TRACE_INFORMATION, "FileOps::IsFilePresent: %s file present", path);
  return 1;
}

int FileOps::GetKeyValueFromFile(const char *path, const char *key, char *value, size_t valueSize, char separator) {
  if (!path || !key || !value || valueSize == 0) return -1;
  std::string content;
  if (ReadOwnRegular(path, content) != 1) return -2;
  return LookUp(content, key, value, valueSize, separator);
}

CmdStatus FileOps::UpdateKeyValueInFile(const char *path, const char *key, const char *value) {
  if (!key || !value) return CMD_FILE_NOT_FOUND;
  return UpdateKeyValuesInFile(path, {{key, value}});
}

CmdStatus FileOps::UpdateKeyValuesInFile(const char *path,
                                         const std::vector<std::pair<std::string, std::string>> &pairs) {
  TraceLogLevel(TRACE_INFORMATION, "FileOps::UpdateKeyValueInFile: Entered");
  if (!path || !path[0]) return CMD_FILE_NOT_FOUND;
  // Refused pairs touch nothing, not even the lock.
  if (!PairsWritable(pairs)) return CMD_FILE_NOT_FOUND;
  if (pairs.empty()) return CMD_SUCCESS;
  // An edit that found no file and lost the making of it to another one
  // starts again from the file that one made.
  for (int attempt = 0;; ++attempt) {
    KeyValueFile file(path);
    CmdStatus st = file.Set(pairs);
    if (st == CMD_SUCCESS) st = file.Save();
    if (st == CMD_SUCCESS) break;
    if (!file.raced() || attempt >= 100) return st;
  }
  TraceLogLevel(TRACE_INFORMATION, "FileOps::UpdateKeyValueInFile: Exiting");
  return CMD_SUCCESS;
}

int CmdLineParser::GetOptionValue(std::vector<std::string> &words, const std::string &longName,
                                  const std::string &shortName, std::string &value) {
  for (size_t i = 0; i < words.size(); ++i) {
    bool match = (!longName.empty() && CompareNoCase(words[i].c_str(), longName.c_str()) == 0) ||
                 (!shortName.empty() && CompareNoCase(words[i].c_str(), shortName.c_str()) == 0);
    if (!match) continue;
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < words.size()) {
      value = words[i];
      return 1;
    }
    return 0;
  }
  return 0;
}

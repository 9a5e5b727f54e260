// Key=value files and option lookup.
#include "plugin/runtime/FileOps.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool WriteAll(int fd, const std::string &text) {
  const char *p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Writes the whole new content beside the file and moves it into place.
bool ReplaceFile(const char *path, const std::string &content, const struct stat *original) {
  // The temporary file lies beside the file, so the rename stays on one
  // file system.
  std::string tmpl = std::string(path) + "_tmpXXXXXX";
  int fd = mkstemp(&tmpl[0]);
  if (fd < 0) {
    TraceLogLevel(TRACE_INFORMATION, "FileOps::UpdateKeyValueInFile: temp file open failed");
    return false;
  }
  (void)original;
  bool ok = WriteAll(fd, content);
  // Cache files are the program's own: owner-only, whatever was there.
  if (ok) ok = fchmod(fd, 0600) == 0;
  if (ok) ok = fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  if (!ok) {
    TraceLogLevel(TRACE_INFORMATION, "FileOps::UpdateKeyValueInFile: File open failed in write mode");
    unlink(tmpl.c_str());
    return false;
  }
  if (rename(tmpl.c_str(), path) != 0) {
    TraceLogLevel(TRACE_INFORMATION, "FileOps::UpdateKeyValueInFile: rename file failed");
    unlink(tmpl.c_str());
    return false;
  }
  return true;
}

// Opens an existing file for reading only when it is a regular file of ours
// and not a link: the descriptor, or -1 (errno ENOENT when it is missing).
int OpenOwnRegular(const char *path, struct stat &st) {
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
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

// An exclusive lock of the directory that holds the file, for one edit:
// two processes editing cache files there take turns.
class DirectoryLock {
 public:
  explicit DirectoryLock(const char *path) {
    std::string dir(path);
    const size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    fd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0) {
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~DirectoryLock() {
    if (fd_ >= 0) close(fd_);
  }
  DirectoryLock(const DirectoryLock &) = delete;
  DirectoryLock &operator=(const DirectoryLock &) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace

CmdStatus FileOps::RemoveFile(const char *path) {
  if (!path || remove(path) != 0) {
    TraceLogLevel(TRACE_DEBUG, "FileOps::UpdateKeyValueInFile: remove file failed");
    return CMD_FILE_NOT_FOUND;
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
  struct stat st;
  const int fd = OpenOwnRegular(path, st);
  FILE *f = fd >= 0 ? fdopen(fd, "r") : nullptr;
  if (!f) {
    if (fd >= 0) close(fd);
    return -2;
  }
  char line[1023];
  while (fgets(line, sizeof line, f)) {
    std::string lineKey;
    if (!LineKey(line, separator, lineKey) || strcasecmp(lineKey.c_str(), key) != 0) continue;
    char *v = strchr(line, separator) + 1;
    while (*v && IsBlank(*v)) ++v;
    char *vEnd = v;
    while (*vEnd && !IsBlank(*vEnd) && *vEnd != '#') ++vEnd;
    size_t n = static_cast<size_t>(vEnd - v);
    if (n > valueSize - 1) n = valueSize - 1;
    memcpy(value, v, n);
    value[n] = '\0';
    fclose(f);
    return 1;
  }
  fclose(f);
  return 0;
}

CmdStatus FileOps::UpdateKeyValueInFile(const char *path, const char *key, const char *value) {
  if (!key || !value) return CMD_FILE_NOT_FOUND;
  return UpdateKeyValuesInFile(path, {{key, value}});
}

CmdStatus FileOps::UpdateKeyValuesInFile(const char *path,
                                         const std::vector<std::pair<std::string, std::string>> &pairs) {
  TraceLogLevel(TRACE_INFORMATION, "FileOps::UpdateKeyValueInFile: Entered");
  if (!path || !path[0]) return CMD_FILE_NOT_FOUND;
  std::vector<std::string> newLines;
  newLines.reserve(pairs.size());
  for (const auto &kv : pairs) {
    const char *key = kv.first.c_str(), *value = kv.second.c_str();
    // A line end inside the key or the value would write lines of its own.
    if (!key[0] || strpbrk(key, "\r\n") || strpbrk(value, "\r\n") || kv.first.size() != strlen(key) ||
        kv.second.size() != strlen(value))
      return CMD_FILE_NOT_FOUND;
    std::string newLine;
    FormatString(newLine, "%s=%s\n", key, value);
    TraceLogLevel(TRACE_INFORMATION, "FileOps::UpdateKeyValueInFile: NewValue=%s", newLine.c_str());
    newLines.push_back(newLine);
  }
  if (pairs.empty()) return CMD_SUCCESS;

  DirectoryLock lock(path);
  if (!lock.held()) {
    TraceLogLevel(TRACE_INFORMATION, "FileOps::UpdateKeyValueInFile: directory lock failed");
    return CMD_FILE_NOT_FOUND;
  }
  std::string content;
  struct stat st;
  const int fd = OpenOwnRegular(path, st);
  if (fd < 0) {
    // Only a file that is not there is created; one that cannot be read, a
    // link or a file of someone else is left alone.
    if (errno != ENOENT) {
      TraceLogLevel(TRACE_INFORMATION, "FileOps::UpdateKeyValueInFile: File open failed in write mode");
      return CMD_FILE_NOT_FOUND;
    }
    TraceLogLevel(TRACE_INFORMATION, "FileOps::UpdateKeyValueInFile: File open failed in read mode, creating it");
  } else {
    FILE *f = fdopen(fd, "r");
    if (!f) {
      close(fd);
      return CMD_FILE_NOT_FOUND;
    }
    // Whole lines (up to the reader's length).
    char piece[1023];
    while (fgets(piece, sizeof piece, f)) {
      TraceLogLevel(TRACE_INFORMATION, "FileOps::UpdateKeyValueInFile: FileValue=%s", piece);
      content += piece;
    }
    bool readError = ferror(f) != 0;
    fclose(f);
    if (readError) {
      TraceLogLevel(TRACE_INFORMATION, "FileOps::UpdateKeyValueInFile: File open failed in read mode");
      return CMD_FILE_NOT_FOUND;
    }
  }
  // Each pair in turn, as separate edits would: the key of each line as the
  // reader sees it decides whether it is replaced, else the line is added.
  for (size_t i = 0; i < pairs.size(); ++i) {
    std::string next;
    bool replaced = false;
    size_t at = 0;
    while (at < content.size()) {
      size_t nl = content.find('\n', at);
      const size_t len = nl == std::string::npos ? content.size() - at : nl + 1 - at;
      // The reader takes at most 1022 bytes of a line at a time.
      const size_t take = len > 1022 ? 1022 : len;
      const std::string piece = content.substr(at, take);
      std::string lineKey;
      if (LineKey(piece.c_str(), '=', lineKey) && strcasecmp(lineKey.c_str(), pairs[i].first.c_str()) == 0) {
        next += newLines[i];
        replaced = true;
      } else {
        next += piece;
      }
      at += take;
    }
    if (!replaced) next += newLines[i];
    content.swap(next);
  }
  if (!ReplaceFile(path, content, fd >= 0 ? &st : nullptr)) return CMD_FILE_NOT_FOUND;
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

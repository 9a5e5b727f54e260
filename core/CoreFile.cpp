// Core file, dump and support functions.
#include "core/CoreFile.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/AtomicFile.h"
#include "core/CoreLog.h"
#include "core/DumpFiles.h"
#include "core/ZdCalls.h"

// Opens, copies, reads and rewrites regular files, fetches firmware dumps through the adapter
// library, and writes a version record to the board's EEPROM. Streams are opened by
// CoreOpenRegularStream on top of CoreOpenRegularFile, so the type check and the delayed
// truncation sit in one place, while whole-file writes go to the hbacore replace helpers. The
// functions keep no state between calls. The EEPROM update is a fixed sequence of steps that stops
// at the first failure.
extern "C" char **environ;

namespace {

// This lies below INT32_MAX (2147483647), so a length that passes the limit fits the int32_t
// result of CoreReadFileToBuffer.
constexpr long kMaxFileLength = 409600000;

// Measures by seeking to the end, then rewinds so that the caller reads from the first byte. A
// failed fseek or ftell gives -1, which both callers test together with the upper limit.
long openLength(FILE *f) {
  if (fseek(f, 0, SEEK_END) != 0) return -1;
  long n = ftell(f);
  rewind(f);
  return n;
}

// Opens as CoreOpenRegularFile; a file this open creates is 0644 (others may
// read what the program saved for them), whatever the caller's umask. An
// existing file keeps its mode.
int OpenCreatingReadable(const char *path, int flags) {
  if (!(flags & O_CREAT)) return CoreOpenRegularFile(path, flags, 0);
  // The rounds bound a race with others creating and deleting the file. A dangling link also needs
  // the bound: the plain open gives ENOENT and the exclusive one EEXIST each time, so it ends as
  // -1 with EEXIST.
  for (int round = 0; round < 4; ++round) {
    // The plain open comes first so that an existing file is not mistaken for one made here. Only
    // ENOENT leads on to creation. With O_EXCL from the caller this step is skipped, since an
    // existing file must then fail.
    if (!(flags & O_EXCL)) {
      const int fd = CoreOpenRegularFile(path, flags & ~O_CREAT, 0);
      if (fd >= 0 || errno != ENOENT) return fd;
    }
    // O_EXCL proves the file is new, so the fchmod below changes no one else's file. It is needed
    // because open applies the umask: with 077 the requested 0644 would become 0600.
    const int fd = CoreOpenRegularFile(path, flags | O_EXCL, 0644);
    if (fd >= 0) {
      if (fchmod(fd, 0644) != 0) {
        const int error = errno;
        close(fd);
        unlink(path);
        errno = error;
        return -1;
      }
      return fd;
    }
    if (errno != EEXIST || (flags & O_EXCL)) return -1;
    // Made by someone else between the two opens: open what is there now.
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

extern "C" {

int CoreOpenRegularFile(const char *path, int flags, mode_t mode) {
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  const int fd = open(path, (flags & ~O_TRUNC) | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st;
  int error = 0;
  // The tests use the descriptor, not the path, so the file checked is the file returned even if
  // the path is replaced meanwhile. F_SETFL sets the changeable status flags as a whole, so
  // O_APPEND has to be passed again or append mode would end here.
  if (fstat(fd, &st) != 0)
    error = errno;
  else if (!S_ISREG(st.st_mode))
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  else if ((flags & O_TRUNC) && (flags & O_ACCMODE) != O_RDONLY && ftruncate(fd, 0) != 0)
    error = errno;
  else if (!(flags & O_NONBLOCK) && fcntl(fd, F_SETFL, flags & (O_APPEND | O_DIRECT | O_NOATIME)) != 0)
    error = errno;  // the status flags of the open, without O_NONBLOCK
  if (error != 0) {
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

FILE *CoreOpenRegularStream(const char *path, const char *mode, int extraFlags) {
  if (!path || !mode || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) {
    errno = EINVAL;
    return nullptr;
  }
  // A '+' decides before the letter: "rb+" gives O_RDWR without O_CREAT, while "a" gives O_WRONLY
  // with O_CREAT and O_APPEND. Truncation for "w" must come from the open, because fdopen does not
  // truncate.
  int flags = strchr(mode, '+') ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY;
  if (mode[0] == 'w') flags |= O_CREAT | O_TRUNC;
  if (mode[0] == 'a') flags |= O_CREAT | O_APPEND;
  if (mode[0] != 'r' && strchr(mode, 'x')) flags |= O_EXCL;
  const int fd = OpenCreatingReadable(path, flags | extraFlags);
  if (fd < 0) return nullptr;
  FILE *f = fdopen(fd, mode);
  if (!f) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return f;
}

int CoreCopyFile(const char *from, const char *to) {
  FILE *in = from ? CoreOpenRegularStream(from, "rb", 0) : nullptr;
  if (!in) {
    CoreLogMessage(CORE_MSG_ERROR, "CoreCopyFile: Could not open file %s  !", from ? from : "");
    return -1;
  }
  long size = openLength(in);
  if (size < 0 || size > kMaxFileLength) {
    CoreLogMessage(CORE_MSG_ERROR, "CoreCopyFile: read file %s length %d too long!", from, static_cast<int>(size));
    fclose(in);
    return -1;
  }
  long total = 0;
  bool opened = false;
  // The copy replaces the destination whole, never through a link.
  const int32_t status = hbacore::WriteFileReplacing(to, [&](FILE *out) -> int32_t {
    // Set as soon as the callback runs, which tells a destination that could not be opened from a
    // copy that failed later.
    opened = true;
    char block[1024];
    size_t n;
    while ((n = fread(block, 1, sizeof block, in)) > 0) {
      if (fwrite(block, 1, n, out) != n) return 1;
      total += static_cast<long>(n);
    }
    if (ferror(in)) {
      CoreLogMessage(CORE_MSG_ERROR, "CoreCopyFile: Failed to read the %s file!", from);
      return 1;
    }
    // A source that grew or shrank since it was measured counts as a failed copy, even though each
    // read and write succeeded.
    return total == size ? 0 : 1;
  });
  fclose(in);
  if (!opened) {
    CoreLogMessage(CORE_MSG_ERROR, "CoreCopyFile: Could not open file %s!", to ? to : "");
    return -1;
  }
  CoreLogMessage(CORE_MSG_DEBUG, "CoreCopyFile: totalBytes %d bytes", static_cast<int>(total));
  return status == 0 ? 0 : -1;
}

int CoreReadFileToBuffer(uint8_t **out, const char *path, int32_t *length) {
  if (!out || !path) return -1;
  FILE *f = CoreOpenRegularStream(path, "rb", 0);
  if (!f) {
    CoreLogMessage(CORE_MSG_ERROR, "CoreGetDumpFile: Could not open file %s!", path);
    return -1;
  }
  long size = openLength(f);
  if (size < 0 || size > kMaxFileLength) {
    CoreLogMessage(CORE_MSG_ERROR, "CoreReadFileToBuffer: Read file %s length %d too long!", path,
                   static_cast<int>(size));
    fclose(f);
    return -1;
  }
  // One byte more than the file, zeroed by calloc, so text ends in a NUL and an empty file still
  // gets a block.
  auto *buf = static_cast<uint8_t *>(calloc(1, static_cast<size_t>(size) + 1));
  if (!buf) {
    CoreLogMessage(CORE_MSG_ERROR, "CoreReadFileToBuffer: Out of Memory.");
    fclose(f);
    return -17;
  }
  size_t got = fread(buf, 1, static_cast<size_t>(size), f);
  bool err = ferror(f) != 0;
  fclose(f);
  if (err) {
    CoreLogMessage(CORE_MSG_ERROR, "Failed to read the %s file!", path);
    free(buf);
    return -1;
  }
  CoreLogMessage(CORE_MSG_DEBUG, "CoreReadFileToBuffer: totalBytes %d bytes", static_cast<int>(got));
  *out = buf;
  // Written only after a complete read. If the file shrank after it was measured, the result is
  // still 0 and *length keeps the caller's value.
  if (length && got == static_cast<size_t>(size) && size <= INT32_MAX) *length = static_cast<int32_t>(size);
  return 0;
}

// Writes the file, then reads it back into buf, so the caller's buffer is overwritten. On success
// it holds the bytes found in the file; a short read leaves zeros after them and gives -1. The
// read-back compares only the byte count with len.
int CoreSaveBufferToFile(void *buf, uint32_t len, const char *path) {
  if (!buf || !path) return -1;
  if (hbacore::WriteBytesReplacing(path, buf, len) != 0) return -1;
  FILE *f = CoreOpenRegularStream(path, "rb+", O_NOFOLLOW);
  if (!f) return -1;
  memset(buf, 0, len);
  size_t got = fread(buf, 1, len, f);
  fclose(f);
  return got == len ? 0 : -1;
}

// realpath only tests that the path exists and resolves. The result is the caller's own pointer,
// not the resolved text, so there is nothing to free.
const char *CoreGetFullPathName(const char *path) {
  if (!path) return nullptr;
  char *resolved = realpath(path, nullptr);
  if (!resolved) return nullptr;
  free(resolved);
  return path;
}

// Success is the mode itself, so compare the result with the mode asked for: mode 0 gives 0 for an
// existing file, mode 6 gives 6 when it can be both read and written. Modes such as 3 or 5 give -1
// even when the file exists.
int CoreGetFilePermission(const char *path, int mode) {
  CoreLogMessage(CORE_MSG_DEBUG, "CoreGetFilePermission: Enter...");
  CoreLogMessage(CORE_MSG_DEBUG, "CoreGetFilePermission: pFileName=%s", path ? path : "(null)");
  int rc;
  if (!path || access(path, F_OK) != 0) {
    CoreLogMessage(CORE_MSG_DEBUG, "CoreGetFilePermission: File %s not found!", path ? path : "(null)");
    rc = -1;
  } else {
    switch (mode) {
      case 0: rc = 0; break;
      case 1: rc = access(path, X_OK) == 0 ? 1 : -1; break;
      case 2: rc = access(path, W_OK) == 0 ? 2 : -1; break;
      case 4: rc = access(path, R_OK) == 0 ? 4 : -1; break;
      case 6: rc = access(path, R_OK | W_OK) == 0 ? 6 : -1; break;
      default:
        CoreLogMessage(CORE_MSG_DEBUG, "CoreGetFilePermission: Unknown access mode!");
        rc = -1;
        break;
    }
  }
  CoreLogMessage(CORE_MSG_DEBUG, "CoreGetFilePermission: return %d", rc);
  return rc;
}

int CoreRestartStrongSwanService(void) { return CoreRestartStrongSwanServiceWith("/usr/sbin/swanctl"); }

// Runs "<tool> --reload-settings" directly (no shell), its output discarded.
int CoreRestartStrongSwanServiceWith(const char *tool) {
  int rc = -1;
  if (tool && tool[0] == '/' && CoreGetFilePermission(tool, 1) == 1) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // These actions run in the order they were added: stdout goes to /dev/null first, so the dup2
    // then sends stderr there as well.
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, STDOUT_FILENO, STDERR_FILENO);
    std::string arg0(tool);
    char reload[] = "--reload-settings";
    char *argv[] = {&arg0[0], reload, nullptr};
    pid_t pid;
    if (posix_spawn(&pid, tool, &fa, nullptr, argv, environ) == 0) {
      int status = 0;
      // A signal can interrupt the wait, so it is repeated until the child is collected. A normal
      // exit returns the tool's exit code, a death by signal -1.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
  }
  CoreLogMessage(CORE_MSG_DEBUG, "CoreRestartStrongSwanService: return %d", rc);
  return rc;
}

int CoreGetDumpDataSize(SDMDevice *record, char *path, int32_t *size) {
  if (!record || !path || !size) return -1;
  const uint32_t room = *size > 0 ? static_cast<uint32_t>(*size) : 0;
  uint32_t n = room;
  const uint32_t status = ZdCall(SDGetFwDump, record->DeviceHandle, 0u, reinterpret_cast<uint8_t *>(path), &n);
  CoreLogMessage(CORE_MSG_DEBUG, "CoreGetDumpDataSize: BufferSize = %d, result = (0x%x) (%s)", static_cast<int>(n),
                 status, ZdErrorText(status));
  switch (status) {
    case SD_STATUS_OK:
    case SD_STATUS_BUFFER_TOO_SMALL:
      *size = static_cast<int32_t>(n);
      return static_cast<int>(status);
    case SD_STATUS_NO_FW_DUMP:
      *size = -1;
      return static_cast<int>(status);
    case SD_STATUS_FW_DUMP_IN_FILE:
      break;
    default:
      return -1;
  }
  // The driver's file: only a regular file of its dump directory is taken.
  const bool named = room > 0 && memchr(path, '\0', room) != nullptr;
  // The name must end within the caller's buffer before string functions may read it. With *size
  // zero or negative, room is 0 and no name is accepted.
  int fd = named ? hbacore::OpenDumpDirFile(path) : -1;
  if (fd < 0) {
    if (room) memset(path, 0, room);
    return -1;
  }
  close(fd);
  *size = static_cast<int32_t>(n);
  // The extension is sought after the last slash, so a dot in a directory name does not count:
  // "d.x/fw" gives "" and "d.x/fw.bin" gives "bin".
  const char *base = strrchr(path, '/') + 1;
  const char *dot = strrchr(base, '.');
  const char *extension = dot ? dot + 1 : "";
  CoreLogMessage(CORE_MSG_DEBUG, "CoreGetDumpDataSize: dump file name fileExt  (%s)", extension);
  char client[260];
  // The name is built in client and then copied back over path, so the limit is the smaller of the
  // two buffers. If the copy fails, path keeps the driver's own file name and the status is the
  // same.
  if (hbacore::CopyDumpDirFile(path, extension, client, room < sizeof client ? room : sizeof client) == 0) {
    CoreLogMessage(CORE_MSG_DEBUG, "CoreGetDumpDataSize: dump file name to send to client (%s)", client);
    memcpy(path, client, strlen(client) + 1);
  }
  return static_cast<int>(status);
}

uint32_t CoreGetFirmwareDumpData(SDMDevice *record, uint8_t *buf, uint32_t length, int kind) {
  CoreLogMessage(CORE_MSG_DEBUG, "GerFirmwareDumpData: Enter");
  if (!record) return SD_STATUS_NO_MORE_DEVICES;
  if (!buf) return SD_STATUS_INVALID_REQUEST;
  // Clearing comes before the kind is tested, so a refused kind also leaves zeros in the buffer.
  memset(buf, 0, length);
  if (kind == 3) return SD_STATUS_NOT_SUPPORTED;
  if (kind < 0 || kind > 3) return SD_STATUS_NO_MORE_DEVICES;
  uint32_t n = length;
  const uint32_t status = ZdCall(SDGetFwDump, record->DeviceHandle, 0u, buf, &n);
  CoreLogMessage(CORE_MSG_DEBUG, "GerFirmwareDumpData: SDGetFwDump() returns 0x%x (%s)", status, ZdErrorText(status));
  return status;
}

int CoreGetMpiFwDump(void) { return -1; }
uint32_t CoreGetMpiFwDumpSize(void) { return 0x20000066; }

// Prints a column header, then 16 bytes a row as hex and text, then the length. For 20 bytes the
// rows start at 00000000 and 00000010, the second padded with twelve blank cells to keep the text
// column aligned, and the last line is 000014. A null buf prints only the header and the length.
void CoreHexDump(const void *buf, uint32_t len) {
  const uint8_t *p = static_cast<const uint8_t *>(buf);
  for (int i = 0; i < 16; ++i) CorePrint(CORE_MSG_INFO, i == 0 ? "          %02x " : "%02x ", i);
  CorePrint(CORE_MSG_INFO, "\n");
  if (p) {
    for (uint32_t off = 0; off < len; off += 16) {
      // A full row takes 10 characters of offset, 48 of hex, 16 of text, a newline and a NUL: 76
      // of the 128.
      char line[128];
      int n = snprintf(line, sizeof line, "%08x  ", off);
      for (uint32_t i = 0; i < 16; ++i)
        n += off + i < len ? snprintf(line + n, sizeof line - static_cast<size_t>(n), "%02x ", p[off + i])
                           : snprintf(line + n, sizeof line - static_cast<size_t>(n), "   ");
      for (uint32_t i = 0; i < 16 && off + i < len; ++i) {
        uint8_t c = p[off + i];
        line[n++] = (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
      }
      line[n++] = '\n';
      line[n] = '\0';
      CorePrint(CORE_MSG_INFO, "%s", line);
    }
  }
  CorePrint(CORE_MSG_INFO, "%06X  \n", len);
}

int CoreReplaceString(const char *text, const char *pattern, const char *replacement, char *out) {
  if (!text || !pattern || !replacement || !out) return -1;
  CoreLogMessage(CORE_MSG_DEBUG, "ReplaceString: search for string to strWanted %s\n", pattern);
  CoreLogMessage(CORE_MSG_DEBUG, "ReplaceString: strWanted with string %s\n", replacement);
  // Text and result are each limited to 511 characters, so out needs room for 512 bytes. The
  // result is built apart and copied last, so a failure leaves out untouched.
  if (strlen(text) > 511) return -1;
  std::string result;
  size_t plen = strlen(pattern);
  // strstr finds an empty pattern at once without moving on, so the loop below would not end; the
  // text is copied unchanged instead.
  if (plen == 0) {
    result = text;
  } else {
    for (const char *p = text;;) {
      const char *hit = strstr(p, pattern);
      if (!hit) {
        result += p;
        break;
      }
      result.append(p, static_cast<size_t>(hit - p));
      result += replacement;
      // The search goes on after the match in the source text, so inserted text is not searched
      // again: replacing "X" by "XX" in "aXb" gives "aXXb".
      p = hit + plen;
    }
  }
  if (result.size() > 511) return -1;
  memcpy(out, result.c_str(), result.size() + 1);
  CoreLogMessage(CORE_MSG_DEBUG, "ReplaceString: newStr = %s\n", out);
  return 0;
}

void *CoreNeutralize(void *p) { return p; }

// Values above INT32_MAX are refused with -1 and *out stays as it was: 0x7FFFFFFF is stored,
// 0x80000000 is not.
int CoreUnIntPtrToLong(uint64_t value, int32_t *out) {
  if (!out || value > 0x7FFFFFFFull) return -1;
  *out = static_cast<int32_t>(value);
  return 0;
}

int CoreUnInt64PtrToULong(uint64_t value, uint32_t *out) {
  if (!out || value > 0xFFFFFFFFull) return -1;
  *out = static_cast<uint32_t>(value);
  return 0;
}

int CoreUnShortPtrToUnsignedChar(uint16_t value, uint8_t *out) {
  if (!out || (value & 0x8000)) return -1;
  *out = static_cast<uint8_t>(value);
  return 0;
}

// Keeps the low 16 bits without a range test, so 0x12345 is stored as 0x2345. The result is 0 even
// for a null out.
int CoreUnIntPtrToUnsignedShort(uint32_t value, uint16_t *out) {
  if (out) *out = static_cast<uint16_t>(value);
  return 0;
}

int CoreIntPtrToShort(int32_t value, int16_t *out) {
  if (out) *out = static_cast<int16_t>(value);
  return 0;
}

int CoreUnIntPtrToUnsignedChar(uint32_t value, uint8_t *out) {
  if (out) *out = static_cast<uint8_t>(value);
  return 0;
}

// Converts a block count to units of 1 MiB, rounding down. With 512-byte blocks there are 1048576
// / 512 = 2048 to a unit, so 5000 blocks give 2. A zero block length, or a size that does not fit
// in 32 bits, gives 0.
uint32_t CoreCalcLunSize(uint64_t blocks, uint32_t blockLength) {
  if (blockLength == 0) return 0;
  unsigned __int128 mb;
  if (blockLength > 0xFFFF)
    mb = static_cast<unsigned __int128>(blocks) * (blockLength >> 20);
  else
    mb = blocks / ((1u << 20) / blockLength);
  return mb > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(mb);
}

}  // extern "C"

// ---------------------------------------------------------------------------
// The multi-boot version record in the board's I2C EEPROM, and ELS echo.

#include "core/OsLayer.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

constexpr int32_t kVersionKindMultiBoot = 20;
constexpr uint32_t kVersionRecordSize = 36;
constexpr uint32_t kVersionRecordOffset = 0x406;
constexpr uint8_t kStatusCommitBit = 0x10;
constexpr uint32_t kStatusWriteOffset = 1;

}  // namespace

extern "C" {

int32_t CoreUpdateVersionInI2cVpdOverAll(uint32_t handle, uint32_t port, const char *version, const char *date,
                                         int32_t kind) {
  if (kind != kVersionKindMultiBoot || !version || !version[0]) return 0;
  // The record is 36 bytes; a text that does not fit is not cut short.
  char record[kVersionRecordSize + 1];
  // The zeros pad a short record, since all 36 bytes are written. The fixed text takes 13
  // characters, which leaves 23 for version and date: 10 of each make 33 and three zero bytes,
  // while 24 together make 37 and are refused.
  memset(record, 0, sizeof record);
  int n = snprintf(record, sizeof record, "V:%s,D:%s,A:Y,T:M", version, date ? date : "");
  if (n < 0 || static_cast<uint32_t>(n) > kVersionRecordSize) {
    CoreLogMessage(CORE_MSG_ERROR, "CoreUpdateVersionInI2cVpdOverAll: version record of %d bytes does not fit in %u",
                   n, kVersionRecordSize);
    return -1;
  }
  uint16_t reply = 0;
  uint32_t st = SDWriteSFPData(handle, port, SD_I2C_BOARD_EEPROM, reinterpret_cast<const uint8_t *>(record),
                               kVersionRecordSize, kVersionRecordOffset, SD_I2C_BOARD_OPTION, &reply);
  CoreLogMessage(CORE_MSG_DEBUG, "SDWriteSFPData: update i2c Over ALL flashVersion retStatus = %x\n", st);
  if (st != 0) return static_cast<int32_t>(st);

  // Bit 4 of the status register goes low and, a second later, high again.
  // Without the register's value nothing is written to it.
  uint8_t reg = 0;
  st = SDReadSFPData(handle, port, SD_I2C_EEPROM_STATUS, &reg, 1, 0, SD_I2C_EEPROM_STATUS_OPTION, &reply);
  CoreLogMessage(CORE_MSG_DEBUG, "SDReadSFPData: Read the status register:  0x%x retStatus = 0x%x\n", reg, st);
  if (st != 0) return static_cast<int32_t>(st);
  // Both writes start from the value read, so the other bits are kept: 0x13 is written as 0x03 and
  // then 0x13. A register read as 0x03 also ends as 0x13. If the first write fails, the second is
  // not tried.
  uint8_t low = static_cast<uint8_t>(reg & ~kStatusCommitBit);
  st = SDWriteSFPData(handle, port, SD_I2C_EEPROM_STATUS, &low, 1, kStatusWriteOffset, SD_I2C_EEPROM_STATUS_OPTION,
                      &reply);
  CoreLogMessage(CORE_MSG_DEBUG, "SDWriteSFPData: Write the status register 0x%x retStatus = 0x%x\n", low, st);
  if (st != 0) return static_cast<int32_t>(st);
  OSSSleep(1);
  uint8_t high = static_cast<uint8_t>(reg | kStatusCommitBit);
  st = SDWriteSFPData(handle, port, SD_I2C_EEPROM_STATUS, &high, 1, kStatusWriteOffset, SD_I2C_EEPROM_STATUS_OPTION,
                      &reply);
  CoreLogMessage(CORE_MSG_DEBUG, "SDWriteSFPData: Write the status register 0x%x Final retStatus = 0x%x\n", high, st);
  return static_cast<int32_t>(st);
}

int32_t CoreHandleVersionInI2cVpdOverAll(uint32_t handle, int32_t kind, const char *version, const char *date) {
  return CoreUpdateVersionInI2cVpdOverAll(handle, 0, version, date, kind);
}

uint32_t CoreGetElsEchoPath(uint32_t handle, uint32_t port, const SdElsAddress *destination, const uint8_t *request,
                            uint32_t requestSize, uint8_t *response, uint32_t *pRespDataSize) {
  uint32_t st = SDSendElsEcho(handle, port, destination, request, requestSize, response, pRespDataSize);
  if (st != 0)
    CoreLogMessage(CORE_MSG_DEBUG, "CoreGetElsEchoPath:  Error Status %08X\n", st);
  else
    CoreLogMessage(CORE_MSG_DEBUG, "CoreGetElsEchoPath:  (*pRespDataSize) %d\n",
                   pRespDataSize ? static_cast<int>(*pRespDataSize) : 0);
  return st;
}

}  // extern "C"

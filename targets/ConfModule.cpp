// Finding, reading and rewriting the option table of a configuration module.
#include "targets/ConfModule.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/AtomicFile.h"
#include "core/CoreFile.h"
#include "targets/FoRecords.h"
#include "targets/OptionText.h"
#include "targets/StoreFiles.h"

namespace {

const char kHeaderName[16] = "\a<CoNfIg\aNaMe>\a";
const char kHeaderValue[17] = "\a<cOnFiG\avAlUe>\a";
const char kIdName[] = "\a<cOnFiG\aiD>\a";
const char kEndName[] = "\a<EnD\acOnFiG>\a";
constexpr uint32_t kHeaderSize = 64;
// A header is recognised by its name, size and zero word: 24 bytes, which a
// window carries over into the next one.
constexpr uint64_t kCarry = kConfEntryHead;

int32_t EntrySize(const uint8_t *entry) {
  uint32_t v = static_cast<uint32_t>(entry[16]) | static_cast<uint32_t>(entry[17]) << 8 |
               static_cast<uint32_t>(entry[18]) << 16 | static_cast<uint32_t>(entry[19]) << 24;
  return static_cast<int32_t>(v);
}

bool NameIs(const uint8_t *entry, const char *name) {
  return strncmp(reinterpret_cast<const char *>(entry), name, 16) == 0;
}

ssize_t ReadAt(int fd, uint8_t *buf, size_t size, uint64_t offset) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = pread(fd, buf + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// Calls fn(entry, size) for each entry after the header up to the end entry
// (the walk readTable checked).
template <typename Fn>
void ForEachEntry(const Program *table, Fn fn) {
  uint64_t pos = static_cast<uint64_t>(EntrySize(table->data));
  while (pos + kConfEntryHead <= table->held) {
    const uint8_t *e = table->data + pos;
    int32_t size = EntrySize(e);
    if (size <= 0) return;
    if (!fn(e, static_cast<uint64_t>(size))) return;
    pos += static_cast<uint64_t>(size);
  }
}

// Bytes of an entry's value area that lie in the table.
uint64_t ValueRoom(const Program *table, const uint8_t *e, uint64_t size) {
  uint64_t at = static_cast<uint64_t>(e - table->data);
  uint64_t room = size > kConfEntryHead ? size - kConfEntryHead : 0;
  uint64_t left = table->held > at + kConfEntryHead ? table->held - at - kConfEntryHead : 0;
  return room < left ? room : left;
}

}  // namespace

namespace {

// Opens the driver's module for the running kernel: the first path that
// opens with its tables.
bool OpenModule(const char *driver, int write, int &fd, Program *&list, char (&path)[4096]) {
  struct utsname u;
  if (uname(&u) != 0) {
    fprintf(stderr, "***Unable to retrieve uname() system information...\n");
    return false;
  }
  for (int i = 0; i < 2; ++i) {
    if (!*ConfModulePath(u.release, driver, i, path)) continue;
    if (openProgram(path, write, &fd, &list) == 0) return true;
    closeProgram(fd, list);
    fd = -1;
    list = nullptr;
  }
  return false;
}

}  // namespace

const char *ConfModulePath(const char *release, const char *driver, int index, char (&out)[4096]) {
  out[0] = 0;
  if (strcmp(driver, "zda2xxx") == 0) {
    if (index == 0) snprintf(out, sizeof out, "/lib/modules/%s/kernel/drivers/scsi/zda2xxx/%s_conf.ko", release, driver);
  } else if (index == 0) {
    snprintf(out, sizeof out, "/lib/modules/%s/kernel/drivers/scsi/%s_conf.o", release, driver);
  } else if (index == 1) {
    snprintf(out, sizeof out, "/lib/modules/%s/kernel/drivers/addon/zda2200/%s_conf.o", release, driver);
  }
  return out;
}

extern "C" {

void fatalError(const char *context, const char *message) { fprintf(stderr, "%s: %s\n", context, message); }

void systemError(const char *context, const char *call) {
  int saved = errno;
  fprintf(stderr, "%s: ", context);
  errno = saved;
  perror(call);
}

int64_t search(const char *, const uint8_t *buffer, uint64_t length) {
  for (uint64_t p = 0; p + kConfEntryHead <= length; ++p) {
    if (buffer[p] != '\a' || buffer[p + 1] != '<') continue;
    if (memcmp(buffer + p, kHeaderName, 16) != 0) continue;
    if (EntrySize(buffer + p) != static_cast<int32_t>(kHeaderSize)) continue;
    static const uint8_t kZero[4] = {0, 0, 0, 0};
    if (memcmp(buffer + p + 20, kZero, 4) != 0) continue;
    return static_cast<int64_t>(p);
  }
  return -1;
}

uint32_t findTables(int fd, const char *path, Program **list) {
  uint8_t *window = static_cast<uint8_t *>(calloc(1, kConfWindow + kCarry));
  if (!window) {
    fatalError(path, "Memory allocation failed");
    return 1;
  }
  uint64_t consumed = 0;  // file bytes before the current window's new part
  uint64_t carried = 0;
  for (;;) {
    ssize_t n = ReadAt(fd, window + carried, kConfWindow, consumed);
    if (n < 0) {
      systemError(path, "read");
      free(window);
      return 1;
    }
    if (n == 0) break;
    uint64_t have = carried + static_cast<uint64_t>(n);
    int64_t at = search(path, window, have);
    if (at >= 0) {
      Program *t = static_cast<Program *>(calloc(1, sizeof(Program)));
      char *name = static_cast<char *>(calloc(1, 1));
      if (!t || !name) {
        free(t);
        free(name);
        fatalError(path, "Memory allocation failed");
        free(window);
        return 1;
      }
      t->name = name;
      t->offset = consumed + static_cast<uint64_t>(at) - carried;
      t->next = *list;
      *list = t;
      break;
    }
    uint64_t keep = have < kCarry - 1 ? have : kCarry - 1;
    memmove(window, window + have - keep, keep);
    carried = keep;
    consumed += static_cast<uint64_t>(n);
  }
  free(window);
  return 0;
}

uint32_t readTable(int fd, const char *path, Program *table) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    systemError(path, "lseek");
    return 1;
  }
  uint64_t fileSize = static_cast<uint64_t>(st.st_size);
  uint64_t avail = fileSize > table->offset ? fileSize - table->offset : 0;
  uint64_t size = kConfWindow;
  uint8_t *buf = static_cast<uint8_t *>(calloc(1, size));
  if (!buf) {
    fatalError(path, "Cannot allocate table");
    return 1;
  }
  ssize_t n = ReadAt(fd, buf, size, table->offset);
  if (n < 0) {
    systemError(path, "read");
    free(buf);
    return 1;
  }
  uint64_t held = static_cast<uint64_t>(n);
  auto fail = [&](const char *message) {
    fatalError(path, message);
    free(buf);
    return 1u;
  };
  if (held < 41 || memcmp(buf, kHeaderName, 16) != 0) return fail("Bad table magic name");
  if (memcmp(buf + 24, kHeaderValue, 17) != 0) return fail("Bad table magic value");
  if (EntrySize(buf) < 34) return fail("Bad next value or variable in table");
  // Makes the buffer hold the table's first `need` bytes; false when the
  // file ends before them.
  auto ensure = [&](uint64_t need) -> int {
    if (need > avail) return 0;
    if (need <= held) return 1;
    if (need > size) {
      uint64_t over = need - size;
      uint64_t grow = (over / kConfWindow + 1) * kConfWindow;
      uint8_t *bigger = static_cast<uint8_t *>(realloc(buf, size + grow));
      if (!bigger) return -1;
      memset(bigger + size, 0, grow);
      buf = bigger;
      size += grow;
    }
    ssize_t more = ReadAt(fd, buf + held, size - held, table->offset + held);
    if (more < 0) return -2;
    held += static_cast<uint64_t>(more);
    return need <= held ? 1 : 0;
  };
  uint64_t pos = 0, length = 0;
  for (;;) {
    int ok = ensure(pos + kConfEntryHead);
    if (ok == -1) return fail("Cannot reallocate table");
    if (ok == -2) {
      systemError(path, "read");
      free(buf);
      return 1;
    }
    if (ok == 0) return fail("Bad next value or variable in table");
    int32_t es = EntrySize(buf + pos);
    if (es <= 0) {
      if (ensure(pos + kConfEntryHead + 1) != 1 || !NameIs(buf + pos, kEndName) || buf[pos + kConfEntryHead] != 0) {
        return fail("Bad end of table");
      }
      break;
    }
    // An entry may not reach past the file.
    if (pos + static_cast<uint64_t>(es) > avail) return fail("Bad next value or variable in table");
    length += static_cast<uint64_t>(es);
    pos += static_cast<uint64_t>(es);
  }
  table->data = buf;
  table->length = length;
  table->held = held;
  uint64_t idAt = static_cast<uint64_t>(EntrySize(buf));
  const char *name = "unknown";
  std::string id;
  if (idAt + kConfEntryHead <= held && EntrySize(buf + idAt) > 0 && NameIs(buf + idAt, kIdName)) {
    uint64_t room = ValueRoom(table, buf + idAt, static_cast<uint64_t>(EntrySize(buf + idAt)));
    const char *v = reinterpret_cast<const char *>(buf + idAt + kConfEntryHead);
    id.assign(v, strnlen(v, room));
    name = id.c_str();
  }
  char *copy = strdup(name);
  if (!copy) return fail("Memory allocation failed");
  free(table->name);
  table->name = copy;
  return 0;
}

uint32_t openProgram(const char *path, int writeFlag, int *fd, Program **list) {
  *fd = CoreOpenRegularFile(path, writeFlag ? O_RDWR : O_RDONLY, 0);
  if (*fd < 0) return 1;
  uint32_t rc = findTables(*fd, path, list);
  if (rc != 0) return rc;
  for (Program *t = *list; t; t = t->next) {
    rc = readTable(*fd, path, t);
    if (rc != 0) return rc;
  }
  return 0;
}

void closeProgram(int fd, Program *list) {
  if (fd >= 0) close(fd);
  while (list) {
    Program *next = list->next;
    free(list->name);
    free(list->data);
    free(list);
    list = next;
  }
}

uint64_t zdapi_get_total_space(const Program *table) { return table ? table->length : 0; }

uint8_t *findEntry(const Program *table, const char *name) {
  if (!table || !table->data || !name) return nullptr;
  uint8_t *found = nullptr;
  ForEachEntry(table, [&](const uint8_t *e, uint64_t) {
    if (!NameIs(e, name)) return true;
    found = const_cast<uint8_t *>(e);
    return false;
  });
  return found;
}

uint32_t zdapi_get_opt_table_val(const Program *table, char *text) {
  if (!table || !table->data || !text) return 1;
  uint32_t rc = 1;
  bool first = true;
  ForEachEntry(table, [&](const uint8_t *e, uint64_t size) {
    if (first && NameIs(e, kIdName)) {
      first = false;
      return true;
    }
    first = false;
    if (!NameIs(e, "OPTIONS")) return true;
    uint64_t room = ValueRoom(table, e, size);
    if (room > kFoOptionTextSize - 1) room = kFoOptionTextSize - 1;
    const char *v = reinterpret_cast<const char *>(e + kConfEntryHead);
    size_t n = strnlen(v, room);
    memcpy(text, v, n);
    text[n] = 0;
    rc = 0;
    return false;
  });
  return rc;
}

Program *zdapi_get_table(const char *path, Program *list, const char *name) {
  for (Program *t = list; t; t = t->next) {
    if (t->name && strcmp(t->name, name) == 0) return t;
  }
  fprintf(stderr, "%s: Configuration table \"%s\" does not exist\n", path, name);
  return nullptr;
}

uint32_t zdapi_set_opt_table_vals(int fd, const char *path, Program *table, const char *textPath) {
  int tfd = CoreOpenRegularFile(textPath, O_RDONLY, 0);
  struct stat st;
  if (tfd < 0 || fstat(tfd, &st) != 0) {
    if (tfd >= 0) close(tfd);
    fprintf(stderr, "zda_opts: unable to load conf file (%s)!!!\n", textPath);
    return 1;
  }
  uint64_t total = zdapi_get_total_space(table);
  if (static_cast<uint64_t>(st.st_size) > total) {
    close(tfd);
    fprintf(stderr, "zda_opts: reduce conf file size --  (max=%d)!!!\n", static_cast<int>(total));
    return 1;
  }
  size_t fsize = static_cast<size_t>(st.st_size);
  char *text = static_cast<char *>(calloc(1, fsize + 1));
  if (!text) {
    close(tfd);
    return 1;
  }
  ssize_t got = ReadAt(tfd, reinterpret_cast<uint8_t *>(text), fsize, 0);
  close(tfd);
  if (got < 0 || static_cast<size_t>(got) != fsize) {
    free(text);
    fprintf(stderr, "zda_opts: unable to read conf data!!!\n");
    return 1;
  }
  uint8_t *entry = findEntry(table, "OPTIONS");
  if (!entry) {
    free(text);
    fprintf(stderr, "%s: configuration name \"%s\" undefined\n", path, "OPTIONS");
    return 1;
  }
  size_t len = strlen(text);
  uint64_t esize = static_cast<uint64_t>(EntrySize(entry));
  if (len + kConfEntryHead >= esize) {
    free(text);
    fatalError(path, "Insufficient room in table for specified config values");
    return 1;
  }
  // The module is rewritten as a whole new file renamed over it, so it is
  // never left half-written; the table's bytes change in the copy only.
  std::string image(table->length, '\0');
  memcpy(&image[0], table->data, table->length);
  memcpy(&image[static_cast<size_t>(entry - table->data) + kConfEntryHead], text, len + 1);
  free(text);

  struct stat mst;
  if (fstat(fd, &mst) != 0) {
    systemError(path, "lseek");
    return 1;
  }
  uint64_t fileSize = static_cast<uint64_t>(mst.st_size);
  uint64_t at = 0;
  std::vector<uint8_t> chunk(1 << 20);
  int out = -1;
  auto put = [&](const void *data, size_t n) {
    const char *p = static_cast<const char *>(data);
    while (n) {
      ssize_t w = write(out, p, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      p += w;
      n -= static_cast<size_t>(w);
    }
    return true;
  };
  auto copyTo = [&](uint64_t end) {
    while (at < end) {
      size_t n = static_cast<size_t>(end - at < chunk.size() ? end - at : chunk.size());
      ssize_t r = ReadAt(fd, chunk.data(), n, at);
      if (r != static_cast<ssize_t>(n)) {
        systemError(path, "read");
        return false;
      }
      if (!put(chunk.data(), n)) {
        systemError(path, "write");
        fatalError(path, "Short write");
        return false;
      }
      at += n;
    }
    return true;
  };
  // The new module has no name while it is written (a writer killed on the
  // way leaves nothing behind) and the mode of the one it replaces.
  bool filled = false;
  hbacore::ReplaceStep step = hbacore::ReplaceStep::None;
  const int32_t written = hbacore::ReplaceFileWith(
      path, std::string(path) + ".XXXXXX", mst.st_mode & 07777, true,
      [&](int file) -> int32_t {
        out = file;
        if (!copyTo(table->offset)) return 1;
        if (!put(image.data(), image.size())) {
          systemError(path, "write");
          fatalError(path, "Short write");
          return 1;
        }
        at += table->length;
        if (!copyTo(fileSize)) return 1;
        filled = true;
        return 0;
      },
      &step);
  if (written == 0) return 0;
  if (step == hbacore::ReplaceStep::Rename) {
    systemError(path, "write");
  } else if (step == hbacore::ReplaceStep::Create || filled) {
    systemError(path, "write");
    fatalError(path, "Short write");
  }
  return 1;
}

uint32_t zdapi_get_opt_vals(const char *driver, char *text) {
  if (!text || !FoDriverNameValid(driver)) return 1;
  int fd = -1;
  Program *list = nullptr;
  char path[4096];
  if (!OpenModule(driver, 0, fd, list, path)) return 1;
  uint32_t rc = 1;
  if (!list) printf("No configuration tables are present\n");
  for (Program *t = list; t; t = t->next) {
    rc = zdapi_get_opt_table_val(t, text);
    if (rc == 0) break;
  }
  closeProgram(fd, list);
  return rc;
}

uint32_t zdapi_set_opt_vals(const char *driver, const char *) {
  if (!FoDriverNameValid(driver)) return 1;
  // The module is rewritten from the store file as it is under the store's
  // lock.
  fo_files::StoreLock store;
  if (!store.held()) return 1;
  int fd = -1;
  Program *list = nullptr;
  char path[4096];
  if (!OpenModule(driver, 1, fd, list, path)) return 1;
  char textPath[64], tableName[40];
  snprintf(textPath, sizeof textPath, "/etc/%s.conf", driver);
  snprintf(tableName, sizeof tableName, "%s_conf", driver);
  uint32_t rc = 0;
  Program *t = zdapi_get_table(path, list, tableName);
  if (t) rc = zdapi_set_opt_table_vals(fd, path, t, textPath);
  closeProgram(fd, list);
  return rc;
}

}  // extern "C"

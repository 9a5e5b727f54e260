// Option tables inside a driver's configuration module: a chain of named
// text entries between a header and an end entry. The driver reads its
// option text from the table's "OPTIONS" entry.
#pragma once

#include <cstdint>

// Module files are searched and read in windows of this size.
constexpr uint64_t kConfWindow = 3002176;
constexpr uint32_t kConfEntryHead = 24;  // name (16), size (i32), 4 zero bytes

// One table found in a module file.
struct Program {
  char *name;        // the id entry's value, "unknown" without one
  uint64_t offset;   // file offset of the header entry
  uint64_t length;   // sizes from the header to the entry before the end entry
  uint8_t *data;     // the table read into memory, from the header entry
  Program *next;
  uint64_t held;     // bytes of data (file bytes from the header on)
};

extern "C" {
uint32_t zdapi_get_opt_vals(const char *driver, char *text);
uint32_t zdapi_set_opt_vals(const char *driver, const char *text);
uint32_t openProgram(const char *path, int writeFlag, int *fd, Program **list);
void closeProgram(int fd, Program *list);
uint32_t findTables(int fd, const char *path, Program **list);
int64_t search(const char *path, const uint8_t *buffer, uint64_t length);
uint32_t readTable(int fd, const char *path, Program *table);
uint32_t zdapi_get_opt_table_val(const Program *table, char *text);
uint8_t *findEntry(const Program *table, const char *name);
uint64_t zdapi_get_total_space(const Program *table);
Program *zdapi_get_table(const char *path, Program *list, const char *name);
uint32_t zdapi_set_opt_table_vals(int fd, const char *path, Program *table, const char *textPath);
void fatalError(const char *context, const char *message);
void systemError(const char *context, const char *call);
}

// The module path of a driver for a kernel release (index 0 or 1; empty
// when the driver has no such path).
const char *ConfModulePath(const char *release, const char *driver, int index, char (&out)[4096]);

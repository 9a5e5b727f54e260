// Fuzzes the API's key-value file reader: any file content, any key and
// separator; a value found always fits the caller's buffer.
//
// Input: one byte separator, one byte n, then n bytes of key (cut at a
// NUL), then the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_memfile.h"
#include "zduapi/src/zduapi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  const char separator = static_cast<char>(data[0]);
  size_t n = data[1] % 33;
  if (n > size - 2) n = size - 2;
  std::string key(reinterpret_cast<const char *>(data + 2), n);
  key = key.c_str();
  int fd = FuzzMemFile("read_key_value", data + 2 + n, size - 2 - n);
  if (fd < 0) return 0;
  char path[64];
  snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  for (uint32_t room : {1u, 4u, 300u}) {
    char value[300];
    memset(value, 0x55, sizeof value);
    const uint32_t r = ReadKeyValue(path, key.c_str(), value, room, separator);
    if (r != 0 && r != 1) abort();
    if (r == 1 && strnlen(value, room) >= room) abort();
    if (room < sizeof value && static_cast<uint8_t>(value[room]) != 0x55) abort();
  }
  close(fd);
  return 0;
}

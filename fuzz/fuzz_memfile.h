// An input of a fuzz target as an anonymous file, rewound (-1 on failure).
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

inline int FuzzMemFile(const char *name, const uint8_t *data, size_t size) {
  int fd = memfd_create(name, 0);
  if (fd < 0) return -1;
  if (size && write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return -1;
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// Files the driver names for firmware dumps: they are read, copied and
// removed only when they are regular files directly inside the driver's dump
// directory, opened without following links and removed through the very
// directory that was checked.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// The directory the driver writes its dump files into (absolute, at most 259
// characters); 0, or -1 with the setting unchanged.
int CoreSetFwDumpDirectory(const char *dir);
const char *CoreGetFwDumpDirectory(void);

}  // extern "C"

namespace hbacore {

// A read-only descriptor of the file when it is a regular file directly
// inside the dump directory (no link as its last component); -1 otherwise.
int OpenDumpDirFile(const char *path);
// The whole file into a new zero-filled block (release with free()): 0, -1
// (refused, unreadable or longer than the file limit of the core) or -17 (no
// memory).
int ReadDumpDirFile(const char *path, uint8_t **out, int32_t *length);
// Removes the file under the same checks; 0 or -1.
int RemoveDumpDirFile(const char *path);
// Copies the file to a new file of the dump directory (mode 0600) whose name
// ends in "." and the extension's letters, digits, '_' and '-' (at most 15 of
// them); its path goes to out (room bytes). 0, or -1 with nothing left
// behind.
int CopyDumpDirFile(const char *path, const char *extension, char *out, size_t room);

}  // namespace hbacore

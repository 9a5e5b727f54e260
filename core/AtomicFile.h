// Writing a file that a caller names: never through a symbolic link in the
// last component of the path. A whole file appears whole or not at all: the
// content goes to a temporary file beside the target, which is renamed over
// it only when the writer succeeded and every byte reached the file (a link
// at the path is replaced, its target left alone). A file that grows (a log)
// is opened without following a link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace hbacore {

// Calls write with the open temporary stream; its status 0 keeps the file.
// Returns write's non-zero status (the target untouched), 1 when the file
// cannot be created, written or renamed (also when the path names something
// other than a regular file or a link, a device for one), else 0. The kept
// file gets the permissions of a newly created file (0666 less the umask).
int32_t WriteFileReplacing(const char *path, const std::function<int32_t(FILE *)> &write);

// The whole file made of length bytes of data, as WriteFileReplacing: 0 or 1.
int32_t WriteBytesReplacing(const char *path, const void *data, size_t length);

// Opens path for writing with a stdio mode ("w", "w+", "a", "a+", with or
// without 'b'): a link in the last component is not followed and only a
// regular file (or a new one, 0666 less the umask) is opened; nullptr
// otherwise, with errno set.
FILE *OpenOutputNoFollow(const char *path, const char *mode);

}  // namespace hbacore

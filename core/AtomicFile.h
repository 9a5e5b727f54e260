// Writing a file so that it appears whole or not at all: the content goes to
// a temporary file beside the target, which is renamed over it only when the
// writer succeeded and every byte reached the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

namespace hbacore {

// Calls write with the open temporary stream; its status 0 keeps the file.
// Returns write's non-zero status (the target untouched), 1 when the file
// cannot be created, written or renamed, else 0. The kept file gets the
// permissions of a newly created file (0666 less the umask).
int32_t WriteFileReplacing(const char *path, const std::function<int32_t(FILE *)> &write);

}  // namespace hbacore

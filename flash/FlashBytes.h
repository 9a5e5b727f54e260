// The byte-order helpers of core/ByteOrder.h under the names the flash code
// uses, and the bounds check of a field inside an image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ByteOrder.h"

namespace flashbytes {

using hbacore::Be32;
using hbacore::Le16;
using hbacore::Le32;
using hbacore::PutLe16;
using hbacore::PutLe32;

// True when [offset, offset + length) lies inside a buffer of size bytes,
// without overflow for any operand.
inline bool InBounds(size_t size, uint64_t offset, uint64_t length) {
  return offset <= size && length <= size - offset;
}

}  // namespace flashbytes

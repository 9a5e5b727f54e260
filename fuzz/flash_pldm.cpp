// Image files that may begin with a firmware update package header.
#include <cstdint>
#include <vector>

#include "flash/ImageLayoutTable.h"
#include "flash/PldmHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  std::vector<uint8_t> buf(data, data + size);
  uint32_t offset = 0, length = 0;
  if (CoreLocatePLDMFlashImage(buf.data(), static_cast<uint32_t>(size), &offset, &length) != 0) return 0;
  // The sum is widened to 64 bits because in 32 bits it could wrap: offset 0xFFFFFFF0 plus length
  // 0x20 would give 0x10 and pass as inside the file.
  if (static_cast<uint64_t>(offset) + length > size) __builtin_trap();
  ILT_ValidateImageBounds(reinterpret_cast<const ILT_Header_t *>(buf.data() + offset), length);
  return 0;
}

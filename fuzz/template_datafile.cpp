// Fuzz target: data files of the flash configuration tables, through the
// generic compile loop, the keyword compilers and the data file validator.
// Byte 0 picks the road and the adapter, byte 1 the region size; the rest is
// the file. A refused file must leave the region exactly as it was.
#include "flashcfg/DataFileValidation.h"
#include "flashcfg/TemplateDataFile.h"

#include "fuzz/fuzz_memfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

const uint32_t kRegions[] = {0x13, 0x107, 0x2B, 0xBA, 0x10B, 0x55};
const uint32_t kVcx[] = {12, 15, 21, 24, 25, 27, 3};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  uint8_t road = data[0];
  uint32_t regionSize = 1 + data[1] * 16u;  // up to 4 KiB, odd sizes included
  data += 2;
  size -= 2;

  std::vector<uint8_t> region(regionSize);
  for (uint32_t i = 0; i < regionSize; ++i) region[i] = static_cast<uint8_t>(i * 7 + road);
  const std::vector<uint8_t> before = region;

  int fd = FuzzMemFile("datafile", data, size);
  if (fd < 0) return 0;
  char path[64];
  snprintf(path, sizeof path, "/proc/self/fd/%d", fd);

  uint32_t status;
  switch (road % 4) {
    case 0: {
      static const int adapter = 1;
      status = updateBufferFromHex32File(&adapter, path, region.data(), regionSize);
      break;
    }
    case 1:
    case 2:
      status = FwAreaCompileFile(path, road % 4 == 1 ? FWAREA_KEYWORDS_TABLE_A : FWAREA_KEYWORDS_TABLE_B,
                                 region.data(), regionSize, nullptr, nullptr, nullptr);
      break;
    default: {
      FwAreaAdapterInfo a{kVcx[(road >> 2) % 7], static_cast<uint16_t>((road >> 5) & 3), 0x0101, 0x1D7A, 0};
      uint32_t code = kRegions[(road >> 2) % 6];
      if (road & 0x80)
        status = ValidateFwAreaBufferForSaveToFileOperation(&a, path, region.data(), regionSize, code);
      else
        status = ValidateFirmwareDataFile(&a, code, path, region.data(), regionSize);
      break;
    }
  }
  close(fd);
  if (status != 0 && region != before) abort();  // a refused file changed the region
  return 0;
}

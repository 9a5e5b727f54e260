// Fuzz target: OEM NVRAM templates through the raw appliers of both
// generations. Byte 0 picks the applier, the image size and the flags; the
// rest is the template. The appliers write only inside the image.
#include "core/SdmDevice.h"
#include "nvram/RawNvramTemplate.h"

#include "fuzz/fuzz_memfile.h"

#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const uint8_t how = data[0];
  ++data;
  --size;
  static SDMDevice device;  // no open handle: the ids read as 0
  const int32_t imageSize = how & 0x10 ? 256 : 512;
  std::vector<uint8_t> image(static_cast<size_t>(imageSize), static_cast<uint8_t>(how));
  int fd = FuzzMemFile("rawtemplate", data, size);
  if (fd < 0) return 0;
  char path[64];
  snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  const int32_t force = (how >> 5) & 1, program = (how >> 6) & 1;
  if (how & 1)
    updateRawNvramTemplateBufferFor2GbHBA(&device, path, "a12345", image.data(), imageSize, program, force);
  else
    updateRawNvramTemplateBufferFor4GbHBA(&device, path, "a12345", image.data(), imageSize, program, force);
  close(fd);
  return 0;
}

// Fuzz target: NVRAM data files through the port, global and iSCSI
// compilers and the writer's template walk. Byte 0 picks the road, the
// image size and the flags; the rest is the file. A refused file must leave
// the image exactly as it was.
#include "core/SdmDevice.h"
#include "nvram/NvramDataFile.h"
#include "nvram/NvramDataWriter.h"

#include "fuzz/fuzz_memfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const uint8_t road = data[0];
  ++data;
  --size;
  static SDMDevice device;  // no open handle: the ids read as 0
  const uint32_t imageSize = road & 0x10 ? 256 : 512;
  std::vector<uint8_t> image(imageSize);
  for (uint32_t i = 0; i < imageSize; ++i) image[i] = static_cast<uint8_t>(i * 13 + road);
  const std::vector<uint8_t> before = image;

  int fd = FuzzMemFile("nvramfile", data, size);
  if (fd < 0) return 0;
  char path[64];
  snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  NOVRAMProgOptionTable[NOVRAM_OPT_MULTIPORT].value = road >> 7;
  const int32_t force = (road >> 5) & 1, program = (road >> 6) & 1;
  int32_t status = 0;
  switch (road % 4) {
    case 0: status = updateNvramBuffer(&device, path, "a12345", image.data(), imageSize, program, force); break;
    case 1: status = updateGlobalNvramBuffer(&device, path, "u97151", image.data(), imageSize, program, force); break;
    case 2: status = updateIscsiNvramBuffer(&device, path, image.data(), imageSize, 0); break;
    default: {
      // The walk alone: each field line in turn, without an output file.
      FILE *f = fdopen(dup(fd), "r");
      if (f && road & 0x80) {
        // The definition-file helpers over the same text.
        uint32_t mask = 0, value = 0;
        int lines = 0;
        while (BuildPreFixStringFromDefFile(f, nullptr, &mask) && BuildSuffixStringFromDefFile(f, &value) &&
               lines++ < 100000)
          if (strlen(currBuildStr) >= sizeof currBuildStr) abort();
      } else if (f) {
        int bytes = 0, bits = 0;
        int lines = 0;
        while (BuildPrefixStringFromFile(f, nullptr, &bytes, &bits, 0, 0, 0, force) && lines < 100000) {
          if (bytes < 0 || bits < 0 || bits > 7 || strlen(currBuildStr) >= sizeof currBuildStr) abort();
          ++lines;
        }
      }
      if (f) fclose(f);
      status = 1;
      break;
    }
  }
  close(fd);
  if (status != 0 && image != before) abort();  // a refused file changed the image
  return 0;
}

// The analysis of a multiboot image file against an adapter port. The first
// byte picks the adapter's family (Varek, Dovo or one without a header check
// of its own), the next six are its subsystem device id, subsystem vendor id
// and chip revision (little-endian u16 each); the rest is the file, plain or
// inside a firmware update package.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "core/SdmDevice.h"
#include "flash/FlashImageAnalysis.h"
#include "fuzz/fuzz_memfile.h"
#include "output/EngineServices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 7) return 0;
  static const uint16_t kDevices[] = {0x2261, 0x2281, 0x8041};
  static SDMDevice device;
  memset(&device, 0, sizeof device);
  sdm::Set16(device.DeviceChipProperty, 2, kDevices[data[0] % 3]);
  memcpy(device.DeviceChipProperty + 6, data + 1, 2);   // subsystem device id
  memcpy(device.DeviceChipProperty + 4, data + 3, 2);   // subsystem vendor id
  memcpy(device.DeviceChipProperty + 28, data + 5, 2);  // chip revision
  const int fd = FuzzMemFile("image", data + 7, size - 7);
  if (fd < 0) return 0;
  char path[64];
  snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  bXmlOutPut = data[0] & 4 ? 1 : 0;
  AnalyzeFlashImageFile(&device, path, data[0] & 8);
  bXmlOutPut = 0;
  close(fd);
  return 0;
}

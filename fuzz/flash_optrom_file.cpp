// Option-ROM and firmware image files: both chain checkers (every request
// region), the chain reader, the firmware checks and the defaults
// preservation over the image as the new option ROM.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/SdmDevice.h"
#include "flash/FirmwareImage.h"
#include "flash/OptionRomFile.h"
#include "flash/OptionRomRequest.h"
#include "flash/PreservedAreas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 21)) return 0;
  const uint32_t n = static_cast<uint32_t>(size);
  // Exact-size copies, so that any read past the end is caught.
  std::vector<uint8_t> buf(data, data + size);
  for (const char *region : {"0xff", "0x07", "0x01", "0x2b"}) {
    for (uint16_t device : {0x2532, 0x2432, 0x2312, 0x2031}) {
      addUserOptionROMRequest("region", region);
      std::vector<uint8_t> a(buf), b(buf);
      validateUpdateMultibootOptionROM(0x0412, 0x1D7A, a.data(), n, "ZD8002", device, 0);
      validateUpdateOptionROM(nullptr, 0x0170, 0x1028, b.data(), n, "ZD8002", device, 0);
    }
  }
  freeUserOptionROMReq();
  ReadImagePciHeader(nullptr, buf.data(), n);
  validateFirmware(buf.data(), "VCX2532", n, 1);
  computeFirmwareChecksum(buf.data(), static_cast<int32_t>(n));
  validateCarvaFirmware(buf.data(), "VCX8432", static_cast<int32_t>(n), 1);
  SDMDevice device;
  memset(&device, 0, sizeof device);
  device.DeviceChipProperty[2] = 0x32;
  device.DeviceChipProperty[3] = 0x25;
  std::vector<uint8_t> fresh(buf), current(buf.rbegin(), buf.rend());
  CorePreserveVCXDefaults(&device, current.data(), fresh.data(), n);
  return 0;
}

// The shared file buffer filled from a data file.
#include "flashcfg/FwPreloadFileBuffer.h"

#include <cstring>

#include "core/CoreLog.h"
#include "flashcfg/BoardConfigCompile.h"
#include "flashcfg/DataFileValidation.h"
#include "flashcfg/FwAreaSupport.h"
#include "flashcfg/TemplateDataFile.h"

extern "C" {

int32_t PopulateFwPreloadTableBufferReadFromFile(SDMDevice *device, uint32_t region, uint32_t size,
                                                 const char *path) {
  if (size == 0) return -1;
  if (!device) return 8;
  FwAreaAdapterInfo info;
  GetFwAreaAdapterInfo(device, &info);
  uint8_t *image = static_cast<uint8_t *>(CoreZMalloc(size));
  if (!image) return 115;
  const uint32_t status = ValidateFirmwareDataFile(&info, region, path, image, size);
  if (status == 0) {
    // A buffer of this very size: one left by an earlier query may be smaller.
    FreeOptionRomBufferReadFromFile();
    g_ptrOptionROMBufferReadFromFile = image;
    image = nullptr;
  }
  CoreFree(image);
  fwarea::Debug("PopulateFwPreloadTableBufferReadFromFile(%s, region 0x%X): status %u", path ? path : "(null)",
                region, status);
  return static_cast<int32_t>(status);
}

}  // extern "C"

// The shared file buffer filled from a data file.
#include "flashcfg/FwPreloadFileBuffer.h"

#include <cstring>

#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "flash/ActiveRegions.h"
#include "flashcfg/BoardConfigCompile.h"
#include "flashcfg/DataFileValidation.h"
#include "flashcfg/FwAreaSupport.h"
#include "flashcfg/FwPreloadVersion.h"
#include "flashcfg/RegionCopy.h"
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

uint32_t GetFwPreloadVersionFromAdapter(SDMDevice *device) {
  if (!device) return 8;
  const int32_t vcx = CoreGetVCXType(device);
  if (vcx <= 11 || vcx == 13 || vcx == 17) return 121;
  uint32_t region = 0x13;
  if (vcx == 27) {
    ActiveRegions active;
    memset(&active, 0, sizeof active);
    if (CoreGetActiveRegions(device, &active) == 0 && active.ActiveGlobalRegions == 2) region = 0x107;
  }
  fwarea::RegionCopy copy;
  uint32_t status = copy.Read(device, region);
  if (status) return status;
  if (copy.size < FwPreloadTableMinimumSize(vcx)) return 15;
  status = RetrieveFwPreloadVersion(device, copy.data, 0);
  if (status) return status;
  return GetFwPreloadVersion() ? 0 : 352;
}

}  // extern "C"

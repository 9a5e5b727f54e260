#include "flash/MultibootVersion.h"

#include <cstdio>
#include <cstring>

#include "cnaflash/MultibootFirmware.h"

extern "C" {

int RetrieveFirmwareMBImageVersionFromAdapter(SDMDevice *device, char *text, uint32_t size) {
  if (!text || size < 1) return 135;
  if (!device) return 0;
  memset(text, 0, size);
  SFlashImageVersion versions;
  memset(&versions, 0, sizeof versions);
  int st = getMBImageVersionInFirmwareFromAdapter(device, &versions);
  if (st != 0) return st;
  snprintf(text, size, "%d.%02d.%02d", versions.MultibootExisting[0], versions.MultibootExisting[1],
           versions.MultibootExisting[2]);
  return 0;
}

}  // extern "C"

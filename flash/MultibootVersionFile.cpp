// Multiboot versions of image files, CRB initialisation versions of the
// converged adapters and the option-ROM layout lookup.
#include <cstdio>
#include <cstring>
#include <string>

#include "cnaflash/MultibootFirmware.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "flash/ComponentValidators.h"
#include "flash/FlashBytes.h"
#include "flash/FlashChecksum.h"
#include "flash/FlashRegion.h"
#include "flash/ImageLayoutTable.h"
#include "flash/MultibootVersion.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "output/XmlVersions.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

constexpr long kFirmwareBlockOffset = 0xBFFC0;
constexpr size_t kFirmwareBlockSize = 64;
constexpr int kNoValidBlock = 1201;
constexpr int kBadRecord = 135;
constexpr uint32_t kCrbRegion = 0x70;
constexpr uint32_t kCrbSize = 0x4000;
constexpr size_t kCrbVersionOffset = 90;
constexpr uint32_t kBufferTooSmall = 0x20000072u;
// More regions than any flash part holds: a larger count is not believed.
constexpr uint32_t kMaxRegions = 4096;

// The whole file in a new buffer: 0; 1 cannot open; 2 read error; 115.
int ReadFile(const char *name, uint8_t **data, size_t *size) {
  *data = nullptr;
  *size = 0;
  FILE *f = name ? CoreOpenRegularStream(name, "rb", 0) : nullptr;
  if (!f) return 1;
  long length = -1;
  if (fseek(f, 0, SEEK_END) == 0) length = ftell(f);
  if (length < 0 || fseek(f, 0, SEEK_SET) != 0 || static_cast<unsigned long>(length) >= 0xFFFFFFFFul) {
    fclose(f);
    return 2;
  }
  auto *buffer = static_cast<uint8_t *>(CoreZMalloc(static_cast<uint32_t>(length ? length : 1)));
  if (!buffer) {
    fclose(f);
    return 115;
  }
  size_t got = fread(buffer, 1, static_cast<size_t>(length), f);
  fclose(f);
  if (got != static_cast<size_t>(length)) {
    CoreFree(buffer);
    return 2;
  }
  *data = buffer;
  *size = got;
  return 0;
}

// The firmware's multiboot version block, when the file reaches it and it
// is valid.
const uint8_t *FirmwareBlock(const uint8_t *data, size_t size) {
  if (size < static_cast<size_t>(kFirmwareBlockOffset) + kFirmwareBlockSize) return nullptr;
  const uint8_t *block = data + kFirmwareBlockOffset;
  return isCorrectFirmwareMBImage(block) == 1 ? block : nullptr;
}

std::string Model(const SDMDevice *device) { return hbacore::StoredModel(device); }

}  // namespace

extern "C" {

int getMBImageVersionInFirmwareFromFile(const char *fileName, SFlashImageVersion *versions) {
  if (!versions) return kBadRecord;
  uint8_t *data = nullptr;
  size_t size = 0;
  int st = ReadFile(fileName, &data, &size);
  if (st != 0) return st;
  memset(versions->MultibootNew, 0, 3);
  const uint8_t *block = FirmwareBlock(data, size);
  if (block) memcpy(versions->MultibootNew, block + 4, 3);
  CoreFree(data);
  return block ? 0 : kNoValidBlock;
}

int getImageVersionInFromFile(const char *fileName, SFlashImageVersion *versions) {
  if (!versions) return kBadRecord;
  memset(versions->MultibootNew, 0, 3);
  memset(versions->FfvNew, 0, 4);
  uint8_t *data = nullptr;
  size_t size = 0;
  int st = ReadFile(fileName, &data, &size);
  if (st != 0) return st;
  const auto *header = reinterpret_cast<const ILT_Header_t *>(data);
  if (size >= sizeof(ILT_Header_t) && ILT_Header_CompareSignature(header)) {
    memcpy(versions->MultibootNew, data + 13, 3);
    if (ILT_Header_GetTableVersion(header) > 3) {
      versions->FfvNew[0] = data[21];
      versions->FfvNew[1] = data[22];
      versions->FfvNew[2] = data[24];
      versions->FfvNew[3] = data[23];
    }
  } else if (const uint8_t *block = FirmwareBlock(data, size)) {
    memcpy(versions->MultibootNew, block + 4, 3);
  }
  CoreFree(data);
  return 0;
}

int RetrieveFirmwareMBImageVersionFromFile(const char *fileName, char *text, int32_t size) {
  if (!text || size < 1) return kBadRecord;
  SFlashImageVersion versions;
  memset(&versions, 0, sizeof versions);
  int st = getImageVersionInFromFile(fileName, &versions);
  if (st != 0) return st;
  memset(text, 0, static_cast<size_t>(size));
  snprintf(text, static_cast<size_t>(size), "%02d.%02d.%02d", versions.MultibootNew[0], versions.MultibootNew[1],
           versions.MultibootNew[2]);
  return 0;
}

int DisplayMBImageVersionFromFile(const char *fileName) {
  if (!fileName) return 0;
  char version[256] = {0};
  int st = RetrieveFirmwareMBImageVersionFromFile(fileName, version, 64);
  if (st == 0) {
    if (bXmlOutPut)
      XML_EmitDisplayImageMultibootVersion(fileName, version, 1);
    else
      pafxPrint(version);
  } else if (bXmlOutPut) {
    XML_EmitDisplayImageMultibootVersion(fileName, "", 1);
  } else {
    pafxPrint(("Unable to read multiboot version from image file " + std::string(fileName)).c_str());
  }
  return st;
}

int GetOptionRomRegionLayout(SDMDevice *device, uint8_t **layout, uint32_t region, uint32_t *size) {
  if (!device) return -1;
  if (layout) *layout = nullptr;
  uint8_t header[16] = {0};
  uint32_t count = 0;
  uint32_t st = SDGetOptionRomLayout(device->DeviceHandle, 0, header);
  if (st == 0 || st == kBufferTooSmall) memcpy(&count, header + 4, sizeof count);
  const uint32_t bytes = st == 0 || st == kBufferTooSmall ? 8 + 8 * (count <= kMaxRegions ? count : 0) : 0;
  if ((st == 0 || st == kBufferTooSmall) && count > kMaxRegions) return 115;
  auto *buffer = bytes ? static_cast<uint8_t *>(CoreZMalloc(bytes)) : nullptr;
  if (!buffer || !layout) {
    CoreFree(buffer);
    return 115;
  }
  *layout = buffer;
  memcpy(buffer + 4, &count, sizeof count);
  st = SDGetOptionRomLayout(device->DeviceHandle, 0, buffer);
  if (st != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "Unable to get option rom flash layout of HBA instance %d!",
                   static_cast<int>(device->Instance));
    return 36;
  }
  uint32_t listed = 0;
  memcpy(&listed, buffer + 4, sizeof listed);
  if (listed > count) listed = count;
  for (uint32_t i = 0; i < listed; ++i) {
    uint32_t code, regionSize;
    memcpy(&code, buffer + 8 + 8 * i, sizeof code);
    memcpy(&regionSize, buffer + 12 + 8 * i, sizeof regionSize);
    if (code == region) {
      if (size) *size = regionSize;
      break;
    }
  }
  return 0;
}

int getCRBInitVersionFromAdapter(SDMDevice *device, SFlashImageVersion *versions) {
  if (!device) return 8;
  if (isVirtualPortHBA(device)) return 286;
  if (!CoreDeviceFamilyHas(device, kTraitCrbInitVersion)) return 8;
  uint32_t size = 0;
  if (GetOptionROMRegionSize(device, kCrbRegion, &size) != 0) return 8;
  // The block lies at the end of a 16 KB region: a smaller one cannot hold it.
  auto *buffer = static_cast<uint8_t *>(CoreZMalloc(size > kCrbSize ? size : kCrbSize));
  if (!buffer) return 8;
  uint32_t got = 0;
  int st = 8;
  if (GetOptionROMRegionData(device, buffer, size, kCrbRegion, &got) == 0)
    st = GetAdapterCRBinitVersion(buffer, versions, got);
  CoreFree(buffer);
  return st;
}

int RetrieveCRBInitVersionFromAdapter(SDMDevice *device, char *text, int32_t size) {
  if (!text || size < 1) return kBadRecord;
  if (!device) return 0;
  memset(text, 0, static_cast<size_t>(size));
  SFlashImageVersion versions;
  memset(&versions, 0, sizeof versions);
  int st = getCRBInitVersionFromAdapter(device, &versions);
  if (st != 0) return st;
  const auto *v = reinterpret_cast<const uint8_t *>(&versions) + kCrbVersionOffset;
  snprintf(text, static_cast<size_t>(size), "%d.%02d.%02d", v[0], v[1], v[2]);
  return 0;
}

int DisplayCRBInitVersionFromAdapter(SDMDevice *device) {
  if (!device) return 0;
  char line[256];
  if (!CoreDeviceFamilyHas(device, kTraitCrbPegtuneRegions)) {
    if (bXmlOutPut) {
      XML_EmitDisplayHbaCRBInitVersion(device, "", 1, 1);
    } else {
      snprintf(line, sizeof line, "Command not supported  with HBA %u (%s)", device->Instance, Model(device).c_str());
      pafxPrint(line);
    }
    return 0;
  }
  char version[64] = {0};
  int st = RetrieveCRBInitVersionFromAdapter(device, version, sizeof version);
  if (st == 0) {
    if (bXmlOutPut) return XML_EmitDisplayHbaCRBInitVersion(device, version, 1, 1);
    snprintf(line, sizeof line, "CRBInit Version: %s", version);
    pafxPrint(line);
    return 0;
  }
  if (bXmlOutPut) {
    XML_EmitDisplayHbaCRBInitVersion(device, "", 1, 1);
  } else {
    snprintf(line, sizeof line, "Unable to read CRBInit version of HBA %u (%s)", device->Instance,
             Model(device).c_str());
    pafxPrint(line);
  }
  return st;
}

}  // extern "C"

// E-port DCBX blocks: compile, region step and manufacturing commands.
#include "cnacfg/EPortUpdate.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "cnacfg/CnaCfgSupport.h"
#include "cnacfg/MpiDataFile.h"
#include "core/AdapterChangeLock.h"
#include "core/AdapterPredicates.h"
#include "core/ByteOrder.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/LocalDeviceList.h"
#include "flash/FlashRegion.h"
#include "flashcfg/FwAreaSupport.h"
#include "flashcfg/TemplateDataFile.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "zduapi/src/common/src/utils.h"

namespace {

const uint32_t kEPortFailed = 1700;
const uint32_t kRegions[] = {0x76, 0x85, 0xA7, 0xA8};

using cnacfg::Format;

std::string Model(const SDMDevice *d) { return hbacore::DisplayModel(d); }

void Show(uint32_t status, const std::string &text, bool reboot) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(static_cast<int>(status), status ? text.c_str() : nullptr, reboot ? 1 : 0, 1, 1);
  else
    pafxPrint(text.c_str());
}

// Block number (1-4) and its offset in the composite buffer.
uint32_t BlockOf(uint32_t region) {
  for (uint32_t i = 0; i < 4; ++i)
    if (kRegions[i] == region) return i + 1;
  return 1;
}

using hbacore::Le32;

void BlockChecksum(uint8_t *block) {
  memset(block + 4, 0, 4);
  uint32_t sum = 0;
  for (uint32_t i = 0; i < EPORT_BLOCK_SIZE; i += 4) sum += Le32(block + i);
  uint32_t word = 0u - sum;
  for (int i = 0; i < 4; ++i) block[4 + i] = static_cast<uint8_t>(word >> (8 * i));
}

struct EPortCompile {
  bool k9t;
  uint8_t *buf;
  uint32_t size;
  uint32_t block;
  uint16_t ssvid, ssdid;
  uint32_t offset = 0;
  uint8_t held = 0;
  int heldBits = 0;
  uint32_t signatures = 0;
  bool copying = false;

  uint32_t Line(char *text) {
    uint16_t pos = parseMpiDataType(text);
    uint32_t type = getMpiDataType();
    if (type & MPI_FIELD_COMMENT) return 0;
    uint32_t count = 0;
    uint8_t bytes[8] = {};
    char value[512] = {};
    const uint8_t *from = bytes;
    int used = 0, n = 0;
    if (type & MPI_FIELD_STRING) {
      int len = getMpiDataCharSize(text, pos);
      if (len < 0 || len > 512) return 15;
      getMpiDataChar(text, len, value);
      count = static_cast<uint32_t>(len);
      from = reinterpret_cast<const uint8_t *>(value);
    } else if (type & MPI_FIELD_NUMBER) {
      n = getMpiDataNumBufSize(text, getMpiAreaDataNumSize(text, pos), held, heldBits);
      if (n <= 0) return 15;
      getMpiDataNum(bytes);
      used = getMpiDataNumBufUsed();
      count = static_cast<uint32_t>(used > 0 ? n - 1 : n);
      uint16_t v = static_cast<uint16_t>(bytes[0] | (n > 1 ? bytes[1] << 8 : 0));
      if (type & MPI_FIELD_SIGNATURE) {
        if (n < 4 || !isOrviaEPortImage(Le32(bytes))) return 35;
        ++signatures;
        if (!copying) copying = k9t ? true : signatures == block;
      } else if (type & MPI_FIELD_SSVID) {
        if (v == 0xFFFF)
          for (int i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i == 0 ? ssvid : ssvid >> 8);
        else if (v != ssvid)
          return 11;
      } else if ((type & MPI_FIELD_SSDID) && v != ssdid && v != 0) {
        return 11;
      }
    } else {
      return 0;
    }
    if (count > size || offset > size - count || (used > 0 && offset + count >= size)) return 15;
    if (copying && count) memcpy(buf + offset, from, count);
    offset += count;
    if (type & MPI_FIELD_NUMBER) {
      held = used > 0 ? bytes[n - 1] : 0;
      heldBits = used;
    }
    return 0;
  }
};

uint32_t CompileFile(SDMDevice *device, const char *path, uint8_t *composite, uint32_t size, uint32_t region,
                     bool k9t) {
  if (!device) return 8;
  long fileSize = 0;
  int sized = getFileSize(path, &fileSize);
  if (sized) return static_cast<uint32_t>(sized);
  if (fileSize <= 0) return 13;
  FILE *f = CoreOpenRegularStream(path, "rb", 0);
  if (!f) return 1;
  uint16_t ssvid = 0, ssdid = 0;
  MpiAdapterSubsystemIds(device, &ssvid, &ssdid);
  uint32_t st = EPortCompileStream(f, k9t, composite, size, region, ssvid, ssdid);
  fclose(f);
  fwarea::Debug("E-port compile of %s for region 0x%x: status %u", path, region, st);
  return st;
}

bool IsOrviaFamily(int32_t t) { return CoreFamilyTraits(t)->areaKind == kAreaKindOrvia; }
bool IsTamraFamily(int32_t t) { return CoreFamilyTraits(t)->areaKind == kAreaKindTamra; }

uint32_t FamilyCheck(SDMDevice *device, const char *path, uint8_t *composite, uint32_t region,
                     bool (*inFamily)(int32_t)) {
  if (!path) return 1;
  long fileSize = 0;
  int sized = getFileSize(path, &fileSize);
  if (sized) return static_cast<uint32_t>(sized);
  if (!device) {
    Show(8, "Adapter not found!", false);
    return 8;
  }
  if (isVirtualPortHBA(device)) {
    const uint8_t *w = sdm::Wwpn(device);
    Show(286, Format("Option not supported with NPIV port (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!", w[0], w[1],
                     w[2], w[3], w[4], w[5], w[6], w[7]),
         false);
    return 286;
  }
  if (!inFamily(CoreGetVCXType(device))) {
    Show(121, Format("Option is not supported with current HBA %u (%s)!", device->Instance, Model(device).c_str()),
         false);
    return 121;
  }
  uint32_t size = 0;
  if (GetOptionROMRegionSize(device, region, &size) != 0) return kEPortFailed;
  return UpdateOrviaAdapterEportConfigFromFile(device, path, composite, region, size);
}

const char *OutcomeText(uint32_t st) {
  switch (st) {
    case 0: return "Success";
    case 1: return "Unable to open file '%s' for reading!";
    case 2: return "Unable to read file %s (Read error) !";
    case 5: return "Incorrect config file for HBA %u (%s)!";
    case 6: return "Input file (%s) has incorrect size!";
    case 7: return "Option is not supported with current HBA %u (%s)!";
    case 11: return "Incorrect file for HBA %u (%s) (ssvid or ssvid)!";
    case 13: return "Selected file (%s) appears to be corrupted!";
    case 14: return "Selected file has incorrect checksum (%s)!";
    case 15: return "Selected file has invalid data (%s)!";
    case 35: return "Incorrect input data file for HBA %u (%s)!";
    case 80: return "Specified HBA serial number is invalid (HBA %u - %s)!";
    case 115: return "Unable to allocate memory!";
    case 194: return "Unable to find template file for HBA %u (%s)!";
    case 354: return "Incorrect input data file for HBA %u (%s)!";
    default: return nullptr;
  }
}

uint32_t PortCommand(SDMDevice *device, const char *path, uint32_t type, uint32_t familyType,
                     bool (*inFamily)(int32_t), uint32_t (*check)(SDMDevice *, const char *, uint8_t *, uint32_t)) {
  if (!device) {
    Show(8, "Adapter not found!", false);
    return 8;
  }
  if (isVirtualPortHBA(device) || type != familyType || !inFamily(CoreGetVCXType(device))) return kEPortFailed;
  uint8_t *composite = static_cast<uint8_t *>(CoreZMalloc(EPORT_COMPOSITE_SIZE));
  if (!composite) {
    Show(115, "Unable to allocate memory!", false);
    return 115;
  }
  // Every region is compiled over its content as it is now, and no other
  // process changes the adapter until the last one is written.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    CoreFree(composite);
    Show(kEPortFailed, hbacore::AdapterChangeLock::RefusalText(), false);
    return kEPortFailed;
  }
  if (!bXmlOutPut)
    pafxPrint(Format("Updating Eport Parameters of HBA instance %u - %s...", device->Instance, Model(device).c_str())
                  .c_str());
  uint32_t outcome = 0;
  for (uint32_t region : kRegions) {
    uint32_t st = check(device, path, composite, region);
    fwarea::Debug("E-port region 0x%x of HBA %u: status %u", region, device->Instance, st);
    if (st && !outcome) outcome = st;  // the first failure decides
  }
  CoreFree(composite);
  const char *m = OutcomeText(outcome);
  uint32_t result = m ? outcome : kEPortFailed;
  if (!m) m = "Unable to update EPort config data of HBA %u (%s)!";
  std::string text = strstr(m, "%u") ? Format(m, device->Instance, Model(device).c_str())  // NOLINT
                     : strstr(m, "%s") ? Format(m, path ? path : "")
                                       : std::string(m);
  Show(result, text, result == 0);
  return result;
}

uint32_t FileCheck(const char *path) {
  long fileSize = 0;
  int st = getFileSize(path, &fileSize);
  if (st == 0 && fileSize <= 0) st = 13;
  if (st == 1) pafxPrint(Format("Unable to open file '%s' for reading!", path ? path : "").c_str());
  if (st == 13) pafxPrint(Format("Selected file (%s) appears to be corrupted!", path ? path : "").c_str());
  return static_cast<uint32_t>(st);
}

uint32_t AllCommand(const char *name, const char *path, uint32_t type, uint32_t ssid, bool (*inFamily)(int32_t),
                    uint32_t (*port)(SDMDevice *, const char *, uint32_t)) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    pafxPrint("No compatible HBA(s) found in current system !");
    return 8;
  }
  uint32_t result = FileCheck(path);
  if (result) return result;
  bool failed = false;
  for (SDMDevice *d = list->head; d; d = d->next) {
    if (isVirtualPortHBA(d) || !inFamily(CoreGetVCXType(d))) continue;
    uint16_t ssvid = 0, ssdid = 0;
    MpiAdapterSubsystemIds(d, &ssvid, &ssdid);
    if (ssid != 0xFFFF && ssid != ssdid) {
      fwarea::Debug("%s: Skipping HBA 0x%4X 0x%4X", name, ssvid, ssid);
      continue;
    }
    int32_t flash = CheckAdapterFlashUpdateStatus(d, 0);
    if (flash != 1 && flash != 3) continue;
    result = port(d, path, type);
    if (result) failed = true;
  }
  return failed ? kEPortFailed : result;
}

}  // namespace

extern "C" {

uint32_t EPortCompileStream(FILE *file, int k9t, uint8_t *composite, uint32_t size, uint32_t region, uint16_t ssvid,
                            uint16_t ssdid) {
  if (!file) return 1;
  if (!composite) return 115;
  uint32_t block = BlockOf(region);
  EPortCompile c{k9t != 0, composite, size, block, ssvid, ssdid};
  uint32_t st = cnacfg::ForEachLine(file, true, [&](char *text) { return c.Line(text); });
  if (st) return st;
  uint32_t at = (block - 1) * EPORT_BLOCK_SIZE;
  if (at + EPORT_BLOCK_SIZE <= size) BlockChecksum(composite + at);
  return c.copying ? 0 : 35;
}

uint32_t UpdateOrviaEPortParametersBuffer(SDMDevice *device, const char *path, uint8_t *composite, uint32_t size,
                                          uint32_t region) {
  return CompileFile(device, path, composite, size < EPORT_COMPOSITE_SIZE ? size : EPORT_COMPOSITE_SIZE, region,
                     false);
}

uint32_t UpdateK9TEPortParametersBuffer(SDMDevice *device, const char *path, uint8_t *composite, uint32_t size,
                                        uint32_t region) {
  return CompileFile(device, path, composite, size < EPORT_COMPOSITE_SIZE ? size : EPORT_COMPOSITE_SIZE, region,
                     true);
}

uint32_t UpdateOrviaAdapterEportConfigFromFile(SDMDevice *device, const char *path, uint8_t *composite,
                                               uint32_t region, uint32_t regionSize) {
  if (!device) return 8;
  if (!composite) return 115;
  // A region larger than its block would not fit the composite buffer.
  if (regionSize == 0 || regionSize > EPORT_BLOCK_SIZE) return kEPortFailed;
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) return kEPortFailed;
  uint8_t *buf = static_cast<uint8_t *>(CoreZMalloc(regionSize));
  if (!buf) return 115;
  uint32_t st = getHBAOptionROMInfos(device, buf, regionSize, region);
  if (!st) {
    uint8_t *block = composite + (BlockOf(region) - 1) * EPORT_BLOCK_SIZE;
    memcpy(block, buf, regionSize);
    st = UpdateOrviaEPortParametersBuffer(device, path, composite, EPORT_COMPOSITE_SIZE, region);
    if (!st) {
      memcpy(buf, block, regionSize);
      st = AppUpdateOptionRomEx2(device, buf, region, regionSize, 1);
    }
  }
  CoreFree(buf);
  fwarea::Debug("UpdateOrviaAdapterEportConfigFromFile: region 0x%x status 0x%x", region, st);
  return st;
}

uint32_t UpdateOrviaAdapterEPortsConfig(SDMDevice *device, const char *path, uint8_t *composite, uint32_t region) {
  return FamilyCheck(device, path, composite, region, IsOrviaFamily);
}

uint32_t UpdateTamraAdapterEPortsConfig(SDMDevice *device, const char *path, uint8_t *composite, uint32_t region) {
  return FamilyCheck(device, path, composite, region, IsTamraFamily);
}

uint32_t ZMFGUpdateEportParamsFromFileToOrviaHBAPort(SDMDevice *device, const char *path, uint32_t type) {
  return PortCommand(device, path, type, 3, IsOrviaFamily, UpdateOrviaAdapterEPortsConfig);
}

uint32_t ZMFGUpdateEportParamsFromFileToTamraHBAPort(SDMDevice *device, const char *path, uint32_t type) {
  return PortCommand(device, path, type, 6, IsTamraFamily, UpdateTamraAdapterEPortsConfig);
}

uint32_t ZMFGUpdateEportParamsFromFileToAllOrviaHBAs(const char *path, uint32_t type, uint32_t ssid) {
  return AllCommand("ZMFGUpdateEportParamsFromFileToAllOrviaHBAs", path, type, ssid, IsOrviaFamily,
                    ZMFGUpdateEportParamsFromFileToOrviaHBAPort);
}

uint32_t ZMFGUpdateEportParamsFromFileToAllTamraHBAs(const char *path, uint32_t type, uint32_t ssid) {
  return AllCommand("ZMFGUpdateEportParamsFromFileToAllTamraHBAs", path, type, ssid, IsTamraFamily,
                    ZMFGUpdateEportParamsFromFileToTamraHBAPort);
}

uint32_t ZMFGUpdateEportParamsFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t type) {
  uint32_t st = FileCheck(path);
  if (st) return st;
  if (!device || isVirtualPortHBA(device)) {
    pafxPrint("Adapter not found!");
    return 8;
  }
  if (type == 3) return ZMFGUpdateEportParamsFromFileToOrviaHBAPort(device, path, type);
  if (type == 6) return ZMFGUpdateEportParamsFromFileToTamraHBAPort(device, path, type);
  return 0;
}

uint32_t ZMFGUpdateEportParamsFromFileToAllHBAs(const char *path, uint32_t type, uint32_t ssid) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    pafxPrint("No compatible HBA(s) found in current system !");
    return 8;
  }
  uint32_t st = FileCheck(path);
  if (st) return st;
  if (type == 3) return ZMFGUpdateEportParamsFromFileToAllOrviaHBAs(path, type, ssid);
  if (type == 6) return ZMFGUpdateEportParamsFromFileToAllTamraHBAs(path, type, ssid);
  return 0;
}

}  // extern "C"

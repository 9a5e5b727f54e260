// Manufacturing commands over the iSCSI areas.
#include "cnacfg/IscsiMfgCommands.h"

#include <cstring>
#include <string>
#include <vector>

#include "cnacfg/CnaMfgSupport.h"
#include "cnacfg/IscsiAreas.h"
#include "core/AdapterFamilies.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/OsLayer.h"
#include "flash/FlashRegion.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using cnamfg::Family;
using cnamfg::kK9T;
using cnamfg::kOrvia;
using cnamfg::kTamra;
using cnamfg::Message;
using cnamfg::Report;

constexpr uint32_t kRebootRequired = 0x20000100;
constexpr uint32_t kDefaultsRefused = 1900, kParametersRefused = 1901, kIfcbRefused = 1902;
constexpr uint32_t kSomePortFailed = 360, kSomeEraseFailed = 144;

typedef uint32_t (*Update)(SDMDevice *, const char *);

uint32_t PortUpdate(const char *name, SDMDevice *device, const char *path, uint32_t code, const Family &family,
                    uint32_t refusal, Update update) {
  return cnamfg::PortFamilyCommand(name, device, code, family, refusal, [&] { return update(device, path); });
}

typedef uint32_t (*PortFn)(SDMDevice *, const char *, uint32_t);

uint32_t PortDispatch(SDMDevice *device, const char *path, uint32_t code, uint32_t refusal, PortFn k9t, PortFn orvia,
                      PortFn tamra) {
  uint32_t st = cnamfg::CheckDataFile(path);
  if (st) return st;
  if (!device || isVirtualPortHBA(device)) {
    pafxPrint("Adapter not found!");
    return refusal;
  }
  if (code == 3) return orvia(device, path, code);
  if (code == 6) return tamra(device, path, code);
  if (code == 2) return k9t(device, path, code);
  return refusal;
}

uint32_t AllUpdate(const char *name, const char *path, uint32_t code, uint32_t ssdid, const Family &family, PortFn port) {
  return cnamfg::AllAdaptersCommand(name, path, code, ssdid, family,
                                    [&](SDMDevice *d) { return port(d, path, family.code); }, kSomePortFailed, 0);
}

typedef uint32_t (*AllFn)(const char *, uint32_t, uint32_t);

uint32_t AllDispatch(const char *path, uint32_t code, uint32_t ssdid, AllFn k9t, AllFn orvia, AllFn tamra) {
  uint32_t st = cnamfg::RequireDevices();
  if (!st) st = cnamfg::CheckDataFile(path);
  if (st) return st;
  if (code == 3) return orvia(path, code, ssdid);
  if (code == 6) return tamra(path, code, ssdid);
  if (code == 2) return k9t(path, code, ssdid);
  return 8;
}

std::string Unreadable(const SDMDevice *d) {
  return Message("Unable to retrieve firmware area data of this HBA %u (%s)!", d->Instance,
                 cnamfg::ModelText(d, false).c_str());
}

}  // namespace

extern "C" {

uint32_t ZMFGUpdateiSCSIFactoryDefaultsFromFileToK9THBAPort(SDMDevice *device, const char *path, uint32_t family) {
  return PortUpdate("ZMFGUpdateiSCSIFactoryDefaultsFromFileToK9THBAPort", device, path, family, kK9T, kDefaultsRefused,
                    UpdateAdapterIscsiFactoryDefaultsFromDatFile);
}
uint32_t ZMFGUpdateiSCSIFactoryDefaultsFromFileToOrviaHBAPort(SDMDevice *device, const char *path, uint32_t family) {
  return PortUpdate("ZMFGUpdateiSCSIFactoryDefaultsFromFileToOrviaHBAPort", device, path, family, kOrvia,
                    kDefaultsRefused, UpdateOrviaAdapterIscsiFactoryDefaultsFromDatFile);
}
uint32_t ZMFGUpdateiSCSIFactoryDefaultsFromFileToTamraHBAPort(SDMDevice *device, const char *path, uint32_t family) {
  return PortUpdate("ZMFGUpdateiSCSIFactoryDefaultsFromFileToTamraHBAPort", device, path, family, kTamra,
                    kDefaultsRefused, UpdateOrviaAdapterIscsiFactoryDefaultsFromDatFile);
}
uint32_t ZMFGUpdateiSCSIParametersFromFileToK9THBAPort(SDMDevice *device, const char *path, uint32_t family) {
  return PortUpdate("ZMFGUpdateiSCSIParametersFromFileToK9THBAPort", device, path, family, kK9T, kParametersRefused,
                    UpdateAdapterIscsiParametersFromDatFile);
}
uint32_t ZMFGUpdateiSCSIParametersFromFileToOrviaHBAPort(SDMDevice *device, const char *path, uint32_t family) {
  return PortUpdate("ZMFGUpdateiSCSIParametersFromFileToOrviaHBAPort", device, path, family, kOrvia,
                    kParametersRefused, UpdateOrviaAdapterIscsiParametersFromDatFile);
}
uint32_t ZMFGUpdateiSCSIParametersFromFileToTamraHBAPort(SDMDevice *device, const char *path, uint32_t family) {
  return PortUpdate("ZMFGUpdateiSCSIParametersFromFileToTamraHBAPort", device, path, family, kTamra,
                    kParametersRefused, UpdateOrviaAdapterIscsiParametersFromDatFile);
}
uint32_t ZMFGUpdatePopuldateiSCSIFCBFromiSCSIFactoryDefaultRegion(SDMDevice *device, uint32_t family) {
  return cnamfg::PortFamilyCommand("ZMFGUpdatePopuldateiSCSIFCBFromiSCSIFactoryDefaultRegion", device, family, kOrvia,
                                   kIfcbRefused, [&] { return PopulateIscsiFwCtrBlkFromIscsiFactoryDefaults(device); });
}
uint32_t ZMFGEraseiSCSIDriverRegionK9THBAPort(SDMDevice *device, uint32_t family) {
  return cnamfg::PortFamilyCommand("ZMFGEraseiSCSIDriverRegionK9THBAPort", device, family, kK9T, kParametersRefused,
                                   [&] { return EraseiSCSIDriverUseRegion(device); });
}

uint32_t ZMFGUpdateiSCSIFactoryDefaultsFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t family) {
  return PortDispatch(device, path, family, kDefaultsRefused, ZMFGUpdateiSCSIFactoryDefaultsFromFileToK9THBAPort,
                      ZMFGUpdateiSCSIFactoryDefaultsFromFileToOrviaHBAPort,
                      ZMFGUpdateiSCSIFactoryDefaultsFromFileToTamraHBAPort);
}
uint32_t ZMFGUpdateiSCSIParametersFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t family) {
  return PortDispatch(device, path, family, kParametersRefused, ZMFGUpdateiSCSIParametersFromFileToK9THBAPort,
                      ZMFGUpdateiSCSIParametersFromFileToOrviaHBAPort, ZMFGUpdateiSCSIParametersFromFileToTamraHBAPort);
}
uint32_t ZMFGEraseiSCSIDriverRegionHBAPort(SDMDevice *device, uint32_t family) {
  if (!device || isVirtualPortHBA(device)) {
    pafxPrint("Adapter not found!");
    return kParametersRefused;
  }
  return family == kAreaKindK9T ? ZMFGEraseiSCSIDriverRegionK9THBAPort(device, family) : kParametersRefused;
}

uint32_t ZMFGUpdateiSCSIFactoryDefaultsFromFileToAllK9THBAs(const char *path, uint32_t family, uint32_t ssdid) {
  return AllUpdate("ZMFGUpdateiSCSIFactoryDefaultsFromFileToAllK9THBAs", path, family, ssdid, kK9T,
                   ZMFGUpdateiSCSIFactoryDefaultsFromFileToK9THBAPort);
}
uint32_t ZMFGUpdateiSCSIFactoryDefaultsFromFileToAllOrviaHBAs(const char *path, uint32_t family, uint32_t ssdid) {
  return AllUpdate("ZMFGUpdateiSCSIFactoryDefaultsFromFileToAllOrviaHBAs", path, family, ssdid, kOrvia,
                   ZMFGUpdateiSCSIFactoryDefaultsFromFileToOrviaHBAPort);
}
uint32_t ZMFGUpdateiSCSIFactoryDefaultsFromFileToAllTamraHBAs(const char *path, uint32_t family, uint32_t ssdid) {
  return AllUpdate("ZMFGUpdateiSCSIFactoryDefaultsFromFileToAllTamraHBAs", path, family, ssdid, kTamra,
                   ZMFGUpdateiSCSIFactoryDefaultsFromFileToTamraHBAPort);
}
uint32_t ZMFGUpdateiSCSIParametersFromFileToAllK9THBAs(const char *path, uint32_t family, uint32_t ssdid) {
  return AllUpdate("ZMFGUpdateiSCSIParametersFromFileToAllK9THBAs", path, family, ssdid, kK9T,
                   ZMFGUpdateiSCSIParametersFromFileToK9THBAPort);
}
uint32_t ZMFGUpdateiSCSIParametersFromFileToAllOrviaHBAs(const char *path, uint32_t family, uint32_t ssdid) {
  return AllUpdate("ZMFGUpdateiSCSIParametersFromFileToAllOrviaHBAs", path, family, ssdid, kOrvia,
                   ZMFGUpdateiSCSIParametersFromFileToOrviaHBAPort);
}
uint32_t ZMFGUpdateiSCSIParametersFromFileToAllTamraHBAs(const char *path, uint32_t family, uint32_t ssdid) {
  return AllUpdate("ZMFGUpdateiSCSIParametersFromFileToAllTamraHBAs", path, family, ssdid, kTamra,
                   ZMFGUpdateiSCSIParametersFromFileToTamraHBAPort);
}
uint32_t ZMFGEraseiSCSIDriverRegionAllK9THBAs(uint32_t family, uint32_t ssdid) {
  return cnamfg::AllAdaptersCommand(
      "ZMFGEraseiSCSIDriverRegionAllK9THBAs", nullptr, family, ssdid, kK9T,
      [](SDMDevice *d) { return ZMFGEraseiSCSIDriverRegionK9THBAPort(d, kK9T.code); }, kSomeEraseFailed, 8);
}

uint32_t ZMFGUpdateiSCSIFactoryDefaultsFromFileToAllHBAs(const char *path, uint32_t family, uint32_t ssdid) {
  return AllDispatch(path, family, ssdid, ZMFGUpdateiSCSIFactoryDefaultsFromFileToAllK9THBAs,
                     ZMFGUpdateiSCSIFactoryDefaultsFromFileToAllOrviaHBAs,
                     ZMFGUpdateiSCSIFactoryDefaultsFromFileToAllTamraHBAs);
}
uint32_t ZMFGUpdateiSCSIParametersFromFileToAllHBAs(const char *path, uint32_t family, uint32_t ssdid) {
  return AllDispatch(path, family, ssdid, ZMFGUpdateiSCSIParametersFromFileToAllK9THBAs,
                     ZMFGUpdateiSCSIParametersFromFileToAllOrviaHBAs, ZMFGUpdateiSCSIParametersFromFileToAllTamraHBAs);
}
uint32_t ZMFGEraseiSCSIDriverRegionAllHBAs(uint32_t family, uint32_t ssdid) {
  uint32_t st = cnamfg::RequireDevices();
  if (st) return st;
  return family == kAreaKindK9T ? ZMFGEraseiSCSIDriverRegionAllK9THBAs(family, ssdid) : 8;
}

uint32_t PopulateIscsiFwCtrBlkFromIscsiFactoryDefaults(SDMDevice *device) {
  uint32_t st = cnamfg::RefusePort(device, cnamfg::IsOrviaFamily, false);
  if (st) return st;
  uint8_t *region = nullptr;
  uint32_t size = 0;
  st = cnamfg::ReadWholeRegion(device, ISCSI_FACTORY_DEFAULTS_REGION, ISCSI_FACTORY_DEFAULTS_SIZE, &region, &size);
  if (st) {
    Report(false, st == 115 ? "Unable to allocate memory!" : Unreadable(device));
    return st == 115 ? 115 : 36;
  }
  std::vector<uint8_t> fd(region, region + ISCSI_FACTORY_DEFAULTS_SIZE);
  CoreFree(region);
  const std::string model = cnamfg::ModelText(device, false);
  const uint32_t signature = fd[0] | fd[1] << 8 | fd[2] << 16 | static_cast<uint32_t>(fd[3]) << 24;
  if (signature != ISCSI_FACTORY_DEFAULTS_SIGNATURE) {
    Report(false, Message("Invalid iSCSI factory default signature of HBA %u (%s)!", device->Instance, model.c_str()));
    return 1903;
  }
  if (ValidateOrviaIscsiFactoryDefaultsChecksum(fd.data(), ISCSI_FACTORY_DEFAULTS_SIZE) != 0) {
    Report(false, Message("Incorrect iSCSI factory default checksums of HBA %u (%s)!", device->Instance, model.c_str()));
    return 1904;
  }
  uint32_t ifcbSize = 0;
  st = GetOptionROMRegionSize(device, ISCSI_FCB_REGION, &ifcbSize);
  if (st) {
    Report(false, st == 115  ? std::string("Unable to allocate memory!")
                  : st == 36 ? Unreadable(device)
                             : Message("Unable to update %s of HBA %u. Error 0x%x (%s)!", "iSCSI Facotry Defaults",
                                       device->Instance, 0u, SDGetErrorString(0)));
    return st;
  }
  uint8_t *ifcb = static_cast<uint8_t *>(CoreMalloc(ifcbSize));
  if (!ifcb) {
    Report(false, "Unable to allocate memory!");
    return 115;
  }
  memset(ifcb, 0xFF, ifcbSize);
  PopulateOrviaIFCBfromIscsiFactoryDefaults(fd.data(), ifcb, ifcbSize);
  if (!bXmlOutPut)
    pafxPrint(Message("Updating iSCSI Firmware Control Block of HBA %u - %s...", device->Instance, model.c_str()).c_str());
  st = AppUpdateOptionRomEx2(device, ifcb, ISCSI_FCB_REGION, ifcbSize, 0);
  CoreFree(ifcb);
  if (st != 0 && st != kRebootRequired) {
    Report(false, Message("Unable to update %s of HBA %u. Error 0x%x (%s)!", "iSCSI Facotry Defaults",
                          device->Instance, st, SDGetErrorString(st)));
    return kIfcbRefused;
  }
  Report(true, "Successful, please reboot for the change to take effect.");
  return 0;
}

uint32_t EraseiSCSIDriverUseRegion(SDMDevice *device) {
  uint32_t st = cnamfg::RefusePort(device, cnamfg::IsK9TFamily, true, kParametersRefused);
  if (st) return st;
  uint32_t size = 0;
  st = GetOptionROMRegionSize(device, ISCSI_DRIVER_USE_REGION, &size);
  if (st) return st;
  uint8_t *erased = static_cast<uint8_t *>(CoreMalloc(size));
  if (!erased) return 115;
  memset(erased, 0xFF, size);
  st = AppUpdateOptionRomEx2(device, erased, ISCSI_DRIVER_USE_REGION, size, 0);
  CoreFree(erased);
  if (st == 0 || st == kRebootRequired) {
    if (bXmlOutPut)
      XML_EmitStatusMessage(0, "Success", 1, 1, 1);
    else
      pafxPrint("Success");
  } else {
    Report(false, Message("Unable to update %s of HBA %u. Error 0x%x (%s)!", "iSCSI driver use region",
                          device->Instance, st, SDGetErrorString(st)));
  }
  OSSSleep(5);
  return st == kRebootRequired ? 201 : st;
}

}  // extern "C"

// Feature configuration area updates and their manufacturing commands.
#include "cnacfg/FeatureCfgArea.h"

#include <cstring>
#include <string>

#include "cnacfg/CnaMfgSupport.h"
#include "cnacfg/FactoryCfgFile.h"
#include "core/AdapterChangeLock.h"
#include "core/AdapterFamilies.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "flash/FlashRegion.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using cnamfg::Message;
using cnamfg::Report;

constexpr uint32_t kRebootRequired = 0x20000100;
constexpr uint32_t kFeatureRefused = 1802, kTamraFailed = 1803;

}  // namespace

namespace cnamfg {

std::string CompileFailureText(uint32_t st, const char *path, const SDMDevice *device, const std::string &model) {
  const char *p = path ? path : "";
  switch (st) {
    case 1: return "Cannot open default/template file!";
    case 11: return Message("Incorrect file for HBA %u (%s) (ssvid or ssvid)!", device->Instance, model.c_str());
    case 13: return Message("Selected file (%s) appears to be corrupted!", p);
    case 15: return Message("Selected file has invalid data (%s)!", p);
    case 35: return Message("Incorrect input data file for HBA %u (%s)!", device->Instance, model.c_str());
    case 115: return "Unable to allocate memory!";
    default: return Message("Unable to read file %s (Read error) !", p);
  }
}

uint32_t UpdateAreaFromFile(SDMDevice *device, const char *path, uint32_t region, bool (*serves)(int32_t),
                            uint32_t writeSize, const char *updating, const char *what, uint32_t writeFailed,
                            uint32_t (*compile)(SDMDevice *, const char *, uint8_t *, uint32_t, uint32_t),
                            bool mismatchText) {
  uint32_t st = RefusePort(device, serves, true);
  if (st) return st;
  const std::string model = ModelText(device, true);
  st = SizeDataFile(path);
  if (st) {
    Report(false, SizeFailureText(st, path));
    return st;
  }
  // The file is compiled over the area as it is now, and no other process
  // changes the adapter until it is written.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    Report(false, hbacore::AdapterChangeLock::RefusalText());
    return writeFailed;
  }
  uint8_t *area = nullptr;
  uint32_t size = 0;
  st = ReadWholeRegion(device, region, 1, &area, &size);
  if (st) {
    if (st != 115)
      Report(false, Message("Unable to retrieve firmware area data of this HBA %u (%s)!", device->Instance, model.c_str()));
    return st;
  }
  uint8_t *copy = static_cast<uint8_t *>(CoreMalloc(size));
  if (!copy) {
    CoreFree(area);
    return 115;
  }
  memcpy(copy, area, size);
  CoreFree(area);
  st = compile(device, path, copy, size, region);
  if (st) {
    std::string text = CompileFailureText(st, path, device, model);
    if (st == 11 && !mismatchText) text = Message("Unable to read file %s (Read error) !", path);
    Report(false, text);
    CoreFree(copy);
    return st;
  }
  // The region's own size bounds what is written.
  const uint32_t length = writeSize && writeSize < size ? writeSize : size;
  if (!bXmlOutPut) pafxPrint(Message(updating, device->Instance, model.c_str()).c_str());
  st = AppUpdateOptionRomEx2(device, copy, region, length, 0);
  CoreFree(copy);
  if (st == 0 || st == kRebootRequired) {
    Report(true, "Success");
    return st ? 201 : 0;
  }
  Report(false, Message("Unable to update %s of HBA %u. Error 0x%x (%s)!", what, device->Instance, st,
                        SDGetErrorString(st)));
  return writeFailed;
}

}  // namespace cnamfg

namespace {

uint32_t FeatureUpdate(SDMDevice *device, const char *path, bool (*serves)(int32_t)) {
  return cnamfg::UpdateAreaFromFile(device, path, FEATURE_CFG_REGION, serves, 0,
                                    "Updating feature config area of HBA instance %u - %s...", "feature config area",
                                    kFeatureRefused, updateFeatureCfgBuffer, true);
}

}  // namespace

extern "C" {

uint32_t UpdateOrviaAdapterFeatureConfigAreaFromFile(SDMDevice *device, const char *path) {
  return FeatureUpdate(device, path, cnamfg::IsOrviaFamily);
}

uint32_t UpdateTamraAdapterFeatureConfigAreaFromFile(SDMDevice *device, const char *path) {
  return FeatureUpdate(device, path, cnamfg::IsTamraFamily);
}

uint32_t ZMFGUpdateFeatureConfigAreaFromFileToOrviaHBAPort(SDMDevice *device, const char *path, uint32_t family) {
  return cnamfg::PortFamilyCommand("ZMFGUpdateFeatureConfigAreaFromFileToOrviaHBAPort", device, family,
                                   cnamfg::kOrvia, kFeatureRefused,
                                   [&] { return UpdateOrviaAdapterFeatureConfigAreaFromFile(device, path); });
}

uint32_t ZMFGUpdateFeatureConfigAreaFromFileToTamraHBAPort(SDMDevice *device, const char *path, uint32_t family) {
  return cnamfg::PortFamilyCommand("ZMFGUpdateFeatureConfigAreaFromFileToTamraHBAPort", device, family,
                                   cnamfg::kTamra, kFeatureRefused,
                                   [&] { return UpdateTamraAdapterFeatureConfigAreaFromFile(device, path); });
}

uint32_t ZMFGUpdateFeatureConfigAreaFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t family) {
  uint32_t st = cnamfg::CheckDataFile(path);
  if (st) return st;
  if (!device || isVirtualPortHBA(device)) {
    pafxPrint("Adapter not found!");
    return kFeatureRefused;  // a port that is not there is a refusal, not a success
  }
  if (family == kAreaKindOrvia) return ZMFGUpdateFeatureConfigAreaFromFileToOrviaHBAPort(device, path, family);
  if (family == kAreaKindTamra) return ZMFGUpdateFeatureConfigAreaFromFileToTamraHBAPort(device, path, family);
  return kFeatureRefused;
}

uint32_t ZMFGUpdateFeatureConfigAreaFromFileToAllOrviaHBAPort(const char *path, uint32_t family, uint32_t ssdid) {
  const bool hrn = GetOEMTypeFromCmdLine() == 3;
  return cnamfg::AllAdaptersCommand(
      "ZMFGUpdateFeatureConfigAreaFromFileToAllOrviaHBAPort", path, family, ssdid, cnamfg::kOrvia,
      [&](SDMDevice *d) { return ZMFGUpdateFeatureConfigAreaFromFileToOrviaHBAPort(d, path, kAreaKindOrvia); }, kFeatureRefused, 0,
      [hrn](uint32_t st) { return st != 0 && !(hrn && st == 11); });
}

uint32_t ZMFGUpdateFeatureConfigAreaFromFileToAllTamraHBAPort(const char *path, uint32_t family, uint32_t ssdid) {
  return cnamfg::AllAdaptersCommand(
      "ZMFGUpdateFeatureConfigAreaFromFileToAllTamraHBAPort", path, family, ssdid, cnamfg::kTamra,
      [&](SDMDevice *d) { return ZMFGUpdateFeatureConfigAreaFromFileToTamraHBAPort(d, path, kAreaKindTamra); }, kTamraFailed, 0);
}

uint32_t ZMFGUpdateFeatureConfigAreaFromFileToAllHBAs(const char *path, uint32_t family, uint32_t ssdid) {
  uint32_t st = cnamfg::RequireDevices();
  if (!st) st = cnamfg::CheckDataFile(path);
  if (st) return st;
  if (family == kAreaKindOrvia) return ZMFGUpdateFeatureConfigAreaFromFileToAllOrviaHBAPort(path, family, ssdid);
  if (family == kAreaKindTamra) return ZMFGUpdateFeatureConfigAreaFromFileToAllTamraHBAPort(path, family, ssdid);
  return 8;  // no adapter of that family
}

}  // extern "C"

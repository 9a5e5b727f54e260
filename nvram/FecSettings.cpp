// Host FEC settings of the FC board configuration region and the FEC error
// counter resets.
#include "nvram/FecSettings.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/FwPrivateStats.h"
#include "core/LibraryStatus.h"
#include "core/LocalDeviceList.h"
#include "core/VersionPredicates.h"
#include "flashcfg/BoardConfigCompile.h"
#include "flashcfg/BoardConfigPortBytes.h"
#include "nvram/BoardConfigRegionIO.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using hbacore::kNoDevice;
const uint32_t kNotSupported = 121;
using hbacore::kMaintenanceMode;
const uint32_t kUpdateFailed = 311;
const uint32_t kResetFailed = 312;
const uint32_t kOldFirmware = 310;
const uint32_t kNotFecPort = 7;
const uint32_t kFecCounters = 4;
const size_t kNodeFirmwareVersion = 184;

using hbacore::FormatText;

std::string ModelOf(const SDMDevice *d) { return std::string(sdm::Model(d), strnlen(sdm::Model(d), 32)); }
std::string SerialOf(const SDMDevice *d) {
  return std::string(sdm::SerialNumber(d), strnlen(sdm::SerialNumber(d), 32));
}

}  // namespace

namespace hbacore {

bool FecFamily(const SDMDevice *d) { return CoreDeviceFamilyHas(d, kTraitFec) != 0; }

std::string FirmwareVersionText(const SDMDevice *d) {
  char raw[33] = {0};
  char clean[33] = {0};
  memcpy(raw, d->DeviceNodeProperty + kNodeFirmwareVersion, 32);
  CleanStr(raw, clean);
  return clean;
}

bool FirmwareWithFec(const SDMDevice *d) { return isFirmwareWithFECSupport(FirmwareVersionText(d).c_str()) != 0; }

}  // namespace hbacore

namespace {

using hbacore::FecFamily;
using hbacore::FirmwareWithFec;

// One port's reset with its text (in XML a status element, inside the
// port's HBA element when asked); true when it worked.
bool ResetOne(SDMDevice *port, const SDMDevice *named, int mainHeader, int hbaElement) {
  if (bXmlOutPut && hbaElement) XML_EmitHBAHeaderFooter(port, 1, 0);
  const bool ok = ResetFECCounters(port) == 0;
  const std::string text =
      ok ? FormatText("FEC counters of HBA %u (%s) have been reset successfully", named->Instance,
                      ModelOf(named).c_str())
         : FormatText("Unable to reset FEC counters of HBA %u (%s)!", named->Instance, ModelOf(named).c_str());
  if (!bXmlOutPut) {
    pafxPrint(text.c_str());
  } else {
    if (hbaElement) XML_EmitHBAHeaderFooter(nullptr, 0, 1);
    XML_EmitStatusMessage(ok ? 0 : static_cast<int>(kResetFailed), text.c_str(), 0, mainHeader, mainHeader);
  }
  return ok;
}

// The walk of the region buffer: only over a region whose SerDes part
// carries the family's signature.
uint32_t AccessFec(SDMDevice *device, FecDataInfo *info, uint8_t *buffer, uint32_t size, uint32_t region) {
  const uint32_t vcx = static_cast<uint32_t>(CoreGetVCXType(device));
  const uint32_t at = BoardConfigSerdesStart(vcx);
  if (at && at + 4 <= size) {
    const uint32_t sig = buffer[at] | (buffer[at + 1] << 8) | (buffer[at + 2] << 16) |
                         (static_cast<uint32_t>(buffer[at + 3]) << 24);
    if (BoardConfigSerdesSignatureStatus(vcx, sig) != 0) {
      PADMLogMessage(CORE_MSG_ERROR, "FEC settings: region 0x%X SerDes signature 0x%08X is not the family's", region,
                     sig);
      return 35;
    }
  }
  return AccessAdapterFECSettings(device, info, buffer, static_cast<int>(size), region);
}

}  // namespace

extern "C" {

uint32_t GetAdapterFECSupportInfo(SDMDevice *device, FecDataInfo *info) {
  if (!device) return kNoDevice;
  if (!CoreDeviceFamilyHas(device, kTraitPortBytes)) return kNotSupported;
  hbacore::BoardConfigCopies copies = hbacore::ChooseBoardConfigCopies(device, false, hbacore::UnknownCopy::kSecondary);
  uint8_t *buffer = nullptr;
  uint32_t size = 0;
  uint32_t st = hbacore::ReadBoardConfigRegion(device, copies.read, 0, &buffer, &size);
  if (st) return st;
  st = AccessFec(device, info, buffer, size, copies.read);
  CoreFree(buffer);
  PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterFECSupportInfo: region 0x%X returns %u", copies.read, st);
  return st;
}

uint32_t ConfigureAdapterFECSupport(SDMDevice *device, FecDataInfo *info) {
  if (!device) return kNoDevice;
  if (!CoreDeviceFamilyHas(device, kTraitPortBytes)) return kNotSupported;
  if (CoreIsAdapterPortInMaintenanceMode(device)) return kMaintenanceMode;
  const uint32_t expected = CoreDeviceFamilyHas(device, kTraitBoardConfig12K) ? 0x3000 : 0x20000;
  return hbacore::ChangeBoardConfigRegion(
      device, hbacore::UnknownCopy::kSecondary, expected, kUpdateFailed,
      [&](uint8_t *buffer, uint32_t size, uint32_t region) { return AccessFec(device, info, buffer, size, region); },
      "ConfigureAdapterFECSupport");
}

uint32_t ResetFECCounters(SDMDevice *device) {
  if (!device) return kNoDevice;
  hbacore::ForgetFwPrivateStatsSample();
  return static_cast<uint32_t>(ResetFwPrivStatsCounters(device, kFecCounters));
}

uint32_t ResetAdapterFECErrorCounters(SDMDevice *device, int allPorts, int mainHeader, int hbaElement) {
  if (!device) return 0;
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    pafxPrint(FormatText("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                         static_cast<int>(device->Instance), ModelOf(device).c_str())
                  .c_str());
    return kMaintenanceMode;
  }
  if (!FirmwareWithFec(device)) {
    pafxPrint(FormatText("Unsupported firmware on HBA %u (%s)", device->Instance, ModelOf(device).c_str()).c_str());
    return kOldFirmware;
  }
  if (!allPorts) {
    if (!FecFamily(device) || isVirtualPortHBA(device)) {
      pafxPrint(
          FormatText("Option is not supported with current HBA %u (%s)!", device->Instance, ModelOf(device).c_str())
              .c_str());
      return kNotFecPort;
    }
    return ResetOne(device, device, mainHeader, hbaElement) ? 0 : kResetFailed;
  }
  const std::string serial = SerialOf(device);
  bool failed = false;
  uint32_t last = 0;
  if (bXmlOutPut && mainHeader) XML_EmitMainHeader();
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    if (SerialOf(d) != serial || !FecFamily(d) || isVirtualPortHBA(d)) continue;
    const bool ok = ResetOne(d, device, 0, hbaElement);
    failed |= !ok;
    last = ok ? 0 : kResetFailed;
  }
  if (bXmlOutPut && mainHeader) XML_EmitMainFooter();
  return failed ? kResetFailed : last;
}

uint32_t ResetAllAdaptersFECErrorCounters(int allPorts, int mainHeader, int hbaElement) {
  if (bXmlOutPut) XML_EmitMainHeader();
  bool failed = false;
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    if (!FecFamily(d) || isVirtualPortHBA(d) || CoreIsAdapterPortInMaintenanceMode(d)) continue;
    failed |= ResetAdapterFECErrorCounters(d, allPorts, mainHeader, hbaElement) != 0;
  }
  if (bXmlOutPut) XML_EmitMainFooter();
  return failed ? kResetFailed : 0;
}

}  // extern "C"

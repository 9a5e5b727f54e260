#include "cli/KeenSanCommands.h"

#include <cstdio>
#include <string>

#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "core/LocalDeviceList.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

constexpr int kQueryFailed = 920;
constexpr int kNotSupported = 923;
using hbacore::kMaintenanceMode;
// What the adapter library answers for a KeenSAN request it does not offer.
constexpr uint32_t kNoKeenSanRequest = 0x2000006D;
const char kQueryFailedText[] = "Failed to query KeenSAN driver parameter setting!";
const char kNoFcAdapters[] = "No compatible FC HBA(s) found in current system !";

bool FamilyWithoutKeenSan(const SDMDevice *device) { return CoreDeviceFamilyHas(device, kTraitNoKeenSan) != 0; }

// The outcome of the port's KeenSAN request: its text and result.
int Query(const SDMDevice *device, std::string *text) {
  char line[256];
  if (FamilyWithoutKeenSan(device)) {
    snprintf(line, sizeof line, "Keensan is not supported with HBA %u (%s)!", device->Instance,
             hbacore::StoredModel(device).c_str());
    *text = line;
    return kNotSupported;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "SDGetKeenSANStatusFC on HBA %d failed (%x - %s)", static_cast<int>(device->Instance),
                 kNoKeenSanRequest, SDGetErrorString(kNoKeenSanRequest));
  *text = kQueryFailedText;
  return kQueryFailed;
}

// A refusal: a status block in XML mode (never a success document for a
// failed query), else a printed line.
void Show(const std::string &text) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(1, text.c_str(), 0, 1, 1);
  else
    pafxPrint(text.c_str());
}

std::string MaintenanceText(const SDMDevice *device) {
  char line[256];
  snprintf(line, sizeof line, "Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
           static_cast<int>(device->Instance), hbacore::StoredModel(device).c_str());
  return line;
}

}  // namespace

extern "C" {

int GetKeenSANStatusFC(SDMDevice *device, int, int) {
  std::string text;
  const int result = device ? Query(device, &text) : kQueryFailed;
  // A missing port is a failed query; its text line stays empty.
  if (!device && bXmlOutPut) text = kQueryFailedText;
  Show(text);
  return result;
}

int GetKeenSANStatusFCAllAdapters(void) {
  SDMDeviceList *list = GetMyDeviceList();
  int result = kNotSupported;
  for (SDMDevice *port = list ? list->head : nullptr; port; port = port->next) {
    if (FamilyWithoutKeenSan(port)) continue;
    std::string text;
    result = Query(port, &text);
    Show(text);
    break;
  }
  if (result == kNotSupported) {
    if (bXmlOutPut)
      XML_EmitStatusMessage(1, kNoFcAdapters, 0, 0, 1);
    else
      pafxPrint(kNoFcAdapters);
  }
  PADMLogMessage(CORE_MSG_DEBUG, "GetKeenSANStatusFCAllAdapters: return %d", result);
  return result;
}

int ConfigureKeenSANFC(SDMDevice *device, uint32_t value) {
  if (!device) {
    Show("Adapter not found!");
    return kQueryFailed;
  }
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    Show(MaintenanceText(device));
    return kMaintenanceMode;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "ConfigureKeenSANFC: HBA instance = %d (%s), KeenSAN Val=%d",
                 static_cast<int>(device->Instance), hbacore::StoredModel(device).c_str(), value & 0xFF);
  std::string text;
  const int result = Query(device, &text);
  Show(text);
  return result;
}

int ConfigureKeenSANFCAllAdapters(uint32_t value) {
  SDMDeviceList *list = GetMyDeviceList();
  for (SDMDevice *port = list ? list->head : nullptr; port; port = port->next) {
    if (CoreIsAdapterPortInMaintenanceMode(port) || FamilyWithoutKeenSan(port)) continue;
    PADMLogMessage(CORE_MSG_DEBUG, "ConfigureKeenSANFCAllAdapters: HBA instance = %d, KeenSAN Val=%d",
                   static_cast<int>(port->Instance), value & 0xFF);
    std::string text;
    const int result = Query(port, &text);
    Show(text);
    return result;
  }
  Show(kNoFcAdapters);
  return kNotSupported;
}

}  // extern "C"

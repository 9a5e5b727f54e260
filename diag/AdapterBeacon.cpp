#include "diag/AdapterBeacon.h"

#include <cstdio>
#include <string>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "core/ZdCalls.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"

namespace {

constexpr int kNoPort = 8;
using hbacore::kMaintenanceMode;
constexpr int kRefused = 242;
constexpr int kNotSupported = 243;

constexpr char kNotFound[] = "Adapter not found!";
constexpr char kNotSupportedText[] =
    "Port beaconing is not supported with current HBA %u WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x!";
constexpr char kOnText[] = "HBA %u (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) Beacon: ON";
constexpr char kOffText[] = "HBA %u (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) Beacon: OFF";
constexpr char kUnableOnText[] =
    "Unable to turn the adapter port beaconning on (HBA %u - WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!";
constexpr char kUnableOffText[] =
    "Unable to turn the adapter port beaconning off (HBA %u - WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!";

// One of the texts above with the port's instance and port name.
std::string PortText(const char *format, const SDMDevice *port) {
  const uint8_t *w = sdm::Wwpn(port);
  char text[160];
  snprintf(text, sizeof text, format, port->Instance, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
  return text;
}

// A family with a beacon and none of the boards and port kinds without one.
bool SupportsBeacon(const SDMDevice *port) {
  return CoreDeviceFamilyHas(port, kTraitBeacon) && !isKedraVantryHBA(port) && !isMezzHBA(port) && !isTolvaneHBA(port) &&
         !isBrenlowHBA(port) && !isK9THBA(port) && !isVirtualPortHBA(port) && !isFCOeHBA(port);
}

bool KnownWord(uint32_t word) {
  return word == kBeaconWordOn || word == kBeaconWordOff || word == kBeaconWordNotSupported;
}

// The engine's output of a display or toggle: in XML mode a status block
// (an error status with its text, or success without text), else the text
// to the print sink.
void Show(bool error, const std::string &text) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(error ? 1 : 0, error ? text.c_str() : nullptr, 0, 1, 1);
  else
    pafxPrint(text.c_str());
}

// Asks the adapter to switch to `requested` (on or off); 0 or kRefused with
// the text of the outcome. A switched beacon is also the record's word from
// now on, so that the record does not show the state it had before.
int Switch(SDMDevice *port, uint32_t requested, std::string *text) {
  const bool on = requested == kBeaconWordOn;
  uint32_t rc = ZdCall(SDUpdateBeaconControl, port->DeviceHandle, requested);
  if (rc != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "SDUpdateBeaconControl returned 0x%x (%s)", rc, ZdErrorText(rc));
    *text = PortText(on ? kUnableOnText : kUnableOffText, port);
    return kRefused;
  }
  port->BeaconStatus = requested;
  *text = PortText(on ? kOnText : kOffText, port);
  return 0;
}

// The record's beacon word for the engine's display and toggle (not
// supported on a port without a beacon), logged with `format`. False, with
// the error shown and *result set, when there is no port or the word is
// neither on nor off.
bool EngineWord(SDMDevice *port, const char *format, uint32_t *word, int *result) {
  if (!port) {
    Show(true, kNotFound);
    *result = kNoPort;
    return false;
  }
  *word = SupportsBeacon(port) ? port->BeaconStatus : kBeaconWordNotSupported;
  PADMLogMessage(CORE_MSG_DEBUG, format, *word);
  if (*word == kBeaconWordOn || *word == kBeaconWordOff) return true;
  Show(true, PortText(kNotSupportedText, port));
  *result = kNotSupported;
  return false;
}

int BeaconStatusResult(int result) {
  PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterBeaconStatus: return %d\n", result);
  return result;
}

}  // namespace

extern "C" {

int GetAdapterBeaconStatus(SDMDevice *port, uint32_t *state) {
  if (!port || !state) return BeaconStatusResult(kNoPort);
  if (!SupportsBeacon(port)) {
    *state = kBeaconWordNotSupported;
    return BeaconStatusResult(CoreDeviceFamilyHas(port, kTraitBeacon) ? 0 : kNoPort);
  }
  if (CoreIsAdapterPortInMaintenanceMode(port)) {
    PADMLogMessage(CORE_MSG_WARNING, "GetAdapterBeaconStatus: returned %d (Adapter port in maintenance mode)",
                   kMaintenanceMode);
    return kMaintenanceMode;
  }
  uint32_t word = kBeaconWordUnknown;
  uint32_t rc = ZdCall(SDGetBeaconControl, port->DeviceHandle, &word);
  PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterBeaconStatus: Beacon status=0x%0x\n", word);
  if (rc != 0)
    PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterBeaconStatus: SDGetBeaconControl returned 0x%0x (%s)\n", rc,
                   ZdErrorText(rc));
  *state = KnownWord(word) ? word : kBeaconWordUnknown;
  return BeaconStatusResult(static_cast<int>(rc));
}

int UpdateAdapterBeacon(SDMDevice *port, uint32_t mode) {
  PADMLogMessage(CORE_MSG_DEBUG, "UpdateAdapterBeacon: beaconUpdateMode=0x%04x\n", mode);
  if (!port) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s", kNotFound);
    return kNoPort;
  }
  uint32_t current = kBeaconWordNotSupported;
  if (SupportsBeacon(port)) {
    uint32_t inMode = 0;
    if (CoreCheckAdapterPortMaintenanceModeForWrite(port, &inMode)) {
      PADMLogMessage(CORE_MSG_WARNING,
                     "UpdateAdapterBeacon: maintenance mode of HBA %u could not be read; beacon left as it is",
                     port->Instance);
      return kRefused;
    }
    if (inMode) {
      PADMLogMessage(CORE_MSG_WARNING, "UpdateAdapterBeacon: returned %d (Adapter port in maintenance mode)",
                     kMaintenanceMode);
      return kMaintenanceMode;
    }
    current = kBeaconWordUnknown;
    GetAdapterBeaconStatus(port, &current);
  }
  PADMLogMessage(CORE_MSG_DEBUG, "UpdateAdapterBeacon: uBeaconOption=0x%04x\n", current);
  uint32_t requested;
  if (current == kBeaconWordOn && mode == kBeaconWordOff) {
    requested = kBeaconWordOff;
  } else if (current == kBeaconWordOff && mode == kBeaconWordOn) {
    requested = kBeaconWordOn;
  } else if (current == kBeaconWordOn || current == kBeaconWordOff) {
    PADMLogMessage(CORE_MSG_DEBUG, "UpdateAdapterBeacon: returnVal=%d\n", 0);
    return 0;
  } else {
    PADMLogMessage(CORE_MSG_DEBUG, "%s", PortText(kNotSupportedText, port).c_str());
    return kNotSupported;
  }
  std::string text;
  int result = Switch(port, requested, &text);
  PADMLogMessage(CORE_MSG_DEBUG, "%s", text.c_str());
  return result;
}

int DisplayBeaconStatusOfSingleHBA(SDMDevice *port) {
  uint32_t word = 0;
  int result = 0;
  if (!EngineWord(port, "DisplayBeaconStatusOfSingleHBA: BeaconStatus=0x%x\n", &word, &result)) return result;
  Show(false, PortText(word == kBeaconWordOn ? kOnText : kOffText, port));
  return 0;
}

int SetAdapterBeacon(SDMDevice *port) {
  uint32_t word = 0;
  int result = 0;
  if (!EngineWord(port, "SetAdapterBeacon: BeaconStatus=0x%04x\n", &word, &result)) return result;
  std::string text;
  result = Switch(port, word == kBeaconWordOn ? kBeaconWordOff : kBeaconWordOn, &text);
  Show(result != 0, text);
  return result;
}

}  // extern "C"

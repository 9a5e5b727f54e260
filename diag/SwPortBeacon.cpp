// The engine's switch-port beacon: settings checks, display, and the Link
// Cable Beacon request with its reply.
#include "diag/SwPortBeacon.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/AdapterPredicates.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DriverCaps.h"
#include "core/SdmDevice.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

constexpr int kRows = 5;
constexpr int kInvalidValue = 244;
constexpr int kUnknownRow = 60;
constexpr uint32_t kElsLcb = 0x81;
constexpr uint32_t kLcbSize = 8;

struct Range {
  uint32_t low, high;
  const char *message;
};
// Indexed by the same row numbers as UserSwPortBeaconParam. Both bounds are inclusive, and
// reordering one table without the other would check a value against another setting's range.
const Range kRanges[kRows] = {
    {1, 2, "Invalid beacon command input!"},
    {1, 3, "Invalid LED flash input. Valid value must be from 1-3 (Normal/Warning/Critical)!"},
    {0, 3, "Invalid capability input. Valid value must be from 0-3!"},
    {0, 60, "Invalid frequency option. Valid value must be from 0-60!"},
    {0, 120, "Invalid duration input. Valid value must be from 0-120!"},
};

// Takes the short alias or the long name in any letter case. The row is not checked here, so
// callers keep it from 0 to kRows - 1.
bool RowNamed(int row, const char *name) {
  return strcasecmp(UserSwPortBeaconParam[row].Alias, name) == 0 ||
         strcasecmp(UserSwPortBeaconParam[row].Name, name) == 0;
}

// In XML mode a zero status is sent without the text, so success sentences appear in plain output
// only, while an error carries its text in both.
void Show(int xmlStatus, const std::string &text) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(xmlStatus, xmlStatus ? text.c_str() : nullptr, 0, 1, 1);
  else
    pafxPrint(text.c_str());
}

std::string PortText(const SDMDevice *d) {
  return hbacore::FormatText("%u (%s)", static_cast<unsigned>(d->Instance), hbacore::DisplayModel(d).c_str());
}

}  // namespace

extern "C" {

int ValidateSwPortBeaconParamName(const char *name) {
  if (!name) return -1;
  for (int row = 0; row < kRows; ++row)
    if (RowNamed(row, name)) return row;
  return -1;
}

// Checks the number and leaves the table as it is. A null buffer gives 244 before row or value is
// looked at, so even a valid value needs one. For row 4, 120 returns 0, while 121 copies the
// duration message and returns 244.
int ValidateSwPortBeaconParamVal(int row, uint32_t value, char *message, int, size_t messageSize) {
  if (!message) return kInvalidValue;
  if (row < 0 || row >= kRows) {
    snprintf(message, messageSize, "Invalid diagnostics option (value)!");
    return kUnknownRow;
  }
  if (value >= kRanges[row].low && value <= kRanges[row].high) return 0;
  snprintf(message, messageSize, "%s", kRanges[row].message);
  return kInvalidValue;
}

// Stores the text without a range check, so a caller that wants one uses
// ValidateSwPortBeaconParamVal first. An unknown name changes nothing.
void AddUserSwPortBeaconParam(const char *name, const char *value) {
  if (!name || !value) return;
  for (int row = 0; row < kRows; ++row) {
    if (!RowNamed(row, name)) continue;
    char *field = UserSwPortBeaconParam[row].Value;
    // Only the first 20 bytes of the 40-byte field are used, so a longer value is cut to 19
    // characters.
    memset(field, 0, 20);
    // The words on and off become 1 and 2 because the getter reads the text with atoi, which would
    // turn either word into 0. This applies to whichever row is named, not only to -BC.
    const char *stored = strcasecmp(value, "on") == 0 ? "1" : strcasecmp(value, "off") == 0 ? "2" : value;
    snprintf(field, 20, "%s", stored);
    CoreLogMessage(CORE_MSG_DEBUG, "AddUserSwPortBeaconParam: Added [%d]: %s %s\n", row, name, field);
  }
}

// Text without a leading number reads as 0, the same as a stored zero.
int GetUserSwPortBeaconParamValue(const char *name) {
  const int row = ValidateSwPortBeaconParamName(name);
  if (row < 0) return -1;
  return atoi(UserSwPortBeaconParam[row].Value);
}

int GetUserSwPortBeaconParamStr(const char *alias, char *out) {
  if (!alias || !out) return -1;
  for (int row = 0; row < kRows; ++row) {
    if (strcasecmp(UserSwPortBeaconParam[row].Alias, alias) != 0) continue;
    // No size is passed for out, so the caller's buffer must be able to take a full Value field,
    // terminator included.
    strcpy(out, UserSwPortBeaconParam[row].Value);
    return static_cast<int>(strlen(out));
  }
  return -1;
}

int DisplaySwPortBeaconConfig(void) {
  pafxPrint(std::string(55, '-').c_str());
  const char *command = UserSwPortBeaconParam[0].Value;
  if (strcasecmp(command, "on") == 0 || strcmp(command, "1") == 0)
    pafxPrint("Active Command : 1 (Beacon on)");
  else if (strcasecmp(command, "off") == 0 || strcmp(command, "2") == 0)
    pafxPrint("Active Command : 2 (Beacon off)");
  else
    pafxPrint(hbacore::FormatText("Active Command : %d (Unknown)", atoi(command)).c_str());
  const int mode = GetUserSwPortBeaconParamValue("-FM");
  static const char *const kModes[] = {"LED Flash Mode : %d (Normal)", "LED Flash Mode  : %d (Warning)",
                                       "LED Flash Mode  : %d (Critical)"};
  // Mode 1 picks kModes[0] and mode 3 picks kModes[2]; the range test guards the array, since the
  // setter stores numbers unchecked. Each text must keep exactly one %d.
  pafxPrint(
      hbacore::FormatText(mode >= 1 && mode <= 3 ? kModes[mode - 1] : "LED Flash Mode   : %d (Unknown)", mode).c_str());
  const int capability = GetUserSwPortBeaconParamValue("-CP");
  static const char *const kCapabilities[] = {"(Frequency/Duration options disabled)", "(Duration option enabled only)",
                                              "(Frequency option enabled only)",
                                              "(Frequency/Duration options enabled)"};
  pafxPrint(hbacore::FormatText("Capability     : %d %s", capability,
                                capability >= 0 && capability <= 3 ? kCapabilities[capability] : "(Unknown)")
                .c_str());
  pafxPrint(hbacore::FormatText("Frequency      : %d blinks/10 secs", GetUserSwPortBeaconParamValue("-FQ")).c_str());
  pafxPrint(hbacore::FormatText("Duration       : %d secs", GetUserSwPortBeaconParamValue("-DR")).c_str());
  return 0;
}

// When the send fails, *reply and *replySize stay as they were. A buffer allocated here belongs to
// the caller, who frees it; a buffer passed in must hold at least 8 bytes.
uint32_t CoreELSendLCB(SDMDevice *device, const uint8_t request[8], uint8_t **reply, uint32_t *replySize) {
  if (!device) return 0x20000075;
  if (!request || !reply || !replySize) return SD_STATUS_INVALID_PARAMETER;
  SdElsAddress to;
  memset(&to, 0, sizeof to);
  to.AddressType = SD_ADDRESS_PORT_ID;
  // FF:FF:FE is the well-known Fibre Channel address of the fabric port, so the switch port on
  // this link is reached without a lookup.
  to.Address[0] = 0xFF;
  to.Address[1] = 0xFF;
  to.Address[2] = 0xFE;
  CoreLogMessage(CORE_MSG_DEBUG, "Adress Type = 0x%x Destination %02x:%02x:%02x", to.AddressType, to.Address[0],
                 to.Address[1], to.Address[2]);
  uint8_t sent[kLcbSize];
  memcpy(sent, request, kLcbSize);
  CoreLogMessage(CORE_MSG_DEBUG, "CoreELSendLCB: %02x %02x %02x %02x %02x %02x %02x %02x", sent[0], sent[1], sent[2],
                 sent[3], sent[4], sent[5], sent[6], sent[7]);
  uint8_t answer[kLcbSize] = {};
  uint32_t size = kLcbSize;
  uint32_t status = SDSendElsPassThru(device->DeviceHandle, 0, &to, sent, kLcbSize, answer, &size, kElsLcb);
  if (status != 0) {
    CoreLogMessage(CORE_MSG_DEBUG, "CoreELSendLCB: SDSendElsPassThru failed: %s", SDGetErrorString(status));
    return status;
  }
  // Only what the reply buffer holds is handed on.
  if (size > kLcbSize) size = kLcbSize;
  if (!*reply) {
    *reply = static_cast<uint8_t *>(calloc(kLcbSize, 1));
    if (!*reply) return SD_STATUS_GENERAL_FAILURE;
  }
  // A short reply fills only its first bytes, so the caller has to look at *replySize before
  // reading further.
  memcpy(*reply, answer, size);
  *replySize = size;
  CoreLogMessage(CORE_MSG_DEBUG, "CoreELSendLCB reply: %02x %02x %02x %02x %02x %02x %02x %02x", answer[0], answer[1],
                 answer[2], answer[3], answer[4], answer[5], answer[6], answer[7]);
  return status;
}

// The first reply byte decides: 1 is enabled, 2 is disabled, and anything else or a null reply is
// reported as a failure with 105. No length is passed, so the caller makes sure that 8 bytes are
// there.
int CheckSwitchPortBeaconRetBuffer(SDMDevice *device, const uint8_t *reply) {
  if (!device) {
    Show(1, "No compatible HBA(s) found in current system !");
    return 105;
  }
  if (reply && reply[0] == 1) {
    const char *level = reply[4] == 2 ? "Warning" : reply[4] == 3 ? "Critical" : "Normal";
    // The duration comes high byte first: bytes 0x01 and 0x2C give 256 + 44 = 300 seconds.
    Show(0, hbacore::FormatText("Switch port beacon (%s) is enabled (%d blinks/10 secs for %d secs).", level, reply[5],
                                (reply[6] << 8) | reply[7]));
    return 0;
  }
  if (reply && reply[0] == 2) {
    Show(0, "Switch port beacon is disabled.");
    return 0;
  }
  Show(1, "Failed to enable/disable switch port beacon from HBA " + PortText(device));
  return 105;
}

int SendLCBCmdFromAdapterToSwitch(SDMDevice *device, uint8_t command, uint8_t flashMode, uint8_t capability,
                                  uint8_t frequency, uint16_t duration) {
  if (!device) return 105;
  // CheckSwitchPortBeaconRetBuffer reads the reply by the same layout, so the two must change
  // together. A duration of 120 is sent as 0x00, 0x78.
  const uint8_t request[kLcbSize] = {command,
                                     0,
                                     0,
                                     capability,
                                     flashMode,
                                     frequency,
                                     static_cast<uint8_t>(duration >> 8),
                                     static_cast<uint8_t>(duration)};
  uint8_t *reply = nullptr;
  uint32_t size = 0;
  const uint32_t status = CoreELSendLCB(device, request, &reply, &size);
  // Stays at 105 unless the send worked and all 8 bytes came back, since the reply check reads up
  // to byte 7.
  int result = 105;
  if (status == 0 && size == kLcbSize && reply) result = CheckSwitchPortBeaconRetBuffer(device, reply);
  // CoreELSendLCB allocates with calloc because reply starts out null; after a failed send it is
  // still null, which free accepts.
  free(reply);
  return result;
}

// Turns the port down before a setting is read or a frame is sent. The null test has to come
// first, since the later tests and messages use the device.
int SendLinkCableBeaconFromAdapterToSwitch(SDMDevice *device) {
  if (!device) {
    Show(1, "No compatible HBA(s) found in current system !");
    return 8;
  }
  if (isMezzHBA(device)) {
    Show(1, "This feature is not available with mezzanine HBA " + PortText(device));
    return 7;
  }
  if (CoreIsAdapterPortInMaintenanceMode(device) == 1) {
    Show(1, hbacore::FormatText("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                                static_cast<int>(device->Instance), hbacore::DisplayModel(device).c_str()));
    return 66;
  }
  // Settings are cut to the width of their request fields with no range check here: a stored 300
  // would go out as 44 in an 8-bit field.
  const auto low8 = [](int v) { return static_cast<uint8_t>(v & 0xFF); };
  const uint8_t command = low8(GetUserSwPortBeaconParamValue("-BC"));
  const uint8_t mode = low8(GetUserSwPortBeaconParamValue("-FM"));
  const uint8_t capability = low8(GetUserSwPortBeaconParamValue("-CP"));
  const uint8_t frequency = low8(GetUserSwPortBeaconParamValue("-FQ"));
  const uint16_t duration = static_cast<uint16_t>(GetUserSwPortBeaconParamValue("-DR") & 0xFFFF);
  CoreLogMessage(CORE_MSG_DEBUG, "SendLinkCableBeaconFromAdapterToSwitch: %u %u %u %u %u", command, mode, capability,
                 frequency, duration);
  return SendLCBCmdFromAdapterToSwitch(device, command, mode, capability, frequency, duration);
}

}  // extern "C"

/*
 * Keeps the user's requested congestion-management settings in a two-row global table, applies
 * them to one port or to the physical ports of an adapter, and prints a port's current profile as
 * text or XML. Names and values are checked by the parse functions, stored by
 * AddScmrProfileParamValue, then copied into a small byte record that CoreSetSCMRProfile receives.
 * The table is shared state, so it has to be reset and filled before a configure call; a row still
 * at -1 counts as not given. A separate global buffer holds the path of the external plot tool,
 * empty until a set or find call succeeds.
 */
#include "diag/ScmrProfileEngine.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreInit.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "core/PadmPreference.h"
#include "core/PortIdentity.h"
#include "core/VersionPredicates.h"
#include "core/ZdCalls.h"
#include "diag/ScmrProfile.h"
#include "flash/NvramCheck.h"
#include "output/DisplayText.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "zduapi/src/common/src/utils.h"

// Row order matters: ValidateScmrProfileParamName returns the row index, and both the value check
// and UpdateSCMRProfileUserSettings treat 0 as the control choice and 1 as the policy choice.
// Swapping the rows would apply the wrong ranges.
ScmrProfileParam ScmrProfileParams[2] = {{"RD", "RevertToDrv", -1}, {"AC", "Activation", -1}};

namespace {

// Returned for a rejected name or value. The callers compare these results as plain numbers, so
// they have to stay distinct from 0 (accepted) and -1 (missing argument).
constexpr int kInvalid = 60;
// Covers both "nothing was requested" and a change that could not be completed, so a caller can't
// tell the two apart from the number alone.
constexpr int kNoChange = 265;
constexpr int kUnreadable = 264;
// Bytes 0 to 2 are the ones used here: disabled flag, control, policy. The same buffer goes to the
// core for the set and then for the read back.
constexpr size_t kRecordSize = 16;
// Counts the terminating zero, so the longest path that can be kept is 259 characters.
constexpr size_t kPlotPathSize = 260;
constexpr uint32_t kDisabledVar = 137, kControlVar = 138, kPolicyVar = 141;
// Both functions that fill this buffer clear it first, so after a failed call it holds an empty
// string and not the previous path.
char g_plotToolPath[kPlotPathSize];

const char kInvalidSetting[] = "Invalid/unsupported congestion management profile setting!";

// Writes the text, cut to size - 1 characters and terminated by snprintf, and returns 60 in each
// case, which lets a validator reject and explain in one return statement. A size of 0 leaves the
// buffer untouched but still returns 60.
int Message(char *message, size_t size, const char *text) {
  if (size) snprintf(message, size, "%s", text);
  return kInvalid;
}

// Maps policy byte 2 to "Moderate", for example, and 5 or more to "Unknown", so a byte read from a
// port can't index past the table. The table has one name more than ValidateScmrProfileParamValue
// accepts: 4 can be displayed but not requested.
const char *PolicyName(uint8_t policy) {
  static const char *const kNames[] = {"Monitor Only", "Conservative", "Moderate", "Aggressive", "Defensive"};
  return policy < 5 ? kNames[policy] : "Unknown";
}

// Prints the refusal itself, so callers just return 66 without a message of their own. Only a
// result of exactly 1 counts as maintenance mode; with any other result the command goes on. The
// device must not be null, which is why callers test that first.
bool Maintenance(SDMDevice *d) {
  if (CoreIsAdapterPortInMaintenanceMode(d) != 1) return false;
  hbacore::EngineMessage("Command not supported when adapter port in maintenance mode (HBA %d - %s)!", static_cast<int>(d->Instance),
       sdm::Model(d));
  return true;
}

// Two ports belong to the same adapter when their serial numbers are equal as strings. This is how
// a command for a whole adapter finds its ports in the device list.
bool SameAdapter(SDMDevice *a, SDMDevice *b) {
  // The buffers start zeroed so that strcmp finds a terminated string even where a lookup writes
  // nothing.
  char x[64] = {0}, y[64] = {0};
  GetAdapterSerialNo(a, x);
  GetAdapterSerialNo(b, y);
  return strcmp(x, y) == 0;
}

}  // namespace

extern "C" {

// Puts the table back to its initial state. Without the reset to -1, a value stored for an earlier
// command would be applied again by the next one, since the table lives as long as the program.
void InitializeScmrProfile(void) {
  snprintf(ScmrProfileParams[0].Alias, sizeof ScmrProfileParams[0].Alias, "RD");
  snprintf(ScmrProfileParams[0].Name, sizeof ScmrProfileParams[0].Name, "RevertToDrv");
  snprintf(ScmrProfileParams[1].Alias, sizeof ScmrProfileParams[1].Alias, "AC");
  snprintf(ScmrProfileParams[1].Name, sizeof ScmrProfileParams[1].Name, "Activation");
  ScmrProfileParams[0].Value = ScmrProfileParams[1].Value = -1;
}

// Looks a name up by its long or short form and returns its row index; the other functions use
// that index to choose a range or read a value. A null or unknown name gives -1, which must be
// tested before indexing the table.
int ValidateScmrProfileParamName(const char *name) {
  if (!name) return -1;
  for (int i = 0; i < 2; ++i)
    if (striscmp(name, ScmrProfileParams[i].Name) == 0 || striscmp(name, ScmrProfileParams[i].Alias) == 0) return i;
  return -1;
}

// Checks a value against the range of its row: 0 or 1 for row 0, 0 to 3 for row 1. For example,
// index 1 with value 4 writes the policy text and returns 60, while value 3 returns 0 and leaves
// the message as it was.
int ValidateScmrProfileParamValue(int index, int value, char *message, size_t size) {
  if (!message) return -1;
  if (index == 0) {
    if (value == 0 || value == 1) return 0;
    return Message(message, size,
                   "Unsupported congestion management profile setting! Valid input is 0 (driver default) or 1 "
                   "(NVRAM)!");
  }
  if (index == 1) {
    if (value >= 0 && value <= 3) return 0;
    return Message(message, size,
                   "Unsupported congestion management profile setting! Valid input is 0 (Monitor only), 1 "
                   "(Conservative), 2 (Moderate) or 3 (Aggressive)!");
  }
  // Reached for an index that is neither row, including the -1 of a failed name lookup.
  return Message(message, size, kInvalidSetting);
}

// Checks a name and value given as text without storing anything; AddScmrProfileParamValue does
// the storing. "AC" with "2" finds row 1, converts to 2 and returns 0, while "RD" with "2" fails
// the range check and returns 60.
int ParseScmrProfileParams(const char *name, const char *value, char *message, size_t size) {
  if (!name || !value || !message) return -1;
  CoreLogMessage(CORE_MSG_DEBUG, "ParseScmrProfileParams: %s=%s", name, value);
  const int index = ValidateScmrProfileParamName(name);
  // The number check has to come before atoi, which returns 0 for text that isn't a number, and 0
  // is a valid setting for both rows.
  if (index < 0 || CheckNumber(value) < 0) return Message(message, size, kInvalidSetting);
  return ValidateScmrProfileParamValue(index, atoi(value), message, size) == 0 ? 0 : kInvalid;
}

// Stores the value without any range check, so ParseScmrProfileParams should have accepted the
// pair first. A later call for the same name replaces the earlier value. Returns 0 when a row
// matched and -1 for an unknown name or a null argument.
int AddScmrProfileParamValue(const char *name, const char *value) {
  if (!name || !value) return -1;
  int found = -1;
  for (auto &row : ScmrProfileParams)
    if (striscmp(name, row.Alias) == 0 || striscmp(name, row.Name) == 0) {
      row.Value = atoi(value);
      found = 0;
    }
  return found;
}

// A result of -1 can mean an unknown name or a known setting that was not given.
int GetScmrProfileParamValue(const char *name) {
  const int index = ValidateScmrProfileParamName(name);
  return index < 0 ? -1 : ScmrProfileParams[index].Value;
}

// Turns the settings table into the record for CoreSetSCMRProfile. Returns 0 when at least one
// setting was given, 265 when none was or the driver lacks support, and -1 for a missing device,
// an unsupported chip or a null record. Byte 0 is left alone, as the set function doesn't use it.
int UpdateSCMRProfileUserSettings(SDMDevice *device, uint8_t *record) {
  if (!device || !CoreDeviceFamilyHas(device, kTraitFeatureCongestion)) return -1;
  if (!CoreIsDriverWithSanCongMgmtProfileSupport(device)) {
    CoreLogMessage(CORE_MSG_DEBUG, "UpdateSCMRProfileUserSettings: Unsupported driver");
    return kNoChange;
  }
  // The two variables are read just for the debug log, and a failed read doesn't stop the update.
  // A caller should still know that this call refills the device's current NVRAM buffer.
  if (ZdCall(SDGetNVRam, device->DeviceHandle, 0u, 1u, device->DeviceCurrentNVRAM,
             static_cast<uint32_t>(kSdmNvramSize)) == SD_STATUS_OK)
    CoreLogMessage(CORE_MSG_DEBUG, "UpdateSCMRProfileUserSettings: NVRAM control=%u policy=%u",
                   SDGetVariableValue(device->DeviceHandle, device->DeviceCurrentNVRAM, kControlVar),
                   SDGetVariableValue(device->DeviceHandle, device->DeviceCurrentNVRAM, kPolicyVar));
  if (!record) return -1;
  int result = kNoChange;
  // A control choice alone also sets policy 1 (Conservative). With RD=0 the record becomes control
  // 0, policy 1; with RD=1 it becomes control 1, policy 1.
  if (ScmrProfileParams[0].Value != -1) {
    record[1] = static_cast<uint8_t>(ScmrProfileParams[0].Value);
    record[2] = 1;
    result = 0;
  }
  // Runs second on purpose of precedence: a policy request forces control to 1 (NVRAM) and
  // overwrites both bytes. With RD=0 and AC=2 both given, the record ends as control 1, policy 2.
  if (ScmrProfileParams[1].Value != -1) {
    record[1] = 1;
    record[2] = static_cast<uint8_t>(ScmrProfileParams[1].Value);
    result = 0;
  }
  return result;
}

// Applies the stored settings to one port through a chain of conditions in which each step runs
// only if the ones before it passed. The order is device, maintenance mode, chip, driver,
// allocation, table to record, set, then read back. Success needs both the set and the read back
// to return 0; the values read back are not compared with those requested.
int ConfigureHBAPortSCMRProfile(SDMDevice *device) {
  CoreLogMessage(CORE_MSG_DEBUG, "ConfigureHBAPortSCMRProfile: Enter...");
  int result;
  // Stays null on each branch ahead of the allocation, so the single CoreFree at the end is also
  // reached with a null pointer.
  uint8_t *record = nullptr;
  if (!device) {
    hbacore::EngineMessage("Adapter not found!");
    result = 8;
  } else if (Maintenance(device)) {
    result = 66;
  } else if (!CheckFeatureSupport(device, 6)) {
    hbacore::EngineMessage("Option is not supported with current HBA %u (%s)!", device->Instance, sdm::Model(device));
    result = 7;
  } else if (!CoreIsDriverWithSanCongMgmtProfileSupport(device)) {
    hbacore::EngineMessage("Command aborted (Unsupported OS or driver)!");
    result = 120;
  } else if (!(record = static_cast<uint8_t *>(CoreZMalloc(kRecordSize)))) {
    hbacore::EngineMessage("Unable to allocate memory!");
    result = kNoChange;
  } else if (UpdateSCMRProfileUserSettings(device, record) != 0) {
    hbacore::EngineMessage("Command aborted. No change in congestion management profile!");
    result = kNoChange;
  } else if ((result = CoreSetSCMRProfile(device, record)) != 0) {
    // the core's refusal, unchanged
  } else if (CoreGetSCMRProfile(device, record) != 0) {
    hbacore::EngineMessage("Unable to apply new congestion management profile settings to HBA %u (%s!", device->Instance,
         sdm::Model(device));
    result = kNoChange;
  } else {
    // The confirmation is given in one form only, as an XML status or as a text line, so that
    // plain text doesn't end up inside an XML document.
    if (bXmlOutPut)
      XML_EmitStatusMessage(0, nullptr, 0, 1, 1);
    else
      hbacore::EnginePrint("HBA %u (%s) configuration has been updated. System reboot not required.", device->Instance,
           sdm::Model(device));
    result = 0;
  }
  // The one place where the record is released; a new branch should fall through to here and not
  // return early.
  CoreFree(record);
  CoreLogMessage(CORE_MSG_DEBUG, "ConfigureHBAPortSCMRProfile: returned %d...", result);
  return result;
}

// Entry point for the configure command. With all set, it applies the settings to each physical
// port that shares the given port's serial number; otherwise to the given port alone. The shared
// checks run first, so an unsupported adapter is refused once and not once per port.
int ConfigureAdapterSCMRProfile(SDMDevice *device, int all) {
  int result;
  if (!device) {
    hbacore::EngineMessage("No compatible HBA(s) found in current system !");
    result = 8;
  } else if (!CoreDeviceFamilyHas(device, kTraitFeatureCongestion)) {
    hbacore::EngineMessage("Congestion management is not supported with HBA %u (%s)", device->Instance, sdm::Model(device));
    result = 121;
  } else if (Maintenance(device)) {
    result = 66;
  } else if (!CoreIsDriverWithSanCongMgmtProfileSupport(device)) {
    hbacore::EngineMessage("Command aborted (Unsupported OS or driver)!");
    result = 120;
  } else if (all) {
    // This value is what the caller gets when no physical port in the list matches, or when there
    // is no list.
    result = 8;
    SDMDeviceList *list = GetMyDeviceList();
    // Virtual ports are passed over without a message here, whereas naming one directly is refused
    // with 286 below. Each matching port goes through its own maintenance and support checks in
    // ConfigureHBAPortSCMRProfile.
    for (SDMDevice *d = list ? list->head : nullptr; d; d = d->next)
      if (!isVirtualPortHBA(d) && SameAdapter(d, device)) result = ConfigureHBAPortSCMRProfile(d);
  } else if (isVirtualPortHBA(device)) {
    const uint8_t *w = sdm::Wwpn(device);
    hbacore::EngineMessage("Option not supported with NPIV port (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!", w[0], w[1], w[2], w[3],
         w[4], w[5], w[6], w[7]);
    result = 286;
  } else {
    result = ConfigureHBAPortSCMRProfile(device);
  }
  CoreLogMessage(CORE_MSG_DEBUG, "ConfigureAdapterSCMRProfile: return %d", result);
  return result;
}

// Prints one port's identity and profile. In XML mode, document asks for the outer header and
// closing status, and element for the wrapper around this HBA; DisplayAdapterSANCongMgmtOption
// passes document as 0 when it writes the outer parts itself. In text mode both arguments have no
// effect.
int DisplayHBAPortSCMRProfile(SDMDevice *device, int document, int element) {
  int result = 0;
  if (!device) {
    hbacore::EngineMessage("Adapter not found!");
    result = 8;
  } else if (Maintenance(device)) {
    result = 66;
  }
  // Refusals leave here, before any header is written and before the device is used further.
  if (result != 0) {
    CoreLogMessage(CORE_MSG_DEBUG, "DisplayHBAPortSCMRProfile: Return %d", result);
    return result;
  }
  if (bXmlOutPut) {
    if (document) XML_EmitMainHeader();
    XML_EmitHBAHeaderFooter(element ? device : nullptr, element ? 1 : 0, 0);
  } else {
    pafxPrint(std::string(60, '-').c_str());
    hbacore::EnginePrint("HBA Model                      : %s", sdm::Model(device));
    hbacore::EnginePrint("HBA Instance                   : %u", device->Instance);
    // A virtual port shows its own number, taken from the device node property at offset 250, in
    // place of the physical port index.
    if (isVirtualPortHBA(device))
      hbacore::EnginePrint("Virtual Port                   : %d", static_cast<int>(sdm::Get16(device->DeviceNodeProperty, 250)));
    else
      hbacore::EnginePrint("HBA Port                       : %d", static_cast<int>(GetPortIndex(device)));
    const uint8_t *n = sdm::Wwnn(device), *p = sdm::Wwpn(device), *id = sdm::PortId(device);
    hbacore::EnginePrint("Node Name                      : %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", n[0], n[1], n[2], n[3], n[4],
         n[5], n[6], n[7]);
    hbacore::EnginePrint("Port Name                      : %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", p[0], p[1], p[2], p[3], p[4],
         p[5], p[6], p[7]);
    hbacore::EnginePrint("Port ID                        : %02x:%02x:%02x", id[0], id[1], id[2]);
    char status[64] = {0};
    // Passing one byte less than the buffer holds keeps the last zero byte as terminator.
    GetAdapterStatus(device, status, sizeof status - 1);
    hbacore::EnginePrint("HBA Status                     : %s", status);
  }
  auto *record = static_cast<uint8_t *>(CoreZMalloc(kRecordSize));
  if (!record) {
    hbacore::EngineMessage("Unable to allocate memory!");
    return 115;
  }
  const int read = CoreGetSCMRProfile(device, record);
  // Uses byte 0, where nonzero means disabled. The text is printed only in the branch that accepts
  // the read result.
  const char *configured = record[0] ? "Disable" : "Enable";
  // An unsupported driver still counts as a successful display: just the configuration status is
  // shown, since byte 0 is an NVRAM value, and the control and policy lines are left out.
  if (read == 0 || read == kScmrProfileDriverUnsupported) {
    if (bXmlOutPut) {
      pafxPrint("\t<HSCM>");
      if (read == 0) {
        hbacore::EnginePrint("\t\t<ConfigurationStatus>%s</ConfigurationStatus>", record[0] ? "Disabled" : "Enabled");
        // Only the lowest bit of the control byte decides the text: 1 gives "NVRAM" and 0 gives
        // "Driver Settings".
        hbacore::EnginePrint("\t\t<ProfileManagement>%s</ProfileManagement>", (record[1] & 1) ? "NVRAM" : "Driver Settings");
        hbacore::EnginePrint("\t\t<ProfileActivation>%s</ProfileActivation>", PolicyName(record[2]));
      } else {
        hbacore::EnginePrint("\t\t<HSCMConfigurationStatus>%s</HSCMConfigurationStatus>", record[0] ? "Disabled" : "Enabled");
      }
      pafxPrint("\t</HSCM>");
      if (element) XML_EmitHBAHeaderFooter(nullptr, 0, 1);
      if (document) XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
    } else {
      hbacore::EnginePrint("HSCM Configuration Status      : %s", configured);
      if (read == 0) {
        hbacore::EnginePrint("HSCM Profile Management        : %s", (record[1] & 1) ? "NVRAM" : "Driver Settings");
        hbacore::EnginePrint("HSCM Profile Activation        : %s", PolicyName(record[2]));
      }
    }
    // Also replaces the driver-unsupported case with success, so the caller sees 0 for the
    // shortened display.
    result = 0;
  } else if (read == kScmrProfileChipUnsupported) {
    hbacore::EngineMessage("Option is not supported with current HBA %u (%s)!", device->Instance, sdm::Model(device));
    result = kUnreadable;
  } else {
    hbacore::EngineMessage("Unable to retrieve congestion management profile settings of HBA %u (%s)!", device->Instance,
         sdm::Model(device));
    result = kUnreadable;
  }
  CoreFree(record);
  CoreLogMessage(CORE_MSG_DEBUG, "DisplayHBAPortSCMRProfile: Return %d", result);
  return result;
}

// Entry point for the display command. Option 0 shows the given port; any other value shows each
// port with the same serial number. Unlike the configure path, the loop doesn't filter out virtual
// ports.
int DisplayAdapterSANCongMgmtOption(SDMDevice *device, int option) {
  if (!device) {
    hbacore::EngineMessage("No compatible HBA(s) found in current system !");
    return 8;
  }
  if (!CoreDeviceFamilyHas(device, kTraitFeatureCongestion)) {
    hbacore::EngineMessage("Congestion management is not supported with HBA %u (%s)", device->Instance, sdm::Model(device));
    return 121;
  }
  if (Maintenance(device)) return 66;
  const int x = bXmlOutPut ? 1 : 0;
  // A single port writes the complete XML document by itself, so both flags follow the output
  // mode.
  if (option == 0) return DisplayHBAPortSCMRProfile(device, x, x);
  // For several ports the document header is written once here and the closing status once after
  // the loop. The ports between them get document 0, otherwise each would open a document of its
  // own.
  if (bXmlOutPut) XML_EmitMainHeader();
  int result = 0;
  SDMDeviceList *list = GetMyDeviceList();
  for (SDMDevice *d = list ? list->head : nullptr; d; d = d->next)
    if (SameAdapter(d, device)) result = DisplayHBAPortSCMRProfile(d, 0, x);
  if (bXmlOutPut) XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  return result;
}

// Returns the value of NVRAM variable 137, or 1 when it can't be determined: null device,
// unsupported chip, failed read or NVRAM that doesn't validate. A result of 1 therefore doesn't
// prove that the port stores that value. The read refills the device's current NVRAM buffer.
int GetAdapterNvramScmDisableOpt(SDMDevice *device) {
  if (!device) return 1;
  if (!CoreDeviceFamilyHas(device, kTraitFeatureCongestion)) {
    CoreLogMessage(CORE_MSG_DEBUG, "GetAdapterNvramScmDisableOpt: SDGetNVRam() return 0x%x", 0x20000075u);
    return 1;
  }
  if (ZdCall(SDGetNVRam, device->DeviceHandle, 0u, 1u, device->DeviceCurrentNVRAM,
             static_cast<uint32_t>(kSdmNvramSize)) != SD_STATUS_OK ||
      !CoreIsValidNvram(device, device->DeviceCurrentNVRAM, static_cast<uint32_t>(kSdmNvramSize)))
    return 1;
  return static_cast<int>(SDGetVariableValue(device->DeviceHandle, device->DeviceCurrentNVRAM, kDisabledVar));
}

// Replaces the stored path without checking that the file exists. A null or overlong path is
// refused, not cut: 259 characters fit and 260 return -1.
int PADMSetExternalPlotToolPath(const char *path) {
  memset(g_plotToolPath, 0, sizeof g_plotToolPath);
  if (!path || strlen(path) >= kPlotPathSize) return -1;
  memcpy(g_plotToolPath, path, strlen(path));
  return 0;
}

// Builds the tool path from the directory in the preference file and keeps it only if the file
// passes the tests below. Returns 0 when a path was stored; a missing file, missing property or
// failed test gives -1 with the buffer empty.
int PADMFindExternalPlotToolPath(void) {
  memset(g_plotToolPath, 0, sizeof g_plotToolPath);
  FILE *file = PADMOpenPreferenceFile(PADMGetConfigFileName(), 0);
  if (!file) return -1;
  int result = -1;
  const char *dir = PrefGetProperty(file, "node.app.external.plot.path");
  if (dir) {
    char tool[kPlotPathSize];
    // A directory of "/usr/bin" gives "/usr/bin/gnuplot" and n = 16. snprintf returns the length
    // it needed, so n of 260 or more means the text was cut, and such a path is rejected. That
    // leaves at most 251 characters for the directory.
    const int n = snprintf(tool, sizeof tool, "%s/%s", dir, "gnuplot");
    // Filled by stat inside the condition below. The order of the tests matters: the fields may be
    // read only after stat has returned 0.
    struct stat st;
    // Run only a root-owned regular program nobody else can replace.
    if (n > 0 && static_cast<size_t>(n) < sizeof tool && stat(tool, &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == 0 && (st.st_mode & S_IXUSR) && !(st.st_mode & (S_IWGRP | S_IWOTH))) {
      // At most 259 bytes are copied, so the zero left by the memset above ends the string.
      memcpy(g_plotToolPath, tool, static_cast<size_t>(n));
      result = 0;
    }
  }
  // Closed only after the property text has been used, and reached whether or not a tool was
  // accepted.
  PrefClosePreferenceFile(file);
  return result;
}

// Returns the shared buffer itself, not a copy, so the text changes with the next set or find
// call. It is never null; an empty string means that no path is stored.
const char *CoreGetExternalPlotToolPath(void) { return g_plotToolPath; }

}  // extern "C"

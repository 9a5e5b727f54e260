/*
 * Requests the MPI firmware dump for one port, or for the ports that share an adapter, and reports
 * the outcome as an XML status or as console text. Both ways go through DumpOnce, which turns the
 * core library's answer into a result code and a message in the caller's buffer. The adapter-wide
 * call writes the main XML header and footer itself, so the messages between them are shown
 * without wrapping of their own.
 */
#include "diag/MpiFwDump.h"

#include <cstdio>
#include <cstring>

#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"

namespace {

// Keeps an adapter that has no dump apart from a request that failed.
constexpr int kNoDumpAnswer = 26;

// The result and message of one dump read into text.
int DumpOnce(const SDMDevice *device, const SDMDevice *named, const char *path, char *text, size_t size) {
  const int answer = CoreGetMpiFwDump();
  if (answer == 0) {
    // The instance number belongs to the port being tried, while the model comes from the port the
    // caller named; in the adapter-wide call the two can differ.
    snprintf(text, size, "MPI firmware dump of HBA %u (%s) has been saved as %s", device->Instance, sdm::Model(named),
             path);
    return 0;
  }
  if (answer == kNoDumpAnswer) {
    snprintf(text, size, "HBA %u (%s) doesn't have MPI firmware dump", device->Instance, sdm::Model(named));
    return kMpiDumpNone;
  }
  snprintf(text, size, "Failed to retrieve MPI firmware dump of HBA %u (%s)!", device->Instance, sdm::Model(named));
  return kMpiDumpFailed;
}

void Show(int error, const char *text, int header, int footer) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(error, text, 0, header, footer);
  else
    pafxPrint(text);
}

}  // namespace

extern "C" {

int GetAdapterMpiFwDump(SDMDevice *device, const char *path) {
  char text[512];
  int result;
  if (!device) {
    Show(1, "No compatible HBA(s) found in current system !", 1, 1);
    result = kMpiDumpNoPort;
  } else if (!CoreDeviceFamilyHas(device, kTraitMpiDump)) {
    snprintf(text, sizeof text, "Option is not supported with current HBA %u (%s)!", device->Instance,
             sdm::Model(device));
    Show(1, text, 1, 1);
    result = kMpiDumpNoFamily;
  } else {
    // A null path becomes an empty text, because it is formatted with %s in the success message.
    result = DumpOnce(device, device, path ? path : "", text, sizeof text);
    // A port without a dump is shown with the error flag too, not just a failed request.
    Show(result == 0 ? 0 : 1, text, 1, 1);
  }
  CoreLogMessage(CORE_MSG_DEBUG, "GetAdapterMpiFwDump: Return %d", result);
  return result;
}

int GetAdapterMpiFwDumpAll(SDMDevice *device, const char *path) {
  if (!device) {
    Show(1, "No compatible HBA(s) found in current system !", 1, 1);
    return kMpiDumpNoPort;
  }
  if (bXmlOutPut)
    XML_EmitMainHeader();
  else
    pafxPrint("Retrieving Mpi firmware dump, please wait...");
  char serial[64] = {0}, other[64];
  GetAdapterSerialNo(device, serial);
  // Remains the answer when no physical port in the list matches the serial number.
  int result = kMpiDumpNoPort;
  SDMDeviceList *list = GetMyDeviceList();
  for (SDMDevice *d = list ? list->head : nullptr; d; d = d->next) {
    if (isVirtualPortHBA(d)) continue;
    // Cleared on each pass, so the serial number of the previous port cannot be compared again.
    memset(other, 0, sizeof other);
    GetAdapterSerialNo(d, other);
    if (strcmp(serial, other) != 0) continue;
    if (bXmlOutPut) XML_EmitHBAHeader(d);
    char text[512];
    result = DumpOnce(d, device, path ? path : "", text, sizeof text);
    if (result == 0) {
      if (bXmlOutPut)
        XML_EmitStatusMessage(0, nullptr, 0, 0, 0);
      else
        pafxPrint(text);
    } else {
      Show(1, text, 0, 0);
    }
    if (bXmlOutPut) XML_EmitHBAFooter(d);
    // The first success ends the walk, after the port's XML element has been closed. Without a
    // success the result is that of the last port tried.
    if (result == 0) break;
  }
  if (bXmlOutPut) XML_EmitMainFooter();
  CoreLogMessage(CORE_MSG_DEBUG, "GetAdapterMpiFwDumpAll: returned %d", result);
  return result;
}

int ForceAdapterMpiFwDump(SDMDevice *) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(1, "This feature is not available or disabled!", 0, 1, 1);
  else
    pafxPrint("This feature is not available or disabled!");
  return kMpiDumpForceUnavailable;
}

}  // extern "C"

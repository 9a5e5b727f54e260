// Firmware dumps of one port or of every port of an adapter, appended to the
// caller's file, with the engine's messages and result codes.
#include "diag/FirmwareDump.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/AtomicFile.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/DumpFiles.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "core/ZdCalls.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"

namespace {

constexpr int kNoPort = 8;
constexpr int kNoMemory = 115;
constexpr int kFileFailure = -1;
constexpr int32_t kProbeSize = 260;

constexpr char kNoCompatible[] = "No compatible HBA(s) found in current system !";
constexpr char kTooOld[] = "Operation is not supported with current HBA %u (%s)!";
constexpr char kRetrieving[] = "Retrieving adapter firmware dump, please wait...";

#define FWD_LOG(...) PADMLogMessage(CORE_MSG_DEBUG, __VA_ARGS__)

unsigned long InstanceOf(const SDMDevice *port) { return port->Instance; }

void LogTime() {
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  const int hour = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  char text[16];
  snprintf(text, sizeof text, "%02d:%02d:%02d %s", hour, t.tm_min, t.tm_sec, t.tm_hour < 12 ? "AM" : "PM");
  FWD_LOG("GetAdapterFirmwareDump: Current Time: %s", text);
}

// Appends the dump to the caller's file in one write; false (logged) when the
// file cannot be opened or takes fewer bytes.
bool AppendDump(const char *path, int mode, const uint8_t *data, size_t length) {
  FILE *f = path ? hbacore::OpenOutputNoFollow(path, mode != 0 ? "a+" : "a+b") : nullptr;
  if (!f) {
    FWD_LOG("GetAdapterFirmwareDump: Unable to open file (%s)!", path ? path : "");
    return false;
  }
  setvbuf(f, nullptr, _IONBF, 0);
  const size_t written = length ? fwrite(data, 1, length, f) : 0;
  FWD_LOG("GetAdapterFirmwareDump: byteWritten=%d", static_cast<int>(written));
  const bool closed = fclose(f) == 0;
  return closed && written == length;
}

// The result of a failed dump by the adapter library's status, logged.
int Failure(const SDMDevice *port, int status, int32_t size) {
  const std::string model = hbacore::StoredModel(port);
  switch (static_cast<uint32_t>(status)) {
    case SD_STATUS_OK:
      break;
    case SD_STATUS_NOT_SUPPORTED:
      FWD_LOG("GetAdapterFirmwareDump: FC dump is not supported with specified adapter (instance %lu - %s).",
              InstanceOf(port), model.c_str());
      break;
    case SD_STATUS_BUFFER_TOO_SMALL:
      FWD_LOG("GetAdapterFirmwareDump: buffer size = %d", static_cast<int>(size));
      FWD_LOG("GetAdapterFirmwareDump: Unable to issue a firmware dump command on the specified adapter "
              "(instance %lu - %s)!",
              InstanceOf(port), model.c_str());
      break;
    case SD_STATUS_GENERAL_FAILURE:
      FWD_LOG("GetAdapterFirmwareDump: Out of memory");
      break;
    default:
      FWD_LOG("GetAdapterFirmwareDump: Unable to issue a firmware dump command on the specified adapter "
              "(instance %lu - %s).",
              InstanceOf(port), model.c_str());
      break;
  }
  return status;
}

// The dump read into a buffer of the size the probe reported.
int DumpFromBuffer(SDMDevice *port, int mode, const char *path, int32_t size) {
  auto *buffer = static_cast<uint8_t *>(CoreZMalloc(static_cast<size_t>(size)));
  if (!buffer) {
    FWD_LOG("GetAdapterFirmwareDump: Unable to allocate memory");
    return kNoMemory;
  }
  const uint32_t status = CoreGetFirmwareDumpData(port, buffer, static_cast<uint32_t>(size), mode);
  int result = static_cast<int>(status);
  if (status == SD_STATUS_OK)
    result = AppendDump(path, mode, buffer, static_cast<size_t>(size)) ? 0 : kFileFailure;
  CoreFree(buffer);
  return Failure(port, result, size);
}

// The dump the driver wrote to a file: copied to the caller's file, then
// removed (kept when it could not be copied).
int DumpFromFile(SDMDevice *port, int mode, const char *path, const char *dumpFile) {
  uint8_t *data = nullptr;
  int32_t length = 0;
  int result = hbacore::ReadDumpDirFile(dumpFile, &data, &length);
  if (result == 0) {
    result = AppendDump(path, mode, data, static_cast<size_t>(length)) ? 0 : kFileFailure;
    if (result == 0 && hbacore::RemoveDumpDirFile(dumpFile) != 0)
      FWD_LOG("GetAdapterFirmwareDump: Unable to delete file (%s)!", dumpFile);
  }
  free(data);
  return Failure(port, result, length);
}

// The engine's output of a message: an XML status block, or the print sink.
void Show(const std::string &text, int header, int footer) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(1, text.c_str(), 0, header, footer);
  else
    pafxPrint(text.c_str());
}

std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char *format, ...) {
  char text[512];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  return text;
}

// The message and code of a dump's result, in the mini-dump or the RISC
// wording; `all` selects the texts of the all-ports command.
int Outcome(SDMDevice *port, int result, bool mini, bool all, const char *path, std::string *text) {
  const unsigned instance = port->Instance;
  const std::string model = hbacore::StoredModel(port);
  const char *m = model.c_str();
  switch (static_cast<uint32_t>(result)) {
    case 0:
      *text = mini ? Format("Firmware mini dump of HBA %u (%s) has been saved as %s", instance, m, path)
                   : Format("RISC firmware dump of HBA %u (%s) has been saved as %s", instance, m, path);
      return kFwDumpSaved;
    case SD_STATUS_NOT_SUPPORTED:
      *text = all    ? Format("Firmware dump capability is not supported with HBA %u (%s)", instance, m)
              : mini ? Format("Firmware mini dump is not supported with HBA %u (%s)", instance, m)
                     : Format("RISC firmware dump is not supported with HBA %u (%s)", instance, m);
      return kFwDumpNotSupported;
    case SD_STATUS_BUFFER_TOO_SMALL:
      *text = mini ? Format("Failed to retrieve firmware mini dump of HBA %u (%s). Buffer too small!", instance, m)
                   : Format("Failed to retrieve RISC firmware dump of HBA %u (%s). Buffer too small!", instance, m);
      return kFwDumpBufferTooSmall;
    case SD_STATUS_GENERAL_FAILURE:
      *text = "Out of memory";
      return kFwDumpOutOfMemory;
    case SD_STATUS_NO_FW_DUMP: {
      const int number = static_cast<int>(GetPortIndex(port));
      if (all)
        *text = mini ? Format("Adapter port %d has no mini dump (instance %u - %s).", number, instance, m)
                     : Format("Adapter port %d has no FC dump (instance %u - %s).", number, instance, m);
      else
        *text = mini ? Format("No Mini dump available with adapter port %d (instance %u - %s).", number, instance, m)
                     : Format("No Risc FW dump available with adaptert port %d (instance %u - %s).", number,
                              instance, m);
      return kFwDumpNoDump;
    }
    default:
      *text = mini ? Format("Unable to issue firmware mini dump request of HBA %u (%s)!", instance, m)
                   : Format("Unable to issue RISC firmware dump request of HBA %u (%s)!", instance, m);
      return kFwDumpRequestFailed;
  }
}

}  // namespace

extern "C" {

int GetAdapterFirmwareDump(SDMDevice *port, int mode, const char *path) {
  FWD_LOG("GetAdapterFirmwareDump: Enter...");
  if (!port) {
    FWD_LOG("GetAdapterFirmwareDump: Adapter not found!");
    return kNoPort;
  }
  if (!CoreDeviceFamilyHas(port, kTraitFirmwareDump)) {
    FWD_LOG("GetAdapterFirmwareDump: Option is unsupported with selected HBA (instance %lu - %s)!", InstanceOf(port),
            hbacore::StoredModel(port).c_str());
    return kFwDumpChipTooOld;
  }
  LogTime();
  auto *probe = static_cast<char *>(CoreZMalloc(kProbeSize));
  if (!probe) {
    FWD_LOG("GetAdapterFirmwareDump: Unable to allocate memory");
    return kNoMemory;
  }
  FWD_LOG("GetAdapterFirmwareDump: Calling CoreGetDumpDataSize()...");
  int32_t size = kProbeSize;
  const int status = CoreGetDumpDataSize(port, probe, &size);
  FWD_LOG("GetAdapterFirmwareDump: CoreGetDumpDataSize() return 0x%x (%s) bufsize=%d", static_cast<unsigned>(status),
          ZdErrorText(static_cast<uint32_t>(status)), static_cast<int>(size));
  int result;
  switch (static_cast<uint32_t>(status)) {
    case SD_STATUS_OK:
    case SD_STATUS_BUFFER_TOO_SMALL:
      CoreFree(probe);
      if (size <= 0) {
        FWD_LOG("GetAdapterFirmwareDump: Unable to retrieve firmware dump of HBA instance %lu", InstanceOf(port));
        result = Failure(port, status, size);
      } else {
        result = DumpFromBuffer(port, mode, path, size);
      }
      break;
    case SD_STATUS_FW_DUMP_IN_FILE: {
      char dumpFile[kProbeSize];
      const size_t n = strnlen(probe, kProbeSize - 1);
      memcpy(dumpFile, probe, n);
      dumpFile[n] = '\0';
      CoreFree(probe);
      result = DumpFromFile(port, mode, path, dumpFile);
      break;
    }
    case SD_STATUS_NO_FW_DUMP:
      CoreFree(probe);
      FWD_LOG("GetAdapterFirmwareDump: HBA instance %lu has no firmware dump.", InstanceOf(port));
      FWD_LOG("GetAdapterFirmwareDump: Current adapter has no firmware dump (instance %lu - %s).", InstanceOf(port),
              hbacore::StoredModel(port).c_str());
      result = status;
      break;
    default:
      CoreFree(probe);
      FWD_LOG("GetAdapterFirmwareDump: Unable to retrieve firmware dump of HBA instance %lu", InstanceOf(port));
      result = Failure(port, status, size);
      break;
  }
  LogTime();
  FWD_LOG("GetAdapterFirmwareDump: return 0x%x", static_cast<unsigned>(result));
  return result;
}

int GetAdapterPortFirmwareDump(SDMDevice *port, int mode, const char *path) {
  FWD_LOG("GetAdapterPortFirmwareDump: Enter...");
  int code;
  if (!port) {
    Show(kNoCompatible, 1, 1);
    code = kFwDumpRequestFailed;
  } else if (isVirtualPortHBA(port)) {
    const uint8_t *w = sdm::Wwpn(port);
    Show(Format("Ignored virtual HBA (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!", w[0], w[1], w[2], w[3], w[4], w[5],
                w[6], w[7]),
         1, 1);
    code = kFwDumpVirtualPort;
  } else if (!CoreDeviceFamilyHas(port, kTraitFirmwareDump)) {
    Show(Format(kTooOld, port->Instance, hbacore::StoredModel(port).c_str()), 1, 1);
    code = kFwDumpChipTooOld;
  } else {
    if (!bXmlOutPut) pafxPrint(kRetrieving);
    std::string text;
    code = Outcome(port, GetAdapterFirmwareDump(port, mode, path), CoreDeviceFamilyHas(port, kTraitMiniDump) != 0,
                   false, path ? path : "", &text);
    Show(text, 1, 1);
  }
  FWD_LOG("GetAdapterPortFirmwareDump: returned %d", code);
  return code;
}

int GetAdapterPortFirmwareDumpRaw(SDMDevice *port, const char *path) { return GetAdapterPortFirmwareDump(port, 0, path); }

int GetAdapterFirmwareDumpAll(SDMDevice *port, int mode, const char *path) {
  FWD_LOG("GetAdapterFirmwareDumpAll: Enter...");
  int code = kNoPort;
  if (!port) {
    Show(kNoCompatible, 1, 1);
  } else if (!CoreDeviceFamilyHas(port, kTraitFirmwareDump)) {
    Show(Format(kTooOld, port->Instance, hbacore::StoredModel(port).c_str()), 1, 1);
    code = kFwDumpChipTooOld;
  } else {
    if (bXmlOutPut)
      XML_EmitMainHeader();
    else
      pafxPrint(kRetrieving);
    const bool mini = CoreDeviceFamilyHas(port, kTraitMiniDumpAll) != 0;
    char serial[32], other[32];
    GetAdapterSerialNo(port, serial);
    for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
      if (isVirtualPortHBA(d)) continue;
      GetAdapterSerialNo(d, other);
      if (strcmp(serial, other) != 0) continue;
      std::string text;
      code = Outcome(d, GetAdapterFirmwareDump(d, mode, path), mini, true, path ? path : "", &text);
      Show(text, 0, 0);
    }
    if (bXmlOutPut) XML_EmitMainFooter();
  }
  FWD_LOG("GetAdapterFirmwareDumpAll: returned %d", code);
  return code;
}

int ForceAdapterFirmwareDump(void) {
  Show("Selected functionality is not available with this version.", 1, 1);
  return 0;
}

}  // extern "C"

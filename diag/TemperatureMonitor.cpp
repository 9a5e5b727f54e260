// The stand-alone engine's temperature monitors (every adapter, or one) and
// its one-shot temperature command.
#include <cstring>
#include <ctime>
#include <string>

#include "core/AdapterPredicates.h"
#include "core/AtomicFile.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "core/OsLayer.h"
#include "core/PadmPreference.h"
#include "diag/HbaStatistics.h"
#include "diag/MonitorSupport.h"
#include "diag/TemperatureLists.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using hbacore::kNoDevice;
using hbacore::kMaintenanceMode;
// This code and the next pick a failure text in DisplayAdapterBoardTemperatureInfo. 121 is also
// set there directly, when the chip family check fails and no read is made.
constexpr int kNoMemory = 115;
constexpr int kNotSupported = 121;

// The CSV file of a monitor: "<base>_<stamp>.csv" with the heading lines
// written; "" when LogToFile is "N/A" or the file does not open.
std::string StartFile(const std::string &stamp) {
  char value[260] = {0};
  GetStatisticsUserConfig("LogToFile", value);
  const std::string base = hbacore::MonitorLogBase(value);
  if (base.empty()) return "";
  const std::string name = base + "_" + stamp + ".csv";
  // A file that does not open only switches the CSV rows off: the empty name returned makes
  // Monitor skip the export, and the polling goes on.
  FILE *f = hbacore::OpenOutputNoFollow(name.c_str(), "a");
  if (!f) return "";
  // Runs only after a successful open, so a failed open passes no new LogToFile value on.
  AddUserDataForHBAStatistics("LogToFile", name.c_str(), kUserHBAStatRows);
  fputs("#Monitoring HBA ASIC Temperature\n", f);
  fputs("Time,HBA Model,Serial Number,Temp(C),Threshold(C),Status\n", f);
  // Just the name goes back to Monitor. Each poll's export takes the path, so no handle from here
  // stays open between polls.
  fclose(f);
  return name;
}

// The polling loop both monitors share; read() gives the poll's list.
int Monitor(const char *name, BoardTemperatureEntry *(*read)(SDMDevice *), SDMDevice *device) {
  const time_t start = time(nullptr);
  const std::string stamp = CoreGetTimestamp(3);
  const int abortKey = GetAsciiAbortConfigKey(nullptr);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Ascii Abort Key=%d", name, abortKey);
  const std::string file = StartFile(stamp);
  int polls = 0;
  int interval = 0;
  hbacore::MonitorPollSettings(&polls, &interval);
  // Zero polls means no limit: the loop then ends only by the abort key, the end of the input or
  // the stop flag.
  const bool continuous = polls == 0;
  int done = 0;
  for (;;) {
    // The loop owns the list of each poll and frees it before the next read. A null list shows and
    // exports nothing but still counts as a poll.
    if (BoardTemperatureEntry *list = read(device)) {
      if (!file.empty()) ExportAllHbaTemperatureToCsvFile(list, file.c_str());
      // XML output silences the console table only; the CSV rows above are written in either mode.
      if (!bXmlOutPut) DisplayMonitoringHBATemperatureResults(list);
      FreeBoardTemperatureList(list);
    }
    ++done;
    const int key = hbacore::MonitorKey();
    if (key >= 0) {
      hbacore::FlushMonitorInput();
      // The end of the input ends the run as the abort key does.
      if (key == abortKey || key == 0) {
        // Leaving here skips the sleep. The flag is cleared again at the end of this function.
        g_bStopGetStat = 1;
        break;
      }
    }
    // Tested after the read, so at least one poll is made even if the flag was set beforehand.
    // With polls = 3, done goes 1, 2, 3 and the loop ends right after the third read, without a
    // last sleep.
    if (g_bStopGetStat || (!continuous && done >= polls)) break;
    // A negative key means none was pressed. Any key other than the abort key skips the wait, so
    // the next poll starts at once.
    if (key < 0) OSSSleep(static_cast<uint32_t>(interval));
  }
  PADMLogMessage(CORE_MSG_DEBUG, "Finished %d iterations in %.0f second(s)...", done, difftime(time(nullptr), start));
  pafxPrint("");
  hbacore::RestoreMonitorTerminal();
  // Without this reset the next monitor would stop after its first poll.
  g_bStopGetStat = 0;
  return 0;
}

// Gives the all-adapter reader the signature Monitor expects; the device is ignored.
BoardTemperatureEntry *ReadAll(SDMDevice *) { return ReadTemperatureAllAdapters(); }
int MonitorAll(SDMDevice *) { return StartMonitoringTemperatureForAllHBAs(); }

// The format must take the instance and then the model. A text without conversions, such as the
// memory failure, also works, because surplus arguments are ignored. Results longer than 255
// characters are cut.
std::string InstanceText(const char *format, const SDMDevice *device, const char *model) {
  char text[256];
  snprintf(text, sizeof text, format, device->Instance, model);
  return text;
}

}  // namespace

extern "C" {

int StartMonitoringTemperatureForAllHBAs(void) {
  return Monitor("StartMonitoringTemperatureForAllHBAs", ReadAll, nullptr);
}

// Both refusals come before Monitor, so a missing device or a refused port creates no CSV file and
// leaves the terminal and the stop flag alone.
int StartMonitoringAdapterTemperaturel(SDMDevice *device) {
  if (!device) {
    pafxPrint("Adapter not found!");
    return kNoDevice;
  }
  if (hbacore::MonitorRefusesPort(device)) return kMaintenanceMode;
  return Monitor("StartMonitoringTemperatureForAllHBAs", ReadAdapterTemperature, device);
}

// The result is the status the list readers set, not the monitor's own return value, which is 0
// however the loop ends.
int CreateThreadForHBAGetBoardTemp(void) {
  hbacore::RunMonitorThread(MonitorAll, nullptr, "CreateThreadForHBAGetBoardTemp");
  return gTemperatureStatus;
}

int DisplayAdapterBoardTemperatureInfo(SDMDevice *device, int header, int footer) {
  (void)footer;
  // XML is used only when the caller also asks for the header; with header 0 the messages go out
  // as plain text even in XML mode.
  const bool xml = bXmlOutPut && header;
  auto show = [&](bool error, const std::string &text) {
    if (xml)
      XML_EmitStatusMessage(error ? 1 : 0, error ? text.c_str() : nullptr, 0, 1, 1);
    else
      pafxPrint(text.c_str());
  };
  if (!device) {
    show(true, "No compatible HBA(s) found in current system !");
    return kNoDevice;
  }
  char model[64] = {0};
  char raw[33] = {0};
  // The source field is taken as 32 bytes that may lack a terminator; the 33rd byte of raw stays
  // zero and ends the string.
  memcpy(raw, sdm::Model(device), 32);
  StripEndWhiteSpace(raw, model);
  // The suffix is not added twice. The length test leaves room for two characters and the
  // terminator: at most 61 + 2 + 1 = 64 bytes.
  if (isSUNHBA(device) && !strstr(model, "-S") && strlen(model) + 2 < sizeof model) strcat(model, "-S");
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    show(true, InstanceText("Command not supported when adapter port in maintenance mode (HBA %d - %s)!", device,
                            model));
    return kMaintenanceMode;
  }
  // The header and the HBA element open only after the device and maintenance checks, so those two
  // refusals emit a status message alone.
  if (xml) {
    XML_EmitMainHeader();
    XML_EmitHBAHeaderFooter(device, 1, 1);
  }
  int result;
  // A family qualifies by the monitor trait, or by the second trait together with the isRuvokHBA
  // check; otherwise the hardware is not asked.
  if (!CoreDeviceFamilyHas(device, kTraitTemperatureMonitor) &&
      !(CoreDeviceFamilyHas(device, kTraitTemperatureOnRuvok) && isRuvokHBA(device))) {
    result = kNotSupported;
  } else {
    BoardTemperatureInfo record;
    memset(&record, 0, sizeof record);
    result = GetAdapterAsicBoardTemperature(device, &record);
    if (result == 0) {
      // Integer arithmetic, multiplied before dividing to keep precision: 41 C gives 369 / 5 = 73,
      // plus 32 = 105 F, with the fraction dropped.
      PADMLogMessage(CORE_MSG_DEBUG, "DisplayAdapterBoardTemperatureInfo: DegreeInFahrenheit=%d F",
                     record.Temperature * 9 / 5 + 32);
      char text[160];
      snprintf(text, sizeof text, "Current temperature of HBA instance %u (%s) is %d C", device->Instance, model,
               record.Temperature);
      if (xml)
        XML_EmitStatusMessage(0, nullptr, 0, 1, 1);
      else
        pafxPrint(text);
    }
  }
  // Stays null on success, which has already been reported above, so exactly one outcome is shown.
  // The texts are formats for InstanceText.
  const char *failure = nullptr;
  switch (result) {
    case 0: break;
    case kNoMemory: failure = "Unable to allocate memory!"; break;
    case kNotSupported: failure = "Operation is not supported with current HBA %u (%s)!"; break;
    case kTempResultMailboxFailed:
      failure = "Unable to read current temperature (Fw mailbox failed) of HBA instance %u (%s)!";
      break;
    case kTempResultMailboxUnsupported:
      failure = "Unable to read current temperature (Fw mailbox unsupported) of HBA instance %u (%s)!";
      break;
    default: failure = "Unable to read current temperature of HBA instance %u (%s)!";
  }
  if (failure) show(true, InstanceText(failure, device, model));
  PADMLogMessage(CORE_MSG_DEBUG, "DisplayAdapterBoardTemperatureInfo: returns %d", result);
  return result;
}

}  // extern "C"

/*
 * Flashes selected remote ports by sending them INQUIRY commands in cycles, until a cycle count
 * runs out or Enter is pressed. UpdateTargetBeaconControlFlag comes first: it matches
 * g_BeaconTargetList with a port's targets and stores the request text as FlashCount.
 * CreateThreadForTargetBeacon then runs StartQueryTargetBeacon on a worker, which picks the number
 * of cycles from that text, polls through FlashTargetLED, and after the last cycle clears the
 * marks and frees the list. The settings, the blink counter, the indicator and the stop flag are
 * globals used without a lock here, so the code counts on one run at a time.
 */
#include "diag/TargetBeacon.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/OsLayer.h"
#include "core/WorkerThread.h"
#include "core/ZdCalls.h"
#include "diag/HbaStatistics.h"
#include "diag/MonitorSupport.h"
#include "output/DisplayText.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"
#include "targets/BeaconTargetList.h"
#include "targets/TargetDisplay.h"
#include "targets/TargetLookup.h"

UserTargetBeaconSetting UserTargetBeaconTable[kUserTargetBeaconRows] = {
    {"FlashCount", "FC", "1"},
    {"SetRate", "SR", "1"},
    {"LogFile", "LF", "N/A"},
};
int LEDCounter = 0;
char BeaconStatusIndicator[3] = {'\b', ' ', '\0'};
int g_bFlashBeaconDone = 0;

namespace {

enum : int {
  kDone = 0,
  kLogCloseFailed = 4,
  kNoAdapter = 8,
  kMaintenanceMode = 66,
  kNoTargetList = 119,
  kNoneSelected = 240,
  kNoTargets = 241,
  kBadValue = 244,
};

constexpr int kPresetCycles = 12;
constexpr int kCountCycles = 6;
constexpr uint32_t kClosingWaitSeconds = 3;
constexpr size_t kValueMax = 255;
const char kActive[] = "On - Active  ";

bool Matches(const UserTargetBeaconSetting &row, const char *name) {
  return name && (strcasecmp(row.name, name) == 0 || strcasecmp(row.alias, name) == 0);
}

// The request texts that ask for a beacon.
bool BeaconRequested(const char *text) {
  return strcasecmp(text, "0") == 0 || strcasecmp(text, "1") == 0 || strcasecmp(text, "On") == 0 ||
         strcasecmp(text, "Preset") == 0;
}

// Asks the port with this world wide name for 36 bytes of INQUIRY data. The data and sense bytes
// are dropped, because the traffic itself is what makes the light flash; only the status goes
// back.
uint32_t Inquiry(SDMDevice *port, const uint8_t *wwpn, uint16_t lun) {
  SdScsiAddress address;
  memset(&address, 0, sizeof address);
  address.AddressType = SD_ADDRESS_PORT_WWN;
  memcpy(address.Address, wwpn, 8);
  address.Lun = lun;
  uint8_t data[36] = {0}, sense[80] = {0};
  uint32_t st = ZdCall(SDSendScsiInquiryCmdFC, port->DeviceHandle, &address, data, 36u, sense, 80u);
  if (st != 0) PADMLogMessage(CORE_MSG_DEBUG, "SetTargetBeaconOn: Error retrieving SCSI inquiry data\n");
  return st;
}

std::string ActiveLine(const uint8_t *wwpn, const char *gap) { return hbacore::WwnText(wwpn) + gap + kActive; }

// Opens the beacon log file: an existing file is kept as it is, a link is
// refused, a new file is made owner-only. -1 when it cannot be opened.
int OpenBeaconLog(const std::string &name) {
  return CoreOpenRegularFile(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
}

// The worker's closing steps, taken on every exit.
int CloseRun(int status, bool terminalSaved) {
  OSSSleep(kClosingWaitSeconds);
  // If get_terminfo failed at the start, nothing was saved to put back, so restore_terminfo is not
  // called and the warning is logged instead.
  if (!terminalSaved || restore_terminfo() != 0)
    PADMLogMessage(CORE_MSG_WARNING, "Unable to restore terminal attribute!");
  // Canonical mode with echo, set through the terminal interface.
  hbacore::RestoreMonitorTerminal();
  g_bFlashBeaconDone = 0;
  return status;
}

struct BeaconRun {
  SDMDevice *port;
  int result;
};

void *BeaconWorker(void *arg) {
  auto *run = static_cast<BeaconRun *>(arg);
  // The result must be stored before the signal, because the waiting thread may read it as soon as
  // it wakes.
  run->result = StartQueryTargetBeacon(run->port);
  CoreSignalWorkerDone();
  PADMLogMessage(CORE_MSG_DEBUG, "StartQueryHBAStatistics:: Called pthread_cond_broadcast");
  return nullptr;
}

}  // namespace

namespace hbacore {

// The text up to the first blank is the name, so a value that begins with a blank gives no log.
// The last dot then settles the ending: run and run. both become run.csv, run.CSV stays, and
// run.txt becomes run.txtcsv.
std::string BeaconLogName(const char *value) {
  if (!value || strcasecmp(value, "N/A") == 0) return "";
  std::string word(value);
  word = word.substr(0, word.find_first_of(" \t\r\n")).substr(0, kValueMax);
  // The second N/A test is needed for a value such as "N/A x", which becomes N/A only once it is
  // cut to its first word.
  if (word.empty() || strcasecmp(word.c_str(), "N/A") == 0) return "";
  size_t dot = word.rfind('.');
  if (dot == std::string::npos) return word + ".csv";
  if (strcasecmp(word.c_str() + dot + 1, "csv") == 0) return word;
  return word + "csv";
}

}  // namespace hbacore

extern "C" {

int ValidateTargetBeaconParamName(const char *name) {
  for (int i = 0; i < kUserTargetBeaconRows; ++i)
    if (Matches(UserTargetBeaconTable[i], name)) return i;
  return -1;
}

// Checks a number without storing it; AddUserDataForTargetBeacon takes its text as given, so
// calling this first is up to the caller. A row outside 0 to 2 returns 244 and leaves text
// untouched.
int ValidateTargetBeaconParamValue(int row, uint32_t value, char *text, size_t size) {
  const char *why = nullptr;
  if (row == 0) {
    if (value <= 256) return kDone;
    why = "Invalid input. Set interations to 0 for infinite run or from 1 to 256 for count-based! ";
  } else if (row == 1) {
    if (value >= 5 && value <= 30) return kDone;
    why = "Error: Valid polling rate interval is from 5 to 30 (seconds)!";
  } else if (row == 2) {
    return kDone;
  }
  if (why && text && size) snprintf(text, size, "%s", why);
  return kBadValue;
}

void AddUserDataForTargetBeacon(const char *name, const char *value) {
  if (!value) return;
  for (UserTargetBeaconSetting &row : UserTargetBeaconTable)
    if (Matches(row, name)) snprintf(row.value, sizeof row.value, "%.255s", value);
}

// The number comes from atoi, so words such as N/A or On read as 0. A caller that needs the word
// passes out, which must have room for the row's 320 bytes.
int GetTargetBeaconUserConfig(const char *name, char *out) {
  for (const UserTargetBeaconSetting &row : UserTargetBeaconTable) {
    if (!Matches(row, name)) continue;
    if (out) strcpy(out, row.value);
    return atoi(row.value);
  }
  return -1;
}

void PrintUserDataForTargetBeacon(const void *) {
  static const char kRule[] = "-----------------------------------";
  pafxPrint(kRule);
  pafxPrint("HBA Statistics Current Configuration");
  pafxPrint(kRule);
  for (const UserTargetBeaconSetting &row : UserTargetBeaconTable)
    hbacore::EnginePrint("%s (%s): %s", row.name, row.alias, row.value);
}

// Ties a target to the first list entry with the same 8-byte port name, marks it on or off from
// the Request text, and completes the entry with the node name and port ID. Targets without an
// entry keep the mark they had.
int UpdateTargetBeaconControlFlag(SDMDevice *port) {
  if (!port) {
    hbacore::EngineMessage("Adapter not found!");
    return kNoAdapter;
  }
  if (!port->TargetList.head) {
    hbacore::EngineMessage("No fabric attached devices on selected HBA %u!", port->Instance);
    return kNoTargetList;
  }
  bool matched = false;
  for (SDMTarget *t = port->TargetList.head; t; t = t->next) {
    BeaconTargetEntry *e = g_BeaconTargetList;
    while (e && memcmp(e->TargetPortName, sdm::PortWwn(t), 8) != 0) e = e->next;
    if (!e) continue;
    matched = true;
    t->TargetBeaconState = BeaconRequested(e->Request) ? 1 : 0;
    memcpy(e->TargetNodeName, sdm::NodeWwn(t), 8);
    memcpy(e->TargetPortId, sdm::TgtPortId(t), 3);
    // One FlashCount serves the whole run, so with several matches the Request of the last matched
    // target decides how long StartQueryTargetBeacon goes on.
    AddUserDataForTargetBeacon("FlashCount", e->Request);
    AddUserDataForTargetBeacon("SetRate", "1");
  }
  if (matched) {
    if (bXmlOutPut) XML_EmitStatusMessage(0, nullptr, 0, 1, 1);
    return kDone;
  }
  hbacore::EngineMessage("Unable to complete command. No device have been selected (HBA %u)!", port->Instance);
  return kNoneSelected;
}

int CreateThreadForTargetBeacon(SDMDevice *port) {
  // The worker writes into this stack variable, so the code depends on CoreRunWorkerAndWait not
  // returning before the worker has finished with it.
  BeaconRun run = {port, kDone};
  int rc = CoreRunWorkerAndWait(BeaconWorker, &run, "CreateThreadForTargetBeacon");
  if (rc == 0) {
    debugPrint(4, "pthread_create OK.");
    return run.result;
  }
  const char *why = rc == EAGAIN ? "insufficient resources" : rc == EINVAL ? "invalid arguments" : "unknown error";
  debugPrint(4, "pthread_create failed (%d) (%s)", rc, why);
  return rc;
}

// The terminal state is taken before anything else because CloseRun puts it back on each return
// path; a return added here must go through CloseRun as well.
int StartQueryTargetBeacon(SDMDevice *port) {
  const bool saved = get_terminfo() == 0;
  if (!saved) PADMLogMessage(CORE_MSG_WARNING, "Unable to get terminal attribute!");
  if (!port) {
    hbacore::EngineMessage("Adapter not found!");
    pafxPrint("\n");
    StartResetTargetBeacon(nullptr);
    FreeBeaconTargetList();
    return CloseRun(kNoAdapter, saved);
  }
  if (CoreIsAdapterPortInMaintenanceMode(port) == 1) {
    hbacore::EngineMessage("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                           static_cast<int>(port->Instance), hbacore::StoredModel(port).c_str());
    return CloseRun(kMaintenanceMode, saved);
  }
  const time_t started = time(nullptr);
  if (bXmlOutPut) {
    XML_EmitMainHeader();
    XML_EmitHBAHeaderFooter(port, 1, 0);
  } else {
    PrintHBAHeader(port);
    PrintTargetBeaconHeader();
    PrintTargetBeaconResult(port);
  }
  const char *count = UserTargetBeaconTable[0].value;
  // The FlashCount text picks the kind of run: 0 and 1 repeat until Enter, On and Preset make 12
  // cycles, and other text makes 6.
  const bool unbounded = strcasecmp(count, "0") == 0 || strcasecmp(count, "1") == 0;
  const int cycles = strcasecmp(count, "On") == 0 || strcasecmp(count, "Preset") == 0 ? kPresetCycles : kCountCycles;
  char rate[320];
  int interval = GetStatisticsUserConfig("SR", rate);
  // The interval is cast to unsigned for OSSSleep, where -1 would turn into a wait of 4294967295,
  // so a negative answer becomes 1.
  if (interval < 0) interval = 1;

  int log = -1;
  std::string logName = hbacore::BeaconLogName(UserTargetBeaconTable[2].value);
  if (!logName.empty() && (log = OpenBeaconLog(logName)) < 0)
    hbacore::EnginePrint("Unable to open log file (%s)!", logName.c_str());

  int status = kDone, done = 0;
  if (!unbounded) {
    for (int cycle = 1; cycle <= cycles; ++cycle) {
      status = FlashTargetLED(port);
      // Shows the mark that UpdateBeaconLED prepared at the end of the previous cycle, so the
      // first cycle shows whatever was left in the indicator.
      PrintTargetBeaconActiveResult(static_cast<uint32_t>(status));
      bool last = false;
      int key = hbacore::MonitorKey();
      if (key >= 0) {
        hbacore::FlushMonitorInput();
        // The end of the input ends the run as Enter does.
        last = key == '\n' || key == 0;
      } else if (cycle != 1) {
        // The first cycle does not wait; from the second on, a pressed key skips the pause.
        OSSSleep(static_cast<uint32_t>(interval));
      }
      ++done;
      ++LEDCounter;
      UpdateBeaconLED(nullptr);
      if (last) break;
    }
  } else {
    g_bFlashBeaconDone = 0;
    // The flag is a global, so code outside this loop can end the run too; it is looked at once
    // per cycle, after the pause.
    while (!g_bFlashBeaconDone) {
      status = FlashTargetLED(port);
      PrintTargetBeaconActiveResult(static_cast<uint32_t>(status));
      int key = hbacore::MonitorKey();
      if (key >= 0) {
        hbacore::FlushMonitorInput();
        if (key == '\n' || key == 0) g_bFlashBeaconDone = 1;
      } else {
        OSSSleep(static_cast<uint32_t>(interval));
      }
      ++done;
      ++LEDCounter;
      UpdateBeaconLED(nullptr);
    }
  }
  if (bXmlOutPut) {
    XML_EmitHBAHeaderFooter(nullptr, 0, 1);
    // By now status holds the last cycle's result alone, so a failed cycle followed by a good one
    // is reported as success.
    XML_EmitStatusMessage(status != 0 ? 1 : 0, nullptr, 0, 0, 1);
  }
  PADMLogMessage(CORE_MSG_DEBUG, "Finished %d iterations in %.0f second(s)...", done,
                 difftime(time(nullptr), started));
  pafxPrint("\n");
  // The reset compares targets with g_BeaconTargetList, so it has to run before that list is
  // freed.
  StartResetTargetBeacon(port);
  FreeBeaconTargetList();
  if (log >= 0 && close(log) != 0) status = kLogCloseFailed;
  return CloseRun(status, saved);
}

// Goes by the selection list, not by TargetBeaconState, and addresses LUN 0. The first port that
// fails ends the cycle, so the entries after it get no command; an empty list returns 0.
int FlashTargetLED(SDMDevice *port) {
  if (!port) return kNoAdapter;
  for (const BeaconTargetEntry *e = g_BeaconTargetList; e; e = e->next) {
    uint32_t st = Inquiry(port, e->TargetPortName, 0);
    if (st != 0) return static_cast<int>(st);
  }
  return kDone;
}

// Makes a single round over the targets marked in TargetBeaconState, each on its own
// TargetQueryLun. The code 8 stands for a null port and also for a port with no marked target.
int SetTargetBeaconOn(SDMDevice *port) {
  if (!port) {
    PADMLogMessage(CORE_MSG_WARNING, "GetStatData: Unable to locate specified adapter!\n");
    return kNoAdapter;
  }
  bool addressed = false;
  for (SDMTarget *t = port->TargetList.head; t; t = t->next) {
    if (t->TargetBeaconState == 1) {
      uint32_t st = Inquiry(port, sdm::PortWwn(t), t->TargetQueryLun);
      if (st != 0) return static_cast<int>(st);
      addressed = true;
    }
    UpdateBeaconLED(nullptr);
  }
  return addressed ? kDone : kNoAdapter;
}

// Clears the marks and sends nothing to the targets, since the flashing comes from the INQUIRY
// commands and ends with them. A null port skips the loop and still returns 0.
int StartResetTargetBeacon(SDMDevice *port) {
  PADMLogMessage(CORE_MSG_DEBUG, "StartResetTargetBeacon: enter");
  for (SDMTarget *t = port ? port->TargetList.head : nullptr; t; t = t->next) {
    for (const BeaconTargetEntry *e = g_BeaconTargetList; e; e = e->next) {
      if (memcmp(e->TargetPortName, sdm::PortWwn(t), 8) != 0) continue;
      PADMLogMessage(CORE_MSG_DEBUG, "StartResetTargetBeacon: Turn off beacon on target WWPN %s",
                     hbacore::WwnText(sdm::PortWwn(t)).c_str());
      if (t->TargetBeaconState == 1) {
        t->TargetBeaconState = 0;
        break;
      }
    }
  }
  PADMLogMessage(CORE_MSG_DEBUG, "StartResetTargetBeacon: exit");
  return kDone;
}

// Returns 1 for on, 0 for off or a null target, and 2 unless the target is both configured and
// ready. On and off come from the mark kept in memory, not from an answer of the target.
int QueryTargetBeaconStatus(uint32_t, SDMTarget *target) {
  if (!target) return 0;
  if (!(target->TargetAgentFlags & kSdmAgentConfigured) || !(target->TargetFlags & kSdmTgtReady)) {
    hbacore::EnginePrint("Error: Device (%s) status is unknown!", hbacore::WwnText(sdm::NodeWwn(target)).c_str());
    return 2;
  }
  char type[64] = {0};
  GetDeviceTypeStr(target, type, sizeof type);
  hbacore::EnginePrint("Product Type                   : %s", type);
  const bool on = target->TargetBeaconState == 1;
  hbacore::EnginePrint("Target (%s): Beacon %s", hbacore::WwnText(sdm::NodeWwn(target)).c_str(),
                       on ? kActive : "Off  ");
  return on ? 1 : 0;
}

int DisplayTargetBeaconingSpecificHBA(SDMDevice *port) {
  if (!port) {
    hbacore::EngineMessage("Adapter not found!");
    return kNoAdapter;
  }
  if (!port->TargetList.head) {
    hbacore::EngineMessage("No fabric attached devices on selected HBA %u!", port->Instance);
    return kNoTargets;
  }
  int status = kNoAdapter;
  uint32_t index = 0;
  // The walk stops at the end of the list or at its count, whichever comes first. The value
  // returned is that of the last target shown, not a summary of them.
  for (SDMTarget *t = port->TargetList.head; t && index < port->TargetList.count; t = t->next, ++index) {
    hbacore::RefreshDiscTarget(port, t, index);
    status = QueryTargetBeaconStatus(port->DeviceHandle, t);
    const uint32_t shown = index + 1;
    // In menu mode the output pauses after target 5 and then after every fourth one: 9, 13, 17.
    if (bMenu && (shown == 5 || (shown > 5 && (shown - 5) % 4 == 0))) hbacore::MenuPause();
  }
  if (bXmlOutPut) XML_EmitStatusMessage(status != 0 ? 1 : 0, nullptr, 0, 1, 1);
  return status;
}

void PrintTargetBeaconHeader(void) {
  const std::string rule(50, '-');
  pafxPrint("Target Beacon ");
  pafxPrint(rule.c_str());
  pafxPrint("Press <Enter> to abort");
  pafxPrint(rule.c_str());
  pafxPrint("Device Port Name           Beacon Status");
  pafxPrint("------------------------   -------------");
}

void PrintTargetBeaconResult(SDMDevice *port) {
  if (!port) return;
  for (const BeaconTargetEntry *e = g_BeaconTargetList; e; e = e->next)
    pafxPrint(ActiveLine(e->TargetPortName, "    ").c_str());
}

void PrintTargetInBeaconList(SDMDevice *port) {
  if (!port) return;
  const uint32_t selected = CountTargetInBeaconList(nullptr);
  uint32_t lines = 0;
  for (const SDMTarget *t = port->TargetList.head; t; t = t->next) {
    if (t->TargetBeaconState != 1) continue;
    std::string line = ActiveLine(sdm::PortWwn(t), "  ");
    // If the list count is 3, the first two lines go through pafxPrint and the third through
    // pafxDiagnosticsPrint, the call that also prints the blinking mark.
    if (++lines >= selected)
      pafxDiagnosticsPrint(line.c_str());
    else
      pafxPrint(line.c_str());
  }
}

// Prepares the mark but leaves the counting to the caller. Odd counts give a star and even counts
// a blank; 12 goes back to 0, also a blank, so the alternation holds across the wrap from 11 to 1.
// The leading backspace puts each mark over the one before.
void UpdateBeaconLED(const void *) {
  BeaconStatusIndicator[0] = '\b';
  if (LEDCounter > 11) {
    LEDCounter = 0;
    BeaconStatusIndicator[1] = ' ';
  } else {
    BeaconStatusIndicator[1] = (LEDCounter % 2) ? '*' : ' ';
  }
  BeaconStatusIndicator[2] = '\0';
}

void PrintTargetBeaconActiveResult(uint32_t status) {
  // After a failed cycle nothing is printed, so the mark stands still.
  if (status == 0) pafxDiagnosticsPrint(BeaconStatusIndicator);
}

int ResetTargetBeaconInfo(void) { return kDone; }

}  // extern "C"

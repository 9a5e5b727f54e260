/*
 * Gives the monitors their CSV file names, key input, terminal handling and message output.
 * RunMonitorThread saves the terminal state, runs a monitor on a worker thread, waits for it and
 * then restores the terminal. CSV names start from a base out of MonitorLogBase, and the adapter's
 * texts pass through FileNamePart before they are joined to it. Messages follow the global XML
 * switches, so the same call serves the console and the XML report.
 */
#include "diag/MonitorSupport.h"

#include <strings.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>

#include "core/AtomicFile.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/PortIdentity.h"
#include "core/WorkerThread.h"
#include "diag/AdapterHostInfo.h"
#include "diag/HbaStatistics.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"

namespace hbacore {

std::string MonitorLogBase(const char *value) {
  if (!value || strcasecmp(value, "N/A") == 0) return "";
  std::string word(value);
  word = word.substr(0, word.find_first_of(" \t\r\n")).substr(0, 259);
  size_t slash = word.rfind('/');
  size_t dot = word.rfind('.');
  // The dot has to come after the last slash, so logs/run.csv becomes logs/run while logs.d/run
  // keeps its directory name.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) word.erase(dot);
  return word;
}

std::string FileNamePart(const std::string &text) {
  std::string out;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    // A dot is kept only after another character, so the result never starts with one: .a becomes
    // _a. The unsigned value is needed because isalnum is undefined for negative characters other
    // than EOF.
    out += (isalnum(u) || c == '-' || c == '_' || (c == '.' && !out.empty())) ? c : '_';
  }
  return out;
}

std::string MonitorSerial(SDMDevice *device) {
  char serial[64] = {0};
  GetAdapterSerialNo(device, serial);
  if (!serial[0]) snprintf(serial, sizeof serial, "%.31s", sdm::SerialNumber(device));
  return serial;
}

std::string MonitorCsvName(const std::string &base, const SDMDevice *device, const char *stamp) {
  SDMDevice *d = const_cast<SDMDevice *>(device);
  char index[16];
  snprintf(index, sizeof index, "%d", static_cast<int>(GetPortIndex(d)));
  return base + "_" + FileNamePart(StoredModel(d)) + "_" + FileNamePart(MonitorSerial(d)) + "_port_" + index + "_" +
         FileNamePart(stamp ? stamp : "") + ".csv";
}

bool StartCsvFile(const std::string &path, SDMDevice *device, const char *columns) {
  // Append mode keeps earlier content, so a file that already exists gets the host header and the
  // column line once more.
  FILE *f = hbacore::OpenOutputNoFollow(path.c_str(), "a");
  if (!f) return false;
  DisplayAdapterHostInfo(device, f);
  fputs(columns, f);
  fclose(f);
  return true;
}

int MonitorKey() {
  const int waiting = kbhit();
  if (waiting < 0) return 0;  // the keyboard cannot be polled: no key can come
  if (!waiting) return -1;
  return kb_getc();
}

void FlushMonitorInput() { tcflush(STDIN_FILENO, TCIFLUSH); }

void RestoreMonitorTerminal() {
  struct termios t;
  // When standard input is not a terminal its modes cannot be read, and nothing is changed.
  if (tcgetattr(STDIN_FILENO, &t) != 0) return;
  t.c_lflag |= ICANON | ECHO;
  tcsetattr(STDIN_FILENO, TCSANOW, &t);
}

void MonitorXmlEnd(bool fileNameFailed) {
  if (!bXmlOutPut || bAllInformation) return;
  XML_EmitHBAHeaderFooter(nullptr, 0, 1);
  XML_EmitStatusMessage(fileNameFailed ? 1 : 0, nullptr, 0, 0, 1);
}

namespace {
struct MonitorRun {
  int (*monitor)(SDMDevice *);
  SDMDevice *device;
  int result;
};

void *MonitorWorker(void *arg) {
  auto *run = static_cast<MonitorRun *>(arg);
  run->result = run->monitor(run->device);
  // The result must be stored before this signal, because the waiting thread then reads it and
  // leaves the function whose stack holds the run record.
  CoreSignalWorkerDone();
  return nullptr;
}
}  // namespace

int RunMonitorThread(int (*monitor)(SDMDevice *), SDMDevice *device, const char *name) {
  int saved = get_terminfo();
  PADMLogMessage(CORE_MSG_DEBUG, "%s: get_terminfo() returns %d", name, saved);
  if (saved != 0) PADMLogMessage(CORE_MSG_WARNING, "Unable to get terminal attribute!");
  MonitorRun run = {monitor, device, -1};
  CoreRunWorkerAndWait(MonitorWorker, &run, name);
  // restore_terminfo is tried only after a successful save; if either step failed, canonical mode
  // and echo are set directly.
  if (saved != 0 || restore_terminfo() != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: Unable to restore terminal attribute!", name);
    RestoreMonitorTerminal();
  }
  return run.result;
}

void MonitorShow(bool error, const std::string &text) {
  if (bXmlOutPut) {
    int wrap = bAllInformation ? 0 : 1;
    // In XML mode the text of a message that is not an error is dropped, which leaves a bare
    // status.
    XML_EmitStatusMessage(error ? 1 : 0, error ? text.c_str() : nullptr, 0, wrap, wrap);
  } else {
    pafxPrint(text.c_str());
  }
}

void MonitorPollSettings(int *polls, int *interval) {
  char value[260];
  const int n = GetStatisticsUserConfig("AutoPoll", value);
  *polls = n < 0 ? 10 : n > 256 ? 256 : n;
  const int rate = GetStatisticsUserConfig("SetRate", value);
  *interval = rate < 0 ? 5 : rate;
}

bool MonitorRefusesPort(SDMDevice *device) {
  if (!CoreIsAdapterPortInMaintenanceMode(device)) return false;
  MonitorShow(true, MaintenanceModeText(device));
  return true;
}

}  // namespace hbacore

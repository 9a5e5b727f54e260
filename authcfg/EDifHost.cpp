// Output, report and reload services of the encryption-configuration
// commands.
#include "authcfg/EDifHost.h"

#include <cstdarg>
#include <cstdio>

#include "authcfg/EDifConfig.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"

namespace {

void emit(const char *line) { pafxPrint(line); }

}  // namespace

namespace edif {

void SetLineSink(LineSink sink) { CoreSetPrintSink(sink); }

void PrintLine(const char *format, ...) {
  char line[256];
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  emit(line);
}

bool XmlMode() { return bXmlOutPut != 0; }

void ReportFailure(const char *message) {
  char text[256];
  snprintf(text, sizeof text, "%s", message ? message : "");
  if (XmlMode())
    XML_EmitStatusMessage(1, text, 0, 1, 1);
  else
    emit(text);
}

void ReportSuccess(bool reloaded) {
  if (XmlMode()) {
    XML_EmitStatusMessage(0, nullptr, reloaded ? 0 : 1, 1, 1);
    return;
  }
  emit(reloaded ? "Configuration updated. System reboot not required."
                : "Configuration updated. Please reboot the system or restart strongswan service for the "
                  "change to take effect.");
}

int ReloadAndReport() {
  int rc = CoreRestartStrongSwanService();
  ReportSuccess(rc == 0);
  return rc == 0 ? 0 : EDIF_STATUS_RELOAD_FAILED;
}

const char *SwanctlPath() { return "/usr/sbin/swanctl"; }

int RunReload(const char *program) { return CoreRestartStrongSwanServiceWith(program); }

}  // namespace edif

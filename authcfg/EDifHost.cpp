// Output, report and reload services of the encryption-configuration
// commands, and weak stand-ins for the core services they use, so that this
// unit works (and is tested) before and apart from the rest of the core.
#include "authcfg/EDifHost.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "authcfg/EDifConfig.h"
#include "core/CoreLog.h"

extern "C" {
// Services of the engine, used when they are present.
void pafxPrint(const char *text) __attribute__((weak));
extern int bXmlOutPut __attribute__((weak));
int XML_EmitStatusMessage(int status, const char *text, int reboot, int header, int footer)
    __attribute__((weak));

// Engine state written by the option validators.
__attribute__((weak)) int bParseErr = 0;
__attribute__((weak)) int g_CmdOperation = -1;
__attribute__((weak)) uint8_t targetWWPortName[8] = {0};
}

namespace {

char gConfigDir[260];
edif::LineSink gSink = nullptr;

std::string xmlEscape(const char *s) {
  std::string out;
  for (; s && *s; ++s) {
    switch (*s) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += *s;
    }
  }
  return out;
}

void emit(const char *line) {
  if (pafxPrint) pafxPrint(line);
  if (gSink) gSink(line);
}

void statusBlock(int status, const char *text, int reboot) {
  if (XML_EmitStatusMessage) {
    XML_EmitStatusMessage(status, text, reboot, 1, 1);
    return;
  }
  // Without the engine's XML frame: the status lines alone.
  edif::PrintLine("    <Status> %d </Status>", status);
  if (text) edif::PrintLine("    <ErrorMsg> %s </ErrorMsg>", xmlEscape(text).c_str());
  edif::PrintLine("    <Reboot> %d </Reboot>", reboot);
}

}  // namespace

namespace edif {

void SetLineSink(LineSink sink) { gSink = sink; }

void PrintLine(const char *format, ...) {
  char line[256];
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  emit(line);
}

bool XmlMode() { return &bXmlOutPut && bXmlOutPut; }

void ReportFailure(const char *message) {
  char text[256];
  snprintf(text, sizeof text, "%s", message ? message : "");
  if (XmlMode())
    statusBlock(1, text, 0);
  else
    emit(text);
}

void ReportSuccess(bool reloaded) {
  if (XmlMode()) {
    statusBlock(0, nullptr, reloaded ? 0 : 1);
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

int RunReload(const char *program) {
  if (!program || program[0] != '/' || access(program, X_OK) != 0) return -1;
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int fd = open("/dev/null", O_RDWR);
    if (fd >= 0) {
      dup2(fd, 0);
      dup2(fd, 1);
      dup2(fd, 2);
      if (fd > 2) close(fd);
    }
    char *const argv[] = {const_cast<char *>(program), const_cast<char *>("--reload-settings"), nullptr};
    execv(program, argv);
    _exit(127);
  }
  int st = 0;
  while (waitpid(pid, &st, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  return -1;
}

}  // namespace edif

extern "C" {

__attribute__((weak)) const char *CoreGetEDiffConfigPath(void) { return gConfigDir; }

__attribute__((weak)) int CoreSetEDiffConfigPath(const char *dir) {
  if (!dir) return -1;
  memset(gConfigDir, 0, sizeof gConfigDir);
  snprintf(gConfigDir, sizeof gConfigDir, "%s", dir);
  return 0;
}

__attribute__((weak)) int CoreRestartStrongSwanService(void) {
  int rc = edif::RunReload(edif::SwanctlPath());
  CoreLogMessage(CORE_MSG_DEBUG, "CoreRestartStrongSwanService: %s --reload-settings returned %d",
                 edif::SwanctlPath(), rc);
  return rc;
}

}  // extern "C"

// Console and terminal helpers of the stand-alone engine. The engine's output
// sinks are empty in this system: every engine text is discarded.
#include "core/CoreConsole.h"

#include <spawn.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/ConsoleSwitches.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/LineReader.h"
#include "core/SupportedAdapters.h"
#include "zduapi/src/common/src/utils.h"

extern "C" {
extern char **environ;
}

namespace {

struct termios gWorking;
struct termios gSaved;
int gMode;  // 0 cooked, 1 raw, 2 cbreak
CorePrintSink gPrintSink;

}  // namespace

extern "C" {

// The display switches (core/ConsoleSwitches.h).
int bSilent = 0;
int bSysLog = 0;
int bXmlOutPut = 0;

MenuControl MenuControlList[MENU_CONTROL_ENTRIES] = {
    {"", 1, 1, ""},
    {"Enable_Adapter_Information", 1, 1, ""},
    {"Enable_Adapter_Configuration", 1, 1, ""},
    {"Enable_Adapter_Updates", 1, 1, ""},
    {"Enable_Adapter_Diagnostics", 1, 1, ""},
    {"Enable_Adapter_Statistics", 1, 1, ""},
    {"Enable_HSCM", 1, 1, ""},
    {"Enable_Refresh", 1, 1, ""},
    {"Enable_Help", 1, 1, ""},
    {"Enable_Exit", 1, 1, ""},
};

void pafxPrint(const char *text) {
  if (gPrintSink && text) gPrintSink(text);
}

void CoreSetPrintSink(CorePrintSink sink) { gPrintSink = sink; }
void pafxDiagnosticsPrint(const char *text) { pafxPrint(text); }
int ZD_Unicode_DBGPrint(const char *, ...) { return 0; }

int ZD_Unicode_StdPrint(const char *format, ...) {
  if (!format) return 0;
  char text[512] = {0};
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  fputs(text, stdout);
  fflush(stdout);
  return n;
}

void debugPrint(int level, const char *format, ...) {
  if (!format) return;
  char stamp[128] = {0};
  time_t now = time(nullptr);
  struct tm tmv;
  if (localtime_r(&now, &tmv)) strftime(stamp, sizeof stamp, "%b %d %H:%M:%S %p ", &tmv);
  char text[256] = {0};
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  if (level > 2 || bSilent) return;
  FILE *out = PADMGetLogFile() ? PADMGetLogFile() : stdout;
  fprintf(out, "%s: %s\n", stamp, text);
  fflush(out);
}

int OSD_ClearScreen(void) {
  static const char kClear[] = "/usr/bin/clear";
  char arg0[] = "clear";
  char *argv[] = {arg0, nullptr};
  fflush(stdout);
  pid_t pid;
  if (posix_spawn(&pid, kClear, nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

int get_terminfo(void) {
  int rc = tcgetattr(STDIN_FILENO, &gWorking);
  if (rc != 0) {
    ZD_Unicode_DBGPrint("tcgetattr() returned %d for fildes=%d\n", rc, STDIN_FILENO);
    ZD_Unicode_DBGPrint("get_terminfo: return %d for fildes=%d\n", -1, STDIN_FILENO);
    return -1;
  }
  gSaved = gWorking;
  return 0;
}

int restore_terminfo(void) {
  int rc = tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
  if (rc != 0) {
    ZD_Unicode_DBGPrint("restore_tty: returns %d for fildes=%d\n", rc, STDIN_FILENO);
    return -1;
  }
  return 0;
}

int set_tty_raw(void) {
  struct termios t;
  if (tcgetattr(STDIN_FILENO, &t) != 0) {
    ZD_Unicode_DBGPrint("tcgetattr() returned %d for fildes=%d\n", -1, STDIN_FILENO);
    return -1;
  }
  gSaved = t;
  t.c_iflag &= static_cast<tcflag_t>(~(BRKINT | INPCK | ISTRIP | ICRNL | IXON));
  t.c_oflag &= static_cast<tcflag_t>(~OPOST);
  t.c_lflag &= static_cast<tcflag_t>(~(ISIG | ICANON | ECHO | IEXTEN));
  t.c_cflag &= static_cast<tcflag_t>(~(CSIZE | PARENB));
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &t) != 0) {
    ZD_Unicode_DBGPrint("tcsetattr() returned %d for fildes=%d\n", -1, STDIN_FILENO);
    return -1;
  }
  gWorking = t;
  gMode = 1;
  return 0;
}

int set_tty_cbreak(void) {
  struct termios t;
  if (tcgetattr(STDIN_FILENO, &t) != 0) {
    ZD_Unicode_DBGPrint("tcgetattr() returned %d for fildes=%d\n", -1, STDIN_FILENO);
    return -1;
  }
  t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &t) != 0) {
    ZD_Unicode_DBGPrint("tcsetattr() returned %d for fildes=%d\n", -1, STDIN_FILENO);
    return -1;
  }
  gWorking = t;
  gMode = 2;
  return 0;
}

int set_tty_cooked(void) {
  if (gMode != 1 && gMode != 2) return 0;
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &gSaved) != 0) return -1;
  gMode = 0;
  return 0;
}

int get_tty_mode(void) { return gMode; }

int kbhit(void) {
  set_tty_cbreak();
  fd_set set;
  FD_ZERO(&set);
  FD_SET(STDIN_FILENO, &set);
  struct timeval tv = {0, 0};
  int rc = select(STDIN_FILENO + 1, &set, nullptr, nullptr, &tv);
  if (rc < 0) {
    ZD_Unicode_DBGPrint("select() failed in kbhit()\n");
    return -1;
  }
  return rc > 0 ? 1 : 0;
}

int kb_getc(void) {
  unsigned char c;
  return read(STDIN_FILENO, &c, 1) == 1 ? c : 0;
}

int kb_getc_w(void) {
  for (;;) {
    OSSMSleep(20);
    unsigned char c;
    ssize_t r = read(STDIN_FILENO, &c, 1);
    if (r == 1) return c;
    if (r < 0) return 0;
  }
}

int getkey(void) {
  struct termios saved, t;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return -1;
  t = saved;
  t.c_lflag &= static_cast<tcflag_t>(~(ISIG | ICANON | ECHO));
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &t) != 0) {
    perror("getkey: can't change original settings");
    return -1;
  }
  int c = getchar();
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved) != 0) {
    perror("getkey: can't reset original settings");
    return -1;
  }
  return c;
}

int MC_ParseConfigFile(const char *path) {
  FILE *f = path ? CoreOpenRegularStream(path, "r", 0) : nullptr;
  if (!f) {
    pafxPrint("Failed to read menu configuration file!");
    return -1;
  }
  int supported = DetectSupportedAdapter();
  PADMLogMessage(CORE_MSG_DEBUG, supported == 1 ? "Found supported HBA." : "Found unsupported HBA.");
  for (const auto &e : MenuControlList) PADMLogMessage(CORE_MSG_DEBUG, "%s", e.name);

  char line[256];
  int lastValue = 0;
  while (hbacore::ReadLinePiece(f, line)) {
    char *p = line;
    while (*p && isspace(static_cast<unsigned char>(*p))) ++p;
    if (!*p || *p == '#' || *p == ';') continue;
    char *save = nullptr;
    char *name = strtok_r(p, "= \t\r\n", &save);
    if (!name) continue;
    char *valueText = strtok_r(nullptr, "= \t\r\n", &save);
    if (valueText) lastValue = atoi(valueText);
    int value = lastValue;
    PADMLogMessage(CORE_MSG_DEBUG, "MC_ParseConfigFile: Menu %s Enable=%d", name, value);
    for (auto &e : MenuControlList) {
      if (striscmp(e.name, name) != 0) continue;
      if (value == 0) {
        e.enabled = 0;
        PADMLogMessage(CORE_MSG_DEBUG, "%s NOT Loaded!", e.name);
      } else if (value == 1) {
        if (e.enabled) {
          PADMLogMessage(CORE_MSG_DEBUG, "%s Loaded!", e.name);
        } else if (e.defaultValue == 1) {
          e.enabled = 1;
          PADMLogMessage(CORE_MSG_DEBUG, "%s Loaded (explicitly)", e.name);
        } else {
          PADMLogMessage(CORE_MSG_DEBUG, "%s NOT Loaded! (Disable at compile time)", e.name);
        }
      } else {
        e.enabled = e.defaultValue;
        PADMLogMessage(CORE_MSG_DEBUG, "%s Bad variable: using default of %s", e.name,
                       e.defaultValue ? "LOADED" : "NOT LOADED");
      }
    }
  }
  fclose(f);
  PADMLogMessage(CORE_MSG_DEBUG, "MC_ParseConfigFile: exit");
  return 0;
}

}  // extern "C"

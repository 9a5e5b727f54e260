// The console layer of the stand-alone engine: output sinks (empty in this
// system), a time-stamped debug print, screen clearing, terminal modes for
// single-key input, key reads and the menu configuration file.
#pragma once

#include <cstdint>

extern "C" {

// The engine's print sink: discards its line unless a line sink is set
// (tests and tools that want to see what the engine composes).
void pafxPrint(const char *text);
typedef void (*CorePrintSink)(const char *line);
void CoreSetPrintSink(CorePrintSink sink);
// The result lines of the diagnostics: the same sink.
void pafxDiagnosticsPrint(const char *text);
int ZD_Unicode_DBGPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));
int ZD_Unicode_StdPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));
void debugPrint(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Clears the terminal by running /usr/bin/clear (no shell); its exit status,
// or -1 when it could not be run.
int OSD_ClearScreen(void);

int get_terminfo(void);
int restore_terminfo(void);
int set_tty_raw(void);
int set_tty_cbreak(void);
int set_tty_cooked(void);
// 0 cooked, 1 raw, 2 cbreak.
int get_tty_mode(void);
// 1 a key is waiting, 0 none, -1 standard input cannot be polled.
int kbhit(void);
int kb_getc(void);
int kb_getc_w(void);
int getkey(void);

struct MenuControl {
  char name[64];
  int enabled;
  int defaultValue;
  char description[64];
};
enum { MENU_CONTROL_ENTRIES = 10 };
extern MenuControl MenuControlList[MENU_CONTROL_ENTRIES];

int MC_ParseConfigFile(const char *path);

}  // extern "C"

// Log, print and memory services of the library, the core properties file
// helpers and the stand-alone engine's message log.
//
// Inside hbaplugin the program's exported CoreLogMessage, CoreMalloc,
// CoreZMalloc, CoreFree and TranslateMessageTypeToString take the place of the
// definitions here; the library calls these five only by their exported names.
#pragma once

#include <cstddef>
#include <cstdio>

extern "C" {

// Message types shared by every log function of the library.
enum {
  CORE_MSG_INFO = 1,
  CORE_MSG_WARNING = 2,
  CORE_MSG_ERROR = 3,
  CORE_MSG_DEBUG = 100,
  CORE_MSG_PROFILE = 200,
};

// Memory. CoreMalloc refuses size 0 (NULL), CoreZMalloc zero-fills, CoreFree
// ignores NULL.
void *CoreMalloc(size_t size);
void *CoreZMalloc(size_t size);
void CoreFree(void *p);

// Message words: 1 "Info", 2 "Warning", 3 "Error", 100 "Debug", 200 "Profile",
// anything else "Unknown". The engine's variant has no word for 200.
const char *TranslateMessageTypeToString(int type);
const char *PADMTranslateMessageTypeToString(int type);

// Formats at most 511 characters and hands them to the OS layer's console log.
int CoreLogMessage(int type, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Writes the formatted text unchanged (no word, no line end): standard error
// for type 3, standard output otherwise; nothing in quiet mode.
int CorePrint(int type, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Local time by the low byte of style: 0 "%m/%d/%Y", 1 "%H:%M:%S",
// 3 "%m%d%Y%H%M%S", anything else "%m/%d/%Y %H:%M:%S". One shared buffer.
char *CoreGetTimestamp(int style);

// One line of a properties file while it is rewritten.
struct StringNode {
  char text[256];
  int write;
  StringNode *next;
};
static_assert(sizeof(((StringNode *)nullptr)->text) == 256, "StringNode text is 256 bytes");

int CoreGetStringValueFromPropertiesFile(const char *key, char *value);
int CoreSetStringIntoPropertiesFile(const char *line, const char *text);
void ReclaimLinkedListMemory(StringNode *node);
// Instance number of the device database record whose node (port) name is
// the WWN text in a properties key; -1 when none matches.
int GetAdapterNumberFromWWNNString(const char *text);
int GetAdapterNumberFromWWPNString(const char *text);

// The engine's message log.
void PrintMessage(int type, const char *text);
int PadmPrint(int type, const char *format, ...) __attribute__((format(printf, 2, 3)));
int PADMLogMessage(int type, const char *format, ...) __attribute__((format(printf, 2, 3)));
int PADMMenuLogMessage(int type, const char *format, ...) __attribute__((format(printf, 2, 3)));
int GetCoreEnableDebugMessage(void);
int SetCoreEnableDebugMessage(int value);
char *GetLogFileName(void);
int SetLogFileName(const char *name);
int PADMInitializeLogFile(const char *mode);
// The log file named by SetLogFileName, when that is a fixed name in a
// folder every account may write to (the library log): opened "a+" as the
// program's own file there (core/FixedNames.h); 0, or 1 when it cannot be
// had.
int PADMInitializeOwnLogFile(void);
void PADMUnInitializeLogFile(void);
// The engine's log file while one is open (NULL otherwise).
FILE *PADMGetLogFile(void);
int SetAppTraceFileName(void);
const char *GetAppTraceFileName(void);

}  // extern "C"

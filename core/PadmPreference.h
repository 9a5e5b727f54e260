// The stand-alone engine's preference files: installation paths and the file
// names derived from them, opening under POSIX record locks shared between
// processes, and reading or replacing one key.
#pragma once

#include <cstdint>
#include <cstdio>

extern "C" {

// Open modes: 0 "r", 2 "w", 3 "w+", 4 "a", 5 "a+", any other "r+".
FILE *PADMOpenPreferenceFile(const char *path, int mode);
// Opens and locks the whole file (read lock for mode 0, write lock otherwise;
// a "w" mode empties the file only once the lock is held). 0 with the stream
// in out; 135 bad arguments; 2014 lock still busy after the retries; -1
// otherwise.
int PADMOpenSharedFile(const char *path, int mode, FILE **out);
int PADMCloseSharedFile(FILE *file);
int PADMLUnlockPreferenceFile(FILE *file);

// Copies the key's value (at most 511 characters: the caller's buffer holds
// 512 bytes) into value. 0 found, -1 absent or read error, 1 no file.
int PADMPrefGetProperty(FILE *file, const char *key, char *value);
// Replaces (overwrite nonzero) or keeps the key's value, or appends the key;
// the whole read-modify-write happens under one write lock. 0 done, 1 cannot
// open, 2 read error, 3 write error.
int PADMPrefSetProperty(const char *path, const char *key, const char *value, int overwrite);
int PADMPreferenceGetKeyValue(const char *key, int mode);
int PADMPreferenceSetKeyValue(const char *key, int value);
int SetAppPathInPropertyFile(const char *path);
int Get_Capability_Mask_Config_Option(void);
// The key that aborts the engine's loops; the configured text (at most 511
// characters) goes to text when given.
int GetAsciiAbortConfigKey(char *text);

// The global and the local alias file names (260 bytes each; the alias
// functions fill them when empty).
extern char g_GlobalAliasFileName[260];
extern char g_AliasFileName[260];

// Paths (260 bytes each).
const char *PADMGetInstallationDir(void);
int PADMSetInstallationDir(const char *path, int size);
const char *PADMGetCurrentDir(void);
int PADMSetCurrentDir(const char *path, int size);
const char *PADMGetConfigFileName(void);
void PADMSetReferenceFile(void);
const char *GetMenuConfigFileName(void);
const char *PADMGetAliasFileName(void);
const char *PADMGetGlobalAliasFileName(void);
const char *PADMGetExitCodesFileName(void);
const char *PADMGetFlashVersionFileName(void);

void InitPath(void);
int SetAppPath(const char *path);
int SetPADMPath(void);
int SetApplicationPath(char *buf, int size);
int CheckApplicationPath(void);
int GetAppInstallationDirectory(char *buf, int size);

// The menu option table.
struct ParserConfig {
  int32_t index;
  char name[256];
  int32_t userValue;
  int32_t defaultValue;
};
enum { PARSER_CONFIG_ENTRIES = 60 };
int BuildAndParseMenuConfigFile(const char *menufile);
void PrintCommandLineOptionStatus(int count);
int GetCommandLineOptionStatus(const char *name, int count);

}  // extern "C"

#include "core/CoreInit.h"

namespace hbacore {
// PADMPrefSetProperty with the given key matching: with FirstField only a
// line that starts with the key is replaced (whole, also when it is longer
// than the reader's 511 characters), and every other line is kept as it is.
int PADMPrefSetPropertyMatching(const char *path, const char *key, const char *value, int overwrite,
                                PrefKeyMatch match);
}  // namespace hbacore

// Linux OS layer: process set-up for adapter management, console log lines,
// the process-wide critical section, enumeration and polling hooks, the host
// user check, the distribution name and driver package helpers.
#pragma once

#include <cstdint>

extern "C" {

int OSSInitialize(int argc, char **argv);
// The root check of OSSInitialize: a caller whose real user is not root is
// told so on standard error and the process ends with status 1. The library
// makes it first, before any lock or file.
void OSSRequireRootUser(void);
// What it says.
constexpr char kOssNotRootText[] = "Error: You must be root to use this program.";
int OSSUninitialize(void);
const char *OSSGetConfigPath(void);
const char *OSSGetHostName(void);
// Copies host name, host system type, OS version (256 bytes each) and the
// agent version (64 bytes) to the start of a host information record.
int OSSGetHostInformation(void *info);
int GetAppDataPath(char *buf, uint32_t size);
uint32_t CoreGetOperateInQuietMode(void);
void CoreSetOperateInQuietMode(uint32_t value);
extern uint32_t g_bOperateInQuietMode;

int OSSLogMessage(int type, const char *text);

int OSSInitCriticalSection(void);
int OSSDeleteCriticalSection(void);
int OSSEnterCriticalSection(void);
int OSSLeaveCriticalSection(void);

int OSSPreInitializeDevices(void);
int OSSPostInitializeDevices(void);
int OSSUpdateCoreDevices(void);
void OSSInitCorePollingLoop(void);
int OSSPreCorePollingLoop(void);
int OSSContinueCorePollingLoop(void);
int OSSStopCorePollingLoop(void);
int OSSInnerCorePollingLoop(void);
int OSSOuterCorePollingLoop(void);
int OSSPostCorePollingLoop(void);
int OSSSleep(uint32_t seconds);
int OSSGenerateHostNotificationAlarm(void);
int OSSRebootHost(void);

// Waiting. OSSSleep is the library's one way to wait. A test may install a
// hook that is called instead of sleeping (NULL restores real sleeps); the
// environment variable HBACORE_NO_SLEEP=1, read once at the first sleep, makes
// a whole process (for example the staged program under test) skip the wait.
// Either way the seconds asked for are added to a running total.
typedef void (*OSSSleepHook)(uint32_t seconds);
void OSSSetSleepHook(OSSSleepHook hook);
uint64_t OSSGetSleptSeconds(void);
void OSSResetSleptSeconds(void);

struct spwd;
int OSSValidateSystemUser(const char *name, const char *password);
int ValidateSystemUserPassword(const struct spwd *entry, const char *password);
int ValidateSystemUserGroupType(const struct spwd *entry, const char *group);
int ValidateSystemUserGroup(const struct spwd *entry);

void GetLinuxDistributionType(void);
const char *OSSGetHostSystemType(void);
// Same as GetLinuxDistributionType with the three release files looked up
// under another root directory ("" is the host's own).
void OSSReadDistributionName(const char *root);

int OSSGetDriverVersion(const char *dir, const char *package, char *version);
int OSSGetDriverVersionVJ(const char *dir, const char *package, char *version);
int OSSGetDriverDirName(const char *dir, const char *package, char *name);
void *OSSUpdateAgent(void *request);

// Runs an absolute program with an argument vector (no shell) and waits for
// it; returns its exit status, or -1 when it could not be started.
int OSSRunProgram(const char *path, char *const argv[], int quietOutput);

}  // extern "C"

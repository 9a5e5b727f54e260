// The library's own log and memory services. Inside hbaplugin the program's
// exported definitions of the five core services take their place; the
// library calls them only by name, so that interposition works.
#include "core/CoreLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/AtomicFile.h"
#include "core/ConsoleSwitches.h"
#include "core/CoreHooks.h"
#include "core/CoreInit.h"
#include "core/CoreSettings.h"
#include "core/FixedNames.h"
#include "core/LineReader.h"
#include "core/OsLayer.h"
#include "core/PadmPreference.h"
#include "core/SdmDevice.h"
#include "core/TextCopy.h"
#include "zduapi/src/common/src/utils.h"

namespace {

// Formats messages and routes them, hands out memory, and reads and rewrites the key=value lines
// of the core properties file. The core log goes to the OS layer, PADMLogMessage goes to a log
// sink, and PrintMessage writes to the engine's log file while one is open and to the console
// otherwise. The file name, the open stream and the debug switch are plain file-wide state shared
// by these functions without a lock. SetLogFileName has to run before a log file is opened,
// because both open functions take the path from gLogFileName. Rewriting a property also looks up
// the adapter named in the key, so that a notification can be raised for it.
char gTimestamp[32];
char gLogFileName[256];
// Null means no log file is open. PrintMessage picks its output by this test, so the pointer must
// be cleared whenever the stream is closed.
FILE *gLogFile;
// While zero, PADMLogMessage drops every type, errors included, but PADMMenuLogMessage drops only
// debug messages.
int gDebugMessages;
char gAppTraceFileName[256];

// The 23-character WWN text of a key: the characters that end two before
// "name" (a key ending in a WWN followed by .name), or positions 104 to 126
// when the first 128 characters hold no "name". Empty when the text is too
// short.
std::string extractWwnText(const char *text) {
  // Only the first 128 characters are searched, and the first "name" in them decides. For "x."
  // followed by a WWN and ".name", "name" is at 26, so the 23 characters from 26 - 24 = 2 are
  // taken and the dot at 25 is left out.
  if (!text) return std::string();
  size_t len = strnlen(text, 128);
  std::string head(text, len);
  size_t at = head.find("name");
  if (at != std::string::npos) {
    // 23 WWN characters and the dot need 24 places before "name"; with fewer, the unsigned
    // subtraction below would wrap.
    if (at < 24) return std::string();
    return head.substr(at - 24, 23);
  }
  // 104 + 23 = 127, so a text of at least 127 characters holds the whole fixed range.
  if (strlen(text) < 127) return std::string();
  return std::string(text + 104, 23);
}

// The instance number of the first device whose node (or port) name, written
// as eight colon-separated pairs, equals the key's WWN text.
int adapterNumberFromWwnText(const char *text, bool portName) {
  // An empty or short text ends the search here with -1, before the device list is touched.
  std::string wwn = extractWwnText(text);
  if (wwn.size() != 23) return -1;
  CoreLogMessage(CORE_MSG_DEBUG, "String WWN extracted: %s", wwn.c_str());
  for (auto &c : wwn) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  CoreLogMessage(CORE_MSG_DEBUG, "String WWN converted: %s", wwn.c_str());
  for (const SDMDevice *d = GetDeviceList()->head; d; d = d->next) {
    const uint8_t *n = portName ? sdm::Wwpn(d) : sdm::Wwnn(d);
    // Eight pairs of digits, seven colons and the NUL take 16 + 7 + 1 = 24 bytes, so a full name
    // just fits.
    char t[24];
    snprintf(t, sizeof t, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
    if (strcasecmp(t, wwn.c_str()) == 0) return static_cast<int>(d->Instance);
  }
  return -1;
}

// False when the local time can't be had or the result doesn't fit in size bytes. strftime leaves
// the buffer's contents undefined in the second case, so callers empty it themselves on false.
bool formatLocalTime(const char *fmt, char *out, size_t size) {
  time_t now = time(nullptr);
  struct tm tmv;
  if (!localtime_r(&now, &tmv)) return false;
  return strftime(out, size, fmt, &tmv) > 0;
}

}  // namespace

extern "C" {

// A zero size is refused before malloc, whose answer to it differs between systems, so callers see
// NULL both for it and for exhausted memory.
void *CoreMalloc(size_t size) {
  if (size == 0) {
    CoreLogMessage(CORE_MSG_WARNING, "CoreMalloc: Attempted to allocate ZERO bytes - returning NULL...");
    return nullptr;
  }
  return malloc(size);
}

// Goes through CoreMalloc, so the refusal of size 0 holds here as well and the block is released
// with CoreFree.
void *CoreZMalloc(size_t size) {
  void *p = CoreMalloc(size);
  if (p) memset(p, 0, size);
  return p;
}

void CoreFree(void *p) {
  if (!p) {
    CoreLogMessage(CORE_MSG_WARNING, "CoreFree: Attempted to free NULL pointer...");
    return;
  }
  free(p);
}

const char *TranslateMessageTypeToString(int type) {
  switch (type) {
    case CORE_MSG_INFO: return "Info";
    case CORE_MSG_WARNING: return "Warning";
    case CORE_MSG_ERROR: return "Error";
    case CORE_MSG_DEBUG: return "Debug";
    case CORE_MSG_PROFILE: return "Profile";
    default: return "Unknown";
  }
}

const char *PADMTranslateMessageTypeToString(int type) {
  switch (type) {
    case CORE_MSG_INFO: return "Info";
    case CORE_MSG_WARNING: return "Warning";
    case CORE_MSG_ERROR: return "Error";
    case CORE_MSG_DEBUG: return "Debug";
    default: return "Unknown";
  }
}

// The text is built on the stack, so the allocation functions above can log from here without
// allocating again. Longer text is cut at 511 characters, and a null format still sends an empty
// message. The result is that of the OS layer.
int CoreLogMessage(int type, const char *format, ...) {
  char text[512] = {0};
  if (format) {
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
  }
  return OSSLogMessage(type, text);
}

// Quiet mode is tested before formatting and silences errors too. The flush makes text without a
// line end appear at once.
int CorePrint(int type, const char *format, ...) {
  if (CoreGetQuietMode()) return 0;
  char text[512] = {0};
  if (format) {
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
  }
  FILE *out = type == CORE_MSG_ERROR ? stderr : stdout;
  fputs(text, out);
  fflush(out);
  return 0;
}

char *CoreGetTimestamp(int style) {
  const char *fmt;
  // Only the low byte counts, so 0x103 gives the same form as 3. Style 2 has no case of its own
  // and falls to the full date and time.
  switch (style & 0xFF) {
    case 0: fmt = "%m/%d/%Y"; break;
    case 1: fmt = "%H:%M:%S"; break;
    case 3: fmt = "%m%d%Y%H%M%S"; break;
    default: fmt = "%m/%d/%Y %H:%M:%S"; break;
  }
  // The returned pointer is this one buffer, so a caller that needs two stamps must copy the first
  // before asking for the second.
  memset(gTimestamp, 0, sizeof gTimestamp);
  if (!formatLocalTime(fmt, gTimestamp, sizeof gTimestamp)) gTimestamp[0] = '\0';
  return gTimestamp;
}

// ---------------------------------------------------------------------------
// Core properties file.

int CoreGetStringValueFromPropertiesFile(const char *key, char *value) {
  // A result of 0 means only that the file was opened. When the key is absent or its value is
  // empty, value is left as it was, so the caller should set it beforehand.
  FILE *f = PrefOpenPreferenceFile(CoreGetConfigFileName());
  if (!f) {
    CoreLogMessage(CORE_MSG_ERROR,
                   "CoreGetStringValueFromPropertiesFile:Unable to open agent.properties file, returning...");
    return -1;
  }
  char line[256];
  // A null key or value skips the loop, and the file is still closed below.
  while (key && value && hbacore::ReadLinePiece(f, line)) {
    char *eq = strchr(line, '=');
    if (!eq) continue;
    *eq = '\0';
    if (strcmp(line, key) != 0) continue;
    char *v = eq + 1;
    v[strcspn(v, "\r\n")] = '\0';
    // The value comes from a 256-byte line that also held the '=', so it has at most 254
    // characters and a caller's buffer of 255 bytes is enough.
    if (*v) strcpy(value, v);
    // The first line with the key wins; later duplicates aren't looked at.
    break;
  }
  fclose(f);
  return 0;
}

// Frees with free because the nodes come from calloc in the function below. The next pointer is
// read before its node is gone, and an empty list is fine.
void ReclaimLinkedListMemory(StringNode *node) {
  while (node) {
    StringNode *next = node->next;
    free(node);
    node = next;
  }
}

// Sets, replaces or removes one key: "key=value" stores the value, while "key=" or a bare "key"
// removes it. The whole file is read into a list first, then opened for writing and refilled from
// that list. Returns -1 when an open or an allocation fails; text is used only for the
// notification at the end.
int CoreSetStringIntoPropertiesFile(const char *line, const char *text) {
  char copy[256] = {0};
  if (line) snprintf(copy, sizeof copy, "%s", line);
  int instance = -1;
  if (strstr(copy, "wwpn")) {
    instance = GetAdapterNumberFromWWPNString(copy);
  } else {
    instance = GetAdapterNumberFromWWNNString(copy);
  }
  // Not finding an adapter is no error: the property is still written and only the notification is
  // left out.
  if (instance == -1) CoreLogMessage(CORE_MSG_DEBUG, "Unable to locate adapter, other Non-Alias command...");
  CoreLogMessage(CORE_MSG_DEBUG, "The adapter number is: %d", instance);

  char key[256] = {0};
  char newValue[256] = {0};
  char *eq = strchr(copy, '=');
  if (eq) {
    *eq = '\0';
    snprintf(newValue, sizeof newValue, "%s", eq + 1);
    newValue[strcspn(newValue, "\r\n")] = '\0';
  }
  snprintf(key, sizeof key, "%s", copy);

  FILE *f = PrefOpenPreferenceFile(CoreGetConfigFileName());
  if (!f) {
    CoreLogMessage(CORE_MSG_ERROR,
                   "CoreSetStringIntoPropertiesFile:Unable to open agent.properties file, returning...");
    return -1;
  }

  // Read the file into a list of lines, replacing (or dropping) the key.
  StringNode *head = nullptr, *tail = nullptr;
  bool found = false;
  char buf[256];
  // Adds a line at the tail, which keeps the file's order. A node with write 0 stays in the list
  // but is passed over when the file is written; that is how a key is removed.
  auto append = [&](const char *k, const char *v, bool write) -> bool {
    auto *n = static_cast<StringNode *>(calloc(1, sizeof(StringNode)));
    if (!n) {
      CoreLogMessage(CORE_MSG_ERROR, head ? "CoreGetStringValueFromPropertiesFile:Unable to allocate memory for "
                                            "StringNode..."
                                          : "CoreSetStringIntoPropertiesFile: Unable to allocate memory for "
                                            "StringNode...");
      return false;
    }
    hbacore::CopyText(n->text, sizeof n->text, std::string(k) + "=" + (write ? v : "") + "\n");
    n->write = write ? 1 : 0;
    if (tail) tail->next = n; else head = n;
    tail = n;
    return true;
  };
  while (hbacore::ReadLinePiece(f, buf)) {
    char *e = strchr(buf, '=');
    // The line end must be cut before the test below: in "key=" plus a line feed, e[1] would
    // otherwise be the line feed and the value would not count as empty.
    buf[strcspn(buf, "\r\n")] = '\0';
    // Comments, lines without '=' and keys with an empty value don't enter the list, so they are
    // absent from the rewritten file.
    if (buf[0] == '#' || !e || !e[1]) {
      CoreLogMessage(CORE_MSG_DEBUG, "Skipping line: %s\n", buf);
      continue;
    }
    CoreLogMessage(CORE_MSG_DEBUG, "Using line: %s\n", buf);
    *e = '\0';
    bool ok;
    // Only the first line with the key is replaced; a later duplicate is copied unchanged.
    if (!found && strcmp(buf, key) == 0) {
      found = true;
      ok = append(key, newValue, newValue[0] != '\0');
      if (newValue[0]) CoreLogMessage(CORE_MSG_DEBUG, "String being written: %s", tail->text);
    } else {
      ok = append(buf, e + 1, true);
    }
    if (!ok) {
      ReclaimLinkedListMemory(head);
      fclose(f);
      return -1;
    }
  }
  // A key the file didn't have goes to the end. With an empty value it becomes a node that isn't
  // written.
  if (!found && !append(key, newValue, newValue[0] != '\0')) {
    ReclaimLinkedListMemory(head);
    fclose(f);
    return -1;
  }
  fclose(f);

  f = PrefOpenPreferenceFileWriteMode(CoreGetConfigFileName());
  if (!f) {
    CoreLogMessage(CORE_MSG_ERROR,
                   "CoreGetStringValueFromPropertiesFile:Unable to open agent.properties file for writing, "
                   "returning...");
    ReclaimLinkedListMemory(head);
    return -1;
  }
  for (StringNode *n = head; n; n = n->next) {
    if (n->write && fputs(n->text, f) < 0)
      CoreLogMessage(CORE_MSG_ERROR,
                     "CoreSetStringIntoPropertiesFile: Unable to write line (%s) in agent.properties file...",
                     n->text);
  }
  ReclaimLinkedListMemory(head);
  fclose(f);
  // copy was cut at the '=', so this test sees just the key: 14 is sent when it contains "wwpn",
  // otherwise 13. An empty text is passed as null.
  if (instance != -1)
    CoreGenerateHostNotificationAlarm(static_cast<uint32_t>(instance), strstr(copy, "wwpn") ? 14 : 13, 0,
                                      (text && *text) ? text : nullptr);
  return 0;
}

int GetAdapterNumberFromWWNNString(const char *text) { return adapterNumberFromWwnText(text, false); }
int GetAdapterNumberFromWWPNString(const char *text) { return adapterNumberFromWwnText(text, true); }

// ---------------------------------------------------------------------------
// The engine's message log.

void PrintMessage(int type, const char *text) {
  if (!text) return;
  FILE *out = type == CORE_MSG_ERROR ? stderr : stdout;
  // An open log file takes errors as well, in place of standard error.
  if (gLogFile) out = gLogFile;
  // Silent mode drops the message even if a log file is open, unless bSysLog is set.
  if (bSilent && !bSysLog) return;
  // Type 0 is written bare and errors always get their prefix. Other types are left out while XML
  // output is on, so that they don't mix with the document.
  if (type == 0) {
    fputs(text, out);
  } else if (type == CORE_MSG_ERROR) {
    fprintf(out, "%s: %s", "Error", text);
  } else if (!bXmlOutPut) {
    fprintf(out, "%s: %s", PADMTranslateMessageTypeToString(type), text);
  }
  fflush(out);
}

// Text is cut at 255 characters here, half of what CoreLogMessage takes.
int PadmPrint(int type, const char *format, ...) {
  char text[256] = {0};
  if (format) {
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
  }
  PrintMessage(type, text);
  return 0;
}

int PADMLogMessage(int type, const char *format, ...) {
  if (!gDebugMessages) return 0;
  char text[256] = {0};
  if (format) {
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
  }
  CoreHandToLogSink(static_cast<uint32_t>(type), text);
  return 0;
}

// Writes to standard output for every type and never to the log file.
int PADMMenuLogMessage(int type, const char *format, ...) {
  if (type == CORE_MSG_DEBUG && !gDebugMessages) return 0;
  char *text = static_cast<char *>(CoreZMalloc(512));
  if (!text) return 0;
  if (format) {
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, 512, format, ap);
    va_end(ap);
  }
  if (type == 0)
    fputs(text, stdout);
  else
    fprintf(stdout, "%s: %s", PADMTranslateMessageTypeToString(type), text);
  fflush(stdout);
  CoreFree(text);
  return 0;
}

int GetCoreEnableDebugMessage(void) { return gDebugMessages; }

int SetCoreEnableDebugMessage(int value) {
  gDebugMessages = value;
  return value;
}

char *GetLogFileName(void) { return gLogFileName; }

// A null name keeps the current one, so the call then just returns its length. A name over 255
// characters is cut, and the result is the length actually stored.
int SetLogFileName(const char *name) {
  if (name) {
    memset(gLogFileName, 0, sizeof gLogFileName);
    snprintf(gLogFileName, sizeof gLogFileName, "%s", name);
  }
  return static_cast<int>(strlen(gLogFileName));
}

int PADMInitializeLogFile(const char *mode) {
  // Tested before the close below, so a null mode leaves a log that is already open in use.
  if (!mode) return 1;
  PADMUnInitializeLogFile();
  gLogFile = hbacore::OpenOutputNoFollow(gLogFileName, mode);
  return gLogFile ? 0 : 1;
}

int PADMInitializeOwnLogFile(void) {
  PADMUnInitializeLogFile();
  const int fd = CoreOpenOwnFixedFile(gLogFileName, O_RDWR | O_APPEND);
  if (fd < 0) return 1;
  gLogFile = fdopen(fd, "a+");
  // Once fdopen succeeds the stream owns the descriptor and fclose closes it; only after a failure
  // must it be closed here.
  if (!gLogFile) close(fd);
  return gLogFile ? 0 : 1;
}

void PADMUnInitializeLogFile(void) {
  if (gLogFile) fclose(gLogFile);
  gLogFile = nullptr;
}

FILE *PADMGetLogFile(void) { return gLogFile; }

// Builds the trace file name from the preference by adding a time stamp, so that runs get separate
// files. Returns -1 without changing the stored name when the file, the key or the memory is
// missing.
int SetAppTraceFileName(void) {
  const char *cfg = PADMGetConfigFileName();
  FILE *f = PADMOpenPreferenceFile(cfg, 0);
  if (!f) {
    PADMLogMessage(CORE_MSG_WARNING, "Unable to open preference file (%s).", cfg);
    return -1;
  }
  const char *value = PrefGetProperty(f, "node.app.messages.trace.file");
  char *name = value ? static_cast<char *>(CoreZMalloc(256)) : nullptr;
  if (!name) {
    PrefClosePreferenceFile(f);
    return -1;
  }
  char val[512];
  // value lies in PrefGetProperty's static buffer, so it is copied before it is edited.
  snprintf(val, sizeof val, "%s", value);
  val[strcspn(val, "\r\n")] = '\0';
  char stamp[32] = {0};
  const char *ext = GetFileExtension(val, nullptr);
  if (ext) {
    // For "trace.log", ext points at "log" and the stem is the 6 characters "trace.". Adding
    // fourteen digits with a dot and then "log" puts the stamp between name and extension.
    size_t stemLen = static_cast<size_t>(ext - val);  // keeps the '.'
    // A value such as ".log" has only the dot as its stem; name then keeps the zero fill and the
    // stored file name becomes empty.
    if (stemLen > 1) {
      if (!formatLocalTime("%m%d%Y%H%M%S.", stamp, sizeof stamp)) stamp[0] = '\0';
      hbacore::CopyText(name, 256, std::string(val, stemLen) + stamp + ext);
    }
  } else {
    if (!formatLocalTime(".%m%d%Y%H%M%S.log", stamp, sizeof stamp)) stamp[0] = '\0';
    hbacore::CopyText(name, 256, std::string(val) + stamp);
  }
  memset(gAppTraceFileName, 0, sizeof gAppTraceFileName);
  snprintf(gAppTraceFileName, sizeof gAppTraceFileName, "%s", name);
  PADMLogMessage(CORE_MSG_DEBUG, "SetAppTraceFileName: Log File=%s", name);
  CoreFree(name);
  PrefClosePreferenceFile(f);
  return 0;
}

const char *GetAppTraceFileName(void) { return gAppTraceFileName; }

}  // extern "C"

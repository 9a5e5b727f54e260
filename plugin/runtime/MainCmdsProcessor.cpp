// The root namespace and the interactive prompt.
#include "plugin/runtime/MainCmdsProcessor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/AdapterChangeLock.h"
#include "core/CoreFile.h"
#include "flash/NvramCheck.h"
#include "flash/RegionJournal.h"
#include "nvram/NVMeBootCommit.h"
#include "core/OsLayer.h"
#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "plugin/runtime/AdapterCmdsProcessor.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/LibraryOutput.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbDiscovery.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/runtime/VexoTimer.h"
#include "plugin/target/FCLunCmdsProcessor.h"
#include "plugin/target/FCTargetCmdsProcessor.h"
#include "zduapi/src/zduapi.h"

namespace {

// The size counts the closing zero, so one fgets in InteractiveLoop takes in at most 2047
// characters.
constexpr size_t kLineBytes = 2048;
// Rounds of one second each, so a failed read waits about five seconds for the break flag before
// the prompt gives up.
constexpr int kEndOfInputWaits = 5;
constexpr char kProductName[] = "Pellago Zendar Vistamon FC ESXCLI Plugin";
// Initialize gives the library the same version as separate figures (1, 5, 5, 0), so a change here
// has to be made there too.
constexpr char kProductVersion[] = "1.5.5";
constexpr char kParamError[] = "Command parameter Error!\r\n";

// The four namespaces exist from a successful Initialize until Uninitialize. Before and after that
// they are null, which GetCmdsList skips and delete accepts.
AdapterCmdsProcessor *gAdapterNs = nullptr;
PhysicalPortCmdsProcessor *gPortNs = nullptr;
FCTargetCmdsProcessor *gTargetNs = nullptr;
FCLunCmdsProcessor *gLunNs = nullptr;

MainCmdsProcessor *gMain = nullptr;
// The library was entered (its access lock had): only then is it ended.
bool gLibraryEntered = false;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Walks the line once with two states: inside a word and inside quotes. Quotes group text but do
// not end a word, so a"b c"d is the one word ab cd. Words are appended to *out as they end, so
// after a false result it may already hold the words before the unclosed quote.
bool Tokenize(const char *line, std::vector<std::string> *out) {
  std::string cur;
  bool inWord = false, inQuote = false;
  for (const char *p = line ? line : ""; *p; ++p) {
    char c = *p;
    if (inQuote) {
      if (c == '"')
        inQuote = false;
      else
        cur += c;
    } else if (IsSeparator(c)) {
      // A run of separators ends one word and adds no empty ones.
      if (inWord) {
        out->push_back(cur);
        cur.clear();
        inWord = false;
      }
    } else if (c == '"') {
      inQuote = true;
      // Set at the quote itself, before any character, so that "" gives an empty word instead of
      // nothing.
      inWord = true;
    } else {
      cur += c;
      inWord = true;
    }
  }
  if (inQuote) return false;
  if (inWord) out->push_back(cur);
  return true;
}

}  // namespace

// The pointer table comes first in the block and the texts follow it, so one free releases both.
// *count is set to 0 before the parse and stays 0 on failure. NULL also means that the memory
// could not be had; a null or blank line is no failure and gives a table holding just the closing
// NULL.
char **SplitCommandLine(const char *line, int *count) {
  if (count) *count = 0;
  std::vector<std::string> words;
  if (!Tokenize(line, &words)) return nullptr;
  size_t n = line ? strlen(line) : 0;
  size_t slots = (n + 2) / 2 + 1;
  // Words and separators alternate at the least, so the slots suffice.
  if (words.size() + 1 > slots) slots = words.size() + 1;
  // The characters of the words all come from the line, so n bytes hold them, and each word adds
  // one for its closing zero. With 8-byte pointers, log "a b" has n = 9 and slots = (9 + 2) / 2 +
  // 1 = 6, which makes 48 + 9 + 2 + 2 = 61 bytes; the two texts take 4 each.
  size_t bytes = slots * sizeof(char *) + n + 2 + words.size();
  char **block = static_cast<char **>(calloc(1, bytes));
  if (!block) return nullptr;
  char *text = reinterpret_cast<char *>(block + slots);
  for (size_t i = 0; i < words.size(); ++i) {
    memcpy(text, words[i].c_str(), words[i].size() + 1);
    block[i] = text;
    text += words[i].size() + 1;
  }
  block[words.size()] = nullptr;
  if (count) *count = static_cast<int>(words.size());
  return block;
}

// Appends to *words without clearing it, so the caller passes an empty list for a fresh line. A
// false result leaves the list as it was; a blank line is true with nothing added.
bool SplitIntoWords(const char *line, CmdWords *words) {
  int count = 0;
  char **block = SplitCommandLine(line, &count);
  if (!block) return false;
  for (int i = 0; i < count; ++i) words->push_back(block[i]);
  free(block);
  return true;
}

MainCmdsProcessor *MainCmdsProcessor::Instance() {
  if (!gMain) gMain = new MainCmdsProcessor();
  return gMain;
}

// The pointer is reset so that a later Instance builds a new root instead of returning the
// destroyed one. Without a root this does nothing.
void MainCmdsProcessor::DeleteInstance() {
  delete gMain;
  gMain = nullptr;
}

MainCmdsProcessor::MainCmdsProcessor()
    : MultipleCmdsProcessor(nullptr, "main", "", "the main commands processor", false, 0, 0) {
  FunctionTimer timer("MainCmdsProcessor::MainCmdsProcessor()");
}

// The log file opened by CmdLog stays open between commands, so it is closed here at the latest. A
// descriptor of -1 stands for no log.
MainCmdsProcessor::~MainCmdsProcessor() {
  FunctionTimer timer("MainCmdsProcessor::~MainCmdsProcessor()");
  int fd = GetLogFileDescriptor();
  if (fd != -1) {
    close(fd);
    SetLogFileDescriptor(-1);
  }
}

// The list is built on the first call and kept. It takes in the namespaces that exist at that
// moment, so a call ahead of Initialize would fix a list without them.
std::vector<CmdProcessor *> *MainCmdsProcessor::GetCmdsList() {
  if (m_pCmdsList) return m_pCmdsList;
  m_pCmdsList = new std::vector<CmdProcessor *>();
  // The usage number of a row is the id that Usage switches on: 1 for q, 2 for log, 3 for version
  // and 0 for help and its other spellings. A new verb needs a row here and a case there.
  struct Verb {
    const char *name;
    const char *description;
    bool hidden;
    int usage;
    CmdCallback run;
  } verbs[] = {
      {"q", "quit the program", false, 1, CMD_CALLBACK(&MainCmdsProcessor::CmdQuit)},
      {"log", "log all command input and output to a file", false, 2, CMD_CALLBACK(&MainCmdsProcessor::CmdLog)},
      {"version", "display version of this program", false, 3, CMD_CALLBACK(&MainCmdsProcessor::CmdVersion)},
      {"help", "list of available commands", false, 0, CMD_CALLBACK(&MainCmdsProcessor::CmdHelp)},
      {"?", "list of available commands", true, 0, CMD_CALLBACK(&MainCmdsProcessor::CmdHelp)},
      {"/h", "list of available commands", true, 0, CMD_CALLBACK(&MainCmdsProcessor::CmdHelp)},
      {"/help", "list of available commands", true, 0, CMD_CALLBACK(&MainCmdsProcessor::CmdHelp)},
      {"/?", "list of available commands", true, 0, CMD_CALLBACK(&MainCmdsProcessor::CmdHelp)},
  };
  for (const Verb &v : verbs)
    m_pCmdsList->push_back(new CmdProcessor(this, v.name, "", v.description, v.hidden, v.usage, 0, v.run,
                                            CMD_USAGE_CALLBACK(&MainCmdsProcessor::Usage)));
  for (CmdProcessor *ns : std::initializer_list<CmdProcessor *>{gAdapterNs, gPortNs, gTargetNs, gLunNs})
    if (ns) m_pCmdsList->push_back(ns);
  return m_pCmdsList;
}

// The order matters: output is redirected first, the discovery request is made before the library
// starts, and the namespaces are made last, once the library is known to run. A return other than
// CMD_SUCCESS leaves before any namespace is made.
CmdStatus MainCmdsProcessor::Initialize(CmdWords &words) {
  FunctionTimer timer("MainCmdsProcessor::Initialize()");
  const char *env = getenv("ZDFC_DEBUG_LEVEL");
  long level = env ? strtol(env, nullptr, 10) : 0;
  // The text is read as decimal, so 65535 turns tracing on, while the text 0xFFFF stops at the x,
  // reads as 0 and leaves it off.
  uint32_t traceLevel = level == 0xFFFF ? 31 : 0;

  // A run that ends here says why: under a verb's plain entry in the verb's
  // document, else as text.
  auto refuse = [&words](const std::string &text) {
    if (!WriteStartupDocument(words, text.c_str())) OutputText(OUT_ERROR, "%s\r\n", text.c_str());
  };
  // Its destructor ends the redirection too, so no return path leaves standard output pointing at
  // the file.
  LibraryOutputRedirect redirect;
  if (!redirect.Begin()) {
    // Saved before the calls below, which may change errno.
    const int error = errno;
    const std::string path = LibraryOutputRedirect::Path();
    TraceLog("MainCmdsProcessor::Initialize: Failed to open %s (%s)\n", path.c_str(), strerror(error));
    fprintf(stderr, "hbaplugin: cannot open %s: %s\n", path.c_str(), strerror(error));
    // What stands at the name and could not be opened (it is left as it
    // is) is an open error; a file that could not be made is not found.
    struct stat st;
    // lstat looks at the entry itself, so a link whose target is gone still counts as standing
    // there and gives the open error.
    const bool there = lstat(path.c_str(), &st) == 0;
    refuse(std::string(there ? cstr::kFileOpenError : cstr::kFileNotFound) + ": " + path);
    return there ? CMD_FILE_OPEN_ERROR : CMD_FILE_NOT_FOUND;
  }
  // These two lines are printed while the redirection is active, so they go to the library output
  // file and not to the console.
  printf("FC ESXCLI Debug level = %ld\n", level);
  printf("ZDUAPI Debug level = %d\n", static_cast<int>(traceLevel));
  // The library discovers what the command's verb reads.
  RequestDiscovery(words);
  const ZDUAPI_STATUS initialized = ZDUAPI_Initialize(traceLevel, nullptr);
  // Statuses other than the two lock ones count as entered, failures included, so Uninitialize
  // still ends the library after such a failed start.
  gLibraryEntered = initialized != ZDUAPI_ERROR_ACCESS_LOCK_BUSY && initialized != ZDUAPI_ERROR_ACCESS_LOCK_NOT_MADE;
  ZDUAPI_SetToolID(11);
  ZDUAPI_SetToolVersion(1, 5, 5, 0);
  // Ended before the status is looked at: the refusals below are meant for the caller, and
  // anything they print to standard output would otherwise land in the library file.
  redirect.End();
  if (initialized == ZDUAPI_ERROR_ACCESS_LOCK_BUSY || initialized == ZDUAPI_ERROR_ACCESS_LOCK_NOT_MADE) {
    // Another process kept the library's lock (or it could not be made):
    // the run ends saying so, with nothing discovered or changed. The lock
    // itself names the cause on standard error.
    refuse(std::string("Failed, ") +
           (initialized == ZDUAPI_ERROR_ACCESS_LOCK_BUSY ? kZduapiAccessLockBusyText : kZduapiAccessLockNotMadeText));
    return CMD_INIT_FAILED;
  }
  // The user gets the general failure text; the status number goes to the trace and to standard
  // error.
  if (initialized != ZDUAPI_SUCCESS) {
    TraceLog("MainCmdsProcessor::Initialize: ZDUAPI_Initialize failed (%u)\n", initialized);
    fprintf(stderr, "hbaplugin: the library did not start: status %u\n", initialized);
    refuse(cstr::kFailedUnknown);
    return CMD_INIT_FAILED;
  }

  gAdapterNs = MakeNamespace<AdapterCmdsProcessor>(this, "adapter");
  gPortNs = MakeNamespace<PhysicalPortCmdsProcessor>(this, "port");
  gTargetNs = MakeNamespace<FCTargetCmdsProcessor>(this, "target");
  gLunNs = MakeNamespace<FCLunCmdsProcessor>(this, "lun");
  return CMD_SUCCESS;
}

// The library is ended first, then the namespaces are taken out of the child list, and they are
// deleted last. The entered flag and the pointers are reset, so a second call finds nothing left
// to end or delete.
CmdStatus MainCmdsProcessor::Uninitialize(CmdWords &) {
  FunctionTimer timer("MainCmdsProcessor::Uninitialize()");
  // A run that never had the access lock does not ask for it again (nor
  // name it again on standard error) to end a library it never entered.
  if (gLibraryEntered) ZDUAPI_Uninitialize();
  gLibraryEntered = false;
  // The child list keeps no namespace that is gone.
  if (m_pCmdsList) {
    std::vector<CmdProcessor *> kept;
    // Compares addresses, so it has to run while the four pointers still hold their values. The
    // root verbs stay in the list.
    for (CmdProcessor *c : *m_pCmdsList)
      if (c != gAdapterNs && c != gPortNs && c != gTargetNs && c != gLunNs) kept.push_back(c);
    m_pCmdsList->swap(kept);
  }
  delete gAdapterNs;
  gAdapterNs = nullptr;
  delete gPortNs;
  gPortNs = nullptr;
  delete gTargetNs;
  gTargetNs = nullptr;
  delete gLunNs;
  gLunNs = nullptr;
  return CMD_SUCCESS;
}

// Looks at every word, not just the first, and ignores case. Execute then returns success without
// dispatching the command.
bool MainCmdsProcessor::HasQuitWord(const CmdWords &words) {
  for (const std::string &w : words)
    if (CompareNoCase(w.c_str(), "version") == 0 || CompareNoCase(w.c_str(), "q") == 0) return true;
  return false;
}

// Null and empty text give true, as they hold no character that is not a digit. A sign gives
// false: -1 fails at its first character.
bool MainCmdsProcessor::IsAllDigits(const char *text) {
  if (!text) return true;
  for (; *text; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

// The prompt starts just when there are no words and the program is not in one-shot mode. A
// one-shot run without words goes to DispatchCommand and never waits for input.
CmdStatus MainCmdsProcessor::Execute(CmdWords &words) {
  if (IsOneShotMode() || !words.empty()) {
    if (HasQuitWord(words)) return CMD_SUCCESS;
    return DispatchCommand(words);
  }
  return InteractiveLoop();
}

// Both the single command and each line of the prompt pass through here. The records of earlier
// failures are cleared before the lookup, so even an unknown command starts without them.
CmdStatus MainCmdsProcessor::DispatchCommand(CmdWords &words) {
  // A refusal of an earlier command of the prompt is not this one's.
  hbacore::AdapterChangeLock::ForgetRefusals();
  hbacore::ForgetNvramNotRestored();
  hbacore::ForgetFlashNotPutBack();
  hbacore::ForgetNVMeBootNotPutBack();
  CmdProcessor *found = FindCmd(this, words);
  if (found) return ExecuteCmd(this, found, words);
  OutputText(OUT_ERROR, "Unknown command or invalid target identifier!\r\n");
  return CMD_UNKNOWN_COMMAND;
}

// Runs until a command returns CMD_QUIT or CMD_END_PROMPT, which gives success, or until input
// fails with no break seen. Other command results are not looked at, so a failed command brings
// the prompt back.
CmdStatus MainCmdsProcessor::InteractiveLoop() {
  char line[kLineBytes];
  while (true) {
    // A break left over from the previous command must not be taken for one that ended this read.
    ClearProgramFlags(PROGRAM_FLAG_BREAK);
    OutputText(OUT_PROMPT, "%s>", GetPrompt());
    fflush(stdout);
    memset(line, 0, sizeof line);
    if (!fgets(line, sizeof line, stdin)) {
      // End of input and errors stick to the stream; without this the read after a break could
      // fail again at once.
      clearerr(stdin);
      // The break flag may be set slightly after the read fails, so it is polled before the
      // failure is taken as real.
      for (int i = 0; i < kEndOfInputWaits && !(GetProgramFlags() & PROGRAM_FLAG_BREAK); ++i) OSSSleep(1);
      if (GetProgramFlags() & PROGRAM_FLAG_BREAK) continue;
      OutputText(OUT_ERROR, "Unknown input problem!\r\nQuit...\r\n");
      return CMD_PARAM_ERROR;
    }
    if (!line[0]) continue;
    // Logged before the line end is cut off, so the log keeps the line as it was typed.
    WriteToLogFile(line);
    size_t n = strlen(line);
    if (n && line[n - 1] == '\n') line[--n] = '\0';
    if (!n) continue;
    CmdWords words;
    if (!SplitIntoWords(line, &words)) {
      OutputText(OUT_ERROR, "Error parsing command input string!\n");
      continue;
    }
    // A line of blanks parses well but names no command.
    if (words.empty()) continue;
    CmdStatus r = DispatchCommand(words);
    if (r == CMD_END_PROMPT || r == CMD_QUIT) return CMD_SUCCESS;
  }
}

// Does not end the program itself: CMD_QUIT makes InteractiveLoop return.
CmdStatus MainCmdsProcessor::CmdQuit(CmdWords &words) {
  if (!words.empty()) {
    OutputText(OUT_ERROR, kParamError);
    return CMD_PARAM_ERROR;
  }
  TraceLog("Exiting the program...\r\n");
  return CMD_QUIT;
}

// The current log is closed first in every case, so a name that cannot be opened leaves no log at
// all. That failure is told as text and the result is still success. Words after the first are not
// looked at.
CmdStatus MainCmdsProcessor::CmdLog(CmdWords &words) {
  int fd = GetLogFileDescriptor();
  if (fd != -1) {
    close(fd);
    SetLogFileDescriptor(-1);
  }
  if (words.empty()) return CMD_SUCCESS;
  const char *name = words[0].c_str();
  // Never through a link: the copy would replace the link's target. Only a
  // regular file: a FIFO or a device would hold the prompt up.
  fd = CoreOpenRegularFile(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0200);
  if (fd < 0) {
    // Saved because TraceLog may change errno before the text is made.
    int e = errno;
    TraceLog("open() %s failed %d (%s)\n", name, e, strerror(e));
    OutputText(OUT_ERROR, "Failed to create file %s\n", name);
    return CMD_SUCCESS;
  }
  SetLogFileDescriptor(fd);
  return CMD_SUCCESS;
}

CmdStatus MainCmdsProcessor::CmdVersion(CmdWords &words) {
  if (!words.empty()) {
    OutputText(OUT_ERROR, kParamError);
    return CMD_PARAM_ERROR;
  }
  OutputText(OUT_PROMPT, "%s v%s\r\n", kProductName, kProductVersion);
  return CMD_SUCCESS;
}

CmdStatus MainCmdsProcessor::CmdHelp(CmdWords &words) {
  OutputText(OUT_HELP_HEADER,
             "\r\nFollowing is the list of available commands.\r\nFor detailed information of each command, please "
             "type 'command ?'\r\n");
  OutputText(OUT_HELP_BODY, "All commands are case insensitive.\r\n\r\n");
  CmdStatus r = ListCommands(words);
  if (IsOneShotMode())
    OutputText(OUT_LISTING, "\nFor a complete help. Please refer to ZFC_ESXCLI_Readme.txt in the same folder.\r\n");
  return r;
}

// Called with the usage number from the table in GetCmdsList. A number without a case prints
// nothing and gives CMD_NOTHING_DONE.
CmdStatus MainCmdsProcessor::Usage(CmdWords &, int usageId) {
  switch (usageId) {
    case 0: {
      // CmdHelp hands its words on to ListCommands, so it gets an empty list here instead of the
      // words of the command being explained.
      CmdWords none;
      CmdHelp(none);
      break;
    }
    case 1: OutputText(OUT_LISTING, "Usage: q\r\n    return to the parent prompt.\r\n"); break;
    case 2:
      OutputText(OUT_LISTING,
                 "Usage: log [<filename>]\r\n    filename    : The file to log all the output to. \r\n"
                 "                    If no filename is supplied, the currently open log \r\n"
                 "                    file will be closed.\r\n");
      break;
    case 3: OutputText(OUT_LISTING, "Usage: version\r\n    display version of this program.\r\n"); break;
    default: return CMD_NOTHING_DONE;
  }
  return CMD_SUCCESS;
}

CmdStatus MainCmdsProcessor::ShowUsage(CmdWords &, int) {
  OutputText(OUT_LISTING, "Usage: legacy\r\n    legacy commands are supported in this mode.\r\n");
  return CMD_SUCCESS;
}

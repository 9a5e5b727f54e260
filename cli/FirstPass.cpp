// The first pass of the engine's command line and the option file reader.
#include "cli/FirstPass.h"

#include <cstring>

#include "cli/ParseMessage.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreInit.h"
#include "core/CoreLog.h"
#include "nvram/BootSettings.h"
#include "output/EngineServices.h"
#include "zduapi/src/common/src/utils.h"

namespace {

constexpr int kCannotOpen = 1;
constexpr int kTooLarge = 15;
constexpr int kNoMemory = 115;
constexpr int kNotAllowed = 134;
constexpr int kTooMany = 135;
constexpr int kCombination = 136;
constexpr size_t kMaxWords = 255;
constexpr size_t kMaxLogName = 255;

const char kNeedsInput[] = "Option requires additional input(s)!";
const char kNoHelpWithXml[] = "Online help is not available with XML output!";
const char kUnsupported[] = "Unsupported command line option!";
const char kTooManyWords[] = "Maximum number of command line options exceeded!";
const char kNoMemoryText[] = "Unable to allocate memory!";

using hbacore::SetParseError;

// The word is the option: its dash spelling, or "/" in place of the leading
// "-" or "--", in any letter case.
bool isOption(const char *word, const char *option) {
  if (!word || !*word) return false;
  if (striscmp(word, option) == 0) return true;
  if (word[0] != '/') return false;
  const char *bare = option;
  while (*bare == '-') ++bare;
  return striscmp(word + 1, bare) == 0;
}

bool isHelpWord(const char *word) { return word && (striscmp(word, "-h") == 0 || striscmp(word, "/h") == 0); }

void blank(char *word) {
  if (word) word[0] = '\0';
}

// Opens the command-line log named by name with "a+"; the open's result.
// The system log file sets bSysLog.
int openLog(const char *name, bool systemLog) {
  SetLogFileName(name);
  int rc = PADMInitializeLogFile("a+");
  if (rc != 0)
    SetParseError("Unable to open file '%s' for writing!", GetLogFileName());
  else if (systemLog)
    bSysLog = 1;
  return rc;
}

struct FlagSwitch {
  const char *option;
  int *flag;
};
const FlagSwitch kFamilySwitches[] = {{"-ova", &bEnableOrvia}, {"-k9t", &bEnableK9T},  {"-w5", &bEnableW5},
                                      {"-tmr", &bEnableTamra}, {"-vrk", &bEnableVarek}, {"-dovo", &bEnableDovo}};

struct ValueSwitch {
  const char *option;
  int value;
};
const ValueSwitch kSeriesSwitches[] = {{"--49xx", 4}, {"--71xx", 5}, {"--93xx", 1}, {"--95xx", 2}, {"--97xx", 3},
                                       {"--73xx", 3}, {"--732x", 8}, {"--75xx", 7}, {"--77xx", 9}};
const ValueSwitch kOemSwitches[] = {{"-hrn", 3}, {"-osko", 1}};
const ValueSwitch kBootModes[] = {{"--uefi", 2}, {"--nvme", 4}, {"--bios", 1}};

template <typename Row, size_t N>
const Row *findSwitch(const Row (&rows)[N], const char *word) {
  for (const Row &r : rows)
    if (isOption(word, r.option)) return &r;
  return nullptr;
}

}  // namespace

namespace hbacore {

int ReadOptionFileWords(FILE *file, char *words[kOptionFileSlots], int *slots, char *message) {
  char word[kOptionWordMax + 1];
  size_t length = 0;
  *slots = 1;
  for (int reads = 1;; ++reads) {
    if (reads == kOptionFileReads) {
      snprintf(message, 256, "Maximum file size exceeded!");
      return kTooLarge;
    }
    int c = fgetc(file);
    bool separator = c == EOF || c == ' ' || c == '\n' || c == '\r' || c == 0xFF;
    if (!separator) {
      if (length == kOptionWordMax) {
        snprintf(message, 256, "Command line options exceeded maximum length limit!");
        return kTooLarge;
      }
      word[length++] = static_cast<char>(c);
      continue;
    }
    if (length > 0) {
      if (*slots == kOptionFileSlots - 1) {
        snprintf(message, 256, "%s", kTooManyWords);
        return kTooMany;
      }
      char *copy = static_cast<char *>(CoreZMalloc(length + 1));
      if (!copy) {
        snprintf(message, 256, "%s", kNoMemoryText);
        return kNoMemory;
      }
      memcpy(copy, word, length);
      words[(*slots)++] = copy;
      length = 0;
    }
    if (c == EOF) return 0;
  }
}

}  // namespace hbacore

extern "C" {

int FirstPassParseArg(int argc, char **argv, int fromFile) {
  PADMLogMessage(CORE_MSG_DEBUG, "FirstPassParseArg: Enter...");
  argumentCount = 0;
  bOptionEnable = 1;
  const int errorBefore = bParseErr;
  int result = 0;
  bool stop = false;
  for (int i = 1; i < argc && !stop; ++i) {
    char *word = argv[i];
    if (!word || !word[0]) continue;
    char *next = i + 1 < argc ? argv[i + 1] : nullptr;
    if (isOption(word, "-h") || isOption(word, "-?")) {
      bHelp = 1;
      blank(word);
      if (bXmlOutPut) {
        SetParseError("%s", kNoHelpWithXml);
        bXmlOutPut = 0;
        result = kCombination;
      } else if (bSysLog) {
        bParseErr = 1;
        result = kCombination;
      }
    } else if (isOption(word, "-s")) {
      bSilent = 1;
      if (isHelpWord(next)) bHelp = 1;
      blank(word);
    } else if (isOption(word, "-f")) {
      if (fromFile) {
        SetParseError("%s", kUnsupported);
        result = kNotAllowed;
        continue;
      }
      bCmdFile = 1;
      if (!next) {
        SetParseError("%s", kNeedsInput);
        result = kNotAllowed;
        stop = true;
      } else if (isHelpWord(next)) {
        bHelp = 1;
        bParseErr = 1;
      } else {
        snprintf(FileName, sizeof FileName, "%s", next);
      }
    } else if (isOption(word, "-o")) {
      if (!next) {
        SetParseError("%s", kNeedsInput);
        result = kNotAllowed;
        stop = true;
        continue;
      }
      if (striscmp(next, "system") == 0) {
        if (bXmlOutPut) {
          SetParseError("Error: Cannot generate xml output format to the system log file");
          result = kCombination;
        } else if (int rc = openLog("/var/adm/messages", true)) {
          result = rc;
        }
      } else if (isHelpWord(next)) {
        SetParseError("Error: This option must be combined with other command!");
        result = kCombination;
      } else if (strlen(next) > kMaxLogName) {
        SetParseError("%s", kUnsupported);
        result = kTooMany;
      } else if (int rc = openLog(next, false)) {
        result = rc;
      }
      blank(word);
      blank(next);
      ++i;
    } else if (isOption(word, "-x") || isOption(word, "-x2")) {
      bool second = isOption(word, "-x2");
      if (bHelp) {
        SetParseError("%s", kNoHelpWithXml);
        result = kCombination;
      } else {
        if (!second) PADMLogMessage(CORE_MSG_DEBUG, "FirstPassParseArg: Output in XML format");
        bXmlOutPut = 1;
        if (second) bXmlOutPut2 = 1;
      }
      blank(word);
    } else if (isOption(word, "-fc")) {
      blank(word);
    } else if (isOption(word, "-pr")) {
      blank(word);
      if (next && striscmp(next, "fc") == 0) {
        blank(next);
        ++i;
      }
    } else if (const FlagSwitch *f = findSwitch(kFamilySwitches, word)) {
      *f->flag = 1;
      blank(word);
    } else if (const ValueSwitch *o = findSwitch(kOemSwitches, word)) {
      uOEMType = static_cast<uint8_t>(o->value);
      blank(word);
    } else if (isOption(word, "--ports")) {
      bAllPorts = 1;
      blank(word);
    } else if (const ValueSwitch *s = findSwitch(kSeriesSwitches, word)) {
      g_AdapterFamilyType = s->value;
      blank(word);
    } else if (isOption(word, "--force")) {
      g_ForceUpdate = 1;
      blank(word);
    } else if (isOption(word, "--fast")) {
      CoreSetTargestLUNDiscoveryOption(0);
      blank(word);
    } else if (const ValueSwitch *b = findSwitch(kBootModes, word)) {
      SetBfsConfigMode(static_cast<uint8_t>(b->value));
      blank(word);
    } else {
      if (argumentCount >= kMaxWords) {
        SetParseError("%s", kTooManyWords);
        result = kTooMany;
        stop = true;
        continue;
      }
      size_t n = strlen(word);
      char *copy = static_cast<char *>(CoreZMalloc(n + 1));
      if (!copy) {
        SetParseError("%s", kNoMemoryText);
        result = kNoMemory;
        stop = true;
        continue;
      }
      memcpy(copy, word, n);
      argumentList[argumentCount++] = copy;
    }
  }
  if ((bParseErr == 1 && !errorBefore) || stop) hbacore::EmitParseErrorMessage();
  PADMLogMessage(CORE_MSG_DEBUG, "FirstPassParseArg: Exit %d", result);
  return result;
}

int ParseArgumentsFromFile(void) {
  FILE *file = CoreOpenRegularStream(FileName, "r", 0);
  char message[300];
  if (!file) {
    snprintf(message, sizeof message, "Unable to open file '%s' for reading!", FileName);
    pafxPrint(message);
    bParseErr = 1;
    return kCannotOpen;
  }
  char *words[hbacore::kOptionFileSlots] = {nullptr};
  int slots = 1;
  int result = hbacore::ReadOptionFileWords(file, words, &slots, message);
  fclose(file);
  if (result != 0) {
    pafxPrint(message);
    bParseErr = 1;
  } else {
    result = FirstPassParseArg(slots, words, 1);
  }
  for (char *w : words)
    if (w) CoreFree(w);
  return result;
}

int CleanUpArgumentList(void) {
  for (uint16_t i = 0; i < argumentCount && i < 256; ++i) {
    CoreFree(argumentList[i]);
    argumentList[i] = nullptr;
  }
  argumentCount = 0;
  return 0;
}

}  // extern "C"

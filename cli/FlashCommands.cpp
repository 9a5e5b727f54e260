// The grammars of the engine's flash, NVRAM, configuration-table and dump
// commands. Named files are opened only to check that they can be read, or
// sized; nothing here writes to a file or to an adapter.
#include "cli/FlashCommands.h"

#include <cstdio>
#include <cstring>

#include "cli/CommandSelection.h"
#include "cli/ParseMessage.h"
#include "core/CoreFile.h"
#include "core/CoreInit.h"
#include "core/CoreLog.h"
#include "core/PadmPreference.h"
#include "flash/OptionRomRequest.h"
#include "output/EngineServices.h"
#include "zduapi/src/common/src/utils.h"

namespace hbacore {

namespace {

constexpr size_t kMaxFileWord = 259;
constexpr int kInvalidOption = kCmdOperandRefused;

void setFileName(const char *word) { snprintf(FileName, sizeof FileName, "%s", word ? word : ""); }

// The extension of the file word: the text after its last ".", when that
// dot lies in the last path component; NULL when there is none.
const char *extensionOf(const char *word) {
  const char *dot = strrchr(word, '.');
  const char *slash = strrchr(word, '/');
  return dot && (!slash || dot > slash) ? dot + 1 : nullptr;
}

// A refusal whose Part gives no message: the line is refused all the same.
int refuseQuietly(int status) {
  g_ParseErrorMessage[0] = '\0';
  bParseErr = 1;
  return status;
}

// The file can be opened for reading (it is closed again at once).
bool readable(const char *path) {
  FILE *file = CoreOpenRegularStream(path, "r", 0);
  if (!file) return false;
  fclose(file);
  return true;
}

// Takes at most 255 characters of the word into g_FlashVersionCfgFileName
// when it names a readable file; otherwise records the refusal (status 1).
int takeControlFile(const char *word, const char *logFormat) {
  char path[256] = {0};
  snprintf(path, sizeof path, "%s", word);
  if (!readable(path)) {
    SetParseError("Unable to open file '%s' for reading!", path);
    return 1;
  }
  snprintf(g_FlashVersionCfgFileName, sizeof g_FlashVersionCfgFileName, "%s", path);
  PADMLogMessage(CORE_MSG_DEBUG, logFormat, path);
  return 0;
}

// The effect of an image request's result; file is the image file word.
int imageRequestResult(uint32_t result, const char *file) {
  switch (result) {
    case 0:
      setFileName(file);
      if (bParseErr) return kCmdAccepted;
      bUpdateOptionROM = 1;
      CoreSetTargestLUNDiscoveryOption(0);
      return kCmdAccepted;
    case 1:
      SetParseError("Unable to open boot/multi-boot image file (%s)!", file);
      return 1;
    case 30:
      SetParseError("%s is not an acceptable flash FW file, wrong size and wrong file for this specific adapter!", file);
      return 30;
    case 31:
      SetParseError("%s is not an acceptable flash boot code file, wrong size and wrong file for this specific adapter!",
                    file);
      return 31;
    case 33:
      SetParseError("Selected file (%s) appears to be corrupted!", file);
      return 33;
    case 115:
      SetParseError("%s", "Unable to allocate memory!");
      return 115;
    default:
      SetParseError("%s is not an acceptable flash data file, wrong size and wrong file for this specific adapter!",
                    file);
      return 32;
  }
}

int requestImage(const char *keyword, const char *file) {
  return imageRequestResult(addUserOptionROMRequest(keyword, file), file);
}

// Step 7 of "-b": five words, a global NVRAM file, a region or activation.
int flashFiveWords(void) {
  for (int i = 2; i < argumentCount; ++i) {
    if (!IsWord(Slot(i), {"-gnvl", "/gnvl"})) continue;
    if (i + 1 >= argumentCount) {
      RefuseNeedsInput();
      break;
    }
    if (takeControlFile(Slot(i + 1), "Global nvram file=%s") != 0) break;
    bUpdateGlobalNVRAM = 1;
    return requestImage("all", Slot(2));
  }
  const char *word = Slot(2);
  if (IsWord(word, {"-rg"})) {
    const char *region = Slot(3);
    if (IsWord(region, {"boot"})) {
      if (PADMPreferenceGetKeyValue("node.hba.utility.bootupdate.enable", 0) == 0)
        return RefuseOperand(kCmdUnknown, region);
    } else if (IsWord(region, {"fw", "fw9700fc", "fw9700fcoe", "fw7500", "fw7700"})) {
      if (PADMPreferenceGetKeyValue("node.hba.utility.fwupdate.enable", 0) == 0)
        return RefuseOperand(kCmdUnknown, region);
    } else if (!IsWord(region, {"all"})) {
      SetParseError("%s", "Unknown flash update region!");
      return 36;
    }
    return requestImage(region, Slot(4));
  }
  if (IsWord(word, {"--activate", "-act"})) {
    if (!IsWord(Slot(3), {"0", "1"})) return RefuseOperand(kCmdOperandRefused, word);
    uint32_t result = addUserOptionROMRequest("act", Slot(3));
    if (result == 0) {
      result = addUserOptionROMRequest("all", Slot(4));
      setFileName(Slot(4));
    }
    if (result != 0) return imageRequestResult(result, Slot(4));
    if (!bParseErr) {
      bUpdateOptionROM = 1;
      CoreSetTargestLUNDiscoveryOption(0);
    }
    return kCmdAccepted;
  }
  return RefuseOperand(kCmdOperandRefused, word);
}

// The common frame of "-u", "-sp" and "-pcl": 0 to go on, else the status.
int tableAdapter(void) {
  if (argumentCount < 3) return RefuseNeedsInput();
  const bool save = IsWord(Slot(2), {"save"});
  if ((save ? ParseAdapterFormB(Slot(1)) : ParseAdapterFormA(Slot(1))) != 0) return kCmdNoAdapter;
  if (argumentCount >= 5) return RefuseUnsupported(kCmdOperandRefused);
  return kCmdAccepted;
}

void saveWithExtension(const char *word, const char *ext) { ReplaceFileExtension(word, ext, FileName, sizeof FileName); }

}  // namespace

void ReplaceFileExtension(const char *word, const char *ext, char *out, size_t size) {
  char base[kMaxFileWord + 1] = {0};
  snprintf(base, sizeof base, "%s", word ? word : "");
  const char *old = extensionOf(base);
  if (old) base[old - base] = '\0';
  // The new extension always fits: the name is cut before it instead.
  const size_t room = size - 1 - strlen(ext) - (old ? 0 : 1);
  if (size > strlen(ext) + 2 && strlen(base) > room) base[room] = '\0';
  snprintf(out, size, old ? "%s%s" : "%s.%s", base, ext);
}

int ParseFlashCommand(void) {
  if (argumentCount < 3) return RefuseNeedsInput();
  for (int i = 2; i < argumentCount; ++i) {
    if (!IsWord(Slot(i), {"-src", "/src"})) continue;
    if (i + 1 >= argumentCount) return RefuseNeedsInput();
    int status = takeControlFile(Slot(i + 1), "User file=%s");
    if (status != 0) return status;
    break;
  }
  const bool save = IsWord(Slot(2), {"save", "--save", "/save"});
  if ((save ? ParseAdapterFormB(Slot(1)) : ParseAdapterFormA(Slot(1))) != 0) return kCmdNoAdapter;
  if (save) {
    if (argumentCount != 4) return RefuseUnsupported(kCmdOperandRefused);
    setFileName(Slot(3));
    bUpdateOptionROM = 0;
    return kCmdAccepted;
  }
  if (IsWord(Slot(2), {"-op", "/op"})) {
    if (argumentCount != 4 && argumentCount != 6) return RefuseUnsupported(kCmdOperandRefused);
    if (argumentCount == 6 && !IsWord(Slot(4), {"-src", "/src"})) return RefuseOperand(kCmdOperandRefused, Slot(4));
    static const char *const kModes[] = {"0", "1", "2"};
    int mode = 0;
    for (int m = 0; m < 3; ++m)
      if (IsWord(Slot(3), {kModes[m]})) mode = m + 1;
    if (mode == 0) return RefuseOperand(kCmdOperandRefused, Slot(3));
    g_iFlashMode = mode;
    bUpdateFlashByCfgFile = 1;
    bUpdateOptionROM = 0;
    bSaveFlashToFile = 0;
    uint32_t result = addUserOptionROMRequest("all", nullptr);
    return result == 0 ? kCmdAccepted : imageRequestResult(result, "");
  }
  if (argumentCount == 3) {
    long size = 0;
    int sized = getFileSize(Slot(2), &size);
    if (sized == 1) {
      SetParseError("Unable to open boot/multi-boot image file (%s)!", Slot(2));
      return 1;
    }
    if (sized == 13) {
      SetParseError("Selected file (%s) appears to be corrupted!", Slot(2));
      return 13;
    }
    return requestImage("all", Slot(2));
  }
  if (argumentCount == 5) return flashFiveWords();
  return RefuseUnsupported(kCmdOperandRefused);
}

int ParseRawNvramCommand(void) {
  if (argumentCount < 3) {
    bUpdateRawNVRAM = 1;
    return RefuseNeedsInput();
  }
  const bool save = IsWord(Slot(2), {"save"});
  if ((save ? ParseAdapterFormB(Slot(1)) : ParseAdapterFormA(Slot(1))) != 0) return kCmdNoAdapter;
  if (argumentCount == 3) {
    setFileName(Slot(2));
    bUpdateRawNVRAM = 1;
    if (g_ForceUpdate && PADMPreferenceGetKeyValue("node.hba.nvram.program.enable", 0) != 0) {
      bUpdateRawNVRAM = 0;
      bLoadHBANVRAMForce = 1;
    }
    return kCmdAccepted;
  }
  if (argumentCount == 4) {
    const bool dump = IsWord(Slot(2), {"dump"});
    if (!save && !dump) return RefuseOperand(kCmdUnknown, Slot(2));
    g_CmdOperation = save ? 172 : 173;
    saveWithExtension(Slot(3), save ? "dat" : "bin");
    bSaveNVRAMToFile = 1;
    bUpdateRawNVRAM = 0;
    return kCmdAccepted;
  }
  return RefuseUnsupported(kCmdOperandRefused);
}

int ParseGlobalNvramCommand(void) {
  if (argumentCount < 3) return RefuseNeedsInput();
  if (argumentCount != 3) return RefuseUnsupported(kCmdOperandRefused);
  if (ParseAdapterFormA(Slot(1)) != 0) {
    SetParseError("%s", "Please specify the HBA instance or WWPN number!");
    return kCmdNoAdapter;
  }
  setFileName(Slot(2));
  return kCmdAccepted;
}

int ParseFwTableCommand(void) {
  bOptionEnable = PADMPreferenceGetKeyValue("node.hba.utility.fwtable.enable", 0);
  if (bOptionEnable != 0) bOptRomFwPreloadParams = 1;
  if (bHelp) return kCmdAccepted;
  if (int status = tableAdapter()) return status;
  if (argumentCount == 3) {
    if (IsWord(Slot(2), {"/version"})) {
      g_CmdOperation = 50;
    } else {
      setFileName(Slot(2));
      g_CmdOperation = 7;
    }
    return kCmdAccepted;
  }
  if (IsWord(Slot(2), {"save"})) {
    g_CmdOperation = 6;
  } else if (IsWord(Slot(2), {"debug"})) {
    g_CmdOperation = 999;
  } else {
    return RefuseUnsupported(kCmdUnknown);
  }
  saveWithExtension(Slot(3), "dat");
  return kCmdAccepted;
}

int ParseSerdesTableCommand(void) {
  if (int status = tableAdapter()) return status;
  if (argumentCount == 3) {
    if (IsWord(Slot(2), {"/version"})) {
      g_CmdOperation = 49;
      return kCmdAccepted;
    }
    setFileName(Slot(2));
    g_CmdOperation = 4;
    uint32_t result = addUserOptionROMRequest("sp", Slot(2));
    return result == 0 ? kCmdAccepted : refuseQuietly(static_cast<int>(result));
  }
  if (!IsWord(Slot(2), {"save"})) return RefuseUnsupported(kCmdUnknown);
  g_CmdOperation = 5;
  saveWithExtension(Slot(3), "dat");
  uint32_t result = addUserOptionROMRequest("sp", nullptr);
  return result == 0 ? kCmdAccepted : refuseQuietly(static_cast<int>(result));
}

int ParsePepConfigCommand(void) {
  if (int status = tableAdapter()) return status;
  if (argumentCount == 3) {
    if (IsWord(Slot(2), {"/version", "--version"})) {
      g_CmdOperation = 135;
    } else {
      setFileName(Slot(2));
      g_CmdOperation = 137;
    }
    return kCmdAccepted;
  }
  if (!IsWord(Slot(2), {"save"})) return RefuseUnsupported(kCmdUnknown);
  g_CmdOperation = 138;
  saveWithExtension(Slot(3), "dat");
  return kCmdAccepted;
}

int ParseMbiVersionCommand(void) {
  if (argumentCount == 1) return RefuseUnsupported(kCmdOperandRefused);
  const int adapter = ParseAdapterFormB(Slot(1));
  if (argumentCount >= 5) return RefuseUnsupported(kCmdOperandRefused);
  struct Code {
    const char *dash, *slash;
    int code;
  };
  static const Code kViews[] = {{"--crbinit", "/crbinit", 122}, {"--pegtune", "/pegtune", 218},
                                {"--info", "/info", 134},       {"--mbi", "/mbi", 46},
                                {"--ffv", "/ffv", 144},         {"--rec", "/rec", 146},
                                {"--dup", "/dup", 147},         {"--prim", "/prim", 181},
                                {"--sec", "/sec", 182},         {"--fbcprim", nullptr, 185},
                                {"--fbcsec", nullptr, 186},     {"--nvrprim", nullptr, 187},
                                {"--nvrsec", nullptr, 188}};
  static const Code kChecks[] = {{"--chk", "/chk", 157}, {"--rpt", "/rpt", 158}, {"--sc", "/sc", 161}};
  auto find = [](const Code *table, size_t n, const char *word) -> const Code * {
    for (size_t i = 0; i < n; ++i)
      if (IsWord(word, {table[i].dash}) || (table[i].slash && IsWord(word, {table[i].slash}))) return &table[i];
    return nullptr;
  };
  if (argumentCount == 2) {
    g_CmdOperation = 47;
  } else if (argumentCount == 3) {
    if (const Code *view = find(kViews, sizeof kViews / sizeof kViews[0], Slot(2))) {
      g_CmdOperation = view->code;
    } else {
      setFileName(Slot(2));
      g_CmdOperation = 48;
    }
  } else if (const Code *check = find(kChecks, sizeof kChecks / sizeof kChecks[0], Slot(2))) {
    g_CmdOperation = check->code;
    setFileName(Slot(3));
  }
  return adapter;
}

int ParseDmiCommand(void) {
  if (argumentCount < 3) return RefuseNeedsInput();
  if (ParseAdapterFormA(Slot(1)) != 0) return kCmdNoAdapter;
  const char *word = Slot(2);
  if (IsWord(word, {"gen", "--gen", "/gen", "general"})) {
    g_CmdOperation = 36;
  } else if (IsWord(word, {"det", "--det", "/det", "details"})) {
    g_CmdOperation = 37;
  } else if (IsWord(word, {"save", "--save", "/save"}) && argumentCount > 3) {
    setFileName(Slot(3));
    g_CmdOperation = 38;
  } else {
    return RefuseNeedsInput();
  }
  return kCmdAccepted;
}

int ParseSfpDumpCommand(void) {
  if (argumentCount < 3 || IsWord(Slot(1), {"all"})) return RefuseNeedsInput();
  if (ParseAdapterFormB(Slot(1)) != 0) return RefuseNeedsInput();
  if (argumentCount == 3) {
    const char *word = Slot(2);
    if (IsWord(word, {"--stdout", "/stdout"})) {
      FileName[0] = '\0';
      g_CmdOperation = 40;
    } else if (strstr(word, "--")) {
      SetParseError("Invalid option '%s'!", word);
      return kInvalidOption;
    } else {
      setFileName(word);
      g_CmdOperation = 38;
    }
    return kCmdAccepted;
  }
  setFileName(Slot(2));
  for (int i = 3; i < argumentCount; ++i) {
    if (IsWord(Slot(i), {"--raw", "/raw"})) {
      g_CmdOperation = 38;
    } else if (IsWord(Slot(i), {"--txt", "/txt"})) {
      g_CmdOperation = 39;
    } else {
      SetParseError("Invalid option '%s'!", Slot(i));
      return kInvalidOption;
    }
  }
  return kCmdAccepted;
}

int ParseHexDumpCommand(void) {
  if (argumentCount == 1) return RefuseNeedsInput();
  setFileName(Slot(1));
  g_CmdOperation = 40;
  return kCmdAccepted;
}

int ParseFwDumpCommand(void) {
  if (argumentCount < 3) return RefuseNeedsInput();
  if (IsWord(Slot(1), {"all"}) || ParseAdapterFormB(Slot(1)) != 0) return RefuseOperand(kCmdOperandRefused, Slot(2));
  if (argumentCount == 3) {
    const char *ext = extensionOf(Slot(2));
    if (ext && striscmp(ext, "gz") == 0)
      setFileName(Slot(2));
    else
      snprintf(FileName, sizeof FileName, "%.*s.gz", static_cast<int>(sizeof FileName - 4), Slot(2));
    g_CmdOperation = 43;
    return kCmdAccepted;
  }
  if (argumentCount == 5 && IsWord(Slot(3), {"--type", "/type"})) {
    if (IsWord(Slot(4), {"raw", "0"})) {
      g_CmdOperation = 43;
    } else if (IsWord(Slot(4), {"txt", "1"})) {
      g_CmdOperation = 44;
    } else {
      return RefuseOperand(kCmdOperandRefused, Slot(2));
    }
    setFileName(Slot(2));
    return kCmdAccepted;
  }
  return RefuseOperand(kCmdOperandRefused, Slot(2));
}

int ParseFceTraceCommand(void) {
  if (argumentCount < 3) return RefuseNeedsInput();
  if (IsWord(Slot(1), {"all"}) || ParseAdapterFormB(Slot(1)) != 0 || argumentCount != 3)
    return RefuseOperand(kCmdOperandRefused, Slot(2));
  setFileName(Slot(2));
  g_CmdOperation = 149;
  return kCmdAccepted;
}

int ParseMpiDumpCommand(void) {
  if (argumentCount == 1) return RefuseNeedsInput();
  if (ParseAdapterFormA(Slot(1)) != 0) return RefuseOperand(kCmdOperandRefused, argumentCount > 2 ? Slot(2) : Slot(1));
  if (argumentCount == 2) return RefuseNeedsInput();
  if (IsWord(Slot(2), {"--trigger", "/trigger"})) {
    g_CmdOperation = 216;
  } else if (IsWord(Slot(2), {"--save", "/save"})) {
    if (argumentCount < 4) return RefuseNeedsInput();
    setFileName(Slot(3));
    g_CmdOperation = 217;
  } else {
    return RefuseOperand(kCmdOperandRefused, Slot(2));
  }
  return kCmdAccepted;
}

}  // namespace hbacore

// The grammar of the engine's manufacturing-mode flash command: one
// sub-command word selects the operation, its file, the subsystem device id
// it applies to and the flash request it registers. Files are not opened.
#include "cli/ManufacturingCommand.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/CommandSelection.h"
#include "cli/ParseMessage.h"
#include "flash/OptionRomRequest.h"
#include "output/EngineServices.h"
#include "zduapi/src/common/src/utils.h"

namespace hbacore {

namespace {

constexpr int kAnyDevice = 0xFFFF;

// What the flash request of a row registers.
enum Request { kNone, kRegionFixed, kRegionSlot3, kWholeFile };

struct Operation {
  const char *word;    // the "--" spelling; the "/" one is derived
  int code;
  int fileSlot;        // 0 none
  int idSlot;          // 0 none
  Request request;
  const char *region;  // for kRegionFixed
};

const Operation kOperations[] = {
    {"--cfl", 51, 3, 4, kNone, nullptr},          {"--cfs", 82, 3, 0, kNone, nullptr},
    {"--nvl", 52, 3, 4, kNone, nullptr},          {"--nvs", 80, 3, 4, kNone, nullptr},
    {"--nvfs", 97, 3, 0, kNone, nullptr},         {"--nvc", 83, 3, 0, kNone, nullptr},
    {"--fnl", 53, 3, 4, kNone, nullptr},          {"--fns", 81, 3, 0, kNone, nullptr},
    {"--fnc", 84, 3, 0, kNone, nullptr},          {"--fal", 54, 3, 4, kNone, nullptr},
    {"--fac", 95, 3, 0, kNone, nullptr},          {"--fjl", 55, 3, 4, kNone, nullptr},
    {"--fcl", 56, 3, 4, kNone, nullptr},          {"--fcc", 85, 3, 0, kNone, nullptr},
    {"--fcs", 98, 3, 0, kRegionFixed, "0xA6"},    {"--fbl", 57, 3, 4, kNone, nullptr},
    {"--fbs", 96, 3, 0, kRegionFixed, "0xBA"},    {"--fbc", 86, 3, 0, kNone, nullptr},
    {"--fll", 65, 3, 4, kNone, nullptr},          {"--flc", 87, 3, 0, kNone, nullptr},
    {"--ecl", 62, 3, 4, kNone, nullptr},          {"--ecc", 88, 3, 0, kNone, nullptr},
    {"--ldc", 63, 3, 0, kWholeFile, nullptr},     {"--cdc", 89, 3, 0, kNone, nullptr},
    {"--lac", 64, 3, 4, kNone, nullptr},          {"--cac", 90, 3, 0, kNone, nullptr},
    {"--sil", 60, 3, 4, kWholeFile, nullptr},     {"--sic", 91, 3, 0, kNone, nullptr},
    {"--rsl", 58, 3, 4, kNone, nullptr},          {"--rsc", 92, 3, 0, kNone, nullptr},
    {"--uil", 61, 3, 4, kNone, nullptr},          {"--uic", 93, 3, 0, kNone, nullptr},
    {"--mtl", 59, 3, 4, kNone, nullptr},          {"--mtc", 94, 3, 0, kNone, nullptr},
    {"--idl", 66, 3, 4, kNone, nullptr},          {"--ipl", 67, 3, 4, kNone, nullptr},
    {"--dxl", 69, 3, 4, kNone, nullptr},          {"--lsa", 71, 3, 4, kNone, nullptr},
    {"--fcfwl", 72, 3, 4, kNone, nullptr},        {"--fefwl", 73, 3, 4, kNone, nullptr},
    {"--ffl", 73, 3, 4, kNone, nullptr},          {"--efd", 99, 3, 0, kRegionFixed, "0xFF"},
    {"--srl", 74, 3, 4, kNone, nullptr},          {"--pcl", 75, 3, 4, kNone, nullptr},
    {"--pcld", 77, 3, 4, kNone, nullptr},         {"--pol", 76, 3, 4, kNone, nullptr},
    {"--cie", 106, 0, 3, kNone, nullptr},         {"--pbe", 107, 0, 3, kNone, nullptr},
    {"--ibe", 108, 0, 3, kNone, nullptr},         {"--bse", 155, 0, 3, kNone, nullptr},
    {"--rfe", 109, 0, 4, kRegionSlot3, nullptr},  {"--rfd", 99, 4, 0, kRegionSlot3, nullptr},
    {"--rfl", 200, 4, 0, kRegionSlot3, nullptr},  {"--ufc", 201, 3, 4, kWholeFile, nullptr},
    {"--fwps", 202, 0, 0, kNone, nullptr},
};

// The word is the "--" spelling or its "/" twin (any letter case).
bool spells(const char *word, const char *dash) {
  return striscmp(word, dash) == 0 || (word[0] == '/' && striscmp(word + 1, dash + 2) == 0);
}

// A hexadecimal word with an optional "0x": 0 and the value, else -1.
int hexWord(const char *word, int *value) {
  const char *digits = (word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) ? word + 2 : word;
  if (!*digits || strlen(digits) > 8) return -1;
  for (const char *p = digits; *p; ++p)
    if (!isxdigit(static_cast<unsigned char>(*p))) return -1;
  *value = static_cast<int>(strtoul(digits, nullptr, 16));
  return 0;
}

// A flash request whose result matters only when memory ran out.
int request(const char *keyword, const char *argument) {
  if (addUserOptionROMRequest(keyword, argument) != 115) return kCmdAccepted;
  SetParseError("%s", "Unable to allocate memory!");
  return 115;
}

int threeWords(const char *word) {
  if (spells(word, "--dre")) {
    g_CmdOperation = 70;
  } else if (spells(word, "--ifc")) {
    g_CmdOperation = 68;
  } else if (spells(word, "--brc")) {
    g_CmdOperation = 78;
    return request("bios", nullptr);
  } else {
    return RefuseOperand(kCmdOperandRefused, word);
  }
  return kCmdAccepted;
}

}  // namespace

int ParseManufacturingCommand(void) {
  if (argumentCount < 3) return RefuseNeedsInput();
  if (ParseAdapterFormA(Slot(1)) != 0) return RefuseOperand(kCmdOperandRefused, Slot(2));
  if (argumentCount == 3) return threeWords(Slot(2));
  const Operation *op = nullptr;
  for (const Operation &o : kOperations)
    if (spells(Slot(2), o.word)) {
      op = &o;
      break;
    }
  if (!op) return RefuseOperand(kCmdOperandRefused, Slot(2));
  g_CmdOperation = op->code;
  if (op->fileSlot) snprintf(FileName, sizeof FileName, "%s", Slot(op->fileSlot) ? Slot(op->fileSlot) : "");
  g_SubSysDeviceId = kAnyDevice;
  if (op->idSlot && argumentCount == op->idSlot + 1 && hexWord(Slot(op->idSlot), &g_SubSysDeviceId) != 0)
    return RefuseOperand(kCmdOperandRefused, Slot(op->idSlot));
  switch (op->request) {
    case kRegionFixed: return request("region", op->region);
    case kRegionSlot3: return request("region", Slot(3));
    case kWholeFile: return request("all", FileName);
    case kNone: break;
  }
  return kCmdAccepted;
}

}  // namespace hbacore

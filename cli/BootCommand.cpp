// The grammar of the engine's boot device selection command: show the boot
// settings, switch the adapter BIOS and its boot settings on or off, clear
// boot entries, or define a boot device. The settings go to the HBA
// parameter table, the devices to the boot device list.
#include "cli/BootCommand.h"

#include <cstring>
#include <initializer_list>

#include "cli/CommandSelection.h"
#include "cli/TargetSubParsers.h"
#include "core/CoreInit.h"
#include "core/CoreLog.h"
#include "nvram/BootDeviceMatch.h"
#include "nvram/BootSettings.h"
#include "nvram/UserParamTables.h"
#include "output/EngineServices.h"

namespace hbacore {

namespace {

constexpr int kBootEntries = 8;
constexpr int kRefusedSetting = -1;

struct Setting {
  const char *name;
  int value;
};

void store(std::initializer_list<Setting> settings) {
  for (const Setting &s : settings) AddUserNVRAMConfig(s.name, s.value);
}

bool isBiosSwitch(const char *name) { return IsWord(name, {"EB", "EnableBIOS"}); }

// The settings that may follow "Enable" or "Disable": the short list of the
// legacy BIOS, the full list, or the full list without "NVMeEnable".
enum class Names { kBios, kAll, kAllButNvme };

bool allowed(const char *name, Names names) {
  if (IsWord(name, {"EB", "EnableBIOS", "ES", "EnableSelectableBoot", "FB", "EnableFabricAssignBootLun"}))
    return true;
  if (names == Names::kBios) return false;
  if (IsWord(name, {"SL", "EnableSelectiveLogin", "LL", "EnableSelectiveLunLogin", "WL", "ForceWorldLogin", "NE"}))
    return true;
  return names == Names::kAll && IsWord(name, {"NVMeEnable"});
}

// Each word from slot 3 on names a setting to switch on (or off); the BIOS
// switch is kept inverted in the table. 0, or -1 naming the refused word.
int switchSettings(Names names, bool on, bool nvme) {
  for (int i = 3; i < argumentCount; ++i) {
    const char *name = Slot(i);
    char value[2] = {on ? '1' : '0', '\0'};
    if (!allowed(name, names) || ParseNVRAMParameter(name, value) != 0) return RefuseOperand(kRefusedSetting, name);
    const bool bios = isBiosSwitch(name);
    AddUserNVRAMConfig(name, bios ? !on : on);
    if (!on && bios && nvme && GetOEMTypeFromCmdLine() == 1) AddUserNVRAMConfig("ES", 0);
  }
  return kCmdAccepted;
}

int clearEntry(int entry, bool nvme) {
  static const uint8_t kNone[8] = {0};
  if (nvme) return AddNVMeBootDriveMapping(kNone, kNone, 0, 0, static_cast<uint32_t>(entry), 0);
  return AddBootDeviceToDeviceList(kNone, kNone, 0, 0, static_cast<uint32_t>(entry), 0);
}

int parseDisable(bool bios, bool nvme) {
  g_CmdOperation = bios ? 232 : 235;
  if (argumentCount == 3) {
    store({{"EB", 1}, {"ES", 0}});
    if (!bios) store({{"NE", 0}});
    return kCmdAccepted;
  }
  memset(targetWWNodeName, 0, sizeof targetWWNodeName);
  memset(targetWWPortName, 0, sizeof targetWWPortName);
  const char *word = Slot(3);
  const int entry = BootEntryOfWord(word);
  if (entry >= 0 || IsWord(word, {"all"})) {
    g_CmdOperation = 237;
    if (entry >= 0) return clearEntry(entry, nvme);
    if (nvme) {
      store({{"NE", 0}, {"EB", 1}, {"SL", 0}, {"LL", 0}, {"WL", 0}, {"ES", 0}});
    } else {
      store({{"EB", 1}});
      if (!bios) store({{"NE", 0}, {"EB", 1}, {"SL", 0}, {"LL", 0}, {"WL", 0}});
      store({{"ES", 0}});
    }
    for (int e = 0; e < kBootEntries; ++e)
      if (int rc = clearEntry(e, nvme)) return rc;
    return kCmdAccepted;
  }
  const Names names = nvme ? Names::kAll : bios ? Names::kBios : Names::kAllButNvme;
  return switchSettings(names, false, nvme);
}

// NVMe boot devices from slot 2: groups of five words (node name, port
// name, namespace id, flags, entry; any controller, the default NQN) or of
// seven (node name, port name, namespace id, NQN, controller id, flags,
// entry).
int parseNVMeBootDevices(void) {
  const int words = argumentCount - 2;
  const int group = words % 5 == 0 ? 5 : words % 7 == 0 ? 7 : 0;
  if (group == 0) return RefuseNeedsInput();
  for (int i = 2; i + group <= argumentCount; i += group) {
    const int rc = group == 5 ? ParseNVMeBootDeviceParameters(Slot(i), Slot(i + 1), Slot(i + 2), "default", "FFFF",
                                                              Slot(i + 3), Slot(i + 4))
                              : ParseNVMeBootDeviceParameters(Slot(i), Slot(i + 1), Slot(i + 2), Slot(i + 3),
                                                              Slot(i + 4), Slot(i + 5), Slot(i + 6));
    if (rc) {
      bParseErr = 1;
      return rc;
    }
  }
  store({{"EB", 0}, {"SL", 1}, {"LL", 1}, {"WL", 0}, {"NE", 1}});
  return kCmdAccepted;
}

int parseBootDevice(bool bios, bool nvme) {
  g_CmdOperation = 236;
  if (nvme) return parseNVMeBootDevices();
  if (argumentCount == 6) {
    if (int rc = ParseBootDeviceParameters(Slot(2), Slot(3), Slot(4), Slot(4), Slot(5), 1)) return rc;
    store({{"EB", 0}, {"ES", 1}});
    if (!bios) store({{"SL", 1}, {"LL", 1}, {"WL", 0}});
    return kCmdAccepted;
  }
  if (argumentCount != 5) return RefuseNeedsInput();
  if (IsWord(Slot(2), {"0"}) && IsWord(Slot(3), {"0"}) && IsWord(Slot(4), {"0"})) {
    static const uint8_t kNone[8] = {0};
    memset(targetWWNodeName, 0, sizeof targetWWNodeName);
    memset(targetWWPortName, 0, sizeof targetWWPortName);
    const int rc = AddBootDeviceToDeviceList(kNone, kNone, 0, 0, 0, 1);
    g_CmdOperation = bios ? 238 : 239;
    store({{"EB", 0}, {"ES", 1}});
    if (!bios) store({{"SL", 1}, {"LL", 0}, {"WL", 0}});
    return rc;
  }
  return ParseBootDeviceParameters(Slot(2), Slot(3), Slot(4), Slot(4), "prim", 1);
}

}  // namespace

int ParseBootCommand(void) {
  CoreSetTargestLUNDiscoveryOption(1);
  const uint8_t mode = GetBfsConfigMode();
  const bool bios = mode == 1, nvme = (mode & 4) != 0;
  PADMLogMessage(CORE_MSG_DEBUG, "SecondPassParseArg: ubootMode=0x%x", mode);
  if (argumentCount < 3) return RefuseNeedsInput();
  if (ParseAdapterFormA(Slot(1)) != 0) return RefuseOperand(kCmdOperandRefused, Slot(1));
  const char *word = Slot(2);
  if (bAllHBA && !IsViewWord(word)) return RefuseOperand(kCmdOperandRefused, word);
  if (IsViewWord(word)) {
    if (argumentCount > 3) return RefuseOperand(kCmdOperandRefused, word);
    g_CmdOperation = bios ? 230 : 233;
    return kCmdAccepted;
  }
  if (IsWord(word, {"Enable"})) {
    g_CmdOperation = bios ? 231 : 234;
    if (argumentCount > 3) return switchSettings(bios ? Names::kBios : Names::kAll, true, nvme);
    store({{"EB", 0}, {"ES", 1}});
    if (!bios) store({{"NE", 1}});
    return kCmdAccepted;
  }
  if (IsWord(word, {"Disable"})) return parseDisable(bios, nvme);
  return parseBootDevice(bios, nvme);
}

}  // namespace hbacore

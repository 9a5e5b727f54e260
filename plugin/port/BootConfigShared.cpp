// The boot configuration namespaces' drives, keys and documents.
#include "plugin/port/BootConfigShared.h"

#include <cstdio>
#include <cstring>

#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbGrammar.h"

namespace bootshared {

namespace {
// WriteResult and WriteError both use these names, so a success and a failure carry the same
// structure and field names.
constexpr char kStrInfo[] = "BootConfigInfo";
constexpr char kStrField[] = "BootConfig";
constexpr char kStrList[] = "BootConfigList";
}  // namespace

// The pointers lead into `p` itself: a write through them changes the record, and they are good
// only while it lives. Values of `n` outside 0 to 6 all land on the seventh alternate, so keeping
// `n` within 0 to 7 is up to the caller.
DriveRef DriveOf(HBAParamsInfo &p, int n) {
  switch (n) {
    case 0: return {p.BootPortName, &p.BootLunNumber};
    case 1: return {p.Alt1BootPortName, &p.Alt1BootLunNumber};
    case 2: return {p.Alt2BootPortName, &p.Alt2BootLunNumber};
    case 3: return {p.Alt3BootPortName, &p.Alt3BootLunNumber};
    case 4: return {p.Alt4BootPortName, &p.Alt4BootLunNumber};
    case 5: return {p.Alt5BootPortName, &p.Alt5BootLunNumber};
    case 6: return {p.Alt6BootPortName, &p.Alt6BootLunNumber};
    default: return {p.Alt7BootPortName, &p.Alt7BootLunNumber};
  }
}

// The primary target carries no number in its key: with "X" as `what`, 0 gives
// "Primary_Boot_Target_X" and 3 gives "Alternate_Boot_Target_3_X".
std::string DriveKey(unsigned n, const char *what) {
  return n == 0 ? std::string("Primary_Boot_Target_") + what
                : "Alternate_Boot_Target_" + std::to_string(n) + "_" + what;
}

// Reads eight bytes from `w`. Eight digit pairs and seven colons make 23 characters plus the null,
// which fits the 32-byte buffer; a byte of 0x0a keeps its leading zero and becomes "0a".
std::string NameText(const uint8_t *w) {
  char b[32];
  snprintf(b, sizeof b, "%02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx", w[0], w[1], w[2], w[3], w[4], w[5],
           w[6], w[7]);
  return b;
}

bool ParseName(const std::string &text, uint8_t out[8]) { return grammar::ReadPortName(text, out); }

// Every Begin call is closed by its End call in reverse order, so an added field has to sit inside
// the pair it belongs to.
void WriteResult(Serializer &out, int mode, const char *text, bool showReboot, bool rebootRequired, const char *className,
                 const char *fn) {
  out.BeginOutput(mode);
  out.BeginStructure(kStrInfo);
  out.WriteStringField(cstr::kMessage, cstr::kSuccess);
  TraceLogLevel(1, "%s::%s: %s=%s", className, fn, cstr::kMessage, cstr::kSuccess);
  // `showReboot` decides whether the field exists at all, `rebootRequired` only its value.
  if (showReboot) out.WriteBoolField(cstr::kRebootRequired, rebootRequired);
  out.BeginField(kStrField);
  out.BeginList(LIST_STRUCTURE);
  out.BeginStructure(kStrList);
  out.BeginField(cstr::kData);
  // The block is written as it is: a '%' in it is printed.
  out.WriteString(static_cast<unsigned>(strlen(text)), "%s", text);
  out.EndField();
  out.EndStructure();
  out.EndList();
  out.EndField();
  out.EndStructure();
  out.EndOutput();
}

// A null pointer stands for "no reboot field", which keeps an absent field distinct from one that
// says false.
void WriteError(Serializer &out, int mode, const char *message, bool showReboot, bool rebootRequired, const char *className) {
  const ErrorDocument doc = {className, kStrInfo, kStrField, nullptr, false, false};
  WriteErrorDocument(out, mode, doc, message, showReboot ? &rebootRequired : nullptr);
}

// Pairs are added as the switches are checked, so a refusal can leave earlier ones in `pairs`:
// enable-bfs followed by a refused selectable-boot returns notWithUefi with Disable_BIOS already
// set. A switch that was not given adds no key.
CmdStatus StageCommonSwitches(const optwords::GivenWords &given, const HbaDeviceChipProperty &chip, bool biosMode,
                              CmdStatus notWithUefi, cachefile::Pairs &pairs, const char *className, const char *fn) {
  auto refuse = [&](CmdStatus status, const char *option, const char *what, const std::string &value) {
    TraceLogLevel(1, "%s::%s: %s=%s %s", className, fn, option, value.c_str(), what);
    return status;
  };
  // The key has the opposite sense of the option: enable-bfs true stores "0", false stores "1".
  if (given.Has("enable-bfs")) pairs["Disable_BIOS"] = given.IsTrue("enable-bfs") ? "0" : "1";
  // The family is tested only when the option was given, but then for either value: asking for
  // false is refused too.
  if (given.Has("fabric-assigned-boot-lun")) {
    if (IsVcx4GbFamily(chip) || IsVcx8GbFamily(chip) || IsCnaFamily(chip))
      return refuse(CMD_NOT_SUPPORTED_ADAPTER, "fabric-assigned-boot-lun", "is not supported for this adapters",
                    given.Value("fabric-assigned-boot-lun"));
    pairs["Fabric_Assigned_Boot_Lun"] = given.IsTrue("fabric-assigned-boot-lun") ? "1" : "0";
  }
  if (given.Has("selectable-boot")) {
    if (!biosMode) return refuse(notWithUefi, "boot-mode", "required", given.WordAt("boot-mode", 0));  // BIOS
    pairs["Selectable_Boot"] = given.IsTrue("selectable-boot") ? "1" : "0";
  }
  return CMD_SUCCESS;
}

}  // namespace bootshared

// The boot configuration namespaces' drives, keys and documents.
#include "plugin/port/BootConfigShared.h"

#include <cstdio>
#include <cstring>

#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/FileOps.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"

namespace bootshared {

namespace {
constexpr char kStrInfo[] = "BootConfigInfo";
constexpr char kStrField[] = "BootConfig";
constexpr char kStrList[] = "BootConfigList";
}  // namespace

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

std::string DriveKey(unsigned n, const char *what) {
  return n == 0 ? std::string("Primary_Boot_Target_") + what
                : "Alternate_Boot_Target_" + std::to_string(n) + "_" + what;
}

std::string NameText(const uint8_t *w) {
  char b[32];
  snprintf(b, sizeof b, "%02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx", w[0], w[1], w[2], w[3], w[4], w[5],
           w[6], w[7]);
  return b;
}

bool ParseName(const std::string &text, uint8_t out[8]) {
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  uint8_t b[8];
  size_t at = 0;
  for (int i = 0; i < 8; ++i) {
    if (i > 0 && (at >= text.size() || text[at++] != ':')) return false;
    int value = 0, digits = 0;
    for (; at < text.size() && digits < 3 && hex(text[at]) >= 0; ++at, ++digits) value = value * 16 + hex(text[at]);
    if (digits == 0 || digits > 2) return false;
    b[i] = static_cast<uint8_t>(value);
  }
  if (at != text.size()) return false;
  memcpy(out, b, sizeof b);
  return true;
}

bool IsDriveWord(const std::string &text) {
  const size_t dash = text.find('-');
  uint8_t b[8];
  uint32_t lun = 0;
  return ParseName(text.substr(0, dash), b) &&
         (dash == std::string::npos || cachefile::Decimal(text.substr(dash + 1), 0xFFFF, lun));
}

bool IsNameWord(const std::string &text) {
  uint8_t b[8];
  return ParseName(text, b);
}

void WriteResult(Serializer &out, int mode, const char *text, bool showReboot, bool rebootRequired, const char *className,
                 const char *fn) {
  out.BeginOutput(mode);
  out.BeginStructure(kStrInfo);
  out.WriteStringField(cstr::kMessage, cstr::kSuccess);
  TraceLogLevel(1, "%s::%s: %s=%s", className, fn, cstr::kMessage, cstr::kSuccess);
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

void WriteError(Serializer &out, int mode, const char *message, bool showReboot, bool rebootRequired, const char *className) {
  const ErrorDocument doc = {className, kStrInfo, kStrField, nullptr, false, false};
  WriteErrorDocument(out, mode, doc, message, showReboot ? &rebootRequired : nullptr);
}

CmdStatus StageCommonSwitches(const CmdWords &words, const HbaDeviceChipProperty &chip, bool biosMode,
                              CmdStatus notWithUefi, cachefile::Pairs &pairs, const char *className, const char *fn) {
  std::string v;
  auto given = [&](const char *longName, const char *shortName) {
    CmdWords copy = words;
    return CmdLineParser::GetOptionValue(copy, longName, shortName, v) == 1;
  };
  auto refuse = [&](CmdStatus status, const char *option, const char *what, const std::string &value) {
    TraceLogLevel(1, "%s::%s: %s=%s %s", className, fn, option, value.c_str(), what);
    return status;
  };
  if (given("--enable-bfs", "-a")) {
    const int on = cachefile::Switch(v);
    if (on < 0) return refuse(CMD_INVALID_PARAM, "enable-bios", "not supported", v);
    pairs["Disable_BIOS"] = on ? "0" : "1";
  }
  if (given("--fabric-assigned-boot-lun", "-f")) {
    if (IsVcx4GbFamily(chip) || IsVcx8GbFamily(chip) || IsCnaFamily(chip))
      return refuse(CMD_NOT_SUPPORTED_ADAPTER, "fabric-assigned-boot-lun", "is not supported for this adapters", v);
    const int on = cachefile::Switch(v);
    if (on < 0) return refuse(CMD_INVALID_PARAM, "fabric-assigned-boot-lun", "not supported", v);
    pairs["Fabric_Assigned_Boot_Lun"] = on ? "1" : "0";
  }
  if (given("--selectable-boot", "-d")) {
    if (!biosMode) return refuse(notWithUefi, "boot-mode", "required", "BIOS");
    const int on = cachefile::Switch(v);
    if (on < 0) return refuse(CMD_INVALID_PARAM, "selectable-boot", "not supported", v);
    pairs["Selectable_Boot"] = on ? "1" : "0";
  }
  return CMD_SUCCESS;
}

}  // namespace bootshared

// The sub-parsers of the engine's target, LUN, boot device and persistent
// name commands.
#include "cli/TargetSubParsers.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/IdentifierParsers.h"
#include "cli/ParseMessage.h"
#include "core/CoreLog.h"
#include "nvram/BootDeviceMatch.h"
#include "nvram/BootSettings.h"
#include "output/EngineServices.h"
#include "targets/BeaconTargetList.h"
#include "targets/BindingList.h"
#include "targets/SelectiveLun.h"
#include "targets/UdevNames.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using hbacore::SetParseError;

const char kBadNodeName[] = "Invalid World Wide Node Name!";
const char kBadPortName[] = "Invalid World Wide Port Name!";
const char kBadTargetId[] = "Target ID value must be 0-254!";
constexpr unsigned kMaxTargetId = 254;
constexpr size_t kMaxUdevName = 80;
constexpr int kNVMeRefused = 135;
constexpr size_t kMaxNqn = 255;
constexpr uint8_t kNVMeBootKind = 2;

bool empty(const char *text) { return !text || !*text; }

int refuse(int code, const char *message) {
  SetParseError("%s", message);
  return code;
}

// The target's node and port names into the selection fields: 0, or the
// conversion's code with its message.
int targetNames(const char *nodeName, const char *portName) {
  int rc = WWNatoi(nodeName, targetWWNodeName);
  if (rc) return refuse(rc, kBadNodeName);
  rc = WWNatoi(portName, targetWWPortName);
  if (rc) return refuse(rc, kBadPortName);
  return 0;
}

// A target id of 0-254: 0 with the id, else 111 with its message.
int targetIdOf(const char *text, uint16_t &id) {
  id = static_cast<uint16_t>(CheckNumber(text));
  if (id == 0xFFFF) return refuse(111, "Invalid number!");
  if (id > kMaxTargetId) return refuse(111, kBadTargetId);
  return 0;
}

// An NVMe storage name: "0" is the all-zero name, else a WWN; 0, or 135
// with the message.
int nvmeName(const char *text, uint8_t *name, const char *message) {
  if (strcmp(text, "0") == 0) {
    memset(name, 0, 8);
    return 0;
  }
  return WWNatoi(text, name) == 0 ? 0 : refuse(kNVMeRefused, message);
}

void logName(const char *label, const uint8_t *n) {
  PADMLogMessage(CORE_MSG_DEBUG, "%s=%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", label, n[0], n[1], n[2], n[3], n[4],
                 n[5], n[6], n[7]);
}

}  // namespace

namespace hbacore {

int BootEntryOfWord(const char *word) {
  if (!word) return -1;
  if (striscmp(word, "prim") == 0 || striscmp(word, "drive0") == 0) return 0;
  char name[8];
  for (int entry = 1; entry <= 7; ++entry) {
    snprintf(name, sizeof name, "alt%d", entry);
    if (striscmp(word, name) == 0) return entry;
    snprintf(name, sizeof name, "drive%d", entry);
    if (striscmp(word, name) == 0) return entry;
  }
  return -1;
}

}  // namespace hbacore

extern "C" {

int ParsePBParameters(const char *nodeName, const char *portName, const char *portId, const char *targetId) {
  if (empty(nodeName) || empty(portName) || empty(portId) || empty(targetId)) return refuse(130, kBadPortName);
  if (int rc = targetNames(nodeName, portName)) return rc;
  if (int rc = PortIDatoi(portId, targetPortID)) {
    bParseErr = 1;
    return rc;
  }
  uint16_t id = 0;
  if (int rc = targetIdOf(targetId, id)) return rc;
  const uint8_t *n = targetWWNodeName, *p = targetWWPortName;
  PADMLogMessage(CORE_MSG_DEBUG,
                 "ParsePBParameters:: AddTargetItemToList (NodeName: %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) "
                 "(PortName:%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) ID: %d - Type: %d",
                 n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], id, 0);
  int rc = AddTargetItemToList(targetWWNodeName, targetWWPortName, targetPortID, id, 0);
  if (rc == 110) return refuse(110, "Error: Duplicate target ID!");
  // A binding that could not be recorded is not taken for done.
  if (rc) return refuse(rc, "Unable to update new configuration!");
  return 0;
}

int ParseSelectiveLUNParameters(const char *nodeName, const char *portName, const char *lun, const char *choice) {
  if (RetrieveTargetWWNN(nodeName) != 0 || RetrieveTargetWWPN(portName) != 0) return 132;
  int id = CheckLunID(lun);
  if (id == -1) return refuse(133, "Invalid LUN ID!");
  lunID = static_cast<int16_t>(id);
  int value;
  if (choice && (!strcmp(choice, "0") || !striscmp(choice, "unselect") || !striscmp(choice, "disable")))
    value = 0;
  else if (choice && (!strcmp(choice, "1") || !striscmp(choice, "select") || !striscmp(choice, "enable")))
    value = 1;
  else
    return refuse(135, "Invalid option - 0 for disable, 1 for enable!");
  int rc = AddLunItemToList(targetWWNodeName, targetWWPortName, static_cast<uint16_t>(id), value, 0);
  if (rc) SetParseError("%s", "Unable to update new configuration!");
  return rc;
}

int ParseBootDeviceParameters(const char *nodeName, const char *portName, const char *targetId, const char *lun,
                              const char *entry, int option) {
  PADMLogMessage(CORE_MSG_DEBUG, "ParseBootDeviceParameters: enter...");
  if (empty(nodeName) || empty(portName) || empty(targetId) || empty(lun)) return refuse(132, kBadPortName);
  if (int rc = targetNames(nodeName, portName)) return rc;
  uint16_t id = static_cast<uint16_t>(CheckNumber(targetId));
  if (id == 0xFFFF) return refuse(111, "Invalid number!");
  int l = CheckLunID(lun);
  if (l == -1) return refuse(133, "Invalid LUN ID!");
  lunID = static_cast<int16_t>(l);
  int bootEntry = empty(entry) ? 0 : hbacore::BootEntryOfWord(entry);
  if (bootEntry < 0) {
    // The entries are named by words; the message names the accepted ones.
    SetParseError("Invalid boot entry '%s' (prim, drive0 to drive7 or alt1 to alt7)!", entry);
    return 95;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "ParseBootDeviceParameters: Settings boot type=%d", bootEntry);
  int rc = AddBootDeviceToDeviceList(targetWWNodeName, targetWWPortName, id, static_cast<uint16_t>(l),
                                     static_cast<uint32_t>(bootEntry), static_cast<uint32_t>(option));
  if (rc) SetParseError("%s", "Unable to update new configuration!");
  return rc;
}

int ParseNVMeBootDeviceParameters(const char *nodeName, const char *portName, const char *namespaceId,
                                  const char *nqn, const char *controllerId, const char *flags, const char *entry) {
  PADMLogMessage(CORE_MSG_DEBUG, "ParseNVMeBootDeviceParameters: enter...");
  if (empty(nodeName) || empty(portName) || empty(namespaceId) || empty(nqn) || empty(flags) || empty(entry))
    return refuse(kNVMeRefused, kBadPortName);
  if (int rc = nvmeName(nodeName, targetWWNodeName, kBadNodeName)) return rc;
  logName("ParseNVMeBootDeviceParameters: NVMe Storage WWNN", targetWWNodeName);
  if (int rc = nvmeName(portName, targetWWPortName, kBadPortName)) return rc;
  logName("ParseNVMeBootDeviceParameters: NVMe Storage WWPN", targetWWPortName);
  const uint8_t enable = static_cast<uint8_t>(CheckNumber(flags));
  if (enable > 1) return refuse(kNVMeRefused, "Invalid NVMe storage enable flags!");
  PADMLogMessage(CORE_MSG_DEBUG, "ParseNVMeBootDeviceParameters: NVMe Storage flags=%d", enable);
  const size_t nqnLength = strlen(nqn);
  if (nqnLength > kMaxNqn) return refuse(kNVMeRefused, "Invalid NVMe storage NQN!");
  PADMLogMessage(CORE_MSG_DEBUG, "ParseNVMeBootDeviceParameters: NVMe Storage NQN=%s len=%d", nqn,
                 static_cast<int>(nqnLength));
  PADMLogMessage(CORE_MSG_DEBUG, "ParseNVMeBootDeviceParameters: pStorageCtrlID=%s", controllerId ? controllerId : "");
  if (CheckHexNumber(controllerId) != 0) return refuse(kNVMeRefused, "Invalid NVMe storage controller ID!");
  // The check lets an 'x' through ("0x10"): the digits are read without it.
  std::string digits;
  for (const char *c = controllerId; *c; ++c)
    if (*c != 'x' && *c != 'X') digits += *c;
  const uint16_t controller = static_cast<uint16_t>(HexToLong(digits.c_str()));
  PADMLogMessage(CORE_MSG_DEBUG, "ParseNVMeBootDeviceParameters: NVMe Storage Ctrl ID=0x%x", controller);
  const int nsid = CheckLunID(namespaceId);
  if (nsid == -1) return refuse(kNVMeRefused, "Invalid NVMe namespace ID!");
  PADMLogMessage(CORE_MSG_DEBUG, "ParseNVMeBootDeviceParameters: NVMe Storage NSID=0x%x", nsid);
  PADMLogMessage(CORE_MSG_DEBUG, "ParseNVMeBootDeviceParameters: Boot entry=%s", entry);
  const int bootEntry = hbacore::BootEntryOfWord(entry);
  if (bootEntry < 0) {
    SetParseError("Unsupported command line option '%s'!", entry);
    return kNVMeRefused;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "ParseNVMeBootDeviceParameters: uBootEntry=%d", bootEntry);
  PADMLogMessage(CORE_MSG_DEBUG, "ParseNVMeBootDeviceParameters: Settings NVMe boot entry %d...", bootEntry);
  SDMBootDevice device;
  memset(&device, 0, sizeof device);
  memcpy(device.TargetNodeName, targetWWNodeName, sizeof device.TargetNodeName);
  memcpy(device.TargetPortName, targetWWPortName, sizeof device.TargetPortName);
  device.LunID = static_cast<uint32_t>(nsid);
  device.Entry = static_cast<uint32_t>(bootEntry);
  device.ControllerID = controller;
  device.NVMeFlags = enable;
  device.NVMeType = kNVMeBootKind;
  memcpy(device.TargetNQN, nqn, nqnLength);
  PADMLogMessage(CORE_MSG_DEBUG, "ParseNVMeBootDeviceParameters: Adding NVMe boot device entry %d ...", bootEntry);
  const int rc = AddNVMeBootDeviceToDeviceList(&device);
  if (rc) SetParseError("%s", "Unable to update new configuration!");
  PADMLogMessage(CORE_MSG_DEBUG, "ParseBootDeviceParameters: retVal=%d", rc);
  return rc;
}

int ParseTargetBeaconParameters(const char *portName, const char *request, int count, int index, char *message,
                                size_t size) {
  if (!message) {
    bParseErr = 1;
    return 132;
  }
  if (empty(portName)) {
    snprintf(message, size, "%s", kBadPortName);
    bParseErr = 1;
    return 132;
  }
  if (index >= count - 1) return 132;
  if (int rc = WWNatoi(portName, targetWWPortName)) {
    snprintf(message, size, "%s", kBadPortName);
    bParseErr = 1;
    return rc;
  }
  if (FindTargetInBeaconList(nullptr, targetWWPortName)) return 0;
  return AddTargetToBeaconTargetList(nullptr, targetWWPortName, request, static_cast<uint16_t>(index), 0);
}

int AddTargetToTargetCmdList(const char *portName, const char *speed, int count, int index) {
  static const char *const kSpeeds[] = {"1", "2", "3", "4", "8", "10", "16", "32", "64", "128"};
  PADMLogMessage(CORE_MSG_DEBUG, "AddTargetToTargetCmdList: enter...");
  if (empty(portName)) return refuse(132, kBadPortName);
  PADMLogMessage(CORE_MSG_DEBUG, "AddTargetToTargetCmdList: Set Link Speed Mode");
  if (index > count - 1) return 132;
  uint8_t name[8] = {0};
  if (int rc = WWNatoi(portName, name)) return refuse(rc, kBadPortName);
  bool known = false;
  for (const char *s : kSpeeds) known = known || (speed && strcmp(speed, s) == 0);
  if (!known) {
    SetParseError("Unsupported command line option '%s'!", speed ? speed : "");
    return 119;
  }
  if (FindTargetInBeaconList(nullptr, name)) return 0;
  PADMLogMessage(CORE_MSG_DEBUG,
                 "AddTargetToTargetCmdList: Calling AddTargetToBeaconTargetList with WWPN "
                 "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x",
                 name[0], name[1], name[2], name[3], name[4], name[5], name[6], name[7]);
  return AddTargetToBeaconTargetList(nullptr, name, speed, static_cast<uint16_t>(index), 0);
}

int ValidateUdevLUNNames(const char *name, size_t length) {
  if (!name) return -1;
  if (length > kMaxUdevName) return -2;
  if (name[0] == '/') return -4;
  if (strncmp(name, "/dev", 4) == 0) return -5;
  for (size_t i = 0; i < length && name[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '#' && c != '%' && c != '@' && c != '_') return -6;
  }
  return 0;
}

int ParseUDevParameters(const char *targetId, const char *lun, const char *name, int kind) {
  PADMLogMessage(CORE_MSG_DEBUG, "ParseUDevParameters: iOption=%d", kind);
  if (empty(targetId) || empty(lun)) return refuse(134, "Invalid/unsupported input!");
  uint16_t id = 0;
  if (int rc = targetIdOf(targetId, id)) return rc;
  uint16_t l = static_cast<uint16_t>(CheckNumber(lun));
  if (l == 0xFFFF) return refuse(133, "Invalid LUN ID!");
  const char *text = name ? name : "";
  if (kind == 2 || kind == 3) {
    int why = ValidateUdevLUNNames(name, strlen(text));
    if (why == -1) return refuse(344, "The LUN name can not be empty!\n");
    if (why == -2) {
      SetParseError("The LUN name can not exceed %d characters!\n", static_cast<int>(kMaxUdevName));
      return 344;
    }
    if (why != 0)
      return refuse(344,
                    "The LUN name must consist of the alphabetic characters [a-z] and [A-Z], the numeric characters "
                    "[0-9] and special characters. Special characters must conform to existing platform udev rules. "
                    "It must also be non-empty and no more than 80 characters long!");
  }
  PADMLogMessage(CORE_MSG_DEBUG, "ParseUDevParameters: Adding TID=%d LID=%d UDevLunName=%s Type=%d", id, l, text,
                 kind);
  if (CreateUDevTargetLunList(id, l, text) != 0) return 135;
  snprintf(UdevName, sizeof UdevName, "%.80s", text);
  PADMLogMessage(CORE_MSG_DEBUG, "ParseUDevParameters: returns %d", 0);
  return 0;
}

}  // extern "C"

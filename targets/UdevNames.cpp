#include "targets/UdevNames.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/PortIdentity.h"
#include "core/VersionPredicates.h"
#include "core/ZdCalls.h"
#include "output/DisplayText.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"
#include "targets/LunDisplay.h"
#include "targets/XmlTargetInfo.h"
#include "zduapi/src/common/src/utils.h"

namespace {

enum : int {
  kDone = 0,
  kNoAdapter = 8,
  kMaintenanceMode = 66,
  kNoMemory = 115,
  kNoTarget = 116,
  kNoLun = 118,
  kDriverRefused = 120,
  kNothingFound = 135,
  kQueryFailed = 341,
  kAddFailed = 342,
  kDeleteFailed = 343,
  kNullName = 344,
  kOldKernel = 345,
  kUnsupportedLun = 346,
  kNotFound = 347,
  kDuplicate = 348,
};
constexpr size_t kNameMax = 79;
constexpr size_t kNamesBuffer = SD_UDEV_NAMES_SIZE;
constexpr uint32_t kNoStoredNames = 0x20000078;
constexpr uint8_t kControllerType = 12;

bool isNvme(const SDMTarget *t) { return (t->TargetFlags & kSdmTgtNvme) != 0; }

// The LUN of a request: the first target with the target id (NVMe targets
// passed over when asked), then its first LUN with the LUN id.
SDMLun *findLun(SDMDevice *device, uint32_t targetId, uint32_t lunId, bool skipNvme, SDMTarget **target) {
  for (SDMTarget *t = device->TargetList.head; t; t = t->next) {
    if (sdm::TargetId(t) != static_cast<uint16_t>(targetId) || (skipNvme && isNvme(t))) continue;
    *target = t;
    for (SDMLun *l = t->LunList.head; l; l = l->next)
      if (l->LunID == static_cast<uint16_t>(lunId)) return l;
    return nullptr;
  }
  return nullptr;
}

std::string unsupportedText(uint32_t lunId, uint32_t targetId) {
  char text[160];
  snprintf(text, sizeof text, "Unable to set udev device name for LUN ID %d (TID=%d). Unsupported LUN type!",
           static_cast<int>(lunId), static_cast<int>(targetId));
  return text;
}

std::string missingText(uint32_t lunId, uint32_t targetId) {
  char text[160];
  snprintf(text, sizeof text, "Specified udev persistent device name does not exist with LUN %d (TID=%d)!",
           static_cast<int>(lunId), static_cast<int>(targetId));
  return text;
}

std::string sdFailureText(const char *what, uint32_t lunId, uint32_t targetId, uint32_t code) {
  char text[256];
  snprintf(text, sizeof text, "%s LUN %d (TID=%d).\nError=0x%x (%s)!", what, static_cast<int>(lunId),
           static_cast<int>(targetId), code, ZdErrorText(code));
  return text;
}

std::string addedText(const char *name, uint32_t targetId, uint32_t lunId) {
  char text[200];
  snprintf(text, sizeof text, "Persistent LUN name %s has been added to target %d LUN %d.", name,
           static_cast<int>(targetId), static_cast<int>(lunId));
  return text;
}

// A message of the operations: the status document in XML mode.
void report(int status, const std::string &message) {
  if (bXmlOutPut) {
    if (status == kDone)
      XML_EmitStatusMessage(0, nullptr, 0, 1, 1);
    else
      XML_EmitStatusMessage(1, message.c_str(), 0, 1, 1);
  } else if (!message.empty()) {
    pafxPrint(message.c_str());
  }
}

bool lunTakesNames(const SDMTarget *t, const SDMLun *l) { return IsSupportedUDevLunType(l) && !isNvme(t); }

// The start of every operation: the support check (status in *refused),
// then the device.
bool mayRun(SDMDevice *device, int *refused) {
  *refused = CheckUdevOSSupport(nullptr);
  if (*refused != kDone) return false;
  if (!device) {
    hbacore::EngineMessage("Adapter not found!");
    *refused = kNoAdapter;
    return false;
  }
  return true;
}

bool inMaintenance(SDMDevice *device) {
  if (CoreIsAdapterPortInMaintenanceMode(device) != 1) return false;
  hbacore::EngineMessage("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                         static_cast<int>(device->Instance), hbacore::StoredModel(device).c_str());
  return true;
}

template <typename Item>
void freeList(Item *&head) {
  while (Item *e = head) {
    head = e->next;
    CoreFree(e);
  }
}

template <typename Item>
void append(Item *&head, Item *item) {
  Item **tail = &head;
  while (*tail) tail = &(*tail)->next;
  *tail = item;
}

}  // namespace

extern "C" {

UdevTargetLunItem *g_udevtargetlunlist = nullptr;
UdevNameItem *g_udevnamelist = nullptr;

int CreateUDevTargetLunList(uint32_t targetId, uint32_t lunId, const char *name) {
  if (!name) return kNullName;
  if (strlen(name) > kNameMax) return kNotFound;
  for (UdevTargetLunItem *e = g_udevtargetlunlist; e; e = e->next)
    if (e->TargetId == targetId && e->LunId == lunId && strcmp(e->Name, name) == 0) return kDone;
  auto *e = static_cast<UdevTargetLunItem *>(CoreZMalloc(sizeof(UdevTargetLunItem)));
  if (!e) return kNoMemory;
  snprintf(e->Name, sizeof e->Name, "%s", name);
  e->TargetId = static_cast<uint16_t>(targetId);
  e->LunId = static_cast<uint16_t>(lunId);
  append(g_udevtargetlunlist, e);
  return kDone;
}

void FreeUdevTargetLunItemList(void) { freeList(g_udevtargetlunlist); }

int BuildUDevNameList(uint32_t targetId, uint32_t lunId, char *names) {
  if (!names) return kNotFound;
  int found = 0;
  for (const char *p = names; *p;) {
    size_t skip = strspn(p, "; ");
    p += skip;
    size_t n = strcspn(p, "; ");
    if (n == 0) break;
    if (n > kNameMax) {
      PADMLogMessage(CORE_MSG_DEBUG, "BuildUDevNameList: name of %zu characters passed over", n);
    } else {
      auto *e = static_cast<UdevNameItem *>(CoreZMalloc(sizeof(UdevNameItem)));
      if (!e) return kNoMemory;
      e->TargetId = static_cast<uint16_t>(targetId);
      e->LunId = static_cast<uint16_t>(lunId);
      memcpy(e->Name, p, n);
      append(g_udevnamelist, e);
      ++found;
    }
    p += n;
  }
  return found ? kDone : kNotFound;
}

void FreeUdevNameList(void) { freeList(g_udevnamelist); }

void PrintUdevNameList(void) {
  unsigned n = 0;
  for (UdevNameItem *e = g_udevnamelist; e; e = e->next)
    hbacore::EnginePrint("Persistent LUN Name %3u       : %s", n++, e->Name);
}

UdevNameItem *GetUdevNameList(void) { return g_udevnamelist; }

int CheckDuplicateExistingUdevNames(const char *name) {
  if (!name) return kNullName;
  for (UdevNameItem *e = g_udevnamelist; e; e = e->next)
    if (striscmp(e->Name, name) == 0) return kDuplicate;
  return kDone;
}

uint32_t GetUdevLunName(SDMDevice *device, uint32_t targetId, uint32_t lunId, char *names) {
  if (!device) return kNoAdapter;
  if (!names) return SD_STATUS_INVALID_PARAMETER;
  memset(names, 0, kNamesBuffer);
  uint32_t rc = ZdCall(SDGetLunUdevName, device->DeviceHandle, 0u, static_cast<uint16_t>(targetId),
                       static_cast<uint16_t>(lunId), names);
  names[kNamesBuffer - 1] = '\0';
  if (rc == kNoStoredNames) memset(names, 0, kNamesBuffer);
  return rc == SD_STATUS_OK || rc == kNoStoredNames ? SD_STATUS_OK : rc;
}

int IsSupportedUDevLunType(const SDMLun *lun) {
  return lun && getDeviceType(lun->InquiryData[0]) != kControllerType ? 1 : 0;
}

int CheckUdevOSSupport(void *) {
  if (DetectLinuxIOCTLModuleDriver() || DetectLinuxVmWareDriver()) {
    hbacore::EngineMessage("Feature is unsupported with current driver!");
    return kDriverRefused;
  }
  if (isLinux24Kernel()) {
    hbacore::EngineMessage("Option is unsupported with %s!", "2.4 kernel");
    return kOldKernel;
  }
  return kDone;
}

int DisplayPersistentNamesForSpecificLun(SDMDevice *device, SDMTarget *target, SDMLun *lun, void *) {
  if (!target) {
    hbacore::EngineMessage("Invalid target!");
    return kNoTarget;
  }
  if (!lun) {
    hbacore::EngineMessage("Invalid LUN!");
    return kNoLun;
  }
  uint32_t tid = sdm::TargetId(target);
  if (!lunTakesNames(target, lun)) {
    hbacore::EngineMessage("%s", unsupportedText(lun->LunID, tid).c_str());
    return kUnsupportedLun;
  }
  auto *buffer = static_cast<char *>(CoreZMalloc(kNamesBuffer));
  if (!buffer) {
    hbacore::EngineMessage("Unable to allocate memory!");
    return kNoMemory;
  }
  DisplayLunInfo(lun, 1);
  int status = kDone;
  uint32_t rc = GetUdevLunName(device, tid, lun->LunID, buffer);
  if (rc != SD_STATUS_OK) {
    hbacore::EngineMessage("%s", sdFailureText("Unable to query udev persistent device name of", lun->LunID, tid, rc)
                                     .c_str());
    status = kQueryFailed;
  } else if ((status = BuildUDevNameList(tid, lun->LunID, buffer)) != kDone) {
    hbacore::EnginePrint("Persistent LUN Name            :  ");
  } else {
    PrintUdevNameList();
    FreeUdevNameList();
  }
  CoreFree(buffer);
  return status;
}

int DisplayUDevPersistentLunName(SDMDevice *device, void *) {
  int status = kDone;
  if (!mayRun(device, &status)) return status;
  if (!bXmlOutPut && !g_udevtargetlunlist) return kDone;
  if (bXmlOutPut) {
    XML_EmitMainHeader();
    XML_EmitHBAHeader(device);
  }
  for (UdevTargetLunItem *r = g_udevtargetlunlist; r; r = r->next) {
    SDMTarget *t = nullptr;
    SDMLun *l = findLun(device, r->TargetId, r->LunId, true, &t);
    if (!l) {
      std::string text = missingText(r->LunId, r->TargetId);
      if (bXmlOutPut)
        XML_EmitStatusMessage(1, text.c_str(), 0, 0, 0);
      else
        pafxPrint(text.c_str());
      status = kNotFound;
    } else if (bXmlOutPut) {
      XML_EmitTargetHeader(t);
      XML_EmitOnlyThisLunUdevInfo(device, t, l);
      XML_EmitTargetFooter();
    } else {
      if (DisplayPersistentNamesForSpecificLun(device, t, l, nullptr) != kDone) status = kQueryFailed;
      pafxPrint("");
    }
  }
  if (bXmlOutPut) {
    XML_EmitHBAFooter(device);
    XML_EmitMainFooter();
  }
  FreeUdevTargetLunItemList();
  return status;
}

int DisplayLinuxUDevLunNamePerHBA(SDMDevice *device, void *) {
  int refused = kDone;
  if (!mayRun(device, &refused)) return refused == kNoAdapter ? kNoAdapter : kDone;
  if (bXmlOutPut) {
    XML_EmitUdevLunInfo(device, nullptr, nullptr, 1, 1, 1);
    return kDone;
  }
  PrintHBAHeader(device);
  hbacore::EnginePrint("Target Info              Port Name               TID LID UDevLUNName");
  uint32_t last = SD_STATUS_OK;
  for (SDMTarget *t = device->TargetList.head; t; t = t->next) {
    if (isNvme(t)) continue;
    auto trimmed = [](std::string s) {
      size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
      return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    std::string description = trimmed(hbacore::FieldText(t->InquiryData + 8, 8)) + " " +
                              trimmed(hbacore::FieldText(t->InquiryData + 16, 16));
    std::string portName = hbacore::NameText(sdm::PortWwn(t), 8);
    if (t->LunList.count == 0) {
      hbacore::EnginePrint("Current target (%s) has no LUN(s)!", portName.c_str());
      continue;
    }
    for (SDMLun *l = t->LunList.head; l; l = l->next) {
      auto *buffer = static_cast<char *>(CoreZMalloc(kNamesBuffer));
      if (!buffer) {
        hbacore::EngineMessage("Unable to allocate memory!");
        return kNoMemory;
      }
      last = ZdCall(SDGetLunUdevName, device->DeviceHandle, 0u, sdm::TargetId(t), l->LunID, buffer);
      buffer[kNamesBuffer - 1] = '\0';
      if (last == SD_STATUS_OK)
        hbacore::EnginePrint("%24s %s %3d %3d %s", description.c_str(), portName.c_str(), sdm::TargetId(t), l->LunID,
                             buffer);
      else
        hbacore::EnginePrint("%24s %s %3d %3d", description.c_str(), portName.c_str(), sdm::TargetId(t), l->LunID);
      CoreFree(buffer);
    }
  }
  return static_cast<int>(last);
}

int SetLinuxLunUDevNamePerHBA(SDMDevice *device, uint32_t targetId, uint32_t lunId, const char *name) {
  int status = kDone;
  if (!mayRun(device, &status)) return status;
  SDMTarget *t = nullptr;
  SDMLun *l = findLun(device, targetId, lunId, false, &t);
  if (!l) {
    hbacore::EngineMessage("%s", missingText(lunId, targetId).c_str());
    return kNotFound;
  }
  if (!lunTakesNames(t, l)) {
    hbacore::EngineMessage("%s", unsupportedText(lunId, targetId).c_str());
    return kUnsupportedLun;
  }
  uint32_t rc = ZdCall(SDSetLunUdevName, device->DeviceHandle, 0u, static_cast<uint16_t>(targetId),
                       static_cast<uint16_t>(lunId), name);
  if (rc != SD_STATUS_OK) {
    report(kAddFailed, sdFailureText("Error updating udev persistent device name to", lunId, targetId, rc));
    return kAddFailed;
  }
  report(kDone, addedText(name ? name : "", targetId, lunId));
  return kDone;
}

int SetUDevPersistentLunName(SDMDevice *device, void *) {
  int refused = kDone;
  if (!mayRun(device, &refused)) return refused == kNoAdapter ? kNoAdapter : kDone;
  if (inMaintenance(device)) return kMaintenanceMode;
  bool anyFound = false;
  int firstFailure = kDone;
  std::string failureText, lastText;
  auto note = [&](int status, const std::string &text) {
    lastText = text;
    if (status != kDone && firstFailure == kDone) {
      firstFailure = status;
      failureText = text;
    }
  };
  char names[kNamesBuffer];
  for (UdevTargetLunItem *r = g_udevtargetlunlist; r; r = r->next) {
    // Each request is checked against the names of its own LUN only.
    FreeUdevNameList();
    SDMTarget *t = nullptr;
    SDMLun *l = findLun(device, r->TargetId, r->LunId, false, &t);
    if (!l) {
      note(kNotFound, missingText(r->LunId, r->TargetId));
      continue;
    }
    anyFound = true;
    if (!lunTakesNames(t, l)) {
      note(kUnsupportedLun, unsupportedText(r->LunId, r->TargetId));
      break;
    }
    uint32_t rc = GetUdevLunName(device, r->TargetId, r->LunId, names);
    if (rc != SD_STATUS_OK) {
      note(static_cast<int>(rc), sdFailureText("Unable to query udev persistent device name of", r->LunId, r->TargetId,
                                               rc));
      continue;
    }
    bool hasNames = BuildUDevNameList(r->TargetId, r->LunId, names) == kDone;
    if (hasNames) {
      PADMLogMessage(CORE_MSG_DEBUG, "SetUDevPersistentLunName: Checking for duplicate LUN name %s", r->Name);
      if (CheckDuplicateExistingUdevNames(r->Name) == kDuplicate) {
        note(kDuplicate, std::string("The LUN name ") + r->Name + " already exist");
        continue;
      }
    }
    rc = ZdCall(SDSetLunUdevName, device->DeviceHandle, 0u, static_cast<uint16_t>(r->TargetId),
                static_cast<uint16_t>(r->LunId), r->Name);
    if (rc == SD_STATUS_OK) {
      note(kDone, addedText(r->Name, r->TargetId, r->LunId));
      continue;
    }
    note(kAddFailed, sdFailureText("Error updating udev persistent device name to", r->LunId, r->TargetId, rc));
    if (!hasNames) break;
  }
  FreeUdevTargetLunItemList();
  if (!anyFound) {
    report(kNothingFound, "Unable to find specified target/lun ids!");
    return kNothingFound;
  }
  report(firstFailure, firstFailure == kDone ? lastText : failureText);
  return firstFailure;
}

int DeleteUDevPersistentLunName(SDMDevice *device, const char *name, void *) {
  int refused = kDone;
  if (!mayRun(device, &refused)) return refused == kNoAdapter ? kNoAdapter : kDone;
  if (inMaintenance(device)) return kMaintenanceMode;
  SDMTarget *t = nullptr;
  SDMLun *l = nullptr;
  UdevTargetLunItem *request = nullptr;
  for (UdevTargetLunItem *r = g_udevtargetlunlist; r && name && !l; r = r->next) {
    if (strcmp(r->Name, name) != 0) continue;
    l = findLun(device, r->TargetId, r->LunId, true, &t);
    request = r;
  }
  int status = kDone;
  std::string text;
  if (!l) {
    text = std::string("Udev persistent device name ") + (name ? name : "") + " not found!";
    status = kNotFound;
  } else if (!IsSupportedUDevLunType(l)) {
    text = unsupportedText(request->LunId, request->TargetId);
    status = kUnsupportedLun;
  } else {
    PADMLogMessage(CORE_MSG_DEBUG, "DeleteUDevPersistentLunName: TID=%d LID=%d UdevName=%s",
                   static_cast<int>(request->TargetId), static_cast<int>(request->LunId), request->Name);
    uint32_t rc = ZdCall(SDDeleteLunUdevName, device->DeviceHandle, 0u, static_cast<uint16_t>(request->TargetId),
                         static_cast<uint16_t>(request->LunId), request->Name);
    if (rc == SD_STATUS_OK) {
      char done[200];
      snprintf(done, sizeof done, "Persistent LUN name %s of target %d LUN %d has been successfully deleted.",
               request->Name, static_cast<int>(request->TargetId), static_cast<int>(request->LunId));
      text = done;
    } else {
      text = sdFailureText("Error updating udev persistent device name to", request->LunId, request->TargetId, rc);
      status = kDeleteFailed;
    }
  }
  report(status, text);
  FreeUdevTargetLunItemList();
  return status;
}

}  // extern "C"

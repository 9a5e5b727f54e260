#include "nvram/BootDeviceMatch.h"

#include <cstdlib>
#include <cstring>

#include "core/CoreLog.h"
#include "nvram/BootNames.h"
#include "output/EngineErrorText.h"
#include "output/EngineServices.h"
#include "targets/TargetLookup.h"

namespace {

constexpr uint32_t kLastEntry = 7;

const SDMBootDevice *FirstValid(const SDMBootDevice *list) {
  while (list && list->Entry > kLastEntry) list = list->Next;
  return list;
}

// The record's port name and LUN of boot entry n (0 primary, 1-7 alternates).
void RecordEntry(const HBAParamsInfo *r, uint32_t n, const uint8_t **name, uint16_t *lun) {
  const uint8_t *names[] = {r->BootPortName,     r->Alt1BootPortName, r->Alt2BootPortName, r->Alt3BootPortName,
                            r->Alt4BootPortName, r->Alt5BootPortName, r->Alt6BootPortName, r->Alt7BootPortName};
  const uint16_t luns[] = {r->BootLunNumber,     r->Alt1BootLunNumber, r->Alt2BootLunNumber, r->Alt3BootLunNumber,
                           r->Alt4BootLunNumber, r->Alt5BootLunNumber, r->Alt6BootLunNumber, r->Alt7BootLunNumber};
  *name = names[n];
  *lun = luns[n];
}

// The record's boot entry n as writable fields.
void RecordEntryFields(HBAParamsInfo *r, uint32_t n, uint8_t **name, uint16_t **lun) {
  uint8_t *names[] = {r->BootPortName,     r->Alt1BootPortName, r->Alt2BootPortName, r->Alt3BootPortName,
                      r->Alt4BootPortName, r->Alt5BootPortName, r->Alt6BootPortName, r->Alt7BootPortName};
  uint16_t *luns[] = {&r->BootLunNumber,     &r->Alt1BootLunNumber, &r->Alt2BootLunNumber, &r->Alt3BootLunNumber,
                      &r->Alt4BootLunNumber, &r->Alt5BootLunNumber, &r->Alt6BootLunNumber, &r->Alt7BootLunNumber};
  *name = names[n];
  *lun = luns[n];
}

constexpr uint32_t kNVMeTargetFlag = 1u << 11;
constexpr uint8_t kBiosMode = 1;

}  // namespace

extern "C" {

uint32_t SearchBootDeviceEntryList(SDMDevice *, const HBAParamsInfo *record, const SDMBootDevice *list) {
  const SDMBootDevice *e = FirstValid(list);
  if (!e || !record) return BOOT_MATCH_NOTHING;
  const uint8_t *current = nullptr;
  uint16_t lun = 0;
  RecordEntry(record, e->Entry, &current, &lun);
  const bool currentSet = !bootnames::IsZeroName(current), wanted = !bootnames::IsZeroName(e->TargetPortName);
  if (currentSet && memcmp(current, e->TargetPortName, 8) == 0) {
    if (lun != static_cast<uint16_t>(e->LunID)) return BOOT_MATCH_MODIFY;
    return e->OpMode ? BOOT_MATCH_MODIFY : BOOT_MATCH_NOTHING;
  }
  if (!currentSet && !wanted) return e->OpMode ? BOOT_MATCH_ADD : BOOT_MATCH_NOTHING;
  if (!currentSet) return record->EnableSelectableBoot ? BOOT_MATCH_MODIFY : BOOT_MATCH_ADD;
  if (!wanted) return record->EnableSelectableBoot ? BOOT_MATCH_MODIFY : BOOT_MATCH_NOTHING;
  return BOOT_MATCH_MODIFY;
}

uint32_t SearchNVMeBootDeviceEntryList(SDMDevice *, const HBAParamsInfo *params, const FcNVMeBootParams *block,
                                       const SDMBootDevice *list) {
  if (params)
    CoreLogMessage(CORE_MSG_DEBUG,
                   "SearchNVMeBootDeviceEntryList: NVMeEnable=%u DisableBIOS=%u SelectableBoot=%u SelectiveLogin=%u",
                   params->NVMeEnable, params->DisableBIOS, params->EnableSelectableBoot,
                   params->EnableSelectiveLogin);
  const SDMBootDevice *e = FirstValid(list);
  if (!e || !block) return BOOT_MATCH_NOTHING;
  const FcNVMeBootEntry &b = block->BootEntry[e->Entry];
  uint32_t result;
  if (bootnames::IsZeroName(b.TargetWWPN))
    result = bootnames::IsZeroName(e->TargetPortName) ? BOOT_MATCH_NOTHING : BOOT_MATCH_ADD;
  else if (memcmp(b.TargetWWPN, e->TargetPortName, 8) == 0 && e->LunID == b.TargetNSID &&
           e->NVMeFlags == b.TargetFlags)
    result = BOOT_MATCH_DUPLICATE;
  else
    result = BOOT_MATCH_MODIFY;
  static const char *const kDecision[] = {"Adding boot device settings.", "Duplicate boot settings.",
                                          "Modify current boot settings.", "Deleting boot device settings."};
  CoreLogMessage(CORE_MSG_DEBUG, "SearchNVMeBootDeviceEntryList: %s", kDecision[result]);
  return result;
}

uint32_t UpdateBootDeviceEntryList(SDMDevice *device, HBAParamsInfo *record, const SDMBootDevice *list) {
  if (!device) return 8;
  if (!record) return 0;
  const uint8_t mode = GetBfsConfigMode();
  bool scsiTarget = false;
  for (const SDMBootDevice *e = list; e; e = e->Next) {
    const uint16_t targetId = static_cast<uint16_t>(e->TargetID), lun = static_cast<uint16_t>(e->LunID);
    const bool stored = e->Entry <= kLastEntry;
    uint8_t *name = nullptr;
    uint16_t *entryLun = nullptr;
    if (stored) RecordEntryFields(record, e->Entry, &name, &entryLun);
    if (bootnames::IsZeroName(e->TargetPortName)) {
      if (!stored) continue;
      memset(name, 0, 8);
      if (e->Entry == 0) memset(record->BootNodeName, 0, 8);
      *entryLun = lun;
      if (e->Entry == 0) record->BootTargetId = targetId;
      continue;
    }
    if (SDMTarget *t = FindTargetInTargetListByWWPN(device, e->TargetPortName)) {
      const bool nvme = (t->TargetFlags & kNVMeTargetFlag) != 0;
      if (mode == kBiosMode && nvme) {
        SetEngineErrorText("Configuring BFS for NVMe over Fabric is not supported!");
        return 321;
      }
      if (mode != kBiosMode && !nvme) scsiTarget = true;
      // Every entry that names a discovered target must name one of its LUNs.
      if (!bootnames::TargetHasLun(t, lun)) {
        SetEngineErrorText("Configuration aborted. Invalid LUN number!");
        return 118;
      }
    }
    if (stored) {
      memcpy(name, e->TargetPortName, 8);
      *entryLun = lun;
      if (e->Entry == 0) {
        memcpy(record->BootNodeName, e->TargetNodeName, 8);
        record->BootTargetId = targetId;
      }
    }
    if (mode != kBiosMode && record->DisableBIOS == 0 && scsiTarget) record->EnableSelectableBoot = 1;
  }
  return 0;
}

int32_t AddNVMeBootDeviceToDeviceList(const SDMBootDevice *entry) {
  if (!entry) return 115;
  SDMBootDevice *e = static_cast<SDMBootDevice *>(calloc(1, sizeof(SDMBootDevice)));
  if (!e) return 115;
  memcpy(e->TargetNodeName, entry->TargetNodeName, 8);
  memcpy(e->TargetPortName, entry->TargetPortName, 8);
  e->TargetID = entry->TargetID;
  memcpy(e->TargetNQN, entry->TargetNQN, sizeof e->TargetNQN);
  e->TargetNQN[sizeof e->TargetNQN - 1] = '\0';
  e->ControllerID = entry->ControllerID;
  e->LunID = entry->LunID;
  e->NVMeType = entry->NVMeType;
  e->Entry = entry->Entry;
  e->OpMode = entry->OpMode;
  e->NVMeFlags = entry->NVMeFlags;
  e->Next = nullptr;
  SDMBootDevice **tail = &g_SDMBootDeviceList;
  while (*tail) tail = &(*tail)->Next;
  *tail = e;
  return 0;
}

int32_t AddNVMeBootDriveMapping(const uint8_t *nodeName, const uint8_t *portName, uint32_t namespaceId,
                                uint32_t flag, uint32_t entryIndex, uint32_t opMode) {
  if (!nodeName || !portName) return 95;
  SDMBootDevice e;
  memset(&e, 0, sizeof e);
  memcpy(e.TargetNodeName, nodeName, 8);
  memcpy(e.TargetPortName, portName, 8);
  e.LunID = namespaceId & 0xFFFF;
  e.Entry = entryIndex;
  e.OpMode = opMode & 0xFF;
  e.NVMeFlags = static_cast<uint8_t>(flag);
  e.NVMeType = 2;
  e.ControllerID = opMode ? 0xFFFF : 0;  // any controller
  const int32_t st = AddNVMeBootDeviceToDeviceList(&e);
  return st == 115 ? 95 : st;
}

void PrintNVMeBootDeviceList(const SDMBootDevice *list) {
  int n = 0;
  for (const SDMBootDevice *e = list; e; e = e->Next, ++n) {
    const uint8_t *w = e->TargetNodeName, *p = e->TargetPortName;
    CoreLogMessage(CORE_MSG_DEBUG,
                   "PrintNVMeBootDeviceList: Storage %d: Entry %u OpMode %u WWNN "
                   "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x "
                   "ControllerID 0x%x NQN %.255s TargetID %u NSID %u",
                   n, e->Entry, e->OpMode, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], p[0], p[1], p[2], p[3],
                   p[4], p[5], p[6], p[7], e->ControllerID, e->TargetNQN, e->TargetID, e->LunID);
  }
}

}  // extern "C"

// Saving, unbinding and automatic binding of persistent target bindings.
#include "targets/BindingSave.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/HbaParamsInfo.h"
#include "core/LocalDeviceList.h"
#include "core/ZdCalls.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "targets/BindMode.h"
#include "targets/BindingList.h"
#include "targets/ConfigWriteBack.h"
#include "targets/Failover.h"
#include "targets/FoRecords.h"
#include "targets/PersistEntries.h"
#include "targets/TargetLookup.h"
#include "zduapi/src/common/src/utils.h"

namespace hbacore {

const char kAdapterNotFound[] = "Adapter not found!";
const char kNoMemory[] = "Unable to allocate memory!";
const char kUnreadable[] = "Unable to read persistent data from persistent storage!";

namespace {
// Set while an all-port run writes one document: the per-port statuses go
// into it without wrappers of their own.
bool g_oneDocument = false;
}  // namespace

void BindingReport(int xmlStatus, const char *text, int reboot, int header, int footer) {
  if (g_oneDocument) header = footer = 0;
  if (bXmlOutPut) {
    XML_EmitStatusMessage(xmlStatus, text, reboot, header, footer);
  } else if (text) {
    pafxPrint(text);
  }
}

void FormatWithPort(char *out, size_t size, const char *format, const SDMDevice *d) {
  const uint8_t *w = sdm::Wwpn(d);
  snprintf(out, size, format, d->Instance, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

struct StagedTargets::Impl {
  struct Lun {
    SDMLun *lun;
    uint8_t pending;
  };
  struct Target {
    SDMTarget *target;
    uint8_t id[2];
    uint8_t newControl;
    uint16_t agentFlags;
    uint32_t bindEnable;
  };
  std::vector<Target> targets;
  std::vector<Lun> luns;
};

StagedTargets::StagedTargets(SDMDevice *d) : impl_(new Impl) {
  for (SDMTarget *t = d ? d->TargetList.head : nullptr; t; t = t->next) {
    impl_->targets.push_back({t, {t->DiscTargetProperty[22], t->DiscTargetProperty[23]}, t->TargetNewMultipathControl,
                              t->TargetAgentFlags, t->TargetBindEnableFlag});
    for (SDMLun *l = t->LunList.head; l; l = l->next) impl_->luns.push_back({l, l->PendingLunData});
  }
}

StagedTargets::~StagedTargets() { delete impl_; }

void StagedTargets::Restore() {
  for (const Impl::Target &s : impl_->targets) {
    s.target->DiscTargetProperty[22] = s.id[0];
    s.target->DiscTargetProperty[23] = s.id[1];
    s.target->TargetNewMultipathControl = s.newControl;
    s.target->TargetAgentFlags = s.agentFlags;
    s.target->TargetBindEnableFlag = s.bindEnable;
  }
  for (const Impl::Lun &s : impl_->luns) s.lun->PendingLunData = s.pending;
}

}  // namespace hbacore

namespace {

using hbacore::BindingReport;
using hbacore::FormatWithPort;
using hbacore::kChangeRefused;
using hbacore::StoreEdit;
using hbacore::StoreHasNoData;

constexpr uint8_t kUnconfigured = 0x40;
constexpr uint16_t kAgentLunsSaved = 0x40;

using hbacore::kAdapterNotFound;
using hbacore::kNoMemory;
using hbacore::kUnreadable;
const char kNoHba[] = "No compatible HBA(s) found in current system !";
const char kSaved[] =
    "Configuration saved on HBA %u (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x). Changes have been saved to "
    "persistent storage.\nPlease reload the ZDA driver module/rebuild the RAM disk for the saved configuration to "
    "take effect.";
const char kUnableToSave[] =
    "Unable to save persistent binding configuration on HBA %u (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!";
const char kChanged[] =
    "Configuration changed on HBA %u (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x). Changes have been saved to "
    "persistent storage.\nYou must reload the ZDA driver module/rebuild the RAM disk in order for the saved "
    "configuration to become effective.";
const char kChangedAll[] =
    "Configuration changed. Changes have been saved to persistent storage.\nYou must reload the ZDA driver "
    "module/rebuild the RAM\ndisk in order for the saved configuration to become effective.";
const char kFailoverDriver[] = "Option is unsupported with failover driver!";

std::unique_ptr<FoLunDataList> NewLunData() { return std::unique_ptr<FoLunDataList>(new (std::nothrow) FoLunDataList()); }

void Fail(const char *text, int header = 1, int footer = 1) { BindingReport(1, text, 0, header, footer); }

void FailWithPort(const char *format, const SDMDevice *d, int header = 1, int footer = 1) {
  char text[512];
  FormatWithPort(text, sizeof text, format, d);
  Fail(text, header, footer);
}

void SucceedWithPort(const char *format, const SDMDevice *d, int header = 1, int footer = 1) {
  char text[512];
  FormatWithPort(text, sizeof text, format, d);
  if (bXmlOutPut) {
    BindingReport(0, nullptr, 1, header, footer);
  } else {
    pafxPrint(text);
  }
}

class OneDocument {
 public:
  OneDocument() { hbacore::g_oneDocument = bXmlOutPut != 0; }
  ~OneDocument() { hbacore::g_oneDocument = false; }
};

void FailWithName(const char *format, const uint8_t *n) {
  char text[256];
  snprintf(text, sizeof text, format, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
  Fail(text);
}

void FailWithInstance(const char *format, const SDMDevice *d, int header = 1, int footer = 1) {
  char text[256];
  snprintf(text, sizeof text, format, d->Instance);
  Fail(text, header, footer);
}

const char kNotBound[] =
    "Configuration aborted. Target %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x is not persistently bound!";
const char kNotFound[] = "Configuration aborted. Target %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x is not found!";
const char kCannotDelete[] = "Unable to delete existing target persistent data on this HBA %u)!";
const char kNoData[] = "Configuration aborted with this HBA %u). No persistent binding data found!";

// The port's LUN data for a save of its bindings: the driver's current
// masks, except for the targets whose masks the store holds, which keep the
// stored ones (the driver's copy lacks every mask saved since it loaded the
// store, and would undo them). No data in the store reads as an empty list.
uint32_t ReadLunDataForSave(SDMDevice *d, FoLunDataList &list) {
  FoAdapterKey key;
  hbacore::PortStoreKey(d, key);
  uint32_t rc = FVXFoGetLunData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(&list), 1);
  if (StoreHasNoData(rc)) {
    memset(&list, 0, sizeof list);
    return 0;
  }
  if (rc != 0) return rc;
  if (list.EntryCount > kFoEntries) list.EntryCount = kFoEntries;
  std::unique_ptr<FoLunDataList> current = NewLunData();
  if (!current) return kFoNoMemory;
  rc = FVXFoGetLunData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(current.get()), 0);
  if (StoreHasNoData(rc)) return 0;
  if (rc != 0) return rc;
  const uint32_t stored = list.EntryCount;
  const uint32_t count = current->EntryCount < kFoEntries ? current->EntryCount : kFoEntries;
  for (uint32_t i = 0; i < count && list.EntryCount < kFoEntries; ++i) {
    const FoLunDataEntry &e = current->Entry[i];
    bool kept = false;
    for (uint32_t k = 0; k < stored && !kept; ++k)
      kept = memcmp(list.Entry[k].NodeName, e.NodeName, 8) == 0 && memcmp(list.Entry[k].PortName, e.PortName, 8) == 0;
    if (!kept) list.Entry[list.EntryCount++] = e;
  }
  return 0;
}

// The LUN rewrite after a port's store entry was deleted while driver
// features are being set.
int RewriteLunData(SDMDevice *d) {
  for (SDMTarget *t = d->TargetList.head; t; t = t->next)
    for (SDMLun *l = t->LunList.head; l; l = l->next) l->PendingLunData |= kLunEnabled;
  std::unique_ptr<FoLunDataList> cur = NewLunData(), stored = NewLunData();
  if (!cur || !stored) return 0;
  FoAdapterKey key;
  hbacore::PortStoreKey(d, key);
  uint32_t rc = FVXFoGetLunData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(cur.get()), 0);
  if (rc != 0 && !StoreHasNoData(rc)) return static_cast<int>(rc);
  if (rc != 0) {
    memset(stored.get(), 0, sizeof *stored);
  } else {
    rc = FVXFoGetLunData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(stored.get()), 1);
    if (rc != 0 && !StoreHasNoData(rc)) return static_cast<int>(rc);
  }
  const uint32_t count = cur->EntryCount < kFoEntries ? cur->EntryCount : kFoEntries;
  for (uint32_t i = 0; i < count; ++i) {
    FoLunDataEntry &e = cur->Entry[i];
    SDMTarget *t = FindTargetByWWNNAndWWPNInTargetList(d, e.NodeName, e.PortName);
    if (!t) continue;
    e.TargetId = static_cast<uint8_t>(sdm::TargetId(t));
  }
  rc = FVXFoSetLunData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(cur.get()), 1);
  if (rc != 0) {
    CoreLogMessage(CORE_MSG_ERROR, "UpdateDeviceConfiguration: Unable to update lun data - (0x%x) (%s)", -1,
                   ZdErrorText(static_cast<uint32_t>(-1)));
    return -1;
  }
  return 0;
}

// Deletes the port's store entry and reports; the LUN rewrite runs before
// the success text so that its failure is the one reported.
int DeletePortEntry(SDMDevice *d, int header, int footer) {
  if (FVXFoDeletePersistentDeviceEntry(sdm::Wwpn(d)) != 0) {
    FailWithInstance(kCannotDelete, d, header, footer);
    return 117;
  }
  if (bSetFeatures) {
    const int rc = RewriteLunData(d);
    if (rc != 0) {
      FailWithPort(kUnableToSave, d, header, footer);
      return rc;
    }
  }
  SucceedWithPort(kChanged, d, header, footer);
  return 0;
}

// 126 with the failover driver on a port, 114 when that cannot be told,
// else 0.
int FailoverRefusal() {
  const int fo = DetectFailOverConfigBySBMAllHBAs();
  if (fo == 1) {
    Fail(kFailoverDriver);
    return 126;
  }
  if (fo != 0) {
    Fail(kUnreadable);
    return 114;
  }
  return 0;
}

bool HasFcPorts(SDMDeviceList *list) { return list && list->head; }

// Loads a port's bindings into an emptied binding list.
int LoadPortBindings(SDMDevice *d) {
  FreeTargetItemList();
  const int byName = hbacore::BindByName(d);
  GetTargetItemBindingListfromHBA(d, byName);
  return byName;
}

}  // namespace

extern "C" {

// ---- saving ----

int saveTargetPersistentData(SDMDevice *d) {
  if (!d) return 8;
  StoreEdit lock(d);
  if (!lock.held()) return kChangeRefused;
  const int byName = hbacore::BindByName(d);
  const int check = checkForInvalidAndDuplicateID(d);
  if (check == 110) PADMLogMessage(CORE_MSG_DEBUG, "Configuration aborted. Duplicate target id!");
  if (check == 111) PADMLogMessage(CORE_MSG_DEBUG, "Configuration aborted. Invalid target id!");
  if (check != 0) return check;
  std::unique_ptr<FoLunDataList> luns = NewLunData();
  if (!luns) return 115;
  const uint32_t rc = ReadLunDataForSave(d, *luns);
  if (rc != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "Error: Unable to get lun data (0x%x) (%s)", rc, ZdErrorText(rc));
    return 114;
  }
  hbacore::StagedTargets before(d);
  for (SDMTarget *t = d->TargetList.head; t; t = t->next) {
    const TargetItem *i = SearchTargetInTargetItemList(sdm::NodeWwn(t), sdm::PortWwn(t), sdm::TgtPortId(t), 0, byName);
    if (i) {
      sdm::Set16(t->DiscTargetProperty, 22, i->TargetId);
      t->TargetNewMultipathControl = 0;
      t->TargetBindEnableFlag = 0;
    } else {
      t->TargetNewMultipathControl = kUnconfigured;
      t->TargetBindEnableFlag = 1;
    }
  }
  for (uint32_t n = 0; n < luns->EntryCount; ++n) {
    const FoLunDataEntry &e = luns->Entry[n];
    SDMTarget *t = FindTargetByWWNNAndWWPNInTargetList(d, e.NodeName, e.PortName);
    if (!t) continue;
    t->TargetAgentFlags |= kAgentLunsSaved;
    for (SDMLun *l = t->LunList.head; l; l = l->next)
      if (l->LunID < kFoLuns) l->PendingLunData = e.Lun[l->LunID] | kLunPreferred;
  }
  const int saved = SaveLinuxDeviceConfiguration(d);
  if (saved != 0) before.Restore();
  return saved;
}

int saveTargetData(SDMDevice *d, int) {
  if (!d) {
    Fail(kAdapterNotFound);
    return 8;
  }
  if (CoreIsAdapterPortInMaintenanceMode(d) == 1) {
    char text[256];
    snprintf(text, sizeof text, "Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
             static_cast<int>(d->Instance), sdm::Model(d));
    Fail(text);
    return 66;
  }
  StoreEdit lock(d);
  if (!lock.held()) {
    Fail(hbacore::AdapterChangeLock::RefusalText());
    return kChangeRefused;
  }
  const int rc = saveTargetPersistentData(d);
  if (rc == 0) {
    SucceedWithPort(kSaved, d);
  } else if (rc == 111) {
    Fail("Configuration aborted. Invalid target id!");
  } else {
    FailWithPort(kUnableToSave, d);
  }
  return rc;
}

int saveTargetDataOld(SDMDevice *d) {
  if (!d) {
    Fail(kAdapterNotFound);
    return 8;
  }
  StoreEdit lock(d);
  if (!lock.held()) {
    Fail(hbacore::AdapterChangeLock::RefusalText());
    return kChangeRefused;
  }
  int rc = updateTargetPersistentBindingList(d);
  if (rc == 115 || rc == 110) {
    Fail(rc == 115 ? kNoMemory : "Configuration aborted. Duplicate target id!");
    return rc;
  }
  FreePersistentDeviceList();
  rc = saveTargetPersistentData(d);
  if (rc == 0) {
    SucceedWithPort(kSaved, d);
  } else {
    FailWithPort(kUnableToSave, d);
  }
  return rc;
}

int updateTargetPersistentBindingList(SDMDevice *d) {
  if (!d) return 8;
  uint32_t mode = 0;
  int result = static_cast<int>(isBindByPortName(d, &mode));
  const int byName = result != 0 || mode ? 1 : 0;
  for (PersistentDeviceEntry *e = g_GetDevicePersisListWWNList; e; e = e->next) {
    const int bound = SearchTargetItemList(e->NodeName, e->PortName, e->PortId, e->TargetId, byName);
    if (byName && bound) continue;
    result = AddTargetItemToList(e->NodeName, e->PortName, e->PortId, e->TargetId, byName || bound ? 1 : 0);
    if (result == 110) {
      PADMLogMessage(byName ? CORE_MSG_DEBUG : CORE_MSG_ERROR, "updateTargetPersistentBindingList: id %u is taken",
                     e->TargetId);
      return 110;
    }
  }
  return result;
}

int updateTargetPersistentList(SDMDevice *d) {
  if (!d) return 8;
  const int byName = hbacore::BindByName(d);
  FoPortSummaryList list;
  if (hbacore::ReadPersistentSummary(d, list) != 0 || list.EntryCount == 0) return 0;
  int result = 0;
  for (uint32_t n = 0; n < list.EntryCount; ++n) {
    const FoPortSummaryEntry &e = list.Entry[n];
    if (SearchTargetItemList(e.NodeName, e.PortName, e.PortId, e.TargetId, byName)) continue;
    result = AddTargetItemToList(e.NodeName, e.PortName, e.PortId, e.TargetId, 1);
    if (result == 110 || result == 115) return result;
  }
  return result;
}

int updateBindingEntriesFromCmdLine(SDMDevice *d, int byName) {
  if (!d) return 8;
  GetTargetItemBindingListfromHBA(d, byName);
  bool seen = false;
  for (TargetItem *i = g_cmdtargetitemlist; i && !seen; i = i->next)
    seen = FindTargetInTargetListByWWPN(d, i->PortName) != nullptr;
  if (!seen) return 116;
  int rc = 0;
  for (TargetItem *i = g_cmdtargetitemlist; i && rc == 0; i = i->next)
    rc = AddNewEntryToTargetItemList(i->NodeName, i->PortName, i->PortId, i->TargetId, byName);
  while (TargetItem *i = g_cmdtargetitemlist) {
    g_cmdtargetitemlist = i->next;
    delete i;
  }
  return rc;
}

int UpdateBindingEntryWithBootSettings(SDMDevice *d, const HBAParamsInfo *boot) {
  if (!d) return 8;
  // From loading the stored bindings to saving them again.
  StoreEdit lock(d);
  if (!lock.held()) {
    Fail(hbacore::AdapterChangeLock::RefusalText());
    FreeTargetItemList();
    return kChangeRefused;
  }
  const int byName = hbacore::BindByName(d);
  int rc = GetTargetItemBindingListfromHBA(d, byName);
  static const uint8_t kNoName[8] = {0};
  SDMTarget *t = nullptr;
  if (!g_headtargetitemlist) {
    rc = 116;
  } else if (boot && boot->EnableSelectableBoot != 0 && memcmp(boot->BootPortName, kNoName, 8) != 0 &&
             (t = FindTargetInTargetListByWWPN(d, boot->BootPortName)) != nullptr) {
    rc = AddNewEntryToTargetItemList(sdm::NodeWwn(t), sdm::PortWwn(t), sdm::TgtPortId(t), boot->BootTargetId, byName);
    if (rc == 0) {
      AddIDToUsedIDList(boot->BootTargetId);
      rc = saveTargetData(d, 0);
    }
  }
  FreeTargetItemList();
  return rc;
}

int runDynamicUpdate(void) { return 0; }

// ---- unbinding ----

int UnbindSingleTarget(SDMDevice *d, const uint8_t *node) {
  if (!d) {
    Fail(kAdapterNotFound);
    return 8;
  }
  StoreEdit lock(d);
  if (!lock.held()) {
    Fail(hbacore::AdapterChangeLock::RefusalText());
    return 117;
  }
  LoadPortBindings(d);
  int rc = 0;
  SDMTarget *t = FindTargetInTargetListByWWNN(d, node);
  if (!t) {
    FailWithName(kNotFound, node);
    rc = 116;
  } else if (DeleteEntryInTargetItemList(sdm::NodeWwn(t), sdm::PortWwn(t), sdm::TgtPortId(t), 0) < 0) {
    FailWithName(kNotBound, sdm::PortWwn(t));
    rc = 117;
  } else {
    rc = UnbindTargetByNodeName(d, t);
  }
  FreeTargetItemList();
  return rc;
}

int UnbindTargetByNodeName(SDMDevice *d, SDMTarget *) {
  if (!d) {
    Fail(kAdapterNotFound);
    return 8;
  }
  StoreEdit lock(d);
  if (!lock.held()) {
    Fail(hbacore::AdapterChangeLock::RefusalText());
    return 117;
  }
  if (saveTargetPersistentData(d) != 0) {
    FailWithInstance(kCannotDelete, d);
    return 117;
  }
  SucceedWithPort(kChanged, d);
  return 0;
}

int UnbindAllTargetsSpecificHBA(SDMDevice *d, int) {
  const int wrap = bAllHBA ? 0 : 1;
  if (!d) {
    Fail(kAdapterNotFound, wrap, wrap);
    return 8;
  }
  StoreEdit lock(d);
  if (!lock.held()) {
    Fail(hbacore::AdapterChangeLock::RefusalText(), wrap, wrap);
    return 117;
  }
  FoPortSummaryList list;
  if (hbacore::ReadPersistentSummary(d, list) != 0) {
    Fail(kUnreadable, wrap, wrap);
    return 114;
  }
  if (list.EntryCount == 0) {
    FailWithInstance(kNoData, d, wrap, wrap);
    return 116;
  }
  return DeletePortEntry(d, wrap, wrap);
}

int UnbindAllTargetsSingleHBA(SDMDevice *d) {
  const int wrap = bAllHBA ? 0 : 1;
  if (!d) {
    Fail(kAdapterNotFound, wrap, wrap);
    return 8;
  }
  StoreEdit lock(d);
  if (!lock.held()) {
    Fail(hbacore::AdapterChangeLock::RefusalText(), wrap, wrap);
    return 117;
  }
  std::unique_ptr<uint8_t[]> ports(new (std::nothrow) uint8_t[256]());
  if (!ports) {
    Fail(kNoMemory, wrap, wrap);
    return 115;
  }
  bool listed = false;
  if (FVXFoGetPersistentDeviceEntryList(ports.get()) == 0) {
    for (int n = 0; n < 32 && !listed; ++n) listed = memcmp(ports.get() + 8 * n, sdm::Wwpn(d), 8) == 0;
  }
  if (!listed) {
    FailWithInstance(kNoData, d, wrap, wrap);
    return 116;
  }
  return DeletePortEntry(d, wrap, wrap);
}

int UnbindAllTargetsAllHBAs(void) {
  if (bXmlOutPut) XML_EmitMainHeader();
  SDMDeviceList *list = GetMyDeviceList();
  if (!HasFcPorts(list)) {
    Fail(kNoHba, 0, 1);
    return 8;
  }
  int rc = 8;
  {
    OneDocument document;
    for (SDMDevice *d = list->head; d; d = d->next)
      if (!isFCOeHBA(d)) rc = UnbindAllTargetsSpecificHBA(d, 0);
  }
  if (bXmlOutPut) XML_EmitMainFooter();
  return rc;
}

int removeAllTargetPersistentDataSpecificHBA(SDMDevice *d) {
  if (!d) return 8;
  StoreEdit lock(d);
  if (!lock.held()) {
    if (!bXmlOutPut) pafxPrint(hbacore::AdapterChangeLock::RefusalText());
    return 117;
  }
  FoAdapterKey key;
  hbacore::PortStoreKey(d, key);
  FoPortSummaryList list;
  const uint32_t cur =
      FVXFoGetTargetData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(&list), 0);
  PADMLogMessage(CORE_MSG_DEBUG, "removeAllTargetPersistentDataSpecificHBA: current target data 0x%x", cur);
  if (hbacore::ReadPersistentSummary(d, list) != 0) {
    if (!bXmlOutPut) pafxPrint(kUnreadable);
    return 114;
  }
  return static_cast<int>(FVXFoDeletePersistentDeviceEntry(sdm::Wwpn(d)));
}

int DeleteAllTargetPersistentBindingAllHBAs(void) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!HasFcPorts(list)) return 8;
  char failure[256] = {0};
  int rc = 0;
  for (SDMDevice *d = list->head; d; d = d->next) {
    rc = removeAllTargetPersistentDataSpecificHBA(d);
    if (rc != 0) snprintf(failure, sizeof failure, kCannotDelete, d->Instance);
  }
  if (failure[0]) {
    Fail(failure);
    return 117;
  }
  if (!bSetFeatures) {
    if (bXmlOutPut) {
      XML_EmitStatusMessage(0, nullptr, 0, 1, 1);
    } else {
      pafxPrint(kChangedAll);
    }
  }
  return rc;
}

int unbindSpecificTargetPerHBA(SDMDevice *d, const uint8_t *name) {
  if (!d) {
    Fail(kAdapterNotFound);
    return 8;
  }
  StoreEdit lock(d);
  if (!lock.held()) {
    Fail(hbacore::AdapterChangeLock::RefusalText());
    FreePersistentDeviceList();
    return 117;
  }
  int rc = 0;
  std::vector<uint8_t> names(256 * 8, 0);
  if (FVXFoGetPersistentTargetEntryList(names.data()) != 0) {
    FailWithInstance(kCannotDelete, d);
    rc = 117;
  } else {
    bool listed = false;
    for (int n = 0; n < 256 && !listed; ++n) {
      const uint8_t *e = names.data() + 8 * n;
      listed = !FoAllZero(e, 8) && memcmp(e, name, 8) == 0;
    }
    if (!listed) {
      FailWithName(kNotBound, name);
      rc = 117;
    } else if (FVXFoDeletePersistentTargetEntry(name) != 0) {
      FailWithInstance(kCannotDelete, d);
      rc = 117;
    } else {
      SucceedWithPort(kChanged, d);
    }
  }
  FreePersistentDeviceList();
  return rc;
}

int removeTargetPersistentDataSpecificTarget3(SDMDevice *d, const uint8_t *node) {
  if (!d) {
    Fail(kAdapterNotFound);
    return 8;
  }
  StoreEdit lock(d);
  if (!lock.held()) {
    Fail(hbacore::AdapterChangeLock::RefusalText());
    return 117;
  }
  GetPersistentDeviceListSpecificHBA(d, hbacore::BindByName(d));
  if (!SearchPersistentDeviceInPersistentDeviceList(node)) {
    FreePersistentDeviceList();
    FailWithName(kNotBound, node);
    return 117;
  }
  return unbindSpecificTargetPerHBA(d, node);
}

// ---- automatic binding ----

int AddDevicesToHBABindingList(SDMDevice *d, int byName) {
  if (!d) {
    PADMLogMessage(CORE_MSG_DEBUG, "Adapter not found!");
    return 8;
  }
  if (d->TargetList.count == 0) return 119;
  AddIDFromTargetItemList();
  int result = 0;
  uint32_t pos = 0;
  for (SDMTarget *t = d->TargetList.head; t; t = t->next, ++pos) {
    if (pos >= d->TargetList.count) continue;
    hbacore::RefreshDiscTarget(d, t, pos);
    if (SearchTargetInTargetItemList(sdm::NodeWwn(t), sdm::PortWwn(t), sdm::TgtPortId(t), 0, byName)) continue;
    const int id = GetAvailableIDFromTargetItemList(0, hbacore::kMaxBindingId);
    if (id < 0) return 110;  // every id 0..254 is taken
    const int rc = AddNewEntryToTargetItemList(sdm::NodeWwn(t), sdm::PortWwn(t), sdm::TgtPortId(t),
                                               static_cast<uint16_t>(id), byName);
    if (rc != 0) return rc;
    result = AddIDToUsedIDList(id);
  }
  return result;
}

int AutoConfigureTargetPersistentBinding(SDMDevice *d) {
  if (!d) return 8;
  if (const int refused = FailoverRefusal()) return refused;
  StoreEdit lock(d);
  if (!lock.held()) {
    Fail(hbacore::AdapterChangeLock::RefusalText());
    return kChangeRefused;
  }
  const int byName = LoadPortBindings(d);
  int rc = AddDevicesToHBABindingList(d, byName);
  if (rc == 0) {
    rc = saveTargetData(d, 0);
  } else if (rc == 119) {
    FailWithPort("No devices found on HBA %u (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x). Skipping target "
                 "persistent\nbinding configuration.",
                 d);
  } else if (rc == 115) {
    Fail(kNoMemory);
  } else {
    FailWithPort(kUnableToSave, d);
  }
  FreeTargetItemList();
  FreeUsedTargetIDList();
  return rc;
}

int AutoConfigureTargetPersistentBindingAllHBAs(void) {
  if (const int refused = FailoverRefusal()) return refused;
  if (bXmlOutPut) XML_EmitMainHeader();
  SDMDeviceList *list = GetMyDeviceList();
  if (!HasFcPorts(list)) {
    Fail(kNoHba, 0, 1);
    return 8;
  }
  int rc = 0;
  bool saved = false, failed = false;
  OneDocument document;
  for (SDMDevice *d = list->head; d; d = d->next) {
    if (isFCOeHBA(d)) continue;
    StoreEdit lock(d);
    if (!lock.held()) {
      Fail(hbacore::AdapterChangeLock::RefusalText());
      rc = kChangeRefused;
      failed = true;
      continue;
    }
    const int byName = LoadPortBindings(d);
    rc = AddDevicesToHBABindingList(d, byName);
    if (rc != 0) {
      failed = true;
    } else {
      rc = saveTargetData(d, 0);
      saved = saved || rc == 0;
    }
    FreeTargetItemList();
    FreePersistentDeviceList();
    FreeUsedTargetIDList();
  }
  if (bXmlOutPut) {
    hbacore::g_oneDocument = false;
    if (!saved) {
      XML_EmitStatusMessage(1, "Unable to save persistent binding configuration!", 0, 0, 1);
    } else {
      XML_EmitStatusMessage(failed ? 1 : 0, nullptr, 1, 0, 1);
    }
  }
  return rc;
}

int DetectFailOverConfigBySBMAllHBAs(void) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!HasFcPorts(list)) {
    Fail(kNoHba);
    return 114;
  }
  for (SDMDevice *d = list->head; d; d = d->next)
    if (isCurrDriverType(d, "-fo")) return 1;
  return 0;
}

int DetectFailOverConfigBySBMSpecificHBA(SDMDevice *d) {
  if (!d) {
    Fail(kAdapterNotFound);
    return 8;
  }
  FoPortSummaryList list;
  if (hbacore::ReadPersistentSummary(d, list) != 0) {
    if (!bXmlOutPut) pafxPrint(kUnreadable);
    return 114;
  }
  for (uint32_t n = 0; n < list.EntryCount; ++n) {
    const FoPortSummaryEntry &e = list.Entry[n];
    if (!FoAllZero(e.NodeName, 8) && (e.Control & 0x80)) return 1;
  }
  return 0;
}

}  // extern "C"

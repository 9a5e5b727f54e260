// Selective LUN persistence: staging, saving and showing the LUN masks.
#include "targets/SelectiveLun.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "output/DisplayText.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"
#include "targets/BindMode.h"
#include "targets/BindingList.h"
#include "targets/BindingSave.h"
#include "targets/ConfigWriteBack.h"
#include "targets/Failover.h"
#include "targets/FoRecords.h"
#include "targets/TargetDisplay.h"
#include "targets/XmlBinding.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using hbacore::BindingReport;
using hbacore::EnginePrint;
using hbacore::kChangeRefused;
using hbacore::StoreEdit;

constexpr uint8_t kUnconfigured = 0x40;
constexpr uint16_t kAgentLunsSaved = 0x40;
constexpr uint32_t kShownLuns = 256;

using hbacore::kAdapterNotFound;
using hbacore::kNoMemory;
using hbacore::kUnreadable;
const char kNoTargetLunData[] = "Unable to get Target/LUN data!";
const char kNoFabricDevices[] = "No fabric attached devices on selected HBA %u!";
const char kNotAvailable[] =
    "Selective LUN configuration not available on selected target (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!";
const char kLunSaved[] =
    "Configuration saved on HBA %u (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x). LUN persistent data saved "
    "successfully.\nPlease reload the ZDA driver module for the saved configuration to take effect.";
const char kTitle[] = "Enable Type        Target/LUN Info         Port Name               LUN ID";
const char kRule[] = "------ ----------- ----------------------- ----------------------- ------";

bool SameNames(const uint8_t *names, const SDMTarget *t) {
  return memcmp(names, sdm::NodeWwn(t), 8) == 0 && memcmp(names + 8, sdm::PortWwn(t), 8) == 0;
}
bool SameNames(const uint8_t *names, const uint8_t *node, const uint8_t *port) {
  return memcmp(names, node, 8) == 0 && memcmp(names + 8, port, 8) == 0;
}

std::unique_ptr<FoLunDataList> NewLunData() { return std::unique_ptr<FoLunDataList>(new (std::nothrow) FoLunDataList()); }

// The persistent LUN data; no data in the store reads as an empty list.
uint32_t ReadStoredLuns(SDMDevice *d, FoLunDataList &list) {
  FoAdapterKey key;
  hbacore::PortStoreKey(d, key);
  const uint32_t rc = FVXFoGetLunData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(&list), 1);
  if (hbacore::StoreHasNoData(rc)) {
    memset(&list, 0, sizeof list);
    return 0;
  }
  if (list.EntryCount > kFoEntries) list.EntryCount = kFoEntries;
  return rc;
}

SDMLun *LunOf(SDMTarget *t, uint32_t id) {
  for (SDMLun *l = t->LunList.head; l; l = l->next)
    if (l->LunID == id) return l;
  return nullptr;
}

void MarkConfigured(SDMTarget *t, const FoPortSummaryEntry &e) {
  t->TargetAgentFlags |= kAgentLunsSaved;
  t->TargetBindEnableFlag = 0;
  sdm::Set16(t->DiscTargetProperty, 22, e.TargetId);
  t->TargetNewMultipathControl = e.Control;
}

const FoPortSummaryEntry *SummaryEntryOf(const FoPortSummaryList &s, const SDMTarget *t) {
  for (uint32_t n = 0; n < s.EntryCount; ++n)
    if (SameNames(s.Entry[n].NodeName, t)) return &s.Entry[n];
  return nullptr;
}

// Stored masks into the staged bytes; LUN ids the store cannot hold are
// left alone.
void LoadMasks(SDMTarget *t, const FoLunDataEntry &e) {
  t->TargetAgentFlags |= kAgentLunsSaved;
  t->TargetBindEnableFlag = 0;
  for (SDMLun *l = t->LunList.head; l; l = l->next)
    if (l->LunID < kFoLuns) l->PendingLunData = e.Lun[l->LunID];
}

void SetAllLuns(SDMTarget *t, uint8_t mode) {
  for (SDMLun *l = t->LunList.head; l; l = l->next) {
    if (mode == 1) l->PendingLunData |= kLunEnabled;
    if (mode == 0) l->PendingLunData = 0;
  }
}

void ReportWithPort(int status, const char *format, const SDMDevice *d, int reboot) {
  char text[512];
  hbacore::FormatWithPort(text, sizeof text, format, d);
  BindingReport(status, status == 0 ? nullptr : text, reboot);
  if (status == 0 && !bXmlOutPut) pafxPrint(text);
}

void ReportInstance(const char *format, const SDMDevice *d) {
  char text[256];
  snprintf(text, sizeof text, format, d->Instance);
  BindingReport(1, text, 0);
}

void ReportName(const char *format, const uint8_t *n) {
  char text[256];
  snprintf(text, sizeof text, format, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
  BindingReport(1, text, 0);
}

void Row(SDMTarget *t, bool enabled, const uint8_t *port, uint32_t lunId) {
  char type[64] = {0};
  GetDeviceTypeStr(t, type, sizeof type);
  char product[17] = {0};
  memcpy(product, t->InquiryData + 16, 16);
  Trim(product);
  EnginePrint("%6s%12s%24s %s %u", enabled ? "Yes" : "No", type, product, hbacore::WwnText(port).c_str(), lunId);
}

// The stored bindings of the port before a mask save: 0, 8 no device, 114
// unreadable.
int OpenSummary(SDMDevice *d, FoPortSummaryList &summary) {
  if (!d) {
    BindingReport(1, kAdapterNotFound, 0);
    return 8;
  }
  if (hbacore::ReadPersistentSummary(d, summary) != 0) {
    if (!bXmlOutPut) pafxPrint(kUnreadable);
    return 114;
  }
  return 0;
}

void TableHead() {
  EnginePrint("%s", kTitle);
  EnginePrint("%s", kRule);
}

}  // namespace

extern "C" {

int AddLunItemToList(const uint8_t *node, const uint8_t *port, uint32_t lunId, int32_t value, int32_t keepExisting) {
  uint16_t id = 0;
  CoreUnIntPtrToUnsignedShort(lunId, &id);
  LunItem **p = &g_headlunitemlist;
  for (; *p; p = &(*p)->next) {
    LunItem *i = *p;
    if (memcmp(i->NodeName, node, 8) == 0 && memcmp(i->PortName, port, 8) == 0 && i->LunId == id) {
      if (keepExisting == 0) i->Value = value;
      return 0;
    }
  }
  LunItem *n = new (std::nothrow) LunItem();
  if (!n) return 115;
  memcpy(n->NodeName, node, 8);
  memcpy(n->PortName, port, 8);
  n->LunId = id;
  n->Value = value;
  *p = n;
  return 0;
}

void FreeLunItemList(void) {
  while (LunItem *i = g_headlunitemlist) {
    g_headlunitemlist = i->next;
    delete i;
  }
}

int updateLunPersistentList(SDMDevice *d) {
  if (!d) return 8;
  // The stored bindings and masks are read, changed and written again while
  // no other process changes the adapter or the store.
  StoreEdit lock(d);
  if (!lock.held()) return kChangeRefused;
  FoPortSummaryList summary;
  if (hbacore::ReadPersistentSummary(d, summary) != 0) return 114;
  for (const LunItem *i = g_headlunitemlist; i; i = i->next) {
    bool bound = false;
    for (uint32_t n = 0; n < summary.EntryCount && !bound; ++n)
      bound = SameNames(summary.Entry[n].NodeName, i->NodeName, i->PortName);
    SDMTarget *t = bound ? FindTargetByWWNNAndWWPNInTargetList(d, i->NodeName, i->PortName) : nullptr;
    if (!t) return 116;
    if (!LunOf(t, i->LunId) || i->LunId >= kFoLuns) return 118;
  }
  for (SDMTarget *t = d->TargetList.head; t; t = t->next) {
    const FoPortSummaryEntry *e = SummaryEntryOf(summary, t);
    if (e) {
      MarkConfigured(t, *e);
      continue;
    }
    const uint8_t *p = sdm::PortWwn(t);
    PADMLogMessage(CORE_MSG_DEBUG,
                   "updateLunPersistentList: Setting %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x to unconfigured (0x%x)...",
                   p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], kUnconfigured);
    t->TargetNewMultipathControl = kUnconfigured;
  }
  std::unique_ptr<FoLunDataList> luns = NewLunData();
  if (!luns) return 115;
  if (ReadStoredLuns(d, *luns) != 0) return 114;
  for (uint32_t n = 0; n < luns->EntryCount; ++n) {
    SDMTarget *t = FindTargetByWWNNAndWWPNInTargetList(d, luns->Entry[n].NodeName, luns->Entry[n].PortName);
    if (t) LoadMasks(t, luns->Entry[n]);
  }
  for (const LunItem *i = g_headlunitemlist; i; i = i->next) {
    SDMTarget *t = FindTargetByWWNNAndWWPNInTargetList(d, i->NodeName, i->PortName);
    t->TargetAgentFlags |= kAgentLunsSaved;
    t->TargetBindEnableFlag = 0;
    SDMLun *l = LunOf(t, i->LunId);
    l->PendingLunData = i->Value ? static_cast<uint8_t>(l->PendingLunData | kLunEnabled) : 0;
  }
  luns.reset();
  return SaveLinuxDeviceConfiguration(d);
}

int saveLunDataSpecificTargetSpecificLun(SDMDevice *d) {
  PADMLogMessage(CORE_MSG_DEBUG, "saveLunDataSpecificTargetSpecificLun: entered");
  if (!d) {
    BindingReport(1, kAdapterNotFound, 0);
    return 8;
  }
  StoreEdit lock(d);
  if (!lock.held()) {
    BindingReport(1, hbacore::AdapterChangeLock::RefusalText(), 0);
    FreeLunItemList();
    return kChangeRefused;
  }
  const int rc = updateLunPersistentList(d);
  switch (rc) {
    case 0:
      ReportWithPort(0, kLunSaved, d, 1);
      break;
    case 114:
      BindingReport(1, kNoTargetLunData, 0);
      break;
    case 115:
      BindingReport(1, kNoMemory, 0);
      break;
    case 116:
      ReportInstance("Configuration aborted with this HBA %u). No persistent binding data found!", d);
      break;
    case 118:
      BindingReport(1, "Configuration aborted. Invalid LUN number!", 0);
      break;
    default:
      break;
  }
  FreeLunItemList();
  PADMLogMessage(CORE_MSG_DEBUG, "saveLunDataSpecificTargetSpecificLun: return with status=%d", rc);
  return rc;
}

int saveLunDataSpecificTarget(SDMDevice *d, const uint8_t *node, const uint8_t *port, uint8_t mode) {
  StoreEdit lock(d);
  if (d && !lock.held()) {
    BindingReport(1, hbacore::AdapterChangeLock::RefusalText(), 0);
    return kChangeRefused;
  }
  FoPortSummaryList summary;
  if (const int rc = OpenSummary(d, summary)) return rc;
  uint32_t mode32 = 0;
  if (isBindByPortName(d, &mode32) != 0) {
    BindingReport(1, kNoTargetLunData, 0);
    return 114;
  }
  const bool byName = mode32 != 0;
  // The entry of the summary that belongs to a discovered target.
  auto belongs = [&](const FoPortSummaryEntry &e, const uint8_t *n, const uint8_t *p) {
    if (byName) return SameNames(e.NodeName, n, p);
    const SDMTarget *t = FindTargetByWWNNAndWWPNOrPortIdInTargetList(d, e.NodeName, e.PortName, e.PortId);
    return t && memcmp(sdm::NodeWwn(t), n, 8) == 0 && memcmp(sdm::PortWwn(t), p, 8) == 0;
  };
  bool bound = false;
  for (uint32_t n = 0; n < summary.EntryCount && !bound; ++n) {
    const FoPortSummaryEntry &e = summary.Entry[n];
    PADMLogMessage(CORE_MSG_DEBUG, "saveLunDataSpecificTarget: entry %s %s", hbacore::WwnText(e.PortName).c_str(),
                   hbacore::PortIdText(e.PortId).c_str());
    bound = belongs(e, node, port);
  }
  if (!bound) {
    ReportName("Configuration aborted. Target %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x is not persistently bound!",
               node);
    return 116;
  }
  if (!d->TargetList.head) {
    ReportInstance(kNoFabricDevices, d);
    return 116;
  }
  for (SDMTarget *t = d->TargetList.head; t; t = t->next) {
    const FoPortSummaryEntry *own = nullptr;
    for (uint32_t n = 0; n < summary.EntryCount && !own; ++n)
      if (belongs(summary.Entry[n], sdm::NodeWwn(t), sdm::PortWwn(t))) own = &summary.Entry[n];
    if (own) {
      MarkConfigured(t, *own);
    } else {
      PADMLogMessage(CORE_MSG_DEBUG, "saveLunDataSpecificTarget: %s unconfigured",
                     hbacore::WwnText(sdm::PortWwn(t)).c_str());
      t->TargetNewMultipathControl = kUnconfigured;
    }
  }
  std::unique_ptr<FoLunDataList> luns = NewLunData();
  if (!luns) {
    if (bXmlOutPut) XML_EmitStatusMessage(1, kNoMemory, 0, 1, 1);
    return 115;
  }
  if (ReadStoredLuns(d, *luns) != 0) {
    BindingReport(1, kNoTargetLunData, 0);
    return 114;
  }
  for (uint32_t n = 0; n < luns->EntryCount; ++n) {
    const FoLunDataEntry &e = luns->Entry[n];
    SDMTarget *t = FindTargetByWWNNAndWWPNInTargetList(d, e.NodeName, e.PortName);
    if (!t) continue;
    if (SameNames(e.NodeName, node, port)) {
      t->TargetAgentFlags |= kAgentLunsSaved;
      t->TargetBindEnableFlag = 0;
      SetAllLuns(t, mode);
    } else {
      LoadMasks(t, e);
    }
  }
  luns.reset();
  const int rc = SaveLinuxDeviceConfiguration(d);
  if (rc == 0) {
    ReportWithPort(0, kLunSaved, d, 1);
  } else {
    BindingReport(1, "Unable to save selective LUN configuration of selected target!", 0);
  }
  return rc;
}

int saveLunDataAll(SDMDevice *d, uint8_t mode) {
  StoreEdit lock(d);
  if (d && !lock.held()) {
    BindingReport(1, hbacore::AdapterChangeLock::RefusalText(), 0);
    return 200;
  }
  FoPortSummaryList summary;
  if (const int rc = OpenSummary(d, summary)) return rc;
  bool matched = false;
  for (uint32_t n = 0; n < summary.EntryCount; ++n) {
    SDMTarget *t = FindTargetByWWNNAndWWPNInTargetList(d, summary.Entry[n].NodeName, summary.Entry[n].PortName);
    if (!t) continue;
    matched = true;
    t->TargetAgentFlags |= kAgentLunsSaved;
    SetAllLuns(t, mode);
  }
  if (!d->TargetList.head) {
    ReportInstance(kNoFabricDevices, d);
    return 116;
  }
  if (!matched) {
    BindingReport(1, "Configuration aborted. Device(s) not currently bound!", 0);
    return 116;
  }
  for (SDMTarget *t = d->TargetList.head; t; t = t->next) {
    PADMLogMessage(CORE_MSG_DEBUG, "saveLunDataAll: Total FO Port entry count: %d\n", summary.EntryCount);
    const FoPortSummaryEntry *last = nullptr;
    for (uint32_t n = 0; n < summary.EntryCount; ++n)
      if (SameNames(summary.Entry[n].NodeName, t)) last = &summary.Entry[n];
    if (last) {
      MarkConfigured(t, *last);
    } else {
      t->TargetNewMultipathControl = kUnconfigured;
    }
  }
  if (SaveLinuxDeviceConfiguration(d) != 0) {
    ReportInstance("Unable to save selective LUN configuration of all targets on this HBA %u)!", d);
    return 200;
  }
  ReportWithPort(0, kLunSaved, d, 1);
  return 0;
}

int retrieveLunDataSpecificTargetSpecificLun(SDMDevice *d, const uint8_t *node, const uint8_t *port, uint16_t lunId) {
  if (!d) {
    BindingReport(1, kAdapterNotFound, 0);
    return 111;
  }
  std::unique_ptr<FoLunDataList> luns = NewLunData();
  if (!luns) {
    BindingReport(1, kNoMemory, 0);
    return 115;
  }
  if (ReadStoredLuns(d, *luns) != 0) return 114;
  if (luns->EntryCount == 0) {
    ReportName(kNotAvailable, port);
    return 116;
  }
  for (uint32_t n = 0; n < luns->EntryCount; ++n) {
    const FoLunDataEntry &e = luns->Entry[n];
    if (!SameNames(e.NodeName, node, port)) continue;
    SDMTarget *t = FindTargetByWWNNAndWWPNInTargetList(d, node, port);
    if (!t) {
      ReportName("Device not found - %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x!", port);
      return 116;
    }
    if (!LunOf(t, lunId) || lunId >= kFoLuns) {
      char text[64];
      snprintf(text, sizeof text, "Error: Specified LUN ID (%d) is invalid!", lunId);
      BindingReport(1, text, 0);
      return 0;
    }
    const bool enabled = (e.Lun[lunId] & kLunEnabled) != 0;
    if (bXmlOutPut) {
      if (enabled) {
        XML_EmitSelectiveSingleLunInfo(d, t, e.NodeName, lunId, 1, 1, 1, 1);
      } else {
        XML_EmitUnSelectiveSingleLunInfo(d, t, e.NodeName, lunId, 1, 1, 0, 1);
      }
    } else {
      PrintHBAHeader(d);
      TableHead();
      Row(t, enabled, e.PortName, lunId);
    }
    return 0;
  }
  ReportName(kNotAvailable, port);
  return 0;
}

int retrieveLunDataSpecificTarget(SDMDevice *d, const uint8_t *node, const uint8_t *port) {
  if (!d) {
    BindingReport(1, kAdapterNotFound, 0);
    return 8;
  }
  if (bXmlOutPut) {
    SDMTarget *t = FindTargetByWWNNAndWWPNInTargetList(d, node, port);
    if (t) {
      XML_EmitSelectiveLuns(d, t, 1, 1, 1);
      return 0;
    }
    char text[128];
    const uint8_t *p = port;
    snprintf(text, sizeof text, "Specified device not found (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!", p[0], p[1],
             p[2], p[3], p[4], p[5], p[6], p[7]);
    XML_EmitErrorMessage(d, nullptr, 1, text, 0);
    return 119;
  }
  std::unique_ptr<FoLunDataList> luns = NewLunData();
  if (!luns) return 115;
  if (ReadStoredLuns(d, *luns) != 0) return 114;
  if (luns->EntryCount == 0) {
    ReportName(kNotAvailable, port);
    return 116;
  }
  PrintHBAHeader(d);
  TableHead();
  for (uint32_t n = 0; n < luns->EntryCount; ++n) {
    const FoLunDataEntry &e = luns->Entry[n];
    if (!SameNames(e.NodeName, node, port)) continue;
    SDMTarget *t = FindTargetByWWNNAndWWPNInTargetList(d, node, port);
    for (uint32_t id = 0; t && id < kShownLuns; ++id) {
      if (!LunOf(t, id) || !(e.Lun[id] & kLunEnabled)) continue;
      Row(t, true, e.PortName, id);
      hbacore::DashLine(80);
    }
  }
  return 0;
}

int retrieveLunDataAll(SDMDevice *d) {
  if (!d) {
    BindingReport(1, kAdapterNotFound, 0);
    return 111;
  }
  if (!d->TargetList.head) {
    ReportInstance(kNoFabricDevices, d);
    return 116;
  }
  if (bXmlOutPut) {
    XML_EmitSelectiveLuns(d, nullptr, 1, 1, 0);
    return 0;
  }
  std::unique_ptr<FoLunDataList> luns = NewLunData();
  if (!luns) {
    PADMLogMessage(CORE_MSG_DEBUG, "retrieveLunDataAll: memory allocation error\n");
    return 115;
  }
  if (ReadStoredLuns(d, *luns) != 0) return 114;
  if (luns->EntryCount == 0) {
    ReportInstance("LUN configuration is disabled with this HBA %u. No persistent binding data!", d);
    return 116;
  }
  PrintHBAHeader(d);
  TableHead();
  for (uint32_t n = 0; n < luns->EntryCount; ++n) {
    const FoLunDataEntry &e = luns->Entry[n];
    SDMTarget *t = FindTargetByWWNNAndWWPNInTargetList(d, e.NodeName, e.PortName);
    for (uint32_t id = 0; t && id < kShownLuns; ++id)
      if (LunOf(t, id)) Row(t, (e.Lun[id] & kLunEnabled) != 0, e.PortName, id);
  }
  return 0;
}

void DisplaySelectiveLunsThisOneTarget(SDMDevice *d, SDMTarget *t) {
  if (!d || !t) return;
  std::unique_ptr<FoLunDataList> luns = NewLunData();
  if (!luns || ReadStoredLuns(d, *luns) != 0) return;
  PrintTargetHeader(d, t);
  TableHead();
  for (uint32_t n = 0; n < luns->EntryCount; ++n) {
    const FoLunDataEntry &e = luns->Entry[n];
    if (!SameNames(e.NodeName, t)) continue;
    for (uint32_t id = 0; id < kShownLuns; ++id) {
      if (!LunOf(t, id)) continue;
      const bool enabled = (e.Lun[id] & kLunEnabled) != 0;
      Row(t, enabled, e.PortName, id);
      if (!enabled) hbacore::DashLine(80);
    }
  }
}

}  // extern "C"

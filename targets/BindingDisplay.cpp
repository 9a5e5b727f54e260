// Persistent binding tables.
#include "targets/BindingDisplay.h"

#include <cstring>

#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/LocalDeviceList.h"
#include "output/DisplayText.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"
#include "targets/BindingList.h"
#include "targets/BindingSave.h"
#include "targets/TargetDisplay.h"
#include "targets/TargetLookup.h"
#include "targets/XmlBinding.h"
#include "zduapi/src/common/src/utils.h"

namespace hbacore {

std::string TargetInquiryText(const SDMTarget *t) {
  const std::string vendor = FieldText(t->InquiryData + 8, 8);
  const std::string product = FieldText(t->InquiryData + 16, 16);
  char out[32];
  snprintf(out, sizeof out, "%s %s", vendor.c_str(), product.c_str());
  Trim(out);
  return out;
}

}  // namespace hbacore

namespace {

using hbacore::EnginePrint;
using hbacore::PortIdText;
using hbacore::WwnText;

void BoundRow(const SDMTarget *t, const uint8_t *port, const uint8_t *portId, unsigned id) {
  char type[64] = {0};
  GetDeviceTypeStr(t, type, sizeof type);
  const std::string info = hbacore::TargetInquiryText(t);
  EnginePrint("%4s%12s%24s %s %s %d", "Yes", type, info.c_str(), WwnText(port).c_str(), PortIdText(portId).c_str(),
              static_cast<int>(id));
}

void UnboundRow(const SDMTarget *t) {
  char type[64] = {0};
  GetDeviceTypeStr(t, type, sizeof type);
  const std::string info = hbacore::TargetInquiryText(t);
  EnginePrint("%4s%12s%24s %s %s", "No", type, info.c_str(), WwnText(sdm::PortWwn(t)).c_str(),
              PortIdText(sdm::TgtPortId(t)).c_str());
}

void NoBindings(const SDMDevice *d) {
  char text[256];
  hbacore::FormatWithPort(text, sizeof text,
                          "No target persistent binding configuration on HBA %u (WWPN "
                          "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x).",
                          d);
  pafxPrint(text);
}

void TableHead(SDMDevice *d) {
  PrintHBAHeader(d);
  EnginePrint("Bind Type       Target Info               Port Name               Port ID  Target ID");
  EnginePrint("---- ---------- ------------------------- ----------------------- -------- ---------");
}

void AdapterNotFound() { hbacore::BindingReport(1, hbacore::kAdapterNotFound, 0); }

// The older tables; `fromEntry` picks how the persistent ids reach the
// discovered targets.
int OldTable(SDMDevice *d, bool fromEntry) {
  const int byName = hbacore::BindByName(d);
  GetPersistentDeviceListSpecificHBA(d, byName);
  if (!g_GetDevicePersisListWWNList) {
    NoBindings(d);
    FreePersistentDeviceList();
    return 0;
  }
  TableHead(d);
  for (SDMTarget *t = d->TargetList.head; t; t = t->next) {
    PersistentDeviceEntry *e = byName ? SearchPersistentDeviceInPersistentDeviceListByWWPN(sdm::PortWwn(t), sdm::NodeWwn(t))
                                      : SearchPersistentDeviceInPersistentDeviceListByPortId(sdm::TgtPortId(t));
    if (!e) {
      UnboundRow(t);
      continue;
    }
    if (fromEntry) {
      PADMLogMessage(CORE_MSG_DEBUG, "DeviceID=%d, PersistBindID=%d", sdm::TargetId(t), e->TargetId);
      sdm::Set16(t->DiscTargetProperty, 22, e->TargetId);
      PADMLogMessage(CORE_MSG_DEBUG, "DeviceID=%d, PersistBindID=%d", sdm::TargetId(t), e->TargetId);
      BoundRow(t, e->PortName, e->PortId, e->TargetId);
      continue;
    }
    SDMTarget *named = byName ? FindTargetByWWNNAndWWPNInTargetList(d, e->NodeName, e->PortName)
                              : FindTargetInTargetListByPortID(d, e->PortId);
    if (named) {
      sdm::Set16(named->DiscTargetProperty, 22, e->TargetId);
      BoundRow(t, sdm::PortWwn(named), sdm::TgtPortId(named), e->TargetId);
    } else {
      BoundRow(t, e->PortName, e->PortId, e->TargetId);
    }
  }
  FreePersistentDeviceList();
  return 0;
}

}  // namespace

extern "C" {

int DisplayTargetPersistBinding(SDMDevice *d) {
  if (d) return bXmlOutPut ? XML_EmitTargetPersistBinding(d, 1, 1) : retrieveTargetPersistentDataSpecificHBA(d);
  if (bXmlOutPut) {
    XML_EmitTargetPersistBinding(nullptr, 1, 1);
    return 0;
  }
  int rc = 0;
  for (SDMDevice *p = GetMyDeviceList()->head; p; p = p->next)
    if (!isFCOeHBA(p)) rc = retrieveTargetPersistentDataSpecificHBA(p);
  return rc;
}

int retrieveTargetPersistentDataSpecificHBA(SDMDevice *d) {
  if (!d) {
    AdapterNotFound();
    return 8;
  }
  const int byName = hbacore::BindByName(d);
  FreeTargetItemList();
  GetTargetItemBindingListfromHBA(d, byName);
  if (!g_headtargetitemlist) {
    NoBindings(d);
    return 0;
  }
  TableHead(d);
  for (SDMTarget *t = d->TargetList.head; t; t = t->next) {
    const TargetItem *i = SearchTargetInTargetItemList(sdm::NodeWwn(t), sdm::PortWwn(t), sdm::TgtPortId(t), 0, byName);
    if (i) {
      BoundRow(t, i->PortName, i->PortId, i->TargetId);
    } else {
      UnboundRow(t);
    }
  }
  FreeTargetItemList();
  return 0;
}

int retrieveTargetPersistentDataSpecificHBAOld(SDMDevice *d) {
  if (!d) {
    AdapterNotFound();
    return 8;
  }
  return OldTable(d, false);
}

int GetTargetPersistentData(SDMDevice *d) {
  if (!d) {
    AdapterNotFound();
    return 8;
  }
  if (bXmlOutPut) {
    XML_EmitTargetPersistBinding(d, 1, 1);
    return 0;
  }
  return OldTable(d, true);
}

}  // extern "C"

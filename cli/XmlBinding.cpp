// XML elements of persistent target bindings and selective LUNs.
#include "cli/XmlBinding.h"

#include <cstring>
#include <memory>
#include <new>

#include "cli/XmlFrame.h"
#include "core/LocalDeviceList.h"
#include "targets/BindingList.h"
#include "targets/Failover.h"
#include "targets/FoRecords.h"

namespace {

using hbacore::OutputLine;

constexpr char kWwn[] = "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x";

void BindingLine(const uint8_t *n, const uint8_t *p, const uint8_t *id, const TargetItem *item) {
  OutputLine line;
  line.text("<TargetBinding TargetWWNN=\"");
  line.text(kWwn, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
  line.text("\" TargetWWPN=\"");
  line.text(kWwn, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
  line.text("\" TargetPortID=\"%02x:%02x:%02x\"", id[0], id[1], id[2]);
  if (item) {
    line.text(" TargetID=\"%u\" />", item->TargetId);
  } else {
    line.text(" TargetID=\" \" />");
  }
  line.print();
}

void EnabledLunLine(uint32_t lunId, const uint8_t *names, const char *sepNode, const char *sepPort,
                    const char *indent) {
  const uint8_t *n = names, *p = names + 8;
  OutputLine line;
  line.text("%s<EnabledLUN ID=\"%u\"%sLUNWWNN=\"", indent, lunId, sepNode);
  line.text(kWwn, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
  line.text("\"%sLUNWWPN=\"", sepPort);
  line.text(kWwn, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
  line.text("\" />\n");
  line.print();
}

void TargetLuns(SDMDevice *d, SDMTarget *t, int targetFlag) {
  if (targetFlag) XML_EmitTargetHeader(t);
  XML_EmitSelectiveLunsThisOneTarget(d, t);
  if (targetFlag) XML_EmitTargetFooter();
}

void DeviceLuns(SDMDevice *d, int hbaFlag) {
  if (hbaFlag) XML_EmitHBAHeader(d);
  for (SDMTarget *t = d->TargetList.head; t; t = t->next) TargetLuns(d, t, 1);
  if (hbaFlag) XML_EmitHBAFooter(d);
}

}  // namespace

extern "C" {

void XML_EmitJustOneHBATargetPersistBinding(SDMDevice *d, int hbaFlag) {
  if (!d) {
    XML_EmitStatusMessage(1, "Adapter not found!", 0, 1, 1);
    return;
  }
  if (hbaFlag) XML_EmitHBAHeader(d);
  const int byName = hbacore::BindByName(d);
  FreeTargetItemList();
  GetTargetItemBindingListfromHBA(d, byName);
  if (g_headtargetitemlist) {
    for (SDMTarget *t = d->TargetList.head; t; t = t->next) {
      const TargetItem *i = SearchTargetInTargetItemList(sdm::NodeWwn(t), sdm::PortWwn(t), sdm::TgtPortId(t),
                                                         sdm::TargetId(t), byName);
      if (i) {
        BindingLine(i->NodeName, i->PortName, i->PortId, i);
      } else {
        BindingLine(sdm::NodeWwn(t), sdm::PortWwn(t), sdm::TgtPortId(t), nullptr);
      }
    }
  }
  FreeTargetItemList();
  if (hbaFlag) XML_EmitHBAFooter(d);
}

int XML_EmitTargetPersistBinding(SDMDevice *d, int mainFlag, int hbaFlag) {
  if (mainFlag) XML_EmitMainHeader();
  if (d) {
    XML_EmitJustOneHBATargetPersistBinding(d, hbaFlag);
  } else {
    for (SDMDevice *p = GetMyDeviceList()->head; p; p = p->next) XML_EmitJustOneHBATargetPersistBinding(p, hbaFlag);
  }
  if (mainFlag) XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  return 0;
}

void XML_EmitSelectiveLunsThisOneTarget(SDMDevice *d, SDMTarget *t) {
  if (!d || !t) return;
  std::unique_ptr<FoLunDataList> luns(new (std::nothrow) FoLunDataList());
  if (!luns) return;
  FoAdapterKey key;
  hbacore::PortStoreKey(d, key);
  const uint32_t rc = FVXFoGetLunData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(luns.get()), 1);
  if (rc != 0 && !hbacore::StoreHasNoData(rc)) return;
  const uint32_t count = rc != 0 ? 0 : luns->EntryCount < kFoEntries ? luns->EntryCount : kFoEntries;
  for (uint32_t n = 0; n < count; ++n) {
    const FoLunDataEntry &e = luns->Entry[n];
    if (memcmp(e.NodeName, sdm::NodeWwn(t), 8) != 0 || memcmp(e.PortName, sdm::PortWwn(t), 8) != 0) continue;
    for (uint32_t id = 0; id < 256; ++id) {
      for (const SDMLun *l = t->LunList.head; l; l = l->next) {
        if (l->LunID != id) continue;
        if (e.Lun[id] & kLunEnabled) EnabledLunLine(id, e.NodeName, "  ", "                 ", "                ");
        break;
      }
    }
  }
}

int XML_EmitSelectiveLuns(SDMDevice *d, SDMTarget *t, int mainFlag, int hbaFlag, int targetFlag) {
  if (!d && t) {
    if (mainFlag) {
      XML_EmitMainHeader();
      XML_EmitStatusMessage(1, "Invalid Target/Device Combination", 0, 0, 1);
    }
    return 0;
  }
  if (mainFlag) XML_EmitMainHeader();
  if (!d) {
    for (SDMDevice *p = GetMyDeviceList()->head; p; p = p->next) DeviceLuns(p, 1);
  } else if (!t) {
    DeviceLuns(d, hbaFlag);
  } else {
    if (hbaFlag) XML_EmitHBAHeader(d);
    TargetLuns(d, t, targetFlag);
    if (hbaFlag) XML_EmitHBAFooter(d);
  }
  if (mainFlag) XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  return 0;
}

void XML_EmitSelectiveSingleLunInfo(SDMDevice *d, SDMTarget *t, const uint8_t *names, uint32_t lunId, int mainFlag,
                                    int hbaFlag, int targetFlag, int statusFlag) {
  if (mainFlag) XML_EmitMainHeader();
  if (hbaFlag) XML_EmitHBAHeaderFooter(d, 1, 0);
  if (targetFlag) XML_EmitTargetHeader(t);
  EnabledLunLine(lunId & 0xFFFF, names, "  ", " ", "");
  if (targetFlag) XML_EmitTargetFooter();
  if (hbaFlag) XML_EmitHBAHeaderFooter(nullptr, 0, 1);
  if (statusFlag) XML_EmitStatusMessage(0, nullptr, 0, 0, 0);
  if (mainFlag) XML_EmitMainFooter();
}

void XML_EmitUnSelectiveSingleLunInfo(SDMDevice *d, SDMTarget *, const uint8_t *, uint32_t, int mainFlag, int hbaFlag,
                                      int, int statusFlag) {
  if (mainFlag) XML_EmitMainHeader();
  if (hbaFlag) XML_EmitHBAHeaderFooter(d, 1, 1);
  if (statusFlag) XML_EmitStatusMessage(0, nullptr, 0, 0, 0);
  if (mainFlag) XML_EmitMainFooter();
}

}  // extern "C"

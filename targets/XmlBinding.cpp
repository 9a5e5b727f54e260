// XML elements of persistent target bindings and selective LUNs.
#include "targets/XmlBinding.h"

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "core/CoreConsole.h"
#include "core/LocalDeviceList.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "targets/BindingDisplay.h"
#include "targets/BindingList.h"
#include "targets/Failover.h"
#include "targets/FoRecords.h"
#include "targets/TargetDisplay.h"

namespace {

using hbacore::OutputLine;

// Takes eight byte arguments and prints each as two lower-case digits, so 0x0a comes out as 0a and
// a whole name is 23 characters long.
constexpr char kWwn[] = "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x";
// Sizes the presence table in ForTargetMaskedLuns and bounds the index into an entry's Lun array,
// so the two have to stay in step if this changes.
constexpr uint32_t kShownLuns = 256;  // LUN ids 0..255 are shown

using Frames = hbacore::XmlFrameOps;

const Frames &FramesOf(bool format2) { return hbacore::XmlFramesOf(format2); }

// Reads eight bytes at w and leaves the surrounding quotes to the caller. The line is returned so
// that the closing quote can be chained on.
OutputLine &Wwn(OutputLine &line, const uint8_t *w) {
  return line.text(kWwn, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

// A null targetId stands for "not bound" and prints a blank attribute. Passing a pointer keeps
// that case apart from target id 0, which prints as "0".
void BindingLine(const uint8_t *n, const uint8_t *p, const uint8_t *id, const unsigned *targetId) {
  OutputLine line;
  line.text("<TargetBinding TargetWWNN=\"");
  Wwn(line, n).text("\" TargetWWPN=\"");
  Wwn(line, p).text("\" TargetPortID=\"%02x:%02x:%02x\"", id[0], id[1], id[2]);
  if (targetId) {
    line.text(" TargetID=\"%u\" />", *targetId);
  } else {
    line.text(" TargetID=\" \" />");
  }
  line.print();
}

// The buffer starts zeroed, so the result is an empty string if GetDeviceTypeStr writes nothing.
std::string TypeText(const SDMTarget *t) {
  char type[64] = {0};
  GetDeviceTypeStr(t, type, sizeof type);
  return type;
}

// Format 2: the target with its item, or unbound with its own names.
void BindingInfoLine(const SDMTarget *t, const TargetItem *item) {
  // For a bound target the port name and port id come from the binding item, not from discovery.
  // Type and inquiry text are taken from t in both cases, so t must not be null.
  const uint8_t *p = item ? item->PortName : sdm::PortWwn(t);
  const uint8_t *id = item ? item->PortId : sdm::TgtPortId(t);
  OutputLine line;
  line.text("<BindingInfo Bind=\"%s\" Type=\"", item ? "Yes" : "No").value(TypeText(t));
  line.text("\" TargetInfo=\"").value(hbacore::TargetInquiryText(t)).text("\" TargetWWPN=\"");
  Wwn(line, p).text("\" TargetPortID=\"%02x:%02x:%02x\"", id[0], id[1], id[2]);
  if (item) {
    line.text(" TargetID=\"%u\" />", item->TargetId);
  } else {
    line.text(" TargetID=\" \" />");
  }
  line.print();
}

// names holds 16 bytes, the node name followed by the port name. Unlike BindingLine, this text
// carries its own line end, and the callers supply the padding between attributes.
void EnabledLunLine(uint32_t lunId, const uint8_t *names, const char *sepNode, const char *sepPort,
                    const char *indent) {
  OutputLine line;
  line.text("%s<EnabledLUN ID=\"%u\"%sLUNWWNN=\"", indent, lunId, sepNode);
  Wwn(line, names).text("\"%sLUNWWPN=\"", sepPort);
  Wwn(line, names + 8).text("\" />\n");
  line.print();
}

// Format 2: one LUN with its state; a missing target shows as "Device" and
// "N/A".
void SelectiveLunInfoLine(const SDMTarget *t, bool enabled, const uint8_t *port, uint32_t lunId) {
  OutputLine line;
  line.text("\t\t<SelectiveLunInfo Enable=\"%s\" Type=\"", enabled ? "Yes" : "No")
      .value(t ? TypeText(t) : std::string("Device"));
  line.text("\" LUNInfo=\"").value(t ? hbacore::TargetInquiryText(t) : std::string("N/A")).text("\" LUNWWPN=\"");
  Wwn(line, port).text("\" LUNID=\"%u\" />\n", lunId);
  line.print();
}

// Prints one port in two steps: the port's bindings are read into the global item list, then each
// discovered target is looked up there to tell bound from unbound.
void JustOneHba(bool format2, SDMDevice *d, int hbaFlag) {
  const Frames &f = FramesOf(format2);
  // Returns before any element is opened, so nothing is left to close.
  if (!d) {
    f.status(1, "Adapter not found!", 0, 1, 1);
    return;
  }
  if (hbaFlag) f.hbaHeader(d);
  // The same value goes to the list fill and to the search below, so both match targets by one
  // rule.
  const int byName = hbacore::BindByName(d);
  // The item list is global. Clearing it first keeps items of an earlier port from matching
  // targets of this one, and the second call below releases it before the next port.
  FreeTargetItemList();
  if (format2) pafxPrint("<PersistentBinding>");
  GetTargetItemBindingListfromHBA(d, byName);
  // With no items at all, no target is printed, not even as unbound. Format 2 then shows an empty
  // PersistentBinding element, since its tags are written outside this test.
  if (g_headtargetitemlist) {
    for (SDMTarget *t = d->TargetList.head; t; t = t->next) {
      // A null result means that no stored binding matches this target.
      const TargetItem *i = SearchTargetInTargetItemList(sdm::NodeWwn(t), sdm::PortWwn(t), sdm::TgtPortId(t),
                                                         sdm::TargetId(t), byName);
      if (format2) {
        BindingInfoLine(t, i);
      } else if (i) {
        const unsigned id = i->TargetId;
        BindingLine(i->NodeName, i->PortName, i->PortId, &id);
      } else {
        // Format 1 still lists an unbound target, with its discovered names and a blank TargetID.
        BindingLine(sdm::NodeWwn(t), sdm::PortWwn(t), sdm::TgtPortId(t), nullptr);
      }
    }
  }
  if (format2) pafxPrint("</PersistentBinding>");
  FreeTargetItemList();
  if (hbaFlag) f.hbaFooter(d);
}

// A null device means every port of the local list, so the "Adapter not found!" case of JustOneHba
// is not reached from here. The result is 0 on every path.
int TargetPersistBinding(bool format2, SDMDevice *d, int mainFlag, int hbaFlag) {
  if (mainFlag) FramesOf(format2).mainHeader();
  if (d) {
    JustOneHba(format2, d, hbaFlag);
  } else {
    for (SDMDevice *p = GetMyDeviceList()->head; p; p = p->next) JustOneHba(format2, p, hbaFlag);
  }
  if (mainFlag) {
    if (format2) {
      XML_2_EmitSuccessTrailer();
    } else {
      XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
    }
  }
  return 0;
}

// The target's LUNs as the stored mask data name them; nothing when the
// persistent mask data cannot be read. The buffer is allocated once per
// target.
template <typename Each>
void ForMaskedLuns(SDMDevice *d, SDMTarget *t, Each each) {
  // The record list is kept off the stack. If the allocation fails the target simply shows no
  // LUNs, just as when the store cannot be read.
  std::unique_ptr<FoLunDataList> luns(new (std::nothrow) FoLunDataList());
  if (!luns) return;
  FoAdapterKey key;
  hbacore::PortStoreKey(d, key);
  const uint32_t rc = FVXFoGetLunData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(luns.get()), 1);
  if (rc != 0) return;  // unreadable, or a store without mask data
  hbacore::ForTargetMaskedLuns(*luns, t, each);
}

// Disabled LUNs are dropped here. EnabledLunLine reads 16 bytes starting at e.NodeName, so
// PortName has to follow NodeName directly in the record.
void LunsOfTarget1(SDMDevice *d, SDMTarget *t) {
  ForMaskedLuns(d, t, [](const FoLunDataEntry &e, uint32_t id, bool enabled) {
    if (enabled) EnabledLunLine(id, e.NodeName, "  ", "                 ", "                ");
  });
}

// The Target element is opened and closed inside the callback, so a target with three listed LUNs
// gives three Target elements, and one with none gives no element.
void LunsOfTarget2(SDMDevice *d, SDMTarget *t, int targetFlag) {
  ForMaskedLuns(d, t, [t, targetFlag](const FoLunDataEntry &e, uint32_t id, bool enabled) {
    if (targetFlag) XML_2_EmitTargetHeader(t);
    SelectiveLunInfoLine(t, enabled, e.PortName, id);
    if (targetFlag) XML_2_EmitTargetFooter();
  });
}

// One target's LUNs: format 1 wraps the target when asked, format 2 hands
// the target flag to the per-LUN lines.
void TargetLuns(bool format2, SDMDevice *d, SDMTarget *t, int targetFlag) {
  if (format2) return LunsOfTarget2(d, t, targetFlag);
  // The element is opened before the mask data is read, so in format 1 a target without enabled
  // LUNs still appears, as an empty element.
  if (targetFlag) XML_EmitTargetHeader(t);
  LunsOfTarget1(d, t);
  if (targetFlag) XML_EmitTargetFooter();
}

// Every target of a port; format 1 wraps each target, format 2 the port's
// targets in a SelectiveLUN element when asked.
void DeviceLuns(bool format2, SDMDevice *d, int hbaFlag, int targetFlag, bool selectiveWrapper) {
  const Frames &f = FramesOf(format2);
  if (hbaFlag) f.hbaHeader(d);
  if (format2 && selectiveWrapper) pafxPrint("<SelectiveLUN>");
  // Format 1 passes 1 in place of targetFlag, so the caller's flag has an effect in format 2 only.
  for (SDMTarget *t = d->TargetList.head; t; t = t->next) TargetLuns(format2, d, t, format2 ? targetFlag : 1);
  if (format2 && selectiveWrapper) pafxPrint("</SelectiveLUN>");
  if (hbaFlag) f.hbaFooter(d);
}

int SelectiveLuns(bool format2, SDMDevice *d, SDMTarget *t, int mainFlag, int hbaFlag, int targetFlag) {
  const Frames &f = FramesOf(format2);
  // A target cannot be reported without its port. The message appears only with the main flag, and
  // 0 is returned either way.
  if (!d && t) {
    if (mainFlag) {
      f.mainHeader();
      f.status(1, "Invalid Target/Device Combination", 0, 0, 1);
    }
    return 0;
  }
  if (mainFlag) f.mainHeader();
  if (!d) {
    // When all ports are walked, each gets its HBA element whatever hbaFlag says, and no
    // SelectiveLUN wrapper is used.
    for (SDMDevice *p = GetMyDeviceList()->head; p; p = p->next) DeviceLuns(format2, p, 1, targetFlag, false);
  } else if (!t) {
    DeviceLuns(format2, d, hbaFlag, targetFlag, true);
  } else {
    if (hbaFlag) f.hbaHeader(d);
    TargetLuns(format2, d, t, targetFlag);
    if (hbaFlag) f.hbaFooter(d);
  }
  if (mainFlag) f.status(0, nullptr, 0, 0, 1);
  return 0;
}

// The single-LUN report after a LUN is selected or unselected. Format 1
// shows only a selected LUN, inside a Target element when asked; format 2
// shows either, a selected one with the target flag honoured.
void SingleLun(bool format2, bool enabled, SDMDevice *d, SDMTarget *t, const uint8_t *names, uint32_t lunId,
               int mainFlag, int hbaFlag, int targetFlag, int statusFlag) {
  const Frames &f = FramesOf(format2);
  // Worked out once so that the target header and footer below are written as a pair or not at
  // all. It is false for an unselected LUN.
  const bool wrapTarget = enabled && targetFlag;
  if (mainFlag) f.mainHeader();
  // The two flags of hbaHeaderFooter ask for the opening and the closing part. The closing call
  // further down needs no device.
  if (hbaFlag) f.hbaHeaderFooter(d, 1, 0);
  if (wrapTarget) f.targetHeader(t);
  if (format2) {
    // The port name starts 8 bytes into names. Only the low 16 bits of the LUN id are shown, so
    // 0x10005 prints as 5.
    SelectiveLunInfoLine(t, enabled, names + 8, lunId & 0xFFFF);
  } else if (enabled) {
    EnabledLunLine(lunId & 0xFFFF, names, "  ", " ", "");
  }
  if (wrapTarget) f.targetFooter();
  if (hbaFlag) f.hbaHeaderFooter(nullptr, 0, 1);
  // The status has to come before the main footer to stay inside the document.
  if (statusFlag) f.status(0, nullptr, 0, 0, 0);
  if (mainFlag) f.mainFooter();
}

}  // namespace

namespace hbacore {

// Calls back once per matching entry and discovered LUN. With LUNs 0 and 3 discovered and only 3
// enabled in a matching entry, the calls are (0, false) and then (3, true).
void ForTargetMaskedLuns(const FoLunDataList &data, const SDMTarget *t,
                         const std::function<void(const FoLunDataEntry &, uint32_t, bool)> &each) {
  // The count comes from stored data, so it is capped before it is used as a loop bound.
  const uint32_t count = data.EntryCount < kFoEntries ? data.EntryCount : kFoEntries;
  // The ids of the target's LUN list, found in one pass.
  bool present[kShownLuns] = {};
  for (const SDMLun *l = t->LunList.head; l; l = l->next) {
    // The test protects the table from ids of 256 and above, which are left out. An id listed
    // twice sets the same flag and is still reported once per entry.
    if (l->LunID < kShownLuns) present[l->LunID] = true;
  }
  for (uint32_t n = 0; n < count; ++n) {
    const FoLunDataEntry &e = data.Entry[n];
    // Both names must match. The walk does not stop at a match, so two entries with the same names
    // are both reported.
    if (memcmp(e.NodeName, sdm::NodeWwn(t), 8) != 0 || memcmp(e.PortName, sdm::PortWwn(t), 8) != 0) continue;
    for (uint32_t id = 0; id < kShownLuns; ++id) {
      // A LUN that the mask enables but discovery did not find is not reported.
      if (present[id]) each(e, id, (e.Lun[id] & kLunEnabled) != 0);
    }
  }
}

}  // namespace hbacore

extern "C" {

void XML_EmitJustOneHBATargetPersistBinding(SDMDevice *d, int hbaFlag) {
  if (bXmlOutPut2) return XML_2_EmitJustOneHBATargetPersistBinding(d, hbaFlag);
  JustOneHba(false, d, hbaFlag);
}

// Writes format 2 whatever bXmlOutPut2 holds.
void XML_2_EmitJustOneHBATargetPersistBinding(SDMDevice *d, int hbaFlag) { JustOneHba(true, d, hbaFlag); }

int XML_EmitTargetPersistBinding(SDMDevice *d, int mainFlag, int hbaFlag) {
  if (bXmlOutPut2) return XML_2_EmitTargetPersistBinding(d, mainFlag, hbaFlag);
  return TargetPersistBinding(false, d, mainFlag, hbaFlag);
}

int XML_2_EmitTargetPersistBinding(SDMDevice *d, int mainFlag, int hbaFlag) {
  return TargetPersistBinding(true, d, mainFlag, hbaFlag);
}

// Starts from the stored entries instead of the discovered targets, so bindings of absent targets
// are listed too. A null device prints nothing, without the message JustOneHba gives.
void XML_3_EmitJustOneHBATargetPersistBinding(SDMDevice *d, int hbaFlag) {
  if (!d) return;
  if (hbaFlag) XML_2_EmitHBAHeader(d);
  FoPortSummaryList list;
  // If the summary cannot be read, the HBA element is still written, but empty.
  if (hbacore::ReadPersistentSummary(d, list) == 0) {
    for (uint32_t n = 0; n < list.EntryCount; ++n) {
      FoPortSummaryEntry &e = list.Entry[n];
      // The port id is replaced in the local copy only. An entry whose target is not discovered
      // keeps the port id that was stored.
      if (const SDMTarget *t = FindTargetByWWNNAndWWPNInTargetList(d, e.NodeName, e.PortName))
        memcpy(e.PortId, sdm::TgtPortId(t), sizeof e.PortId);
      const unsigned id = e.TargetId;
      BindingLine(e.NodeName, e.PortName, e.PortId, &id);
    }
  }
  if (hbaFlag) XML_2_EmitHBAFooter(d);
}

void XML_EmitSelectiveLunsThisOneTarget(SDMDevice *d, SDMTarget *t) {
  // This signature has no target flag, so the hand-over to format 2 asks for the Target wrapper
  // around each LUN.
  if (bXmlOutPut2) return XML_2_EmitSelectiveLunsThisOneTarget(d, t, 1);
  if (d && t) LunsOfTarget1(d, t);
}

void XML_2_EmitSelectiveLunsThisOneTarget(SDMDevice *d, SDMTarget *t, int targetFlag) {
  if (d && t) LunsOfTarget2(d, t, targetFlag);
}

int XML_EmitSelectiveLuns(SDMDevice *d, SDMTarget *t, int mainFlag, int hbaFlag, int targetFlag) {
  if (bXmlOutPut2) return XML_2_EmitSelectiveLuns(d, t, mainFlag, hbaFlag, targetFlag);
  return SelectiveLuns(false, d, t, mainFlag, hbaFlag, targetFlag);
}

int XML_2_EmitSelectiveLuns(SDMDevice *d, SDMTarget *t, int mainFlag, int hbaFlag, int targetFlag) {
  return SelectiveLuns(true, d, t, mainFlag, hbaFlag, targetFlag);
}

void XML_EmitSelectiveSingleLunInfo(SDMDevice *d, SDMTarget *t, const uint8_t *names, uint32_t lunId, int mainFlag,
                                    int hbaFlag, int targetFlag, int statusFlag) {
  if (bXmlOutPut2)
    return XML_2_EmitSelectiveSingleLunInfo(d, t, names, lunId, mainFlag, hbaFlag, targetFlag, statusFlag);
  SingleLun(false, true, d, t, names, lunId, mainFlag, hbaFlag, targetFlag, statusFlag);
}

void XML_2_EmitSelectiveSingleLunInfo(SDMDevice *d, SDMTarget *t, const uint8_t *names, uint32_t lunId, int mainFlag,
                                      int hbaFlag, int targetFlag, int statusFlag) {
  SingleLun(true, true, d, t, names, lunId, mainFlag, hbaFlag, targetFlag, statusFlag);
}

// In format 1 an unselected LUN produces no LUN line and no Target element; what remains are the
// HBA element, status and main frames that the flags ask for.
void XML_EmitUnSelectiveSingleLunInfo(SDMDevice *d, SDMTarget *t, const uint8_t *names, uint32_t lunId, int mainFlag,
                                      int hbaFlag, int targetFlag, int statusFlag) {
  if (bXmlOutPut2)
    return XML_2_EmitUnSelectiveSingleLunInfo(d, t, names, lunId, mainFlag, hbaFlag, targetFlag, statusFlag);
  SingleLun(false, false, d, t, names, lunId, mainFlag, hbaFlag, targetFlag, statusFlag);
}

// Prints the LUN with Enable="No". The Target element is left out even when targetFlag is set.
void XML_2_EmitUnSelectiveSingleLunInfo(SDMDevice *d, SDMTarget *t, const uint8_t *names, uint32_t lunId,
                                        int mainFlag, int hbaFlag, int targetFlag, int statusFlag) {
  SingleLun(true, false, d, t, names, lunId, mainFlag, hbaFlag, targetFlag, statusFlag);
}

}  // extern "C"

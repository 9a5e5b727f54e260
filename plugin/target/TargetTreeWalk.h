// The walk over the targets and LUNs of the adapter list tree shared by the
// target and LUN namespaces, and their identifier texts.
#pragma once

#include <string>

#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "zduapi/src/zduapi.h"

namespace targetwalk {

// Every target behind every port function (types 0 and 1) in tree order;
// fn returns true to stop. True when fn stopped the walk.
template <typename Fn>
bool ForEachTarget(CoreAdapterEntryList *list, Fn fn) {
  return ForEachPort(list, [&](CoreAdapterEntry *, CorePhyPortEntry *, CoreProtocolEntry *e) {
    for (SDMTarget *t = e->Device.TargetList.head; t; t = t->next)
      if (fn(e, t)) return true;
    return false;
  });
}

// The LUN copies of a copied target.
inline ZDUAPILun *FirstLun(SDMTarget *t) { return reinterpret_cast<ZDUAPILun *>(t->LunList.head); }
inline const ZDUAPILun *FirstLun(const SDMTarget *t) { return reinterpret_cast<const ZDUAPILun *>(t->LunList.head); }

// Every LUN copy of a target in list order, to the list's end and never
// more than the list's count; fn returns true to stop. True when fn stopped.
template <typename Target, typename Fn>
bool ForEachLun(Target *t, Fn fn) {
  uint32_t seen = 0;
  for (auto *l = FirstLun(t); l && seen < t->LunList.count; l = l->pNext, ++seen)
    if (fn(l)) return true;
  return false;
}

std::string TargetIdentifier(const CoreProtocolEntry *entry, const SDMTarget *target);
std::string LunIdentifier(const CoreProtocolEntry *entry, const SDMTarget *target, const ZDUAPILun *lun);

// The identifiers of one target's LUNs: the port and target part is made
// once, each LUN adds its number.
class LunIdentifiers {
 public:
  LunIdentifiers(const CoreProtocolEntry *entry, const SDMTarget *target);
  // The identifier of one of the target's LUNs (LunIdentifier).
  std::string Of(const ZDUAPILun *lun) const;
  // True when identifier begins as the identifiers of this target's LUNs do
  // (when false, Names is false for every LUN of the target).
  bool Covers(const std::string &identifier) const;
  // True when identifier is Of(lun).
  bool Names(const std::string &identifier, const ZDUAPILun *lun) const;

 private:
  std::string prefix_;  // the target's identifier and "_LUN_" or "_NSID_"
};

}  // namespace targetwalk

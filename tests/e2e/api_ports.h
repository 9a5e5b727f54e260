// The test programs of the library's API name ports by their place in the
// adapter list tree.
#pragma once

#include <vector>

#include "zduapi/src/zduapi.h"

namespace apitest {

// The device copies of every protocol entry of the tree, in tree order.
inline std::vector<ZDUAPISDMDevice *> TreePorts() {
  std::vector<ZDUAPISDMDevice *> ports;
  CoreAdapterEntryList *list = ZDUAPI_GetAdapterList();
  for (CoreAdapterEntry *a = list ? list->pHead : nullptr; a; a = a->pNext)
    for (CorePhyPortEntry *p = a->pPhyPortList ? a->pPhyPortList->pHead : nullptr; p; p = p->pNext)
      for (CoreProtocolEntry *e = p->pProtocolList ? p->pProtocolList->pHead : nullptr; e; e = e->pNext)
        ports.push_back(&e->Device);
  return ports;
}

}  // namespace apitest

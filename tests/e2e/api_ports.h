// The port handles of the library's adapter list tree, in tree order, for
// the test programs of the API.
#pragma once

#include <vector>

#include "zduapi/src/zduapi.h"

namespace e2e {

inline std::vector<ZDUAPISDMDevice *> treePorts() {
  std::vector<ZDUAPISDMDevice *> ports;
  CoreAdapterEntryList *list = ZDUAPI_GetAdapterList();
  for (CoreAdapterEntry *a = list ? list->pHead : nullptr; a; a = a->pNext)
    for (CorePhyPortEntry *p = a->pPhyPortList ? a->pPhyPortList->pHead : nullptr; p; p = p->pNext)
      for (CoreProtocolEntry *e = p->pProtocolList ? p->pProtocolList->pHead : nullptr; e; e = e->pNext)
        ports.push_back(&e->Device);
  return ports;
}

}  // namespace e2e

// The port handle of the library's adapter list tree whose WWPN is given as
// 16 hex digits, for the programs the end-to-end tests run; NULL when none.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "zduapi/src/zduapi.h"

namespace e2e {

inline ZDUAPISDMDevice *FindPort(const char *text) {
  uint8_t wwpn[8];
  for (int i = 0; i < 8; ++i) {
    char pair[3] = {text[2 * i], text[2 * i + 1], 0};
    wwpn[i] = static_cast<uint8_t>(strtoul(pair, nullptr, 16));
  }
  CoreAdapterEntryList *list = ZDUAPI_GetAdapterList();
  for (CoreAdapterEntry *a = list ? list->pHead : nullptr; a; a = a->pNext)
    for (CorePhyPortEntry *p = a->pPhyPortList ? a->pPhyPortList->pHead : nullptr; p; p = p->pNext)
      for (CoreProtocolEntry *e = p->pProtocolList ? p->pProtocolList->pHead : nullptr; e; e = e->pNext)
        if (memcmp(e->WWPN, wwpn, 8) == 0) return &e->Device;
  return nullptr;
}

}  // namespace e2e

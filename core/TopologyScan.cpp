// Fabric topology held per HBA API adapter index.
#include <string.h>

#include "core/CoreLog.h"

namespace {

struct TopoNode {
  TopoNode *next;
};

}  // namespace

extern "C" {

void *g_topoArray[256];

int OSSCleanupTopo(void) {
  // Every slot holds a chain head; this build keeps no topology chains, so
  // clearing the slots releases everything.
  for (void *&slot : g_topoArray) {
    CoreFree(slot);
    slot = nullptr;
  }
  return 0;
}

int OSSUpdateCoreFabricDevices(void) {
  CoreLogMessage(100, "***Rebuilding Device List.");
  return 1;
}

int GetSwitchIPFromMA(const unsigned char *address, char *text) {
  if (!address || !text) return 1;
  unsigned len = address[0];
  const char *s = reinterpret_cast<const char *>(address + 1);
  unsigned n = 0;
  while (n < len && n < 255 && s[n] != '/') n++;
  unsigned out = 0;
  if (n < len) {
    for (unsigned i = n + 1; i < len && i < 255; i++) text[out++] = s[i];
  }
  text[out] = '\0';
  return 0;
}

int IsZendarOUI(const unsigned char *name, int *result) {
  if (!name || !result) return 0;
  static const unsigned char kOui[] = {0xC0, 0xE0, 0x0E, 0x14, 0x1B, 0x24, 0xF4};
  *result = memchr(kOui, name[3], sizeof(kOui)) != nullptr ? 1 : 0;
  return 0;
}

}  // extern "C"

// Runs CT commands of the library API from the first port of the simulated
// host (or the one CTDIAG_PORT numbers) through the common HBA API library and prints their outcome; "ns"
// runs the name server queries instead.
//   ctdiag_probe <wwpn> <count> <stopOnError> <type> [...]   |   ctdiag_probe ns <wwpn>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/SdmDevice.h"
#include "core/TopologyScan.h"
#include "diag/NameServerQueries.h"
#include "output/EngineServices.h"
#include "zduapi/src/common/src/utils.h"
#include "zduapi/src/zduapi.h"

namespace {

unsigned gSlept = 0;
void CountSleep(uint32_t seconds) { gSlept += seconds; }

int NameServer(SDMDevice *d, const char *wwpn) {
  int index = -1;
  if (SDGetHBAAPIIndexUsingSDMIndex(0, &index, sdm::Wwpn(d)) != 0) return 1;
  char name[256] = {};
  HBA_GetAdapterName(static_cast<HBA_UINT32>(index), name);
  HBA_HANDLE h = HBA_OpenAdapter(name);
  uint8_t w[8];
  WWNatoi(wwpn, w);
  uint8_t *r = GetPortIDFromPortName(h, w);
  if (r)
    printf("gid_pn %02x%02x%02x\n", r[17], r[18], r[19]);
  else
    printf("gid_pn none\n");
  free(r);
  printf("gpn_ft %d\n", static_cast<int>(GetPortNames(h, nullptr)));
  HBA_CloseAdapter(h);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  HBA_LoadLibrary();
  OSSSetSleepHook(CountSleep);
  SetDisplayMode(1);
  InitDeviceList();
  FreeMyDeviceList(1);
  CoreInitializeDevices();
  BuildPADMDevices();
  SDMDevice *d = GetMyDeviceList() ? GetMyDeviceList()->head : nullptr;
  // CTDIAG_PORT=n runs from the n-th port of the list instead.
  for (int n = getenv("CTDIAG_PORT") ? atoi(getenv("CTDIAG_PORT")) : 0; d && n > 0; --n) d = d->next;
  if (!d) {
    printf("no port\n");
    return 1;
  }
  if (argc == 3 && strcmp(argv[1], "ns") == 0) return NameServer(d, argv[2]);
  ZDUAPISDMDevice h;
  memset(&h, 0, sizeof h);
  memcpy(h.DeviceNodeProperty, d->DeviceNodeProperty, sizeof h.DeviceNodeProperty);
  memcpy(h.DevicePortProperty, d->DevicePortProperty, sizeof h.DevicePortProperty);
  h.DeviceHandle = d->DeviceHandle;
  for (int i = 1; i + 3 < argc; i += 4) {
    char text[256] = {};
    int32_t ms = -1;
    gSlept = 0;
    ZDUAPI_STATUS st = ZDUAPI_DiagnosticsCTCommand(&h, argv[i], atoi(argv[i + 1]), atoi(argv[i + 2]), &ms, text,
                                                   sizeof text, static_cast<uint32_t>(atoi(argv[i + 3])));
    printf("status %u text %s slept %u\n", st, text, gSlept);
  }
  return 0;
}

// A program of the library for one edit of a port's persistent bindings or
// LUN masks in the driver's store, or a look at what the store holds. Ports
// are named by their WWPN (16 hex digits), targets by a letter x: node name
// 500600000000x000, port name 500600000000x100.
//
//   load                        the store file into the driver's module
//   bind PORT X ID              binds target X with the id (as a boot target)
//   unbind PORT X
//   lun PORT X LUN 0|1          unselects or selects one LUN of target X
//   show PORT X                 "ids" of every stored binding, "luns" of X
//
// Prints "<op> <status>" for an edit; the library's messages go to stderr.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/CoreConsole.h"
#include "core/LocalDeviceList.h"
#include "nvram/HbaParams.h"
#include "targets/BindingList.h"
#include "targets/BindingSave.h"
#include "targets/ConfModule.h"
#include "targets/Failover.h"
#include "targets/FoRecords.h"
#include "targets/SelectiveLun.h"
#include "tests/e2e/api_port.h"
#include "zduapi/src/common/src/utils.h"
#include "zduapi/src/zduapi.h"

namespace {

void Names(char x, uint8_t *node, uint8_t *port) {
  const uint8_t n[8] = {0x50, 0x06, 0, 0, 0, 0, static_cast<uint8_t>((0x0a + (x - 'a')) << 4), 0x00};
  memcpy(node, n, 8);
  memcpy(port, n, 8);
  port[6] |= 0x01;
}

char Letter(const uint8_t *node) { return static_cast<char>('a' + (node[6] >> 4) - 0x0a); }

int Show(SDMDevice *d, char x) {
  FoAdapterKey key;
  hbacore::PortStoreKey(d, key);
  FoPortSummaryList targets{};
  uint32_t rc = FVXFoGetTargetData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(&targets), 1);
  if (rc != 0) return printf("ids status %u\n", rc), 1;
  std::string ids;
  for (char t = 'a'; t <= 'z'; ++t)
    for (uint32_t n = 0; n < targets.EntryCount && n < kFoEntries; ++n)
      if (!FoAllZero(targets.Entry[n].NodeName, 8) && Letter(targets.Entry[n].NodeName) == t)
        ids += " " + std::string(1, t) + "=" + std::to_string(targets.Entry[n].TargetId);
  printf("ids%s\n", ids.c_str());
  std::unique_ptr<FoLunDataList> luns(new FoLunDataList());
  rc = FVXFoGetLunData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(luns.get()), 1);
  if (rc != 0) return printf("luns status %u\n", rc), 1;
  uint8_t node[8], port[8];
  Names(x, node, port);
  SDMTarget *t = FindTargetByWWNNAndWWPNInTargetList(d, node, port);
  std::string shown;
  for (uint32_t n = 0; t && n < luns->EntryCount && n < kFoEntries; ++n) {
    if (memcmp(luns->Entry[n].NodeName, node, 8) != 0) continue;
    for (SDMLun *l = t->LunList.head; l; l = l->next)
      shown += " " + std::string(1, x) + std::to_string(l->LunID) + "=" +
               ((luns->Entry[n].Lun[l->LunID] & kLunEnabled) ? "on" : "off");
  }
  printf("luns%s\n", shown.c_str());
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  const std::string op = argv[1];
  if (op == "load") return zdapi_set_opt_vals("zda2xxx", nullptr) == 0 ? 0 : 1;
  if (argc < 4 || strlen(argv[2]) != 16) return 2;
  if (ZDUAPI_Initialize(0, nullptr) != 0) return 3;
  CoreSetPrintSink([](const char *line) { fprintf(stderr, "%s\n", line); });
  ZDUAPISDMDevice *port = e2e::FindPort(argv[2]);
  SDMDevice *d = port ? GetSDMDevice(port) : nullptr;
  if (!d) return 4;
  const char x = argv[3][0];
  uint8_t node[8], wwpn[8];
  Names(x, node, wwpn);
  int rc = 0;
  if (op == "bind" && argc == 5) {
    HBAParamsInfo boot{};
    boot.EnableSelectableBoot = 1;
    memcpy(boot.BootPortName, wwpn, 8);
    boot.BootTargetId = static_cast<uint16_t>(atoi(argv[4]));
    rc = UpdateBindingEntryWithBootSettings(d, &boot);
  } else if (op == "unbind") {
    rc = UnbindSingleTarget(d, node);
  } else if (op == "lun" && argc == 6) {
    if (AddLunItemToList(node, wwpn, static_cast<uint32_t>(atoi(argv[4])), atoi(argv[5]), 0) != 0) return 5;
    rc = saveLunDataSpecificTargetSpecificLun(d);
  } else if (op == "show") {
    rc = Show(d, x);
    ZDUAPI_Uninitialize();
    return rc;
  } else {
    return 2;
  }
  printf("%s %d\n", op.c_str(), rc);
  ZDUAPI_Uninitialize();
  return 0;
}

// A program of the library's API: runs alias, QoS and maintenance-mode
// requests on the ports of the simulated host and prints one line per
// request. Ports are named by their place in the adapter list tree, "null"
// (no handle) or "stranger" (a copy of the first port with another WWPN).
//
//   set PORT TYPE ALIAS      ("-" no alias, "@long:N" N letters)
//   get PORT TYPE SIZE       ("null" no buffer)
//   maint PORT
//   qget PORT LENGTH
//   qset PORT TYPE VALUE
//   ports
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/zarudevo/zarudevo.h"
#include "tests/e2e/api_ports.h"
#include "zduapi/src/zduapi.h"

namespace {

std::vector<ZDUAPISDMDevice *> gPorts;
ZDUAPISDMDevice gStranger;

ZDUAPISDMDevice *port(const std::string &name) {
  if (name == "null") return nullptr;
  if (name == "stranger") return &gStranger;
  size_t i = std::stoul(name);
  return i < gPorts.size() ? gPorts[i] : nullptr;
}

}  // namespace

int main(int argc, char **argv) {
  if (ZDUAPI_Initialize(0, nullptr) != 0) return 1;
  gPorts = apitest::TreePorts();
  if (!gPorts.empty()) {
    memcpy(&gStranger, gPorts[0], sizeof gStranger);
    gStranger.DevicePortProperty[7] ^= 0xFF;
  }
  for (int i = 1; i < argc;) {
    std::string op = argv[i++];
    auto arg = [&]() -> std::string { return i < argc ? argv[i++] : ""; };
    if (op == "set") {
      ZDUAPISDMDevice *p = port(arg());
      int type = std::stoi(arg());
      std::string alias = arg();
      if (alias.rfind("@long:", 0) == 0) alias = std::string(std::stoul(alias.substr(6)), 'x');
      printf("set %u\n", ZDUAPI_SetFCAdapterAlias(p, type, alias == "-" ? nullptr : alias.c_str()));
    } else if (op == "get") {
      ZDUAPISDMDevice *p = port(arg());
      int type = std::stoi(arg());
      std::string size = arg();
      char buffer[1024] = {0};
      int n = size == "null" ? 64 : std::stoi(size);
      uint32_t st = ZDUAPI_GetFCAdapterAlias(p, type, n, size == "null" ? nullptr : buffer);
      printf("get %u [%s]\n", st, buffer);
    } else if (op == "maint") {
      uint8_t answer = 7;
      uint32_t st = ZDUAPI_IsPortInMaintenanceMode(port(arg()), &answer);
      printf("maint %u %u\n", st, answer);
    } else if (op == "qget") {
      ZDUAPISDMDevice *p = port(arg());
      SdQosRecord r = {static_cast<uint32_t>(std::stoul(arg())), 9, 9, 0};
      uint32_t st = ZDUAPI_SDGetQoS(p, &r);
      printf("qget %u %u %u %u\n", st, r.Length, r.QosType, r.QosValue);
    } else if (op == "qset") {
      ZDUAPISDMDevice *p = port(arg());
      SdQosRecord r = {SD_QOS_RECORD_SIZE, 0, 0, 0};
      r.QosType = static_cast<uint32_t>(std::stoul(arg()));
      r.QosValue = static_cast<uint32_t>(std::stoul(arg()));
      printf("qset %u\n", ZDUAPI_SDSetQoS(p, &r));
    } else if (op == "ports") {
      for (ZDUAPISDMDevice *p : gPorts) {
        const uint8_t *w = p->DevicePortProperty;
        printf("port %02x%02x%02x%02x%02x%02x%02x%02x\n", w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
      }
    } else {
      fprintf(stderr, "unknown request %s\n", op.c_str());
      return 2;
    }
    fflush(stdout);
  }
  ZDUAPI_Uninitialize();
  return 0;
}

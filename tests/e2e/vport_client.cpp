// A program of the library's API for the virtual port requests: counts,
// creates and deletes virtual ports on the ports of the simulated host and
// prints one line per request. Ports are named by their place in the adapter
// list tree.
//
//   ports                 every port: WWPN, interface type, virtual port id
//   count PORT
//   create PORT N
//   delete PORT TEXT
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/api_ports.h"
#include "zduapi/src/zduapi.h"

namespace {

std::vector<ZDUAPISDMDevice *> gPorts;

ZDUAPISDMDevice *port(const std::string &name) {
  size_t i = std::stoul(name);
  return i < gPorts.size() ? gPorts[i] : nullptr;
}

unsigned u16(const uint8_t *p) { return p[0] | p[1] << 8; }

}  // namespace

int main(int argc, char **argv) {
  if (ZDUAPI_Initialize(0, nullptr) != 0) return 1;
  gPorts = e2e::treePorts();
  for (int i = 1; i < argc;) {
    std::string op = argv[i++];
    auto arg = [&]() -> std::string { return i < argc ? argv[i++] : ""; };
    if (op == "ports") {
      for (size_t n = 0; n < gPorts.size(); n++) {
        const uint8_t *w = gPorts[n]->DevicePortProperty;
        const uint8_t *node = gPorts[n]->DeviceNodeProperty;
        printf("port %zu %02x%02x%02x%02x%02x%02x%02x%02x type %u vp %u\n", n, w[0], w[1], w[2], w[3], w[4], w[5],
               w[6], w[7], u16(node + 248), u16(node + 250));
      }
    } else if (op == "count") {
      int32_t n = -1;
      uint32_t st = ZDUAPI_GetNumberofVirtualPortsSupported(port(arg()), &n);
      printf("count %u %d\n", st, n);
    } else if (op == "create") {
      ZDUAPISDMDevice *p = port(arg());
      printf("create %u\n", ZDUAPI_CreateVirtualPort(p, static_cast<uint32_t>(std::stoul(arg()))));
    } else if (op == "delete") {
      ZDUAPISDMDevice *p = port(arg());
      std::string text = arg();
      printf("delete %u\n", ZDUAPI_DeleteVirtualPort(p, text.c_str()));
    } else {
      fprintf(stderr, "unknown request %s\n", op.c_str());
      return 2;
    }
    fflush(stdout);
  }
  ZDUAPI_Uninitialize();
  return 0;
}

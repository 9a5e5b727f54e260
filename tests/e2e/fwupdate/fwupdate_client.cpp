// A program of the library's API for the adapter firmware update: lists the
// port handles of the adapter list tree and writes an image through one of
// them, printing one line per request. Ports are named by their place in the
// tree.
//
//   ports             every port: WWPN and virtual port id
//   update PORT FILE  the multiboot image through the port's handle
//   dispatch PORT FILE the port's live record straight to the update
//                      dispatcher, with the lines it prints
#include <cstdio>
#include <string>
#include <vector>

#include "core/CoreConsole.h"
#include "flash/OptionRomRequest.h"
#include "flash/UpdateDispatcher.h"
#include "tests/e2e/api_ports.h"
#include "zduapi/src/FCOptionRomUpdate.h"
#include "zduapi/src/zduapi.h"

int main(int argc, char **argv) {
  if (ZDUAPI_Initialize(0, nullptr) != 0) return 1;
  const std::vector<ZDUAPISDMDevice *> ports = e2e::treePorts();
  for (int i = 1; i < argc;) {
    const std::string op = argv[i++];
    auto arg = [&]() -> std::string { return i < argc ? argv[i++] : ""; };
    if (op == "ports") {
      for (size_t n = 0; n < ports.size(); n++) {
        const uint8_t *w = ports[n]->DevicePortProperty;
        const uint8_t *node = ports[n]->DeviceNodeProperty;
        printf("port %zu %02x%02x%02x%02x%02x%02x%02x%02x vp %u\n", n, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7],
               static_cast<unsigned>(node[250] | node[251] << 8));
      }
    } else if (op == "update") {
      const size_t n = std::stoul(arg());
      const std::string file = arg();
      ZDUAPISDMDevice *handle = n < ports.size() ? ports[n] : nullptr;
      printf("update %zu %u\n", n, ZDUAPI_doOptionROMUpdate(handle, file.c_str(), 0));
    } else if (op == "dispatch") {
      const size_t n = std::stoul(arg());
      const std::string file = arg();
      SDMDevice *device = n < ports.size() ? GetSDMDevice(ports[n]) : nullptr;
      addUserOptionROMRequest("all", file.c_str());
      CoreSetPrintSink([](const char *line) { printf("line %s\n", line); });
      uint16_t count = 0;
      const uint32_t status = updateOptionROMSingleHBA(device, file.c_str(), &count, 0, 1);
      CoreSetPrintSink(nullptr);
      printf("dispatch %zu %u\n", n, status);
    } else {
      fprintf(stderr, "unknown request %s\n", op.c_str());
      return 2;
    }
    fflush(stdout);
  }
  ZDUAPI_Uninitialize();
  return 0;
}

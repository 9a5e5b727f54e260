// A program of its own that reads and sets the per-target link speed of one
// port's targets through the library API; one line per result on standard
// error.
//   test_e2e_speed_client <wwpn as 16 hex digits> <op>...
// ops: get=<target>, set=<target>:<hex speed>, all=<hex speed>, index,
// port (refresh the port property), target=<number> (refresh a target).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/e2e/api_port.h"
#include "zduapi/src/zduapi.h"

int main(int argc, char **argv) {
  setvbuf(stderr, nullptr, _IONBF, 0);
  if (argc < 2 || strlen(argv[1]) != 16) return 2;
  if (ZDUAPI_Initialize(0, nullptr) != 0) return 3;
  ZDUAPISDMDevice *port = e2e::FindPort(argv[1]);
  if (!port) {
    fprintf(stderr, "no port\n");
    return 4;
  }
  for (int i = 2; i < argc; ++i) {
    std::string op = argv[i];
    if (op.compare(0, 4, "get=") == 0) {
      int speed = 0x77;
      unsigned rc = ZDUAPI_GetTargetLinkSpeed(port, atoi(op.c_str() + 4), &speed);
      fprintf(stderr, "get %u 0x%x\n", rc, static_cast<unsigned>(speed));
    } else if (op.compare(0, 4, "set=") == 0) {
      char *colon = nullptr;
      int number = static_cast<int>(strtol(op.c_str() + 4, &colon, 10));
      int speed = static_cast<int>(strtol(colon + 1, nullptr, 16));
      fprintf(stderr, "set %u\n", ZDUAPI_SetTargetLinkSpeed(port, number, speed));
    } else if (op.compare(0, 4, "all=") == 0) {
      uint64_t wwpn = ~0ull;
      unsigned rc = ZDUAPI_SetTargetLinkSpeedToAlltargets(port, static_cast<int>(strtol(op.c_str() + 4, nullptr, 16)),
                                                           &wwpn, sizeof wwpn);
      const uint8_t *b = reinterpret_cast<const uint8_t *>(&wwpn);
      fprintf(stderr, "all %u %02x%02x%02x%02x%02x%02x%02x%02x\n", rc, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
    } else if (op == "index") {
      uint32_t index = 77;
      unsigned rc = ZDUAPI_GetPortIndex(port, &index);
      fprintf(stderr, "index %u %u\n", rc, index);
    } else if (op == "port") {
      fprintf(stderr, "port %u\n", ZDUAPI_UpdatePortProperty(port));
    } else if (op.compare(0, 7, "target=") == 0) {
      fprintf(stderr, "target %u\n", ZDUAPI_UpdateDiscTargetProperty(port, atoi(op.c_str() + 7)));
    } else {
      return 5;
    }
  }
  ZDUAPI_Uninitialize();
  return 0;
}

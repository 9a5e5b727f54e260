// A program of its own that reads and switches one port's beacon through the
// library API, and runs the engine's beacon display and toggle on the port's
// live record; one line per result on standard error.
//   test_e2e_beacon_client <wwpn as 16 hex digits> <op>...
// ops: get, set=<kind>, word (the worker's own read), display, toggle, xml
// (the engine's XML output for the ops that follow).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/CoreConsole.h"
#include "diag/AdapterBeacon.h"
#include "output/EngineServices.h"
#include "tests/e2e/api_port.h"
#include "zduapi/src/zduapi.h"

namespace {

void Print(const char *line) { fprintf(stderr, "print: %s\n", line); }


}  // namespace

int main(int argc, char **argv) {
  setvbuf(stderr, nullptr, _IONBF, 0);
  if (argc < 2 || strlen(argv[1]) != 16) return 2;
  if (ZDUAPI_Initialize(0, nullptr) != 0) return 3;
  CoreSetPrintSink(Print);
  ZDUAPISDMDevice *port = e2e::FindPort(argv[1]);
  if (!port) {
    fprintf(stderr, "no port\n");
    return 4;
  }
  for (int i = 2; i < argc; ++i) {
    std::string op = argv[i];
    if (op == "get") {
      int32_t state = 77;
      unsigned rc = ZDUAPI_GetAdapterBeaconStatus(port, &state);
      fprintf(stderr, "get %u %d\n", rc, state);
    } else if (op.compare(0, 4, "set=") == 0) {
      fprintf(stderr, "set %u\n", ZDUAPI_UpdateAdapterBeaconStatus(port, atoi(op.c_str() + 4)));
    } else if (op == "word") {
      uint32_t word = 0x77;
      int rc = GetAdapterBeaconStatus(GetSDMDevice(port), &word);
      fprintf(stderr, "word %d 0x%x\n", rc, word);
    } else if (op == "display") {
      fprintf(stderr, "display %d\n", DisplayBeaconStatusOfSingleHBA(GetSDMDevice(port)));
    } else if (op == "toggle") {
      fprintf(stderr, "toggle %d\n", SetAdapterBeacon(GetSDMDevice(port)));
    } else if (op == "xml") {
      bXmlOutPut = 1;
    } else {
      return 5;
    }
  }
  ZDUAPI_Uninitialize();
  return 0;
}

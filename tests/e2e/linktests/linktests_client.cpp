// A program of its own that runs loopback and read/write buffer tests on one
// port through the library API; one line per result on standard error.
//   test_e2e_linktests_client <wwpn as 16 hex digits> <op>...
// ops: lb=<loopback type>:<pattern kind>:<size>, rw=<count>:<size>,
// defaults=<kind>.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diag/LoopbackTest.h"
#include "diag/RWBufferTest.h"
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
    DiagTable t;
    memset(&t, 0, sizeof t);
    memset(t.DataPattern, 0x3C, 8);
    t.TestIncrement = 1;
    if (op.compare(0, 3, "lb=") == 0) {
      unsigned type = 0, kind = 0;
      int size = 0;
      if (sscanf(op.c_str() + 3, "%u:%u:%d", &type, &kind, &size) != 3) return 5;
      t.LoopbackType = type;
      t.DataPatternKind = kind;
      t.DataSize = size;
      LoopbackTestResult r = ZDUAPI_DiagnosticsLoopBackTest(port, &t);
      fprintf(stderr, "lb %u \"%s\" %u %u %u %u size %d\n", r.TestResult, r.StatusText, r.CrcErrorCount,
              r.DisparityErrorCount, r.FrameLengthErrorCount, r.ResultCode, t.DataSize);
    } else if (op.compare(0, 3, "rw=") == 0) {
      if (sscanf(op.c_str() + 3, "%d:%d", &t.TestCount, &t.DataSize) != 2) return 5;
      t.DataPatternKind = 5;
      RWBufferTestResult *list = ZDUAPI_DiagnosticsReadWriteBufferTest(port, &t);
      if (!list) fprintf(stderr, "rw none\n");
      for (RWBufferTestResult *r = list; r; r = r->pNext)
        fprintf(stderr, "rw %02x%02x%02x %d \"%s\" %d %d \"%s\"\n", r->PortId[0], r->PortId[1], r->PortId[2], r->Status,
                r->StatusText, r->MiscompareCount, r->ResultCode, r->Message);
      ZDUAPI_FreeRWBufferTestResultList(list);
    } else if (op.compare(0, 9, "defaults=") == 0) {
      DiagTable d = ZDUAPI_ResetToDefaultSettings(port, atoi(op.c_str() + 9));
      fprintf(stderr, "defaults %d %d %d %u %u\n", d.TestCount, d.TestIncrement, d.DataSize, d.DataPatternKind,
              d.LoopbackType);
    } else {
      return 5;
    }
  }
  ZDUAPI_Uninitialize();
  return 0;
}

// A D-Port response from the adapter decoded through either interface, then
// shown as the engine's text and as the plug-in's result text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/CoreConsole.h"
#include "diag/DPortTest.h"
#include "plugin/port/PhysicalPortDPortDiagCmdsProcessor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // An exact-size copy: a read past the end is caught.
  std::vector<uint8_t> rsp(data, data + size);
  const uint8_t *p = rsp.empty() ? nullptr : rsp.data();
  for (bool second : {false, true}) {
    for (bool complete : {false, true}) {
      DPortTestResult r;
      memset(&r, 0, sizeof r);
      if (!hbacore::DecodeDPortResponse(p, size, second, complete, &r)) continue;
      DisplayAdapterDPortDiagnosticResult(nullptr, &r);
      char text[2048] = {};
      PhysicalPortDPortDiagCmdsProcessor::BuildResultText(second, r, text, sizeof text);
      if (text[sizeof text - 1] != 0) __builtin_trap();
    }
  }
  return 0;
}

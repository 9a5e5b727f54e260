// The bandwidth monitor's settings: a name and a value line through the
// parser into the table, and the congestion monitors' export names of a
// LogToFile value. An accepted setting must be stored and read back, and
// the reason must stay within the caller's buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diag/BandwidthMonitor.h"
#include "diag/ScmMonitor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size < 1023 ? size : 1023);
  text = text.substr(0, strlen(text.c_str()));
  const size_t cut = text.find('\n');
  const std::string name = text.substr(0, cut);
  const std::string value = cut == std::string::npos ? "" : text.substr(cut + 1);
  InitializeUserMonitoringParams();
  char message[24];
  memset(message, 'x', sizeof message);
  const int rc = ParseUserMonitoringParams(name.c_str(), value.c_str(), message, sizeof message);
  if (rc != 0 && memchr(message, 0, sizeof message) == nullptr) __builtin_trap();
  if (rc == 0) {
    if (AddUserMonitoringParamValue(name.c_str(), value.c_str()) != 0) __builtin_trap();
    if (GetUserMonitoringParamValue(name.c_str()) != atoi(value.c_str())) __builtin_trap();
  }
  for (hbacore::ScmMonitorKind kind : {hbacore::ScmMonitorKind::FirstGeneration, hbacore::ScmMonitorKind::Initiator,
                                       hbacore::ScmMonitorKind::Targets})
    hbacore::ScmExportPath(kind, text.c_str());
  return 0;
}

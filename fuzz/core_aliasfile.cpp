// Fuzz target: the alias files as other programs may leave them. The input
// is the global file; the port's alias is read from it, written into it and
// read back, and every line that does not start with the port's key must
// come out unchanged.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/PadmPreference.h"
#include "core/SdmDevice.h"
#include "output/AdapterAlias.h"

namespace {

const char kKey[] = "adapter.wwnn.20-00-00-11-22-33-44-55.wwpn.21-00-00-11-22-33-44-55.name";

const std::string &workDir() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/fuzz-alias-XXXXXX";
    return std::string(mkdtemp(tmpl) ? tmpl : "/nonexistent");
  }();
  return dir;
}

std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The file's lines that are not the key's, each with its line end.
std::vector<std::string> otherLines(const std::string &text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    bool keys = line.compare(0, sizeof kKey - 1, kKey) == 0 &&
                (line.size() == sizeof kKey - 1 || line[sizeof kKey - 1] == '=');
    if (!keys) out.push_back(line);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static SDMDevice device = [] {
    SDMDevice d;
    memset(&d, 0, sizeof d);
    sdm::Set16(d.DeviceChipProperty, 2, 0x8000);
    const uint8_t wwnn[8] = {0x20, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55};
    const uint8_t wwpn[8] = {0x21, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55};
    memcpy(d.DeviceNodeProperty, wwnn, 8);
    memcpy(d.DevicePortProperty, wwpn, 8);
    return d;
  }();
  const std::string global = workDir() + "/global", local = workDir() + "/local";
  snprintf(g_GlobalAliasFileName, 260, "%s", global.c_str());
  snprintf(g_AliasFileName, 260, "%s", local.c_str());
  const std::string before(reinterpret_cast<const char *>(data), size);
  {
    std::ofstream(global, std::ios::binary | std::ios::trunc) << before;
  }
  char buf[600];
  GetAdapterAliasEx(&device, 1, sizeof buf, buf);
  GetAdapterAlias(&device, buf, 1, 0);
  GetAdapterAliasEx(&device, 0, 8, buf);
  if (SetAdapterAlias(&device, "fuzzed alias", 1) != 0) abort();
  if (GetAdapterAliasEx(&device, 1, sizeof buf, buf) != 0 || strcmp(buf, "fuzzed alias") != 0) abort();
  const std::string after = slurp(global);
  if (before.find('\0') == std::string::npos && otherLines(after) != otherLines(before)) abort();
  if (slurp(local) != after) abort();
  return 0;
}

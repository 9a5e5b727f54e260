// The engine's identifier and address parsers over the lines of the input:
// adapter, target and LUN forms, target names with a LUN, IPv4 texts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cli/EngineRun.h"
#include "cli/IdentifierParsers.h"
#include "output/EngineServices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i)
    if (i == text.size() || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  while (lines.size() < 3) lines.push_back("");
  for (const std::string &l : lines) {
    const char *t = l.c_str();
    InitializeParameters();
    int rc = ParseHBAId(t);
    if ((rc != 0) != (bParseErr != 0)) __builtin_trap();
    if (rc == 0 && !bAllHBA && !bSearchByDevWWPN && !bSearchByDevNumber) __builtin_trap();
    if (bSearchByDevNumber && (deviceNumber < 0 || deviceNumber > 128)) __builtin_trap();
    InitializeParameters();
    rc = ParseTargetId(t);
    if ((rc != 0) != (bParseErr != 0)) __builtin_trap();
    InitializeParameters();
    ParseLunId(t);
    if (strlen(g_ParseErrorMessage) > 255) __builtin_trap();
    uint32_t addr = 0;
    int ok = inet_aton1(t, &addr);
    if (ok != 0 && ok != 1) __builtin_trap();
    if (ok && parse_inetaddr(t) != addr) __builtin_trap();
    int v = validate_ip(t);
    if (v != 0 && v != 583) __builtin_trap();
  }
  InitializeParameters();
  ParseTargetWWNAndLunId(lines[0].c_str(), lines[1].c_str(), lines[2].c_str());
  InitializeParameters();
  return 0;
}

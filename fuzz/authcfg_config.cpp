// Fuzz target: the authentication configuration file reader, writer and the
// searches of the edit commands over whatever the reader made of the input.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "authcfg/EDifConfig.h"

namespace {

std::string scratchDir() {
  static std::string dir;
  if (dir.empty()) {
    char tmpl[] = "/tmp/authcfg-fuzz-XXXXXX";
    const char *d = mkdtemp(tmpl);
    dir = d ? d : "/tmp";
  }
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string dir = scratchDir();
  const std::string in = dir + "/in.conf";
  const std::string out = dir + "/out.conf";
  FILE *f = fopen(in.c_str(), "wb");
  if (!f) return 0;
  if (size) fwrite(data, 1, size, f);
  fclose(f);

  EDifConfigNode *list = nullptr;
  if (CoreEDifConfigCreateListFromFile(&list, in.c_str()) == 1) {
    CoreEDifConfigDisplay(list);
    int pos = 0;
    configSearchGroupEntry(list, "rekey_1", "reauth_time", 5, &pos);
    configSearchSectionEntry(list, "algorithm_config", "esp_proposal", 9, &pos);
    configGetDisabledRemotesGroupIndex(list, "remote_", nullptr, 3, &pos);
    configGetDisabledRemotesGroupIndex(list, "disabled_remotes", nullptr, 2, &pos);
    configFindDuplicateStringValue(list, ".:-", 3);
    if (CoreEDifConfigWriteToFile(list, out.c_str()) == 1) {
      EDifConfigNode *again = nullptr;
      if (CoreEDifConfigCreateListFromFile(&again, out.c_str()) == 1) CoreEDifConfigDestroyList(&again);
    }
    CoreEDifConfigDestroyList(&list);
  }
  unlink(in.c_str());
  unlink(out.c_str());
  return 0;
}

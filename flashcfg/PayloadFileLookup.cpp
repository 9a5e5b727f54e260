// Payload file lookup by board ids.
#include "flashcfg/PayloadFileLookup.h"

#include <cstdio>

#include "core/CoreLog.h"
#include "core/PadmPreference.h"

namespace {

bool Readable(const char *path) {
  FILE *f = fopen(path, "r");
  if (!f) return false;
  fclose(f);
  return true;
}

}  // namespace

extern "C" {

int matching_payload_file_helper(const char *name, char *path, int size, int ssdid, int ssvid) {
  if (size <= 0) return 0;
  char prefix[260];
  snprintf(prefix, sizeof prefix, "x%04Xx%04X", static_cast<unsigned>(ssvid), static_cast<unsigned>(ssdid));
  const char *roots[] = {PADMGetInstallationDir(), PADMGetCurrentDir()};
  for (const char *root : roots) {
    snprintf(path, static_cast<size_t>(size), "%s/data/%s_%s", root ? root : "", prefix, name);
    PADMLogMessage(CORE_MSG_DEBUG, "FindMatchingPayloadFile: trying %s", path);
    if (Readable(path)) return 1;
  }
  return 0;
}

int FindMatchingPayloadFile(const char *name, char *path, int size, int ssdid, int ssvid) {
  if (!name || !path) return 0;
  return matching_payload_file_helper(name, path, size, ssdid, ssvid);
}

}  // extern "C"

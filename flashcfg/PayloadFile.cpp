// Payload file and converged board configuration template lookup.
#include "flashcfg/PayloadFile.h"

#include <sys/stat.h>

#include <cstdio>

#include "core/AdapterFamilies.h"
#include "core/CoreFile.h"
#include "flashcfg/FwAreaSupport.h"

namespace {

bool Readable(const char *path) {
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  FILE *f = CoreOpenRegularStream(path, "r", 0);
  if (!f) return false;
  fclose(f);
  return true;
}

// Formats into path; false when the text did not fit.
bool Form(char *path, int size, const char *format, const char *a, const char *b, const char *c) {
  if (size <= 0) return false;
  const int n = snprintf(path, static_cast<size_t>(size), format, a, b, c);
  return n >= 0 && n < size;
}

}  // namespace

extern "C" {

int matching_payload_file_helper(const char *name, char *path, int size, int ssdid, int ssvid) {
  char prefix[260];
  snprintf(prefix, sizeof prefix, "x%04Xx%04X", static_cast<unsigned>(ssvid), static_cast<unsigned>(ssdid));
  // Only the installation's own data folder holds payloads: a directory
  // that is not known never turns the name into one under "/data".
  const char *root = fwarea::InstallationDir();
  if (!root[0]) {
    fwarea::Debug("FindMatchingPayloadFile: installation directory unknown, no payload %s_%s", prefix, name);
    if (size > 0) path[0] = 0;
    return 0;
  }
  if (!Form(path, size, "%s/data/%s_%s", root, prefix, name)) {
    fwarea::Debug("FindMatchingPayloadFile: path of %s_%s does not fit %d bytes", prefix, name, size);
    if (size > 0) path[0] = 0;
    return 0;
  }
  fwarea::Debug("FindMatchingPayloadFile: looking for %s", path);
  return Readable(path) ? 1 : 0;
}

int FindMatchingPayloadFile(const char *name, char *path, int size, int ssdid, int ssvid) {
  if (!name || !path) return 0;
  return matching_payload_file_helper(name, path, size, ssdid, ssvid);
}

int FindBrdCfgTemplateDir(char *path, uint32_t, uint32_t, uint32_t vcxType, uint32_t size) {
  if (!path) return -1;
  if (CoreFamilyTraits(static_cast<int32_t>(vcxType))->areaKind != kAreaKindK9T) {
    fwarea::Debug("FindBrdCfgTemplateDir: no board config template for VCX type %u", vcxType);
    return 19;
  }
  const int room = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
  const bool fits = Form(path, room, "%s/%s/%s", fwarea::InstallationDir(), "data", "brdcfg.dat");
  if (fits && Readable(path)) return 0;
  fwarea::Debug("FindBrdCfgTemplateDir: %s not found", path);
  return 194;
}

}  // extern "C"

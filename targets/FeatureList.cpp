// Driver feature list: the built-in table with current values from the
// driver's options line.
#include "targets/FeatureList.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "core/ZdCalls.h"

namespace {

constexpr uint32_t kStatusGeneral = 0x20000064;
constexpr uint32_t kStatusBufferTooSmall = 0x20000072;

struct Row {
  uint32_t id;
  const char *name;
  uint32_t group, min, max, def, cur;
};
const Row kTable[] = {
    {1, "Persistent Only", 2, 0, 1, 0, 0}, {2, "Persistent+New", 2, 0, 1, 1, 1}, {16, "New Only", 2, 0, 2, 2, 2},
    {4, "Bind by WWPN", 1, 0, 1, 1, 1},    {8, "Bind by PID", 1, 0, 1, 0, 0},
};
constexpr uint32_t kRows = sizeof(kTable) / sizeof(kTable[0]);

bool g_lineOverride;
std::string g_lineForTest;

// Value of "<name>" (for example "Bind=") on the options line; false when absent.
bool OptionValue(const std::string &line, const char *name, long *value) {
  size_t p = line.find(name);
  if (p == std::string::npos) return false;
  const char *s = line.c_str() + p + strlen(name);
  char *end = nullptr;
  long v = strtol(s, &end, 0);
  if (end == s) return false;
  *value = v;
  return true;
}

std::string OptionsLine() {
  if (g_lineOverride) return g_lineForTest;
  static const char *kFiles[] = {"/etc/conf.modules", "/etc/modprobe.conf.local", "/etc/modprobe.conf",
                                 "/etc/modules.conf"};
  for (const char *f : kFiles) {
    FILE *fp = fopen(f, "r");
    if (!fp) continue;
    char buf[4096];
    std::string found;
    while (fgets(buf, sizeof(buf), fp)) {
      const char *p = buf;
      while (*p == ' ' || *p == '\t') p++;
      if (*p == '#') continue;
      if (strstr(p, "options zdafc")) {
        found = p;
        break;
      }
    }
    fclose(fp);
    return found;  // only the first file that opens is used
  }
  return std::string();
}

}  // namespace

extern "C" {

void HbaFeatureSetOptionLineForTest(const char *line) {
  g_lineOverride = line != nullptr;
  g_lineForTest = line ? line : "";
}

uint32_t SDGetHbaSupportedFeatureList(uint32_t handle, HbaFeatureList *list, uint32_t, uint32_t) {
  if (!list) return kStatusGeneral;
  (void)handle;
  if (list->Count < kRows) {
    list->Count = kRows;
    return kStatusBufferTooSmall;
  }
  std::string line = OptionsLine();
  long bind = -1, cfg = -1;
  bool hasBind = OptionValue(line, "Bind=", &bind);
  bool hasCfg = OptionValue(line, "ConfigRequired=", &cfg);
  HbaFeature *entries = list->Entry;
  for (uint32_t i = 0; i < kRows; i++) {
    HbaFeature &e = entries[i];
    memset(&e, 0, sizeof(e));
    e.Version = 1;
    e.RecordSize = sizeof(HbaFeature);
    e.FeatureId = kTable[i].id;
    e.OptionGroup = kTable[i].group;
    e.MinValue = kTable[i].min;
    e.MaxValue = kTable[i].max;
    e.DefaultValue = kTable[i].def;
    e.CurrentValue = kTable[i].cur;
    e.Flags = 2 | 0x60;
    snprintf(e.Name, sizeof(e.Name), "%s", kTable[i].name);
    if (e.OptionGroup == 1 && hasBind) {
      if (bind == 0 || bind == 1) e.CurrentValue = (e.FeatureId == 4) ? (bind == 0) : (bind == 1);
      e.Flags |= 0x10;
    } else if (e.OptionGroup == 2 && hasCfg) {
      if (e.FeatureId == 1) e.CurrentValue = static_cast<uint32_t>(cfg);
      if (e.FeatureId == 2) e.CurrentValue = cfg == 0;
      if (e.FeatureId == 16) e.CurrentValue = cfg == 2;
      e.Flags |= 0x10;
    }
  }
  list->Count = kRows;
  return 0;
}

}  // extern "C"

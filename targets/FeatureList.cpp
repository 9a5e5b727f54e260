// Driver feature list: the built-in table with current values from the
// driver's options line, and feature changes written back into that line.
#include "targets/FeatureList.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/TextCopy.h"
#include "core/ZdCalls.h"
#include "targets/FoRecords.h"
#include "targets/StoreFiles.h"

namespace {

constexpr uint32_t kStatusGeneral = 0x20000064;
constexpr uint32_t kStatusBufferTooSmall = 0x20000072;
constexpr uint32_t kStatusBadFeature = 0x20000073;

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

const char *const kModulesFiles[] = {"/etc/conf.modules", "/etc/modprobe.conf.local", "/etc/modprobe.conf",
                                     "/etc/modules.conf"};

enum { kBind = 0, kConfigRequired = 1 };  // the two option records

bool KnownId(uint32_t id) { return id == 1 || id == 2 || id == 4 || id == 8 || id == 16; }

const Row *FindRow(uint32_t id) {
  for (const Row &r : kTable) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

void Templates(DriverOptionParam *p) {
  memset(p, 0, 2 * sizeof *p);
  hbacore::CopyText(p[kBind].Name, sizeof p[kBind].Name, "Bind=");
  hbacore::CopyText(p[kConfigRequired].Name, sizeof p[kConfigRequired].Name, "ConfigRequired=");
}

// The words of a text, split at blanks, tabs and newlines.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    size_t s = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n') ++i;
    if (i > s) out.push_back(text.substr(s, i - s));
  }
  return out;
}

bool StartsWith(std::string_view w, const char *name) { return w.substr(0, strlen(name)) == name; }

bool InstanceDriver(uint32_t handle, uint32_t &instance, char (&driver)[16]) {
  if (zdapi_get_api_inst_by_handle(handle, &instance) != 0) return false;
  return FoInstanceDriverName(instance, driver);
}

// The driver's options line: its offset and length in the modules file.
struct OptLine {
  std::string path, text;
  size_t at = std::string::npos, length = 0;
};

uint32_t FindOptionsLine(const char *driver, OptLine &l) {
  if (fo_files::ReadFirst({kModulesFiles[0], kModulesFiles[1], kModulesFiles[2], kModulesFiles[3]}, SIZE_MAX, l.path,
                          l.text) != fo_files::ReadResult::Ok) {
    return kFoNotAccessible;
  }
  for (std::string_view line : fo_files::Lines(l.text)) {
    if (fo_files::OptionsMatch(line, driver) == std::string_view::npos) continue;
    l.at = static_cast<size_t>(line.data() - l.text.data());
    l.length = line.size();
    return kFoOk;
  }
  return kFoNotAccessible;
}

// Applies the option of a feature's group when the option was found.
void MapValue(HbaFeature &e, const DriverOptionParam *p) {
  if (e.OptionGroup == 1 && p[kBind].Set) {
    uint32_t bind = p[kBind].Value;
    if (bind == 0 || bind == 1) {
      if (e.FeatureId == 4) e.CurrentValue = bind == 0;
      if (e.FeatureId == 8) e.CurrentValue = bind == 1;
    }
    e.Flags |= 0x10;
  } else if (e.OptionGroup == 2 && p[kConfigRequired].Set) {
    uint32_t cfg = p[kConfigRequired].Value;
    if (e.FeatureId == 1) e.CurrentValue = cfg;
    if (e.FeatureId == 2) e.CurrentValue = cfg == 0;
    if (e.FeatureId == 16) e.CurrentValue = cfg == 2;
    e.Flags |= 0x10;
  }
}

void FillEntry(HbaFeature &e, const Row &r, const DriverOptionParam *p) {
  memset(&e, 0, sizeof(e));
  e.Version = 1;
  e.RecordSize = sizeof(HbaFeature);
  e.FeatureId = r.id;
  e.OptionGroup = r.group;
  e.MinValue = r.min;
  e.MaxValue = r.max;
  e.DefaultValue = r.def;
  e.CurrentValue = r.cur;
  e.Flags = 2 | 0x60;
  hbacore::CopyText(e.Name, sizeof(e.Name), r.name);
  MapValue(e, p);
}

// Requests the option that sets feature `id` to 1.
void Request(DriverOptionParam *p, uint32_t id) {
  DriverOptionParam &o = (id == 4 || id == 8) ? p[kBind] : p[kConfigRequired];
  o.Set = 1;
  o.Remove = 0;
  switch (id) {
    case 1: o.Value = 1; break;
    case 2: o.Value = 0; break;
    case 16: o.Value = 2; break;
    case 8: o.Value = 1; break;
    case 4: o.Value = 0; o.Remove = 1; break;
    default: break;
  }
}

}  // namespace

namespace fo_features {

void ParseOptions(std::string_view line, DriverOptionParam *params) {
  Templates(params);
  for (std::string_view w : Words(line)) {
    for (int i = 0; i < 2; ++i) {
      size_t len = strlen(params[i].Name);
      if (!StartsWith(w, params[i].Name) || w.size() <= len) continue;
      std::string rest(w.substr(len));
      unsigned v = 0;
      if (sscanf(rest.c_str(), "%u", &v) != 1) continue;
      params[i].Value = v;
      params[i].Set = 1;
      break;
    }
  }
}

std::string BuildOptionsLine(const char *oldLine, const char *driver, DriverOptionParam *params) {
  std::string head = std::string("options ") + driver;
  std::string out;
  if (!oldLine) {
    out = "\n" + head;
  } else {
    out = head;
    std::string_view old(oldLine);
    size_t end = fo_files::OptionsMatch(old, driver);
    for (std::string_view w : Words(old.substr(end == std::string_view::npos ? old.size() : end))) {
      int which = StartsWith(w, "Bind=") ? kBind : StartsWith(w, "ConfigRequired=") ? kConfigRequired : -1;
      if (which < 0) {
        out += ' ';
        out.append(w);
        continue;
      }
      DriverOptionParam &o = params[which];
      o.Set = 0;
      if (!o.Remove) out += " " + std::string(o.Name) + std::to_string(o.Value);
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (params[i].Set) out += " " + std::string(params[i].Name) + std::to_string(params[i].Value);
  }
  out += '\n';
  return out;
}

}  // namespace fo_features

extern "C" {

uint32_t zdapi_check_feature_value(uint32_t featureId, uint32_t value) {
  const Row *r = FindRow(featureId);
  if (!r || value < r->min || value > r->max) return 1;
  return 0;
}

uint32_t zdapi_get_drv_param_optline(uint32_t instance, char *line) {
  if (!line) return kStatusGeneral;
  char driver[16];
  if (!FoInstanceDriverName(instance, driver)) return kFoNotAccessible;
  OptLine l;
  uint32_t rc = FindOptionsLine(driver, l);
  if (rc != kFoOk) return rc;
  if (l.length >= kOptLineSize) return kFoNotAccessible;  // longer than the line buffer
  memcpy(line, l.text.data() + l.at, l.length);
  line[l.length] = 0;
  return kFoOk;
}

uint32_t zdapi_set_drv_param_optline(uint32_t instance, const char *line) {
  if (!line) return kStatusGeneral;
  char driver[16];
  if (!FoInstanceDriverName(instance, driver)) return kFoNotAccessible;
  size_t n = strnlen(line, kOptLineSize);
  if (n >= kOptLineSize) return kFoNotAccessible;
  fo_files::StoreLock store;
  if (!store.held()) return kFoNotAccessible;
  OptLine l;
  if (fo_files::ReadFirst({kModulesFiles[0], kModulesFiles[1], kModulesFiles[2], kModulesFiles[3]}, SIZE_MAX, l.path,
                          l.text) != fo_files::ReadResult::Ok) {
    return kFoNotAccessible;
  }
  std::string out;
  out.reserve(l.text.size() + n);
  bool replaced = false;
  for (std::string_view old : fo_files::Lines(l.text)) {
    if (fo_files::OptionsMatch(old, driver) == std::string_view::npos) {
      out.append(old);
      continue;
    }
    if (old.size() >= kOptLineSize) return kFoNotAccessible;
    out.append(line, n);
    replaced = true;
  }
  if (!replaced) out.append(line, n);
  return fo_files::ReplaceFile(l.path, out, 0644) ? kFoOk : kFoNotAccessible;
}

uint32_t zdapi_get_drv_params(uint32_t handle, DriverOptionParam *params) {
  if (!params) return kStatusGeneral;
  Templates(params);
  uint32_t instance = 0;
  char driver[16];
  if (!InstanceDriver(handle, instance, driver)) return kStatusGeneral;
  // The line is written with its terminator: no need to clear 64 KiB first.
  std::unique_ptr<char[]> line(new char[kOptLineSize]);
  uint32_t rc = zdapi_get_drv_param_optline(instance, line.get());
  if (rc == kFoNotAccessible) return kFoOk;  // no options line
  if (rc != kFoOk) return rc;
  fo_features::ParseOptions(line.get(), params);
  return kFoOk;
}

uint32_t zdapi_set_drv_params(uint32_t handle, DriverOptionParam *params) {
  if (!params) return kStatusGeneral;
  uint32_t instance = 0;
  char driver[16];
  if (!InstanceDriver(handle, instance, driver)) return kStatusGeneral;
  // The line is changed as it is under the store's lock.
  fo_files::StoreLock store;
  if (!store.held()) return kFoNotAccessible;
  std::vector<char> line(kOptLineSize, 0);
  uint32_t rc = zdapi_get_drv_param_optline(instance, line.data());
  if (rc != kFoOk && rc != kFoNotAccessible) return rc;
  std::string out = fo_features::BuildOptionsLine(rc == kFoOk ? line.data() : nullptr, driver, params);
  rc = zdapi_set_drv_param_optline(instance, out.c_str());
  fo_files::RunDepmod();
  return rc;
}

uint32_t SDGetHbaSupportedFeatureList(uint32_t handle, HbaFeatureList *list, uint32_t, uint32_t) {
  if (!list) return kStatusGeneral;
  DriverOptionParam p[2];
  uint32_t rc = zdapi_get_drv_params(handle, p);
  if (rc != 0) return rc;
  if (list->Count < kRows) {
    list->Count = kRows;
    return kStatusBufferTooSmall;
  }
  for (uint32_t i = 0; i < kRows; i++) FillEntry(list->Entry[i], kTable[i], p);
  list->Count = kRows;
  return 0;
}

uint32_t SDGetHbaFeature(uint32_t handle, uint32_t featureId, HbaFeature *feature) {
  if (!feature) return kStatusGeneral;
  DriverOptionParam p[2];
  uint32_t rc = zdapi_get_drv_params(handle, p);
  if (rc != 0) return rc;
  const Row *r = FindRow(featureId);
  if (!r || !KnownId(featureId)) return kStatusBadFeature;
  FillEntry(*feature, *r, p);
  return 0;
}

uint32_t SDSetHbaFeature(uint32_t handle, uint32_t featureId, uint32_t value, uint32_t mode) {
  DriverOptionParam p[2];
  uint32_t rc = zdapi_get_drv_params(handle, p);
  if (rc != 0) return rc;
  if (mode > 1) return kStatusGeneral;
  if (!KnownId(featureId)) return kStatusBadFeature;
  // A value outside the feature's range changes nothing.
  if (zdapi_check_feature_value(featureId, value) != 0) return kStatusGeneral;
  DriverOptionParam &o = (featureId == 4 || featureId == 8) ? p[kBind] : p[kConfigRequired];
  o.Set = 0;
  if (value == 1 && mode == 0) Request(p, featureId);
  return zdapi_set_drv_params(handle, p);
}

uint32_t SDSetHbaFeatureList(uint32_t handle, const HbaFeatureSettingList *list) {
  if (!list) return kStatusGeneral;
  DriverOptionParam p[2];
  uint32_t rc = zdapi_get_drv_params(handle, p);
  if (rc != 0) return rc;
  for (DriverOptionParam &o : p) {
    o.Set = 0;
    o.Value = 0;
  }
  for (uint32_t i = 0; i < list->Count; ++i) {
    const HbaFeatureSetting &s = list->Entry[i];
    if (s.Mode > 1) return kStatusGeneral;
    if (!KnownId(s.FeatureId)) return kStatusBadFeature;
    if (s.Mode == 1 || zdapi_check_feature_value(s.FeatureId, s.Value) != 0 || s.Value != 1) continue;
    Request(p, s.FeatureId);
  }
  return zdapi_set_drv_params(handle, p);
}

}  // extern "C"

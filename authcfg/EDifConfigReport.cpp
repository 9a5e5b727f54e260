// Read-only side of the configuration: the file path, the directory lookup,
// the value reader, the load test, the display commands and the whole-file
// report.
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "authcfg/EDifConfig.h"
#include "authcfg/EDifHost.h"
#include "core/CoreInit.h"
#include "core/CoreLog.h"
#include "core/PadmPreference.h"
#include "output/XmlFrame.h"

namespace {

const char kRule28[] = "----------------------------";
const char kRule35[] = "-----------------------------------";
const char kRule37[] = "-------------------------------------";
const char kMask[] = "********";

bool eq(const char *a, const char *b) { return a && b && strcasecmp(a, b) == 0; }
bool has(const char *s, const char *part) { return s && part && strstr(s, part) != nullptr; }
const char *safe(const char *s) { return s ? s : ""; }

std::string xml(const char *s) { return hbacore::XmlEscaped(s); }

// The file loaded for one command; freed when the command ends.
struct Loaded {
  EDifConfigNode *list = nullptr;
  char path[260] = {0};
  int rc = -2;
  Loaded() {
    if (EDifConfigFilePath(path, sizeof path) == 0)
      rc = CoreEDifConfigCreateListFromFile(&list, path);
    else
      snprintf(path, sizeof path, "auth-els.conf");
  }
  ~Loaded() {
    if (list) CoreEDifConfigDestroyList(&list);
  }
  bool ok() const { return rc == 1; }
};

const char *modeMark(int mode) { return mode == 0 ? "" : mode == 2 ? " (RO)" : " (*)"; }

// "name: value" with the mark of its disabled mode; the shared secret shows
// as the mask.
void memberLine(EDifConfigNode *m, bool trim = true) {
  if (trim) CoreLTrim(m->name);
  const char *mark = modeMark(m->mode);
  if (eq(m->name, "shared_secret")) {
    edif::PrintLine("%s: %s%s", safe(m->name), kMask, mark);
  } else if (m->type == EDIF_KIND_INTEGER) {
    edif::PrintLine("%s: %d%s", safe(m->name), m->value.ival, mark);
  } else if (m->type == EDIF_KIND_STRING) {
    edif::PrintLine("%s: %s%s", safe(m->name), safe(m->value.sval), mark);
  }
}

void header(const char *rule, const char *text) {
  edif::PrintLine("%s", rule);
  edif::PrintLine("%s", safe(text));
  edif::PrintLine("%s", rule);
}

EConfigParameter *first() { return GetEConfigParameterList(); }

int readFailure(const Loaded &f) {
  edif::PrintLine("Error reading confile file (%s)!", f.path);
  return EDIF_STATUS_NOT_READABLE;
}

int intOf(EDifConfigNode *m) {
  if (m->type == EDIF_KIND_INTEGER) return m->value.ival;
  if (m->type == EDIF_KIND_STRING && m->value.sval) return static_cast<int>(strtol(m->value.sval, nullptr, 10));
  return 0;
}

}  // namespace

extern "C" {

int EDifConfigFilePath(char *path, size_t size) {
  if (!path || size == 0) return -1;
  path[0] = '\0';
  const char *dir = CoreGetEDiffConfigPath();
  if (!dir || !*dir) return -1;
  size_t limit = size < 260 ? size : 260;
  int n = snprintf(path, limit, "%s/%s", dir, "auth-els.conf");
  if (n < 0 || static_cast<size_t>(n) >= limit) {
    path[0] = '\0';
    return -1;
  }
  return 0;
}

int PADMSetEDiffConfigPath(void) {
  FILE *f = PADMOpenPreferenceFile(PADMGetConfigFileName(), 0);
  if (!f) return -1;
  auto done = [f](int rc) {
    PrefClosePreferenceFile(f);
    return rc;
  };
  char dir[260] = {0};
  char file[300];
  struct stat st;
  bool found = false;
  int rc = PADMPrefGetProperty(f, "node.agent.edif.config.path", dir);
  if (rc == 0) {
    snprintf(file, sizeof file, "%s/%s", dir, "auth-els.conf");
    found = stat(file, &st) == 0;
  } else if (rc != -1) {
    return done(rc);
  }
  if (!found) {
    memset(dir, 0, sizeof dir);
    rc = PADMPrefGetProperty(f, "node.agent.edif.source.path", dir);
    if (rc != 0) return done(rc);
    snprintf(file, sizeof file, "%s/%s", dir, "auth-els.conf");
    if (stat(file, &st) != 0) return done(-1);
  }
  if (S_ISREG(st.st_mode) && dir[0]) CoreSetEDiffConfigPath(dir);
  PADMLogMessage(CORE_MSG_DEBUG, "PADMSetEDiffConfigPath: path=%s", file);
  return done(0);
}

int GetEDifConfigAlgorithmKeyInfo(const char *member, char *buffer, int size) {
  Loaded f;
  PADMLogMessage(CORE_MSG_DEBUG, "GetEDifConfigAlgorithmKeyInfo: eDif conf file=%s", f.path);
  if (!f.ok()) return EDIF_STATUS_NOT_READABLE;
  int pos = 0;
  EDifConfigNode *m = configGetGroupIndex(f.list, member, member, 9, &pos);
  if (m) m = configSearch(f.list, member, 9, static_cast<int16_t>(pos));
  if (!m) return 1;
  if (!buffer || size <= 0) return EDIF_STATUS_REFUSED;
  CoreLTrim(m->name);
  if (m->type == EDIF_KIND_INTEGER) {
    snprintf(buffer, static_cast<size_t>(size), "%d", m->value.ival);
  } else if (m->type == EDIF_KIND_STRING || m->type == EDIF_KIND_COMMENT) {
    snprintf(buffer, static_cast<size_t>(size), "%s", safe(m->value.sval));
  } else {
    return EDIF_STATUS_REFUSED;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "GetEDifConfigAlgorithmKeyInfo: %s=%s", safe(member), buffer);
  return 0;
}

int TestEDiffConfig(void) {
  Loaded f;
  PADMLogMessage(CORE_MSG_DEBUG, "TestEDiffConfig: eDif conf file=%s", f.path);
  if (f.rc == 1) CoreEDifConfigDisplay(f.list);
  PADMLogMessage(CORE_MSG_DEBUG, "TestEDiffConfig: return %d", f.rc);
  return f.rc;
}

// ---------------------------------------------------------------------------
// Display commands.

int DisplayEDifConfigAuthElsLoadOption(EConfigParameter *record, int16_t group) {
  Loaded f;
  PADMLogMessage(CORE_MSG_DEBUG, "DisplayEDifConfigAuthElsLoadOption: eDif conf file=%s", f.path);
  if (!f.ok()) return readFailure(f);
  EConfigParameter *sel = first();
  if (!sel) return readFailure(f);
  PrintEConfigParametersList();
  CoreEDifConfigDisplay(f.list);
  const char *all[] = {"load", "send_thread_count", "vmware"};
  header(kRule28, record ? record->Group : "");
  int status = 1;
  for (const char *m : all) {
    if (!eq(sel->Name, m) && !eq(sel->Name, "auth-els")) continue;
    EDifConfigNode *node = configSearchGroupEntry(f.list, m, m, group, nullptr);
    if (!node) continue;
    if (eq(m, "send_thread_count") && node->type == EDIF_KIND_STRING)
      edif::PrintLine("Send Thread Count: %s", safe(node->value.sval));
    else
      memberLine(node);
    status = 0;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "DisplayEDifConfigAuthElsLoadOption: return %d", status);
  return status;
}

static int groupDisplay(EConfigParameter *record, int16_t group, const char *const *members, size_t count,
                        bool trim, const char *fn) {
  Loaded f;
  PADMLogMessage(CORE_MSG_DEBUG, "%s: eDif conf file=%s", fn, f.path);
  if (!f.ok()) return readFailure(f);
  EConfigParameter *sel = first();
  PrintEConfigParametersList();
  CoreEDifConfigDisplay(f.list);
  const char *groupName = record ? record->Group : "";
  header(kRule28, groupName);
  bool groupLine = false;
  for (EDifConfigNode *p = f.list; p; p = p->next)
    if (p->group == group && eq(p->name, groupName)) groupLine = true;
  std::string lastMember = sel ? sel->Name : "";
  int status = 1;
  if (groupLine && sel) {
    for (size_t i = 0; i < count; ++i) {
      if (!eq(sel->Name, members[i]) && !eq(sel->Name, "all")) continue;
      lastMember = members[i];
      EDifConfigNode *node = configSearchGroupEntry(f.list, groupName, members[i], group, nullptr);
      if (!node) continue;
      memberLine(node, trim);
      status = 0;
    }
  }
  if (status != 0) {
    if (group == 3)
      edif::PrintLine("Parameters not found (%s %s)!", groupName, lastMember.c_str());
    else
      edif::PrintLine("Parameter not found (%s)!", lastMember.c_str());
  }
  PADMLogMessage(CORE_MSG_DEBUG, "%s: return %d", fn, status);
  return status;
}

int DisplayEDifConfigRemotePortOption(EConfigParameter *record, int16_t group) {
  static const char *const members[] = {"wwpn", "wwpn_separator"};
  return groupDisplay(record, group, members, 2, true, "DisplayEDifConfigRemotePortOption");
}

int DisplayEDifConfigRekeyOption(EConfigParameter *record, int16_t group) {
  static const char *const members[] = {"reauth_time", "rekey_time", "reauth_rekey_jitter",
                                        "ike_auth_direct_child"};
  return groupDisplay(record, group, members, 4, false, "DisplayEDifConfigRekeyOption");
}

int DisplayEDifConfigSharedSecretKeyOption(EConfigParameter *record, int16_t group) {
  Loaded f;
  PADMLogMessage(CORE_MSG_DEBUG, "DisplayEDifConfigSharedSecretKeyOption: eDif conf file=%s", f.path);
  if (!f.ok()) return readFailure(f);
  EConfigParameter *sel = first();
  if (!sel) return 1;
  PrintEConfigParametersList();
  CoreEDifConfigDisplay(f.list);
  const char *selector = eq(sel->Name, "all") ? sel->Group : sel->Name;
  const char *groupName = record ? record->Group : "";
  int status = 1;
  for (EDifConfigNode *p = f.list; p; p = p->next) {
    if (p->group != group || !eq(p->name, selector)) continue;
    header(kRule37, groupName);
    EDifConfigNode *node = configSearchGroupEntry(f.list, groupName, "shared_secret", group, nullptr);
    if (!node) {
      edif::PrintLine("shared_secret: ");
      status = EDIF_STATUS_REFUSED;
      continue;
    }
    CoreLTrim(node->name);
    edif::PrintLine("%s: %s%s", safe(node->name), kMask, modeMark(node->mode));
    status = 0;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "DisplayEDifConfigSharedSecretKeyOption: return %d", status);
  return status;
}

int DisplayEDifConfigAlgorithmGroup(EConfigParameter *record, int16_t group) {
  Loaded f;
  PADMLogMessage(CORE_MSG_DEBUG, "DisplayEDifConfigAlgorithmGroup: eDif conf file=%s", f.path);
  if (!f.ok()) return readFailure(f);
  EConfigParameter *sel = first();
  PrintEConfigParametersList();
  CoreEDifConfigDisplay(f.list);
  header(kRule28, record ? record->Group : "");
  const char *name = sel ? sel->Name : nullptr;
  EDifConfigNode *node = nullptr;
  if (name && CoreIsAlgorithmConfigGroupMemberStr(name)) {
    int pos = 0;
    if (configGetGroupIndex(f.list, name, name, group, &pos))
      node = configSearch(f.list, name, group, static_cast<int16_t>(pos));
  }
  if (!node) {
    edif::PrintLine("Parameter key name invalid!");
    return 1;
  }
  CoreLTrim(node->name);
  if (node->type == EDIF_KIND_INTEGER)
    memberLine(node);
  else if (node->type == EDIF_KIND_STRING)
    edif::PrintLine("%s: %s%s", safe(node->name), safe(node->value.sval), node->mode ? " (*)" : "");
  return 0;
}

int CmdLineDisplayEDifRemoteGroup(void) {
  PrintEConfigParametersList();
  int status = EDIF_STATUS_REFUSED;
  for (EConfigParameter *r = GetEConfigParameterList(); r; r = r->next) {
    switch (r->GroupID) {
      case 1: status = DisplayEDifConfigAuthElsLoadOption(r, 1); break;
      case 2: status = DisplayEDifConfigRemotePortOption(r, 3); break;
      case 4: status = DisplayEDifConfigRekeyOption(r, 5); break;
      case 6: status = DisplayEDifConfigSharedSecretKeyOption(r, 7); break;
      case 8: status = DisplayEDifConfigAlgorithmGroup(r, 9); break;
      default: break;
    }
  }
  DeleteEConfigParametersList();
  return status;
}

// ---------------------------------------------------------------------------
// Whole-file report.

int DisplayHostEDifConfiguration(EDifConfigNode *list, int headerFlag, int footer) {
  const bool x = edif::XmlMode();
  if (x && headerFlag) XML_EmitMainHeader();
  if (!list) {
    const char *text = "Cryptelle config file not found!";
    if (x)
      XML_EmitStatusMessage(1, text, 0, 0, 1);
    else
      edif::PrintLine("%s", text);
    return EDIF_STATUS_NOT_READABLE;
  }
  if (x) edif::PrintLine("\t<auth-els>");
  std::string level1, level2;
  for (EDifConfigNode *n = list; n; n = n->next) {
    PADMLogMessage(CORE_MSG_DEBUG, "DisplayHostEDifConfiguration: name=%s group=%d cfgmode=%d", safe(n->name),
                   n->group, n->mode);
    const int g = n->group;
    const char *name = safe(n->name);
    const bool brace = n->type == EDIF_KIND_GROUP && (name[0] == '{' || name[0] == '}');
    if (n->type == EDIF_KIND_GROUP && !brace) {
      if (g >= 1 && g <= 8) {
        if (!x) {
          header(kRule35, name);
        } else if (g == 2 || g == 4 || g == 6 || g == 8) {
          level1 = name;
        } else if (g == 3 || g == 5 || g == 7) {
          level2 = name;
        }
      }
      continue;
    }
    if (brace) {
      if (!x) continue;
      const bool open = name[0] == '{';
      const char *ind = nullptr;
      const std::string *sec = nullptr;
      if (g == 2 || g == 4 || g == 6 || g == 8) ind = "\t\t", sec = &level1;
      if (g == 3 || g == 5) ind = "\t\t\t", sec = &level2;
      if (g == 7) ind = "\t\t\t\t", sec = &level2;
      if (g == 9) ind = "\t\t\t\t", sec = &level1;
      if (ind && !sec->empty())
        edif::PrintLine("%s<%s%s>", ind, open ? "" : "/", xml(sec->c_str()).c_str());
      continue;
    }
    if (n->type != EDIF_KIND_INTEGER && n->type != EDIF_KIND_STRING) continue;
    const bool secret = eq(name, "shared_secret");
    if (!x) {
      memberLine(n);
      continue;
    }
    CoreLTrim(n->name);
    std::string nm = xml(n->name);
    std::string value;
    if (n->type == EDIF_KIND_INTEGER)
      value = std::to_string(n->value.ival);
    else
      value = secret ? kMask : xml(n->value.sval);
    const char *ind = g == 1 ? "\t\t" : "\t\t\t\t";
    std::string mark;
    if (n->mode != 0) mark = (n->mode == 2 ? "(RO)" : "(*)");
    bool spaced = g == 1 || n->type == EDIF_KIND_INTEGER || (g == 5 && n->mode == 1);
    if (!mark.empty() && spaced) mark = " " + mark;
    if (g == 7 || g == 9 || (g == 3 && n->type == EDIF_KIND_INTEGER)) mark.clear();
    if (g == 7 && n->type == EDIF_KIND_INTEGER) ind = "\t\t\t\t\t";
    if (g == 9 && n->type == EDIF_KIND_INTEGER) ind = "\t\t\t\t\t";
    edif::PrintLine("%s<%s>%s%s</%s>", ind, nm.c_str(), value.c_str(), mark.c_str(), nm.c_str());
  }
  if (x) {
    edif::PrintLine("\t</auth-els>");
    XML_EmitStatusMessage(0, nullptr, 0, 0, footer);
  }
  return 0;
}

int DisplayEConfigAllRemoteGroups(void) {
  PADMLogMessage(CORE_MSG_DEBUG, "DisplayEConfigAllRemoteGroups: Enter");
  PrintEConfigParametersList();
  Loaded f;
  PADMLogMessage(CORE_MSG_DEBUG, "DisplayEConfigAllRemoteGroups: eDif conf file=%s", f.path);
  PADMLogMessage(CORE_MSG_DEBUG, "DisplayEConfigAllRemoteGroups: retVal=%d", f.rc);
  if (!f.ok()) {
    DeleteEConfigParametersList();
    return readFailure(f);
  }
  CoreEDifConfigDisplay(f.list);
  int status = 1;
  bool remoteShown = false;
  for (EConfigParameter *r = GetEConfigParameterList(); r; r = r->next) {
    switch (r->GroupID) {
      case 1: status = DisplayHostEDifConfiguration(f.list, 1, 1); break;
      case 2:
        if (r->Type == 6) {
          for (EDifConfigNode *p = f.list; p; p = p->next) {
            const char *at = p->name ? strstr(p->name, "remote_") : nullptr;
            if (!at) continue;
            header(kRule28, at);
            remoteShown = true;
            for (const char *m : {"wwpn", "wwpn_separator"}) {
              EDifConfigNode *node = configSearchGroupEntry(f.list, p->name, m, 3, nullptr);
              if (node) memberLine(node), status = 0;
            }
          }
        }
        if (!remoteShown) {
          edif::PrintLine("Remote port not found.");
          status = 0;
        }
        break;
      case 4:
        for (EDifConfigNode *p = f.list; p; p = p->next) {
          const char *at = nullptr;
          for (const char *k : {"rekey_1", "rekey_2", "rekey_3"})
            if (!at && p->name) at = strstr(p->name, k);
          if (!at) continue;
          header(kRule28, at);
          for (const char *m : {"reauth_time", "rekey_time", "reauth_rekey_jitter", "ike_auth_direct_child"}) {
            EDifConfigNode *node = configSearchGroupEntry(f.list, p->name, m, 5, nullptr);
            if (node) memberLine(node), status = 0;
          }
        }
        break;
      case 6:
        for (EDifConfigNode *p = f.list; p; p = p->next) {
          if (!has(p->name, "shared_secret_")) continue;
          header(kRule28, p->name);
          EDifConfigNode *node = configSearchGroupEntry(f.list, p->name, "shared_secret", 7, nullptr);
          if (!node) {
            PADMLogMessage(CORE_MSG_DEBUG, "DisplayEConfigAllRemoteGroups:  Calling configGetSharedSecretGroupIndex()..");
            node = configGetSharedSecretGroupIndex(f.list, "shared secret_1", "=", 7, nullptr);
          }
          if (node) {
            edif::PrintLine("shared_secret: %s%s", kMask, modeMark(node->mode));
            status = 0;
          }
        }
        break;
      case 8: {
        header(kRule28, r->Group);
        for (const char *m : {"esp_proposal", "ike_proposal"}) {
          int pos = 0;
          if (!configGetGroupIndex(f.list, m, m, 9, &pos)) continue;
          EDifConfigNode *node = configSearch(f.list, m, 9, static_cast<int16_t>(pos));
          if (node) memberLine(node), status = 0;
        }
        break;
      }
      default: break;
    }
  }
  DeleteEConfigParametersList();
  PADMLogMessage(CORE_MSG_DEBUG, "DisplayEConfigAllRemoteGroups: Return %d", status);
  return status;
}

int GetEDifConfigOverrideLowerLimitOption(void) {
  PADMLogMessage(CORE_MSG_DEBUG, "GetEDifConfigOverrideLowerLimitOption: Enter");
  Loaded f;
  PADMLogMessage(CORE_MSG_DEBUG, "GetEDifConfigOverrideLowerLimitOption: eDif conf file=%s", f.path);
  if (!f.ok()) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetEDifConfigOverrideLowerLimitOption: Error reading confile file (%s)!",
                   f.path);
    return f.rc;
  }
  CoreEDifConfigDisplay(f.list);
  // Only an active override_lower_limits member that holds the code counts.
  int result = 0;
  for (EDifConfigNode *p = f.list; p; p = p->next) {
    if (p->group != 5 || !eq(p->name, "override_lower_limits")) continue;
    PADMLogMessage(CORE_MSG_DEBUG, "GetEDifConfigOverrideLowerLimitOption: Section %s", p->name);
    EDifConfigNode *m = configSearchGroupEntry(f.list, "override_lower_limits", "override_lower_limits", 5, nullptr);
    if (!m) {
      PADMLogMessage(CORE_MSG_DEBUG, "GetEDifConfigOverrideLowerLimitOption: override lower limits option not present");
      result = 0;
      continue;
    }
    result = (m->mode == EDIF_MODE_ACTIVE && static_cast<uint32_t>(intOf(m)) == EDifGetOverrideAccessCode()) ? 1 : 0;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "GetEDifConfigOverrideLowerLimitOption:  Return %d", result);
  return result;
}

}  // extern "C"

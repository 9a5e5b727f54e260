// Words of the engine's encryption-configuration commands: the mappings of
// option, group and section words to the file's names, the two validators
// and the option records the display and edit commands work from.
#include <strings.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "authcfg/EDifConfig.h"
#include "core/CoreLog.h"
#include "output/EngineServices.h"
#include "zduapi/src/common/src/utils.h"

namespace {

bool eq(const char *a, const char *b) { return a && b && strcasecmp(a, b) == 0; }
bool has(const char *s, const char *part) { return s && part && strstr(s, part) != nullptr; }
const char *safe(const char *s) { return s ? s : "(null)"; }

EConfigParameter *gHead = nullptr;

// Option words compared in their "-" form: a leading "/" or "--" reads as "-".
std::string optionWord(const char *w) {
  if (!w) return std::string();
  if (w[0] == '/') return std::string("-") + (w + 1);
  if (w[0] == '-' && w[1] == '-') return std::string(w + 1);
  return std::string(w);
}

// A mapping that remembers its last result, returned when it is asked with
// no word.
struct Remembered {
  char text[128] = {0};
  bool set = false;
  const char *keep(const char *r) {
    snprintf(text, sizeof text, "%s", r);
    set = true;
    return r;
  }
  const char *last() const { return set ? text : nullptr; }
};

struct KeyRow {
  const char *option;
  const char *key;
  const char *member;  // GetGroupMemberName; nullptr: the word unchanged
  bool memberSlash;    // the "/" form maps too
};

const KeyRow kKeys[] = {
    {"-load", "load", "load", true},
    {"-vmware", "vmware", "vmware", true},
    {"-lchkr", "activate_mutex_checker", nullptr, false},
    {"-separator", "wwpn_separator", "wwpn_separator", true},
    {"-wwpn", "wwpn", "wwpn", true},
    {"-keysize", "key_size", nullptr, false},
    {"-reauthtime", "reauth_time", "reauth_time", false},
    {"-rekeytime", "rekey_time", "rekey_time", false},
    {"-secretkey", "shared_secret", "shared_secret", false},
    {"-reauth_retry_time", "reauth_retry_time", nullptr, false},
    {"-jittertime", "reauth_rekey_jitter", "reauth_rekey_jitter", false},
    {"-ikeauth", "ike_auth_direct_child", "ike_auth_direct_child", false},
    {"-esp", "esp_proposal", "esp_proposal", false},
    {"-ike", "ike_proposal", "ike_proposal", false},
    {"-gmac", "disable_encryption", nullptr, false},
};

Remembered gKey, gMember, gGroup, gSubGroup, gFromMember;

// Formats a validator's message into the caller's buffer (256 bytes) and
// marks the parse error.
void message(char *buf, const char *format, ...) __attribute__((format(printf, 2, 3)));
void message(char *buf, const char *format, ...) {
  bParseErr = 1;
  if (!buf) return;
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, 256, format, ap);
  va_end(ap);
}

int wwnParse(const char *text, uint8_t *out) { return WWNatoi(text, out); }

int number(const char *text) { return CheckNumber(text); }

// 0 and the name in targetWWPortName when the text is a WWPN (a non-zero one
// where asked); otherwise the message and a non-zero result.
int checkWwpn(const char *value, bool nonZero, char *msg) {
  int rc = wwnParse(value, targetWWPortName);
  if (rc != 0) {
    message(msg, "Invalid wwpn (%s)!", safe(value));
    return rc;
  }
  if (nonZero) {
    bool zero = true;
    for (uint8_t b : targetWWPortName) zero = zero && b == 0;
    if (zero) {
      message(msg, "Invalid wwpn (%s)!", safe(value));
      return EDIF_STATUS_REFUSED;
    }
  }
  return 0;
}

bool memberName(const char *k) {
  return CoreIsAuthElsMemberGroupStr(k) || CoreIsDisabledRemoteGroupMemberStr(k) ||
         CoreIsRekeyConfigGroupMemberStr(k) || CoreIsSharedSecretGroupMemberStr(k) ||
         CoreIsAlgorithmConfigGroupMemberStr(k);
}

int listCommand(const char *name, const char *value, char *msg, const char *fn) {
  if (!name || !*name) {
    message(msg, "Invalid command line input!");
    return EDIF_STATUS_REFUSED;
  }
  const char *g = GetGroupName(name);
  if (eq(g, "auth-els") || eq(g, "disabled_remotes") || eq(g, "rekey_config") ||
      eq(g, "shared_secret_config") || eq(g, "algorithm_config")) {
    const char *k = GetKeyName(value);
    PADMLogMessage(CORE_MSG_DEBUG, "%s: pKeyName=%s", fn, safe(k));
    if (eq(k, "all")) {
      g_CmdOperation = 210;
      return 0;
    }
    if (eq(g, "disabled_remotes")) {
      message(msg, "Invalid command line option (%s)!", safe(value));
      return EDIF_STATUS_REFUSED;
    }
    if (memberName(k)) {
      g_CmdOperation = 211;
      return 0;
    }
    message(msg, "Unknown parameter name input (%s)!", safe(value));
    return EDIF_STATUS_REFUSED;
  }
  if (has(name, "remote_") || CoreIsRekeyMemberGroupStr(name) || has(name, "shared_secret_")) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: key name=%s", fn, safe(GetKeyName(value)));
    g_CmdOperation = 211;
    return 0;
  }
  message(msg, "Unknown parameter name input (%s)!", name);
  return EDIF_STATUS_REFUSED;
}

bool onlyChars(const char *v, const char *allowed) {
  for (; *v; ++v)
    if (!isspace(static_cast<unsigned char>(*v)) && !strchr(allowed, *v)) return false;
  return true;
}

// One "set" option with its value: 0 valid (operation 212 stored), else
// the row's result with its message. known is false for an option that no
// row lists.
int setOption(const std::string &opt, const char *name, const char *value, bool nonZeroWwpn, char *msg,
              bool *known) {
  *known = true;
  const char *o = opt.c_str();
  auto ok = [] {
    g_CmdOperation = 212;
    return 0;
  };
  if (eq(o, "-load")) {
    if (eq(value, "yes") || eq(value, "no") || number(value) > 0) return ok();
    message(msg, "Unsupported config load option (%s)!", value);
    return EDIF_STATUS_REFUSED;
  }
  if (eq(o, "-wwpn")) {
    if (!*value) {
      message(msg, "Invalid input, wwpn cannot be empty!");
      return EDIF_STATUS_REFUSED;
    }
    int rc = checkWwpn(value, nonZeroWwpn, msg);
    return rc ? rc : ok();
  }
  if (eq(o, "-separator")) {
    if (onlyChars(value, "-.=")) return ok();
    message(msg, "Invalid wwpn separator (%s)!", value);
    return EDIF_STATUS_REFUSED;
  }
  if (eq(o, "-keysize")) {
    int n = number(value);
    if (n == 128 || n == 256) return ok();
    if (n < 0) {
      message(msg, "Unsupported key size (%s)!", value);
      return -1;
    }
    message(msg, "Key size must be 128 or 256!");
    return n;
  }
  struct NumRow {
    const char *opt, *text;
  };
  static const NumRow nums[] = {{"-reauthtime", "Invalid reauth time (%s)!"},
                                {"-rekeytime", "Invalid rekey time (%s)!"},
                                {"-reauth_retry_time", "Invalid reauth retry time (%s)!"},
                                {"-jittertime", "Invalid reauth rekey jitter input (%s)!"}};
  for (const NumRow &r : nums) {
    if (!eq(o, r.opt)) continue;
    if (number(value) >= 0) return ok();
    message(msg, r.text, value);
    return -1;
  }
  if (eq(o, "-gmac")) {
    if (eq(value, "yes") || eq(value, "no")) return ok();
    message(msg, "Invalid GMAC mode option (%s)!", value);
    return EDIF_STATUS_REFUSED;
  }
  if (eq(o, "-ikeauth")) {
    if (eq(value, "true") || eq(value, "false") || eq(value, "yes") || eq(value, "no")) return ok();
    message(msg, "Unsupported ike auth direct child option (%s)!", value);
    return EDIF_STATUS_REFUSED;
  }
  if (eq(o, "-secretkey")) return ok();
  if (eq(o, "-esp") || eq(o, "-ike")) {
    g_CmdOperation = 212;
    bool esp = eq(o, "-esp");
    int rc = esp ? CheckdESPAlgorithmKey(value) : CheckIKEAlgorithmKey(value);
    if (rc == 0) return 0;
    if (rc == -1) {
      message(msg, "Unsupported esp key (%s)!", value);
      return -1;
    }
    message(msg, esp ? "Invalid Esp proposal (%s)!" : "Invalid IKE proposal (%s)!", value);
    return rc;
  }
  if (has(name, "remote_")) {
    int rc = checkWwpn(value, true, msg);
    return rc ? rc : ok();
  }
  *known = false;
  return EDIF_STATUS_REFUSED;
}

void copyField(char *dst, const char *src) { snprintf(dst, 128, "%s", src ? src : ""); }

bool listRecord(EConfigParameter *r, const char *name, const char *value) {
  const char *g = GetGroupName(name);
  copyField(r->Group, g);
  copyField(r->Name, GetKeyName(value));
  copyField(r->svalue, r->Name);
  struct Row {
    bool hit;
    int16_t id, type;
  };
  const Row rows[] = {{eq(g, "auth-els"), 1, 4},
                      {eq(g, "disabled_remotes"), 2, 6},
                      {has(g, "remote_"), 2, 1},
                      {eq(g, "rekey_config"), 4, 6},
                      {CoreIsRekeyMemberGroupStr(g) != 0, 4, 1},
                      {eq(g, "shared_secret_config"), 6, 6},
                      {has(g, "shared_secret_"), 6, 1},
                      {eq(g, "algorithm_config"), 8, 6}};
  for (const Row &row : rows) {
    if (!row.hit) continue;
    r->GroupID = row.id;
    r->Type = row.type;
    return true;
  }
  return false;
}

bool setRecord(EConfigParameter *r, const char *groupWord, const char *name, const char *value, bool ex) {
  const char *k = GetKeyName(name);
  copyField(r->Name, k);
  std::string key(r->Name);
  if (eq(groupWord, "auth-els")) {
    copyField(r->Group, ex ? key.c_str() : groupWord);
    r->GroupID = 1;
    r->Type = 4;
    copyField(r->svalue, GetKeyName(value));
    return true;
  }
  if (has(groupWord, "remote_")) {
    copyField(r->Group, groupWord);
    r->GroupID = 3;
    r->Type = 4;
    copyField(r->Name, "wwpn");
    copyField(r->svalue, value);
    return true;
  }
  if (CoreIsRekeyMemberGroupStr(groupWord)) {
    copyField(r->Group, groupWord);
    r->GroupID = 5;
    if (eq(key.c_str(), "disable_encryption") || eq(key.c_str(), "ike_auth_direct_child")) {
      r->Type = 4;
      copyField(r->svalue, value);
    } else {
      r->Type = 2;
      r->ivalue = static_cast<int32_t>(strtol(GetKeyName(value), nullptr, 10));
    }
    return true;
  }
  if (has(groupWord, "shared_secret_")) {
    copyField(r->Group, groupWord);
    r->GroupID = 7;
    r->Type = 4;
    copyField(r->Name, "shared_secret");
    copyField(r->svalue, value);
    return true;
  }
  return false;
}

int addRecord(const char *cmd, const char *section, const char *name, const char *value, bool ex) {
  const char *fn = ex ? "AddEConfigParametersListEx" : "AddEConfigParametersList";
  if (!cmd || !name || !value) return EDIF_STATUS_REFUSED;
  const bool secret = eq(GetKeyName(name), "shared_secret");
  if (ex) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: cmd=%s", fn, cmd);
    PADMLogMessage(CORE_MSG_DEBUG, "%s: section=%s", fn, safe(section));
    PADMLogMessage(CORE_MSG_DEBUG, "%s: name=%s", fn, name);
    if (!secret) PADMLogMessage(CORE_MSG_DEBUG, "%s: value=%s", fn, value);
  } else {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: cmd=%s name=%s value=%s ", fn, cmd, name, secret ? "********" : value);
  }
  EConfigParameter *r = static_cast<EConfigParameter *>(CoreZMalloc(sizeof(EConfigParameter)));
  if (!r) {
    PADMLogMessage(CORE_MSG_DEBUG, "Unable to allocate memory!");
    PADMLogMessage(CORE_MSG_DEBUG, "AddEConfigParametersList: return %d", 115);
    return 115;
  }
  r->Cmd = static_cast<int16_t>(GetEDifCmdOption(cmd));
  bool ok = false;
  const char *s = ex ? GetSubGroupName(section) : nullptr;
  switch (r->Cmd) {
    case 0: ok = listRecord(r, name, value); break;
    case 1: {
      if (ex) {
        const char *k = GetKeyName(name);
        if (has(s, "remote_") && CoreIsDisabledRemoteGroupMemberStr(k)) {
          r->GroupID = 3;
          r->Type = 4;
          copyField(r->Name, s);
          copyField(r->svalue, GetKeyName(value));
          ok = true;
        } else if (has(s, "shared_secret_")) {
          r->GroupID = 7;
          r->Type = 4;
          copyField(r->Name, s);
          copyField(r->svalue, GetKeyName(value));
          ok = true;
        }
      } else {
        std::string t(safe(GetGroupNameFromMember(name)));
        if (has(t.c_str(), "remote_")) {
          r->GroupID = 3;
          r->Type = 4;
          copyField(r->Name, t.c_str());
          copyField(r->svalue, value);
          ok = true;
        } else if (has(t.c_str(), "shared_secret_")) {
          r->GroupID = 7;
          r->Type = 4;
          copyField(r->Name, t.c_str());
          copyField(r->svalue, GetKeyName(value));
          ok = true;
        }
      }
      break;
    }
    case 2: {
      std::string t(safe(ex ? s : GetGroupNameFromMember(name)));
      bool keyOk = !ex || CoreIsDisabledRemoteGroupMemberStr(GetKeyName(name));
      if (has(t.c_str(), "remote_") && keyOk) {
        r->GroupID = 3;
        r->Type = 4;
        copyField(r->Name, t.c_str());
        copyField(r->svalue, GetKeyName(value));
        ok = true;
      }
      break;
    }
    case 3: {
      std::string groupWord(safe(ex ? s : GetGroupNameFromMember(GetKeyName(name))));
      ok = setRecord(r, groupWord.c_str(), name, value, ex);
      break;
    }
    default: break;
  }
  if (!ok) {
    CoreFree(r);
    PADMLogMessage(CORE_MSG_DEBUG, "AddEConfigParametersList: Invalid input!");
    return EDIF_STATUS_REFUSED;
  }
  EConfigParameter **tail = &gHead;
  while (*tail) tail = &(*tail)->next;
  *tail = r;
  return 0;
}

}  // namespace

extern "C" {

int GetEDifCmdOption(const char *word) {
  if (!word) return 0;
  if (eq(word, "--list") || eq(word, "/list")) return 0;
  if (eq(word, "--add") || eq(word, "/add")) return 1;
  if (eq(word, "--del") || eq(word, "/del")) return 2;
  if (eq(word, "--set") || eq(word, "/set")) return 3;
  return 0;
}

const char *GetKeyName(const char *word) {
  if (!word) return gKey.last();
  std::string o = optionWord(word);
  for (const KeyRow &r : kKeys)
    if (eq(o.c_str(), r.option)) return gKey.keep(r.key);
  return gKey.keep(word);
}

const char *GetGroupMemberName(const char *word) {
  if (!word) return gMember.last();
  for (const KeyRow &r : kKeys) {
    if (!r.member) continue;
    bool hit = eq(word, r.option) || (r.memberSlash && word[0] == '/' && eq(word + 1, r.option + 1));
    if (hit) return gMember.keep(r.member);
  }
  return gMember.keep(word);
}

const char *GetGroupName(const char *word) {
  if (!word) return gGroup.last();
  if (eq(word, "auth")) return gGroup.keep("auth-els");
  if (eq(word, "remotes")) return gGroup.keep("disabled_remotes");
  if (eq(word, "rekey")) return gGroup.keep("rekey_config");
  if (eq(word, "shared_secret")) return gGroup.keep("shared_secret_config");
  if (eq(word, "encryption")) return gGroup.keep("algorithm_config");
  return gGroup.keep(word);
}

const char *GetSubGroupName(const char *word) {
  if (!word) return gSubGroup.last();
  if (eq(word, "auth")) return gSubGroup.keep("auth-els");
  if (eq(word, "remotes")) return gSubGroup.keep("remote_");
  if (eq(word, "rekey")) return gSubGroup.keep("rekey_1");
  if (eq(word, "sharedsecret")) return gSubGroup.keep("shared_secret_");
  if (eq(word, "encryption")) return gSubGroup.keep("algorithm_config");
  return gSubGroup.keep(word);
}

const char *GetGroupNameFromMember(const char *word) {
  if (!word) return gFromMember.last();
  static const char *const auth[] = {"load", "vmware", "activate_mutex_checker", "send_thread_count"};
  static const char *const rekey[] = {"key_size",   "reauth_rekey_jitter",   "reauth_time",       "rekey_time",
                                      "second_keytime", "ike_auth_direct_child", "disable_encryption"};
  for (const char *w : auth)
    if (eq(word, w)) return gFromMember.keep("auth-els");
  if (eq(word, "-wwpn") || eq(word, "wwpn_separator")) return gFromMember.keep("remote_");
  for (const char *w : rekey)
    if (eq(word, w)) return gFromMember.keep("rekey_1");
  if (eq(word, "shared_secret")) return gFromMember.keep("shared_secret_1");
  if (eq(word, "esp_proposal") || eq(word, "ike_proposal")) return gFromMember.keep("algorithm_config");
  return gFromMember.keep(word);
}

int CheckRemoteHostName(const char *text) { return eq(text, "remote_") ? 1 : 0; }
const char *GetKeyValue(const char *text) { return text; }

int ParseEConfigParameters(const char *cmd, const char *name, const char *value, char *msg) {
  if (!cmd || !name || !value || !msg) {
    bParseErr = 1;
    return EDIF_STATUS_REFUSED;
  }
  std::string c = optionWord(cmd);
  if (eq(c.c_str(), "-list")) return listCommand(name, value, msg, "ParseEConfigParameters");
  if (eq(c.c_str(), "-add")) {
    const char *t = GetGroupNameFromMember(name);
    if (has(t, "remote_")) {
      if (!CheckRemoteHostName(t)) {
        message(msg, "Invald input (%s)!", name);
        return EDIF_STATUS_REFUSED;
      }
      int rc = checkWwpn(value, true, msg);
      if (rc) return rc;
      g_CmdOperation = 213;
      return 0;
    }
    if (has(t, "shared_secret_")) {
      g_CmdOperation = 215;
      return 0;
    }
    message(msg, "Invalid input (%s)!", name);
    return EDIF_STATUS_REFUSED;
  }
  if (eq(c.c_str(), "-del")) {
    const char *g = GetGroupName(name);
    if (!has(g, "remote_")) {
      message(msg, "Invalid input (%s)!", g);
      return EDIF_STATUS_REFUSED;
    }
    int rc = checkWwpn(value, true, msg);
    if (rc) return rc;
    g_CmdOperation = 214;
    return 0;
  }
  if (eq(c.c_str(), "-set")) {
    bool known = false;
    int rc = setOption(optionWord(name), name, value, false, msg, &known);
    if (!known) message(msg, "Unsupported config option (%s=%s)!", name, value);
    return rc;
  }
  return EDIF_STATUS_REFUSED;
}

int ParseEConfigParametersEx(const char *cmd, const char *section, const char *name, const char *value,
                             char *msg) {
  PADMLogMessage(CORE_MSG_DEBUG, "ParseEConfigParametersEx: Enter...");
  PADMLogMessage(CORE_MSG_DEBUG, "ParseEConfigParametersEx: pCmd=%s", safe(cmd));
  PADMLogMessage(CORE_MSG_DEBUG, "ParseEConfigParametersEx: pSectionName=%s", safe(section));
  PADMLogMessage(CORE_MSG_DEBUG, "ParseEConfigParametersEx: pName=%s", safe(name));
  if (!eq(optionWord(name).c_str(), "-secretkey"))
    PADMLogMessage(CORE_MSG_DEBUG, "ParseEConfigParametersEx: pValue=%s", safe(value));
  if (!cmd || !name || !value || !msg) {
    bParseErr = 1;
    return EDIF_STATUS_REFUSED;
  }
  std::string c = optionWord(cmd);
  if (eq(c.c_str(), "-list")) return listCommand(name, value, msg, "ParseEConfigParametersEx");
  if (!section) {
    // Without a section word there is nothing to choose the group by.
    message(msg, "Invalid command line input!");
    return EDIF_STATUS_REFUSED;
  }
  std::string s(safe(GetSubGroupName(section)));
  const char *sg = s.c_str();
  if (eq(c.c_str(), "-add") || eq(c.c_str(), "-del")) {
    bool add = eq(c.c_str(), "-add");
    if (has(sg, "remote_")) {
      if (add && !CheckRemoteHostName(sg)) {
        message(msg, "Invald input (%s)!", sg);
        return EDIF_STATUS_REFUSED;
      }
      std::string k(safe(GetKeyName(name)));
      if (!CoreIsDisabledRemoteGroupMemberStr(k.c_str())) {
        message(msg, "Invalid input (%s)!", k.c_str());
        return EDIF_STATUS_REFUSED;
      }
      int rc = checkWwpn(value, true, msg);
      if (rc) return rc;
      g_CmdOperation = add ? 213 : 214;
      return 0;
    }
    if (add && has(sg, "shared_secret_")) {
      g_CmdOperation = 215;
      return 0;
    }
    message(msg, "Invalid input (%s)!", add ? name : sg);
    return EDIF_STATUS_REFUSED;
  }
  if (eq(c.c_str(), "-set")) {
    std::string o = optionWord(name);
    const char *op = o.c_str();
    bool allowed = false;
    if (eq(sg, "auth-els")) {
      if (!eq(op, "-load")) return EDIF_STATUS_REFUSED;
      allowed = true;
    } else if (has(sg, "remote_")) {
      allowed = eq(op, "-wwpn") || eq(op, "-separator");
    } else if (CoreIsRekeyMemberGroupStr(sg)) {
      allowed = eq(op, "-keysize") || eq(op, "-reauthtime") || eq(op, "-rekeytime") ||
                eq(op, "-reauth_retry_time") || eq(op, "-jittertime") || eq(op, "-ikeauth") || eq(op, "-gmac");
    } else if (has(sg, "shared_secret_")) {
      allowed = eq(op, "-secretkey");
    } else if (eq(sg, "algorithm_config")) {
      allowed = eq(op, "-esp") || eq(op, "-ike");
    }
    if (!allowed) {
      message(msg, "Unsupported config option (%s=%s)!", name, value);
      return EDIF_STATUS_REFUSED;
    }
    bool known = false;
    return setOption(o, name, value, true, msg, &known);
  }
  return EDIF_STATUS_REFUSED;
}

int AddEConfigParametersList(const char *cmd, const char *name, const char *value) {
  return addRecord(cmd, nullptr, name, value, false);
}

int AddEConfigParametersListEx(const char *cmd, const char *section, const char *name, const char *value) {
  if (!section) return EDIF_STATUS_REFUSED;
  return addRecord(cmd, section, name, value, true);
}

EConfigParameter *GetEConfigParameterList(void) { return gHead; }

void DeleteEConfigParametersList(void) {
  EConfigParameter *r = gHead;
  while (r) {
    EConfigParameter *next = r->next;
    PADMLogMessage(CORE_MSG_DEBUG, "DeleteEConfigParametersList: Removing node %s...", r->Name);
    CoreFree(r);
    r = next;
  }
  gHead = nullptr;
}

void PrintEConfigParametersList(void) {
  PADMLogMessage(CORE_MSG_DEBUG, "PrintEConfigParametersList: Enter...");
  for (EConfigParameter *r = gHead; r; r = r->next) {
    PADMLogMessage(CORE_MSG_DEBUG, "PrintEConfigParametersList: Group=%s", r->Group);
    PADMLogMessage(CORE_MSG_DEBUG, "PrintEConfigParametersList: Group ID=%d", r->GroupID);
    PADMLogMessage(CORE_MSG_DEBUG, "PrintEConfigParametersList: Type=%d", r->Type);
    PADMLogMessage(CORE_MSG_DEBUG, "PrintEConfigParametersList: Name=%s", r->Name);
    if (r->GroupID != 7) PADMLogMessage(CORE_MSG_DEBUG, "PrintEConfigParametersList: svalue=%s", r->svalue);
    PADMLogMessage(CORE_MSG_DEBUG, "PrintEConfigParametersList: ivalue=%d", r->ivalue);
  }
  PADMLogMessage(CORE_MSG_DEBUG, "PrintEConfigParametersList: Return.");
}

}  // extern "C"

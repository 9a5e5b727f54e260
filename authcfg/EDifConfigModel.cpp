// The node list of the authentication configuration file: its vocabulary,
// list upkeep, value setters and searches.
#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "authcfg/EDifConfig.h"
#include "core/CoreLog.h"

namespace {

bool eq(const char *a, const char *b) { return a && b && strcasecmp(a, b) == 0; }
bool has(const char *s, const char *part) { return s && part && strstr(s, part) != nullptr; }
const char *safe(const char *s) { return s ? s : "(null)"; }

// The value of a shared_secret member never reaches the log.
const char *shownValue(const char *name, const char *value) {
  if (CoreIsSharedSecretGroupMemberStr(name) || has(name, "shared_secret")) return "********";
  return safe(value);
}

char *dupText(const char *s) {
  if (!s) return nullptr;
  size_t n = strlen(s) + 1;
  char *p = static_cast<char *>(CoreMalloc(n));
  if (p) memcpy(p, s, n);
  return p;
}

EDifConfigNode *newNode(const char *name, int16_t group, int16_t type, int16_t index, bool commentMode) {
  EDifConfigNode *node = static_cast<EDifConfigNode *>(CoreZMalloc(sizeof(EDifConfigNode)));
  if (!node) return nullptr;
  if (name) {
    node->name = dupText(name);
    if (!node->name) {
      CoreFree(node);
      return nullptr;
    }
  }
  node->group = group;
  node->type = type;
  node->index = index;
  node->options = 0;
  node->nameid = (name && CoreIsRemoteMemberGroupStr(name)) ? static_cast<int16_t>(CoreGetRemoteNameID(name)) : 0;
  node->mode = (commentMode && type == EDIF_KIND_COMMENT) ? EDIF_MODE_DISABLED : EDIF_MODE_ACTIVE;
  return node;
}

bool emptyList(EDifConfigNode *list, const char *fn) {
  if (list) return false;
  CoreLogMessage(CORE_MSG_DEBUG, "%s: List is empty!", fn);
  return true;
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------------------
// Vocabulary.

int CoreIsCommentChar(int c) { return c == '#' || c == '!'; }
int CoreIsLeftBraceChar(int c) { return c == '{'; }
int CoreIsRightBraceChar(int c) { return c == '}'; }
int CoreIsDelimiterChar(int c) { return c != 0 && strchr(" '()[];={}", c) != nullptr; }
int CoreIsOperatorChar(int c) { return c != 0 && strchr("!%*+-/<>^", c) != nullptr; }
int CoreIsAssignmentChar(int c) { return c == '='; }

int CoreIsEmptyStr(const char *s) {
  if (!s) return 1;
  for (; *s; ++s)
    if (!isspace(static_cast<unsigned char>(*s))) return 0;
  return 1;
}

int CoreIsIntegerStr(const char *s) {
  if (!s) return 0;
  for (; *s; ++s)
    if (!isdigit(static_cast<unsigned char>(*s)) && !isspace(static_cast<unsigned char>(*s))) return 0;
  return 1;
}

int CoreIsHexaDecimalStr(const char *s) {
  if (!s) return 0;
  for (; *s; ++s)
    if (!isxdigit(static_cast<unsigned char>(*s)) && !isspace(static_cast<unsigned char>(*s))) return 0;
  return 1;
}

int CoreIsCommentStr(const char *s) { return s && (strchr(s, '#') || strchr(s, '!')) ? 1 : 0; }
int CoreIsAuthElsGroupStr(const char *s) { return eq(s, "auth-els"); }
int CoreIsDisabledRemotesGroupStr(const char *s) { return eq(s, "disabled_remotes"); }
int CoreIsRemoteMemberGroupStr(const char *s) { return has(s, "remote_"); }
int CoreIsRekeyConfigGroupStr(const char *s) { return eq(s, "rekey_config"); }
int CoreIsRekeyMemberGroupStr(const char *s) {
  return has(s, "rekey_") && !eq(s, "rekey_time") && !eq(s, "reauth_rekey_jitter");
}
int CoreIsAuthElsMemberGroupStr(const char *s) { return eq(s, "load") || eq(s, "vmware"); }
int CoreIsDisabledRemoteGroupMemberStr(const char *s) { return eq(s, "wwpn") || eq(s, "wwpn_separator"); }
int CoreIsRekeyConfigGroupMemberStr(const char *s) {
  return eq(s, "reauth_time") || eq(s, "rekey_time") || eq(s, "disable_encryption") ||
         eq(s, "reauth_rekey_jitter") || eq(s, "ike_auth_direct_child") || eq(s, "override_lower_limits");
}
int CoreIsSharedSecretConfigGroupStr(const char *s) { return eq(s, "shared_secret_config"); }
int CoreIsSharedSecretGroupStr(const char *s) { return has(s, "shared_secret_"); }
int CoreIsSharedSecretGroupMemberStr(const char *s) { return eq(s, "shared_secret"); }
int CoreIsAlgorithmConfigGroupStr(const char *s) { return eq(s, "algorithm_config"); }
int CoreIsAlgorithmConfigGroupMemberStr(const char *s) { return eq(s, "esp_proposal") || eq(s, "ike_proposal"); }
int CoreIsAlgorithmConfigGroupMemberEspStr(const char *s) { return eq(s, "esp_proposal"); }
int CoreIsAlgorithmConfigGroupMemberIkeStr(const char *s) { return eq(s, "ike_proposal"); }

// ---------------------------------------------------------------------------
// Text helpers.

void CoreLTrim(char *s) {
  if (!s) return;
  size_t i = 0;
  while (s[i] == ' ' || s[i] == '\t') ++i;
  if (i) memmove(s, s + i, strlen(s + i) + 1);
}

void CoreRTrim(char *s) {
  if (!s) return;
  size_t n = strlen(s);
  while (n > 0 && isspace(static_cast<unsigned char>(s[n - 1]))) s[--n] = '\0';
}

void CoreTrim(char *s) {
  if (!s) return;
  CoreRTrim(s);
  if (*s) CoreLTrim(s);
}

char *CoreGetSubString(const char *s, int left, int right) {
  if (!s || left < 0 || right < left) return nullptr;
  size_t len = strlen(s);
  if (static_cast<size_t>(left) > len) return nullptr;
  size_t n = static_cast<size_t>(right - left + 1);
  if (left + n > len) n = len - left;
  char *p = static_cast<char *>(CoreZMalloc(n + 1));
  if (!p) return nullptr;
  memcpy(p, s + left, n);
  return p;
}

int CoreGetRemoteNameID(const char *s) {
  if (!s) return -1;
  const char *u = strchr(s, '_');
  if (!u) return -1;
  while (*u == '_') ++u;
  if (!*u) return 65535;
  unsigned value = 0;
  for (; *u && *u != '_'; ++u) {
    if (!isdigit(static_cast<unsigned char>(*u))) break;
    value = (value * 10 + static_cast<unsigned>(*u - '0')) & 0xffffu;
  }
  return static_cast<int>(static_cast<uint16_t>(value));
}

int CoreGetRemotePortWWN(const char *) { return 0; }

// ---------------------------------------------------------------------------
// List upkeep.

int configAdd(EDifConfigNode **list, const char *name, int16_t group, int16_t type, int16_t index) {
  if (!list || !name) return 0;
  EDifConfigNode *node = newNode(name, group, type, index, true);
  if (!node) return 0;
  if (!*list) {
    *list = node;
  } else {
    EDifConfigNode *p = *list;
    while (p->next) p = p->next;
    p->next = node;
  }
  return 1;
}

EDifConfigNode *configInsert(EDifConfigNode *after, const char *name, int16_t group, int16_t type,
                             int16_t index) {
  if (!after || !name) return nullptr;
  EDifConfigNode *node = newNode(name, group, type, index, false);
  if (!node) return nullptr;
  node->next = after->next;
  after->next = node;
  CoreLogMessage(CORE_MSG_DEBUG, "configInsert: name=%s group=%d type=%d index=%d", name, group, type, index);
  return node;
}

void configPush(EDifConfigNode **list, const char *name, int16_t group, int16_t type, int16_t index) {
  if (!list) return;
  EDifConfigNode *node = newNode(name, group, type, index, true);
  if (!node) return;
  node->next = *list;
  *list = node;
}

EDifConfigNode *configDelete(EDifConfigNode **list, const char *name, int16_t, int16_t index) {
  if (!list || emptyList(*list, "configDelete")) return nullptr;
  CoreLogMessage(CORE_MSG_DEBUG, "configDelete: name=%s index=%d", safe(name), index);
  EDifConfigNode *prev = nullptr;
  for (EDifConfigNode *p = *list; p; prev = p, p = p->next) {
    if (p->index != index) continue;
    if (prev)
      prev->next = p->next;
    else
      *list = p->next;
    p->next = nullptr;
    return p;
  }
  return nullptr;
}

void configFreeNode(EDifConfigNode *node) {
  if (!node) return;
  CoreFree(node->name);
  CoreFree(node->value.sval);
  CoreFree(node);
}

void CoreEDifConfigDestroyList(EDifConfigNode **list) {
  if (!list) return;
  if (!*list) {
    CoreLogMessage(CORE_MSG_DEBUG, "CoreEDifConfigDestroyList: List is empty!");
    return;
  }
  EDifConfigNode *p = *list;
  while (p) {
    EDifConfigNode *next = p->next;
    configFreeNode(p);
    p = next;
  }
  *list = nullptr;
}

void CoreEDifConfigResyncList(EDifConfigNode **list) {
  if (!list) return;
  int16_t i = 0;
  for (EDifConfigNode *p = *list; p; p = p->next) p->index = i++;
}

int configGetConfigListSize(EDifConfigNode *list) {
  int n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

// ---------------------------------------------------------------------------
// Values.

int CoreEDifConfigSetInteger(EDifConfigNode *list, const char *name, int64_t value, int16_t group,
                             int16_t index, uint8_t mode) {
  EDifConfigNode *node = configSearch(list, name, group, index);
  if (!node) return -1;
  node->type = EDIF_KIND_INTEGER;
  node->value.ival = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
  node->mode = mode;
  CoreLogMessage(CORE_MSG_DEBUG, "CoreEDifConfigSetInteger: name=%s value=%d group=%d index=%d mode=%d",
                 safe(name), node->value.ival, group, index, mode);
  return 1;
}

int CoreEDifConfigSetString(EDifConfigNode *list, const char *name, const char *text, int16_t group,
                            int16_t index, uint8_t mode) {
  EDifConfigNode *node = configSearch(list, name, group, index);
  if (!node) return -1;
  CoreLogMessage(CORE_MSG_DEBUG, "CoreEDifConfigSetString: name=%s value=%s group=%d index=%d mode=%d",
                 safe(name), shownValue(name, text), group, index, mode);
  return __CoreConfigSetString(&node, text, mode);
}

int __CoreConfigSetString(EDifConfigNode **node, const char *text, uint8_t mode) {
  if (!node || !*node) return -1;
  EDifConfigNode *n = *node;
  char *copy = dupText(text);
  if (text && !copy) return -1;
  CoreFree(n->value.sval);
  n->value.sval = copy;
  n->mode = mode;
  if (n->type == EDIF_KIND_INTEGER || n->type == 3) n->type = EDIF_KIND_STRING;
  return 1;
}

char *CoreConfigGetString(EDifConfigNode *node) {
  return node && node->type == EDIF_KIND_STRING ? node->value.sval : nullptr;
}

int configSetComment(EDifConfigNode *list, const char *name, const char *text, int16_t group) {
  EDifConfigNode *node = configSearch(list, name, group, 0);
  if (!node) return -1;
  return __CoreConfigSetString(&node, text, EDIF_MODE_ACTIVE);
}

int __configSetComment(EDifConfigNode **node, const char *text) {
  if (!node || !*node || !text || (*node)->type != EDIF_KIND_COMMENT) return -1;
  char *copy = dupText(text);
  if (!copy) return -1;
  CoreFree((*node)->value.sval);
  (*node)->value.sval = copy;
  return 1;
}

int CoreConfigGetDisabledMode(EDifConfigNode *node) { return node ? node->mode : 0; }

int CoreConfigSetDisabledMode(EDifConfigNode *node, uint8_t mode) {
  if (!node) return -1;
  node->mode = mode;
  return 1;
}

int configGetOption(EDifConfigNode *node, uint16_t mask) {
  return node && (node->options & mask) == mask ? 1 : 0;
}

void configSetOption(EDifConfigNode *node, uint16_t mask, int on) {
  if (!node) return;
  if (on)
    node->options |= mask;
  else
    node->options &= static_cast<uint16_t>(~mask);
}

// ---------------------------------------------------------------------------
// Searches.

EDifConfigNode *configSearch(EDifConfigNode *list, const char *name, int16_t group, int16_t index) {
  if (emptyList(list, "configSearch")) return nullptr;
  for (EDifConfigNode *p = list; p; p = p->next)
    if (eq(p->name, name) && p->group == group && p->index == index) return p;
  return nullptr;
}

EDifConfigNode *configGetGroupIndex(EDifConfigNode *list, const char *name, const char *member,
                                    int16_t group, int *position) {
  if (emptyList(list, "configGetGroupIndex")) return nullptr;
  CoreLogMessage(CORE_MSG_DEBUG, "configGetGroupIndex: name=%s member=%s group=%d", safe(name), safe(member),
                 group);
  int pos = 0;
  for (EDifConfigNode *p = list; p; p = p->next, ++pos) {
    if (eq(p->name, name) && p->group == group) {
      if (position) *position = pos;
      return p;
    }
  }
  return nullptr;
}

EDifConfigNode *configSearchGroupEntry(EDifConfigNode *list, const char *groupName, const char *member,
                                       int16_t group, int *position) {
  if (emptyList(list, "configSearchGroupEntry")) return nullptr;
  if (!groupName || !member) {
    CoreLogMessage(CORE_MSG_DEBUG, "configSearchGroupEntry: Invalid name or member!");
    return nullptr;
  }
  bool known = CoreIsAuthElsMemberGroupStr(member) || CoreIsDisabledRemoteGroupMemberStr(member) ||
               CoreIsRekeyConfigGroupMemberStr(member) || CoreIsSharedSecretGroupMemberStr(member) ||
               CoreIsAlgorithmConfigGroupStr(member) || CoreIsAlgorithmConfigGroupMemberStr(member) ||
               CoreIsSharedSecretGroupStr(member);
  if (!known) return nullptr;
  bool passed = false;
  int pos = 0;
  for (EDifConfigNode *p = list; p; p = p->next, ++pos) {
    if (!passed && eq(p->name, groupName) && p->group == group) passed = true;
    if (passed && p->type != EDIF_KIND_COMMENT && eq(p->name, member)) {
      if (position) *position = pos;
      return p;
    }
  }
  return nullptr;
}

EDifConfigNode *configSearchSectionEntry(EDifConfigNode *list, const char *section, const char *member,
                                         int16_t group, int *position) {
  if (emptyList(list, "configSearchSectionEntry")) return nullptr;
  if (!section || !member) return nullptr;
  bool passed = false;
  int pos = 0;
  for (EDifConfigNode *p = list; p; p = p->next, ++pos) {
    const char *n = p->name;
    if (!passed) {
      bool groupWord = CoreIsAuthElsGroupStr(n) || CoreIsDisabledRemotesGroupStr(n) ||
                       CoreIsRemoteMemberGroupStr(n) || CoreIsRekeyConfigGroupStr(n) ||
                       CoreIsRekeyMemberGroupStr(n) || CoreIsAlgorithmConfigGroupStr(n) ||
                       CoreIsSharedSecretConfigGroupStr(n) || CoreIsSharedSecretGroupStr(n);
      if (groupWord && eq(n, section)) passed = true;
    }
    if (!passed) continue;
    bool memberWord = CoreIsAuthElsMemberGroupStr(n) || CoreIsDisabledRemoteGroupMemberStr(n) ||
                      CoreIsRekeyConfigGroupMemberStr(n) || CoreIsSharedSecretGroupMemberStr(n) ||
                      CoreIsAlgorithmConfigGroupMemberStr(n);
    if (memberWord && p->group == group && eq(n, member)) {
      if (position) *position = pos;
      return p;
    }
  }
  return nullptr;
}

EDifConfigNode *configGetDisabledRemotesGroupIndex(EDifConfigNode *list, const char *name,
                                                   const char *member, int16_t group, int *position) {
  if (emptyList(list, "configGetDisabledRemotesGroupIndex")) return nullptr;
  CoreLogMessage(CORE_MSG_DEBUG, "configGetDisabledRemotesGroupIndex: name=%s member=%s group=%d", safe(name),
                 safe(member), group);
  if (group != 2 && group != 3) {
    CoreLogMessage(CORE_MSG_DEBUG, "configGetDisabledRemotesGroupIndex: Invalid group!");
    return nullptr;
  }
  int pos = 0;
  if (group == 2) {
    for (EDifConfigNode *p = list; p; p = p->next, ++pos) {
      if (p->group == 2 && has(p->name, name)) {
        if (!p->next) return nullptr;
        p->next->nameid = 1;
        if (position) *position = pos + 1;
        return p->next;
      }
    }
    return nullptr;
  }
  EDifConfigNode *candidate = nullptr;
  int last = 0;
  for (EDifConfigNode *p = list; p; p = p->next, ++pos) {
    if (p->group != 3) continue;
    if (has(p->name, name)) {
      int c = CoreGetRemoteNameID(p->name);
      if (last + 1 < c) break;
      last = c;
    }
    candidate = p;
    p->nameid = static_cast<int16_t>(last + 1);
    if (position) *position = pos;
  }
  return candidate;
}

EDifConfigNode *configGetRekeyGroupIndex(EDifConfigNode *list, const char *name, const char *member,
                                         int16_t group, int *position) {
  if (emptyList(list, "configGetRekeyGroupIndex")) return nullptr;
  if (group != 4 && group != 5) return nullptr;
  int pos = 0;
  for (EDifConfigNode *p = list; p; p = p->next, ++pos) {
    if (p->group != group) continue;
    if (group == 5 && has(p->name, member)) {
      p->nameid = 1;
      if (position) *position = pos;
      return p;
    }
    if (group == 4 && has(p->name, name)) {
      if (!p->next) return nullptr;
      p->next->nameid = 1;
      if (position) *position = pos + 1;
      return p->next;
    }
  }
  return nullptr;
}

static EDifConfigNode *firstContaining(EDifConfigNode *list, const char *text, int16_t group, int *position,
                                       const char *fn) {
  if (emptyList(list, fn)) return nullptr;
  int pos = 0;
  for (EDifConfigNode *p = list; p; p = p->next, ++pos) {
    if (p->group == group && has(p->name, text)) {
      p->nameid = 1;
      if (position) *position = pos + 1;
      return p;
    }
  }
  return nullptr;
}

EDifConfigNode *configGetSharedSecretGroupIndex(EDifConfigNode *list, const char *, const char *member,
                                                int16_t group, int *position) {
  if (group != 6 && group != 7) return nullptr;
  return firstContaining(list, member, group, position, "configGetSharedSecretGroupIndex");
}

EDifConfigNode *configGetEncryptionAlgorithmGroupIndex(EDifConfigNode *list, const char *, const char *text,
                                                       int16_t group, int *position) {
  if (group != 8 && group != 9) return nullptr;
  return firstContaining(list, text, group, position, "configGetEncryptionAlgorithmGroupIndex");
}

int configValidateGroupName(EDifConfigNode *list, const char *name, int16_t group) {
  if (emptyList(list, "configValidateGroupName")) return 0;
  if (group != 3 && group != 7) return 0;
  for (EDifConfigNode *p = list; p; p = p->next) {
    if (p->group == group && eq(p->name, name)) {
      CoreLogMessage(CORE_MSG_DEBUG, "configValidateGroupName: Found duplicate name=%s group=%d index=%d",
                     p->name, group, p->index);
      return 0;
    }
  }
  return 1;
}

int configFindDuplicateStringValue(EDifConfigNode *list, const char *value, int16_t group) {
  for (EDifConfigNode *p = list; p; p = p->next) {
    if (p->group == group && p->type == EDIF_KIND_STRING && p->mode == EDIF_MODE_ACTIVE &&
        eq(p->value.sval, value))
      return 1;
  }
  return 0;
}

}  // extern "C"

// Edit commands of the configuration. Each one loads the whole file, checks
// the request, changes the node list, writes the whole file back and has the
// key-exchange service reload it; a refused request leaves the file as it
// was and asks for no reload.
#include <strings.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "authcfg/EDifConfig.h"
#include "authcfg/EDifHost.h"
#include "core/CoreLog.h"
#include "zduapi/src/common/src/utils.h"

namespace {

const char kReadAborted[] = "Unable to read config file. Command aborted!";
const char kUpdate[] = "Unable to update config!";

// Compared in floorsLifted with the file's override_lower_limits value. Kept in memory, so a code
// set through EDifSetOverrideAccessCode holds for this process and has to be set again in the next
// one.
uint32_t gOverrideCode = 47390736;

// Ignores case, and is false when either side is null, so two null pointers do not count as equal.
bool eq(const char *a, const char *b) { return a && b && strcasecmp(a, b) == 0; }
// Unlike eq, this substring test is case sensitive.
bool has(const char *s, const char *part) { return s && part && strstr(s, part) != nullptr; }
// Lets a null string be passed to a %s conversion, where a null pointer would be undefined
// behaviour.
const char *safe(const char *s) { return s ? s : ""; }

// One command's working copy of the file. The object owns the list and frees it on every return
// path, so edits made before a refusal vanish unless commit wrote them. Pass it by reference: a
// copy would free the same list a second time.
struct Loaded {
  EDifConfigNode *list = nullptr;
  char path[260] = {0};
  // Starts as the reader's own code for a file that cannot be opened, and keeps it when no path
  // can be built.
  int rc = -2;
  // When no path can be built, path still receives the bare file name so that messages have
  // something to print. ok() is then false, and callers return before they could write to that
  // name.
  explicit Loaded(const char *fn) {
    if (EDifConfigFilePath(path, sizeof path) == 0)
      rc = CoreEDifConfigCreateListFromFile(&list, path);
    else
      snprintf(path, sizeof path, "auth-els.conf");
    PADMLogMessage(CORE_MSG_DEBUG, "%s: eDif conf file=%s load=%d", fn, path, rc);
    if (rc == 1) CoreEDifConfigDisplay(list);
  }
  ~Loaded() {
    if (list) CoreEDifConfigDestroyList(&list);
  }
  bool ok() const { return rc == 1; }
  // Needed after inserts and deletes: a new node takes its neighbour's index plus one, a number
  // the following node may already hold, and later setters find their node by index.
  void resync() { CoreEDifConfigResyncList(&list); }
};

// Formats the report, cut to 255 characters, and hands the status straight back so that callers
// can write "return fail(...)". Text from the user or the file goes in as an argument and not as
// the format, since a % in it would otherwise be interpreted.
int fail(int status, const char *format, ...) __attribute__((format(printf, 2, 3)));
int fail(int status, const char *format, ...) {
  char text[256];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  edif::ReportFailure(text);
  return status;
}

// Write the list back, then reload: 0, 201, or the write failure.
int commit(Loaded &f, const char *writeFailure) {
  // Anything but 1 from the writer, so also the 0 for an empty list, becomes 226 and skips the
  // reload. The service is asked to reload only once the new file is in place.
  if (CoreEDifConfigWriteToFile(f.list, f.path) != 1) return fail(EDIF_STATUS_NOT_CHANGED, "%s", writeFailure);
  return edif::ReloadAndReport();
}

// A value that the file can hold as one word and read back unchanged.
bool oneWord(const char *v) {
  // A null or empty value is refused here, so callers that passed this test may use the pointer
  // without another null check.
  if (!v || !*v) return false;
  // Read as unsigned char because isspace and iscntrl are undefined for the negative values that
  // bytes above 127 have where char is signed.
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(v); *p; ++p)
    if (isspace(*p) || iscntrl(*p) || CoreIsDelimiterChar(*p) || CoreIsCommentChar(*p)) return false;
  return true;
}

// The oneWord test comes first and keeps null away from WWNatoi. The eight converted bytes are
// dropped; just the success of the conversion matters, and the text itself is what gets stored.
bool validWwpn(const char *v) {
  if (!oneWord(v)) return false;
  uint8_t wwn[8];
  return WWNatoi(v, wwn) == 0;
}

// Matches a substring of the node name. Comment nodes carry their whole text as the name, so a
// comment that mentions a member is found as well as the member itself.
EDifConfigNode *firstInGroupContaining(EDifConfigNode *list, int16_t group, const char *text) {
  for (EDifConfigNode *p = list; p; p = p->next)
    if (p->group == group && has(p->name, text)) return p;
  return nullptr;
}

// Inserts a new member after the first line of the group that names it, or
// else after the group's first opening brace.
EDifConfigNode *insertMember(Loaded &f, int16_t group, const char *mention, const char *name, int16_t memberGroup,
                             int16_t kind) {
  // With the mention "rekey_time", a line such as "# rekey_time in seconds" matches, and the new
  // member lands directly below its own explanation.
  EDifConfigNode *after = firstInGroupContaining(f.list, group, mention);
  if (!after) after = firstInGroupContaining(f.list, group, "{");
  // Null means that the group has neither a matching line nor an opening brace in this file;
  // callers report that as a failed change.
  if (!after) return nullptr;
  // The caller reads the index of the returned node after the resync below, not the provisional
  // number given here.
  EDifConfigNode *n = configInsert(after, name, memberGroup, kind, static_cast<int16_t>(after->index + 1));
  f.resync();
  return n;
}

// Integer reading of a related member: its value, the number at the start
// of its text, or the fallback for any other kind.
int related(EDifConfigNode *m, int other) {
  // The node must not be null. Text is read up to its first non-digit, so "28800 secs" gives
  // 28800, while text without a leading number gives 0 and not the fallback.
  if (m->type == EDIF_KIND_INTEGER) return m->value.ival;
  if (m->type == EDIF_KIND_STRING) return static_cast<int>(strtol(safe(m->value.sval), nullptr, 10));
  return other;
}

// True when the group holds an active override_lower_limits member whose value equals the current
// override code. setTimer then skips its fixed minimums and some of its cross-checks.
bool floorsLifted(Loaded &f, const char *group) {
  EDifConfigNode *m = configSearchGroupEntry(f.list, group, "override_lower_limits", 5, nullptr);
  // Only an active line counts: a commented-out code lifts nothing.
  if (!m || m->mode != EDIF_MODE_ACTIVE) return false;
  int v = (m->type == EDIF_KIND_INTEGER || m->type == EDIF_KIND_STRING) ? related(m, 0) : 0;
  // Both sides are compared as unsigned 32-bit numbers. An accepted code is at most 99999999,
  // which also fits the signed integer held in the node, so the cast loses nothing.
  return static_cast<uint32_t>(v) == gOverrideCode;
}

// The values index the parallel arrays in setTimer (function names, member names, fallbacks,
// messages), so their order must change together.
enum Timer { kReauth, kRekey, kJitter };

// Shared body of the three timer commands. It checks the fixed minimum, finds or inserts the
// member, compares old and new values, checks the new value against the other two timers, and then
// stores it. The insertion may precede a refusal; that is harmless to the file because the list is
// dropped unwritten.
int setTimer(Timer t, const char *group, const char *name, int32_t v) {
  static const char *const fns[] = {"CmdLineEDifConfigSetReauthTime", "CmdLineEDifConfigSetRekeyTime",
                                    "CmdLineEDifConfigSetReauthRekeyJitterTime"};
  static const char *const members[] = {"reauth_time", "rekey_time", "reauth_rekey_jitter"};
  const char *fn = fns[t];
  const char *timer = members[t];
  PADMLogMessage(CORE_MSG_DEBUG, "%s: group=%s name=%s value=%d", fn, safe(group), safe(name), v);
  Loaded f(fn);
  if (!f.ok()) return fail(EDIF_STATUS_NOT_READABLE, "%s", kReadAborted);
  const bool floors = !floorsLifted(f, group);
  // Zero passes for reauth and rekey but not for jitter, whose minimum has no exception. For
  // reauth, 86399 is refused and 86400 goes on to the cross-check; negative values fall below
  // every minimum here.
  if (floors) {
    if (t == kReauth && v != 0 && v < 86400)
      return fail(EDIF_STATUS_NOT_CHANGED, "Reauth time must be greater than or equal 86400!");
    if (t == kRekey && v != 0 && v < 28800)
      return fail(EDIF_STATUS_NOT_CHANGED, "Rekey time must be equal 0 or greater or equal 28800 secs!");
    if (t == kJitter && v < 1800)
      return fail(EDIF_STATUS_NOT_CHANGED, "Reauth rekey jitter time must be greater or equal 1800 secs!");
  }
  // Jitter is looked up under its fixed member name. The other two use the name from the request
  // and fall back to the fixed one when it is null.
  const char *lookup = t == kJitter ? timer : (name ? name : timer);
  EDifConfigNode *m = configSearchGroupEntry(f.list, group, lookup, 5, nullptr);
  if (m) {
    static const int fallback[] = {86400, 28800, 1800};
    // The fallback stands in for a node that is neither integer nor text.
    int current = related(m, fallback[t]);
    PADMLogMessage(CORE_MSG_DEBUG, "%s: current=%d new=%d", fn, current, v);
    // An equal value ends the command here, with no write and no reload of the service.
    if (current == v)
      return fail(EDIF_STATUS_NOT_CHANGED, t == kRekey ? "Config change not detected (%d secs)\n"
                                                       : "Config change not detected (%d secs)",
                  current);
  } else {
    // A freshly inserted member has no earlier value, so the "not detected" comparison is skipped
    // for it.
    m = insertMember(f, 5, timer, timer, 5, EDIF_KIND_INTEGER);
    if (!m) return fail(EDIF_STATUS_NOT_CHANGED, "%s", t == kReauth ? "Unable to add reauth time to config!" : kReadAborted);
  }
  // Reads one of the other timers from the same group. "other" is used when the member exists but
  // is neither integer nor text; the last two arguments are used when it is absent, depending on
  // whether the minimums apply.
  auto read = [&](const char *member, int other, int missingFloors, int missingLifted) {
    EDifConfigNode *r = configSearchGroupEntry(f.list, group, member, 5, nullptr);
    if (!r) return floors ? missingFloors : missingLifted;
    return related(r, other);
  };
  if (t == kReauth) {
    // Reauth must be at least twice rekey, and this holds even with the minimums lifted. With
    // rekey at 50000, a reauth of 86400 is refused because 100000 is needed. The 64-bit product
    // keeps a large stored rekey from overflowing.
    int rekey = read("rekey_time", 28800, 28800, 28800);
    if (v != 0 && static_cast<int64_t>(v) < 2 * static_cast<int64_t>(rekey))
      return fail(EDIF_STATUS_NOT_CHANGED, "Invalid reauth time (%d secs)!", v);
  } else if (t == kRekey) {
    // The same two-to-one relation seen from the rekey side, applied only while the minimums are
    // in force. A stored reauth of 86400 allows rekey up to 43200; an absent one counts as 88600
    // and allows up to 44300.
    int reauth = read("reauth_time", 86400, 88600, 86400);
    if (floors && v != 0 && (v < 28800 || v > reauth / 2))
      return fail(EDIF_STATUS_NOT_CHANGED, "Invalid rekey time (%d secs)!", v);
  } else {
    // Jitter must stay strictly below the gap between the two timers. With 86400 and 28800 the gap
    // is 57600, so 57599 passes and 57600 is refused. The subtraction is done in 64 bits so that
    // extreme stored values cannot overflow.
    int reauth = read("reauth_time", 0, 88600, 0);
    int rekey = read("rekey_time", 0, 28800, 0);
    if (static_cast<int64_t>(v) >= static_cast<int64_t>(reauth) - rekey || (floors && v < 1800))
      return fail(EDIF_STATUS_NOT_CHANGED, "Invalid reauth rekey jitter time (%d secs)!", v);
  }
  // Stored under the timer's own name, active.
  char *renamed = static_cast<char *>(CoreMalloc(strlen(timer) + 1));
  // The copy is allocated before the old name is released, so a failed allocation leaves the node
  // whole for the destructor.
  if (!renamed) {
    static const char *const store[] = {"Unable to update config file!", kUpdate,
                                        "Unable to update config file. Command aborted!"};
    return fail(EDIF_STATUS_NOT_CHANGED, "%s", store[t]);
  }
  strcpy(renamed, timer);
  // The node owns its name, hence the replacement comes from CoreMalloc and the old one goes to
  // CoreFree.
  CoreFree(m->name);
  m->name = renamed;
  // A member that was held as text becomes an integer, so the number in ival is now its value. Any
  // old text stays in sval and still belongs to the node.
  m->type = EDIF_KIND_INTEGER;
  m->value.ival = v;
  m->mode = EDIF_MODE_ACTIVE;
  return commit(f, "Unable to apply change to config file!");
}

}  // namespace

extern "C" {

int EDifSetOverrideAccessCode(const char *code) {
  // Any refusal returns before the assignment, so the previous code stays in force.
  if (!code || strlen(code) != 8) return -1;
  for (const char *p = code; *p; ++p)
    if (!isdigit(static_cast<unsigned char>(*p))) return -1;
  // Base 10 is explicit so that leading zeros do not turn the code into octal: "00000012" is
  // stored as 12.
  gOverrideCode = static_cast<uint32_t>(strtoul(code, nullptr, 10));
  return 0;
}

uint32_t EDifGetOverrideAccessCode(void) { return gOverrideCode; }

// Changes an existing active member and does not insert a missing one. The member is judged before
// the value, so a missing or inactive member gives 226 even when the value is unusable too.
int ModifyEDifCfgString(const char *group, int16_t groupId, const char *name, const char *value) {
  PADMLogMessage(CORE_MSG_DEBUG, "ModifyEDifCfgString: group=%s id=%d name=%s value=%s", safe(group), groupId,
                 safe(name), safe(value));
  Loaded f("ModifyEDifCfgString");
  if (!f.ok()) return fail(EDIF_STATUS_NOT_READABLE, "Error reading confile file (%s)!", f.path);
  EDifConfigNode *m = configSearchGroupEntry(f.list, group, name, groupId, nullptr);
  if (!m) return fail(EDIF_STATUS_NOT_CHANGED, "%s", kUpdate);
  PADMLogMessage(CORE_MSG_DEBUG, "ModifyEDifCfgString: type=%d mode=%d", m->type, m->mode);
  // A commented-out or read-only member is not changed, and saying so is
  // the report.
  if (m->mode != EDIF_MODE_ACTIVE) return fail(EDIF_STATUS_NOT_CHANGED, "%s", kUpdate);
  if (!oneWord(value)) return fail(EDIF_STATUS_REFUSED, "Invalid input (%s)!", safe(value));
  if (m->type == EDIF_KIND_INTEGER) {
    m->value.ival = static_cast<int32_t>(strtol(value, nullptr, 10));
  } else {
    // Text is compared with the values in group 3, the remote-port groups, whatever group the
    // changed member is in, so that one port is not listed twice.
    if (configFindDuplicateStringValue(f.list, value, 3))
      return fail(EDIF_STATUS_REFUSED, "Duplicate remote port (%s %s=%s)!", safe(group), safe(name), value);
    if (__CoreConfigSetString(&m, value, EDIF_MODE_ACTIVE) != 1) return -1;
  }
  return commit(f, kUpdate);
}

// The member must already exist as an active integer. There is no comparison with the old value,
// so setting the same size again still writes and reloads.
int CmdLineEDifConfigSetKeySize(const char *group, int16_t groupId, const char *name, int32_t value) {
  PADMLogMessage(CORE_MSG_DEBUG, "CmdLineEDifConfigSetKeySize: group=%s name=%s value=%d", safe(group),
                 safe(name), value);
  Loaded f("CmdLineEDifConfigSetKeySize");
  if (!f.ok()) return fail(EDIF_STATUS_NOT_READABLE, "Error reading confile file (%s)!", f.path);
  EDifConfigNode *m = configSearchGroupEntry(f.list, group, name, groupId, nullptr);
  if (!m || m->type != EDIF_KIND_INTEGER || m->mode != EDIF_MODE_ACTIVE)
    return fail(EDIF_STATUS_NOT_CHANGED, "%s", kUpdate);
  m->value.ival = value;
  return commit(f, kUpdate);
}

int CmdLineEDifConfigSetKeyValue(const char *group, int16_t groupId, const char *name, int32_t value) {
  PADMLogMessage(CORE_MSG_DEBUG, "CmdLineEDifConfigSetKeyValue: group=%s name=%s value=%d", safe(group),
                 safe(name), value);
  Loaded f("CmdLineEDifConfigSetKeyValue");
  if (!f.ok()) return fail(EDIF_STATUS_NOT_READABLE, "%s", kReadAborted);
  EDifConfigNode *m = configSearchGroupEntry(f.list, group, name, groupId, nullptr);
  // An absent member counts as 60. A request for 60 then ends as "not detected", and the node
  // inserted below is discarded with the list.
  int current = 60;
  if (m) {
    current = related(m, 60);
  } else {
    int pos = 0;
    // The search reports the insertion point both as a node and as a position; the new index is
    // derived from the position.
    EDifConfigNode *after = configGetRekeyGroupIndex(f.list, nullptr, name, 5, &pos);
    if (after) m = configInsert(after, name, groupId, EDIF_KIND_INTEGER, static_cast<int16_t>(pos + 1));
    if (!m) return fail(EDIF_STATUS_NOT_CHANGED, "Config data not available. Command aborted!");
    f.resync();
  }
  if (value == current)
    return fail(EDIF_STATUS_NOT_CHANGED, "Config change not detected (%s=%d)\n", safe(name), current);
  // A negative value is refused, not silently ignored.
  if (value < 0) return fail(EDIF_STATUS_REFUSED, "Invalid input (%d)!", value);
  // Name, group and index are taken from the node itself, after any resync, so that the setter's
  // lookup arrives at this same node. A result other than 1 goes back to the caller unchanged, and
  // nothing is written.
  int rc = CoreEDifConfigSetInteger(f.list, m->name, value, m->group, m->index, EDIF_MODE_ACTIVE);
  if (rc != 1) return rc;
  return commit(f, kUpdate);
}

// The group and its id in the request are ignored: the member is looked up in rekey_1, group 5.
int CmdLineEDifConfigSetIKEAuthDirectChildKey(const char *, int16_t, const char *name, const char *value) {
  PADMLogMessage(CORE_MSG_DEBUG, "CmdLineEDifConfigSetIKEAuthDirectChildKey: name=%s value=%s", safe(name),
                 safe(value));
  // Stands for an absent member, so asking for "false" when the file has no such line reports no
  // change and writes nothing.
  std::string current = "false";
  Loaded f("CmdLineEDifConfigSetIKEAuthDirectChildKey");
  if (!f.ok()) return fail(EDIF_STATUS_NOT_READABLE, "%s", kReadAborted);
  if (!oneWord(value)) return fail(EDIF_STATUS_REFUSED, "Invalid input (%s)!", safe(value));
  EDifConfigNode *m = configSearchGroupEntry(f.list, "rekey_1", "ike_auth_direct_child", 5, nullptr);
  if (m) {
    current = m->type == EDIF_KIND_INTEGER ? std::to_string(m->value.ival) : safe(m->value.sval);
  } else {
    m = insertMember(f, 5, "ike_auth_direct_child", "ike_auth_direct_child", 5, EDIF_KIND_STRING);
    if (!m) return fail(EDIF_STATUS_NOT_CHANGED, "%s", kReadAborted);
  }
  // Case is ignored here, so "TRUE" against a stored "true" counts as unchanged.
  if (eq(current.c_str(), value)) return fail(EDIF_STATUS_NOT_CHANGED, "Config change not detected (%s)", value);
  int rc = CoreEDifConfigSetString(f.list, name, value, 5, m->index, EDIF_MODE_ACTIVE);
  if (rc != 1) return rc;
  return commit(f, kReadAborted);
}

int CmdLineEDifConfigSetGMacEncryption(const char *group, int16_t groupId, const char *name, const char *value) {
  PADMLogMessage(CORE_MSG_DEBUG, "CmdLineEDifConfigSetGMacEncryption: group=%s name=%s value=%s", safe(group),
                 safe(name), safe(value));
  // Tested before the load because value is handed to the algorithm checks further down.
  if (!value) return fail(EDIF_STATUS_REFUSED, "Invalid  GMac encryption. Command aborted!");
  Loaded f("CmdLineEDifConfigSetGMacEncryption");
  if (!f.ok()) return fail(EDIF_STATUS_NOT_READABLE, "%s", kReadAborted);
  // Only a list of known algorithms reaches the file.
  int check = CoreIsAlgorithmConfigGroupMemberEspStr(name) ? CheckdESPAlgorithmKey(value)
              : CoreIsAlgorithmConfigGroupMemberIkeStr(name) ? CheckIKEAlgorithmKey(value)
                                                              : -1;
  // A name that is neither an ESP nor an IKE member leaves check at -1 and is refused here, before
  // the list is searched or changed.
  if (check != 0 || !oneWord(value)) return fail(EDIF_STATUS_REFUSED, "Invalid  GMac encryption. Command aborted!");
  EDifConfigNode *m = configSearchSectionEntry(f.list, group, name, groupId, nullptr);
  if (m) {
    std::string cur = m->type == EDIF_KIND_INTEGER ? std::to_string(m->value.ival) : safe(m->value.sval);
    // The mode is part of the test: a commented-out line that already has the requested value is
    // not "unchanged", but goes on to be made active.
    if (m->mode == EDIF_MODE_ACTIVE && eq(cur.c_str(), value))
      return fail(EDIF_STATUS_NOT_CHANGED, "Config change not detected (%s=%s)", safe(name), value);
  } else {
    int pos = 0;
    EDifConfigNode *after = configGetEncryptionAlgorithmGroupIndex(f.list, nullptr, name, groupId, &pos);
    // Without a suitable line from the search, the member goes right below the opening brace of
    // the enclosing group 8. The member itself belongs to group 9, which is also the group used
    // for the store below.
    if (!after) after = firstInGroupContaining(f.list, 8, "{");
    if (after) m = configInsert(after, name, 9, EDIF_KIND_STRING, static_cast<int16_t>(after->index + 1));
    if (!m) return fail(EDIF_STATUS_NOT_CHANGED, "%s", kReadAborted);
    // Must come before m->index is read for the store, since the index given at insertion is
    // provisional.
    f.resync();
  }
  int rc = CoreEDifConfigSetString(f.list, name, value, 9, m->index, EDIF_MODE_ACTIVE);
  if (rc != 1) return rc;
  return commit(f, kUpdate);
}

// The group id is dropped because setTimer searches and inserts in group 5 throughout.
int CmdLineEDifConfigSetReauthTime(const char *group, int16_t, const char *name, int32_t value) {
  return setTimer(kReauth, group, name, value);
}
int CmdLineEDifConfigSetRekeyTime(const char *group, int16_t, const char *name, int32_t value) {
  return setTimer(kRekey, group, name, value);
}
// The name from the request is ignored as well; the member name is fixed.
int CmdLineEDifConfigSetReauthRekeyJitterTime(const char *group, int16_t, const char *, int32_t value) {
  return setTimer(kJitter, group, "reauth_rekey_jitter", value);
}

// Runs the queued records in order, each through a command that loads and commits the file by
// itself. A later failure therefore does not undo earlier records, and the returned status is that
// of the last record handled.
int CmdLineModifyEDifCfg(void) {
  PrintEConfigParametersList();
  // Returned as it stands when the queue is empty or every record in it is skipped.
  int status = EDIF_STATUS_REFUSED;
  for (EConfigParameter *r = GetEConfigParameterList(); r; r = r->next) {
    if (r->Type != EDIF_KIND_INTEGER) {
      // Secret groups are tested first so that their values go to the command that keeps them out
      // of its log line; ModifyEDifCfgString at the end of this chain logs the value it gets.
      if (CoreIsSharedSecretGroupStr(r->Group))
        status = CmdLineEDifConfigSetSharedSecretKey(r->Group, r->GroupID, r->Name, r->svalue);
      else if (eq(r->Name, "ike_auth_direct_child"))
        status = CmdLineEDifConfigSetIKEAuthDirectChildKey(r->Group, r->GroupID, r->Name, r->svalue);
      else if (CoreIsAlgorithmConfigGroupMemberStr(r->Name))
        status = CmdLineEDifConfigSetGMacEncryption(r->Group, r->GroupID, r->Name, r->svalue);
      else
        status = ModifyEDifCfgString(r->Group, r->GroupID, r->Name, r->svalue);
      continue;
    }
    // Integer records are handled for rekey groups alone; others are passed over without touching
    // the status.
    if (!CoreIsRekeyMemberGroupStr(r->Group)) continue;
    if (eq(r->Name, "key_size"))
      status = CmdLineEDifConfigSetKeySize(r->Group, r->GroupID, r->Name, r->ivalue);
    else if (eq(r->Name, "reauth_time"))
      status = CmdLineEDifConfigSetReauthTime(r->Group, r->GroupID, r->Name, r->ivalue);
    else if (eq(r->Name, "rekey_time"))
      status = CmdLineEDifConfigSetRekeyTime(r->Group, r->GroupID, r->Name, r->ivalue);
    else if (eq(r->Name, "reauth_rekey_jitter"))
      status = CmdLineEDifConfigSetReauthRekeyJitterTime(r->Group, r->GroupID, r->Name, r->ivalue);
    else
      status = CmdLineEDifConfigSetKeyValue(r->Group, r->GroupID, r->Name, r->ivalue);
  }
  // The queue is shared between commands, so it is emptied whatever the outcome, or the next
  // command would run these records again.
  DeleteEConfigParametersList();
  return status;
}

// ---------------------------------------------------------------------------
// Remote-port groups.

int AddEDifCfgRemotePort(const char *wwpn) {
  PADMLogMessage(CORE_MSG_DEBUG, "AddEDifCfgRemotePort: wwpn=%s", safe(wwpn));
  Loaded f("AddEDifCfgRemotePort");
  if (!f.ok()) return fail(EDIF_STATUS_NOT_CHANGED, "%s", kUpdate);
  if (!validWwpn(wwpn)) return fail(EDIF_STATUS_REFUSED, "Invalid wwpn (%s)!", safe(wwpn));
  // Checked against the file as it is now, so a port added by an earlier record of the same
  // command is caught too.
  if (configFindDuplicateStringValue(f.list, wwpn, 3))
    return fail(EDIF_STATUS_REFUSED, "Duplicate remote port (wwpn=%s)!", wwpn);
  int pos = 0;
  int number = 1;
  // An existing remote_ group supplies both the insertion point and, through nameid, the number of
  // the new group. With no such group yet, the new one is remote_1 and goes into disabled_remotes.
  EDifConfigNode *after = configGetDisabledRemotesGroupIndex(f.list, "remote_", nullptr, 3, &pos);
  if (after)
    number = after->nameid;
  else
    after = configGetDisabledRemotesGroupIndex(f.list, "disabled_remotes", nullptr, 2, &pos);
  // Without a disabled_remotes group there is no place for the new group.
  if (!after) return fail(EDIF_STATUS_NOT_CHANGED, "%s", kUpdate);
  char name[32];
  snprintf(name, sizeof name, "remote_%d", number);
  // A zero result means that the name cannot be used, for example because remote_2 is already
  // there.
  if (!configValidateGroupName(f.list, name, 3)) return fail(EDIF_STATUS_REFUSED, "Duplicate remote port (%s)!", name);
  struct Row {
    const char *name;
    int16_t kind;
    const char *value;
  };
  const Row rows[] = {{name, EDIF_KIND_GROUP, nullptr},
                      {"{", EDIF_KIND_GROUP, nullptr},
                      {"# WWPN of remote port", EDIF_KIND_COMMENT, nullptr},
                      {"wwpn", EDIF_KIND_STRING, wwpn},
                      {"# WWPN separated by: .:-", EDIF_KIND_COMMENT, nullptr},
                      {"wwpn_separator", EDIF_KIND_STRING, ".:-"},
                      {"}", EDIF_KIND_GROUP, nullptr}};
  EDifConfigNode *at = after;
  // Each row is inserted after the one before it, which keeps the table's order. If the insertion
  // point has index 40, the seven rows get 41 to 47 until the resync. A failure halfway leaves a
  // partial group in memory, not in the file.
  for (const Row &r : rows) {
    EDifConfigNode *n = configInsert(at, r.name, 3, r.kind, static_cast<int16_t>(at->index + 1));
    if (!n || (r.value && __CoreConfigSetString(&n, r.value, EDIF_MODE_ACTIVE) != 1))
      return fail(EDIF_STATUS_NOT_CHANGED, "%s", kUpdate);
    at = n;
  }
  f.resync();
  return commit(f, kUpdate);
}

int DeleteEDifCfgRemotePort(const char *remoteName, const char *wwpn) {
  PADMLogMessage(CORE_MSG_DEBUG, "DeleteEDifCfgRemotePort: name=%s wwpn=%s", safe(remoteName), safe(wwpn));
  Loaded f("DeleteEDifCfgRemotePort");
  if (!f.ok()) return fail(EDIF_STATUS_NOT_READABLE, "%s", kReadAborted);
  EDifConfigNode *head = nullptr;
  // Finds the header line of the group by its exact name, ignoring case; its index is where the
  // deletion starts.
  for (EDifConfigNode *p = f.list; p && !head; p = p->next)
    if (p->group == 3 && p->type == EDIF_KIND_GROUP && eq(p->name, remoteName)) head = p;
  if (!head) return fail(EDIF_STATUS_NOT_CHANGED, "Remote name %s not found. Command aborted!", safe(remoteName));
  EDifConfigNode *m = configSearchGroupEntry(f.list, remoteName, "wwpn", 3, nullptr);
  if (!m) return fail(EDIF_STATUS_NOT_CHANGED, "Remote wwpn %s not found. Command aborted!", safe(wwpn));
  // Any kind other than text yields an empty string here and is refused by the type test below.
  // Leading blanks are dropped so that they do not spoil the comparison.
  std::string text = m->type == EDIF_KIND_STRING ? safe(m->value.sval) : "";
  size_t lead = text.find_first_not_of(" \t");
  text = lead == std::string::npos ? "" : text.substr(lead);
  // Both the group name and its stored port must match the request, so a wrong pairing deletes
  // nothing.
  if (m->type != EDIF_KIND_STRING || !eq(text.c_str(), wwpn))
    return fail(EDIF_STATUS_NOT_CHANGED, "Incorrect wwpn %s. Command aborted!", safe(wwpn));
  // The group line and everything up to its closing brace.
  int16_t index = head->index;
  // Deletes by rising index, for instance 20 to 26 for a header at 20 and a closing brace at 26.
  // This relies on the remaining nodes keeping their indexes, so the resync has to wait until the
  // loop is done. A missing index also ends it.
  for (;;) {
    EDifConfigNode *gone = configDelete(&f.list, remoteName, 0, index);
    if (!gone) break;
    // Decided before the node is freed, because it reads the node's name and type.
    bool closing = gone->group == 3 && gone->type == EDIF_KIND_GROUP && gone->name && gone->name[0] == '}';
    configFreeNode(gone);
    if (closing) break;
    ++index;
  }
  f.resync();
  return commit(f, kUpdate);
}

int CmdLineAddEDifRemoteGroup(void) {
  int status = EDIF_STATUS_REFUSED;
  // Each call loads the file afresh and so sees the groups written for earlier records. The status
  // of the last record is returned, or 225 for an empty queue.
  for (EConfigParameter *r = GetEConfigParameterList(); r; r = r->next) status = AddEDifCfgRemotePort(r->svalue);
  DeleteEConfigParametersList();
  return status;
}

int CmdLineDeleteEDifRemoteGroup(void) {
  int status = EDIF_STATUS_REFUSED;
  for (EConfigParameter *r = GetEConfigParameterList(); r; r = r->next)
    status = DeleteEDifCfgRemotePort(r->Name, r->svalue);
  DeleteEConfigParametersList();
  return status;
}

// ---------------------------------------------------------------------------
// Shared secret. Its value is never logged or shown.

int AddEDifCfgSharedSecretGroup(const char *secret) {
  // Logs entry alone, without the argument, because the argument is the secret.
  PADMLogMessage(CORE_MSG_DEBUG, "AddEDifCfgSharedSecretGroup: Enter");
  Loaded f("AddEDifCfgSharedSecretGroup");
  if (!f.ok()) return fail(EDIF_STATUS_NOT_READABLE, "%s", kReadAborted);
  if (!oneWord(secret)) return fail(EDIF_STATUS_REFUSED, "Invalid shared secret. Command aborted!");
  if (configSearchGroupEntry(f.list, "shared_secret_1", "shared_secret", 7, nullptr)) {
    // Always a text line, also in XML mode.
    edif::PrintLine("Shared secret group already exist. Command aborted!");
    return EDIF_STATUS_NOT_CHANGED;
  }
  // Reached when the secret member is absent. A shared_secret_1 header without it would lead to a
  // second group of the same name, so that case is refused.
  for (EDifConfigNode *p = f.list; p; p = p->next)
    if (p->group == 7 && p->type == EDIF_KIND_GROUP && eq(p->name, "shared_secret_1"))
      return fail(EDIF_STATUS_REFUSED, "%s", kUpdate);
  // The last closing brace of auth-els, and the node before it.
  EDifConfigNode *before = nullptr, *brace = nullptr;
  // The list is singly linked and configInsert adds after a node, so placing rows in front of the
  // brace needs its predecessor. There is no early exit, which makes the last matching brace win.
  for (EDifConfigNode *prev = nullptr, *p = f.list; p; prev = p, p = p->next) {
    if (p->group == 1 && p->type == EDIF_KIND_GROUP && p->name && p->name[0] == '}') {
      brace = p;
      before = prev;
    }
  }
  if (!brace || !before) return fail(EDIF_STATUS_NOT_CHANGED, "%s", kUpdate);
  struct Row {
    const char *name;
    int16_t group, kind;
    bool secret;
  };
  // Two nested groups, 6 around 7, with a closing brace for each. The secret flag marks the one
  // row that receives the value, so the table itself does not hold it.
  const Row rows[] = {{"shared_secret_config", 6, EDIF_KIND_GROUP, false},
                      {"{", 6, EDIF_KIND_GROUP, false},
                      {"shared_secret_1", 7, EDIF_KIND_GROUP, false},
                      {"{", 7, EDIF_KIND_GROUP, false},
                      {"# Shared key between initiator and target", 7, EDIF_KIND_COMMENT, false},
                      {"shared_secret", 7, EDIF_KIND_STRING, true},
                      {"}", 7, EDIF_KIND_GROUP, false},
                      {"}", 6, EDIF_KIND_GROUP, false}};
  EDifConfigNode *at = before;
  // Inserting from the node before the final brace keeps that brace after the new rows, so the new
  // group ends up inside auth-els.
  for (const Row &r : rows) {
    EDifConfigNode *n = configInsert(at, r.name, r.group, r.kind, static_cast<int16_t>(at->index + 1));
    if (!n || (r.secret && __CoreConfigSetString(&n, secret, EDIF_MODE_ACTIVE) != 1))
      return fail(EDIF_STATUS_NOT_CHANGED, "%s", kUpdate);
    at = n;
  }
  f.resync();
  return commit(f, kUpdate);
}

int CmdLineAddEDifSharedSecretGroup(void) {
  int status = EDIF_STATUS_REFUSED;
  for (EConfigParameter *r = GetEConfigParameterList(); r; r = r->next)
    status = AddEDifCfgSharedSecretGroup(r->svalue);
  DeleteEConfigParametersList();
  return status;
}

int CmdLineEDifConfigSetSharedSecretKey(const char *, int16_t, const char *name, const char *secret) {
  PADMLogMessage(CORE_MSG_DEBUG, "CmdLineEDifConfigSetSharedSecretKey: name=%s", safe(name));
  // Set when the file has no group 7 line to insert after. The work is then handed to
  // AddEDifCfgSharedSecretGroup, after the inner block has ended and this list has been freed,
  // since that function loads its own copy.
  bool addGroup = false;
  {
    Loaded f("CmdLineEDifConfigSetSharedSecretKey");
    if (!f.ok()) return fail(EDIF_STATUS_NOT_READABLE, "%s", kReadAborted);
    if (!oneWord(secret)) return fail(EDIF_STATUS_REFUSED, "Invalid shared secret. Command aborted!");
    EDifConfigNode *m = configSearchGroupEntry(f.list, "shared_secret_1", "shared_secret", 7, nullptr);
    if (!m) {
      // Prefers a place after the first group 7 line containing "=", and otherwise goes below the
      // opening brace.
      EDifConfigNode *after = firstInGroupContaining(f.list, 7, "=");
      if (!after) after = firstInGroupContaining(f.list, 7, "{");
      if (after) {
        m = configInsert(after, "shared_secret", 7, EDIF_KIND_STRING, static_cast<int16_t>(after->index + 1));
        if (!m) return fail(EDIF_STATUS_NOT_CHANGED, "%s", kUpdate);
        f.resync();
      } else {
        addGroup = true;
      }
    }
    if (!addGroup) {
      // The index is read after any resync above, so it is the current one for both a found and a
      // newly inserted member.
      int rc = CoreEDifConfigSetString(f.list, name ? name : "shared_secret", secret, 7, m->index, EDIF_MODE_ACTIVE);
      if (rc != 1) return rc;
      return commit(f, kReadAborted);
    }
  }
  return AddEDifCfgSharedSecretGroup(secret);
}

}  // extern "C"

// QoS preference keys in the alias file and the QoS data line parser.
#include "targets/QoSPreferences.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/CoreLog.h"
#include "core/PadmPreference.h"
#include "core/TemplateLine.h"
#include "output/AdapterAlias.h"
#include "zduapi/src/common/src/utils.h"

namespace {

// The local alias file (agent.properties in the installation directory).
const char *AliasFile() {
  // The file name is filled in on first use: while it is still empty, the paths are set before it
  // is read again.
  if (!PADMGetAliasFileName()[0]) PADMSetAliasFilePaths();
  return PADMGetAliasFileName();
}

// Holds what differs between the enable and the lock state, so that one SetState and one GetState
// serve both.
struct StateKind {
  const char *virtualSuffix;   // after "vp<id>."
  const char *physicalSuffix;  // after "vpp."
  int noEntry;                 // no entry, file or a virtual port's failed write
  int noPhysical;              // physical port missing or a physical port's failed write
};
const StateKind kEnable = {"qos.enable", "qos.enable", 370, 372};
// The lock key is spelt differently for the two port kinds: "lock.enable" for a virtual port,
// "qos.lock" for a physical one. Both spellings are part of the stored file format, so changing
// one would orphan values already saved.
const StateKind kLock = {"lock.enable", "qos.lock", 371, 373};

// The key of a port, or false when a virtual port's physical port is not in
// the adapter list.
bool FormatKey(const AdapterNode *entry, int virtualPort, const StateKind &kind, char *key, size_t size) {
  const AdapterNode *owner = entry;
  if (virtualPort) {
    // A virtual port is filed under the names of its physical port, and its own entry supplies
    // only vPortId. With kLock, id 3 gives a key ending in "vp3.lock.enable", while the physical
    // port's key ends in "vpp.qos.lock".
    owner = FindPhysicalAdapterEntryByVirtualPortInAdapterList(entry);
    if (!owner) return false;
  }
  const uint8_t *n = owner->WWNN;
  const uint8_t *p = owner->WWPN;
  // This prefix is always 66 characters long, so size - len stays positive for the 256-byte
  // buffers of both callers. A much smaller buffer would make the subtraction wrap.
  int len = snprintf(key, size,
                     "adapter.wwnn.%02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X.wwpn.%02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X.",
                     n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
  if (virtualPort)
    snprintf(key + len, size - len, "vp%d.%s", entry->vPortId, kind.virtualSuffix);
  else
    snprintf(key + len, size - len, "vpp.%s", kind.physicalSuffix);
  return true;
}

// Reads the stored value first and writes only when it differs, so setting the same state again
// leaves the file alone.
int SetState(const AdapterNode *entry, const char *value, int virtualPort, const StateKind &kind) {
  if (!entry || !value) return kind.noEntry;
  char key[256];
  if (!FormatKey(entry, virtualPort, kind, key, sizeof key)) return kind.noPhysical;
  const char *path = AliasFile();
  FILE *f = PADMOpenPreferenceFile(path, 1);
  if (!f) return kind.noEntry;
  char stored[512];
  int found = PADMPrefGetProperty(f, key, stored);
  // The handle is closed before any write, because PADMPrefSetProperty works from the path and not
  // from this handle.
  fclose(f);
  if (found != 0) {
    PADMPrefSetProperty(path, key, value, 0);
    return 0;
  }
  if (striscmp(stored, value) == 0) return 0;
  if (PADMPrefSetProperty(path, key, value, 1) == 0) {
    // Raised only after an existing value was replaced; storing a key for the first time or
    // finding an equal value leaves the flag as it was.
    g_bQoSConfigChanged = 1;
    return 0;
  }
  return virtualPort ? kind.noEntry : kind.noPhysical;
}

// The file has precedence over the entry: member is returned only when the key cannot be built,
// the file cannot be opened or the key is not stored.
int GetState(const AdapterNode *entry, char *out, int virtualPort, const StateKind &kind, int16_t member) {
  if (!entry) return 0;
  char key[256];
  if (!FormatKey(entry, virtualPort, kind, key, sizeof key)) return member;
  FILE *f = PADMOpenPreferenceFile(AliasFile(), 1);
  if (!f) return member;
  char stored[512];
  int found = PADMPrefGetProperty(f, key, stored);
  fclose(f);
  // out is not written on this path or the earlier ones, so a caller may use its text only if it
  // filled the buffer beforehand.
  if (found != 0) return member;
  // A value is kept in 16 bytes: a longer one is cut for the caller and is
  // never "true".
  if (out) {
    size_t n = strnlen(stored, 15);
    memcpy(out, stored, n);
    out[n] = '\0';
  }
  return striscmp(stored, "true") == 0 ? 1 : 0;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The decimal number of at most 15 characters of text from `from` up to
// `to` (exclusive).
long NumberBetween(const char *from, const char *to) {
  char buf[16];
  // to must not lie before from, since the cast would turn a negative distance into a huge one and
  // 15 characters would be copied regardless.
  size_t n = static_cast<size_t>(to - from);
  if (n > 15) n = 15;
  memcpy(buf, from, n);
  buf[n] = '\0';
  return strtol(buf, nullptr, 10);
}

// The value after the first "=": its position, and the number up to and
// including the last decimal digit; -1 when no digit follows.
int ValueAfterEquals(const char *line, long *value) {
  const char *eq = strchr(line, '=');
  if (!eq) return -1;
  const char *v = eq + 1;
  while (IsBlank(*v)) v++;
  const char *lastDigit = nullptr;
  for (const char *p = v; *p; p++)
    if (isdigit(static_cast<unsigned char>(*p))) lastDigit = p;
  // The last digit only bounds the text; the conversion itself stops at the first character that
  // is no digit. "a = 25 of 100" therefore gives 25 and position 4, and "=x5" gives 0.
  if (!lastDigit) return -1;
  *value = NumberBetween(v, lastDigit + 1);
  return static_cast<int>(v - line);
}

}  // namespace

extern "C" {

int g_bQoSConfigChanged = 0;
int16_t QoSStrDataType = 0;

int SetQoSEnableState(const AdapterNode *entry, const char *value, int virtualPort) {
  return SetState(entry, value, virtualPort, kEnable);
}

int SetQoSLockState(const AdapterNode *entry, const char *value, int virtualPort) {
  return SetState(entry, value, virtualPort, kLock);
}

int GetQoSEnableState(const AdapterNode *entry, char *out, int virtualPort) {
  // The member is evaluated before GetState can test the entry, hence the null test here.
  return GetState(entry, out, virtualPort, kEnable, entry ? entry->QoSSettingEnable : 0);
}

int GetQoSLockState(const AdapterNode *entry, char *out, int virtualPort) {
  return GetState(entry, out, virtualPort, kLock, entry ? entry->QoSSettingLock : 0);
}

// Works from left to right: field type, bracket, then value. "Target[2-5]=30" sets QoSStrDataType
// to 0x14, low to 2, high to 5 and value to 30, and returns 12, the index of the "3".
int parseQoSDataType(char *line, int16_t *low, int16_t *high, uint8_t *value) {
  if (!line) return -1;
  skipWhiteSpace(line);
  if (strlen(line) <= 4) return -1;
  if (line[0] == ';') {
    QoSStrDataType = 1;
    return 0;
  }
  if (strstr(line, "Target"))
    QoSStrDataType = 0x10;
  else if (strstr(line, "Lun"))
    QoSStrDataType = 0x20;
  char *open = strchr(line, '[');
  if (!open) return -1;
  // A bracket in first place means there is no field name; the outputs stay untouched and the
  // result equals that of a comment line.
  if (open == line) return 0;
  QoSStrDataType = static_cast<int16_t>(QoSStrDataType | 4);
  const char *p = open + 1;
  while (IsBlank(*p)) p++;
  const char *dash = strchr(p, '-');
  long lo, hi;
  if (dash) {
    lo = NumberBetween(p, dash);
    const char *h = dash + 1;
    while (IsBlank(*h)) h++;
    const char *close = strchr(h, ']');
    hi = NumberBetween(h, close ? close : h + strlen(h));
  } else {
    const char *close = strchr(p, ']');
    // A single number is a range of one: "Lun[4]" sets both low and high to 4.
    lo = hi = NumberBetween(p, close ? close : p + strlen(p));
  }
  if (low) *low = static_cast<int16_t>(lo);
  if (high) *high = static_cast<int16_t>(hi);
  long v = 0;
  int pos = ValueAfterEquals(line, &v);
  // low and high have already been stored when a missing value ends the call with -1.
  if (pos < 0) return -1;
  if (value) *value = static_cast<uint8_t>(v);
  return pos;
}

int16_t getQoSDataType(void) { return QoSStrDataType; }

int GetQoSIndexOf(const char *text, char ch, int start) {
  if (!text || start < 0) return -1;
  int len = static_cast<int>(strlen(text));
  for (int i = start; i < len; i++)
    if (text[i] == ch) return i;
  return -1;
}

void skipWhiteSpaceQoS(char *line) { skipWhiteSpace(line); }

int getQoSValue(const char *line) {
  if (!line) return 0;
  long v = 0;
  return ValueAfterEquals(line, &v) < 0 ? -1 : static_cast<int>(v);
}

int getQoSDataCharSize(const char *line, int position) {
  // Anything below -1 is handed back unchanged, while -1 itself starts the scan at the first
  // character.
  if (position < -1) return position;
  if (!line) return 0;
  int len = static_cast<int>(strlen(line));
  // The scan begins one past position, so position names the character before the number:
  // "Lun[12]" with 3 gives 12.
  int i = position + 1;
  if (i > len) return 0;
  while (i < len && IsBlank(line[i])) i++;
  // The limit is tested before each multiplication, so n never exceeds 999999999 and cannot
  // overflow an int.
  int n = 0;
  while (i < len && isdigit(static_cast<unsigned char>(line[i])) && n < 100000000) n = n * 10 + (line[i++] - '0');
  return n;
}

void getQoSDataChar(const char *line, int length, char *out) {
  if (!line || !out || length <= 0) return;
  const char *q[4];
  const char *p = line;
  for (int i = 0; i < 4; i++) {
    q[i] = strchr(p, '"');
    if (!q[i]) return;
    p = q[i] + 1;
  }
  // Copies the text between the third and fourth quote, and only if its length matches exactly. No
  // terminator is added, so out needs length bytes and the caller ends the string.
  if (q[3] - q[2] - 1 == length) memcpy(out, q[2] + 1, static_cast<size_t>(length));
}

int getQoSDataNumSize(const char *line, int position) {
  if (!line || position < 0 || position > static_cast<int>(strlen(line))) return 0;
  const char *close = strchr(line, ']');
  const char *dash = strchr(line + position, '-');
  if (!dash) return 0;
  const char *h = dash + 1;
  while (IsBlank(*h)) h++;
  // The upper end of the range decides the width: for "Lun[0-5]" and position 3 it is 5, binary
  // 101, which gives 3 bits. An upper end of 0 gives 0 bits.
  long v = labs(NumberBetween(h, close && close > h ? close : h + strlen(h)));
  int bits = 0;
  while (v) {
    bits++;
    v >>= 1;
  }
  return bits;
}

int getQoSDataNumBufUsed(void) { return 0; }

void getQoSDataNum(void) {}

}  // extern "C"

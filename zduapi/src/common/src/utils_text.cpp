// World-wide name and port id text forms, and the string helpers of the
// utility unit.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/CoreLog.h"
#include "core/HexDigits.h"
#include "zduapi/src/common/src/utils.h"

namespace {

char gLeft[1025];
char gRight[1025];
char gMid[1025];

// Parses count pairs of hex digits, either packed or with one separator from
// seps between pairs. Returns 0, or the failure status after the message.
int parsePairs(const char *fn, const char *text, uint8_t *out, int count, const char *seps, int status,
               const char *lengthMessage) {
  size_t len = strlen(text);
  size_t packed = static_cast<size_t>(count) * 2;
  size_t separated = static_cast<size_t>(count) * 3 - 1;
  int stride;
  if (len == packed) {
    stride = 2;
  } else if (len == separated) {
    stride = 3;
    for (int i = 0; i < count - 1; ++i) {
      char c = text[i * 3 + 2];
      if (!strchr(seps, c)) {
        PADMLogMessage(CORE_MSG_DEBUG, "%s: %s character position %d is not a hyphen.", fn, text, i * 3 + 2);
        return status;
      }
    }
  } else {
    PADMLogMessage(CORE_MSG_DEBUG, lengthMessage, fn, text);
    return status;
  }
  for (int i = 0; i < count; ++i) {
    const char *p = text + i * stride;
    int hi = hbacore::HexDigitValue(p[0]), lo = hbacore::HexDigitValue(p[1]);
    if (hi < 0 || lo < 0) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: %s is not in valid hex format.", fn, text);
      return status;
    }
    out[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return 0;
}

bool isCleanChar(unsigned char c) { return isalnum(c) || ispunct(c) || c == ' ' || c == '\t'; }

template <typename Keep>
int cleanCopy(const char *in, char *out, Keep keep) {
  if (!in || !out || !*in) return -1;
  const char *p = in;
  if (isspace(static_cast<unsigned char>(*p))) ++p;
  char *o = out;
  for (; *p; ++p)
    if (keep(static_cast<unsigned char>(*p))) *o++ = *p;
  *o = '\0';
  return 0;
}

}  // namespace

extern "C" {

int GetStringWWN(const uint8_t *wwn, char *text, int size) {
  if (!wwn || !text || size <= 0) return -1;
  snprintf(text, static_cast<size_t>(size), "%02x%02x%02x%02x%02x%02x%02x%02x", wwn[0], wwn[1], wwn[2], wwn[3],
           wwn[4], wwn[5], wwn[6], wwn[7]);
  return static_cast<int>(strlen(text));
}

int GetStringPortID(const uint8_t *id, char *text, int size) {
  if (!id || !text || size <= 0) return -1;
  snprintf(text, static_cast<size_t>(size), "%02x%02x%02x", id[0], id[1], id[2]);
  return static_cast<int>(strlen(text));
}

int WWNatoi(const char *text, uint8_t *wwn) {
  if (!text || !wwn) return 130;
  return parsePairs("WWNatoi", text, wwn, 8, "-.:", 130, "%s: %s is missing characters.");
}

int PortIDatoi(const char *text, uint8_t *id) {
  if (!text || !id) return 131;
  return parsePairs("PortIDatoi", text, id, 3, "-:", 131, "%s: %s is invalid!");
}

int striscmp(const char *a, const char *b) {
  if (!a || !b) return -1;
  if (!*a) return -2;
  if (!*b) return -3;
  if (strlen(a) != strlen(b)) return -4;
  return strcasecmp(a, b) == 0 ? 0 : -1;
}

char *strnistr(const char *text, const char *pattern, int exact) {
  if (!text || !pattern) return nullptr;
  if (exact) return const_cast<char *>(strstr(text, pattern));
  // Both texts count up to their first 255 characters; compared in place.
  const size_t n = strnlen(text, 255), m = strnlen(pattern, 255);
  if (m > n) return nullptr;
  auto lower = [](char c) { return tolower(static_cast<unsigned char>(c)); };
  const int first = m ? lower(pattern[0]) : 0;
  for (size_t i = 0; i + m <= n; ++i) {
    if (m && lower(text[i]) != first) continue;
    size_t k = 1;
    while (k < m && lower(text[i + k]) == lower(pattern[k])) ++k;
    if (m == 0 || k == m) return const_cast<char *>(text + i);
  }
  return nullptr;
}

char *strtolower(char *text) { return strtolwr(text); }

char *strtolwr(char *text) {
  if (!text) return text;
  for (char *p = text; *p; ++p) *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
  return text;
}

char *strtoupper(char *text) {
  if (!text) return text;
  for (char *p = text; *p; ++p) *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
  return text;
}

int CleanStr(const char *in, char *out) { return cleanCopy(in, out, isCleanChar); }
int CleanStr2(const char *in, char *out) { return cleanCopy(in, out, isCleanChar); }

int CleanStr3(const char *in, char *out) {
  return cleanCopy(in, out, [](unsigned char c) { return isdigit(c) || c == '.'; });
}

int CleanDeviceStr(const char *in, char *out) {
  return cleanCopy(in, out, [](unsigned char c) { return (c < 128 && isalnum(c)) || strchr("()-./", c) != nullptr; });
}

int StripEndWhiteSpace(const char *in, char *out) {
  if (!in || !out) return -1;
  const char *p = in;
  if (isspace(static_cast<unsigned char>(*p))) p += (p[1] ? 2 : 1);
  char *o = out;
  for (; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (isalnum(c) || ispunct(c)) *o++ = *p;
  }
  *o = '\0';
  static const char *const kBoards[] = {"HRN", "HRN VT51", "FCXB", "FCI/O-CARD2Gb/s"};
  bool board = false;
  for (const char *b : kBoards) board = board || strstr(out, b);
  if (board && !strstr(out, "-2312")) strcat(out, "-2312");
  return 0;
}

void LTrim(char *text) {
  if (!text) return;
  size_t n = strspn(text, " \t");
  if (n) memmove(text, text + n, strlen(text + n) + 1);
}

void RTrim(char *) {}

void Trim(char *text) {
  RTrim(text);
  LTrim(text);
}

void RTrimBuf(char *text, char ch) {
  if (!text || !ch) return;
  size_t n = strlen(text);
  while (n > 0 && text[n - 1] == ch) text[--n] = '\0';
}

void LTrimBuf(char *text, char ch) {
  if (!text || !ch) return;
  size_t n = 0;
  while (text[n] == ch) ++n;
  if (n) memmove(text, text + n, strlen(text + n) + 1);
}

void TrimBuf(char *text, char ch) {
  RTrimBuf(text, ch);
  LTrimBuf(text, ch);
}

char *substring(const char *text, int start, int n) {
  if (!text || start < 0 || n < 0) return nullptr;
  size_t len = strlen(text);
  if (len < static_cast<size_t>(start) + static_cast<size_t>(n)) return nullptr;
  char *out = static_cast<char *>(CoreZMalloc(static_cast<size_t>(n) + 1));
  if (out) memcpy(out, text + start, static_cast<size_t>(n));
  return out;
}

char *left(const char *text, int n) {
  if (!text || n < 0 || n > 1024) return nullptr;
  memset(gLeft, 0, sizeof gLeft);
  strncpy(gLeft, text, static_cast<size_t>(n));
  return gLeft;
}

char *right(const char *text, int n) {
  if (!text || n < 0 || n > 1024) return nullptr;
  memset(gRight, 0, sizeof gRight);
  size_t len = strlen(text);
  size_t take = static_cast<size_t>(n) < len ? static_cast<size_t>(n) : len;
  memcpy(gRight, text + len - take, take);
  return gRight;
}

char *mid(const char *text, int pos, int n) {
  if (!text || pos < 0 || n < 0 || n > 1024) return nullptr;
  memset(gMid, 0, sizeof gMid);
  size_t len = strlen(text);
  if (static_cast<size_t>(pos) < len) strncpy(gMid, text + pos, static_cast<size_t>(n));
  return gMid;
}

int StrSafeCat(char *dst, size_t size, const char *text) {
  if (!dst || !text || size == 0) return -1;
  size_t used = strnlen(dst, size);
  if (used >= size) return -1;
  size_t room = size - used - 1;
  size_t add = strlen(text);
  if (add > room) add = room;
  memcpy(dst + used, text, add);
  dst[used + add] = '\0';
  return 0;
}

int StringToArray(const char *text, int len, char *out) {
  if (!text || !out || len < 0 || strlen(text) != static_cast<size_t>(len)) return -1;
  memcpy(out, text, static_cast<size_t>(len) + 1);
  return 0;
}

char *GetFileExtension(const char *name, char *out) {
  if (!name) return nullptr;
  const char *dot = strrchr(name, '.');
  if (!dot) return nullptr;
  if (out) strcpy(out, dot + 1);
  return const_cast<char *>(dot + 1);
}

void GetFileNameNoExtension(char *name, int size) {
  if (!name || size <= 0) return;
  char *dot = static_cast<char *>(memchr(name, '.', strnlen(name, static_cast<size_t>(size))));
  char *last = nullptr;
  while (dot) {
    last = dot;
    dot = strchr(dot + 1, '.');
  }
  if (last) *last = '\0';
}

int CheckFileExtension(const char *extension, const char *wanted) {
  return striscmp(extension, wanted) == 0 ? 0 : 140;
}

}  // extern "C"

// Number conversions and bit helpers of the utility unit.
#include <cctype>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/CoreLog.h"
#include "core/HexDigits.h"
#include "zduapi/src/common/src/utils.h"

using hbacore::HexDigitValue;

namespace {

int decimalOnly(const char *text) {
  if (!text) return -1;
  long long v = 0;
  for (const char *p = text; *p; ++p) {
    if (!isdigit(static_cast<unsigned char>(*p))) return -1;
    v = v * 10 + (*p - '0');
    if (v > INT_MAX) return -1;
  }
  return static_cast<int>(v);
}

}  // namespace

extern "C" {

int CheckNumber(const char *text) { return decimalOnly(text); }
int CheckLunID(const char *text) { return decimalOnly(text); }

int ValidateBinaryString(const char *text) {
  if (text)
    for (const char *p = text; *p; ++p) {
    }
  return -1;
}

int bin2dec(const char *text) {
  if (!text) return -1;
  int value = 0;
  size_t len = strlen(text);
  for (size_t i = 0; i < len; ++i) {
    char c = text[i];
    if (c != '0' && c != '1') {
      PADMLogMessage(CORE_MSG_DEBUG, "Binary should has only 1 and 0!");
      return -1;
    }
    int digit = c - '0';
    int weight = 1 << ((len - 1 - i) & 31);
    PADMLogMessage(CORE_MSG_DEBUG, "%d*%d + ", digit, weight);
    value = static_cast<int>(static_cast<unsigned>(value) << 1 | static_cast<unsigned>(digit));
  }
  return value;
}

long hexToDec(const char *text) {
  if (!text || !*text) return 0;
  unsigned long value = 0, weight = 1;
  for (size_t i = strlen(text); i-- > 0;) {
    if (text[i] == ' ') continue;
    int d = HexDigitValue(text[i]);
    if (d < 0) return 0;
    value += static_cast<unsigned long>(d) * weight;
    weight <<= 4;
  }
  return static_cast<long>(value);
}

int64_t HexToLong(const char *text) {
  if (!text) return 0;
  const char *p = text;
  while (isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint64_t v = 0;
  for (int d; (d = HexDigitValue(*p)) >= 0; ++p) v = v << 4 | static_cast<uint64_t>(d);
  return negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
}

int32_t hexToDec2(const char *text) { return static_cast<int32_t>(HexToLong(text)); }

uint64_t HexToULong64(const char *text) {
  if (!text) {
    PADMLogMessage(CORE_MSG_DEBUG, "NULL parameter input!");
    return 0;
  }
  uint64_t v = 0;
  for (int d; (d = HexDigitValue(*text)) >= 0; ++text) v = v << 4 | static_cast<uint64_t>(d);
  return v;
}

uint32_t HexToULong(const char *text) { return static_cast<uint32_t>(HexToULong64(text)); }

long TrimHexString(const char *text) {
  if (!text) return -1;
  char temp[256] = {0};
  size_t maxLen = sizeof temp - 1, len = 0;
  bool hex = false;
  for (const char *p = text; *p && len < maxLen; ++p) {
    if (*p == 'x') {
      hex = true;
      continue;
    }
    temp[len++] = *p;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "TrimHexString: pTemp=%s", temp);
  PADMLogMessage(CORE_MSG_DEBUG, "TrimHexString: len=%d maxLen=%d", static_cast<int>(len), static_cast<int>(maxLen));
  if (!*text) return 0;
  if (hex) {
    PADMLogMessage(CORE_MSG_DEBUG, "TrimHexString: hex");
    return static_cast<long>(HexToLong(temp));
  }
  return strtol(temp, nullptr, 10);
}

void DecToHex(int32_t value, char *text) {
  if (!text) return;
  snprintf(text, 9, "%08X", value < 0 ? 0u : static_cast<unsigned>(value));
}

void int2hex(int32_t value, char *text, int size) {
  if (text && size > 0) snprintf(text, static_cast<size_t>(size), "%X", static_cast<unsigned>(value));
}

char *_itoa(int32_t value, char *text, int base) {
  if (!text) return text;
  if (base < 2 || base > 36) {
    text[0] = '\0';
    return text;
  }
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  bool negative = value < 0 && base == 10;
  uint32_t v = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  char tmp[40];
  int n = 0;
  do {
    tmp[n++] = kDigits[v % static_cast<uint32_t>(base)];
    v /= static_cast<uint32_t>(base);
  } while (v);
  char *o = text;
  if (negative) *o++ = '-';
  while (n) *o++ = tmp[--n];
  *o = '\0';
  return text;
}

void ConvertAsciiStrToHexStr(char *out, const char *text) {
  if (!out) return;
  *out = '\0';
  if (!text) return;
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p, out += 2)
    snprintf(out, 3, "%02X", *p);
}

void BuildHexStr(const char *text, uint8_t *out, int len) {
  if (!text || !out || len < 1) return;
  int hi = HexDigitValue(text[0]);
  int lo = hi >= 0 ? HexDigitValue(text[1]) : -1;
  out[0] = (hi >= 0 && lo >= 0) ? static_cast<uint8_t>(hi << 4 | lo) : static_cast<uint8_t>(hi >= 0 ? hi : 0);
}

float intBitsToFloat(uint32_t bits) {
  if (((bits >> 23) & 0xFF) == 0xFF) return (bits & 0x80000000u) ? -FLT_MAX : FLT_MAX;
  float f;
  memcpy(&f, &bits, sizeof f);
  return f;
}

int ValidateHexInput(const char *text, char *out, int len) {
  if (!text || !out || len <= 0) return 135;
  const char *p = text;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  int n = 0;
  for (; *p; ++p) {
    if (*p == 'x' || *p == 'X') continue;
    if (HexDigitValue(*p) < 0) return 135;
    if (n + 1 >= len) return 135;
    out[n++] = *p;
  }
  out[n] = '\0';
  return 0;
}

int CheckHexNumber(const char *text) {
  if (!text || !*text) return -1;
  for (; *text; ++text)
    if (HexDigitValue(*text) < 0 && *text != 'x' && *text != 'X') return -1;
  return 0;
}

int FillDataPattern(const char *text, uint8_t *out) {
  if (!text || !out) return -1;
  PADMLogMessage(CORE_MSG_DEBUG, "User hex string=%s", text);
  PADMLogMessage(CORE_MSG_DEBUG, "User hex string len=%d", static_cast<int>(strlen(text)));
  const char *p = text;
  while (*p) {
    int hi = HexDigitValue(p[0]);
    int lo = hi >= 0 ? HexDigitValue(p[1]) : -1;
    if (hi < 0 || lo < 0) {
      PADMLogMessage(CORE_MSG_DEBUG, "*** %s is not in valid hex format.", text);
      return -1;
    }
    *out++ = static_cast<uint8_t>(hi << 4 | lo);
    p += 2;
    if (*p == '-') ++p;
  }
  return 0;
}

int IntegerToUChar(int32_t value, uint8_t *out) {
  if (!out) return -1;
  *out = static_cast<uint8_t>(value);
  return 0;
}

int UnIntPtrToLong(uint64_t value, int32_t *out) {
  if (!out || value > 0x7FFFFFFFu) return -1;
  *out = static_cast<int32_t>(value);
  return 0;
}

int getVersion(char *text) {
  if (!text) return 0;
  char copy[256];
  snprintf(copy, sizeof copy, "%s", text);
  long sum = 0;
  char *save = nullptr;
  for (char *t = strtok_r(copy, " .\t\n", &save); t; t = strtok_r(nullptr, " .\t\n", &save)) sum += atol(t);
  if (sum == 0) {
    strcpy(text, "N/A");
    return 0;
  }
  return static_cast<int>(sum);
}

// ---------------------------------------------------------------------------
// Bits and bytes.

int GetMSB(uint32_t v) {
  int n = 0;
  while (v >>= 1) ++n;
  return n;
}

int Sign(int32_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

uint32_t swapshort(uint32_t v) { return (v & 0xFFFF0000u) | ((v & 0xFF) << 8) | ((v >> 8) & 0xFF); }

uint32_t swapint(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

uint16_t swapData(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }

void Chg_Endian(uint8_t *buf, int len) {
  if (!buf) return;
  for (int i = 0, j = len - 1; i < j; ++i, --j) {
    uint8_t t = buf[i];
    buf[i] = buf[j];
    buf[j] = t;
  }
}

int findbit(uint32_t v, int n, int wide) {
  if (n < 0 || n > (wide ? 15 : 7)) return -1;
  int bit = (v >> n) & 1;
  PADMLogMessage(CORE_MSG_DEBUG, bit ? "findbit: Bit %d is 1" : "findbit: Bit %d is 0", n);
  return bit;
}

uint32_t bit_set(uint32_t v, int n) { return (n >= 0 && n < 32) ? v | (1u << n) : v; }
uint32_t bit_clr(uint32_t v, int n) { return (n >= 0 && n < 32) ? v & ~(1u << n) : v; }
int bit_tst(uint32_t v, int n) { return (n >= 0 && n < 32) ? static_cast<int>((v >> n) & 1) : 0; }

uint32_t ReverseBits(uint32_t v, int n) {
  if (n < 0) return v;
  if (n >= 31) return ~v;
  return v ^ ((1u << (n + 1)) - 1);
}

}  // extern "C"

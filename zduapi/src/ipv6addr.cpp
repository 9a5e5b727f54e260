// IP address texts into their 16-byte numeric form: dotted IPv4, and IPv6 in
// the forms of RFC 4291 section 2.2 (eight groups, one "::" for a run of zero
// groups, an optional dotted IPv4 tail, an ignored "/prefix").
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/HexDigits.h"
#include "zduapi/src/zduapi.h"

namespace {

// Size of the error text with its terminator; SetError cuts longer messages to fit.
constexpr size_t kErrorBytes = 256;
constexpr size_t kMaxIpv4Text = 255;
constexpr long kMaxIpv6Text = 127;

// One buffer for the whole process, cleared when a conversion starts. It stays empty after a
// success and after a failed IPv4-only conversion, as ParseIpv4 sets no text.
char gError[kErrorBytes] = "";

// The format attribute lets the compiler check the arguments against the format, as it does for
// printf.
void SetError(const char *format, ...) __attribute__((format(printf, 1, 2)));
void SetError(const char *format, ...) {
  memset(gError, 0, sizeof gError);
  va_list args;
  va_start(args, format);
  vsnprintf(gError, sizeof gError, format, args);
  va_end(args);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Tokens of a text split at any of the delimiter characters (empty ones
// between adjacent delimiters do not count).
int get_tokens_cnt(const std::string &text, const char *delimiters) {
  // Counts the starts of tokens rather than the delimiters: "fe80::1" split at ":./" has 2 tokens,
  // and "::" has none.
  int count = 0;
  bool inToken = false;
  for (char c : text) {
    if (strchr(delimiters, c)) {
      inToken = false;
    } else if (!inToken) {
      inToken = true;
      ++count;
    }
  }
  return count;
}

// Non-overlapping occurrences of a substring.
int CountOccurrences(const std::string &text, const std::string &pattern) {
  int count = 0;
  // The search resumes behind each match, so ":::" counts as one "::". ParseIpv6 tests for ":::"
  // separately for that reason.
  for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + pattern.size())) ++count;
  return count;
}

// Keeps empty parts, unlike get_tokens_cnt: the result has one part more than there are
// delimiters, and an empty text gives a single empty part. ParseIpv4 and ParseDecimalByte rely on
// this to notice a missing number.
std::vector<std::string> Split(const std::string &text, char delimiter) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t at = text.find(delimiter, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return parts;
}

// One decimal byte of the IPv4 tail of an IPv6 text.
bool ParseDecimalByte(const std::string &token, uint8_t *out) {
  // An empty number comes from a dot with nothing beside it, as at the end of "::1.2.3.", so the
  // dot is reported as the unexpected character.
  if (token.empty()) {
    SetError("Unexpected char %c 0x%02x in decima string of IPv6 address", '.', '.');
    return false;
  }
  int value = 0;
  for (char c : token) {
    // Needed although ParseIpv6 has checked the characters: that check lets hex letters through,
    // so "::1.2.3.a" is refused only here.
    if (!IsDigit(c)) {
      SetError("Unexpected char %c 0x%02x in decima string of IPv6 address", c, static_cast<unsigned char>(c));
      return false;
    }
    value = value * 10 + (c - '0');
    if (value > 999) value = 999;  // already out of range; keeps the number bounded
  }
  if (value >= 256) {
    SetError("Unexpected valule %d of IPv4 address. Expecting 0-255", value);
    return false;
  }
  *out = static_cast<uint8_t>(value);
  return true;
}

// Turns up to four hex digits into 16 bits by padding on the left: "1a" becomes two blanks and
// "1a", which gives 0x001A. ParseIpv6 has already refused characters other than hex digits and
// separators.
bool ParseHexGroup(const std::string &token, uint16_t *out) {
  // Must come before the padding, since 4 - token.size() is unsigned and would wrap for a longer
  // token.
  if (token.size() > 4) {
    SetError("Token \"%s\" contains too many chars %ld > 4", token.c_str(), static_cast<long>(token.size()));
    return false;
  }
  std::string aligned = std::string(4 - token.size(), ' ') + token;
  unsigned value = 0;
  for (char c : aligned) {
    // The blanks aligning a short group count as 0.
    const int d = hbacore::HexDigitValue(c);
    value = value * 16 + static_cast<unsigned>(d < 0 ? 0 : d);
  }
  *out = static_cast<uint16_t>(value);
  return true;
}

bool ParseIpv4(const char *text, uint8_t *out) {
  if (!text || strlen(text) > kMaxIpv4Text) return false;
  std::vector<std::string> parts = Split(text, '.');
  if (parts.size() != 4 && parts.size() != 16) return false;
  uint8_t bytes[16];
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string &p = parts[i];
    if (p.empty()) return false;
    int value = 0;
    for (char c : p) {
      if (!IsDigit(c)) return false;
      value = value * 10 + (c - '0');
      // Leaving at the first value above 255 also keeps a long run of digits from overflowing the
      // int.
      if (value > 255) return false;
    }
    if (value > 255) return false;
    bytes[i] = static_cast<uint8_t>(value);
  }
  memcpy(out, bytes, parts.size());
  return true;
}

// Groups of one side of "::" (a dotted tail counts as two groups) into
// 16-bit values; false with the error text set.
bool ParseGroups(const std::string &side, bool beforeGap, std::vector<uint16_t> *groups) {
  // No text on this side of the gap is valid and adds no groups, as on the left of "::1".
  if (side.empty()) return true;
  std::vector<std::string> tokens = Split(side, ':');
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::string &token = tokens[i];
    if (token.find('.') != std::string::npos) {
      std::vector<std::string> numbers = Split(token, '.');
      uint8_t b[4];
      if (numbers.size() != 4) {
        SetError("Suspected location of dots for IPv6 address string");
        return false;
      }
      for (int k = 0; k < 4; ++k)
        if (!ParseDecimalByte(numbers[k], &b[k])) return false;
      groups->push_back(static_cast<uint16_t>((b[0] << 8) | b[1]));
      groups->push_back(static_cast<uint16_t>((b[2] << 8) | b[3]));
      continue;
    }
    uint16_t value;
    // The text set by ParseHexGroup is replaced with one that says which token was wrong and,
    // before the gap, hints at mixed notation.
    if (!ParseHexGroup(token, &value)) {
      if (beforeGap)
        SetError("Suspected token \"%s\" for IPv6 address string; Maybe problem with mixed notation", token.c_str());
      else
        SetError("Suspected token \"%s\" for IPv6 address string", token.c_str());
      return false;
    }
    groups->push_back(value);
  }
  return true;
}

// Checks characters, token counts and separator patterns first, then converts the groups on each
// side of "::" and places them in the 16 bytes. out is written only at the very end, so a refused
// text leaves it alone. Each refusal sets gError.
bool ParseIpv6(const char *text, uint8_t *out) {
  if (!text || !*text) {
    SetError("String NULL of IPv6 address string");
    return false;
  }
  long length = static_cast<long>(strlen(text));
  if (length > kMaxIpv6Text) {
    SetError("String of IPv6 address string is too long (%ld>%ld", length, kMaxIpv6Text);
    return false;
  }
  std::string s = text;
  std::string pattern;
  int dots = 0;
  // Collects the separators in order for the later dot check and refuses any other character that
  // is not a hex digit, so a zone suffix such as "%eth0" fails here.
  for (char c : s) {
    if (c == ':' || c == '.' || c == '/') {
      pattern += c;
      if (c == '.') ++dots;
    } else if (!hbacore::IsHexDigit(c)) {
      SetError("Unexpected char %c (0x%02x) as part of IPv6 address string", c, static_cast<unsigned char>(c));
      return false;
    }
  }
  int tokens = get_tokens_cnt(s, ":./");
  // A dotted tail stands for two groups, not four.
  int groupTokens = dots == 3 ? tokens - 2 : tokens;
  if (groupTokens > 9) {
    SetError("Suspected number %d of tokens of IPv6 address string; expecting 0-9", groupTokens);
    return false;
  }
  // "::" alone has no tokens and is still valid, being the all-zero address.
  bool hasGap = s.find("::") != std::string::npos;
  if (tokens == 0 && !hasGap) {
    SetError("Suspected number %d of tokens of IPv6 address string; expecting 1-9", tokens);
    return false;
  }
  // Without this test a plain "abcd" would get further, since all its characters are hex digits.
  if (s.find(':') == std::string::npos) {
    SetError("Unable to find : in IPv6 address string");
    return false;
  }
  // A single ':' may not open or close the address (only "::" can).
  std::string address = s.substr(0, s.find('/'));
  // True for ":1::2" and for "1::2:", where a lone colon stands at an end. "::1" and "1::" pass.
  bool strayColon = (!address.empty() && address[0] == ':' && address.compare(0, 2, "::") != 0) ||
                    (address.size() >= 1 && address.back() == ':' &&
                     (address.size() < 2 || address[address.size() - 2] != ':'));
  // Refuses separator sequences the group parser could not interpret. The last condition catches a
  // "::" found only behind the "/": the search for the gap runs on the address part, and must find
  // it whenever hasGap is true.
  if (CountOccurrences(s, "::") > 1 || CountOccurrences(s, "/") > 1 || s.find("..") != std::string::npos ||
      s.find(":::") != std::string::npos || s.find(":.") != std::string::npos || s.find(".:") != std::string::npos ||
      strayColon || (s.find('/') != std::string::npos && s.back() == '/') || address.empty() ||
      (hasGap && address.find("::") == std::string::npos)) {
    SetError("Suspected IPv6 address string; Unexpected pattern of tokenizing characters");
    return false;
  }
  // Without a gap nothing can fill in missing groups, so the count must be exact: 8, or 9 when a
  // prefix follows, as in "1:2:3:4:5:6:7:8/64". Beyond being counted, the prefix value is not
  // evaluated.
  bool hasPrefix = s.find('/') != std::string::npos;
  if (!hasGap && !hasPrefix && groupTokens != 8) {
    SetError("Suspected number of tokens %d for IPv6 address string; Expecting 8", groupTokens);
    return false;
  }
  if (!hasGap && hasPrefix && groupTokens != 9) {
    SetError("Suspected number of tokens %d for IPv6 address string; Expecting 9", groupTokens);
    return false;
  }
  if (dots != 0 && dots != 3) {
    SetError("Suspected number of dots %d IPv6 address string; Expecting 0 or 3", dots);
    return false;
  }
  // The three dots must be the last separators. "1.2:3.4.5" has three dots too, but its separators
  // end in ":..", so it is refused.
  if (dots == 3 && pattern.size() >= 3 && pattern.compare(pattern.size() - 3, 3, "...") != 0) {
    SetError("Suspected location of dots for IPv6 address string");
    return false;
  }
  // Groups left and right of "::". Without a gap all groups go into before, and after stays empty.
  std::vector<uint16_t> before, after;
  size_t gap = address.find("::");
  std::string head = hasGap ? address.substr(0, gap) : address;
  std::string tail = hasGap ? address.substr(gap + 2) : "";
  if (!ParseGroups(head, true, &before) || !ParseGroups(tail, false, &after)) return false;
  // Counts the converted groups, after dotted tails have become two each. The check that follows
  // also bounds the writes into the 16 bytes below.
  size_t groups = before.size() + after.size();
  // "::" stands for at least one zero group.
  if ((hasGap && groups > 7) || (!hasGap && groups != 8)) {
    SetError("Suspected number of tokens %d for IPv6 address string; Expecting %s", static_cast<int>(groups),
             hasGap ? "at most 7" : "8");
    return false;
  }
  uint8_t bytes[16];
  memset(bytes, 0, sizeof bytes);
  // Each group is stored high byte first, so 0x2001 becomes 0x20, 0x01.
  for (size_t i = 0; i < before.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(before[i] >> 8);
    bytes[2 * i + 1] = static_cast<uint8_t>(before[i]);
  }
  // The right side is aligned to the end of the address. In "2001:db8::1" after has one group, so
  // first is 7 and the group lands in bytes 14 and 15, while the gap keeps its zeros. With an
  // empty after, first is 8 and the loop does nothing.
  size_t first = 8 - after.size();
  for (size_t i = 0; i < after.size(); ++i) {
    bytes[2 * (first + i)] = static_cast<uint8_t>(after[i] >> 8);
    bytes[2 * (first + i) + 1] = static_cast<uint8_t>(after[i]);
  }
  memcpy(out, bytes, sizeof bytes);
  return true;
}

}  // namespace

extern "C" {

// Returns the shared buffer itself, so the text changes with the next conversion; a caller that
// needs it longer must copy it.
const char *cnaIPaddLastError(void) { return gError; }

// Type 4 tries IPv4 only, 6 tries IPv6 only, and any other value tries IPv4 and then IPv6.
// protocol receives 1 for IPv4, 2 for IPv6 and 0 on failure. out must have room for 16 bytes,
// which are all zero after a failure.
int cnaIPaddStrToUintWithProtType(const char *text, uint8_t *out, int type, int *protocol) {
  ZduProfilerFrame frame("cnaIPaddStrToUintWithProtType");
  // The outputs and the old error text are cleared before the null check, so even a refused call
  // leaves no result of an earlier one behind.
  if (protocol) *protocol = 0;
  if (out) memset(out, 0, 16);
  memset(gError, 0, sizeof gError);
  if (!out || !protocol) return 1;
  if (type != 6 && ParseIpv4(text, out)) {
    *protocol = 1;
    return 0;
  }
  // An IPv4-only failure ends without a log line and with an empty error text.
  if (type == 4) {
    memset(out, 0, 16);
    return 1;
  }
  if (ParseIpv6(text, out)) {
    *protocol = 2;
    return 0;
  }
  memset(out, 0, 16);
  if (gError[0]) ZDU_LOG_ERROR("%s", gError);
  return 1;
}

}  // extern "C"

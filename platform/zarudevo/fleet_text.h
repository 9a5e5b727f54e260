// The small readers of a fleet description's text that its line reader, its
// value readers and its [lun] sections share: blanks, hex digits, numbers,
// choice words. Inline: most of them run for every line.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace zarudevo {
namespace fleet_text {

inline __attribute__((always_inline)) std::string_view trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string_view(s.data() + b, e - b);
}

// The value of each byte as a hex digit, -1 for a byte that is none.
struct HexDigits {
  int8_t value[256] = {};
  constexpr HexDigits() {
    for (int c = 0; c < 256; ++c) {
      value[c] = c >= '0' && c <= '9'   ? static_cast<int8_t>(c - '0')
                 : c >= 'a' && c <= 'f' ? static_cast<int8_t>(c - 'a' + 10)
                 : c >= 'A' && c <= 'F' ? static_cast<int8_t>(c - 'A' + 10)
                                        : int8_t{-1};
    }
  }
};
constexpr HexDigits kHexDigits;

inline int hexDigit(char c) { return kHexDigits.value[static_cast<unsigned char>(c)]; }

// Decimal or 0x-hex, no sign, no overflow.
inline bool parseNumber(std::string_view s, uint64_t max, uint64_t &out) {
  if (s.empty()) return false;
  uint64_t v = 0;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    for (char c : s) {
      int d = hexDigit(c);
      if (d < 0 || v > (UINT64_MAX >> 4)) return false;
      v = (v << 4) | static_cast<uint64_t>(d);
    }
  } else if (s.size() <= 19) {  // too few digits to overflow
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + static_cast<uint64_t>(c - '0');
    }
  } else {
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      uint64_t d = static_cast<uint64_t>(c - '0');
      if (v > (UINT64_MAX - d) / 10) return false;
      v = v * 10 + d;
    }
  }
  if (v > max) return false;
  out = v;
  return true;
}

// Up to 19 decimal digits (too few to overflow), the form the state writer
// gives numbers; false for any other (parseNumber reads it).
inline bool decimalNumber(std::string_view s, uint64_t &out) {
  if (s.empty() || s.size() > 19) return false;
  uint64_t v = 0;
  for (char c : s) {
    const unsigned d = static_cast<unsigned char>(c) - '0';
    if (d > 9) return false;
    v = v * 10 + d;
  }
  out = v;
  return true;
}

// Hex bytes, pairs of digits with ':' or blanks between pairs allowed; at
// least one byte, at most `maxBytes`.
inline bool parseHexBytes(std::string_view s, uint64_t maxBytes, std::vector<uint8_t> &out) {
  out.clear();
  // Room for the bytes the digits can make (one more than allowed at most).
  out.reserve(static_cast<size_t>(std::min<uint64_t>(s.size() / 2, maxBytes + 1)));
  int pending = -1;
  for (char c : s) {
    if (c == ':' || c == ' ' || c == '\t') {
      if (pending >= 0) return false;  // separators only between pairs
      continue;
    }
    int d = hexDigit(c);
    if (d < 0) return false;
    if (pending < 0) {
      pending = d;
    } else {
      out.push_back(static_cast<uint8_t>(pending << 4 | d));
      pending = -1;
      if (out.size() > maxBytes) return false;
    }
  }
  return pending < 0 && !out.empty();
}

// Whether `word` is one of the comma-separated `choices`, and its place.
inline bool choiceIndex(const char *choices, std::string_view word, uint64_t &index) {
  uint64_t i = 0;
  for (const char *p = choices;; ++i) {
    const char *comma = std::strchr(p, ',');
    const size_t n = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
    if (n == word.size() && std::memcmp(p, word.data(), n) == 0) {
      index = i;
      return true;
    }
    if (!comma) return false;
    p = comma + 1;
  }
}

// The word of a choice key at `index` (empty past the list's end).
inline std::string_view choiceWord(const char *choices, uint64_t index) {
  std::string_view rest = choices;
  for (uint64_t i = 0;; ++i) {
    const size_t comma = rest.find(',');
    if (i == index) return rest.substr(0, comma);
    if (comma == std::string_view::npos) return {};
    rest.remove_prefix(comma + 1);
  }
}

}  // namespace fleet_text
}  // namespace zarudevo

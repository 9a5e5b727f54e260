// Small services shared by the units of this folder: the debug log line, the
// installation directory, the hexadecimal and keyword helpers of the data
// file format, and the text of the last refusal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/HexDigits.h"
#include "core/LineReader.h"

namespace fwarea {

// Keyword bits of a numeric line under keyword table A.
const uint16_t kBitChecksum = 0x20;
const uint16_t kBitVendorId = 0x40;
const uint16_t kBitDeviceId = 0x80;
const uint16_t kBitSignature = 0x100;
const uint16_t kBitVersionMajor = 0x400;

// A debug line (type 100) through the library's debug log when it is there.
void Debug(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The installation directory of the library ("" until it is known).
const char *InstallationDir();

// Hexadecimal text read from its last character backwards: white space is
// skipped, any other non-digit makes the value 0, digits before the last
// eight add nothing. Null or empty: 0.
uint32_t HexToDec(const char *text, size_t len);
uint32_t HexToDec(const char *text);

// Case-insensitive substring test over at most the first 255 characters.
bool ContainsNoCase(const char *text, const char *pattern);

// A keyword table of a data file format, matched without regard to case:
// the keywords are lower-cased once, and a line is scanned once, in place,
// for all of them. The scan looks at a window as long as the shortest
// keyword and moves it by as much as the pair of characters at its end
// allows (no keyword holds that pair nearer its start), so most characters
// of a line are never looked at. Holds up to 32 keywords.
class KeywordSet {
 public:
  template <typename Keyword, size_t N>
  explicit KeywordSet(const Keyword (&table)[N]) {
    static_assert(N <= 32, "a keyword set holds up to 32 keywords");
    for (size_t i = 0; i < N; ++i) Add(table[i].text);
    Index();
  }
  // The first keyword in table order that the text holds within its first
  // 255 characters (as ContainsNoCase finds it); -1 when it holds none.
  int First(const char *text) const;

 private:
  void Add(const char *keyword);
  void Index();
  static unsigned PairOf(char a, char b) {
    const unsigned x = static_cast<unsigned char>(a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a);
    const unsigned y = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
    return ((x << 5) ^ y) & 4095;
  }
  int ScanByCharacter(const char *text, size_t n, uint32_t best) const;
  bool At(const char *text, size_t n, size_t i, uint32_t k) const;
  std::string lower_[32];
  uint32_t count_ = 0;
  uint32_t empty_ = 0;   // keywords of no characters (found in any text)
  size_t window_ = 0;    // the shortest keyword's length (0 when under two)
  // By character, either case: the keywords it can start (first) and the
  // keywords whose second character it can be (second; a keyword of one
  // character takes any).
  struct Pair {
    uint32_t first, second;
  };
  Pair byChar_[256] = {};
  // By pair of characters (folded, hashed to 4096): how far a window ending
  // in it may move, and the keywords whose first window ends in it.
  std::unique_ptr<uint8_t[]> shift_;
  std::unique_ptr<uint32_t[]> ends_;
};

// The value of the line last read by getFwAreaDataNumBufSize.
uint32_t LastNumericValue();

using hbacore::IsHexDigit;
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }  // blank or tab

// The text of the last refusal of a compile, write or validation:
// "<file>: line <n>: <reason>".
void SetLastError(const char *file, uint32_t line, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
void ClearLastError();

// How the templates and data files are read (core/LineReader.h): lines of
// at most maxLen characters before their line feed; a longer line
// (kTooLong, its rest unread) or one holding a NUL byte (kNul, its rest
// skipped, so that the caller's line count stays right) is refused.
constexpr hbacore::LineForm TemplateLines(size_t maxLen) {
  return hbacore::LineForm{maxLen + 1, hbacore::LongLine::kRefuse, hbacore::NulByte::kRefuse};
}

// A 64-bit digest of bytes (in the manner of FNV-1a, over 64-bit words with
// a fold of the high half, then the last bytes and the length): tells one
// content from another, for caches; not a defence against forgery.
uint64_t Digest64(const void *data, size_t length);

}  // namespace fwarea

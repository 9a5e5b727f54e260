#include "flashcfg/FwAreaSupport.h"

#include "core/CoreLog.h"
#include "core/PadmPreference.h"
#include "flashcfg/TemplateDataFile.h"
#include "zduapi/src/common/src/utils.h"

#include <array>
#include <cctype>
#include <cstdarg>
#include <cstring>

namespace {
char g_lastError[512];
}

namespace fwarea {

void Debug(const char *format, ...) {
  char line[256];
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  PADMLogMessage(100, "%s", line);
}

const char *InstallationDir() {
  const char *dir = PADMGetInstallationDir();
  return dir ? dir : "";
}

namespace {
// The value of each hexadecimal digit; 0xFF for any other character.
constexpr std::array<uint8_t, 256> HexDigits() {
  std::array<uint8_t, 256> value{};
  for (int c = 0; c < 256; ++c) value[c] = 0xFF;
  for (int c = 0; c < 10; ++c) value['0' + c] = static_cast<uint8_t>(c);
  for (int c = 0; c < 6; ++c) value['a' + c] = value['A' + c] = static_cast<uint8_t>(10 + c);
  return value;
}
constexpr std::array<uint8_t, 256> kHexDigits = HexDigits();
}  // namespace

uint32_t HexToDec(const char *text, size_t len) {
  if (!text) return 0;
  // At most 255 characters, up to a NUL; read in place from the last.
  len = strnlen(text, len < 255 ? len : 255);
  uint32_t value = 0;
  unsigned shift = 0;
  for (size_t i = len; i-- > 0;) {
    const char c = text[i];
    if (c == ' ') continue;
    const uint8_t d = kHexDigits[static_cast<unsigned char>(c)];
    if (d > 15) return 0;
    // Digits before the last eight add nothing to the 32-bit value.
    if (shift < 32) value |= d << shift;
    shift += 4;
  }
  return value;
}

uint32_t HexToDec(const char *text) { return text ? HexToDec(text, strlen(text)) : 0; }

bool ContainsNoCase(const char *text, const char *pattern) {
  if (!text || !pattern) return false;
  return strnistr(text, pattern, 0) != nullptr;
}

namespace {
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

void KeywordSet::Add(const char *keyword) {
  std::string &k = lower_[count_];
  for (const char *p = keyword; *p && k.size() < 255; ++p) k.push_back(Fold(*p));
  const uint32_t bit = 1u << count_++;
  if (k.empty()) {
    empty_ |= bit;
    return;
  }
  for (int c = 0; c < 256; ++c) {
    const char folded = Fold(static_cast<char>(c));
    if (folded == k[0]) byChar_[c].first |= bit;
    if (k.size() == 1 || folded == k[1]) byChar_[c].second |= bit;
  }
}

void KeywordSet::Index() {
  size_t shortest = 0;
  for (uint32_t k = 0; k < count_; ++k)
    if (!lower_[k].empty() && (shortest == 0 || lower_[k].size() < shortest)) shortest = lower_[k].size();
  if (shortest < 2) return;  // scanned character by character
  window_ = shortest;
  // A window moves by window - 1 unless its last pair lies in some keyword's
  // first window: then only as far as brings that pair to the window's end.
  shift_.reset(new uint8_t[4096]);
  ends_.reset(new uint32_t[4096]());
  const size_t moves = window_ - 1 < 255 ? window_ - 1 : 255;
  for (size_t i = 0; i < 4096; ++i) shift_[i] = static_cast<uint8_t>(moves);
  for (uint32_t k = 0; k < count_; ++k) {
    const std::string &w = lower_[k];
    if (w.empty()) continue;
    for (size_t j = 0; j + 1 < window_; ++j) {
      const unsigned pair = PairOf(w[j], w[j + 1]);
      const size_t move = window_ - 2 - j;
      if (move < shift_[pair]) shift_[pair] = static_cast<uint8_t>(move);
    }
    ends_[PairOf(w[window_ - 2], w[window_ - 1])] |= 1u << k;
  }
}

bool KeywordSet::At(const char *text, size_t n, size_t i, uint32_t k) const {
  const std::string &word = lower_[k];
  if (i + word.size() > n) return false;
  for (size_t j = 0; j < word.size(); ++j)
    if (Fold(text[i + j]) != word[j]) return false;
  return true;
}

int KeywordSet::ScanByCharacter(const char *text, size_t n, uint32_t best) const {
  const unsigned char *t = reinterpret_cast<const unsigned char *>(text);
  for (size_t i = 0; i < n && best > 0; ++i) {
    // A keyword can start here only when its first two characters do (the
    // text's terminating zero, or its 256th character, ends the last pair).
    uint32_t candidates = byChar_[t[i]].first & byChar_[t[i + 1]].second;
    candidates &= static_cast<uint32_t>((uint64_t{1} << best) - 1);
    for (; candidates; candidates &= candidates - 1) {
      const uint32_t k = static_cast<uint32_t>(__builtin_ctz(candidates));
      if (At(text, n, i, k)) {
        best = k;
        break;
      }
    }
  }
  return best == count_ ? -1 : static_cast<int>(best);
}

int KeywordSet::First(const char *text) const {
  if (!text) return -1;
  const size_t n = strnlen(text, 255);
  // Only keywords before the best one found so far can change the answer.
  uint32_t best = empty_ ? static_cast<uint32_t>(__builtin_ctz(empty_)) : count_;
  if (!window_) return ScanByCharacter(text, n, best);
  for (size_t i = 0; i + window_ <= n && best > 0;) {
    const unsigned pair = PairOf(text[i + window_ - 2], text[i + window_ - 1]);
    const size_t move = shift_[pair];
    if (move) {
      i += move;
      continue;
    }
    uint32_t candidates = ends_[pair] & static_cast<uint32_t>((uint64_t{1} << best) - 1);
    for (; candidates; candidates &= candidates - 1) {
      const uint32_t k = static_cast<uint32_t>(__builtin_ctz(candidates));
      if (At(text, n, i, k)) {
        best = k;
        break;
      }
    }
    ++i;
  }
  return best == count_ ? -1 : static_cast<int>(best);
}

void SetLastError(const char *file, uint32_t line, const char *format, ...) {
  char reason[256];
  va_list ap;
  va_start(ap, format);
  vsnprintf(reason, sizeof reason, format, ap);
  va_end(ap);
  snprintf(g_lastError, sizeof g_lastError, "%s: line %u: %s", file ? file : "(null)", line, reason);
  Debug("%s", g_lastError);
}

void ClearLastError() { g_lastError[0] = 0; }

uint64_t Digest64(const void *data, size_t length) {
  const uint64_t kPrime = 0x100000001B3ull;
  uint64_t h = 0xCBF29CE484222325ull;
  const unsigned char *p = static_cast<const unsigned char *>(data);
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    memcpy(&word, p + i, 8);
    h = (h ^ word) * kPrime;
    h ^= h >> 32;  // the high bits of a word reach the low ones
  }
  for (; i < length; ++i) h = (h ^ p[i]) * kPrime;
  return (h ^ length) * kPrime;
}

}  // namespace fwarea

extern "C" const char *GetFwAreaLastError(void) { return g_lastError; }

// The value of a hexadecimal digit: the one decoder of hex text (the other
// way, core/TextCopy.h HexText).
#pragma once

namespace hbacore {

// Which letters count as digits.
enum class HexLetters { kEither, kUpper, kLower };

// 0 to 15 for '0'-'9', 'a'-'f' and 'A'-'F' (with kUpper not 'a'-'f', with
// kLower not 'A'-'F'); -1 for any other character.
constexpr int HexDigitValue(char c, HexLetters letters = HexLetters::kEither) {
  return c >= '0' && c <= '9'                                   ? c - '0'
         : letters != HexLetters::kLower && c >= 'A' && c <= 'F' ? c - 'A' + 10
         : letters != HexLetters::kUpper && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                                 : -1;
}

constexpr bool IsHexDigit(char c) { return HexDigitValue(c) >= 0; }

}  // namespace hbacore

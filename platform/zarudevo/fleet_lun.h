// Reading and placing a [lun] section's values in its compact fields, where
// the [lun] key table says each goes (within the library's fleet code only).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/zarudevo/fleet_keys.h"
#include "platform/zarudevo/fleet_model.h"
#include "platform/zarudevo/fleet_text.h"

namespace zarudevo {

struct LunValues {
  using LunKey = fleet_keys::LunKey;
  using LunPlace = fleet_keys::LunPlace;
  static_assert(fleet_keys::kLunKeyRows[LunSection::kBlocks].place == LunPlace::Blocks &&
                    fleet_keys::kLunKeyRows[LunSection::kBlockSize].place == LunPlace::BlockSize,
                "LunSection reads its block count and size where the key table puts them");

  // The choice bits of key `i` within choices_.
  static constexpr uint8_t bitsOf(const LunKey &k) { return static_cast<uint8_t>(((1u << k.bits) - 1) << k.shift); }
  static uint64_t smallNumber(const LunSection &s, int i) {
    const LunKey &k = fleet_keys::kLunKeyRows[i];
    switch (k.place) {
      case LunPlace::Type: return s.type_;
      case LunPlace::Choices: return (s.choices_ & bitsOf(k)) >> k.shift;
      default: return 0;
    }
  }
  // Where the text of key `i` stands (or would stand) in the text string.
  static size_t textAt(const LunSection &s, int i) {
    size_t at = 0;
    const uint32_t before = s.keys_ & fleet_keys::kLunTextKeys & ((1u << i) - 1);
    for (uint32_t m = before; m; m &= m - 1) at += 1 + static_cast<unsigned char>(s.texts_[at]);
    return at;
  }
  static std::string_view text(const LunSection &s, int i) {
    const size_t at = textAt(s, i);
    return std::string_view(s.texts_).substr(at + 1, static_cast<unsigned char>(s.texts_[at]));
  }
  // Keeps `value` as the text (or the bytes) of key `i`.
  static void putText(LunSection &s, int i, std::string_view value);
  static void remove(LunSection &s, int i);
  // Keeps `n` (within the key's limit) as the value of the number or
  // choice key `i` (a choice: its word's place).
  static void putNumber(LunSection &s, int i, uint64_t n) {
    const LunKey &k = fleet_keys::kLunKeyRows[i];
    switch (k.place) {
      case LunPlace::Blocks: s.blocks_ = n; break;
      case LunPlace::BlockSize: s.blockSize_ = static_cast<uint32_t>(n); break;
      case LunPlace::Type: s.type_ = static_cast<uint8_t>(n); break;
      case LunPlace::Choices:
        s.choices_ = static_cast<uint8_t>((s.choices_ & ~bitsOf(k)) | n << k.shift);
        break;
      case LunPlace::Texts: return;  // not a number
    }
    s.keys_ = static_cast<uint16_t>(s.keys_ | 1u << i);
  }
  // As store, for a key the section does not have yet: decimal numbers and
  // texts (the state writer's forms) without a call, any other by store.
  static inline bool storeWritten(LunSection &s, int i, std::string_view raw, std::string &why) {
    const KeySpec &spec = fleet_keys::kLunKeys[i];
    uint64_t n = 0;
    if (spec.kind == ValueKind::Number && fleet_text::decimalNumber(raw, n) && n <= spec.limit) {
      putNumber(s, i, n);
      return true;
    }
    if (spec.kind == ValueKind::Text && raw.size() <= spec.limit) {
      putText(s, i, raw);
      s.keys_ = static_cast<uint16_t>(s.keys_ | 1u << i);
      return true;
    }
    return store(s, i, raw, why);
  }
  // Reads `raw` as the value of key `i` by the key table's rules and keeps
  // it; false (the section unchanged) with `why` on a bad value.
  static bool store(LunSection &s, int i, std::string_view raw, std::string &why);
  // Appends the section's "key = value" lines in key-table order.
  static void write(const LunSection &s, std::string &out);
};

}  // namespace zarudevo

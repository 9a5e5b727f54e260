// The sections of a loaded fleet: finding, setting and removing their values
// ([lun] sections in their compact fields) and their fault scripts.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/zarudevo/fleet_keys.h"
#include "platform/zarudevo/fleet_lun.h"
#include "platform/zarudevo/fleet_model.h"
#include "platform/zarudevo/fleet_text.h"

namespace zarudevo {

using fleet_keys::kLunKeys;
using fleet_text::choiceWord;

// The pointer goes into the section's own values, so a later setValue that removes or adds a key
// may leave it stale. Null means the key is not set.
const Value *Section::find(std::string_view key) const {
  const size_t n = key.size();
  // The n == 0 test keeps memcmp from being called for an empty key, whose view may hold a null
  // pointer.
  const auto named = [&](const std::string &k) {
    return k.size() == n && (n == 0 || std::memcmp(k.data(), key.data(), n) == 0);
  };
  // The hash index counts only while it covers as many values as the section holds; otherwise the
  // scan below answers.
  if (indexed_ == values.size() && !slots_.empty()) {
    const size_t mask = slots_.size() - 1;
    // A slot holds a position in values plus one, so 0 marks a free slot and ends the probe. The
    // mask needs a table size that is a power of two, and the loop needs at least one free slot to
    // stop on an absent key.
    for (size_t at = slotHash(key) & mask; slots_[at]; at = (at + 1) & mask) {
      const auto &kv = values[slots_[at] - 1];
      if (named(kv.first)) return &kv.second;
    }
    return nullptr;
  }
  // Sections hold a few keys: the length rules out most of them.
  for (const auto &kv : values) {
    if (named(kv.first)) return &kv.second;
  }
  return nullptr;
}

// The fallback stands only for a key that is not set. A set key whose reader fills no text, such
// as a number, gives an empty string.
std::string Section::text(std::string_view key, const std::string &fallback) const {
  const Value *v = get(key);
  return v ? v->text : fallback;
}

namespace {

// The script of a call among a section's faults.
template <typename Faults>
auto faultOf(Faults &faults, std::string_view call) -> decltype(&*faults.begin()) {
  // The first script for the call wins. The return type follows the constness of the list, so one
  // body serves both the const and the mutable lookups.
  for (auto &f : faults) {
    if (f.call == call) return &f;
  }
  return nullptr;
}

}  // namespace

const Fault *Section::fault(std::string_view call) const { return faultOf(faults, call); }

Fault *Section::fault(std::string_view call) { return faultOf(faults, call); }

// Entries lie in texts_ in key table order, each a length byte and then the value. The key's bit
// in keys_ must still tell whether an old entry exists, so callers set it only after this returns.
void LunValues::putText(LunSection &s, int i, std::string_view value) {
  const size_t at = textAt(s, i);
  // A length above 127 may turn negative as a char; readers cast it back through unsigned char.
  const char size = static_cast<char>(value.size());
  if (at == s.texts_.size()) {  // the usual case: keys come in table order
    char entry[256];  // a length byte and at most 255 bytes (the key table's limits)
    entry[0] = size;
    std::memcpy(entry + 1, value.data(), value.size());
    s.texts_.append(entry, 1 + value.size());
    return;
  }
  // With the bit set, the old entry shrinks to its new length byte: "abc" becoming "de" drops 4
  // bytes, puts in 1, and the insert below adds the 2 letters. With the bit clear, the bytes at
  // this place belong to a later key and must stay.
  if (s.keys_ >> i & 1u) {
    s.texts_.replace(at, 1 + static_cast<unsigned char>(s.texts_[at]), 1, size);
  } else {
    s.texts_.insert(at, 1, size);
  }
  s.texts_.insert(at + 1, value.data(), value.size());
}

void LunValues::remove(LunSection &s, int i) {
  if (!(s.keys_ >> i & 1u)) return;
  if (fleet_keys::kLunTextKeys >> i & 1u) {
    // The entry is found and cut while the key's bit is still set; a text left behind would shift
    // each later one that write() reads.
    const size_t at = textAt(s, i);
    s.texts_.erase(at, 1 + static_cast<unsigned char>(s.texts_[at]));
  }
  s.keys_ = static_cast<uint16_t>(s.keys_ & ~(1u << i));
}

// Parses first and changes the section only when the value is good, so a refused value leaves the
// old one in place.
bool LunValues::store(LunSection &s, int i, std::string_view raw, std::string &why) {
  const KeySpec &spec = kLunKeys[i];
  uint64_t n = 0;
  switch (spec.kind) {
    case ValueKind::Number:
      if (!fleet_text::parseNumber(raw, spec.limit, n)) break;
      putNumber(s, i, n);
      return true;
    case ValueKind::Choice:
      // The number kept for a choice is the word's place in the list: for "a,b,c", "c" is stored
      // as 2. An empty word marks the end of the list.
      for (uint64_t w = 0;; ++w) {
        const std::string_view word = choiceWord(spec.choices, w);
        if (word.empty()) break;
        if (word != raw) continue;
        putNumber(s, i, w);
        return true;
      }
      break;
    case ValueKind::Text:
      if (raw.size() > spec.limit) break;
      putText(s, i, raw);
      s.keys_ = static_cast<uint16_t>(s.keys_ | 1u << i);
      return true;
    case ValueKind::Hex: {
      std::vector<uint8_t> bytes;
      if (!fleet_text::parseHexBytes(raw, spec.limit, bytes)) break;
      putText(s, i, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
      s.keys_ = static_cast<uint16_t>(s.keys_ | 1u << i);
      return true;
    }
    default:
      break;
  }
  Value v;  // the value is bad: the general reader says why
  if (!fleet_keys::readValue(spec, raw, v, why)) return false;
  why = "value of an unexpected kind";
  return false;
}

void LunValues::write(const LunSection &s, std::string &out) {
  static const char kHex[] = "0123456789abcdef";
  // Runs through texts_ in step with the keys. This works because entries follow table order and a
  // key without its bit has no entry.
  size_t at = 0;
  for (int i = 0; i < fleet_keys::kLunKeyCount; ++i) {
    if (!(s.keys_ >> i & 1u)) continue;
    const KeySpec &spec = kLunKeys[i];
    out += spec.name;
    out += " = ";
    if (fleet_keys::kLunTextKeys >> i & 1u) {
      const size_t size = static_cast<unsigned char>(s.texts_[at]);
      const std::string_view value = std::string_view(s.texts_).substr(at + 1, size);
      at += 1 + size;
      if (spec.kind == ValueKind::Text) {
        out += value;
      } else {
        for (unsigned char c : value) {
          out += kHex[c >> 4];
          out += kHex[c & 15];
        }
      }
    } else if (spec.kind == ValueKind::Choice) {
      out += choiceWord(spec.choices, smallNumber(s, i));
    } else {
      char buf[24];
      // Digits come out lowest first, so the buffer fills from its end: 305 puts down 5, 0, 3. The
      // largest 64-bit number takes 20 places, and the do loop still writes one digit for 0.
      char *e = buf + sizeof buf, *p = e;
      uint64_t n = s.number(spec.name, 0);
      do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
      } while (n);
      out.append(p, static_cast<size_t>(e - p));
    }
    out += '\n';
  }
}

uint64_t LunSection::smallNumber(int i) const { return LunValues::smallNumber(*this, i); }

std::string LunSection::text(std::string_view key, const std::string &fallback) const {
  const int i = lunKeyIndex(key);
  if (i < 0 || !(keys_ >> i & 1u)) return fallback;
  if (kLunKeys[i].kind == ValueKind::Text) return std::string(LunValues::text(*this, i));
  if (kLunKeys[i].kind == ValueKind::Choice) return std::string(choiceWord(kLunKeys[i].choices, smallNumber(i)));
  // A set number or hex key has no text form here and gives an empty string, not the fallback.
  return std::string();
}

bool LunSection::rawAt(int i, std::string_view &out) const {
  if (kLunKeys[i].kind != ValueKind::Text) return false;
  out = LunValues::text(*this, i);
  return true;
}

// An unknown key, an unset one and one of another kind all give an empty vector.
std::vector<uint8_t> LunSection::bytes(std::string_view key) const {
  const int i = lunKeyIndex(key);
  if (i < 0 || !(keys_ >> i & 1u) || kLunKeys[i].kind != ValueKind::Hex) return {};
  const std::string_view b = LunValues::text(*this, i);
  return std::vector<uint8_t>(b.begin(), b.end());
}

void LunSection::writeLines(std::string &out) const { LunValues::write(*this, out); }

const Fault *LunSection::fault(std::string_view call) const { return faultOf(faults, call); }

Fault *LunSection::fault(std::string_view call) { return faultOf(faults, call); }

// An empty value removes the key, and succeeds even if it was not set. False means an unknown key
// or a bad value; the reason is dropped.
bool setValue(LunSection &section, const std::string &key, const std::string &raw) {
  const int i = lunKeyIndex(key);
  if (i < 0) return false;
  if (raw.empty()) {
    LunValues::remove(section, i);
    return true;
  }
  std::string why;
  return LunValues::store(section, i, raw, why);
}

bool setValue(Section &section, const std::string &key, const std::string &raw) {
  bool inheritedOnly = false;
  const KeySpec *spec = fleet_keys::findKey(section.kind, key, &inheritedOnly);
  if (!spec) return false;
  auto it = std::find_if(section.values.begin(), section.values.end(),
                         [&](const std::pair<std::string, Value> &kv) { return kv.first == key; });
  if (raw.empty()) {
    if (it != section.values.end()) {
      section.values.erase(it);
      // Erasing moves the later values down by one, so the positions kept in the slots have to be
      // built anew.
      section.reindex();
    }
    return true;
  }
  Value v;
  std::string why;
  // Read into a fresh Value, since the list readers append to what they are given and may leave it
  // half filled on failure. The old value is replaced only after success.
  if (!fleet_keys::readValue(*spec, raw, v, why)) return false;
  if (it != section.values.end()) {
    it->second = std::move(v);
  } else {
    section.add(key, std::move(v));
  }
  return true;
}

}  // namespace zarudevo

// The keys of the fleet description, section by section, and the readers of
// their values (within the library's fleet code only).
//
// Each section kind has one table of its keys (fleet_keys.cpp; the [lun]
// table here, as its sections' storage reads it inline). A row gives the
// key's name, how its value is read (ValueKind), its range (`limit`: the
// longest text, the largest number, the most bytes), its words (`choices`)
// and where it goes: a [port] key marked inherited may also stand in an
// [adapter] for all its ports; a [lun] key names the field of the compact
// LunSection that keeps it. Every other section keeps its values as read,
// in the order written (Section::values). What a key left out stands for is
// up to the call that reads it (README: each key's default).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/zarudevo/fleet_model.h"

namespace zarudevo {
namespace fleet_keys {

// Where a [lun] key's value is kept in its LunSection.
enum class LunPlace : uint8_t {
  Blocks,     // blocks_, 64 bits
  BlockSize,  // blockSize_, 32 bits
  Type,       // type_, 8 bits
  Choices,    // `bits` bits of choices_ from bit `shift` (a choice: its word's place)
  Texts,      // an entry of texts_: a length byte and the text (a hex key: its bytes)
};

struct LunKey {
  KeySpec spec;
  LunPlace place;
  uint8_t shift = 0, bits = 0;  // Choices only
};

// clang-format off
// In the order of lunKeyIndex (fleet_model.h), which the text form writes.
constexpr LunKey kLunKeyRows[] = {
  {{"blocks",     ValueKind::Number, UINT64_MAX, nullptr, false}, LunPlace::Blocks},
  {{"block_size", ValueKind::Number, 0xFFFFFFFF, nullptr, false}, LunPlace::BlockSize},
  {{"vendor",     ValueKind::Text,   8,      nullptr, false}, LunPlace::Texts},
  {{"product",    ValueKind::Text,   16,     nullptr, false}, LunPlace::Texts},
  {{"revision",   ValueKind::Text,   4,      nullptr, false}, LunPlace::Texts},
  {{"wwuln",      ValueKind::Hex,    32,     nullptr, false}, LunPlace::Texts},
  {{"type",       ValueKind::Number, 31,     nullptr, false}, LunPlace::Type},
  {{"state",      ValueKind::Choice, 0,      "ready,passive,nomedium,reserved", false}, LunPlace::Choices, 0, 2},
  {{"serial",     ValueKind::Text,   60,     nullptr, false}, LunPlace::Texts},
  {{"os_name",    ValueKind::Text,   255,    nullptr, false}, LunPlace::Texts},
  {{"udev_names", ValueKind::Text,   252,    nullptr, false}, LunPlace::Texts},
  // The LUN's QoS value (LUN ids 0-255).
  {{"qos",        ValueKind::Number, 3,      nullptr, false}, LunPlace::Choices, 2, 2},
  // Whether the driver's LUN mask enables the LUN for the host.
  {{"selected",   ValueKind::Choice, 0,      "yes,no", false}, LunPlace::Choices, 4, 1},
};
// clang-format on

constexpr int kLunKeyCount = static_cast<int>(sizeof kLunKeyRows / sizeof kLunKeyRows[0]);

// The [lun] keys as a key table like the others' (ended by a null name).
struct LunKeySpecs {
  KeySpec keys[kLunKeyCount + 1] = {};
  constexpr LunKeySpecs() {
    for (int i = 0; i < kLunKeyCount; ++i) keys[i] = kLunKeyRows[i].spec;
    keys[kLunKeyCount] = {nullptr, ValueKind::Text, 0, nullptr, false};
  }
};
constexpr LunKeySpecs kLunKeySpecs;
constexpr const KeySpec *const kLunKeys = kLunKeySpecs.keys;

// The [lun] keys kept in the section's text string (a bit for each).
constexpr uint32_t lunTextKeys() {
  uint32_t mask = 0;
  for (int i = 0; i < kLunKeyCount; ++i) {
    if (kLunKeyRows[i].place == LunPlace::Texts) mask |= 1u << i;
  }
  return mask;
}
constexpr uint32_t kLunTextKeys = lunTextKeys();

// Each row fits its place: a key's bit in LunSection's key mask, lunKeyIndex
// finds it where it stands, numbers and choice places fit their fields, and
// texts their length byte.
constexpr bool lunRowsFit() {
  if (kLunKeyCount > 16) return false;
  for (int i = 0; i < kLunKeyCount; ++i) {
    const LunKey &k = kLunKeyRows[i];
    if (lunKeyIndex(k.spec.name) != i) return false;
    uint64_t largest = k.spec.limit;
    if (k.spec.kind == ValueKind::Choice) {
      largest = 0;
      for (const char *c = k.spec.choices; *c; ++c) largest += *c == ',';
    }
    switch (k.place) {
      case LunPlace::Blocks: if (k.spec.kind != ValueKind::Number) return false; break;
      case LunPlace::BlockSize: if (k.spec.kind != ValueKind::Number || largest > 0xFFFFFFFF) return false; break;
      case LunPlace::Type: if (k.spec.kind != ValueKind::Number || largest > 0xFF) return false; break;
      case LunPlace::Choices:
        if ((k.spec.kind != ValueKind::Number && k.spec.kind != ValueKind::Choice) || k.bits == 0 ||
            k.shift + k.bits > 8 || largest >> k.bits != 0)
          return false;
        break;
      case LunPlace::Texts:
        if ((k.spec.kind != ValueKind::Text && k.spec.kind != ValueKind::Hex) || largest > 255) return false;
        break;
    }
  }
  return true;
}
static_assert(lunRowsFit(), "a [lun] key does not fit its place");

// The key of a section kind named `name` (in an [adapter] also the region
// keys and the inherited [port] keys, with `inheritedOnly` set for these);
// null when the kind has none of that name.
const KeySpec *findKey(SectionKind kind, std::string_view name, bool *inheritedOnly);

// "<call>@<code>" in the form the library looks it up by; the call alone
// when it names no region. Empty when the region part is bad.
std::string canonicalFaultCall(std::string_view call);
// Whether `call` is one that a region's script (`fault.<call>@<code>`) and
// `poweroff` apply to.
bool isRegionCall(std::string_view call);

// Reads a value of the given kind; on failure `why` says what was expected.
bool readValue(const KeySpec &spec, std::string_view raw, Value &v, std::string &why);

// Reads the script `raw` of a `fault.<call>` key; on failure `why` says what
// was expected.
bool readFault(std::string_view call, std::string_view raw, Fault &f, std::string &why);

}  // namespace fleet_keys
}  // namespace zarudevo

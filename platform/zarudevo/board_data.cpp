// Board EEPROM and converged-port data of the simulated adapters.
#include "platform/zarudevo/board_data.h"

#include <algorithm>

#include "platform/zarudevo/host_state.h"

namespace zarudevo {

namespace {

std::string trimmed(const std::string &s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// The comma-separated items of a list value, each split at '/'.
std::vector<std::vector<std::string>> items(const std::string &text) {
  std::vector<std::vector<std::string>> out;
  size_t pos = 0;
  while (true) {
    size_t comma = text.find(',', pos);
    std::string item = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    std::vector<std::string> fields;
    size_t p = 0;
    while (true) {
      size_t slash = item.find('/', p);
      fields.push_back(trimmed(item.substr(p, slash == std::string::npos ? std::string::npos : slash - p)));
      if (slash == std::string::npos) break;
      p = slash + 1;
    }
    out.push_back(fields);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return out;
}

// One field read by the fleet's own rules for a value of that kind.
bool field(ValueKind kind, const std::string &text, uint64_t limit, Value &v) {
  KeySpec spec = {"", kind, limit, nullptr, false};
  std::string why;
  return readKeyValue(spec, text, v, why);
}

bool number(const std::string &text, uint64_t max, uint64_t &out) {
  Value v;
  if (!field(ValueKind::Number, text, max, v)) return false;
  out = v.number;
  return true;
}

bool hexBytes(const std::string &text, uint64_t max, std::vector<uint8_t> &out) {
  Value v;
  if (!field(ValueKind::Hex, text, max, v)) return false;
  out = v.bytes;
  return true;
}

std::string eepromBlobName(const Adapter &a) { return "board_eeprom." + a.name; }

}  // namespace

bool parseBoardEeprom(const std::string &text, std::vector<uint8_t> &image, std::string &why) {
  image.assign(kBoardEepromSize, 0);
  for (const std::vector<std::string> &f : items(text)) {
    uint64_t offset = 0;
    std::vector<uint8_t> bytes;
    if (f.size() != 2 || !number(f[0], kBoardEepromSize - 1, offset) ||
        !hexBytes(f[1], kBoardEepromSize, bytes) || offset + bytes.size() > kBoardEepromSize) {
      why = "expected a comma list of '<offset>/<hex bytes>' within the 2048-byte EEPROM";
      return false;
    }
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  return true;
}

bool parseCnaRegions(const std::string &text, std::vector<CnaRegion> &out, std::string &why) {
  out.clear();
  for (const std::vector<std::string> &f : items(text)) {
    uint64_t region = 0, sub = 0, running = 0;
    CnaRegion r;
    if (f.size() != 4 || out.size() >= kCnaRegionsMax || !number(f[0], 0xFFFF, region) ||
        !number(f[1], 0xFFFF, sub) || !number(f[2], 0xFFFF, running) ||
        !hexBytes(f[3], kCnaVersionBytesMax, r.version)) {
      why = "expected a comma list of '<region>/<subregion>/<running>/<hex bytes>' (at most 16 entries of at "
            "most 16 bytes)";
      return false;
    }
    r.region = static_cast<uint16_t>(region);
    r.subRegion = static_cast<uint16_t>(sub);
    r.running = static_cast<uint16_t>(running);
    out.push_back(r);
  }
  return true;
}

bool isConvergedChip(uint16_t id) {
  static const uint16_t kIds[] = {0x8432, 0x8000, 0x8001, 0x8020, 0x8021, 0x8022, 0x8023,
                                  0x8030, 0x8031, 0x8831, 0x8032, 0x8033, 0x8041, 0x8044};
  return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

std::vector<uint8_t> readBoardEeprom(const Adapter &a) {
  std::vector<uint8_t> image;
  if (readBlob(eepromBlobName(a), image)) {
    image.resize(kBoardEepromSize, 0);
    return image;
  }
  std::string why;
  const Value *v = a.section.get("board_eeprom");
  if (!v || !parseBoardEeprom(v->raw, image, why)) image.assign(kBoardEepromSize, 0);
  return image;
}

bool writeBoardEeprom(const Adapter &a, const std::vector<uint8_t> &image) {
  return writeBlob(eepromBlobName(a), image);
}

}  // namespace zarudevo

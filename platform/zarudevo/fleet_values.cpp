// Reading the values of the fleet description's keys, one reader for each
// kind of value (ValueKind), and its fault scripts.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/zarudevo/board_data.h"
#include "platform/zarudevo/flash_model.h"
#include "platform/zarudevo/fleet_keys.h"
#include "platform/zarudevo/fleet_text.h"
#include "platform/zarudevo/nvram_vars.h"

namespace zarudevo {

using fleet_text::hexDigit;
using fleet_text::parseHexBytes;
using fleet_text::parseNumber;
using fleet_text::trim;

namespace {

// Takes exactly 16 digits, or 23 characters with the colons at 2, 5 and so on up to 20. Bytes are
// gathered aside, so `out` stays as it was on a bad value.
bool parseWwn(std::string_view s, std::vector<uint8_t> &out) {
  // Pairs of digits, back to back or with a ':' between pairs.
  size_t step;
  if (s.size() == 16) {
    step = 2;
  } else if (s.size() == 23) {
    // With colons, pair k starts at 3k: the last pair, k = 7, sits at 21 and 22.
    step = 3;
    for (size_t i = 2; i < s.size(); i += 3) {
      if (s[i] != ':') return false;
    }
  } else {
    return false;
  }
  uint8_t bytes[8];
  for (size_t k = 0; k < 8; ++k) {
    int h = hexDigit(s[k * step]), l = hexDigit(s[k * step + 1]);
    if (h < 0 || l < 0) return false;
    bytes[k] = static_cast<uint8_t>(h << 4 | l);
  }
  out.assign(bytes, bytes + 8);
  return true;
}

// 0 passes here. readSpeed lets it through, while readSpeedList refuses it by its own test.
bool validSpeed(uint64_t v) {
  static const uint64_t kRates[] = {0, 1, 2, 4, 8, 10, 16, 32, 64, 128};
  return std::find(std::begin(kRates), std::end(kRates), v) != std::end(kRates);
}

std::vector<std::string> splitChoices(const char *choices) {
  std::vector<std::string> out;
  std::string cur;
  for (const char *p = choices; *p; ++p) {
    if (*p == ',') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  // The last word has no comma after it, so it is added here; an empty list gives one empty word.
  out.push_back(cur);
  return out;
}

// The readers of each kind: `raw` as written (trimmed), the value's fields
// filled in; false with `why` on a bad value.

bool readText(const KeySpec &spec, std::string_view raw, Value &v, std::string &why) {
  // The limit counts bytes, so a character that takes several bytes in UTF-8 counts more than
  // once.
  if (raw.size() > spec.limit) {
    why = "text longer than " + std::to_string(spec.limit) + " characters";
    return false;
  }
  // Relies on readValue having filled v.raw before it calls the reader.
  v.text = v.raw;
  return true;
}

bool readCelsius(const KeySpec &spec, std::string_view raw, Value &v, std::string &why) {
  const bool negative = !raw.empty() && raw[0] == '-';
  uint64_t n = 0;
  // The sign is taken off first because parseNumber knows none. A negative value is bounded by 40
  // whatever the key's limit, and a lone "-" fails as an empty number.
  if (!parseNumber(negative ? raw.substr(1) : raw, negative ? 40 : spec.limit, n)) {
    why = "expected degrees Celsius from -40 to " + std::to_string(spec.limit);
    return false;
  }
  // A negative temperature is kept in two's complement: -5 becomes 2^64 - 5. Whoever uses the
  // number has to cast it back to a signed type.
  v.number = negative ? static_cast<uint64_t>(-static_cast<int64_t>(n)) : n;
  return true;
}

bool readNumber(const KeySpec &spec, std::string_view raw, Value &v, std::string &why) {
  // Takes decimal or 0x-hex; a leading zero alone does not change the base, so "010" is 10.
  if (!parseNumber(raw, spec.limit, v.number)) {
    char buf[64];
    snprintf(buf, sizeof buf, "expected a number from 0 to 0x%llx", static_cast<unsigned long long>(spec.limit));
    why = buf;
    return false;
  }
  return true;
}

bool readWwn(std::string_view raw, Value &v, std::string &why) {
  if (!parseWwn(raw, v.bytes)) {
    why = "expected a WWN of 16 hex digits (pairs may be separated by ':')";
    return false;
  }
  return true;
}

bool readPortId(std::string_view raw, Value &v, std::string &why) {
  std::string_view s = raw;
  // The prefix is dropped only at a length of 8, so exactly 6 digits must follow it.
  if (s.size() == 8 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
  bool good = s.size() == 6;
  for (char c : s) good = good && hexDigit(c) >= 0;
  if (!good) {
    why = "expected a port id of 6 hex digits";
    return false;
  }
  uint64_t n = 0;
  // The digits are hex even without 0x, which is why parseNumber is not used: it would read
  // "010203" as decimal. Here it gives 0x010203 and the bytes 1, 2, 3, highest first.
  for (char c : s) n = (n << 4) | static_cast<uint64_t>(hexDigit(c));
  v.number = n;
  v.bytes = {static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
  return true;
}

bool readChoice(const KeySpec &spec, std::string_view raw, Value &v, std::string &why) {
  uint64_t i = 0;
  // The word must match exactly, case included. Both forms are kept: its place in the list as the
  // number and the word as the text.
  if (fleet_text::choiceIndex(spec.choices, raw, i)) {
    v.number = i;
    v.text = std::string(raw);
    return true;
  }
  std::string list;
  for (const std::string &word : splitChoices(spec.choices)) list += (list.empty() ? "" : ", ") + word;
  why = "expected one of " + list;
  return false;
}

bool readSpeed(std::string_view raw, Value &v, std::string &why) {
  // The bound of 1000 only limits the parse; validSpeed decides which rates pass.
  if (!parseNumber(raw, 1000, v.number) || !validSpeed(v.number)) {
    why = "expected a data rate in Gb/s (1, 2, 4, 8, 10, 16, 32, 64 or 128)";
    return false;
  }
  return true;
}

bool readSpeedList(std::string_view raw, Value &v, std::string &why) {
  std::string_view rest = raw;
  // An empty value is a valid, empty list, but an empty item is not: "8," and "8,,16" are refused
  // because parseNumber fails on nothing.
  if (trim(rest).empty()) return true;  // no rate at all
  while (true) {
    size_t comma = rest.find(',');
    std::string_view item = trim(rest.substr(0, comma));
    uint64_t n = 0;
    if (!parseNumber(item, 1000, n) || n == 0 || !validSpeed(n)) {
      why = "expected a comma list of data rates in Gb/s";
      return false;
    }
    // Rates keep their written order, and repeats stay. They are appended, so `v` must come in
    // with an empty list.
    v.list.push_back(static_cast<uint32_t>(n));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return true;
}

bool readHex(const KeySpec &spec, std::string_view raw, Value &v, std::string &why) {
  // At least one whole byte is needed: an empty value or an odd digit fails just as a stray
  // character does.
  if (!parseHexBytes(raw, spec.limit, v.bytes)) {
    why = "expected hex bytes (at most " + std::to_string(spec.limit) + ")";
    return false;
  }
  return true;
}

bool readNumberList(const KeySpec &spec, std::string_view raw, Value &v, std::string &why) {
  std::string_view rest = trim(raw);
  if (!rest.empty()) {
    // Room for the numbers the commas part (the list's limit at most).
    v.list.reserve(std::min<size_t>(static_cast<size_t>(std::count(rest.begin(), rest.end(), ',')) + 1, 4097));
  }
  // The loop ends when nothing is left, so an empty value gives an empty list and a comma at the
  // very end is accepted; an empty item between two commas is not.
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view item = trim(rest.substr(0, comma));
    uint64_t n = 0;
    // The size is tested before the push, so the 4096th number is taken and the 4097th refused.
    if (!parseNumber(item, spec.limit, n) || v.list.size() >= 4096) {
      why = "expected a comma list of numbers (at most 4096)";
      return false;
    }
    v.list.push_back(static_cast<uint32_t>(n));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return true;
}

bool readHexOrWord(const KeySpec &spec, std::string_view raw, Value &v, std::string &why) {
  uint64_t i = 0;
  // The words are tried first, so a word made only of hex digits counts as the word. Afterwards a
  // filled text means a word and filled bytes mean hex; the word's place in the list is not kept.
  if (fleet_text::choiceIndex(spec.choices, raw, i)) {
    v.text = std::string(raw);
    return true;
  }
  if (!parseHexBytes(raw, spec.limit, v.bytes)) {
    why = "expected hex bytes (at most " + std::to_string(spec.limit) + ") or " + spec.choices;
    return false;
  }
  return true;
}

bool readVarList(std::string_view raw, Value &v, std::string &why) {
  std::string_view rest = trim(raw);
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view item = trim(rest.substr(0, comma));
    size_t colon = item.find(':');
    uint64_t id = 0, value = 0;
    NvramVar place{};
    // The order of these tests matters: both numbers must be read before nvramVarAt is asked, and
    // it must accept the id before place.bits is used. The shift then checks the fit: with 8 bits,
    // 255 >> 8 is 0 and passes, while 256 >> 8 is 1 and is refused.
    if (colon == std::string_view::npos || !parseNumber(trim(item.substr(0, colon)), 0xFFFF, id) ||
        !parseNumber(trim(item.substr(colon + 1)), 0xFFFF, value) ||
        !nvramVarAt(static_cast<uint32_t>(id), 512, place) || value >> place.bits != 0 ||
        v.list.size() >= 2 * 256) {
      why = "expected a comma list of '<variable id>:<value>' (known ids, values that fit the variable, at most "
            "256)";
      return false;
    }
    // Pairs lie flat in the list, id then value, so "3:7,4:1" becomes 3, 7, 4, 1. That is why the
    // limit above is 2 * 256 entries for 256 variables.
    v.list.push_back(static_cast<uint32_t>(id));
    v.list.push_back(static_cast<uint32_t>(value));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return true;
}

bool readSwitchList(std::string_view raw, Value &v, std::string &why) {
  std::string_view rest = raw;
  // Each round needs a full item, so unlike in the variable list an empty value or a trailing
  // comma is refused.
  while (true) {
    size_t comma = rest.find(',');
    std::string_view item = trim(rest.substr(0, comma));
    size_t slash = item.find('/');
    std::vector<uint8_t> wwn;
    uint64_t domain = 0;
    if (slash == std::string_view::npos || !parseWwn(trim(item.substr(0, slash)), wwn) ||
        !parseNumber(trim(item.substr(slash + 1)), 239, domain) || v.bytes.size() >= 9 * 256) {
      why = "expected a comma list of '<wwn>/<domain id>' (domain 0-239, at most 256 switches)";
      return false;
    }
    // Each switch takes 9 bytes, the 8 of its WWN and then its domain id, so entry k starts at 9k
    // and the limit above is 9 * 256 bytes. A domain of at most 239 fits its byte.
    v.bytes.insert(v.bytes.end(), wwn.begin(), wwn.end());
    v.bytes.push_back(static_cast<uint8_t>(domain));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return true;
}

}  // namespace

namespace fleet_keys {

// Fills `v` for the key's kind. The caller passes a fresh Value and drops it on false, since some
// readers append and may stop halfway.
bool readValue(const KeySpec &spec, std::string_view raw, Value &v, std::string &why) {
  // Must come before the switch: readText copies from v.raw, and for the layout, EEPROM and region
  // kinds it is all that the value keeps.
  v.raw.assign(raw.data(), raw.size());
  switch (spec.kind) {
    case ValueKind::Text: return readText(spec, raw, v, why);
    case ValueKind::Celsius: return readCelsius(spec, raw, v, why);
    case ValueKind::Number: return readNumber(spec, raw, v, why);
    case ValueKind::Wwn: return readWwn(raw, v, why);
    case ValueKind::PortId: return readPortId(raw, v, why);
    case ValueKind::Choice: return readChoice(spec, raw, v, why);
    case ValueKind::Speed: return readSpeed(raw, v, why);
    case ValueKind::SpeedList: return readSpeedList(raw, v, why);
    case ValueKind::Hex: return readHex(spec, raw, v, why);
    case ValueKind::NumberList: return readNumberList(spec, raw, v, why);
    case ValueKind::HexOrWord: return readHexOrWord(spec, raw, v, why);
    // Checked by the readers of the flash layout and the board data (the
    // value keeps only its text; the calls read it again when they need it).
    case ValueKind::Layout: {
      std::vector<FlashRegion> regions;
      return parseFlashLayout(std::string(raw), regions, why);
    }
    case ValueKind::EepromBytes: {
      std::vector<uint8_t> image;
      return parseBoardEeprom(std::string(raw), image, why);
    }
    case ValueKind::CnaRegions: {
      std::vector<CnaRegion> regions;
      return parseCnaRegions(std::string(raw), regions, why);
    }
    case ValueKind::VarList: return readVarList(raw, v, why);
    case ValueKind::SwitchList: return readSwitchList(raw, v, why);
  }
  return false;
}

// Cuts the script from its end: first "after <n>", then "x<count>", and what is left is the
// status. "5 x3 after 2" gives passes 2, remaining 3 and status 5. On false, `f` may already hold
// some of these, so the caller must not use it.
bool readFault(std::string_view call, std::string_view raw, Fault &f, std::string &why) {
  f.call = std::string(call);
  std::string_view status = raw;
  // A trailing "after <n>": the first n calls pass.
  const size_t after = raw.find(" after ");
  if (after != std::string_view::npos) {
    uint64_t n = 0;
    // 7 is the length of " after " with both its blanks. A second "after" in the text ends up in
    // this number and makes it fail.
    if (!parseNumber(trim(raw.substr(after + 7)), 1000000000, n)) {
      why = "expected 'after <n>' with a count of calls that pass";
      return false;
    }
    f.passes = static_cast<int64_t>(n);
    raw = trim(raw.substr(0, after));
    // `status` must follow the shortened raw, because without a count nothing below sets it again.
    status = raw;
  }
  size_t blank = raw.find_first_of(" \t");
  if (blank != std::string_view::npos) {
    status = raw.substr(0, blank);
    std::string_view count = trim(raw.substr(blank));
    uint64_t n = 0;
    // The count needs the 'x' and a number from 1 on; "x0" is refused. Without a count,
    // f.remaining keeps the value it came with.
    if (count.size() < 2 || count[0] != 'x' || !parseNumber(count.substr(1), 1000000000, n) || n == 0) {
      why = "expected '<status>' or '<status> x<count>' with a count from 1";
      return false;
    }
    f.remaining = static_cast<int64_t>(n);
  }
  // Keeps the status as written, without count and "after", before the forms below are told apart.
  f.statusRaw = std::string(status);
  if (status == "poweroff") {
    // Any part of the call's name from '@' on is left out of the check; without an '@', find gives
    // npos and the whole name is taken.
    std::string_view base = call.substr(0, call.find('@'));
    if (!isRegionCall(base) && base != "SDUpdateNVRam") {
      why = "poweroff stands only for flash and NVRAM writes and region reads";
      return false;
    }
    f.poweroff = true;
    return true;
  }
  if (status == "torn") {
    std::string_view base = call.substr(0, call.find('@'));
    // Narrower than poweroff: a region call also has to start with "SDUpdate", which leaves the
    // region reads out. SDUpdateNVRam is let through by name.
    if (base != "SDUpdateNVRam" && (base.substr(0, 8) != "SDUpdate" || !isRegionCall(base))) {
      why = "torn stands only for flash and NVRAM writes";
      return false;
    }
    f.torn = true;
    return true;
  }
  if (status.substr(0, 6) == "sense:") {
    std::string_view t = status.substr(6);
    size_t s1 = t.find('/');
    // A missing first slash carries over into s2, so the single test of s2 below covers both. It
    // has to come first, as the substr calls rely on both places.
    size_t s2 = s1 == std::string_view::npos ? s1 : t.find('/', s1 + 1);
    uint64_t k = 0, a = 0, q = 0;
    if (s2 == std::string_view::npos || !parseNumber(t.substr(0, s1), 15, k) ||
        !parseNumber(t.substr(s1 + 1, s2 - s1 - 1), 255, a) || !parseNumber(t.substr(s2 + 1), 255, q)) {
      why = "expected a sense triple 'sense:<key>/<asc>/<ascq>' (key 0-15, asc and ascq 0-255)";
      return false;
    }
    // "sense:5/0x24/0" gives key 5, asc 36 and ascq 0. The status is the same fixed number for
    // each triple; only the three bytes differ.
    f.sense = true;
    f.status = 0x20000040u;
    f.senseKey = static_cast<uint8_t>(k);
    f.asc = static_cast<uint8_t>(a);
    f.ascq = static_cast<uint8_t>(q);
    return true;
  }
  if (status.substr(0, 4) == "drv:") {
    // Driver status words of a failover command.
    std::string_view t = status.substr(4);
    size_t slash = t.find('/');
    uint64_t d = 0, detail = 0;
    // The detail may be left out and is then 0: with no slash, substr takes the whole rest as the
    // status. The call's name is compared whole here, and any other call is refused.
    if (call != "zdapi_failover_command" || !parseNumber(t.substr(0, slash), 0xFFFFFFFF, d) ||
        (slash != std::string_view::npos && !parseNumber(t.substr(slash + 1), 0xFFFFFFFF, detail))) {
      why = "expected driver status words 'drv:<status>[/<detail>]' of zdapi_failover_command";
      return false;
    }
    f.driver = true;
    f.status = static_cast<uint32_t>(d);
    f.detail = static_cast<uint32_t>(detail);
    return true;
  }
  // What matched no form above must be a plain number of at most 32 bits, so a misspelt word also
  // ends here and gets this message.
  uint64_t st = 0;
  if (!parseNumber(status, 0xFFFFFFFF, st)) {
    why = "expected a status number or a sense triple 'sense:<key>/<asc>/<ascq>'";
    return false;
  }
  f.status = static_cast<uint32_t>(st);
  return true;
}

}  // namespace fleet_keys

// Gives code outside fleet_keys the same reader, under the same rule: `out` comes in fresh and is
// dropped on false.
bool readKeyValue(const KeySpec &spec, std::string_view raw, Value &out, std::string &why) {
  return fleet_keys::readValue(spec, raw, out, why);
}

}  // namespace zarudevo

// Load-balancing types in the driver's option text.
#include "targets/LbType.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "core/ZdCalls.h"
#include "targets/ConfModule.h"
#include "targets/FoRecords.h"
#include "targets/OptionStore.h"
#include "targets/OptionText.h"
#include "targets/StoreFiles.h"

namespace {

constexpr std::string_view kPrefix = "scsi-lbtype-";

// The tokens of a text, split at backslash, semicolon and tab only.
std::vector<std::string_view> LbTokens(const char *text, size_t length) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i <= length; ++i) {
    if (i == length || text[i] == '\\' || text[i] == ';' || text[i] == '\t') {
      if (i > start) out.emplace_back(text + start, i - start);
      start = i + 1;
    }
  }
  return out;
}

// A decimal number right after `at` in tok; false without a digit.
bool DecimalAfter(std::string_view tok, std::string_view at, uint32_t &value) {
  size_t p = tok.find(at);
  if (p == std::string_view::npos) return false;
  p += at.size();
  if (p >= tok.size() || tok[p] < '0' || tok[p] > '9') return false;
  uint64_t v = 0;
  for (; p < tok.size() && tok[p] >= '0' && tok[p] <= '9'; ++p) {
    v = v * 10 + static_cast<uint64_t>(tok[p] - '0');
    if (v > 0xFFFFFFFFu) return false;
  }
  value = static_cast<uint32_t>(v);
  return true;
}

// The target name of a token's value; false without "=".
bool TokenName(std::string_view tok, uint8_t (&name)[8]) {
  size_t eq = tok.find('=');
  if (eq == std::string_view::npos) return false;
  std::string_view v = tok.substr(eq + 1);
  fo_text::HexBytes(v.data(), v.size(), name, 8);
  return true;
}

uint64_t NameKey(const uint8_t *name) {
  uint64_t k = 0;
  memcpy(&k, name, 8);
  return k;
}

std::string MakeToken(uint32_t type, uint32_t key, const uint8_t *name) {
  char buf[96];
  snprintf(buf, sizeof buf, "scsi-lbtype-%u-key%u-tgtname=%02x%02x%02x%02x%02x%02x%02x%02x", type, key, name[0],
           name[1], name[2], name[3], name[4], name[5], name[6], name[7]);
  return buf;
}

// Uses of each key of each type in the text.
class KeyUse {
 public:
  void add(uint32_t type, uint32_t key, int delta) {
    if (key < kLbKeys) use_[type].counts[key] += delta;
  }
  // Lowest unused key of a type; kLbKeys when all are used.
  uint32_t freeKey(uint32_t type) {
    Counts &c = use_[type];
    for (uint32_t k = 0; k < kLbKeys; ++k) {
      if (c.counts[k] == 0) return k;
    }
    return kLbKeys;
  }

 private:
  struct Counts {
    int counts[kLbKeys] = {0};
  };
  std::unordered_map<uint32_t, Counts> use_;
};

struct Piece {
  std::string text;
  bool dropped = false;
  bool lb = false;
  uint32_t type = 0, key = 0;
  bool parsed = false;  // type and key read
};

}  // namespace

namespace fo_lb {

uint32_t Read(const char *text, size_t length, uint32_t capacity, std::vector<Entry> &out) {
  for (std::string_view tok : LbTokens(text, length)) {
    if (tok.find(kPrefix) == std::string_view::npos) continue;
    Entry e{};
    if (!TokenName(tok, e.name)) return kFoNotAccessible;
    if (out.size() >= capacity) return kFoNotAccessible;
    uint32_t type = 0;
    DecimalAfter(tok, kPrefix, type);
    e.type = type;
    out.push_back(e);
  }
  return kFoOk;
}

uint32_t Apply(std::string &text, const std::vector<Entry> &entries) {
  bool newline = !text.empty() && text.back() == '\n';
  std::vector<Piece> pieces;
  KeyUse use;
  // Positions of each target's load-balancing tokens, in text order.
  std::unordered_map<uint64_t, std::vector<size_t>> byName;
  for (std::string_view tok : LbTokens(text.data(), text.size())) {
    if (tok.find('\n') != std::string_view::npos) continue;
    Piece p;
    p.text.assign(tok);
    if (tok.find(kPrefix) != std::string_view::npos) {
      p.lb = true;
      p.parsed = DecimalAfter(tok, "lbtype-", p.type) && DecimalAfter(tok, "-key", p.key);
      if (p.parsed) use.add(p.type, p.key, 1);
      uint8_t name[8];
      if (TokenName(tok, name)) byName[NameKey(name)].push_back(pieces.size());
    }
    pieces.push_back(std::move(p));
  }
  std::unordered_map<uint64_t, size_t> next;  // first live token of each target
  for (const Entry &e : entries) {
    uint64_t k = NameKey(e.name);
    std::vector<size_t> &list = byName[k];
    size_t &at = next[k];
    while (at < list.size() && pieces[list[at]].dropped) ++at;
    if (at < list.size()) {
      Piece &p = pieces[list[at]];
      if (!p.parsed) return kFoNotAccessible;
      if (e.type == 0) {
        use.add(p.type, p.key, -1);
        p.dropped = true;
        continue;
      }
      uint32_t key = p.key;
      if (e.type != p.type) {
        key = use.freeKey(e.type);
        if (key >= kLbKeys) return kFoNoMemory;
        use.add(p.type, p.key, -1);
        use.add(e.type, key, 1);
      }
      p.type = e.type;
      p.key = key;
      p.text = MakeToken(e.type, key, e.name);
      continue;
    }
    if (e.type == 0) continue;
    uint32_t key = use.freeKey(e.type);
    if (key >= kLbKeys) return kFoNoMemory;
    use.add(e.type, key, 1);
    Piece p;
    p.lb = p.parsed = true;
    p.type = e.type;
    p.key = key;
    p.text = MakeToken(e.type, key, e.name);
    list.push_back(pieces.size());
    pieces.push_back(std::move(p));
  }
  std::string out;
  out.reserve(text.size() + 64);
  for (const Piece &p : pieces) {
    if (p.dropped) continue;
    out += p.text;
    out += "\\;";
  }
  if (newline) out += '\n';
  text.swap(out);
  return kFoOk;
}

}  // namespace fo_lb

namespace {

uint32_t ReadRecord(uint8_t *record, const char *text, uint32_t capacity) {
  uint16_t count = 0;
  memcpy(&count, record + 2, 2);
  if (count > capacity) count = static_cast<uint16_t>(capacity);
  std::vector<fo_lb::Entry> entries;
  uint32_t rc = fo_lb::Read(text, strnlen(text, kFoOptionTextSize), capacity - count, entries);
  for (const fo_lb::Entry &e : entries) {
    uint8_t *dst = record + kLbHeaderSize + static_cast<size_t>(count) * kLbEntrySize;
    memcpy(dst, e.name, 8);
    memcpy(dst + 8, &e.type, 4);
    ++count;
  }
  memcpy(record + 2, &count, 2);
  return rc == kFoOk ? kFoEndOfData : rc;
}

std::vector<fo_lb::Entry> RecordEntries(const uint8_t *record, uint32_t capacity) {
  uint16_t count = 0;
  memcpy(&count, record + 2, 2);
  if (count > capacity) count = static_cast<uint16_t>(capacity);
  std::vector<fo_lb::Entry> out(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t *src = record + kLbHeaderSize + i * kLbEntrySize;
    memcpy(out[i].name, src, 8);
    memcpy(&out[i].type, src + 8, 4);
  }
  return out;
}

}  // namespace

extern "C" {

uint32_t zdfoapi_get_lbtype(uint32_t, uint8_t *record, char *text, uint32_t capacity) {
  if (!record || !text) return kFoGeneral;
  return ReadRecord(record, text, capacity);
}

uint32_t zdfoapi_get_lbtype_key(uint32_t type, uint32_t *key, char *text) {
  if (!key || !text) return kFoGeneral;
  bool used[kLbKeys] = {false};
  for (std::string_view tok : LbTokens(text, strnlen(text, kFoOptionTextSize))) {
    uint32_t t = 0, k = 0;
    // The type must be the whole number: type 1 is not a prefix of 10-19.
    if (!DecimalAfter(tok, kPrefix, t) || t != type) continue;
    if (!DecimalAfter(tok, "-key", k)) return kFoNotAccessible;
    if (k < kLbKeys) used[k] = true;
  }
  for (uint32_t k = 0; k < kLbKeys; ++k) {
    if (!used[k]) {
      *key = k;
      return kFoOk;
    }
  }
  printf("zdfoapi_get_lbtype_key: Exceeded max lb entries\n");
  *key = kLbKeys;
  return kFoNoMemory;
}

uint32_t zdfoapi_set_lbtype(uint32_t, const uint8_t *name, uint32_t type, char *text, char *work, char *copy) {
  if (!name || !text) return kFoGeneral;
  (void)work;
  (void)copy;
  std::string t(text, strnlen(text, kFoOptionTextSize));
  fo_lb::Entry e{};
  memcpy(e.name, name, 8);
  e.type = type;
  uint32_t rc = fo_lb::Apply(t, {e});
  if (rc != kFoOk) return rc;
  if (t.size() >= kFoOptionTextSize) return kFoNotAccessible;
  memcpy(text, t.c_str(), t.size() + 1);
  return kFoOk;
}

uint32_t zdfoapi_get_set_lbtype(uint32_t handle, uint32_t, uint8_t *record, uint32_t write) {
  if (!record) return kFoGeneral;
  uint16_t instance = 0;
  if (check_handle(handle, &instance) != 0) return 0x2000006D;
  char driver[16];
  if (!FoInstanceDriverName(instance, driver)) return kFoNotAccessible;
  // A write changes the text as it is under the store's lock.
  fo_files::StoreLock store(write != 0);
  if (write && !store.held()) return kFoNotAccessible;
  std::vector<char> text;
  try {
    text.assign(kFoOptionTextSize, 0);
  } catch (...) {
    return kFoNoMemory;
  }
  bool read = zdapi_get_opt_from_file(driver, text.data()) == kFoOk;
  if (!write) {
    if (!read) return kFoNotAccessible;
    return ReadRecord(record, text.data(), 256);
  }
  if (!read) text[0] = 0;
  std::string t(text.data());
  uint32_t rc = fo_lb::Apply(t, RecordEntries(record, 256));
  if (rc != kFoOk) return rc;
  if (t.size() >= kFoOptionTextSize) return kFoNotAccessible;
  if (zdapi_save_line_to_file(driver, t.c_str()) != kFoOk) return kFoNotAccessible;
  if (zdapi_set_opt_vals(driver, t.c_str()) != kFoOk) {
    zdapi_restore_config_file(driver);
    return kFoNotAccessible;
  }
  return kFoOk;
}

}  // extern "C"

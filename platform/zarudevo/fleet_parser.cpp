// Reading and writing the fleet description: its lines, its section headers
// and the sections' keys (read by the key tables, fleet_keys.h).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/zarudevo/fleet_keys.h"
#include "platform/zarudevo/fleet_lun.h"
#include "platform/zarudevo/fleet_model.h"
#include "platform/zarudevo/fleet_text.h"

namespace zarudevo {

using fleet_text::decimalNumber;
using fleet_text::parseNumber;
using fleet_text::trim;

namespace {

// Whether any byte of the eight is below 0x20, '#' or 0x7F.
// (The high bit of each such byte; of the bytes above the first one, others
// may be set too.)
inline uint64_t specialBytes(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  const auto zeroByte = [](uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  return ((x - 0x20 * kOnes) & ~x & kHigh) | zeroByte(x ^ ('#' * kOnes)) | zeroByte(x ^ (0x7F * kOnes));
}
inline bool anySpecial(uint64_t x) { return specialBytes(x) != 0; }

// The first byte of [p, e) that is a control character or '#' (or one of
// the eight bytes around it), null when there is none: most lines have
// neither, and are passed over eight bytes at a time.
const char *firstSpecial(const char *p, const char *e) {
  if (e - p >= 8) {
    for (; e - p >= 8; p += 8) {
      uint64_t x;
      std::memcpy(&x, p, sizeof x);
      if (anySpecial(x)) return p;
    }
    if (p == e) return nullptr;
    // The last eight bytes (some of them seen already).
    uint64_t x;
    std::memcpy(&x, e - 8, sizeof x);
    return anySpecial(x) ? e - 8 : nullptr;
  }
  for (; p < e; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == '#' || c == 0x7F) return p;
  }
  return nullptr;
}

// The first byte of [p, e) that is a control character (a line's end
// included), '#' or 0x7F; `e` when there is none.
inline const char *firstSpecialOrEnd(const char *p, const char *e) {
#if defined(__SSE2__)
  // Sixteen bytes at a time: those up to 0x1F, '#' and 0x7F marked.
  const __m128i kLow = _mm_set1_epi8(0x1F), kHash = _mm_set1_epi8('#'), kDel = _mm_set1_epi8(0x7F);
  for (; e - p >= 16; p += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(x, kLow), x),
                                     _mm_or_si128(_mm_cmpeq_epi8(x, kHash), _mm_cmpeq_epi8(x, kDel)));
    if (const int m = _mm_movemask_epi8(hit)) return p + __builtin_ctz(static_cast<unsigned>(m));
  }
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // The lowest byte marked in a word is the first special one.
  for (; e - p >= 8; p += 8) {
    uint64_t x;
    std::memcpy(&x, p, sizeof x);
    if (const uint64_t m = specialBytes(x)) return p + (__builtin_ctzll(m) >> 3);
  }
#endif
  for (; p < e; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == '#' || c == 0x7F) return p;
  }
  return e;
}

// How many line ends stand in [p, e), eight bytes at a time.
size_t lineEnds(const char *p, const char *e) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kLow = 0x7F7F7F7F7F7F7F7FULL;
  size_t n = 0;
  for (; e - p >= 8; p += 8) {
    uint64_t x;
    std::memcpy(&x, p, sizeof x);
    x ^= '\n' * kOnes;
    // The high bit of each byte that is zero (exact: no carry between bytes).
    const uint64_t zero = ~(((x & kLow) + kLow) | x | kLow);
    n += static_cast<size_t>(((zero >> 7) * kOnes) >> 56);  // their sum in the top byte
  }
  for (; p < e; ++p) n += *p == '\n';
  return n;
}

// The [lun] key a line "<key> = <value>" starts with (its place in the key
// table, -1 for any other line), with where its value starts.
inline int lunKeyLine(std::string_view line, size_t &valueAt) {
  const char *const d = line.data(), *const e = d + line.size();
  const char *q = d;
  while (q < e && ((*q >= 'a' && *q <= 'z') || *q == '_')) ++q;
  if (e - q < 3 || q[0] != ' ' || q[1] != '=' || q[2] != ' ') return -1;
  valueAt = static_cast<size_t>(q - d) + 3;
  return lunKeyIndex(std::string_view(d, static_cast<size_t>(q - d)));
}

bool validName(std::string_view s) {
  if (s.empty() || s.size() > 32) return false;
  for (char c : s) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.';
    if (!ok) return false;
  }
  return true;
}

template <typename T, typename K>
void sortBy(std::vector<T> &v, K key) {
  const auto before = [&](const T &a, const T &b) { return key(a) < key(b); };
  if (!std::is_sorted(v.begin(), v.end(), before)) std::stable_sort(v.begin(), v.end(), before);
}

// One reading of a fleet description, line by line.
class FleetReader {
 public:
  FleetReader(std::string_view text, const std::string &fileName)
      : fileName_(fileName), cursor_(text.data()), end_(text.data() + text.size()) {}
  // A state text the library wrote: each port's [target] and [lun]
  // sections are kept unread.
  explicit FleetReader(const std::shared_ptr<const WrittenText> &source, size_t size)
      : FleetReader(source->text().substr(0, size), source->fileName) {
    source_ = source;
  }
  // The [target] and [lun] sections of one port, kept unread before.
  explicit FleetReader(const UnreadTargets &u) : FleetReader(u.text, u.source->fileName) {
    fleet_.adapters.emplace_back();
    Adapter &a = fleet_.adapters.back();
    a.name = std::string(u.adapter);
    a.section.kind = SectionKind::Adapter;
    a.ports.emplace_back();
    a.ports.back().index = u.port;
    a.ports.back().section.kind = SectionKind::Port;
    adapterIndex_.emplace(a.name, 0);
    portIndex_[placeKey(0, u.port)] = 0;
    lineNo_ = u.firstLine - 1;
  }

  ParseResult read();

 private:
  // A section header as read: its kind and the numbers of its name.
  struct Header {
    SectionKind kind = SectionKind::Adapter;
    std::string_view adapter;
    uint32_t port = 0, target = 0, lun = 0;
  };
  // What a line's usual form made of it.
  enum class Took { No, Yes, Bad };

  bool readLine();
  bool takeLine(std::string_view &line);
  bool keepTargetsUnread(const char *start);
  Took usualLunHeader(std::string_view line);
  Took usualLunKey(std::string_view line);
  bool sectionHeader(std::string_view line);
  bool readHeader(std::string_view line, Header &h);
  bool openSection(const Header &h, std::string_view line);
  void begin(Section &section, SectionKind kind);
  bool addLun(size_t ai, size_t pp, size_t tt, uint32_t ln);
  void lunRun(std::string_view header);
  // (Within the line loop: most lines are key lines.)
  __attribute__((always_inline)) bool keyLine(std::string_view line);
  bool faultKey(std::string_view key, std::string_view value);
  void finish();

  // The message "<file>:<line>: <problem>" (false, the fleet dropped).
  bool fail(const std::string &problem) {
    result_.ok = false;
    result_.error = fileName_ + ":" + std::to_string(lineNo_) + ": " + problem;
    result_.fleet = Fleet();
    return false;
  }
  Took failed(const std::string &problem) {
    fail(problem);
    return Took::Bad;
  }
  // A section within the one it belongs to: the place of that one and the
  // index (or place) within it, below 256 (an adapter's ports and a port's
  // targets have indexes 0 to 255, each once).
  static uint64_t placeKey(uint64_t owner, size_t index) { return owner << 8 | index; }
  std::string title() const { return "[" + std::string(currentKind_) + " " + std::string(currentName_) + "]"; }
  std::string badValue(std::string_view key, std::string_view value) const {
    return "bad value '" + std::string(value) + "' for '" + std::string(key) + "': " + why_;
  }

  ParseResult result_;
  Fleet &fleet_ = result_.fleet;
  const std::string &fileName_;
  const char *cursor_;  // the start of the next line
  const char *const end_;
  int lineNo_ = 0;
  // The section the keys go to: a [lun] section or another one.
  Section *current_ = nullptr;
  LunSection *currentLun_ = nullptr;
  // Its kind and name as its header wrote them, for messages.
  std::string_view currentKind_, currentName_;
  // A written state's text (its port sections' targets kept unread), and
  // the port the last [port] header opened in it, with its adapter's name.
  std::shared_ptr<const WrittenText> source_;
  Port *currentPort_ = nullptr;
  std::string_view currentPortAdapter_;
  // Where each section lives while parsing: the vectors are sorted only at
  // the end, so indexes stay valid. A port is known by its adapter's place
  // and its index, a target by its port's place and its index (placeKey).
  std::map<std::string, size_t, std::less<>> adapterIndex_;
  std::map<uint64_t, size_t> portIndex_;
  // By a port's place: each target index's place in the port's list, plus
  // one (0: no such target yet).
  std::map<uint64_t, std::vector<uint32_t>> targetPlaces_;
  // The LUN numbers of a target whose [lun] sections did not come in
  // ascending order (made when one did not); the others are checked
  // against their last LUN.
  std::map<uint64_t, std::set<uint32_t>> lunNumbersSeen_;
  // The target the last [target] or [lun] section named, which the next
  // [lun] sections most often name again.
  struct Last {
    std::string_view adapter;
    uint32_t port = 0, target = 0;
    size_t a = 0, p = 0, t = 0;
    bool valid = false;
  } last_;
  struct {
    size_t a = 0, p = 0, t = 0;
    bool valid = false;
  } lunOwner_;  // the target the last [lun] section went to
  std::string why_;
};

ParseResult FleetReader::read() {
  while (cursor_ < end_) {
    if (!readLine()) return std::move(result_);
  }
  finish();
  result_.ok = true;
  return std::move(result_);
}

// Reads the next line (and with a [lun] header the lines after it that
// take the usual way); false when it is bad.
bool FleetReader::readLine() {
  ++lineNo_;
  const char *const start = cursor_;
  std::string_view line;
  if (!takeLine(line)) return fail("control character in line");
  if (line.empty()) return true;
  if (source_ && line.front() == '[' &&
      (line.compare(0, 8, "[target ") == 0 || line.compare(0, 5, "[lun ") == 0))
    return keepTargetsUnread(start);
  Took took = usualLunHeader(line);
  if (took == Took::No) took = usualLunKey(line);
  if (took != Took::No) return took == Took::Yes;
  if (line.front() == '[') return sectionHeader(line);
  return keyLine(line);
}

// The next line without its comment and the blanks around it; false when
// it holds a control character (in the comment too).
bool FleetReader::takeLine(std::string_view &line) {
  // One pass over the line: its end, its comment and any control character.
  const char *const start = cursor_;
  const char *const nl = static_cast<const char *>(std::memchr(cursor_, '\n', static_cast<size_t>(end_ - cursor_)));
  const char *const lineEnd = nl ? nl : end_;
  cursor_ = nl ? nl + 1 : end_;
  const char *hash = nullptr;
  if (const char *q = firstSpecial(start, lineEnd)) {
    for (; q < lineEnd; ++q) {
      const unsigned char c = static_cast<unsigned char>(*q);
      if (c == '#') {
        if (!hash) hash = q;
      } else if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) {
        return false;
      }
    }
  }
  line = trim(std::string_view(start, static_cast<size_t>((hash ? hash : lineEnd) - start)));
  return true;
}

// In a written state, the [target] and [lun] sections after a [port]
// section, up to the next [port] or [adapter] header: kept unread as the
// port's targets, with their count and their `presence` words (what the
// port's own answers need of them). `start`: where the first header's line
// starts (read already). They all name the port, as the state writer puts
// them; any other order fails the reading (the general way then reads it).
bool FleetReader::keepTargetsUnread(const char *start) {
  const auto notWritten = [this] { return fail("not in the state writer's form"); };
  if (!currentPort_ || currentPort_->targets.unread() || !currentPort_->targets.empty()) return notWritten();
  // "<adapter>/<port>/", which every header of the port's targets has after
  // its kind.
  char prefix[48];  // (a name of at most 32 letters, an index of at most 3 digits)
  const size_t an = currentPortAdapter_.size();
  if (an > 32) return notWritten();
  const int pn = snprintf(prefix + an, sizeof prefix - an, "/%u/", currentPort_->index);
  if (pn <= 0 || static_cast<size_t>(pn) >= sizeof prefix - an) return notWritten();
  std::memcpy(prefix, currentPortAdapter_.data(), an);
  const std::string_view name(prefix, an + static_cast<size_t>(pn));
  // (Compared a byte at a time: the names are a few bytes, a call to
  // memcmp dearer than the loop.)
  const auto names = [&name](const char *q, size_t n, size_t kind) {
    if (n <= kind + name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
      if (q[kind + i] != name[i]) return false;
    }
    return true;
  };
  UnreadTargets u;
  u.source = source_;
  u.adapter = currentPortAdapter_;
  u.port = currentPort_->index;
  u.firstLine = lineNo_;
  int lines = 0;
  bool inTarget = false;
  const char *q = start;
  while (q < end_) {
    const char *const nl = static_cast<const char *>(std::memchr(q, '\n', static_cast<size_t>(end_ - q)));
    const size_t n = static_cast<size_t>((nl ? nl : end_) - q);
    if (*q == '[') {
      // (Compared in place: the [lun] headers are most of the headers.)
      if (n > 8 && std::memcmp(q, "[target ", 8) == 0 && names(q, n, 8)) {
        ++u.targets;
        inTarget = true;
      } else if (n > 5 && q[1] == 'l' && q[2] == 'u' && q[3] == 'n' && q[4] == ' ' && names(q, n, 5)) {
        inTarget = false;
      } else if ((n > 6 && std::memcmp(q, "[port ", 6) == 0) || (n > 9 && std::memcmp(q, "[adapter ", 9) == 0)) {
        break;
      } else {
        return notWritten();
      }
    } else if (inTarget && n > 11 && std::memcmp(q, "presence = ", 11) == 0) {
      const std::string_view word(q + 11, n - 11);
      if (word == "hidden") {
        ++u.hidden;
      } else if (word == "fabric" || word == "loop") {
        ++u.away;
      } else if (word != "discovered") {
        return notWritten();
      }
    }
    ++lines;
    q = nl ? nl + 1 : end_;
  }
  u.text = std::string_view(start, static_cast<size_t>(q - start));
  currentPort_->targets.keepUnread(std::move(u));
  lineNo_ += lines - 1;
  cursor_ = q;
  current_ = nullptr;
  currentLun_ = nullptr;
  last_.valid = false;
  return true;
}

// The usual [lun] header, "[lun <adapter>/<port>/<target>/<lun>]" in
// decimal naming the target of the section before: read in one pass
// (anything else takes the general way, with its messages).
FleetReader::Took FleetReader::usualLunHeader(std::string_view line) {
  if (!last_.valid || line.size() <= 6 || std::memcmp(line.data(), "[lun ", 5) != 0 || line.back() != ']')
    return Took::No;
  const char *q = line.data() + 5, *const e = line.data() + line.size() - 1;
  const size_t an = last_.adapter.size();
  uint32_t n[3] = {0, 0, 0};
  bool good = static_cast<size_t>(e - q) > an && std::memcmp(q, last_.adapter.data(), an) == 0 && q[an] == '/';
  if (good) q += an + 1;
  for (int k = 0; good && k < 3; ++k) {
    const char *const digits = q;
    while (q < e && *q >= '0' && *q <= '9' && q - digits < 5) n[k] = n[k] * 10 + static_cast<uint32_t>(*q++ - '0');
    good = q != digits && (k == 2 ? q == e : q < e && *q++ == '/');
  }
  if (!good || n[0] != last_.port || n[1] != last_.target || n[2] > 16383) return Took::No;
  currentKind_ = std::string_view(line.data() + 1, 3);
  currentName_ = std::string_view(line.data() + 5, line.size() - 6);
  current_ = nullptr;
  if (!addLun(last_.a, last_.p, last_.t, n[2])) return failed("duplicate section " + title());
  lunRun(line);
  return Took::Yes;
}

// The usual key line of a [lun] section, "<key> = <value>".
FleetReader::Took FleetReader::usualLunKey(std::string_view line) {
  if (!currentLun_ || line.front() == '[') return Took::No;
  size_t valueAt = 0;
  const int i = lunKeyLine(line, valueAt);
  if (i < 0) return Took::No;
  const std::string_view key(line.data(), valueAt - 3);
  const std::string_view value = trim(line.substr(valueAt));
  if (currentLun_->has(key)) return failed("duplicate key '" + std::string(key) + "' in " + title());
  if (!LunValues::store(*currentLun_, i, value, why_)) return failed(badValue(key, value));
  return Took::Yes;
}

bool FleetReader::sectionHeader(std::string_view line) {
  Header h;
  if (!readHeader(line, h)) return false;
  current_ = nullptr;
  currentLun_ = nullptr;
  return openSection(h, line);
}

// Reads a header "[<kind> <name>]" with the messages of a bad one; the
// section's kind and name as written become the current ones.
bool FleetReader::readHeader(std::string_view line, Header &h) {
  if (line.back() != ']') return fail("section header without closing ']'");
  std::string_view inner = trim(std::string_view(line.data() + 1, line.size() - 2));
  size_t blank = 0;
  while (blank < inner.size() && inner[blank] != ' ' && inner[blank] != '\t') ++blank;
  if (blank == inner.size()) return fail("section header needs a kind and a name, e.g. [adapter A]");
  std::string_view kindText(inner.data(), blank);
  std::string_view name = trim(std::string_view(inner.data() + blank, inner.size() - blank));
  // The name's parts between '/' (a fifth stands for "too many").
  std::string_view parts[5];
  size_t partCount = 0;
  for (size_t i = 0, from = 0; i <= name.size() && partCount < 5; ++i) {
    if (i < name.size() && name[i] != '/') continue;
    parts[partCount++] = std::string_view(name.data() + from, i - from);
    from = i + 1;
  }
  size_t want;
  const auto is = [&kindText](const auto &word) -> bool {
    return kindText.size() == sizeof word - 1 && std::memcmp(kindText.data(), word, sizeof word - 1) == 0;
  };
  if (is("lun")) {
    h.kind = SectionKind::Lun, want = 4;
  } else if (is("target")) {
    h.kind = SectionKind::Target, want = 3;
  } else if (is("port")) {
    h.kind = SectionKind::Port, want = 2;
  } else if (is("adapter")) {
    h.kind = SectionKind::Adapter, want = 1;
  } else {
    return fail("unknown section kind '" + std::string(kindText) + "' (adapter, port, target or lun)");
  }
  static const char *const kForms[] = {"", "[adapter A]", "[port A/0]", "[target A/0/1]", "[lun A/0/1/5]"};
  if (partCount != want || !validName(parts[0])) {
    return fail("bad section name '" + std::string(name) + "': expected the form " + kForms[want] +
                " (names of letters, digits, '_', '-', '.')");
  }
  uint64_t nums[3] = {0, 0, 0};
  static const uint64_t kMax[3] = {255, 255, 16383};
  static const char *const kWhat[3] = {"port index", "target index", "LUN number"};
  for (size_t i = 1; i < want; ++i) {
    if (!parseNumber(parts[i], kMax[i - 1], nums[i - 1])) {
      return fail("bad " + std::string(kWhat[i - 1]) + " '" + std::string(parts[i]) + "' (0 to " +
                  std::to_string(kMax[i - 1]) + ")");
    }
  }
  h.adapter = parts[0];
  h.port = static_cast<uint32_t>(nums[0]);
  h.target = static_cast<uint32_t>(nums[1]);
  h.lun = static_cast<uint32_t>(nums[2]);
  currentKind_ = kindText;
  currentName_ = name;
  return true;
}

// Adds the section a header names to the one it belongs to (which comes
// before it); a [lun] header goes on with the lines of the usual form
// after it.
bool FleetReader::openSection(const Header &h, std::string_view line) {
  if (h.kind == SectionKind::Adapter) {
    currentPort_ = nullptr;
    if (adapterIndex_.count(h.adapter)) return fail("duplicate section " + title());
    adapterIndex_.emplace(std::string(h.adapter), fleet_.adapters.size());
    fleet_.adapters.emplace_back();
    fleet_.adapters.back().name = std::string(h.adapter);
    begin(fleet_.adapters.back().section, h.kind);
    return true;
  }
  size_t ai = 0, pp = 0, tt = 0;
  if (h.kind == SectionKind::Lun && last_.valid && last_.port == h.port && last_.target == h.target &&
      last_.adapter.size() == h.adapter.size() &&
      std::memcmp(last_.adapter.data(), h.adapter.data(), h.adapter.size()) == 0) {
    ai = last_.a, pp = last_.p, tt = last_.t;
  } else {
    auto a = adapterIndex_.find(h.adapter);
    if (a == adapterIndex_.end()) {
      return fail("section " + title() + " names adapter '" + std::string(h.adapter) +
                  "', which has no [adapter] section before it");
    }
    ai = a->second;
    Adapter &ad = fleet_.adapters[ai];
    if (h.kind == SectionKind::Port) {
      const uint64_t key = placeKey(ai, h.port);
      if (portIndex_.count(key)) return fail("duplicate section " + title());
      portIndex_[key] = ad.ports.size();
      ad.ports.emplace_back();
      ad.ports.back().index = h.port;
      begin(ad.ports.back().section, h.kind);
      currentPort_ = &ad.ports.back();
      currentPortAdapter_ = h.adapter;
      return true;
    }
    auto p = portIndex_.find(placeKey(ai, h.port));
    if (p == portIndex_.end()) {
      return fail("section " + title() + " names port " + std::string(h.adapter) + "/" + std::to_string(h.port) +
                  ", which has no [port] section before it");
    }
    pp = p->second;
    Port &po = ad.ports[pp];
    if (h.kind == SectionKind::Target) {
      std::vector<uint32_t> &places = targetPlaces_[placeKey(ai, pp)];
      if (places.empty()) places.assign(256, 0);
      if (places[h.target]) return fail("duplicate section " + title());
      std::vector<Target> &targets = po.targets.list();
      places[h.target] = static_cast<uint32_t>(targets.size() + 1);
      last_ = Last{h.adapter, h.port, h.target, ai, pp, targets.size(), true};
      targets.emplace_back();
      targets.back().index = h.target;
      begin(targets.back().section, h.kind);
      return true;
    }
    auto t = targetPlaces_.find(placeKey(ai, pp));
    if (t == targetPlaces_.end() || !t->second[h.target]) {
      return fail("section " + title() + " names target " + std::string(h.adapter) + "/" + std::to_string(h.port) +
                  "/" + std::to_string(h.target) + ", which has no [target] section before it");
    }
    tt = t->second[h.target] - 1;
    last_ = Last{h.adapter, h.port, h.target, ai, pp, tt, true};
  }
  if (!addLun(ai, pp, tt, h.lun)) return fail("duplicate section " + title());
  lunRun(line);
  return true;
}

// Makes a new section the current one, with room for as many values as it
// has lines before the next section header (so that its values are not
// moved as they come): the lines up to the next '[', which may stand in a
// value too (the room is then too small, which costs a move).
void FleetReader::begin(Section &section, SectionKind kind) {
  current_ = &section;
  section.kind = kind;
  section.line = lineNo_;
  const char *const bracket = static_cast<const char *>(std::memchr(cursor_, '[', static_cast<size_t>(end_ - cursor_)));
  section.reserve(lineEnds(cursor_, bracket ? bracket : end_));
}

// Adds a [lun] section to a target and makes it the current one (false:
// the target has that LUN).
bool FleetReader::addLun(size_t ai, size_t pp, size_t tt, uint32_t ln) {
  Target &ta = fleet_.adapters[ai].ports[pp].targets[tt];
  const uint64_t key = placeKey(placeKey(ai, pp), tt);
  auto seen = lunNumbersSeen_.empty() ? lunNumbersSeen_.end() : lunNumbersSeen_.find(key);
  if (seen == lunNumbersSeen_.end() && !ta.luns.empty() && ln <= ta.luns.back().number) {
    seen = lunNumbersSeen_.emplace(key, std::set<uint32_t>()).first;
    for (const Lun &l : ta.luns) seen->second.insert(l.number);
  }
  if (seen != lunNumbersSeen_.end() && !seen->second.insert(ln).second) return false;
  // Targets of one fleet mostly have as many LUNs as each other: the
  // first LUN of a target makes room for as many as the last target
  // with LUNs got (what is left over is given back at the end).
  if (ta.luns.empty() && lunOwner_.valid) {
    ta.luns.reserve(fleet_.adapters[lunOwner_.a].ports[lunOwner_.p].targets[lunOwner_.t].luns.size());
  }
  lunOwner_ = {ai, pp, tt, true};
  ta.luns.emplace_back();
  ta.luns.back().number = ln;
  currentLun_ = &ta.luns.back().section;
  currentLun_->line = lineNo_;
  return true;
}

// The lines after a [lun] header as the state writer writes them: "<key>
// = <value>" lines of the [lun] keys, each once, and the headers of the
// same target's next LUNs in ascending order, all without blanks around
// them, comments or control characters. A fleet may hold tens of thousands
// of such sections: they are read here, each line in one pass over its
// bytes, up to the first line of any other form (or a value the key does
// not take), which is left to the general way with its messages.
// `header`: the line of the section's header.
void FleetReader::lunRun(std::string_view header) {
  Target &ta = fleet_.adapters[last_.a].ports[last_.p].targets[last_.t];
  // A header "[lun <name>]" up to its LUN number ("[lun A/0/1/"): a later
  // header that starts with it names the same target (none when the
  // header had blanks in it).
  std::string_view prefix;
  if (header.size() == currentName_.size() + 6 && header.data() + 5 == currentName_.data() &&
      std::memcmp(header.data(), "[lun ", 5) == 0) {
    prefix = header.substr(0, 5 + currentName_.rfind('/') + 1);
  }
  // (The reader's place kept in locals while the run lasts.)
  const char *cursor = cursor_;
  int lineNo = lineNo_;
  LunSection *lun = currentLun_;
  std::string_view name = currentName_;
  while (cursor < end_) {
    const char *const start = cursor;
    const char *const stop = firstSpecialOrEnd(start, end_);
    if ((stop != end_ && *stop != '\n') || stop == start) break;
    const std::string_view line(start, static_cast<size_t>(stop - start));
    if (*start == '[') {
      // "<prefix><LUN number>]", the number past the target's last.
      if (prefix.empty() || line.size() <= prefix.size() + 1 || line.size() > prefix.size() + 6 ||
          line.back() != ']' || std::memcmp(start, prefix.data(), prefix.size()) != 0 || !lunNumbersSeen_.empty())
        break;
      uint64_t number = 0;
      if (!decimalNumber(std::string_view(start + prefix.size(), line.size() - prefix.size() - 1), number) ||
          number > 16383 || number <= ta.luns.back().number)
        break;
      ++lineNo;
      name = std::string_view(start + 5, line.size() - 6);
      ta.luns.emplace_back();
      ta.luns.back().number = static_cast<uint32_t>(number);
      lun = &ta.luns.back().section;
      lun->line = lineNo;
    } else {
      size_t valueAt = 0;
      const int i = lunKeyLine(line, valueAt);
      if (i < 0 || lun->hasKey(i)) break;
      const std::string_view value(start + valueAt, line.size() - valueAt);
      if (value.empty() || value.front() == ' ' || value.front() == '\t' || value.back() == ' ' ||
          value.back() == '\t' || !LunValues::storeWritten(*lun, i, value, why_))
        break;
      ++lineNo;
    }
    cursor = stop == end_ ? end_ : stop + 1;
  }
  cursor_ = cursor;
  lineNo_ = lineNo;
  currentLun_ = lun;
  currentName_ = name;
}

// A line "<key> = <value>" of the current section, read by its kind's key
// table.
inline bool FleetReader::keyLine(std::string_view line) {
  const char *eqAt = static_cast<const char *>(std::memchr(line.data(), '=', line.size()));
  if (!eqAt) return fail("expected 'key = value' or a [section] header");
  const size_t eq = static_cast<size_t>(eqAt - line.data());
  std::string_view key = trim(std::string_view(line.data(), eq));
  std::string_view value = trim(std::string_view(eqAt + 1, line.size() - eq - 1));
  if (key.empty()) return fail("missing key before '='");
  if (!current_ && !currentLun_) return fail("key '" + std::string(key) + "' before any [section]");
  if (key.size() >= 6 && std::memcmp(key.data(), "fault.", 6) == 0) return faultKey(key, value);
  if (currentLun_) {
    const int i = lunKeyIndex(key);
    if (i < 0) return fail("unknown key '" + std::string(key) + "' in " + title());
    if (currentLun_->has(key)) return fail("duplicate key '" + std::string(key) + "' in " + title());
    if (!LunValues::store(*currentLun_, i, value, why_)) return fail(badValue(key, value));
    return true;
  }
  bool inheritedOnly = false;
  const KeySpec *spec = fleet_keys::findKey(current_->kind, key, &inheritedOnly);
  if (!spec) return fail("unknown key '" + std::string(key) + "' in " + title());
  if (current_->has(key)) return fail("duplicate key '" + std::string(key) + "' in " + title());
  // Read in its place (a bad value drops the whole fleet).
  if (!fleet_keys::readValue(*spec, value, current_->addEmpty(key), why_)) return fail(badValue(key, value));
  return true;
}

// A line "fault.<call> = <script>" of the current section.
bool FleetReader::faultKey(std::string_view key, std::string_view value) {
  std::string_view call = key.substr(6);
  if (!isFaultableCall(call)) return fail("fault for unknown call '" + std::string(call) + "'");
  const std::string canonical = fleet_keys::canonicalFaultCall(call);
  if (currentLun_ ? currentLun_->fault(canonical) != nullptr : current_->fault(canonical) != nullptr)
    return fail("duplicate key '" + std::string(key) + "' in " + title());
  Fault f;
  if (!fleet_keys::readFault(call, value, f, why_)) return fail(badValue(key, value));
  f.call = canonical;
  if (currentLun_) {
    currentLun_->faults.push_back(std::move(f));
  } else {
    current_->faults.push_back(std::move(f));
  }
  return true;
}

// An adapter without [port] sections gets one port; ports, targets and
// LUNs are put in index order.
void FleetReader::finish() {
  for (Adapter &a : fleet_.adapters) {
    if (a.ports.empty()) {
      a.ports.emplace_back();
      a.ports.back().implicit = true;
      a.ports.back().section.kind = SectionKind::Port;
    }
    sortBy(a.ports, [](const Port &p) { return p.index; });
    for (Port &p : a.ports) {
      if (p.targets.unread()) continue;  // (read in order when they are read)
      sortBy(p.targets.list(), [](const Target &t) { return t.index; });
      for (Target &t : p.targets) {
        if (t.luns.capacity() > t.luns.size()) t.luns.shrink_to_fit();
        sortBy(t.luns, [](const Lun &l) { return l.number; });
      }
    }
  }
}

}  // namespace

ParseResult parseFleet(std::string_view text, const std::string &fileName) {
  return FleetReader(text, fileName).read();
}

ParseResult parseWrittenState(const std::shared_ptr<const WrittenText> &source, size_t size) {
  return FleetReader(source, size).read();
}

bool readPortTargets(const UnreadTargets &text, std::vector<Target> &out, std::string &error) {
  ParseResult r = FleetReader(text).read();
  if (r.ok && (r.fleet.adapters.size() != 1 || r.fleet.adapters[0].ports.size() != 1)) {
    r.ok = false;
    r.error = text.source->fileName + ":" + std::to_string(text.firstLine) + ": sections of port " +
              std::string(text.adapter) + "/" + std::to_string(text.port) + " mixed with others";
  }
  if (!r.ok) {
    error = std::move(r.error);
    return false;
  }
  out = std::move(r.fleet.adapters[0].ports[0].targets.list());
  return true;
}

void TargetList::keepUnread(UnreadTargets text) {
  list_.clear();
  refused_ = false;
  unread_ = std::make_shared<const UnreadTargets>(std::move(text));
}

void TargetList::readUnread() const {
  const std::shared_ptr<const UnreadTargets> u = unread_;
  std::vector<Target> read;
  std::string error;
  const bool ok = readPortTargets(*u, read, error);
  if (ok) {
    list_ = std::move(read);
    unread_.reset();
  } else {
    refused_ = true;  // kept as text, written back as it is
  }
  if (u->source->onRead) u->source->onRead(ok ? nullptr : &error);
}

namespace {

template <typename Faults>
void writeFaults(std::string &out, const Faults &faults) {
  for (const Fault &f : faults) {
    if (f.remaining == 0) continue;
    out += "fault." + f.call + " = " + f.statusRaw;
    if (f.remaining > 0) out += " x" + std::to_string(f.remaining);
    if (f.passes > 0) out += " after " + std::to_string(f.passes);
    out += '\n';
  }
}

void writeSection(std::string &out, const std::string &title, const Section &s) {
  out += title;
  out += '\n';
  for (const auto &kv : s.values) {
    out += kv.first + " = " + kv.second.raw + "\n";
  }
  writeFaults(out, s.faults);
}

}  // namespace

std::string serializeFleet(const Fleet &fleet) {
  std::string out;
  for (const Adapter &a : fleet.adapters) {
    writeSection(out, "[adapter " + a.name + "]", a.section);
    for (const Port &p : a.ports) {
      if (p.implicit) continue;
      std::string pn = a.name + "/" + std::to_string(p.index);
      writeSection(out, "[port " + pn + "]", p.section);
      if (const UnreadTargets *u = p.targets.unread()) {
        // Never read: the text the state holds (the writer's own) as it is.
        out.append(u->text.data(), u->text.size());
        if (!u->text.empty() && u->text.back() != '\n') out += '\n';
        continue;
      }
      for (const Target &t : p.targets) {
        std::string tn = pn + "/" + std::to_string(t.index);
        writeSection(out, "[target " + tn + "]", t.section);
        for (const Lun &l : t.luns) {
          out += "[lun ";
          out += tn;
          out += '/';
          out += std::to_string(l.number);
          out += "]\n";
          l.section.writeLines(out);
          writeFaults(out, l.section.faults);
        }
      }
    }
  }
  return out;
}

}  // namespace zarudevo

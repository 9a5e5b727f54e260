// Reading and writing the fleet description: its lines, its section headers
// and the sections' keys (read by the key tables, fleet_keys.h).
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>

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

}  // namespace

ParseResult parseFleet(std::string_view text, const std::string &fileName) {
  ParseResult result;
  Fleet &fleet = result.fleet;
  // The section the keys go to: a [lun] section or another one.
  Section *current = nullptr;
  LunSection *currentLun = nullptr;
  // Its kind and name as its header wrote them, for messages.
  std::string_view currentKind, currentName;
  auto title = [&] { return "[" + std::string(currentKind) + " " + std::string(currentName) + "]"; };
  // Where each section lives while parsing: the vectors are sorted only at
  // the end, so indexes stay valid.
  std::map<std::string, size_t, std::less<>> adapterIndex;
  std::map<std::tuple<size_t, uint32_t>, size_t> portIndex;
  std::map<std::tuple<size_t, size_t, uint32_t>, size_t> targetIndex;
  // The LUN numbers of a target whose [lun] sections did not come in
  // ascending order (made when one did not); the others are checked
  // against their last LUN.
  std::map<std::tuple<size_t, size_t, size_t>, std::set<uint32_t>> lunNumbersSeen;
  // The target the last [target] or [lun] section named, which the next
  // [lun] sections most often name again.
  struct Last {
    std::string_view adapter;
    uint32_t port = 0, target = 0;
    size_t a = 0, p = 0, t = 0;
    bool valid = false;
  } last;
  struct {
    size_t a = 0, p = 0, t = 0;
    bool valid = false;
  } lunOwner;  // the target the last [lun] section went to
  std::string why;

  int lineNo = 0;
  auto fail = [&](const std::string &problem) {
    result.ok = false;
    result.error = fileName + ":" + std::to_string(lineNo) + ": " + problem;
    result.fleet = Fleet();
    return result;
  };

  // Adds a [lun] section to a target (false: the target has that LUN).
  const auto addLun = [&](size_t ai, size_t pp, size_t tt, uint32_t ln) {
    Target &ta = fleet.adapters[ai].ports[pp].targets[tt];
    auto seen = lunNumbersSeen.empty() ? lunNumbersSeen.end() : lunNumbersSeen.find(std::make_tuple(ai, pp, tt));
    if (seen == lunNumbersSeen.end() && !ta.luns.empty() && ln <= ta.luns.back().number) {
      seen = lunNumbersSeen.emplace(std::make_tuple(ai, pp, tt), std::set<uint32_t>()).first;
      for (const Lun &l : ta.luns) seen->second.insert(l.number);
    }
    if (seen != lunNumbersSeen.end() && !seen->second.insert(ln).second) return false;
    // Targets of one fleet mostly have as many LUNs as each other: the
    // first LUN of a target makes room for as many as the last target
    // with LUNs got (what is left over is given back at the end).
    if (ta.luns.empty() && lunOwner.valid) {
      ta.luns.reserve(fleet.adapters[lunOwner.a].ports[lunOwner.p].targets[lunOwner.t].luns.size());
    }
    lunOwner = {ai, pp, tt, true};
    ta.luns.emplace_back();
    ta.luns.back().number = ln;
    currentLun = &ta.luns.back().section;
    currentLun->line = lineNo;
    return true;
  };

  const char *cursor = text.data();
  const char *const end = cursor + text.size();

  // The lines after a [lun] header as the state writer writes them: "<key>
  // = <value>" lines of the [lun] keys, each once, and the headers of the
  // same target's next LUNs in ascending order, all without blanks around
  // them, comments or control characters. A fleet may hold tens of thousands
  // of such sections: they are read here, each line in one pass over its
  // bytes, up to the first line of any other form (or a value the key does
  // not take), which is left to the general way with its messages.
  // `header`: the line of the section's header.
  const auto lunRun = [&](std::string_view header) {
    Target *ta = &fleet.adapters[last.a].ports[last.p].targets[last.t];
    // A header "[lun <name>]" up to its LUN number ("[lun A/0/1/"): a later
    // header that starts with it names the same target (none when the
    // header had blanks in it).
    std::string_view prefix;
    if (header.size() == currentName.size() + 6 && header.data() + 5 == currentName.data() &&
        std::memcmp(header.data(), "[lun ", 5) == 0) {
      prefix = header.substr(0, 5 + currentName.rfind('/') + 1);
    }
    while (cursor < end) {
      const char *const start = cursor;
      const char *const stop = firstSpecialOrEnd(start, end);
      if ((stop != end && *stop != '\n') || stop == start) return;
      const std::string_view line(start, static_cast<size_t>(stop - start));
      if (*start == '[') {
        // "<prefix><LUN number>]", the number past the target's last.
        if (prefix.empty() || line.size() <= prefix.size() + 1 || line.size() > prefix.size() + 6 ||
            line.back() != ']' || std::memcmp(start, prefix.data(), prefix.size()) != 0 || !lunNumbersSeen.empty())
          return;
        uint64_t lun = 0;
        if (!decimalNumber(std::string_view(start + prefix.size(), line.size() - prefix.size() - 1), lun) ||
            lun > 16383 || lun <= ta->luns.back().number)
          return;
        ++lineNo;
        currentName = std::string_view(start + 5, line.size() - 6);
        ta->luns.emplace_back();
        ta->luns.back().number = static_cast<uint32_t>(lun);
        currentLun = &ta->luns.back().section;
        currentLun->line = lineNo;
      } else {
        size_t valueAt = 0;
        const int i = lunKeyLine(line, valueAt);
        if (i < 0 || currentLun->hasKey(i)) return;
        const std::string_view value(start + valueAt, line.size() - valueAt);
        if (value.empty() || value.front() == ' ' || value.front() == '\t' || value.back() == ' ' ||
            value.back() == '\t' || !LunValues::storeWritten(*currentLun, i, value, why))
          return;
        ++lineNo;
      }
      cursor = stop == end ? end : stop + 1;
    }
  };
  // Room in a new section for as many values as it has lines before the
  // next section header (so that its values are not moved as they come).
  const auto reserveLines = [&](Section &section) {
    size_t lines = 0;
    for (const char *q = cursor; q < end && *q != '[';) {
      const char *nl = static_cast<const char *>(std::memchr(q, '\n', static_cast<size_t>(end - q)));
      ++lines;
      q = nl ? nl + 1 : end;
    }
    section.reserve(lines);
  };
  while (cursor < end) {
    ++lineNo;
    // One pass over the line: its end, its comment and any control
    // character (in the comment too).
    const char *const start = cursor;
    const char *const nl = static_cast<const char *>(std::memchr(cursor, '\n', static_cast<size_t>(end - cursor)));
    const char *const lineEnd = nl ? nl : end;
    cursor = nl ? nl + 1 : end;
    const char *hash = nullptr;
    if (const char *q = firstSpecial(start, lineEnd)) {
      for (; q < lineEnd; ++q) {
        const unsigned char c = static_cast<unsigned char>(*q);
        if (c == '#') {
          if (!hash) hash = q;
        } else if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) {
          return fail("control character in line");
        }
      }
    }
    std::string_view line = trim(std::string_view(start, static_cast<size_t>((hash ? hash : lineEnd) - start)));
    if (line.empty()) continue;

    // The usual [lun] header, "[lun <adapter>/<port>/<target>/<lun>]" in
    // decimal naming the target of the section before: read in one pass
    // (anything else takes the general way below, with its messages).
    if (last.valid && line.size() > 6 && std::memcmp(line.data(), "[lun ", 5) == 0 && line.back() == ']') {
      const char *q = line.data() + 5, *const e = line.data() + line.size() - 1;
      const size_t an = last.adapter.size();
      uint32_t n[3] = {0, 0, 0};
      bool good = static_cast<size_t>(e - q) > an && std::memcmp(q, last.adapter.data(), an) == 0 && q[an] == '/';
      if (good) q += an + 1;
      for (int k = 0; good && k < 3; ++k) {
        const char *const digits = q;
        while (q < e && *q >= '0' && *q <= '9' && q - digits < 5) n[k] = n[k] * 10 + static_cast<uint32_t>(*q++ - '0');
        good = q != digits && (k == 2 ? q == e : q < e && *q++ == '/');
      }
      if (good && n[0] == last.port && n[1] == last.target && n[2] <= 16383) {
        currentKind = std::string_view(line.data() + 1, 3);
        currentName = std::string_view(line.data() + 5, line.size() - 6);
        current = nullptr;
        if (!addLun(last.a, last.p, last.t, n[2])) return fail("duplicate section " + title());
        lunRun(line);
        continue;
      }
    }
    // The usual key line of a [lun] section, "<key> = <value>".
    if (currentLun && line.front() != '[') {
      size_t valueAt = 0;
      const int i = lunKeyLine(line, valueAt);
      if (i >= 0) {
        const std::string_view key(line.data(), valueAt - 3);
        const std::string_view value = trim(line.substr(valueAt));
        if (currentLun->has(key)) return fail("duplicate key '" + std::string(key) + "' in " + title());
        if (!LunValues::store(*currentLun, i, value, why)) {
          return fail("bad value '" + std::string(value) + "' for '" + std::string(key) + "': " + why);
        }
        continue;
      }
    }

    if (line.front() == '[') {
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
      SectionKind kind;
      size_t want;
      const auto is = [&kindText](const auto &word) -> bool {
        return kindText.size() == sizeof word - 1 && std::memcmp(kindText.data(), word, sizeof word - 1) == 0;
      };
      if (is("lun")) {
        kind = SectionKind::Lun, want = 4;
      } else if (is("target")) {
        kind = SectionKind::Target, want = 3;
      } else if (is("port")) {
        kind = SectionKind::Port, want = 2;
      } else if (is("adapter")) {
        kind = SectionKind::Adapter, want = 1;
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
      const std::string_view adapterName = parts[0];
      currentKind = kindText;
      currentName = name;
      current = nullptr;
      currentLun = nullptr;
      if (kind == SectionKind::Adapter) {
        if (adapterIndex.count(adapterName)) return fail("duplicate section " + title());
        adapterIndex.emplace(std::string(adapterName), fleet.adapters.size());
        fleet.adapters.emplace_back();
        fleet.adapters.back().name = std::string(adapterName);
        current = &fleet.adapters.back().section;
        current->kind = kind;
        current->line = lineNo;
        reserveLines(*current);
        continue;
      }
      uint32_t pi = static_cast<uint32_t>(nums[0]);
      uint32_t ti = static_cast<uint32_t>(nums[1]);
      size_t ai = 0, pp = 0, tt = 0;
      if (kind == SectionKind::Lun && last.valid && last.port == pi && last.target == ti &&
          last.adapter.size() == adapterName.size() &&
          std::memcmp(last.adapter.data(), adapterName.data(), adapterName.size()) == 0) {
        ai = last.a, pp = last.p, tt = last.t;
      } else {
        auto a = adapterIndex.find(adapterName);
        if (a == adapterIndex.end()) {
          return fail("section " + title() + " names adapter '" + std::string(adapterName) +
                      "', which has no [adapter] section before it");
        }
        ai = a->second;
        Adapter &ad = fleet.adapters[ai];
        if (kind == SectionKind::Port) {
          auto key = std::make_tuple(ai, pi);
          if (portIndex.count(key)) return fail("duplicate section " + title());
          portIndex[key] = ad.ports.size();
          ad.ports.emplace_back();
          ad.ports.back().index = pi;
          current = &ad.ports.back().section;
          current->kind = kind;
          current->line = lineNo;
          reserveLines(*current);
          continue;
        }
        auto p = portIndex.find(std::make_tuple(ai, pi));
        if (p == portIndex.end()) {
          return fail("section " + title() + " names port " + std::string(adapterName) + "/" + std::to_string(pi) +
                      ", which has no [port] section before it");
        }
        pp = p->second;
        Port &po = ad.ports[pp];
        if (kind == SectionKind::Target) {
          auto key = std::make_tuple(ai, pp, ti);
          if (targetIndex.count(key)) return fail("duplicate section " + title());
          targetIndex[key] = po.targets.size();
          last = Last{adapterName, pi, ti, ai, pp, po.targets.size(), true};
          po.targets.emplace_back();
          po.targets.back().index = ti;
          current = &po.targets.back().section;
          current->kind = kind;
          current->line = lineNo;
          reserveLines(*current);
          continue;
        }
        auto t = targetIndex.find(std::make_tuple(ai, pp, ti));
        if (t == targetIndex.end()) {
          return fail("section " + title() + " names target " + std::string(adapterName) + "/" + std::to_string(pi) +
                      "/" + std::to_string(ti) + ", which has no [target] section before it");
        }
        tt = t->second;
        last = Last{adapterName, pi, ti, ai, pp, tt, true};
      }
      if (!addLun(ai, pp, tt, static_cast<uint32_t>(nums[2]))) return fail("duplicate section " + title());
      lunRun(line);
      continue;
    }

    const char *eqAt = static_cast<const char *>(std::memchr(line.data(), '=', line.size()));
    if (!eqAt) return fail("expected 'key = value' or a [section] header");
    const size_t eq = static_cast<size_t>(eqAt - line.data());
    std::string_view key = trim(std::string_view(line.data(), eq));
    std::string_view value = trim(std::string_view(eqAt + 1, line.size() - eq - 1));
    if (key.empty()) return fail("missing key before '='");
    if (!current && !currentLun) return fail("key '" + std::string(key) + "' before any [section]");

    if (key.size() >= 6 && std::memcmp(key.data(), "fault.", 6) == 0) {
      std::string_view call = key.substr(6);
      if (!isFaultableCall(call)) return fail("fault for unknown call '" + std::string(call) + "'");
      const std::string canonical = fleet_keys::canonicalFaultCall(call);
      if (currentLun ? currentLun->fault(canonical) != nullptr : current->fault(canonical) != nullptr)
        return fail("duplicate key '" + std::string(key) + "' in " + title());
      Fault f;
      if (!fleet_keys::readFault(call, value, f, why)) {
        return fail("bad value '" + std::string(value) + "' for '" + std::string(key) + "': " + why);
      }
      f.call = canonical;
      if (currentLun) {
        currentLun->faults.push_back(std::move(f));
      } else {
        current->faults.push_back(std::move(f));
      }
      continue;
    }
    if (currentLun) {
      const int i = lunKeyIndex(key);
      if (i < 0) return fail("unknown key '" + std::string(key) + "' in " + title());
      if (currentLun->has(key)) return fail("duplicate key '" + std::string(key) + "' in " + title());
      if (!LunValues::store(*currentLun, i, value, why)) {
        return fail("bad value '" + std::string(value) + "' for '" + std::string(key) + "': " + why);
      }
      continue;
    }
    bool inheritedOnly = false;
    const KeySpec *spec = fleet_keys::findKey(current->kind, key, &inheritedOnly);
    if (!spec) return fail("unknown key '" + std::string(key) + "' in " + title());
    if (current->has(key)) return fail("duplicate key '" + std::string(key) + "' in " + title());
    // Read in its place (a bad value drops the whole fleet).
    if (!fleet_keys::readValue(*spec, value, current->addEmpty(key), why)) {
      return fail("bad value '" + std::string(value) + "' for '" + std::string(key) + "': " + why);
    }
  }

  for (Adapter &a : fleet.adapters) {
    if (a.ports.empty()) {
      a.ports.emplace_back();
      a.ports.back().implicit = true;
      a.ports.back().section.kind = SectionKind::Port;
    }
    sortBy(a.ports, [](const Port &p) { return p.index; });
    for (Port &p : a.ports) {
      sortBy(p.targets, [](const Target &t) { return t.index; });
      for (Target &t : p.targets) {
        if (t.luns.capacity() > t.luns.size()) t.luns.shrink_to_fit();
        sortBy(t.luns, [](const Lun &l) { return l.number; });
      }
    }
  }
  result.ok = true;
  return result;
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

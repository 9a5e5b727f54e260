// The simulated host as a fleet description: adapters, their ports, the
// targets seen through each port and their LUNs, each a section of keys.
//
// The parser is a pure function over the text; the same text form is what the
// state directory keeps, so serialising a parsed fleet and parsing it again
// gives the same fleet (fault counters included).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace zarudevo {

enum class SectionKind { Adapter, Port, Target, Lun };

struct ParseResult;

// How a key's value is read. Adding a key is one line in the key table of
// its section (fleet_keys.cpp; [lun]: fleet_keys.h) with one of these kinds.
enum class ValueKind {
  Text,       // free text up to `limit` characters
  Number,     // decimal or 0x-hex, at most `limit`
  Wwn,        // 16 hex digits, or 8 pairs separated by ':'
  PortId,     // 6 hex digits
  Choice,     // one of the words in `choices` (comma separated); number = index
  Speed,      // a data rate in Gb/s: 0, 1, 2, 4, 8, 10, 16, 32, 64, 128
  SpeedList,  // comma list of rates
  Hex,        // hex bytes (optional ':' or blanks between pairs), at most `limit` bytes
  NumberList, // comma list of numbers, each at most `limit` (may be empty: "")
  SwitchList, // comma list of "<wwn>/<domain id>" (fabric switches)
  HexOrWord,  // hex bytes (at most `limit`), or one of the words in `choices` (no bytes)
  Layout,     // flash layout: comma list of "<code>:<size>" (may be empty)
  // Board and converged-port data (board_data.h).
  EepromBytes,  // comma list of "<offset>/<hex bytes>" within the board EEPROM
  CnaRegions,   // comma list of "<region>/<subregion>/<running>/<hex bytes>"
  // Board temperature.
  Celsius,      // degrees Celsius, -40 to 150 (kept as a two's complement number)
  // NVRAM variables.
  VarList,      // comma list of "<variable id>:<value>" (list: id, value, id, value, ...)
};

struct KeySpec {
  const char *name;
  ValueKind kind;
  uint64_t limit;       // Text: max length; Number: max value; Hex: max bytes
  const char *choices;  // Choice: "online,offline,linkdown"
  bool inherited;       // a [port] key that may also stand in [adapter] for all its ports
};

struct Value {
  std::string raw;              // the text as written (kept for serialising)
  uint64_t number = 0;          // Number, Choice, Speed, PortId
  std::string text;             // Text
  std::vector<uint8_t> bytes;   // Wwn (8), PortId (3), Hex; SwitchList: 9 bytes per switch (WWN, domain)
  std::vector<uint32_t> list;   // SpeedList, NumberList
};

// `fault.<call> = <status>[ x<count>]`: the call answers `status` (for a sense
// triple: check condition with that sense) `remaining` more times, or always
// when remaining is negative.
struct Fault {
  std::string call;
  std::string statusRaw;   // as written, for serialising
  uint32_t status = 0;
  bool sense = false;
  uint8_t senseKey = 0, asc = 0, ascq = 0;
  int64_t remaining = -1;
  // `... after <n>`: the first n calls it would answer go through untouched.
  int64_t passes = 0;
  bool poweroff = false;   // `poweroff`: a power loss during the call
  bool torn = false;       // `torn`: an NVRAM write keeps half its data and answers success
  // `drv:<status>[/<detail>]`: the failover command is delivered and the
  // driver answers these status words.
  bool driver = false;
  uint32_t detail = 0;
};

struct Section {
  SectionKind kind = SectionKind::Adapter;
  std::vector<std::pair<std::string, Value>> values;  // in the order written
  std::vector<Fault> faults;
  int line = 0;  // where the section starts (0: implicit)

  // A bit for each key the section holds (keyBit): a key whose bit is clear
  // is not there, which most lookups of keys left to their default find
  // without a walk. A bit may stay set for a key since removed.
  uint64_t keyMask = 0;
  static uint64_t keyBit(std::string_view key) {
    const size_t n = key.size();
    if (n == 0) return 1;
    return uint64_t(1) << ((n * 5 + static_cast<unsigned char>(key[0]) + static_cast<unsigned char>(key[n - 1]) * 3) & 63);
  }
  // Adds a value of a key the section does not hold yet.
  void add(std::string key, Value v) {
    keyMask |= keyBit(key);
    values.emplace_back(std::move(key), std::move(v));
    indexLast();
  }
  // As add, with an empty value to be filled in. (Inline: the parser adds
  // every value it reads by it.)
  __attribute__((always_inline)) Value &addEmpty(std::string_view key) {
    keyMask |= keyBit(key);
    values.emplace_back(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple());
    indexLast();
    return values.back().second;
  }
  // Room for `n` values and their places.
  void reserve(size_t n) {
    values.reserve(n);
    if (n > kWalked && n < kMaxIndexed) reindex(n);
  }
  // Places the values anew (after one was removed).
  void reindex() { reindex(values.size()); }

  const Value *get(std::string_view key) const { return (keyMask & keyBit(key)) ? find(key) : nullptr; }
  bool has(std::string_view key) const { return get(key) != nullptr; }
  uint64_t number(std::string_view key, uint64_t fallback) const {
    const Value *v = get(key);
    return v ? v->number : fallback;
  }
  std::string text(std::string_view key, const std::string &fallback) const;
  const Fault *fault(std::string_view call) const;
  Fault *fault(std::string_view call);

 private:
  const Value *find(std::string_view key) const;  // get() of a section with values

  // Where each value stands by a hash of its key (open addressing, the
  // value's place plus one, 0 for a free slot), kept while `indexed_` is
  // the number of values; up to kWalked values (most sections), past
  // kMaxIndexed values, or when they were changed otherwise, lookups walk
  // the values.
  static constexpr size_t kWalked = 8;
  static constexpr size_t kMaxIndexed = 0x4000;
  std::vector<uint16_t> slots_;
  size_t indexed_ = 0;
  static size_t slotHash(std::string_view key) {
    const size_t n = key.size();
    if (n == 0) return 0;
    return n * 0x9E37u ^ static_cast<unsigned char>(key[0]) * 0x45u ^
           static_cast<unsigned char>(key[n - 1]) * 0x3B1u ^ static_cast<unsigned char>(key[n / 2]) * 0x1Fu;
  }
  void placeAt(size_t i) {
    const size_t mask = slots_.size() - 1;
    size_t at = slotHash(values[i].first) & mask;
    while (slots_[at]) at = (at + 1) & mask;
    slots_[at] = static_cast<uint16_t>(i + 1);
  }
  // Slots for at least `room` values (twice as many, a power of two), all
  // values placed.
  void reindex(size_t room) {
    indexed_ = 0;
    if (values.size() >= kMaxIndexed || room >= kMaxIndexed) {
      slots_.clear();
      return;
    }
    size_t size = 16;
    while (size < 2 * room) size *= 2;
    std::vector<uint16_t>(size).swap(slots_);  // all free (a buffer made zero at once)
    for (size_t i = 0; i < values.size(); ++i) placeAt(i);
    indexed_ = values.size();
  }
  __attribute__((always_inline)) void indexLast() {
    if (slots_.empty()) {
      // Walked so far: the places are made once there are more values.
      if (values.size() == kWalked + 1 && indexed_ == 0) reindex(values.size() * 2);
      return;
    }
    if (indexed_ + 1 != values.size()) return;  // not kept (too many values)
    if (2 * values.size() > slots_.size()) {
      reindex(values.size() * 2);
    } else {
      placeAt(values.size() - 1);
      indexed_ = values.size();
    }
  }
};

// The place of a key in the [lun] key table (fleet_keys.h), or -1. Inline
// and without a call to compare: the library asks it for every LUN it
// answers about.
inline __attribute__((always_inline)) constexpr int lunKeyIndex(std::string_view k) {
  const char *d = k.data();
  switch (k.size()) {
    case 3: return __builtin_memcmp(d, "qos", 3) == 0 ? 11 : -1;
    case 4: return __builtin_memcmp(d, "type", 4) == 0 ? 6 : -1;
    case 5: return __builtin_memcmp(d, "wwuln", 5) == 0 ? 5 : __builtin_memcmp(d, "state", 5) == 0 ? 7 : -1;
    case 6:
      return __builtin_memcmp(d, "blocks", 6) == 0   ? 0
             : __builtin_memcmp(d, "serial", 6) == 0 ? 8
             : __builtin_memcmp(d, "vendor", 6) == 0 ? 2
                                                     : -1;
    case 7: return __builtin_memcmp(d, "product", 7) == 0 ? 3 : __builtin_memcmp(d, "os_name", 7) == 0 ? 9 : -1;
    case 8: return __builtin_memcmp(d, "revision", 8) == 0 ? 4 : __builtin_memcmp(d, "selected", 8) == 0 ? 12 : -1;
    case 10:
      return __builtin_memcmp(d, "block_size", 10) == 0 ? 1 : __builtin_memcmp(d, "udev_names", 10) == 0 ? 10 : -1;
    default: return -1;
  }
}

// The fault scripts of a [lun] section: most LUNs have none, and take one
// pointer for them until the first is added.
class LunFaults {
 public:
  LunFaults() = default;
  LunFaults(const LunFaults &o) : list_(o.list_ ? std::make_unique<std::vector<Fault>>(*o.list_) : nullptr) {}
  LunFaults &operator=(const LunFaults &o) {
    if (this != &o) list_ = o.list_ ? std::make_unique<std::vector<Fault>>(*o.list_) : nullptr;
    return *this;
  }
  LunFaults(LunFaults &&) noexcept = default;
  LunFaults &operator=(LunFaults &&) noexcept = default;

  bool empty() const { return !list_ || list_->empty(); }
  void push_back(Fault f) {
    if (!list_) list_ = std::make_unique<std::vector<Fault>>();
    list_->push_back(std::move(f));
  }
  const Fault *begin() const { return list_ ? list_->data() : nullptr; }
  const Fault *end() const { return list_ ? list_->data() + list_->size() : nullptr; }
  Fault *begin() { return list_ ? list_->data() : nullptr; }
  Fault *end() { return list_ ? list_->data() + list_->size() : nullptr; }
  // The scripts as a list (null while there are none).
  std::vector<Fault> *list() { return list_.get(); }

 private:
  std::unique_ptr<std::vector<Fault>> list_;
};

// A [lun] section. A fleet may have one for each of tens of thousands of
// LUNs, so it is kept compactly: its values read once into fields (numbers
// and choices) and one string of its texts (each a length byte and the text,
// in key-table order; a LUN's serial number fits within the string itself),
// and a bit for each key of the key table it has. The text form writes its
// keys in key-table order, numbers in decimal.
struct LunSection {
  SectionKind kind = SectionKind::Lun;
  int line = 0;  // where the section starts (0: implicit)
  LunFaults faults;

  bool has(std::string_view key) const {
    if (keys_ == 0) return false;
    const int i = lunKeyIndex(key);
    return i >= 0 && (keys_ >> i & 1u);
  }
  // Whether it has the key at place `i` of the key table.
  bool hasKey(int i) const { return keys_ >> i & 1u; }
  // A number or a choice's place in its list (0 for other keys).
  uint64_t number(std::string_view key, uint64_t fallback) const {
    if (keys_ == 0) return fallback;
    const int i = lunKeyIndex(key);
    if (i < 0 || !(keys_ >> i & 1u)) return fallback;
    switch (i) {
      case kBlocks: return blocks_;
      case kBlockSize: return blockSize_;
      default: return smallNumber(i);
    }
  }
  // A text or a choice's word ("" for other keys).
  std::string text(std::string_view key, const std::string &fallback) const;
  // The text of a text key; false when the section does not have it (or the
  // key is not a text key). The view lasts while the section is unchanged.
  // (Inline: asked with a key written out, most of it is done at compile time.)
  bool raw(std::string_view key, std::string_view &out) const {
    if (keys_ == 0) return false;
    const int i = lunKeyIndex(key);
    return i >= 0 && (keys_ >> i & 1u) && rawAt(i, out);
  }
  // The bytes of a hex key (empty when the section does not have it).
  std::vector<uint8_t> bytes(std::string_view key) const;
  const Fault *fault(std::string_view call) const;
  Fault *fault(std::string_view call);
  // Appends the "key = value" lines of the fleet's text form.
  void writeLines(std::string &out) const;

 private:
  friend struct LunValues;
  enum : int { kBlocks = 0, kBlockSize = 1 };  // places in the key table
  uint64_t smallNumber(int i) const;
  bool rawAt(int i, std::string_view &out) const;  // raw() of a key it has
  // (Laid out without a gap: kind, line, faults and the fields below make
  // four eight-byte words.)
  uint32_t blockSize_ = 0;
  uint16_t keys_ = 0;    // bit i: the key table's key i
  uint8_t type_ = 0;
  uint8_t choices_ = 0;  // state (bits 0-1), qos (bits 2-3), selected (bit 4)
  uint64_t blocks_ = 0;
  std::string texts_;
};

struct Lun {
  LunSection section;
  uint32_t number = 0;
};

struct Target {
  Section section;
  uint32_t index = 0;
  std::vector<Lun> luns;  // ascending LUN number
};

// The text of a state file the library wrote, kept by the fleet read from it
// while sections of it are unread (TargetList).
struct WrittenText {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  std::string fileName;
  // Told of every reading of a port's unread sections: null when they
  // parsed, else the message "<file>:<line>: <problem>" (null: nobody told).
  void (*onRead)(const std::string *error) = nullptr;
  std::string_view text() const { return std::string_view(data.get(), size); }
};

// A port's [target] and [lun] sections as a written state holds them, not
// read yet, with what the port's own answers need of them.
struct UnreadTargets {
  std::shared_ptr<const WrittenText> source;
  std::string_view text;     // their lines, within the source's text
  std::string_view adapter;  // the adapter's name (within the source's text)
  uint32_t port = 0;         // the port's index
  int firstLine = 0;         // the line the text starts at
  // How many targets there are, and how many of them are hidden, and in
  // the fabric or on the loop only (their `presence`).
  uint32_t targets = 0, hidden = 0, away = 0;
};

// A port's targets in ascending index: a vector of them, whose sections
// may still be the text of the state file they were loaded from. Any use
// of the targets reads that text first (a call that asks nothing of a
// port's targets never reads it); written back, text never read is copied
// through as it is.
class TargetList {
 public:
  using iterator = std::vector<Target>::iterator;
  using const_iterator = std::vector<Target>::const_iterator;

  std::vector<Target> &list() {
    ready();
    return list_;
  }
  const std::vector<Target> &list() const {
    ready();
    return list_;
  }
  iterator begin() { return list().begin(); }
  iterator end() { return list().end(); }
  const_iterator begin() const { return list().begin(); }
  const_iterator end() const { return list().end(); }
  size_t size() const { return list().size(); }
  bool empty() const { return list().empty(); }
  Target &operator[](size_t i) { return list()[i]; }
  const Target &operator[](size_t i) const { return list()[i]; }
  Target &back() { return list().back(); }
  const Target &back() const { return list().back(); }
  void push_back(Target t) { list().push_back(std::move(t)); }
  void pop_back() { list().pop_back(); }

  // The sections not read yet: null once they are read (or when there
  // were none). Sections that did not parse when read stay here, and the
  // list stays empty (refused()).
  const UnreadTargets *unread() const { return unread_.get(); }
  bool refused() const { return refused_; }
  // Keeps `text` as the port's targets, to be read at their first use.
  void keepUnread(UnreadTargets text);

 private:
  void ready() const {
    if (unread_ && !refused_) readUnread();
  }
  void readUnread() const;

  // Touched by a read through const access: the fleet is used by one
  // thread at a time (the host's lock), as everything else of it.
  mutable std::vector<Target> list_;
  mutable std::shared_ptr<const UnreadTargets> unread_;
  mutable bool refused_ = false;
};

struct Port {
  Section section;
  uint32_t index = 0;
  bool implicit = false;  // made for an adapter without [port] sections
  TargetList targets;     // ascending index
};

struct Adapter {
  Section section;
  std::string name;
  std::vector<Port> ports;  // ascending index
};

struct Fleet {
  std::vector<Adapter> adapters;  // in the order written
};

struct ParseResult {
  bool ok = false;
  Fleet fleet;
  std::string error;  // "<file>:<line>: <problem>"
};

// Parses a fleet description. Pure: touches neither files nor globals.
ParseResult parseFleet(std::string_view text, const std::string &fileName);

// Parses the first `size` bytes of a state text the library wrote
// (`source`: serializeFleet's form, which parses): its [adapter] and [port]
// sections as parseFleet does, each port's [target] and [lun] sections
// after it kept unread (TargetList). Fails where the text is not in that
// form (parseFleet then reads it, with its messages).
ParseResult parseWrittenState(const std::shared_ptr<const WrittenText> &source, size_t size);

// Reads the [target] and [lun] sections of one port (UnreadTargets) into
// `out`; false with the message "<file>:<line>: <problem>" when they do
// not parse.
bool readPortTargets(const UnreadTargets &text, std::vector<Target> &out, std::string &error);

// The fleet in the description's own form; parseFleet of it gives it back.
std::string serializeFleet(const Fleet &fleet);

// The key table of one section kind (terminated by a null name).
const KeySpec *keyTable(SectionKind kind);
// Whether `key` is a [port] key an [adapter] section may hold for all its
// ports.
bool inheritedPortKey(std::string_view key);

// Calls whose result a `fault.<call>` key can script.
bool isFaultableCall(std::string_view call);

// Sets a key of a section to the value written as `raw` (parsed by the key
// table of the section's kind), replacing an earlier value; an empty `raw`
// removes the key. False when the key is unknown or the value bad.
bool setValue(Section &section, const std::string &key, const std::string &raw);
bool setValue(LunSection &section, const std::string &key, const std::string &raw);

// Reads one value of the given form by the parser's own rules; false with
// `why` on a bad one.
bool readKeyValue(const KeySpec &spec, std::string_view raw, Value &out, std::string &why);

// The built-in default fleet: its text, length and seed hash.
extern const char *const kDefaultFleet;
extern const size_t kDefaultFleetSize;
extern const uint64_t kDefaultFleetHash;

// One port as an instance of the adapter library: instances are numbered in
// fleet order (adapter order, then port index).
struct PortRef {
  size_t adapter = 0;
  size_t port = 0;
};
std::vector<PortRef> instances(const Fleet &fleet);
// The port of one instance number; false when there is no such instance.
bool instanceAt(const Fleet &fleet, size_t instance, PortRef &out);

struct PortIndex;

// Values of a port with the fleet's defaults applied.
struct PortView {
  const Adapter *adapter = nullptr;
  const Port *port = nullptr;
  size_t adapterOrdinal = 0;
  const PortIndex *index = nullptr;  // the port's lookups, when the fleet has them (fleet_index.h)

  const Value *get(std::string_view key) const;  // port, then adapter for inherited keys
  uint64_t number(std::string_view key, uint64_t fallback) const;
  std::string text(std::string_view key, const std::string &fallback) const;

  void wwnn(uint8_t out[8]) const;
  void wwpn(uint8_t out[8]) const;
  void portId(uint8_t out[3]) const;
  void fabricWwn(uint8_t out[8]) const;
  uint32_t state() const;      // 1 online, 2 offline, 3 link down
  uint32_t speedGb() const;    // configured rate
  // The link as the port runs it: the speed and topology (0 none, 1 point to
  // point, 2 loop) the firmware brought up at its last start from the NVRAM
  // (`running_speed`, `running_topology`), else the configured ones.
  uint32_t linkSpeedGb() const;
  uint32_t linkTopology() const;
  std::vector<uint32_t> supportedSpeeds() const;
  uint32_t interfaceType() const;  // 1 fc, 3 npiv, 4 fcoe
  bool online() const { return state() == 1; }
  // Targets the driver discovered (in the discovered-port list), and every
  // logged-in target (discovered or hidden), in index order; none while the
  // port is not online.
  std::vector<const Target *> discovered() const;
  std::vector<const Target *> loggedIn() const;
  // The discovered-port list's length and entry (null past its end).
  size_t discoveredCount() const;
  const Target *discoveredAt(size_t i) const;
  // How many targets are logged in (loggedIn().size()). Neither count reads
  // a target section that is still unread.
  size_t loggedInCount() const;
  void fabricPortWwn(uint8_t out[8]) const;  // the fabric port the port is attached to
};
PortView viewPort(const Fleet &fleet, const PortRef &ref);

// A target with the defaults applied.
void targetWwnn(const PortView &port, const Target &t, uint8_t out[8]);
void targetWwpn(const PortView &port, const Target &t, uint8_t out[8]);
void targetPortId(const PortView &port, const Target &t, uint8_t out[3]);
bool targetIsNvme(const Target &t);
// Where the driver sees a target: 0 discovered (and logged in), 1 hidden
// (logged in, known to the port database only), 2 fabric (name server only),
// 3 loop (loop map only).
enum class Presence { Discovered = 0, Hidden = 1, Fabric = 2, Loop = 3 };
Presence targetPresence(const Target &t);
// Logged in: the port is online and the target discovered or hidden.
bool targetLoggedIn(const PortView &port, const Target &t);
// Driver target id: the `target_id` key, else the target's index.
uint16_t targetId(const Target &t);
// Subsystem NQN of an NVMe target: the `nqn` key, else one made of its
// port name.
std::string targetNqn(const PortView &port, const Target &t);
// A LUN of a target: its [lun] section, or, for a number below the target's
// `lun_count`, a shared LUN with default values (use the number asked for,
// not its `number`). Null when the target has no such LUN.
const Lun *findLun(const Target &t, uint32_t number);
// As findLun, with the target's `lun_count` already read.
const Lun *findLunCounted(const Target &t, uint32_t number, uint64_t lunCount);
// The LUN findLun gives for a number below `lun_count` without a section.
extern const Lun kSharedLun;
// Every LUN number of the target in ascending order.
std::vector<uint32_t> lunNumbers(const Target &t);

// A LUN's capacity with the defaults applied: 1 GiB of 512-byte blocks.
uint64_t lunBlocks(const Lun &l);
uint32_t lunBlockSize(const Lun &l);

// The serial number of an adapter without a `serial` key, from its ordinal
// (0 for the first adapter): "ZSIM" and the ordinal from 1 in at least six
// decimal digits.
void defaultSerial(size_t ordinal, char (&out)[32]);

// Data rate in Gb/s as the adapter library writes it (16 -> 0x16).
uint32_t speedCode(uint32_t gb);
// Bit of a rate in the port property's supported-speed byte (0 when none).
uint8_t speedBit(uint32_t gb);

}  // namespace zarudevo

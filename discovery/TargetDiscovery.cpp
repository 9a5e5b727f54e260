// Target and LUN discovery through the adapter library's SCSI pass-through,
// merged with the failover driver's target data, LUN masks and paths.
#include <string.h>

#include <array>
#include <new>
#include <vector>

#include "core/ByteOrder.h"
#include "core/CoreInit.h"
#include "core/CoreLog.h"
#include "core/CoreSettings.h"
#include "core/Discovery.h"
#include "core/OsLayer.h"
#include "core/RunBuffer.h"
#include "core/ZdCalls.h"
#include "targets/BindMode.h"
#include "targets/Failover.h"

namespace {

constexpr int kLogInfo = 1;
constexpr int kLogWarning = 2;
constexpr int kLogError = 3;
constexpr int kLogDebug = 100;

// Library status values that the callers below treat apart from plain failure. Overrun and
// underrun still count as usable data for READ CAPACITY, and a reservation conflict proves that
// something answered.
constexpr uint32_t kCheckCondition = 0x20000040;
constexpr uint32_t kReservationConflict = 0x20000045;
constexpr uint32_t kBusy = 0x20000067;
constexpr uint32_t kOverrun = 0x2000006B;
constexpr uint32_t kUnderrun = 0x2000006C;
constexpr uint32_t kBufferTooSmall = 0x20000072;
constexpr uint32_t kGeneral = 0x20000064;
constexpr uint32_t kReportLunsAccepted = 0x20000077;

constexpr uint32_t kSenseSize = 80;
constexpr uint32_t kTurAttempts = 10;
constexpr uint32_t kCmdAttempts = 3;
constexpr uint16_t kMaxLunNumber = 4095;
constexpr uint32_t kPortDbHeader = 8;
constexpr uint32_t kPortDbEntry = 292;
// One 8-byte header plus one 292-byte entry. This is the size of the first port database query,
// which is made just to learn the total.
constexpr uint32_t kPortDbQuerySize = 300;

// Accessors for fixed-format SCSI sense data: key in the low four bits of byte 2, additional code
// in byte 12, qualifier in byte 13. The buffer is cleared before each command so that a reply
// without sense data reads as zeros and not as the previous command's error.
struct Sense {
  uint8_t b[kSenseSize];
  uint8_t key() const { return b[2] & 0x0F; }
  uint8_t asc() const { return b[12]; }
  uint8_t ascq() const { return b[13]; }
  void clear() { memset(b, 0, sizeof(b)); }
};

// Commands are addressed by the target's port name, so that name must be filled in before a target
// is probed.
ZdScsiAddress AddressOf(const SDMTarget *t, uint16_t lun) {
  ZdScsiAddress a;
  memset(&a, 0, sizeof(a));
  a.AddressType = 2;
  memcpy(a.Address, sdm::PortWwn(t), 8);
  a.Lun = lun;
  return a;
}

void LogName(int type, const char *fmt, const uint8_t *n) {
  CoreLogMessage(type, fmt, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
}

// Either source is enough, because the flag and the property's type are set at different steps and
// the flags can be overwritten later.
bool IsNvme(const SDMTarget *t) { return (t->TargetFlags & kSdmTgtNvme) || sdm::DiscTargetType(t) == 2; }

// Blank-pads the vendor, product and revision fields (bytes 8 to 35) and puts N/A in each. A
// target that is not probed or fails INQUIRY keeps these. It must run before probing, or it would
// wipe the real answer.
void PresetInquiry(SDMTarget *t) {
  memset(t->InquiryData + 8, ' ', 28);
  memcpy(t->InquiryData + 8, "N/A", 3);
  memcpy(t->InquiryData + 16, "N/A", 3);
  memcpy(t->InquiryData + 32, "N/A", 3);
}

// A failed read is logged and otherwise ignored, so a missing beacon entry does not keep a target
// out of the list.
void ReadBeaconState(SDMDevice *d, SDMTarget *t, const char *failMessage) {
  char key[256];
  key[0] = '\0';
  CoreBuildTargetBeaconKey(key, d->Instance, sdm::PortWwn(t));
  if (CoreGetTargetBeaconState(key, &t->TargetBeaconState) != 0) CoreLogMessage(kLogWarning, "%s", failMessage);
}

// The caller's buffer must hold 36 bytes, the length of standard INQUIRY data asked for here.
uint32_t Inquiry(SDMDevice *d, SDMTarget *t, uint16_t lun, uint8_t *data, Sense &s) {
  ZdScsiAddress a = AddressOf(t, lun);
  s.clear();
  return ZdCall(SDSendScsiInquiryCmdFC, d->DeviceHandle, &a, data, 36u, s.b,
                kSenseSize);
}

// Asks for a vital product data page: the second CDB byte sets the EVPD bit and 0x40 is the
// allocation length. The caller's buffer must therefore hold 64 bytes.
uint32_t InquiryPage(SDMDevice *d, SDMTarget *t, uint16_t lun, uint8_t page, uint8_t *data, Sense &s) {
  ZdScsiAddress a = AddressOf(t, lun);
  const uint8_t cdb[6] = {0x12, 0x01, page, 0x00, 0x40, 0x00};
  s.clear();
  return ZdCall(SDSendScsiPassThruFC, d->DeviceHandle, &a, cdb, 6u,
                static_cast<const uint8_t *>(nullptr), 0u, data, 64u, s.b, kSenseSize);
}

uint32_t TestUnitReady(SDMDevice *d, SDMTarget *t, uint16_t lun, Sense &s) {
  ZdScsiAddress a = AddressOf(t, lun);
  const uint8_t cdb[6] = {0, 0, 0, 0, 0, 0};
  s.clear();
  return ZdCall(SDSendScsiPassThruFC, d->DeviceHandle, &a, cdb, 6u,
                static_cast<const uint8_t *>(nullptr), 0u, static_cast<uint8_t *>(nullptr), 0u, s.b, kSenseSize);
}

// REPORT LUNS to one LUN with up to three attempts; busy and unit attention
// wait a second.
uint32_t ReportLuns(SDMDevice *d, SDMTarget *t, uint16_t lun, uint8_t *buf, uint32_t len) {
  // Starts as a failure so that the function has a defined result whatever the loop does.
  uint32_t rc = kGeneral;
  Sense s;
  for (uint32_t attempt = 0; attempt < kCmdAttempts; attempt++) {
    ZdScsiAddress a = AddressOf(t, lun);
    s.clear();
    rc = ZdCall(SDSendScsiReportLunsCmdFC, d->DeviceHandle, &a, buf, len, s.b,
                kSenseSize);
    // The accepted status is folded into 0, so callers need to test for one success value only.
    if (rc == 0 || rc == kReportLunsAccepted) return 0;
    bool retry = rc == kBusy || (rc == kCheckCondition && s.key() == 6);
    if (!retry) break;
    CoreLogMessage(kLogDebug, "RetrieveLunsForTarget: Report Luns retry (0x%x)", rc);
    // No wait after the last attempt, since nothing would be sent after it: three attempts cost at
    // most two seconds of waiting.
    if (attempt + 1 < kCmdAttempts) OSSSleep(1);
  }
  CoreLogMessage(kLogDebug, "RetrieveLunsForTarget: Unable to send SCSI Report Luns Command (0x%x) (%s)", rc,
                 ZdErrorText(rc));
  return rc == 0 ? kGeneral : rc;
}

using hbacore::Be32;
using hbacore::Be64;

// READ CAPACITY with the (10)/(16) switch. Returns the final status.
uint32_t ReadCapacity(SDMDevice *d, SDMTarget *t, SDMLun *lun, bool &useLarge) {
  uint32_t rc = kGeneral;
  uint8_t data[32];
  Sense s;
  // Counts unit attentions only. The third ends the loop; the switch to the large command is not
  // counted.
  uint32_t attentions = 0;
  for (;;) {
    memset(data, 0, sizeof(data));
    ZdScsiAddress a = AddressOf(t, lun->LunID);
    s.clear();
    // useLarge belongs to the caller and is kept from LUN to LUN. Once one LUN has needed the
    // 16-byte command, the following LUNs of that target start with it.
    if (useLarge)
      rc = SDSendScsiReadCapacityLargeCmdFC(d->DeviceHandle, &a, data, 32, s.b, kSenseSize);
    else
      rc = ZdCall(SDSendScsiReadCapacityCmdFC, d->DeviceHandle, &a, data, 8u, s.b,
                  kSenseSize);
    if (rc == kCheckCondition && s.key() == 6) {
      if (++attentions >= kCmdAttempts) break;
      CoreLogMessage(kLogDebug, "RetrieveLunsForTarget: Lun (%d) unit attention on Read Capacity", lun->LunID);
      OSSSleep(1);
      continue;
    }
    if (rc == kCheckCondition) {
      CoreLogMessage(kLogDebug, "RetrieveLunsForTarget: Lun (%d) Read Capacity check condition, allowing LUN to be created",
                     lun->LunID);
      break;
    }
    // READ CAPACITY(10) reports 0xFFFFFFFF when the last block address does not fit in 32 bits.
    // The command is then repeated in its 16-byte form. Since useLarge is now true, this branch
    // cannot be taken twice.
    if ((rc == 0 || rc == kOverrun || rc == kUnderrun) && !useLarge && Be32(data) == 0xFFFFFFFFu) {
      useLarge = true;
      continue;
    }
    break;
  }
  if (rc == 0 || rc == kOverrun || rc == kUnderrun) {
    // The two replies differ in layout: a 64-bit address with the length at byte 8, or a 32-bit
    // address with the length at byte 4. A short reply of 00 00 0F FF 00 00 02 00 gives last block
    // 4095 and 512-byte blocks.
    if (useLarge) {
      lun->LastLBA = Be64(data);
      lun->BlockLength = Be32(data + 8);
    } else {
      lun->LastLBA = Be32(data);
      lun->BlockLength = Be32(data + 4);
    }
  } else {
    // Marks the capacity as unknown. The same marker is used for LUNs whose device type has no
    // capacity read at all.
    lun->LastLBA = 0xFEFEFEFE;
    lun->BlockLength = 0xFEFEFEFE;
  }
  return rc;
}

// Builds the adapter key for the failover calls: node name, port name and 32 bytes of model, with
// the remaining 80 bytes zero. Taking the array by reference fixes its size at 128, so sizeof is
// the array's and not a pointer's.
void FillIdentity(const SDMDevice *d, uint8_t (&key)[128]) {
  memset(key, 0, sizeof(key));
  memcpy(key, sdm::Wwnn(d), 8);
  memcpy(key + 8, sdm::Wwpn(d), 8);
  memcpy(key + 16, sdm::Model(d), 32);
}

// Needs NvmeTargetInfo to be filled first, as the revision is copied from its byte 64. Running it
// again on the same LUN does no harm, which later passes rely on.
void ApplyNvmeLun(const SDMTarget *t, SDMLun *l) {
  l->LunFlags |= 1;
  memcpy(l->NvmeLunRevision, t->NvmeTargetInfo + 64, 8);
}

bool NullNode(const uint8_t *n) { return n[0] == 0 && n[4] == 0; }

// The LUN numbers already in one target's LUN list while discovery fills it,
// so that a duplicate in the REPORT LUNS reply is found without walking the
// list for every LUN. The set is kept per thread and emptied again, bit by
// bit, from the target's list when the scope ends.
class LunIdSet {
 public:
  // Does not read the target's list, so the list must be empty when the set is made.
  // RetrieveLunsForTarget empties it first.
  explicit LunIdSet(const SDMTarget *t) : t_(t) {}
  ~LunIdSet() {
    // Clears whole words, found through the listed LUNs. This empties the set only if every number
    // inserted was also appended to the list and is still there when the scope ends. Two sets
    // alive on one thread would share the same words.
    for (const SDMLun *l = t_->LunList.head; l; l = l->next) bits()[l->LunID >> 6] = 0;
  }
  LunIdSet(const LunIdSet &) = delete;
  LunIdSet &operator=(const LunIdSet &) = delete;
  // Adds `id`; false when it was there already.
  bool insert(uint16_t id) {
    // The upper ten bits pick the word and the lower six the bit: LUN 130 is word 2, bit 2.
    uint64_t &word = bits()[id >> 6];
    const uint64_t bit = uint64_t{1} << (id & 63);
    if (word & bit) return false;
    word |= bit;
    return true;
  }

 private:
  static uint64_t *bits() {
    // 1024 words of 64 bits, 8 KiB per thread, cover every 16-bit LUN number, so no range check is
    // needed. Static storage starts zeroed.
    thread_local uint64_t words[65536 / 64];
    return words;
  }
  const SDMTarget *t_;
};


// The targets of one port by their names and by their port id, for the
// walks that look up every entry of a list the driver gives (and add the
// ones not found): each look-up one probe, whatever the port's target count.
// A name or port id gives the first target in list order that has it, as a
// pass over the list does.
class PortTargets {
 public:
  // `more`: about how many targets the walk may add (a count the adapter
  // gives: room is made for a few thousand at most).
  // Each table is made when first used (a walk that only looks up never
  // makes the one of the full keys; ports bind by name unless set otherwise).
  explicit PortTargets(SDMDevice *d, size_t more = 0) : d_(d), more_(more < 4096 ? more : 4096) {}
  // The first call fills the table from the target list. Later targets get in through Add, so a
  // target appended by other means during the walk would not be found.
  SDMTarget *ByNames(const uint8_t *node, const uint8_t *port) {
    if (!names_) {
      names_ = true;
      Fill(byNames_, [](const SDMTarget *t) { return KeyOf(t, false); });
    }
    return byNames_.Find(Key{Word(node), Word(port), 0});
  }
  SDMTarget *ByPortId(const uint8_t *id) {
    // Filled on first use like the name table. Several targets may share a port id; the first in
    // list order is the one returned.
    if (!portIds_) {
      portIds_ = true;
      Fill(byPortId_, [](const SDMTarget *t) { return IdKey(sdm::TgtPortId(t)); });
    }
    return byPortId_.Find(IdKey(id));
  }
  // As FindTargetByWWNNAndWWPNOrPortIdInTargetList: by the names when the
  // port binds by name, else by the port id.
  SDMTarget *ByBinding(const uint8_t *node, const uint8_t *port, const uint8_t *id) {
    // If the binding setting cannot be read, binding by name is assumed. In port-id mode a null id
    // finds nothing.
    uint32_t mode = 1;
    if (isBindByPortName(d_, &mode) != 0) mode = 1;
    if (mode == 1) return ByNames(node, port);
    return id ? ByPortId(id) : nullptr;
  }
  // As AddTargetToTargetList: appends the target unless one of the same
  // names and port id is listed (then nonzero, the list unchanged).
  uint32_t Add(SDMTarget *t) {
    if (!keyed_) {
      keyed_ = true;
      Fill(keys_, [](const SDMTarget *x) { return KeyOf(x, true); });
    }
    // The table is checked before the list is touched. On a duplicate the target is not taken
    // over: the caller still owns it and must delete it.
    if (!keys_.Insert(KeyOf(t, true), t)) return 0xFFFFFFFFu;
    AppendTargetToTargetList(d_, t);
    // Only tables already made need the new entry. One that is made later picks the target up from
    // the list. Names and port id must not change while this object lives, as the keys are copies.
    if (names_) byNames_.Insert(KeyOf(t, false), t);
    if (portIds_) byPortId_.Insert(IdKey(sdm::TgtPortId(t)), t);
    return 0;
  }

 private:
  // One key type serves all three tables. Name keys leave id at 0 and port-id keys leave both
  // names at 0; a table holds just one form, so they cannot be confused.
  struct Key {
    uint64_t node, port, id;
    bool operator==(const Key &o) const { return node == o.node && port == o.port && id == o.id; }
  };
  // Keys to targets in one array (open addressing), the first target of a
  // key kept.
  class Table {
   public:
    // Asks for twice as many slots as entries, so the expected additions cause no further growth.
    void Reserve(size_t n) {
      if (2 * n > slots_.size()) Grow(2 * n);
    }
    SDMTarget *Find(const Key &k) const {
      // A table that was reserved for no targets has no slots, and the mask below would then be
      // meaningless.
      if (slots_.empty()) return nullptr;
      // The slot count is a power of two, so the mask wraps the index. At least half the slots are
      // empty, so the probe always reaches an empty one and ends.
      for (size_t i = Hash(k) & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
        if (!slots_[i].second) return nullptr;
        if (slots_[i].first == k) return slots_[i].second;
      }
    }
    // False (the table unchanged) when the key is there already.
    bool Insert(const Key &k, SDMTarget *t) {
      // Grows before the table would be more than half full, counting the entry about to be added.
      if (2 * (used_ + 1) > slots_.size()) Grow(2 * (used_ + 1));
      for (size_t i = Hash(k) & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
        // A null target marks a free slot, so a null target must not be inserted. Entries are
        // never removed singly, so a free slot also proves that the key is absent.
        if (!slots_[i].second) {
          slots_[i] = {k, t};
          ++used_;
          return true;
        }
        if (slots_[i].first == k) return false;
      }
    }

   private:
    // The masks use the low bits of the result, so the well-mixed upper bits of the product are
    // shifted down.
    static size_t Hash(const Key &k) {
      uint64_t h = (k.node * 0x9E3779B97F4A7C15ull ^ k.port) * 0x9E3779B97F4A7C15ull ^ k.id;
      return static_cast<size_t>((h * 0x9E3779B97F4A7C15ull) >> 17);
    }
    // Rounds up to a power of two, at least 16: a request for 20 gives 32. The old entries are
    // inserted again, since their slots depend on the size. The new size already has room for
    // them, so Insert does not call back into Grow.
    void Grow(size_t atLeast) {
      size_t size = 16;
      while (size < atLeast) size *= 2;
      std::vector<std::pair<Key, SDMTarget *>> old(size, {Key{0, 0, 0}, nullptr});
      old.swap(slots_);
      used_ = 0;
      for (const auto &slot : old)
        if (slot.second) Insert(slot.first, slot.second);
    }
    std::vector<std::pair<Key, SDMTarget *>> slots_;
    size_t used_ = 0;
  };

  // Copying avoids an unaligned 64-bit read. The value depends on the host's byte order, which is
  // harmless because it is only compared with others made the same way.
  static uint64_t Word(const uint8_t *b) {
    uint64_t w;
    memcpy(&w, b, 8);
    return w;
  }
  // Packs the three port-id bytes into one number, first byte highest: 01 02 03 becomes 0x010203.
  static Key IdKey(const uint8_t *b) { return Key{0, 0, uint64_t(b[0]) << 16 | uint64_t(b[1]) << 8 | b[2]}; }
  // The names and, with `withId`, the port id (the key of a listed target).
  static Key KeyOf(const SDMTarget *t, bool withId) {
    return Key{Word(sdm::NodeWwn(t)), Word(sdm::PortWwn(t)), withId ? IdKey(sdm::TgtPortId(t)).id : 0};
  }
  // The listed targets into a table, with room for the walk's additions.
  template <typename KeyFn>
  void Fill(Table &table, KeyFn key) {
    // Filling in list order matters: Insert refuses a key it already has, so the first target with
    // a key is the one that stays.
    table.Reserve(d_->TargetList.count + more_);
    for (SDMTarget *t = d_->TargetList.head; t; t = t->next) table.Insert(key(t), t);
  }

  SDMDevice *d_;
  // Only a hint for sizing. The tables grow if more targets are added.
  size_t more_;
  bool keyed_ = false;
  Table keys_;  // every listed target's names and port id
  bool names_ = false;
  Table byNames_;  // the port id left 0
  bool portIds_ = false;
  Table byPortId_;
};

// The discovered-target properties read during one discovery (by the
// target summary, and by the steps after it), by port instance and index.
// The later steps that would ask for one again (the failover target data,
// the refresh after every port is open) take it from here: each property is
// asked for once per discovery. Outside a discovery nothing is kept and
// those steps ask the library.
class DiscoveredProperties {
 public:
  using Record = std::array<uint8_t, kSdmDiscTargetPropertySize>;
  static DiscoveredProperties &Of() {
    static DiscoveredProperties *kept = new DiscoveredProperties;  // never destroyed: used until the process ends
    return *kept;
  }
  // Drops whatever an earlier discovery left, so answers are never carried from one run into the
  // next.
  void Begin() {
    ports_.clear();
    active_ = true;
  }
  void End() {
    // clear alone would keep the outer vector's capacity, so shrink_to_fit asks for that memory
    // back as well. With the records gone, Find fails and later reads go to the library.
    ports_.clear();
    ports_.shrink_to_fit();
    active_ = false;
  }
  // A read's answer: its status and, for status 0, the record.
  void Keep(uint32_t instance, uint32_t index, uint32_t status, const uint8_t *record) {
    // The limits keep an odd instance or index from making the tables huge. An answer outside them
    // is simply not kept, and a later step asks the library again.
    if (!active_ || instance >= kInstances || index > 0xFFFF) return;
    try {
      if (ports_.size() <= instance) ports_.resize(instance + 1);
      std::vector<Slot> &slots = ports_[instance];
      if (slots.size() <= index) slots.resize(index + 1);
      // Failures are remembered too, by status alone, so a read that failed is not repeated in
      // this discovery. The record then holds no meaningful bytes.
      if (status == 0) memcpy(slots[index].record.data(), record, kSdmDiscTargetPropertySize);
      slots[index].status = status;
      // Set last, after the steps that can throw, so a slot counts only when it is complete.
      slots[index].kept = true;
    } catch (const std::bad_alloc &) {
      // Not kept: the later steps ask the library.
    }
  }
  // The answer of the read at index of the port (its status; the record
  // into copy when it is 0); false when none was kept.
  bool Find(uint32_t instance, uint32_t index, uint32_t *status, uint8_t *copy) const {
    // A gap left by resize has kept false and reads as no answer, unlike a kept failure, which is
    // found with its nonzero status.
    if (instance >= ports_.size() || index >= ports_[instance].size() || !ports_[instance][index].kept) return false;
    const Slot &slot = ports_[instance][index];
    *status = slot.status;
    // On a failed read the caller's copy is left as it was, so the status must be tested before
    // using it.
    if (slot.status == 0) memcpy(copy, slot.record.data(), kSdmDiscTargetPropertySize);
    return true;
  }

 private:
  static constexpr uint32_t kInstances = 256;
  struct Slot {
    Record record;
    uint32_t status = 0;
    bool kept = false;
  };
  bool active_ = false;
  std::vector<std::vector<Slot>> ports_;
};

// The discovered-target property at index of the port into copy: the
// answer of the read before in this discovery, else the library's (then
// kept). The read's status.
uint32_t DiscTargetPropertyAt(const SDMDevice *d, uint32_t index, uint8_t *copy) {
  // The buffer passed as copy must hold kSdmDiscTargetPropertySize bytes. The index is the
  // library's own position for the target, not a target id.
  DiscoveredProperties &kept = DiscoveredProperties::Of();
  uint32_t rc = 0;
  if (kept.Find(d->Instance, index, &rc, copy)) return rc;
  rc = ZdCall(SDGetDiscTargetProperty, d->DeviceHandle, 0u, index, 0u, reinterpret_cast<DiscTargetProperty *>(copy));
  kept.Keep(d->Instance, index, rc, copy);
  return rc;
}

// Whether discovery probes a target (TEST UNIT READY, INQUIRY, its LUNs):
// the discovery scope's choice, by the target's port name.
bool ScopeProbes(const SDMTarget *t) {
  const CoreTargetDiscoveryScope *scope = CoreGetTargetDiscoveryScope();
  if (!scope->Probe) return false;
  static const uint8_t kAny[8] = {0};
  // A scope name equal to kAny matches every target; any other name must equal the target's port
  // name. With Probe off, nothing matches.
  return memcmp(scope->TargetName, kAny, 8) == 0 || memcmp(scope->TargetName, sdm::PortWwn(t), 8) == 0;
}

// Re-reads the discovered-target property of every target by its position
// (during a discovery: the answer read before) and, with names, the OS
// device names of the LUNs the failover data maps.
void RefreshTargets(bool names) {
  for (SDMDevice *d = GetDeviceList()->head; d; d = d->next) {
    uint32_t pos = 0;
    for (SDMTarget *t = d->TargetList.head; t && pos < d->TargetList.count; t = t->next, pos++) {
      uint8_t copy[kSdmDiscTargetPropertySize];
      // A list position need not be the library's index, since skipped and duplicate entries shift
      // the list. The first 19 bytes (node name, port name, port id) must agree before the record
      // is replaced, so a target never takes another one's property.
      if (DiscTargetPropertyAt(d, pos, copy) == 0 && memcmp(copy, t->DiscTargetProperty, 19) == 0)
        memcpy(t->DiscTargetProperty, copy, sizeof(copy));
      // Relies on data loaded earlier: the multipath control from RetrieveTargetDataForTargets and
      // the LUN bytes from RetrieveLunDataForTargets. Targets with either top bit set, and LUNs
      // without bit 0x80, are not asked for a name.
      if (!names || (t->TargetMultipathControl & 0xC0)) continue;
      for (SDMLun *l = t->LunList.head; l; l = l->next) {
        if (!(l->LunData & 0x80)) continue;
        if (GetSingleTargetsOSMapping(d, t, l->LunID, l->OSDeviceName) != 0) l->OSDeviceName[0] = '\0';
      }
    }
  }
}

}  // namespace

extern "C" {

// Sends READ CAPACITY(16): opcode 0x9E with service action 0x10. The allocation length goes into
// bytes 10 to 13, highest byte first, so 32 becomes 00 00 00 20. The other CDB bytes stay zero.
uint32_t SDSendScsiReadCapacityLargeCmdFC(uint32_t handle, const SdScsiAddress *address, uint8_t *buffer, uint32_t length,
                                          uint8_t *sense, uint32_t senseLength) {
  uint8_t cdb[16] = {0x9E, 0x10};
  cdb[10] = static_cast<uint8_t>(length >> 24);
  cdb[11] = static_cast<uint8_t>(length >> 16);
  cdb[12] = static_cast<uint8_t>(length >> 8);
  cdb[13] = static_cast<uint8_t>(length);
  return ZdCall(SDSendScsiPassThruFC, handle, address, static_cast<const uint8_t *>(cdb), 16u,
                static_cast<const uint8_t *>(nullptr), 0u, buffer, length, sense, senseLength);
}

// Must run after InquiryData is stored and before the LUNs are read, because
// RetrieveWWULunNumberForLun uses both the offset and the ability flag set here.
void UpdateTargetWithOEMParameters(SDMDevice *, SDMTarget *t) {
  if (!t) return;
  // In page 0x83 a 4-byte page header and a 4-byte descriptor header come before the first
  // identifier, which therefore starts at byte 8.
  t->TargetWWULNOffset = 8;
  if (memcmp(t->InquiryData + 8, "OSKO", 4) == 0 && memcmp(t->InquiryData + 16, "KR418", 5) == 0)
    t->TargetAbilityFlags &= ~kSdmAbilityWwuln;
  else
    t->TargetAbilityFlags |= kSdmAbilityWwuln;
}

// Answers whether the target is present, not whether its medium can be used. Many error replies
// return 0, since even a refusal shows that a target answered.
int CheckTargetReady(SDMDevice *d, SDMTarget *t) {
  if (!d || !t) return -1;
  Sense s;
  uint16_t lun = 0;
  uint32_t attempts = 0;
  for (;;) {
    uint32_t rc = TestUnitReady(d, t, lun, s);
    attempts++;
    if (rc == 0) return 0;
    if (rc == kReservationConflict) {
      CoreLogMessage(kLogInfo, "CheckTargetReady: reservation conflict - target present");
      return 0;
    }
    if (rc != kCheckCondition && rc != kBusy) {
      CoreLogMessage(kLogInfo, "CheckTargetReady: Target failed Test Unit Ready (0x%x) (%s)", rc, ZdErrorText(rc));
      return -1;
    }
    // Busy and unit attention are passing states, so they are retried a second apart. The tenth
    // attempt on a LUN is the last and ends the check as a failure.
    if (rc == kBusy || s.key() == 6) {
      if (attempts >= kTurAttempts) {
        if (rc == kCheckCondition)
          CoreLogMessage(kLogInfo,
                         "CheckTargetReady: SCSI check (retries exhausted) - Sense key:  0x%x, asc:  0x%x, ascq:  0x%x",
                         s.key(), s.asc(), s.ascq());
        else
          CoreLogMessage(kLogInfo, "CheckTargetReady: Target failed Test Unit Ready (0x%x) (%s)", rc,
                         ZdErrorText(rc));
        return -1;
      }
      OSSSleep(1);
      continue;
    }
    if (s.asc() == 0x3A) {
      CoreLogMessage(kLogInfo, "CheckTargetReady: medium not present - target present");
      return 0;
    }
    // A check condition with no sense data gives nothing to judge by, yet the target did reply, so
    // it counts as present.
    if (s.key() == 0 && s.asc() == 0 && s.ascq() == 0) {
      CoreLogMessage(kLogInfo, "CheckTargetReady: empty sense data - target present");
      return 0;
    }
    // Not ready with code 0x04 means the logical unit is not ready, which still proves the target
    // is there.
    if (s.key() == 2) {
      if (s.asc() == 0x04) return 0;
      if (s.asc() == 0x20 || s.asc() == 0x68) {
        // These two codes are retried without a pause, ten times per LUN, and then the next LUN is
        // tried. LUN 4094 is the last, after which the target is given up.
        if (attempts < kTurAttempts) continue;
        if (lun >= kMaxLunNumber - 1) {
          CoreLogMessage(kLogInfo,
                         "CheckTargetReady: SCSI check (retries exhausted) - Sense key:  0x%x, asc:  0x%x, ascq:  0x%x",
                         s.key(), s.asc(), s.ascq());
          return -1;
        }
        lun++;
        // Each LUN gets its full ten attempts.
        attempts = 0;
        continue;
      }
    }
    if (s.key() == 5) {
      if (s.asc() == 0x04) return 0;
      // An illegal request with 0x25 (logical unit not supported) or 0x20 (invalid command) was
      // rejected by the target itself, so the target is present.
      if ((s.asc() == 0x25 || s.asc() == 0x20) && s.ascq() == 0) return 0;
    }
    CoreLogMessage(kLogInfo,
                   "CheckTargetReady: SCSI check (retries exhausted) - Sense key:  0x%x, asc:  0x%x, ascq:  0x%x",
                   s.key(), s.asc(), s.ascq());
    return -1;
  }
}

// Decides whether one LUN may be listed. Unlike CheckTargetReady it never moves on to another LUN.
int CheckLunReady(SDMDevice *d, SDMTarget *t, uint16_t lun, uint32_t *passive) {
  // Cleared before the argument check, so the caller's value is defined on every return. The
  // pointer may be null.
  if (passive) *passive = 0;
  if (!d || !t) return -1;
  Sense s;
  uint32_t rc = kGeneral;
  for (uint32_t attempt = 0; attempt < kTurAttempts; attempt++) {
    rc = TestUnitReady(d, t, lun, s);
    if (rc == 0 || rc == kReservationConflict) return 0;
    if (rc == kBusy) {
      if (attempt + 1 < kTurAttempts) OSSSleep(1);
      continue;
    }
    if (rc != kCheckCondition) break;
    // Unit attention is retried at once, without the pause that busy gets, but it uses up one of
    // the ten attempts.
    if (s.key() == 6) continue;
    // Code 0x04 with either key marks the path as passive: the LUN is still added, with
    // PassivePath set.
    if ((s.key() == 2 || s.key() == 5) && s.asc() == 0x04) {
      if (passive) *passive = 1;
      return 0;
    }
    if (s.asc() == 0x3A) return 0;
    break;
  }
  if (rc == kCheckCondition) {
    CoreLogMessage(kLogInfo,
                   "CheckLunReady: SCSI check (retries exhausted) - Sense key:  0x%x, asc:  0x%x, ascq:  0x%x",
                   s.key(), s.asc(), s.ascq());
    CoreLogMessage(kLogInfo, "CheckLunReady: will NOT add LUN %u to target (CheckLunReady failed, SCSI check-condition)...",
                   lun);
  } else {
    CoreLogMessage(kLogInfo, "CheckLunReady: Lun %u failed Test Unit Ready (0x%x) (%s)", lun, rc, ZdErrorText(rc));
    CoreLogMessage(kLogInfo,
                   "CheckLunReady: will NOT add LUN %u to target (CheckLunReady failed, non-SCSI check-condition)...",
                   lun);
  }
  return -1;
}

// Returns 0 in every case. Success shows only in WWULN and WWULNLength, and a failure does not
// stop the LUN from being listed.
int RetrieveWWULunNumberForLun(SDMDevice *d, SDMTarget *t, SDMLun *lun) {
  if (!d || !t || !lun || !(t->TargetAbilityFlags & kSdmAbilityWwuln)) return 0;
  uint8_t data[64];
  memset(data, 0, sizeof(data));
  Sense s;
  uint32_t rc = InquiryPage(d, t, lun->LunID, 0x83, data, s);
  if (rc == 0 && data[1] == 0x83) {
    uint32_t off = t->TargetWWULNOffset;
    // An offset outside the buffer would make the length byte at off - 1 unreadable, so 8 is used
    // instead.
    if (off == 0 || off >= sizeof(data)) off = 8;
    // The length is the byte just before the identifier. With offset 8 and data[7] equal to 16,
    // bytes 8 to 23 are copied; at most 64 - 8 = 56 are available.
    uint32_t len = data[off - 1];
    // The identifier cannot reach past the 64 bytes that were read.
    uint32_t room = static_cast<uint32_t>(sizeof(data)) - off;
    if (len > sizeof(lun->WWULN)) {
      CoreLogMessage(kLogDebug, "RetrieveWWULunNumberForLun: Lun (%d) WWULN may not be complete, Buffer too small need %d",
                     lun->LunID, len);
      len = sizeof(lun->WWULN);
    }
    if (len > room) len = room;
    memcpy(lun->WWULN, data + off, len);
    lun->WWULNLength = static_cast<uint8_t>(len);
  } else if (rc == kCheckCondition && s.key() == 5 && s.asc() == 0x24 && s.ascq() == 0) {
    // Illegal request with 0x24 (invalid field in the command) means the page is not supported.
    // Clearing the ability here spares the target's remaining LUNs the same query.
    t->TargetAbilityFlags &= ~kSdmAbilityWwuln;
  } else {
    CoreLogMessage(kLogDebug, "RetrieveWWULunNumberForLun: Lun (%d) page 0x83 failed (0x%x) (%s)", lun->LunID, rc,
                   ZdErrorText(rc));
  }
  return 0;
}

int RetrieveSerialNumberForTarget(SDMDevice *d, SDMTarget *t, SDMLun *lun) {
  if (!d || !t) return 0;
  t->TargetSerialNumberOffset = 4;
  uint8_t data[64];
  memset(data, 0, sizeof(data));
  Sense s;
  // Without a LUN the serial number is asked from LUN 0.
  uint32_t rc = InquiryPage(d, t, lun ? lun->LunID : 0, 0x80, data, s);
  if (rc == 0 && data[1] == 0x80) {
    uint32_t len = data[3];
    if (len > 64) {
      CoreLogMessage(kLogDebug, "Target SerialNumber may not be complete, Buffer too small need %d", len);
      len = 64;
    }
    if (len > 60) len = 60;  // what follows the page header in 64 bytes
    memset(t->TargetSerialNumber, 0, sizeof(t->TargetSerialNumber));
    // Copies all 60 bytes after the header whatever the length says; TargetSerialNumberLength
    // tells how many of them count.
    memcpy(t->TargetSerialNumber, data + 4, 60);
    t->TargetSerialNumberLength = len;
    // For NVMe the serial number comes from byte 4 of the stored identify data, 20 bytes long.
    // That data must therefore be read before the LUNs.
    if (t->TargetFlags & kSdmTgtNvme) {
      memset(t->TargetSerialNumber, 0, sizeof(t->TargetSerialNumber));
      memcpy(t->TargetSerialNumber, t->NvmeTargetInfo + 4, 20);
      t->TargetSerialNumberLength = 20;
      // The kind (2 NVMe) is the discovered-target property's; the target's
      // own type keeps the peripheral device type of its LUNs, and a SCSI
      // target keeps the kind the property gave it.
      sdm::DiscTargetType(t) = 2;
    }
  } else {
    CoreLogMessage(kLogDebug, "RetrieveSerialNumberForTarget: page 0x80 failed (0x%x) (%s)", rc, ZdErrorText(rc));
  }
  return 0;
}

// The name goes straight into the caller's 256-byte field (both callers
// clear it when this fails), kept terminated whatever the library wrote.
uint32_t GetSingleTargetsOSMapping(SDMDevice *d, SDMTarget *t, uint16_t lun, char *name) {
  if (!d || !t || !name) return kGeneral;
  // sizeof does not evaluate its operand, so the null pointer is never followed. It ties the limit
  // to the field that name must point to.
  constexpr size_t kNameSize = sizeof(static_cast<SDMLun *>(nullptr)->OSDeviceName);
  uint32_t rc = ZdCall(zda_get_os_device_name_by_handle, d->DeviceHandle, static_cast<uint32_t>(sdm::TargetId(t)),
                       static_cast<uint32_t>(lun), name);
  name[kNameSize - 1] = '\0';
  if (rc != 0) return rc;
  // A name shorter than eight characters is treated as no mapping, even though the library
  // reported success.
  if (strnlen(name, kNameSize) < 8) return 0xFFFFFFFFu;
  return 0;
}

int RetrieveLunsForTarget(SDMDevice *d, SDMTarget *t) {
  if (!d || !t) return -1;
  // The list is rebuilt from nothing, which LunIdSet below depends on. If REPORT LUNS then fails,
  // the target is left without LUNs.
  RemoveAllLunsFromLunList(t);
  t->TargetQueryLun = 0;
  uint32_t lunsPerTarget = sdm::LunsPerTarget(d);
  uint32_t bufSize = 32768;
  // Without a driver limit, 4095 LUNs are assumed, and 4095 * 8 + 8 is exactly the default 32768
  // bytes. A limit of 256 gives 2056.
  if (lunsPerTarget == 0)
    lunsPerTarget = kMaxLunNumber;
  else
    bufSize = lunsPerTarget * 8 + 8;
  auto *buf = static_cast<uint8_t *>(CoreZMalloc(bufSize));
  if (!buf) {
    CoreLogMessage(kLogError, "RetrieveLunsForTarget: Unable to allocate memory for Lun list");
    return -1;
  }
  if (ReportLuns(d, t, 0, buf, bufSize) != 0) {
    CoreFree(buf);
    return -1;
  }
  uint8_t inq[36];
  memset(inq, 0, sizeof(inq));
  Sense s;
  // The first type comes from LUN 0; the qualifier bits in 0xC0 must be clear or 999 is stored.
  // Each listed LUN that passes INQUIRY below overwrites it.
  if (Inquiry(d, t, 0, inq, s) == 0 && (inq[0] & 0xC0) == 0)
    t->TargetType = inq[0] & 0x1F;
  else
    t->TargetType = 999;
  sdm::PortType(t) = sdm::DiscTargetType(t) == 2 ? 1 : 0;

  // Entries claimed by the reply, bounded by the driver's LUN capacity and
  // by what the buffer holds.
  uint32_t listed = Be32(buf) / 8;
  uint32_t inBuffer = (bufSize - 8) / 8;
  uint32_t n = listed;
  if (n > lunsPerTarget) {
    CoreLogMessage(kLogDebug, "Leaving early *Not* adding Lun (%d) no Memory", lunsPerTarget);
    n = lunsPerTarget;
  }
  if (n > inBuffer) n = inBuffer;
  // Stays -1 when no LUN gets past the capacity step, for example when the reply lists none.
  int result = -1;
  bool useLarge = false;
  bool serialDone = false;
  LunIdSet inList(t);
  for (uint32_t i = 0; i < n; i++) {
    const uint8_t *e = buf + 8 + i * 8;
    // Dropping bit 0x40 removes the flat addressing mark, so bytes 40 05 give LUN 5 and 41 02 give
    // LUN 258, the same as 01 02.
    uint16_t lunId = static_cast<uint16_t>(((e[0] & 0xBF) << 8) | e[1]);
    uint32_t passive = 0;
    if (CheckLunReady(d, t, lunId, &passive) != 0) continue;
    t->TargetQueryLun = lunId;
    memset(inq, 0, sizeof(inq));
    uint32_t rc = Inquiry(d, t, lunId, inq, s);
    if (rc != 0) {
      if (rc == kCheckCondition)
        CoreLogMessage(kLogDebug, "RetrieveLunsForTarget: Lun (%d) inquiry sense %x/%x/%x", lunId, s.key(), s.asc(),
                       s.ascq());
      continue;
    }
    if (inq[0] & 0xC0) continue;
    t->TargetType = inq[0] & 0x1F;
    SDMLun *lun = CreateNewLun();
    if (!lun) {
      CoreLogMessage(kLogError, "RetrieveLunsForTarget: Unable to allocate memory for Lun");
      continue;
    }
    lun->LunID = lunId;
    // Type 0 is a direct-access block device, the one kind whose capacity is read. Other types are
    // listed with the unknown marker.
    if (inq[0] != 0) {
      lun->LastLBA = 0xFEFEFEFE;
      lun->BlockLength = 0xFEFEFEFE;
      result = 0;
    } else {
      rc = ReadCapacity(d, t, lun, useLarge);
      // A check condition or reservation conflict does not prove the LUN unusable, so it is still
      // listed, with its capacity marked unknown.
      if (rc != 0 && rc != kCheckCondition && rc != kReservationConflict && rc != kOverrun && rc != kUnderrun) {
        CoreLogMessage(kLogDebug, "Skipping Lun (%d) - RC failed (0x%x) (%s)", lunId, rc, ZdErrorText(rc));
        DeleteLun(lun);
        result = -1;
        continue;
      }
      result = 0;
    }
    memcpy(lun->InquiryData, inq, 36);
    RetrieveWWULunNumberForLun(d, t, lun);
    // The serial number belongs to the target, so it is asked for once, through the first LUN that
    // gets this far, and not retried if that fails.
    if (!serialDone) {
      RetrieveSerialNumberForTarget(d, t, lun);
      serialDone = true;
    }
    if (CoreGetTargetDiscoveryScope()->LunOSNames &&
        GetSingleTargetsOSMapping(d, t, lunId, lun->OSDeviceName) != 0)
      lun->OSDeviceName[0] = '\0';
    lun->Reserved3 = 0xFEFEFEFE;
    lun->Reserved4 = 0xFEFEFEFEFEFEFEFEull;
    lun->PassivePath = passive;
    // Uses identify data stored by ProbeTarget before this function was called.
    if (IsNvme(t)) ApplyNvmeLun(t, lun);
    // Insert and append go together, because the set is emptied by walking the list. The rejected
    // LUN was never linked in, so it is deleted here.
    if (inList.insert(lunId)) {
      AppendNewLunToLunList(t, lun);
    } else {
      CoreLogMessage(kLogDebug, "RetrieveLunsForTarget: *Not* adding duplicate Lun (%d)", lunId);
      DeleteLun(lun);
    }
  }
  CoreFree(buf);
  return result;
}

// Probes a configured target: ready check, NVMe identify, INQUIRY and LUNs.
// A target the discovery scope leaves out is listed as it stands.
static void ProbeTarget(SDMDevice *d, SDMTarget *t, bool nvmeIdentify, const char *notReadyFmt) {
  if (!ScopeProbes(t)) {
    LogName(kLogDebug, "Target (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) listed, not probed", sdm::PortWwn(t));
    return;
  }
  if (CheckTargetReady(d, t) != 0) {
    LogName(kLogInfo, notReadyFmt, sdm::PortWwn(t));
    return;
  }
  // Set only after the ready check. RetrievePathInfoForTargets and CoreHandleLunPathChange pass
  // over targets without it.
  t->TargetFlags |= kSdmTgtReady;
  // The port summary passes false here because it has already read the identify data. The read
  // must come before the LUNs, whose revision and serial number are taken from it.
  if (nvmeIdentify && (sdm::DiscTargetType(t) == 2 || sdm::PortType(t) == 1)) {
    uint8_t info[1024];
    memset(info, 0, sizeof(info));
    ZdScsiAddress a = AddressOf(t, 0);
    if (ZdCall(SDGetNVMeTargetInfo, d->DeviceHandle, &a, info, 0u) == 0) {
      t->TargetFlags |= kSdmTgtNvme;
      memcpy(t->NvmeTargetInfo, info, sizeof(info));
    }
  }
  uint8_t inq[36];
  memset(inq, 0, sizeof(inq));
  Sense s;
  // On failure the preset N/A fields stay in place.
  if (Inquiry(d, t, 0, inq, s) == 0) memcpy(t->InquiryData, inq, 36);
  UpdateTargetWithOEMParameters(d, t);
  RetrieveLunsForTarget(d, t);
}

int RetrieveTargetSummaryForDevice(SDMDevice *d) {
  if (!d) return -1;
  // The first step of a discovery for a port: it starts from an empty list, while the port summary
  // and the persistent data only add what is still absent.
  RemoveAllTargetsFromTargetList(d);
  uint32_t count = sdm::DiscoveredPortCount(d);
  PortTargets listed(d, count);
  for (uint32_t i = 0; i < count; i++) {
    SDMTarget *t = CreateNewTarget();
    if (!t) return -1;
    uint32_t rc = ZdCall(SDGetDiscTargetProperty, d->DeviceHandle, 0u, i, 0u, reinterpret_cast<DiscTargetProperty *>(t->DiscTargetProperty));
    // Kept as the library gave it, before probing can change the type field. Failures are kept as
    // well, so later steps do not repeat them.
    DiscoveredProperties::Of().Keep(d->Instance, i, rc, t->DiscTargetProperty);
    if (rc != 0) {
      CoreLogMessage(kLogDebug, "Unable to query target (%d) - (0x%x) (%s)", i, rc, ZdErrorText(rc));
      DeleteTarget(t);
      continue;
    }
    const uint8_t *n = sdm::NodeWwn(t);
    if (NullNode(n)) {
      CoreLogMessage(kLogDebug,
                     "RetrieveTargetSummaryForDevice: Skipping null Target (%d) "
                     "[NodeWWN=(%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)]",
                     i, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
      DeleteTarget(t);
      continue;
    }
    t->TargetFlags &= ~kSdmTgtReady;
    t->TargetAbilityFlags |= kSdmAbilityCreated | kSdmAbilityWwuln;
    t->TargetAgentFlags = kSdmAgentConfigured;
    PresetInquiry(t);
    ProbeTarget(d, t, true,
                "RetrieveTargetSummaryForDevice: Unable to query target (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) for "
                "inquiry/lun data");
    ReadBeaconState(d, t, "RetrieveTargetSummaryForDevice: Unable to read persist target beacon");
    // Added only after probing. A duplicate is deleted together with the LUNs it gathered, and the
    // target listed first stays.
    if (listed.Add(t) != 0) {
      CoreLogMessage(kLogDebug, "RetrieveTargetSummaryForDevice: *Not* adding duplicate target (%d)", i);
      DeleteTarget(t);
    }
  }
  return 0;
}

int RetrievePortSummaryForDevice(SDMDevice *d) {
  if (!d) return -1;
  static const struct {
    uint32_t mode;
    // The order matters. Mode 7 comes first and yields the configured targets; the fabric and loop
    // passes then add only ports that are not listed yet, as unconfigured ones.
    const char *name;
  } kModes[] = {{7, "Known/Visible/Hidden"}, {8, "Fabric"}, {16, "Loop"}};
  int result = 0;
  uint32_t bind = 1;
  if (isBindByPortName(d, &bind) != 0) bind = 1;
  PortTargets listed(d);
  for (const auto &m : kModes) {
    uint8_t head[kPortDbQuerySize];
    memset(head, 0, sizeof(head));
    uint32_t rc = ZdCall(SDGetPortDatabase, d->DeviceHandle, m.mode, head, kPortDbQuerySize);
    // The buffer has room for one entry, so a too-small status is expected when there are more,
    // and the total in the header is still used.
    if (rc != 0 && rc != kBufferTooSmall) {
      CoreLogMessage(kLogWarning,
                     "RetrievePortSummaryForDevice: SDGetPortDatabase() Returned non-standard error while querying "
                     "count (0x%x) (%s)",
                     rc, ZdErrorText(rc));
      result = -1;
      continue;
    }
    uint32_t total = sdm::Get32(head, 0);
    if (total == 0) {
      CoreLogMessage(kLogDebug, "RetrievePortSummaryForDevice: Query of **%s** port-summary yields none - skipping...",
                     m.name);
      continue;
    }
    // A port has at most a few thousand remote ports; a larger total is not
    // a count the buffer can be sized by.
    if (total > 0x10000) {
      CoreLogMessage(kLogWarning, "RetrievePortSummaryForDevice: implausible port-summary total (%u)", total);
      result = -1;
      continue;
    }
    // Room for the total plus one spare entry and the header. A total of 3 gives 1176 bytes, and
    // (1176 - 8) / 292 = 4 entries fit. At the limit of 65536 the product still fits in 32 bits.
    uint32_t size = total * kPortDbEntry + kPortDbQuerySize;
    std::vector<uint8_t> buf(size, 0);
    rc = ZdCall(SDGetPortDatabase, d->DeviceHandle, m.mode, buf.data(), size);
    // The database grew between the two calls. The mode is skipped without marking the whole step
    // as failed.
    if (rc == kBufferTooSmall) {
      CoreLogMessage(kLogDebug, "RetrievePortSummaryForDevice: total %u returned %u", sdm::Get32(buf.data(), 0),
                     sdm::Get32(buf.data(), 4));
      continue;
    }
    if (rc != 0) {
      CoreLogMessage(kLogInfo,
                     "RetrievePortSummaryForDevice: SDGetPortDatabase() Failed while querying information (0x%x) (%s)",
                     rc, ZdErrorText(rc));
      result = -1;
      continue;
    }
    uint32_t returned = sdm::Get32(buf.data(), 4);
    uint32_t fits = (size - kPortDbHeader) / kPortDbEntry;
    if (returned > fits) returned = fits;
    for (uint32_t i = 0; i < returned; i++) {
      const uint8_t *e = buf.data() + kPortDbHeader + i * kPortDbEntry;
      // When binding by port id, an entry without an id has no key to be matched by.
      if (bind != 1 && e[16] == 0 && e[17] == 0 && e[18] == 0) continue;
      uint32_t flags = sdm::Get32(e, 156);
      bool nvme = (flags & kSdmTgtNvme) != 0;
      SDMTarget *t = listed.ByBinding(e, e + 8, e + 16);
      if (t) {
        sdm::Set16(t->DiscTargetProperty, 28, sdm::Get16(e, 160));
        // Only mode 7 may update these fields of a known target, so the fabric and loop passes
        // cannot overwrite what it set.
        if (m.mode == 7) {
          t->TargetLoopID = sdm::Get16(e, 160);
          t->TargetPortDatabaseInfo = sdm::Get16(e, 162);
          t->TargetMultipathControl = e[19];
          sdm::Set16(t->DiscTargetProperty, 22, sdm::Get16(e, 22));
        }
        if (nvme) {
          sdm::DiscTargetType(t) = 2;
          t->TargetFlags |= kSdmTgtNvme;
          uint8_t info[1024];
          memset(info, 0, sizeof(info));
          ZdScsiAddress a = AddressOf(t, 0);
          if (ZdCall(SDGetNVMeTargetInfo, d->DeviceHandle, &a, info, 0u) == 0) {
            memcpy(t->NvmeTargetInfo, info, sizeof(info));
          } else {
            // Without identify data, the revision and serial number already obtained through SCSI
            // are put at the offsets where identify data would hold them, so ApplyNvmeLun and the
            // serial copy still find something.
            memcpy(t->NvmeTargetInfo + 64, t->InquiryData + 32, 4);
            memcpy(t->NvmeTargetInfo + 4, t->TargetSerialNumber, 20);
          }
          sdm::PortType(t) = 1;
        }
        continue;
      }
      if (NullNode(e)) continue;
      t = CreateNewTarget();
      if (!t) return -1;
      // Copies node name, port name and port id in one go; the entry and the property share the
      // same first 19 bytes.
      memcpy(t->DiscTargetProperty, e, 19);
      sdm::Set16(t->DiscTargetProperty, 20, sdm::Get16(e, 20));
      sdm::Set16(t->DiscTargetProperty, 22, sdm::Get16(e, 22));
      sdm::Set16(t->DiscTargetProperty, 28, sdm::Get16(e, 160));
      t->TargetLoopID = sdm::Get16(e, 160);
      t->TargetMultipathControl = e[19];
      // The driver's flags are taken over except for readiness, which ProbeTarget sets only after
      // its own check.
      t->TargetFlags = flags & ~kSdmTgtReady;
      t->TargetAgentFlags = kSdmAgentConfigured;
      if (nvme) {
        t->TargetFlags |= kSdmTgtNvme;
        sdm::DiscTargetType(t) = 2;
        sdm::PortType(t) = 1;
        uint8_t info[1024];
        memset(info, 0, sizeof(info));
        ZdScsiAddress a = AddressOf(t, 0);
        if (ZdCall(SDGetNVMeTargetInfo, d->DeviceHandle, &a, info, 0u) == 0)
          memcpy(t->NvmeTargetInfo, info, sizeof(info));
      } else {
        sdm::DiscTargetType(t) = 1;
      }
      t->TargetAbilityFlags |= kSdmAbilityCreated;
      // Replaces values set above, including the flags copied from the entry. An NVMe target is
      // still recognized by IsNvme through its type in the property.
      if (m.mode != 7) {
        sdm::Set16(t->DiscTargetProperty, 20, 0xFFFF);
        sdm::Set16(t->DiscTargetProperty, 22, 0xFFFF);
        t->TargetMultipathControl = 0x40;
        t->TargetNewMultipathControl = 0x40;
        t->TargetAgentFlags = 1;
        t->TargetFlags = 1;
        if (m.mode == 8) t->TargetLoopID = 0xFFFF;
      }
      t->TargetPortDatabaseInfo = sdm::Get16(e, 162);
      ReadBeaconState(d, t, "RetrievePortSummaryForDevice: Unable to read persist target beacon, may not exist");
      // Must come before ProbeTarget, which writes the real INQUIRY data over these placeholders.
      PresetInquiry(t);
      if (t->TargetAgentFlags == kSdmAgentConfigured) {
        ProbeTarget(d, t, false,
                    "Unable to query port (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) for inquiry/lun data");
      } else {
        LogName(kLogDebug, "Port-summary target (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) - UNCONFIGURED",
                sdm::PortWwn(t));
      }
      LogName(kLogInfo, "Adding port-summary recognized target [Port=(%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)]",
              sdm::PortWwn(t));
      if (listed.Add(t) != 0) {
        CoreLogMessage(kLogDebug, "*Not* adding duplicate target - shouldn't occur");
        DeleteTarget(t);
      }
    }
  }
  return result;
}

int RetrieveTargetPersistForDevice(SDMDevice *d) {
  if (!d) return -1;
  std::vector<uint8_t> list(kFoTargetDataListSize, 0);
  uint8_t key[128];
  FillIdentity(d, key);
  // Failing to get the data is not an error here: there is then nothing to add, and 0 is returned.
  if (FVXFoGetTargetData(d->DeviceHandle, d->Instance, key, list.data(), 1) != 0) return 0;
  uint32_t count = sdm::Get16(list.data(), 2);
  if (count > kFoMaxEntries) count = kFoMaxEntries;
  PortTargets listed(d);
  for (uint32_t i = 0; i < count; i++) {
    const uint8_t *e = list.data() + 32 + i * kFoTargetDataEntrySize;
    const uint8_t *node = e + 16, *port = e + 24, *pid = e + 12;
    if ((sdm::Get32(node, 0) == 0 && sdm::Get32(node, 4) == 0) || (sdm::Get32(port, 0) == 0 && sdm::Get32(port, 4) == 0))
      continue;
    // Targets found by the earlier steps win. Only those known solely to the failover driver are
    // added.
    if (listed.ByBinding(node, port, pid)) continue;
    SDMTarget *t = CreateNewTarget();
    if (!t) return -1;
    memcpy(sdm::NodeWwn(t), node, 8);
    memcpy(sdm::PortWwn(t), port, 8);
    memcpy(sdm::TgtPortId(t), pid, 3);
    sdm::Set16(t->DiscTargetProperty, 22, e[3]);
    t->TargetMultipathControl = e[8];
    // Configured but never probed, so the ready flag is not set here and the target keeps its
    // placeholder INQUIRY fields and an empty LUN list.
    t->TargetAgentFlags = kSdmAgentConfigured;
    t->TargetAbilityFlags |= kSdmAbilityCreated | kSdmAbilityWwuln;
    PresetInquiry(t);
    ReadBeaconState(d, t, "RetrieveTargetPersistForDevice: Unable to read persist target beacon");
    CoreLogMessage(kLogInfo, "Adding Target (%d) [Node=(%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)]", i, node[0],
                   node[1], node[2], node[3], node[4], node[5], node[6], node[7]);
    CoreLogMessage(kLogInfo, "Adding Target (%d) [Port=(%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)]", i, port[0],
                   port[1], port[2], port[3], port[4], port[5], port[6], port[7]);
    CoreLogMessage(kLogInfo, "Adding Target (%d) [Port ID=(%02x:%02x:%02x)]", i, pid[0], pid[1], pid[2]);
    if (listed.Add(t) != 0) DeleteTarget(t);
  }
  return 0;
}

int RetrieveLunDataForTargets(SDMDevice *d) {
  if (!d) return -1;
  // Read only as far as the entries the driver counts.
  uint8_t *list = RunBuffer(RunBufferId::LunDataList, kFoLunDataListSize);
  if (!list) return -1;
  uint8_t key[128];
  FillIdentity(d, key);
  uint32_t rc = FVXFoGetLunData(d->DeviceHandle, d->Instance, key, list, 0);
  if (rc != 0) {
    CoreLogMessage(kLogWarning, "RetrieveLunDataForTargets: Unable to get lun data (0x%x) (%s)", rc, ZdErrorText(rc));
    return -1;
  }
  int result = 0;
  uint32_t count = sdm::Get16(list, 2);
  if (count > kFoMaxEntries) count = kFoMaxEntries;
  static const uint8_t kZero[8] = {0};
  PortTargets listed(d);
  for (uint32_t i = 0; i < count; i++) {
    const uint8_t *e = list + 32 + i * kFoLunDataEntrySize;
    if (memcmp(e + 8, kZero, 8) == 0) continue;
    // Matched by names whatever the port's binding mode is, as the lookup here uses just the two
    // names at the start of the entry.
    SDMTarget *t = listed.ByNames(e, e + 8);
    if (!t) {
      LogName(kLogInfo, "Unable to find target (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) for lun data", e + 8);
      // An unmatched entry makes the result -1, but the remaining entries are still applied.
      result = -1;
      continue;
    }
    for (SDMLun *l = t->LunList.head; l; l = l->next) {
      // One byte per LUN number follows the 32-byte entry header; LUN 5 is at byte 37. The mask
      // keeps the index within 4096 bytes. RefreshTargets later tests bit 0x80 of this value.
      l->LunData = e[32 + (l->LunID & 0x0FFF)];
      if (IsNvme(t)) ApplyNvmeLun(t, l);
    }
    t->TargetAgentFlags |= kSdmAgentLunData;
  }
  return result;
}

int RetrievePathInfoForTargets(SDMDevice *d) {
  if (!d) return -1;
  int result = 0;
  // Read only where the path command wrote it.
  uint8_t *paths = RunBuffer(RunBufferId::PathList, kFoPathListSize);
  if (!paths) return -1;
  for (SDMTarget *t = d->TargetList.head; t; t = t->next) {
    if (!(t->TargetAgentFlags & kSdmAgentConfigured) || !(t->TargetFlags & kSdmTgtReady)) continue;
    uint8_t q[16];
    memset(q, 0, sizeof(q));
    q[0] = static_cast<uint8_t>(d->Instance);
    // Chooses the key of the path query: port name when the control bit is set, otherwise node
    // name. The control must be loaded before this runs.
    bool byPort = (t->TargetMultipathControl & 0x10) != 0;
    q[2] = byPort ? 2 : 1;
    memcpy(q + 4, byPort ? sdm::PortWwn(t) : sdm::NodeWwn(t), 8);
    uint32_t rc = FVXFoGetPaths(d->DeviceHandle, q, paths, 0);
    if (rc != 0) {
      const uint8_t *p = sdm::PortWwn(t);
      CoreLogMessage(kLogInfo,
                     "FVXFoGetPaths: Unable to query target (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) for path "
                     "information (0x%x) (%s)",
                     p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], rc, ZdErrorText(rc));
      result = -1;
      continue;
    }
    for (SDMLun *l = t->LunList.head; l; l = l->next) {
      uint8_t idx = paths[40 + (l->LunID & 0x0FFF)];
      if (idx == 0xFF) {
        l->PathFlag = 1;
        continue;
      }
      const uint8_t *pe = paths + 4136 + static_cast<size_t>(idx) * 28;
      // Sets the flag when the path runs through this adapter and target, and never clears it or
      // raises an alarm. Changes after discovery are handled by CoreHandleLunPathChange, which
      // reads the same layout.
      if (pe[4] == paths[0] && memcmp(pe + 5, sdm::PortWwn(t), 8) == 0) l->PathFlag = 1;
    }
  }
  return result;
}

int RetrieveTargetDataForTargets(SDMDevice *d) {
  if (!d) return -1;
  // Read only where the target data command writes: its count and, of each
  // entry it counts, the fields below.
  uint8_t *list = RunBuffer(RunBufferId::TargetDataList, kFoTargetDataListSize);
  if (!list) return -1;
  uint8_t key[128];
  FillIdentity(d, key);
  uint32_t rc = FVXFoGetTargetData(d->DeviceHandle, d->Instance, key, list, 0);
  if (rc != 0) {
    CoreLogMessage(kLogWarning, "RetrieveTargetDataForTargets: Unable to get target data (0x%x) (%s)", rc,
                   ZdErrorText(rc));
    return -1;
  }
  int result = 0;
  uint32_t count = sdm::Get16(list, 2);
  if (count > kFoMaxEntries) count = kFoMaxEntries;
  PortTargets listed(d);
  for (uint32_t i = 0; i < count; i++) {
    const uint8_t *e = list + 32 + i * kFoTargetDataEntrySize;
    SDMTarget *t = listed.ByBinding(e + 16, e + 24, e + 12);
    if (!t) {
      LogName(kLogInfo, "Unable to find target (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) for target data", e + 24);
      result = -1;
      continue;
    }
    t->TargetMultipathControl = e[8];
    // A pending new control value is dropped, since the driver's current one has just been taken
    // over.
    t->TargetNewMultipathControl = 0;
    uint8_t copy[kSdmDiscTargetPropertySize];
    memset(copy, 0, sizeof(copy));
    // Byte 3 of the entry is used as the library's index. During a discovery this normally comes
    // from the answers kept by the target summary, without another call.
    if (DiscTargetPropertyAt(d, e[3], copy) == 0) {
      // Only these fields are copied, so the names and port id that identify the target stay as
      // they are.
      memcpy(t->DiscTargetProperty + 20, copy + 20, 2);  // bus number
      t->DiscTargetProperty[24] = copy[24];              // port type
      t->DiscTargetProperty[25] = copy[25];              // target state
      memcpy(t->DiscTargetProperty + 28, copy + 28, 2);  // loop id
    }
  }
  return result;
}

uint32_t CoreUpdateLunOSDeviceName(void) {
  // Useful only once the LUN and target data are loaded, since LUNs not marked there are passed
  // over.
  RefreshTargets(true);
  return 0;
}

// Refreshes the LUNs already in the list; none are added or removed. An empty list is a success
// with nothing to do.
int QueryLunsForNPIVTarget(SDMDevice *d, SDMTarget *t) {
  if (!d || !t) return -1;
  if (sdm::LunsPerTarget(d) == 0) {
    CoreLogMessage(kLogDebug, "QueryLunsForNPIVTarget: current driver is missing supported IOCTLS.");
    return -1;
  }
  if (t->LunList.count == 0) return 0;
  uint32_t bufSize = sdm::LunsPerTarget(d) * 8u + 8u;
  std::vector<uint8_t> buf(bufSize);
  bool useLarge = false;
  bool serialDone = false;
  Sense s;
  for (SDMLun *l = t->LunList.head; l; l = l->next) {
    // The reply is not read afterwards and a failure is ignored; the walk follows the existing
    // list.
    ReportLuns(d, t, l->LunID, buf.data(), bufSize);
    uint8_t inq[36];
    memset(inq, 0, sizeof(inq));
    if (Inquiry(d, t, l->LunID, inq, s) == 0) {
      memcpy(l->InquiryData, inq, 36);
      if (IsNvme(t)) ApplyNvmeLun(t, l);
    }
    // Called for PassivePath. A LUN that is not ready stays in the list and the remaining queries
    // still run.
    CheckLunReady(d, t, l->LunID, &l->PassivePath);
    t->TargetQueryLun = l->LunID;
    RetrieveWWULunNumberForLun(d, t, l);
    if (!serialDone) {
      RetrieveSerialNumberForTarget(d, t, l);
      serialDone = true;
    }
    // Any nonzero status marks the capacity unknown, including overrun and underrun, for which
    // ReadCapacity itself has stored values.
    if (ReadCapacity(d, t, l, useLarge) != 0) {
      l->LastLBA = 0xFEFEFEFE;
      l->BlockLength = 0xFEFEFEFE;
    }
  }
  return 0;
}

int QueryNPIVTargetInformation(SDMDevice *d, SDMTarget *t) {
  if (!d || !t) return -1;
  t->TargetAgentFlags |= kSdmAgentConfigured;
  // Cleared first, so a target that fails the check below is left marked not ready.
  t->TargetFlags &= ~kSdmTgtReady;
  t->TargetAbilityFlags |= kSdmAbilityCreated | kSdmAbilityWwuln;
  int rc = CheckTargetReady(d, t);
  if (rc != 0) return rc;
  t->TargetFlags |= kSdmTgtReady;
  t->TargetLoopID = sdm::DiscLoopId(t);
  // Any of three signs is enough to try the identify command. The type and flag are set to NVMe
  // only if it succeeds.
  bool nvme = (t->TargetFlags & kSdmTgtNvme) || sdm::DiscTargetType(t) == 2 || sdm::PortType(t) == 1;
  if (nvme) {
    uint8_t info[1024];
    memset(info, 0, sizeof(info));
    ZdScsiAddress a = AddressOf(t, 0);
    if (ZdCall(SDGetNVMeTargetInfo, d->DeviceHandle, &a, info, 0u) == 0) {
      sdm::DiscTargetType(t) = 2;
      t->TargetFlags |= kSdmTgtNvme;
      memcpy(t->NvmeTargetInfo, info, sizeof(info));
    }
  } else {
    sdm::DiscTargetType(t) = 1;
    t->TargetFlags &= ~kSdmTgtNvme;
  }
  uint8_t inq[36];
  memset(inq, 0, sizeof(inq));
  Sense s;
  if (Inquiry(d, t, 0, inq, s) == 0) {
    memcpy(t->InquiryData, inq, 36);
    if ((inq[0] & 0xC0) == 0) t->TargetType = inq[0] & 0x1F;
  }
  // Runs after the INQUIRY data is stored and before the LUN queries, which use the offset and
  // ability it sets.
  UpdateTargetWithOEMParameters(d, t);
  QueryLunsForNPIVTarget(d, t);
  ReadBeaconState(d, t, "QueryNPIVTargetInformation: Unable to read persist target beacon");
  // This is 0 at this point: failures after the ready check do not change the result.
  return rc;
}

}  // extern "C"

// Updates the properties without the OS device names, so it does not depend on the failover data
// being loaded.
void CoreRefreshDiscoveredTargets(void) { RefreshTargets(false); }

// The object's lifetime is the span in which property answers are kept. Begin and End act on one
// shared store, so a second run inside the first would discard the first one's answers.
DiscoveryRun::DiscoveryRun() { DiscoveredProperties::Of().Begin(); }
DiscoveryRun::~DiscoveryRun() { DiscoveredProperties::Of().End(); }

#include "flash/RegionJournal.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/AdapterPredicates.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/UpdateRecords.h"
#include "flash/FlashRegion.h"
#include "flash/PendingUpdate.h"
#include "platform/zarudevo/zarudevo.h"

namespace hbacore {

namespace {
constexpr uint32_t kResetDisabled = 0x20000100u;
constexpr int kTries = 3;
constexpr uint32_t kWholeImage = 0xFF;  // the region update's scope for the whole image
bool Done(uint32_t st) { return st == 0 || st == kResetDisabled; }

// The journals of this process whose put-back did not take (their update
// not found done since).
std::atomic<int> gMixed{0};

// Whether the region reads back as want: 0, or the check's status (-21
// different, another one nothing read).
int32_t ReadBack(SDMDevice *device, uint32_t code, PendingCall call, const uint8_t *want, uint32_t size) {
  if (call != PendingCall::kOptionRom) return CoreCheckOptionRomData(device, code, size, want, size);
  std::vector<uint8_t> now(size);
  if (ReadPendingRegion(device, code, call, now.data(), size) != 0) return -18;
  return memcmp(now.data(), want, size) == 0 ? 0 : -21;
}
// Whether the region holds want already (nothing to put back).
bool HoldsAlready(SDMDevice *device, uint32_t code, PendingCall call, const std::vector<uint8_t> &want) {
  std::vector<uint8_t> now(want.size());
  return ReadPendingRegion(device, code, call, now.data(), static_cast<uint32_t>(now.size())) == 0 && now == want;
}
}  // namespace

bool RewriteRegion(SDMDevice *device, uint32_t code, const std::vector<uint8_t> &bytes,
                   const RegionJournal::Write &write, PendingCall call) {
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    std::vector<uint8_t> copy = bytes;
    const uint32_t st = write(code, copy.data(), size);
    if (Done(st) && ReadBack(device, code, call, bytes.data(), size) == 0) return true;
    PADMLogMessage(CORE_MSG_ERROR, "RegionJournal: region 0x%x not rewritten (try %d: 0x%x)", code, attempt, st);
  }
  return false;
}

bool FlashNotPutBack() { return gMixed.load() > 0; }

void ForgetFlashNotPutBack() { gMixed = 0; }

RegionJournal::~RegionJournal() {
  if (ours_) MarkPendingUpdateOurs(d_, false);
}

RegionJournal::Kept *RegionJournal::find(uint32_t code) {
  for (Kept &k : kept_)
    if (k.code == code) return &k;
  return nullptr;
}

const RegionJournal::Kept *RegionJournal::find(uint32_t code) const {
  for (const Kept &k : kept_)
    if (k.code == code) return &k;
  return nullptr;
}

void RegionJournal::switchSets(uint8_t running, uint8_t written) {
  running_ = running;
  written_ = written;
  own_.clear();
}

bool RegionJournal::settleEarlier(const std::vector<RegionEntry> &layout) {
  if (kind_ == PendingKind::kNone || !d_) return true;
  switch (SettlePendingUpdate(d_, layout)) {
    case Settled::kNone:
    case Settled::kSetAside:
    case Settled::kStale:
    case Settled::kDone:
    case Settled::kUndone: return true;
    case Settled::kNotAside: return false;
    case Settled::kUnreadable:
    case Settled::kNotUndone: break;
  }
  const std::string path = PendingUpdatePath(d_);
  NoteIncompleteUpdate(d_, path,
                       FormatText("An interrupted flash update of HBA %u could not be settled (%s stays: %s); "
                                  "nothing was written.",
                                  d_->Instance, path.c_str(), PendingUpdateLeftBecause()));
  return false;
}

bool RegionJournal::mayKeep(uint32_t code) const {
  if (kind_ == PendingKind::kNone) return true;
  const char *why = nullptr;
  if (saved_) {
    why = "after the update's first write";
  } else if (kept_.size() >= kPendingRegionsMax) {
    why = "beyond the regions a record holds";
  } else {
    if (own_.empty()) {
      PendingUpdate record;
      record.kind = kind_;
      record.scope = scope_;
      record.runningSet = running_;
      record.writtenSet = written_;
      own_ = PendingUpdateWrites(record, d_ ? static_cast<uint16_t>(GetAdapterChipRevision(d_)) : 0);
    }
    if (std::find(own_.begin(), own_.end(), code) != own_.end()) return true;
    why = "which is not one of its update's regions";
  }
  PADMLogMessage(CORE_MSG_ERROR, "RegionJournal: region 0x%x not kept %s", code, why);
  return false;
}

uint32_t RegionJournal::keep(uint32_t code, uint32_t size, PendingCall call) {
  if (find(code)) return 0;
  if (!d_) return SD_STATUS_INVALID_PARAMETER;
  if (!mayKeep(code)) return SD_STATUS_INVALID_PARAMETER;
  Kept k{code, std::vector<uint8_t>(size, 0), {}, call, 0};
  const uint32_t st = ReadPendingRegion(d_, code, call, k.bytes.data(), size);
  if (st != SD_STATUS_OK) {
    PADMLogMessage(CORE_MSG_DEBUG, "RegionJournal: region 0x%x (0x%x bytes) unreadable before the update: 0x%x (%s)",
                   code, size, st, SDGetErrorString(st));
    return st;
  }
  kept_.push_back(std::move(k));
  return 0;
}

bool RegionJournal::keepRead(uint32_t code, const std::vector<uint8_t> &bytes, PendingCall call) {
  if (find(code)) return true;
  if (bytes.empty() || !mayKeep(code)) return false;
  kept_.push_back(Kept{code, bytes, {}, call, 0});
  return true;
}

bool RegionJournal::finishWith(uint32_t code, const std::vector<uint8_t> &bytes) {
  Kept *k = find(code);
  if (k && !saved_ && (k->bytes.empty() || k->bytes.size() == bytes.size())) {
    k->after = bytes;
    return true;
  }
  if (k || bytes.empty() || !mayKeep(code)) return false;
  kept_.push_back(Kept{code, {}, bytes, PendingCall::kResetAware, 0});
  return true;
}

const std::vector<uint8_t> *RegionJournal::before(uint32_t code) const {
  const Kept *k = find(code);
  return k && !k->bytes.empty() ? &k->bytes : nullptr;
}

bool RegionJournal::record() {
  if (kind_ == PendingKind::kNone || saved_ || kept_.empty()) return true;
  PendingUpdate record;
  record.kind = kind_;
  record.scope = scope_;
  record.runningSet = running_;
  record.writtenSet = written_;
  for (const Kept &k : kept_) {
    PendingRegion r;
    r.code = k.code;
    r.before = k.bytes;
    r.after = k.after;
    r.call = k.call;
    record.regions.push_back(std::move(r));
  }
  MarkPendingUpdateOurs(d_, true);
  ours_ = true;
  if (!SavePendingUpdate(d_, record)) {
    fprintf(stderr, "The flash update of HBA %u cannot be recorded at %s; nothing was written.\n", d_->Instance,
            PendingUpdatePath(d_).c_str());
    return false;
  }
  saved_ = true;
  return true;
}

bool RegionJournal::noteAt(size_t index, uint32_t digest) {
  return record() && NotePendingWrite(d_, index, ++writes_, digest);
}

bool RegionJournal::note(uint32_t code, const uint8_t *data, uint32_t size) {
  Kept *k = find(code);
  if (kind_ != PendingKind::kNone) {
    if (!k) {
      PADMLogMessage(CORE_MSG_ERROR, "RegionJournal: region 0x%x was not kept before the update: not written", code);
      return false;
    }
    if (!noteAt(static_cast<size_t>(k - kept_.data()), RecordDigest(data, size))) return false;
  }
  if (k) k->digest = RecordDigest(data, size);
  if (std::find(touched_.begin(), touched_.end(), code) == touched_.end()) touched_.push_back(code);
  return true;
}

RegionJournal::Written RegionJournal::write(uint32_t code, uint8_t *data, uint32_t size, const Write &write,
                                            uint32_t *status) {
  if (!note(code, data, size)) {
    if (status) *status = SD_STATUS_GENERAL_FAILURE;
    return Written::kFailed;
  }
  const Kept *k = find(code);
  const uint32_t st = write(code, data, size);
  if (status) *status = st;
  if (!Done(st)) return Written::kFailed;
  const int32_t check = ReadBack(d_, code, k ? k->call : PendingCall::kResetAware, data, size);
  if (check == 0) return Written::kYes;
  PADMLogMessage(CORE_MSG_ERROR, "RegionJournal: region 0x%x answered written but reads back %s (%d)", code,
                 check == -21 ? "different" : "nothing", static_cast<int>(check));
  return Written::kDiffers;
}

bool RegionJournal::putBack(const Write &write) {
  bool all = true;
  while (!touched_.empty()) {
    const uint32_t code = touched_.back();
    const Kept *k = find(code);
    if (!k || k->bytes.empty()) {
      PADMLogMessage(CORE_MSG_ERROR, "RegionJournal: region 0x%x has no old contents to put back", code);
      all = false;
      break;
    }
    // A region whose write stored nothing needs no put-back.
    if (HoldsAlready(d_, code, k->call, k->bytes)) {
      touched_.pop_back();
      continue;
    }
    // Noted as the write under way first (the digest still that of the
    // update's contents): a cut in the middle of the put-back leaves the
    // region torn for the settling to put back.
    if (saved_ && !noteAt(static_cast<size_t>(k - kept_.data()), k->digest)) {
      all = false;
      break;
    }
    const bool back = RewriteRegion(d_, code, k->bytes, write, k->call);
    PADMLogMessage(back ? CORE_MSG_DEBUG : CORE_MSG_ERROR, "RegionJournal: region 0x%x %s", code,
                   back ? "holds its old contents again" : "could not be put back");
    if (!back) {
      all = false;
      break;
    }
    touched_.pop_back();
  }
  touched_.clear();
  if (all) {
    clear();
  } else if (!mixed_) {
    mixed_ = true;
    ++gMixed;
  }
  return all;
}

void RegionJournal::done() {
  clear();
  // A recorded update that ran through (the whole image, not one region of
  // it) leaves the adapter whole: what an interrupted one left set aside
  // no longer tells of it.
  if (d_ && kind_ != PendingKind::kNone && !(kind_ == PendingKind::kRegionUpdate && scope_ != kWholeImage))
    EndIncompleteFlashUpdate(d_);
  if (!mixed_) return;
  mixed_ = false;
  int now = gMixed.load();
  while (now > 0 && !gMixed.compare_exchange_weak(now, now - 1)) {
  }
}

void RegionJournal::clear() {
  if (saved_ && ClearPendingUpdate(d_)) saved_ = false;
}

}  // namespace hbacore

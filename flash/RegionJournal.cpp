#include "flash/RegionJournal.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "core/CoreLog.h"
#include "flash/FlashRegion.h"
#include "flash/PendingUpdate.h"
#include "platform/zarudevo/zarudevo.h"

namespace hbacore {

namespace {
constexpr uint32_t kResetDisabled = 0x20000100u;
constexpr int kTries = 3;
bool Done(uint32_t st) { return st == 0 || st == kResetDisabled; }

std::atomic<bool> gNotPutBack{false};
}  // namespace

bool RewriteRegion(SDMDevice *device, uint32_t code, const std::vector<uint8_t> &bytes,
                   const RegionJournal::Write &write) {
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    std::vector<uint8_t> copy = bytes;
    const uint32_t st = write(code, copy.data(), size);
    if (Done(st) && CoreCheckOptionRomData(device, code, size, bytes.data(), size) == 0) return true;
    PADMLogMessage(CORE_MSG_ERROR, "RegionJournal: region 0x%x not rewritten (try %d: 0x%x)", code, attempt, st);
  }
  return false;
}

bool FlashNotPutBack() { return gNotPutBack.load(); }

void ForgetFlashNotPutBack() { gNotPutBack = false; }

RegionJournal::~RegionJournal() {
  if (ours_) MarkPendingUpdateOurs(d_, false);
}

const RegionJournal::Kept *RegionJournal::find(uint32_t code) const {
  for (const Kept &k : kept_)
    if (k.code == code) return &k;
  return nullptr;
}

bool RegionJournal::settleEarlier(const std::vector<RegionEntry> &layout) {
  if (!recorded_ || !d_) return true;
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
  fprintf(stderr, "An interrupted flash update of HBA %u could not be settled (%s stays); nothing was written.\n",
          d_->Instance, PendingUpdatePath(d_).c_str());
  return false;
}

uint32_t RegionJournal::keep(uint32_t code, uint32_t size, bool plainWrite) {
  if (find(code)) return 0;
  if (!d_) return SD_STATUS_INVALID_PARAMETER;
  Kept k{code, std::vector<uint8_t>(size, 0), plainWrite};
  const uint32_t st = SDGetOptionRomEx(d_->DeviceHandle, 0, k.bytes.data(), size, code);
  if (st != SD_STATUS_OK) {
    PADMLogMessage(CORE_MSG_DEBUG, "RegionJournal: region 0x%x (0x%x bytes) unreadable before the update: 0x%x (%s)",
                   code, size, st, SDGetErrorString(st));
    return st;
  }
  kept_.push_back(std::move(k));
  return 0;
}

const std::vector<uint8_t> *RegionJournal::before(uint32_t code) const {
  const Kept *k = find(code);
  return k ? &k->bytes : nullptr;
}

bool RegionJournal::note(uint32_t code, const uint8_t *data, uint32_t size) {
  if (!saved_) {
    PendingUpdate record;
    for (const Kept &k : kept_) record.regions.push_back({k.code, k.bytes, 0, 0, k.plainWrite});
    MarkPendingUpdateOurs(d_, true);
    ours_ = true;
    if (!SavePendingUpdate(d_, record)) {
      fprintf(stderr, "The flash update of HBA %u cannot be recorded at %s; nothing was written.\n", d_->Instance,
              PendingUpdatePath(d_).c_str());
      return false;
    }
    saved_ = true;
  }
  size_t index = 0;
  while (index < kept_.size() && kept_[index].code != code) ++index;
  if (index == kept_.size()) {
    PADMLogMessage(CORE_MSG_ERROR, "RegionJournal: region 0x%x was not kept before the update", code);
    return true;
  }
  return NotePendingWrite(d_, index, ++writes_, PendingDigest(data, size));
}

RegionJournal::Written RegionJournal::write(uint32_t code, uint8_t *data, uint32_t size, const Write &write,
                                            uint32_t *status) {
  if (recorded_ && !note(code, data, size)) {
    if (status) *status = SD_STATUS_GENERAL_FAILURE;
    return Written::kFailed;
  }
  if (std::find(touched_.begin(), touched_.end(), code) == touched_.end()) touched_.push_back(code);
  const uint32_t st = write(code, data, size);
  if (status) *status = st;
  if (!Done(st)) return Written::kFailed;
  const int32_t check = CoreCheckOptionRomData(d_, code, size, data, size);
  if (check == 0) return Written::kYes;
  PADMLogMessage(CORE_MSG_ERROR, "RegionJournal: region 0x%x answered written but reads back %s (%d)", code,
                 check == -21 ? "different" : "nothing", static_cast<int>(check));
  return Written::kDiffers;
}

bool RegionJournal::putBack(const Write &write) {
  bool all = true;
  for (auto it = touched_.rbegin(); it != touched_.rend(); ++it) {
    const Kept *k = find(*it);
    if (!k) {
      PADMLogMessage(CORE_MSG_ERROR, "RegionJournal: region 0x%x has no old contents to put back", *it);
      all = false;
      continue;
    }
    const bool back = RewriteRegion(d_, *it, k->bytes, write);
    PADMLogMessage(back ? CORE_MSG_DEBUG : CORE_MSG_ERROR, "RegionJournal: region 0x%x %s", *it,
                   back ? "holds its old contents again" : "could not be put back");
    all = all && back;
  }
  touched_.clear();
  if (all)
    clear();
  else
    gNotPutBack = true;
  return all;
}

void RegionJournal::done() { clear(); }

void RegionJournal::clear() {
  if (saved_ && ClearPendingUpdate(d_)) saved_ = false;
}

}  // namespace hbacore

#include "flash/RegionJournal.h"

#include <algorithm>

#include "core/CoreLog.h"
#include "flash/FlashRegion.h"
#include "platform/zarudevo/zarudevo.h"

namespace hbacore {

namespace {
constexpr uint32_t kResetDisabled = 0x20000100u;
bool Done(uint32_t st) { return st == 0 || st == kResetDisabled; }
}  // namespace

const RegionJournal::Kept *RegionJournal::find(uint32_t code) const {
  for (const Kept &k : kept_)
    if (k.code == code) return &k;
  return nullptr;
}

uint32_t RegionJournal::keep(uint32_t code, uint32_t size) {
  if (find(code)) return 0;
  if (!d_) return SD_STATUS_INVALID_PARAMETER;
  Kept k{code, std::vector<uint8_t>(size, 0)};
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

RegionJournal::Written RegionJournal::write(uint32_t code, uint8_t *data, uint32_t size, const Write &write,
                                            uint32_t *status) {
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
    std::vector<uint8_t> old = k->bytes;
    const uint32_t size = static_cast<uint32_t>(old.size());
    const uint32_t st = write(*it, old.data(), size);
    const bool back = Done(st) && CoreCheckOptionRomData(d_, *it, size, k->bytes.data(), size) == 0;
    PADMLogMessage(back ? CORE_MSG_DEBUG : CORE_MSG_ERROR, "RegionJournal: region 0x%x %s (0x%x)", *it,
                   back ? "holds its old contents again" : "could not be put back", st);
    all = all && back;
  }
  touched_.clear();
  return all;
}

}  // namespace hbacore

#include "cnaflash/LaterFlow.h"

#include <new>

#include "cnaflash/CnaComponentUpdate.h"
#include "cnaflash/CnaFlowSupport.h"
#include "core/CoreLog.h"
#include "core/OsLayer.h"
#include "flash/CardTypeList.h"
#include "flash/FlashChecksum.h"
#include "flash/FlashMemoBlock.h"
#include "flash/FlashRegion.h"
#include "flash/ImageChipRevision.h"
#include "platform/zarudevo/zarudevo.h"

namespace hbacore {
namespace cna {

namespace {
constexpr uint32_t kVpdFailed = 39;
constexpr uint32_t kNoLayoutEntry = 454;
constexpr uint32_t kLockdown = 0x20000113u;
constexpr uint32_t kLockdownStatus = 467;
}  // namespace

const LaterStep *LaterFlow::step(uint32_t code) const {
  for (size_t i = 0; i < stepCount_; ++i)
    if (steps_[i].code == code) return &steps_[i];
  return nullptr;
}

uint32_t LaterFlow::saveBootCode(uint32_t code, const char *text) {
  const LaterStep *s = step(code);
  for (const RegionEntry &r : layout_) {
    if (r.code != code || r.size == 0) continue;
    const uint32_t size = s ? bufferSize(*s, r.size) : r.size;
    std::vector<uint8_t> &copy = saved_[code];
    try {
      copy.assign(size, 0);
    } catch (const std::bad_alloc &) {
      return fail(115, "Unable to allocate memory for read buffer!");
    }
    const uint32_t st = SDGetOptionRomEx(d_->DeviceHandle, 0, copy.data(), size, code);
    if (st != SD_STATUS_OK) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: boot code region 0x%x read failed: %s", name_, code, SDGetErrorString(st));
      return fail(36, FormatText(text, d_->Instance, model_.c_str()));
    }
  }
  return 0;
}

bool LaterFlow::used(const ILT_Region_t *e, const LaterStep &s) const {
  if (!e || e->regionType != s.code || !CardTypeComapre(e->swapModeCardType, static_cast<uint16_t>(cardType_)))
    return false;
  const uint32_t offset = HLPR_GetDoubleWord(e->offsetLow, e->offsetHigh);
  if (!HwRevComapre(chipRev_, e->chipRevision)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: Skipping Region No=0x%x Offset=0x%x", name_, s.code, offset);
    return false;
  }
  if (s.ruleLog && ValidateImageChipRevision(e, chipRev_) != ILT_CHIPREV_FITS) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: %s (Region No=0x%x Offset=0x%x)", name_, s.ruleLog, s.code, offset);
    return false;
  }
  return true;
}

uint32_t LaterFlow::checkFit() {
  const uint32_t length = static_cast<uint32_t>(combined_.size());
  const std::vector<const ILT_Region_t *> entries = combinedEntries();
  required_ = 0;
  for (uint32_t code : sequence_) {
    const LaterStep *s = step(code);
    uint32_t size = 0;
    if (!s || !LayoutSize(layout_, code, &size)) continue;
    const uint32_t room = bufferSize(*s, size);
    for (const ILT_Region_t *e : entries) {
      if (!used(e, *s)) continue;
      const uint32_t need = RegionNeed(combined_.data(), length, e, s->withTable);
      if (need > room) return refuseOversize(code, need, room);
      ++required_;
    }
  }
  return 0;
}

uint32_t LaterFlow::write(uint32_t code, uint8_t *data, uint32_t size) {
  LogRegionWrite(name_, d_, code, size);
  const LaterStep *s = step(code);
  if (!s) return AppUpdateOptionRomEx2(d_, data, code, size, vpdReset_);
  if (sticky_ && !s->plainWrite) return AppUpdateOptionRomEx3(d_, data, code, size, &reset_);
  const uint32_t st = AppUpdateOptionRomEx2(d_, data, code, size, reset_);
  if (sticky_ && st == kResetDisabled) reset_ = 1;
  return st;
}

uint32_t LaterFlow::keepRegions(const std::vector<uint32_t> &others) {
  if (RequestRegion() != kWholeImage) return 0;
  const std::vector<const ILT_Region_t *> entries = combinedEntries();
  std::vector<std::pair<uint32_t, uint32_t>> regions;
  for (uint32_t code : sequence_) {
    const LaterStep *s = step(code);
    uint32_t size = 0;
    if (!s || !LayoutSize(layout_, code, &size)) continue;
    for (const ILT_Region_t *e : entries) {
      if (!used(e, *s)) continue;
      regions.push_back({code, bufferSize(*s, size)});
      break;
    }
  }
  for (uint32_t code : others) {
    uint32_t size = 0;
    if (LayoutSize(layout_, code, &size)) regions.push_back({code, size});
  }
  for (const auto &r : regions) {
    const uint32_t st = keepRegion(r.first, r.second);
    if (st != 0) return st;
  }
  return 0;
}

bool LaterFlow::writeMemo(uint32_t region) {
  const std::vector<uint8_t> *old = journal_.before(region);
  if (!old) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: no flash memo block region 0x%x in the layout", name_, region);
    return true;
  }
  std::vector<uint8_t> block = *old;
  const uint32_t size = static_cast<uint32_t>(block.size());
  Progress("Updating Adapter Flash Memo Block... ");
  const int edit = UpdateFlashMemoBlockData(d_, block.data(), size, &versions_);
  if (edit != 0) {
    Say("Failed");
    PADMLogMessage(CORE_MSG_DEBUG, "%s: flash memo block not made (%d), not written", name_, edit);
    return true;
  }
  vpdReset_ = 0;
  uint32_t st = 0;
  if (journal_.write(region, block.data(), size, writer(), &st) == RegionJournal::Written::kYes) {
    Say("Success");
    return true;
  }
  Say("Failed");
  PADMLogMessage(CORE_MSG_DEBUG, "%s: flash memo block region 0x%x not stored (0x%x)", name_, region, st);
  return false;
}

uint32_t LaterFlow::writeVpd(uint32_t region, uint16_t resetDisable, bool *notStored) {
  *notStored = false;
  const std::vector<uint8_t> *old = journal_.before(region);
  if (!old) return 37;
  std::vector<uint8_t> vpd = *old;
  const uint32_t size = static_cast<uint32_t>(vpd.size());
  const uint32_t edit = EditVpdVersions(d_, &versions_, vpd.data(), size);
  if (edit != 0) return edit;
  vpdReset_ = resetDisable;
  uint32_t st = 0;
  const RegionJournal::Written got = journal_.write(region, vpd.data(), size, writer(), &st);
  if (got == RegionJournal::Written::kYes) return 0;
  PADMLogMessage(CORE_MSG_DEBUG, "%s: VPD region 0x%x not stored (0x%x)", name_, region, st);
  *notStored = true;
  return kVpdFailed;
}

uint32_t LaterFlow::failWritten(const std::string &text) {
  putBack(writer());
  return fail(34, text);
}

uint32_t LaterFlow::walk(uint32_t afterWalk) {
  const uint32_t length = static_cast<uint32_t>(combined_.size());
  const std::vector<const ILT_Region_t *> entries = combinedEntries();
  const bool whole = RequestRegion() == kWholeImage;
  uint32_t status = 0;
  bool keepMessage = false;
  for (uint32_t code : sequence_) {
    const LaterStep *s = step(code);
    uint32_t size = 0;
    if (!s || !LayoutSize(layout_, code, &size) || status != 0 || !whole) {
      if (code) PADMLogMessage(CORE_MSG_DEBUG, "%s: region 0x%x not written in the walk", name_, code);
      continue;
    }
    const uint32_t room = bufferSize(*s, size);
    for (const ILT_Region_t *e : entries) {
      if (status != 0) break;
      if (!used(e, *s)) continue;
      std::vector<uint8_t> buffer;
      if (!RegionImage(buffer, room, combined_.data(), length, e, s->withTable)) continue;
      auto saved = saved_.find(code);
      if (saved != saved_.end() && !keepBiosDefaults(saved->second, buffer.data(), room)) {
        status = 458;
        break;
      }
      Progress(s->progress);
      uint32_t st = 0;
      const RegionJournal::Written got = journal_.write(code, buffer.data(), room, writer(), &st);
      if (got == RegionJournal::Written::kYes) {
        Say("Success");
        ++updated_;
        PADMLogMessage(CORE_MSG_DEBUG, "%s: Region 0x%x successfully updated (%d of %d).", name_, code, updated_,
                       required_);
      } else if (got == RegionJournal::Written::kDiffers) {
        Say("Failed");
        PADMLogMessage(CORE_MSG_ERROR, "%s: region 0x%x answered written (0x%x) but does not read back so", name_,
                       code, st);
        status = s->failure;
      } else if (lockdown_ && !s->plainWrite && st == kLockdown) {
        Say("Failed");
        report_.message("Flash update failed with HBA %u (%s). Firmware lockdown mode enabled!", d_->Instance,
                        model_.c_str());
        status = kLockdownStatus;
        keepMessage = true;
      } else {
        writeFailed(st);
        status = s->failure;
      }
      OSSSleep(5);
    }
  }
  OSSSleep(afterWalk);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Number of region updated = %d (required %d), status %u.", name_, updated_,
                 required_, status);
  // Every component the image holds for this adapter must have been
  // written, and at least one.
  if (status != 0 || updated_ != required_ || required_ == 0) {
    // What the adapter held before is what it runs.
    putBack(writer());
    vpd_ = kVpdFailed;
    if (!keepMessage)
      report_.message("Unable to complete updating all flash regions (%d of %d) of HBA %u (%s)!", updated_, required_,
                      d_->Instance, model_.c_str());
    return 34;
  }
  return 0;
}

void LaterFlow::vpdRegionMissing() {
  PADMLogMessage(CORE_MSG_DEBUG, "%s: GetFlashLayoutEntryByRegionCode() returned %d", name_,
                 static_cast<int>(kNoLayoutEntry));
  report_.message("Unable to validate flash layout tables of HBA %u (%s)!", d_->Instance, model_.c_str());
  vpd_ = kNoLayoutEntry;
}

}  // namespace cna
}  // namespace hbacore

// The earliest converged adapter's multiboot update: validate the image
// against the adapter, combine its components, check every write fits its
// region, then write the regions in sequence (each read before the first
// write, read back after its own, and put back when the walk fails) and
// rewrite the version keywords of the FC and NIC VPD copies.
#include <string>
#include <vector>

#include "cnaflash/CnaFlowBase.h"
#include "cnaflash/CnaFlowSupport.h"
#include "cnaflash/CnaMultibootUpdate.h"
#include "core/AdapterPredicates.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/OsLayer.h"
#include "flash/CardTypeList.h"
#include "flash/ConvergedImageComponents.h"
#include "flash/FlashRegion.h"
#include "flash/ImageLayoutValidation.h"
#include "flash/PreservedAreas.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using hbacore::FormatText;
using hbacore::RegionJournal;
using namespace hbacore::cna;

constexpr uint32_t kVpdFailed = 39;

// One region of the walk: progress text, failure status, waits after the
// write, whether the table goes behind the component and which side writes.
struct Step {
  uint32_t code;
  const char *progress;
  uint32_t failure;
  uint32_t wait;
  uint32_t extraWait;
  bool withTable;
  bool fcSide;
};

const Step kSteps[] = {
    {0x2E, "Updating Adapter NIC Boot Code... ", 455, 1, 0, true, false},
    {0x41, "Updating Adapter NIC MPI Config Parameters... ", 460, 1, 0, false, false},
    {0x45, "Updating Adapter NIC EDC FW... ", 457, 1, 0, false, false},
    {0x40, "Updating Adapter NIC MPI FW... ", 456, 1, 10, false, false},
    {0x07, "Updating Adapter FCoE Boot Code... ", 458, 2, 0, true, true},
    {0x01, "Updating Adapter FW... ", 459, 1, 0, false, true},
};

const Step *StepOf(uint32_t code) { return FindStep(kSteps, code); }

class EarliestFlow : public FlowBase {
 public:
  EarliestFlow(SDMDevice *device, const char *path, uint16_t resetDisable)
      : FlowBase(device, path, resetDisable, "CNAOptionROMRegionUpdate", hbacore::PendingKind::kEarliest) {}
  uint32_t run();

 private:
  uint32_t validate();
  bool wanted(const ILT_Region_t *e, uint32_t code) const {
    return e && e->regionType == code && CardTypeComapre(e->swapModeCardType, static_cast<uint16_t>(cardType_));
  }
  bool writes(uint32_t code) const { return code != 0x45 || isEDCUpdateSupported(d_); }
  uint32_t checkFit();
  // Reads every region the walk writes before the first write: 0, or 36
  // reported.
  uint32_t keepRegions();
  uint32_t walk();
  uint32_t vpds();
  // One region write of the walk, by its step's side.
  uint32_t write(uint32_t code, uint8_t *data, uint32_t size);
  RegionJournal::Write writer() {
    return [this](uint32_t code, uint8_t *data, uint32_t size) { return write(code, data, size); };
  }
  // A failure of the walk: the regions written get their old contents
  // back; status.
  uint32_t walkFailed(uint32_t status) {
    putBack(writer());
    return status;
  }

  uint32_t sequence_[6] = {0};
  bool resetSkipped_ = false;
};

uint32_t EarliestFlow::validate() {
  Progress("Validating Flash Image File... ");
  const auto *table = reinterpret_cast<const ILT_Header_t *>(image_.data());
  const uint32_t length = static_cast<uint32_t>(image_.size());
  int st = length < sizeof(ILT_Header_t) ? ILT_STATUS_BUFFER_TOO_SMALL : ILT_ValidateImageBounds(table, length);
  if (st == 0) st = ValidateILTImageHeader(ssdid_, ssvid_, table, length, 0);
  if (st != 0) return refuseTable(st, false);
  cardType_ = static_cast<int16_t>(ILT_CardTypeList_GetMyCardTypeFromCardList(table, ssdid_, ssvid_));
  if (cardType_ == -1) return refuse(451, "Incorrect flash image for " + ids());
  const int n = HowManyImagesForCardType(table, static_cast<uint16_t>(cardType_));
  if (ValidateImageComponents(image_.data(), static_cast<uint16_t>(n), cardType_, &versions_, length) != n)
    return refuseTable(452, true);
  if (CombineImageComponentsInBuffer(combined_.data(), image_.data(), length, static_cast<uint16_t>(n), cardType_,
                                     &target_) != n)
    return refuseTable(453, true);
  return 0;
}

// Every region the walk will write must take its component (and the table
// behind boot code): otherwise nothing is written.
uint32_t EarliestFlow::checkFit() {
  const auto *table = reinterpret_cast<const ILT_Header_t *>(combined_.data());
  const uint16_t entries = ILT_Header_GetNumOfRegionEntries(table);
  const uint32_t length = static_cast<uint32_t>(combined_.size());
  for (uint32_t code : sequence_) {
    const Step *s = StepOf(code);
    if (!s || !writes(code) || (code == 0x07 && bootCode_.empty())) continue;
    for (uint16_t i = 0; i + 1 < entries; ++i) {
      const ILT_Region_t *e = ILT_Region_GetRegionByIndex(table, i);
      if (!wanted(e, code)) continue;
      for (const hbacore::RegionEntry &r : layout_) {
        if (r.code != code || r.size == 0) continue;
        const uint32_t need = RegionNeed(combined_.data(), length, e, s->withTable);
        if (need > r.size) return refuseOversize(code, need, r.size);
      }
    }
  }
  return 0;
}

uint32_t EarliestFlow::keepRegions() {
  if (RequestRegion() != kWholeImage) return 0;
  const auto *table = reinterpret_cast<const ILT_Header_t *>(combined_.data());
  const uint16_t entries = ILT_Header_GetNumOfRegionEntries(table);
  for (uint32_t code : sequence_) {
    if (!StepOf(code) || !writes(code) || (code == 0x07 && bootCode_.empty())) continue;
    bool used = false;
    for (uint16_t i = 0; i + 1 < entries && !used; ++i) used = wanted(ILT_Region_GetRegionByIndex(table, i), code);
    if (!used) continue;
    for (const hbacore::RegionEntry &r : layout_) {
      if (r.code != code || r.size == 0) continue;
      const uint32_t st = keepRegion(code, r.size, StepOf(code)->fcSide);
      if (st != 0) return st;
    }
  }
  return 0;
}

uint32_t EarliestFlow::write(uint32_t code, uint8_t *data, uint32_t size) {
  const Step *s = StepOf(code);
  if (!s) return 8;
  return s->fcSide ? FCUpdateOptionRom(d_, data, code, size, resetDisable_)
                   : EthernetUpdateOptionRom(d_, data, code, size, resetDisable_);
}

uint32_t EarliestFlow::walk() {
  const auto *table = reinterpret_cast<const ILT_Header_t *>(combined_.data());
  const uint16_t entries = ILT_Header_GetNumOfRegionEntries(table);
  const uint32_t length = static_cast<uint32_t>(combined_.size());
  const bool whole = RequestRegion() == kWholeImage;
  for (uint32_t code : sequence_) {
    const Step *s = StepOf(code);
    if (!s) continue;
    for (uint16_t i = 0; i + 1 < entries; ++i) {
      const ILT_Region_t *e = ILT_Region_GetRegionByIndex(table, i);
      if (!e || !CardTypeComapre(e->swapModeCardType, static_cast<uint16_t>(cardType_))) continue;
      if (e->regionType != code) {
        PADMLogMessage(CORE_MSG_DEBUG, "CNAOptionROMRegionUpdate: Skipping ILT region 0x%x", e->regionType);
        continue;
      }
      for (const hbacore::RegionEntry &r : layout_) {
        if (r.code != code || r.size == 0 || !whole || !writes(code)) continue;
        if (code == 0x07 && bootCode_.empty()) continue;
        std::vector<uint8_t> buffer;
        if (!RegionImage(buffer, r.size, combined_.data(), length, e, s->withTable)) continue;
        if (code == 0x07) {
          // The adapter's boot code, read whole, is as large as the region.
          if (bootCode_.size() < r.size) bootCode_.resize(r.size, 0xFF);
          if (CorePreserveVCXDefaults(d_, bootCode_.data(), buffer.data(), r.size) != 0) {
            Say("Failed");
            vpd_ = kVpdFailed;
            return walkFailed(458);
          }
        }
        Progress(s->progress);
        uint32_t st = 0;
        const RegionJournal::Written got = journal_.write(code, buffer.data(), r.size, writer(), &st);
        OSSSleep(s->wait);
        buffer.clear();
        if (s->extraWait) OSSSleep(s->extraWait);
        if (got != RegionJournal::Written::kYes) {
          Say("Failed");
          if (got == RegionJournal::Written::kDiffers)
            report_.message("Flash update failed on this HBA %u (flash region 0x%x does not read back as written)!",
                            d_->Instance, code);
          else
            report_.message("Flash update failed on this HBA %u with error (0x%x) (%s)!", d_->Instance, st,
                            SDGetErrorString(st));
          vpd_ = kVpdFailed;
          return walkFailed(s->failure);
        }
        // Written with the reset held back: the regions after it are still
        // written, the new image runs after a reboot.
        if (st == kResetDisabled) resetSkipped_ = true;
        Say("Success");
      }
    }
  }
  return 0;
}

uint32_t EarliestFlow::vpds() {
  const bool reboot = resetDisable_ != 0 || resetSkipped_;
  bool failed = false;
  uint32_t size = 0;
  if (RequestRegion() == kWholeImage && LayoutSize(layout_, 0x14, &size)) {
    Progress("Updating Adapter FCoE VPD... ");
    const uint32_t st = UpdateAndRestoreFCVpds(d_, &versions_, size, resetDisable_);
    if (st != 0) {
      Say("Unsuccessful");
      PADMLogMessage(CORE_MSG_DEBUG, "CNAOptionROMRegionUpdate: Unable to UpdateAndRestoreFCVpds (error=%d)",
                     static_cast<int>(kVpdFailed));
      report_.message("Unable to update versions in VPD of HBA %u (%s)!", d_->Instance, model_.c_str());
      failed = true;
    } else {
      Say("Success");
    }
  }
  size = 0;
  LayoutSize(layout_, 0x2C, &size);
  Progress("Updating Adapter NIC VPD... ");
  if (UpdateAndRestoreNicVpds(d_, combined_.data(), size, resetDisable_) != 0) {
    Say("Unsuccessful");
    PADMLogMessage(CORE_MSG_DEBUG, "CNAOptionROMRegionUpdate: Unable to UpdateAndRestoreNicVpds (error=%d)",
                   static_cast<int>(kVpdFailed));
    failed = true;
  } else {
    Say("Success");
  }
  // Either copy pair failing shows in the last message.
  finalMessage(failed, reboot);
  return resetSkipped_ ? kResetDisabled : 0;
}

uint32_t EarliestFlow::run() {
  InitCNAFlashUpdateSequence(sequence_);
  uint32_t st = load(0, "Unable to read boot code region of adapter %u (%s)!");
  if (st == 0) st = validate();
  if (st == 0) st = checkFit();
  if (st == 0) st = keepRegions();
  if (st != 0) return st;
  announce();
  st = walk();
  OSSSleep(1);
  if (st != 0) return done(st);
  return done(vpds());
}

}  // namespace

extern "C" uint32_t CNAOptionROMRegionUpdate(SDMDevice *device, const char *path, uint16_t resetDisable) {
  EarliestFlow flow(device, path, resetDisable);
  return flow.run();
}

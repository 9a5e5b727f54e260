// The first converged family's multiboot update: the image checked against
// the adapter and its chip revision, combined, every write checked to fit
// its region, the regions of the sequence that the image carries written in
// sequence (seven for an image of every region of the family; each read
// before the first write, read back after its own, and put back when the
// walk fails), then the converged VPD.
#include <string>
#include <vector>

#include "cnaflash/CnaComponentUpdate.h"
#include "cnaflash/CnaFlowBase.h"
#include "cnaflash/CnaFlowSupport.h"
#include "cnaflash/K9TImageSteps.h"
#include "core/AdapterPredicates.h"
#include "core/CoreLog.h"
#include "core/OsLayer.h"
#include "flash/CardTypeList.h"
#include "flash/ConvergedImageComponents.h"
#include "flash/FlashChecksum.h"
#include "flash/ImageChipRevision.h"
#include "flash/ImageLayoutValidation.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using hbacore::FormatText;
using hbacore::RegionJournal;
using namespace hbacore::cna;

constexpr uint32_t kVpdFailed = 39;
constexpr uint32_t kSlots = 8;
constexpr uint32_t kVpdRegion = 0x81;

struct Step {
  uint32_t code;
  const char *progress;
  uint32_t failure;
  bool withTable;
  bool nicSide;
};

const Step kSteps[] = {
    {0x07, "Updating Adapter FCoE Boot Code... ", 458, true, false},
    {0x4F, "Updating Adapter iSCSI Boot Code... ", 501, true, false},
    {0x2E, "Updating Adapter NIC Boot Code... ", 502, true, true},
    {0x70, "Updating Adapter CRBInit... ", 503, false, false},
    {0x72, "Updating Adapter BootLoader... ", 504, false, false},
    {0x73, "Updating Adapter PEGTune ... ", 500, false, false},
    {0x74, "Updating Adapter FW... ", 459, false, false},
    {0x97, "Updating Adapter FW... ", 459, false, false},
};

const Step *StepOf(uint32_t code) { return FindStep(kSteps, code); }

class K9TFlow : public FlowBase {
 public:
  K9TFlow(SDMDevice *device, const char *path, uint16_t resetDisable)
      : FlowBase(device, path, resetDisable, "CNAK9ORevA0ptionROMRegionUpdate", hbacore::PendingKind::kK9T) {}
  uint32_t run();

 private:
  uint32_t validate();
  // The entries the walk writes for a sequence code: of the card type, not
  // bound to another chip revision (firmware and CRBInit).
  bool used(const ILT_Region_t *e, uint32_t code) const;
  // The regions of the walk's sequence that the image carries for the card
  // type (whatever chip revision its entries are bound to): those the walk
  // must write.
  int required() const;
  uint32_t checkFit();
  // Reads every region the walk writes before the first write: 0, or 36
  // reported.
  uint32_t keepRegions();
  uint32_t walk();
  uint32_t finishVpd();
  // One region write of the walk, by its step's side.
  uint32_t write(uint32_t code, uint8_t *data, uint32_t size);
  RegionJournal::Write writer() {
    return [this](uint32_t code, uint8_t *data, uint32_t size) { return write(code, data, size); };
  }

  uint16_t chipRev_ = 0;
  uint32_t sequence_[kSlots] = {0};
  int updated_ = 0;
};

uint32_t K9TFlow::validate() {
  Progress("Validating Flash Image File... ");
  const auto *table = reinterpret_cast<const ILT_Header_t *>(image_.data());
  const uint32_t length = static_cast<uint32_t>(image_.size());
  int st = length < sizeof(ILT_Header_t) ? ILT_STATUS_BUFFER_TOO_SMALL : ILT_ValidateImageBounds(table, length);
  if (st == 0) st = ValidateILTImageRegionsToUpdate(table, sequence_, kSlots, chipRev_);
  if (st == 0) st = ValidateILTImageHeader(ssdid_, ssvid_, table, length, chipRev_);
  if (st != 0) return refuseTable(st, true);
  cardType_ = static_cast<int16_t>(ILT_K9TCardTypeList_GetMyCardTypeFromCardList(table, ssdid_, ssvid_));
  if (cardType_ == -1) return refuse(451, "Incorrect flash image for " + ids());
  const int n = HowManyImagesForCardType(table, static_cast<uint16_t>(cardType_));
  if (ValidateK9TImageComponents(image_.data(), static_cast<uint16_t>(n), cardType_, &versions_, chipRev_, length) != n)
    return refuseTable(452, true);
  if (CombineK9TImageComponentsInBuffer(combined_.data(), image_.data(), length, static_cast<uint16_t>(n), cardType_,
                                        &target_) != n)
    return refuseTable(453, true);
  // Any of the family's regions may be updated alone, but an image must
  // carry at least one that the adapter takes.
  if (required() == 0) return refuseTable(507, true);
  return 0;
}

bool K9TFlow::used(const ILT_Region_t *e, uint32_t code) const {
  if (!e || e->regionType != code || !CardTypeComapre(e->swapModeCardType, static_cast<uint16_t>(cardType_)))
    return false;
  if (code == 0x70 && e->chipRevision != 0 && e->chipRevision != chipRev_) {
    PADMLogMessage(CORE_MSG_DEBUG, "CNAK9ORevA0ptionROMRegionUpdate: Skipping Region No=0x%x Offset=0x%x", code,
                   HLPR_GetDoubleWord(e->offsetLow, e->offsetHigh));
    return false;
  }
  if ((code == 0x70 || code == 0x74 || code == 0x97) && ValidateImageChipRevision(e, chipRev_) != 0) {
    PADMLogMessage(CORE_MSG_DEBUG,
                   "CNAK9ORevA0ptionROMRegionUpdate: Chip version not matched (Region No=0x%x Offset=0x%x)", code,
                   HLPR_GetDoubleWord(e->offsetLow, e->offsetHigh));
    return false;
  }
  return true;
}

int K9TFlow::required() const {
  const std::vector<const ILT_Region_t *> entries = combinedEntries();
  int n = 0;
  for (uint32_t code : sequence_) {
    if (!StepOf(code)) continue;
    for (const ILT_Region_t *e : entries)
      if (e && e->regionType == code && CardTypeComapre(e->swapModeCardType, static_cast<uint16_t>(cardType_))) {
        ++n;
        break;
      }
  }
  return n;
}

// Every component the walk writes must fit its region (with the table
// behind boot code), the firmware of chip revision 0x54 as well: a cut
// firmware would be written as if it were whole.
uint32_t K9TFlow::checkFit() {
  const uint32_t length = static_cast<uint32_t>(combined_.size());
  const std::vector<const ILT_Region_t *> entries = combinedEntries();
  for (uint32_t code : sequence_) {
    const Step *s = StepOf(code);
    uint32_t size = 0;
    if (!s || !LayoutSize(layout_, code, &size)) continue;
    for (const ILT_Region_t *e : entries) {
      if (!used(e, code)) continue;
      const uint32_t need = RegionNeed(combined_.data(), length, e, s->withTable);
      if (need > size) return refuseOversize(code, need, size);
    }
  }
  return 0;
}

uint32_t K9TFlow::keepRegions() {
  if (RequestRegion() != kWholeImage) return 0;
  const std::vector<const ILT_Region_t *> entries = combinedEntries();
  for (uint32_t code : sequence_) {
    uint32_t size = 0;
    if (!StepOf(code) || !LayoutSize(layout_, code, &size)) continue;
    for (const ILT_Region_t *e : entries) {
      if (!used(e, code)) continue;
      const uint32_t st = keepRegion(code, size);
      if (st != 0) return st;
      break;
    }
  }
  return 0;
}

uint32_t K9TFlow::write(uint32_t code, uint8_t *data, uint32_t size) {
  const Step *s = StepOf(code);
  if (!s) return 19;
  return s->nicSide ? EthernetUpdateK9TOptionRom(d_, data, code, size, resetDisable_)
                    : FCUpdateK9TOptionRom(d_, data, code, size, resetDisable_);
}

uint32_t K9TFlow::walk() {
  const uint32_t length = static_cast<uint32_t>(combined_.size());
  const std::vector<const ILT_Region_t *> entries = combinedEntries();
  const bool whole = RequestRegion() == kWholeImage;
  const int wanted = required();
  uint32_t status = 0;
  for (uint32_t code : sequence_) {
    const Step *s = StepOf(code);
    uint32_t size = 0;
    // A code the layout lacks (or gives no size) is not written.
    if (!s || !LayoutSize(layout_, code, &size) || status != 0 || !whole) {
      PADMLogMessage(CORE_MSG_DEBUG, "CNAK9ORevA0ptionROMRegionUpdate: region 0x%x not written", code);
      continue;
    }
    for (const ILT_Region_t *e : entries) {
      if (status != 0) break;
      if (!used(e, code)) continue;
      std::vector<uint8_t> buffer;
      if (!RegionImage(buffer, size, combined_.data(), length, e, s->withTable)) continue;
      if (code == 0x07 && !bootCode_.empty() && !keepBiosDefaults(bootCode_, buffer.data(), size)) {
        status = 458;
        break;
      }
      Progress(s->progress);
      uint32_t st = 0;
      const RegionJournal::Written got = journal_.write(code, buffer.data(), size, writer(), &st);
      if (got == RegionJournal::Written::kYes) {
        Say("Success");
        ++updated_;
        PADMLogMessage(CORE_MSG_DEBUG, "CNAK9ORevA0ptionROMRegionUpdate: Region 0x%x successfully updated (%d of %d).",
                       code, updated_, wanted);
      } else if (got == RegionJournal::Written::kDiffers) {
        Say("Failed");
        PADMLogMessage(CORE_MSG_ERROR, "CNAK9ORevA0ptionROMRegionUpdate: region 0x%x does not read back as written",
                       code);
        status = s->failure;
      } else {
        writeFailed(st);
        status = s->failure;
      }
      OSSSleep(5);
    }
  }
  OSSSleep(5);
  PADMLogMessage(CORE_MSG_DEBUG, "CNAK9ORevA0ptionROMRegionUpdate: Number of region updated = %d (required %d).",
                 updated_, wanted);
  if (updated_ != wanted || status != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "CNAK9ORevA0ptionROMRegionUpdate: Flash update status = %u", status);
    // What the adapter held before is what it runs.
    putBack(writer());
    vpd_ = kVpdFailed;
    report_.message("Unable to complete updating all flash regions (%d of %d) of HBA %u (%s)!", updated_, wanted,
                    d_->Instance, model_.c_str());
    return 34;
  }
  return 0;
}

uint32_t K9TFlow::finishVpd() {
  uint32_t size = 0;
  uint32_t st = 454;
  if (!LayoutSize(layout_, kVpdRegion, &size)) {
    PADMLogMessage(CORE_MSG_DEBUG, "CNAK9ORevA0ptionROMRegionUpdate: GetFlashLayoutEntryByRegionCode() returned %d",
                   454);
  } else {
    Progress("Updating Adapter VPD... ");
    st = UpdateAndRestoreK9TVPD(d_, &versions_, size, resetDisable_);
  }
  if (st == 0) {
    Say("Success");
  } else {
    Say("Unsuccessful");
    PADMLogMessage(CORE_MSG_DEBUG, "CNAK9ORevA0ptionROMRegionUpdate: Unable to UpdateAndRestoreK9TVPD (error=%u", st);
  }
  finalMessage(st != 0, resetDisable_ != 0);
  return 0;
}

uint32_t K9TFlow::run() {
  chipRev_ = d_ ? static_cast<uint16_t>(GetAdapterChipRevision(d_)) : 0;
  InitK9TFlashUpdateSequence(sequence_, kSlots, chipRev_);
  uint32_t st = load(chipRev_, "Unable to read boot code region of HBA %u (%s)!");
  if (st == 0) st = validate();
  if (st == 0) st = checkFit();
  if (st == 0) st = keepRegions();
  if (st != 0) return st;
  announce();
  st = walk();
  if (st != 0) return done(st);
  return done(finishVpd());
}

}  // namespace

extern "C" uint32_t CNAK9ORevA0ptionROMRegionUpdate(SDMDevice *device, const char *path, uint16_t resetDisable) {
  K9TFlow flow(device, path, resetDisable);
  return flow.run();
}

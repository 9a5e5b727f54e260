// The second converged family's multiboot update: the image checked against
// the adapter and its chip revision, combined, every write checked to fit,
// the flash components written in sequence (a reset held back by the driver
// holds it back for the rest of the update), then the flash memo block, the
// converged VPD and both FC VPD copies; each region read before the first
// write, read back after its own, and put back when the update fails.
#include <cstring>

#include "cnaflash/CnaComponentUpdate.h"
#include "cnaflash/CnaFlowSupport.h"
#include "cnaflash/K9TImageSteps.h"
#include "cnaflash/LaterFamilyUpdate.h"
#include "cnaflash/LaterFlow.h"
#include "core/AdapterPredicates.h"
#include "core/CoreLog.h"
#include "core/OsLayer.h"
#include "flash/CardTypeList.h"
#include "flash/ConvergedImageComponents.h"
#include "flash/FlashMemoBlock.h"
#include "flash/ImageLayoutValidation.h"

namespace {

using hbacore::FormatText;
using namespace hbacore::cna;

constexpr uint32_t kSlots = 13;
constexpr uint32_t kBootCodeBuffer = 0x40000;
constexpr uint32_t kBlankVpd = 166;
constexpr const char *kSkipping = "Skipping";
constexpr const char *kNotMatched = "Chip version not matched";

const LaterStep kSteps[] = {
    {0x07, "Updating Adapter FC Boot Code... ", 458, true, nullptr, kBootCodeBuffer, false},
    {0x2E, "Updating Adapter NIC Boot Code... ", 502, true, nullptr, 0, false},
    {0xA2, "Updating Adapter FCoE Boot Code... ", 458, true, nullptr, kBootCodeBuffer, false},
    {0x4F, "Updating Adapter iSCSI Boot Code... ", 501, true, nullptr, 0, false},
    {0x70, "Updating Adapter CRBInit... ", 503, false, kNotMatched, 0, false},
    {0x72, "Updating Adapter BootLoader... ", 504, false, nullptr, 0, false},
    {0x73, "Updating Adapter PEGTune ... ", 500, false, nullptr, 0, false},
    {0xA4, "Updating Adapter FCoE FW... ", 459, false, kSkipping, 0, true},
    {0x01, "Updating Adapter FC FW... ", 459, false, kSkipping, 0, false},
    {0x97, "Updating Adapter NIC/CNA FW... ", 459, false, kSkipping, 0, false},
};

class OrviaFlow : public LaterFlow {
 public:
  OrviaFlow(SDMDevice *device, const char *path, uint16_t resetDisable)
      : LaterFlow(device, path, resetDisable, "CNAOrviaOptionROMRegionUpdate", hbacore::PendingKind::kOrvia, kSteps, std::size(kSteps), true, true) {
  }
  uint32_t run();

 private:
  uint32_t validate();
  // One VPD step: 0 updated, 166 blank, 454 not in the layout, else the
  // update's status (*notStored: the write failed or did not read back);
  // 5 s wait after it.
  uint32_t vpdStep(uint32_t region, const char *progress, bool *notStored);
};

uint32_t OrviaFlow::validate() {
  Progress("Validating Flash Image File... ");
  const auto *table = reinterpret_cast<const ILT_Header_t *>(image_.data());
  const uint32_t length = static_cast<uint32_t>(image_.size());
  int st = length < sizeof(ILT_Header_t) ? ILT_STATUS_BUFFER_TOO_SMALL : ILT_ValidateImageBounds(table, length);
  if (st == 0) st = ValidateOrviaILTImageRegionsToUpdate(table, sequence_, 11, chipRev_);
  if (st == 0) st = ValidateOrviaILTImageHeader(ssdid_, ssvid_, table, length, chipRev_);
  if (st != 0) return refuseTable(st, true);
  cardType_ = static_cast<int16_t>(
      ILT_OrviaCardTypeList_GetMyCardTypeFromCardList(table, sdm::DeviceId(d_), ssdid_, ssvid_));
  if (cardType_ == -1) return refuse(451, "Incorrect flash image for " + ids());
  const int n = HowManyImagesForCardTypeGeneric(table, static_cast<uint16_t>(cardType_), chipRev_);
  if (ValidateOrviaImageComponents(image_.data(), static_cast<uint16_t>(n), cardType_, &versions_, chipRev_,
                                   length) != n)
    return refuseTable(452, true);
  if (CombineOrviaImageComponentsInBuffer(combined_.data(), image_.data(), length, static_cast<uint16_t>(n),
                                          cardType_, &target_, chipRev_) != n)
    return refuseTable(453, true);
  return 0;
}

uint32_t OrviaFlow::vpdStep(uint32_t region, const char *progress, bool *notStored) {
  uint32_t size = 0, st = 0;
  *notStored = false;
  if (!LayoutSize(layout_, region, &size)) {
    vpdRegionMissing();
    st = 454;
  } else {
    Progress(progress);
    st = writeVpd(region, reset_, notStored);
    if (st == 0) {
      Say("Success");
    } else if (st == kBlankVpd && region == 0x81) {
      Say("N/A");
    } else {
      Say("Unsuccessful");
      PADMLogMessage(CORE_MSG_DEBUG, "CNAOrviaOptionROMRegionUpdate: Unable to update VPD region 0x%x (error=%u)",
                     region, st);
      report_.message("Unable to update versions in VPD of HBA %u (%s)!", d_->Instance, model_.c_str());
    }
  }
  OSSSleep(5);
  return st;
}

uint32_t OrviaFlow::run() {
  if (d_) {
    PADMLogMessage(CORE_MSG_DEBUG, "CNAOrviaOptionROMRegionUpdate: reset disable option %u", resetDisable_);
    chipRev_ = static_cast<uint16_t>(GetAdapterChipRevision(d_));
  }
  InitOrviaPFlashUpdateSequence(sequence_, kSlots, chipRev_);
  uint32_t st = load(chipRev_, nullptr);
  if (st == 0) st = saveBootCode(0x07, "Unable to read FC boot code region of HBA %u (%s)!");
  if (st == 0) st = saveBootCode(0xA2, "Unable to read FCoE boot code region of HBA %u (%s)!");
  if (st == 0) st = validate();
  if (st == 0) st = checkFit();
  if (st == 0) st = keepRegions({FLASH_MEMO_REGION_ORVIA, 0x81, 0x14, 0x16});
  if (st != 0) return st;
  announce();
  st = walk(10);
  if (st != 0) return done(st);
  // The memo block describes the new image: one that cannot be made is
  // left as it is (logged), one not stored fails the update.
  if (!writeMemo(FLASH_MEMO_REGION_ORVIA))
    return failWritten(FormatText("Unable to update flash memo block of HBA %u (%s)!", d_->Instance, model_.c_str()));
  // A VPD whose keywords cannot take the versions is left as it was (the
  // final message tells); one not stored fails the update.
  bool notStored = false;
  vpdStep(0x81, "Updating Adapter NIC/CNA VPD... ", &notStored);
  if (!notStored) vpdStep(0x14, "Updating Adapter FC VPD... ", &notStored);
  // The second FC VPD copy decides the outcome message.
  const uint32_t last = notStored ? 0 : vpdStep(0x16, "Updating Adapter FC VPD... ", &notStored);
  if (notStored) return failWritten(FormatText("Unable to update versions in VPD of HBA %u (%s)!", d_->Instance, model_.c_str()));
  const uint32_t vpdStatus = last == 0 ? 0 : last == 454 ? 454 : 39;
  finalMessage(last != 0, reset_ != 0);
  vpd_ = vpdStatus;
  return done(0);
}

}  // namespace

extern "C" {

uint32_t InitOrviaPFlashUpdateSequence(uint32_t *sequence, uint32_t count, uint16_t) {
  static const uint32_t kCodes[kSlots] = {0x07, 0x2E, 0xA2, 0x4F, 0x70, 0x72, 0x73,
                                          0xA4, 0x01, 0x97, 0x81, 0x14, 0x16};
  if (!sequence) return count;
  for (uint32_t i = 0; i < count; ++i) sequence[i] = 0;
  memcpy(sequence, kCodes, sizeof kCodes);
  for (uint32_t i = 0; i < count && i < kSlots; ++i)
    PADMLogMessage(CORE_MSG_DEBUG, "InitOrviaPFlashUpdateSequence: %d: 0x%x", static_cast<int>(i), sequence[i]);
  return count;
}

uint32_t CNAOrviaOptionROMRegionUpdate(SDMDevice *device, const char *path, uint16_t resetDisable) {
  OrviaFlow flow(device, path, resetDisable);
  return flow.run();
}

}  // extern "C"

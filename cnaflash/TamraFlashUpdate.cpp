// The third converged family's multiboot update: the image checked against
// the adapter and its chip revision, combined, every component's length
// checked against the flash layout before anything is written, nine flash
// components written in sequence, then the converged VPD. Also the copies
// and the combine of this family's components.
#include <cstring>

#include "cnaflash/CnaComponentUpdate.h"
#include "cnaflash/CnaFlowSupport.h"
#include "cnaflash/K9TImageSteps.h"
#include "cnaflash/LaterFamilyUpdate.h"
#include "cnaflash/LaterFlow.h"
#include "core/AdapterPredicates.h"
#include "core/CoreLog.h"
#include "flash/CardTypeList.h"
#include "flash/ConvergedImageComponents.h"
#include "flash/ImageLayoutValidation.h"

namespace {

using hbacore::FormatText;
using namespace hbacore::cna;

constexpr uint32_t kSlots = 10;
constexpr uint32_t kBlankVpd = 166;
constexpr uint32_t kVpdRegion = 0x81;
constexpr const char *kSkipping = "Skipping";

const LaterStep kSteps[] = {
    {0x2E, "Updating Adapter NIC Boot Code... ", 502, true, nullptr, 0, false},
    {0xA2, "Updating Adapter FCoE Boot Code... ", 458, true, nullptr, 0, false},
    {0x4F, "Updating Adapter iSCSI Boot Code... ", 501, true, nullptr, 0, false},
    {0x70, "Updating Adapter CRBInit... ", 503, false, "Chip version not matched", 0, false},
    {0x72, "Updating Adapter BootLoader... ", 504, false, nullptr, 0, false},
    {0x73, "Updating Adapter PEGTune ... ", 500, false, nullptr, 0, false},
    {0xB1, "Updating Adapter Reset Sequence... ", 459, false, kSkipping, 0, false},
    {0xA3, "Updating Adapter MiniDump Templates... ", 459, false, kSkipping, 0, false},
    {0x97, "Updating Adapter NIC/CNA FW... ", 459, false, kSkipping, 0, false},
};

class TamraFlow : public LaterFlow {
 public:
  TamraFlow(SDMDevice *device, const char *path, uint16_t resetDisable)
      : LaterFlow(device, path, resetDisable, "CNATamraOptionROMRegionUpdate", hbacore::PendingKind::kTamra, kSteps, std::size(kSteps), false,
                  false) {}
  uint32_t run();

 private:
  uint32_t validate();
  uint32_t checkLengths();
  uint32_t refuseImage(int status);
  // The converged VPD, then the end of the flow (done).
  uint32_t finishVpd();
};

// The table's status as this family reports it: its own codes, every other
// one as 34.
uint32_t TamraFlow::refuseImage(int status) {
  switch (status) {
    case 450:
    case 451:
    case 452:
    case 453:
    case 505:
    case 506:
    case 507: return refuseTable(status, true);
    default: return refuse(34, "Incorrect flash image for " + ids());
  }
}

uint32_t TamraFlow::validate() {
  Progress("Validating Flash Image File... ");
  const auto *table = reinterpret_cast<const ILT_Header_t *>(image_.data());
  const uint32_t length = static_cast<uint32_t>(image_.size());
  int st = length < sizeof(ILT_Header_t) ? ILT_STATUS_BUFFER_TOO_SMALL : ILT_ValidateImageBounds(table, length);
  if (st == 0) st = ValidateTamraILTImageRegionsToUpdate(table, sequence_, 9, chipRev_);
  if (st == 0) st = ValidateTamraILTImageHeader(ssdid_, ssvid_, table, length, chipRev_);
  if (st != 0) return refuseImage(st);
  cardType_ = static_cast<int16_t>(
      ILT_OrviaCardTypeList_GetMyCardTypeFromCardList(table, sdm::DeviceId(d_), ssdid_, ssvid_));
  if (cardType_ == -1) return refuseImage(451);
  const int n = HowManyImagesForCardTypeGeneric(table, static_cast<uint16_t>(cardType_), chipRev_);
  if (ValidateTamraImageComponents(image_.data(), static_cast<uint16_t>(n), cardType_, &versions_, chipRev_,
                                   length) != n)
    return refuseImage(452);
  if (CombineTamraImageComponentsInBuffer(combined_.data(), image_.data(), length, static_cast<uint16_t>(n),
                                          cardType_, &target_, chipRev_) != n)
    return refuseImage(453);
  return 0;
}

// The first entry of every sequence code against the first layout entry of
// that code, then every component this adapter gets with the table behind
// boot code.
uint32_t TamraFlow::checkLengths() {
  const auto *table = reinterpret_cast<const ILT_Header_t *>(combined_.data());
  for (uint32_t i = 0; i < kSlots; ++i) {
    for (const hbacore::RegionEntry &r : layout_) {
      if (r.code != sequence_[i]) continue;
      if (ValidateILTRegionLen(table, r.code, r.size) == ILT_STATUS_REGION_TOO_LONG)
        return refuseOversize(r.code, 0, r.size);
      break;
    }
  }
  return checkFit();
}

uint32_t TamraFlow::finishVpd() {
  uint32_t size = 0, st = 0;
  if (!LayoutSize(layout_, kVpdRegion, &size)) {
    vpdRegionMissing();
    st = 454;
  } else {
    Progress("Updating Adapter NIC/CNA VPD... ");
    bool notStored = false;
    st = writeVpd(kVpdRegion, resetDisable_, &notStored);
    if (notStored) {
      Say("Unsuccessful");
      return failWritten(FormatText("Unable to update versions in VPD of HBA %u (%s)!", d_->Instance, model_.c_str()));
    }
    if (st == 0) {
      Say("Success");
    } else if (st == kBlankVpd) {
      Say("N/A");
    } else {
      Say("Unsuccessful");
      PADMLogMessage(CORE_MSG_DEBUG, "CNATamraOptionROMRegionUpdate: Unable to UpdateAndRestoreK9TVPD (error=%u", st);
      report_.message("Unable to update versions in VPD of HBA %u (%s)!", d_->Instance, model_.c_str());
    }
  }
  const uint32_t vpdStatus = st == 0 ? 0 : st == 454 || st == kBlankVpd ? st : 39;
  finalMessage(st != 0, resetDisable_ != 0);
  vpd_ = vpdStatus;
  return done(0);
}

uint32_t TamraFlow::run() {
  chipRev_ = d_ ? static_cast<uint16_t>(GetAdapterChipRevision(d_)) : 0;
  InitTamraFlashUpdateSequence(sequence_, kSlots, chipRev_);
  uint32_t st = load(chipRev_, nullptr);
  if (st == 0) st = saveBootCode(0xA2, "Unable to read FCoE boot code region of HBA %u (%s)!");
  if (st == 0) st = validate();
  if (st == 0) st = checkLengths();
  if (st == 0) st = keepRegions({kVpdRegion});
  if (st != 0) return st;
  announce();
  st = walk(5);
  if (st != 0) return done(st);
  return finishVpd();
}

int Copied(bool done) { return done ? 1 : 0; }

}  // namespace

extern "C" {

uint32_t InitTamraFlashUpdateSequence(uint32_t *sequence, uint32_t count, uint16_t) {
  static const uint32_t kCodes[kSlots] = {0x2E, 0xA2, 0x4F, 0x70, 0x72, 0x73, 0xB1, 0xA3, 0x97, 0x81};
  if (!sequence) return count;
  for (uint32_t i = 0; i < count; ++i) sequence[i] = 0;
  memcpy(sequence, kCodes, sizeof kCodes);
  for (uint32_t i = 0; i < count && i < kSlots; ++i)
    PADMLogMessage(CORE_MSG_DEBUG, "InitTamraFlashUpdateSequence: %d: 0x%x", static_cast<int>(i), sequence[i]);
  return count;
}

int UpdateResetSequence(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry) {
  return Copied(CopyComponent(buffer, image, imageSize, entry, "UpdateResetSequence"));
}

int UpdateMiniDumpTemplates(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry) {
  return Copied(CopyComponent(buffer, image, imageSize, entry, "UpdateMiniDumpTemplates"));
}

int CombineTamraImage(uint8_t *buffer, const ILT_Region_t *entry, const uint8_t *image, uint32_t imageSize,
                      const SubSystemInfo *target) {
  if (!entry) return 0;
  PADMLogMessage(CORE_MSG_DEBUG, "CombineTamraImage: region 0x%x chip revision 0x%x (adapter 0x%x)",
                 entry->regionType, entry->chipRevision, target ? target->ChipRevision : 0);
  switch (entry->regionType) {
    case 0x2E: return UpdateCNANICBootCode(buffer, image, imageSize, entry, target, 0x8040) ? 0 : -17;
    case 0x4F: return UpdateCNAiSCSIBootCode(buffer, image, imageSize, entry, target, 0x8042) ? 0 : -23;
    case 0x70:
      if (entry->chipRevision != 0 && (!target || entry->chipRevision != target->ChipRevision)) return 0;
      return UpdateCNACRBInitRegion(buffer, image, imageSize, entry) ? 0 : -17;
    case 0x72: return UpdateCNABootLoaderRegion(buffer, image, imageSize, entry) ? 0 : -17;
    case 0x73: return UpdateCNAPegTuneRegion(buffer, image, imageSize, entry) ? 0 : -17;
    case 0x97:
    case 0xA4: return UpdateCNAFirmware(buffer, image, entry, imageSize) ? 0 : -21;
    case 0xA2: return UpdateCNAFCoEBootCode(buffer, image, entry, target, 0x8044, imageSize) ? 0 : -20;
    case 0xA3: return UpdateMiniDumpTemplates(buffer, image, imageSize, entry) ? 0 : -25;
    case 0xB1: return UpdateResetSequence(buffer, image, imageSize, entry) ? 0 : -24;
    default: PADMLogMessage(CORE_MSG_DEBUG, "CombineTamraImage: Unrecognized Image Type...\n"); return 0;
  }
}

int CombineTamraImageComponentsInBuffer(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, uint16_t,
                                        int16_t cardType, const SubSystemInfo *target, uint16_t chipRevision) {
  return CombineComponents(buffer, image, imageSize, cardType, target, &chipRevision, CombineTamraImage,
                           "CombineTamraImageComponentsInBuffer");
}

uint32_t CNATamraOptionROMRegionUpdate(SDMDevice *device, const char *path, uint16_t resetDisable) {
  TamraFlow flow(device, path, resetDisable);
  return flow.run();
}

}  // extern "C"

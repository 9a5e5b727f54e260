#include "flash/VarekFlashUpdate.h"

#include "flash/BootCodeVersionText.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cnaflash/CnaComponentUpdate.h"
#include "core/AdapterChangeLock.h"
#include "core/AdapterList.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/OsLayer.h"
#include "core/PortIdentity.h"
#include "flash/AdapterComponentsVersion.h"
#include "flash/BootCodeRepair.h"
#include "flash/CardTypeList.h"
#include "flash/ComponentVersionCompare.h"
#include "flash/ConfigStamping.h"
#include "flash/DualBankSteps.h"
#include "flash/FcImageComponents.h"
#include "flash/FlashChecksum.h"
#include "flash/FlashMemoBlock.h"
#include "flash/FlashRegion.h"
#include "flash/ImageChipRevision.h"
#include "flash/ImageLayoutValidation.h"
#include "flash/ImageStatus.h"
#include "flash/ImageStatusRegions.h"
#include "flash/MultibootVersion.h"
#include "flash/OnlineActivation.h"
#include "flash/OptionRomRequest.h"
#include "flash/PendingUpdate.h"
#include "flash/PreservedAreas.h"
#include "flash/RegionJournal.h"
#include "flash/VarekSequences.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using hbacore::FormatText;

constexpr uint32_t kResetDisabled = 0x20000100u;
constexpr uint32_t kLockdown = 0x20000113u;
constexpr uint32_t kWholeImage = 0xFF;
constexpr uint32_t kBootCode = 0x07;
constexpr uint32_t kBootCodeSecondary = 0x09;
constexpr uint32_t kPrimaryStatus = 0x95;
constexpr uint32_t kSecondaryStatus = 0x96;
constexpr uint32_t kSlots = 14;
constexpr uint32_t kVpdStatusError = 0x27;
constexpr uint32_t kBlankVpd = 166;
constexpr uint8_t kStatusUnknown = 2;

// An image status copy as the flow keeps it (its mask bit, kStatusUnknown
// for a header that is not valid, and its generation) in the form the
// active-set rule reads.
imagestatus::HeaderState StatusCopy(uint8_t mask, uint16_t generation) {
  imagestatus::HeaderState h;
  h.valid = mask != kStatusUnknown;
  h.active = mask == 1 ? 1 : 0;
  h.generation = generation;
  return h;
}

const char kTextReboot[] = "Flash update complete. You must reboot in order for the changes to become effective.";
const char kTextSaved[] = "Flash update complete. Changes have been saved to adapter.";
const char kTextVpdErrors[] = "Flash update complete with errors (Unable to update VPD version).";
const char kTextNoMemory[] = "Unable to allocate memory for read buffer!";

using LayoutEntry = hbacore::RegionEntry;

// One region write prepared before anything is written.
struct PlannedWrite {
  uint32_t code;    // the image's region code
  uint32_t region;  // the region written
  std::vector<uint8_t> data;
  uint32_t failure;
  std::string progress;
  std::string verify;  // empty: no read-back
  bool firmware;       // announce the firmware attributes first
  const ILT_Region_t *entry;
};

class VarekFlow {
 public:
  VarekFlow(SDMDevice *device, const char *path, bool online)
      : d_(device), path_(path ? path : ""), online_(online), journal_(device, hbacore::PendingKind::kDualBank) {}
  VarekFlow(const VarekFlow &) = delete;
  VarekFlow &operator=(const VarekFlow &) = delete;

  uint32_t runOffline(uint16_t disableReset);
  uint32_t runOnline(uint16_t disableReset);

 private:
  // Console and XML texts.
  void print(const std::string &text) {
    if (!bXmlOutPut) pafxPrint(text.c_str());
  }
  void progress(const std::string &text) {
    if (!bXmlOutPut) pafxDiagnosticsPrint(text.c_str());
  }
  uint32_t entryFailure(uint32_t status, const std::string &text, bool plainStatus = false) {
    if (bXmlOutPut) {
      XML_EmitHBAHeaderFooter(nullptr, 0, 1);
      if (bAllHBA && !plainStatus)
        XML_EmitStatusMessageNoRebootOption(1, text.c_str(), 0, 0);
      else
        XML_EmitStatusMessage(1, text.c_str(), 0, 0, 0);
    } else {
      pafxPrint(text.c_str());
    }
    PADMLogMessage(CORE_MSG_DEBUG, "VarekFlashUpdate: %s (%u)", text.c_str(), status);
    return status;
  }
  uint32_t validationFailure(uint32_t status, const std::string &text) {
    if (!bXmlOutPut) {
      pafxPrint("Failed");
      pafxPrint(text.c_str());
    }
    PADMLogMessage(CORE_MSG_DEBUG, "VarekFlashUpdate: %s (%u)", text.c_str(), status);
    return status;
  }
  std::string ids() const { return hbacore::AdapterIds(d_->Instance, model_, ssdid_, ssvid_); }
  // The adapter's change lock was refused (another process kept it past
  // the wait, or it could not be made).
  uint32_t busy() {
    return entryFailure(VAREK_UPDATE_NOTHING_WRITTEN, hbacore::AdapterChangeLock::RefusalText(), true);
  }

  bool layoutSize(uint32_t code, uint32_t *size) const {
    for (const LayoutEntry &e : layout_)
      if (e.code == code) {
        *size = e.size;
        return true;
      }
    return false;
  }
  uint32_t requestRegion() const { return g_ptrOptionROMRequest ? g_ptrOptionROMRequest->Region : kWholeImage; }

  uint32_t entryChecks();
  // The image file opens and can be measured (nothing read yet).
  uint32_t probeFile();
  // The whole image, once the layout is known: a file larger than the flash
  // holds is refused unread.
  uint32_t readFile(bool skipPldm);
  uint32_t fileFailure(hbacore::ImageFile result);
  uint32_t readLayout();
  uint32_t readBootCode(uint32_t region);
  uint32_t readStatusCopies();
  uint32_t validateAndCombine();
  uint32_t planWrites(uint8_t set);
  // The set the adapter starts from by the two headers read: the active
  // flag, then the higher generation; the primary without a valid
  // secondary header.
  uint8_t runningSet() const;
  // The layout holds the secondary status header and the secondary copy of
  // every region the update writes, each as large as the primary one.
  bool secondaryWritable();
  // The old contents of every planned region that the set the adapter
  // starts from uses too (written in place): read before the first write.
  uint32_t keepInPlace(uint8_t set);
  // Puts back what the update wrote in place (the headers of the switch
  // among them), the last first; the update failed. True when every one
  // reads back as it was (the record of the update is then removed).
  bool restoreInPlace(uint16_t *resetDisable);
  // The failure status after the put-back, or 0 when a header of the switch
  // could not be put back and the headers name the written set: the update
  // is then in effect, its regions all written.
  uint32_t undo(uint32_t status, uint8_t set, uint16_t *resetDisable);
  // The record of the in-place writes, the headers of the switch and the
  // memo block the written set gets, kept until the memo block is written:
  // written before the first write (nothing is written without it).
  uint32_t recordPending(bool withSwitch);
  void clearPending() { journal_.done(); }
  // A record an earlier update of the adapter left (cut before its switch
  // read back, and not settled at initialisation): with the set it wrote
  // active the record goes; otherwise the shared regions get their old
  // contents back first. Nothing is read for this update before it is
  // settled.
  uint32_t settlePending();
  // The memo block after a good switch; written a second time when the
  // first write fails.
  void writeMemo();
  uint32_t writeRegions(uint16_t *resetDisable);
  uint32_t readBackRegions();
  uint32_t writeImageStatus(uint8_t set, uint16_t *resetDisable);
  // What the switch writes to an image status region (its new header, the
  // rest erased); empty for a header the switch does not write.
  std::vector<uint8_t> statusRegion(uint32_t code) const;
  // The set the two image status headers name on a fresh read (0: a
  // header unreadable or invalid).
  uint8_t headersSet();
  int vpdOffline(uint16_t resetDisable);
  int vpdOnline();
  std::string updatingText() const {
    return GetNumberOfPortsOnThisHBA(d_) <= 1
               ? FormatText("Updating Flash on HBA %u - %8s. Please wait...", d_->Instance, model_)
               : FormatText("Updating Flash on HBA port(s) - %s. Please wait...", model_);
  }

  SDMDevice *d_;
  std::string path_;
  bool online_;
  char model_[33] = {0};
  uint32_t ssdid_ = 0, ssvid_ = 0;
  uint16_t chipRev_ = 0;
  std::vector<uint8_t> file_;   // the image (package header dropped)
  std::vector<uint8_t> flash_;  // the combined buffer
  std::vector<LayoutEntry> layout_;
  std::vector<uint8_t> bootCode_;  // current boot code of the running set
  bool haveBootCode_ = false;
  std::vector<uint8_t> primary_, secondary_;  // image status headers, 16 bytes
  std::vector<uint8_t> oldPrimary_, oldSecondary_;  // the whole status regions as read
  uint8_t pMask_ = kStatusUnknown, sMask_ = kStatusUnknown;
  uint16_t pGen_ = 0, sGen_ = 0;
  SubSystemInfo info_{};
  SFlashImageVersion versions_{};
  int16_t cardType_ = -1;
  uint32_t sequence_[kSlots] = {0};
  std::vector<PlannedWrite> writes_;
  // The regions written in place, the headers and the memo block, with the
  // record of the update on the host.
  hbacore::RegionJournal journal_;
  std::vector<uint8_t> memo_;  // the memo block the written set gets (empty: none)
  bool inPlace_ = false;       // a region is written in place
  SFlashComponentsVersion current_{};  // the adapter's versions before the update
  uint32_t counted_ = 0;
  bool needReboot_ = false;  // online: a component needs a reboot; offline: the reboot text
};

uint32_t VarekFlow::entryChecks() {
  if (isVirtualPortHBA(d_)) {
    const uint8_t *w = sdm::Wwpn(d_);
    return entryFailure(286, FormatText("Option not supported with NPIV port "
                                        "(WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!",
                                        w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]),
                        true);
  }
  memcpy(model_, sdm::Model(d_), 32);
  ssdid_ = SDGetVariableValue(d_->DeviceHandle, d_->DeviceCurrentNVRAM, SD_NVRAM_VAR_SUBSYSTEM_ID) & 0xFFFF;
  ssvid_ = SDGetVariableValue(d_->DeviceHandle, d_->DeviceCurrentNVRAM, SD_NVRAM_VAR_SUBSYSTEM_VENDOR) & 0xFFFF;
  chipRev_ = static_cast<uint16_t>(GetAdapterChipRevision(d_));
  return 0;
}

uint32_t VarekFlow::fileFailure(hbacore::ImageFile result) {
  const hbacore::FileFailure f = hbacore::ImageFileFailure(result, path_, ids());
  return f.entry ? entryFailure(f.status, f.text) : validationFailure(f.status, f.text);
}

uint32_t VarekFlow::probeFile() {
  const hbacore::ImageFile probed = hbacore::ProbeImageFile(path_);
  return probed == hbacore::ImageFile::kOk ? 0 : fileFailure(probed);
}

uint32_t VarekFlow::readFile(bool skipPldm) {
  const hbacore::ImageFile read =
      hbacore::ReadImageFile(path_, skipPldm, file_, hbacore::ImageFileLimit(layout_, skipPldm));
  if (read != hbacore::ImageFile::kOk) return fileFailure(read);
  flash_.assign(file_.size(), 0);
  return 0;
}

uint32_t VarekFlow::readLayout() {
  uint8_t *layout = nullptr;
  uint32_t size = 0;
  int st = GetOptionRomRegionLayout(d_, &layout, kWholeImage, &size);
  uint32_t count = 0;
  if (st == 0 && layout) memcpy(&count, layout + 4, sizeof count);
  for (uint32_t i = 0; st == 0 && i < count; ++i) {
    LayoutEntry e{};
    memcpy(&e.code, layout + 8 + 8 * i, 4);
    memcpy(&e.size, layout + 12 + 8 * i, 4);
    layout_.push_back(e);
  }
  if (layout) CoreFree(layout);
  if (st != 0 || layout_.empty())
    return entryFailure(38, FormatText("Unable to validate flash layout tables of HBA %u (%s)!", d_->Instance, model_));
  return 0;
}

uint32_t VarekFlow::readBootCode(uint32_t region) {
  uint32_t size = 0;
  if (!layoutSize(region, &size) || size == 0) return 0;
  bootCode_.assign(size, 0);
  if (SDGetOptionRomEx(d_->DeviceHandle, 0, bootCode_.data(), size, region) != SD_STATUS_OK)
    return entryFailure(36, FormatText("Unable to read FC boot code region of HBA %u (%s)!", d_->Instance, model_),
                        true);
  haveBootCode_ = true;
  return 0;
}

uint32_t VarekFlow::readStatusCopies() {
  // A copy the layout lacks counts as unknown; one that the layout holds but
  // that cannot be read ends the update before anything is written: the set
  // the adapter starts from, and the generation of the written set, depend
  // on both.
  auto read = [this](uint32_t code, std::vector<uint8_t> &header, std::vector<uint8_t> &whole, uint8_t &mask,
                     uint16_t &gen, bool resetInvalid) {
    mask = kStatusUnknown;
    gen = 0;
    uint32_t size = 0;
    if (!layoutSize(code, &size)) return true;
    const bool sized = GetOptionROMRegionSize(d_, code, &size) == 0;
    if (sized && size < IMAGE_STATUS_HEADER_SIZE) return true;
    std::vector<uint8_t> region(sized ? size : 0);
    if (!sized || getHBAOptionROMInfos(d_, region.data(), size, code) != 0) {
      PADMLogMessage(CORE_MSG_DEBUG, "VarekFlashUpdate: image status region 0x%x unreadable", code);
      return false;
    }
    header.assign(region.begin(), region.begin() + IMAGE_STATUS_HEADER_SIZE);
    whole = region;
    auto *h = reinterpret_cast<ImageStatusHeader *>(header.data());
    if (CoreIsImageStatusRegionValid(h, IMAGE_STATUS_SIGNATURE_VAREK)) {
      mask = CoreGetImageStatusMask(h);
      gen = CoreGetImageStatusGenerationNumber(h);
    } else if (resetInvalid) {
      resetImageStatusHeader(&h, 2);
      gen = online_ ? CoreGetImageStatusGenerationNumber(h) : 0;
    }
    return true;
  };
  if (read(kPrimaryStatus, primary_, oldPrimary_, pMask_, pGen_, false) &&
      read(kSecondaryStatus, secondary_, oldSecondary_, sMask_, sGen_, true))
    return 0;
  return entryFailure(36, FormatText("Unable to read image status region of HBA %u (%s)!", d_->Instance, model_), true);
}

// Status of a layout table check mapped to the flow's result and text.
uint32_t VarekFlow::validateAndCombine() {
  progress("Validating Flash Image File... ");
  const auto *table = reinterpret_cast<const ILT_Header_t *>(file_.data());
  const uint32_t length = static_cast<uint32_t>(file_.size());
  auto tableFailure = [this](int st) -> uint32_t {
    const hbacore::CheckFailure f = hbacore::ImageCheckFailure(st, d_->Instance, model_, ssdid_, ssvid_);
    return validationFailure(f.status, f.text);
  };
  // The whole table, its card-type lists and every component must lie
  // inside the file before any accessor reads them.
  if (length < sizeof(ILT_Header_t)) return tableFailure(ILT_STATUS_BUFFER_TOO_SMALL);
  int st = ILT_ValidateImageBounds(table, length);
  if (st != 0) return tableFailure(st);
  InitVarekFlashUpdateSequence(sequence_, kSlots, chipRev_);
  st = ValidateVarekILTImageRegionsToUpdate(table, sequence_, kSlots - 1, chipRev_);
  if (st == 0) st = ValidateVarekILTImageHeader(ssdid_, ssvid_, table, length, chipRev_);
  if (st != 0) return tableFailure(st);
  cardType_ = static_cast<int16_t>(
      ILT_OrviaCardTypeList_GetMyCardTypeFromCardList(table, sdm::DeviceId(d_), ssdid_, ssvid_));
  if (cardType_ == -1) return validationFailure(520, "Incorrect flash image for " + ids());
  const int n = HowManyImagesForCardTypeGeneric(table, static_cast<uint16_t>(cardType_), chipRev_);
  if (ValidateVarekImageComponents(file_.data(), static_cast<uint16_t>(n), cardType_, &versions_, &info_, length) != n)
    return validationFailure(522, "Incorrect flash image file for " + ids());
  if (static_cast<int>(CombineVarekImageComponentsInBuffer(flash_.data(), file_.data(), static_cast<uint16_t>(n),
                                                           cardType_, &info_, chipRev_, length)) != n)
    return validationFailure(521, FormatText("Failed to modify flash image file '%s'!", path_.c_str()));
  for (uint32_t code : sequence_) {
    uint32_t size = 0;
    if (code == 0 || !layoutSize(code, &size)) continue;
    st = ValidateILTRegionLen(reinterpret_cast<const ILT_Header_t *>(flash_.data()), code, size);
    if (st != 0) return tableFailure(st);
  }
  return 0;
}

// Every buffer of the region walk, filled before the first write: a
// component (boot code with its table) that does not fit its region, a
// boot code whose defaults cannot be kept, or a request for one region
// refuses the update with nothing written.
uint32_t VarekFlow::planWrites(uint8_t set) {
  const auto *table = reinterpret_cast<const ILT_Header_t *>(flash_.data());
  const uint32_t length = static_cast<uint32_t>(flash_.size());
  const uint16_t entries = ILT_Header_GetNumOfRegionEntries(table);
  const uint32_t tableLength = ILT_Header_GetTableLength(table);
  const uint8_t *mpi = versions_.MpiFirmwareNew, *pep = versions_.EdcFirmwareNew, *fc = versions_.FcFirmwareNew;
  const uint8_t *softRom = versions_.BootloaderNew;
  if (requestRegion() != kWholeImage)
    return validationFailure(VAREK_UPDATE_NOTHING_WRITTEN,
                             FormatText("Unable to complete updating all flash regions (%d of %d) of HBA %u (%s)!", 0,
                                        static_cast<int>(kSlots), d_->Instance, model_));
  for (uint32_t code : sequence_) {
    uint32_t size = 0;
    if (code == 0 || !layoutSize(code, &size)) continue;
    for (uint16_t i = 0; entries > 0 && i + 1 < entries; ++i) {
      const ILT_Region_t *e = ILT_Region_GetRegionByIndex(table, i);
      if (!e || e->regionType != code || !CardTypeComapre(e->swapModeCardType, static_cast<uint16_t>(cardType_)) ||
          !HwRevComapre(chipRev_, e->chipRevision))
        continue;
      PlannedWrite w{code, code, {}, 0, {}, {}, false, e};
      const bool revisionFits = (e->chipRevision == 0 || e->chipRevision == chipRev_) &&
                                ValidateImageChipRevision(e, chipRev_) == 0;
      switch (code) {
        case 0x9E:
          w.failure = 510;
          w.progress = "Updating Adapter Signature... ";
          break;
        case kBootCode:
          w.failure = 458;
          w.progress = "Updating Adapter FC Boot Code... ";
          w.verify = "Verifying Adapter FC Boot Code... ";
          break;
        case 0xE1:
          if (!revisionFits) continue;
          w.failure = 511;
          w.progress = FormatText("Updating Adapter Extended MPI FW version %d.%02d.%02d... ", mpi[0], mpi[1], mpi[2]);
          w.verify = "Verifying Adapter Extended MPI Fw... ";
          break;
        case 0xD3:
          if (!revisionFits) continue;
          w.failure = 511;
          w.progress = FormatText("Updating Adapter MPI FW version %d.%02d.%02d ... ", mpi[0], mpi[1], mpi[2]);
          w.verify = "Verifying Adapter MPI Fw... ";
          break;
        case 0xD1:
          if (!revisionFits) continue;
          w.failure = online_ ? 512 : 511;
          w.progress = FormatText("Updating Adapter PEP FW version %d.%02d.%02d... ", pep[0], pep[1], pep[2]);
          w.verify = "Verifying Adapter PEP Fw... ";
          break;
        case 0xD2:
          if (!online_ || !revisionFits) continue;
          w.failure = 512;
          w.progress = FormatText("Updating Adapter PEP SoftROM version %d.%02d.%02d...... ", softRom[0], softRom[1],
                                  softRom[2]);
          w.verify = "Verifying Adapter PEP Fw... ";
          break;
        case 0x66:
          if (!online_) continue;
          w.failure = 513;
          w.progress = "Updating Adapter Trunking PEP FW... ";
          w.verify = "Verifying Adapter trunking PEP Fw... ";
          break;
        case 0x01:
          if (ValidateImageChipRevision(e, chipRev_) != 0) continue;
          w.failure = 459;
          w.progress = FormatText("Updating Adapter FC RISC FW version %d.%02d.%02d... ", fc[0], fc[1], fc[2]);
          w.verify = "Verifying Adapter FC RISC Fw... ";
          w.firmware = online_;
          break;
        default: continue;
      }
      if ((online_ || set == 2) && code != 0xD2) GetActualRegionToUpdate(code, &w.region, set);
      // The buffer fills the region written, which the layout must hold
      // with room for the component (and the table behind the boot code):
      // a copy the layout lacks, or one too small, refuses the update with
      // nothing written.
      uint32_t regionSize = size;
      if (w.region != code && !layoutSize(w.region, &regionSize))
        return validationFailure(34, "Incompatible flash image (Region size mismatched)!");
      const uint32_t offset = HLPR_GetDoubleWord(e->offsetLow, e->offsetHigh);
      const uint32_t bytes = HLPR_GetDoubleWord(e->sizeLow, e->sizeHigh);
      const uint32_t extra = code == kBootCode ? tableLength : 0;
      if (offset > length || bytes > length - offset || bytes > regionSize || extra > regionSize - bytes)
        return validationFailure(34, "Incompatible flash image (Region size mismatched)!");
      w.data.assign(regionSize, 0xFF);
      memcpy(w.data.data(), flash_.data() + offset, bytes);
      if (code == kBootCode) {
        memcpy(w.data.data() + bytes, flash_.data(), tableLength);
        if (haveBootCode_) {
          std::vector<uint8_t> current(bootCode_);
          current.resize(regionSize, 0xFF);
          if (CorePreserveVCXDefaults(d_, current.data(), w.data.data(), regionSize) != 0)
            return validationFailure(
                458, FormatText("Unable to preserve BIOS default area of HBA %u (%s)!", d_->Instance, model_));
        }
      }
      if (!online_ || code == 0x9E) w.verify.clear();
      writes_.push_back(std::move(w));
    }
  }
  return 0;
}

uint8_t VarekFlow::runningSet() const {
  return imagestatus::ActiveSet(StatusCopy(pMask_, pGen_), StatusCopy(sMask_, sGen_));
}

bool VarekFlow::secondaryWritable() {
  uint32_t size = 0;
  if (secondary_.size() != IMAGE_STATUS_HEADER_SIZE || !layoutSize(kSecondaryStatus, &size) ||
      size < IMAGE_STATUS_HEADER_SIZE)
    return false;
  for (uint32_t code : sequence_) {
    uint32_t copy = 0;
    if (code == 0 || code == 0xD2 || !layoutSize(code, &size)) continue;
    if (!layoutSize(GetActualRegionToUpdate(code, nullptr, 2), &copy) || copy < size) return false;
  }
  return true;
}

uint32_t VarekFlow::writeRegions(uint16_t *resetDisable) {
  uint32_t status = 0;
  for (PlannedWrite &w : writes_) {
    if (w.firmware) {
      uint64_t attribute = 0;
      const uint32_t offset = HLPR_GetDoubleWord(w.entry->offsetLow, w.entry->offsetHigh);
      const uint32_t bytes = HLPR_GetDoubleWord(w.entry->sizeLow, w.entry->sizeHigh);
      GetFirmwareAttribute(flash_.data() + offset, FW_DEVICE_SUPPORT_VAREK, &attribute, bytes);
      const uint32_t st = SDSendFlashUpdateFWAttributes(d_->DeviceHandle, 0, attribute, 400);
      if (st != SD_STATUS_OK) {
        // The adapter did not accept the new firmware: nothing more is
        // written and the update fails.
        print(FormatText("Flash update failed on this HBA %u with error (0x%x) (%s)!", d_->Instance, st,
                         SDGetErrorString(st)));
        return w.failure;
      }
    }
    progress(w.progress);
    const uint32_t size = static_cast<uint32_t>(w.data.size());
    // A region both sets use is noted in the record before its write.
    if (journal_.before(w.region) && !journal_.note(w.region, w.data.data(), size)) {
      print("Failed");
      return w.failure;
    }
    uint32_t st = AppUpdateOptionRomEx3(d_, w.data.data(), w.region, size, resetDisable);
    if (st == kResetDisabled) needReboot_ = true;
    bool ok = st == 0 || st == kResetDisabled;
    if (ok && !w.verify.empty()) {
      print("Success");
      progress(w.verify);
      ok = CoreCheckOptionRomData(d_, w.region, size, w.data.data(), size) == 0;
    } else if (ok && w.code == 0x9E) {
      // The signature region has no verify step of its own, but a set whose
      // signature was not stored whole is not a set to start from: it is
      // read back at once, in either flow.
      ok = CoreCheckOptionRomData(d_, w.region, size, w.data.data(), size) == 0;
    }
    OSSSleep(5);
    if (!ok) {
      print("Failed");
      status = st == kLockdown ? 467 : w.failure;
      PADMLogMessage(CORE_MSG_DEBUG, "VarekFlashUpdate: region 0x%x failed 0x%x", w.region, st);
      break;
    }
    print("Success");
    if (online_ && w.code == 0x07)
      for (const std::string &line :
           hbacore::BootCodeVersionLines(versions_.FcBiosNew, versions_.FcFcodeNew, versions_.FcEfiNew, 2, false))
        print(line);
    ++counted_;
    PADMLogMessage(CORE_MSG_DEBUG, "VarekFlashUpdate: region 0x%x updated (%u)", w.region, counted_);
    if (online_ && w.code == 0xD3 && CompareVarekFlashComponentsVersion(d_, &current_, &versions_, 11) != 0) needReboot_ = true;
    if (online_ && w.code == 0xD1 && CompareVarekFlashComponentsVersion(d_, &current_, &versions_, 10) != 0) needReboot_ = true;
    // A changed PEP SoftROM never clears a reboot another component needs.
    if (online_ && w.code == 0xD2) CompareVarekFlashComponentsVersion(d_, &current_, &versions_, 9);
  }
  return status;
}

// Every region the offline walk wrote without a read-back (the signature
// region aside, read back at its write) reads back as planned: only then
// may the status make the set active.
uint32_t VarekFlow::readBackRegions() {
  for (PlannedWrite &w : writes_) {
    if (w.code == 0x9E) continue;
    const uint32_t size = static_cast<uint32_t>(w.data.size());
    if (CoreCheckOptionRomData(d_, w.region, size, w.data.data(), size) == 0) continue;
    print("Failed");
    PADMLogMessage(CORE_MSG_DEBUG, "VarekFlashUpdate: region 0x%x reads back different", w.region);
    return w.failure;
  }
  return 0;
}

// The two image status headers, the one of the set made active first.
uint32_t VarekFlow::writeImageStatus(uint8_t set, uint16_t *resetDisable) {
  uint32_t seq[2] = {0};
  InitImageStatusFlashUpdateSequence(seq, 2, chipRev_, set);
  uint32_t status = 0;
  for (uint32_t code : seq) {
    std::vector<uint8_t> buffer = statusRegion(code);
    if (buffer.empty()) continue;
    const uint32_t size = static_cast<uint32_t>(buffer.size());
    const uint32_t failure = online_ && code == kSecondaryStatus ? 515 : 514;
    if (online_)
      progress(code == kPrimaryStatus ? "Updating Adapter Primary Image Status... "
                                      : "Updating Adapter Secondary Image Status... ");
    // Noted in the record before it is written, as every write it covers.
    if (journal_.before(code) && !journal_.note(code, buffer.data(), size)) {
      if (online_) print("Failed");
      status = failure;
      break;
    }
    const uint32_t st = AppUpdateOptionRomEx3(d_, buffer.data(), code, size, resetDisable);
    bool ok = st == 0 || st == kResetDisabled;
    if (st == kResetDisabled) needReboot_ = true;
    if (ok && online_) {
      print("Success");
      progress(code == kPrimaryStatus ? "Verifying Adapter Primary Image Status..."
                                      : "Verifying Adapter Secondary Image Status...");
    }
    // Each header reads back as written before the next step, offline too:
    // a write answered done that stored nothing leaves the set the adapter
    // starts from as it was, and the update fails.
    if (ok) ok = CoreCheckOptionRomData(d_, code, size, buffer.data(), size) == 0;
    if (online_) print(ok ? "Success" : "Failed");
    if (ok) ++counted_;
    status = ok ? 0 : failure;
    OSSSleep(2);
    // A failed header leaves the adapter on its running set: the second is
    // not written, and the caller puts back every header tried (the first
    // may already name the new set active) with the regions before them.
    if (!ok) break;
  }
  return status;
}

std::vector<uint8_t> VarekFlow::statusRegion(uint32_t code) const {
  uint32_t size = 0;
  const std::vector<uint8_t> &header = code == kPrimaryStatus ? primary_ : secondary_;
  if (!layoutSize(code, &size) || size < IMAGE_STATUS_HEADER_SIZE || header.size() != IMAGE_STATUS_HEADER_SIZE)
    return {};
  std::vector<uint8_t> buffer(size, 0xFF);
  memcpy(buffer.data(), header.data(), IMAGE_STATUS_HEADER_SIZE);
  return buffer;
}

uint8_t VarekFlow::headersSet() {
  imagestatus::HeaderState state[2];
  const uint32_t codes[2] = {kPrimaryStatus, kSecondaryStatus};
  for (int i = 0; i < 2; ++i) {
    uint32_t size = 0;
    if (!layoutSize(codes[i], &size) || size < IMAGE_STATUS_HEADER_SIZE) return 0;
    std::vector<uint8_t> region(size);
    if (getHBAOptionROMInfos(d_, region.data(), size, codes[i]) != 0) return 0;
    auto *h = reinterpret_cast<ImageStatusHeader *>(region.data());
    if (!CoreIsImageStatusRegionValid(h, IMAGE_STATUS_SIGNATURE_VAREK)) return 0;
    state[i] = StatusCopy(CoreGetImageStatusMask(h), CoreGetImageStatusGenerationNumber(h));
  }
  return imagestatus::ActiveSet(state[0], state[1]);
}

uint32_t VarekFlow::keepInPlace(uint8_t set) {
  const uint8_t running = runningSet();
  journal_.switchSets(running, set);
  for (const PlannedWrite &w : writes_) {
    const uint32_t theirs = w.code == 0xD2 ? 0xD2 : GetActualRegionToUpdate(w.code, nullptr, running);
    if (w.region != theirs || journal_.before(w.region)) continue;
    std::vector<uint8_t> old(w.data.size());
    // Contents that cannot be read could not be put back: nothing is written.
    if (getHBAOptionROMInfos(d_, old.data(), static_cast<uint32_t>(old.size()), w.region) != 0 ||
        !journal_.keepRead(w.region, old))
      return validationFailure(w.failure, FormatText("Unable to read flash region 0x%x of HBA %u (%s)!", w.region,
                                                     d_->Instance, model_));
    inPlace_ = true;
  }
  return 0;
}

bool VarekFlow::restoreInPlace(uint16_t *resetDisable) {
  // A region that could not be put back stays in the record: the next
  // command of the tool puts it back first.
  return journal_.putBack([this, resetDisable](uint32_t code, uint8_t *data, uint32_t size) {
    return AppUpdateOptionRomEx3(d_, data, code, size, resetDisable);
  });
}

uint32_t VarekFlow::undo(uint32_t status, uint8_t set, uint16_t *resetDisable) {
  // The switch is put back first (it was written last): a put-back that
  // stops there leaves the written set active, every region of it written
  // and read back. Where the running set itself was written there is no
  // switch, and a put-back that stops leaves it mixed: a failure.
  if (restoreInPlace(resetDisable) || set == runningSet() || headersSet() != set) return status;
  PADMLogMessage(CORE_MSG_DEBUG, "VarekFlashUpdate: set %u stays active", set);
  return 0;
}

uint32_t VarekFlow::recordPending(bool withSwitch) {
  // Nothing in place and no switch: nothing the record would settle.
  if (!inPlace_ && !withSwitch) return 0;
  bool kept = true;
  // The headers as read, and what the switch writes there.
  for (uint32_t code : {kPrimaryStatus, kSecondaryStatus}) {
    const std::vector<uint8_t> after = withSwitch ? statusRegion(code) : std::vector<uint8_t>();
    if (after.empty()) continue;
    const std::vector<uint8_t> &old = code == kPrimaryStatus ? oldPrimary_ : oldSecondary_;
    kept = kept && journal_.keepRead(code, old) && journal_.finishWith(code, after);
  }
  // The memo block the written set gets once active, made from what the
  // region holds now.
  uint32_t memoSize = 0;
  if (layoutSize(FLASH_MEMO_REGION, &memoSize) && memoSize > 0) {
    std::vector<uint8_t> memo(memoSize);
    if (getHBAOptionROMInfos(d_, memo.data(), memoSize, FLASH_MEMO_REGION) == 0 &&
        UpdateFlashMemoBlockData(d_, memo.data(), memoSize, &versions_) == 0) {
      memo_ = std::move(memo);
      kept = kept && journal_.finishWith(FLASH_MEMO_REGION, memo_);
    }
  }
  // A settling that finds the written set active writes what the switch
  // and the memo block have not written yet.
  if (!kept || !journal_.record())
    return validationFailure(VAREK_UPDATE_NOTHING_WRITTEN,
                             FormatText("Unable to record the flash update of HBA %u (%s)!", d_->Instance, model_));
  return 0;
}

uint32_t VarekFlow::settlePending() {
  switch (hbacore::SettlePendingUpdate(d_, layout_)) {
    case hbacore::Settled::kNone:
    case hbacore::Settled::kSetAside:
    case hbacore::Settled::kStale: return 0;
    case hbacore::Settled::kNotAside:
      return entryFailure(VAREK_UPDATE_NOTHING_WRITTEN,
                          FormatText("Unable to set aside the unusable record of an interrupted flash update of HBA "
                                     "%u (%s)!", d_->Instance, model_),
                          true);
    case hbacore::Settled::kDone:
      print(FormatText("The interrupted flash update of HBA %u (%s) had completed.", d_->Instance, model_));
      return 0;
    case hbacore::Settled::kUndone:
      print(FormatText("The interrupted flash update of HBA %u (%s) was undone.", d_->Instance, model_));
      return 0;
    case hbacore::Settled::kUnreadable:
      return entryFailure(36, FormatText("Unable to read image status region of HBA %u (%s)!", d_->Instance, model_),
                          true);
    case hbacore::Settled::kNotUndone: break;
  }
  return entryFailure(VAREK_UPDATE_NOTHING_WRITTEN,
                      FormatText("Unable to undo the interrupted flash update of HBA %u (%s)!", d_->Instance, model_),
                      true);
}

void VarekFlow::writeMemo() {
  // Noted first: a cut in its middle leaves the block to the settling.
  if (!memo_.empty() && !journal_.note(FLASH_MEMO_REGION, memo_.data(), static_cast<uint32_t>(memo_.size())))
    PADMLogMessage(CORE_MSG_ERROR, "VarekFlashUpdate: the write of the flash memo block could not be noted");
  if (UpdateFlashMemoBlockRegion(d_, &versions_) == 0) return;
  PADMLogMessage(CORE_MSG_DEBUG, "VarekFlashUpdate: the flash memo block is written again");
  if (UpdateFlashMemoBlockRegion(d_, &versions_) == 0) return;
  PADMLogMessage(CORE_MSG_ERROR, "VarekFlashUpdate: the flash memo block of HBA %u could not be written: it still "
                                 "describes the images before the update", d_->Instance);
  print("The flash memo block still describes the images before the update.");
}

// The VPD version keywords of the offline flow; the VPD status.
int VarekFlow::vpdOffline(uint16_t resetDisable) {
  uint32_t seq[4] = {0};
  InitVarekVpdUpdateSequence(seq, 4, chipRev_, 1);
  int vpd = kVpdStatusError;
  for (int i = 0; i < 4; ++i) {
    uint32_t size = 0;
    if (!layoutSize(seq[i], &size)) continue;
    const uint32_t check = CheckForValidVpdRegion(d_, seq[i], size);
    if (check != 0) {
      vpd = check == kBlankVpd ? 0 : static_cast<int>(check);
      continue;
    }
    progress(FormatText("Updating Adapter FC VPD %d... ", i));
    if (UpdateAndRestoreOrviaFcVPD(d_, &versions_, size, seq[i], resetDisable) != 0) {
      print("Unsuccessful");
      vpd = kVpdStatusError;
    } else {
      print("Success");
      vpd = 0;
    }
    OSSSleep(5);
  }
  return vpd;
}

int VarekFlow::vpdOnline() {
  uint32_t seq[4] = {0};
  InitVarekVpdUpdateSequence(seq, 4, chipRev_, 1);
  int vpd = -1;
  bool accepted = false;
  for (int i = 0; i < 4; ++i) {
    uint32_t size = 0;
    if (!layoutSize(seq[i], &size)) continue;
    const uint32_t check = CheckForValidVpdRegion(d_, seq[i], size);
    if (check != 0) {
      if (!accepted) vpd = static_cast<int>(check);
      continue;
    }
    if (!accepted) vpd = 0;
    accepted = true;
    progress(FormatText("Updating Adapter FC VPD %d... ", i));
    if (UpdateAndRestoreOrviaFcVPD(d_, &versions_, size, seq[i], 1) != 0) {
      print("Unsuccessful");
      vpd = kVpdStatusError;
    } else {
      print("Success");
      progress(FormatText("Verifying Adapter FC VPD %d...", i));
      OSSSleep(1);
      print("Success");
      if (vpd != kVpdStatusError) vpd = 0;
    }
  }
  return vpd;
}

void SetHeader(std::vector<uint8_t> &header, bool active, bool setGeneration, uint16_t generation) {
  if (header.size() != IMAGE_STATUS_HEADER_SIZE) return;
  if (active)
    header[0] |= 1;
  else
    header[0] &= static_cast<uint8_t>(~1u);
  if (setGeneration) {
    header[1] = static_cast<uint8_t>(generation);
    header[2] = static_cast<uint8_t>(generation >> 8);
  }
  CoreCalculateChecksum32(header.data(), IMAGE_STATUS_HEADER_SIZE, IMAGE_STATUS_CHECKSUM_OFFSET);
}

uint32_t VarekFlow::runOffline(uint16_t disableReset) {
  uint32_t st = entryChecks();
  if (st == 0) st = probeFile();
  if (st != 0) return st;
  // From the first read of the adapter's flash to the last write no other
  // process changes the adapter: a second update waits, then starts from
  // the status headers this one leaves.
  hbacore::AdapterChangeLock lock(d_);
  if (!lock.held()) return busy();
  st = readLayout();
  if (st == 0) st = settlePending();
  if (st == 0) st = readBootCode(kBootCode);
  if (st == 0) st = readFile(false);
  if (st != 0) return st;
  info_ = SubSystemInfo{ssvid_, ssdid_, d_->Instance, requestRegion(), sdm::DeviceId(d_), chipRev_, {}};
  memcpy(info_.Model, model_, sizeof info_.Model);
  st = readStatusCopies();
  if (st != 0) return st;
  uint16_t np = 0, ns = 0;
  bool rewrite = VarekOfflineStatusDecision(pMask_, pGen_, sMask_, sGen_, &np, &ns) != 0;
  st = validateAndCombine();
  if (st != 0) return st;
  uint8_t set = 1;
  if (runningSet() == 1 && secondaryWritable()) {
    // The adapter starts from its primary set: writing it in place would
    // leave nothing valid to start from if the power failed half way. The
    // secondary set is written and made active instead, as the online
    // update does; the running set stays as it is until the status headers
    // switch.
    set = 2;
    rewrite = true;
    const uint16_t newer = pGen_ > sGen_ ? pGen_ : sGen_;
    SetHeader(secondary_, true, true, newer >= 0xFFFE ? 1 : static_cast<uint16_t>(newer + 1));
    SetHeader(primary_, false, false, 0);
    PADMLogMessage(CORE_MSG_DEBUG, "VarekFlashUpdate: primary set running, the secondary set is written");
  } else if (rewrite) {
    SetHeader(primary_, true, true, np);
    SetHeader(secondary_, false, true, ns);
  }
  st = planWrites(set);
  if (st == 0) st = keepInPlace(set);
  if (st == 0) st = recordPending(rewrite);
  if (st != 0) return st;
  print("Success");
  uint16_t resetDisable = disableReset;
  needReboot_ = disableReset != 0;
  file_.clear();
  print(updatingText());
  // The written set's regions first, then the image status that makes it
  // active: a write failing on the way leaves the adapter on the set it
  // starts from now.
  // Regions the running set uses too are written in place: they get their
  // old contents back when the update fails, so that the adapter starts
  // from its running set as it was.
  st = writeRegions(&resetDisable);
  if (st == 0) st = readBackRegions();
  if (st == 0 && rewrite) st = writeImageStatus(set, &resetDisable);
  if (st != 0) st = undo(st, set, &resetDisable);
  if (st != 0) {
    UpdateVpdRetCode(kVpdStatusError);
    print(kTextVpdErrors);
    return st;
  }
  // The written set is the one the adapter starts from, with every region
  // it shares as written. Its memo block is written before the record goes:
  // a cut before that leaves the block to the settling.
  OSSSleep(10);
  writeMemo();
  clearPending();
  const int vpd = vpdOffline(resetDisable);
  UpdateVpdRetCode(vpd);
  print(vpd != 0 ? kTextVpdErrors : needReboot_ ? kTextReboot : kTextSaved);
  return 0;
}

uint32_t VarekFlow::runOnline(uint16_t disableReset) {
  PADMLogMessage(CORE_MSG_DEBUG, "VarekOnlineFlashUpdate: disableReset=%u", disableReset);
  uint32_t st = entryChecks();
  if (st != 0) return st;
  // The PCI subsystem ids must be those the NVRAM holds.
  const uint32_t nvramSsvid = ssvid_, nvramSsdid = ssdid_;
  ssvid_ = sdm::Get16(d_->DeviceChipProperty, 4);
  ssdid_ = sdm::Get16(d_->DeviceChipProperty, 6);
  if (ssvid_ != nvramSsvid)
    return entryFailure(11, FormatText("Adapter subsystem vendor Id mismatched (pci ssvid=0x%X nvram ssvid=0x%X)",
                                       ssvid_, nvramSsvid));
  if (ssdid_ != nvramSsdid)
    return entryFailure(11, FormatText("Adapter subsystem device Id mismatched (pci ssdid=0x%X nvram ssdid=0x%X)",
                                       ssdid_, nvramSsdid));
  info_ = SubSystemInfo{ssvid_, ssdid_, d_->Instance, requestRegion(), sdm::DeviceId(d_), chipRev_, {}};
  memcpy(info_.Model, model_, sizeof info_.Model);
  uint64_t capability = 0;
  if (CheckFlashUpdateCapabilities(d_, &capability) != 0)
    return entryFailure(1203, FormatText("Option is unsupported with HBA %u (%s)!", d_->Instance, model_));
  st = probeFile();
  if (st != 0) return st;
  hbacore::AdapterChangeLock lock(d_);
  if (!lock.held()) return busy();
  st = readLayout();
  if (st == 0) st = settlePending();
  if (st == 0) st = readFile(true);
  if (st != 0) return st;
  st = readStatusCopies();
  if (st != 0) return st;
  if (primary_.size() != IMAGE_STATUS_HEADER_SIZE || secondary_.size() != IMAGE_STATUS_HEADER_SIZE)
    return entryFailure(115, kTextNoMemory);
  st = readBootCode(pMask_ == 1 ? kBootCode : kBootCodeSecondary);
  if (st != 0) return st;
  PADMLogMessage(CORE_MSG_DEBUG, "VarekOnlineFlashUpdate: flash layout version %u", GetAdapterFlashLayoutVersion(d_));
  st = validateAndCombine();
  if (st != 0) return st;
  uint16_t generation = 0;
  const uint8_t set = VarekOnlineSetChoice(pMask_, pGen_, sMask_, sGen_, secondaryWritable(), &generation);
  PADMLogMessage(CORE_MSG_DEBUG, "VarekOnlineFlashUpdate: set %u written, generation %u", set, generation);
  SetHeader(primary_, set == 1, set == 1, generation);
  SetHeader(secondary_, set == 2, set == 2, generation);
  st = planWrites(set);
  if (st == 0) st = keepInPlace(set);
  if (st != 0) return st;
  print("Success");
  uint32_t status = static_cast<uint32_t>(GetAdapterFlashComponentsVersion(d_, &current_));
  print(updatingText());
  file_.clear();
  uint32_t token = 0;
  uint32_t start = SDStartFlashUpdate(d_->DeviceHandle, 0, &token);
  if (start == SD_STATUS_SESSION_OPEN)
    return entryFailure(525, FormatText("Flash update session in progress, please wait %u minutes and try again.", 15u),
                        true);
  if (start != SD_STATUS_OK) {
    print(FormatText("Flash update failed on this HBA %u with error (0x%x) (%s)!", d_->Instance, start,
                     SDGetErrorString(start)));
    return VAREK_UPDATE_ACTIVATE_FAILED;
  }
  UpdateFlashAccessAdapterEntry(d_, token);
  needReboot_ = false;
  uint16_t resetDisable = 1;
  if (status == 0) {
    status = recordPending(true);
    if (status == 0) status = writeRegions(&resetDisable);
    // The MPI and PEP regions are shared by both sets: a failure puts
    // back what the running set had there.
    if (status != 0) restoreInPlace(&resetDisable);
  }
  OSSSleep(5);
  int vpd = -1;
  if (status == 0) {
    // The written set becomes the one the adapter starts from.
    status = writeImageStatus(set, &resetDisable);
    OSSSleep(2);
    if (status != 0) status = undo(status, set, &resetDisable);
    if (status == 0) {
      writeMemo();
      clearPending();
      vpd = vpdOnline();
    }
  }
  UpdateVpdRetCode(status == 0 ? vpd : static_cast<int>(kVpdStatusError));
  const uint32_t end = hbacore::EndFlashUpdateSession(d_->DeviceHandle, token);
  if (status != 0) {
    print(kTextVpdErrors);
    return status;
  }
  // From here on the image status names the written set: it is the one the
  // adapter starts from, whatever follows. A session that would not end or
  // an activation that failed leaves the new images to run after a reboot,
  // which is what the answer says.
  if (end != SD_STATUS_OK) {
    PADMLogMessage(CORE_MSG_DEBUG,
                   "VarekOnlineFlashUpdate: ending the session failed 0x%x (%s): set %u runs after a reboot", end,
                   SDGetErrorString(end), set);
    print(vpd == 0 ? kTextReboot : kTextVpdErrors);
    return VAREK_UPDATE_REBOOT;
  }
  UpdateFlashAccessAdapterEntry(d_, 0);
  if (needReboot_) {
    print(vpd == 0 ? kTextReboot : kTextVpdErrors);
    return VAREK_UPDATE_REBOOT;
  }
  const uint32_t answer = AppActivateOnlineFlashUpdate(d_);
  if (answer == 0) {
    print(vpd == 0 ? kTextSaved : kTextVpdErrors);
    return 0;
  }
  if (answer != kResetDisabled && answer != SD_STATUS_REBOOT_REQUIRED)
    PADMLogMessage(CORE_MSG_DEBUG, "VarekOnlineFlashUpdate: activation failed 0x%x (%s): set %u runs after a reboot",
                   answer, SDGetErrorString(answer), set);
  print(vpd == 0 ? kTextReboot : kTextVpdErrors);
  return answer == SD_STATUS_REBOOT_REQUIRED ? VAREK_UPDATE_ACTIVATE_REBOOT : VAREK_UPDATE_REBOOT;
}

}  // namespace

extern "C" {

int VarekOfflineStatusDecision(uint8_t p, uint16_t pg, uint8_t s, uint16_t sg, uint16_t *np, uint16_t *ns) {
  uint16_t a = 0, b = 0;
  if (p == kStatusUnknown || s == kStatusUnknown || (p == 1 && s == 0)) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s", p == 1 && s == 0 ? "Primary region is active" : "Image status unknown");
    return 0;
  }
  if (p == 0 && s == 1) {
    PADMLogMessage(CORE_MSG_DEBUG, "Secondary region is active");
    a = sg;
    b = static_cast<uint16_t>(sg - 1);
  } else {
    PADMLogMessage(CORE_MSG_DEBUG, "Adapter is in unknown state!");
    a = sg > pg ? sg : sg == pg ? static_cast<uint16_t>(sg + 1) : pg;
    b = sg > pg ? static_cast<uint16_t>(sg - 1) : sg;
  }
  if (a == 0xFFFF) {
    a = 1;
    b = 0;
  }
  if (np) *np = a;
  if (ns) *ns = b;
  return 1;
}

uint8_t VarekOnlineSetChoice(uint8_t p, uint16_t pg, uint8_t s, uint16_t sg, uint8_t secondaryWritable,
                             uint16_t *newGen) {
  const uint16_t larger = pg > sg ? pg : sg;
  const uint16_t sgLess = static_cast<uint16_t>(sg - 1);
  uint8_t set = 1;
  uint16_t g = 0;
  if (p == kStatusUnknown || s == kStatusUnknown) {
    g = static_cast<uint16_t>((pg > sgLess ? pg : sgLess) + 1);
    // A valid primary beside an invalid secondary is what the adapter
    // starts from: the secondary set takes the update.
    if (p != kStatusUnknown && secondaryWritable) set = 2;
  } else if (p == 1 && s == 0) {
    set = 2;
    g = static_cast<uint16_t>(larger + 1);
  } else if (p == 0 && s == 1) {
    g = static_cast<uint16_t>(larger + 1);
  } else if (pg < sg) {
    g = static_cast<uint16_t>(sg + 1);
  } else if (pg > sg) {
    set = 2;
    g = static_cast<uint16_t>(pg + 1);
  } else {
    // Equal masks and generations: the adapter starts from the primary set,
    // so the secondary set takes the update where the flash has it.
    g = static_cast<uint16_t>((pg > sgLess ? pg : sgLess) + 1);
    if (secondaryWritable) set = 2;
  }
  if (g == 0xFFFF) g = 1;
  if (newGen) *newGen = g;
  return set;
}

uint32_t VarekFlashUpdate(SDMDevice *device, const char *path, uint16_t disableReset) {
  if (!device) return 8;
  VarekFlow flow(device, path, false);
  return flow.runOffline(disableReset);
}

uint32_t VarekOnlineFlashUpdate(SDMDevice *device, const char *path, uint16_t disableReset) {
  if (!device) return 8;
  VarekFlow flow(device, path, true);
  return flow.runOnline(disableReset);
}

uint32_t CheckFlashUpdateCapabilities(SDMDevice *device, uint64_t *capability) {
  if (!device) return 8;
  uint64_t value = 0;
  const uint32_t st = SDGetFlashUpdateCapabilities(device->DeviceHandle, 0, &value);
  if (capability) *capability = value;
  return st == SD_STATUS_OK && (value == 2 || value == 4 || value == 8) ? 0 : 1203;
}

uint32_t GetAdapterFlashActiveRegionInfo(SDMDevice *device, uint32_t region, uint8_t *active, uint16_t *generation) {
  if (!device) return 8;
  if (region != 0x95 && region != 0x96 && region != 0x125 && region != 0x126) return 36;
  // The header alone: the rest of the region says nothing of it.
  std::vector<uint8_t> buffer;
  if (hbacore::RegionHeads(device).read(region, IMAGE_STATUS_HEADER_SIZE, buffer) != 0 ||
      buffer.size() < IMAGE_STATUS_HEADER_SIZE)
    return 0xFFFFFFFFu;
  const auto *h = reinterpret_cast<const ImageStatusHeader *>(buffer.data());
  const uint32_t signature =
      CoreDeviceFamily(device)->dualBank == kDualBankVarek ? IMAGE_STATUS_SIGNATURE_VAREK : IMAGE_STATUS_SIGNATURE_DOVO;
  if (!CoreIsImageStatusRegionValid(h, signature)) return 35;
  if (CoreGetImageStatusMask(h) == 1) {
    if (active) *active = 1;
    if (generation) *generation = CoreGetImageStatusGenerationNumber(h);
  }
  return 0;
}

int UpdateGenericImageRegion(uint8_t *buffer, const uint8_t *image, const ILT_Region_t *entry, uint32_t imageLength) {
  return UpdateCNAFirmware(buffer, image, entry, imageLength);
}

int CombineVarekImage(uint8_t *buffer, const ILT_Region_t *entry, const uint8_t *image, const SubSystemInfo *info,
                      uint32_t imageLength) {
  if (!entry) return 0;
  switch (entry->regionType) {
    case 0x01: return UpdateCNAFirmware(buffer, image, entry, imageLength) == 1 ? 0 : -32;
    case kBootCode:
      return info && UpdateCNAFCoEBootCode(buffer, image, entry, info, info->DeviceId, imageLength) ? 0 : -27;
    case 0x66: return UpdateGenericImageRegion(buffer, image, entry, imageLength) ? 0 : -30;
    case 0x9E: return UpdateGenericImageRegion(buffer, image, entry, imageLength) ? 0 : -26;
    case 0xD1: return UpdateGenericImageRegion(buffer, image, entry, imageLength) ? 0 : -28;
    case 0xD2: return UpdateGenericImageRegion(buffer, image, entry, imageLength) ? 0 : -31;
    case 0xD3:
    case 0xE1: UpdateGenericImageRegion(buffer, image, entry, imageLength); return 0;
    default: return 0;
  }
}

uint32_t CombineVarekImageComponentsInBuffer(uint8_t *buffer, const uint8_t *image, uint16_t, int16_t cardType,
                                             const SubSystemInfo *info, uint16_t chipRevision, uint32_t imageLength) {
  return hbacore::CombineMatchingComponents(buffer, image, cardType, info, chipRevision, imageLength,
                                            CombineVarekImage);
}

}  // extern "C"

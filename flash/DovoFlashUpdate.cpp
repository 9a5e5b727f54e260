#include "flash/DovoFlashUpdate.h"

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
#include "core/CoreInit.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/OsLayer.h"
#include "core/PortIdentity.h"
#include "flash/ActiveRegions.h"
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
#include "flash/ImageStatusFlip.h"
#include "flash/ImageStatusRegions.h"
#include "flash/MultibootVersion.h"
#include "flash/OnlineActivation.h"
#include "flash/OptionRomRequest.h"
#include "flash/PreservedAreas.h"
#include "flash/RegionJournal.h"
#include "flash/VarekFlashUpdate.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using hbacore::FormatText;

constexpr uint32_t kResetDisabled = 0x20000100u;
constexpr uint32_t kLockdown = 0x20000113u;
constexpr uint32_t kWholeImage = 0xFF;
constexpr uint32_t kSlots = 20;
constexpr uint32_t kBootCode = 0x07;
constexpr uint32_t kExpBootCode = 0x11;
constexpr uint32_t kFcBoardConfig = 0xBA;
constexpr uint32_t kFirmware = 0x01;
constexpr uint32_t kSignature = 0x9E;
// CoreGetAdapterFlashActiveRegions: an image status region unreadable.
constexpr int32_t kStatusRegionUnreadable = -20;

const uint32_t kSetPrimary[] = {0x9E, 0x07, 0x11, 0xD2, 0xD1, 0xCF, 0x13, 0x101,
                                0xD3, 0x102, 0x103, 0xBA, 0x01, 0xDF, 0x95, 0x125};
const uint32_t kSetSecondary[] = {0x9F, 0x09, 0x0A, 0x105, 0xF1, 0x106, 0x107, 0x108,
                                  0xF0, 0x109, 0x10A, 0x10B, 0x02, 0x211, 0x96, 0x126};

// The region handlers: version type (0: none), whether a changed version
// needs a reboot, whether the chip revision is checked, failure status and
// texts.
struct Handler {
  uint32_t code;
  uint32_t versionType;
  bool rebootOnChange;
  bool revisionChecks;
  uint32_t failure;
  const char *progress;
  const char *verify;
};

const Handler kHandlers[] = {
    {kSignature, 0, false, false, 510, "Updating Adapter Signature... ", nullptr},
    {kBootCode, 1, false, false, 458, "Updating Adapter FC Boot Code... ", "Verifying Adadpter FC Boot Code... "},
    {kExpBootCode, 2, false, false, 466, "Updating Adapter FC Exp. Boot Code... ",
     "Verifying Adapter Exp. FC Boot Code.... "},
    {0xD2, 9, false, true, 527, "Updating Adapter PEP softROM version %02d.%02d.%02d... ",
     "Verifying Adapter PEP softROM... "},
    {0xD1, 10, true, true, 512, "Updating Adapter PEP Fw version %02d.%02d.%02d... ", "Verifying Adapter PEP FW... "},
    {0xCF, 5, true, true, 530, "Updating Adapter PEP Board Configs version %x.%x.%x... ",
     "Verifying Adapter PEP Board Config... "},
    {0x13, 7, true, true, 532, "Updating Adapter Fw Preload Area version %d.%d.%d... ",
     "Verifying Adapter Fw Preload Area... "},
    {0x101, 3, false, true, 528, "Updating Adapter MPI softROM version %02d.%02d.%02d...",
     "Verifying Adapter MPI softROM... "},
    {0xD3, 11, true, true, 511, "Updating Adapter MPI Fw version %02d.%02d.%02d... ", "Verifying Adapter MPI Fw... "},
    {0x102, 4, true, true, 529, "Updating Adapter PCIe Serdes version %02d.%02d.%02d... ",
     "Verifying Adapter PCIe Serdes... "},
    {0x103, 8, false, true, 533, "Updating Adapter FC softROM version %d.%d.%d... ", "Verifying Adapter FC softROM... "},
    {kFcBoardConfig, 6, false, true, 531, "Updating Adapter FC Board Configs version %0x.%x.%x... ",
     "Verifying Adapter FC Board Config... "},
    {kFirmware, 12, false, false, 459, "Updating Adapter FC RISC Fw version %02d.%02d.%02d... ",
     "Verifying Adapter FC RISC Firmware... "},
};

DovoBeforeActivationStep gBeforeActivation = nullptr;
void *gBeforeActivationContext = nullptr;

const Handler *HandlerOf(uint32_t code) {
  for (const Handler &h : kHandlers)
    if (h.code == code) return &h;
  return nullptr;
}

// The component's version bytes in the image's record, for the texts.
const uint8_t *VersionBytes(const SFlashComponentsVersion &v, uint32_t code) {
  switch (code) {
    case 0xD2: return v.PepSoftRomVersion;
    case 0xD1: return v.PepFwVersion;
    case 0xCF: return v.PepBoardConfigVersion;
    case 0x13: return v.FwPreloadVersion;
    case 0x101: return v.MpiSoftRomVersion;
    case 0xD3: return v.MpiFwVersion;
    case 0x102: return v.PcieSerdesVersion;
    case 0x103: return v.FcSoftRomVersion;
    case kFcBoardConfig: return v.FcBoardConfigVersion;
    case kFirmware: return v.RiscFwVersion;
    default: return nullptr;
  }
}

struct PlannedWrite {
  const Handler *handler;
  uint32_t region;
  std::vector<uint8_t> data;
  uint64_t attribute;
  bool reboot;  // a changed version that needs a reboot
};

PEPBrdCfgAdapterInfo StampIdentity(const SubSystemInfo *info) {
  PEPBrdCfgAdapterInfo id{};
  id.SubVendorId = info->SubVendorId;
  id.SubDeviceId = info->SubDeviceId;
  id.Instance = info->Instance;
  id.RegionCode = info->RequestedRegion;
  id.DeviceId = info->DeviceId;
  id.ChipRevision = info->ChipRevision;
  memcpy(id.ModelName, info->Model, sizeof id.ModelName);
  return id;
}

int CopyAndStamp(uint8_t *buffer, const uint8_t *image, const ILT_Region_t *entry, const SubSystemInfo *info,
                 uint32_t imageLength, uint32_t (*stamp)(uint8_t *, uint32_t, const PEPBrdCfgAdapterInfo *)) {
  if (!info || !UpdateCNAFirmware(buffer, image, entry, imageLength)) return 0;
  const PEPBrdCfgAdapterInfo id = StampIdentity(info);
  const uint32_t offset = HLPR_GetDoubleWord(entry->offsetLow, entry->offsetHigh);
  const uint32_t length = HLPR_GetDoubleWord(entry->sizeLow, entry->sizeHigh);
  return stamp(buffer + offset, length, &id) == 0 ? 1 : 0;
}

class DovoFlow {
 public:
  explicit DovoFlow(SDMDevice *device, const char *path)
      : d_(device), path_(path ? path : ""), journal_(device, hbacore::PendingKind::kDovoSwitch) {}
  uint32_t run();

 private:
  // Reports: plain, closing and quiet.
  uint32_t plain(uint32_t status, const std::string &text) {
    if (bXmlOutPut)
      XML_EmitStatusMessage(1, text.c_str(), 0, 0, 0);
    else
      pafxPrint(text.c_str());
    return status;
  }
  uint32_t closing(uint32_t status, const std::string &text) {
    if (bXmlOutPut) {
      XML_EmitHBAHeaderFooter(nullptr, 0, 1);
      if (bAllHBA)
        XML_EmitStatusMessageNoRebootOption(1, text.c_str(), 0, 0);
      else
        XML_EmitStatusMessage(1, text.c_str(), 0, 0, 0);
    } else {
      pafxPrint(text.c_str());
    }
    return status;
  }
  void quiet(const std::string &text) {
    if (!bXmlOutPut) pafxPrint(text.c_str());
  }
  void progress(const std::string &text) {
    if (!bXmlOutPut) pafxDiagnosticsPrint(text.c_str());
  }
  uint32_t validation(uint32_t status, const std::string &text) {
    quiet("Failed");
    quiet(text);
    return status;
  }
  std::string ids() const { return hbacore::AdapterIds(d_->Instance, model_, ssdid_, ssvid_); }
  uint32_t fileFailure(hbacore::ImageFile result) {
    const hbacore::FileFailure f = hbacore::ImageFileFailure(result, path_, ids());
    return f.entry ? closing(f.status, f.text) : validation(f.status, f.text);
  }
  bool layoutSize(uint32_t code, uint32_t *size) const {
    for (const hbacore::RegionEntry &e : layout_)
      if (e.code == code) {
        *size = e.size;
        return true;
      }
    return false;
  }
  uint32_t backup(uint32_t region, std::vector<uint8_t> &copy, const char *what);
  uint32_t validateAndCombine();
  uint32_t plan();
  uint32_t write();
  uint32_t commit();
  // The switch's writes (both image status regions, then both auxiliary
  // ones when the board configuration was written), each region read and
  // kept, and recorded: false when that cannot be done (nothing written).
  bool planSwitch(uint8_t writtenSet);
  hbacore::RegionJournal::Write statusWriter();
  // The switch's writes [from, to), each read back: false at the first
  // that fails.
  bool writeSwitch(size_t from, size_t to);
  // A switch failed: every region it wrote gets its old contents back
  // (status stays), else the answer is what the headers now put in effect.
  uint32_t undoSwitch(uint32_t status, uint8_t writtenSet);
  // The answer of a switch that could not be undone, by a fresh read of the
  // image status headers: with the written set in effect the rest of the
  // switch is written and the update is done (0); else status, the record
  // kept for the next command.
  uint32_t inEffect(uint32_t status, uint8_t writtenSet);
  uint32_t finish(uint32_t status);

  SDMDevice *d_;
  std::string path_;
  char model_[33] = {0};
  uint32_t ssdid_ = 0, ssvid_ = 0;
  uint16_t chipRev_ = 0;
  SubSystemInfo info_{};
  std::vector<uint8_t> image_, flash_;
  std::vector<hbacore::RegionEntry> layout_;
  ActiveRegions active_{};
  std::vector<uint8_t> bootBackup_, fbcBackup_;
  SFlashComponentsVersion imageVersions_{}, adapterVersions_{};
  int16_t cardType_ = -1;
  uint32_t sequence_[kSlots] = {0};
  std::vector<PlannedWrite> writes_;
  bool needReboot_ = false, fbcWritten_ = false;
  uint32_t written_ = 0;
  // The image status switch: its writes in order, and its record.
  hbacore::RegionJournal journal_;
  std::vector<imagestatus::RegionWrite> switch_;
};

uint32_t DovoFlow::backup(uint32_t region, std::vector<uint8_t> &copy, const char *what) {
  uint32_t size = 0;
  if (!layoutSize(region, &size) || size == 0) return 0;
  copy.assign(size, 0);
  if (SDGetOptionRomEx(d_->DeviceHandle, 0, copy.data(), size, region) != SD_STATUS_OK)
    return plain(36, FormatText("Unable to read %s region of adapter %u (%s)!", what, d_->Instance, model_));
  return 0;
}

uint32_t DovoFlow::validateAndCombine() {
  progress("Validating Flash Image File... ");
  const auto *table = reinterpret_cast<const ILT_Header_t *>(image_.data());
  const uint32_t length = static_cast<uint32_t>(image_.size());
  auto tableFailure = [this](int st) -> uint32_t {
    const hbacore::CheckFailure f = hbacore::ImageCheckFailure(st, d_->Instance, model_, ssdid_, ssvid_);
    return validation(f.status, f.text);
  };
  if (length < sizeof(ILT_Header_t)) return tableFailure(ILT_STATUS_BUFFER_TOO_SMALL);
  int st = ILT_ValidateImageBounds(table, length);
  // A table that does not lie inside the file: not an image.
  if (st == ILT_STATUS_BUFFER_TOO_SMALL) st = ILT_STATUS_BAD_SIGNATURE;
  if (st != 0) return tableFailure(st);
  InitOnlineFlashUpdateSequenceForDovoAdapter(sequence_, kSlots, chipRev_, 1);
  st = ValidateDovoILTImageRegionsToUpdate(table, sequence_, kSlots - 1, chipRev_);
  if (st == 0) st = ValidateDovoILTImageHeader(ssdid_, ssvid_, table, length, chipRev_);
  // The header names no card type of this board (the table lies inside the
  // file by now): the image is not for this adapter, as when the card-type
  // lookup below finds none.
  if (st == ILT_STATUS_BUFFER_TOO_SMALL) return validation(520, "Incorrect flash image for " + ids());
  if (st != 0) return tableFailure(st);
  cardType_ = static_cast<int16_t>(
      ILT_OrviaCardTypeList_GetMyCardTypeFromCardList(table, sdm::DeviceId(d_), ssdid_, ssvid_));
  if (cardType_ == -1) return validation(520, "Incorrect flash image for " + ids());
  const int n = HowManyImagesForCardTypeGeneric(table, static_cast<uint16_t>(cardType_), chipRev_);
  if (ValidateDovoImageComponents(image_.data(), static_cast<uint16_t>(n), cardType_, &imageVersions_, &info_,
                                  length) != n)
    return validation(522, "Incorrect flash image file for " + ids());
  if (static_cast<int>(CombineDovoImageComponentsInBuffer(flash_.data(), image_.data(), static_cast<uint16_t>(n),
                                                          cardType_, &info_, chipRev_, length)) != n)
    return validation(521, FormatText("Failed to modify flash image file '%s'!", path_.c_str()));
  for (uint32_t code : sequence_) {
    uint32_t size = 0;
    if (code == 0 || !layoutSize(code, &size)) continue;
    st = ValidateILTRegionLen(reinterpret_cast<const ILT_Header_t *>(flash_.data()), code, size);
    if (st != 0) return tableFailure(st);
  }
  quiet("Success");
  return 0;
}

// Every region buffer before the first write; a component that does not
// fit, a boot code or board configuration whose adapter data cannot be
// kept, or a firmware for another chip revision refuses the whole update.
uint32_t DovoFlow::plan() {
  if ((g_ptrOptionROMRequest ? g_ptrOptionROMRequest->Region : kWholeImage) != kWholeImage)
    return validation(VAREK_UPDATE_NOTHING_WRITTEN,
                      FormatText("Unable to complete updating all flash regions (%d of %d) of HBA %u (%s)!", 0,
                                 static_cast<int>(kSlots), d_->Instance, model_));
  const auto *table = reinterpret_cast<const ILT_Header_t *>(flash_.data());
  const uint32_t length = static_cast<uint32_t>(flash_.size());
  const uint16_t entries = ILT_Header_GetNumOfRegionEntries(table);
  const uint32_t tableLength = ILT_Header_GetTableLength(table);
  for (uint32_t code : sequence_) {
    uint32_t size = 0;
    const Handler *h = HandlerOf(code);
    // Codes the layout lacks are not written.
    if (!h || !layoutSize(code, &size)) continue;
    for (uint16_t i = 0; entries > 0 && i + 1 < entries; ++i) {
      const ILT_Region_t *e = ILT_Region_GetRegionByIndex(table, i);
      if (!e || e->regionType != code || !CardTypeComapre(e->swapModeCardType, static_cast<uint16_t>(cardType_)) ||
          !HwRevComapre(chipRev_, e->chipRevision))
        continue;
      if (h->revisionChecks && ((e->chipRevision != 0 && e->chipRevision != chipRev_) ||
                                ValidateImageChipRevision(e, chipRev_) != 0)) {
        PADMLogMessage(CORE_MSG_DEBUG, "DovoOnlineFlashUpdate: Skipping Region 0x%x", code);
        continue;
      }
      if (code == kFirmware) {
        const int rev = ValidateImageChipRevision(e, chipRev_);
        if (rev != 0) return validation(static_cast<uint32_t>(rev), "Incorrect flash image (Chip revision mismatched)!");
      }
      const uint32_t offset = HLPR_GetDoubleWord(e->offsetLow, e->offsetHigh);
      const uint32_t bytes = HLPR_GetDoubleWord(e->sizeLow, e->sizeHigh);
      const bool withTable = code == kBootCode || code == kExpBootCode;
      const uint32_t extra = withTable ? tableLength : 0;
      if (offset > length || bytes > length - offset || bytes > size || extra > size - bytes)
        return validation(34, "Incompatible flash image (Region size mismatched)!");
      PlannedWrite w{h, CoreGetAlternateRegion(code, &active_), std::vector<uint8_t>(size, 0xFF), 0, false};
      memcpy(w.data.data(), flash_.data() + offset, bytes);
      if (withTable) memcpy(w.data.data() + bytes, flash_.data(), tableLength);
      if (code == kBootCode && !bootBackup_.empty()) {
        std::vector<uint8_t> current(bootBackup_);
        current.resize(size, 0xFF);
        if (CorePreserveVCXDefaults(d_, current.data(), w.data.data(), size) != 0)
          return validation(458,
                            FormatText("Unable to preserve BIOS default area of HBA %u (%s)!", d_->Instance, model_));
      }
      if (code == kFcBoardConfig && !fbcBackup_.empty() &&
          CorePreserveFCBrdCfgData(d_, fbcBackup_.data(), static_cast<uint32_t>(fbcBackup_.size()), w.data.data(),
                                   size) != 0)
        return validation(531, FormatText("Flash update failed with HBA %u (%s). Error %d!", d_->Instance, model_, 531));
      if (code == kFirmware) GetFirmwareAttribute(w.data.data(), FW_DEVICE_SUPPORT_DOVO, &w.attribute, bytes);
      if (h->versionType) {
        const int cmp = CompareFlashComponentsVersion(d_, &adapterVersions_, &imageVersions_, h->versionType);
        if (cmp != 0 && code == 0x101) PADMLogMessage(CORE_MSG_DEBUG, "MPI SoftROM version changed");
        w.reboot = cmp != 0 && h->rebootOnChange;
      }
      writes_.push_back(std::move(w));
    }
  }
  return 0;
}

uint32_t DovoFlow::write() {
  for (PlannedWrite &w : writes_) {
    const Handler *h = w.handler;
    if (h->code == kFirmware) {
      const uint32_t st = SDSendFlashUpdateFWAttributes(d_->DeviceHandle, 0, w.attribute, 400);
      if (st != SD_STATUS_OK) {
        // The adapter did not accept the new firmware: the update fails
        // with nothing more written.
        PADMLogMessage(CORE_MSG_DEBUG, "DovoOnlineFlashUpdate: firmware attributes refused 0x%x", st);
        return h->failure;
      }
    }
    const uint8_t *v = VersionBytes(imageVersions_, h->code);
    progress(v ? FormatText(h->progress, v[0], v[1], v[2]) : std::string(h->progress));
    if (w.reboot) needReboot_ = true;
    uint16_t resetDisable = 1;
    const uint32_t size = static_cast<uint32_t>(w.data.size());
    const uint32_t st = AppUpdateOptionRomEx3(d_, w.data.data(), w.region, size, &resetDisable);
    bool ok = st == 0 || st == kResetDisabled;
    if (st == kResetDisabled) needReboot_ = true;
    if (ok && h->verify) {
      if (h->code == kFirmware) OSSSleep(5);
      quiet("Success");
      progress(h->verify);
      ok = CoreCheckOptionRomData(d_, w.region, size, w.data.data(), size) == 0;
    } else if (ok && h->code == kSignature) {
      // No verify step of its own, but a set whose signature was not stored
      // whole is not a set to make active: read back at once.
      ok = CoreCheckOptionRomData(d_, w.region, size, w.data.data(), size) == 0;
    }
    OSSSleep(5);
    if (!ok) {
      quiet("Failed");
      PADMLogMessage(CORE_MSG_DEBUG, "Region 0x%x failed to update", w.region);
      return st == kLockdown ? 467 : h->failure;
    }
    quiet("Success");
    if (h->code == kBootCode || h->code == kExpBootCode) {
      const bool exp = h->code == kExpBootCode;
      const SFlashComponentsVersion &iv = imageVersions_;
      for (const std::string &line : hbacore::BootCodeVersionLines(exp ? iv.BiosExpVersion : iv.BiosVersion,
                                                          exp ? iv.FcodeExpVersion : iv.FcodeVersion,
                                                          exp ? iv.EfiExpVersion : iv.EfiVersion, 3, exp))
        quiet(line);
    }
    ++written_;
    if (h->code == kFcBoardConfig) fbcWritten_ = true;
    PADMLogMessage(CORE_MSG_DEBUG, "Region 0x%x successfully updated (%u of %u).", w.region, written_, kSlots);
  }
  return 0;
}

uint32_t DovoFlow::commit() {
  const int memo = UpdateDovoFlashMemoBlockRegion(d_, &imageVersions_);
  if (memo != 0) return static_cast<uint32_t>(memo);
  const bool primaryRuns = active_.ActiveGlobalRegions == 1;
  const uint8_t writtenSet = primaryRuns ? 2 : 1;
  progress(primaryRuns ? "Updating Adapter Secondary Image Status... " : "Updating Adapter Primary Image Status... ");
  // The switch is recorded before its first write: a cut in it, or between
  // the set's switch and the board configuration copy's, leaves the record,
  // whose settling finishes the switch once the written set is active and
  // puts the headers back otherwise.
  if (!planSwitch(writtenSet)) {
    quiet("Failed");
    return 203;
  }
  if (!writeSwitch(0, 2)) {
    quiet("Failed");
    return undoSwitch(203, writtenSet);
  }
  quiet("Success");
  if (fbcWritten_) {
    progress(primaryRuns ? "Updating Adapter Secondary Aux Image Status... "
                         : "Updating Adapter Primary Aux Image Status... ");
    if (!writeSwitch(2, switch_.size())) {
      quiet("Failed");
      // The set just made active would start with the old copy of the board
      // configuration: the set switch is undone as well, so that the adapter
      // starts from its running set as it was and the failure is true.
      return undoSwitch(204, writtenSet);
    }
    quiet("Success");
  }
  journal_.done();
  OSSSleep(2);
  return 0;
}

bool DovoFlow::planSwitch(uint8_t writtenSet) {
  uint32_t signature = 0;
  if (!imagestatus::MainSignature(CoreGetVCXType(d_), &signature)) return false;
  journal_.switchSets(active_.ActiveGlobalRegions, writtenSet);
  const uint32_t codes[] = {imagestatus::kMainPrimary, imagestatus::kMainSecondary, imagestatus::kAuxPrimary,
                            imagestatus::kAuxSecondary};
  for (size_t i = 0; i < (fbcWritten_ ? 4u : 2u); ++i)
    if (journal_.keep(codes[i], imagestatus::kRegionSize) != 0) return false;
  imagestatus::RegionWrite main[2], aux[2];
  if (!imagestatus::PlanMainFlip(*journal_.before(codes[0]), *journal_.before(codes[1]), signature, writtenSet,
                                 main)) {
    PADMLogMessage(CORE_MSG_ERROR, "DovoOnlineFlashUpdate: the image status headers do not flip");
    return false;
  }
  switch_.assign(std::begin(main), std::end(main));
  if (fbcWritten_) {
    if (imagestatus::PlanAuxFlip(*journal_.before(codes[2]), *journal_.before(codes[3]), 1,
                                 static_cast<uint8_t>(CoreGetToolId()), aux) != 0) {
      PADMLogMessage(CORE_MSG_ERROR, "DovoOnlineFlashUpdate: the auxiliary image status headers do not flip");
      return false;
    }
    switch_.insert(switch_.end(), std::begin(aux), std::end(aux));
  }
  for (const imagestatus::RegionWrite &w : switch_)
    if (!journal_.finishWith(w.code, w.bytes)) return false;
  return journal_.record();
}

hbacore::RegionJournal::Write DovoFlow::statusWriter() {
  return [this](uint32_t code, uint8_t *data, uint32_t size) -> uint32_t {
    uint16_t resetOption = 0;
    return CoreUpdateOptionRomEx(d_, data, code, size, &resetOption) == 0 ? 0 : SD_STATUS_GENERAL_FAILURE;
  };
}

bool DovoFlow::writeSwitch(size_t from, size_t to) {
  for (size_t i = from; i < to && i < switch_.size(); ++i) {
    std::vector<uint8_t> bytes = switch_[i].bytes;
    uint32_t st = 0;
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    if (journal_.write(switch_[i].code, bytes.data(), size, statusWriter(), &st) !=
        hbacore::RegionJournal::Written::kYes) {
      PADMLogMessage(CORE_MSG_ERROR, "DovoOnlineFlashUpdate: image status region 0x%x not written (0x%x)",
                     switch_[i].code, st);
      return false;
    }
  }
  return true;
}

uint32_t DovoFlow::undoSwitch(uint32_t status, uint8_t writtenSet) {
  if (journal_.putBack(statusWriter())) {
    PADMLogMessage(CORE_MSG_DEBUG, "DovoOnlineFlashUpdate: switch undone; set %u and its board configuration copy "
                                   "as they were", active_.ActiveGlobalRegions);
    return status;
  }
  return inEffect(status, writtenSet);
}

uint32_t DovoFlow::inEffect(uint32_t status, uint8_t writtenSet) {
  AdapterFlashActiveRegions now;
  memset(&now, 0, sizeof now);
  if (CoreGetAdapterFlashActiveRegions(d_, &now) != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "DovoOnlineFlashUpdate: the image status cannot be read after the switch");
    return status;
  }
  if (now.ActiveGlobalRegions != writtenSet) {
    PADMLogMessage(CORE_MSG_DEBUG, "DovoOnlineFlashUpdate: set %u runs as it did", now.ActiveGlobalRegions);
    return status;
  }
  // The written set is the one the adapter starts from: what the switch
  // has not written yet (its board configuration copy's headers among it)
  // is written once more, and the update is done.
  for (size_t i = 0; i < switch_.size(); ++i) {
    const imagestatus::RegionWrite &w = switch_[i];
    const uint32_t size = static_cast<uint32_t>(w.bytes.size());
    if (CoreCheckOptionRomData(d_, w.code, size, w.bytes.data(), size) == 0) continue;
    if (!writeSwitch(i, i + 1)) {
      // The written images run with what the adapter had of the rest: the
      // record stays, and the next command puts the switch back.
      PADMLogMessage(CORE_MSG_DEBUG, "DovoOnlineFlashUpdate: set %u runs with board configuration copy %u",
                     writtenSet, now.ActiveBoardConfig);
      return status;
    }
  }
  PADMLogMessage(CORE_MSG_DEBUG, "DovoOnlineFlashUpdate: set %u and its board configuration copy are in effect",
                 writtenSet);
  journal_.done();
  return 0;
}

uint32_t DovoFlow::finish(uint32_t status) {
  if (status == 0)
    quiet("Flash update complete. Changes have been saved to adapter.");
  else if (status == VAREK_UPDATE_REBOOT || status == VAREK_UPDATE_ACTIVATE_REBOOT)
    quiet("Flash update complete. You must reboot in order for the changes to become effective.");
  else
    quiet(FormatText("Flash update failed with HBA %u (%s). Error %d!", d_->Instance, model_,
                     static_cast<int>(status)));
  return status;
}

uint32_t DovoFlow::run() {
  if (isVirtualPortHBA(d_)) {
    const uint8_t *w = sdm::Wwpn(d_);
    return plain(286, FormatText("Option not supported with NPIV port (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!",
                                 w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]));
  }
  memcpy(model_, sdm::Model(d_), 32);
  ssdid_ = SDGetVariableValue(d_->DeviceHandle, d_->DeviceCurrentNVRAM, SD_NVRAM_VAR_SUBSYSTEM_ID) & 0xFFFF;
  ssvid_ = SDGetVariableValue(d_->DeviceHandle, d_->DeviceCurrentNVRAM, SD_NVRAM_VAR_SUBSYSTEM_VENDOR) & 0xFFFF;
  const uint32_t pciSsvid = sdm::Get16(d_->DeviceChipProperty, 4), pciSsdid = sdm::Get16(d_->DeviceChipProperty, 6);
  if (pciSsvid != ssvid_)
    return plain(11, FormatText("Adapter subsystem vendor Id mismatched (pci ssvid=0x%X nvram ssvid=0x%X)", pciSsvid,
                                ssvid_));
  if (pciSsdid != ssdid_)
    return plain(11, FormatText("Adapter subsystem device Id mismatched (pci ssdid=0x%X nvram ssdid=0x%X)", pciSsdid,
                                ssdid_));
  chipRev_ = static_cast<uint16_t>(GetAdapterChipRevision(d_));
  info_ = SubSystemInfo{ssvid_, ssdid_, d_->Instance,
                        g_ptrOptionROMRequest ? g_ptrOptionROMRequest->Region : kWholeImage,
                        sdm::DeviceId(d_), chipRev_, {}};
  memcpy(info_.Model, model_, sizeof info_.Model);
  uint64_t capability = 0;
  if (SDGetFlashUpdateCapabilities(d_->DeviceHandle, 0, &capability) != SD_STATUS_OK)
    return closing(1203, FormatText("Option is unsupported with HBA %u (%s)!", d_->Instance, model_));
  const hbacore::ImageFile probed = hbacore::ProbeImageFile(path_);
  if (probed != hbacore::ImageFile::kOk) return fileFailure(probed);
  // From the first read of the adapter's state to the last write no other
  // process changes the adapter.
  hbacore::AdapterChangeLock lock(d_);
  if (!lock.held()) return closing(VAREK_UPDATE_NOTHING_WRITTEN, hbacore::AdapterChangeLock::RefusalText());
  // A switch an earlier update of the adapter left recorded is settled
  // before anything is read.
  std::vector<hbacore::RegionEntry> layout;
  if (hbacore::ReadRegionLayout(d_, layout) == hbacore::LayoutRead::kOk && !journal_.settleEarlier(layout))
    return closing(VAREK_UPDATE_NOTHING_WRITTEN,
                   FormatText("Unable to undo the interrupted flash update of HBA %u (%s)!", d_->Instance, model_));
  // Which set runs decides which set is written: without that answer the
  // update could overwrite the running images, so it is refused.
  const int32_t activeStatus = CoreGetActiveRegions(d_, &active_);
  if (activeStatus != 0)
    return closing(36, FormatText("Flash update failed on this HBA %u with error (0x%x) (%s)!", d_->Instance,
                                  static_cast<uint32_t>(activeStatus), SDGetErrorString(static_cast<uint32_t>(activeStatus))));
  // The set and the board configuration copy the adapter starts from are
  // those its image status headers name. The driver can name others (an
  // update written but not yet started): writing by its answer would then
  // overwrite what the headers make active, so the headers decide.
  // A header that cannot be read leaves the set unknown: nothing is written.
  AdapterFlashActiveRegions flash;
  memset(&flash, 0, sizeof flash);
  const int32_t headers = CoreGetAdapterFlashActiveRegions(d_, &flash);
  if (headers == kStatusRegionUnreadable)
    return plain(36, FormatText("Unable to read %s region of adapter %u (%s)!", "image status", d_->Instance, model_));
  if (headers == 0 && (flash.ActiveGlobalRegions == 1 || flash.ActiveGlobalRegions == 2)) {
    if (flash.ActiveGlobalRegions != active_.ActiveGlobalRegions || flash.ActiveBoardConfig != active_.ActiveBoardConfig)
      PADMLogMessage(CORE_MSG_DEBUG, "DovoOnlineFlashUpdate: driver names set %u board config %u, the flash %u %u",
                     active_.ActiveGlobalRegions, active_.ActiveBoardConfig, flash.ActiveGlobalRegions,
                     flash.ActiveBoardConfig);
    active_.ActiveGlobalRegions = flash.ActiveGlobalRegions;
    active_.ActiveBoardConfig = flash.ActiveBoardConfig;
  }
  if (hbacore::ReadRegionLayout(d_, layout_) != hbacore::LayoutRead::kOk || layout_.empty())
    return closing(38, FormatText("Unable to validate flash layout tables of HBA %u (%s)!", d_->Instance, model_));
  // The whole image once the layout is known: a file larger than the flash
  // holds is refused unread.
  const hbacore::ImageFile read = hbacore::ReadImageFile(path_, true, image_, hbacore::ImageFileLimit(layout_, true));
  if (read != hbacore::ImageFile::kOk) return fileFailure(read);
  flash_.assign(image_.size(), 0);
  const bool primaryRuns = active_.ActiveGlobalRegions == 1;
  uint32_t st = backup(primaryRuns ? 0x07 : 0x09, bootBackup_, "FC boot code");
  if (st == 0) st = backup(active_.ActiveBoardConfig == 1 ? 0xBA : 0x10B, fbcBackup_, "FC Brd config");
  if (st != 0) return st;
  PADMLogMessage(CORE_MSG_DEBUG, "DovoOnlineFlashUpdate: flash layout version %u", GetAdapterFlashLayoutVersion(d_));
  st = validateAndCombine();
  if (st != 0) return st;
  st = static_cast<uint32_t>(GetAdapterFlashComponentsVersion(d_, &adapterVersions_));
  if (st != 0) return finish(st);
  st = plan();
  if (st != 0) return st;
  quiet(GetNumberOfPortsOnThisHBA(d_) > 1
            ? FormatText("Updating Flash on HBA port(s) - %s. Please wait...", model_)
            : FormatText("Updating Flash on HBA %u - %8s. Please wait...", d_->Instance, model_));
  image_.clear();
  uint32_t token = 0;
  const uint32_t start = SDStartFlashUpdate(d_->DeviceHandle, 0, &token);
  if (start == SD_STATUS_SESSION_OPEN)
    return closing(525, FormatText("Flash update session in progress, please wait %u minutes and try again.", 15u));
  if (start != SD_STATUS_OK) return finish(VAREK_UPDATE_ACTIVATE_FAILED);
  UpdateFlashAccessAdapterEntry(d_, token);
  st = write();
  if (st == 0 && written_ != 0 && gBeforeActivation) {
    // What belongs to the written set goes in before the set is made
    // active, so the switch stays the update's last write.
    st = gBeforeActivation(d_, primaryRuns ? 2 : 1, gBeforeActivationContext);
    if (st != 0) PADMLogMessage(CORE_MSG_DEBUG, "DovoOnlineFlashUpdate: the step before activation failed (%u)", st);
  }
  if (st == 0) {
    OSSSleep(4);
    if (written_ == 0)
      OSSSleep(2);
    else
      st = commit();
  }
  // With regions written and the image status switched, the written set is
  // the one the adapter starts from, whatever follows: a session that would
  // not end or an activation that failed leaves the new images to run after
  // a reboot, which is what the answer says. With nothing written nothing
  // changed, and such a failure is answered as one.
  const bool switched = st == 0 && written_ != 0;
  const uint32_t end = hbacore::EndFlashUpdateSession(d_->DeviceHandle, token);
  if (end != SD_STATUS_OK) {
    PADMLogMessage(CORE_MSG_DEBUG, "DovoOnlineFlashUpdate: ending the session failed 0x%x%s", end,
                   switched ? ": the written set runs after a reboot" : "");
    return finish(st != 0 ? st : switched ? VAREK_UPDATE_REBOOT : VAREK_UPDATE_ACTIVATE_FAILED);
  }
  UpdateFlashAccessAdapterEntry(d_, 0);
  if (st != 0) return finish(st);
  if (needReboot_) return finish(VAREK_UPDATE_REBOOT);
  const uint32_t answer = AppActivateOnlineFlashUpdate(d_);
  if (answer == 0) return finish(0);
  if (answer == kResetDisabled) return finish(VAREK_UPDATE_REBOOT);
  if (answer == SD_STATUS_REBOOT_REQUIRED) return finish(VAREK_UPDATE_ACTIVATE_REBOOT);
  if (!switched) return finish(VAREK_UPDATE_ACTIVATE_FAILED);
  PADMLogMessage(CORE_MSG_DEBUG,
                 "DovoOnlineFlashUpdate: activation failed 0x%x (%s): the written set runs after a reboot", answer,
                 SDGetErrorString(answer));
  return finish(VAREK_UPDATE_REBOOT);
}

// The 16 header bytes of an image status region; false when the region
// cannot be sized or read.
bool StatusHeader(SDMDevice *device, uint32_t code, std::vector<uint8_t> &header) {
  return hbacore::RegionHeads(device).read(code, IMAGE_STATUS_HEADER_SIZE, header) == 0 &&
         header.size() == IMAGE_STATUS_HEADER_SIZE;
}

}  // namespace

extern "C" {

uint32_t DovoOnlineFlashUpdate(SDMDevice *device, const char *path, uint16_t disableReset) {
  PADMLogMessage(CORE_MSG_DEBUG, "DovoOnlineFlashUpdate: disableReset=%u", disableReset);
  if (!device) return 8;
  DovoFlow flow(device, path);
  return flow.run();
}

void SetDovoBeforeActivationStep(DovoBeforeActivationStep step, void *context) {
  gBeforeActivation = step;
  gBeforeActivationContext = step ? context : nullptr;
}

void InitOnlineFlashUpdateSequenceForDovoAdapter(uint32_t *seq, uint32_t count, uint16_t, uint32_t imageSet) {
  if (!seq) return;
  for (uint32_t i = 0; i < count; ++i) seq[i] = 0;
  const uint32_t *codes = imageSet == 1 ? kSetPrimary : imageSet == 2 ? kSetSecondary : nullptr;
  if (codes) memcpy(seq, codes, sizeof kSetPrimary);
}

int UpdateFWAPreloadImageRegion(uint8_t *buffer, const uint8_t *image, const ILT_Region_t *entry,
                                const SubSystemInfo *info, uint32_t imageLength) {
  return CopyAndStamp(buffer, image, entry, info, imageLength, UpdateFWAPreloadBuffer);
}

int UpdateFCBoardCfgImageRegion(uint8_t *buffer, const uint8_t *image, const ILT_Region_t *entry,
                                const SubSystemInfo *info, uint32_t imageLength) {
  return CopyAndStamp(buffer, image, entry, info, imageLength, UpdateFBCBuffer);
}

int UpdatePEPBoardCfgImageRegion(uint8_t *buffer, const uint8_t *image, const ILT_Region_t *entry,
                                 const SubSystemInfo *info, uint32_t imageLength) {
  return CopyAndStamp(buffer, image, entry, info, imageLength, UpdatePEPBrdCfgBuffer);
}

int CombineDovoImage(uint8_t *buffer, const ILT_Region_t *entry, const uint8_t *image, const SubSystemInfo *info,
                     uint32_t imageLength) {
  if (!entry) return 0;
  auto generic = [&](int failure) { return UpdateGenericImageRegion(buffer, image, entry, imageLength) ? 0 : failure; };
  switch (entry->regionType) {
    case kBootCode:
    case kExpBootCode:
      return info && UpdateCNAFCoEBootCode(buffer, image, entry, info, info->DeviceId, imageLength) ? 0 : -27;
    case 0x13: return UpdateFWAPreloadImageRegion(buffer, image, entry, info, imageLength) ? 0 : -38;
    case kFcBoardConfig: return UpdateFCBoardCfgImageRegion(buffer, image, entry, info, imageLength) ? 0 : -46;
    case 0xCF: return UpdatePEPBoardCfgImageRegion(buffer, image, entry, info, imageLength) ? 0 : -40;
    case kFirmware: return generic(-32);
    case kSignature: return generic(-26);
    case 0xD1:
    case 0xD2: return generic(-28);
    case 0xD3: return generic(-29);
    case 0xE1: generic(0); return 0;
    case 0x101: return generic(-31);
    case 0x102: return generic(-44);
    case 0x103: return generic(-45);
    default:
      PADMLogMessage(CORE_MSG_DEBUG, "CombineDovoImage: Unrecognized Image Type 0x%x", entry->regionType);
      return 0;
  }
}

uint32_t CombineDovoImageComponentsInBuffer(uint8_t *buffer, const uint8_t *image, uint16_t, int16_t cardType,
                                            const SubSystemInfo *info, uint16_t chipRevision, uint32_t imageLength) {
  return hbacore::CombineMatchingComponents(buffer, image, cardType, info, chipRevision, imageLength,
                                            CombineDovoImage);
}

int UpdateDovoFlashMemoBlockRegion(SDMDevice *device, const SFlashComponentsVersion *versions) {
  if (!device || !CoreDeviceFamilyHas(device, kTraitComponentVersions)) return 8;
  // The headers and the block are read and the block written back with no
  // other process changing the adapter.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) return 526;
  uint8_t active = 0;
  uint16_t generation = 0;
  uint32_t st = GetAdapterFlashActiveRegionInfo(device, 0x95, &active, &generation);
  if (st != 0) return static_cast<int>(st);
  // The memo block of the set not running is written, the set running
  // judged as the adapter judges it from both headers: the active flag,
  // then the newer generation (both headers active after a switch cut
  // short, or both inactive), the primary on a tie or beside a secondary
  // header that is not valid. Judged from one header alone, the block of
  // the running set could be the one written: a header that cannot be read
  // writes no block.
  std::vector<uint8_t> primary, secondary;
  AdapterFlashActiveRegions running{};
  if (!StatusHeader(device, 0x95, primary) || !StatusHeader(device, 0x96, secondary)) {
    PADMLogMessage(CORE_MSG_DEBUG, "UpdateDovoFlashMemoBlockRegion: image status unreadable");
    return 526;
  }
  imagestatus::DecideActiveRegions(CoreGetVCXType(device), primary.data(), secondary.data(), nullptr, nullptr,
                                   &running);
  const uint32_t region = running.ActiveGlobalRegions == 2 ? FLASH_MEMO_REGION : FLASH_MEMO_REGION_DOVO_SECONDARY;
  uint32_t size = 0;
  st = GetOptionROMRegionSize(device, region, &size);
  if (st != 0) return static_cast<int>(st);
  if (size == 0) return 0;
  std::vector<uint8_t> block(size);
  st = getHBAOptionROMInfos(device, block.data(), size, region);
  if (st != 0) return static_cast<int>(st);
  SFlashImageVersion record{};
  if (versions) {
    memcpy(record.MultibootNew, versions->MbiVersion, 3);
    record.FfvNew[0] = versions->FfvVersion[0];
    record.FfvNew[1] = versions->FfvVersion[1];
    record.FfvNew[3] = versions->FfvVersion[2];
    record.FfvNew[2] = versions->FfvVersion[3];
    record.BuildMonth = versions->BuildMonth;
    record.BuildDay = versions->BuildDay;
    record.BuildYear = versions->BuildYear;
    const auto *raw = reinterpret_cast<const uint8_t *>(versions);
    uint16_t tableVersion = 0;
    memcpy(&tableVersion, raw + 122, sizeof tableVersion);
    record.TableVersion = tableVersion;
    if (tableVersion > 4) record.ActivationCompatibilityLevel = raw[121];
  }
  if (UpdateFlashMemoBlockData(device, block.data(), size, &record) != 0) return 526;
  if (!bXmlOutPut) pafxDiagnosticsPrint("Updating Adapter Flash Memo Block... ");
  uint16_t resetDisable = 0;
  const uint32_t w = AppUpdateOptionRomEx3(device, block.data(), region, size, &resetDisable);
  if (w != 0 && w != kResetDisabled) {
    if (!bXmlOutPut) pafxPrint("Failed");
    return 526;
  }
  if (!bXmlOutPut) pafxDiagnosticsPrint("Verifying Flash Memo Block data... ");
  const int32_t check = CoreCheckOptionRomData(device, region, size, block.data(), size);
  if (!bXmlOutPut) pafxPrint(check == 0 ? "Success" : "Failed");
  return check;
}

}  // extern "C"

#include "cnaflash/CnaFlowBase.h"

#include <new>

#include "cnaflash/CnaFlowSupport.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/PortIdentity.h"
#include "flash/ConfigStamping.h"
#include "flash/DualBankSteps.h"
#include "flash/PreservedAreas.h"
#include "platform/zarudevo/zarudevo.h"

namespace hbacore {
namespace cna {

namespace {
constexpr uint32_t kVpdFailed = 39;
}

FlowBase::FlowBase(SDMDevice *device, const char *path, uint16_t resetDisable, const char *name, PendingKind kind)
    : d_(device),
      path_(path ? path : ""),
      resetDisable_(resetDisable),
      name_(name),
      report_(device),
      journal_(device, kind) {}

uint32_t FlowBase::done(uint32_t status) {
  if (status == 0 || status == kResetDisabled) journal_.done();
  PADMLogMessage(CORE_MSG_DEBUG, "%s: exit (FlashUpdStat=%u, VpdUpdStat=%u)", name_, status, vpd_);
  UpdateVpdRetCode(static_cast<int>(vpd_));
  const uint32_t result = report_.finish(status == kResetDisabled ? 0 : status);
  return status == kResetDisabled ? kResetDisabled : result;
}

uint32_t FlowBase::fail(uint32_t status, const std::string &text) {
  report_.message("%s", text.c_str());
  vpd_ = kVpdFailed;
  return done(status);
}

uint32_t FlowBase::refuse(uint32_t status, const std::string &text) {
  Say("Failed");
  return fail(status, text);
}

uint32_t FlowBase::refuseTable(int status, bool detailed) {
  const uint32_t st = static_cast<uint32_t>(status);
  switch (detailed ? status : status == 450 || status == 506 ? status : 0) {
    case 450:
      return refuse(450, FormatText("File signature or layout does not match with HBA %u ssdid=0x%x ssvid=0x%x)!",
                                    d_->Instance, ssdid_, ssvid_));
    case 452: return refuse(452, "Incorrect flash image file for " + ids());
    case 453: return refuse(453, FormatText("Failed to modify flash image file '%s'!", path_.c_str()));
    case 505: return refuse(505, "Incorrect flash image (Chip revision mismatched)!");
    case 506: return refuse(506, "Incompatible flash image (Unknown flash layout table version)!");
    case 507: return refuse(507, "Invalid flash image (Incorrect/missing flash component)!");
    default: return refuse(st, "Incorrect flash image for " + ids());
  }
}

uint32_t FlowBase::refuseOversize(uint32_t code, uint32_t need, uint32_t size) {
  PADMLogMessage(CORE_MSG_DEBUG, "%s: region 0x%x needs 0x%x of 0x%x bytes", name_, code, need, size);
  return refuse(34, "Incompatible flash image (Region size mismatched)!");
}

void FlowBase::finalMessage(bool vpdFailed, bool reboot) {
  if (vpdFailed) {
    vpd_ = kVpdFailed;
    if (multiPort_)
      report_.message("Flash update complete with errors (Unable to update VPD version).");
    else
      report_.message("Flash update complete on HBA %u - %s (Unable to update VPD version).", d_->Instance,
                      model_.c_str());
  } else if (reboot) {
    report_.message("Flash update complete. You must reboot in order for the changes to become effective.");
  } else {
    report_.message("%s", multiPort_ ? "Flash update complete. Changes have been saved to adapter."
                                     : "Flash update complete. Changes have been saved to adapter(s).");
  }
}

uint32_t FlowBase::fileFailure(ImageFile result) {
  const FileFailure f = ImageFileFailure(result, path_, ids());
  return f.entry ? fail(f.status, f.text) : refuse(f.status, f.text);
}

std::string FlowBase::ids() const { return AdapterIds(d_->Instance, model_.c_str(), ssdid_, ssvid_); }

uint32_t FlowBase::load(uint16_t chipRevision, const char *bootCodeText) {
  if (!d_) return fail(8, "Adapter not found!");
  model_ = ModelText(d_);
  if (isVirtualPortHBA(d_)) {
    const uint8_t *w = sdm::Wwpn(d_);
    return fail(286, FormatText("Option not supported with NPIV port (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!",
                                w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]));
  }
  const ImageFile probed = ProbeImageFile(path_);
  if (probed != ImageFile::kOk) return fileFailure(probed);
  // From the first read of the adapter's flash to the last write no other
  // process changes the adapter.
  lock_ = std::make_unique<AdapterChangeLock>(d_);
  if (!lock_->held()) return fail(34, hbacore::AdapterChangeLock::RefusalText());
  target_ = CombineTarget(d_, chipRevision);
  ssvid_ = target_.SubVendorId;
  ssdid_ = target_.SubDeviceId;
  switch (ReadRegionLayout(d_, layout_)) {
    case LayoutRead::kOk: break;
    case LayoutRead::kNoMemory: return fail(115, "Unable to allocate memory for read buffer!");
    case LayoutRead::kUnreadable:
      return fail(38, FormatText("Unable to retrieve flash update layout table of HBA %u (Error=%d)!", d_->Instance, 38));
  }
  if (layout_.empty()) return fail(37, "Specified flash update region is invalid!");
  // What an earlier update of the adapter left half done is settled before
  // anything this one writes is read.
  if (!journal_.settleEarlier(layout_))
    return fail(34, FormatText("Unable to undo the interrupted flash update of HBA %u (%s)!", d_->Instance,
                               model_.c_str()));
  // The whole image once the layout is known: a file larger than the flash
  // holds is refused unread.
  const ImageFile read = ReadImageFile(path_, false, image_, ImageFileLimit(layout_, false));
  if (read != ImageFile::kOk) return fileFailure(read);
  try {
    combined_.assign(image_.size(), 0);
  } catch (const std::bad_alloc &) {
    return fail(115, "Unable to allocate memory for read buffer!");
  }
  for (const RegionEntry &r : layout_) {
    if (!bootCodeText || r.code != 0x07 || r.size == 0) continue;
    bootCode_.assign(r.size, 0);
    const uint32_t st = SDGetOptionRomEx(d_->DeviceHandle, 0, bootCode_.data(), r.size, 0x07);
    if (st != SD_STATUS_OK) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: boot code read failed: %s", name_, SDGetErrorString(st));
      return fail(36, FormatText(bootCodeText, d_->Instance, model_.c_str()));
    }
  }
  return 0;
}

void FlowBase::announce() {
  Say("Success");
  multiPort_ = GetNumberOfPortsOnThisHBA(d_) > 1;
  Say(multiPort_ ? FormatText("Updating Flash on HBA port(s) - %s. Please wait...", model_.c_str()).c_str()
                 : FormatText("Updating Flash on HBA %u - %8s. Please wait...", d_->Instance, model_.c_str()).c_str());
  std::vector<uint8_t>().swap(image_);
}

void FlowBase::writeFailed(uint32_t st) {
  Say("Failed");
  report_.message("Flash update failed on this HBA %u with error (0x%x) (%s)!", d_->Instance, st,
                  SDGetErrorString(st));
}

bool FlowBase::keepBiosDefaults(std::vector<uint8_t> &current, uint8_t *fresh, uint32_t size) {
  if (current.size() < size) current.resize(size, 0xFF);
  if (CorePreserveVCXDefaults(d_, current.data(), fresh, size) == 0) return true;
  Say("Failed");
  report_.message("Unable to preserve BIOS default area of HBA %u (%s)!", d_->Instance, model_.c_str());
  return false;
}

std::vector<const ILT_Region_t *> FlowBase::combinedEntries() const {
  std::vector<const ILT_Region_t *> out;
  const auto *table = reinterpret_cast<const ILT_Header_t *>(combined_.data());
  const uint16_t entries = ILT_Header_GetNumOfRegionEntries(table);
  for (uint16_t i = 0; i + 1 < entries; ++i)
    if (const ILT_Region_t *e = ILT_Region_GetRegionByIndex(table, i)) out.push_back(e);
  return out;
}

uint32_t FlowBase::keepRegion(uint32_t code, uint32_t size, bool plainWrite) {
  if (journal_.keep(code, size, plainWrite ? PendingCall::kPlain : PendingCall::kResetAware) == 0) return 0;
  return fail(36, FormatText("Unable to read flash region 0x%x of HBA %u (%s)!", code, d_->Instance, model_.c_str()));
}

void FlowBase::putBack(const RegionJournal::Write &write) {
  if (!journal_.touched()) return;
  const bool back = journal_.putBack(write);
  PADMLogMessage(back ? CORE_MSG_DEBUG : CORE_MSG_ERROR, "%s: regions written %s", name_,
                 back ? "hold their old contents again" : "could not all be given their old contents back");
}

}  // namespace cna
}  // namespace hbacore

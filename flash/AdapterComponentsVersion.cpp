#include "flash/AdapterComponentsVersion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/LibraryStatus.h"
#include "flash/ActiveRegions.h"
#include "flash/ComponentVersions.h"
#include "flash/FlashChecksum.h"
#include "flash/FlashRegion.h"
#include "flash/FwPreloadVersion.h"

namespace {

using hbacore::kNoDevice;

enum : uint32_t {
  kFcFirmware = 0x01,
  kBootCode = 0x07,
  kFwPreload = 0x13,
  kCrbInit = 0x70,
  kPegtune = 0x73,
  kFcBoardConfig = 0xBA,
  kFcBoardConfigCopy = 0x10B,  // the secondary copy (chip family 27)
  kPepBoardConfig = 0xCF,
  kPepFirmware = 0xD1,
  kPepSoftRom = 0xD2,
  kMpiFirmware = 0xD3,
  kMpiSoftRom = 0x101,
  kPcieSerdes = 0x102,
};

// A firmware header through its three version words.
constexpr uint32_t kWordVersionBytes = 28;

// What one component region gave: the sizing or read status (0 with no
// data when the buffer could not be had) and its first bytes.
struct Region {
  uint32_t status = 0;
  std::vector<uint8_t> data;
};

// The bytes of the boot code region read first: the chain's first headers.
constexpr uint32_t kBootCodeHead = 0x1000;

// The regions of one adapter, read as far as each version needs: a
// component's header, the boot code chain's image headers, the whole of the
// blocks whose version sits at their end. The layout is read once, and which
// copy of each component is current is learnt once.
class Components {
 public:
  Components(SDMDevice *device, int32_t family) : device_(device), family_(family), heads_(device) {}

  // The first `length` bytes of a region.
  Region head(uint32_t code, uint32_t length) {
    Region r;
    r.status = heads_.read(code, length, r.data);
    return r;
  }
  Region whole(uint32_t code) { return head(code, UINT32_MAX); }

  // The boot code region up to the header of the chain's last image: a
  // first head, then longer ones while the walk reaches past what was read.
  Region bootCode(uint32_t code) {
    Region r = head(code, kBootCodeHead);
    uint32_t size = 0;
    if (r.data.empty() || heads_.size(code, &size) != 0) return r;
    for (;;) {
      const uint32_t have = static_cast<uint32_t>(r.data.size());
      const uint32_t wanted = flashcomponents::BootChainBytesWanted(r.data.data(), have, size);
      if (wanted <= have) return r;
      r = head(code, std::max(wanted, have < size / 2 ? 2 * have : size));
      if (r.data.empty()) return r;
    }
  }

  // The code of the current copy of a component (the region itself on a
  // family whose active regions are not asked, and for a component whose
  // copies only the auxiliary image status tells, on a family without it).
  uint32_t current(uint32_t code, bool auxOnly = false) {
    if (!CoreFamilyHas(family_, kTraitActiveRegions)) return code;
    if (auxOnly && !CoreFamilyHas(family_, kTraitAuxImageStatus)) return code;
    return known() ? hbacore::CurrentRegionOf(family_, regions_, code) : code;
  }

  // The current FC board configuration copy: on a family with auxiliary
  // image status the one the image status headers make current, as the board
  // configuration's reads and changes take it (the primary copy when nothing
  // tells).
  uint32_t boardConfig() {
    if (!CoreFamilyHas(family_, kTraitAuxImageStatus)) return kFcBoardConfig;
    ActiveRegions driver{};
    driver.ActiveBoardConfig = 1;
    if (known()) driver = regions_;
    return hbacore::CurrentBoardConfigCopy(device_, driver) == 1 ? kFcBoardConfig : kFcBoardConfigCopy;
  }

 private:
  bool known() {
    if (!asked_) {
      asked_ = true;
      known_ = CoreGetActiveRegions(device_, &regions_) == 0;
    }
    return known_;
  }

  SDMDevice *device_;
  int32_t family_;
  hbacore::RegionHeads heads_;
  bool asked_ = false, known_ = false;
  ActiveRegions regions_{};
};

// Version bytes major first from offset `at` downwards.
void BytesDown(const Region &r, uint32_t at, uint8_t *out, int count) {
  if (!r.data.empty()) flashcomponents::ReadVersionBytesDown(r.data.data(), r.data.size(), at, out, count);
}

// The low bytes of the big-endian words at 16, 20 and 24 of a firmware header.
void WordVersion(const Region &r, uint8_t *out) {
  if (r.data.size() >= kWordVersionBytes) flashcomponents::ReadWordVersion(r.data.data(), out);
}

// Three version bytes at offset `at` upwards (CRB initialisation, pegtune).
void BytesUp(const char *what, const Region &r, uint32_t signatureAt, uint32_t signature, uint32_t sumWords,
             uint8_t *out) {
  if (r.data.size() < signatureAt + 7) return;
  uint32_t found = 0;
  memcpy(&found, r.data.data() + signatureAt, 4);
  const bool valid =
      found == signature && r.data.size() >= sumWords * 4 && HLPR_Sum32(r.data.data(), sumWords) == 0;
  CoreLogMessage(CORE_MSG_DEBUG, "GetAdapterFlashComponentsVersion: %s block %s", what, valid ? "valid" : "invalid");
  memcpy(out, r.data.data() + signatureAt + 4, 3);
}

}  // namespace

extern "C" int GetAdapterFlashComponentsVersion(SDMDevice *device, SFlashComponentsVersion *record) {
  if (!device || !record) return kNoDevice;
  const int32_t t = CoreGetVCXType(device);
  Components c(device, t);
  // Each component's version lies in its first bytes: the header read is
  // that long.
  auto down = [&](uint32_t code, uint32_t at, uint8_t *out, int count) {
    Region r = c.head(code, at + 1);
    BytesDown(r, at, out, count);
    return r;
  };
  auto words = [&](uint32_t code, uint8_t *out) {
    Region r = c.head(code, kWordVersionBytes);
    WordVersion(r, out);
    return r;
  };

  // Boot code: BIOS, FCode and EFI of the region's PCI expansion ROM chain.
  Region boot = c.bootCode(c.current(kBootCode));
  if (!boot.data.empty())
    GetImageBootCodesVersion(boot.data.data(), record, sdm::DeviceId(device), static_cast<uint32_t>(boot.data.size()));

  words(c.current(kFcFirmware), record->RiscFwVersion);

  auto has = [t](AdapterFamilyTrait trait) { return CoreFamilyHas(t, trait) != 0; };
  if (!has(kTraitComponentVersions)) {
    const uint32_t need = FwPreloadTableMinimumSize(t);
    const Region preload = need ? c.head(kFwPreload, need) : Region{};
    if (need && preload.data.size() >= need && RetrieveFwPreloadVersion(device, preload.data.data(), 0) == 0) {
      if (const FwPreloadVersionRecord *v = GetFwPreloadVersion())
        memcpy(record->FwPreloadVersion, v->AdapterVersion, 3);
    }
  } else {
    down(c.current(kFwPreload, true), 7, record->FwPreloadVersion, 4);
  }

  Region last = down(c.boardConfig(), 7, record->FcBoardConfigVersion, 4);

  if (has(kTraitCrbPegtune)) {
    BytesUp("CRB init", c.whole(kCrbInit), 0x3FE0, 0x40400000u, 0x1000, record->CrbInitVersion);
    last = c.whole(kPegtune);
    BytesUp("Pegtune", last, 0x1FFE0, 0x40400001u, 0x8000, record->PegtuneVersion);
  } else if (has(kTraitMpiFirmware) && !has(kTraitPep)) {
    last = words(kMpiFirmware, record->MpiFwVersion);
  } else if (has(kTraitPep) && !has(kTraitAuxImageStatus)) {
    down(c.current(kPepSoftRom), 0x4F, record->PepSoftRomVersion, 4);
    down(kPepFirmware, 0x4F, record->PepFwVersion, 4);
    down(kPepBoardConfig, 7, record->PepBoardConfigVersion, 4);
    last = words(kMpiFirmware, record->MpiFwVersion);
  } else if (has(kTraitPep)) {
    down(c.current(kPepSoftRom), 0x4F, record->PepSoftRomVersion, 4);
    down(c.current(kPepFirmware), 0x4F, record->PepFwVersion, 4);
    down(c.current(kPepBoardConfig), 7, record->PepBoardConfigVersion, 4);
    down(c.current(kMpiSoftRom), 0x4F, record->MpiSoftRomVersion, 3);
    words(c.current(kMpiFirmware), record->MpiFwVersion);
    last = down(c.current(kPcieSerdes), 7, record->PcieSerdesVersion, 4);
  }
  CoreLogMessage(CORE_MSG_DEBUG, "GetAdapterFlashComponentsVersion: returns %u", last.status);
  return static_cast<int>(last.status);
}

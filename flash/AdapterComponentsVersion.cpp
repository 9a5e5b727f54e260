#include "flash/AdapterComponentsVersion.h"

#include <cstring>
#include <vector>

#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/LibraryStatus.h"
#include "flash/ActiveRegions.h"
#include "flash/ComponentVersions.h"
#include "flash/FlashChecksum.h"
#include "flash/FlashRegion.h"
#include "flashcfg/FwPreloadVersion.h"

namespace {

using hbacore::kNoDevice;

enum : uint32_t {
  kFcFirmware = 0x01,
  kBootCode = 0x07,
  kFwPreload = 0x13,
  kCrbInit = 0x70,
  kPegtune = 0x73,
  kFcBoardConfig = 0xBA,
  kPepBoardConfig = 0xCF,
  kPepFirmware = 0xD1,
  kPepSoftRom = 0xD2,
  kMpiFirmware = 0xD3,
  kMpiSoftRom = 0x101,
  kPcieSerdes = 0x102,
};

// One component region read whole. status: the sizing or read status (0 for
// an empty region or a failed allocation, with no data).
struct Region {
  uint32_t status = 0;
  std::vector<uint8_t> data;
};

Region ReadRegion(SDMDevice *device, uint32_t code) {
  Region r;
  uint32_t size = 0;
  r.status = GetOptionROMRegionSize(device, code, &size);
  if (r.status != 0 || size == 0) return r;
  try {
    r.data.resize(size);
  } catch (const std::bad_alloc &) {
    return r;
  }
  uint32_t got = 0;
  r.status = GetOptionROMRegionData(device, r.data.data(), size, code, &got);
  if (r.status != 0)
    r.data.clear();
  else if (got < size)
    r.data.resize(got);
  return r;
}

// Version bytes major first from offset `at` downwards.
void BytesDown(const Region &r, uint32_t at, uint8_t *out, int count) {
  if (!r.data.empty()) flashcomponents::ReadVersionBytesDown(r.data.data(), r.data.size(), at, out, count);
}

// The low bytes of the big-endian words at 16, 20 and 24 of a firmware header.
void WordVersion(const Region &r, uint8_t *out) {
  if (r.data.size() >= 28) flashcomponents::ReadWordVersion(r.data.data(), out);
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

uint32_t Active(SDMDevice *device, int32_t family, uint32_t code, int32_t lastPlain) {
  return family > lastPlain ? CoreGetActiveRegion(device, code) : code;
}

}  // namespace

extern "C" int GetAdapterFlashComponentsVersion(SDMDevice *device, SFlashComponentsVersion *record) {
  if (!device || !record) return kNoDevice;
  const int32_t t = CoreGetVCXType(device);

  // Boot code: BIOS, FCode and EFI of the region's PCI expansion ROM chain.
  Region boot = ReadRegion(device, Active(device, t, kBootCode, 24));
  if (!boot.data.empty())
    GetImageBootCodesVersion(boot.data.data(), record, sdm::DeviceId(device), static_cast<uint32_t>(boot.data.size()));

  WordVersion(ReadRegion(device, Active(device, t, kFcFirmware, 24)), record->RiscFwVersion);

  Region preload = ReadRegion(device, Active(device, t, kFwPreload, 26));
  if (t <= 24) {
    const uint32_t need = FwPreloadTableMinimumSize(t);
    if (need && preload.data.size() >= need && RetrieveFwPreloadVersion(device, preload.data.data(), 0) == 0) {
      if (const FwPreloadVersionRecord *v = GetFwPreloadVersion())
        memcpy(record->FwPreloadVersion, v->AdapterVersion, 3);
    }
  } else {
    BytesDown(preload, 7, record->FwPreloadVersion, 4);
  }

  Region last = ReadRegion(device, Active(device, t, kFcBoardConfig, 26));
  BytesDown(last, 7, record->FcBoardConfigVersion, 4);

  if (t == 21) {
    BytesUp("CRB init", ReadRegion(device, kCrbInit), 0x3FE0, 0x40400000u, 0x1000, record->CrbInitVersion);
    last = ReadRegion(device, kPegtune);
    BytesUp("Pegtune", last, 0x1FFE0, 0x40400001u, 0x8000, record->PegtuneVersion);
  } else if (t == 24) {
    last = ReadRegion(device, kMpiFirmware);
    WordVersion(last, record->MpiFwVersion);
  } else if (t == 25 || t == 26) {
    BytesDown(ReadRegion(device, CoreGetActiveRegion(device, kPepSoftRom)), 0x4F, record->PepSoftRomVersion, 4);
    BytesDown(ReadRegion(device, kPepFirmware), 0x4F, record->PepFwVersion, 4);
    BytesDown(ReadRegion(device, kPepBoardConfig), 7, record->PepBoardConfigVersion, 4);
    last = ReadRegion(device, kMpiFirmware);
    WordVersion(last, record->MpiFwVersion);
  } else if (t >= 27) {
    BytesDown(ReadRegion(device, CoreGetActiveRegion(device, kPepSoftRom)), 0x4F, record->PepSoftRomVersion, 4);
    BytesDown(ReadRegion(device, CoreGetActiveRegion(device, kPepFirmware)), 0x4F, record->PepFwVersion, 4);
    BytesDown(ReadRegion(device, CoreGetActiveRegion(device, kPepBoardConfig)), 7, record->PepBoardConfigVersion, 4);
    BytesDown(ReadRegion(device, CoreGetActiveRegion(device, kMpiSoftRom)), 0x4F, record->MpiSoftRomVersion, 3);
    WordVersion(ReadRegion(device, CoreGetActiveRegion(device, kMpiFirmware)), record->MpiFwVersion);
    last = ReadRegion(device, CoreGetActiveRegion(device, kPcieSerdes));
    BytesDown(last, 7, record->PcieSerdesVersion, 4);
  }
  CoreLogMessage(CORE_MSG_DEBUG, "GetAdapterFlashComponentsVersion: returns %u", last.status);
  return static_cast<int>(last.status);
}

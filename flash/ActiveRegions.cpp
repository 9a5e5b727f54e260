#include "flash/ActiveRegions.h"

#include <cstring>
#include <vector>

#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/OsLayer.h"
#include "flash/FlashRegion.h"
#include "flash/ImageStatus.h"
#include "flash/ImageStatusRegions.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

constexpr uint32_t kNotSupportedByDriver = 0xFFFFFFFFu;
constexpr int kDriverAttempts = 8;
constexpr uint32_t kResetPause = 8;  // seconds

// Which member of the record decides a region's copy.
enum Member : uint8_t { kGlobal, kBoard, kVpdNvram, kNpiv01, kNpiv23, kNvme };

uint8_t MemberOf(const ActiveRegions &r, Member m) {
  switch (m) {
    case kGlobal: return r.ActiveGlobalRegions;
    case kBoard: return r.ActiveBoardConfig;
    case kVpdNvram: return r.ActiveVpdNvram;
    case kNpiv01: return r.ActiveNpivConfig01;
    case kNpiv23: return r.ActiveNpivConfig23;
    case kNvme: return r.ActiveNVMeParameters;
  }
  return 0;
}

// The dual-banked regions: primary copy, secondary copy, deciding member.
struct Pair {
  uint32_t primary, secondary;
  Member member;
};
constexpr Pair kPairs[] = {
    {0x01, 0x02, kGlobal},    {0x07, 0x09, kGlobal},    {0x13, 0x107, kGlobal},   {0x14, 0x10C, kVpdNvram},
    {0x15, 0x10D, kVpdNvram}, {0x16, 0x10E, kVpdNvram}, {0x17, 0x10F, kVpdNvram}, {0x29, 0x11E, kNpiv01},
    {0x2A, 0x11F, kNpiv01},   {0x50, 0x115, kNpiv01},   {0x51, 0x116, kNpiv01},   {0x52, 0x117, kNpiv01},
    {0x53, 0x118, kNpiv01},   {0xD8, 0x119, kNpiv01},   {0xD9, 0x11A, kNpiv01},   {0xDA, 0x11B, kNpiv01},
    {0xDB, 0x11C, kNpiv01},   {0x5E, 0x120, kNpiv23},   {0x5F, 0x121, kNpiv23},   {0x95, 0x96, kGlobal},
    {0xBA, 0x10B, kBoard},    {0xCF, 0x106, kGlobal},   {0xD1, 0xF1, kGlobal},    {0xD2, 0x105, kGlobal},
    {0xD3, 0xF0, kGlobal},    {0x101, 0x108, kGlobal},  {0x102, 0x109, kGlobal},  {0x103, 0x10A, kGlobal},
    {0xD4, 0x110, kVpdNvram}, {0xD5, 0x111, kVpdNvram}, {0xD6, 0x112, kVpdNvram}, {0xD7, 0x113, kVpdNvram},
    {0xDF, 0x124, kGlobal},   {0x125, 0x126, kGlobal},  {0x14E, 0x179, kNvme},
};

// Codes the first dual-bank family keeps in one place: these primary codes
// stay as they are, and these secondary codes mean their primary copy.
constexpr uint32_t kVarekFixedPrimaries[] = {0x13, 0x14, 0x16, 0xBA, 0xD2, 0xD3, 0xD4, 0xD6, 0xDF};
constexpr uint32_t kVarekSecondaryToPrimary[][2] = {{0x105, 0xD2}, {0x107, 0x13}, {0x124, 0xDF}};

// The other copy of a code whose primary copy is current (0x179 goes back
// to 0x14E when its secondary copy is current).
struct Alternate {
  uint32_t code, other;
  Member member;
};
constexpr Alternate kAlternates[] = {
    {0x01, 0x02, kGlobal},   {0x07, 0x09, kGlobal},   {0x11, 0x0A, kGlobal},   {0x13, 0x107, kGlobal},
    {0x95, 0x96, kGlobal},   {0x96, 0x95, kGlobal},   {0x9E, 0x9F, kGlobal},   {0xBA, 0x10B, kBoard},
    {0xCF, 0x106, kGlobal},  {0xD1, 0xF1, kGlobal},   {0xD2, 0x105, kGlobal},  {0xD3, 0xF0, kGlobal},
    {0xDF, 0x124, kGlobal},  {0x124, 0xDF, kGlobal},  {0x101, 0x108, kGlobal}, {0x102, 0x109, kGlobal},
    {0x103, 0x10A, kGlobal}, {0x125, 0x126, kGlobal}, {0x126, 0x125, kGlobal}, {0x14E, 0x179, kNvme},
};

template <size_t N>
bool Contains(const uint32_t (&codes)[N], uint32_t code) {
  for (uint32_t c : codes)
    if (c == code) return true;
  return false;
}

uint32_t TranslateToCurrent(uint32_t code, const ActiveRegions &r, bool varek) {
  if (code == 0x0A || code == 0x11) code = 0x07;  // translate like the boot code
  if (code == 0x106) return code;                 // only its primary translates
  if (varek) {
    if (Contains(kVarekFixedPrimaries, code)) return code;
    for (const auto &m : kVarekSecondaryToPrimary)
      if (m[0] == code) return m[1];
  }
  for (const Pair &p : kPairs) {
    if (p.primary == code || p.secondary == code) return MemberOf(r, p.member) == 1 ? p.primary : p.secondary;
  }
  return code;
}

const char *Model(const SDMDevice *device) { return sdm::Model(device); }

}  // namespace

extern "C" {

int32_t CoreGetAdapterFlashActiveRegions(SDMDevice *device, AdapterFlashActiveRegions *regions) {
  if (!device) {
    PADMLogMessage(CORE_MSG_DEBUG, "CoreGetAdapterFlashActiveRegions: Adapter not found!");
    return -53;
  }
  const int32_t family = CoreGetVCXType(device);
  if (!CoreFamilyHas(family, kTraitActiveRegions)) {
    PADMLogMessage(CORE_MSG_DEBUG, "CoreGetAdapterFlashActiveRegions: Command not supported with HBA %d (%s)",
                   device->Instance, Model(device));
    return -1;
  }
  if (!regions) {
    PADMLogMessage(CORE_MSG_DEBUG, "CoreGetAdapterFlashActiveRegions: Invalid parameters");
    return -1;
  }
  const bool aux = CoreFamilyHas(family, kTraitAuxImageStatus);
  const uint32_t codes[] = {imagestatus::kMainPrimary, imagestatus::kMainSecondary, imagestatus::kAuxPrimary,
                            imagestatus::kAuxSecondary};
  const int count = aux ? 4 : 2;
  // The decision looks at the 16-byte headers alone: only those are read
  // of a region the layout gives its whole size. Any other one is asked for
  // whole, as the adapter library then refuses.
  std::vector<hbacore::RegionEntry> layout;
  if (hbacore::ReadRegionLayout(device, layout) != hbacore::LayoutRead::kOk) layout.clear();
  auto whole = [&layout](uint32_t code) {
    for (const hbacore::RegionEntry &e : layout)
      if (e.code == code) return e.size == imagestatus::kRegionSize;
    return false;
  };
  uint8_t headers[4][IMAGE_STATUS_HEADER_SIZE];
  imagestatus::Buffer buffers[4];
  for (int i = 0; i < count; ++i) {
    uint32_t st = 0;
    imagestatus::Read r = imagestatus::Read::kDone;
    if (whole(codes[i])) {
      r = imagestatus::ReadRegionHeader(device, codes[i], headers[i], &st);
    } else {
      r = imagestatus::ReadRegion(device, codes[i], buffers[i], &st);
      if (r == imagestatus::Read::kDone) memcpy(headers[i], buffers[i].get(), sizeof headers[i]);
    }
    if (r == imagestatus::Read::kNoMemory) {
      PADMLogMessage(CORE_MSG_DEBUG, "CoreGetAdapterFlashActiveRegions: Unable to allocate memory!");
      return -17;
    }
    if (r == imagestatus::Read::kUnreadable) {
      PADMLogMessage(CORE_MSG_DEBUG, "CoreGetAdapterFlashActiveRegions: Flash Region 0x%x Error 0x%x (%s)", codes[i],
                     st, SDGetErrorString(st));
      return -20;
    }
  }
  imagestatus::DecideActiveRegions(family, headers[0], headers[1], aux ? headers[2] : nullptr,
                                   aux ? headers[3] : nullptr, regions);
  PADMLogMessage(CORE_MSG_DEBUG, "CoreGetAdapterFlashActiveRegions: image set %u generation %u", regions->ActiveGlobalRegions,
                 regions->GenerationNumber);
  return 0;
}

int32_t CoreGetActiveRegions(SDMDevice *device, ActiveRegions *regions) {
  if (!device || !regions) return -1;
  if (!CoreDeviceFamilyHas(device, kTraitActiveRegions)) {
    PADMLogMessage(CORE_MSG_DEBUG, "CoreGetActiveRegions: Command not supported with HBA  %d(%s)", device->Instance,
                   Model(device));
    return -1;
  }
  uint8_t work[sizeof(ActiveRegions)] = {0};
  bool fromDriver = false;
  for (int attempt = 0; attempt < kDriverAttempts; ++attempt) {
    const uint32_t st = SDGetActiveRegions(device->DeviceHandle, 0, work);
    if (st == 0 && work[0] != 0) {
      fromDriver = true;
      break;
    }
    if (st == 0) {
      PADMLogMessage(CORE_MSG_DEBUG, "CoreGetActiveRegions: Detected invalid active image status");
      break;
    }
    if (st == SD_STATUS_NOT_SUPPORTED || st == kNotSupportedByDriver) {
      PADMLogMessage(CORE_MSG_DEBUG, "CoreGetActiveRegions: Command not supported by driver (0x%x - %s)", st,
                     SDGetErrorString(st));
      break;
    }
    if (st != SD_STATUS_DEVICE_BUSY && st != SD_STATUS_CHIP_RESET) {
      // Nothing to wait for: the image status regions answer instead.
      PADMLogMessage(CORE_MSG_DEBUG, "CoreGetActiveRegions: SDGetActiveRegions failed (0x%x - %s)", st,
                     SDGetErrorString(st));
      break;
    }
    PADMLogMessage(CORE_MSG_DEBUG, "CoreGetActiveRegions: Waiting for VCX reset (0x%x - %s)", st,
                   SDGetErrorString(st));
    OSSSleep(kResetPause);
  }
  if (!fromDriver) {
    AdapterFlashActiveRegions f;
    memset(&f, 0, sizeof f);
    const int32_t st = CoreGetAdapterFlashActiveRegions(device, &f);
    if (st != 0) {
      PADMLogMessage(CORE_MSG_ERROR, "CoreGetActiveRegions: active regions unknown (%d)", st);
      return st;
    }
    const uint8_t copies[6] = {f.ActiveGlobalRegions, f.ActiveBoardConfig,  f.ActiveVpdNvram,
                               f.ActiveNpivConfig01,  f.ActiveNpivConfig23, f.ActiveNVMeParameters};
    memcpy(work, copies, sizeof copies);
  }
  memcpy(regions, work, 6);
  PADMLogMessage(CORE_MSG_DEBUG, "CoreGetActiveRegions: %u %u %u %u %u %u", work[0], work[1], work[2], work[3], work[4],
                 work[5]);
  return 0;
}

uint32_t CoreGetActiveRegion(SDMDevice *device, uint32_t region) {
  if (!device) return 0;
  const int32_t family = CoreGetVCXType(device);
  if (!CoreFamilyHas(family, kTraitActiveRegions)) return region;
  ActiveRegions r;
  memset(&r, 0, sizeof r);
  if (CoreGetActiveRegions(device, &r) != 0) return region;
  const uint32_t current = hbacore::CurrentRegionOf(family, r, region);
  PADMLogMessage(CORE_MSG_DEBUG, "CoreGetActiveRegion: Region in=0x%x Region out=0x%x", region, current);
  return current;
}

uint32_t CoreGetAlternateRegion(uint32_t region, const ActiveRegions *regions) {
  uint32_t out = region;
  uint8_t member = 0;
  if (regions) {
    for (const Alternate &a : kAlternates) {
      if (a.code != region) continue;
      member = MemberOf(*regions, a.member);
      if (member == 1) out = a.other;
      break;
    }
    if (region == 0x179) {
      member = regions->ActiveNVMeParameters;
      if (member == 2) out = 0x14E;
    }
  }
  PADMLogMessage(CORE_MSG_DEBUG, "CoreGetAlternateRegion: Region in=0x%x Region out=0x%x (0x%x)", region, out, member);
  return out;
}

}  // extern "C"

namespace hbacore {

uint32_t CurrentRegionOf(int32_t family, const ActiveRegions &regions, uint32_t region) {
  const AdapterFamilyTraits *traits = CoreFamilyTraits(family);
  if (!CoreFamilyHas(family, kTraitActiveRegions)) return region;
  return TranslateToCurrent(region, regions, traits->dualBank == kDualBankVarek);
}

uint8_t CurrentBoardConfigCopy(SDMDevice *device, const ActiveRegions &driver) {
  AdapterFlashActiveRegions headers;
  memset(&headers, 0, sizeof headers);
  return CoreGetAdapterFlashActiveRegions(device, &headers) == 0 ? headers.ActiveBoardConfig
                                                                 : driver.ActiveBoardConfig;
}

}  // namespace hbacore

#include "flash/ImageStatusRegions.h"

#include <cstring>

#include "core/AdapterFamilies.h"
#include "core/CoreLog.h"
#include "core/SdmDevice.h"
#include "flash/FlashBytes.h"
#include "flash/ImageStatus.h"
#include "platform/zarudevo/zarudevo.h"

using flashbytes::Le16;
using flashbytes::Le32;
using flashbytes::PutLe16;
using flashbytes::PutLe32;

namespace imagestatus {

namespace {

enum : size_t { kMask = 0, kGeneration = 1, kBitmap = 5, kToolId = 7, kSignature = 12 };
constexpr int kComponents = 5;  // bitmap bits 0-4 have a component

const ImageStatusHeader *AsHeader(const uint8_t *b) { return reinterpret_cast<const ImageStatusHeader *>(b); }

// Fresh checksum over the 16 header bytes.
void Reseal(uint8_t *header) {
  CoreCalculateChecksum32(header, IMAGE_STATUS_HEADER_SIZE, IMAGE_STATUS_CHECKSUM_OFFSET);
}

bool Seals(const uint8_t *header) { return CoreValidateChecksum32(header, IMAGE_STATUS_HEADER_SIZE) == 0; }

// Turns `header` into the active copy with generation g and the signature.
void MakeActive(uint8_t *header, uint16_t g, uint32_t signature) {
  header[kMask] |= 1;
  PutLe16(header + kGeneration, g);
  if (Le32(header + kSignature) != signature) {
    PADMLogMessage(CORE_MSG_DEBUG, "Image status header signature 0x%X replaced by 0x%X", Le32(header + kSignature),
                   signature);
    PutLe32(header + kSignature, signature);
  }
}

}  // namespace

bool MainSignature(int32_t family, uint32_t *signature) {
  switch (CoreFamilyTraits(family)->dualBank) {
    case kDualBankVarek: *signature = IMAGE_STATUS_SIGNATURE_VAREK; return true;
    case kDualBankDovo: *signature = IMAGE_STATUS_SIGNATURE_DOVO; return true;
    default: return false;
  }
}

HeaderState ReadHeader(const uint8_t *header, bool checked, uint32_t signature) {
  HeaderState s;
  if (!checked || !header || !CoreIsImageStatusRegionValid(AsHeader(header), signature)) return s;
  s.valid = true;
  s.active = header[kMask] & 1;
  s.generation = Le16(header + kGeneration);
  s.bitmap = header[kBitmap];
  s.toolId = header[kToolId];
  return s;
}

uint8_t ActiveSet(const HeaderState &primary, const HeaderState &secondary) {
  if (!secondary.valid) return 1;
  if (primary.active != secondary.active) return secondary.active ? 2 : 1;
  return primary.generation < secondary.generation ? 2 : 1;
}

void DecideActiveRegions(int32_t family, const uint8_t *primary, const uint8_t *secondary, const uint8_t *auxPrimary,
                         const uint8_t *auxSecondary, AdapterFlashActiveRegions *out) {
  uint32_t signature = 0;
  const bool checked = MainSignature(family, &signature);
  const HeaderState p = ReadHeader(primary, checked, signature), s = ReadHeader(secondary, checked, signature);
  const uint8_t set = ActiveSet(p, s);
  out->ActiveGlobalRegions = set;
  out->GenerationNumber = set == 2 ? s.generation : p.generation;
  if (!auxPrimary || !auxSecondary) return;

  const HeaderState ap = ReadHeader(auxPrimary, true, IMAGE_STATUS_SIGNATURE_AUX);
  const HeaderState as = ReadHeader(auxSecondary, true, IMAGE_STATUS_SIGNATURE_AUX);
  uint8_t copies[kComponents];
  if (ap.active != as.active) {  // exactly one auxiliary copy claims to be current
    const HeaderState &from = ap.active ? ap : as;
    for (int bit = 0; bit < kComponents; ++bit) copies[bit] = (from.bitmap >> bit) & 1 ? 2 : 1;
    out->ToolId = from.toolId;
  } else {
    // Nothing to tell the copies apart: they follow the main headers.
    const uint8_t all = p.active == s.active && s.generation > p.generation ? 2 : 1;
    for (uint8_t &c : copies) c = all;
    out->ToolId = all == 2 ? as.toolId : ap.toolId;
  }
  out->ActiveBoardConfig = copies[0];
  out->ActiveVpdNvram = copies[1];
  out->ActiveNpivConfig01 = copies[2];
  out->ActiveNpivConfig23 = copies[3];
  out->ActiveNVMeParameters = copies[4];
}

uint16_t NextGeneration(uint16_t a, uint16_t b) {
  uint16_t g = static_cast<uint16_t>((a > b ? a : b) + 1);
  return g == 0xFFFF ? 1 : g;
}

bool FlipMainHeaders(uint8_t *primary, uint8_t *secondary, uint32_t signature, uint8_t targetSet) {
  const HeaderState p = ReadHeader(primary, true, signature), s = ReadHeader(secondary, true, signature);
  const uint16_t g = NextGeneration(p.generation, s.generation);
  uint8_t *on = targetSet == 1 ? primary : secondary;
  uint8_t *off = targetSet == 1 ? secondary : primary;
  MakeActive(on, g, signature);
  off[kMask] &= static_cast<uint8_t>(~1u);
  Reseal(on);
  Reseal(off);
  return CoreIsImageStatusRegionValid(AsHeader(on), signature) && Seals(off);
}

int FlipAuxHeaders(uint8_t *primary, uint8_t *secondary, uint8_t componentRequest, uint8_t toolId,
                   bool *builtInSecondary) {
  int bit = 0;
  while (bit < 8 && !((componentRequest >> bit) & 1)) ++bit;
  if (bit == 8) bit = 0;
  const HeaderState p = ReadHeader(primary, true, IMAGE_STATUS_SIGNATURE_AUX);
  const HeaderState s = ReadHeader(secondary, true, IMAGE_STATUS_SIGNATURE_AUX);
  const bool currentIsPrimary =
      !s.valid || (p.active && !s.active) || (p.active == s.active && p.generation >= s.generation);
  const HeaderState &cur = currentIsPrimary ? p : s;
  uint8_t *c = currentIsPrimary ? primary : secondary;
  uint8_t *n = currentIsPrimary ? secondary : primary;
  *builtInSecondary = currentIsPrimary;

  // An invalid current copy has no bitmap to go on: every component in its
  // first copy.
  uint8_t bitmap = cur.bitmap;
  if (bit < kComponents) bitmap ^= static_cast<uint8_t>(1u << bit);
  MakeActive(n, NextGeneration(p.generation, s.generation), IMAGE_STATUS_SIGNATURE_AUX);
  n[kBitmap] = bitmap;
  n[kToolId] = toolId;
  c[kMask] &= static_cast<uint8_t>(~1u);
  Reseal(n);
  Reseal(c);
  if (!CoreIsImageStatusRegionValid(AsHeader(n), IMAGE_STATUS_SIGNATURE_AUX)) return n == primary ? 1 : 2;
  if (!Seals(c)) return c == primary ? 1 : 2;
  return 0;
}

bool PlanMainFlip(const std::vector<uint8_t> &primary, const std::vector<uint8_t> &secondary, uint32_t signature,
                  uint8_t targetSet, RegionWrite (&writes)[2]) {
  if (primary.size() < IMAGE_STATUS_HEADER_SIZE || secondary.size() < IMAGE_STATUS_HEADER_SIZE) return false;
  std::vector<uint8_t> p = primary, s = secondary;
  if (!FlipMainHeaders(p.data(), s.data(), signature, targetSet)) return false;
  writes[0] = {targetSet == 1 ? kMainPrimary : kMainSecondary, targetSet == 1 ? p : s};
  writes[1] = {targetSet == 1 ? kMainSecondary : kMainPrimary, targetSet == 1 ? s : p};
  return true;
}

int PlanAuxFlip(const std::vector<uint8_t> &primary, const std::vector<uint8_t> &secondary, uint8_t componentRequest,
                uint8_t toolId, RegionWrite (&writes)[2]) {
  if (primary.size() < IMAGE_STATUS_HEADER_SIZE || secondary.size() < IMAGE_STATUS_HEADER_SIZE) return 1;
  std::vector<uint8_t> p = primary, s = secondary;
  bool builtInSecondary = false;
  const int st = FlipAuxHeaders(p.data(), s.data(), componentRequest, toolId, &builtInSecondary);
  if (st != 0) return st;
  writes[0] = {kAuxPrimary, builtInSecondary ? s : p};
  writes[1] = {kAuxSecondary, builtInSecondary ? p : s};
  return 0;
}

void FreeBuffer::operator()(uint8_t *p) const { CoreFree(p); }

Read ReadRegion(const SDMDevice *device, uint32_t region, Buffer &buffer, uint32_t *status) {
  *status = 0;
  buffer.reset(static_cast<uint8_t *>(CoreZMalloc(kRegionSize)));
  if (!buffer) return Read::kNoMemory;
  *status = SDGetOptionRomEx(device->DeviceHandle, 0, buffer.get(), kRegionSize, region);
  return *status == 0 ? Read::kDone : Read::kUnreadable;
}

Read ReadRegionHeader(const SDMDevice *device, uint32_t region, uint8_t (&header)[16], uint32_t *status) {
  memset(header, 0, sizeof header);
  *status = SDGetOptionRomEx(device->DeviceHandle, 0, header, sizeof header, region);
  return *status == 0 ? Read::kDone : Read::kUnreadable;
}

}  // namespace imagestatus

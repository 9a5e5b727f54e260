// Component version comparisons and displays.
#include "flash/ComponentVersionCompare.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "flash/ActiveRegions.h"
#include "flash/FlashRegion.h"
#include "flash/PciRom.h"
#include "flash/UpdateReport.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "output/XmlVersions.h"

namespace {

using hbacore::FormatText;

// Up to four numbers of a version text.
int SplitVersion(const char *text, long out[4]) {
  int n = 0;
  const char *p = text;
  while (*p && n < 4) {
    while (*p && strchr("-:.", *p)) ++p;
    if (!*p) break;
    const char *end = p;
    while (*end && !strchr("-:.", *end)) ++end;
    out[n++] = strtol(std::string(p, end).c_str(), nullptr, 10);
    p = end;
  }
  for (int i = n; i < 4; ++i) out[i] = 0;
  return n;
}

std::string Three(const uint8_t *v) { return FormatText("%d.%02d.%02d", v[0], v[1], v[2]); }
std::string Four(const uint8_t *v) { return FormatText("%d.%02d.%02d.%02d", v[0], v[1], v[2], v[3]); }
std::string Two(const uint8_t *v) { return FormatText("%d.%02d", v[0], v[1]); }

int Compare(const std::string &a, const std::string &b) { return VersionCompare(a.c_str(), b.c_str()); }

// BIOS, then FCode, then EFI: the first unequal result, or the last.
int Chain(const std::string a[3], const std::string b[3]) {
  int r = 0;
  for (int i = 0; i < 3; ++i) {
    r = Compare(a[i], b[i]);
    if (r != 0) break;
  }
  return r;
}

bool AllZero(const uint8_t *v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; }
bool AllErased(const uint8_t *v) { return v[0] == 0xFF && v[1] == 0xFF && v[2] == 0xFF; }

void Line(const char *label, const uint8_t *v, bool absentWhenZero) {
  const bool absent = absentWhenZero ? AllZero(v) : AllErased(v);
  char head[64];
  snprintf(head, sizeof head, "%-31s: ", label);
  pafxPrint((std::string(head) + (absent ? std::string("N/A") : Three(v)) + "\n").c_str());
}

}  // namespace

extern "C" {

int VersionCompare(const char *text1, const char *text2) {
  if (!text1 || !text2) return -2;
  long a[4], b[4];
  SplitVersion(text1, a);
  const int positions = SplitVersion(text2, b);
  if (positions == 0) return -2;
  for (int i = 0; i < positions; ++i)
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
  return 0;
}

int CompareVarekFlashComponentsVersion(SDMDevice *device, const SFlashComponentsVersion *adapter,
                                       const SFlashImageVersion *image, int type) {
  if (!device || !adapter || !image || !CoreDeviceFamilyHas(device, kTraitComponentVersions)) return -1;
  switch (type) {
    case 1: {
      const std::string a[3] = {Two(adapter->BiosVersion), Two(adapter->FcodeVersion), Two(adapter->EfiVersion)};
      const std::string b[3] = {Two(image->FcBiosNew), Two(image->FcFcodeNew), Two(image->FcEfiNew)};
      return Chain(a, b);
    }
    case 9: return Compare(Three(adapter->PepSoftRomVersion), Three(image->BootloaderNew));
    case 10: return Compare(Three(adapter->PepFwVersion), Three(image->EdcFirmwareNew));
    case 11: return Compare(Three(adapter->MpiFwVersion), Three(image->MpiFirmwareNew));
    case 12: return Compare(Three(adapter->RiscFwVersion), Three(image->FcFirmwareNew));
    default: return -1;
  }
}

int CompareFlashComponentsVersion(SDMDevice *device, const SFlashComponentsVersion *adapter,
                                  const SFlashComponentsVersion *image, int type) {
  if (!device || !adapter || !image || !CoreDeviceFamilyHas(device, kTraitComponentVersions)) return -1;
  const uint8_t *a = reinterpret_cast<const uint8_t *>(adapter);
  const uint8_t *b = reinterpret_cast<const uint8_t *>(image);
  switch (type) {
    case 1:
    case 2: {
      const size_t first = type == 1 ? offsetof(SFlashComponentsVersion, BiosVersion)
                                     : offsetof(SFlashComponentsVersion, BiosExpVersion);
      const std::string x[3] = {Three(a + first), Three(a + first + 5), Three(a + first + 10)};
      const std::string y[3] = {Three(b + first), Three(b + first + 5), Three(b + first + 10)};
      return Chain(x, y);
    }
    case 4: return Compare(Four(adapter->PcieSerdesVersion), Four(image->PcieSerdesVersion));
    case 5: return Compare(Four(adapter->PepBoardConfigVersion), Four(image->PepBoardConfigVersion));
    case 8: return Compare(Four(adapter->FcSoftRomVersion), Four(image->FcSoftRomVersion));
    case 9: return Compare(Four(adapter->PepSoftRomVersion), Four(image->PepSoftRomVersion));
    case 10: return Compare(Four(adapter->PepFwVersion), Four(image->PepFwVersion));
    case 3: return Compare(Three(adapter->MpiSoftRomVersion), Three(image->MpiSoftRomVersion));
    case 6: return Compare(Three(adapter->FcBoardConfigVersion), Three(image->FcBoardConfigVersion));
    case 7: return Compare(Three(adapter->FwPreloadVersion), Three(image->FwPreloadVersion));
    case 11: return Compare(Three(adapter->MpiFwVersion), Three(image->MpiFwVersion));
    case 12: return Compare(Three(adapter->RiscFwVersion), Three(image->RiscFwVersion));
    case 14: return Compare(Three(adapter->CrbInitVersion), Three(image->CrbInitVersion));
    case 15: return Compare(Three(adapter->PegtuneVersion), Three(image->PegtuneVersion));
    default: return -1;
  }
}

int PrintAdapterFlashComponentsVersion(SDMDevice *device, const SFlashComponentsVersion *r) {
  if (!device || !r) return 8;
  auto has = [device](AdapterFamilyTrait t) { return CoreDeviceFamilyHas(device, t) != 0; };
  Line("FC Bios Version", r->BiosVersion, true);
  Line("FC FCode Version", r->FcodeVersion, true);
  Line("FC EFI Version", r->EfiVersion, true);
  Line("FC Firmware Version", r->RiscFwVersion, false);
  if (!has(kTraitMpiFirmware)) {
    if (has(kTraitPreloadShown)) Line("Firmware Preload Area Version", r->FwPreloadVersion, false);
    if (has(kTraitCrbPegtune)) {
      Line("FC Brd Cfg Version", r->FcBoardConfigVersion, false);
      Line("Crb Init Version", r->CrbInitVersion, false);
      Line("Pegtune Version", r->PegtuneVersion, false);
    }
    return 0;
  }
  Line("MPI Firmware Version", r->MpiFwVersion, false);
  if (has(kTraitAuxImageStatus)) Line("MPI SoftROM Version", r->MpiSoftRomVersion, false);
  if (has(kTraitPep)) {
    Line("PEP Firmware Version", r->PepFwVersion, false);
    Line("PEP SoftROM Version", r->PepSoftRomVersion, true);
    Line("PEP Brd Cfg Version", r->PepBoardConfigVersion, false);
  }
  Line("Firmware Preload Area Version", r->FwPreloadVersion, false);
  Line("FC Brd Cfg Version", r->FcBoardConfigVersion, false);
  if (has(kTraitAuxImageStatus)) Line("PCIe Serdes Version", r->PcieSerdesVersion, false);
  return 0;
}

int DisplayPegtuneVersionFromAdapter(SDMDevice *device) {
  if (!device) return 0;
  if (!CoreDeviceFamilyHas(device, kTraitCrbPegtuneRegions)) {
    if (bXmlOutPut) XML_EmitDisplayHbaPegtuneVersion(device, "", 1, 1);
    else
      pafxPrint(FormatText("Command not supported  with HBA %u (%s)\n", device->Instance,
                           hbacore::DisplayModel(device).c_str())
                    .c_str());
    return 0;
  }
  const uint32_t region = 0x73, versionAt = 0x1FFE4;
  uint32_t size = 0;
  const uint32_t sized = GetOptionROMRegionSize(device, region, &size);
  if (sized) return static_cast<int>(sized);
  if (size == 0) return 0;
  hbacore::FlashBuffer block(size);
  uint32_t got = 0;
  const bool read = block.data && GetOptionROMRegionData(device, block.data, size, region, &got) == 0 &&
                    got == size && size >= versionAt + 3;
  const uint8_t *v = read ? block.data + versionAt : nullptr;
  if (bXmlOutPut) {
    XML_EmitDisplayHbaPegtuneVersion(device, v ? Three(v).c_str() : "0.00.00", 1, 1);
  } else {
    const bool absent = !v || AllZero(v);
    pafxPrint(("Pegtune version: " + (absent ? std::string("N/A") : Three(v)) + "\n").c_str());
  }
  return 0;
}

int checkAdapterBios(SDMDevice *device) {
  if (!device) return 8;
  uint32_t region = 0x07;
  if (CoreDeviceFamilyHas(device, kTraitActiveRegions)) {
    ActiveRegions active;
    memset(&active, 0, sizeof active);
    CoreGetActiveRegions(device, &active);
    if (active.ActiveGlobalRegions != 1) region = 0x09;
  }
  uint32_t size = 0;
  uint32_t status = GetOptionROMRegionSize(device, region, &size);
  if (status) return static_cast<int>(status);
  hbacore::FlashBuffer code(size);
  if (!code.data) return 115;
  uint32_t got = 0;
  status = GetOptionROMRegionData(device, code.data, size, region, &got);
  if (status) return static_cast<int>(status);
  if (got < sizeof(PciRomHeader) || code.data[0] != 0x55 || code.data[1] != 0xAA) return 0;
  const uint32_t at = code.data[0x18] | (code.data[0x19] << 8);
  if (at + sizeof(PciDataStructure) > got || memcmp(code.data + at, "PCIR", 4) != 0) return 0;
  const uint8_t type = code.data[at + offsetof(PciDataStructure, codeType)];
  return type == PCI_CODE_TYPE_BIOS ? 0 : 63;
}

}  // extern "C"

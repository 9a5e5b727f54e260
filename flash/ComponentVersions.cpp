#include "flash/ComponentVersions.h"

#include <cstddef>
#include <cstring>

#include "core/AdapterFamilies.h"
#include "core/CoreLog.h"
#include "flash/FlashBytes.h"
#include "flash/PciRom.h"

namespace {

constexpr int kNone = -1;

// The record offsets (major, minor) that one boot code type's images fill.
struct SlotSet {
  uint16_t type;
  const char *protocol;
  int bios, pxe, fcode, efi;
};

#define IMG(field) static_cast<int>(offsetof(SFlashImageVersion, field))
#define CMP(field) static_cast<int>(offsetof(SFlashComponentsVersion, field))

const SlotSet kEarliest[] = {
    {0x8000, "NIC", IMG(NicBiosNew), IMG(NicBiosNew), IMG(NicFcodeNew), IMG(NicEfiNew)},
    {0x8001, "FC", IMG(FcBiosNew), kNone, IMG(FcFcodeNew), IMG(FcEfiNew)},
};
const SlotSet kK9T[] = {
    {0x8020, "NIC", IMG(NicBiosNew), IMG(NicBiosNew), IMG(NicFcodeNew), IMG(NicEfiNew)},
    {0x8021, "FC", IMG(FcBiosNew), IMG(FcBiosNew), IMG(FcFcodeNew), IMG(FcEfiNew)},
    {0x8022, "iSCSI", IMG(IscsiBiosNew), IMG(IscsiBiosNew), IMG(IscsiFcodeNew), IMG(IscsiEfiNew)},
    {0x8023, "NIC", IMG(NicEfiNew), IMG(NicEfiNew), IMG(NicEfiNew), IMG(NicEfiNew)},
};
const SlotSet kOrvia[] = {
    {0x8030, "NIC", IMG(NicBiosNew), IMG(NicBiosNew), IMG(NicFcodeNew), IMG(NicEfiNew)},
    {0x8031, "FCoE", IMG(FcoeBiosNew), IMG(FcoeBiosNew), IMG(FcoeFcodeNew), IMG(FcoeEfiNew)},
    {0x8032, "iSCSI", IMG(IscsiBiosNew), IMG(IscsiBiosNew), IMG(IscsiFcodeNew), IMG(IscsiEfiNew)},
    {0x2031, "FC", IMG(FcBiosNew), IMG(FcBiosNew), IMG(FcFcodeNew), IMG(FcEfiNew)},
};
const SlotSet kTamra[] = {
    {0x8040, "NIC", IMG(NicBiosNew), IMG(NicBiosNew), IMG(NicFcodeNew), IMG(NicEfiNew)},
    {0x8044, "FCoE", IMG(FcoeBiosNew), IMG(FcoeBiosNew), IMG(FcoeFcodeNew), IMG(FcoeEfiNew)},
    {0x8042, "iSCSI", IMG(IscsiBiosNew), IMG(IscsiBiosNew), IMG(IscsiFcodeNew), IMG(IscsiEfiNew)},
};

// The Fibre Channel families: the adapter's own device id, one slot set for
// the ids of the family table that take it.
const SlotSet kVarekSlots = {0, "FC", IMG(FcBiosNew), IMG(FcBiosNew), IMG(FcFcodeNew), IMG(FcEfiNew)};
const SlotSet kDovoSlots = {0, "FC", CMP(BiosVersion), CMP(BiosVersion), CMP(FcodeVersion), CMP(EfiVersion)};
const SlotSet kDovoExpansionSlots = {
    0, "FC", CMP(BiosExpVersion), CMP(BiosExpVersion), CMP(FcodeExpVersion), CMP(EfiExpVersion)};

#undef IMG
#undef CMP

template <size_t N>
const SlotSet *FindSet(const SlotSet (&sets)[N], uint16_t type) {
  for (const SlotSet &s : sets)
    if (s.type == type) return &s;
  return nullptr;
}

const SlotSet *IfAccepted(uint64_t fact, uint16_t type, const SlotSet &slots) {
  return CoreAdapterFamilyHas(type, fact) ? &slots : nullptr;
}

// Walks the chain of length bytes and stores each image's code revision in
// the slot of its kind (record is the base of the version record).
int WalkVersions(const char *fn, const uint8_t *component, uint32_t length, uint16_t type, const SlotSet *set,
                 uint8_t *record) {
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Enter", fn);
  int result = BOOT_VERSIONS_BROKEN;
  if (!record) component = nullptr;  // nothing to fill
  uint32_t offset = 0;
  for (int index = 0; component && offset < length; ++index) {
    const uint8_t *image = component + offset;
    const uint32_t left = length - offset;
    const PciRomHeader *header = nullptr;
    const PciDataStructure *data = nullptr;
    if (!GetHeaderAndData(image, left, &header, &data)) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: image %d has no valid ROM header or PCI data structure", fn, index);
      break;
    }
    static const char *const kKinds[] = {"Bios", "Fcode", "Bios", "EFI"};
    int slot = kNone;
    if (set) {
      const int slots[] = {set->bios, set->fcode, set->pxe, set->efi};
      slot = slots[data->codeType];
    }
    if (slot == kNone) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Invalid BOOTCODE Type %04X", fn, type);
      result = BOOT_VERSIONS_NO_SLOT;
      break;
    }
    const uint8_t major = static_cast<uint8_t>(data->codeRevision >> 8),
                  minor = static_cast<uint8_t>(data->codeRevision);
    record[slot] = major;
    record[slot + 1] = minor;
    PADMLogMessage(CORE_MSG_DEBUG, "%s: %s %s Version : %02d.%02d", fn, set->protocol, kKinds[data->codeType], major,
                   minor);
    PrintDataStructure(header, data, index);
    const uint32_t imageLength = GetImageLength(data);
    if (imageLength > left) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: image %d of %u bytes runs past the %u bytes left", fn, index, imageLength,
                     left);
      break;
    }
    if (IsLastImage(data)) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Last image.", fn);
      result = BOOT_VERSIONS_OK;
      break;
    }
    if (imageLength == 0) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: image %d of length 0 is not marked last", fn, index);
      break;
    }
    offset += imageLength;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Exit with %d", fn, result);
  return result;
}

uint8_t *Base(SFlashImageVersion *r) { return reinterpret_cast<uint8_t *>(r); }
uint8_t *Base(SFlashComponentsVersion *r) { return reinterpret_cast<uint8_t *>(r); }

int PepVersion(const char *fn, const char *label, const uint8_t *image, const ILT_Region_t *region, uint8_t *slot,
               uint32_t imageLength) {
  uint32_t length = 0;
  const uint8_t *c = flashcomponents::ComponentWithAtLeast(fn, image, region, imageLength, 80, &length);
  if (!c || !slot) return 0;
  flashcomponents::ReadVersionBytesDown(c, length, 79, slot, 4);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: %s version = %d.%d.%d.%d", fn, label, slot[0], slot[1], slot[2], slot[3]);
  return 1;
}

}  // namespace

namespace flashcomponents {

int ImageBootCodesVersionForRegion(const uint8_t *component, SFlashComponentsVersion *record, uint16_t deviceId,
                                   uint16_t regionCode, uint32_t length) {
  const SlotSet &slots = regionCode == kBootCodeExpansionRegion ? kDovoExpansionSlots : kDovoSlots;
  return WalkVersions("GetImageBootCodesVersion", component, length, deviceId, IfAccepted(kFactDovoBootSlots, deviceId, slots),
                      Base(record));
}

const uint8_t *ComponentWithAtLeast(const char *fn, const uint8_t *image, const ILT_Region_t *region,
                                    uint32_t imageLength, uint32_t need, uint32_t *length) {
  const uint8_t *component = nullptr;
  if (!ILT_GetRegionComponent(image, region, imageLength, &component, length) || *length < need) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s: component missing or shorter than %u bytes", fn, need);
    return nullptr;
  }
  return component;
}

uint32_t BootChainBytesWanted(const uint8_t *chain, uint32_t have, uint32_t size) {
  if (!chain) return 0;
  have = have < size ? have : size;
  // Bytes up to `end` are wanted: the count to read, or 0 when the region
  // holds no more than what was read.
  auto want = [&](uint64_t end) -> uint32_t { return have < size ? static_cast<uint32_t>(end < size ? end : size) : 0; };
  uint32_t offset = 0;
  while (offset < size) {
    const uint64_t headerEnd = uint64_t{offset} + sizeof(PciRomHeader);
    if (headerEnd > have) return want(headerEnd);
    const uint8_t *image = chain + offset;
    if (!CompareSignature(image, "\x55\xAA")) return 0;  // the walk ends here
    const uint64_t dataEnd =
        uint64_t{offset} + GetDataOffset(reinterpret_cast<const PciRomHeader *>(image)) + sizeof(PciDataStructure);
    if (dataEnd > have) return want(dataEnd);
    const PciDataStructure *data = nullptr;
    if (!GetHeaderAndData(image, have - offset, nullptr, &data) || !data) return 0;
    const uint32_t length = GetImageLength(data);
    if (IsLastImage(data) || length == 0 || length > size - offset) return 0;
    offset += length;
  }
  return 0;
}

void ReadWordVersion(const uint8_t *component, uint8_t *out) {
  for (int i = 0; i < 3; ++i) out[i] = component[16 + 4 * i + 3];  // low byte of each big-endian word
}

bool ReadVersionBytesDown(const uint8_t *component, uint32_t length, uint32_t offset, uint8_t *out, int count) {
  if (!component || !out || count <= 0 || offset >= length || offset + 1 < static_cast<uint32_t>(count)) return false;
  for (int i = 0; i < count; ++i) out[i] = component[offset - static_cast<uint32_t>(i)];
  return true;
}

}  // namespace flashcomponents

extern "C" {

int GetImageVersions(const uint8_t *component, SFlashImageVersion *record, uint16_t bootCodeType, uint32_t length) {
  CoreLogMessage(CORE_MSG_DEBUG, "GetImageVersions: GetImageVersions ENTER");
  return WalkVersions("GetImageVersions", component, length, bootCodeType, FindSet(kEarliest, bootCodeType),
                      Base(record));
}

int GetK9TImageVersions(const uint8_t *component, SFlashImageVersion *record, uint16_t bootCodeType, uint32_t length) {
  return WalkVersions("GetK9TImageVersions", component, length, bootCodeType, FindSet(kK9T, bootCodeType),
                      Base(record));
}

int GetOrviaImageVersions(const uint8_t *component, SFlashImageVersion *record, uint16_t bootCodeType,
                          uint32_t length) {
  return WalkVersions("GetOrviaImageVersions", component, length, bootCodeType, FindSet(kOrvia, bootCodeType),
                      Base(record));
}

int GetTamraImageVersions(const uint8_t *component, SFlashImageVersion *record, uint16_t bootCodeType,
                          uint32_t length) {
  return WalkVersions("GetTamraImageVersions", component, length, bootCodeType, FindSet(kTamra, bootCodeType),
                      Base(record));
}

int GetVarekImageVersions(const uint8_t *component, SFlashImageVersion *record, uint16_t bootCodeType,
                          uint32_t length) {
  return WalkVersions("GetVarekImageVersions", component, length, bootCodeType,
                      IfAccepted(kFactVarekBootSlots, bootCodeType, kVarekSlots), Base(record));
}

int GetImageBootCodesVersion(const uint8_t *component, SFlashComponentsVersion *record, uint16_t bootCodeType,
                             uint32_t length) {
  return flashcomponents::ImageBootCodesVersionForRegion(component, record, bootCodeType,
                                                         flashcomponents::kBootCodeRegion, length);
}

void GetRiscFirmwareVersion(SFlashComponentsVersion *record, RiscFirmwareHeader header) {
  if (!record) return;
  record->RiscFwVersion[0] = static_cast<uint8_t>(GetRiscHeaderWord(&header, 16));
  record->RiscFwVersion[1] = static_cast<uint8_t>(GetRiscHeaderWord(&header, 20));
  record->RiscFwVersion[2] = static_cast<uint8_t>(GetRiscHeaderWord(&header, 24));
}

int GetRiscFirmwareVersionFromFlashImage(const uint8_t *image, const ILT_Region_t *region,
                                         SFlashComponentsVersion *record, uint32_t imageLength) {
  const char *fn = "GetRiscFirmwareVersionFromFlashImage";
  uint32_t length = 0;
  const uint8_t *c =
      flashcomponents::ComponentWithAtLeast(fn, image, region, imageLength, RISC_FW_HEADER_SIZE, &length);
  RiscFirmwareHeader header;
  if (!c || !record || !GetFirmwareHeader(&header, c, length)) return 0;
  GetRiscFirmwareVersion(record, header);
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Risc FW version = %d.%d.%d", fn, record->RiscFwVersion[0],
                 record->RiscFwVersion[1], record->RiscFwVersion[2]);
  PrintFirmwareHeader(&header);
  return 1;
}

int GetFCBootCodeVersion(const uint8_t *image, const ILT_Region_t *region, uint16_t deviceId,
                         SFlashComponentsVersion *record, uint32_t imageLength) {
  uint32_t length = 0;
  const uint8_t *c =
      flashcomponents::ComponentWithAtLeast("GetFCBootCodeVersion", image, region, imageLength, 0, &length);
  if (!c || !record) return 0;
  flashcomponents::ImageBootCodesVersionForRegion(c, record, deviceId, region->regionType, length);
  return 1;
}

int GetPepFwVersion(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                    uint32_t imageLength) {
  return PepVersion("GetPepFwVersion", "PEP FW", image, region, record ? record->PepFwVersion : nullptr, imageLength);
}

int GetPEPSoftROMVersion(const uint8_t *image, const ILT_Region_t *region, SFlashComponentsVersion *record,
                         uint32_t imageLength) {
  return PepVersion("GetPEPSoftROMVersion", "PEP SoftROM", image, region, record ? record->PepSoftRomVersion : nullptr,
                    imageLength);
}

}  // extern "C"

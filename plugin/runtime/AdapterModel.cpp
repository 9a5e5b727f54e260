// The plug-in's adapter model tests, read from the family and board tables.
#include "plugin/runtime/AdapterModel.h"

#include <cstring>
#include <initializer_list>

#include "core/AdapterFamilies.h"

namespace {

constexpr uint16_t kMakerVendorId = 0x1D7A;

bool Maker(const HbaDeviceChipProperty &c) { return c.VendorId == kMakerVendorId; }

const AdapterFamilyRow *Row(const HbaDeviceChipProperty &c) { return CoreAdapterFamilyRow(c.DeviceId); }

bool Has(const HbaDeviceChipProperty &c, uint64_t fact) { return Maker(c) && (Row(c)->facts & fact); }

bool OnBoard(const HbaDeviceChipProperty &c, uint32_t fact) {
  return Maker(c) && CoreAdapterBoardHas(c.DeviceId, c.SubVendorId, c.SubSystemId, fact);
}

}  // namespace

bool IsVcx4GbFamily(HbaDeviceChipProperty c) { return Maker(c) && Row(c)->speed4Gb != 0; }
bool IsVcx8GbFamily(HbaDeviceChipProperty c) { return Has(c, kFact8Gb); }
bool IsCnaFamily(HbaDeviceChipProperty c) { return Has(c, kFactCnaModel); }
bool IsDovoFamily(HbaDeviceChipProperty c) { return Has(c, kFactDovoModel); }
bool IsOrviaFamily(HbaDeviceChipProperty c) { return Has(c, kFactOrviaChip); }
bool IsVcx16GbFamily(HbaDeviceChipProperty c) { return Has(c, kFact16Gb); }
bool IsOrviaCnaFamily(HbaDeviceChipProperty c) { return Has(c, kFactOrviaCnaFunction); }
bool IsBrenlowDevice(HbaDeviceChipProperty c) { return Maker(c) && Row(c)->family == kFamilyBrenlowFc; }
bool IsK9TDevice(HbaDeviceChipProperty c) { return Maker(c) && Row(c)->family == kFamilyK9TFc; }
bool IsSarnickFamily(HbaDeviceChipProperty c) { return Has(c, kFactSarnickModel); }
bool IsVarekFamily(HbaDeviceChipProperty c) { return Has(c, kFactVarekModel); }

bool IsListedSubsystemAdapter(HbaDeviceChipProperty c) {
  if (!Maker(c)) return false;
  if (c.SubVendorId == 0x1028) return true;
  for (uint16_t id : {0x015B, 0x0167, 0x0191, 0x0192, 0x026F, 0x0290, 0x02A3, 0x02A4, 0x02A7, 0x02A8, 0x02AB, 0x02AC,
                      0x02B5, 0x02B8, 0x02B9, 0x02F2, 0x02F3})
    if (c.SubSystemId == id) return true;
  return false;
}

bool IsDovoListedBoard(HbaDeviceChipProperty c) { return OnBoard(c, kBoardDovoListed); }
bool IsEncryptionAdapter(HbaDeviceChipProperty c) { return OnBoard(c, kBoardEncryption); }
bool IsOrviaMezzAdapter(HbaDeviceChipProperty c) { return OnBoard(c, kBoardOrviaMezz); }
bool IsZebrinAdapter(HbaDeviceChipProperty c) { return OnBoard(c, kBoardZebrin); }
bool IsSarnick32GMezzAdapter(HbaDeviceChipProperty c) { return OnBoard(c, kBoardSarnick32GMezz); }
bool IsSarnick16GMezzAdapter(HbaDeviceChipProperty c) { return OnBoard(c, kBoardSarnick16GMezz); }
bool IsHestrinAdapter(HbaDeviceChipProperty c) { return OnBoard(c, kBoardHestrin); }

HbaDeviceChipProperty ChipPropertyOf(const uint8_t *deviceChipProperty) {
  HbaDeviceChipProperty chip;
  static_assert(sizeof chip == 80, "chip property record");
  memcpy(&chip, deviceChipProperty, sizeof chip);
  return chip;
}

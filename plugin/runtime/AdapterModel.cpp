// The plug-in's adapter model tests, as tables of PCI ids.
#include "plugin/runtime/AdapterModel.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr uint16_t kMakerVendorId = 0x1D7A;

struct Board {
  uint16_t device;
  uint16_t subVendor;
  uint16_t subSystem;
};

bool Maker(const HbaDeviceChipProperty &c) { return c.VendorId == kMakerVendorId; }

bool DeviceIn(const HbaDeviceChipProperty &c, std::initializer_list<uint16_t> ids) {
  if (!Maker(c)) return false;
  for (uint16_t id : ids)
    if (c.DeviceId == id) return true;
  return false;
}

// The device id with the named bits cleared is one of the ids.
bool MaskedDeviceIn(const HbaDeviceChipProperty &c, uint16_t cleared, std::initializer_list<uint16_t> ids) {
  if (!Maker(c)) return false;
  const uint16_t masked = static_cast<uint16_t>(c.DeviceId & ~cleared);
  for (uint16_t id : ids)
    if (masked == id) return true;
  return false;
}

bool BoardIn(const HbaDeviceChipProperty &c, std::initializer_list<Board> boards) {
  if (!Maker(c)) return false;
  for (const Board &b : boards)
    if (c.DeviceId == b.device && c.SubVendorId == b.subVendor && c.SubSystemId == b.subSystem) return true;
  return false;
}

}  // namespace

bool IsVcx4GbFamily(HbaDeviceChipProperty c) { return DeviceIn(c, {0x2422, 0x2432, 0x5422, 0x5432}); }
bool IsVcx8GbFamily(HbaDeviceChipProperty c) { return DeviceIn(c, {0x2532, 0x2533}); }
bool IsCnaFamily(HbaDeviceChipProperty c) { return DeviceIn(c, {0x8001, 0x8021, 0x8031, 0x8831}); }
bool IsDovoFamily(HbaDeviceChipProperty c) { return MaskedDeviceIn(c, 0x0108, {0x2081, 0x2281, 0x2881}); }
bool IsOrviaFamily(HbaDeviceChipProperty c) { return MaskedDeviceIn(c, 0x0800, {0x2031, 0x8031}); }
bool IsVcx16GbFamily(HbaDeviceChipProperty c) { return DeviceIn(c, {0x2031, 0x2831}); }
bool IsOrviaCnaFamily(HbaDeviceChipProperty c) { return DeviceIn(c, {0x8031, 0x8831}); }
bool IsBrenlowDevice(HbaDeviceChipProperty c) { return DeviceIn(c, {0x8001}); }
bool IsK9TDevice(HbaDeviceChipProperty c) { return DeviceIn(c, {0x8021}); }
bool IsSarnickFamily(HbaDeviceChipProperty c) { return DeviceIn(c, {0x2261, 0x2A61, 0x2B61}); }
bool IsVarekFamily(HbaDeviceChipProperty c) { return DeviceIn(c, {0x2071, 0x2271, 0x2871, 0x2971}); }

bool IsListedSubsystemAdapter(HbaDeviceChipProperty c) {
  if (!Maker(c)) return false;
  if (c.SubVendorId == 0x1028) return true;
  for (uint16_t id : {0x015B, 0x0167, 0x0191, 0x0192, 0x026F, 0x0290, 0x02A3, 0x02A4, 0x02A7, 0x02A8, 0x02AB, 0x02AC,
                      0x02B5, 0x02B8, 0x02B9, 0x02F2, 0x02F3})
    if (c.SubSystemId == id) return true;
  return false;
}

bool IsDovoListedBoard(HbaDeviceChipProperty c) {
  if (!Maker(c)) return false;
  struct Pair {
    uint16_t device;
    uint16_t subSystem;
  };
  static const Pair kBoards[] = {
      {0x2081, 0x02E1}, {0x2281, 0x02E2}, {0x2281, 0x02EE}, {0x2281, 0x02F8}, {0x2281, 0x0310},
      {0x2281, 0x0311}, {0x2281, 0x0369}, {0x2281, 0x036A}, {0x2089, 0x02E8}, {0x2289, 0x02E9},
      {0x2289, 0x02EF}, {0x2289, 0x06C5}, {0x2881, 0x030D}, {0x2889, 0x0312},
  };
  for (const Pair &p : kBoards)
    if (c.DeviceId == p.device && c.SubSystemId == p.subSystem) return true;
  return false;
}

bool IsEncryptionAdapter(HbaDeviceChipProperty c) {
  return BoardIn(c, {{0x2089, 0x1D7A, 0x02E8},
                     {0x2089, 0x1D7A, 0x02EA},
                     {0x2089, 0x1D7A, 0x02EC},
                     {0x2089, 0x1D7A, 0x0308},
                     {0x2089, 0x1014, 0x06C6},
                     {0x2289, 0x1D7A, 0x02E9},
                     {0x2289, 0x1D7A, 0x02EB},
                     {0x2289, 0x1D7A, 0x02ED},
                     {0x2289, 0x1D7A, 0x02EF},
                     {0x2289, 0x1D7A, 0x02F1},
                     {0x2289, 0x1014, 0x06C5},
                     {0x2889, 0x1D7A, 0x0312}});
}

bool IsOrviaMezzAdapter(HbaDeviceChipProperty c) {
  return BoardIn(c, {{0x2031, 0x1D7A, 0x0255}, {0x2031, 0x103C, 0x1939}});
}
bool IsZebrinAdapter(HbaDeviceChipProperty c) { return BoardIn(c, {{0x2031, 0x103C, 0x8002}}); }
bool IsSarnick32GMezzAdapter(HbaDeviceChipProperty c) { return BoardIn(c, {{0x2261, 0x1D7A, 0x02B9}}); }
bool IsSarnick16GMezzAdapter(HbaDeviceChipProperty c) { return BoardIn(c, {{0x2261, 0x1D7A, 0x02B8}}); }
bool IsHestrinAdapter(HbaDeviceChipProperty c) { return BoardIn(c, {{0x2031, 0x103C, 0x1939}}); }

HbaDeviceChipProperty ChipPropertyOf(const uint8_t *deviceChipProperty) {
  HbaDeviceChipProperty chip;
  static_assert(sizeof chip == 80, "chip property record");
  memcpy(&chip, deviceChipProperty, sizeof chip);
  return chip;
}

#include "flashcfg/BoardConfigMac.h"

#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/PortIdentity.h"
#include "core/SupportedAdapters.h"
#include "flash/FlashRegion.h"
#include "flashcfg/FeatureConfig.h"
#include "flashcfg/TableReport.h"

namespace {

constexpr uint32_t kBoardConfigRegion = 0x71;
constexpr uint32_t kRegionTooShort = 0x20000066;

void ENodeMac(uint8_t *mac, const uint8_t *image, uint32_t area, int portIndex) {
  const uint8_t *slot = image + area + kMacSlotSize * ((portIndex & 1) ? 3 : 2);
  for (int i = 0; i < 6; ++i) mac[i] = slot[5 - i];
}

void PrintSlots(const uint8_t *image, uint32_t area, int portIndex) {
  CoreLogMessage(CORE_MSG_DEBUG, "PrintMacAddresses: port index %d", portIndex);
  for (uint32_t n = (portIndex & 1) ? 1 : 0; n < kMacSlotCount; n += 2) {
    const uint8_t *s = image + area + kMacSlotSize * n;
    CoreLogMessage(CORE_MSG_DEBUG, "PrintMacAddresses: slot %u: %02x:%02x:%02x:%02x:%02x:%02x", n, s[5], s[4], s[3],
                   s[2], s[1], s[0]);
  }
}

struct Layout {
  bool (*accepts)(int32_t vcx);
  uint32_t handled;
  void (*print)(const uint8_t *, int);
  void (*get)(uint8_t *, const uint8_t *, int);
};

void Refuse(const std::string &text) {
  fwtable::Failure(text);
}

uint32_t ReadENodeMac(SDMDevice *device, uint8_t *mac, const Layout &layout) {
  if (!device) {
    Refuse("Adapter not found!");
    return 8;
  }
  const std::string model = fwtable::StoredModel(device);
  if (!layout.accepts(CoreGetVCXType(device))) {
    Refuse(hbacore::FormatText("Option is not supported with current HBA %u (%s)!", device->Instance, model.c_str()));
    return 121;
  }
  if (!isAdapterSupported(device, nullptr)) {
    Refuse(
        hbacore::FormatText("Operation is not supported with current HBA %u (%s)!", device->Instance, model.c_str()));
    return 7;
  }
  uint8_t *region = nullptr;
  uint32_t size = 0;
  uint32_t st = hbacore::ReadWholeRegion(device, kBoardConfigRegion, 0, &region, &size);
  if (st == 115) {
    Refuse("Unable to allocate memory!");
    return st;
  }
  if (st != 0) {
    Refuse(hbacore::FormatText("Unable to retrieve firmware area data of this HBA %u (%s)!", device->Instance,
                               model.c_str()));
    return st;
  }
  if (!region) return 0;  // an empty region: nothing to read
  if (size < layout.handled) {
    CoreFree(region);
    Refuse(hbacore::FormatText("Unable to retrieve firmware area data of this HBA %u (%s)!", device->Instance,
                               model.c_str()));
    return kRegionTooShort;
  }
  const int portIndex = static_cast<uint8_t>(GetPortIndex(device) - 1);
  layout.print(region, portIndex);
  layout.get(mac, region, portIndex);
  PrintENodeMacAddress(mac);
  CoreFree(region);
  return 0;
}

bool OrviaLayout(int32_t v) {
  const uint8_t kind = CoreFamilyTraits(v)->areaKind;
  return kind == kAreaKindOrvia || kind == kAreaKindTamra;
}
bool K9TLayout(int32_t v) { return CoreFamilyTraits(v)->areaKind == kAreaKindK9T; }

const Layout kOrvia = {OrviaLayout, kOrviaBrdCfgSize, PrintMacAddresses_orvia, GetENodeMacAddress_orvia};
const Layout kK9T = {K9TLayout, kK9TBrdCfgSize, PrintMacAddresses_K9T, GetENodeMacAddress_K9T};

}  // namespace

extern "C" {

void GetENodeMacAddress_orvia(uint8_t *mac, const uint8_t *image, int portIndex) {
  ENodeMac(mac, image, kOrviaMacSlotArea, portIndex);
}

void GetENodeMacAddress_K9T(uint8_t *mac, const uint8_t *image, int portIndex) {
  ENodeMac(mac, image, kK9TMacSlotArea, portIndex);
}

void PrintMacAddresses_orvia(const uint8_t *image, int portIndex) { PrintSlots(image, kOrviaMacSlotArea, portIndex); }

void PrintMacAddresses_K9T(const uint8_t *image, int portIndex) { PrintSlots(image, kK9TMacSlotArea, portIndex); }

void PrintENodeMacAddress(const uint8_t *m) {
  CoreLogMessage(CORE_MSG_DEBUG, "PrintENodeMacAddress: Nvram ENode Mac Address: %02x:%02x:%02x:%02x:%02x:%02x", m[0],
                 m[1], m[2], m[3], m[4], m[5]);
}

uint32_t GetOrviaENodeMacAddrFromBrdCfg(SDMDevice *device, uint8_t *mac) { return ReadENodeMac(device, mac, kOrvia); }

uint32_t GetK9TENodeMacAddrFromBrdCfg(SDMDevice *device, uint8_t *mac) { return ReadENodeMac(device, mac, kK9T); }

}  // extern "C"

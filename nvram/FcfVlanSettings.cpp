// Primary FCF VLAN settings of the converged adapters' FCoE ports.
#include "nvram/FcfVlanSettings.h"

#include <cstring>
#include <string>

#include "core/AdapterChangeLock.h"
#include "core/AdapterPredicates.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "nvram/HbaParams.h"
#include "nvram/NvramMessages.h"
#include "nvram/RebootFlag.h"
#include "nvram/UserParamTables.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using hbacore::FormatText;

constexpr size_t kEnableByte = 0x82;
constexpr size_t kVlanWord = 0x86;

bool Served(const SDMDevice *d) { return isOrviaCNA(d) || isTamraHBA(d) || isK9THBA(d); }

uint32_t ImageSize(const SDMDevice *d) { return HbaNvramSize(d); }

bool ReadCurrent(SDMDevice *d, uint8_t *image) {
  memset(image, 0, SD_NVRAM_SIZE);
  return SDGetNVRam(d->DeviceHandle, 0, SD_NVRAM_CURRENT, image, ImageSize(d)) == 0;
}

bool VlanInRange(int64_t id) { return id >= FCF_VLAN_ID_MIN && id <= FCF_VLAN_ID_MAX; }

void PutVlan(uint8_t *image, uint16_t id) {
  image[kVlanWord] = static_cast<uint8_t>(id & 0xFF);
  image[kVlanWord + 1] = static_cast<uint8_t>(id >> 8);
}

// The port's current image read for a change, under the adapter's change
// lock the caller holds: false when it cannot be read whole.
bool ReadForChange(SDMDevice *d, uint8_t *image) {
  memset(image, 0, SD_NVRAM_SIZE);
  if (!hbacore::ReadNvramForChange(d, true)) return false;
  memcpy(image, d->DeviceCurrentNVRAM, ImageSize(d));
  return true;
}

// One value changed and committed: 0; 8; 81; 82 (also when another process
// changes the adapter: nothing written).
template <typename Change>
int32_t SetOne(SDMDevice *d, Change change) {
  if (!d || !Served(d)) return FCF_VLAN_NO_DEVICE;
  hbacore::AdapterChangeLock lock(d);
  if (!lock.held()) return FCF_VLAN_WRITE_FAILED;
  uint8_t image[SD_NVRAM_SIZE];
  if (!ReadForChange(d, image)) return FCF_VLAN_READ_FAILED;
  change(image);
  return updateNVRam(d, image, ImageSize(d), 1, 1) == 0 ? 0 : FCF_VLAN_WRITE_FAILED;
}

}  // namespace

extern "C" {

int32_t getFCFPrimVLANConfig(SDMDevice *device, uint32_t *vlanId, uint8_t *selectionEnable) {
  if (!device) return FCF_VLAN_NO_DEVICE;
  if (!Served(device)) {
    PADMLogMessage(CORE_MSG_DEBUG, "getFCFPrimVLANConfig: Unsupport HBA instance %d (%s)",
                   static_cast<int>(device->Instance), nvrammsg::Model(device).c_str());
    return FCF_VLAN_NOT_SERVED;
  }
  uint8_t image[SD_NVRAM_SIZE];
  if (!ReadCurrent(device, image)) return FCF_VLAN_NO_DEVICE;
  if (vlanId) *vlanId = sdm::Get16(image, kVlanWord);
  if (selectionEnable) *selectionEnable = image[kEnableByte] & 1;
  return 0;
}

int32_t isVLANIDSelectableEnabled(SDMDevice *device) {
  if (!device || !isOrviaCNA(device)) return 0;
  uint8_t image[SD_NVRAM_SIZE];
  if (!ReadCurrent(device, image)) return 0;
  return image[kEnableByte] & 1;
}

int32_t setVLANIDSelectableEnable(SDMDevice *device, uint8_t enable) {
  if (!device || !Served(device)) return FCF_VLAN_NO_DEVICE;
  if (enable > 1) return FCF_VLAN_BAD_ENABLE;
  return SetOne(device, [enable](uint8_t *image) {
    image[kEnableByte] = static_cast<uint8_t>((image[kEnableByte] & ~1u) | enable);
  });
}

int32_t setFCoEVLANID(SDMDevice *device, uint16_t vlanId) {
  if (!device || !Served(device)) return FCF_VLAN_NO_DEVICE;
  if (!VlanInRange(vlanId)) return FCF_VLAN_BAD_ENABLE;
  return SetOne(device, [vlanId](uint8_t *image) { PutVlan(image, vlanId); });
}

int32_t SetFCFPrimaryVLanIdSettings(SDMDevice *device) {
  if (!device) return FCF_VLAN_NO_DEVICE;
  const std::string model = nvrammsg::Model(device);
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    nvrammsg::Result(HBA_PARAM_MAINTENANCE_MODE,
                     FormatText("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                                static_cast<int>(device->Instance), model.c_str()));
    return HBA_PARAM_MAINTENANCE_MODE;
  }
  if (!Served(device)) {
    nvrammsg::Result(7, FormatText("Option is unsupported with HBA %u (%s)!", device->Instance, model.c_str()));
    return 7;
  }
  const std::string failed =
      FormatText("Unable to apply new settings to selected HBA %u (%s)!", device->Instance, model.c_str());
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    InitUserFcFParamConfig();
    nvrammsg::Result(FCF_VLAN_APPLY_FAILED, hbacore::AdapterChangeLock::RefusalText());
    return FCF_VLAN_APPLY_FAILED;
  }
  uint8_t image[SD_NVRAM_SIZE];
  if (!ReadForChange(device, image)) {
    PADMLogMessage(CORE_MSG_DEBUG, "SetFCFPrimaryVLanIdSettings: Unable to read NVRAM");
    InitUserFcFParamConfig();
    return FCF_VLAN_READ_FAILED;
  }
  // The user's VLAN id as given: a value outside the VLAN range is refused
  // rather than cut to 16 bits.
  const int givenVlan = RetrieveValueFromUserFcFParamConfig("VI");
  FCFVLANOption option;
  memset(&option, 0, sizeof option);
  const int populated = PopulateUserPrimFCFVLANIdConfig(image, &option);
  InitUserFcFParamConfig();
  if (populated != 0) {
    nvrammsg::Result(FCF_VLAN_NO_CHANGE, "No configuration change!");
    return FCF_VLAN_NO_CHANGE;
  }
  if ((givenVlan != -1 && !VlanInRange(givenVlan)) || (option.SelectionEnable != 0 && option.SelectionEnable != 1)) {
    nvrammsg::Result(FCF_VLAN_APPLY_FAILED, failed);
    return FCF_VLAN_APPLY_FAILED;
  }
  PutVlan(image, option.PrimaryFCFVLANID);
  image[kEnableByte] = static_cast<uint8_t>((image[kEnableByte] & ~1u) | static_cast<uint32_t>(option.SelectionEnable));
  if (updateNVRam(device, image, ImageSize(device), 1, 1) != 0) {
    nvrammsg::Result(FCF_VLAN_APPLY_FAILED, failed);
    return FCF_VLAN_APPLY_FAILED;
  }
  nvrammsg::Result(0, nvrammsg::Complete(device));
  return 0;
}

int XML_DisplayFCFPrimaryVLanIdSettings(SDMDevice *device, int vlanId, int selectionEnable, int main, int hba) {
  if (!device) {
    // A whole document with the main flag, so the output stays well formed.
    if (main) XML_EmitStatusMessage(1, "No compatible HBA(s) found in current system !", 0, 1, 1);
    return 9;
  }
  if (main) XML_EmitMainHeader();
  if (hba) XML_EmitHBAHeaderFooter(device, 1, 0);
  pafxPrint("<FCF>");
  pafxPrint(FormatText("<PrimaryVLANId>%d</PrimaryVLANId>", vlanId).c_str());
  pafxPrint(FormatText("<PrimaryVLANIdSelectionEnable>%d</PrimaryVLANIdSelectionEnable>", selectionEnable & 0xFF).c_str());
  pafxPrint("</FCF>");
  if (hba) XML_EmitHBAHeaderFooter(nullptr, 0, 1);
  if (main) XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  return 0;
}

int32_t DisplayFCFPrimaryVLanIdSettings(SDMDevice *device, int xmlHeader, int xmlFooter) {
  if (!device) {
    nvrammsg::Result(FCF_VLAN_NO_DEVICE, "Adapter not found!");
    return FCF_VLAN_NO_DEVICE;
  }
  const std::string model = nvrammsg::Model(device);
  if (isVirtualPortHBA(device)) {
    nvrammsg::Result(286, "Option not supported with NPIV port (WWPN " + nvrammsg::Wwpn(device) + ")!");
    return 286;
  }
  if (!isFCoECNA(device)) {
    nvrammsg::Result(0, FormatText("HBA %u (%s) is not a Converged Network adapter!", device->Instance, model.c_str()));
    return 0;
  }
  uint32_t vlan = 0;
  uint8_t enable = 0;
  if (getFCFPrimVLANConfig(device, &vlan, &enable) != 0) {
    nvrammsg::Result(FCF_VLAN_DISPLAY_READ_FAILED,
                     FormatText("Unable to retrieve FCF VLAN ID settings of HBA %u (%s)!", device->Instance,
                                model.c_str()));
    return FCF_VLAN_DISPLAY_READ_FAILED;
  }
  if (bXmlOutPut) {
    if (xmlHeader) XML_EmitMainHeader();
    XML_DisplayFCFPrimaryVLanIdSettings(device, static_cast<int>(vlan), enable, 0, 1);
    if (xmlFooter) XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
    return 0;
  }
  PrintHBAHeader(device);
  nvrammsg::Line(FormatText("Primary FCF VLAN ID                 : %u", vlan));
  nvrammsg::Line(FormatText("Primary FCF VLAN ID Selection Enable: %u", static_cast<unsigned>(enable)));
  nvrammsg::Line(std::string(80, '-'));
  return 0;
}

}  // extern "C"

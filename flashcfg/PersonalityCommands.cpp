#include "flashcfg/PersonalityCommands.h"

#include <optional>
#include <string>

#include "core/AdapterChangeLock.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "core/SupportedAdapters.h"
#include "flashcfg/FeatureConfig.h"
#include "flashcfg/TableReport.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"

namespace {

using hbacore::FormatText;

constexpr char kNoHba[] = "No compatible HBA(s) found in current system !";
constexpr uint32_t kUserChangeDisabled = 802;
constexpr uint32_t kAlreadySet = 803;
constexpr uint32_t kChangeFailed = 800;

bool IsOrviaType(const SDMDevice *device) { return CoreDeviceFamilyHas(device, kTraitFeaturePersonality) != 0; }

bool InMaintenanceMode(SDMDevice *device) {
  uint32_t inMode = 0;
  return CoreCheckAdapterPortMaintenanceModeForWrite(device, &inMode) != 0 || inMode != 0;
}

// The personality's name in the command texts.
const char *PersonalityName(uint8_t personality) {
  switch (personality) {
    case 0: return "FC";
    case 1: return "CNA";
    case 3:
    case 4: return "sense key";
    default: return nullptr;
  }
}

const char *PersonalityXmlName(uint8_t personality) {
  return personality == 3 || personality == 4 ? "SenseKey" : PersonalityName(personality);
}

void Print(const std::string &text) {
  if (!bXmlOutPut) pafxPrint(text.c_str());
}

std::string ChangedText(const SDMDevice *device, uint8_t personality, uint16_t chipRevision,
                        const std::string &model) {
  const char *sfp = personality == 0 ? " (FC)" : personality == 1 ? " (CNA)" : "";
  const bool powerCycle = chipRevision == 1 || (personality != 0 && personality != 1);
  return FormatText(
      "Update adapter personality of HBA %u (%s) complete. Please %s machine. Make sure to change the SFP module "
      "to a compatible one%s before reboot.",
      device->Instance, model.c_str(), powerCycle ? "power cycle" : "reboot", sfp);
}

// The common row of both commands' tables: a failed personality read.
std::string ReadFailureText(uint32_t status, const std::string &other) {
  if (status == 8) return kNoHba;
  if (status == 115) return "Unable to allocate memory!";
  return other;
}

// The device list of the all-adapters commands, the XML document opened;
// NULL (reported) when the list is empty.
SDMDeviceList *OpenAllAdapters() {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    Print(kNoHba);
    if (bXmlOutPut) XML_EmitStatusMessage(1, kNoHba, 0, 1, 1);
    return nullptr;
  }
  if (bXmlOutPut) XML_EmitMainHeader();
  return list;
}

}  // namespace

extern "C" {

uint32_t DisplayAdapterActiveFeatureConfig(SDMDevice *device, int standalone, int closeDocument) {
  std::string model;
  if (device) {
    model = fwtable::Model(device);
    if (bXmlOutPut && standalone) {
      XML_EmitMainHeader();
      XML_EmitHBAHeaderFooter(device, 1, 1);
    }
  }
  std::string text;
  uint32_t status = 0;
  uint8_t personality = 0;
  bool typeFailure = false, readFailure = false;
  if (!device) {
    text = kNoHba;
    status = 8;
  } else if (!isAdapterSupported(device, nullptr)) {
    text = FormatText("Operation is not supported with current HBA %u (%s)!", device->Instance, model.c_str());
    status = 7;
  } else if (!IsOrviaType(device)) {
    text = FormatText("Operation is not supported with current HBA %u (%s)!", device->Instance, model.c_str());
    status = 121;
    typeFailure = true;
  } else if (CheckOrviaPersonalityChangeOption(device) != ORVIA_PERSONAILTY_USER_CHANGE_OPTION_ENABLE) {
    text = FormatText("Personality change of HBA instance %u (%s) is disabled", device->Instance, model.c_str());
    status = kUserChangeDisabled;
  } else if ((status = GetAdapterFeatureConfigArea(device, &personality)) != 0) {
    readFailure = status != 8 && status != 115;
    text = ReadFailureText(status, FormatText("HBA instance %u (%s) does not support dual personality mode",
                                              device->Instance, fwtable::StoredModel(device).c_str()));
  } else if (PersonalityName(personality)) {
    text = FormatText("Current adapter %s of HBA %u (%s) is %s", personality > 1 ? "perronality" : "personality",
                      device->Instance, fwtable::StoredModel(device).c_str(), PersonalityName(personality));
  }
  if (!bXmlOutPut) {
    pafxPrint(text.c_str());
    return status;
  }
  if (status == 0) {
    if (PersonalityXmlName(personality))
      pafxPrint(FormatText("\t\t<Personality Type=\"%s\"/>\n", PersonalityXmlName(personality)).c_str());
    if (standalone) XML_EmitStatusMessage(0, nullptr, 0, 0, closeDocument);
  } else if (readFailure) {
    pafxPrint("\t\t<Personality Type=\"Adapter does not support dual personality mode\"/>\n");
    if (standalone) XML_EmitStatusMessage(1, text.c_str(), 0, 0, closeDocument);
  } else if (typeFailure) {
    XML_EmitStatusMessage(1, text.c_str(), 0, standalone, closeDocument);
  } else if (standalone) {
    XML_EmitStatusMessage(1, text.c_str(), 0, device ? 0 : 1, closeDocument);
  }
  return status;
}

uint32_t DisplayAllAdapterActiveFeatureConfig(void) {
  SDMDeviceList *list = OpenAllAdapters();
  if (!list) return 8;
  uint32_t result = 0;
  for (SDMDevice *d = list->head; d; d = d->next) {
    if (!IsOrviaType(d)) continue;
    if (bXmlOutPut) XML_EmitHBAHeader(d);
    if (!isVirtualPortHBA(d)) {
      const uint32_t st = DisplayAdapterActiveFeatureConfig(d, 0, 0);
      if (st != 0) result = st;
    }
    if (bXmlOutPut) XML_EmitHBAFooter(d);
  }
  if (bXmlOutPut) XML_EmitStatusMessage(result == 0 ? 0 : 1, result == 0 ? nullptr : "", 0, 0, 1);
  return result;
}

uint32_t ChangeAdapterActiveFeatureConfig(SDMDevice *device, uint8_t personality, int standalone,
                                          int closeDocument) {
  const std::string model = device ? fwtable::Model(device) : std::string();
  const unsigned instance = device ? device->Instance : 0;
  std::string text;
  uint32_t status = 0;
  uint8_t current = 0;
  // From the read of the current personality to the write of the new one,
  // no other process changes the adapter.
  std::optional<hbacore::AdapterChangeLock> lock;
  if (!device) {
    text = kNoHba;
    status = 8;
  } else if (!isAdapterSupported(device, nullptr)) {
    text = FormatText("Operation is not supported with current HBA %u (%s)!", instance, model.c_str());
    status = 7;
  } else if (InMaintenanceMode(device)) {
    text = FormatText("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                      static_cast<int>(instance), fwtable::StoredModel(device).c_str());
    Print(text);
    if (bXmlOutPut) XML_EmitStatusMessage(1, text.c_str(), 0, 1, 1);
    return 66;
  } else if (!IsOrviaType(device)) {
    text = FormatText("Operation is not supported with current HBA %u (%s)!", instance, model.c_str());
    Print(text);
    if (bXmlOutPut) XML_EmitStatusMessage(1, text.c_str(), 0, standalone, closeDocument);
    return 121;
  } else if (!lock.emplace(device).held()) {
    text = hbacore::AdapterChangeLock::RefusalText();
    status = kChangeFailed;
  } else if (CheckOrviaPersonalityChangeOption(device) != ORVIA_PERSONAILTY_USER_CHANGE_OPTION_ENABLE) {
    text = FormatText("Personality change of HBA instance %u (%s) is not available to end-user!", instance,
                      model.c_str());
    status = kUserChangeDisabled;
  } else if ((status = GetAdapterFeatureConfigArea(device, &current)) != 0) {
    text = ReadFailureText(
        status, FormatText("HBA  %u (%s) is not capable to support dual personality type!", instance, model.c_str()));
  } else if (current == personality) {
    // Names the personality asked for, whatever it is.
    const char *name = PersonalityName(personality);
    text = FormatText("HBA current personality is %s. Change not needed for HBA %u (%s)!",
                      name ? name : FormatText("%u", personality).c_str(), instance, model.c_str());
    status = kAlreadySet;
  } else {
    const uint16_t chipRevision = sdm::ChipRevision(device);
    if (SetAdapterFeatureConfigArea(device, personality) != 0) {
      text = FormatText("Failed to change adapter personality of HBA %u (%s)!", instance, model.c_str());
      status = kChangeFailed;
    } else {
      text = ChangedText(device, personality, chipRevision, model);
    }
  }
  Print(text);
  if (bXmlOutPut && standalone) {
    XML_EmitMainHeader();
    if (device) {
      XML_EmitHBAHeader(device);
      XML_EmitHBAFooter(device);
    }
    if (status == 0)
      XML_EmitStatusMessage(0, nullptr, 1, 0, 0);
    else
      XML_EmitStatusMessage(1, text.c_str(), 0, 0, 0);
    XML_EmitMainFooter();
  }
  return status;
}

uint32_t ChangeAllAdaptersActiveFeatureConfig(uint8_t personality) {
  SDMDeviceList *list = OpenAllAdapters();
  if (!list) return 8;
  uint32_t result = 0;
  for (SDMDevice *d = list->head; d; d = d->next) {
    if (InMaintenanceMode(d) || !IsOrviaType(d)) continue;
    if (bXmlOutPut) XML_EmitHBAHeader(d);
    if (!isVirtualPortHBA(d)) {
      const uint32_t st = ChangeAdapterActiveFeatureConfig(d, personality, 0, 0);
      if (st != 0) result = st;
    }
    if (bXmlOutPut) XML_EmitHBAFooter(d);
  }
  if (bXmlOutPut) {
    if (result == 0)
      XML_EmitStatusMessage(0, nullptr, 1, 0, 1);
    else
      XML_EmitStatusMessage(1, "", 0, 0, 1);
  }
  return result;
}

}  // extern "C"

#include "cli/XmlVpd.h"

#include <cstdio>
#include <string>

#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/VpdRecord.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"

using hbacore::OutputLine;

namespace {

struct Field {
  const char *keyword;
  const char *attribute;
  bool version;  // left out when versions are skipped
};

// clang-format off
const Field kFields[] = {
  {"PN", "\t\tPartNumber",          false},
  {"EC", "EnginerringDateCode",     false},
  {"SN", "SerialNumber",            false},
  {"V0", "MiscInformation",         false},
  {"V2", "ManufacturingDateCode",   false},
  {"MN", "ManufacturingId",         false},
  {"V1", "EFIDriverVersion",        true},
  {"V3", "FirmwareVersion",         true},
  {"V4", "BIOSVersion",             true},
  {"V5", "FCodeVersion",            true},
  {"RM", "FlashImageVersion",       false},
  {"V9", "FlashImageVersion",       false},
  {"VV", "FlashImageVersion",       false},
  {"FC", "FcCode",                  false},
  {"FN", "FRUNumber",               false},
  {"YA", "AssetTag",                false},
};
// clang-format on

std::string Data(const uint8_t *value, int32_t length) {
  return value && length > 0 ? std::string(reinterpret_cast<const char *>(value), static_cast<size_t>(length))
                             : std::string();
}

struct Outcome {
  int result = 0;
  std::string message;
};

Outcome Read(bool format2, SDMDevice *device) {
  Outcome out;
  if (!CoreDeviceFamilyHas(device, kTraitVpd)) {
    pafxPrint("\t\t<VPD ProductIdentifier=\"\"/>");
    out.result = format2 ? 165 : 8;
    return out;
  }
  uint8_t *buffer = nullptr;
  uint32_t got = 0, status = 0;
  int rc = hbacore::ReadPortVpd(device, &buffer, &got, &status);
  char text[256];
  if (rc == 115) {
    out.result = format2 ? 8 : 115;
    if (!format2) out.message = "Unable to allocate memory!";
    return out;
  }
  if (rc != 0) {
    const char *t = SDGetErrorString(status);
    snprintf(text, sizeof text, "Unable to read VPD of this HBA %u). Error=(x%x) (%s)!", device->Instance, status,
             t ? t : "");
    out.result = 160;
    out.message = text;
    return out;
  }
  const bool noStart = verifyVpdStartTag(buffer, got) != 0;
  const bool noEnd = !noStart && verifyVpdEndTag(buffer, got) != 0;
  if (noStart || noEnd) {
    snprintf(text, sizeof text, "VPD of HBA %u might be corrupted!", device->Instance);
    out.result = noEnd && format2 ? 160 : 161;
    out.message = text;
  } else {
    PrintVdpXML(device, buffer, got);
    pafxPrint("/>");
  }
  CoreFree(buffer);
  return out;
}

int HbaVpd(bool format2, SDMDevice *device, int main, int hba) {
  auto status = format2 ? XML_2_EmitStatusMessage : XML_EmitStatusMessage;
  if (!device) {
    status(1, "Adapter not found!", 0, 1, 1);
    return 8;
  }
  if (main) (format2 ? XML_2_EmitMainHeader : XML_EmitMainHeader)();
  if (hba) (format2 ? XML_2_EmitHBAHeaderFooter : XML_EmitHBAHeaderFooter)(device, 1, 0);
  pafxPrint("<VPD>");
  Outcome out = Read(format2, device);
  pafxPrint("</VPD>");
  if (hba) (format2 ? XML_2_EmitHBAHeaderFooter : XML_EmitHBAHeaderFooter)(nullptr, 0, 1);
  if (main) {
    if (out.result == 0)
      status(0, nullptr, 0, 0, 1);
    else
      status(1, out.message.empty() ? "Unable to get VPD data of this HBA!" : out.message.c_str(), 0, 0, 1);
  }
  return out.result;
}

int AllVpd(bool format2) {
  auto status = format2 ? XML_2_EmitStatusMessage : XML_EmitStatusMessage;
  SDMDeviceList *list = GetMyDeviceList();
  if (list && (list->count == 0 || !list->head)) {
    status(1, "No compatible HBA(s) found in current system !", 0, 1, 1);
    return 8;
  }
  (format2 ? XML_2_EmitMainHeader : XML_EmitMainHeader)();
  int result = 0;
  for (SDMDevice *d = list ? list->head : nullptr; d; d = d->next)
    if (CoreDeviceFamilyHas(d, kTraitVpdListed)) result = HbaVpd(format2, d, 0, 1);
  if (result != 0) {
    status(1, "Unable to get VPD data for all HBAs!", 0, 0, 1);
    return result;
  }
  status(0, nullptr, 0, 0, 1);
  return 0;
}

}  // namespace

extern "C" {

void PrintVPDXmlField(const uint8_t *item, const uint8_t *value, int32_t length, int skipVersions) {
  if (!item) return;
  switch (item[0]) {
    case hbacore::kVpdIdString:
      OutputLine().text("\t\t<VPD ProductIdentifier=\"").value(Data(value, length)).text("\"").print();
      return;
    case hbacore::kVpdReadOnly:
    case hbacore::kVpdReadWrite:
    case hbacore::kVpdEndTag: return;
    default: break;
  }
  for (const Field &f : kFields) {
    if (item[0] != f.keyword[0] || item[1] != f.keyword[1]) continue;
    if (f.version && skipVersions) return;
    OutputLine().text("%s=\"", f.attribute).value(Data(value, length)).text("\"").print();
    return;
  }
}

void PrintVdpXML(const SDMDevice *device, const uint8_t *image, uint32_t length) {
  const int skip = !device || !CoreDeviceFamilyHas(device, kTraitVpdAllFields);
  hbacore::WalkVpd(image, length, hbacore::VpdZeroByte::Keyword, [&](const hbacore::VpdItem &item) {
    PrintVPDXmlField(image + item.offset, item.value, static_cast<int32_t>(item.length), skip);
    return true;
  });
}

int XML_EmitHbaVPDInfo(SDMDevice *device, int main, int hba) {
  if (bXmlOutPut2) return XML_2_EmitHbaVPDInfo(device, main, hba);
  return HbaVpd(false, device, main, hba);
}

int XML_2_EmitHbaVPDInfo(SDMDevice *device, int main, int hba) { return HbaVpd(true, device, main, hba); }

int XML_EmitAllHBAsVPDData(void) {
  if (bXmlOutPut2) return XML_2_EmitAllHBAsVPDData();
  return AllVpd(false);
}

int XML_2_EmitAllHBAsVPDData(void) { return AllVpd(true); }

}  // extern "C"

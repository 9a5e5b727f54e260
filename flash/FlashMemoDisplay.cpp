// The engine's displays of the flash memo block and of the adapter's
// multiboot and family firmware versions, as console lines or XML.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/PortIdentity.h"
#include "flash/FlashMemoBlock.h"
#include "flash/MultibootVersion.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "output/XmlVersions.h"

namespace {

using hbacore::FormatLine;

std::string Model(const SDMDevice *device) { return hbacore::StoredModel(device); }

// One element as three output calls: opening, value, closing.
void Element(const char *name, const std::string &value) {
  pafxPrint(FormatLine("<%s>", name).c_str());
  pafxPrint(hbacore::XmlEscaped(value.c_str()).c_str());
  pafxPrint(FormatLine("</%s>", name).c_str());
}

void Message(const std::string &text, int status, int header) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(status, text.c_str(), 0, header, 1);
  else
    pafxPrint(text.c_str());
}

void AdapterHeader(SDMDevice *device, bool withRecord) {
  if (bXmlOutPut) {
    XML_EmitHBAHeader(device);
    if (withRecord) pafxPrint("<FlashRecord>");
    return;
  }
  char serial[64] = {0};
  GetAdapterSerialNo(device, serial);
  const std::string rule(27, '-');
  pafxPrint(rule.c_str());
  pafxPrint(FormatLine("%s (SN %s) ", Model(device).c_str(), serial).c_str());
  pafxPrint(FormatLine("Port %d Instance %u", static_cast<int>(GetPortIndex(device)), device->Instance).c_str());
  pafxPrint(rule.c_str());
}

// The multiboot version line of the header-only form; the read's status.
int MultibootLine(SDMDevice *device) {
  char mbi[64] = {0};
  int st = RetrieveMBIVersionFromAdapter(device, mbi, sizeof mbi);
  std::string value = "N/A";
  if (st == 0) value = FormatLine("%c%c.%c%c.%c%c", mbi[0], mbi[1], mbi[2], mbi[3], mbi[4], mbi[5]);
  if (bXmlOutPut) {
    Element("MBIVer", value);
    XML_EmitStatusMessage(1, value.c_str(), 0, 0, 1);
  } else {
    pafxPrint(("MBI Version   : " + value).c_str());
  }
  return st;
}

void Line(const char *label, const char *element, const std::string &value) {
  if (bXmlOutPut)
    Element(element, value);
  else
    pafxPrint((std::string(label) + value).c_str());
}

void WholeRecord(const SFlashMemoBlock &b) {
  Line("FMB Version       : ", "FMBVer", FormatLine("%d", static_cast<int>(FlashMemoFoldWord(b.Version))));
  if (b.FfvVersion[0] || b.FfvVersion[1] || b.FfvVersion[2])
    Line("Family FW Version : ", "FamilyFwVer",
         FormatLine("%d.%02d.%02d", b.FfvVersion[0], b.FfvVersion[1], b.FfvVersion[2]));
  Line("MBI Version       : ", "MBIVer", FormatLine("%d.%02d.%02d", b.MbiVersion[0], b.MbiVersion[1], b.MbiVersion[2]));
  int month = (b.BuildTime[4] - '0') * 10 + (b.BuildTime[5] - '0');
  if (month >= 13) month = 1;
  char name[8];
  GetAbbreviationNameOfMonth(static_cast<uint32_t>(month), name, sizeof name);
  const std::string day(b.BuildTime + 6, 2), year(b.BuildTime, 4);
  if (bXmlOutPut)
    Element("MBIBuildDate", FormatLine("%s %s %s", name, day.c_str(), year.c_str()));
  else
    pafxPrint(FormatLine("MBI Build Date    : %s %s, %s", name, day.c_str(), year.c_str()).c_str());
  Line("Flash Tool ID     : ", "ToolId", FlashMemoToolName(b.ToolId));
  Line("Flash Tool Version: ", "ToolVer",
       FormatLine("%d.%02d.%02d.%02d", b.ToolVersion[0], b.ToolVersion[1], b.ToolVersion[2], b.ToolVersion[3]));
  GetAbbreviationNameOfMonth(b.UpdateMonth, name, sizeof name);
  Line("Last Update Time  : ", "LastUpdateTime",
       FormatLine("%02d:%02d:%02d %s %02d, %04d", b.UpdateHour, b.UpdateMinute, b.UpdateSecond, name, b.UpdateDay,
              b.UpdateYear));
}

}  // namespace

extern "C" {

int DisplayMBImageVersionFromAdapter(SDMDevice *device) {
  if (!device) return 0;
  const bool older = CoreDeviceFamilyHas(device, kTraitMbiFromFirmware);
  char version[64] = {0};
  int st = older ? RetrieveFirmwareMBImageVersionFromAdapter(device, version, sizeof version)
                 : RetrieveMBIVersionFromAdapter(device, version, sizeof version);
  if (st == 0) {
    if (!bXmlOutPut) {
      pafxPrint(version);
      return 0;
    }
    int r = XML_EmitDisplayHbaMultibootVersion(device, version, 1, 1);
    return older ? 0 : r;
  }
  if (bXmlOutPut)
    XML_EmitDisplayHbaMultibootVersion(device, "", 1, 1);
  else
    pafxPrint(FormatLine(older ? "Unable to read MBI version of HBA %u (%s)" : "Unable to read MBI version of HBA instance %u (%s)",
                     device->Instance, Model(device).c_str())
                  .c_str());
  return st;
}

int DisplayFFVVersionFromAdapter(SDMDevice *device, uint8_t withMbi) {
  if (!device || !CoreDeviceFamilyHas(device, kTraitMemoBlock)) return 0;
  char version[256] = {0};
  int st = RetrieveFFVVersionFromAdapter(device, version, sizeof version, withMbi);
  if (st == 0) {
    if (bXmlOutPut) return XML_EmitDisplayHbaFFVVersion(device, version, 1, 1);
    pafxPrint(version);
    return 0;
  }
  if (bXmlOutPut)
    XML_EmitDisplayHbaFFVVersion(device, version, 1, 1);
  else
    pafxPrint(
        FormatLine("Unable to read FFV version of HBA instance %u (%s)", device->Instance, Model(device).c_str()).c_str());
  return st;
}

int DisplayAdapterFlashMemoBlock(SDMDevice *device, uint8_t mode) {
  if (!device) {
    Message("No compatible HBA(s) found in current system !", 1, 1);
    return 8;
  }
  if (bXmlOutPut) XML_EmitMainHeader();
  const std::string notSupported =
      FormatLine("Command not supported with current HBA %u (%s)!", device->Instance, Model(device).c_str());
  if (!CoreDeviceFamilyHas(device, kTraitMemoBlock)) {
    if (mode == 2) return MultibootLine(device);
    Message(notSupported, 1, 0);
    return 7;
  }
  SFlashMemoBlock block;
  memset(&block, 0, sizeof block);
  int st = GetAdapterFlashMemoBlock(device, &block);
  if (st != 0) {
    if (mode == 2) {
      AdapterHeader(device, false);
      return MultibootLine(device);
    }
    std::string text;
    switch (st) {
      case 7: text = notSupported; break;
      case 35:
        text = FormatLine("Unable to read flash memo block of HBA %u (%s). Signature or Checksum error!", device->Instance,
                      Model(device).c_str());
        break;
      case 115: text = "Unable to allocate memory!"; break;
      default:
        text = FormatLine("Unable to read flash layout table of HBA %u (%s)!", device->Instance, Model(device).c_str());
    }
    Message(text, 1, 0);
    return st;
  }
  AdapterHeader(device, true);
  switch (mode) {
    case 0: WholeRecord(block); break;
    case 1: {
      const bool noFfv = !block.FfvVersion[0] && !block.FfvVersion[1] && !block.FfvVersion[2];
      const uint8_t *v = noFfv ? block.MbiVersion : block.FfvVersion;
      Line("Family FW Version : ", "FamilyFwVer", FormatLine("%d.%02d.%02d", v[0], v[1], v[2]));
      break;
    }
    case 2:
      Line("MBI Version       : ", "MBIVer",
           FormatLine("%d.%02d.%02d", block.MbiVersion[0], block.MbiVersion[1], block.MbiVersion[2]));
      break;
    default: break;
  }
  if (bXmlOutPut) {
    pafxPrint("</FlashRecord>");
    XML_EmitHBAFooter(device);
    XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  }
  return 0;
}

}  // extern "C"

#include "output/XmlAlias.h"

#include <string>

#include "core/CoreConsole.h"
#include "output/AdapterAlias.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"

namespace {

constexpr size_t kMaxLine = 255;

// The escaped value cut to room characters, never inside a character
// entity, so that the line keeps its closing quote and tag.
std::string fitted(const std::string &escaped, size_t room) {
  if (escaped.size() <= room) return escaped;
  size_t cut = room;
  size_t amp = escaped.rfind('&', cut);
  if (amp != std::string::npos && escaped.find(';', amp) >= cut) cut = amp;
  return escaped.substr(0, cut);
}

int emitAliasInfo(bool format2, SDMDevice *device, int mainFlag, int portFlag) {
  auto mainHeader = format2 ? XML_2_EmitMainHeader : XML_EmitMainHeader;
  auto status = format2 ? XML_2_EmitStatusMessage : XML_EmitStatusMessage;
  if (mainFlag) mainHeader();
  if (device) {
    (format2 ? XML_2_EmitHBAHeader : XML_EmitHBAHeader)(device);
    // One byte more than the longest alias the reader copies.
    char alias[257] = {0};
    GetAdapterAlias(device, alias, portFlag, 0);
    const std::string head = "\t\t<Alias Name=\"", tail = "\" />";
    std::string value = fitted(hbacore::XmlEscaped(alias), kMaxLine - head.size() - tail.size());
    pafxPrint(portFlag ? "<PortAlias>" : "<HBAAlias>");
    pafxPrint((head + value + tail).c_str());
    pafxPrint(portFlag ? "</PortAlias>" : "</HBAAlias>");
    (format2 ? XML_2_EmitHBAFooter : XML_EmitHBAFooter)(device);
  }
  if (mainFlag) status(0, nullptr, 0, 0, 1);
  return 0;
}

}  // namespace

extern "C" {

int XML_EmitAliasInfo(SDMDevice *device, int mainFlag, int portFlag) {
  if (bXmlOutPut2) return XML_2_EmitAliasInfo(device, mainFlag, portFlag);
  return emitAliasInfo(false, device, mainFlag, portFlag);
}

int XML_2_EmitAliasInfo(SDMDevice *device, int mainFlag, int portFlag) {
  return emitAliasInfo(true, device, mainFlag, portFlag);
}

}  // extern "C"

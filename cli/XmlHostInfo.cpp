#include "cli/XmlHostInfo.h"

#include <cctype>
#include <string>
#include <unordered_set>

#include "core/CoreConsole.h"
#include "core/CoreSettings.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"

namespace {

using hbacore::NameText;
using hbacore::OutputLine;

const char kHostFailure[] = "Unable to query host information!";

void adapterListing(bool format2) {
  SDMDeviceList *list = GetMyDeviceList();
  std::unordered_set<std::string> serials;
  for (SDMDevice *d = list->head; d; d = d->next) {
    char serial[32] = {0};
    GetAdapterSerialNo(d, serial);
    std::string key(serial);
    for (char &c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    serials.insert(key);
    std::string wwnn = NameText(sdm::Wwnn(d), 8), wwpn = NameText(sdm::Wwpn(d), 8);
    if (!format2) {
      OutputLine().text("\t\t<HBA Port=\"%u\" WWNN=\"%s\" WWPN=\"%s\" />", d->Instance, wwnn.c_str(), wwpn.c_str()).print();
      continue;
    }
    OutputLine()
        .text("\t\t<HBA Instance=\"%u\" HBAModel=\"", d->Instance)
        .value(hbacore::DisplayModel(d))
        .text("\" HBAPort=\"%d\" WWNN=\"%s\" WWPN=\"%s\" />", static_cast<int>(GetPortIndex(d)), wwnn.c_str(),
              wwpn.c_str())
        .print();
  }
  unsigned count = list->head ? static_cast<unsigned>(serials.size()) : list->count;
  OutputLine().text("\t\t<NumOfHBA>%u</NumOfHBA>", count).print();
}

void field(const char *open, const char *value, const char *close) {
  OutputLine().text("%s", open).value(value).text("%s", close).print();
}

void hostElement(bool format2, const HostInformation &host) {
  pafxPrint("\t<Host>");
  field("\t\t<Name>", host.HostName, "</Name>");
  field("\t\t\t<OSType>", host.HostSystemType, "</OSType>");
  field("\t\t\t<OSVersion>", host.OSVersion, "</OSVersion>");
  if (format2) {
    field("\t\t\t<FOAPIVersion>", host.FailoverApiVersion, "</FOAPIVersion>");
    field("\t\t\t<SDMAPIVersion>", host.AdapterLibraryVersion, "</SDMAPIVersion>");
  }
  if (format2 && bXmlOutPut2)
    XML_2_EmitDisplayZendarAdapters();
  else
    XML_EmitDisplayZendarAdapters();
  pafxPrint("\t</Host>");
}

int sysGenInfo(bool format2, int main) {
  auto header = format2 ? XML_2_EmitMainHeader : XML_EmitMainHeader;
  auto footer = format2 ? XML_2_EmitMainFooter : XML_EmitMainFooter;
  auto status = format2 ? XML_2_EmitStatusMessage : XML_EmitStatusMessage;
  HostInformation *host = CreateNewHostInformation();
  if (main) header();
  int result = host ? GetHostInformation(host) : -1;
  if (result == 0) hostElement(format2, *host);
  if (main) {
    if (result == 0)
      status(0, nullptr, 0, 0, 0);
    else
      status(1, kHostFailure, 0, 0, 0);
    footer();
  }
  DeleteHostInformation(host);
  return result;
}

}  // namespace

extern "C" {

int XML_EmitSysGenInfo(int main) {
  if (bXmlOutPut2) return XML_2_EmitSysGenInfo(main);
  return sysGenInfo(false, main);
}

int XML_2_EmitSysGenInfo(int main) { return sysGenInfo(true, main); }

void XML_EmitDisplayZendarAdapters(void) {
  if (bXmlOutPut2) return XML_2_EmitDisplayZendarAdapters();
  adapterListing(false);
}

void XML_2_EmitDisplayZendarAdapters(void) { adapterListing(true); }

}  // extern "C"

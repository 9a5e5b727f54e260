// Messages of the NVRAM option and restore workers.
#include "nvram/NvramMessages.h"

#include <cstring>

#include "cli/EngineServices.h"
#include "cli/XmlFrame.h"
#include "core/CoreConsole.h"
#include "flash/UpdateReport.h"
#include "nvram/RebootFlag.h"
#include "zduapi/src/common/src/utils.h"

namespace nvrammsg {

void Result(int32_t status, const std::string &text) {
  if (bXmlOutPut) {
    XML_EmitStatusMessage(status ? 1 : 0, status ? text.c_str() : nullptr, IsNoRebootRequired() ? 0 : 1, 1, 1);
    return;
  }
  if (!text.empty()) pafxPrint((text + "\n").c_str());
}

void Line(const std::string &text) {
  if (!bXmlOutPut) pafxPrint((text + "\n").c_str());
}

std::string Model(const SDMDevice *d) { return hbacore::DisplayModel(d); }

std::string Wwpn(const SDMDevice *d) { return hbacore::NameText(sdm::Wwpn(d), 8); }

std::string Complete(const SDMDevice *d) {
  return hbacore::FormatText(IsNoRebootRequired()
                                 ? "HBA Parameters update complete. Changes have been saved to HBA %u."
                                 : "HBA Parameters update complete. Changes have been saved to HBA %u and a reboot "
                                   "is required.",
                             d->Instance);
}

std::string Firmware(const SDMDevice *d) {
  char raw[33] = {0};
  memcpy(raw, d->DeviceNodeProperty + 184, 32);
  char out[33] = {0};
  CleanStr(raw, out);
  return out;
}

}  // namespace nvrammsg

// Messages of the NVRAM option and restore workers.
#include "nvram/NvramMessages.h"

#include <cstring>
#include <new>

#include "core/CoreConsole.h"
#include "core/CoreStrings.h"
#include "nvram/RebootFlag.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"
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

std::string Serial(const SDMDevice *d) { return std::string(sdm::SerialNumber(d), strnlen(sdm::SerialNumber(d), 63)); }

int32_t ReadLayout(const SDMDevice *d, std::vector<LayoutEntry> &out) {
  out.clear();
  uint8_t header[16] = {0};
  const uint32_t st = SDGetOptionRomLayout(d->DeviceHandle, 0, header);
  const uint32_t count = sdm::Get32(header, 4);
  std::vector<uint8_t> layout;
  try {
    layout.assign((st == 0 || st == SD_STATUS_BUFFER_TOO_SMALL) ? 8 + 8 * static_cast<size_t>(count) : 16, 0);
  } catch (const std::bad_alloc &) {
    return 115;
  }
  const uint32_t room = static_cast<uint32_t>((layout.size() - 8) / 8);
  memcpy(layout.data() + 4, &room, 4);
  if (SDGetOptionRomLayout(d->DeviceHandle, 0, layout.data()) != 0) return 36;
  uint32_t listed = sdm::Get32(layout.data(), 4);
  // The count the adapter reports is bounded by the room given.
  if (listed > room) listed = room;
  for (uint32_t k = 0; k < listed; ++k)
    out.push_back({sdm::Get32(layout.data(), 8 + 8 * k), sdm::Get32(layout.data(), 12 + 8 * k)});
  return 0;
}

}  // namespace nvrammsg

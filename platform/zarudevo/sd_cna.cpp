// Converged-port data: the general data, DCBX data and firmware region
// versions of a port on a converged chip, from its cna_general, cna_dcbx and
// cna_regions keys.
#include <algorithm>
#include <cstring>

#include "platform/zarudevo/board_data.h"
#include "platform/zarudevo/flash_model.h"
#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

namespace {

// A fixed-size record: the key's bytes, zeros after them.
uint32_t fixedRecord(const PortView &v, const char *key, uint32_t recordSize, uint8_t *buffer, uint32_t *size) {
  if (*size < recordSize) {
    *size = recordSize;
    return SD_STATUS_BUFFER_TOO_SMALL;
  }
  std::memset(buffer, 0, recordSize);
  if (const Value *given = v.port->section.get(key))
    std::memcpy(buffer, given->bytes.data(), std::min<size_t>(given->bytes.size(), recordSize));
  *size = recordSize;
  return SD_STATUS_OK;
}

uint32_t regionList(const PortView &v, uint8_t *buffer, uint32_t *size) {
  std::vector<CnaRegion> regions;
  std::string why;
  if (const Value *given = v.port->section.get("cna_regions")) parseCnaRegions(given->raw, regions, why);
  const uint32_t total = static_cast<uint32_t>(regions.size());
  const uint32_t needed = sizeof(SdCnaRegionHeader) + total * SD_CNA_REGION_ENTRY_SIZE;
  if (*size < sizeof(SdCnaRegionHeader)) {
    *size = needed;
    return SD_STATUS_BUFFER_TOO_SMALL;
  }
  SdCnaRegionHeader head;
  std::memcpy(&head, buffer, sizeof head);
  uint32_t room = (*size - static_cast<uint32_t>(sizeof head)) / SD_CNA_REGION_ENTRY_SIZE;
  uint32_t fill = std::min({head.Capacity, room, total});
  std::memset(buffer + sizeof head, 0, static_cast<size_t>(room) * SD_CNA_REGION_ENTRY_SIZE);
  for (uint32_t i = 0; i < fill; ++i) {
    SdCnaRegionEntry e;
    std::memset(&e, 0, sizeof e);
    e.Region = regions[i].region;
    e.SubRegion = regions[i].subRegion;
    e.Running = regions[i].running;
    e.VersionLength = static_cast<uint16_t>(regions[i].version.size());
    std::memcpy(e.Version, regions[i].version.data(), regions[i].version.size());
    std::memcpy(buffer + sizeof head + static_cast<size_t>(i) * SD_CNA_REGION_ENTRY_SIZE, &e, sizeof e);
  }
  head.Returned = fill;
  if (fill < total) {
    head.Capacity = total;
    std::memcpy(buffer, &head, sizeof head);
    *size = needed;
    return SD_STATUS_BUFFER_TOO_SMALL;
  }
  std::memcpy(buffer, &head, sizeof head);
  *size = static_cast<uint32_t>(sizeof head) + fill * SD_CNA_REGION_ENTRY_SIZE;
  return SD_STATUS_OK;
}

}  // namespace

extern "C" uint32_t SDGetCnaPortData(uint32_t handle, uint16_t /*port*/, uint32_t kind, uint8_t *buffer,
                                     uint32_t *size) {
  if (!buffer || !size) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetCnaPortData", [&](const PortView &v) {
    if (!isConvergedChip(adapterDeviceId(*v.adapter))) return SD_STATUS_NOT_SUPPORTED;
    switch (kind) {
      case SD_CNA_GENERAL: return fixedRecord(v, "cna_general", SD_CNA_GENERAL_SIZE, buffer, size);
      case SD_CNA_DCBX: return fixedRecord(v, "cna_dcbx", SD_CNA_DCBX_SIZE, buffer, size);
      case SD_CNA_REGIONS: return regionList(v, buffer, size);
      default: return SD_STATUS_INVALID_PARAMETER;
    }
  });
}

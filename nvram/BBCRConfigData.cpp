// Credit recovery bytes of the FC board configuration region.
#include "nvram/BBCRConfigData.h"

#include "core/ByteOrder.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/PortIdentity.h"
#include "flashcfg/BoardConfigCompile.h"

namespace {

const uint32_t kBbcrFailed = 249;
// Port 1 has its byte at 818 and port 3 at 818 + 2 x 960 = 2738.
const uint32_t kFirstPortByte = 818;
const uint32_t kPortStride = 960;
// Checksum words and parts of the families' region.
const uint32_t kBoardChecksumAt = 8;
const uint32_t kBoardLength = 0x1200;
const uint32_t kSerdesChecksumAt = 0x1208;
const uint32_t kSerdesEnd = 0xEE00;

using hbacore::Le32;

}  // namespace

extern "C" {

// Checks the family, the buffer size and the signature before touching a port byte, then either
// decodes the bytes into the record or merges the record into them. Range errors are found in a
// pass of their own, so a refused change leaves the buffer as it was.
uint32_t AccessAdapterBBCRConfigData(SDMDevice *device, AdapterBBCRInfo *info, uint8_t *buffer, uint32_t size,
                                     uint32_t region) {
  if (!device || !buffer || !info) return kBbcrFailed;
  const AdapterFamilyTraits *family = CoreDeviceFamily(device);
  if (!CoreFamilyHas(family->family, kTraitBbcr)) return 7;
  // Every byte read or written, the checksum words included, lies inside
  // the buffer.
  if (size < kSerdesEnd) {
    PADMLogMessage(CORE_MSG_ERROR, "AccessAdapterBBCRConfigData: region 0x%X buffer of %u bytes is too small", region,
                   size);
    return kBbcrFailed;
  }
  const uint32_t signature = family->tables == kTablesVarek ? 0x75464243u : 0x77464243u;
  if (Le32(buffer) != signature) {
    PADMLogMessage(CORE_MSG_ERROR, "AccessAdapterBBCRConfigData: region 0x%X signature 0x%08X is not the family's",
                   region, Le32(buffer));
    return kBbcrFailed;
  }
  // The count is rounded to the layout: one port gives 2, three give 4.
  const unsigned ports = GetNumberOfPortsOnThisHBA(device) > 2 ? 4 : 2;
  const bool change = info->Command == 1;
  // BB_SC_N is a four-bit exponent: a larger value is refused, not cut.
  for (unsigned port = 1; change && port <= ports; ++port) {
    // Port number 0 selects every port for a change.
    if (info->PortNumber != 0 && info->PortNumber != port) continue;
    if (AdapterBBCRInfoPort(info, port)->Configured > 15) {
      PADMLogMessage(CORE_MSG_ERROR, "AccessAdapterBBCRConfigData: port %u BB_SC_N %u is above 15", port,
                     AdapterBBCRInfoPort(info, port)->Configured);
      return kBbcrFailed;
    }
  }
  for (unsigned port = 1; port <= ports; ++port) {
    // A read ignores the port number and fills the blocks of all ports counted above.
    if (change && info->PortNumber != 0 && info->PortNumber != port) continue;
    AdapterBBCRPort *block = AdapterBBCRInfoPort(info, port);
    uint8_t &b = buffer[kFirstPortByte + kPortStride * (port - 1)];
    if (change) {
      // With 0x05 stored, enable set and exponent 3, the new byte is 0x05 | 0x08 | 0x30 = 0x3D.
      b = static_cast<uint8_t>((b & 0x07) | (block->Enable ? 0x08 : 0) | ((block->Configured & 0x0F) << 4));
    } else {
      block->Enable = (b >> 3) & 1;
      block->Configured = b >> 4;
      block->OfflineReason = 1;
    }
  }
  // The checksums are redone once, after the last port byte is in place; a read leaves the buffer
  // unmodified.
  if (change)
    ComputeFCBoardConfigAreaChecksum(buffer, size, kBoardChecksumAt, kBoardLength, kSerdesChecksumAt, kSerdesEnd);
  return 0;
}

}  // extern "C"

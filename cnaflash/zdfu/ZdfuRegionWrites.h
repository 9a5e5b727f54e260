// The flash-update library's region access for the family update flows: one
// region read through the device's callbacks, the family region writers, the
// update sequences, the check of an image against the adapter before a flow
// writes, and the rewrite of the version keywords of the adapter's VPD.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cnaflash/zdfu/ZdfuFrame.h"

extern "C" {

enum : uint32_t {
  ZDFU_STATUS_VPD_BLANK = 14,
  ZDFU_STATUS_REGION_EMPTY_LAYOUT = 37,
  ZDFU_STATUS_VPD_REGION_REFUSED = 36,
};

// Region writers through the device's write callback. The Ethernet writer
// takes 0x2E, 0x7A and 0x7B, the FC writers 0x07, 0x4F, 0x70, 0x72, 0x73, 0x81
// and 0x74 (chip revision 0x54) or 0x97 (any other). A refused region or no
// data writes nothing: 9 for the Ethernet writer, 1 for the FC writers.
uint32_t zdfuEthernetUpdateK9TOptionRom(void *device, int index, const uint8_t *data, uint32_t region,
                                        uint32_t size);
uint32_t zdfuFCUpdateK9TOptionRom(void *device, int index, uint16_t chipRevision, const uint8_t *data,
                                  uint32_t region, uint32_t size);
uint32_t zdfuFCUpdateOrviaOptionRom(void *device, int index, uint16_t chipRevision, const uint8_t *data,
                                    uint32_t region, uint32_t size);

// Update sequences; the arrays hold 8, 13 and 10 codes.
void zdfuInitK9TFlashUpdateSequence(uint32_t *sequence, uint32_t *count, uint16_t chipRevision, int noVpd);
void zdfuInitOrviaFlashUpdateSequence(uint32_t *sequence, uint32_t *count, int noVpd);
void zdfuInitTamraFlashUpdateSequence(uint32_t *sequence, uint32_t *count);

// Is the image fit for the adapter: 0; 2 device of no family; 5 no card type
// for the adapter; 9 a component fails its check; 25; 28 none of the
// family's regions in the image; or the layout-table check's status. The
// versions and card type are handed out on success when asked for.
uint32_t zdfuValidateFlash(uint32_t deviceId, uint32_t ssid, uint32_t ssvid, uint32_t chipRevision, uint32_t size,
                           const uint8_t *image, ZdfuImageVersions *versions, uint16_t *cardType);

// Reads every layout entry of the region into the buffer (bufferSize bytes):
// 0; 1 layout or read failure, or a region larger than the buffer; 28 the
// region is not in the layout; 37 empty layout.
uint32_t zdfuGetHBAOptionROMInfos(void *device, int index, uint8_t *buffer, uint32_t bufferSize, uint32_t region);

// Rewrites the version keywords of a VPD region (0x14, 0x16 or 0x81) from
// the new versions and writes it back; the written VPD is copied into copy
// when given. 0; 4; 13; 14 blank VPD; 15 no version keyword; 36 another
// region; a field update's or the read or write callback's status.
uint32_t zdfuUpdateK9TVpdRegion(void *device, int index, uint32_t deviceId, const ZdfuImageVersions *versions,
                                uint32_t region, uint32_t vpdSize, uint8_t *copy);
uint32_t zdfuUpdateAndRestoreVpdRegion(void *device, int index, uint32_t deviceId, const ZdfuImageVersions *versions,
                                       uint32_t region, uint32_t vpdSize);
uint32_t zdfuUpdateAndRestoreK9TVPD(void *device, int index, uint32_t deviceId, const ZdfuImageVersions *versions,
                                    uint32_t vpdSize);

}  // extern "C"

// An adapter's flash layout as callback slot 3 hands it out; only the
// entries that lie inside the table are read. Frees the table.
struct ZdfuLayout {
  uint8_t *table = nullptr;
  int length = 0;
  ZdfuLayout() = default;
  ZdfuLayout(const ZdfuLayout &) = delete;
  ZdfuLayout &operator=(const ZdfuLayout &) = delete;
  ~ZdfuLayout();
  uint32_t Count() const;
  uint32_t Code(uint32_t i) const;
  uint32_t Size(uint32_t i) const;
};

// Pieces the converged multiboot update flows share: the request's region,
// the model text of their messages, the adapter identity the component
// copies stamp into boot code, the flash layout lookups and the region
// buffer each write sends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/SdmDevice.h"
#include "flash/FlashComponentsVersion.h"
#include "flash/FlashImageVersion.h"
#include "flash/FlashRegion.h"
#include "flash/ImageLayoutTable.h"

namespace hbacore {
namespace cna {

constexpr uint32_t kResetDisabled = 0x20000100u;  // written; the adapter was not reset
constexpr uint32_t kWholeImage = 0xFF;

// The region code of the pending request (a whole image without one).
uint32_t RequestRegion();
// The device's model without trailing blanks, with the OEM suffix "-S" for
// the boards that carry it.
std::string ModelText(const SDMDevice *device);
// The adapter as the component copies see it: subsystem ids from the PCI
// chip property, instance, requested region, PCI device id, chip revision
// and model name.
SubSystemInfo CombineTarget(const SDMDevice *device, uint16_t chipRevision);

// The component of an entry inside an image of imageLength bytes; false when
// it does not lie wholly inside.
bool ComponentSpan(const ILT_Region_t *entry, uint32_t imageLength, uint32_t *offset, uint32_t *length);
// Copies the entry's component to the same offset of buffer (both hold
// imageLength bytes); false for a null pointer or a component outside.
bool CopyComponent(uint8_t *buffer, const uint8_t *image, uint32_t imageLength, const ILT_Region_t *entry,
                   const char *fn);

// A boot code copy: the component copied as CopyComponent, then (rewrite
// given) the PCI headers of its chain stamped with the target's subsystem
// ids, deviceId and model, then (locator) a valid flash layout locator
// required just past the chain when the chain has an end.
using HeaderRewrite = int (*)(uint8_t *image, size_t size, uint32_t ssvid, uint32_t ssdid, uint16_t deviceId,
                              const char *model);
bool CopyBootCode(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, const ILT_Region_t *entry,
                  const SubSystemInfo *target, uint16_t deviceId, HeaderRewrite rewrite, bool locator, const char *fn);

// Combines every region entry of the card type (and, with chipRevision,
// of that chip revision) with combine (0 done, else a negative code), then
// copies the table with a fresh timestamp to the buffer: the count
// combined, or the low byte of the first failure. 0 for an image whose
// table does not bound its components.
using CombineOne = int (*)(uint8_t *buffer, const ILT_Region_t *entry, const uint8_t *image, uint32_t imageSize,
                           const SubSystemInfo *target);
int CombineComponents(uint8_t *buffer, const uint8_t *image, uint32_t imageSize, int16_t cardType,
                      const SubSystemInfo *target, const uint16_t *chipRevision, CombineOne combine, const char *fn);

// The size of the first layout entry of code whose size is not 0.
bool LayoutSize(const std::vector<RegionEntry> &layout, uint32_t code, uint32_t *size);

// The bytes one region write sends: regionSize bytes of 0xFF with the
// entry's component of the combined buffer at the start and, withTable, the
// buffer's layout table right behind it. A component longer than the
// region, a table that does not fit behind it, or a component outside the
// buffer gives false.
bool RegionImage(std::vector<uint8_t> &out, uint32_t regionSize, const uint8_t *combined, uint32_t combinedLength,
                 const ILT_Region_t *entry, bool withTable);

// The bytes a region write of the entry needs: its component and, withTable,
// the combined buffer's table behind it.
uint32_t RegionNeed(const uint8_t *combined, uint32_t combinedLength, const ILT_Region_t *entry, bool withTable);

// The row of a flow's step table for a region code, or NULL.
template <class Step, size_t N>
const Step *FindStep(const Step (&steps)[N], uint32_t code) {
  for (const Step &s : steps)
    if (s.code == code) return &s;
  return nullptr;
}


// Rewrites V1, V3, V4 and V5 of a VPD image (size bytes) with the record's
// new FC EFI, firmware, BIOS and FCode versions; an absent keyword is passed
// over. 0, or the first other keyword status.
int UpdateFcVersionKeywords(uint8_t *vpd, uint32_t size, const SFlashImageVersion *versions, const char *fn);

// The log line of a region write: region, size, instance and model text.
void LogRegionWrite(const char *fn, const SDMDevice *device, uint32_t region, uint32_t size);

// Progress and outcome lines of the engine's text mode (nothing in XML
// mode): progress without a line end, say with one.
void Progress(const char *text);
void Say(const char *text);

}  // namespace cna
}  // namespace hbacore

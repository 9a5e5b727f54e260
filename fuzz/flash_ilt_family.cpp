// Per-family checks of a multiboot image against an adapter. The first six
// bytes are the adapter: subsystem device id, subsystem vendor id and chip
// revision (little-endian u16 each); the rest is the image.
#include <cstdint>
#include <cstring>
#include <vector>

#include "flash/CardTypeList.h"
#include "flash/ImageChipRevision.h"
#include "flash/ImageLayoutTable.h"
#include "flash/ImageLayoutValidation.h"

namespace {

using HeaderValidator = int (*)(uint32_t, uint32_t, const ILT_Header_t *, uint32_t, uint16_t);
using SequenceCheck = int (*)(const ILT_Header_t *, const uint32_t *, uint16_t, uint16_t);

const HeaderValidator kValidators[] = {ValidateILTImageHeader, ValidateOrviaILTImageHeader,
                                       ValidateTamraILTImageHeader, ValidateVarekILTImageHeader,
                                       ValidateDovoILTImageHeader};
const SequenceCheck kSequences[] = {ValidateILTImageRegionsToUpdate, ValidateOrviaILTImageRegionsToUpdate,
                                    ValidateTamraILTImageRegionsToUpdate, ValidateVarekILTImageRegionsToUpdate,
                                    ValidateDovoILTImageRegionsToUpdate};

uint16_t Le16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 6 || size - 6 > 0xFFFFFFFFu) return 0;
  const uint16_t ssdid = Le16(data), ssvid = Le16(data + 2), chipRev = Le16(data + 4);
  // An exact-size copy, so any read past the image is caught.
  std::vector<uint8_t> image(data + 6, data + size);
  const ILT_Header_t *t = reinterpret_cast<const ILT_Header_t *>(image.data());
  const uint32_t length = static_cast<uint32_t>(image.size());

  bool accepted = false;
  for (HeaderValidator validate : kValidators) {
    if (validate(ssdid, ssvid, t, length, chipRev) == 0) accepted = true;
    if (chipRev != 0) accepted |= validate(ssdid, ssvid, t, length, 0) == 0;  // the K9T flow's revision
  }
  // What the update flows go on to do with a table a validator accepted.
  if (!accepted) return 0;
  uint32_t sequence[ILT_DOVO_REGION_SLOTS];
  ILT_InitDovoOnlineRegionsToUpdate(sequence, ILT_DOVO_REGION_SLOTS, chipRev);
  for (SequenceCheck check : kSequences) check(t, sequence, ILT_DOVO_REGION_SLOTS, chipRev);
  const int cardType = ILT_CardTypeList_GetMyCardTypeFromCardList(t, ssdid, ssvid);
  HowManyImagesForCardType(t, static_cast<uint16_t>(cardType));
  HowManyImagesForCardTypeGeneric(t, static_cast<uint16_t>(cardType), chipRev);
  ILT_K9TCardTypeList_GetMyCardTypeFromCardList(t, ssdid, ssvid);
  const uint16_t n = ILT_Header_GetNumOfRegionEntries(t);
  for (uint16_t i = 0; i + 1u < n; ++i) {
    const ILT_Region_t *r = ILT_Region_GetRegionByIndex(t, i);
    ValidateImageChipRevision(r, chipRev);
    ValidateILTRegionLen(t, r->regionType, 0x1000);
  }
  return 0;
}

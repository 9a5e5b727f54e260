// Multiboot images that begin with an image layout table.
#include <cstdint>
#include <cstring>
#include <vector>

#include "flash/FlashChecksum.h"
#include "flash/ImageLayoutTable.h"
#include "flash/PciRom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  std::vector<uint8_t> buf(data, data + size);
  const ILT_Header_t *t = reinterpret_cast<const ILT_Header_t *>(buf.data());
  // The calls in this block run on the structure check alone; everything after the block waits for
  // the bounds check to return 0.
  if (ILT_ValidateILTHeader(t, static_cast<uint32_t>(size))) {
    // Everything the structure check covers may be read.
    uint16_t lists = ILT_CardType_Header_GetNumOfCardTypeList(t);
    for (uint16_t i = 0; i < lists; ++i) ILT_CardTypeList_GetCardTypeListByIndex(t, i);
    GetImageTimeStamp(t);
    char text[32];
    ILT_Header_GetImageVersion(t, text);
  }
  if (ILT_ValidateImageBounds(t, static_cast<uint32_t>(size)) != 0) return 0;
  ILT_IsTableChecksumValid(t);
  SFlashImageVersion v;
  GetILTImageBuildDate(t, &v);
  uint16_t n = ILT_Header_GetNumOfRegionEntries(t);
  // The last entry is left out: with n = 3 the loop visits 0 and 1, and with n = 0 or 1 it visits
  // none.
  for (uint16_t i = 0; i + 1 < n; ++i) {
    const ILT_Region_t *r = ILT_Region_GetRegionByIndex(t, i);
    uint32_t off = HLPR_GetDoubleWord(r->offsetLow, r->offsetHigh);
    uint32_t len = HLPR_GetDoubleWord(r->sizeLow, r->sizeHigh);
    // The length goes in as a count of 32-bit words, so 10 bytes count as 2 and the tail is not
    // summed.
    HLPR_Sum32(buf.data() + off, len / 4);
    if (r->regionType == 0x07) GetBootCodeEnd(buf.data() + off, len);
  }
  // Sized to the table alone, so a write beyond tableLength lands outside the buffer.
  std::vector<uint8_t> copy(t->tableLength);
  UdpateTimeStamp(reinterpret_cast<ILT_Header_t *>(copy.data()), t);
  return 0;
}

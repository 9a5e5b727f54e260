// Multiboot images through the flash-update library's layout table checks,
// card-type lookups and component walks.
#include <cstdint>
#include <cstring>
#include <vector>

#include "cnaflash/zdfu/ZdfuComponents.h"
#include "cnaflash/zdfu/ZdfuImageCheck.h"
#include "cnaflash/zdfu/ZdfuLayoutTable.h"

// Passes one image to the layout table checks, the card-type lookups, the component walks and the
// time stamp update. Nothing depends on an earlier check passing, so the later calls also see
// images whose header was refused.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<uint8_t> buf(data, data + size);
  const uint8_t *p = buf.data();
  zdfuILT_ValidateILTHeader(p, size);
  zdfuValidateILTImageHeader(0x8021, 0x0150, 0x1D7A, p, size);
  zdfuValidateILTChipVersion(0x58, p, size);
  zdfuILT_CardTypeList_GetMyCardTypeFromCardList(p, size, 0x8031, 0xFFFF, 0xFFFF);
  zdfuILT_K9TCardTypeList_GetMyCardTypeFromCardList(p, size, 0x8021, 0x0150, 0x1D7A);
  uint16_t lists = zdfuILT_CardType_Header_GetNumOfCardTypeList(p, size);
  // List indexes start at 0, so of 3 lists the last is 2; without the test, a count of 0 would
  // wrap to index 65535.
  if (lists) zdfuILT_CardTypeList_GetCardTypeListByIndex(p, size, static_cast<uint16_t>(lists - 1));
  zdfuHowManyImagesForCardType(p, size, 1, 0x58);
  ZdfuImageVersions v;
  memset(&v, 0, sizeof v);
  for (uint32_t id : {0x8001u, 0x8021u, 0x8031u, 0x8041u}) zdfuValidateImageComponents(id, 0x58, p, size, 1, &v);
  zdfuGetImageFWVersions(p, size, &v);
  // The output is exactly as long as the input, so a longer write leaves the allocation.
  std::vector<uint8_t> out(size);
  zdfuUdpateTimeStamp(out.data(), out.size(), p, size);
  return 0;
}

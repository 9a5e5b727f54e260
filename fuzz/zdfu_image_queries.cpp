// Image files through the flash-update library's image queries: the image
// version and the supported adapters with their chip revision text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cnaflash/zdfu/ZdfuImageQueries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<uint8_t> image(data, data + size);
  // An empty input has no buffer: the query refuses it without touching v.
  ZdfuFlashVersions v;
  memset(&v, 0, sizeof v);
  zdfuGetFirmwareImageVersion(&v, static_cast<uint32_t>(size), image.data());
  for (size_t i = 0; i < sizeof v; i += 24)
    if (strnlen(reinterpret_cast<const char *>(&v) + i, 24) == 24) __builtin_trap();
  SupportedAdapterId *list = nullptr;
  uint32_t count = 0;
  char *chips = nullptr;
  if (zdfuGetFirmwareImageSupportedAdaptersV3(&list, &count, &chips, image.data(), static_cast<uint32_t>(size)) == 0 &&
      (!chips || strnlen(chips, 128) == 128))
    __builtin_trap();
  free(list);
  free(chips);
  return 0;
}

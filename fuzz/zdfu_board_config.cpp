// Board-configuration texts through the flash-update library's parser.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cnaflash/zdfu/ZdfuBoardConfig.h"

// Parses the input as board-configuration text and traps when a failed parse still hands back
// items or a count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<char> text(data, data + size);
  BoardConfigItem *items = nullptr;
  uint32_t count = 0;
  uint32_t status = parseBoardConfigBuffer(static_cast<uint32_t>(size), text.data(), &items, &count);
  if (status != 0 && (items || count)) __builtin_trap();
  // A value must fit its declared width: with bits 3, value 7 passes and 8 traps because 8 >> 3 is
  // 1.
  for (uint32_t i = 0; i < count; ++i)
    if (items[i].bits >= 1 && items[i].bits <= 4 && items[i].value >> items[i].bits) __builtin_trap();
  free(items);
  return 0;
}

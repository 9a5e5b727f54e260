// Board-configuration texts of the flash-update library: one item a line,
// "ID [0-<upper bound>] = <hex value>", parsed into bit fields and stored
// into the adapter's board-configuration region.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

enum : uint32_t { ZDFU_BOARD_CONFIG_REGION = 0x71 };

struct BoardConfigItem {
  char id[64];
  char range[64];
  uint32_t bits;
  uint32_t byteOffset;
  uint32_t bitOffset;
  uint32_t value;
};
static_assert(sizeof(BoardConfigItem) == 144, "board configuration item");

// Parses length bytes of text (the text is not changed) into a new item
// array (free() it): 0; 4 no memory; 9 a malformed line (no items); 27 no
// text or out pointers.
uint32_t parseBoardConfigBuffer(uint32_t length, const char *text, BoardConfigItem **items, uint32_t *count);
// Stores the text's items into region 0x71 after checking the adapter's
// identity items, then renews the region's checksum: 0; 2; 5 identity
// mismatch; 9; 27; the parse's or a callback's status.
uint32_t zdfuUpdateBoardConfigData(void *device, uint32_t deviceId, uint32_t ssid, uint32_t svid, uint32_t length,
                                   const char *text);
// The same without the identity check, storing 32-bit items only.
uint32_t zdfuReplaceBoardConfigData(void *device, uint32_t deviceId, uint32_t length, const char *text);

}  // extern "C"

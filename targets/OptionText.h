// The driver's option text: tokens key=value, each ended by "\;", that hold
// the persistent target bindings and LUN masks of up to 32 adapter slots.
// Decoders fill the slot table's FoPortSummaryList and FoLunDataList records;
// the encoder writes them back as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "targets/FoRecords.h"

constexpr size_t kFoOptionTextSize = 300000;  // every buffer holding a text
constexpr size_t kFoOldLineSize = 65536;      // the modules-file options line

extern "C" {
// Decodes every slot of the text into the table (both lists of all 32 slots
// must be given).
uint32_t zdapi_get_data_from_line(char *text, FoStoreSlot *table);
// Decodes the slot whose adapter port name is portName into slot 0.
uint32_t zdapi_get_data_from_line_for_wwpn(char *text, FoStoreSlot *table, const uint8_t *portName);
// Decodes one target token of slot `slot` into entry *entry of that slot;
// a "-control" token moves *entry on.
uint32_t zdapi_get_dev_data_from_token(uint32_t slot, char *token, FoStoreSlot *table, uint16_t *entry);
// Encodes the table (mode 1: target identities from the port summaries, 2:
// from the LUN data) into output (kFoOptionTextSize bytes).
uint32_t zdapi_set_data_to_line(FoStoreSlot *table, char *output, uint32_t mode);
// Append the 64-digit mask of the 256 LUNs ending at `top` at out + *length.
uint32_t zdapi_put_preferred_mask(char *out, const uint8_t *lunBytes, uint32_t *length, uint32_t top);
void zdapi_put_disabled_mask(char *out, const uint8_t *lunBytes, uint32_t *length, uint32_t top);
// Apply a 64-digit mask to the 256 LUNs ending at `top`.
void zdapi_get_preferred_mask(const char *value, uint8_t *lunBytes, uint32_t top);
void zdapi_get_disabled_mask(const char *value, uint8_t *lunBytes, uint32_t top);
void RemoveLeadingSpaces(const char *text, char *out);
}

namespace fo_text {
// Text form of the store: the same tokens with the old format's rules
// (decimal LUN lists, preferred masks whenever the capability word is set).
enum class Format { Store, OldLine };
// Appends the tokens of the table and a newline to out; kFoTextRefused (out
// unchanged) when the result with its terminator would pass `limit` bytes.
uint32_t EncodeSlots(const FoStoreSlot *table, uint32_t mode, Format format, size_t limit, std::string &out);
// Decodes one target token.
uint32_t DecodeToken(FoStoreSlot &slot, const char *token, size_t length, uint16_t &entry, Format format);
// Sets every LUN byte of the slot's 256 entries to `value`.
void PrepareLuns(FoStoreSlot &slot, uint8_t value);
// The tokens of text[0, length), split at blank, backslash, semicolon, tab.
std::vector<std::string_view> Tokens(const char *text, size_t length);
// Decodes every slot of a text whose LUN bytes are prepared: each slot's
// first adapter token, then its later target tokens. In the store format a
// failing token ends its slot and the status of the last token decoded is
// returned; in the old line the first failure is returned at once.
uint32_t DecodeSlots(FoStoreSlot *table, const char *text, size_t length, Format format);
// The port name of an adapter token of key `key`; false without its "=".
bool AdapterPortName(std::string_view tok, const char *key, uint8_t *out);
// Reads up to n bytes of hexadecimal pairs; bytes without a pair are 0.
void HexBytes(const char *text, size_t length, uint8_t *out, size_t n);
}  // namespace fo_text

// Load-balancing types of the failover driver, kept in the driver's option
// text as tokens "scsi-lbtype-<type>-key<key>-tgtname=<16 hex digits>", each
// ended by "\;". A record holds a header (u16 instance, u16 count, 28
// reserved bytes) and entries of 24 bytes {8-byte target name, u32 type,
// 12 reserved bytes}.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kLbHeaderSize = 32;
constexpr uint32_t kLbEntrySize = 24;
constexpr uint32_t kLbKeys = 256;          // keys per type
constexpr uint32_t kLbStoreEntries = 8192;  // entries of the store's record

namespace fo_lb {
struct Entry {
  uint8_t name[8];
  uint32_t type;
};
// The load-balancing tokens of a text in order (types read in decimal, as
// written); kFoNotAccessible for a token without "=" or beyond `capacity`.
uint32_t Read(const char *text, size_t length, uint32_t capacity, std::vector<Entry> &out);
// Applies the entries in order to the text, as one update per entry would:
// a target's first token takes the new type (dropped for type 0; a changed
// type gets the lowest free key of the new type), a target without a token
// gets one with the lowest free key. One pass over the text whatever the
// number of entries. kFoNotAccessible for a malformed token of a target,
// kFoNoMemory when a type has no free key left; `text` is then unchanged.
uint32_t Apply(std::string &text, const std::vector<Entry> &entries);
}  // namespace fo_lb

extern "C" {
uint32_t zdfoapi_get_lbtype(uint32_t instance, uint8_t *record, char *text, uint32_t capacity);
uint32_t zdfoapi_get_lbtype_key(uint32_t type, uint32_t *key, char *text);
uint32_t zdfoapi_set_lbtype(uint32_t instance, const uint8_t *name, uint32_t type, char *text, char *work,
                            char *copy);
uint32_t zdfoapi_get_set_lbtype(uint32_t handle, uint32_t instance, uint8_t *record, uint32_t write);
}

// The flash-update library's reading of an adapter's PCI VPD: the keyword
// descriptions, the parse of a VPD buffer into its entries, and the vendor
// keyword that carries the flash image version.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

enum : uint32_t { ZDFU_VPD_MAX_ENTRIES = 30 };

struct ZdfuVpdEntry {
  char keyword[4];
  char data[128];
  char description[81];
};
struct ZdfuVpdInfo {
  uint32_t count;
  ZdfuVpdEntry entries[ZDFU_VPD_MAX_ENTRIES];
  uint8_t reserved[2];
};
static_assert(sizeof(ZdfuVpdEntry) == 213, "VPD entry");
static_assert(sizeof(ZdfuVpdInfo) == 6396, "VPD information record");

// The description of a keyword (its first two characters); "UNKNOWN" else.
const char *zdfuGetVPDFieldDescripton(const char *keyword);
// 1 when one of the record's entries has the keyword, else 0.
int VpdInfoHasTag(const ZdfuVpdInfo *info, const char *keyword);
// The vendor keyword ('V' and a capital) whose data starts with "FFV": 0 and
// the keyword (3 bytes with its NUL), or 15.
uint32_t zdfuFindEmbeddedFFVTag(const uint8_t *vpd, size_t length, char *keyword);
// Parses the VPD into the record (zeroed first): entry 0 the identifier
// string, then the read-only keywords, at most 30 entries in all: 0, or 13
// without a start or end tag.
uint32_t zdfuGetVPDInfoFromBuf(const uint8_t *vpd, size_t length, ZdfuVpdInfo *info);

}  // extern "C"

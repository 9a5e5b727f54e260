// The field table of the SFF-8472 transceiver memory (pages A0h and A2h in
// one 512-byte image), shared by the plug-in's port DMI display and the
// library's own decoder: the offset, label, code table, size and printer of
// every field, in listing order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "diag/SfpCodeTables.h"

namespace sfp {

// The page image: A0h in bytes 0-255, A2h in bytes 256-511 (A2h byte n at
// image offset 256 + n). Byte 0 is the SFF identifier.
constexpr size_t kSfpPageImageSize = 512;
constexpr size_t kSfpA2Base = 256;
struct SfpPageImage {
  uint8_t A0[256];
  uint8_t A2[256];
};
static_assert(sizeof(SfpPageImage) == kSfpPageImageSize, "page image is 512 bytes");
static_assert(offsetof(SfpPageImage, A2) == kSfpA2Base, "A2h page follows A0h");

// Field printers, selected by a row's FieldType.
enum SfpFieldType : uint16_t {
  kFieldBitList = 0x5C,    // label, the texts of all set bits (or 0x0)
  kFieldHeader = 0x5D,     // the name and a line break
  kFieldReserved = 0x5E,   // nothing
  kFieldBitFlags = 0x5F,   // one " -text: 0x0/1" entry per code row
  kFieldValueText = 0x60,  // label, the text of the row equal to the byte
  kFieldHex4 = 0x61,       // label, 0x and 4 bytes of hex digits
  kFieldHex2 = 0x62,       // label, 0x and 2 bytes of hex digits
  kFieldHexBytes = 0x63,   // label, 0xNN per byte
  kFieldText = 0x64,       // label, the bytes as text
};

constexpr uint16_t kSfpHeaderOffset = 0xFFFE;  // header row without data
constexpr uint16_t kSfpEndOffset = 0xFFFF;     // terminator row

// One row of a field table.
struct SfpIndexEntry {
  uint16_t Offset;                     // image offset of the field
  const char *Name;                    // label
  const SfpDataTableEntry *DataTable;  // code table, or null
  uint16_t Size;                       // bytes
  uint16_t FieldType;                  // SfpFieldType
};

// The SFP field table: 123 rows and the terminator row.
extern const SfpIndexEntry SfpIndexTable[];
// The field table of QSFP-class modules (the plug-in's display only).
extern const SfpIndexEntry QsfpIndexTable[];
constexpr size_t kSfpIndexTableRows = 123;

// Six characters in vendor-specific bytes 96-101 of the serial-ID page
// (A0h, or upper page 00h of a QSFP module) that mark the maker's modules.
extern const char SfpMakerTag[7];

// True when the row carries data that lies wholly inside the first `length`
// bytes of the image.
bool RowInImage(const SfpIndexEntry *row, size_t length);

}  // namespace sfp

// Table-driven decoder of the transceiver memory (SFP A0h/A2h pages and the
// QSFP lower and upper page 00h) into the text of the port DMI display.
//
// Every operation takes the page image and the number of valid bytes in it;
// a field whose bytes do not lie wholly inside that length is treated as
// absent, so nothing is ever read past the image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "diag/SfpFieldTable.h"

namespace sfp {

// Identifiers 0x0C, 0x0D, 0x11 and 0x12 are QSFP-class.
bool IsQsfpClassIdentifier(uint8_t identifier);
bool IsQsfpClassPage(const uint8_t *page, size_t length);
// The field table that byte 0 of the page selects.
const SfpIndexEntry *SelectIndexTable(const uint8_t *page, size_t length);

// The decoder's text buffer. Printers append to it; a piece that does not fit
// (its terminator included) is dropped whole and later, shorter pieces may
// still be appended. Without a buffer nothing is appended.
extern char *SfpTextBuffer;
extern uint32_t SfpTextBufferSize;  // 0x4000
// Allocates a zero-filled buffer of SfpTextBufferSize bytes (false when
// memory is short) and releases it again, leaving SfpTextBuffer null.
bool AllocSfpTextBuffer();
void FreeSfpTextBuffer();
// Appends `text` under the rule above; 0 appended, 22 no buffer, 34 no room.
int SfpAppendText(const char *text);
// Appends `text` to the NUL-terminated string in out[0..capacity) only when
// the whole of it fits.
void SfpAppendBounded(char *out, size_t capacity, const char *text);

// First row (the table's first row excluded) whose label equals `label`
// ignoring case and whose field lies in the image; the terminator row when
// none does. Never null.
const SfpIndexEntry *GetFieldEntry(const uint8_t *page, size_t length, const char *label);

// With `print` clear: the value of the field's last byte, nothing appended.
// With `print` set: appends "0x" and each byte as two hex digits and a blank
// (a line break and 23 blanks after every 8th byte that is not the last) and
// returns 0. A header, terminator or out-of-image row gives 0 and appends
// nothing.
uint32_t GetRawData(const SfpIndexEntry *row, const uint8_t *page, size_t length, bool print);

// Finds the row at `offset` and writes, by `type`: kFieldBitList the texts of
// the set bits of `table` (append mode), kFieldHex4/kFieldHex2 the bytes as
// hex digits without prefix, kFieldText the text (GetAsciiData). `out` is left
// unchanged for another type or when no such row lies in the image.
char *GetFieldData(const uint8_t *page, size_t length, const SfpDataTableEntry *table,
                   uint16_t type, uint16_t offset, char *out, size_t outSize);

// Copies the field's bytes into `out` and ends them with a NUL; a text
// without any letter or digit becomes "0". Null when `row` or `out` is null.
char *GetAsciiData(const SfpIndexEntry *row, const uint8_t *page, size_t length, char *out,
                   size_t outSize);

// Byte `index` of the field as two hex digits ("" when it lies outside the
// field or the image).
char *GetByteData(const SfpIndexEntry *row, const uint8_t *page, size_t length, size_t index,
                  char *out, size_t outSize);

// The texts of the code rows that have a bit in common with the field's byte
// (GetExactDataCodeTable: whose value equals the byte), each as "text, ",
// then every comma removed. In append mode all matches are joined in table
// order (at most 255 characters); otherwise the last match wins. A zero byte
// or a row without data empties `out`; no match leaves it as passed.
char *GetBitDataCodeTable(const SfpIndexEntry *row, const uint8_t *page, size_t length,
                          const SfpDataTableEntry *table, char *out, size_t outSize,
                          bool append);
char *GetExactDataCodeTable(const SfpIndexEntry *row, const uint8_t *page, size_t length,
                            const SfpDataTableEntry *table, char *out, size_t outSize,
                            bool append);

// 1 when the row found for `label` has a code table and its byte has a bit in
// common with `mask`, else 0.
int GetSFPTableBitValue(const uint8_t *page, size_t length, const char *label, uint8_t mask);

// The text of the code row equal to the byte, or the table's default.
char *GetByteTableDataCode(const SfpIndexEntry *row, const uint8_t *page, size_t length,
                           const SfpDataTableEntry *table, char *out, size_t outSize);
// The same in a new zero-filled 32-byte block (CoreFree it); null when memory
// is short or the row lies outside the image.
char *DupByteTableDataCode(const SfpIndexEntry *row, const uint8_t *page, size_t length,
                           const SfpDataTableEntry *table);

// Printers of one row each.
void PrintHexData(const SfpIndexEntry *row, const uint8_t *page, size_t length);
void PrintTableData(const SfpIndexEntry *row, const uint8_t *page, size_t length);
void PrintBitFlags(const SfpIndexEntry *row, const uint8_t *page, size_t length);
void PrintAsciiData(const SfpIndexEntry *row, const uint8_t *page, size_t length);
void PrintMultiByteHex(const SfpIndexEntry *row, const uint8_t *page, size_t length,
                       unsigned count);
void PrintBitTableData(const SfpIndexEntry *row, const uint8_t *page, size_t length);

// The whole listing of the chosen table, row by row in table order.
void PrintSFP(const uint8_t *page, size_t length = kSfpPageImageSize);

}  // namespace sfp

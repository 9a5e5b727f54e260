// The library's decoder of the 512-byte transceiver image (SFF-8472 pages
// A0h and A2h): the field listing as text or XML, the media summary and the
// digital diagnostics table. Output goes to the engine's print sinks.
//
// Every operation takes the image and the number of valid bytes in it; a
// field that does not lie wholly inside that length is never read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "diag/SfpFieldTable.h"

namespace sfp {

// One row of the library's field table: a row of the shared table with the
// library's label, size and code table, and its XML element name and
// closing tag ("" for rows without label; bare names for section rows).
struct SfpFieldRow {
  uint16_t Offset;
  const char *Name;
  const SfpDataTableEntry *DataTable;
  uint16_t Size;
  uint16_t FieldType;
  const char *XmlName;
  const char *XmlClose;
};

// The library's table: kSfpIndexTableRows rows and the end row.
const SfpFieldRow *LibraryFieldTable();
// The library's variants of the shared code tables, and the media summary's
// own tables.
const SfpDataTableEntry *LibraryCodeTable(const SfpDataTableEntry *shared);
extern const SfpDataTableEntry EthernetTypeCodes[];
const SfpDataTableEntry *MediaLengthCodes();

// The XML text of a code entry (its text in CamelCase, letters and digits
// only) and, for the bit-list rows, its element and closing tag.
std::string CodeXmlText(const char *text);
std::string CodeXmlTag(const char *text, bool closing);

// A text from the module that stays valid inside an XML document: control
// bytes and bytes from 0x80 up become '.', markup characters entities.
std::string XmlSafeText(const char *text);

// The single-code printer: the label (or the XML element) and the text of
// the entry equal to the row's byte, or the table's default.
void PrintCodeRow(const SfpFieldRow *row, const uint8_t *image, size_t length, bool xml);

// First row whose label equals `label` (case ignored) and whose bytes lie in
// the image; null when none does.
const SfpFieldRow *FindFieldRow(const uint8_t *image, size_t length, const char *label);

// The texts of the code entries whose value has a bit in common with the
// row's byte, each as "text, ", then every comma removed. In append mode all
// of them in table order; otherwise the one whose text has the largest
// leading decimal number (0 without digits), the later one among equals.
// A zero byte or a row outside the image gives "". Returns `out`.
char *GetBitDataCodeTable(const SfpFieldRow *row, const uint8_t *image, size_t length,
                          const SfpDataTableEntry *table, char *out, size_t outSize, bool append);

// A new zero-filled 32-byte text (free it) holding the text of the entry
// equal to the row's byte (or the default), cut to 31 characters; in XML
// mode the row's closing tag is printed. Null when memory is short or the
// row lies outside the image.
char *PrintByteTableDataCode(const SfpFieldRow *row, const uint8_t *image, size_t length,
                             const SfpDataTableEntry *table);

// The field's bytes as text (at most outSize - 1); a text without any letter
// or digit becomes "0".
char *GetSfpAsciiData(const SfpFieldRow *row, const uint8_t *image, size_t length, char *out, size_t outSize);

}  // namespace sfp

extern "C" {

// The field listing of the image, as text or XML (bXmlOutPut).
void PrintSFP(const uint8_t *image, uint32_t length);
// The media summary in text and in XML; with `showMaker` set the line that
// tells whether the module carries the maker's mark.
void PrintMediaInformation(const uint8_t *image, uint32_t length, int showMaker);
void XML_PrintMediaInformation(const uint8_t *image, uint32_t length, int showMaker);
// The media summary followed by the diagnostics table of CalculateDMIData's
// arrays.
void PrintSFPDMI(const uint8_t *image, uint32_t length, int showMaker);

// The value of the field found by its label (its last byte), 0 when there is
// none in the image.
uint32_t getDataValue(const uint8_t *image, uint32_t length, const char *label);
// 1 when the field found by its label has a code table and its byte has a
// bit in common with `mask`, else 0.
int GetSFPTableBitValue(const uint8_t *image, uint32_t length, const char *label, uint8_t mask);

}  // extern "C"

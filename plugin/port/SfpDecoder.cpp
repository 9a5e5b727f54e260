/*
 * Turns the raw bytes of a transceiver's page image into text, driven by index tables whose rows
 * give a field's name, offset, size, type and code table. The first byte of the page decides which
 * index table applies. The Get functions write one field into the caller's buffer, while the Print
 * functions append to the shared SfpTextBuffer, so AllocSfpTextBuffer has to succeed before
 * PrintSFP leaves any text. PrintSFP walks the whole table and picks a Print function by the row's
 * type. Nothing here locks the shared buffer, so two dumps must not run at the same time.
 */
#include "plugin/port/SfpDecoder.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/CoreLog.h"
#include "plugin/runtime/TraceLog.h"

namespace sfp {

// Null until AllocSfpTextBuffer succeeds; while it is null, SfpAppendText refuses every piece with
// 22.
char *SfpTextBuffer = nullptr;
// Serves both as the allocation size and as the append limit, so it must not change while a buffer
// is allocated.
uint32_t SfpTextBufferSize = 0x4000;

namespace {

// 30 columns plus ": " make 32, the indent that PrintHexData gives its continuation lines.
const char kLabelFormat[] = "%30s: ";

// Formats one piece (at most 511 characters) and appends it.
__attribute__((format(printf, 1, 2))) void appendf(const char *format, ...) {
  char piece[512];
  va_list ap;
  va_start(ap, format);
  vsnprintf(piece, sizeof piece, format, ap);
  va_end(ap);
  SfpAppendText(piece);
}

void appendLabel(const SfpIndexEntry *row) { appendf(kLabelFormat, row->Name); }

// Cuts text that is too long and always terminates it, unless the capacity is 0.
void copyBounded(char *out, size_t capacity, const char *text) {
  if (capacity == 0) return;
  snprintf(out, capacity, "%s", text);
}

// Cuts trailing `ch` and then removes every `ch` left in the text.
void trimChar(char *text, char ch) {
  // In the lists of codeTableLookup the last character is a blank, so this first pass cuts nothing
  // there and the second one removes the commas: "A, B, " becomes "A B ". Commas inside a code's
  // own text go too.
  size_t n = strlen(text);
  while (n > 0 && text[n - 1] == ch) text[--n] = '\0';
  size_t w = 0;
  for (size_t r = 0; r < n; ++r)
    if (text[r] != ch) text[w++] = text[r];
  text[w] = '\0';
}

// A null on either side never matches. The final comparison demands that both texts end together,
// so a mere prefix does not match.
bool equalsIgnoreCase(const char *a, const char *b) {
  if (!a || !b) return false;
  while (*a && *b) {
    if (tolower(static_cast<unsigned char>(*a)) != tolower(static_cast<unsigned char>(*b)))
      return false;
    ++a;
    ++b;
  }
  return *a == *b;
}

// Reads without a check: callers must have passed RowInImage first.
uint8_t fieldByte(const SfpIndexEntry *row, const uint8_t *page) { return page[row->Offset]; }

// Shared walk of GetBitDataCodeTable and GetExactDataCodeTable.
char *codeTableLookup(const SfpIndexEntry *row, const uint8_t *page, size_t length,
                      const SfpDataTableEntry *table, char *out, size_t outSize, bool append,
                      bool exact) {
  // A missing page, a row outside the image or a zero byte gives empty text. A null table or a
  // byte that no entry matches leaves out untouched, so the caller has to initialise it.
  if (!out || outSize == 0) return out;
  if (!row || !page || !RowInImage(row, length)) {
    out[0] = '\0';
    return out;
  }
  const uint8_t byte = fieldByte(row, page);
  const char *name = exact ? "GetExactDataCodeTable" : "GetBitDataCodeTable";
  TraceLogLevel(8, "%s: Buf[IndxTbl->Offset]=0x%x", name, byte);
  if (byte == 0) {
    out[0] = '\0';
    return out;
  }
  if (!table) return out;
  // At most 256 bytes are used, however large the caller's buffer is.
  const size_t capacity = outSize < 256 ? outSize : 256;
  bool matched = false;
  for (const SfpDataTableEntry *code = table; code->Value != kSfpTableEnd; ++code) {
    TraceLogLevel(8, "%s: DataTable=%s", name, code->Text);
    TraceLogLevel(8, "%s: DataTable->Value=0x%x", name, static_cast<unsigned>(code->Value));
    // Bit mode can hit several entries: byte 0x05 matches both 0x01 and 0x04, while exact mode
    // needs an entry of 0x05.
    bool hit = exact ? code->Value == byte : (code->Value & byte) != 0;
    if (!hit) continue;
    char piece[256];
    snprintf(piece, sizeof piece, "%s, ", code->Text);
    // The first hit replaces whatever out held and later ones are added to it. Without append each
    // hit overwrites the one before, so the last one stays.
    if (append && matched) {
      SfpAppendBounded(out, capacity, piece);
    } else {
      copyBounded(out, capacity, piece);
    }
    matched = true;
  }
  // Without a match out may hold no terminated text, so it must not be trimmed.
  if (matched) trimChar(out, ',');
  return out;
}

}  // namespace

bool IsQsfpClassIdentifier(uint8_t identifier) {
  return identifier == 0x0C || identifier == 0x0D || identifier == 0x11 || identifier == 0x12;
}

bool IsQsfpClassPage(const uint8_t *page, size_t length) {
  return page && length > 0 && IsQsfpClassIdentifier(page[0]);
}

// A null or empty page falls back to SfpIndexTable.
const SfpIndexEntry *SelectIndexTable(const uint8_t *page, size_t length) {
  return IsQsfpClassPage(page, length) ? QsfpIndexTable : SfpIndexTable;
}

// Drops the text of an earlier dump, so that has to be read or copied before the next call.
bool AllocSfpTextBuffer() {
  FreeSfpTextBuffer();
  SfpTextBuffer = static_cast<char *>(CoreZMalloc(SfpTextBufferSize));
  return SfpTextBuffer != nullptr;
}

void FreeSfpTextBuffer() {
  CoreFree(SfpTextBuffer);
  // Resetting the pointer makes later appends return 22 instead of writing to freed memory.
  SfpTextBuffer = nullptr;
}

// Adds the text whole or not at all, without a report. With capacity 10 and 6 characters present,
// 3 more fit and 4 do not, as the terminator needs the last byte.
void SfpAppendBounded(char *out, size_t capacity, const char *text) {
  size_t have = strnlen(out, capacity);
  size_t add = strlen(text);
  if (have >= capacity || add >= capacity - have) return;
  memcpy(out + have, text, add + 1);
}

// Returns 0 when appended, 22 without a buffer or text or when the buffer holds no terminator, and
// 34 when the piece does not fit; a refused piece leaves the buffer as it was. The Print functions
// ignore the result.
int SfpAppendText(const char *text) {
  if (!SfpTextBuffer || !text) return 22;
  size_t have = strnlen(SfpTextBuffer, SfpTextBufferSize);
  if (have >= SfpTextBufferSize) return 22;
  size_t add = strlen(text);
  if (add >= SfpTextBufferSize - have) return 34;
  memcpy(SfpTextBuffer + have, text, add + 1);
  return 0;
}

// Never returns null: an unknown label, or one whose rows lie outside the image, yields the end
// row, recognisable by its Offset of kSfpEndOffset. The search skips the table's first row.
const SfpIndexEntry *GetFieldEntry(const uint8_t *page, size_t length, const char *label) {
  const SfpIndexEntry *table = SelectIndexTable(page, length);
  const SfpIndexEntry *row = table + 1;
  for (; row->Offset != kSfpEndOffset; ++row) {
    if (RowInImage(row, length) && equalsIgnoreCase(row->Name, label)) return row;
  }
  return row;
}

// With print set, the bytes go to the shared buffer and the result is 0. Otherwise the result is
// the last byte alone, not a combined number: 0x12 0x34 gives 0x34.
uint32_t GetRawData(const SfpIndexEntry *row, const uint8_t *page, size_t length, bool print) {
  if (!page || !RowInImage(row, length)) return 0;
  uint32_t last = 0;
  for (unsigned i = 0; i < row->Size; ++i) {
    uint8_t b = page[row->Offset + i];
    if (print) {
      appendf("0x%02x ", b);
      if ((i + 1) % 8 == 0 && i + 1 < row->Size) appendf("\n%23s", "");
    }
    last = b;
  }
  return print ? 0 : last;
}

// The type and table come from the caller, not from the row found. An offset without a row in the
// image, an unknown type or a row too short for the hex digits leaves out unchanged.
char *GetFieldData(const uint8_t *page, size_t length, const SfpDataTableEntry *table,
                   uint16_t type, uint16_t offset, char *out, size_t outSize) {
  if (!page || !out || outSize == 0) return out;
  const SfpIndexEntry *row = SelectIndexTable(page, length) + 1;
  for (; row->Offset != kSfpEndOffset; ++row)
    if (row->Offset == offset && RowInImage(row, length)) break;
  if (row->Offset == kSfpEndOffset) return out;
  switch (type) {
    case kFieldBitList:
      return GetBitDataCodeTable(row, page, length, table, out, outSize, true);
    case kFieldHex4:
    case kFieldHex2: {
      unsigned count = type == kFieldHex4 ? 4 : 2;
      if (row->Size < count) return out;
      // Four bytes need eight digits and a terminator. Each step overwrites the previous
      // terminator, so 0x00 0x1b becomes "001b".
      char digits[9] = {0};
      for (unsigned i = 0; i < count; ++i)
        snprintf(digits + 2 * i, sizeof digits - 2 * i, "%02x", page[row->Offset + i]);
      copyBounded(out, outSize, digits);
      return out;
    }
    case kFieldText:
      return GetAsciiData(row, page, length, out, outSize);
    default:
      return out;
  }
}

char *GetAsciiData(const SfpIndexEntry *row, const uint8_t *page, size_t length, char *out,
                   size_t outSize) {
  if (!row || !out || outSize == 0) return nullptr;
  if (!page || !RowInImage(row, length)) {
    copyBounded(out, outSize, "0");
    return out;
  }
  size_t n = row->Size < outSize - 1 ? row->Size : outSize - 1;
  memcpy(out, page + row->Offset, n);
  out[n] = '\0';
  // A field without a letter or digit before its first zero byte, such as one filled with blanks,
  // reads as "0". Trailing blanks of other texts are kept.
  bool any = false;
  for (const char *p = out; *p; ++p)
    if (isalnum(static_cast<unsigned char>(*p))) {
      any = true;
      break;
    }
  if (!any) copyBounded(out, outSize, "0");
  return out;
}

char *GetByteData(const SfpIndexEntry *row, const uint8_t *page, size_t length, size_t index,
                  char *out, size_t outSize) {
  if (!out || outSize == 0) return out;
  out[0] = '\0';
  if (!page || !RowInImage(row, length) || index >= row->Size) return out;
  snprintf(out, outSize, "%02x", page[row->Offset + index]);
  return out;
}

char *GetBitDataCodeTable(const SfpIndexEntry *row, const uint8_t *page, size_t length,
                          const SfpDataTableEntry *table, char *out, size_t outSize,
                          bool append) {
  return codeTableLookup(row, page, length, table, out, outSize, append, false);
}

char *GetExactDataCodeTable(const SfpIndexEntry *row, const uint8_t *page, size_t length,
                            const SfpDataTableEntry *table, char *out, size_t outSize,
                            bool append) {
  return codeTableLookup(row, page, length, table, out, outSize, append, true);
}

// Returns 1 if any bit of the mask is set. 0 also stands for a missing page, an unknown label, a
// row without a code table or one outside the image, so it does not prove that the bit was read as
// clear.
int GetSFPTableBitValue(const uint8_t *page, size_t length, const char *label, uint8_t mask) {
  if (!page) return 0;
  const SfpIndexEntry *row = GetFieldEntry(page, length, label);
  TraceLogLevel(8, "GetSFPTableBitValue: Table Field Offset=0x%x", static_cast<unsigned>(row->Offset));
  TraceLogLevel(8, "GetSFPTableBitValue: Table Field Name=%s", row->Name ? row->Name : "");
  if (!row->DataTable || !RowInImage(row, length)) return 0;
  const int bit = (fieldByte(row, page) & mask) != 0 ? 1 : 0;
  TraceLogLevel(8, "GetSFPTableBitValue: bit value=0x%x", static_cast<unsigned>(bit));
  return bit;
}

char *GetByteTableDataCode(const SfpIndexEntry *row, const uint8_t *page, size_t length,
                           const SfpDataTableEntry *table, char *out, size_t outSize) {
  if (!row || !table || !out || outSize == 0) return nullptr;
  if (!page || !RowInImage(row, length)) {
    out[0] = '\0';
    return out;
  }
  const uint8_t byte = fieldByte(row, page);
  const SfpDataTableEntry *code = table;
  while (code->Value != kSfpTableEnd && code->Value != byte) ++code;
  // When no entry matches, the walk stops at the end entry and its Text is the answer, so that
  // entry needs a valid string. Unlike in codeTableLookup, a zero byte is looked up as well.
  copyBounded(out, outSize, code->Text);
  return out;
}

// The caller owns the returned block of 32 bytes, which holds at most 31 characters. Null means a
// missing argument, a row outside the image or a failed allocation.
char *DupByteTableDataCode(const SfpIndexEntry *row, const uint8_t *page, size_t length,
                           const SfpDataTableEntry *table) {
  if (!row || !table || !page || !RowInImage(row, length)) return nullptr;
  char *text = static_cast<char *>(CoreZMalloc(32));
  if (!text) return nullptr;
  GetByteTableDataCode(row, page, length, table, text, 32);
  return text;
}

void PrintHexData(const SfpIndexEntry *row, const uint8_t *page, size_t length) {
  if (!row || !page || !RowInImage(row, length)) return;
  appendLabel(row);
  for (unsigned i = 0; i < row->Size; ++i) {
    appendf("0x%02x ", page[row->Offset + i]);
    // Breaks after every eighth byte except the last one of the row: 16 bytes give two lines with
    // no empty third.
    if ((i + 1) % 8 == 0 && i + 1 < row->Size) appendf("\n%32s", "");
  }
  SfpAppendText("\n");
}

void PrintTableData(const SfpIndexEntry *row, const uint8_t *page, size_t length) {
  if (!row) return;
  appendLabel(row);
  if (row->DataTable && page && RowInImage(row, length)) {
    char text[256];
    GetByteTableDataCode(row, page, length, row->DataTable, text, sizeof text);
    SfpAppendText(text);
  }
  SfpAppendText("\n");
}

// Lists each entry of the code table, set or not: byte 0x02 with entries 0x01 and 0x02 shows 0x0,
// then 0x1. The caller prints the name first, 31 columns wide, which is the indent of the
// following lines.
void PrintBitFlags(const SfpIndexEntry *row, const uint8_t *page, size_t length) {
  if (!row || !row->DataTable || !page || !RowInImage(row, length)) return;
  const uint8_t byte = fieldByte(row, page);
  for (const SfpDataTableEntry *code = row->DataTable; code->Value != kSfpTableEnd; ++code) {
    if (code != row->DataTable) appendf("\n%31s", "");
    appendf(" -%s: 0x%d", code->Text, (code->Value & byte) != 0 ? 1 : 0);
  }
  SfpAppendText("\n");
}

// Ends with a blank and no line break; PrintSFP adds the break.
void PrintAsciiData(const SfpIndexEntry *row, const uint8_t *page, size_t length) {
  if (!row || !page || !RowInImage(row, length)) return;
  appendLabel(row);
  char text[32] = {0};
  GetAsciiData(row, page, length, text, sizeof text);
  SfpAppendText(text);
  SfpAppendText(" ");
}

void PrintMultiByteHex(const SfpIndexEntry *row, const uint8_t *page, size_t length,
                       unsigned count) {
  // A row shorter than count prints nothing, not even its label.
  if (!row || !page || !RowInImage(row, length) || count > row->Size) return;
  appendLabel(row);
  SfpAppendText("0x");
  for (unsigned i = 0; i < count; ++i) appendf("%02x", page[row->Offset + i]);
  SfpAppendText("\n");
}

void PrintBitTableData(const SfpIndexEntry *row, const uint8_t *page, size_t length) {
  if (!row || !row->DataTable || !page || !RowInImage(row, length)) return;
  // The lookup returns empty text for a zero byte, so this case is shown here explicitly.
  if (fieldByte(row, page) == 0) {
    SfpAppendText("0x0");
    return;
  }
  // A byte with no bit that the table names prints nothing.
  char list[256] = {0};
  GetBitDataCodeTable(row, page, length, row->DataTable, list, sizeof list, true);
  SfpAppendText(list);
}

void PrintSFP(const uint8_t *page, size_t length) {
  if (!page) return;
  for (const SfpIndexEntry *row = SelectIndexTable(page, length); row->Offset != kSfpEndOffset;
       ++row) {
    // Headers are handled before the image check because only their name is printed and no page
    // byte is read.
    if (row->FieldType == kFieldHeader) {
      SfpAppendText(row->Name);
      SfpAppendText("\n");
      continue;
    }
    // A field that does not lie wholly inside the image prints nothing.
    if (row->Offset == kSfpHeaderOffset || !RowInImage(row, length)) continue;
    // The helpers differ in what they print themselves: bit flags and bit lists need their label
    // from here, and text fields and bit lists their line break. A new type has to settle both.
    switch (row->FieldType) {
      case kFieldReserved:
        break;
      case kFieldBitFlags:
        appendf("%31s", row->Name);
        PrintBitFlags(row, page, length);
        break;
      case kFieldValueText:
        PrintTableData(row, page, length);
        break;
      case kFieldHex4:
        PrintMultiByteHex(row, page, length, 4);
        break;
      case kFieldHex2:
        PrintMultiByteHex(row, page, length, 2);
        break;
      case kFieldHexBytes:
        PrintHexData(row, page, length);
        break;
      case kFieldText:
        PrintAsciiData(row, page, length);
        SfpAppendText("\n");
        break;
      case kFieldBitList:
        appendLabel(row);
        PrintBitTableData(row, page, length);
        SfpAppendText("\n");
        break;
      default:
        SfpAppendText("Incorrect Data Type\n");
        break;
    }
  }
}

}  // namespace sfp

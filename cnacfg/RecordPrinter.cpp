// Descriptor-driven printers and getters of binary records.
#include "cnacfg/RecordPrinter.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "cnacfg/CnaMfgSupport.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using cnamfg::Message;

// Prints and extracts fields of binary records, steered by descriptor rows that give each field's
// offset, size, type and labels. A printer typically emits a label or opening tag, the value, then
// a closing tag in XML mode; getters fill a caller's buffer or return a number. Coded fields go
// through code tables ended by a row with Code -1, and descriptor tables end at DCE_OFFSET_END.
// PrintCNAStats walks a whole table and checks each field against the record's length, whereas the
// single-field functions take no length and rely on the caller for that.
void Out(const std::string &text) { pafxDiagnosticsPrint(text.c_str()); }
// Table texts may be null; this keeps a null from reaching a %s.
const char *Text(const char *t) { return t ? t : ""; }

// In text mode the label takes 21 columns plus a colon and a blank, which is where the 23 blanks
// of BreakAfter come from. A label over 21 characters is not cut and shifts its line.
void Header(const DceStatTableEntry *row, bool raw = false) {
  if (bXmlOutPut)
    Out(Message(raw ? "%21s " : "%21s", Text(row->XmlOpenTag)));
  else
    Out(Message("%21s: ", Text(row->Label)));
}

void Close(const DceStatTableEntry *row) {
  if (bXmlOutPut) Out(Message("%21s", Text(row->XmlCloseTag)));
}

// Two hex digits and a blank: 10 gives "0a ", 255 gives "ff ".
std::string ByteText(uint8_t b) { return Message(b < 16 ? "0%x " : "%x ", b); }

// The line break after every eighth byte of a long field (not after its last).
void BreakAfter(uint32_t index, uint32_t size) {
  if ((index + 1) % 8 == 0 && index + 1 != size) Out("\n" + std::string(23, ' '));
}

uint8_t FieldByte(const DceStatTableEntry *row, const uint8_t *record) { return record[row->Offset]; }

const FieldCodeEntry *CodeOf(const FieldCodeEntry *codes, uint8_t value) {
  // Without a match this stops on the -1 row, so callers show that row's text for an unknown
  // value. A byte is never -1, so the end row cannot match by accident. The table must have that
  // row, or the loop runs past it.
  const FieldCodeEntry *c = codes;
  while (c->Code != -1 && c->Code != value) ++c;
  return c;
}

void CopyText(char *to, size_t room, const char *from) { snprintf(to, room, "%s", Text(from)); }

// The trailing commas cut, then every other comma dropped.
void DropCommas(char *text) {
  RTrimBuf(text, ',');
  // Rewriting in place works because w never gets ahead of r. Commas inside a label are dropped as
  // well.
  char *w = text;
  for (const char *r = text; *r; ++r)
    if (*r != ',') *w++ = *r;
  *w = 0;
}

bool IsEnd(const DceStatTableEntry *row) { return row->Offset == DCE_OFFSET_END; }

}  // namespace

extern "C" {

// Two uses: with print set, all bytes go out in record order and the result is 0; otherwise
// nothing is printed and the field's last byte is returned.
uint32_t Carva_GetRawData(const DceStatTableEntry *row, const uint8_t *record, int print) {
  if (!row || !record) return 0;
  const uint8_t *field = record + row->Offset;
  if (print) {
    for (uint32_t i = 0; i < row->Size; ++i) {
      Out("0x" + ByteText(field[i]));
      BreakAfter(i, row->Size);
    }
    return 0;
  }
  if (row->Size == 0) return 0;
  // Takes one byte through hex text and back: a field 12 34 gives 0x34, that is 52.
  return static_cast<uint32_t>(hexToDec(Message("%x", field[row->Size - 1]).c_str()));
}

void Carva_PrintRawData(const DceStatTableEntry *row, const uint8_t *record) {
  if (!row || !record) return;
  Header(row, true);
  const uint8_t *field = record + row->Offset;
  // Runs from the last byte to the first, so a little-endian number reads from its high end: 78 56
  // 34 12 prints as 0x12 0x34 0x56 0x78.
  for (uint32_t i = row->Size; i-- > 0;) {
    Out("0x" + ByteText(field[i]));
    BreakAfter(i, row->Size);
  }
  Out("\n");
  Close(row);
}

void Carva_PrintByteData(const DceStatTableEntry *row, const uint8_t *record, uint32_t count) {
  if (!row || !record) return;
  Header(row);
  // The length comes from count, not from the row's Size, and wraps at 256.
  const uint32_t n = count % 256;
  unsigned long long v = 0;
  // Little-endian: the highest byte goes in first and is shifted up. For 2c 01 00 00 the value
  // becomes 0, 0, 1 and then 0x12c, printed as 300.
  for (uint32_t i = n; i-- > 0;) v = v << 8 | record[row->Offset + i];
  Out(Message("%llu", v));
  Close(row);
  Out("\n");
}

char *Carva_GetByteData(const DceStatTableEntry *row, const uint8_t *record, uint32_t, uint32_t position,
                        char *buffer, uint32_t size) {
  if (!row || !record || !buffer || size == 0) return nullptr;
  // No leading zero here, unlike ByteText: 10 gives "a".
  snprintf(buffer, size, "%x", record[row->Offset + position]);
  return buffer;
}

void Carva_PrintByteTableData(const DceStatTableEntry *row, const uint8_t *record) {
  if (!row || !record) return;
  Header(row);
  if (row->CodeTable) {
    // A row at offset 9 shows its raw bytes in hex ahead of the label and logs them.
    if (row->Offset == 9) {
      PADMLogMessage(CORE_MSG_DEBUG, "Indx Table Offset=%x\n", row->Offset);
      PADMLogMessage(CORE_MSG_DEBUG, "Indx Table Field Type = %d\n", row->Type);
      PADMLogMessage(CORE_MSG_DEBUG, "Indx Table size=%d \n", row->Size);
      for (uint32_t i = 0; i < row->Size; ++i) {
        PADMLogMessage(CORE_MSG_DEBUG, "Count=%d Buf[Cnt]=0%x\n", i, record[row->Offset + i]);
        Out(ByteText(record[row->Offset + i]));
      }
    }
    const FieldCodeEntry *c = CodeOf(row->CodeTable, FieldByte(row, record));
    Out(Message("%s\n", Text(bXmlOutPut ? c->XmlOpenTag : c->Label)));
  }
  Close(row);
}

void Carva_PrintBitTableData(const DceStatTableEntry *row, const uint8_t *record) {
  if (!row || !record || !row->CodeTable) return;
  const uint8_t value = FieldByte(row, record);
  for (const FieldCodeEntry *c = row->CodeTable; c->Code != -1; ++c) {
    if (c != row->CodeTable) Out("\n" + std::string(22, ' '));
    // Code is a mask of which the low 8 bits count. Value 0x05 shows 1 for mask 0x04 and 0 for
    // mask 0x02; a mask of several bits shows 1 when at least one is set. Clear bits are listed
    // too.
    const unsigned bit = (value & (c->Code & 0xFF)) ? 1 : 0;
    if (bXmlOutPut)
      Out(Message("%s 0x%x %s", Text(c->XmlOpenTag), bit, Text(c->XmlCloseTag)));
    else
      Out(Message("-%s: 0x%x", Text(c->Label), bit));
  }
  Out("\n");
}

char *Carva_GetAsciiData(const DceStatTableEntry *row, const uint8_t *record, char *output) {
  if (!row || !record || !output) return nullptr;
  const uint32_t n = row->Size < CARVA_SHORT_TEXT_SIZE - 1 ? row->Size : CARVA_SHORT_TEXT_SIZE - 1;
  // The field need not be terminated, hence a copy by length and an explicit end. A zero byte
  // inside the field ends the text early for string readers.
  memcpy(output, record + row->Offset, n);
  output[n] = 0;
  return output;
}

void Carva_PrintAsciiData(const DceStatTableEntry *row, const uint8_t *record) {
  if (!row || !record) return;
  Header(row);
  char text[CARVA_SHORT_TEXT_SIZE] = {};
  Carva_GetAsciiData(row, record, text);
  // The record's bytes are the adapter's: escaped inside an element.
  pafxPrint(Message("%s ", bXmlOutPut ? hbacore::XmlEscaped(text).c_str() : text).c_str());
  Close(row);
}

// With append set, the labels of all set bits are joined; without it each one overwrites the last,
// so the final set bit's label remains. If no bit is set or codes is null, output keeps its old
// text minus commas, so it must hold a terminated string on entry.
char *Carva_GetBitDataCodeTable(const DceStatTableEntry *row, const uint8_t *record, const FieldCodeEntry *codes,
                                char *output, int append) {
  if (!row || !record || !output) return nullptr;
  if (codes) {
    const uint8_t value = FieldByte(row, record);
    bool first = true;
    for (const FieldCodeEntry *c = codes; c->Code != -1; ++c) {
      if (!(value & (c->Code & 0xFF))) continue;
      std::string piece = Message("%s, ", Text(c->Label));
      if (append && !first)
        s_strcat_s(output, CARVA_TEXT_SIZE, piece.c_str());
      else
        CopyText(output, CARVA_TEXT_SIZE, piece.c_str());
      first = false;
    }
  }
  DropCommas(output);
  return output;
}

void Carva_PrintBitTableDataCode(const DceStatTableEntry *row, const uint8_t *record, char *output) {
  if (!row || !record || !output || !row->CodeTable) return;
  Carva_GetBitDataCodeTable(row, record, row->CodeTable, output, 1);
  Out(Message("%.255s", output));
}

char *Carva_GetByteTableDataCode(const DceStatTableEntry *row, const uint8_t *record, const FieldCodeEntry *codes,
                                 char *output) {
  if (!row || !record || !output) return nullptr;
  // Without codes, output is left as it was.
  if (codes) CopyText(output, CARVA_TEXT_SIZE, CodeOf(codes, FieldByte(row, record))->Label);
  return output;
}

char *Carva_PrintByteTableDataCode(const DceStatTableEntry *row, const uint8_t *record, const FieldCodeEntry *codes) {
  if (!row || !record) return nullptr;
  char *text = static_cast<char *>(CoreZMalloc(CARVA_SHORT_TEXT_SIZE));
  if (!text) return nullptr;
  // A label longer than 31 characters is cut to fit.
  if (codes) CopyText(text, CARVA_SHORT_TEXT_SIZE, CodeOf(codes, FieldByte(row, record))->Label);
  Close(row);
  return text;
}

char *Carva_GetFieldData(const uint8_t *record, uint32_t length, const FieldCodeEntry *codes, uint16_t type,
                         int16_t offset, char *output, const DceStatTableEntry *table) {
  if (!record || !output || !table) return output;
  // The walk ends at the first row outside the record, so a matching row placed after such a row
  // is not found.
  for (const DceStatTableEntry *row = table; !IsEnd(row) && row->Offset < static_cast<int64_t>(length); ++row) {
    if (row->Offset != offset) continue;
    // The type is the caller's, not the row's.
    if (type < DCE_FIELD_BITS || type > DCE_FIELD_ASCII) {
      pafxDiagnosticsPrint("Incorrect Data Type\n");
      return output;
    }
    // Built in a local buffer, so output stays untouched for a type that has no case below.
    char text[CARVA_TEXT_SIZE] = {};
    switch (type) {
      case DCE_FIELD_BITS: Carva_GetBitDataCodeTable(row, record, codes, text, 1); break;
      case DCE_FIELD_U64:
      case DCE_FIELD_U32:
      case DCE_FIELD_U16: {
        const int n = type == DCE_FIELD_U64 ? 8 : type == DCE_FIELD_U32 ? 4 : 2;
        std::string digits;
        for (int i = 0; i < n && row->Offset + i < static_cast<int64_t>(length); ++i)
          digits += Message("%x", record[row->Offset + i]);
        CopyText(text, sizeof text, digits.c_str());
        break;
      }
      case DCE_FIELD_ASCII: Carva_GetAsciiData(row, record, text); break;
      default: return output;
    }
    CopyText(output, CARVA_TEXT_SIZE, text);
    return output;
  }
  return output;
}

const DceStatTableEntry *Carva_GetFieldEntry(const uint8_t *record, uint32_t length, const char *label,
                                             const DceStatTableEntry *table) {
  if (!record || !label || !table) return nullptr;
  const DceStatTableEntry *row = table;
  for (; !IsEnd(row) && row->Offset < static_cast<int64_t>(length); ++row)
    if (row->Label && !striscmp(row->Label, label)) return row;
  // Without a match this is the row where the walk stopped, not null, so a caller must test it
  // again.
  return row;
}

uint32_t Carva_getDataValue(const uint8_t *record, uint32_t length, const char *label,
                            const DceStatTableEntry *table) {
  const DceStatTableEntry *row = Carva_GetFieldEntry(record, length, label, table);
  // Repeats the lookup's conditions to tell a real match from the row where the search ended. 0
  // therefore means either not found or a value of 0.
  if (!row || IsEnd(row) || row->Offset >= static_cast<int64_t>(length) || !row->Label || striscmp(row->Label, label))
    return 0;
  return Carva_GetRawData(row, record, 0);
}

void PrintCNAStats(const uint8_t *record, uint32_t length, const DceStatTableEntry *table) {
  if (!record || !table) return;
  // The tag of the section now open. A new header row closes the previous section first; the last
  // one is closed after the loop.
  const char *open = nullptr;
  for (const DceStatTableEntry *row = table; !IsEnd(row); ++row) {
    // A field that does not lie wholly inside the record ends the walk; the
    // open section is still closed below.
    const uint32_t need = row->Type == DCE_FIELD_U64 ? 8 : row->Type == DCE_FIELD_U32 ? 4 : row->Size;
    // With a length of 16, an 8-byte field at offset 8 ends at 16 and is printed; at offset 12 it
    // would end at 20 and stops the walk. A Size of 0 counts as one byte. The sum is 64 bits wide
    // so it cannot wrap.
    if (row->Offset >= 0 && static_cast<uint64_t>(row->Offset) + (need ? need : 1) > length) break;
    if (row->Type == DCE_FIELD_HEADER) {
      if (!bXmlOutPut) continue;
      if (open) Out(Message("</%s>", open));
      Out(Message("<%s>", Text(row->XmlOpenTag)));
      open = Text(row->XmlOpenTag);
    } else if (row->Type == DCE_FIELD_U64) {
      Carva_PrintByteData(row, record, 8);
    } else if (row->Type == DCE_FIELD_U32) {
      Carva_PrintByteData(row, record, 4);
    } else if (row->Type == DCE_FIELD_RAW) {
      Carva_PrintRawData(row, record);
    } else {
      Out(bXmlOutPut ? "<Incorrect Data Type>" : "Incorrect Data Type\n");
    }
  }
  if (open && bXmlOutPut) Out(Message("</%s>", open));
}

}  // extern "C"

// Printers and getters of binary records described by descriptor rows (the
// rows of the DCE tables): raw bytes, numbers, ASCII texts and fields coded
// by value or by bit, one field per call, lookups by label, and a whole
// record printed field by field.
#pragma once

#include <cstdint>

#include "cnacfg/DceStatistics.h"

extern "C" {

// Room of the text outputs that the getters fill (the terminator included).
#define CARVA_TEXT_SIZE 256
// Room of an ASCII field's text and of a coded field's label copy.
#define CARVA_SHORT_TEXT_SIZE 32

uint32_t Carva_GetRawData(const DceStatTableEntry *row, const uint8_t *record, int print);
void Carva_PrintRawData(const DceStatTableEntry *row, const uint8_t *record);
void Carva_PrintByteData(const DceStatTableEntry *row, const uint8_t *record, uint32_t count);
// buffer receives "%x" of the byte at the field's offset plus position.
char *Carva_GetByteData(const DceStatTableEntry *row, const uint8_t *record, uint32_t unused, uint32_t position,
                        char *buffer, uint32_t size);
void Carva_PrintByteTableData(const DceStatTableEntry *row, const uint8_t *record);
void Carva_PrintBitTableData(const DceStatTableEntry *row, const uint8_t *record);
// output holds CARVA_SHORT_TEXT_SIZE bytes: at most 31 characters of the
// field and a terminator. NULL without a row.
char *Carva_GetAsciiData(const DceStatTableEntry *row, const uint8_t *record, char *output);
void Carva_PrintAsciiData(const DceStatTableEntry *row, const uint8_t *record);
// output holds CARVA_TEXT_SIZE bytes.
char *Carva_GetBitDataCodeTable(const DceStatTableEntry *row, const uint8_t *record, const FieldCodeEntry *codes,
                                char *output, int append);
void Carva_PrintBitTableDataCode(const DceStatTableEntry *row, const uint8_t *record, char *output);
// output holds CARVA_TEXT_SIZE bytes.
char *Carva_GetByteTableDataCode(const DceStatTableEntry *row, const uint8_t *record, const FieldCodeEntry *codes,
                                 char *output);
// A new CARVA_SHORT_TEXT_SIZE-byte text (CoreFree) with the label of the
// field's value; NULL without a row or memory.
char *Carva_PrintByteTableDataCode(const DceStatTableEntry *row, const uint8_t *record, const FieldCodeEntry *codes);
// output holds CARVA_TEXT_SIZE bytes.
char *Carva_GetFieldData(const uint8_t *record, uint32_t length, const FieldCodeEntry *codes, uint16_t type,
                         int16_t offset, char *output, const DceStatTableEntry *table);
const DceStatTableEntry *Carva_GetFieldEntry(const uint8_t *record, uint32_t length, const char *label,
                                             const DceStatTableEntry *table);
uint32_t Carva_getDataValue(const uint8_t *record, uint32_t length, const char *label,
                            const DceStatTableEntry *table);
void PrintCNAStats(const uint8_t *record, uint32_t length, const DceStatTableEntry *table);

}  // extern "C"

// QoS enable and lock states of virtual and physical ports in the alias
// file, and the parser of QoS data lines (field name, a bracketed number or
// range, "=" and a value).
#pragma once

#include <cstdint>

#include "core/AdapterList.h"

extern "C" {

extern int g_bQoSConfigChanged;
// Field type of the last parsed line: 1 comment, 4 number field, 0x10 target
// field, 0x20 LUN field.
extern int16_t QoSStrDataType;

// 0 stored or already equal; 370 (371 lock) no entry, no alias file or a
// failed replacement for a virtual port; 372 (373 lock) physical port of a
// virtual port not found or a failed replacement for a physical port.
int SetQoSEnableState(const AdapterNode *entry, const char *value, int virtualPort);
int SetQoSLockState(const AdapterNode *entry, const char *value, int virtualPort);
// 1 stored "true", 0 another stored value; the entry's member when nothing is
// stored or the file cannot be read. out (16 bytes) gets the stored text.
int GetQoSEnableState(const AdapterNode *entry, char *out, int virtualPort);
int GetQoSLockState(const AdapterNode *entry, char *out, int virtualPort);

// The position of the value text, 0 for a comment line, -1 or the position of
// "[" when the line cannot be parsed. The line is changed in place.
int parseQoSDataType(char *line, int16_t *low, int16_t *high, uint8_t *value);
int16_t getQoSDataType(void);
int GetQoSIndexOf(const char *text, char ch, int start);
void skipWhiteSpaceQoS(char *line);
int getQoSValue(const char *line);
int getQoSDataCharSize(const char *line, int position);
void getQoSDataChar(const char *line, int length, char *out);
int getQoSDataNumSize(const char *line, int position);
int getQoSDataNumBufUsed(void);
void getQoSDataNum(void);

}  // extern "C"

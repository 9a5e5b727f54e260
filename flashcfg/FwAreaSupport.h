// Small services shared by the units of this folder: the debug log line, the
// installation directory, the hexadecimal and keyword helpers of the data
// file format, and the text of the last refusal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace fwarea {

// Keyword bits of a numeric line under keyword table A.
const uint16_t kBitChecksum = 0x20;
const uint16_t kBitVendorId = 0x40;
const uint16_t kBitDeviceId = 0x80;
const uint16_t kBitSignature = 0x100;
const uint16_t kBitVersionMajor = 0x400;

// A debug line (type 100) through the library's debug log when it is there.
void Debug(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The installation directory of the library ("" until it is known).
const char *InstallationDir();

// Hexadecimal text read from its last character backwards: white space is
// skipped, any other non-digit makes the value 0, digits before the last
// eight add nothing. Null or empty: 0.
uint32_t HexToDec(const char *text, size_t len);
uint32_t HexToDec(const char *text);

// Case-insensitive substring test over at most the first 255 characters.
bool ContainsNoCase(const char *text, const char *pattern);

// The value of the line last read by getFwAreaDataNumBufSize.
uint32_t LastNumericValue();

bool IsHexDigit(char c);
bool IsBlank(char c);  // blank or tab

// The text of the last refusal of a compile, write or validation:
// "<file>: line <n>: <reason>".
void SetLastError(const char *file, uint32_t line, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
void ClearLastError();

// Reads one line of at most maxLen characters (its final line feed not
// counted) into
// out. Answers 1 for a line, 0 at the end of the input, -1 for a line that is
// longer, -2 for a line holding a NUL byte, -3 for a read error. The
// rest of an over-long line is not consumed.
int ReadLine(FILE *f, std::string &out, size_t maxLen);

}  // namespace fwarea

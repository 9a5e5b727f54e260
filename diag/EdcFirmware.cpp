// Hex record lines of the EDC firmware into boot-loader records.
#include "diag/EdcFirmware.h"

#include <cctype>
#include <cstring>
#include <string>

#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/HexDigits.h"
#include "core/LineReader.h"

namespace {

constexpr uint32_t kNoAddress = 0xFFFFFFFF;
constexpr uint32_t kLineStep = 32;  // data bytes of one line of a record
constexpr size_t kLineMax = 256;

// What the parser keeps between lines: the address of the current record's
// first line and the record's running checksum.
struct ParserState {
  uint32_t address = kNoAddress;
  uint8_t sum = 0;
} gParser;

uint8_t *gEdcFirmwareBuffer = nullptr;

// The byte of the two hex digits at text; false when they are not digits.
bool HexByte(const char *text, uint8_t *out) {
  const int hi = hbacore::HexDigitValue(text[0]), lo = hi < 0 ? -1 : hbacore::HexDigitValue(text[1]);
  if (hi < 0 || lo < 0) return false;
  *out = static_cast<uint8_t>(hi << 4 | lo);
  return true;
}

void Put(uint8_t *record, uint32_t *length, uint8_t byte) {
  record[(*length)++] = byte;
  gParser.sum = static_cast<uint8_t>(gParser.sum + byte);
}

}  // namespace

extern "C" {

int parseline(const char *line, uint8_t *record, uint32_t *length, int *closedEarly) {
  if (!line || !record || !length || !closedEarly || *length > kEdcRecordSize) return kEdcMalformedLine;
  // ":" CC AAAA TT, CC data bytes, SS, then the line feed; nothing else.
  uint8_t head[4];
  if (line[0] != ':') return kEdcMalformedLine;
  for (int i = 0; i < 4; ++i)
    if (!HexByte(line + 1 + 2 * i, &head[i])) return kEdcMalformedLine;
  const uint32_t count = head[0];
  const uint32_t address = static_cast<uint32_t>(head[1]) << 8 | head[2];
  const size_t end = 11 + 2 * count;
  if (strnlen(line, end + 1) != end + 1 || line[end] != '\n') return kEdcMalformedLine;
  uint8_t bytes[256 + 5];
  for (uint32_t i = 0; i < count + 1; ++i)
    if (!HexByte(line + 9 + 2 * i, &bytes[i])) return kEdcMalformedLine;

  *closedEarly = 0;
  if (*length == 0) {
    record[0] = 0x06;
    *length = 1;
    gParser.sum = 0;
    gParser.address = address;
  } else if (address != gParser.address + kLineStep) {
    // The line does not continue the record: close it padded.
    while (*length < kEdcRecordSize - 1) Put(record, length, 0xFF);
    record[(*length)++] = gParser.sum;
    *closedEarly = 1;
    gParser.address = kNoAddress;
    return 0;
  }
  if (*length == 1) {
    Put(record, length, static_cast<uint8_t>(address >> 14));
    Put(record, length, static_cast<uint8_t>((address >> 6) & 0xFF));
  }
  uint8_t lineSum = static_cast<uint8_t>(head[0] + head[1] + head[2] + head[3]);
  for (uint32_t i = 0; i < count; ++i) {
    if (*length <= kEdcRecordSize - 2) Put(record, length, bytes[i]);
    lineSum = static_cast<uint8_t>(lineSum + bytes[i]);
  }
  lineSum = static_cast<uint8_t>(lineSum + bytes[count]);
  if (*length == kEdcRecordSize - 1) record[(*length)++] = gParser.sum;
  if (lineSum != 0) {
    CoreLogMessage(CORE_MSG_DEBUG, "parseline: Invalid checksum!\n");
    return kEdcBadChecksum;
  }
  return 0;
}

void writebin(FILE *output, const uint8_t *record, uint32_t) {
  if (!output || !record || fwrite(record, 1, kEdcRecordSize, output) != kEdcRecordSize)
    pafxDiagnosticsPrint("Failed to write record to file\n");
}

void display(const uint8_t *record, uint32_t length, int flag) {
  std::string text;
  for (uint32_t i = 0; record && i < length; ++i) {
    const uint32_t after = length - 1 - i;
    if (after > 65) text += " ";
    if (after == 64) text += " -> ";
    if (after == 32) {
      char mark[16];
      snprintf(mark, sizeof mark, "\n%12s", flag ? "* " : "");
      text += mark;
    }
    if (after == 0) text += " += ";
    char byte[3];
    snprintf(byte, sizeof byte, "%02x", record[i]);
    text += byte;
  }
  text += "\n";
  pafxDiagnosticsPrint(text.c_str());
}

void parsefile(FILE *output, FILE *input) {
  if (!input) return;
  uint8_t record[kEdcRecordSize];
  uint32_t length = 0;
  int closedEarly = 0;
  char line[kLineMax];
  while (closedEarly || hbacore::ReadLinePiece(input, line)) {
    if (parseline(line, record, &length, &closedEarly) != 0) length = 0;
    if (length == kEdcRecordSize) {
      display(record, length, closedEarly);
      writebin(output, record, length);
      length = 0;
    }
  }
  pafxDiagnosticsPrint("-\n");
}

int ValidateSFPBuffer(const uint8_t *image, uint32_t size) {
  CoreLogMessage(CORE_MSG_DEBUG, "ValidateSFPBuffer: Buffer size=%d\n", static_cast<int>(size));
  if (!image || size == 0 || size % kEdcRecordSize != 0) {
    CoreLogMessage(CORE_MSG_DEBUG, "ValidateSFPBuffer: Invalid buffer size (%u bytes).\n", size);
    return kEdcBadSize;
  }
  for (uint32_t at = 0; at < size; at += kEdcRecordSize) {
    uint8_t sum = 0;
    for (uint32_t i = 1; i < kEdcRecordSize - 1; ++i) sum = static_cast<uint8_t>(sum + image[at + i]);
    const uint32_t last = at + kEdcRecordSize - 1;
    if (sum != image[last]) {
      CoreLogMessage(CORE_MSG_DEBUG, "ValidateSFPBuffer: Checksum failed at byte %d .\n", static_cast<int>(last));
      CoreLogMessage(CORE_MSG_DEBUG, "ValidateSFPBuffer: sum=%d pSfpBuffer[i]=%d\n", sum, image[last]);
      return kEdcBadChecksum;
    }
  }
  return 0;
}

int checkVitessEdcHexFile(const char *path) {
  FILE *f = path ? CoreOpenRegularStream(path, "r", 0) : nullptr;
  if (!f) return kEdcCannotOpen;
  char line[kLineMax];
  int result = 0;
  unsigned count = 0, address = 0, type = 0;
  if (hbacore::ReadLinePiece(f, line) && sscanf(line, ":%2x%4x%2x", &count, &address, &type) == 3) {
    CoreLogMessage(CORE_MSG_DEBUG, "+%02x.%04x.%02x\n", count, address, type);
    if (address == 0) {
      CoreLogMessage(CORE_MSG_DEBUG, "checkVitessEdcHexFile: Incorrect Vitesse edc firmware file!");
      result = kEdcWrongFile;
    }
  }
  fclose(f);
  return result;
}

uint8_t *GetEdcFirmwareBuffer(void) { return gEdcFirmwareBuffer; }

void FreeEdcFirmwareBuffer(void) {
  CoreFree(gEdcFirmwareBuffer);
  gEdcFirmwareBuffer = nullptr;
}

}  // extern "C"

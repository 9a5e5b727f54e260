// The EDC chip's firmware file: hex record lines turned into the 68-byte
// records of the chip's boot loader, their check, and the display and
// writing of the records.
#pragma once

#include <cstdint>
#include <cstdio>

extern "C" {

enum : uint32_t {
  kEdcRecordSize = 68,
  kEdcRecordData = 64,
};

// Statuses of the parser and the image check.
enum : int {
  kEdcCannotOpen = 1,
  kEdcMalformedLine = 430,
  kEdcBadSize = 431,
  kEdcBadChecksum = 432,
  kEdcWrongFile = 438,
};

// Adds one hex line to the record being built (record: 68 bytes, *length
// its bytes so far, 0-68). A line that does not continue the record closes
// it padded with 0xFF (*closedEarly 1; the line is to be handed in again
// with *length 0). 0, 430 malformed line (nothing changed), 432 bad line
// checksum.
int parseline(const char *line, uint8_t *record, uint32_t *length, int *closedEarly);
// Writes the completed records of the hex lines of input to output.
void parsefile(FILE *output, FILE *input);
void writebin(FILE *output, const uint8_t *record, uint32_t length);
// The record's bytes as text, to the diagnostics print sink.
void display(const uint8_t *record, uint32_t length, int flag);
// 0, 431 size 0 or not a multiple of 68, 432 a record's checksum is wrong.
int ValidateSFPBuffer(const uint8_t *image, uint32_t size);
// 0 acceptable, 1 cannot open, 438 the first line's address is 0.
int checkVitessEdcHexFile(const char *path);

uint8_t *GetEdcFirmwareBuffer(void);
void FreeEdcFirmwareBuffer(void);

}  // extern "C"

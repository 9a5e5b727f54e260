// The NVRAM data-file writer: turns an NVRAM image back into a data file by
// walking the adapter series' template line by line, keeping its comment
// lines and giving each field line the value the image holds at the field's
// position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" {

// The writer's running position in the image.
struct NVRAMOffset {
  int32_t byteOffset;
  int32_t bitOffset;  // 0-7
};
static_assert(sizeof(NVRAMOffset) == 8, "NVRAMOffset is two 32-bit words");
static_assert(offsetof(NVRAMOffset, bitOffset) == 4, "bit offset follows the byte offset");

// The line in hand (a field line cut after its '=' and one blank) and
// whether its field is a string.
extern char currBuildStr[128];
extern uint8_t strFlag;

void initialize_NVRAMOffset(NVRAMOffset *offset);
void inc_NVRAMOffset(int bytes, int bits, NVRAMOffset *offset);
// The bit at the offset's bit position + bitIndex counted from its byte:
// mode 0 most significant first, mode 1 least significant first.
int RetrieveData(const uint8_t *image, const NVRAMOffset *offset, int bitIndex, int mode);

// The next field line of the template, cut after its '=' (in currBuildStr),
// with its width in bytes and remaining bits; comment lines and lines that
// store nothing are copied to out on the way (when out is given). NULL at
// the template's end or at an invalid line (NVRAMWriterLastStatus then
// tells which). With checkOnly, NULL at the first number line after its
// checks.
char *BuildPrefixStringFromFile(FILE *templateFile, FILE *out, int *bytes, int *bits, int checkOnly,
                                uint32_t ssdid, uint32_t ssvid, int force);
// 0 after the template's end, 15 for an invalid template line, 5 for a
// subsystem id of the template that is not the adapter's (not forced).
int32_t NVRAMWriterLastStatus(void);

// Writes the image (512 bytes) as a data file through the template. The
// output appears only when the whole template was walked (a temporary file
// beside it, then renamed). 0 done; 1 a file cannot be opened; 5 the
// template is for another adapter (not forced); 15 an invalid template line
// or a field beyond the image; 115 no memory.
int32_t DumpNVRAMtoFile(const uint8_t *image, const char *templatePath, const char *outputPath, uint32_t ssdid,
                        uint32_t ssvid, int force);
// The same for an image of size bytes.
int32_t DumpNVRAMImageToFile(const uint8_t *image, uint32_t size, const char *templatePath,
                             const char *outputPath, uint32_t ssdid, uint32_t ssvid, int force);

// ---- Definition-file helpers ----

// The decimal value of the text; 0 for NULL or no number.
uint32_t GetBitMask(const char *text);
// The next field line of a definition file, cut after its '=' (in
// currBuildStr), copying comment lines to out; its bit count n (1-8, from
// the number after the first '"' or the first '-') gives the mask
// (n + 1) * 2^(8n) - 1 (32 bits). NULL at the end or for a line without a
// valid bit count.
char *BuildPreFixStringFromDefFile(FILE *defFile, FILE *out, uint32_t *mask);
// The value of the next non-comment line of a value file: the characters
// between its quotes packed first character lowest (after a string prefix),
// else its first decimal number after '='. The line, or NULL at the end or
// for a line without a value.
char *BuildSuffixStringFromDefFile(FILE *valueFile, uint32_t *value);

}  // extern "C"

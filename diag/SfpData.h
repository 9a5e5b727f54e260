// The library's access to a port's transceiver memory: the whole 512-byte
// image in one read, the paged reader of pages A0h and A2h, and the image
// saved as a binary file or as a hex text dump.
#pragma once

#include <cstddef>
#include <cstdint>

struct SDMDevice;

extern "C" {

constexpr uint32_t kSfpImageBytes = 512;

// The process's one transceiver read record: reused after a failed read,
// released by the consumer of a successful one (ReleaseDMIData).
struct DMIDataRecord {
  uint64_t reserved0;
  uint32_t length;       // 512 after a successful read
  uint32_t status;       // 0, 8 no adapter, 42 read failed, 115 no memory
  char message[64];      // the failure text
  uint32_t imageLength;  // 512 after a successful read
  uint8_t image[kSfpImageBytes];
  uint8_t reserved1[4];
  uint64_t lastWord;     // cleared on every successful read
  uint8_t reserved2[8];
};
static_assert(offsetof(DMIDataRecord, length) == 8, "record length");
static_assert(offsetof(DMIDataRecord, status) == 12, "record status");
static_assert(offsetof(DMIDataRecord, message) == 16, "record message");
static_assert(sizeof(DMIDataRecord::message) > sizeof("Unable to allocate memory for the DMI buffer!"),
              "longest message fits");

// Reads the image through the adapter library into the record; NULL when
// the record cannot be allocated.
DMIDataRecord *GetDMIData(SDMDevice *device);
// Frees the record after its image was taken out, so the next read starts
// with a fresh one.
void ReleaseDMIData(void);

// `size` bytes (a multiple of 64, at most 256) of page 0xA0 or 0xA2 in
// 64-byte pieces: 0; -1 for a bad argument, an old chip family or a failed
// piece; -17 no memory.
int CoreReadSFPData(SDMDevice *device, uint16_t address, uint8_t *buffer, uint32_t size);

// The image saved whole to `path`: 0; 8 no device, 66 maintenance mode,
// 286 virtual port, 121 (binary) or 8 (text) an unsupported adapter, 115 no
// memory, the read's status, 1 or 2 the file could not be written.
int SaveSFPDataToFile(SDMDevice *device, const char *path);
int SaveSFPDataToTextFile(SDMDevice *device, const char *path);

// The hex text dump of `length` bytes to `path` ("w"), or to standard
// output for NULL: 0, 1 when the file cannot be opened or written.
int DoRawBinaryDump(const uint8_t *data, uint32_t length, const char *path);
// The hex text dump of a whole file to standard output: the dump's result;
// 135 no path, 1 cannot open, 6 too big or empty, 115 no memory, 2 read
// error.
int HexViewBinaryFile(const char *path);

}  // extern "C"

// The sub-parsers of the EDC chip options, the SFP module firmware update
// and the NVRAM programming options, and the record the SFP update options
// fill.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// One record, created at the first SFP update option and kept.
struct SfpUpdateOptions {
  uint8_t VendorId;      // 1, 2 or 4; 2 when created
  uint8_t reserved1;
  uint16_t Operation;    // 244 load an image, 246 show the version
  uint32_t FileSize;     // of the image file
  char FileName[260];    // the image file
  uint8_t FileType;      // image file type; 0 when created
  uint8_t reserved2[191];
};
static_assert(sizeof(SfpUpdateOptions) == 460, "SFP update options");
static_assert(offsetof(SfpUpdateOptions, Operation) == 2, "operation");
static_assert(offsetof(SfpUpdateOptions, FileSize) == 4, "file size");
static_assert(offsetof(SfpUpdateOptions, FileName) == 8, "file name");
static_assert(offsetof(SfpUpdateOptions, FileType) == 268, "file type");

// One EDC option ("--devaddr", "--load", "--save", "--info") and its value
// into g_ptrUserEdcOptions: 0, or the refusal's status with bParseErr and
// its message (438 a firmware file of the other kind).
int parseUserEdcInputs(const char *option, const char *value);
// One option word and its value: 0, or the refusal's status with bParseErr
// and its message.
int parseSfpUpdateFirmwareCmd(const char *option, const char *value);
// 0 serial number ("SerialNo", "SN"), 1 multi-port ("MultiPort", "MP"), -1.
int validateNOVRAMProgramParam(const char *name);
// One NVRAM programming pair: 0, or 85 / 80 / the option adder's status.
int parseNOVRAMProgramOption(const char *name, const char *value);

}  // extern "C"

namespace hbacore {

int ParseEdcSfpCommand(void);        // "-sfp"
int ParseSfpUpdateCommand(void);     // "-sfpupdate"
int ParseProgramNvramCommand(void);  // "-pn"

}  // namespace hbacore

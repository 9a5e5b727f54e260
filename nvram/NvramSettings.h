// The smaller editors of an NVRAM image: a fixed set of HBA parameters
// between an image and the HBA parameters record, the port and node names,
// and the serial-number (NOVRAM) programming options with the packed serial
// number they produce and the programming of a port's NVRAM from its
// adapter-specific data file.
#pragma once

#include <cstdint>

#include "nvram/HbaParams.h"

struct SDMDevice;

extern "C" {

// Characters 7-12 of the last 13-character serial text given.
extern char NOVRAMProgSerialText[32];

// 8 for a NULL device, else 0; members outside the mapped set keep their values.
int32_t GetAdapterNVRAMSettings(SDMDevice *device, const uint8_t *image, HBAParamsInfo *record);
// Encodes the mapped members into the image and commits it (updateNVRam).
int32_t SaveAdapterNVRAMSettings(SDMDevice *device, uint8_t *image, const HBAParamsInfo *record, uint32_t option);
int32_t UpdateNVRAMPortNameAndNodeName(SDMDevice *device, uint8_t *image, const uint8_t nodeName[8],
                                       const uint8_t portName[8]);

// Stores the value in every option row whose name or alias is the word
// (case-insensitively): 0, or 60 when no row matched.
int32_t addOptionForProgrammingNOVRAM(const char *word, int32_t value);
// -1 NULL; 1 shorter than 13; 2 longer; 3 character 7 not a letter a-u;
// 4 characters 8-12 not digits; 5 value above 0x1FFFFF; else the option
// adder's status.
int32_t validateSerialNumber(const char *text, void *unused1, void *unused2);
// Writes the packed serial number into the port name of the image.
int32_t updateNOVRAMBuffer(SDMDevice *device, uint8_t *image, uint32_t serialValue, int32_t dateCode);
// Programs the port's NVRAM from its adapter-specific data file with the
// serial number applied: 0, 1, 8, 13, 84 (only the default template), 115,
// the compile's or the commit's status.
int32_t loadModifiedNVRAMToHBA(SDMDevice *device, int32_t forceMode);
int32_t programAdapterNOVRAM(SDMDevice *device, int32_t forceMode);

}  // extern "C"

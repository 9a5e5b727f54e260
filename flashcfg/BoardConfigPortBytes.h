// The per-port host FEC and credit recovery bytes of the FC board
// configuration region. The adapter's board configuration template is walked
// in step with the region buffer (no template value is taken into the
// buffer); a numeric field that starts at one of a port's fixed positions
// reads or sets that port's bits, and a changed buffer gets both checksum
// words redone. The caller reads the region and writes it back.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flashcfg/BoardConfigSurvey.h"
#include "flashcfg/DataFileValidation.h"
#include "flashcfg/FecBbcrInfo.h"

extern "C" {

// The template kind of a chip family: 9 on 25, 11 on 27, 7 on the others.
uint32_t BoardConfigTemplateType(uint32_t vcxType);

// Reads the FEC setting of the record's ports (PortNumber 0 every port, 1-4
// that port) from the buffer into the record, or with Command 1 sets it from
// the record into the buffer (only the enable and FEC bits, then both
// checksum words). Neither record nor buffer changes on a failure. size is
// the buffer's size; region is not used. 0; 8 no device; 364 no record; the
// template lookup's status (194 none); 1, 2, 13, 115 opening, reading or
// measuring the template; 15 a malformed template line, a position outside
// the buffer, or a template without its two checksum fields; 35 the
// template's SerDes signature is not the family's.
uint32_t AccessAdapterFECSettings(SDMDevice *device, FecDataInfo *info, uint8_t *buffer, int size,
                                  uint32_t region);

// Reads the credit recovery enable (bit 3) and BB_SC_N (bits 4-7) of the
// selected ports into the record's Enable and Configured bytes, or with
// Command 1 stores them from the record into each selected port's byte
// (bits 0-2 kept) and redoes both checksum words. Statuses as above.
uint32_t AccessAdapterBBCRSettings(SDMDevice *device, AdapterBBCRInfo *info, uint8_t *buffer, int size);

// The two walks over a given template, for an adapter described by info.
uint32_t AccessBoardConfigFECWithTemplate(const FwAreaAdapterInfo *adapter, const char *templatePath,
                                          FecDataInfo *info, uint8_t *buffer, uint32_t size);
uint32_t AccessBoardConfigBBCRWithTemplate(const FwAreaAdapterInfo *adapter, const char *templatePath,
                                           AdapterBBCRInfo *info, uint8_t *buffer, uint32_t size);

}  // extern "C"

// A walk of the template for the adapter's family and a region of size
// bytes, without any survey kept or looked up: the key of the template's
// bytes and what the walk found. Statuses as above.
uint32_t WalkBoardConfigTemplate(const FwAreaAdapterInfo *adapter, const char *templatePath, uint32_t size,
                                 fwarea::BoardConfigSurveyKey *key, fwarea::BoardConfigSurvey *survey);

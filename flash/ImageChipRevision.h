// Whether one component of a multiboot image may be written to an adapter of
// a given chip revision.
#pragma once

#include <cstdint>

#include "flash/ImageLayoutTable.h"

extern "C" {

enum {
  ILT_CHIPREV_FITS = 0,
  ILT_CHIPREV_MISMATCH = -3,           // revision mismatch, or a region code without a rule
  ILT_CHIPREV_CRB_ADAPTER_UNKNOWN = -12,  // CRB initialisation for a revision, adapter reads 0
  ILT_CHIPREV_FIRMWARE_REFUSED = -13,  // firmware image not for this chip generation
  ILT_CHIPREV_RESET_REFUSED = -15,     // reset sequence bound to a revision
  ILT_CHIPREV_MINIDUMP_REFUSED = -16,  // mini-dump template bound to a revision
};

// 0 when the region entry fits an adapter of chip revision adapterChipRev,
// else one of the negative codes above (-3 for a null entry). Most region
// codes fit every revision; 0x70, 0x74, 0x97, 0xA3 and 0xB1 have their own
// rules, and a code the check does not know is -3.
int ValidateImageChipRevision(const ILT_Region_t *region, uint16_t adapterChipRev);

}  // extern "C"

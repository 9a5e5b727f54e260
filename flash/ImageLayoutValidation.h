// Does a multiboot image fit an adapter: per chip family, the image layout
// table's header check against the adapter's subsystem ids and chip revision,
// the count of the update sequence's codes the table provides, and a
// component's length against the adapter's flash region.
//
// Families: K9T (ValidateILTImageHeader), Orvia, Tamra (converged), Varek and
// Dovo (dual-bank Fibre Channel).
#pragma once

#include <cstdint>

#include "flash/ImageLayoutTable.h"

extern "C" {

enum {
  ILT_STATUS_CHIP_REVISION = 505,  // an expected region is only there for other chip revisions
  ILT_STATUS_TABLE_VERSION = 506,  // table version above ILT_MAX_TABLE_VERSION
  ILT_MAX_TABLE_VERSION = 5,
  ILT_STATUS_REGION_TOO_LONG = -4,  // ValidateILTRegionLen

  // Slots of each family's expected region list (what its header validator
  // passes to its list filler) and the number of codes the filler writes.
  ILT_K9T_REGION_SLOTS = 8,
  ILT_K9T_REGION_CODES = 8,
  ILT_ORVIA_REGION_SLOTS = 13,
  ILT_ORVIA_REGION_CODES = 13,
  ILT_TAMRA_REGION_SLOTS = 10,
  ILT_TAMRA_REGION_CODES = 10,
  ILT_VAREK_REGION_SLOTS = 14,
  ILT_VAREK_REGION_CODES = 12,
  ILT_DOVO_REGION_SLOTS = 20,
  ILT_DOVO_REGION_CODES = 12,
};

// Header validators: the image in buffer (bufferLength bytes, table at its
// first byte) against the adapter's PCI subsystem device and vendor ids and
// its chip revision. 0 accepted; 451 a buffer too short for the table or its
// components' entries, or no card type for the adapter; 450 a bad signature
// or table checksum; 507 a component outside the buffer; 506 a table version
// above 5; 505 an expected region present only for other chip revisions.
// K9T with chip revision 0 checks neither table version nor regions.
int ValidateILTImageHeader(uint32_t ssdid, uint32_t ssvid, const ILT_Header_t *table, uint32_t bufferLength,
                           uint16_t adapterChipRev);
int ValidateOrviaILTImageHeader(uint32_t ssdid, uint32_t ssvid, const ILT_Header_t *table, uint32_t bufferLength,
                                uint16_t adapterChipRev);
int ValidateTamraILTImageHeader(uint32_t ssdid, uint32_t ssvid, const ILT_Header_t *table, uint32_t bufferLength,
                                uint16_t adapterChipRev);
int ValidateVarekILTImageHeader(uint32_t ssdid, uint32_t ssvid, const ILT_Header_t *table, uint32_t bufferLength,
                                uint16_t adapterChipRev);
int ValidateDovoILTImageHeader(uint32_t ssdid, uint32_t ssvid, const ILT_Header_t *table, uint32_t bufferLength,
                               uint16_t adapterChipRev);

// Sequence checks, on a table its family's header validator has accepted:
// count (and log) the codes sequence[0 .. length - 2] that the table has an
// entry for. 450 a bad signature, 506 a table version above 5, else 0
// whatever the count (also for a null table or sequence).
int ValidateILTImageRegionsToUpdate(const ILT_Header_t *table, const uint32_t *sequence, uint16_t length,
                                    uint16_t adapterChipRev);
int ValidateOrviaILTImageRegionsToUpdate(const ILT_Header_t *table, const uint32_t *sequence, uint16_t length,
                                         uint16_t adapterChipRev);
int ValidateTamraILTImageRegionsToUpdate(const ILT_Header_t *table, const uint32_t *sequence, uint16_t length,
                                         uint16_t adapterChipRev);
int ValidateVarekILTImageRegionsToUpdate(const ILT_Header_t *table, const uint32_t *sequence, uint16_t length,
                                         uint16_t adapterChipRev);
int ValidateDovoILTImageRegionsToUpdate(const ILT_Header_t *table, const uint32_t *sequence, uint16_t length,
                                        uint16_t adapterChipRev);

// List fillers: clear count slots, then write the family's region codes into
// the first slots. slots must hold at least the larger of count and the
// family's code count (ILT_<family>_REGION_CODES): every code is written even
// when count is smaller. Only the K9T list depends on the chip revision
// (0x74 for revision 0x54, else 0x97).
void ILT_InitK9TRegionsToUpdate(uint32_t *slots, uint32_t count, uint16_t adapterChipRev);
void ILT_InitOrviaRegionsToUpdate(uint32_t *slots, uint32_t count, uint16_t adapterChipRev);
void ILT_InitTamraRegionsToUpdate(uint32_t *slots, uint32_t count, uint16_t adapterChipRev);
void ILT_InitVarekSecuredOnlineRegionsToUpdate(uint32_t *slots, uint32_t count, uint16_t adapterChipRev);
void ILT_InitDovoOnlineRegionsToUpdate(uint32_t *slots, uint32_t count, uint16_t adapterChipRev);

// On an accepted table: -4 when the first entry of regionCode is longer than
// flashLength (the adapter's region), else 0 (also without such an entry).
int ValidateILTRegionLen(const ILT_Header_t *table, uint32_t regionCode, uint32_t flashLength);

}  // extern "C"

// The walk every per-family component validation shares: the image layout
// table's region entries in table order, those meant for the adapter handed
// to the family's dispatcher, the first failing status returned at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/CoreLog.h"
#include "flash/CardTypeList.h"
#include "flash/ImageLayoutTable.h"

extern "C" {

// Statuses of the component walks and dispatchers, by the kind that failed.
enum {
  COMPONENT_WALK_BAD_INPUT = -1,  // no record, or a table whose header or entries lie outside the image
  COMPONENT_NIC_BOOT_CODE = -5,   // also the Orvia FC boot code and the Varek signature region
  COMPONENT_MPI = -6,             // MPI firmware or configuration parameters
  COMPONENT_EDC_FIRMWARE = -7,
  COMPONENT_BOOT_CODE = -8,  // FCoE, iSCSI or FC boot code; Varek MPI firmware
  COMPONENT_RISC_FIRMWARE = -9,
  COMPONENT_BOOTLOADER = -10,
  COMPONENT_PEGTUNE = -11,
  COMPONENT_CRBINIT = -12,
  COMPONENT_NIC_FIRMWARE = -13,
  COMPONENT_PEP_SOFTROM = -31,
  COMPONENT_PEP_FIRMWARE = -33,  // also the Varek PEP SoftROM
  COMPONENT_TRUNKING_PEP_FIRMWARE = -34,
  COMPONENT_SIGNATURE_REGION = -36,
  COMPONENT_MPI_FIRMWARE = -37,
  COMPONENT_FW_PRELOAD = -38,
  COMPONENT_FC_BOARD_CONFIG = -39,
  COMPONENT_PEP_BOARD_CONFIG = -40,
  COMPONENT_MPI_SOFTROM = -41,
  COMPONENT_PCIE_SERDES = -42,
  COMPONENT_FC_SOFTROM = -43,
};

}  // extern "C"

namespace flashcomponents {

// True when the table header and its region entries lie inside the image.
inline bool TableInImage(const uint8_t *image, uint32_t imageLength) {
  if (!image || imageLength < sizeof(ILT_Header_t)) return false;
  const ILT_Header_t *t = reinterpret_cast<const ILT_Header_t *>(image);
  return static_cast<uint64_t>(ILT_ENTRY_SIZE) * t->numberOfEntries <= imageLength;
}

// Runs dispatch(region) on entries 0 .. numberOfEntries - 2 of a table whose
// entries lie inside the image (TableInImage), skipping those whose card-type
// mask does not serve cardType (when filterCardType) and those bound to
// another chip revision (when chipRev is given). The count of entries
// dispatched, or the first nonzero status (its low 16 bits, signed).
template <class Dispatch>
int WalkComponents(const char *fn, const uint8_t *image, int16_t cardType, bool filterCardType, const uint16_t *chipRev,
                   Dispatch dispatch) {
  const ILT_Header_t *t = reinterpret_cast<const ILT_Header_t *>(image);
  const int n = t->numberOfEntries;
  int count = 0;
  for (int i = 0; i + 1 < n; ++i) {
    const ILT_Region_t *r = ILT_Region_GetRegionByIndex(t, static_cast<uint16_t>(i));
    if (filterCardType && !CardTypeComapre(r->swapModeCardType, static_cast<uint16_t>(cardType))) continue;
    if (chipRev && !HwRevComapre(*chipRev, r->chipRevision)) continue;
    const int16_t status = static_cast<int16_t>(dispatch(r));
    if (status != 0) {
      PADMLogMessage(CORE_MSG_DEBUG, "%s: Validated failed!", fn);
      return status;
    }
    ++count;
  }
  return count;
}

// One region code of a family's dispatcher: its check (none: accepted) and
// the status of a failure. Arg is what the family hands its checks besides
// the record (K9T: the chip revision; Varek and Dovo: the adapter).
template <class V, class Arg>
struct DispatchEntry {
  uint16_t code;
  const char *what;  // null: accepted without a log line
  int (*check)(const uint8_t *image, const ILT_Region_t *r, V *record, Arg arg, uint32_t imageLength);
  int status;
};

// 0 for no entry, a code not in the table or a passing check; else the
// entry's status.
template <class V, class Arg, size_t N>
int DispatchRegion(const char *fn, const DispatchEntry<V, Arg> (&table)[N], const ILT_Region_t *r, const uint8_t *image,
                   V *record, Arg arg, uint32_t imageLength) {
  if (!r) return 0;
  for (const DispatchEntry<V, Arg> &e : table) {
    if (e.code != r->regionType) continue;
    if (e.what) PADMLogMessage(CORE_MSG_DEBUG, "%s: Validating %s (region 0x%x)...", fn, e.what, e.code);
    if (!e.check) return 0;
    if (!e.check(image, r, record, arg, imageLength)) return e.status;
    PADMLogMessage(CORE_MSG_DEBUG, "%s: %s OK", fn, e.what);
    return 0;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "%s: Unrecognized Image Type 0x%x", fn, r->regionType);
  return 0;
}

}  // namespace flashcomponents

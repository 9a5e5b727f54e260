// Decoders of the converged-port data the FCoE information back end reads
// from the adapter library: pure functions over a buffer and its length.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zduapi/src/zduapi.h"

namespace hbacore {

// Size of the general data record and of the region version list asked for.
constexpr size_t kCnaGeneralDataSize = 128;
constexpr uint32_t kCnaRegionListEntries = 10;
constexpr size_t kCnaRegionListSize = 8 + kCnaRegionListEntries * 24;

// The port words and bytes of the general data (as far as `length` holds).
void DecodeCnaGeneralData(const uint8_t *data, size_t length, FCoEGeneralInfo *info);
// The running NIC MPI and EDC PHY firmware versions of a region version
// list: at most its ten entries, each read only within its 24 bytes and
// within `length`.
void DecodeCnaRegionVersions(const uint8_t *data, size_t length, FCoEGeneralInfo *info);

}  // namespace hbacore

// The DCBX/ETS settings record of converged ports: the read entries of the
// three families and the earliest family's set path from the engine's user
// table.
#pragma once

#include <cstdint>

#include "cnacfg/MpiConfigTable.h"
#include "core/SdmDevice.h"

extern "C" {

// Earliest family: the access port's block of region 0x41.
uint32_t GetMpiConfigTableParams(SDMDevice *device, MpiConfigTableParams *record, uint32_t accessPort);
uint32_t GetMpiDataFromHBA(SDMDevice *device, MpiConfigTableParams *record, uint32_t accessPort);
// Later families: the port's DCBX block (region 0x76 for the first port,
// 0x85 for any other).
uint32_t GetK9TMpiConfigTableParams(SDMDevice *device, MpiConfigTableParams *record);
uint32_t GetOrviaEPortConfigTableParams(SDMDevice *device, MpiConfigTableParams *record);
uint32_t GetMpiDataFromCNA(SDMDevice *device, MpiConfigTableParams *record);
uint32_t GetEPortCfgDataFromHBA(SDMDevice *device, MpiConfigTableParams *record);

// The set path: the user table over the adapter's current values, checked,
// written into region 0x41. 0; 8; 286; 7; 115; 474 values refused; 475 the
// write failed (201 included).
uint32_t SetCNADataCenterBridgingParameters(SDMDevice *device, uint32_t accessPort);
// Copies the given user values into the record (values not given keep the
// record's): 0; 1129 a value out of range (negatives too); 1130 Willing not
// given.
uint32_t UpdateUserDataCenterBridgingParams(SDMDevice *device, MpiConfigTableParams *record, uint32_t accessPort);
// Writes the record into the access port's block of region 0x41: 0, 201 or a
// status; a copy of the new table goes to "mpi_update.dat" in the
// installation's tmp folder.
uint32_t UpdateMpiConfigTableParamsOfHBA(SDMDevice *device, MpiConfigTableParams *record);
uint32_t UpdateMpiConfigTableParams(SDMDevice *unused, MpiConfigTableParams *record, uint32_t accessPort);

}  // extern "C"

// The template walks over the DCBX tables of converged adapters: the family
// keyword tables, the field range reader, the read walks that fill the
// settings record from a table and the update walk of the earliest family.
#pragma once

#include <cstdint>
#include <cstdio>

#include "cnacfg/MpiConfigTable.h"
#include "core/SdmDevice.h"

extern "C" {

// Type bits of the DCBX keywords (besides those of MpiDataFile.h).
enum DcbxFieldType : uint32_t {
  DCBX_PORT_NUMBER = 0x8,
  DCBX_ENABLE = 0x10,
  DCBX_PAUSE = 0x20,
  DCBX_COS_TAGS = 0x40,          // earliest family; "BW % DCBX Group 1" (K9T), group 0 (Orvia)
  DCBX_STRICT_COS = 0x80,        // earliest family; "Pri Group for CoS" (K9T, Orvia)
  DCBX_STRICT_MODE = 0x100,      // "FCoE Strict Pri Mode"/"FCoE Strict Pri Cos"
  DCBX_LINK_BW = 0x200,          // earliest family; "Allow FCoE to exceed ETS Bw" (K9T, Orvia)
  DCBX_SAN_REFRESH = 0x400,      // earliest family; "Allow NIC to exceed ETS Bw" (K9T, Orvia)
  DCBX_ISCSI_STRICT_COS = 0x800,
  DCBX_NIC_REFRESH = 0x1000,
  DCBX_WILLING = 0x40000,
  DCBX_GROUP_1 = 0x80000,        // Orvia "BW % DCBX Group 1" .. 7: 0x80000 << (n - 1)
};

enum DcbxFamily { DCBX_FAMILY_EARLIEST = 0, DCBX_FAMILY_K9T = 1, DCBX_FAMILY_ORVIA = 2 };

uint16_t parseDataTypeForDataCenterBridgingParams(char *line);
uint16_t parseDataTypeForK9TDataCenterBridgingParams(char *line);
uint16_t parseOrviaDataTypeForDataCenterBridgingParams(char *line);

// The field's size: 0; 15 a bad range; 2 no line. A comment or empty line
// gives 0 and leaves the counts alone.
uint32_t FindDataRange(const char *line, uint32_t *bytes, uint32_t *bits);

// Reads the open template (earliest family's keywords) on to the first
// field line whose range cannot be read and returns that line (a module
// buffer), the counts holding those of the last field measured. NULL at the
// end of the template or on a line error, the file then closed.
char *GetDataLen(FILE *templateFile, uint32_t *bytes, uint32_t *bits);

// Sets flags[i] to bit i of the byte; returns the byte.
uint8_t setSANPriorityCOSBitMask(uint8_t byte, int32_t flags[8]);

// The read walks fill the record from the table in buffer (size bytes); the
// record's PortAccessNo selects the earliest family's port block. 0; 8 no
// device; 1 template missing; 2, 13 template unreadable or empty; 15 a bad
// line, range or value, or a field beyond the table; 35 the template's or the
// table's signature is not the family's (a blank or foreign table).
uint32_t GetDataCenterBridgingParamsFromCNA(SDMDevice *device, const char *templatePath, uint8_t *buffer,
                                            uint32_t size, MpiConfigTableParams *record);
uint32_t GetK9TDataCenterBridgingParamsFromCNA(SDMDevice *device, const char *templatePath, uint8_t *buffer,
                                               uint32_t size, MpiConfigTableParams *record);
uint32_t GetOrviaCNADataCenterBridgingParams(SDMDevice *device, const char *templatePath, uint8_t *buffer,
                                             uint32_t size, MpiConfigTableParams *record);
// Writes the record into the access port's block of the earliest family's
// region buffer and recomputes its checksums. Statuses as the reads.
uint32_t UpdateDataCenterBridgingParamsFromCNA(SDMDevice *device, const char *templatePath, uint8_t *buffer,
                                               uint32_t size, const MpiConfigTableParams *record);

// The walks over an open template with the adapter's ids given (for the
// fuzz target and tests): update selects the earliest family's update walk.
uint32_t DcbxWalkStream(FILE *templateFile, int family, int update, uint8_t *buffer, uint32_t size,
                        uint16_t ssvid, uint16_t ssdid, MpiConfigTableParams *record);

}  // extern "C"

// LUN QoS: one QoS value per LUN of a target, read and written through the
// adapter library one target record at a time; the records of all targets
// of a port saved in the port's 128 KB LUN QoS flash region with its
// checksum; the user's LUN QoS list and its parsers; and the engine's show,
// set and save operations.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/SdmDevice.h"
#include "targets/UserLists.h"

extern "C" {

// One target's LUN QoS values, as the adapter library exchanges them.
struct LunQoSData {
  uint8_t TargetWWPN[8];  // the key
  uint8_t Reserved[8];    // zero
  uint8_t LunQoS[256];    // one value per LUN id
};
static_assert(sizeof(LunQoSData) == 272, "LUN QoS record size");
static_assert(offsetof(LunQoSData, LunQoS) == 16, "LUN QoS values");

// The port's LUN QoS flash region: a 16-byte header, then one record per
// target of the port; every byte after the records is zero.
struct LunQoSRegionHeader {
  uint16_t Version;      // 1
  uint16_t Checksum;     // the 16-bit words of the first Length bytes sum to 0
  uint32_t Length;       // 16 + 272 per record
  uint16_t TargetCount;  // the port's target list count
  uint8_t Reserved[6];
};
static_assert(sizeof(LunQoSRegionHeader) == 16, "LUN QoS region header size");
static_assert(offsetof(LunQoSRegionHeader, Length) == 4, "LUN QoS region length");
static_assert(offsetof(LunQoSRegionHeader, TargetCount) == 8, "LUN QoS region target count");

// Core operations: 0, -1 without a device record, -52 LUN QoS not enabled
// (or its query failed).
int CoreIsLunQoSEnable(SDMDevice *port);
// The target's values over record bytes 16-271 (the caller puts the target
// WWPN in the record); a failed read leaves the record unchanged and gives
// the adapter library's status.
int CoreGetTargetLunQoSData(SDMDevice *port, LunQoSData *record);
// Writes the record's values over the target's current record; the adapter
// library's status when the read or the write fails.
int CoreSetTargetLunQoSConfig(SDMDevice *port, const LunQoSData *record);
// Saves the records of all the port's targets to its LUN QoS region; -17 no
// memory, -18 region not read, -19 region not written, -20 more targets than
// the region holds (nothing written).
int CoreSaveTargetLunQoSConfig(SDMDevice *port, uint32_t portNumber);

// The start of the port's LUN QoS region by chip family code and physical
// port number.
uint32_t LunQoSRegionStart(int32_t chipFamily, uint32_t portNumber);
// The 16-bit value whose addition makes the little-endian words of the first
// length bytes of the buffer sum to 0 (the checksum field counted as 0).
uint16_t LunQoSRegionChecksum(const uint8_t *region, uint32_t length);

// The user's LUN QoS list (gQoSLunList).
QoSLunItem **InitQoSLunList(void);
QoSLunItem *GetQoSLunList(void);
int AddQoSLunToList(const uint8_t *wwpn, uint16_t lunId, uint8_t qos);
void BuildQoSLunList(const uint8_t *wwpn, uint16_t low, uint16_t high, uint8_t qos);
void PrintQoSLunList(void);
// 0 with the outputs set (0 and nothing for a missing text), 135 invalid.
int ParseQoSCommandLineInput(const char *text, uint16_t *low, uint16_t *high, uint8_t *qos);
// 0, 135 invalid, 15 no memory.
int ParseQoSFileInput(const char *text, uint16_t *low, uint16_t *high, uint8_t *qos);
int GetQoSLunValue(char *text);

// Engine fronts: 0; 8 no adapter; 66 maintenance mode; 109 LUN QoS off; 119
// unknown target; 106 read failed; 107 apply failed; 108 save failed; 121
// chip family without the region.
int DisplayTargetLunQoSConfig(SDMDevice *port, const uint8_t *targetWwpn);
int SetTargetLunQoSConfig(SDMDevice *port, const uint8_t *targetWwpn);
int SaveTargetLunQoSConfig(SDMDevice *port);

}  // extern "C"

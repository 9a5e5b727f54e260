// The pending virtual port request of the process, its argument parsers, the
// generation of new virtual port names from a physical port's WWPN and the
// per-port virtual port maximum with the count of free places.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "targets/UserLists.h"

enum : uint32_t { kVPortWWNSlots = 126 };

extern "C" {

extern int32_t g_VPortWWNs[kVPortWWNSlots];

// Status numbers: 0, 115 no memory, 282 invalid argument, 287 second byte
// reserved for the physical port (0-3), 293 WWPN not usable, 8 no device.
int AddUserVPortParameters(uint32_t cmdType, uint32_t genType, const uint8_t *value);
int ParseVportParameters(int type, const char *text);
int ParseVportParametersEx(uint32_t type, const char *text, const char *arg);
// Bind and unbind: the virtual fabric number of the pending request; the
// QoS listing: "all" or one fabric number.
int ParseVSANParameters(uint32_t cmdType, const char *text);

void initVPortWWNArray(void);
void resetVPortWWNArray(int slot, int value);
int GetNumberOfVPortWWN(void);
int32_t *GetVPortWWNArray(void);
int isUniqueValInArray(int idx, uint32_t byte, int bound);
int updateVPortWWNArray(int idx, uint32_t byte, int bound);
int isUniqueVirtualPortWWPN(const uint8_t *wwpn);
// Mode 0 counts up from 4, 1 draws at random, 2 takes the user's byte. -1
// when count is 0 or less, or when no further second byte can be found.
int populateVPortWWNArray(const uint8_t *physicalWwpn, int count, int bound, int mode);
int GenerateVPortWWN(SDMDevice *physicalPort, uint8_t *out, int which);

int GetMaxVports(SDMDevice *device);
int GetNumberOfAvailableVports(SDMDevice *physicalPort);

}  // extern "C"

namespace hbacore {
// Makes the random generation repeatable: the next generations draw from
// this seed instead of the process id and the time (0 restores those).
void SeedVPortGenerator(uint32_t seed);
}  // namespace hbacore

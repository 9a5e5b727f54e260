// The adapter port beacon (the port's locator LED): read and switched through
// the adapter library for the library API, and the stand-alone engine's
// display and toggle, which work from the beacon word of the device record.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

// Beacon state words of the adapter library.
enum : uint32_t {
  kBeaconWordOn = 0x1ED0017u,
  kBeaconWordOff = 0x1ED00FFu,
  kBeaconWordNotSupported = 0x20000066u,
  kBeaconWordUnknown = 0x20000075u,
};

extern "C" {

// *state: the port's beacon word (kBeaconWordUnknown for any word the adapter
// gives other than on, off and not supported). 0 or the adapter library's
// status; 8 no port (or chip family 0-1, state not supported); 66 port in
// maintenance mode (state untouched). An unsupported port reads "not
// supported" with 0 and no adapter call.
int GetAdapterBeaconStatus(SDMDevice *port, uint32_t *state);
// Switches the beacon on (mode kBeaconWordOn) when it is off, off (mode
// kBeaconWordOff) when it is on; any other mode or a beacon already in that
// state changes nothing and gives 0. 8 no port, 66 maintenance mode, 242
// the adapter refused (or maintenance mode could not be checked), 243 not
// supported.
int UpdateAdapterBeacon(SDMDevice *port, uint32_t mode);
// The engine's display of the record's beacon word: 0, 8 no port, 243 not
// supported.
int DisplayBeaconStatusOfSingleHBA(SDMDevice *port);
// The engine's toggle of the record's beacon word: 0, 8 no port, 242 the
// adapter refused, 243 not supported.
int SetAdapterBeacon(SDMDevice *port);

}  // extern "C"

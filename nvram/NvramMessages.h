// Messages of the NVRAM option and restore workers (to the engine's print
// sink in text mode, into its status element in XML mode) and their read
// of the option-ROM layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/SdmDevice.h"

namespace nvrammsg {

// A final result: an error status with the text, or a success status with
// the reboot element (set when a reboot is required); in text mode the text.
void Result(int32_t status, const std::string &text);
// A line of the run that is not its result: text mode only.
void Line(const std::string &text);
// The port's display model text.
std::string Model(const SDMDevice *d);
// The "%02x:..." form of the port name.
std::string Wwpn(const SDMDevice *d);
// The completion text of an NVRAM change by the reboot state.
std::string Complete(const SDMDevice *d);
// The port's firmware version text, control characters removed.
std::string Firmware(const SDMDevice *d);
// The adapter's serial number text as the port record holds it.
std::string Serial(const SDMDevice *d);

// The port's option-ROM layout as (code, size) pairs, asked twice (the
// first time for the count): 0; 115 no memory; 36 the full query failed.
struct LayoutEntry {
  uint32_t code;
  uint32_t size;
};
int32_t ReadLayout(const SDMDevice *d, std::vector<LayoutEntry> &out);

}  // namespace nvrammsg

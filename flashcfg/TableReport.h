// The reports of the table updates and saves from data files: console text,
// or in the engine's XML mode one status element with header and footer;
// the common checks of an input data file and the copy of a table to use.
#pragma once

#include <cstdint>
#include <string>

#include "core/SdmDevice.h"

namespace fwtable {

// A failure: the text, or XML status 1 with the text and no reboot flag.
void Failure(const std::string &text);
// A success: the text, or XML status 0 without text, reboot flag as given.
void Success(const std::string &text, int reboot);
// A progress line (text mode only).
void Progress(const std::string &text);

// The model of the adapter's messages: stored text without trailing blanks,
// "-S" appended for SUN-branded boards.
std::string Model(const SDMDevice *device);
// The stored model text.
std::string StoredModel(const SDMDevice *device);
// "%02x:..:%02x" of the port's WWPN.
std::string Wwpn(const SDMDevice *device);

// The copy of a table in the image set the adapter runs: primary, or on
// chip family 27 secondary when the primary set is not the active one.
uint32_t RegionOfActiveSet(SDMDevice *device, uint32_t primary, uint32_t secondary);

// 0 for a port to go on with; 8 "Adapter not found!" without one; 286 for a
// virtual port, "Option not supported with NPIV port (WWPN ...)!".
uint32_t RefuseMissingOrVirtualPort(const SDMDevice *device);

// 0 for a data file that opens and holds bytes; 1 it does not open; 13 it
// is empty or cannot be measured. Failures are reported with their texts.
uint32_t CheckInputFile(const char *path);

}  // namespace fwtable

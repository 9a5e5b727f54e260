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

// Writes a table region (the adapter library's answer: 0, 0x20000100
// written with the reset held back, else the failure) and, once written,
// reads it back: a region that reads back different is
// kTableReadBackDiffers, never a success. A read-back that cannot read the
// region reads it afresh (twice more): the table found there as written is
// the success it is, a region that cannot be read at all
// kTableNotReadBack.
constexpr uint32_t kTableReadBackDiffers = 0xFFFFFFEBu;
constexpr uint32_t kTableNotReadBack = 0xFFFFFFEAu;
uint32_t WriteTableRegion(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size, uint16_t resetOption);
// The text of a table write's failure: the adapter library's for its
// statuses, the read-back's for kTableReadBackDiffers.
const char *WriteErrorText(uint32_t status);

// The set whose copies the table updates read and write instead of the
// running set's while a multiboot update fills the set it is about to make
// active (0: the running set). Only chip family 27 keeps such copies.
void SetTargetSet(uint32_t set);
uint32_t TargetSet();

// 0 for a port to go on with; 8 "Adapter not found!" without one; 286 for a
// virtual port, "Option not supported with NPIV port (WWPN ...)!".
uint32_t RefuseMissingOrVirtualPort(const SDMDevice *device);

// 0 for a data file that opens and holds bytes; 1 it does not open; 13 it
// is empty or cannot be measured. Failures are reported with their texts.
uint32_t CheckInputFile(const char *path);

}  // namespace fwtable

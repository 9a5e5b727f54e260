// The E-port DCBX blocks of the later converged families: the compile of an
// E-port data file over the four-block composite buffer, the region step, and
// the manufacturing commands for one port and for every adapter.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/SdmDevice.h"

extern "C" {

#define EPORT_BLOCK_SIZE 1024u
#define EPORT_COMPOSITE_SIZE 4096u

// Compiles the data file into the composite buffer (size bytes) for the
// region's block and refreshes that block's checksum. 0; 8; 1; 2; 13; 11 a
// subsystem id neither the adapter's nor its wildcard; 15 a bad line or a
// field beyond the buffer; 35 a signature other than "DCBX", or none.
uint32_t UpdateOrviaEPortParametersBuffer(SDMDevice *device, const char *path, uint8_t *composite, uint32_t size,
                                          uint32_t region);
uint32_t UpdateK9TEPortParametersBuffer(SDMDevice *device, const char *path, uint8_t *composite, uint32_t size,
                                        uint32_t region);
// The same over an open stream with the ids given (tests, fuzz target); k9t
// selects the K9T start rule.
uint32_t EPortCompileStream(FILE *file, int k9t, uint8_t *composite, uint32_t size, uint32_t region, uint16_t ssvid,
                            uint16_t ssdid);

uint32_t UpdateOrviaAdapterEportConfigFromFile(SDMDevice *device, const char *path, uint8_t *composite,
                                               uint32_t region, uint32_t regionSize);
uint32_t UpdateOrviaAdapterEPortsConfig(SDMDevice *device, const char *path, uint8_t *composite, uint32_t region);
uint32_t UpdateTamraAdapterEPortsConfig(SDMDevice *device, const char *path, uint8_t *composite, uint32_t region);

// All four regions are attempted; the first failing one decides the outcome.
// 8 without a device; 1700 a virtual port, another type or family.
uint32_t ZMFGUpdateEportParamsFromFileToOrviaHBAPort(SDMDevice *device, const char *path, uint32_t type);
uint32_t ZMFGUpdateEportParamsFromFileToTamraHBAPort(SDMDevice *device, const char *path, uint32_t type);
uint32_t ZMFGUpdateEportParamsFromFileToAllOrviaHBAs(const char *path, uint32_t type, uint32_t ssid);
uint32_t ZMFGUpdateEportParamsFromFileToAllTamraHBAs(const char *path, uint32_t type, uint32_t ssid);
uint32_t ZMFGUpdateEportParamsFromFileToHBAPort(SDMDevice *device, const char *path, uint32_t type);
uint32_t ZMFGUpdateEportParamsFromFileToAllHBAs(const char *path, uint32_t type, uint32_t ssid);

}  // extern "C"

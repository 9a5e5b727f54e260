// The engine's Read Diagnostic Parameters: the request from a port to the
// switch port it is attached to, the command that shows the answer, the
// display of a payload saved in a file, and the engine's display of the
// descriptor list, one line per print.
#pragma once

#include <cstdint>

struct SDMDevice;

extern "C" {

// Sends the request of the port and hands the payload back: into *payload
// (a buffer of at least 508 bytes) when it is not NULL, else into a new
// block stored there. *payloadSize is written on success only. 0 or the
// adapter library's status; 0x20000075 no device, 0x20000074 no memory.
uint32_t CoreELSendRDP(SDMDevice *device, uint8_t **payload, uint32_t *payloadSize);
// 0, 66 maintenance mode, 104 not sent, -1 no device.
int SendRDPFromAdapterToSwitch(SDMDevice *device);
// The payload saved in a file: the display's result; -1 no path, a file
// that cannot be opened or read, is empty or too long; 115 no memory.
int DisplayRDPInfoFromFile(const char *path);
// Shows the payload (size bytes); -1 for a NULL payload, else 0. Sets
// *vendorFlag to 1 when the switch's transceiver vendor name holds "CISCO".
int ParseRDPDataBuffer(const uint8_t *payload, uint32_t size, uint8_t *vendorFlag);
// The engine's high-warning temperature: below the sign bit (bit 8) the high
// byte of the reading.
float CalculateEngineTemperatureHighWarning(uint16_t raw);

}  // extern "C"

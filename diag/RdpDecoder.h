// The Read Diagnostic Parameters accept payload as text: the descriptor list
// that a switch port returns (transceiver readings, speeds, link error
// counters, names, FEC and credit state, optical thresholds and product
// data), decoded block by block into one bounded text buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rdp {

// Descriptor tags of the payload.
enum : uint32_t {
  kTagLinkServiceRequest = 0x00000001,
  kTagSfpDiagnostics = 0x00010000,
  kTagPortSpeed = 0x00010001,
  kTagLinkErrorStatus = 0x00010002,
  kTagPortName = 0x00010003,
  kTagFecStatus = 0x00010005,
  kTagBufferCredits = 0x00010006,
  kTagOpticalElement = 0x00010007,
  kTagOpticalProduct = 0x00010008,
};

// The largest payload the adapter returns, and the text buffer the decoder
// fills.
constexpr uint32_t kPayloadSize = 508;
constexpr size_t kTextCapacity = 16384;

// The big-endian word at offset; 0 for a null payload or a size other than 4.
uint32_t GetFourBytesRdpData(const uint8_t *payload, int offset, uint16_t size);

float CalculateVoltage(uint16_t raw);    // volts, units of 100 uV
float CalculateTxBias(uint16_t raw);     // milliamperes, units of 2 uA
float CalculateTxRxPower(uint16_t raw);  // milliwatts, units of 0.1 uW
float CalculateTemperatureHighAlarm(uint16_t raw);
float CalculateTemperatureHighWarning(uint16_t raw);
float CalculateTemperatureLowAlarm(uint16_t raw);
float CalculateTemperatureLowWarning(uint16_t raw);
float CalculateAlarmWarning(uint16_t raw);

// The speeds of a capability mask, fastest first, then "Gbps"; copied to out
// when out holds at least 128 bytes. Returns out.
char *DecodePortSpeedCapabilities(uint16_t mask, char *out, size_t size);
// The speed in Gb/s of the lowest set bit; 0 when it carries no speed.
uint16_t DecodePortOperatingSpeed(uint16_t mask);

// Decodes the payload (length: the bytes received) into text (capacity
// bytes, NUL-terminated; what it held is replaced). Reads stay within the
// received bytes and within each descriptor's own length; once a line does
// not fit the text ends there. Sets *ciscoSwitch to 1 when the vendor name
// of the first optical product descriptor holds "CISCO".
void ParseRDPDataBuffer(const uint8_t *payload, uint32_t length, uint8_t *ciscoSwitch, char *text, size_t capacity);

}  // namespace rdp

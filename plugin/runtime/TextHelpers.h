// Small helpers of the plug-in: IPv4/IPv6 addresses and their text, a CRC-32
// update step, and bounded string copies with error codes (0 success, 22
// invalid argument, 34 result does not fit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Dotted text of an IPv4 address in network byte order: 1, or 0 (text
// unchanged) when the conversion fails.
int Ipv4ToText(uint32_t address, std::string &text);
int Ipv4ToTextAt(const uint32_t *address, std::string &text);
// Text of a 16-byte IPv6 address (at most 127 characters): 1, or 0.
int Ipv6ToText(const uint8_t *address, std::string &text);
// True when text is a valid address; it is then stored (network byte order).
bool TextToIpv4(const char *text, uint8_t *address);
bool TextToIpv6(const char *text, uint8_t *address);
bool IsIpv4Text(const char *text);
bool IsIpv6Text(const char *text);

// One reflected CRC-32 (polynomial 0xEDB88320) step over the bytes, without
// the initial and final inversion.
uint32_t Crc32Update(const uint8_t *bytes, uint32_t length, uint32_t value);

// Copies at most size - 1 characters (count SIZE_MAX) or exactly
// min(count, source length) characters, then the terminator. 22 for a null
// pointer or size 0, or when the counted copy does not fit (target "").
int strncpy_s(char *target, size_t size, const char *source, size_t count);
// Appends source: 22 null pointer or no terminator within size; 34 when the
// result does not fit (target unchanged).
int strcat_s(char *target, size_t size, const char *source);

#include "plugin/runtime/TextHelpers.h"

#include <arpa/inet.h>

#include <cstring>

namespace {
constexpr int kInvalid = 22;
constexpr int kTooLong = 34;
}  // namespace

int Ipv4ToText(uint32_t address, std::string &text) { return Ipv4ToTextAt(&address, text); }

int Ipv4ToTextAt(const uint32_t *address, std::string &text) {
  char buffer[INET_ADDRSTRLEN];
  if (!address || !inet_ntop(AF_INET, address, buffer, sizeof buffer)) return 0;
  text = buffer;
  return 1;
}

int Ipv6ToText(const uint8_t *address, std::string &text) {
  char buffer[128];
  if (!address || !inet_ntop(AF_INET6, address, buffer, sizeof buffer)) return 0;
  text = buffer;
  return 1;
}

bool TextToIpv4(const char *text, uint8_t *address) {
  uint8_t scratch[4];
  return text && inet_pton(AF_INET, text, address ? address : scratch) == 1;
}

bool TextToIpv6(const char *text, uint8_t *address) {
  uint8_t scratch[16];
  return text && inet_pton(AF_INET6, text, address ? address : scratch) == 1;
}

bool IsIpv4Text(const char *text) { return TextToIpv4(text, nullptr); }

bool IsIpv6Text(const char *text) { return TextToIpv6(text, nullptr); }

uint32_t Crc32Update(const uint8_t *bytes, uint32_t length, uint32_t value) {
  for (uint32_t i = 0; bytes && i < length; ++i) {
    uint8_t byte = bytes[i];
    for (int bit = 0; bit < 8; ++bit) {
      value = ((value ^ byte) & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
      byte >>= 1;
    }
  }
  return value;
}

int strncpy_s(char *target, size_t size, const char *source, size_t count) {
  if (!source || !target || size == 0) return kInvalid;
  size_t n;
  if (count == static_cast<size_t>(-1)) {
    n = strnlen(source, size - 1);
  } else {
    n = strnlen(source, count);
    if (n + 1 > size) {
      target[0] = '\0';
      return kInvalid;
    }
  }
  memmove(target, source, n);
  target[n] = '\0';
  return 0;
}

int strcat_s(char *target, size_t size, const char *source) {
  if (!target || !source) return kInvalid;
  const char *end = static_cast<const char *>(memchr(target, '\0', size));
  if (!end) return kInvalid;
  const size_t used = static_cast<size_t>(end - target);
  const size_t add = strlen(source);
  if (used + add + 1 > size) return kTooLong;
  memcpy(target + used, source, add + 1);
  return 0;
}

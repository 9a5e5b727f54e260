#include "platform/zarudevo/nvram_image.h"

#include <cstring>

#include "platform/zarudevo/host_state.h"

namespace zarudevo {

namespace {

void put16(std::vector<uint8_t> &b, size_t off, uint32_t v) {
  b[off] = static_cast<uint8_t>(v);
  b[off + 1] = static_cast<uint8_t>(v >> 8);
}

uint8_t rateCode(uint32_t gb) {
  switch (gb) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 3;
    case 8: return 4;
    case 16: return 5;
    case 32: return 6;
    case 64: return 7;
    default: return 2;  // auto
  }
}

}  // namespace

void sealNvram(std::vector<uint8_t> &image) {
  if (image.size() < 8) return;
  size_t end = image.size() & ~static_cast<size_t>(3);
  std::memset(&image[end - 4], 0, 4);
  uint32_t sum = 0;
  for (size_t i = 0; i + 4 <= end; i += 4) {
    sum += static_cast<uint32_t>(image[i]) | static_cast<uint32_t>(image[i + 1]) << 8 |
           static_cast<uint32_t>(image[i + 2]) << 16 | static_cast<uint32_t>(image[i + 3]) << 24;
  }
  uint32_t check = 0u - sum;
  for (int k = 0; k < 4; ++k) image[end - 4 + static_cast<size_t>(k)] = static_cast<uint8_t>(check >> (8 * k));
}

std::vector<uint8_t> defaultNvram(const PortView &port) {
  std::vector<uint8_t> b(kNvramSize, 0);
  std::memcpy(&b[0], "VCX ", 4);
  put16(b, 0x004, 2);
  put16(b, 0x008, 2048);
  put16(b, 0x00A, 0xFFFF);
  b[0x00C] = 8;
  put16(b, 0x00E, 30);
  b[0x010] = port.port->section.has("speed") || port.adapter->section.has("speed") ? rateCode(port.speedGb()) : 2;
  port.wwpn(&b[0x018]);
  port.wwnn(&b[0x028]);
  uint32_t ssvid = static_cast<uint32_t>(port.adapter->section.number("subvendor", 0x1D7A));
  uint32_t ssid = static_cast<uint32_t>(port.adapter->section.number("subsystem", 0x0400));
  put16(b, 0x1E4, ssvid);
  put16(b, 0x1E6, ssid);
  put16(b, 0x1E8, ssvid);
  put16(b, 0x1EA, ssid);
  sealNvram(b);
  return b;
}

std::string nvramBlobName(const PortView &port, uint32_t kind) {
  return "nvram" + std::to_string(kind) + "." + port.adapter->name + "." + std::to_string(port.port->index);
}

std::vector<uint8_t> portNvram(const PortView &port, uint32_t kind) {
  std::vector<uint8_t> image;
  if (readBlob(nvramBlobName(port, kind), image)) {
    image.resize(kNvramSize, 0);
    return image;
  }
  if (const Value *v = port.port->section.get(kind == 1 ? "nvram_current" : "nvram_initial")) {
    image = v->bytes;
    image.resize(kNvramSize, 0);
    return image;
  }
  return defaultNvram(port);
}

}  // namespace zarudevo

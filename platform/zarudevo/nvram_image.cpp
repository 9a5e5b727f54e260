#include "platform/zarudevo/nvram_image.h"

#include <cstring>

#include "platform/zarudevo/fleet_index.h"
#include "platform/zarudevo/flash_model.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/nvram_vars.h"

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

uint32_t portNvramSize(const PortView &port) { return nvramSizeOfDevice(adapterDeviceId(*port.adapter)); }

void nvramLink(const PortView &port, const std::vector<uint8_t> &image, uint32_t &speedGb, uint32_t &topology) {
  const uint32_t size = portNvramSize(port);
  const std::vector<uint32_t> supported = port.supportedSpeeds();
  uint32_t top = 0;
  for (uint32_t s : supported) top = s > top ? s : top;
  if (top == 0) top = port.speedGb();
  speedGb = top;
  const uint32_t rate = image.size() >= size ? nvramGetVar(image.data(), size, 57) : 2;
  static const uint32_t kRates[] = {1, 2, 0, 4, 8, 16, 32, 64};  // by data rate code; 2 is Auto
  if (rate < 8 && kRates[rate] != 0)
    for (uint32_t s : supported)
      if (s == kRates[rate]) speedGb = s;
  const uint32_t connection = image.size() >= size ? nvramGetVar(image.data(), size, 44) : 2;
  topology = connection == 0 ? 2 : connection == 1 ? 1 : static_cast<uint32_t>(port.number("topology", 1));
}

std::vector<uint8_t> defaultNvram(const PortView &port) {
  const uint32_t size = portNvramSize(port);
  std::vector<uint8_t> b(kNvramSize, 0);
  std::memcpy(&b[0], "VCX ", 4);
  put16(b, 0x004, 2);
  nvramSetVar(b.data(), size, 19, 2048);
  nvramSetVar(b.data(), size, 21, 0xFFFF);
  nvramSetVar(b.data(), size, 22, 8);
  nvramSetVar(b.data(), size, 97, 30);
  nvramSetVar(b.data(), size, 57,
              port.port->section.has("speed") || port.adapter->section.has("speed") ? rateCode(port.speedGb()) : 2);
  // Loop preferred, otherwise point to point: the factory setting, which
  // every data rate accepts (loop only is refused at 16 Gb/s and above).
  nvramSetVar(b.data(), size, 44, 2);
  uint8_t name[8];
  port.wwpn(name);
  for (uint32_t k = 0; k < 8; ++k) nvramSetVar(b.data(), size, 24 + k, name[k]);
  port.wwnn(name);
  for (uint32_t k = 0; k < 8; ++k) nvramSetVar(b.data(), size, 35 + k, name[k]);
  nvramSetVar(b.data(), size, 17, 1);
  uint32_t ssvid = static_cast<uint32_t>(port.adapter->section.number("subvendor", 0x1D7A));
  uint32_t ssid = static_cast<uint32_t>(port.adapter->section.number("subsystem", 0x0400));
  nvramSetVar(b.data(), size, 125, ssvid);
  nvramSetVar(b.data(), size, 126, ssid);
  nvramSetVar(b.data(), size, 127, ssvid);
  nvramSetVar(b.data(), size, 128, ssid);
  // The fleet's own variable settings, in the order written.
  if (const Value *vars = port.get("nvram_vars"))
    for (size_t i = 0; i + 1 < vars->list.size(); i += 2) nvramSetVar(b.data(), size, vars->list[i], vars->list[i + 1]);
  sealNvramOfSize(b.data(), size);
  return b;
}

std::string nvramBlobName(const PortView &port, uint32_t kind) {
  return "nvram" + std::to_string(kind) + "." + port.adapter->name + "." + std::to_string(port.port->index);
}

std::string nvramCopyBlobName(const PortView &port, uint8_t copy) {
  return nvramBlobName(port, 1) + (copy == 2 ? ".2" : "");
}

namespace {

// What a port's image of `kind` holds before anything wrote it: the fleet's
// nvram_current / nvram_initial key, else the default image.
std::vector<uint8_t> seedNvram(const PortView &port, uint32_t kind) {
  if (const Value *v = port.port->section.get(kind == 1 ? "nvram_current" : "nvram_initial")) {
    std::vector<uint8_t> image = v->bytes;
    image.resize(kNvramSize, 0);
    return image;
  }
  std::vector<uint8_t> scratch;
  return keptAnswer(port, Kept::DefaultNvram, scratch, [&port] { return defaultNvram(port); });
}

}  // namespace

std::vector<uint8_t> portNvramCopy(const PortView &port, uint8_t copy) {
  std::vector<uint8_t> image;
  if (readBlob(nvramCopyBlobName(port, copy), image)) {
    image.resize(kNvramSize, 0);
    return image;
  }
  // A copy nobody wrote holds the image the port came with, whatever the
  // other copy holds since.
  return seedNvram(port, 1);
}

std::vector<uint8_t> portNvram(const PortView &port, uint32_t kind) {
  // The current image of a two-copy NVRAM is the copy in use; the copy a
  // write goes to is the other one (on one copy, the current image).
  const uint8_t inUse = nvramCopyInUse(*port.adapter);
  if (kind == 1) return portNvramCopy(port, inUse == 2 ? 2 : 1);
  if (kind == 3) return portNvramCopy(port, inUse == 1 ? 2 : 1);
  std::vector<uint8_t> image;
  if (readBlob(nvramBlobName(port, kind), image)) {
    image.resize(kNvramSize, 0);
    return image;
  }
  return seedNvram(port, kind);
}

}  // namespace zarudevo

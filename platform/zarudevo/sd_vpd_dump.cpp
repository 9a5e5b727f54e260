// A port's PCI VPD, its firmware dump and its firmware trace buffer.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zarudevo/fleet_index.h"
#include "platform/zarudevo/flash_model.h"
#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/vpd_image.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

namespace {

constexpr uint64_t kDumpToFile = 1;  // `fw_dump_mode = file`

void keyword(std::vector<uint8_t> &image, const char *kw, std::string_view value) {
  const size_t n = value.size() < 255 ? value.size() : 255;
  image.push_back(static_cast<uint8_t>(kw[0]));
  image.push_back(static_cast<uint8_t>(kw[1]));
  image.push_back(static_cast<uint8_t>(n));
  image.insert(image.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(n));
}

void put16(std::vector<uint8_t> &image, size_t at, size_t n) {
  image[at] = static_cast<uint8_t>(n & 0xFF);
  image[at + 1] = static_cast<uint8_t>(n >> 8);
}

// A text key of the section, else `fallback` (the view lasts while the
// section and the fallback do).
std::string_view textOr(const Section &s, std::string_view key, std::string_view fallback) {
  const Value *v = s.get(key);
  return v ? std::string_view(v->text) : fallback;
}

// The image an adapter without a `vpd` key holds: its model as the
// identifier string, then the read-only area (part number, serial, change
// level, maker, the version keywords, RV with its checksum), the end tag.
std::vector<uint8_t> builtVpd(const PortView &v) {
  const Section &a = v.adapter->section;
  char serial[32];
  defaultSerial(v.adapterOrdinal, serial);
  const std::string_view model = textOr(a, "model", "HX1600");
  const std::string_view firmware = textOr(a, "firmware_version", "9.12.01");
  const std::string_view rom = textOr(a, "optionrom_version", "3.71");
  const std::string_view serialText = textOr(a, "serial", serial);
  const std::string_view maker = textOr(a, "manufacturer", "Zendar");
  std::vector<uint8_t> image;
  image.reserve(3 + model.size() + 3 + 9 * 3 + model.size() + serialText.size() + 2 + maker.size() +
                2 * rom.size() + 2 * firmware.size() + 4 + 1);
  image.insert(image.end(), {0x82, 0, 0});
  image.insert(image.end(), model.begin(), model.end());
  put16(image, 1, model.size());
  const size_t area = image.size();
  image.insert(image.end(), {0x90, 0, 0});
  keyword(image, "PN", model);
  keyword(image, "SN", serialText);
  keyword(image, "EC", "A0");
  keyword(image, "MN", maker);
  keyword(image, "V1", rom);
  keyword(image, "V3", firmware);
  keyword(image, "V4", rom);
  keyword(image, "V9", firmware);
  keyword(image, "RV", std::string_view("\0\0\0\0", 4));
  const size_t checksum = image.size() - 4;
  put16(image, area + 1, image.size() - area - 3);
  uint8_t sum = 0;
  for (size_t i = 0; i < checksum; ++i) sum = static_cast<uint8_t>(sum + image[i]);
  image[checksum] = static_cast<uint8_t>(0x100 - sum);
  image.push_back(0x78);
  return image;
}

// Bytes 0, 1, ... 255, 0, 1, ... of length n.
std::vector<uint8_t> counting(uint64_t n) {
  std::vector<uint8_t> out(n);
  for (uint64_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(i & 0xFF);
  return out;
}

// The buffer-size protocol: the data when it fits, else the size needed.
uint32_t handOver(const std::vector<uint8_t> &data, uint8_t *buffer, uint32_t *size, uint32_t status) {
  const uint32_t need = static_cast<uint32_t>(data.size());
  if (!buffer || *size < need) {
    *size = need;
    return SD_STATUS_BUFFER_TOO_SMALL;
  }
  if (need) std::memcpy(buffer, data.data(), need);
  *size = need;
  return status;
}

constexpr uint32_t kFcVpdRegion = 0x14;

}  // namespace

namespace zarudevo {

std::vector<uint8_t> fleetVpd(const PortView &v) {
  const Value *vpd = v.get("vpd");
  return vpd ? vpd->bytes : builtVpd(v);
}

size_t vpdLength(const uint8_t *bytes, size_t n) {
  if (n == 0 || bytes[0] != 0x82) return 0;
  for (size_t at = 0; at < n;) {
    const uint8_t tag = bytes[at];
    if (tag == 0x78) return at + 1;
    if (tag & 0x80) {
      if (at + 3 > n) return 0;
      at += 3 + (bytes[at + 1] | static_cast<size_t>(bytes[at + 2]) << 8);
    } else {
      at += 1 + (tag & 7);
    }
  }
  return 0;
}

}  // namespace zarudevo

// The converged family keeps its FC functions' VPD in flash: once an update
// wrote the FC VPD region, the port reports the VPD it holds.
extern "C" uint32_t SDGetVpd(uint32_t handle, uint32_t, uint8_t *buffer, uint32_t *size) {
  if (!size) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetVpd", [&](const PortView &v) {
    uint32_t regionBytes = 0;
    if (fcVpdRegion(*v.adapter, kFcVpdRegion) && regionGiven(*v.adapter, kFcVpdRegion) &&
        regionSize(*v.adapter, kFcVpdRegion, regionBytes)) {
      std::vector<uint8_t> region;
      if (!readRegion(*v.adapter, kFcVpdRegion, regionBytes, region)) return SD_STATUS_GENERAL_FAILURE;
      const size_t n = vpdLength(region.data(), region.size());
      if (n) {
        region.resize(n);
        return handOver(region, buffer, size, SD_STATUS_OK);
      }
    }
    const Value *vpd = v.get("vpd");
    if (vpd) return handOver(vpd->bytes, buffer, size, SD_STATUS_OK);
    std::vector<uint8_t> scratch;
    return handOver(keptAnswer(v, Kept::Vpd, scratch, [&v] { return builtVpd(v); }), buffer, size, SD_STATUS_OK);
  });
}

extern "C" uint32_t SDGetFwDump(uint32_t handle, uint32_t, uint8_t *buffer, uint32_t *size) {
  if (!size) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetFwDump", [&](const PortView &v) {
    const Value *length = v.get("fw_dump_size");
    if (!length) return SD_STATUS_NO_FW_DUMP;
    const std::vector<uint8_t> dump = counting(length->number);
    if (v.number("fw_dump_mode", 0) != kDumpToFile) return handOver(dump, buffer, size, SD_STATUS_OK);
    const std::string name = "fwdump." + v.adapter->name + "." + std::to_string(v.port->index);
    if (!writeBlob(name, dump)) return SD_STATUS_GENERAL_FAILURE;
    const std::string path = stateDirectory() + "/blobs/" + name;
    std::vector<uint8_t> text(path.begin(), path.end());
    text.push_back(0);
    return handOver(text, buffer, size, SD_STATUS_FW_DUMP_IN_FILE);
  });
}

extern "C" uint32_t SDGetTraceBuffer(uint32_t handle, uint8_t *buffer, uint32_t *size) {
  if (!size) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetTraceBuffer", [&](const PortView &v) {
    const uint64_t length = v.number("trace_size", 0);
    if (length == 0) return SD_STATUS_NOT_SUPPORTED;
    return handOver(counting(length), buffer, size, SD_STATUS_OK);
  });
}

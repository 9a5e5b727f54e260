// The port's transceiver module: its memory and the module firmware load.
// A load keeps the image as blob "sfp_firmware.<adapter>.<port>" and its
// options word in the port's `sfp_firmware_options`; the module's memory
// stays as it was.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/sfp_module.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

namespace {

constexpr size_t kA2 = SD_SFP_PAGE_SIZE;

void put16(std::vector<uint8_t> &b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

void putText(std::vector<uint8_t> &b, size_t at, size_t size, const std::string &text) {
  for (size_t i = 0; i < size; ++i) b[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}

uint8_t sum(const std::vector<uint8_t> &b, size_t from, size_t to) {
  unsigned s = 0;
  for (size_t i = from; i <= to; ++i) s += b[i];
  return static_cast<uint8_t>(s);
}

// Speed bits of byte 10 (FC speed) for a rate in Gb/s.
uint8_t fcSpeedBit(uint32_t gb) {
  switch (gb) {
    case 1: return 0x01;
    case 2: return 0x04;
    case 4: return 0x10;
    case 8: return 0x40;
    case 16: return 0x20;
    case 32: return 0x08;
    default: return 0;
  }
}

// An SFP+ shortwave module for the port's top speed (a 10 Gb Ethernet
// module on a converged port), with internally calibrated diagnostics
// inside their thresholds. The 64 Gb module is the maker's branded one.
std::vector<uint8_t> builtModule(const PortView &v) {
  std::vector<uint8_t> b(SD_SFP_IMAGE_SIZE, 0);
  uint32_t top = 0;
  for (uint32_t s : v.supportedSpeeds()) top = s > top ? s : top;
  if (top == 0) top = v.speedGb();
  const bool ethernet = v.interfaceType() == 4 || top == 10;
  b[0] = 0x03;  // SFP/SFP+
  b[1] = 0x04;  // serial ID only
  b[2] = 0x07;  // LC
  if (ethernet) {
    b[3] = 0x10;  // 10G Base-SR
    b[11] = 0x06;
    b[12] = 0x67;
  } else {
    b[7] = 0x40;  // short distance
    b[8] = 0x40;  // shortwave laser w/o OFC
    b[9] = 0x04;  // multi-mode 50 um
    if (top >= 64) {
      b[10] = fcSpeedBit(32) | fcSpeedBit(16);
      b[62] = 0x01;  // 6400 MB/s
    } else {
      b[10] = static_cast<uint8_t>(fcSpeedBit(top) | fcSpeedBit(top / 2) | fcSpeedBit(top / 4));
    }
    b[11] = top >= 16 ? 0x06 : 0x01;
    b[12] = top >= 64 ? 0xFF : static_cast<uint8_t>(top >= 32 ? 0xFF : top * 9 > 0xFF ? 0xFF : top * 9);
  }
  const bool branded = !ethernet && top >= 64;
  putText(b, 20, 16, branded ? "WTD" : "ZENDAR OPTICS");
  b[37] = 0x00;
  b[38] = 0x1D;
  b[39] = 0x7A;
  char part[17];
  if (branded)
    snprintf(part, sizeof part, "KXLV318-240-C-ZP");
  else
    snprintf(part, sizeof part, "ZSP-%uG-SW", static_cast<unsigned>(top));
  putText(b, 40, 16, part);
  putText(b, 56, 4, "A");
  put16(b, 60, 850);
  b[65] = 0x1A;  // LOS, TX_FAULT, TX_DISABLE
  char serial[17];
  snprintf(serial, sizeof serial, "ZS%04zu%02u", v.adapterOrdinal + 1, static_cast<unsigned>(v.port->index));
  putText(b, 68, 16, serial);
  putText(b, 84, 8, "240101");
  b[92] = 0x68;  // diagnostics, internally calibrated, average power
  b[93] = 0xF0;
  b[94] = 0x08;
  putText(b, 96, 6, "ZENDAR");
  b[63] = sum(b, 0, 62);
  b[95] = sum(b, 64, 94);
  // A2h: alarm and warning thresholds, then calibration and readings.
  const uint16_t thresholds[20] = {0x5000, 0xF600, 0x4B00, 0xFB00, 36000, 30000, 35000, 31000, 15000, 1000,
                                   13000,  2000,   10000,  1000,   8000,  1250,  20000, 100,   16000, 200};
  for (size_t i = 0; i < 20; ++i) put16(b, kA2 + 2 * i, thresholds[i]);
  for (size_t at : {76u, 80u, 84u, 88u}) put16(b, kA2 + at, 0x0100);
  put16(b, kA2 + 96, 0x1980);  // 25.5 C
  put16(b, kA2 + 98, 33000);   // 3.30 V
  put16(b, kA2 + 100, 4000);   // 8.00 mA
  put16(b, kA2 + 102, 5000);   // 0.5 mW
  put16(b, kA2 + 104, 4000);   // 0.4 mW
  return b;
}

}  // namespace

namespace zarudevo {

bool sfpModuleImage(const PortView &port, std::vector<uint8_t> &image) {
  const Value *given = port.get("sfp");
  if (given && given->text == "none") {
    image.assign(SD_SFP_IMAGE_SIZE, 0);
    return false;
  }
  if (given) {
    image = given->bytes;
    image.resize(SD_SFP_IMAGE_SIZE, 0);
    return true;
  }
  image = builtModule(port);
  return true;
}

}  // namespace zarudevo

extern "C" uint32_t SDGetSFPData(uint32_t handle, uint32_t /*port*/, uint8_t *buffer, uint32_t size) {
  if (!buffer || size == 0) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetSFPData", [&](const PortView &v) {
    std::vector<uint8_t> image;
    sfpModuleImage(v, image);
    std::memcpy(buffer, image.data(), size < SD_SFP_IMAGE_SIZE ? size : SD_SFP_IMAGE_SIZE);
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDLoadSFPFirmware(uint32_t handle, uint32_t /*port*/, const uint8_t *image, uint32_t length,
                                      uint32_t options, uint32_t mailbox[SD_SFP_MAILBOX_WORDS]) {
  if (!image || length == 0 || !mailbox) return SD_STATUS_INVALID_PARAMETER;
  return runPortCallWrite(handle, "SDLoadSFPFirmware", [&](Fleet &fleet, const PortRef &ref, bool &changed) {
    Adapter &adapter = fleet.adapters[ref.adapter];
    Port &port = adapter.ports[ref.port];
    if (const Value *answer = port.section.get("sfp_load_mailbox")) {
      const uint32_t first = answer->list.empty() ? 0 : answer->list[0] & 0xFFFF;
      const uint32_t second = answer->list.size() < 2 ? 0 : answer->list[1] & 0xFFFF;
      mailbox[0] = first | (second << 16);
      return SD_STATUS_MAILBOX_FAILED;
    }
    const std::string blob = "sfp_firmware." + adapter.name + "." + std::to_string(port.index);
    if (!writeBlob(blob, std::vector<uint8_t>(image, image + length))) return SD_STATUS_GENERAL_FAILURE;
    char text[16];
    snprintf(text, sizeof text, "0x%x", options & 0xFFFF);
    if (!setValue(port.section, "sfp_firmware_options", text)) return SD_STATUS_GENERAL_FAILURE;
    changed = true;
    return SD_STATUS_OK;
  });
}

// Builders of firmware preload table and PEP board configuration data
// files: the text of the file and the bytes it compiles to, with the
// checksum line holding the value the table's checksum rule gives.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace flashcfgtest {

struct TableFile {
  std::string text;
  std::vector<uint8_t> bytes;
  size_t checksumAt = SIZE_MAX;

  TableFile &Field(const char *name, int bits, uint32_t value) {
    const char *range = bits == 8 ? "[0-FFh]" : bits == 16 ? "[0-FFFFh]" : "[0-FFFFFFFFh]";
    char line[128];
    snprintf(line, sizeof line, "%s %s = %X\r\n", name, range, value);
    text += line;
    for (int i = 0; i < bits / 8; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }
  TableFile &Checksum(const char *name = "Checksum") {
    checksumAt = bytes.size();
    return Field(name, 32, 0);
  }
  // The two's complement of the little-endian word sum of the bytes (with
  // the checksum word 0), stored in the bytes and in the checksum line.
  TableFile &Seal() {
    uint32_t sum = 0;
    for (size_t i = 0; i < bytes.size(); i += 4) {
      uint32_t w = 0;
      for (size_t k = 0; k < 4 && i + k < bytes.size(); ++k) w |= uint32_t(bytes[i + k]) << (8 * k);
      sum += w;
    }
    return SetChecksum(0u - sum);
  }
  // Puts value into the checksum line and bytes (a stale or zero line).
  TableFile &SetChecksum(uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[checksumAt + i] = static_cast<uint8_t>(value >> (8 * i));
    const std::string marker = "Checksum [0-FFFFFFFFh] = ";
    size_t at = text.find(marker);
    size_t end = text.find("\r\n", at);
    char v[16];
    snprintf(v, sizeof v, "%X", value);
    text.replace(at + marker.size(), end - at - marker.size(), v);
    return *this;
  }
};

// A preload table of chip family 25 (signature 0x54524F56) or 27
// (0x444F564A): signature, a reserved byte, version subminor, minor, major,
// checksum, a reserved word, subsystem vendor and device id, settings.
inline TableFile MakePreload(uint32_t signature, uint16_t ssvid, uint16_t ssdid, uint8_t major, uint8_t minor,
                             uint8_t subminor) {
  TableFile f;
  f.text = "; firmware preload table\r\n";
  f.Field("Signature", 32, signature).Field("Reserved", 8, 0);
  f.Field("File version subminor", 8, subminor).Field("File version minor", 8, minor);
  f.Field("File version major", 8, major).Checksum().Field("Reserved word", 32, 0x01020304);
  f.Field("Subsystem vendor id", 16, ssvid).Field("Subsystem device id", 16, ssdid);
  f.Field("Setting A", 16, 0x1234).Field("Setting B", 8, 0x56).Field("Setting C", 8, 0x78);
  return f.Seal();
}

// A PEP board configuration: signature, version build, subminor, minor,
// major, checksum, data length in words, subsystem vendor and device id,
// settings.
inline TableFile MakePep(uint32_t signature, uint16_t ssvid, uint16_t ssdid, uint8_t major, uint8_t minor,
                         uint8_t subminor, uint8_t build, uint32_t dataWords = 7) {
  TableFile f;
  f.text = "; PEP board configuration\r\n";
  f.Field("Signature", 32, signature);
  f.Field("Board version build", 8, build).Field("Board version subminor", 8, subminor);
  f.Field("Board version minor", 8, minor).Field("Board version major", 8, major);
  f.Checksum().Field("Data length", 32, dataWords);
  f.Field("subsystem vendor ID", 16, ssvid).Field("subsystem device id", 16, ssdid);
  f.Field("Lane setting", 32, 0x11223344).Field("Port setting", 32, 0x55667788);
  return f.Seal();
}

// A PEP board configuration of chip family 27 (0x444F5649), 0x110 bytes:
// the ids again at 0x108 and 0x10A.
inline TableFile MakeDovoPep(uint16_t ssvid, uint16_t ssdid, uint8_t major) {
  TableFile f = MakePep(0x444F5649, ssvid, ssdid, major, 0, 0, 0, 0x44);
  while (f.bytes.size() < 0x108) f.Field("Reserved", 32, 0);
  f.Field("Second SSDID", 16, ssdid).Field("Second SSVID", 16, ssvid).Field("Reserved", 32, 0);
  return f.SetChecksum(0).Seal();
}

}  // namespace flashcfgtest

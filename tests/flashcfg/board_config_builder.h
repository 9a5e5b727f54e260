// Builder of FC board configuration data files: the board configuration
// part from byte 0 (family signature, version at bytes 5-7, checksum at 8,
// subsystem ids), the SerDes
// part at the family's start (SerDes signature, version, checksum, entries),
// and the bytes the file compiles to.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace flashcfgtest {

struct BoardConfigFile {
  std::string text;
  std::vector<uint8_t> bytes;
  size_t boardChecksumAt = SIZE_MAX, serdesChecksumAt = SIZE_MAX;

  BoardConfigFile &Field(const char *name, int bits, uint32_t value) {
    const char *range = bits == 8 ? "[0-FFh]" : bits == 16 ? "[0-FFFFh]" : "[0-FFFFFFFFh]";
    char line[128];
    snprintf(line, sizeof line, "%s %s = %X\r\n", name, range, value);
    text += line;
    for (int i = 0; i < bits / 8; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }
  BoardConfigFile &PadTo(size_t offset) {
    while (bytes.size() + 4 <= offset) Field("Reserved word", 32, 0x01010101u * (bytes.size() & 0x7F));
    while (bytes.size() < offset) Field("Reserved byte", 8, 0x5A);
    return *this;
  }
  BoardConfigFile &BoardChecksum() {
    boardChecksumAt = bytes.size();
    return Field("Board config checksum", 32, 0xDEADBEEF);
  }
  BoardConfigFile &SerdesChecksum() {
    serdesChecksumAt = bytes.size();
    return Field("Serdes checksum", 32, 0xDEADBEEF);
  }
};

struct BoardConfigFamily {
  uint32_t vcx;
  uint32_t regionSize;
  uint32_t serdesStart;
  uint32_t boardSignature;   // at byte 0
  uint32_t serdesSignature;  // at the SerDes start
};

inline const BoardConfigFamily kOrviaFamily{24, 0x3000, 0x800, 0x42434647, 0x5343465A};
inline const BoardConfigFamily kVarekFamily{25, 0x20000, 0x1200, 0x75464243, 0x75534C55};
inline const BoardConfigFamily kDovoFamily{27, 0x20000, 0x1200, 0x77464243, 0x77534C55};

// A whole file of the family with the given subsystem ids and version.
inline BoardConfigFile MakeBoardConfig(const BoardConfigFamily &f, uint16_t ssvid, uint16_t ssdid,
                                       uint8_t major = 2, uint8_t minor = 1) {
  BoardConfigFile b;
  b.text = "; FC board configuration\r\n";
  b.Field("Signature", 32, f.boardSignature).Field("Reserved", 8, 0);
  b.Field("File version subminor", 8, 3).Field("File version minor", 8, minor).Field("File version major", 8, major);
  b.BoardChecksum();
  b.Field("Subsystem vendor id", 16, ssvid).Field("Subsystem device id", 16, ssdid);
  b.Field("Port 0 setting", 8, 0x11).Field("Port 1 setting", 8, 0x22);
  if (f.vcx == 25) b.PadTo(0x100).Field("MPI Signature", 32, 0x4D50493A);
  b.PadTo(f.serdesStart);
  b.Field("Serdes Signature", 32, f.serdesSignature);
  b.Field("Reserved", 8, 0).Field("File version subminor", 8, 3).Field("File version minor", 8, minor);
  b.Field("File version major", 8, major);
  b.SerdesChecksum();
  for (uint32_t i = 0; i < 6; ++i) b.Field("Lane tuning", 32, 0x10203040u + i);
  return b;
}

inline uint32_t Le32At(const std::vector<uint8_t> &b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

// What the compile must leave: the file's bytes over the region, both
// checksum words computed so that each part's words add up to 0.
inline std::vector<uint8_t> ExpectedRegion(const BoardConfigFile &file, const BoardConfigFamily &f,
                                           std::vector<uint8_t> region) {
  for (size_t i = 0; i < file.bytes.size(); ++i) region[i] = file.bytes[i];
  for (size_t i = 0; i < 4; ++i) region[file.boardChecksumAt + i] = region[file.serdesChecksumAt + i] = 0;
  uint32_t board = 0, serdes = 0;
  for (size_t i = 0; i < f.serdesStart; i += 4) board += Le32At(region, i);
  for (size_t i = f.serdesStart; i < file.bytes.size(); i += 4) serdes += Le32At(region, i);
  for (int i = 0; i < 4; ++i) {
    region[file.boardChecksumAt + i] = static_cast<uint8_t>((0u - board) >> (8 * i));
    region[file.serdesChecksumAt + i] = static_cast<uint8_t>((0u - serdes) >> (8 * i));
  }
  return region;
}

}  // namespace flashcfgtest

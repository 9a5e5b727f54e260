// Builders of flash jump table and flash layout table data files (as table
// files of table_file_builder.h), and the region an update must leave: the
// file's bytes over the adapter's copy with the checksum word of the
// table's rule.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/flashcfg/table_file_builder.h"

namespace flashcfgtest {

// A checksum field of the given width; with several, the last one counts.
inline TableFile &ChecksumField(TableFile &f, int bits, uint32_t inFile = 0) {
  f.checksumAt = f.bytes.size();
  return f.Field("Checksum", bits, inFile);
}

// The file's bytes over region, the checksum word (of bits) computed so that
// the words from byte 0 to the file's end add up to 0.
inline std::vector<uint8_t> Over(const TableFile &f, int bits, std::vector<uint8_t> region) {
  for (size_t i = 0; i < f.bytes.size(); ++i) region[i] = f.bytes[i];
  const size_t w = bits / 8;
  for (size_t i = 0; i < w; ++i) region[f.checksumAt + i] = 0;
  uint32_t sum = 0;
  for (size_t i = 0; i < f.bytes.size(); i += w) {
    uint32_t word = 0;
    for (size_t k = 0; k < w; ++k) word |= uint32_t(region[i + k]) << (8 * k);
    sum += word;
  }
  const uint32_t value = 0u - sum;
  for (size_t i = 0; i < w; ++i) region[f.checksumAt + i] = static_cast<uint8_t>(value >> (8 * i));
  return region;
}

// A jump table: signature, version numbers, subsystem ids, checksum and
// jump entries, 4-byte aligned.
inline TableFile MakeJumpTable(uint32_t signature, uint16_t ssvid, uint16_t ssdid) {
  TableFile f;
  f.text = "; flash jump table\r\n";
  f.Field("FJT Signature", 32, signature);
  f.Field("Major Version Number", 8, 1).Field("Minor Version Number", 8, 2);
  f.Field("SubMinor Version Number", 8, 3).Field("Test Version Number", 8, 0);
  f.Field("subsystem vendor ID", 16, ssvid).Field("subsystem device id", 16, ssdid);
  ChecksumField(f, 32);
  for (uint32_t i = 0; i < 5; ++i) f.Field("Jump entry", 32, 0x00100000u * (i + 1));
  return f;
}

// A layout table of one entry ending at byte 40 in the header form the
// adapter reads: version, length of the entry area, checksum, a reserved
// word, the entry and the 16 bytes its checksum also covers.
inline TableFile MakeLayoutTable(uint16_t version = 0x0102) {
  TableFile f;
  f.text = "; flash layout table\r\n";
  f.Field("Layout version", 16, version).Field("Entry area length", 16, 16);
  ChecksumField(f, 16).Field("Reserved", 16, 0);
  f.Field("Region code", 8, 0x1C).Field("Reserved byte", 8, 0).Field("Attribute", 8, 0x01);
  f.Field("Reserved byte", 8, 0).Field("Region length", 32, 0x1000).Field("Region offset", 32, 0x3F0000);
  f.Field("Reserved word", 32, 0);
  for (int i = 0; i < 4; ++i) f.Field("Trailer word", 32, 0x11111111u * (i + 1));
  return f;
}

}  // namespace flashcfgtest

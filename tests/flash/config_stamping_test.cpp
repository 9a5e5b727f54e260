// Identity stamping of the preload, board configuration and PEP board
// configuration tables: with and without an identity, bad signatures,
// corrupted words and lengths beyond the table, and the VPD result record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "flash/ConfigStamping.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Get32(const Bytes &b, size_t off) {
  return static_cast<uint32_t>(b[off]) | static_cast<uint32_t>(b[off + 1]) << 8 |
         static_cast<uint32_t>(b[off + 2]) << 16 | static_cast<uint32_t>(b[off + 3]) << 24;
}
void Put32(Bytes &b, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Sum(const Bytes &b, size_t off, uint32_t words) {
  uint32_t s = 0;
  for (uint32_t i = 0; i < words; ++i) s += Get32(b, off + 4 * i);
  return s;
}
// A block at off: signature, data length in words, some data, sealed so
// its data length of words sums to 0 (the rest of the table is 0).
void Block(Bytes &t, size_t off, uint32_t signature, uint32_t words) {
  Put32(t, off, signature);
  Put32(t, off + 4, 0x01020304);
  Put32(t, off + 12, words);
  for (uint32_t i = 5; i < words; ++i) Put32(t, off + 4 * i, 0x1000 * i + 7);
  Put32(t, off + 8, 0);
  Put32(t, off + 8, 0u - Sum(t, off, words));
}

PEPBrdCfgAdapterInfo Identity() {
  PEPBrdCfgAdapterInfo info;
  memset(&info, 0, sizeof info);
  info.SubVendorId = 0x1D7A;
  info.SubDeviceId = 0x0432;
  info.DeviceId = 0x2281;
  return info;
}

TEST(ConfigStamping, PreloadAndPepTables) {
  const PEPBrdCfgAdapterInfo id = Identity();
  struct Case {
    const char *name;
    uint32_t signature;
    uint32_t (*stamp)(uint8_t *, uint32_t, const PEPBrdCfgAdapterInfo *);
    bool pep;
  } kinds[] = {
      {"preload", PRELOAD_SIGNATURE, UpdateFWAPreloadBuffer, false},
      {"PEP board configuration", PEP_BOARD_CONFIG_SIGNATURE, UpdatePEPBrdCfgBuffer, true},
  };
  for (const Case &k : kinds) {
    Bytes t(0x400, 0);
    Block(t, 0, k.signature, 0x50);
    EXPECT_EQ(k.stamp(t.data(), static_cast<uint32_t>(t.size()), &id), 0u) << k.name;
    EXPECT_EQ(t[16] | t[17] << 8, 0x1D7A) << k.name;
    EXPECT_EQ(t[18] | t[19] << 8, 0x0432) << k.name;
    if (k.pep) {
      EXPECT_EQ(t[0x108] | t[0x109] << 8, 0x0432);
      EXPECT_EQ(t[0x10A] | t[0x10B] << 8, 0x1D7A);
    }
    EXPECT_EQ(Sum(t, 0, 0x50), 0u) << k.name << ": the stamped table sums to 0";

    struct Bad {
      const char *why;
      void (*spoil)(Bytes &);
    } bad[] = {
        {"bad signature", [](Bytes &b) { b[0] ^= 1; }},
        {"corrupted word", [](Bytes &b) { b[40] ^= 0x10; }},
        {"length beyond the table", [](Bytes &b) {
           Put32(b, 12, 0x101);
           Put32(b, 8, Get32(b, 8) - 0xB1);  // still sums to 0 over the first words
         }},
    };
    for (const Bad &b : bad) {
      Bytes u(0x400, 0);
      Block(u, 0, k.signature, 0x50);
      b.spoil(u);
      const Bytes before = u;
      EXPECT_EQ(k.stamp(u.data(), static_cast<uint32_t>(u.size()), &id), 22u) << k.name << ": " << b.why;
      EXPECT_EQ(u, before) << k.name << ": " << b.why;
    }
  }
  Bytes t(0x400, 0);
  Block(t, 0, PRELOAD_SIGNATURE, 0x50);
  const Bytes before = t;
  EXPECT_EQ(UpdateFWAPreloadBuffer(t.data(), 0x400, nullptr), 9u);
  EXPECT_EQ(UpdateFWAPreloadBuffer(nullptr, 0x400, &id), 0u);
  Block(t, 0, PEP_BOARD_CONFIG_SIGNATURE, 0x50);
  const Bytes pep = t;
  EXPECT_EQ(UpdatePEPBrdCfgBuffer(t.data(), 0x400, nullptr), 0u);
  EXPECT_EQ(t, pep) << "no identity: nothing changed";
  EXPECT_EQ(UpdatePEPBrdCfgBuffer(nullptr, 0x400, &id), 0u);
  EXPECT_EQ(UpdateFWAPreloadBuffer(t.data(), 16, &id), 22u) << "shorter than the header";
}

TEST(ConfigStamping, BoardConfigurationWithItsSerdesBlock) {
  const PEPBrdCfgAdapterInfo id = Identity();
  Bytes t(0x2000, 0);
  Block(t, 0, BOARD_CONFIG_SIGNATURE, 0x40);
  Block(t, SERDES_BLOCK_OFFSET, SERDES_SIGNATURE, 0x20);
  EXPECT_EQ(UpdateFBCBuffer(t.data(), 0x2000, &id), 0u);
  EXPECT_EQ(t[0x1210] | t[0x1211] << 8, 0x1D7A);
  EXPECT_EQ(t[0x1212] | t[0x1213] << 8, 0x0432);
  EXPECT_EQ(Sum(t, 0, 0x40), 0u);
  EXPECT_EQ(Sum(t, SERDES_BLOCK_OFFSET, 0x20), 0u);

  Bytes u(0x2000, 0);
  Block(u, 0, BOARD_CONFIG_SIGNATURE, 0x40);
  Block(u, SERDES_BLOCK_OFFSET, SERDES_SIGNATURE ^ 1, 0x20);
  EXPECT_EQ(UpdateFBCBuffer(u.data(), 0x2000, &id), 22u);
  EXPECT_EQ(u[18] | u[19] << 8, 0x0432) << "the board configuration part is already stamped";
  Bytes small(0x1000, 0);
  Block(small, 0, BOARD_CONFIG_SIGNATURE, 0x40);
  EXPECT_EQ(UpdateFBCBuffer(small.data(), 0x1000, &id), 22u) << "no room for the SerDes block";
}

TEST(ConfigStamping, VpdResultRecord) {
  EXPECT_EQ(GetVpdUpdateRetCode(), 0);
  UpdateVpdRetCode(39);
  EXPECT_EQ(GetVpdUpdateRetCode(), 39);
  UpdateVpdRetCode(0);
}

}  // namespace

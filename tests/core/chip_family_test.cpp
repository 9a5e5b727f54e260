// Chip family codes over every device id of the table and one outside it,
// the speed-class tests and the family predicates.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "core/ChipFamily.h"
#include "core/SdmDevice.h"

namespace {

SDMDevice record(uint16_t deviceId, uint16_t subVendor = 0x1077, uint16_t subSystem = 0) {
  SDMDevice d;
  memset(&d, 0, sizeof d);
  sdm::Set16(d.DeviceChipProperty, 2, deviceId);
  sdm::Set16(d.DeviceChipProperty, 4, subVendor);
  sdm::Set16(d.DeviceChipProperty, 6, subSystem);
  return d;
}

const std::map<uint16_t, int> kTable = {
    {0x2100, 0},  {0x2200, 1},  {0x2300, 2},  {0x2310, 3},  {0x2312, 4},  {0x2322, 5},  {0x6312, 6},
    {0x6322, 7},  {0x5422, 8},  {0x5432, 9},  {0x2422, 10}, {0x2432, 11}, {0x8432, 13}, {0x8000, 14},
    {0x8001, 15}, {0x8020, 16}, {0x8021, 17}, {0x8022, 18}, {0x8023, 19}, {0x8030, 20}, {0x8031, 21},
    {0x8831, 21}, {0x8032, 22}, {0x8033, 23}, {0x2031, 24}, {0x2831, 24}, {0x2061, 25}, {0x2071, 25},
    {0x2171, 25}, {0x2261, 25}, {0x2271, 25}, {0x2371, 25}, {0x2871, 25}, {0x2971, 25}, {0x2A61, 25},
    {0x2B61, 25}, {0x8041, 26}, {0x8044, 26}, {0x2081, 27}, {0x2089, 27}, {0x2181, 27}, {0x2189, 27},
    {0x2281, 27}, {0x2289, 27}, {0x2381, 27}, {0x2389, 27}, {0x2881, 27}, {0x2981, 27}, {0x2989, 27},
};

TEST(ChipFamily, EveryTableIdAndEveryOtherIdOfTheSixteenBitRange) {
  for (uint32_t id = 0; id <= 0xFFFF; ++id) {
    auto it = kTable.find(static_cast<uint16_t>(id));
    int want = it == kTable.end() ? 12 : it->second;
    SDMDevice d = record(static_cast<uint16_t>(id));
    ASSERT_EQ(CoreGetVCXType(&d), want) << std::hex << id;
    ASSERT_EQ(CoreGetVCXTypeOfDeviceId(static_cast<uint16_t>(id)), want) << std::hex << id;
  }
  SDMDevice eight = record(0x2532), eightB = record(0x2533), notDovo = record(0x2889);
  EXPECT_EQ(CoreGetVCXType(&eight), 12);
  EXPECT_EQ(CoreGetVCXType(&eightB), 12);
  EXPECT_EQ(CoreGetVCXType(&notDovo), 12);
}

TEST(ChipFamily, NullRecord) {
  EXPECT_EQ(CoreGetVCXType(nullptr), 0);
  EXPECT_EQ(CoreGetVCX4GbType(nullptr), 0);
  EXPECT_EQ(CoreGetVCX8GbType(nullptr), 0);
  EXPECT_EQ(CoreGetVCX16GbType(nullptr), 0);
  EXPECT_EQ(CoreGetVCX32GbType(nullptr), 0);
  EXPECT_EQ(CoreGetVCX64GbType(nullptr), 0);
  EXPECT_EQ(CoreGetVCX91xxType(nullptr), 0);
  EXPECT_EQ(CoreGetCNAType(nullptr), 0);
  EXPECT_EQ(GetSpecificVCX4GbType(nullptr), 0);
  EXPECT_EQ(FindWhichVCX2GType(nullptr), -1);
  EXPECT_EQ(Get4GbAnd8GbVCXType(nullptr), -1);
}

TEST(ChipFamily, GenerationNumbers) {
  struct {
    uint16_t id, subSystem;
    int generation;
  } cases[] = {{0x8432, 0, 3},  {0x2422, 0, 1},  {0x5432, 0, 2},  {0x2100, 0, 0},  {0x2532, 0, 4},
               {0x2532, 0x0165, 1}, {0x8001, 0, 5}, {0x8021, 0, 6}, {0x8831, 0, 7}, {0x2031, 0, 8},
               {0x2261, 0, 9},  {0x8044, 0, 10}, {0x2289, 0, 11}, {0x8000, 0, 0}};
  for (const auto &c : cases) {
    SDMDevice d = record(c.id, 0x1077, c.subSystem);
    EXPECT_EQ(Get4GbAnd8GbVCXType(&d), c.generation) << std::hex << c.id << " " << c.subSystem;
  }
}

TEST(ChipFamily, SpeedClassTestsUseTheirOwnLists) {
  struct {
    uint16_t id;
    int g4, g8, g16, g32, g64, specific4, which2g;
  } cases[] = {
      {0x2422, 1, 0, 0, 0, 0, 1, -1}, {0x2432, 1, 0, 0, 0, 0, 3, -1}, {0x5422, 2, 0, 0, 0, 0, 2, -1},
      {0x5432, 2, 0, 0, 0, 0, 4, -1}, {0x8432, 0, 0, 0, 0, 0, 5, -1}, {0x2532, 0, 1, 0, 0, 0, 0, -1},
      {0x2533, 0, 1, 0, 0, 0, 0, -1}, {0x2031, 0, 0, 1, 0, 0, 0, -1}, {0x2831, 0, 0, 1, 0, 0, 0, -1},
      {0x2071, 0, 0, 0, 1, 0, 0, -1}, {0x2261, 0, 0, 0, 1, 0, 0, -1}, {0x2171, 0, 0, 0, 0, 0, 0, -1},
      {0x2081, 0, 0, 0, 0, 1, 0, -1}, {0x2881, 0, 0, 0, 0, 1, 0, -1}, {0x2981, 0, 0, 0, 0, 0, 0, -1},
      {0x2989, 0, 0, 0, 0, 0, 0, -1}, {0x2200, 0, 0, 0, 0, 0, 0, 0},  {0x2310, 0, 0, 0, 0, 0, 0, 1},
      {0x2322, 0, 0, 0, 0, 0, 0, 3},  {0x6312, 0, 0, 0, 0, 0, 0, 2},  {0x6322, 0, 0, 0, 0, 0, 0, 4},
  };
  for (const auto &c : cases) {
    SDMDevice d = record(c.id);
    EXPECT_EQ(CoreGetVCX4GbType(&d), c.g4) << std::hex << c.id;
    EXPECT_EQ(CoreGetVCX8GbType(&d), c.g8) << std::hex << c.id;
    EXPECT_EQ(CoreGetVCX16GbType(&d), c.g16) << std::hex << c.id;
    EXPECT_EQ(CoreGetVCX32GbType(&d), c.g32) << std::hex << c.id;
    EXPECT_EQ(CoreGetVCX64GbType(&d), c.g64) << std::hex << c.id;
    EXPECT_EQ(GetSpecificVCX4GbType(&d), c.specific4) << std::hex << c.id;
    EXPECT_EQ(FindWhichVCX2GType(&d), c.which2g) << std::hex << c.id;
  }
  const std::pair<uint16_t, int> k91xx[] = {{0x8000, 1}, {0x8001, 2}, {0x8020, 3}, {0x8021, 4}, {0x8022, 5},
                                             {0x8023, 6}, {0x8030, 7}, {0x8031, 8}, {0x8831, 8}, {0x8032, 9},
                                             {0x8033, 10}, {0x8041, 0}};
  for (const auto &c : k91xx) {
    SDMDevice d = record(c.first);
    EXPECT_EQ(CoreGetVCX91xxType(&d), c.second) << std::hex << c.first;
  }
}

TEST(ChipFamily, ConvergedFunctionsAndFamilyPredicates) {
  for (uint16_t id : {0x8001, 0x8021, 0x8031, 0x8044, 0x8432, 0x8831}) {
    SDMDevice d = record(id);
    EXPECT_EQ(CoreGetCNAType(&d), 1) << std::hex << id;
  }
  SDMDevice oem = record(0x2432, 0x1137), plain = record(0x2432, 0x1077);
  EXPECT_EQ(CoreGetCNAType(&oem), 1);
  EXPECT_EQ(CoreGetVCXType(&oem), 11);
  EXPECT_EQ(CoreGetCNAType(&plain), 0);

  for (const auto &e : kTable) {
    SDMDevice d = record(e.first);
    uint16_t id = e.first;
    EXPECT_EQ(CoreIsVarek(&d), e.second == 25 ? 1 : 0) << std::hex << id;
    EXPECT_EQ(CoreIsDovo(&d), e.second == 27 ? 1 : 0) << std::hex << id;
    EXPECT_EQ(CoreIsTamra(&d), e.second == 26 ? 1 : 0) << std::hex << id;
    EXPECT_EQ(CoreIsOstra(&d), CoreIsTamra(&d));
    EXPECT_EQ(CoreIsK9T(&d), id == 0x8021 ? 1 : 0);
    EXPECT_EQ(CoreIsOrvia(&d), (id == 0x2031 || id == 0x2831 || id == 0x8031 || id == 0x8831) ? 1 : 0);
    EXPECT_EQ(CoreIsSarnick(&d), (id == 0x2061 || id == 0x2261 || id == 0x2A61 || id == 0x2B61) ? 1 : 0);
  }
}

}  // namespace

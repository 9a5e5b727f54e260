// The Varek update lists and region mappings, and the active image set's
// region mapping, as tables of cases.
#include <gtest/gtest.h>

#include <vector>

#include "flash/ImageStatusSet.h"
#include "flash/VarekSequences.h"

namespace {

using Codes = std::vector<uint32_t>;

// Runs a builder over 16 slots filled with a marker and gives all 16.
template <typename Builder>
Codes Build(uint32_t count, Builder build) {
  Codes seq(16, 0xAA);
  build(seq.data(), count);
  return seq;
}

Codes Padded(Codes codes, uint32_t zeros, size_t marker = 16) {
  codes.insert(codes.end(), zeros, 0);
  codes.resize(marker, 0xAA);
  return codes;
}

TEST(VarekSequences, ListsWriteAtMostCountCodes) {
  const Codes update = {0x9E, 0x07, 0xE1, 0xD3, 0xD1, 0x67, 0xD2, 0x01, 0x14, 0x16, 0xD4, 0xD6};
  const Codes securedPrimary = {0x9E, 0x07, 0xD3, 0xE1, 0xD1, 0x67, 0xD2, 0x01, 0x95, 0x96, 0x14, 0x16, 0xD4, 0xD6};
  const Codes securedSecondary = {0x9F, 0x09, 0xD3, 0xE5, 0xD1, 0x68, 0xD2, 0x02, 0x95, 0x96, 0x50, 0x52, 0xD8, 0xDA};
  struct Case {
    const char *name;
    Codes got;
    Codes want;
  } cases[] = {
      {"update, 14 slots", Build(14, [](uint32_t *s, uint32_t n) { InitVarekFlashUpdateSequence(s, n, 0); }),
       Padded(update, 2)},
      {"update, 5 slots", Build(5, [](uint32_t *s, uint32_t n) { InitVarekFlashUpdateSequence(s, n, 0); }),
       Padded(Codes(update.begin(), update.begin() + 5), 0)},
      {"secured set 1", Build(14, [](uint32_t *s, uint32_t n) { InitVarekSecuredOnlineFlashUpdateSequence(s, n, 0, 1); }),
       Padded(securedPrimary, 0)},
      {"secured set 2", Build(15, [](uint32_t *s, uint32_t n) { InitVarekSecuredOnlineFlashUpdateSequence(s, n, 0, 2); }),
       Padded(securedSecondary, 1)},
      {"secured set 3", Build(14, [](uint32_t *s, uint32_t n) { InitVarekSecuredOnlineFlashUpdateSequence(s, n, 0, 3); }),
       Padded({}, 14)},
      {"VPD set 1", Build(4, [](uint32_t *s, uint32_t n) { InitVarekVpdUpdateSequence(s, n, 0, 1); }),
       Padded({0x14, 0x16, 0xD4, 0xD6}, 0)},
      {"VPD set 2", Build(4, [](uint32_t *s, uint32_t n) { InitVarekVpdUpdateSequence(s, n, 0, 2); }),
       Padded({0x14, 0x16, 0xD4, 0xD6}, 0)},
      {"VPD set 0", Build(4, [](uint32_t *s, uint32_t n) { InitVarekVpdUpdateSequence(s, n, 0, 0); }),
       Padded({0x50, 0x52, 0xD8, 0xDA}, 0)},
      {"VPD, 2 slots, not cleared", Build(2, [](uint32_t *s, uint32_t n) { InitVarekVpdUpdateSequence(s, n, 0, 0); }),
       Padded({0x50, 0x52}, 0)},
      {"image status set 1", Build(3, [](uint32_t *s, uint32_t n) { InitImageStatusFlashUpdateSequence(s, n, 0, 1); }),
       Padded({0x95, 0x96}, 1)},
      {"image status set 2", Build(2, [](uint32_t *s, uint32_t n) { InitImageStatusFlashUpdateSequence(s, n, 0, 2); }),
       Padded({0x96, 0x95}, 0)},
      {"image status set 0", Build(2, [](uint32_t *s, uint32_t n) { InitImageStatusFlashUpdateSequence(s, n, 0, 0); }),
       Padded({0x96, 0x95}, 0)},
      {"image status, 1 slot", Build(1, [](uint32_t *s, uint32_t n) { InitImageStatusFlashUpdateSequence(s, n, 0, 2); }),
       Padded({0x96}, 0)},
  };
  for (const Case &c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(VarekSequences, RegionMappings) {
  struct Case {
    uint32_t region, set;
    uint32_t update;    // GetActualRegionToUpdate
    uint32_t image;     // GetVarekFlashImageILTRegion
    uint32_t activeSet; // GetActiveRegionNumber
  } cases[] = {
      {0x01, 1, 0x01, 0x01, 0x01},  {0x01, 2, 0x02, 0x02, 0x02},  {0x07, 2, 0x09, 0x09, 0x09},
      {0x66, 2, 0x67, 0x67, 0x66},  {0x9E, 2, 0x9F, 0x9F, 0x9F},  {0x9E, 1, 0x9E, 0x9E, 0x9E},
      {0xD3, 2, 0xD3, 0xF0, 0xF0},  {0xD1, 2, 0xD1, 0xF1, 0xF1},  {0xE1, 0, 0xE5, 0xE1, 0xE1},
      {0xE1, 2, 0xE5, 0xE1, 0xE1},  {0x14, 2, 0x14, 0x14, 0x14},  {0x96, 2, 0x96, 0x96, 0x96},
      {0xDF, 2, 0xDF, 0xDF, 0xDF},  {0x13, 2, 0x13, 0x13, 0x107}, {0x103, 2, 0x103, 0x103, 0x10A},
      {0x11, 2, 0x11, 0x11, 0x0A},  {0x00, 2, 0x00, 0x00, 0x00},  {0x1234, 2, 0x1234, 0x1234, 0x1234},
  };
  for (const Case &c : cases) {
    uint32_t out = 0;
    EXPECT_EQ(GetActualRegionToUpdate(c.region, &out, c.set), c.update) << std::hex << c.region << " " << c.set;
    EXPECT_EQ(out, c.update);
    EXPECT_EQ(GetVarekFlashImageILTRegion(c.region, c.set), c.image) << std::hex << c.region << " " << c.set;
    out = 0;
    EXPECT_EQ(GetActiveRegionNumber(c.region, &out, c.set), c.activeSet) << std::hex << c.region << " " << c.set;
    EXPECT_EQ(out, c.activeSet);
  }
}

}  // namespace

// The active image set of a dual-bank adapter as its image status regions
// tell it, a fresh image status header in memory, and the switch of the
// active set or of one auxiliary copy on the simulated adapter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "flash/ActiveRegions.h"
#include "flash/ImageStatusSet.h"
#include "tests/fixtures/image_status.h"
#include "tests/flash/sim_adapter.h"

namespace {

using hbatest::flash::BuildImageStatusHeader;
using hbatest::flash::Bytes;
using hbatest::flash::kDovoStatusSignature;
using hbatest::flash::kVarekStatusSignature;
using hbatest::flash::RegionKey;
using hbatest::flash::StatusHeaderSpec;

std::string Header(uint32_t code, uint8_t mask, uint16_t generation, bool sealed = true,
                   uint32_t signature = kVarekStatusSignature) {
  StatusHeaderSpec s;
  s.mask = mask;
  s.generation = generation;
  s.sealed = sealed;
  s.signature = signature;
  return RegionKey(code, BuildImageStatusHeader(s));
}

class ImageStatusSet : public hbatest::SimAdapterTest {};

TEST_F(ImageStatusSet, ActiveRegionFromTheImageStatusRecords) {
  struct Case {
    const char *name;
    uint16_t device;
    std::string keys;
    uint32_t status;
    uint32_t code;  // of 0x01
  } cases[] = {
      {"primary active", hbatest::kVarekDevice, "", 0, 0x01},
      {"secondary active", hbatest::kVarekDevice, Header(0x95, 0, 1) + Header(0x96, 1, 2), 0, 0x02},
      {"primary bad checksum", hbatest::kVarekDevice, Header(0x95, 1, 1, false), 36, 0x01},
      // Neither record names its set: no set is taken for active.
      {"primary inactive, secondary inactive", hbatest::kVarekDevice, Header(0x95, 0, 1) + Header(0x96, 0, 2), 36,
       0x01},
      {"primary inactive, secondary invalid", hbatest::kVarekDevice,
       Header(0x95, 0, 1) + Header(0x96, 1, 2, false), 36, 0x01},
      {"Dovo signature", hbatest::kDovoDevice,
       Header(0x95, 0, 1, true, kDovoStatusSignature) + Header(0x96, 1, 2, true, kDovoStatusSignature), 0, 0x02},
      {"single-bank family", hbatest::kOrviaDevice, "", 36, 0x01},
  };
  for (const Case &c : cases) {
    host(c.device, c.keys);
    uint32_t out = 0;
    EXPECT_EQ(GetActiveRegionNumberFromHBA(&device, 0x01, &out), c.status) << c.name;
    EXPECT_EQ(out, c.code) << c.name;
  }
  uint8_t active = 9;
  host(hbatest::kOrviaDevice);
  EXPECT_EQ(GetAdapterImageStatusMask(&device, 1, &active), 7u);
  host(hbatest::kVarekDevice, Header(0x96, 1, 1, true, kDovoStatusSignature));
  EXPECT_EQ(GetAdapterImageStatusMask(&device, 2, &active), 22u) << "signature of the other family";
  EXPECT_EQ(GetAdapterImageStatusMask(nullptr, 1, &active), 8u);
}

TEST(DovoImageStatusHeader, ResetInMemory) {
  struct Case {
    uint32_t set;
    uint8_t aux;
    uint8_t mask;
    uint16_t generation;
    uint32_t signature;
  } cases[] = {
      {1, 0, 1, 0x0301, 0xFACEFADF},
      {2, 0, 0, 0x0307, 0xFACEFADF},  // set 2: only signature and checksum
      {1, 1, 1, 0x0301, 0xFACEFAED},
  };
  for (const Case &c : cases) {
    ImageStatusHeader h;
    memset(&h, 0, sizeof h);
    h.GenerationNumber = 0x0307;
    h.Version = 0x0102;
    ImageStatusHeader *p = &h;
    resetDovoImageStatusHeader(&p, c.set, c.aux);
    EXPECT_EQ(h.StatusMask, c.mask) << c.set;
    EXPECT_EQ(h.GenerationNumber, c.generation) << c.set;
    EXPECT_EQ(h.Version, 0x0102) << c.set;
    EXPECT_EQ(CoreIsImageStatusRegionValid(&h, c.signature), 1) << c.set;
  }
  ImageStatusHeader *none = nullptr;
  resetDovoImageStatusHeader(&none, 1, 0);
  resetDovoImageStatusHeader(nullptr, 1, 0);
}

TEST_F(ImageStatusSet, SwitchingTheActiveSet) {
  // Already on the secondary set: both records are written again, the
  // secondary one active with a higher generation.
  host(hbatest::kVarekDevice, Header(0x95, 0, 1) + Header(0x96, 1, 2));
  EXPECT_EQ(SetAdapterActiveRegion(&device, 2, 0), 0u);
  Bytes secondary = header(0x96), primary = header(0x95);
  EXPECT_EQ(secondary[0] & 1, 1);
  EXPECT_EQ(primary[0] & 1, 0);
  EXPECT_GT(secondary[1] | secondary[2] << 8, 2);
  uint32_t out = 0;
  EXPECT_EQ(GetActiveRegionNumberFromHBA(&device, 0x07, &out), 0u);
  EXPECT_EQ(out, 0x09u);

  host(hbatest::kVarekDevice);
  const Bytes before = header(0x95);
  EXPECT_EQ(SetAdapterActiveRegion(&device, 1, 1), 121u) << "no auxiliary copies on this family";
  EXPECT_EQ(header(0x95), before) << "nothing written";
  EXPECT_EQ(SetAdapterActiveRegion(&device, 1, 0), 0u);

  host(hbatest::kDovoDevice);
  EXPECT_EQ(SetAdapterActiveRegion(&device, 1, 0x06), 0u);
  ActiveRegions r;
  memset(&r, 0, sizeof r);
  ASSERT_EQ(CoreGetActiveRegions(&device, &r), 0);
  EXPECT_EQ(r.ActiveBoardConfig, 1);
  EXPECT_EQ(r.ActiveVpdNvram, 2) << "only the lowest requested component flips";
  EXPECT_EQ(r.ActiveNpivConfig01, 1);

  host(hbatest::kOrviaDevice);
  EXPECT_EQ(SetAdapterActiveRegion(&device, 2, 0), 121u);
  EXPECT_EQ(SetAdapterActiveRegion(nullptr, 2, 0), 8u);
  host(hbatest::kVarekDevice, "fault.SDUpdateOptionRomEx2@0x96 = 0x20000074\n");
  EXPECT_EQ(SetAdapterActiveRegion(&device, 2, 0), 203u);
}

}  // namespace

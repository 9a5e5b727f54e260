// The flash memo block: the record check, the writer on blank and kept
// regions (every byte, the 0xFF rest, the version 4/5 rule, tool ids), the
// reader's region per chip family and its statuses on the simulated
// adapter, the whole-region update and the month names.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/CoreInit.h"
#include "flash/FlashMemoBlock.h"
#include "tests/fixtures/flash_memo.h"
#include "tests/fixtures/image_status.h"
#include "tests/flash/sim_adapter.h"

namespace {

using hbatest::flash::BuildFlashMemoBlock;
using hbatest::flash::Bytes;
using hbatest::flash::FlashMemoSpec;
using hbatest::flash::RegionKey;

uint32_t Word(const Bytes &b, size_t off) {
  return static_cast<uint32_t>(b[off]) | static_cast<uint32_t>(b[off + 1]) << 8 |
         static_cast<uint32_t>(b[off + 2]) << 16 | static_cast<uint32_t>(b[off + 3]) << 24;
}

uint32_t WordSum(const Bytes &b, size_t bytes) {
  uint32_t sum = 0;
  for (size_t i = 0; i < bytes; i += 4) sum += Word(b, i);
  return sum;
}

// An image version record with the fields the writer reads.
SFlashImageVersion Versions(uint8_t level, uint16_t tableVersion) {
  SFlashImageVersion v;
  memset(&v, 0, sizeof v);
  v.MultibootNew[0] = 1;
  v.MultibootNew[1] = 2;
  v.MultibootNew[2] = 3;
  v.BuildMonth = 6;
  v.BuildDay = 11;
  v.BuildYear = 2025;
  v.FfvNew[0] = 9;
  v.FfvNew[1] = 8;
  v.FfvNew[2] = 7;
  v.FfvNew[3] = 6;
  v.ActivationCompatibilityLevel = level;
  v.TableVersion = tableVersion;
  return v;
}

class FlashMemoData : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(&device_, 0, sizeof device_);
    CoreSetToolId(11);
    CoreSetToolVersion(1, 5, 5, 0);
  }
  // Runs the writer on region and checks the time stamp against the clock.
  void Update(Bytes &region, const SFlashImageVersion *v) {
    time_t before = time(nullptr);
    ASSERT_EQ(UpdateFlashMemoBlockData(&device_, region.data(), static_cast<uint32_t>(region.size()), v), 0);
    time_t after = time(nullptr);
    bool matched = false;
    for (time_t t = before; t <= after && !matched; ++t) {
      struct tm tm;
      localtime_r(&t, &tm);
      const uint8_t want[7] = {static_cast<uint8_t>((tm.tm_year + 1900) & 0xFF),
                               static_cast<uint8_t>((tm.tm_year + 1900) >> 8),
                               static_cast<uint8_t>(tm.tm_mon + 1),
                               static_cast<uint8_t>(tm.tm_mday),
                               static_cast<uint8_t>(tm.tm_hour),
                               static_cast<uint8_t>(tm.tm_min),
                               static_cast<uint8_t>(tm.tm_sec)};
      matched = memcmp(&region[36], want, 7) == 0;
    }
    EXPECT_TRUE(matched) << "time stamp";
  }
  SDMDevice device_;
};

TEST(FlashMemoCheck, SignatureLengthAndChecksum) {
  FlashMemoSpec bigEndianLength;
  bigEndianLength.lengthWords = 0x0C000000;  // 12 stored the other way round
  FlashMemoSpec tooLong;
  tooLong.lengthWords = 13;
  FlashMemoSpec tooShort;
  tooShort.lengthWords = 3;  // does not reach the checksum word
  FlashMemoSpec unsealed;
  unsealed.sealed = false;
  Bytes badSignature = BuildFlashMemoBlock(FlashMemoSpec());
  badSignature[2] = 'X';
  struct Case {
    const char *name;
    Bytes block;
    uint32_t size;
    int valid;
  } cases[] = {
      {"good", BuildFlashMemoBlock(FlashMemoSpec()), 48, 1},
      {"length either byte order", BuildFlashMemoBlock(bigEndianLength), 48, 1},
      {"bad signature", badSignature, 48, 0},
      {"bad checksum", BuildFlashMemoBlock(unsealed), 48, 0},
      {"length beyond the buffer", BuildFlashMemoBlock(tooLong), 48, 0},
      {"length short of the checksum", BuildFlashMemoBlock(tooShort), 48, 0},
      {"buffer below 48 bytes", BuildFlashMemoBlock(FlashMemoSpec()), 47, 0},
  };
  for (const Case &c : cases) EXPECT_EQ(isCorrectFlashMemoBlockSignature(c.block.data(), c.size), c.valid) << c.name;
  EXPECT_EQ(isCorrectFlashMemoBlockSignature(nullptr, 48), 0);
  // A longer length is fine when the buffer holds it and it sums to 0.
  Bytes longer = BuildFlashMemoBlock(tooLong);
  longer.resize(52, 0);
  longer[48] = 1;
  longer[12] -= 1;
  EXPECT_EQ(isCorrectFlashMemoBlockSignature(longer.data(), 52), 1);
}

TEST_F(FlashMemoData, BlankRegionGetsANewRecordAndStaysBlankBehindIt) {
  Bytes region(256, 0xFF);
  SFlashImageVersion v = Versions(5, 5);
  Update(region, &v);
  const uint8_t head[36] = {'F', 'M', 'B', 'S', 12, 0, 0, 0, 4, 0, 0, 0, region[12], region[13], region[14],
                            region[15], 9, 8, 6, 7, 1, 2, 3, 0xFF, '2', '0', '2', '5', '0', '6', '1', '1',
                            'H', 'B', 'P', 'L'};
  EXPECT_EQ(Bytes(region.begin(), region.begin() + 36), Bytes(head, head + 36));
  EXPECT_EQ(region[43], 5) << "activation compatibility level";
  EXPECT_EQ(Bytes(region.begin() + 44, region.begin() + 48), (Bytes{1, 5, 5, 0}));
  EXPECT_EQ(WordSum(region, 48), 0u);
  EXPECT_EQ(Bytes(region.begin() + 48, region.end()), Bytes(208, 0xFF));
  EXPECT_EQ(isCorrectFlashMemoBlockSignature(region.data(), 256), 1);
}

TEST_F(FlashMemoData, ActivationLevelAndVersionRule) {
  struct Case {
    uint32_t version;
    uint8_t level;
    uint16_t tableVersion;
    uint8_t wantLevel;
    uint8_t wantVersion;
  } cases[] = {
      {3, 0xFF, 4, 0xFF, 3},  // never set, old table: kept
      {3, 0xFF, 5, 0x21, 4},  // first newer table records it
      {3, 0x00, 4, 0x00, 3},
      {3, 0x07, 4, 0x21, 3},  // already set: follows the image
      {4, 0xFF, 0, 0x21, 4},
  };
  for (const Case &c : cases) {
    FlashMemoSpec spec;
    spec.version = c.version;
    spec.level = c.level;
    Bytes region = BuildFlashMemoBlock(spec);
    region.resize(64, 0x5A);
    SFlashImageVersion v = Versions(0x21, c.tableVersion);
    Update(region, &v);
    EXPECT_EQ(region[43], c.wantLevel) << c.version << "/" << int(c.level) << "/" << c.tableVersion;
    EXPECT_EQ(region[8], c.wantVersion) << c.version << "/" << int(c.level) << "/" << c.tableVersion;
    EXPECT_EQ(WordSum(region, 48), 0u);
    EXPECT_EQ(Bytes(region.begin() + 48, region.end()), Bytes(16, 0x5A)) << "kept behind the record";
  }
}

TEST_F(FlashMemoData, ToolIdsAndAMissingVersionRecord) {
  struct Case {
    uint32_t toolId;
    const char *written;
  } cases[] = {{10, "ESXP"}, {11, "HBPL"}, {13, "FCQS"}, {14, "WBEX"}, {12, "ZMFG"}, {0, "ZMFG"}};
  for (const Case &c : cases) {
    CoreSetToolId(c.toolId);
    FlashMemoSpec spec;
    spec.toolId = "ZMFG";
    const Bytes original = BuildFlashMemoBlock(spec);
    Bytes region = original;
    Update(region, nullptr);
    EXPECT_EQ(std::string(region.begin() + 32, region.begin() + 36), c.written) << c.toolId;
    EXPECT_EQ(Bytes(region.begin() + 16, region.begin() + 32), Bytes(original.begin() + 16, original.begin() + 32))
        << "image fields kept without a version record";
  }
  // A new block under an unknown tool keeps the blank id.
  CoreSetToolId(12);
  Bytes blank(48, 0xFF);
  Update(blank, nullptr);
  EXPECT_EQ(Bytes(blank.begin() + 32, blank.begin() + 36), Bytes(4, 0xFF));
  EXPECT_STREQ(FlashMemoToolName("\xFF\xFF\xFF\xFF"), "Unknown");
  EXPECT_STREQ(FlashMemoToolName("hbpl"), "ESX CLI");
}

TEST_F(FlashMemoData, RefusedBuffers) {
  Bytes small(47, 0xFF);
  EXPECT_EQ(UpdateFlashMemoBlockData(&device_, small.data(), 47, nullptr), 115);
  EXPECT_EQ(UpdateFlashMemoBlockData(&device_, nullptr, 48, nullptr), 115);
  Bytes region(48, 0xFF);
  EXPECT_EQ(UpdateFlashMemoBlockData(nullptr, region.data(), 48, nullptr), -1);
  EXPECT_EQ(region, Bytes(48, 0xFF));
}

TEST(FlashMemoMonths, AbbreviatedNames) {
  struct Case {
    uint32_t month;
    uint32_t length;
    const char *name;
  } cases[] = {{1, 8, "Jan."}, {5, 8, "May"}, {9, 8, "Sept."}, {12, 8, "Dec."}, {0x109, 8, "Sept."},
               {0, 8, ""},     {13, 8, ""},    {9, 3, "Se"}};
  for (const Case &c : cases) {
    char buffer[8];
    memset(buffer, 'x', sizeof buffer);
    EXPECT_STREQ(GetAbbreviationNameOfMonth(c.month, buffer, c.length), c.name) << c.month;
  }
  EXPECT_EQ(GetAbbreviationNameOfMonth(1, nullptr, 8), nullptr);
}

class FlashMemoAdapter : public hbatest::SimAdapterTest {};

TEST_F(FlashMemoAdapter, ReaderRegionAndStatusesPerFamily) {
  const Bytes good = BuildFlashMemoBlock(FlashMemoSpec());
  FlashMemoSpec unsealed;
  unsealed.sealed = false;
  struct Case {
    const char *name;
    uint16_t device;
    std::string keys;
    int status;
  } cases[] = {
      {"Varek 0xDF", 0x2261, RegionKey(0xDF, good), 0},
      {"16 Gb 0x89", 0x2031, RegionKey(0x89, good), 0},
      {"Dovo primary set 0xDF", 0x2281, RegionKey(0xDF, good), 0},
      {"Dovo secondary set 0x124", 0x2281, "active_regions = 02 02 02 02 02 02\n" + RegionKey(0x124, good), 0},
      {"Dovo secondary set ignores 0xDF", 0x2281, "active_regions = 02 02 02 02 02 02\n" + RegionKey(0xDF, good),
       35},
      {"blank region", 0x2261, "", 35},
      {"bad checksum", 0x2261, RegionKey(0xDF, BuildFlashMemoBlock(unsealed)), 35},
      {"converged family 21", 0x8031, RegionKey(0x89, good), 7},
      {"8 Gb", 0x2532, "", 7},
      {"region unreadable", 0x2261, RegionKey(0xDF, good) + "fault.SDGetOptionRomEx@0xdf = 0x20000074\n", 36},
      {"region not in the layout", 0x2261, "flash_layout = 0x01:0x1000\n", 37},
  };
  for (const Case &c : cases) {
    host(c.device, c.keys);
    SFlashMemoBlock block;
    memset(&block, 0, sizeof block);
    EXPECT_EQ(GetAdapterFlashMemoBlock(&device, &block), c.status) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(memcmp(&block, good.data(), 48), 0) << c.name;
    }
  }
  EXPECT_EQ(GetAdapterFlashMemoBlock(nullptr, nullptr), 8);
  host(0x8031);
  char text[16];
  EXPECT_EQ(RetrieveFFVVersionFromAdapter(&device, text, sizeof text, 0), 35);
}

TEST_F(FlashMemoAdapter, VersionTexts) {
  host(0x2261, RegionKey(0xDF, BuildFlashMemoBlock(FlashMemoSpec())));
  char text[32] = {0};
  EXPECT_EQ(RetrieveMBIVersionFromAdapter(&device, text, sizeof text), 0);
  EXPECT_STREQ(text, "140310");
  EXPECT_EQ(RetrieveFFVVersionFromAdapter(&device, text, sizeof text, 1), 0);
  EXPECT_STREQ(text, "14.03.10");
  FlashMemoSpec other;
  other.ffv[0] = 15;
  host(0x2261, RegionKey(0xDF, BuildFlashMemoBlock(other)));
  EXPECT_EQ(RetrieveFFVVersionFromAdapter(&device, text, sizeof text, 0), 0);
  EXPECT_STREQ(text, "15.03.10");
  host(0x2261);
  EXPECT_EQ(RetrieveFFVVersionFromAdapter(&device, text, sizeof text, 0), 35);
  EXPECT_EQ(RetrieveMBIVersionFromAdapter(&device, text, 0), 135);
}

TEST_F(FlashMemoAdapter, WholeRegionUpdateAndItsFailure) {
  CoreSetToolId(11);
  CoreSetToolVersion(1, 5, 5, 0);
  SFlashImageVersion v = Versions(0xFF, 4);
  host(0x2261);
  EXPECT_EQ(UpdateFlashMemoBlockRegion(&device, &v), 0);
  Bytes stored = region(0xDF, 0x1000);
  ASSERT_EQ(stored.size(), 0x1000u);
  EXPECT_EQ(isCorrectFlashMemoBlockSignature(stored.data(), 0x1000), 1);
  EXPECT_EQ(Bytes(stored.begin() + 20, stored.begin() + 23), (Bytes{1, 2, 3}));
  EXPECT_EQ(Bytes(stored.begin() + 48, stored.end()), Bytes(0x1000 - 48, 0xFF));

  host(0x8031);  // the converged adapters keep theirs in 0x89
  EXPECT_EQ(UpdateFlashMemoBlockRegion(&device, &v), 0);
  stored = region(0x89, 0x1000);
  EXPECT_EQ(isCorrectFlashMemoBlockSignature(stored.data(), 0x1000), 1);

  const Bytes before = BuildFlashMemoBlock(FlashMemoSpec());
  host(0x2261, RegionKey(0xDF, before) + "fault.SDUpdateOptionRomEx2@0xdf = 0x20000074\n");
  EXPECT_EQ(UpdateFlashMemoBlockRegion(&device, &v), 526);
  stored = region(0xDF, 0x1000);
  EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 48), before) << "a failed write changes nothing";
  EXPECT_EQ(UpdateFlashMemoBlockRegion(nullptr, &v), 8);
}

}  // namespace

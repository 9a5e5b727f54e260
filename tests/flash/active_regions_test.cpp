// Which image set and which component copies are current: the decision over
// the image status headers, the driver's answer with its waits and the
// fallback to the headers on the simulated adapter, and the translation of
// region codes to their current and their other copy.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "flash/ActiveRegions.h"
#include "flash/ImageStatusRegions.h"
#include "tests/fixtures/image_status.h"
#include "tests/flash/sim_adapter.h"

namespace {

using hbatest::flash::BuildImageStatusHeader;
using hbatest::flash::Bytes;
using hbatest::flash::kAuxStatusSignature;
using hbatest::flash::kDovoStatusSignature;
using hbatest::flash::kVarekStatusSignature;
using hbatest::flash::RegionKey;
using hbatest::flash::StatusHeaderSpec;

constexpr uint16_t kVarek = hbatest::kVarekDevice;
constexpr uint16_t kDovo = hbatest::kDovoDevice;
constexpr uint16_t kTamra = hbatest::kTamraDevice;
constexpr uint16_t kOrvia = hbatest::kOrviaDevice;

// A header: valid with mask m and generation g, or (g < 0) a broken one.
Bytes Main(uint8_t mask, int generation, uint32_t signature = kVarekStatusSignature) {
  StatusHeaderSpec s;
  s.mask = mask;
  s.generation = static_cast<uint16_t>(generation < 0 ? 0 : generation);
  s.signature = signature;
  s.sealed = generation >= 0;
  return BuildImageStatusHeader(s);
}
Bytes Aux(uint8_t mask, uint8_t bitmap, uint8_t toolId, bool valid = true) {
  StatusHeaderSpec s;
  s.mask = mask;
  s.bitmap = bitmap;
  s.toolId = toolId;
  s.signature = kAuxStatusSignature;
  s.sealed = valid;
  return BuildImageStatusHeader(s);
}
const int kBroken = -1;

TEST(ActiveImageSet, FromTheMainHeaders) {
  struct Case {
    const char *what;
    int32_t family;
    Bytes primary, secondary;
    uint8_t set;
    uint16_t generation;
  } cases[] = {
      {"both active, secondary newer", 25, Main(1, 7), Main(1, 8), 2, 8},
      {"both active, same generation", 25, Main(1, 8), Main(1, 8), 1, 8},
      {"both inactive, primary newer", 25, Main(0, 9), Main(0, 4), 1, 9},
      {"primary broken, secondary inactive", 25, Main(1, kBroken), Main(0, 3), 2, 3},
      {"both broken", 25, Main(1, kBroken), Main(1, kBroken), 1, 0},
      {"secondary broken", 25, Main(0, 5), Main(1, kBroken), 1, 5},
      {"only the primary active", 25, Main(1, 4), Main(0, 9), 1, 4},
      {"only the secondary active", 25, Main(0, 4), Main(1, 2), 2, 2},
      {"signature of the other family", 27, Main(0, 4), Main(1, 9), 1, 0},
      {"family signature", 27, Main(0, 4, kDovoStatusSignature), Main(1, 9, kDovoStatusSignature), 2, 9},
      {"family without main headers", 26, Main(0, 4), Main(1, 9), 1, 0},
  };
  for (const Case &c : cases) {
    AdapterFlashActiveRegions r = {};
    imagestatus::DecideActiveRegions(c.family, c.primary.data(), c.secondary.data(), nullptr, nullptr, &r);
    EXPECT_EQ(r.ActiveGlobalRegions, c.set) << c.what;
    EXPECT_EQ(r.GenerationNumber, c.generation) << c.what;
    EXPECT_EQ(r.ActiveBoardConfig + r.ActiveNVMeParameters + r.ToolId, 0) << c.what << ": no component copies";
  }
}

TEST(ActiveImageSet, ComponentCopiesFromTheAuxiliaryHeaders) {
  const uint32_t sig = kDovoStatusSignature;
  struct Case {
    const char *what;
    Bytes mainP, mainS, auxP, auxS;
    uint8_t board, vpdNvram, npiv01, npiv23, nvme, toolId;
  } cases[] = {
      {"primary current", Main(1, 1, sig), Main(0, 1, sig), Aux(1, 0x11, 0x0B), Aux(0, 0x1F, 3), 2, 1, 1, 1, 2, 0x0B},
      {"secondary current", Main(1, 1, sig), Main(0, 1, sig), Aux(0, 0x1F, 3), Aux(1, 0x12, 7), 1, 2, 1, 1, 2, 7},
      {"primary current, secondary broken", Main(1, 1, sig), Main(0, 1, sig), Aux(1, 0x04, 2), Aux(1, 0, 3, false), 1,
       1, 2, 1, 1, 2},
      {"primary broken, secondary current", Main(1, 1, sig), Main(0, 1, sig), Aux(1, 0, 2, false), Aux(1, 0x08, 5), 1,
       1, 1, 2, 1, 5},
      {"neither current, main status bits differ", Main(0, 1, sig), Main(1, 2, sig), Aux(0, 0x1F, 2), Aux(0, 0x1F, 5),
       1, 1, 1, 1, 1, 2},
      {"neither current, main both active, secondary newer", Main(1, 1, sig), Main(1, 2, sig), Aux(0, 0, 2),
       Aux(0, 0, 5), 2, 2, 2, 2, 2, 5},
      {"both current, main both inactive, secondary newer", Main(0, 1, sig), Main(0, 2, sig), Aux(1, 0, 2),
       Aux(1, 0, 5), 2, 2, 2, 2, 2, 5},
      {"both broken, secondary newer", Main(1, 1, sig), Main(1, 2, sig), Aux(1, 0x1F, 2, false),
       Aux(1, 0x1F, 5, false), 2, 2, 2, 2, 2, 0},
      {"both current, main secondary broken", Main(1, 1, sig), Main(1, kBroken, sig), Aux(1, 0, 2), Aux(1, 0, 5), 1, 1,
       1, 1, 1, 2},
  };
  for (const Case &c : cases) {
    AdapterFlashActiveRegions r = {};
    imagestatus::DecideActiveRegions(27, c.mainP.data(), c.mainS.data(), c.auxP.data(), c.auxS.data(), &r);
    const uint8_t got[6] = {r.ActiveBoardConfig, r.ActiveVpdNvram,       r.ActiveNpivConfig01,
                            r.ActiveNpivConfig23, r.ActiveNVMeParameters, r.ToolId};
    const uint8_t want[6] = {c.board, c.vpdNvram, c.npiv01, c.npiv23, c.nvme, c.toolId};
    EXPECT_EQ(std::vector<uint8_t>(got, got + 6), std::vector<uint8_t>(want, want + 6)) << c.what;
  }
}

TEST(ActiveImageSet, NextGeneration) {
  struct Case {
    uint16_t a, b, next;
  } cases[] = {{5, 9, 10}, {9, 5, 10}, {0, 0, 1}, {0xFFFE, 0, 1}, {0xFFFD, 3, 0xFFFE}, {0xFFFF, 2, 0}};
  for (const Case &c : cases) EXPECT_EQ(imagestatus::NextGeneration(c.a, c.b), c.next) << c.a << " " << c.b;
}

// Record members in order: image set, board configuration, NVRAM/VPD,
// NPIV 0-1, NPIV 2-3, NVMe parameters.
ActiveRegions Record(uint8_t value) {
  ActiveRegions r = {};
  uint8_t *m = &r.ActiveGlobalRegions;
  for (int i = 0; i < 6; ++i) m[i] = value;
  return r;
}

TEST(AlternateRegion, EveryCodeAgainstEachMemberValue) {
  struct Case {
    uint32_t code, other;  // the result when the deciding member is 1
  } cases[] = {
      {0x01, 0x02},   {0x07, 0x09},   {0x11, 0x0A},   {0x13, 0x107},  {0x95, 0x96},   {0x96, 0x95},   {0x9E, 0x9F},
      {0xBA, 0x10B},  {0xCF, 0x106},  {0xD1, 0xF1},   {0xD2, 0x105},  {0xD3, 0xF0},   {0xDF, 0x124},  {0x124, 0xDF},
      {0x101, 0x108}, {0x102, 0x109}, {0x103, 0x10A}, {0x125, 0x126}, {0x126, 0x125}, {0x14E, 0x179},
      // No other copy: VPD, NVRAM and NPIV areas, secondary codes, others.
      {0x15, 0x15},   {0x29, 0x29},   {0x5E, 0x5E},   {0x02, 0x02},   {0x107, 0x107}, {0x82, 0x82},
  };
  for (uint8_t value : {0, 1, 2}) {
    const ActiveRegions r = Record(value);
    for (const Case &c : cases)
      EXPECT_EQ(CoreGetAlternateRegion(c.code, &r), value == 1 ? c.other : c.code) << std::hex << c.code << " " << +value;
    EXPECT_EQ(CoreGetAlternateRegion(0x179, &r), value == 2 ? 0x14Eu : 0x179u) << +value;
  }
  // Only the deciding member counts.
  ActiveRegions mixed = Record(2);
  mixed.ActiveBoardConfig = 1;
  EXPECT_EQ(CoreGetAlternateRegion(0xBA, &mixed), 0x10Bu);
  EXPECT_EQ(CoreGetAlternateRegion(0x01, &mixed), 0x01u);
  mixed = Record(1);
  mixed.ActiveNVMeParameters = 2;
  EXPECT_EQ(CoreGetAlternateRegion(0x14E, &mixed), 0x14Eu);
  EXPECT_EQ(CoreGetAlternateRegion(0x95, &mixed), 0x96u);
  EXPECT_EQ(CoreGetAlternateRegion(0x01, nullptr), 0x01u);
}

class ActiveRegionsOnAdapter : public hbatest::SimAdapterTest {
 protected:
  std::vector<uint8_t> bytes(const ActiveRegions &r) {
    const uint8_t *m = &r.ActiveGlobalRegions;
    return std::vector<uint8_t>(m, m + 6);
  }
};

TEST_F(ActiveRegionsOnAdapter, DriverAnswerWaitsAndFallback) {
  // The driver's answer (when it gives one) is 02 01 02 01 02 01; the image
  // status headers of a new adapter name the primary copies everywhere.
  const std::string driver = "active_regions = 02:01:02:01:02:01\n";
  const std::vector<uint8_t> fromDriver = {2, 1, 2, 1, 2, 1}, fromHeaders = {1, 1, 1, 1, 1, 1};
  struct Case {
    const char *keys;
    uint16_t device;
    std::vector<uint8_t> record;
    uint64_t slept;
  } cases[] = {
      {"", kDovo, fromDriver, 0},
      {"fault.SDGetActiveRegions = 0x20000075 x3\n", kDovo, fromDriver, 24},
      {"fault.SDGetActiveRegions = 0x20000067 x7\n", kDovo, fromDriver, 56},
      {"fault.SDGetActiveRegions = 0x20000075 x8\n", kDovo, fromHeaders, 64},
      {"fault.SDGetActiveRegions = 0xFFFFFFFF\n", kDovo, fromHeaders, 0},
      {"fault.SDGetActiveRegions = 0x20000066\n", kDovo, fromHeaders, 0},
      {"fault.SDGetActiveRegions = 0x20000074\n", kDovo, fromHeaders, 0},  // nothing to wait for
      {"fault.SDGetActiveRegions = 0xFFFFFFFF\n", kVarek, {1, 0, 0, 0, 0, 0}, 0},
  };
  for (const Case &c : cases) {
    host(c.device, driver + c.keys);
    ActiveRegions r = {};
    EXPECT_EQ(CoreGetActiveRegions(&device, &r), 0) << c.keys;
    EXPECT_EQ(bytes(r), c.record) << c.keys;
    EXPECT_EQ(slept_, c.slept) << c.keys;
  }
  // A driver answer without an image set is not believed.
  host(kDovo, "active_regions = 00:02:02:02:02:02\n");
  ActiveRegions r = {};
  EXPECT_EQ(CoreGetActiveRegions(&device, &r), 0);
  EXPECT_EQ(bytes(r), fromHeaders);
  host(kDovo, "active_regions = unsupported\n");
  EXPECT_EQ(CoreGetActiveRegions(&device, &r), 0);
  EXPECT_EQ(bytes(r), fromHeaders);
}

TEST_F(ActiveRegionsOnAdapter, NeitherDriverNorHeadersAnswer) {
  host(kDovo, "fault.SDGetActiveRegions = 0xFFFFFFFF\nfault.SDGetOptionRomEx@0x96 = 0x20000074\n");
  ActiveRegions r = Record(0xEE);
  EXPECT_EQ(CoreGetActiveRegions(&device, &r), -20);
  EXPECT_EQ(bytes(r), std::vector<uint8_t>(6, 0xEE)) << "the record is left as it was";
  // The codes asked for come back untranslated.
  EXPECT_EQ(CoreGetActiveRegion(&device, 0x01), 0x01u);
  EXPECT_EQ(CoreGetActiveRegion(&device, 0x107), 0x107u);

  EXPECT_EQ(CoreGetActiveRegions(nullptr, &r), -1);
  EXPECT_EQ(CoreGetActiveRegions(&device, nullptr), -1);
  host(kOrvia);
  EXPECT_EQ(CoreGetActiveRegions(&device, &r), -1);
  EXPECT_EQ(bytes(r), std::vector<uint8_t>(6, 0xEE));
}

TEST_F(ActiveRegionsOnAdapter, ImageStatusRegionsRead) {
  const uint32_t sig = kDovoStatusSignature;
  host(kDovo, RegionKey(0x95, Main(0, 3, sig)) + RegionKey(0x96, Main(1, 4, sig)) + RegionKey(0x125, Aux(0, 0, 1)) +
                  RegionKey(0x126, Aux(1, 0x11, 9)));
  AdapterFlashActiveRegions f = {};
  ASSERT_EQ(CoreGetAdapterFlashActiveRegions(&device, &f), 0);
  EXPECT_EQ(f.ActiveGlobalRegions, 2);
  EXPECT_EQ(f.GenerationNumber, 4);
  EXPECT_EQ(f.ActiveBoardConfig, 2);
  EXPECT_EQ(f.ActiveVpdNvram, 1);
  EXPECT_EQ(f.ActiveNVMeParameters, 2);
  EXPECT_EQ(f.ToolId, 9);

  EXPECT_EQ(CoreGetAdapterFlashActiveRegions(nullptr, &f), -53);
  EXPECT_EQ(CoreGetAdapterFlashActiveRegions(&device, nullptr), -1);
  host(kDovo, "fault.SDGetOptionRomEx@0x125 = 0x20000075 x1\n");
  EXPECT_EQ(CoreGetAdapterFlashActiveRegions(&device, &f), -20) << "one attempt, no retry";
  EXPECT_EQ(slept_, 0u);
  // Regions of another size than the whole 64 KiB are not read.
  host(kVarek, "flash_layout = 0x95:0x8000, 0x96:0x10000\n");
  EXPECT_EQ(CoreGetAdapterFlashActiveRegions(&device, &f), -20);
  host(kOrvia);
  EXPECT_EQ(CoreGetAdapterFlashActiveRegions(&device, &f), -1);
}

TEST_F(ActiveRegionsOnAdapter, CurrentCopyOfEveryPairCode) {
  struct PairCodes {
    uint32_t primary, secondary;
  } pairs[] = {
      {0x01, 0x02},   {0x07, 0x09},   {0x13, 0x107},  {0x14, 0x10C},  {0x15, 0x10D},  {0x16, 0x10E},  {0x17, 0x10F},
      {0x29, 0x11E},  {0x2A, 0x11F},  {0x50, 0x115},  {0x51, 0x116},  {0x52, 0x117},  {0x53, 0x118},  {0xD8, 0x119},
      {0xD9, 0x11A},  {0xDA, 0x11B},  {0xDB, 0x11C},  {0x5E, 0x120},  {0x5F, 0x121},  {0x95, 0x96},   {0xBA, 0x10B},
      {0xCF, 0x106},  {0xD1, 0xF1},   {0xD2, 0x105},  {0xD3, 0xF0},   {0x101, 0x108}, {0x102, 0x109}, {0x103, 0x10A},
      {0xD4, 0x110},  {0xD5, 0x111},  {0xD6, 0x112},  {0xD7, 0x113},  {0xDF, 0x124},  {0x125, 0x126}, {0x14E, 0x179},
  };
  // code -> {result when its copy is primary, when secondary}
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> expected;
  for (const PairCodes &p : pairs) {
    expected[p.primary] = {p.primary, p.secondary};
    expected[p.secondary] = {p.primary, p.secondary};
  }
  expected[0x0A] = expected[0x11] = {0x07, 0x09};
  expected[0x106] = {0x106, 0x106};
  expected[0x9E] = {0x9E, 0x9E};  // not dual-banked here
  expected[0x82] = {0x82, 0x82};
  // On the first dual-bank family these stay in one place.
  const std::map<uint32_t, uint32_t> varekFixed = {{0x13, 0x13},   {0x14, 0x14},   {0x16, 0x16},  {0xBA, 0xBA},
                                                   {0xD2, 0xD2},   {0xD3, 0xD3},   {0xD4, 0xD4},  {0xD6, 0xD6},
                                                   {0xDF, 0xDF},   {0x105, 0xD2},  {0x107, 0x13}, {0x124, 0xDF}};
  struct Host {
    uint16_t device;
    const char *record;
    bool primary;  // every deciding member names the primary copy
  } hosts[] = {
      {kDovo, "01:01:01:01:01:01", true},
      {kDovo, "02:02:02:02:02:02", false},
      {kDovo, "02:00:00:00:00:00", false},  // nothing known counts as not primary
      {kVarek, "01:01:01:01:01:01", true},
      {kVarek, "02:02:02:02:02:02", false},
      {kTamra, "02:02:02:02:02:02", false},
  };
  for (const Host &h : hosts) {
    host(h.device, std::string("active_regions = ") + h.record + "\n");
    for (const auto &e : expected) {
      uint32_t want = h.primary ? e.second.first : e.second.second;
      auto fixed = varekFixed.find(e.first);
      if (h.device == kVarek && fixed != varekFixed.end()) want = fixed->second;
      EXPECT_EQ(CoreGetActiveRegion(&device, e.first), want)
          << std::hex << "device " << h.device << " record " << h.record << " code 0x" << e.first;
    }
  }
  // Only the deciding member counts.
  host(kDovo, "active_regions = 01:02:01:02:01:02\n");
  EXPECT_EQ(CoreGetActiveRegion(&device, 0x01), 0x01u);
  EXPECT_EQ(CoreGetActiveRegion(&device, 0xBA), 0x10Bu);
  EXPECT_EQ(CoreGetActiveRegion(&device, 0x15), 0x15u);
  EXPECT_EQ(CoreGetActiveRegion(&device, 0x29), 0x11Eu);
  EXPECT_EQ(CoreGetActiveRegion(&device, 0x5E), 0x5Eu);
  EXPECT_EQ(CoreGetActiveRegion(&device, 0x14E), 0x179u);
  // Below the dual-bank families nothing is asked and nothing translated.
  host(kOrvia, "fault.SDGetActiveRegions = 0x20000075\n");
  EXPECT_EQ(CoreGetActiveRegion(&device, 0x01), 0x01u);
  EXPECT_EQ(slept_, 0u);
  EXPECT_EQ(CoreGetActiveRegion(nullptr, 0x01), 0u);
}

}  // namespace

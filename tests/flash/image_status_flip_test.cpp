// Image status flips: how a header pair is rebuilt in memory, and the whole
// flip on the simulated adapter: which region is written first, what each
// region holds afterwards, the read-back of both writes and the half-flipped
// pair a failing second write leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/CoreInit.h"
#include "core/CoreSettings.h"
#include "flash/ActiveRegions.h"
#include "flash/ImageStatus.h"
#include "flash/ImageStatusFlip.h"
#include "flash/ImageStatusRegions.h"
#include "tests/fixtures/image_status.h"
#include "tests/flash/sim_adapter.h"

namespace {

using hbatest::flash::BuildImageStatusHeader;
using hbatest::flash::Bytes;
using hbatest::flash::Get16;
using hbatest::flash::kAuxStatusSignature;
using hbatest::flash::kDovoStatusSignature;
using hbatest::flash::kVarekStatusSignature;
using hbatest::flash::RegionKey;
using hbatest::flash::StatusHeaderSpec;

constexpr uint16_t kVarek = hbatest::kVarekDevice;
constexpr uint16_t kDovo = hbatest::kDovoDevice;
constexpr uint16_t kTamra = hbatest::kTamraDevice;
constexpr uint16_t kOrvia = hbatest::kOrviaDevice;

Bytes Header(uint8_t mask, uint16_t generation, uint32_t signature, uint8_t bitmap = 0, bool sealed = true) {
  StatusHeaderSpec s;
  s.mask = mask;
  s.generation = generation;
  s.signature = signature;
  s.bitmap = bitmap;
  s.version = 0x0302;
  s.sealed = sealed;
  return BuildImageStatusHeader(s);
}

bool Valid(const Bytes &h, uint32_t signature) {
  return CoreIsImageStatusRegionValid(reinterpret_cast<const ImageStatusHeader *>(h.data()), signature) == 1;
}

TEST(MainFlipInMemory, NewHeaderAndTheOneMadeInactive) {
  const uint32_t sig = kVarekStatusSignature;
  const Bytes blank(16, 0xFF);
  struct Case {
    const char *what;
    Bytes primary, secondary;
    uint8_t target;
    uint16_t generation;  // of the new header
  } cases[] = {
      {"to the secondary set", Header(1, 5, sig), Header(0, 9, sig), 2, 10},
      {"to the primary set", Header(1, 5, sig), Header(0, 9, sig), 1, 10},
      {"past the highest generation", Header(1, 0xFFFE, sig), Header(0, 7, sig, 0, false), 2, 1},
      {"a broken copy counts 0", Header(1, 3, sig, 0, false), Header(0, 2, sig), 1, 3},
      {"blank target gets the signature", Header(1, 4, sig), blank, 2, 5},
      {"other family's signature replaced", Header(1, 4, sig), Header(0, 8, kDovoStatusSignature), 2, 5},
  };
  for (const Case &c : cases) {
    Bytes p = c.primary, s = c.secondary;
    ASSERT_TRUE(imagestatus::FlipMainHeaders(p.data(), s.data(), sig, c.target)) << c.what;
    const Bytes &on = c.target == 1 ? p : s, &off = c.target == 1 ? s : p;
    const Bytes &offBefore = c.target == 1 ? c.secondary : c.primary;
    const Bytes &onBefore = c.target == 1 ? c.primary : c.secondary;
    EXPECT_TRUE(Valid(on, sig)) << c.what;
    EXPECT_EQ(on[0] & 1, 1) << c.what;
    EXPECT_EQ(Get16(on, 1), c.generation) << c.what;
    EXPECT_EQ(Get16(on, 3), Get16(onBefore, 3)) << c.what << ": version kept";
    EXPECT_EQ(off[0], offBefore[0] & 0xFE) << c.what;
    // Beside its status bit and checksum the inactive copy keeps its bytes.
    EXPECT_EQ(Bytes(off.begin() + 1, off.begin() + 8), Bytes(offBefore.begin() + 1, offBefore.begin() + 8)) << c.what;
    EXPECT_EQ(Bytes(off.begin() + 12, off.end()), Bytes(offBefore.begin() + 12, offBefore.end())) << c.what;
    EXPECT_EQ(CoreValidateChecksum32(off.data(), 16), 0) << c.what;
  }
}

TEST(AuxFlipInMemory, ComponentBitsGenerationsAndToolId) {
  const uint32_t aux = kAuxStatusSignature;
  struct Case {
    const char *what;
    Bytes primary, secondary;
    uint8_t request;
    bool builtInSecondary;
    uint8_t bitmap;
    uint16_t generation;
  } cases[] = {
      {"NVRAM/VPD after the primary", Header(1, 4, aux, 0x01), Header(0, 3, aux), 0x02, true, 0x03, 5},
      {"lowest bit of the request", Header(1, 4, aux, 0x03), Header(0, 3, aux), 0x12, true, 0x01, 5},
      {"request 0 is the board configuration", Header(1, 4, aux, 0x10), Header(0, 3, aux), 0, true, 0x11, 5},
      {"no component in bits 5-7", Header(1, 4, aux, 0x10), Header(0, 3, aux), 0x20, true, 0x10, 5},
      {"after the secondary", Header(0, 2, aux, 0x1F), Header(1, 6, aux, 0x10), 0x01, false, 0x11, 7},
      {"both inactive, primary newer", Header(0, 6, aux, 0x04), Header(0, 5, aux, 0x08), 0x01, true, 0x05, 7},
      {"both inactive, secondary newer", Header(0, 5, aux, 0x04), Header(0, 6, aux, 0x08), 0x01, false, 0x09, 7},
      {"secondary broken", Header(0, 2, aux, 0x04), Header(1, 9, aux, 0x08, false), 0x01, true, 0x05, 3},
      {"both blank: first copies, the signature written", Bytes(16, 0xFF), Bytes(16, 0xFF), 0x02, true, 0x02, 1},
  };
  for (const Case &c : cases) {
    Bytes p = c.primary, s = c.secondary;
    bool inSecondary = !c.builtInSecondary;
    ASSERT_EQ(imagestatus::FlipAuxHeaders(p.data(), s.data(), c.request, 0x0B, &inSecondary), 0) << c.what;
    EXPECT_EQ(inSecondary, c.builtInSecondary) << c.what;
    const Bytes &fresh = inSecondary ? s : p, &previous = inSecondary ? p : s;
    const Bytes &previousBefore = inSecondary ? c.primary : c.secondary;
    EXPECT_TRUE(Valid(fresh, aux)) << c.what;
    EXPECT_EQ(fresh[0] & 1, 1) << c.what;
    EXPECT_EQ(fresh[5], c.bitmap) << c.what;
    EXPECT_EQ(fresh[7], 0x0B) << c.what;
    EXPECT_EQ(Get16(fresh, 1), c.generation) << c.what;
    EXPECT_EQ(previous[0], previousBefore[0] & 0xFE) << c.what;
    EXPECT_EQ(previous[5], previousBefore[5]) << c.what;
  }
}

class FlipOnAdapter : public hbatest::SimAdapterTest {
 protected:
  // A read-back miscompare dumps both 64 KiB buffers unless quiet.
  void SetUp() override {
    SimAdapterTest::SetUp();
    quiet_ = CoreGetQuietMode();
    CoreSetQuietMode(1);
  }
  void TearDown() override {
    CoreSetQuietMode(static_cast<uint32_t>(quiet_));
    SimAdapterTest::TearDown();
  }
  int quiet_ = 0;
  ActiveRegions Record(uint8_t set) {
    ActiveRegions r = {};
    r.ActiveGlobalRegions = set;
    return r;
  }
  AdapterFlashActiveRegions Current() {
    AdapterFlashActiveRegions f = {};
    EXPECT_EQ(CoreGetAdapterFlashActiveRegions(&device, &f), 0);
    return f;
  }
};

TEST_F(FlipOnAdapter, MainFlipMakesTheOtherSetActive) {
  Bytes start = Header(1, 1, kVarekStatusSignature);
  start.push_back(0xA1);
  start.push_back(0xA2);
  host(kVarek, RegionKey(0x95, start));
  const std::vector<uint8_t> before95 = region(0x95), before96 = region(0x96);
  ActiveRegions r = Record(1);
  ASSERT_EQ(CoreUpdateImageStatus(&device, &r, 0), 0);
  AdapterFlashActiveRegions f = Current();
  EXPECT_EQ(f.ActiveGlobalRegions, 2);
  EXPECT_EQ(f.GenerationNumber, 2);
  std::vector<uint8_t> p = region(0x95), s = region(0x96);
  EXPECT_EQ(p[0] & 1, 0);
  EXPECT_EQ(s[0] & 1, 1);
  // Only the header bytes changed.
  EXPECT_EQ(std::vector<uint8_t>(p.begin() + 16, p.end()), std::vector<uint8_t>(before95.begin() + 16, before95.end()));
  EXPECT_EQ(std::vector<uint8_t>(s.begin() + 16, s.end()), std::vector<uint8_t>(before96.begin() + 16, before96.end()));
  EXPECT_EQ(p[16], 0xA1);
  // The driver sees the new set too.
  uint8_t answer[37] = {0};
  ASSERT_EQ(SDGetActiveRegions(device.DeviceHandle, 0, answer), SD_STATUS_OK);
  EXPECT_EQ(answer[0], 2);

  // Asked to refresh, the flip learns the adapter's set itself and hands the
  // record back.
  r = Record(2);
  r.ActiveGlobalRegions = 1;  // stale
  ASSERT_EQ(CoreUpdateImageStatus(&device, &r, 1), 0);
  EXPECT_EQ(r.ActiveGlobalRegions, 2);
  f = Current();
  EXPECT_EQ(f.ActiveGlobalRegions, 1);
  EXPECT_EQ(f.GenerationNumber, 3);
  // A record naming nothing makes the primary set active, even when it is
  // already: a higher generation is written all the same.
  r = Record(0);
  ASSERT_EQ(CoreUpdateImageStatus(&device, &r, 0), 0);
  f = Current();
  EXPECT_EQ(f.ActiveGlobalRegions, 1);
  EXPECT_EQ(f.GenerationNumber, 4);
}

TEST_F(FlipOnAdapter, MainFlipFailures) {
  struct Case {
    const char *what;
    uint16_t device;
    std::string setup, fault;
    uint8_t refresh;
    int32_t result;
    bool primaryChanged, secondaryChanged;
    uint8_t setAfter;  // as the headers tell
  } cases[] = {
      {"family without main headers", kTamra, "flash_layout = 0x95:0x10000, 0x96:0x10000\n", "", 0, -52, false, false,
       0},
      {"secondary unreadable", kVarek, "", "fault.SDGetOptionRomEx@0x96 = 0x20000074 x1\n", 0, -1, false, false, 1},
      {"first write fails", kVarek, "", "fault.SDUpdateOptionRomEx2@0x96 = 0x20000074\n", 0, -1, false, false, 1},
      {"flash update not possible", kVarek, "", "fault.SDGetFlashUpdateCapabilities = 0x20000066\n", 0, -1, false,
       false, 1},
      // The activating header put back: the set before stays active.
      {"second write fails", kVarek, "", "fault.SDUpdateOptionRomEx2@0x95 = 0x20000074\n", 0, -1, false, false, 1},
      {"first write lies", kVarek, "", "fault.SDUpdateOptionRomEx2@0x96 = 0 x1\n", 0, -21, false, false, 1},
      {"second write lies", kVarek, "", "fault.SDUpdateOptionRomEx2@0x95 = 0 x1\n", 0, -21, false, false, 1},
      {"first write lies, and its put-back", kVarek, "", "fault.SDUpdateOptionRomEx2@0x96 = 0\n", 0, -21, false,
       false, 1},
      // Not put back: both copies claim to be active, the higher generation
      // (the new one) wins, and the flip is what is in effect.
      {"second write and the put-back fail", kVarek, "",
       "fault.SDUpdateOptionRomEx2@0x95 = 0x20000074\nfault.SDUpdateOptionRomEx2@0x96 = 0x20000074 x1 after 1\n", 0,
       0, false, true, 2},
      {"refresh fails", kVarek, "",
       "fault.SDGetActiveRegions = 0xFFFFFFFF\nfault.SDGetOptionRomEx@0x95 = 0x20000074 x1\n", 1, -20, false, false, 1},
  };
  for (const Case &c : cases) {
    host(c.device, c.setup);  // the same contents, without the fault
    const std::vector<uint8_t> p = header(0x95), s = header(0x96);
    host(c.device, c.setup + c.fault);
    ActiveRegions r = Record(1);
    EXPECT_EQ(CoreUpdateImageStatus(&device, &r, c.refresh), c.result) << c.what;
    EXPECT_EQ(header(0x95) != p, c.primaryChanged) << c.what;
    EXPECT_EQ(header(0x96) != s, c.secondaryChanged) << c.what;
    if (c.setAfter) {
      EXPECT_EQ(Current().ActiveGlobalRegions, c.setAfter) << c.what;
    }
  }
  ActiveRegions r = Record(1);
  EXPECT_EQ(CoreUpdateImageStatus(nullptr, &r, 0), -53);
  host(kOrvia);
  EXPECT_EQ(CoreUpdateImageStatus(&device, &r, 0), -52);
  host(kVarek);
  EXPECT_EQ(CoreUpdateImageStatus(&device, nullptr, 0), -1);
}

TEST_F(FlipOnAdapter, AuxFlipMovesTheCurrentHeaderToThePrimaryRegion) {
  CoreSetToolId(0x0B);
  host(kDovo);
  const std::vector<uint8_t> old125 = header(0x125);
  ActiveRegions r = {};
  ASSERT_EQ(CoreUpdateAuxImageStatus(&device, &r, 1, 0x02), 0);
  EXPECT_EQ(r.ActiveGlobalRegions, 1) << "refreshed";
  std::vector<uint8_t> h125 = header(0x125), h126 = header(0x126);
  EXPECT_TRUE(Valid(h125, kAuxStatusSignature));
  EXPECT_EQ(h125[0] & 1, 1);
  EXPECT_EQ(h125[5], 0x02);
  EXPECT_EQ(h125[7], 0x0B);
  EXPECT_EQ(Get16(h125, 1), Get16(old125, 1) + 1);
  std::vector<uint8_t> formerInactive = old125;
  formerInactive[0] &= 0xFE;
  EXPECT_EQ(std::vector<uint8_t>(h126.begin(), h126.begin() + 8), std::vector<uint8_t>(formerInactive.begin(), formerInactive.begin() + 8));
  AdapterFlashActiveRegions f = Current();
  EXPECT_EQ(f.ActiveVpdNvram, 2);
  EXPECT_EQ(f.ActiveBoardConfig, 1);
  EXPECT_EQ(f.ToolId, 0x0B);
  // The next flip builds on the header just written.
  ASSERT_EQ(CoreUpdateAuxImageStatus(&device, &r, 0, 0x10), 0);
  f = Current();
  EXPECT_EQ(f.ActiveVpdNvram, 2);
  EXPECT_EQ(f.ActiveNVMeParameters, 2);
  EXPECT_EQ(header(0x125)[5], 0x12);
  CoreSetToolId(0);
}

TEST_F(FlipOnAdapter, AuxFlipFailuresAndReadBack) {
  const uint32_t aux = kAuxStatusSignature;
  // The secondary region holds the current header: the new one is built in
  // the primary region's buffer.
  const std::string secondaryCurrent = RegionKey(0x125, Header(0, 2, aux)) + RegionKey(0x126, Header(1, 3, aux, 0x04));
  const std::string primaryCurrent = RegionKey(0x125, Header(1, 4, aux, 0x01)) + RegionKey(0x126, Header(0, 3, aux));
  struct Case {
    const char *what;
    std::string setup, fault;
    int32_t result;
    bool primaryChanged, secondaryChanged;
  } cases[] = {
      {"lying first write", primaryCurrent, "fault.SDUpdateOptionRomEx2@0x125 = 0 x1\n", -21, false, false},
      // The new header in 0x125 put back: the header before stays current.
      {"lying second write", primaryCurrent, "fault.SDUpdateOptionRomEx2@0x126 = 0 x1\n", -21, false, false},
      {"lying first write, secondary current", secondaryCurrent, "fault.SDUpdateOptionRomEx2@0x125 = 0 x1\n", -21,
       false, false},
      {"lying second write, secondary current", secondaryCurrent, "fault.SDUpdateOptionRomEx2@0x126 = 0 x1\n", -21,
       false, false},
      {"second write fails, secondary current", secondaryCurrent, "fault.SDUpdateOptionRomEx2@0x126 = 0x20000074\n",
       -1, false, false},
      {"first write lies, and its put-back", secondaryCurrent, "fault.SDUpdateOptionRomEx2@0x125 = 0\n", -21, false,
       false},
      // Not put back: the new header in 0x125 is the only active one, and
      // the flip is what is in effect.
      {"second write and the put-back fail", primaryCurrent,
       "fault.SDUpdateOptionRomEx2@0x126 = 0x20000074\nfault.SDUpdateOptionRomEx2@0x125 = 0x20000074 x1 after 1\n", 0,
       true, false},
      {"first write fails", "", "fault.SDUpdateOptionRomEx2@0x125 = 0x20000074\n", -1, false, false},
      {"primary unreadable", "", "fault.SDGetOptionRomEx@0x125 = 0x20000074 x1\n", -1, false, false},
      {"secondary current, written", secondaryCurrent, "", 0, true, true},
  };
  for (const Case &c : cases) {
    host(kDovo, c.setup);  // the same contents, without the fault
    const std::vector<uint8_t> p = header(0x125), s = header(0x126);
    host(kDovo, c.setup + c.fault);
    ActiveRegions r = {};
    EXPECT_EQ(CoreUpdateAuxImageStatus(&device, &r, 0, 0x01), c.result) << c.what;
    EXPECT_EQ(header(0x125) != p, c.primaryChanged) << c.what;
    EXPECT_EQ(header(0x126) != s, c.secondaryChanged) << c.what;
  }
  EXPECT_EQ(header(0x125)[5], 0x05) << "the secondary's bitmap with bit 0 inverted";
  ActiveRegions r = {};
  EXPECT_EQ(CoreUpdateAuxImageStatus(nullptr, &r, 0, 1), -53);
  host(kVarek);
  EXPECT_EQ(CoreUpdateAuxImageStatus(&device, &r, 0, 1), -52);
}

}  // namespace

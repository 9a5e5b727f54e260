// Areas carried from the adapter's flash into a new image: the board
// configuration's per-port settings and ids, the BIOS images' SVID value and
// default NVRAM block, the fixed ranges of a whole-flash image.
#include <gtest/gtest.h>

#include <cstring>

#include "flash/PreservedAreas.h"
#include "flash/StdBiosUpdate.h"
#include "tests/core/enum/enum_fixture.h"
#include "tests/fixtures/flash_images.h"

using namespace hbatest::flash;

namespace {

SDMDevice Device(uint16_t deviceId) {
  SDMDevice d;
  enumtest::Port p;
  p.deviceId = deviceId;
  p.ssvid = 0x1D7A;
  p.ssdid = 0x0499;
  enumtest::FillRecord(&d, p);
  return d;
}

uint32_t WordSum(const Bytes &b, size_t n) {
  uint32_t s = 0;
  for (size_t i = 0; i + 4 <= n; i += 4) s += Get32(b, i);
  return s;
}

TEST(PreservedAreas, BoardConfiguration) {
  SDMDevice dovo = Device(0x2261);
  Bytes current = BuildFcBoardConfig();
  Bytes fresh = BuildFcBoardConfig(0x1000, 0x1111, 0x2222);
  current[0xAB2] = 0x59;  // port 2: BB credit recovery byte
  current[0xAB6] = 0x02;  // port 2: FEC byte
  fresh[0xAB2] = 0x00;
  fresh[0xAB6] = 0x10;
  current[0x1C0] = 9;
  current[0x1C1] = 0x01;
  fresh[0x1C1] = 0xF0;
  ASSERT_EQ(CorePreserveFCBrdCfgData(&dovo, current.data(), 0x1000, fresh.data(), 0x1000), 0);
  EXPECT_EQ(fresh[0xAB2], 0x59);
  EXPECT_EQ(fresh[0xAB6], 0x12);
  EXPECT_EQ(fresh[0x1C0], 9);
  EXPECT_EQ(fresh[0x1C1], 0xF1);
  EXPECT_EQ(Get16(fresh, 16), 0x1D7A);
  EXPECT_EQ(Get16(fresh, 18), 0x0499);
  EXPECT_EQ(WordSum(fresh, 0x1000), 0u);

  struct Case {
    const char *what;
    uint16_t device;
    void (*change)(Bytes &current, Bytes &fresh);
    uint32_t currentSize, freshSize;
  } cases[] = {
      {"signature of the new one", 0x2261, [](Bytes &, Bytes &f) { f[0] = 0x44; }, 0x1000, 0x1000},
      {"chip family below 25", 0x2532, [](Bytes &, Bytes &) {}, 0x1000, 0x1000},
      {"data length beyond the new buffer", 0x2261, [](Bytes &, Bytes &f) { Put32(f, 12, 0x401); }, 0x1000, 0x1000},
      {"data length beyond the current buffer", 0x2261, [](Bytes &, Bytes &) {}, 0xF00, 0x1000},
      {"buffers too short for port 3", 0x2261, [](Bytes &, Bytes &f) { Put32(f, 12, 0x100); }, 0x400, 0x400},
  };
  for (const Case &c : cases) {
    SDMDevice d = Device(c.device);
    Bytes cur = BuildFcBoardConfig(), fr = BuildFcBoardConfig(0x1000, 0x1111, 0x2222);
    c.change(cur, fr);
    const Bytes before = fr;
    EXPECT_EQ(CorePreserveFCBrdCfgData(&d, cur.data(), c.currentSize, fr.data(), c.freshSize), -1) << c.what;
    EXPECT_EQ(fr, before) << c.what;
  }
}

// An option ROM of a BIOS (with the defaults marker), an FCode and an EFI
// image; the current contents carry other defaults and another SVID.
struct Roms {
  Bytes current, fresh;
};
Roms MakeRoms(bool currentHasBlock) {
  RomImageSpec bios, fcode, efi;
  bios.units = 4;
  fcode.codeType = kFcode;
  efi.codeType = kEfi;
  Roms r;
  r.fresh = BuildOptionRomChain({bios, fcode, efi});
  r.current = r.fresh;
  PutBiosDefaults(r.fresh, 0, 0x1D7A, 0x400, Bytes(512, 0x11));
  PutBiosDefaults(r.current, 0, 0x103C, 0x600, currentHasBlock ? Bytes(512, 0x22) : Bytes());
  return r;
}

TEST(PreservedAreas, BiosDefaults) {
  SDMDevice d = Device(0x2532);
  Roms r = MakeRoms(true);
  const Bytes before = r.fresh;
  const uint32_t size = static_cast<uint32_t>(r.fresh.size());
  ASSERT_EQ(CorePreserveVCXDefaults(&d, r.current.data(), r.fresh.data(), size), 0);
  EXPECT_EQ(Get16(r.fresh, 0x20), 0x103C);
  EXPECT_EQ(Bytes(r.fresh.begin() + 0x402, r.fresh.begin() + 0x402 + 512),
            Bytes(r.current.begin() + 0x602, r.current.begin() + 0x602 + 512));
  // The image's bytes up to its third-to-last plus its last sum to 0; the
  // FCode and EFI images are untouched.
  uint8_t sum = 0;
  for (size_t i = 0; i + 2 < 4 * 512; ++i) sum = static_cast<uint8_t>(sum + r.fresh[i]);
  EXPECT_EQ(static_cast<uint8_t>(sum + r.fresh[4 * 512 - 1]), 0);
  EXPECT_EQ(Bytes(r.fresh.begin() + 4 * 512, r.fresh.end()), Bytes(before.begin() + 4 * 512, before.end()));

  // Without a block in the current contents: only the SVID value moves.
  r = MakeRoms(false);
  Bytes expect = r.fresh;
  Put16(expect, 0x20, 0x103C);
  ASSERT_EQ(CorePreserveVCXDefaults(&d, r.current.data(), r.fresh.data(), size), 0);
  EXPECT_EQ(r.fresh, expect);

  // A block that would run past the image is not copied.
  r = MakeRoms(true);
  memcpy(&r.fresh[4 * 512 - 0x100], "MEVCX ", 6);
  memset(&r.fresh[0x400], 0, 6);
  const Bytes unmoved = r.fresh;
  ASSERT_EQ(CorePreserveVCXDefaults(&d, r.current.data(), r.fresh.data(), size), 0);
  EXPECT_EQ(Bytes(r.fresh.begin() + 0x22, r.fresh.end()), Bytes(unmoved.begin() + 0x22, unmoved.end()));

  struct Case {
    const char *what;
    uint16_t device;
    void (*change)(Bytes &);
    uint32_t size;
  } cases[] = {
      {"BIOS length byte 0", 0x2532, [](Bytes &f) { f[2] = 0; }, size},
      {"chip family below 12", 0x2422, [](Bytes &) {}, size},
      {"chain cut short", 0x2532, [](Bytes &) {}, 5 * 512},
      {"BIOS longer than the buffer", 0x2532, [](Bytes &f) { f[2] = 0x40; }, size},
  };
  for (const Case &c : cases) {
    SDMDevice dev = Device(c.device);
    Roms roms = MakeRoms(true);
    c.change(roms.fresh);
    EXPECT_EQ(CorePreserveVCXDefaults(&dev, roms.current.data(), roms.fresh.data(), c.size), -1) << c.what;
  }

  // The older form handles the first image and re-checksums it.
  r = MakeRoms(false);
  r.fresh[0x100] ^= 0x40;  // checksum now wrong
  ASSERT_EQ(PreserveFlashDefaultArea(&d, r.current.data(), r.fresh.data(), size), 0);
  sum = 0;
  for (size_t i = 0; i + 2 < 4 * 512; ++i) sum = static_cast<uint8_t>(sum + r.fresh[i]);
  EXPECT_EQ(static_cast<uint8_t>(sum + r.fresh[4 * 512 - 1]), 0);
}

TEST(PreservedAreas, FixedRangesOfAWholeImage) {
  Bytes fresh(0x100000, 0x11), old(0x100000, 0x22);
  EXPECT_EQ(PreserveOptionROMUnusedData(fresh.data(), old.data()), 0);
  for (size_t at : {size_t{0}, size_t{0x3FFFF}, size_t{0x80000}, size_t{0xBFFFF}}) EXPECT_EQ(fresh[at], 0x11) << at;
  for (size_t at : {size_t{0x40000}, size_t{0x7FFFF}, size_t{0xC0000}, size_t{0xFFFFF}})
    EXPECT_EQ(fresh[at], 0x22) << at;
}

}  // namespace

// The NVRAM writer on the simulated adapter: what the adapter holds after
// each outcome (the current image, the image it runs with, the current
// NVRAM copy in the auxiliary image status) and the refusals that write
// nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/AdapterChangeLock.h"
#include "flash/ActiveRegions.h"
#include "flash/ImageStatusFlip.h"
#include "flash/NvramCheck.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/image_status.h"
#include "tests/flash/sim_adapter.h"

namespace {

constexpr uint16_t kVarek = hbatest::kVarekDevice;
constexpr uint16_t kDovo = hbatest::kDovoDevice;
constexpr uint16_t kOrvia = hbatest::kOrviaDevice;

enum Image { kGood, kBadSignature, kBadChecksum, kShort };

std::vector<uint8_t> NvramImage(Image kind) {
  hbatest::flash::Bytes b(512, 0);
  memcpy(b.data(), kind == kBadSignature ? "VCY " : "VCX ", 4);
  for (size_t i = 36; i < 500; ++i) b[i] = static_cast<uint8_t>(i * 3);
  hbatest::flash::FixWord32Checksum(b, 0, 512, 508);
  if (kind == kBadChecksum) b[100] ^= 1;
  return b;
}

class NvramUpdate : public hbatest::SimAdapterTest {
 protected:
  std::vector<uint8_t> nvram(uint32_t kind) {
    std::vector<uint8_t> b(512);
    EXPECT_EQ(SDGetNVRam(device.DeviceHandle, 0, kind, b.data(), 512), SD_STATUS_OK);
    return b;
  }
};

TEST_F(NvramUpdate, OutcomesOnTheAdapter) {
  const std::string reloadFails = "fault.SDReloadNvramAndInitFw = 0x20000074\n";
  struct Case {
    const char *what;
    uint16_t device;
    std::string keys;
    uint16_t activate;
    Image image;
    uint32_t size;
    int32_t result;
    bool written, running;  // the current image, the one the adapter runs with
    uint8_t nvramCopy;      // the auxiliary image status's NVRAM/VPD copy (0: not asked)
  } cases[] = {
      {"activated", kVarek, "", 1, kGood, 512, 51, true, true, 0},
      {"taken at the next reboot", kVarek, "nvram_reload = reboot\n", 1, kGood, 512, 50, true, false, 0},
      // Stored (and current): taken at the next reboot.
      {"reload fails", kVarek, reloadFails, 1, kGood, 512, 50, true, false, 0},
      {"no activation asked", kVarek, reloadFails, 0, kGood, 512, 50, true, false, 0},
      {"copies: activated", kDovo, "", 1, kGood, 512, 51, true, true, 2},
      {"copies: next reboot", kDovo, "nvram_reload = reboot\n", 1, kGood, 512, 50, true, false, 2},
      {"copies: reload fails", kDovo, reloadFails, 1, kGood, 512, 50, true, false, 2},
      // A driver that answers the active regions reads the copy the status
      // names once the firmware reloads; until then the one it ran with.
      {"copies: the driver's answer", kDovo, "active_regions = 01 01 01 01 01 01\n", 1, kGood, 512, 51, true, true, 2},
      {"copies: the driver's answer, reload fails", kDovo, "active_regions = 01 01 01 01 01 01\n" + reloadFails, 1,
       kGood, 512, 50, false, false, 2},
      {"copies: no activation asked", kDovo, reloadFails, 0, kGood, 512, 50, true, false, 2},
      {"single-bank family", kOrvia, "", 1, kGood, 512, 51, true, true, 0},
      {"bad signature", kVarek, "", 1, kBadSignature, 512, -1, false, false, 0},
      {"bad checksum", kDovo, "", 1, kBadChecksum, 512, -1, false, false, 1},
      {"too short for the checks", kVarek, "", 1, kGood, 20, -1, false, false, 0},
      {"write fails", kDovo, "fault.SDUpdateNVRam = 0x20000074\n", 1, kGood, 512, -1, false, false, 1},
      // Answered done, the copy not in use not (or not wholly) written: it
      // reads back otherwise and is never made current.
      {"copies: a lying write", kDovo, "fault.SDUpdateNVRam = 0\n", 1, kGood, 512, -1, false, false, 1},
      {"copies: a torn write", kDovo, "fault.SDUpdateNVRam = torn\n", 1, kGood, 512, -1, false, false, 1},
      {"one copy: a torn write", kVarek, "fault.SDUpdateNVRam = torn x1\n", 1, kGood, 512, -1, false, false, 0},
      {"active regions unknown", kDovo,
       "fault.SDGetActiveRegions = 0xFFFFFFFF\nfault.SDGetOptionRomEx@0x125 = 0x20000074 x1\n", 1, kGood, 512, -20,
       false, false, 1},
      // Written into the copy not in use, which is not made current: the
      // current image stays.
      {"auxiliary status write fails", kDovo, "fault.SDUpdateOptionRomEx2@0x125 = 0x20000074\n", 1, kGood, 512, -1,
       false, false, 1},
      // The second auxiliary header not written: the first is put back.
      {"second auxiliary header fails", kDovo, "fault.SDUpdateOptionRomEx2@0x126 = 0x20000074 x1\n", 1, kGood, 512,
       -1, false, false, 1},
  };
  for (const Case &c : cases) {
    host(c.device, c.keys);
    const std::vector<uint8_t> current = nvram(SD_NVRAM_CURRENT), running = nvram(SD_NVRAM_INITIAL);
    const std::vector<uint8_t> image = NvramImage(c.image);
    EXPECT_EQ(CoreUpdateNVRam(&device, image.data(), c.size, c.activate), c.result) << c.what;
    EXPECT_EQ(nvram(SD_NVRAM_CURRENT), c.written ? image : current) << c.what;
    EXPECT_EQ(nvram(SD_NVRAM_INITIAL), c.running ? image : running) << c.what;
    if (c.nvramCopy) {
      AdapterFlashActiveRegions f = {};
      ASSERT_EQ(CoreGetAdapterFlashActiveRegions(&device, &f), 0) << c.what;
      EXPECT_EQ(f.ActiveVpdNvram, c.nvramCopy) << c.what;
      EXPECT_EQ(f.ActiveBoardConfig, 1) << c.what;
    }
  }
  const std::vector<uint8_t> image = NvramImage(kGood);
  EXPECT_EQ(CoreUpdateNVRam(nullptr, image.data(), 512, 1), -53);
  EXPECT_EQ(CoreUpdateNVRam(&device, nullptr, 512, 1), -1);
}

// A commit takes the NVRAM copies its own change found (under the same
// hold of the adapter's lock) only while nothing changed them: the image
// status flipped in between, or by another process while the lock was not
// held, makes it ask again. The driver goes on naming the copy it started
// with, the headers name the other one already: the commit writes that one
// and leaves the headers as they are (a second flip would make the copy
// written not current).
TEST_F(NvramUpdate, ACommitAsksAgainWhatChangedSinceItsChangeRead) {
  const std::vector<uint8_t> image = NvramImage(kGood);
  auto flipNvramCopyByAnotherProcess = [&] {
    hbatest::flash::StatusHeaderSpec aux;
    aux.mask = 1;
    aux.generation = 5;
    aux.bitmap = 0x02;  // NVRAM and VPD in their secondary copy
    aux.signature = hbatest::flash::kAuxStatusSignature;
    const hbatest::flash::Bytes h = hbatest::flash::BuildImageStatusHeader(aux);
    ASSERT_EQ(SDUpdateOptionRomEx2(device.DeviceHandle, 0, h.data(), 16, 0x125), SD_STATUS_OK);
  };
  for (const bool locked : {true, false}) {
    SCOPED_TRACE(locked ? "the flip within the change" : "another process's flip between");
    host(kDovo, "active_regions = 01 01 01 01 01 01\n");
    uint8_t spare = 0;
    bool pending = true;
    hbacore::AdapterChangeLock lock(locked ? &device : nullptr);
    ASSERT_TRUE(hbacore::NvramCopies(&device, &spare, &pending));
    EXPECT_EQ(spare, 2);
    EXPECT_FALSE(pending);
    if (locked) {
      ActiveRegions regions = {};
      ASSERT_EQ(CoreUpdateAuxImageStatus(&device, &regions, 1, 0x02), 0);
    } else {
      flipNvramCopyByAnotherProcess();
    }
    // The headers name the copy the write goes to already: no second flip.
    uint32_t st = 0;
    EXPECT_EQ(hbacore::CommitNvramImage(&device, image.data(), 512, &st), hbacore::NvramCommit::kDone);
    AdapterFlashActiveRegions f = {};
    ASSERT_EQ(CoreGetAdapterFlashActiveRegions(&device, &f), 0);
    EXPECT_EQ(f.ActiveVpdNvram, 2);
    EXPECT_EQ(nvram(SD_NVRAM_NEXT), image);
  }
}

}  // namespace

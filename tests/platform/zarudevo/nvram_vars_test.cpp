// The stand-in's NVRAM variable map on 256- and 512-byte images and the
// variable calls on the ports of a simulated host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/nvram_vars.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"
#include "tests/support/sandbox.h"

namespace {

using zarudevo::NvramVar;

// Checks where variable ids land, that values survive packing into an image, and that the checksum
// follows a change. The map tests work on plain buffers through nvramVarAt, nvramSetVar and
// nvramGetVar; the NvramVarCalls fixture takes the same path through device handles, where the
// adapter behind the handle decides the image size. wordSum is the yardstick for both: it adds
// little-endian 32-bit words modulo 2^32, so n must be a multiple of 4. A sealed 512-byte image
// sums to 0, while a 256-byte one keeps the low byte of its sum in byte 255.
uint32_t wordSum(const uint8_t *b, size_t n) {
  uint32_t s = 0;
  for (size_t i = 0; i < n; i += 4) s += b[i] | b[i + 1] << 8 | b[i + 2] << 16 | static_cast<uint32_t>(b[i + 3]) << 24;
  return s;
}

// An offset is only right together with its image size: ids 24 and 31 sit at bytes 20 and 27 of
// the large image but at 18 and 25 of the small one. The shift counts up from the byte's lowest
// bit, so id 17 with shift 6 is mask 0x40 in byte 10.
TEST(NvramVarMap, BytesTheLibraryAddresses) {
  struct Case {
    uint32_t id, size;
    uint16_t offset;
    uint8_t bytes, shift;
  } cases[] = {
      {24, 512, 20, 1, 0},  {31, 512, 27, 1, 0},  {24, 256, 18, 1, 0},  {31, 256, 25, 1, 0},
      {35, 512, 28, 1, 0},  {42, 256, 35, 1, 0},  {17, 512, 10, 1, 6},  {17, 256, 10, 1, 6},
      {127, 512, 504, 2, 0}, {128, 512, 506, 2, 0}, {135, 512, 56, 1, 0}, {97, 512, 14, 2, 0},
      // The single variables the small image keeps elsewhere.
      {44, 512, 18, 1, 0},  {44, 256, 26, 1, 0},  {43, 512, 19, 1, 0},  {43, 256, 27, 1, 0},
      {127, 256, 250, 2, 0}, {128, 256, 252, 2, 0},
      // The LUN after a run's name bytes, in both sizes; the last run's LUN.
      {80, 512, 78, 2, 0},  {80, 256, 78, 2, 0},  {184, 512, 288, 2, 0}, {184, 256, 158, 2, 0},
  };
  for (const Case &c : cases) {
    NvramVar v{};
    ASSERT_TRUE(zarudevo::nvramVarAt(c.id, c.size, v)) << c.id;
    EXPECT_EQ(v.offset, c.offset) << c.id << "/" << c.size;
    EXPECT_EQ(v.bytes, c.bytes) << c.id;
    EXPECT_EQ(v.shift, c.shift) << c.id;
  }
  NvramVar v{};
  EXPECT_FALSE(zarudevo::nvramVarAt(0, 512, v));
  EXPECT_FALSE(zarudevo::nvramVarAt(188, 512, v));
  // Ids past any variable, in both sizes.
  for (uint32_t id : {256u, 1000u, 0xFFFFFFFFu}) {
    // The largest id also catches a bound check whose arithmetic wraps, such as id + 1 becoming 0.
    EXPECT_FALSE(zarudevo::nvramVarAt(id, 512, v)) << id;
    EXPECT_FALSE(zarudevo::nvramVarAt(id, 256, v)) << id;
  }
}

TEST(NvramVarMap, VariablesStayOutOfTheAdapterAreasAndApart) {
  // Bytes the adapter keeps itself (and the checksum): no variable there.
  auto reserved512 = [](size_t b) {
    return (b >= 64 && b <= 69) || (b >= 128 && b <= 255) || b == 257 || b == 259 || (b >= 352 && b <= 357) ||
           (b >= 384 && b <= 399) || (b >= 476 && b <= 479) || (b >= 488 && b <= 502) || b >= 508 || b < 6;
  };
  auto reserved256 = [](size_t b) { return b >= 255 || b < 6 || (b >= 64 && b <= 69); };
  for (uint32_t size : {256u, 512u}) {
    // One slot per bit, not per byte, because a variable such as id 17 takes a single bit and
    // leaves the rest of its byte to others. 0 can mean "free" since id 0 is no variable.
    std::vector<uint32_t> owner(size * 8, 0);
    for (uint32_t id = 1; id < 256; ++id) {
      NvramVar v{};
      if (!zarudevo::nvramVarAt(id, size, v)) continue;
      for (uint32_t bit = v.shift; bit < v.shift + v.bits; ++bit) {
        // For id 17 this is 10 * 8 + 6 = 86, and 86 / 8 gives byte 10 back. A two-byte variable
        // runs on into the next byte: id 127 at offset 504 covers bits 4032 to 4047. The bound is
        // asserted first because the same index is used on owner below.
        size_t at = v.offset * 8u + bit;
        ASSERT_LT(at / 8, size) << id;
        EXPECT_FALSE(size == 512 ? reserved512(at / 8) : reserved256(at / 8)) << "id " << id << " byte " << at / 8;
        EXPECT_EQ(owner[at], 0u) << "id " << id << " overlaps id " << owner[at];
        owner[at] = id;
      }
    }
  }
}

TEST(NvramVarMap, ValuesThatDoNotFitAreRefusedAndTheChecksumHolds) {
  std::vector<uint8_t> img(512, 0);
  ASSERT_TRUE(zarudevo::nvramSetVar(img.data(), 512, 17, 1));
  EXPECT_EQ(img[10], 0x40) << "only bit 6";
  // A value wider than its variable is refused and leaves the image as it
  // was, never stored by its low bits.
  const struct {
    uint32_t id, widest;
  } widths[] = {{17, 1}, {22, 0xFF}, {97, 0xFFFF}, {141, 7}, {24, 0xFF}, {80, 0xFFFF}};
  for (const auto &w : widths) {
    ASSERT_TRUE(zarudevo::nvramSetVar(img.data(), 512, w.id, w.widest)) << w.id;
    EXPECT_EQ(zarudevo::nvramGetVar(img.data(), 512, w.id), w.widest) << w.id;
    const std::vector<uint8_t> before = img;
    // One past the widest value has zeros in all the bits that fit: 8 for the three-bit id 141,
    // 0x10000 for id 97. Storing the low bits would clear the variable, which the comparison with
    // the copy would show.
    EXPECT_FALSE(zarudevo::nvramSetVar(img.data(), 512, w.id, w.widest + 1)) << w.id;
    EXPECT_EQ(img, before) << w.id;
  }
  // The congestion policy holds every policy, 4 (defensive) included, beside
  // the virtual lane bit.
  ASSERT_TRUE(zarudevo::nvramSetVar(img.data(), 512, 187, 1));
  // Id 141 still holds 7 from the loop above, so reading back 4 also proves that a set clears the
  // old bits instead of only adding new ones.
  ASSERT_TRUE(zarudevo::nvramSetVar(img.data(), 512, 141, 4));
  EXPECT_EQ(zarudevo::nvramGetVar(img.data(), 512, 141), 4u);
  EXPECT_EQ(zarudevo::nvramGetVar(img.data(), 512, 187), 1u);
  ASSERT_TRUE(zarudevo::nvramSetVar(img.data(), 512, 127, 0x1D7A));
  EXPECT_EQ(img[504], 0x7A);
  EXPECT_EQ(img[505], 0x1D);
  zarudevo::sealNvramOfSize(img.data(), 512);
  EXPECT_EQ(wordSum(img.data(), 512), 0u);

  std::vector<uint8_t> small(256, 0x11);
  zarudevo::sealNvramOfSize(small.data(), 256);
  // Byte 255 is the top byte of the last word and reaches only bits 24 to 31 of the sum, so the
  // low byte expected below does not depend on what it holds.
  small[255] = 0;
  EXPECT_EQ(zarudevo::nvramGetVar(small.data(), 256, 24), 0x11u);
  uint8_t expect = static_cast<uint8_t>(wordSum(small.data(), 256));
  zarudevo::sealNvramOfSize(small.data(), 256);
  EXPECT_EQ(small[255], expect) << "the low byte of the word sum";
}

// Each test gets its own directory, named after the test, with a fleet of two adapters: Old has
// the 256-byte image and New the 512-byte one.
class NvramVarCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::string(HBA_SANDBOX_WORK) + "/zarudevo-nvvars-" + info->name();
    hbatest::runCommand({"/bin/rm", "-rf", dir_});
    hbatest::runCommand({"/bin/mkdir", "-p", dir_});
    setenv("ZARUDEVO_STATE", (dir_ + "/state").c_str(), 1);
    std::string path = dir_ + "/fleet.conf";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a device call can read it.
    std::ofstream(path) << "[adapter Old]\ndevice = 0x2312\nsubvendor = 0x1D7A\nsubsystem = 0x0101\n"
                           "[port Old/0]\nwwpn = 2100001d7a0000aa\n[adapter New]\ndevice = 0x2261\n";
    setenv("ZARUDEVO_FLEET", path.c_str(), 1);
    // Comes after both variables are set, so state built from here on uses this test's paths;
    // TearDown keeps the same order when it removes them.
    zarudevo::testhooks::resetProcessState();
  }
  void TearDown() override {
    unsetenv("ZARUDEVO_FLEET");
    unsetenv("ZARUDEVO_STATE");
    zarudevo::testhooks::resetProcessState();
  }
  std::string dir_;
};

TEST_F(NvramVarCalls, ImagesOfBothSizes) {
  uint32_t old = 0, now = 0;
  ASSERT_EQ(SDOpenDevice(0, &old), SD_STATUS_OK);
  ASSERT_EQ(SDOpenDevice(1, &now), SD_STATUS_OK);
  uint8_t img[512];
  // The filler keeps bytes that a read failed to write from passing as zeros.
  memset(img, 0xEE, sizeof img);
  ASSERT_EQ(SDGetNVRam(old, 0, SD_NVRAM_CURRENT, img, 256), SD_STATUS_OK);
  EXPECT_EQ(img[18], 0x21);
  // The handle selects the layout: for this adapter id 31 is byte 25, the last byte of the
  // configured wwpn, whose first byte 0x21 is at 18.
  EXPECT_EQ(SDGetVariableValue(old, img, 31), 0xAAu);
  EXPECT_EQ(SDGetVariableValue(old, img, 128), 0x0101u);
  EXPECT_EQ(SDGetVariableValue(old, img, 17), 1u) << "node-name flag set";
  EXPECT_EQ(SDGetNVRam(now, 0, SD_NVRAM_CURRENT, img, 256), SD_STATUS_BUFFER_TOO_SMALL);

  ASSERT_EQ(SDGetNVRam(now, 0, SD_NVRAM_CURRENT, img, 512), SD_STATUS_OK);
  EXPECT_EQ(wordSum(img, 512), 0u);
  // Setting a variable also renews the checksum, so callers need no separate seal.
  ASSERT_EQ(SDSetVariableValue(now, img, 135, 4), SD_STATUS_OK);
  EXPECT_EQ(img[56], 4);
  EXPECT_EQ(wordSum(img, 512), 0u) << "sealed again";
  EXPECT_EQ(SDSetVariableValue(now, img, 0, 1), SD_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SDSetVariableValue(now, nullptr, 135, 1), SD_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SDSetVariableValue(0x9999, img, 135, 1), SD_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SDSetVariableValue(now, img, 135, 0x100), SD_STATUS_INVALID_PARAMETER) << "wider than the variable";
  EXPECT_EQ(wordSum(img, 512), 0u);
  // The zero sum alone would not reveal a wrong value that had been sealed again; reading 4 shows
  // that the refused calls, 0x100 with its low byte of 0 included, stored nothing.
  EXPECT_EQ(SDGetVariableValue(now, img, 135), 4u);
}

}  // namespace

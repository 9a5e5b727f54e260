// Version readers of converged multiboot images: the adapter's versions
// from its VPD keywords or the firmware region's version block, an image
// file's version (with or without a package header) and their comparison.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cnaflash/CnaImageVersions.h"
#include "cnaflash/MultibootFirmware.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/vpd_images.h"
#include "tests/flash/sim_adapter.h"

namespace {

// The bytes of region 0x01 asked for through the region reads.
uint64_t gFirmwareRegionBytes = 0;

}  // namespace

// The library's region reads land here (the program's definition wins) and
// go on to the adapter library.
extern "C" uint32_t SDGetOptionRomEx(uint32_t handle, uint32_t reserved, uint8_t *buffer, uint32_t size,
                                     uint32_t region) {
  using Call = uint32_t (*)(uint32_t, uint32_t, uint8_t *, uint32_t, uint32_t);
  static const Call next = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "SDGetOptionRomEx"));
  if (region == 0x01) gFirmwareRegionBytes += size;
  return next(handle, reserved, buffer, size, region);
}

namespace {

using namespace hbatest::flash;

TEST(VpdVersionParts, DotsSplitElseDigitPairs) {
  struct Case {
    const char *text;
    uint8_t parts[3];
  } cases[] = {
      {"1.02.05", {1, 2, 5}},      {"FFV12.08.51", {12, 8, 51}}, {"120851", {12, 8, 51}},
      {"8.01.02", {8, 1, 2}},      {"12.8", {12, 8, 0}},         {"", {0, 0, 0}},
      {"v1208", {12, 8, 0}},       {"300.1.2", {44, 1, 2}},
  };
  for (const Case &c : cases) {
    uint8_t p[3] = {9, 9, 9};
    hbacore::VpdVersionParts(c.text, p);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 3), std::vector<uint8_t>(c.parts, c.parts + 3)) << c.text;
  }
}

class ImageVersionsTest : public hbatest::SimAdapterTest {
 protected:
  void SetUp() override {
    SimAdapterTest::SetUp();
    OSSInitCriticalSection();
  }
  std::string file(const std::string &name, const Bytes &b) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(b.data()),
                                                static_cast<std::streamsize>(b.size()));
    return path;
  }
  void converged(const fixtures::VpdBuilder &vpd) {
    host(0x8001, "[port A/0]\nvpd = " + fixtures::HexText(vpd.bytes()) + "\n");
  }
};

TEST_F(ImageVersionsTest, ExistingVersionsFromTheVpdKeywords) {
  struct Case {
    const char *name;
    std::vector<std::pair<const char *, const char *>> fields;
    int status;
    uint8_t efi[2], firmware[3], multiboot[3];
  } cases[] = {
      {"VV first, split at dots", {{"V1", "03.12"}, {"V3", "8.01.02"}, {"VV", "1.02.05"}, {"RM", "990000"}}, 0,
       {3, 12}, {8, 1, 2}, {1, 2, 5}},
      {"RM without VV", {{"V3", "08.01.02"}, {"RM", "120851"}}, 0, {0, 0}, {8, 1, 2}, {12, 8, 51}},
      {"V9 last, three-digit firmware", {{"V3", "100.002.003"}, {"V9", "140310"}}, 0, {0, 0}, {100, 2, 3},
       {14, 3, 10}},
      {"no multiboot keyword", {{"V1", "03.12"}}, 164, {3, 12}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case &c : cases) {
    fixtures::VpdBuilder vpd;
    vpd.id("CNA").readOnly();
    for (const auto &f : c.fields) vpd.keyword(f.first, f.second);
    vpd.rv(2).end();
    converged(vpd);
    SFlashImageVersion v{};
    EXPECT_EQ(GetExistingCNAFlashImageVersions(&device, &v), c.status) << c.name;
    EXPECT_EQ(std::vector<uint8_t>(v.FcEfiExisting, v.FcEfiExisting + 2), std::vector<uint8_t>(c.efi, c.efi + 2))
        << c.name;
    EXPECT_EQ(std::vector<uint8_t>(v.FcFirmwareExisting, v.FcFirmwareExisting + 3),
              std::vector<uint8_t>(c.firmware, c.firmware + 3))
        << c.name;
    EXPECT_EQ(std::vector<uint8_t>(v.MultibootExisting, v.MultibootExisting + 3),
              std::vector<uint8_t>(c.multiboot, c.multiboot + 3))
        << c.name;
  }
  EXPECT_EQ(GetExistingCNAFlashImageVersions(nullptr, nullptr), 8);
}

TEST_F(ImageVersionsTest, ImageFileVersionsWithAndWithoutPackageHeader) {
  const Bytes image = BuildMultibootImage(TypicalIltSpec());
  Bytes unsigned_ = image;
  unsigned_[0] = 'X';
  struct Case {
    const char *name;
    Bytes bytes;
    int status;
  } cases[] = {
      {"bare", image, 0},
      {"package", WrapInPldmPackage(image), 0},
      {"package header past the file", WrapInPldmPackage(Bytes(), 0x120), 522},
      {"no table", unsigned_, 450},
  };
  for (const Case &c : cases) {
    SFlashImageVersion v{};
    EXPECT_EQ(GetExistingAndNewFlashImageVersions(nullptr, file("image.bin", c.bytes).c_str(), &v), c.status)
        << c.name;
    const std::vector<uint8_t> expect = c.status == 0 ? std::vector<uint8_t>{12, 8, 51} : std::vector<uint8_t>{0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(v.MultibootNew, v.MultibootNew + 3), expect) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(v.BuildYear, 2024) << c.name;
    }
  }
  SFlashImageVersion v{};
  EXPECT_EQ(GetExistingAndNewFlashImageVersions(nullptr, (dir_ + "/missing").c_str(), &v), 1);
}

TEST_F(ImageVersionsTest, PreUpdateComparison) {
  converged(fixtures::VpdBuilder().id("CNA").readOnly().keyword("RM", "120851").rv(2).end());
  const std::string same = file("same.bin", BuildMultibootImage(TypicalIltSpec()));
  IltSpec newer = TypicalIltSpec();
  newer.imageVersion[2] = 52;
  const std::string other = file("other.bin", BuildMultibootImage(newer));
  Bytes bad = BuildMultibootImage(TypicalIltSpec());
  bad[1] = 'X';
  SFlashImageVersion v{};
  EXPECT_EQ(GetFlashImageVersionPreUpdateInfo(&device, same.c_str(), &v), 0);
  v = SFlashImageVersion{};
  EXPECT_EQ(GetFlashImageVersionPreUpdateInfo(&device, other.c_str(), &v), 1);
  EXPECT_GT(CompareCNAFlashImageVersion(&v), 0);
  v = SFlashImageVersion{};
  EXPECT_EQ(GetFlashImageVersionPreUpdateInfo(&device, (dir_ + "/none").c_str(), &v), -1);
  EXPECT_EQ(GetFlashImageVersionPreUpdateInfo(&device, file("bad.bin", bad).c_str(), &v), -2);
  EXPECT_EQ(CompareCNAFlashImageVersion(nullptr), 0);
}

// The firmware region's multiboot block: read alone at its flash offset
// where the region starts the flash (or the layout gives no region with
// room for it); a firmware region further on in the flash is read whole.
TEST_F(ImageVersionsTest, FirmwareBlockInsideTheRegionOrAtItsFlashOffset) {
  Bytes block(64, 0);
  block[0] = 'Z', block[1] = 'M', block[2] = 'B', block[3] = 'V', block[4] = 3, block[5] = 4, block[6] = 5;
  struct Case {
    const char *name;
    std::string layout;
    uint32_t region;
    size_t at;  // of the block inside that region
    uint64_t regionBytes;  // of the firmware region read
  } cases[] = {
      {"first region", "0x01:0x40000, 0x07:0x40000", 0x01, 0x3FFC0, 0},
      {"region after another", "0x07:0x40000, 0x01:0x40000", 0x01, 0x3FFC0, 16 + 0x40000},
      {"short region", "0x01:0x1000, 0x07:0x40000", 0x07, 0x3EFC0, 0},
      {"no firmware region", "0x07:0x40000", 0x07, 0x3FFC0, 0},
  };
  for (const Case &c : cases) {
    Bytes contents(0x40000, 0xFF);
    std::copy(block.begin(), block.end(), contents.begin() + long(c.at));
    char code[16];
    snprintf(code, sizeof code, "0x%X", c.region);
    host(0x2432, "flash_layout = " + c.layout + "\nregion." + code + ".file = " + file("region.bin", contents) + "\n");
    SFlashImageVersion v{};
    gFirmwareRegionBytes = 0;
    EXPECT_EQ(getMBImageVersionInFirmwareFromAdapter(&device, &v), 0) << c.name;
    EXPECT_EQ(std::vector<uint8_t>(v.MultibootExisting, v.MultibootExisting + 3), (std::vector<uint8_t>{3, 4, 5}))
        << c.name;
    EXPECT_EQ(gFirmwareRegionBytes, c.regionBytes) << c.name;
  }
}

}  // namespace

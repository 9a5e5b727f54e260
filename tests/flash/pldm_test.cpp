#include <gtest/gtest.h>

#include "flash/PldmHeader.h"
#include "tests/fixtures/flash_images.h"

using namespace hbatest::flash;

namespace {

TEST(PldmHeader, BothIdentifiersAccepted) {
  Bytes image = BuildMultibootImage(TypicalIltSpec());
  for (int id : {0, 1}) {
    Bytes file = WrapInPldmPackage(image, 0x120, id);
    const uint32_t size = static_cast<uint32_t>(file.size());
    EXPECT_EQ(CoreIsPLDMFwImage(file.data(), size), 1);
    EXPECT_EQ(CoreGetPLDMFwImageHeaderSize(file.data(), size), 0x120);
    uint32_t offset = 0, length = 0;
    ASSERT_EQ(CoreLocatePLDMFlashImage(file.data(), size, &offset, &length), 0);
    EXPECT_EQ(offset, 288u);
    EXPECT_EQ(length, image.size());
    EXPECT_EQ(Bytes(file.begin() + offset, file.end()), image);
  }
}

TEST(PldmHeader, BareImageUsedAsItIs) {
  Bytes image = BuildMultibootImage(TypicalIltSpec());
  const uint32_t size = static_cast<uint32_t>(image.size());
  EXPECT_EQ(CoreIsPLDMFwImage(image.data(), size), 0);
  EXPECT_EQ(CoreGetPLDMFwImageHeaderSize(image.data(), size), 0);
  uint32_t offset = 7, length = 0;
  EXPECT_EQ(CoreLocatePLDMFlashImage(image.data(), size, &offset, &length), 0);
  EXPECT_EQ(offset, 0u);
  EXPECT_EQ(length, size);
}

TEST(PldmHeader, AnyChangedIdentifierByteIsNotAPackage) {
  Bytes file = WrapInPldmPackage(Bytes(64, 0xAB));
  for (size_t i = 0; i < 16; ++i) {
    Bytes bad = file;
    bad[i] ^= 0x01;
    EXPECT_EQ(CoreIsPLDMFwImage(bad.data(), static_cast<uint32_t>(bad.size())), 0) << i;
    EXPECT_EQ(CoreGetPLDMFwImageHeaderSize(bad.data(), static_cast<uint32_t>(bad.size())), 0) << i;
  }
  EXPECT_EQ(CoreIsPLDMFwImage(nullptr, 100), 0);
}

TEST(PldmHeader, RefusedHeaders) {
  const Bytes file = WrapInPldmPackage(Bytes(64, 0xAB), 0x40);  // 0x40 + 64 bytes
  struct Case {
    const char *what;
    uint16_t headerSize;
    size_t fileSize;
  } cases[] = {
      {"header size equals the file size", 0x80, 0x80},
      {"header size beyond the file", 0xFFFF, 0x80},
      {"header size below its own fields", 20, 0x80},
      {"file shorter than the header fields", 0x40, 35},
  };
  for (const Case &c : cases) {
    Bytes bad = file;
    Put16(bad, 17, c.headerSize);
    bad.resize(c.fileSize);
    bad.shrink_to_fit();
    uint32_t offset = 1, length = 1;
    EXPECT_EQ(CoreLocatePLDMFlashImage(bad.data(), static_cast<uint32_t>(bad.size()), &offset, &length),
              c.fileSize < 36 ? 0 : PLDM_STATUS_INVALID_IMAGE)
        << c.what;
  }
}

TEST(PldmHeader, VersionStringReadOnlyInsideTheFile) {
  // A version string length that runs past a short file.
  Bytes file = WrapInPldmPackage(Bytes(), 36 + 4, 0, "1234");
  file[35] = 200;
  file.shrink_to_fit();
  EXPECT_EQ(CoreIsPLDMFwImage(file.data(), static_cast<uint32_t>(file.size())), 1);
}

TEST(OnlineFlashSupport, LibraryVersionRules) {
  struct Case {
    const char *version, *os;
    int supported;
  } cases[] = {
      {"V1.03.05 build 7", "VMkernel 7.0.3", 1},
      {"1.2.9", "VMkernel 7.0.3", 0},
      {"2.0", "VMkernel", 1},
      {"6.04", "Linux 6.1", 1},
      {"6.3", "Linux 6.1", 0},
      {"5.10", "Linux 6.1", 0},
      {"12.0", "Linux 6.1", 1},
      {"7", "Linux", 1},
      {"1.3", "Linux", 0},
      {"", "VMkernel", 0},
      {"  6.4.1", "Linux", 1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(CoreIsOnlineFlashVersionSupported(c.version, c.os), c.supported) << c.version << " on " << c.os;
  EXPECT_EQ(CoreIsOnlineFlashVersionSupported(nullptr, "Linux"), 0);
}

}  // namespace

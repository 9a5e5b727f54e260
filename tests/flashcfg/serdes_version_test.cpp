// The SerDes version record: where each family keeps its version bytes,
// and the file-against-adapter comparison.
#include "flashcfg/SerdesTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SerdesVersion, BytesByFamily) {
  struct {
    uint32_t vcx;
    uint32_t countAt;
    uint8_t major, minor, subminor;
  } cases[] = {
      {12, 8, 0x55, 0x44, 0x44}, {15, 8, 0x55, 0x44, 0x44},      {21, 0x80A, 0x77, 0x66, 0x55},
      {24, 0x80A, 0x77, 0x66, 0x55}, {25, 0x1216, 0x77, 0x66, 0x55}, {27, 0x1216, 0x77, 0x66, 0x55},
  };
  for (auto &c : cases) {
    std::vector<uint8_t> b(0x2000, 0);
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(0x11 * i);
    b[c.countAt] = 0x21;
    b[c.countAt + 1] = 0x01;
    FreeSerdesVersion();
    ASSERT_EQ(RetrieveSerdesVersionOfBuffer(c.vcx, b.data(), b.size(), 0), 0u);
    const SerdesVersion *v = GetSerdesVersion();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->AdapterSignature, 0x33221100u) << c.vcx;
    EXPECT_EQ(v->AdapterMajor, c.major) << c.vcx;
    EXPECT_EQ(v->AdapterMinor, c.minor) << c.vcx;
    EXPECT_EQ(v->AdapterSubminor, c.subminor) << c.vcx;
    EXPECT_EQ(v->EntryCount, 0x121) << c.vcx;
    EXPECT_EQ(v->FileMajor, 0) << c.vcx;
  }
  std::vector<uint8_t> small(0x100, 0);
  EXPECT_EQ(RetrieveSerdesVersionOfBuffer(11, small.data(), small.size(), 0), 7u);
  EXPECT_EQ(RetrieveSerdesVersionOfBuffer(25, small.data(), small.size(), 1), 15u);  // count beyond the buffer
  FreeSerdesVersion();
}

TEST(SerdesVersion, FileAgainstAdapterAsNumbers) {
  struct {
    uint8_t fileMajor, fileMinor, adapterMajor, adapterMinor;
    int sign;
  } cases[] = {
      {10, 1, 9, 1, 1}, {9, 1, 10, 1, -1}, {2, 10, 2, 9, 1}, {2, 3, 2, 3, 0}, {1, 200, 2, 0, -1},
  };
  for (auto &c : cases) {
    std::vector<uint8_t> adapter(0x2000, 0), file(0x2000, 0);
    adapter[7] = c.adapterMajor;
    adapter[6] = c.adapterMinor;
    file[7] = c.fileMajor;
    file[6] = c.fileMinor;
    FreeSerdesVersion();
    ASSERT_EQ(RetrieveSerdesVersionOfBuffer(25, adapter.data(), adapter.size(), 0), 0u);
    ASSERT_EQ(RetrieveSerdesVersionOfBuffer(25, file.data(), file.size(), 1), 0u);
    const int r = CompareSerdesTableVersion();
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << int(c.fileMajor) << "." << int(c.fileMinor);
  }
  FreeSerdesVersion();
  EXPECT_EQ(CompareSerdesTableVersion(), 0);
}

}  // namespace

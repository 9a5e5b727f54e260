// The byte-order helpers: each width read from bytes of any alignment, the
// short-buffer read and the writes back.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/ByteOrder.h"

namespace {

using namespace hbacore;

// One unaligned buffer for every read: 0x01 .. 0x09 from offset 1.
const uint8_t kBytes[] = {0xEE, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x89};
const uint8_t *const kAt = kBytes + 1;

TEST(ByteOrder, ReadsEveryWidthInBothOrders) {
  EXPECT_EQ(Le16(kAt), 0x0201u);
  EXPECT_EQ(Le32(kAt), 0x04030201u);
  EXPECT_EQ(Le64(kAt), 0x0807060504030201ull);
  EXPECT_EQ(Be32(kAt), 0x01020304u);
  EXPECT_EQ(Be64(kAt), 0x0102030405060708ull);
  // The top bit of the last byte read stays a value bit.
  EXPECT_EQ(Le32(kBytes + 6), 0x89080706u);
  EXPECT_EQ(Be32(kBytes + 6), 0x06070889u);
}

TEST(ByteOrder, VariableWidthsAndShortBuffers) {
  struct Case {
    size_t width;
    uint64_t le, be;
  } cases[] = {{0, 0, 0}, {1, 0x01, 0x01}, {3, 0x030201, 0x010203}, {8, 0x0807060504030201ull, 0x0102030405060708ull}};
  for (const Case &c : cases) {
    EXPECT_EQ(LeN(kAt, c.width), c.le) << c.width;
    EXPECT_EQ(BeN(kAt, c.width), c.be) << c.width;
  }
  // Fewer than four bytes at hand: the missing high bytes read as 0, and
  // nothing past them is read.
  EXPECT_EQ(Le32Upto(kAt, 0), 0u);
  EXPECT_EQ(Le32Upto(kAt, 2), 0x0201u);
  EXPECT_EQ(Le32Upto(kAt, 4), 0x04030201u);
  EXPECT_EQ(Le32Upto(kAt, 9), 0x04030201u);
}

TEST(ByteOrder, WritesReadBack) {
  uint8_t b[7] = {0};
  PutLe16(b + 1, 0xA1B2);
  EXPECT_EQ(b[1], 0xB2);
  EXPECT_EQ(Le16(b + 1), 0xA1B2);
  PutLe32(b + 3, 0xC1D2E3F4u);
  EXPECT_EQ(b[3], 0xF4);
  EXPECT_EQ(Le32(b + 3), 0xC1D2E3F4u);
  PutBe32(b + 3, 0xC1D2E3F4u);
  EXPECT_EQ(b[3], 0xC1);
  EXPECT_EQ(Be32(b + 3), 0xC1D2E3F4u);
  EXPECT_EQ(b[0], 0);  // nothing written before the field
}

}  // namespace

// Run buffers: a buffer serves every request up to its size and is replaced
// by a larger one when a request outgrows it, whatever its size (small heap
// blocks and the large region buffers alike); the discovery's failover
// buffers are released and made again on their next use.
#include <gtest/gtest.h>

#include <cstring>

#include "core/RunBuffer.h"

namespace {

TEST(RunBuffer, GrowsAndServesSmallerRequestsForEverySize) {
  struct Case {
    RunBufferId id;
    size_t first, larger;
  };
  const Case cases[] = {
      {RunBufferId::RegionRead, size_t{4} << 10, size_t{256} << 10},    // heap block, then a mapped one
      {RunBufferId::RegionRead, size_t{256} << 10, size_t{512} << 10},  // one mapped buffer after another
      {RunBufferId::PathReply, size_t{8} << 10, size_t{300} << 10},     // heap blocks only
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.id));
    uint8_t *a = RunBuffer(c.id, c.first);
    ASSERT_NE(a, nullptr);
    memset(a, 0x11, c.first);  // writable whole
    EXPECT_EQ(RunBuffer(c.id, c.first / 2), a);
    uint8_t *b = RunBuffer(c.id, c.larger);
    ASSERT_NE(b, nullptr);
    memset(b, 0x22, c.larger);
    EXPECT_EQ(b[c.larger - 1], 0x22);
    EXPECT_EQ(RunBuffer(c.id, c.first), b);  // a smaller request keeps the larger buffer
  }
}

TEST(RunBuffer, DiscoveryBuffersAreReleasedAndMadeAgain) {
  uint8_t *region = RunBuffer(RunBufferId::RegionRead, size_t{512} << 10);
  ASSERT_NE(region, nullptr);
  ASSERT_NE(RunBuffer(RunBufferId::TargetDataReply, size_t{140} << 10), nullptr);
  ReleaseDiscoveryRunBuffers();
  uint8_t *reply = RunBuffer(RunBufferId::TargetDataReply, 64);
  ASSERT_NE(reply, nullptr);
  memset(reply, 0, 64);
  EXPECT_EQ(RunBuffer(RunBufferId::RegionRead, size_t{512} << 10), region);  // kept for the run
}

}  // namespace

// The FEC status the port fec namespace shows: the setting read, or what the
// link speed and a mezzanine board make of it.
#include <gtest/gtest.h>

#include "plugin/port/PhysicalPortFECCmdsProcessor.h"

namespace {

TEST(FecDisplayRule, StatusByPortStateSpeedAndMezzanine) {
  struct Case {
    int read;
    uint8_t mezzanine, state;
    uint32_t speed;
    int shown;
  } cases[] = {
      {0, 1, 0, 0x08, 1},  {0, 1, 1, 0x16, 1},  // a mezzanine board always shows on
      {1, 0, 1, 0x08, 0},  {1, 0, 1, 21, 0},    // an up port below 16 Gbps: off
      {0, 0, 1, 22, 0},    {1, 0, 1, 0x16, 1},  {0, 0, 1, 0x20, 0},  // 16 and 20 Gbps: as read
      {0, 0, 1, 49, 0},    {0, 0, 1, 50, 1},    {0, 0, 1, 0x64, 1},  // from 32 Gbps: on
      {1, 0, 0, 0x08, 1},  {0, 0, 3, 0x64, 0},  // a port whose link is not up: as read
  };
  for (const Case &c : cases)
    EXPECT_EQ(FecDisplayStatus(c.read, c.mezzanine, c.state, c.speed), c.shown)
        << c.read << " " << int(c.mezzanine) << " " << int(c.state) << " " << c.speed;
}

}  // namespace

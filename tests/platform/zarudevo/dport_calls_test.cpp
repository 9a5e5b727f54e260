// The stand-in's D-Port calls (buffers from the response key, the status
// key, the size protocol of the oldest interface, fault scripts) and the
// NVRAM variables a fleet sets in a port's default image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/zarudevo/fleet_model.h"
#include "platform/zarudevo/nvram_vars.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"

namespace {

// Runs D-Port and NVRAM calls against ports described in fleet text and compares the returned
// statuses, bytes and sizes with that text. Both tests use this one directory, so each seeds its
// host before it opens a port. Instances follow the order of the port sections: 0 is A/0 and 1 is
// A/1.
const char kDir[] = HBA_SANDBOX_WORK "/zarudevo-dport";

uint32_t OpenPort(uint32_t instance) {
  uint32_t handle = 0;
  EXPECT_EQ(SDOpenDevice(instance, &handle), SD_STATUS_OK);
  return handle;
}

TEST(ZarudevoDPort, BuffersStatusesSizesAndFaults) {
  zarudevo_test::useFreshHost(kDir, "[adapter A]\n[port A/0]\ndport_response = 0540 6180 ff\n"
                                    "dport_status = 0x20000115\n"
                                    "fault.SDRunDportDiagEx2 = 0x20000067 x1\n[port A/1]\n");
  const uint32_t h = OpenPort(0);
  // One buffer serves the calls in turn, so their order matters: b[72] shows where the 72-byte
  // answer ends only while no longer answer has overwritten its 0xEE.
  std::vector<uint8_t> b(1146, 0xEE);
  EXPECT_EQ(SDRunDportDiagEx(h, 0, b.data()), SD_STATUS_DPORT_FAILED);
  EXPECT_EQ(zarudevo_test::hex(b.data(), 6), "05406180ff00");
  EXPECT_EQ(b[71], 0);
  EXPECT_EQ(b[72], 0xEE);  // 72 bytes only
  EXPECT_EQ(SDRunDportDiagEx2(h, 0, b.data()), SD_STATUS_DEVICE_BUSY);
  EXPECT_EQ(b[72], 0xEE);  // a scripted fault leaves the buffer alone
  // The x1 fault was spent on the call before, so this one gives the port's own answer,
  // zero-filled up to the last of the 1146 bytes.
  EXPECT_EQ(SDRunDportDiagEx2(h, 0, b.data()), SD_STATUS_DPORT_FAILED);
  EXPECT_EQ(b[1145], 0);
  // The size goes in as the room and comes back as the answer's length: 63 is one byte short and
  // 200 is more than enough, yet both come back as 64.
  uint32_t size = 63;
  EXPECT_EQ(SDRunDportDiag(h, 0, b.data(), &size), SD_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 64u);
  size = 200;
  EXPECT_EQ(SDRunDportDiag(h, 0, b.data(), &size), SD_STATUS_DPORT_FAILED);
  EXPECT_EQ(size, 64u);
  EXPECT_EQ(SDRunDportDiag(h, 0, b.data(), nullptr), SD_STATUS_INVALID_PARAMETER);
  const uint32_t quiet = OpenPort(1);
  EXPECT_EQ(SDRunDportDiagEx(quiet, 0, b.data()), SD_STATUS_OK);
  EXPECT_EQ(zarudevo_test::hex(b.data(), 4), "00000000");
  EXPECT_EQ(SDRunDportDiagEx(0x9999, 0, b.data()), SD_STATUS_INVALID_HANDLE);
  zarudevo_test::forgetHost();
}

TEST(ZarudevoDPort, NvramVariablesOfTheDefaultImage) {
  zarudevo_test::useFreshHost(kDir, "[adapter A]\nnvram_vars = 132:1\n[port A/0]\n"
                                    "[port A/1]\nnvram_vars = 132:0, 137:1, 22:3, 22:5\n");
  for (uint32_t instance : {0u, 1u}) {
    const uint32_t h = OpenPort(instance);
    std::vector<uint8_t> image(512, 0);
    ASSERT_EQ(SDGetNVRam(h, 0, 1, image.data(), 512), SD_STATUS_OK);
    EXPECT_EQ(zarudevo::nvramGetVar(image.data(), 512, 132), instance == 0 ? 1u : 0u);
    EXPECT_EQ(zarudevo::nvramGetVar(image.data(), 512, 137), instance == 0 ? 0u : 1u);
    EXPECT_EQ(zarudevo::nvramGetVar(image.data(), 512, 22), instance == 0 ? 8u : 5u);  // the last one written
    // The 128 little-endian words must add up to 0 modulo 2^32, so setting variables has to leave
    // the image's checksum right.
    uint32_t sum = 0;
    for (size_t i = 0; i < 512; i += 4)
      sum += image[i] | image[i + 1] << 8 | image[i + 2] << 16 | static_cast<uint32_t>(image[i + 3]) << 24;
    EXPECT_EQ(sum, 0u);
  }
  zarudevo_test::forgetHost();
  // A value is checked against its own variable: 132 takes 0 or 1 but not 2, and 141 takes 3 but
  // not 8.
  for (const char *bad : {"nvram_vars = 132", "nvram_vars = 0:1", "nvram_vars = 132:0x10000", "nvram_vars = 132:2",
                          "nvram_vars = 141:8"}) {
    zarudevo::ParseResult r = zarudevo::parseFleet(std::string("[adapter A]\n[port A/0]\n") + bad + "\n", "t.conf");
    EXPECT_FALSE(r.ok) << bad;
  }
  EXPECT_TRUE(zarudevo::parseFleet("[adapter A]\n[port A/0]\nnvram_vars = 132:1 , 141 : 3\n", "t.conf").ok);
}

}  // namespace

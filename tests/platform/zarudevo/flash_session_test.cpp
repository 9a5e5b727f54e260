// The stand-in's flash by offset and its flash update session: offsets over
// regions laid back to back, one session per adapter seen by a second
// process, and the scripted answers of the session calls.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/zarudevo/zarudevo.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"

using zarudevo_test::forgetHost;
using zarudevo_test::inChild;
using zarudevo_test::useFreshHost;

namespace {

class FlashSession : public ::testing::Test {
 protected:
  uint32_t host(const std::string &fleet, uint32_t instance = 0) {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    useFreshHost(std::string(HBA_SANDBOX_WORK) + "/zarudevo-session-" + info->name(), fleet);
    uint32_t h = 0;
    EXPECT_EQ(SDOpenDevice(instance, &h), SD_STATUS_OK);
    return h;
  }
  void TearDown() override { forgetHost(); }
};

TEST_F(FlashSession, OffsetsSpanRegionsInLayoutOrder) {
  uint32_t h = host("[adapter A]\nflash_layout = 0x07:4, 0x01:8, 0x82:4\nregion.0x07 = 01 02 03 04\n"
                    "region.0x01 = 11 12 13 14 15 16 17 18\nregion.0x82 = 21 22\n");
  struct Case {
    uint32_t offset, size;
    uint32_t status;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {0, 4, SD_STATUS_OK, {1, 2, 3, 4}},
      {2, 4, SD_STATUS_OK, {3, 4, 0x11, 0x12}},          // across a region boundary
      {10, 6, SD_STATUS_OK, {0x17, 0x18, 0x21, 0x22, 0xFF, 0xFF}},  // the rest 0xFF, up to the end
      {14, 3, SD_STATUS_INVALID_PARAMETER, {0xEE, 0xEE, 0xEE}},     // beyond the flash: nothing read
      {0xFFFFFFFF, 2, SD_STATUS_INVALID_PARAMETER, {0xEE, 0xEE}},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> b(c.size, 0xEE);
    EXPECT_EQ(SDGetOptionRomOffset(h, 0, b.data(), c.size, c.offset), c.status) << c.offset;
    EXPECT_EQ(b, c.bytes) << c.offset;
  }
  h = host("[adapter A]\nflash_layout = 0x01:8\nfault.SDGetOptionRomOffset = 0x20000074 x1\n");
  uint8_t b[4];
  EXPECT_EQ(SDGetOptionRomOffset(h, 0, b, 4, 0), 0x20000074u);
  EXPECT_EQ(SDGetOptionRomOffset(h, 0, b, 4, 0), SD_STATUS_OK);
}

TEST_F(FlashSession, OneSessionPerAdapterAcrossProcesses) {
  uint32_t h = host("[adapter A]\n[port A/0]\n[port A/1]\n[adapter B]\n");
  uint32_t token = 0;
  ASSERT_EQ(SDStartFlashUpdate(h, 0, &token), SD_STATUS_OK);
  EXPECT_EQ(token, 0x5E550001u);
  // Another process, another port of the same adapter: refused; another
  // adapter: its own session.
  EXPECT_EQ(inChild([] {
              uint32_t p1 = 0, b = 0, t = 0;
              if (SDOpenDevice(1, &p1) != SD_STATUS_OK || SDOpenDevice(2, &b) != SD_STATUS_OK) return 2;
              if (SDStartFlashUpdate(p1, 0, &t) != SD_STATUS_SESSION_OPEN) return 3;
              if (SDStartFlashUpdate(b, 0, &t) != SD_STATUS_OK) return 4;
              return SDEndFlashUpdate(b, 0, t) == SD_STATUS_OK ? 0 : 5;
            }),
            0);
  EXPECT_EQ(SDEndFlashUpdate(h, 0, token + 1), SD_STATUS_INVALID_PARAMETER) << "another token";
  EXPECT_EQ(SDEndFlashUpdate(h, 0, token), SD_STATUS_OK);
  EXPECT_EQ(SDEndFlashUpdate(h, 0, token), SD_STATUS_INVALID_PARAMETER) << "no session";
  // Closed in this process, open again from another, with the next token.
  EXPECT_EQ(inChild([] {
              uint32_t p = 0, t = 0;
              if (SDOpenDevice(0, &p) != SD_STATUS_OK) return 2;
              if (SDStartFlashUpdate(p, 0, &t) != SD_STATUS_OK) return 3;
              return t == 0x5E550002u ? 0 : 4;
            }),
            0);
  // That process has ended without closing it: its session ended with it.
  uint32_t again = 0;
  EXPECT_EQ(SDStartFlashUpdate(h, 0, &again), SD_STATUS_OK);
  EXPECT_EQ(again, 0x5E550003u);
  // While this process lives its session stays open for another one.
  EXPECT_EQ(inChild([] {
              uint32_t p = 0, t = 0;
              if (SDOpenDevice(0, &p) != SD_STATUS_OK) return 2;
              return SDStartFlashUpdate(p, 0, &t) == SD_STATUS_SESSION_OPEN ? 0 : 3;
            }),
            0);
  EXPECT_EQ(SDEndFlashUpdate(h, 0, again), SD_STATUS_OK);
}

// A session belongs to the process that opened it: killed, or ended and
// not yet reaped, it holds no session; a session the fleet opened (no
// process of the host) and a session of a process that runs stay open.
TEST_F(FlashSession, ASessionEndsWithItsProcess) {
  uint32_t h = host("[adapter A]\n[adapter B]\nflash_update_session = 0x5E550042\n");
  // Opens the session of adapter A, says so on a pipe, then waits to be killed.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  fflush(nullptr);
  const pid_t holder = fork();
  if (holder == 0) {
    zarudevo::testhooks::resetProcessState();
    close(ready[0]);
    uint32_t p = 0, t = 0;
    const char ok = SDOpenDevice(0, &p) == SD_STATUS_OK && SDStartFlashUpdate(p, 0, &t) == SD_STATUS_OK;
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  close(ready[0]);
  ASSERT_EQ(ok, 1);
  uint32_t token = 0;
  EXPECT_EQ(SDStartFlashUpdate(h, 0, &token), SD_STATUS_SESSION_OPEN) << "its process runs";
  kill(holder, SIGKILL);
  // Ended, not yet reaped: no longer an owner.
  siginfo_t info;
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(holder), &info, WEXITED | WNOWAIT), 0);
  EXPECT_EQ(SDStartFlashUpdate(h, 0, &token), SD_STATUS_OK);
  EXPECT_EQ(token, 0x5E550002u);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(SDEndFlashUpdate(h, 0, token), SD_STATUS_OK);
  // Adapter B's session has no process of this host.
  uint32_t b = 0;
  ASSERT_EQ(SDOpenDevice(1, &b), SD_STATUS_OK);
  EXPECT_EQ(SDStartFlashUpdate(b, 0, &token), SD_STATUS_SESSION_OPEN);
  EXPECT_EQ(SDEndFlashUpdate(b, 0, 0x5E550042u), SD_STATUS_OK);
  EXPECT_EQ(SDStartFlashUpdate(b, 0, &token), SD_STATUS_OK);
}

TEST_F(FlashSession, ScriptedAnswersOfTheSessionCalls) {
  uint32_t h = host("[adapter A]\nfault.SDStartFlashUpdate = 0x20000074 x1\n"
                    "fault.SDOnlineActivateFlashUpdate = 0x20000100 x1\n"
                    "fault.SDSendFlashUpdateFWAttributes = 0x20000066 x1\n");
  uint32_t token = 0;
  EXPECT_EQ(SDStartFlashUpdate(h, 0, &token), 0x20000074u);
  EXPECT_EQ(token, 0u) << "a scripted failure opens no session";
  EXPECT_EQ(SDStartFlashUpdate(h, 0, &token), SD_STATUS_OK);
  EXPECT_EQ(SDSendFlashUpdateFWAttributes(h, 0, 0x1234, 400), SD_STATUS_NOT_SUPPORTED);
  EXPECT_EQ(SDSendFlashUpdateFWAttributes(h, 0, 0x1234, 400), SD_STATUS_OK);
  EXPECT_EQ(SDOnlineActivateFlashUpdate(h, 0), SD_STATUS_RESET_DISABLED);
  EXPECT_EQ(SDOnlineActivateFlashUpdate(h, 0), SD_STATUS_OK);
  EXPECT_EQ(SDStartFlashUpdate(h, 0, nullptr), SD_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SDStartFlashUpdate(0x9999, 0, &token), SD_STATUS_INVALID_HANDLE);
}

}  // namespace

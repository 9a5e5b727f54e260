// Alarm callback table and the reboot question of the API back ends.
#include <gtest/gtest.h>

#include <cstring>

#include "nvram/RebootFlag.h"
#include "zduapi/src/zduapi.h"

namespace {

// Counts how often two callbacks run to see what the alarm table holds, then checks the reboot
// question. The table is global, so the AlarmTest fixture empties it before and after each test
// and resets the counters at the start.
int gCallsA = 0, gCallsB = 0;
void A(uint32_t, uint32_t, uint32_t, const char *) { ++gCallsA; }
void B(uint32_t, uint32_t, uint32_t, const char *) { ++gCallsB; }

struct AlarmTest : ::testing::Test {
  void SetUp() override {
    memset(gAlarmCallbacks, 0, sizeof gAlarmCallbacks);
    gCallsA = gCallsB = 0;
  }
  void TearDown() override { memset(gAlarmCallbacks, 0, sizeof gAlarmCallbacks); }
};

TEST_F(AlarmTest, RegisterOnceCallInSlotOrder) {
  EXPECT_EQ(FC_RegisterAlarmNotificationCallback(nullptr), 2u);
  EXPECT_EQ(FC_RegisterAlarmNotificationCallback(A), 0u);
  // Registering the same callback again succeeds without taking a second slot, so the alarm below
  // reaches it once.
  EXPECT_EQ(FC_RegisterAlarmNotificationCallback(A), 0u);
  FC_GenerateHostNotificationAlarm(1, 13, 0, "text");
  EXPECT_EQ(gCallsA, 1);
  EXPECT_EQ(FC_UnRegisterAlarmNotificationCallback(B), 2u);
  EXPECT_EQ(FC_UnRegisterAlarmNotificationCallback(A), 0u);
  FC_GenerateHostNotificationAlarm(1, 13, 0, nullptr);
  EXPECT_EQ(gCallsA, 1);
}

TEST_F(AlarmTest, ACallbackBehindAnEmptiedSlotIsNotStoredTwice) {
  FC_RegisterAlarmNotificationCallback(A);
  FC_RegisterAlarmNotificationCallback(B);
  FC_UnRegisterAlarmNotificationCallback(A);
  // B sits in slot 1 while slot 0 is empty. The whole table has to be searched before a free slot
  // is taken; stopping at slot 0 would store B twice and count 2.
  EXPECT_EQ(FC_RegisterAlarmNotificationCallback(B), 0u);
  FC_GenerateHostNotificationAlarm(0, 0, 0, nullptr);
  EXPECT_EQ(gCallsB, 1);
  // The emptied slot is free for the next callback.
  EXPECT_EQ(FC_RegisterAlarmNotificationCallback(A), 0u);
  EXPECT_EQ(gAlarmCallbacks[0], A);
  EXPECT_EQ(gAlarmCallbacks[1], B);
}

TEST_F(AlarmTest, TableOf32Slots) {
  for (uint32_t i = 0; i < kZduapiAlarmSlots; ++i)
    gAlarmCallbacks[i] = reinterpret_cast<ZDUAPI_ALARM_CALLBACK>(reinterpret_cast<uintptr_t>(&A) + 0);
  // Every slot holds A: registering it again finds it.
  EXPECT_EQ(FC_RegisterAlarmNotificationCallback(A), 0u);
  EXPECT_EQ(FC_RegisterAlarmNotificationCallback(B), 0xFFFFFFFFu);
}

TEST(RebootQuestion, InverseOfTheNoRebootFlag) {
  // 7 is neither possible answer, so reading 0 or 1 later proves the call wrote it.
  uint8_t required = 7;
  EXPECT_EQ(FC_IsRebootRequired(nullptr), 2u);
  SetNoRebootRequired(1);
  EXPECT_EQ(ZDUAPI_IsRebootRequired(&required), 0u);
  EXPECT_EQ(required, 0);
  SetNoRebootRequired(0);
  EXPECT_EQ(FC_IsRebootRequired(&required), 0u);
  EXPECT_EQ(required, 1);
}

}  // namespace

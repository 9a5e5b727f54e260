// The stand-in's QoS record: the length protocol, range checks, scripted
// faults and settings that persist for later processes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"
#include "tests/support/sandbox.h"

using namespace zarudevo;

namespace {

// Drives SDGetQoS and SDSetQoS against a two-port fleet that is written afresh for each test. Port
// A/0 starts with bandwidth 40 and serves the length, range and persistence checks; port A/1 has
// no QoS keys and carries the scripted faults. Tests open a port by instance number, pass a record
// whose Length states its size, and check the status and the fields that come back. Settings live
// under the directory named by ZARUDEVO_STATE, so the environment must be in place before the
// process state is reset.
class QosCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::string(HBA_SANDBOX_WORK) + "/zarudevo-qos-" + info->name();
    hbatest::runCommand({"/bin/rm", "-rf", dir_});
    hbatest::runCommand({"/bin/mkdir", "-p", dir_});
    setenv("ZARUDEVO_STATE", (dir_ + "/state").c_str(), 1);
    std::string fleet = dir_ + "/fleet.conf";
    // The x1 suffix limits a fault to one call; the SDSetQoS fault has no count and keeps
    // answering.
    std::ofstream(fleet) << "[adapter A]\n[port A/0]\nqos_type = bandwidth\nqos_value = 40\n"
                            "[port A/1]\nfault.SDGetQoS = 0x20000067 x1\nfault.SDSetQoS = 0x20000074\n";
    setenv("ZARUDEVO_FLEET", fleet.c_str(), 1);
    testhooks::resetProcessState();
  }
  void TearDown() override {
    unsetenv("ZARUDEVO_FLEET");
    unsetenv("ZARUDEVO_STATE");
    testhooks::resetProcessState();
  }
  static uint32_t open(uint32_t instance) {
    uint32_t h = 0;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_EQ(SDOpenDevice(instance, &h), SD_STATUS_OK);
    return h;
  }
  static SdQosRecord record(uint32_t length, uint32_t type = 0, uint32_t value = 0) {
    SdQosRecord r = {length, type, value, 0};
    return r;
  }
  std::string dir_;
};

TEST_F(QosCalls, ReadsTheFleetsSettingsAndAnswersAShortRecordWithTheSizeNeeded) {
  uint32_t h = open(0);
  // Type and value start at 7, which matches neither expected result, so the checks pass only if
  // the call fills both fields.
  SdQosRecord r = record(SD_QOS_RECORD_SIZE, 7, 7);
  ASSERT_EQ(SDGetQoS(h, &r), SD_STATUS_OK);
  EXPECT_EQ(r.QosType, SD_QOS_BY_BANDWIDTH);
  EXPECT_EQ(r.QosValue, 40u);
  // One byte short is enough to be refused, and Length then tells the caller what to allocate.
  r = record(SD_QOS_RECORD_SIZE - 1);
  EXPECT_EQ(SDGetQoS(h, &r), SD_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(r.Length, SD_QOS_RECORD_SIZE);
  r = record(8, 1, 50);
  EXPECT_EQ(SDSetQoS(h, &r), SD_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(SDGetQoS(h, nullptr), SD_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SDSetQoS(h, nullptr), SD_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SDGetQoS(0x9999, &r), SD_STATUS_INVALID_HANDLE);
}

TEST_F(QosCalls, SetKeepsValidSettingsForLaterProcessesAndRefusesOutOfRange) {
  uint32_t h = open(0);
  // The accepted setting comes first, so that each refused one after it has something to
  // overwrite. Priority ends at 5, a bandwidth of 101 is too large, and 2 is no known type.
  struct Case {
    uint32_t type, value, status;
  } cases[] = {
      {SD_QOS_BY_PRIORITY, 5, SD_STATUS_OK},          {SD_QOS_BY_PRIORITY, 6, SD_STATUS_INVALID_PARAMETER},
      {SD_QOS_BY_BANDWIDTH, 101, SD_STATUS_INVALID_PARAMETER}, {2, 1, SD_STATUS_INVALID_PARAMETER},
  };
  for (const Case &c : cases) {
    SdQosRecord r = record(SD_QOS_RECORD_SIZE, c.type, c.value);
    EXPECT_EQ(SDSetQoS(h, &r), c.status) << c.type << "/" << c.value;
  }
  // The child opens its own handle and reports by return code: 1 for a failed call, 2 for wrong
  // values. The record starts at 9/9 so that an unfilled one cannot pass.
  EXPECT_EQ(zarudevo_test::inChild([] {
              uint32_t h2 = 0;
              SdQosRecord r = {SD_QOS_RECORD_SIZE, 9, 9, 0};
              if (SDOpenDevice(0, &h2) != 0 || SDGetQoS(h2, &r) != 0) return 1;
              return r.QosType == SD_QOS_BY_PRIORITY && r.QosValue == 5 ? 0 : 2;
            }),
            0)
      << "the refused settings left the accepted ones";
}

TEST_F(QosCalls, ScriptedFaults) {
  uint32_t h = open(1);
  SdQosRecord r = record(SD_QOS_RECORD_SIZE, 1, 10);
  EXPECT_EQ(SDGetQoS(h, &r), SD_STATUS_DEVICE_BUSY);
  EXPECT_EQ(SDGetQoS(h, &r), SD_STATUS_OK);
  EXPECT_EQ(r.QosType, SD_QOS_BY_PRIORITY) << "defaults of a port without QoS keys";
  EXPECT_EQ(r.QosValue, 0u);
  r = record(SD_QOS_RECORD_SIZE, 1, 10);
  EXPECT_EQ(SDSetQoS(h, &r), SD_STATUS_GENERAL_FAILURE);
  // The second failure shows that a fault without a count is not used up by the first call.
  EXPECT_EQ(SDSetQoS(h, &r), SD_STATUS_GENERAL_FAILURE);
}

}  // namespace

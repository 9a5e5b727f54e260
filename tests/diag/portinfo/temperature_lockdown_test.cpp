// The single-port temperature read over chip families, firmware and the
// adapter library's answers; the thresholds; the lockdown kinds over support
// and validity bits, chip family, MPI presence and state and the driver, and
// how the API reports each.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/LockdownModes.h"
#include "diag/BoardTemperature.h"
#include "tests/cli/cli_fixture.h"
#include "tests/diag/stats/stats_fixture.h"
#include "zduapi/src/zduapi.h"

namespace {

using statstest::HandleOf;

// Ports are addressed below by their position in this text: A/0 to A/4 are 0 to 4, and B, C, D and
// E, which name no port, are 5 to 8. A section added in the middle shifts the numbers in the table
// after it. A fault line makes the named adapter call answer with that code.
const char kTemperatureHost[] = R"(
[adapter A]
device = 0x2281
temperature = 45
temperature_fraction = 5
[port A/0]
[port A/1]
fault.SDGetBoardTemp = 0x20000066
[port A/2]
fault.SDGetBoardTemp = 0x2000006F
[port A/3]
fault.SDGetBoardTemp = 0x20000072
[port A/4]
fault.SDGetBoardTemp = 0x20000074
[adapter B]
device = 0x2031
firmware_version = 6.5
fault.SDGetBoardTemp = 0x20000066
[adapter C]
device = 0x8032
[adapter D]
device = 0x2422
[adapter E]
device = 0x2031
temperature = -12
firmware_version = 6.6.0
)";

// The answer 0x20000066 becomes 604 on port 1, yet port 5 carries the same fault and gives 603,
// which shows that the firmware check comes before the adapter call.
TEST(BoardTemperature, ReadByChipFamilyFirmwareAndAnswer) {
  clitest::SimulatedHost host("temperature", kTemperatureHost);
  const struct {
    size_t port;
    int result;
    int16_t degrees, fraction;
    uint16_t status, code;
  } cases[] = {
      {0, 0, 45, 5, 0, 0},
      {1, 604, 0, 0, 0, 604},
      {2, 603, 0, 0, 0, 603},
      {3, 600, 0, 0, 0, 600},
      {4, 601, 0, 0, 0, 601},
      {5, 603, 0, 0, 0, 603},    // firmware before 6.6: no adapter call (it would answer 604)
      {6, 121, 0, 0, 7, 601},    // chip family 22 has no read
      {7, 121, 0, 0, 7, 601},    // nor have the oldest families
      {8, 0, -12, 0, 0, 0},
  };
  for (const auto &c : cases) {
    SDMDevice *d = clitest::SimulatedHost::Port(c.port);
    ASSERT_NE(d, nullptr) << c.port;
    BoardTemperatureInfo record;
    // The record starts as zeros, so the failing rows can expect 0 degrees whether the reader
    // clears those fields or leaves them alone.
    memset(&record, 0, sizeof record);
    EXPECT_EQ(GetAdapterAsicBoardTemperature(d, &record), c.result) << c.port;
    EXPECT_EQ(record.Temperature, c.degrees) << c.port;
    EXPECT_EQ(record.TemperatureFraction, c.fraction) << c.port;
    EXPECT_EQ(record.TemperatureStatus, c.status) << c.port;
    EXPECT_EQ(record.ResultCode, c.code) << c.port;
    // The API's answer is the reader's; no record is needed.
    ZDUAPISDMDevice h = HandleOf(d);
    EXPECT_EQ(FC_GetAdapterAsicBoardTemperature(&h, nullptr), static_cast<uint32_t>(c.result)) << c.port;
  }
  // A missing device is refused with 8 before anything else matters, even when the record is
  // missing too.
  EXPECT_EQ(GetAdapterAsicBoardTemperature(nullptr, nullptr), 8);
}

// The limits themselves still count as normal: with 5 and 100 passed in, 5 and 100 give status 0,
// while 4 gives 1 and 101 gives 2. A failing answer takes precedence over the degrees, since 50
// lies within the limits and still gets status 3 to 6.
TEST(BoardTemperature, ThresholdsAndAnswers) {
  const struct {
    uint32_t answer;
    int16_t degrees;
    uint16_t status, code;
  } cases[] = {
      {0, 101, 2, 0},      {0, 4, 1, 0},         {0, 100, 0, 0},       {0, 5, 0, 0},
      {0, -1, 1, 0},       {0x20000066, 50, 3, 604}, {0x2000006F, 50, 4, 603}, {0x20000072, 50, 5, 600},
      {0x20000074, 50, 6, 601},
  };
  for (const auto &c : cases) {
    // No row expects 99, so an output that the function fails to write is caught.
    uint16_t status = 99, code = 99;
    hbacore::JudgeTemperatureAnswer(c.answer, c.degrees, 5, 100, &status, &code);
    EXPECT_EQ(status, c.status) << c.answer << " " << c.degrees;
    EXPECT_EQ(code, c.code) << c.answer << " " << c.degrees;
  }
}

// A value bit n in the low byte counts when bit n + 24 is set as well. For 0x08000008, bit 3 is
// the value and bit 27 its validity, so the answer is true; 0x000000FF has the eight value bits
// without validity and gives false. Bit 7 pairs with bit 31, the sign bit of a signed word.
TEST(Lockdown, ValueBitsCountOnlyWithTheirValidity) {
  const struct {
    uint32_t flags;
    int bit;
    bool set;
  } cases[] = {{0x01000001, 0, true}, {0x00000001, 0, false}, {0x01000000, 0, false}, {0x08000008, 3, true},
               {0x000000FF, 3, false}, {0x80000080, 7, true}};
  for (const auto &c : cases) EXPECT_EQ(hbacore::LockdownBit(c.flags, c.bit), c.set) << std::hex << c.flags;
}

// Settings of an adapter hold for its ports unless a port overrides them, as A/3 does with
// driver_attributes. Adapter C stands before B here, so C is port 6 and B is port 7. C differs
// from A in lacking bit 0x20 of optionrom_flags, and B in its device number.
const char kLockdownHost[] = R"(
[adapter A]
device = 0x2261
optionrom_flags = 0x21
mpi_version = 2.1.3
driver_attributes = 0x02000000
[port A/0]
lockdown_support = 2
lockdown_fw = 0x08000008
[port A/1]
lockdown_support = 7
lockdown_config = 0x09000008
lockdown_mpi = 0x00000001
[port A/2]
lockdown_support = 1
lockdown_config = 0x09000000
[port A/3]
driver_attributes = 0
lockdown_support = 7
[port A/4]
lockdown_firmware = no
[port A/5]
mpi_version = 255.255.255
[adapter C]
device = 0x2261
optionrom_flags = 0x01
mpi_version = 2.1.3
driver_attributes = 0x02000000
lockdown_support = 7
lockdown_config = 0x01000001
[adapter B]
device = 0x2031
optionrom_flags = 0x21
mpi_version = 2.1.3
driver_attributes = 0x02000000
lockdown_support = 7
lockdown_config = 0x01000001
)";

// Port 1 shows the bit rules at work. Its config word 0x09000008 has validity for bits 0 and 3 but
// a value for bit 3 alone, so kind 0 reports 1. Its MPI word 0x00000001 has a value without
// validity, so kind 2 reports 0.
TEST(Lockdown, KindsOverSupportFamilyMpiAndDriver) {
  clitest::SimulatedHost host("lockdown", kLockdownHost);
  // Per port: the answer and flag of kinds 0, 1, 2 (0x77: untouched), and
  // the API's flags and status words.
  const struct {
    size_t port;
    int result[3];
    uint8_t flag[3];
    // Status words of the API for the same three kinds. The engine's 223, 222 and 121 become 118,
    // 134 and 113, while 221 and 224 both become 0xFFFFFFFF.
    uint32_t api[3];
    uint8_t apiFlag[3];
  } cases[] = {
      {0, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}},
      {1, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}},  // Driver counts when Global is clear
      {2, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},  // validity without value bits
      {3, {223, 223, 223}, {0, 0, 0}, {118, 118, 118}, {0, 0, 0}},
      {4, {222, 222, 222}, {0, 0, 0}, {134, 134, 134}, {0, 0, 0}},
      {5, {224, 224, 224}, {0x77, 0x77, 0x77}, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, {0, 0, 0}},
      {6, {221, 221, 221}, {0x77, 0x77, 0x77}, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, {0, 0, 0}},
      {7, {121, 121, 121}, {0x77, 0x77, 0x77}, {113, 113, 113}, {0, 0, 0}},
  };
  for (const auto &c : cases) {
    SDMDevice *d = clitest::SimulatedHost::Port(c.port);
    ASSERT_NE(d, nullptr) << c.port;
    for (int kind = 0; kind < 3; ++kind) {
      // Neither 0 nor 1, so a flag written as 0 on failure (ports 3 and 4) can be told from one
      // left alone (ports 5 to 7).
      uint8_t flag = 0x77;
      EXPECT_EQ(GetAdapterLockdownMode(d, kind, &flag), c.result[kind]) << c.port << " kind " << kind;
      EXPECT_EQ(flag, c.flag[kind]) << c.port << " kind " << kind;
    }
    ZDUAPISDMDevice h = HandleOf(d);
    AdapterLockdownStatus s;
    // Unlike the engine's reader, the API has to clear the flags of kinds that fail; a flag left
    // alone would show as 0x55.
    memset(&s, 0x55, sizeof s);
    // The call succeeds even when the three kinds fail; their failures are found in the status
    // words.
    ASSERT_EQ(FC_GetLockdownStatus(&h, &s), 0u) << c.port;
    const uint8_t flags[] = {s.ConfigLockdown, s.FwUpdateLockdown, s.MpiLockdown};
    const uint32_t words[] = {s.ConfigStatus, s.FwUpdateStatus, s.MpiStatus};
    for (int kind = 0; kind < 3; ++kind) {
      EXPECT_EQ(words[kind], c.api[kind]) << c.port << " kind " << kind;
      EXPECT_EQ(flags[kind], c.apiFlag[kind]) << c.port << " kind " << kind;
    }
  }
  uint8_t flag = 0x77;
  EXPECT_EQ(GetAdapterLockdownMode(nullptr, 0, &flag), 8);
  EXPECT_EQ(flag, 0x77);
  AdapterLockdownStatus s;
  // The API has its own number for a missing handle, 2, where the engine answers 8 for a missing
  // device.
  EXPECT_EQ(FC_GetLockdownStatus(nullptr, &s), 2u);
}

// These readers take the same ports as the test above but give other answers. Port 5 is refused
// there with 224 and succeeds here; port 3 gives -56 here and 223 there. On port 7 both answer
// 121, but these readers clear the flag while the other leaves it untouched.
TEST(Lockdown, PerKindReadersIgnoreSupportAndMpiButPassFailuresOn) {
  clitest::SimulatedHost host("lockdown-kinds", kLockdownHost);
  using Reader = int (*)(SDMDevice *, uint8_t *);
  // The order must match the flag columns of the table: configuration, firmware, MPI.
  const Reader readers[] = {GetAdapterConfigLockdownMode, GetAdapterFwLockdownMode, GetAdapterMpiDisableMode};
  const struct {
    size_t port;
    // One answer serves the three readers, since on a given port they are expected to succeed or
    // fail alike.
    int result;
    uint8_t flag[3];
  } cases[] = {
      {0, 0, {0, 1, 0}},
      {1, 0, {1, 0, 0}},     // the MPI value bit lacks its validity
      {3, -56, {0, 0, 0}},   // the driver cannot be asked: the state read's answer
      {4, -55, {0, 0, 0}},
      {5, 0, {0, 0, 0}},     // the MPI firmware state is not looked at
      {6, 0, {1, 0, 0}},     // nor its presence
      {7, 121, {0, 0, 0}},
  };
  for (const auto &c : cases) {
    SDMDevice *d = clitest::SimulatedHost::Port(c.port);
    ASSERT_NE(d, nullptr) << c.port;
    for (int kind = 0; kind < 3; ++kind) {
      uint8_t flag = 0x77;
      EXPECT_EQ(readers[kind](d, &flag), c.result) << c.port << " kind " << kind;
      EXPECT_EQ(flag, c.flag[kind]) << c.port << " kind " << kind;
    }
  }
  for (Reader r : readers) {
    uint8_t flag = 0x77;
    EXPECT_EQ(r(nullptr, &flag), 8);
    // The flag is cleared on the failures above but stays untouched when there is no device.
    EXPECT_EQ(flag, 0x77);
  }
}

}  // namespace

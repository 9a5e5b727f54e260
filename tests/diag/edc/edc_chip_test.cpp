// The EDC chip through the library API and the simulated chip's boot
// loader, whose steps are taken in order only.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>

#include <cstring>
#include <string>
#include <vector>

#include "core/CoreLog.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/diag/edc/edc_host.h"
#include "tests/diag/stats/stats_fixture.h"
#include "tests/fixtures/vpd_images.h"
#include "diag/EdcChipset.h"
#include "zduapi/src/FCEdcChipset.h"

namespace {

struct Written {
  uint32_t offset, option, length;
  uint8_t first;
};
std::vector<Written> gWrites;

}  // namespace

// Records every write to the chip, then lets the stand-in take it.
extern "C" uint32_t SDWriteSFPData(uint32_t handle, uint32_t port, uint16_t address, const uint8_t *buffer,
                                   uint32_t length, uint32_t offset, uint32_t option, uint16_t *aux) {
  using Fn = uint32_t (*)(uint32_t, uint32_t, uint16_t, const uint8_t *, uint32_t, uint32_t, uint32_t, uint16_t *);
  static Fn next = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "SDWriteSFPData"));
  gWrites.push_back({offset, option, length, buffer && length ? buffer[0] : uint8_t{0}});
  return next(handle, port, address, buffer, length, offset, option, aux);
}

// An adapter library recent enough for the EDC update.
extern "C" uint32_t SDGetVersion(char *buffer, uint32_t *length) {
  static const char kRecent[] = "v4.0.build30";
  if (!length) return SD_STATUS_INVALID_PARAMETER;
  if (!buffer || *length < sizeof kRecent) {
    *length = sizeof kRecent;
    return SD_STATUS_BUFFER_TOO_SMALL;
  }
  memcpy(buffer, kRecent, sizeof kRecent);
  *length = sizeof kRecent;
  return SD_STATUS_OK;
}

namespace {

std::string HexLine(uint16_t address, uint8_t fill, size_t count, bool badSum = false) {
  std::string line = ":";
  char b[4];
  uint8_t sum = 0;
  auto put = [&](uint8_t v) {
    snprintf(b, sizeof b, "%02X", v);
    line += b;
    sum = static_cast<uint8_t>(sum + v);
  };
  put(static_cast<uint8_t>(count));
  put(static_cast<uint8_t>(address >> 8));
  put(static_cast<uint8_t>(address));
  put(0);
  for (size_t i = 0; i < count; ++i) put(fill);
  put(static_cast<uint8_t>(-sum ^ (badSum ? 1 : 0)));
  return line + "\n";
}

const char *const kHost = edctest::kHost;

struct EdcChip : statstest::StatsTest {};

TEST_F(EdcChip, VersionsAndStatusThroughTheApi) {
  clitest::SimulatedHost host("edc-chip", kHost);
  ZDUAPISDMDevice e0 = statstest::HandleOf(clitest::SimulatedHost::Port(0));
  ZDUAPISDMDevice e1 = statstest::HandleOf(clitest::SimulatedHost::Port(1));
  ZDUAPISDMDevice f0 = statstest::HandleOf(clitest::SimulatedHost::Port(2));
  char *a = nullptr, *b = nullptr;
  uint32_t sa = 0, sb = 0;
  ASSERT_EQ(ZDUAPI_GetEDCChipsetVersion(&e0, 0xA0, &a, &sa, &b, &sb), 0u);
  EXPECT_STREQ(a, "02.07");
  EXPECT_STREQ(b, "01.03");
  EXPECT_EQ(sa, 64u);
  EXPECT_EQ(sb, 64u);
  CoreFree(a);
  CoreFree(b);

  struct Case {
    ZDUAPISDMDevice *port;
    ZDUAPI_STATUS result;
    const char *bytes;
  } cases[] = {
      {&e0, 0, "000102"},
      {&e1, 435, "030000"},  // still counting errors after the second read
      {&f0, 434, nullptr},   // not the EDC board
  };
  for (const Case &c : cases) {
    uint8_t *status = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(ZDUAPI_GetAdapterEDCChipsetStatus(c.port, 0xA0, &status, &size), c.result);
    if (c.bytes) {
      ASSERT_NE(status, nullptr);
      EXPECT_EQ(size, 68u);
      EXPECT_EQ(fixtures::HexText(std::vector<uint8_t>(status, status + 3)), c.bytes);
    }
    CoreFree(status);
  }
  ZDUAPISDMDevice stale = e0;
  stale.DevicePortProperty[7] ^= 0xFF;
  a = b = nullptr;
  EXPECT_EQ(ZDUAPI_GetEDCChipsetVersion(&stale, 0xA0, &a, &sa, &b, &sb), 8u);
  EXPECT_EQ(ZDUAPI_GetEDCChipsetVersion(&f0, 0xA0, &a, &sa, &b, &sb), 434u);
}

TEST_F(EdcChip, BootLoaderTakesItsStepsInOrder) {
  clitest::SimulatedHost host("edc-loader", kHost);
  const uint32_t h = clitest::SimulatedHost::Port(0)->DeviceHandle;
  auto write = [h](std::vector<uint8_t> data, uint32_t offset, uint32_t option) {
    uint16_t aux = 0;
    return SDWriteSFPData(h, 0, 0xA0, data.data(), static_cast<uint32_t>(data.size()), offset, option, &aux);
  };
  std::vector<uint8_t> record(68, 0xFF);
  record[0] = 0x06;
  record[1] = record[2] = 0;
  uint8_t sum = 0;
  for (int i = 1; i < 67; ++i) sum = static_cast<uint8_t>(sum + record[i]);
  record[67] = sum;
  std::vector<uint8_t> badRecord = record;
  badRecord[67] ^= 1;
  struct Step {
    const char *name;
    std::vector<uint8_t> data;
    uint32_t offset, option, status;
  } steps[] = {
      {"erase before entry", {0x03}, 0, 0x8001, SD_STATUS_INVALID_PARAMETER},
      {"entry 1", {0xAA}, 0x7F, 0xC001, 0},
      {"entry 2 out of order", {0x12}, 0x7F, 0xC001, SD_STATUS_INVALID_PARAMETER},
      {"entry 2", {0x55}, 0x7F, 0xC001, 0},
      {"entry 3", {0x12}, 0x7F, 0xC001, 0},
      {"record before erase", record, 0, 0x8000, SD_STATUS_INVALID_PARAMETER},
      {"erase", {0x03}, 0, 0x8001, 0},
      {"validate without records", {0x04}, 0, 0x8001, SD_STATUS_INVALID_PARAMETER},
      {"record", record, 0, 0x8000, 0},
      {"record with a bad checksum", badRecord, 0, 0x8000, SD_STATUS_INVALID_PARAMETER},
      {"start before validate", {0x05}, 0, 0x8001, SD_STATUS_INVALID_PARAMETER},
      {"validate", {0x04}, 0, 0x8001, 0},
      {"start", {0x05}, 0, 0x8001, 0},
      {"start again", {0x05}, 0, 0x8001, SD_STATUS_INVALID_PARAMETER},
  };
  for (const Step &s : steps) EXPECT_EQ(write(s.data, s.offset, s.option), s.status) << s.name;
  // The board EEPROM and the transceiver pages keep their own cases.
  uint8_t page[4];
  uint16_t aux = 0;
  EXPECT_EQ(SDReadSFPData(h, 0, 0xA0, page, 4, 0, 0, &aux), 0u);
  EXPECT_EQ(SDReadSFPData(h, 0, 0xA0, page, 4, 0, 0xC000, &aux), SD_STATUS_INVALID_PARAMETER);
}

TEST_F(EdcChip, UpdateParsesTheWholeFileBeforeTheChipIsTouched) {
  clitest::SimulatedHost host("edc-update", kHost);
  SDMDevice *e0 = clitest::SimulatedHost::Port(0);
  const std::string dir = std::string(HBA_SANDBOX_WORK) + "/cli-edc-update";
  const std::string good = HexLine(0x0100, 0x11, 32) + HexLine(0x0120, 0x22, 32) + ":00000001FF\n";
  std::string crlf;
  for (char ch : good) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  struct Case {
    const char *name, *file;
    std::string text;
    SDMDevice *port;
    int result;
    size_t writes;
  } cases[] = {
      {"good file", "good.hex", good, e0, 0, 7},
      {"CR LF lines", "crlf.hex", crlf, e0, 0, 7},
      {"bad line checksum", "sum.hex", HexLine(0x0100, 0x11, 32, true), e0, 432, 0},
      {"short line", "short.hex", ":2001000011\n", e0, 430, 0},
      {"record left open", "open.hex", HexLine(0x0100, 0x11, 32), e0, 430, 0},
      {"not the EDC board", "good.hex", good, clitest::SimulatedHost::Port(2), 434, 0},
  };
  for (const Case &c : cases) {
    std::ofstream(dir + "/" + c.file, std::ios::binary) << c.text;
    gWrites.clear();
    EXPECT_EQ(UpdateAdapterEDCChipset(c.port, 0xA0, (dir + "/" + c.file).c_str(), 0), c.result) << c.name;
    ASSERT_EQ(gWrites.size(), c.writes) << c.name;
    if (c.writes) {
      // Entry, erase, the one record, validate, start.
      const uint8_t firsts[] = {0xAA, 0x55, 0x12, 0x03, 0x06, 0x04, 0x05};
      for (size_t i = 0; i < c.writes; ++i) EXPECT_EQ(gWrites[i].first, firsts[i]) << c.name << i;
      EXPECT_EQ(gWrites[4].length, 68u) << c.name;
    }
  }
  EXPECT_EQ(UpdateAdapterEDCChipset(e0, 0xA0, (dir + "/none.hex").c_str(), 0), 1);
  EXPECT_EQ(UpdateAdapterEDCChipset(nullptr, 0xA0, (dir + "/good.hex").c_str(), 0), 8);

  // The displays.
  EXPECT_EQ(DisplayAdapterEDCChipsetVersion(e0, 0xA0), 0);
  EXPECT_EQ(DisplayAdapterEDCChipsetStatus(e0, 0xA0), 0);
  EXPECT_EQ(DisplayAdapterEDCChipsetStatus(clitest::SimulatedHost::Port(1), 0xA0), 435);
  EXPECT_EQ(DisplayAdapterEDCChipsetVersion(clitest::SimulatedHost::Port(2), 0xA0), 434);
  Take();
}

}  // namespace

// The stand-in's converged-port data, its board EEPROM and status register
// behind the I2C calls, and ELS echo: the fleet's values, the buffer-size
// protocol, refusals, scripted faults and writes that later processes see.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/zarudevo/fleet_model.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"

using namespace zarudevo;

namespace {

// One small fleet drives the fixture tests, each of which opens a port by instance number and
// compares what the calls return with the values written here. Instances follow the order of the
// sections: 0 is C/0, 1 is C/1 and 2 is the single port of P, which has no [port] section. A
// region reads region/subregion/running/version, and an EEPROM piece reads offset/hex bytes. The
// piece at 2045 fills the last three bytes of a 2048-byte image, so changing these numbers also
// moves the edge cases tested below.
const char kFleet[] = R"(
[adapter C]
device = 0x8031
[port C/0]
cna_general = 0102030405060708090a
cna_dcbx = aabbcc
cna_regions = 0x40/0/1/030405, 0x45/2/0/01, 0x2E/0/1/0a0b0c0d
[target C/0/0]
wwpn = 50:0a:1d:00:00:00:00:01
port_id = 020101
[port C/1]
topology = loop
fault.SDReadSFPData = 0x20000074 x1
fault.SDGetCnaPortData = 0x20000067 x1
[adapter P]
device = 0x2261
board_eeprom = 0/c0ffee, 2045/010203
board_eeprom_status = 0x21
)";

class BoardData : public ::testing::Test {
 protected:
  // The test's name goes into the path, so tests of this fixture do not share a state directory.
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    zarudevo_test::useFreshHost(std::string(HBA_SANDBOX_WORK) + "/zarudevo-board-" + info->name(), kFleet);
  }
  void TearDown() override { zarudevo_test::forgetHost(); }
  // EXPECT, because gtest's ASSERT macros need a function returning void; after a failed open the
  // test runs on with whatever h holds.
  static uint32_t open(uint32_t instance) {
    uint32_t h = 0;
    EXPECT_EQ(SDOpenDevice(instance, &h), SD_STATUS_OK);
    return h;
  }
  // Returns the bytes as hex, or an empty string on any failure, so tables list "" for refusals.
  // The buffer is one byte longer than asked, which keeps its pointer valid for length 0. Static,
  // so that the captureless lambda run in a child process can call it too.
  static std::string read(uint32_t h, uint16_t address, uint32_t offset, uint32_t length, uint32_t option,
                          uint32_t *status) {
    std::vector<uint8_t> b(length + 1, 0x77);
    uint16_t aux = 9;
    *status = SDReadSFPData(h, 0, address, b.data(), length, offset, option, &aux);
    return *status == 0 ? zarudevo_test::hex(b.data(), length) : "";
  }
};

// Needs no host: the text goes straight to the parser.
TEST(BoardDataKeys, ListValuesAreCheckedWhenTheFleetIsRead) {
  struct Case {
    const char *line;
    bool ok;
  } cases[] = {
      {"board_eeprom = 0/00, 2047/ff", true},
      {"board_eeprom = 2046/010203", false},  // past the end
      {"board_eeprom = 2048/00", false},
      {"board_eeprom = 12", false},
      {"board_eeprom = 1/2/03", false},
      {"board_eeprom = 0x10/zz", false},
      {"board_eeprom_status = 0x100", false},
      {"cna_regions = 0x40/0/1/01, 0x45/1/0/0102", true},
      {"cna_regions = 0x40/0/1", false},
      {"cna_regions = 0x40/0/1/0102030405060708090a0b0c0d0e0f1011", false},  // 17 version bytes
      {"cna_regions = 0x10000/0/1/01", false},
  };
  for (const Case &c : cases) {
    // Board keys belong to the adapter and cna keys to a port. Under the wrong section a line
    // could be refused for its place instead of its value.
    std::string section = std::string(c.line).rfind("board", 0) == 0 ? "[adapter A]\n" : "[adapter A]\n[port A/0]\n";
    ParseResult r = parseFleet(section + c.line + "\n", "t.conf");
    EXPECT_EQ(r.ok, c.ok) << c.line << ": " << r.error;
  }
  // Sixteen entries are the most a list may hold. They are all alike and still accepted, so the
  // seventeenth is refused for the count and not as a duplicate.
  std::string sixteen;
  for (int i = 0; i < 16; ++i) sixteen += (i ? ", " : "") + std::string("0x40/0/1/01");
  EXPECT_TRUE(parseFleet("[adapter A]\n[port A/0]\ncna_regions = " + sixteen + "\n", "t.conf").ok);
  EXPECT_FALSE(parseFleet("[adapter A]\n[port A/0]\ncna_regions = " + sixteen + ", 0x40/0/1/01\n", "t.conf").ok);
  // 256 hex digits make 128 bytes, the full size of the general data. The newline is left off so
  // that "aa" below can extend the same value to 129 bytes.
  const std::string general = "[adapter A]\n[port A/0]\ncna_general = " + std::string(128 * 2, 'a');
  EXPECT_TRUE(parseFleet(general + "\n", "t.conf").ok);
  EXPECT_FALSE(parseFleet(general + "aa\n", "t.conf").ok);
}

// Address and option together choose what is read: 0xA0 reaches the board's EEPROM with 0x1000 or
// 0x2000, and 0xE0 reaches the status register with 0x1001 only. A range must fit whole: 2044 + 4
// ends exactly at 2048, while 2045 + 4 is refused and not shortened.
TEST_F(BoardData, TheEepromAnswersItsAddressAndOptionsOnly) {
  uint32_t h = open(2);
  struct Case {
    uint16_t address;
    uint32_t offset, length, option;
    uint32_t status;
    const char *bytes;
  } cases[] = {
      {0xA0, 0, 4, 0x1000, 0, "c0ffee00"},
      {0xA0, 0, 4, 0x2000, 0, "c0ffee00"},
      {0xA0, 2044, 4, 0x1000, 0, "00010203"},
      {0xA0, 2045, 4, 0x1000, SD_STATUS_INVALID_PARAMETER, ""},
      {0xA0, 0, 0, 0x1000, SD_STATUS_INVALID_PARAMETER, ""},
      {0xA0, 0, 4, 0, 0, "03040700"},                     // the transceiver's page, not the board's
      {0xA2, 0, 4, 0x1000, SD_STATUS_NOT_SUPPORTED, ""},
      {0xE0, 0, 1, 0x1001, 0, "21"},
      {0xE0, 1, 1, 0x1001, SD_STATUS_INVALID_PARAMETER, ""},  // written at 1, read at 0
      {0xE0, 0, 1, 0x1000, SD_STATUS_NOT_SUPPORTED, ""},
  };
  for (const Case &c : cases) {
    uint32_t st = 0;
    std::string got = read(h, c.address, c.offset, c.length, c.option, &st);
    // std::hex applies to the offset as well, so a failure at 2044 is printed as 7fc.
    EXPECT_EQ(st, c.status) << std::hex << c.address << " " << c.offset << " " << c.option;
    EXPECT_EQ(got, c.bytes) << std::hex << c.address << " " << c.offset << " " << c.option;
  }
}

TEST_F(BoardData, WritesPersistForLaterProcessesAndRefusalsChangeNothing) {
  uint32_t h = open(2);
  const uint8_t version[] = {'V', ':', '1'};
  uint16_t aux = 9;
  EXPECT_EQ(SDWriteSFPData(h, 0, 0xA0, version, 3, 0x406, 0x1000, &aux), SD_STATUS_OK);
  // aux started at 9, so 0 shows that the call stored it.
  EXPECT_EQ(aux, 0);
  const uint8_t reg = 0x31;
  EXPECT_EQ(SDWriteSFPData(h, 0, 0xE0, &reg, 1, 1, 0x1001, &aux), SD_STATUS_OK);
  // The register takes writes at offset 1 only, the reverse of reading it.
  EXPECT_EQ(SDWriteSFPData(h, 0, 0xE0, &reg, 1, 0, 0x1001, &aux), SD_STATUS_INVALID_PARAMETER);
  // 2046 + 3 is one byte past the end. The child's read at 2044 checks that no part of this write
  // was stored.
  EXPECT_EQ(SDWriteSFPData(h, 0, 0xA0, version, 3, 2046, 0x1000, &aux), SD_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(SDWriteSFPData(h, 0, 0xA0, version, 3, 0, 0, &aux), SD_STATUS_NOT_SUPPORTED);
  // The child reports by exit code, a different number for each failed check. It reads from 0x405,
  // one byte before the write, so the zeros on both sides show that just three bytes changed; it
  // also uses option 0x2000 for data written with 0x1000.
  int rc = zarudevo_test::inChild([] {
    uint32_t child = 0, st = 0;
    if (SDOpenDevice(2, &child) != 0) return 1;
    if (read(child, 0xA0, 0x405, 5, 0x2000, &st) != "00563a3100") return 2;
    if (read(child, 0xE0, 0, 1, 0x1001, &st) != "31") return 3;
    if (read(child, 0xA0, 2044, 4, 0x1000, &st) != "00010203") return 4;
    return 0;
  });
  EXPECT_EQ(rc, 0);
}

TEST_F(BoardData, ScriptedFaultsAnswerOnce) {
  uint32_t h = open(1);
  uint32_t st = 0;
  // Only the status matters here. C has no board_eeprom key, yet its second read succeeds.
  read(h, 0xA0, 0, 1, 0x1000, &st);
  EXPECT_EQ(st, SD_STATUS_GENERAL_FAILURE);
  read(h, 0xA0, 0, 1, 0x1000, &st);
  EXPECT_EQ(st, SD_STATUS_OK);
  uint8_t b[128];
  uint32_t size = sizeof b;
  EXPECT_EQ(SDGetCnaPortData(h, 1, SD_CNA_GENERAL, b, &size), SD_STATUS_DEVICE_BUSY);
  // size is not set again, so the faulted call must have left enough room in it.
  EXPECT_EQ(SDGetCnaPortData(h, 1, SD_CNA_GENERAL, b, &size), SD_STATUS_OK);
}

TEST_F(BoardData, ConvergedPortDataOfEachKind) {
  uint32_t h = open(0);
  // Longer than any reply below, so the 0x77 fill shows where writing stopped.
  std::vector<uint8_t> b(300, 0x77);
  // One byte short. The refusal stores the needed 128 in size, and the next call relies on that.
  uint32_t size = 127;
  EXPECT_EQ(SDGetCnaPortData(h, 0, SD_CNA_GENERAL, b.data(), &size), SD_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 128u);
  EXPECT_EQ(SDGetCnaPortData(h, 0, SD_CNA_GENERAL, b.data(), &size), SD_STATUS_OK);
  EXPECT_EQ(zarudevo_test::hex(b.data(), 12), "0102030405060708090a0000");
  EXPECT_EQ(b[127], 0);
  EXPECT_EQ(b[128], 0x77);
  size = 300;
  EXPECT_EQ(SDGetCnaPortData(h, 0, SD_CNA_DCBX, b.data(), &size), SD_STATUS_OK);
  EXPECT_EQ(size, 256u);
  EXPECT_EQ(zarudevo_test::hex(b.data(), 4), "aabbcc00");
  EXPECT_EQ(b[255], 0);
  EXPECT_EQ(SDGetCnaPortData(h, 0, 4, b.data(), &size), SD_STATUS_INVALID_PARAMETER);

  // The region list: as many entries as the capacity asks for.
  struct Case {
    // capacity and size go in, capacityOut and returned come back in the header. 248 is 8 + 10 *
    // 24, room for ten entries. When either limit is too low, the header's capacity becomes the 3
    // regions that exist and Returned counts those that fitted: 8 + 24 bytes hold one.
    uint32_t capacity, size, status, capacityOut, returned;
  } cases[] = {
      {10, 248, SD_STATUS_OK, 10, 3},
      {3, 8 + 3 * 24, SD_STATUS_OK, 3, 3},
      {2, 248, SD_STATUS_BUFFER_TOO_SMALL, 3, 2},
      {10, 8 + 24, SD_STATUS_BUFFER_TOO_SMALL, 3, 1},  // room in the buffer for one
  };
  for (const Case &c : cases) {
    std::fill(b.begin(), b.end(), 0x77);
    // The capacity travels in the buffer's first four bytes, so it must be stored after the fill
    // and again before every call, since the reply overwrites it.
    memcpy(b.data(), &c.capacity, 4);
    size = c.size;
    EXPECT_EQ(SDGetCnaPortData(h, 0, SD_CNA_REGIONS, b.data(), &size), c.status) << c.capacity << "/" << c.size;
    SdCnaRegionHeader head;
    memcpy(&head, b.data(), sizeof head);
    EXPECT_EQ(head.Capacity, c.capacityOut) << c.capacity << "/" << c.size;
    EXPECT_EQ(head.Returned, c.returned) << c.capacity << "/" << c.size;
    EXPECT_EQ(b[c.size], 0x77) << "nothing written past the buffer";
  }
  memcpy(b.data(), &cases[0].capacity, 4);
  size = 248;
  ASSERT_EQ(SDGetCnaPortData(h, 0, SD_CNA_REGIONS, b.data(), &size), SD_STATUS_OK);
  // On success size shrinks from 248 to the 80 bytes used.
  EXPECT_EQ(size, 8u + 3 * 24);
  SdCnaRegionEntry e[3];
  memcpy(e, b.data() + 8, sizeof e);
  EXPECT_EQ(e[0].Region, 0x40);
  EXPECT_EQ(e[0].Running, 1);
  EXPECT_EQ(e[0].VersionLength, 3);
  // One byte more than the version's three, to show the zero after it.
  EXPECT_EQ(zarudevo_test::hex(e[0].Version, 4), "03040500");
  EXPECT_EQ(e[1].Region, 0x45);
  EXPECT_EQ(e[1].SubRegion, 2);
  EXPECT_EQ(e[1].Running, 0);
  EXPECT_EQ(e[2].Region, 0x2E);
  EXPECT_EQ(e[2].VersionLength, 4);
  EXPECT_EQ(zarudevo_test::hex(e[2].Version, 4), "0a0b0c0d");

  // P is refused for the kind of port, not for a missing key: C/1 has no cna_general either and
  // gets an answer.
  uint32_t plain = open(2);
  size = 128;
  EXPECT_EQ(SDGetCnaPortData(plain, 0, SD_CNA_GENERAL, b.data(), &size), SD_STATUS_NOT_SUPPORTED);
}

TEST_F(BoardData, ElsEchoAnswersTheRequestFromReachablePorts) {
  uint32_t h = open(0), loop = open(1);
  std::vector<uint8_t> request = {0x10, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  // A port name fills all eight address bytes, a port id the first three. These two name the same
  // target, C/0/0.
  SdElsAddress byWwpn = {SD_ADDRESS_PORT_WWN, {0x50, 0x0a, 0x1d, 0, 0, 0, 0, 1}, 0};
  SdElsAddress byId = {SD_ADDRESS_PORT_ID, {0x02, 0x01, 0x01}, 0};
  SdElsAddress fabric = {SD_ADDRESS_PORT_ID, {0xFF, 0xFF, 0xFD}, 0};
  SdElsAddress stranger = {SD_ADDRESS_PORT_WWN, {0x50, 0x0a, 0x1d, 0, 0, 0, 0, 2}, 0};
  struct Case {
    const char *name;
    uint32_t handle;
    const SdElsAddress *to;
    // room is the buffer size passed in, size the value expected back: 12 when answered or when
    // the buffer is too short, and the untouched 64 when there is no such port.
    uint32_t room, status, size;
  } cases[] = {
      {"port name", h, &byWwpn, 64, SD_STATUS_OK, 12},
      {"port id", h, &byId, 12, SD_STATUS_OK, 12},
      {"fabric controller", h, &fabric, 64, SD_STATUS_OK, 12},
      {"no fabric on a loop", loop, &fabric, 64, SD_STATUS_NO_SUCH_TARGET, 64},
      {"unknown port", h, &stranger, 64, SD_STATUS_NO_SUCH_TARGET, 64},
      {"short answer buffer", h, &byWwpn, 11, SD_STATUS_BUFFER_TOO_SMALL, 12},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> response(64, 0x77);
    uint32_t size = c.room;
    EXPECT_EQ(SDSendElsEcho(c.handle, 0, c.to, request.data(), 12, response.data(), &size), c.status) << c.name;
    EXPECT_EQ(size, c.size) << c.name;
    if (c.status == SD_STATUS_OK) {
      // The answer has 02 in place of the request's 0x10 and repeats the eight payload bytes. The
      // thirteenth byte is still fill, so nothing was written past the 12.
      EXPECT_EQ(zarudevo_test::hex(response.data(), 13), "02000000010203040506070877") << c.name;
    }
  }
  std::vector<uint8_t> response(64);
  uint32_t size = 64;
  request[0] = 0x11;
  EXPECT_EQ(SDSendElsEcho(h, 0, &byWwpn, request.data(), 12, response.data(), &size), SD_STATUS_INVALID_PARAMETER);
  // The right command byte is put back so that the next refusal can only come from the length, 3
  // bytes being less than the four that precede the payload.
  request[0] = 0x10;
  EXPECT_EQ(SDSendElsEcho(h, 0, &byWwpn, request.data(), 3, response.data(), &size), SD_STATUS_INVALID_PARAMETER);
}

}  // namespace

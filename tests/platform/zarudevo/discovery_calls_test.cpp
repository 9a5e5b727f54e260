// The stand-in's discovery calls: the SCSI target model and its scripted
// sense data, the buffer-size protocols of the port database and the remote
// and secure port information, event delivery across processes, the CT
// pass-through and the failover driver's answers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"
#include "tests/support/sandbox.h"

using namespace zarudevo;

namespace {

const char kFleet[] = R"(
[adapter A]
device = 0x2281
[port A/0]
wwpn = 21:00:00:00:00:00:0a:00
port_id = 0a0000
events = 3, 2, 5
[target A/0/0]
wwpn = 50:00:00:00:00:00:00:01
port_id = 0b0001
vendor = ACME
product = BIGARRAY
serial = SER-0001
security = on
[lun A/0/0/0]
[lun A/0/0/1]
state = passive
[lun A/0/0/2]
state = nomedium
[lun A/0/0/3]
state = reserved
[lun A/0/0/5]
blocks = 8589934592
block_size = 4096
wwuln = 600a1d70000102030405060708090a0b
[lun A/0/0/300]
fault.TestUnitReady = sense:6/0x29/0x00 x2
[target A/0/1]
wwpn = 50:00:00:00:00:00:00:02
port_id = 0b0002
type = nvme
lun_count = 3
fault.Inquiry = 0x20000067 x1
[target A/0/2]
wwpn = 50:00:00:00:00:00:00:03
port_id = 0b0003
presence = hidden
[target A/0/3]
wwpn = 50:00:00:00:00:00:00:04
port_id = 0b0004
presence = fabric
[port A/1]
topology = loop
)";

class DiscoveryCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::string(HBA_SANDBOX_WORK) + "/zarudevo-disc-" + info->name();
    hbatest::runCommand({"/bin/rm", "-rf", dir_});
    hbatest::runCommand({"/bin/mkdir", "-p", dir_});
    setenv("ZARUDEVO_STATE", (dir_ + "/state").c_str(), 1);
    std::string fleet = dir_ + "/fleet.conf";
    std::ofstream(fleet) << kFleet;
    setenv("ZARUDEVO_FLEET", fleet.c_str(), 1);
    testhooks::resetProcessState();
    ASSERT_EQ(SDOpenDevice(0, &h_), SD_STATUS_OK);
  }
  void TearDown() override {
    unsetenv("ZARUDEVO_FLEET");
    unsetenv("ZARUDEVO_STATE");
    testhooks::resetProcessState();
  }

  static SdScsiAddress at(uint8_t target, uint16_t lun) { return zarudevo_test::wwpnAddress(target, lun); }

  struct Reply {
    uint32_t status;
    uint8_t key, asc, ascq;
    std::vector<uint8_t> data;
  };
  Reply send(uint8_t target, uint16_t lun, std::vector<uint8_t> cdb, uint32_t length = 64) {
    SdScsiAddress a = at(target, lun);
    Reply r;
    r.data.assign(length, 0xEE);
    uint8_t sense[80];
    std::memset(sense, 0, sizeof sense);
    r.status = SDSendScsiPassThruFC(h_, &a, cdb.data(), static_cast<uint32_t>(cdb.size()), nullptr, 0,
                                    length ? r.data.data() : nullptr, length, sense, sizeof sense);
    r.key = sense[2] & 0xF;
    r.asc = sense[12];
    r.ascq = sense[13];
    return r;
  }

  static int inChild(const std::function<int()> &fn) { return zarudevo_test::inChild(fn); }

  std::string dir_;
  uint32_t h_ = 0;
};

const std::vector<uint8_t> kTur = {0, 0, 0, 0, 0, 0};

TEST_F(DiscoveryCalls, TestUnitReadyAnswersByLunState) {
  struct Case {
    uint16_t lun;
    uint32_t status;
    uint8_t key, asc, ascq;
  } cases[] = {
      {0, SD_STATUS_OK, 0, 0, 0},
      {1, SD_STATUS_CHECK_CONDITION, 2, 0x04, 0x0B},  // passive path
      {2, SD_STATUS_CHECK_CONDITION, 2, 0x3A, 0x00},  // no medium
      {3, SD_STATUS_RESERVATION_CONFLICT, 0, 0, 0},
      {4, SD_STATUS_CHECK_CONDITION, 5, 0x25, 0x00},  // no such LUN
  };
  for (const Case &c : cases) {
    Reply r = send(1, c.lun, kTur, 0);
    EXPECT_EQ(r.status, c.status) << "LUN " << c.lun;
    EXPECT_EQ(r.key, c.key) << "LUN " << c.lun;
    EXPECT_EQ(r.asc, c.asc) << "LUN " << c.lun;
    EXPECT_EQ(r.ascq, c.ascq) << "LUN " << c.lun;
  }
  // Fabric-only ports are not logged in; hidden ones are.
  EXPECT_EQ(send(4, 0, kTur, 0).status, SD_STATUS_NO_SUCH_TARGET);
  EXPECT_EQ(send(3, 0, kTur, 0).status, SD_STATUS_CHECK_CONDITION);
}

TEST_F(DiscoveryCalls, ScriptedSenseIsCountedAndSurvivesTheProcess) {
  Reply r = send(1, 300, kTur, 0);
  EXPECT_EQ(r.status, SD_STATUS_CHECK_CONDITION);
  EXPECT_EQ(r.key, 6);
  EXPECT_EQ(r.asc, 0x29);
  // The second answer is used up by another process; then the LUN is ready.
  EXPECT_EQ(inChild([&] {
              uint32_t h = 0;
              if (SDOpenDevice(0, &h) != 0) return 10;
              return send(1, 300, kTur, 0).status == SD_STATUS_CHECK_CONDITION ? 0 : 11;
            }),
            0);
  EXPECT_EQ(send(1, 300, kTur, 0).status, SD_STATUS_OK);
  // A target's script covers all its LUNs (and every call carrying the command).
  SdScsiAddress a = at(2, 1);
  uint8_t inq[36];
  EXPECT_EQ(SDSendScsiInquiryCmdFC(h_, &a, inq, sizeof inq, nullptr, 0), SD_STATUS_DEVICE_BUSY);
  EXPECT_EQ(SDSendScsiInquiryCmdFC(h_, &a, inq, sizeof inq, nullptr, 0), SD_STATUS_OK);
}

TEST_F(DiscoveryCalls, InquiryStandardAndVitalProductPages) {
  Reply std36 = send(1, 0, {0x12, 0, 0, 0, 36, 0}, 36);
  ASSERT_EQ(std36.status, SD_STATUS_OK);
  EXPECT_EQ(std36.data[0], 0x00);
  EXPECT_EQ(std::string(std36.data.begin() + 8, std36.data.begin() + 32), "ACME    BIGARRAY        ");
  // A LUN the target does not have: qualifier 3, the target's identity.
  Reply none = send(1, 9, {0x12, 0, 0, 0, 36, 0}, 36);
  ASSERT_EQ(none.status, SD_STATUS_OK);
  EXPECT_EQ(none.data[0], 0x7F);
  EXPECT_EQ(std::string(none.data.begin() + 8, none.data.begin() + 12), "ACME");

  Reply serial = send(1, 0, {0x12, 1, 0x80, 0, 64, 0});
  ASSERT_EQ(serial.status, SD_STATUS_OK);
  EXPECT_EQ(serial.data[1], 0x80);
  ASSERT_EQ(serial.data[3], 8);
  EXPECT_EQ(std::string(serial.data.begin() + 4, serial.data.begin() + 12), "SER-0001");
  // Bytes past the page are left as the caller had them.
  EXPECT_EQ(serial.data[12], 0xEE);

  Reply id = send(1, 5, {0x12, 1, 0x83, 0, 64, 0});
  ASSERT_EQ(id.status, SD_STATUS_OK);
  EXPECT_EQ(id.data[1], 0x83);
  ASSERT_EQ(id.data[7], 16);  // the designator's length at byte 7, the NAA name from byte 8
  EXPECT_EQ(id.data[8], 0x60);
  EXPECT_EQ(id.data[23], 0x0B);
  // A short allocation length cuts the page.
  Reply cut = send(1, 5, {0x12, 1, 0x83, 0, 10, 0});
  EXPECT_EQ(cut.status, SD_STATUS_OK);
  EXPECT_EQ(cut.data[10], 0xEE);

  Reply bad = send(1, 0, {0x12, 1, 0x99, 0, 64, 0});
  EXPECT_EQ(bad.status, SD_STATUS_CHECK_CONDITION);
  EXPECT_EQ(bad.key, 5);
  EXPECT_EQ(bad.asc, 0x24);
}

TEST_F(DiscoveryCalls, ReportLunsAddressingAndTruncation) {
  SdScsiAddress a = at(1, 0);
  std::vector<uint8_t> buf(8 + 8 * 16, 0);
  ASSERT_EQ(SDSendScsiReportLunsCmdFC(h_, &a, buf.data(), static_cast<uint32_t>(buf.size()), nullptr, 0),
            SD_STATUS_OK);
  ASSERT_EQ(buf[3], 6 * 8);  // LUNs 0, 1, 2, 3, 5, 300
  EXPECT_EQ(buf[8 + 4 * 8 + 1], 5);
  EXPECT_EQ(buf[8 + 5 * 8], 0x41);  // flat space addressing of LUN 300
  EXPECT_EQ(buf[8 + 5 * 8 + 1], 300 & 0xFF);
  // Room for two entries: the list is cut, the header still counts all six.
  std::vector<uint8_t> small(8 + 16, 0);
  EXPECT_EQ(SDSendScsiReportLunsCmdFC(h_, &a, small.data(), static_cast<uint32_t>(small.size()), nullptr, 0),
            SD_STATUS_PARTIAL_LUN_LIST);
  EXPECT_EQ(small[3], 6 * 8);
  // NVMe namespaces of lun_count appear as LUNs 0..2.
  SdScsiAddress n = at(2, 0);
  ASSERT_EQ(SDSendScsiReportLunsCmdFC(h_, &n, buf.data(), static_cast<uint32_t>(buf.size()), nullptr, 0),
            SD_STATUS_OK);
  EXPECT_EQ(buf[3], 3 * 8);
}

// A LUN list longer than the replies the model keeps in place: every entry
// arrives, in order, and a short buffer still gets the whole count.
// A host of its own with one target of port name `wwpn` (and `keys`) on its
// first port, which is opened; the handle and the address of LUN 0.
struct OneTarget {
  uint32_t h = 0;
  SdScsiAddress a;
};
OneTarget openOneTarget(const std::string &name, const uint8_t (&wwpn)[8], const std::string &keys) {
  std::string text;
  for (uint8_t b : wwpn) {
    char pair[3];
    snprintf(pair, sizeof pair, "%02x", b);
    text += pair;
  }
  zarudevo_test::useFreshHost(std::string(HBA_SANDBOX_WORK) + "/" + name,
                              "[adapter A]\n[port A/0]\n[target A/0/0]\nwwpn = " + text + "\n" + keys);
  OneTarget t;
  EXPECT_EQ(SDOpenDevice(0, &t.h), SD_STATUS_OK);
  std::memset(&t.a, 0, sizeof t.a);
  t.a.AddressType = SD_ADDRESS_PORT_WWN;
  std::memcpy(t.a.Address, wwpn, 8);
  return t;
}

TEST(DiscoveryCallsLongReply, ReportLunsOfManyLuns) {
  const uint8_t w[8] = {0x50, 0, 0, 0, 0, 0, 0, 1};
  OneTarget t = openOneTarget("zarudevo-disc-long-luns", w, "lun_count = 40\n[lun A/0/0/300]\n");
  const uint32_t h = t.h;
  SdScsiAddress a = t.a;
  std::vector<uint8_t> buf(8 + 8 * 64, 0xEE);
  ASSERT_EQ(SDSendScsiReportLunsCmdFC(h, &a, buf.data(), static_cast<uint32_t>(buf.size()), nullptr, 0),
            SD_STATUS_OK);
  EXPECT_EQ(buf[2] << 8 | buf[3], 41 * 8);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 8 + i * 8, buf.begin() + 16 + i * 8),
              (std::vector<uint8_t>{0, static_cast<uint8_t>(i), 0, 0, 0, 0, 0, 0}))
        << "entry " << i;
  }
  EXPECT_EQ(buf[8 + 40 * 8], 0x41);
  EXPECT_EQ(buf[8 + 40 * 8 + 1], 300 & 0xFF);
  std::vector<uint8_t> small(8 + 8 * 2, 0);
  EXPECT_EQ(SDSendScsiReportLunsCmdFC(h, &a, small.data(), static_cast<uint32_t>(small.size()), nullptr, 0),
            SD_STATUS_PARTIAL_LUN_LIST);
  EXPECT_EQ(small[2] << 8 | small[3], 41 * 8);
  EXPECT_EQ(small[8 + 8 + 1], 1);
  zarudevo_test::forgetHost();
}

// Without a `serial` key the unit serial number is made of the target's port
// name: "ZS" and its last four bytes in upper-case hex.
TEST(DiscoveryCallsDefaultSerial, UnitSerialIsMadeOfThePortName) {
  const uint8_t w[8] = {0x50, 0x0a, 0x1d, 0x00, 0x01, 0x00, 0xab, 0xcd};
  OneTarget t = openOneTarget("zarudevo-disc-default-serial", w, "lun_count = 1\n");
  const uint8_t cdb[6] = {0x12, 1, 0x80, 0, 64, 0};
  std::vector<uint8_t> page(64, 0xEE);
  uint8_t sense[32];
  ASSERT_EQ(SDSendScsiPassThruFC(t.h, &t.a, cdb, 6, nullptr, 0, page.data(), 64, sense, sizeof sense), SD_STATUS_OK);
  ASSERT_EQ(page[3], 10);
  EXPECT_EQ(std::string(page.begin() + 4, page.begin() + 14), "ZS0100ABCD");
  EXPECT_EQ(page[14], 0xEE);
  zarudevo_test::forgetHost();
}

TEST_F(DiscoveryCalls, ReadCapacityTenCapsAndSixteenReportsLargeLuns) {
  SdScsiAddress a = at(1, 5);
  uint8_t rc10[8];
  ASSERT_EQ(SDSendScsiReadCapacityCmdFC(h_, &a, rc10, sizeof rc10, nullptr, 0), SD_STATUS_OK);
  EXPECT_EQ(std::vector<uint8_t>(rc10, rc10 + 8), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0x10, 0}));
  Reply rc16 = send(1, 5, {0x9E, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0}, 32);
  ASSERT_EQ(rc16.status, SD_STATUS_OK);
  // 2^33 blocks: last LBA 0x1FFFFFFFF.
  EXPECT_EQ(std::vector<uint8_t>(rc16.data.begin(), rc16.data.begin() + 12),
            (std::vector<uint8_t>{0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0x10, 0}));
  // Default capacity: 1 GiB of 512-byte blocks.
  SdScsiAddress d = at(1, 0);
  ASSERT_EQ(SDSendScsiReadCapacityCmdFC(h_, &d, rc10, sizeof rc10, nullptr, 0), SD_STATUS_OK);
  EXPECT_EQ(std::vector<uint8_t>(rc10, rc10 + 8), (std::vector<uint8_t>{0, 0x1F, 0xFF, 0xFF, 0, 0, 2, 0}));
  // Reservation conflict and a buffer shorter than the data.
  SdScsiAddress r = at(1, 3);
  EXPECT_EQ(SDSendScsiReadCapacityCmdFC(h_, &r, rc10, sizeof rc10, nullptr, 0), SD_STATUS_RESERVATION_CONFLICT);
  EXPECT_EQ(send(1, 0, {0x9E, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0}, 16).status, SD_STATUS_DATA_OVERRUN);
}

TEST_F(DiscoveryCalls, PortDatabaseModesAndBufferSize) {
  // Known: the discovered and the hidden ports (three); one entry fits in 300 bytes.
  std::vector<uint8_t> head(300, 0);
  EXPECT_EQ(SDGetPortDatabase(h_, SD_PDB_KNOWN, head.data(), 300), SD_STATUS_BUFFER_TOO_SMALL);
  SdPortDatabaseHeader hd;
  std::memcpy(&hd, head.data(), sizeof hd);
  EXPECT_EQ(hd.Total, 3u);
  EXPECT_EQ(hd.Returned, 1u);
  std::vector<uint8_t> all(8 + 3 * 292, 0);
  ASSERT_EQ(SDGetPortDatabase(h_, SD_PDB_KNOWN, all.data(), static_cast<uint32_t>(all.size())), SD_STATUS_OK);
  SdPortDatabaseEntry e;
  std::memcpy(&e, all.data() + 8 + 292, sizeof e);
  EXPECT_EQ(e.PortWWN[7], 2);
  EXPECT_TRUE(e.Flags & SD_PDB_FLAG_NVME);
  ASSERT_EQ(SDGetPortDatabase(h_, SD_PDB_FABRIC, head.data(), 300), SD_STATUS_OK);
  std::memcpy(&hd, head.data(), sizeof hd);
  EXPECT_EQ(hd.Total, 1u);
  ASSERT_EQ(SDGetPortDatabase(h_, SD_PDB_LOOP, head.data(), 300), SD_STATUS_OK);
  std::memcpy(&hd, head.data(), sizeof hd);
  EXPECT_EQ(hd.Total, 0u);
  EXPECT_EQ(SDGetPortDatabase(h_, 9, head.data(), 300), SD_STATUS_INVALID_PARAMETER);
  // The discovered-port list holds the two discovered targets only.
  DiscTargetProperty d;
  ASSERT_EQ(SDGetDiscTargetProperty(h_, 0, 1, 0, &d), SD_STATUS_OK);
  EXPECT_EQ(d.TargetType, 2);
  EXPECT_EQ(d.PortType, 1);
  EXPECT_EQ(SDGetDiscTargetProperty(h_, 0, 2, 0, &d), SD_STATUS_INVALID_PARAMETER);
}

TEST_F(DiscoveryCalls, SecureAndRemotePortInfoAskForRoom) {
  SdScsiAddress own;
  std::memset(&own, 0, sizeof own);
  own.AddressType = SD_ADDRESS_PORT_ID;
  own.Address[0] = 0x0a;
  std::vector<uint8_t> b(40, 0);
  ASSERT_EQ(SDGetSecurePortInfo(h_, &own, b.data(), 40), SD_STATUS_BUFFER_TOO_SMALL);
  ASSERT_EQ(b[0], 3);
  // The count alone is not room: the buffer must hold the entries too.
  b[0] = 3;
  EXPECT_EQ(SDGetSecurePortInfo(h_, &own, b.data(), 40), SD_STATUS_BUFFER_TOO_SMALL);
  b.assign(40 + 3 * 72, 0);
  b[0] = 3;
  ASSERT_EQ(SDGetSecurePortInfo(h_, &own, b.data(), static_cast<uint32_t>(b.size())), SD_STATUS_OK);
  SdSecurePortEntry s;
  std::memcpy(&s, b.data() + 40, sizeof s);
  EXPECT_EQ(s.PortName[7], 1);
  EXPECT_EQ(s.AuthState, 3);

  // Remote-port information only from a driver that reports it.
  std::vector<uint8_t> r(32800, 0);
  r[0] = 0;
  r[1] = 2;  // capacity 512
  EXPECT_EQ(SDGetRemotePortInfo(h_, &own, r.data(), static_cast<uint32_t>(r.size())), SD_STATUS_NOT_SUPPORTED);
  SdScsiAddress other = own;
  other.Address[0] = 0x0c;
  EXPECT_EQ(SDGetSecurePortInfo(h_, &other, b.data(), static_cast<uint32_t>(b.size())), SD_STATUS_INVALID_PARAMETER);
}

TEST_F(DiscoveryCalls, EventQueueIsSharedByProcesses) {
  uint8_t buf[1024];
  uint32_t count = 0;
  EXPECT_EQ(SDGetAen(h_, buf, sizeof buf, &count), SD_STATUS_INVALID_PARAMETER) << "delivery not enabled";
  // A child takes the first two events (room for two records) ...
  EXPECT_EQ(inChild([&] {
              uint32_t h = 0, n = 0;
              uint8_t two[32];
              if (SDOpenDevice(0, &h) != 0 || SDEnableAen(h) != 0) return 10;
              if (SDGetAen(h, two, sizeof two, &n) != 0 || n != 2) return 11;
              SdAenRecord r;
              std::memcpy(&r, two + 16, sizeof r);
              return r.Code == SD_AEN_LINK_UP ? 0 : 12;
            }),
            0);
  // ... this process gets the rest, then nothing.
  ASSERT_EQ(SDEnableAen(h_), SD_STATUS_OK);
  ASSERT_EQ(SDGetAen(h_, buf, sizeof buf, &count), SD_STATUS_OK);
  ASSERT_EQ(count, 1u);
  SdAenRecord r;
  std::memcpy(&r, buf, sizeof r);
  EXPECT_EQ(r.Code, SD_AEN_SCR_UPDATE);
  EXPECT_EQ(SDGetAen(h_, buf, sizeof buf, &count), SD_STATUS_OK);
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(SDDisableAen(h_), SD_STATUS_OK);
  EXPECT_EQ(SDGetAen(h_, buf, sizeof buf, &count), SD_STATUS_INVALID_PARAMETER);
}

std::vector<uint8_t> ct(uint8_t type, uint8_t sub, uint16_t cmd, std::vector<uint8_t> payload) {
  std::vector<uint8_t> r = {1, 0, 0, 0, type, sub, 0, 0, static_cast<uint8_t>(cmd >> 8), static_cast<uint8_t>(cmd),
                            0, 0, 0, 0, 0, 0};
  for (uint8_t b : payload) r.push_back(b);
  return r;
}

TEST_F(DiscoveryCalls, CtPassThruAnswersNameServerAndConfigurationServer) {
  std::vector<uint8_t> resp(3088, 0);
  std::vector<uint8_t> giel = ct(0xFA, 0x01, 0x0101, {});
  ASSERT_EQ(SDSendCTPassThru(h_, giel.data(), 16, resp.data(), static_cast<uint32_t>(resp.size())), SD_STATUS_OK);
  EXPECT_EQ(resp[8], 0x80);
  EXPECT_EQ(resp[9], 0x02);
  ASSERT_EQ(resp[19], 1);  // one switch by default: the fabric name
  std::vector<uint8_t> name(resp.begin() + 20, resp.begin() + 28);
  EXPECT_EQ(name, (std::vector<uint8_t>{0x10, 0, 0, 0x1D, 0x7A, 0xF0, 0, 1}));
  std::vector<uint8_t> gdid = ct(0xFA, 0x01, 0x0112, name);
  ASSERT_EQ(SDSendCTPassThru(h_, gdid.data(), 24, resp.data(), 20), SD_STATUS_OK);
  EXPECT_EQ(resp[17], 0x0a);  // the domain of the port's own id
  // Port name of a registered port id, reject for another.
  std::vector<uint8_t> gpn = ct(0xFC, 0x02, 0x0112, {0, 0x0b, 0x00, 0x04});
  ASSERT_EQ(SDSendCTPassThru(h_, gpn.data(), 20, resp.data(), 80), SD_STATUS_OK);
  EXPECT_EQ(resp[9], 0x02);
  EXPECT_EQ(resp[23], 4);
  gpn = ct(0xFC, 0x02, 0x0112, {0, 0x0e, 0x0e, 0x0e});
  ASSERT_EQ(SDSendCTPassThru(h_, gpn.data(), 20, resp.data(), 80), SD_STATUS_OK);
  EXPECT_EQ(resp[9], 0x01);
  EXPECT_EQ(resp[13], 0x09);
  // A loop port has no fabric servers.
  uint32_t loop = 0;
  ASSERT_EQ(SDOpenDevice(1, &loop), SD_STATUS_OK);
  EXPECT_EQ(SDSendCTPassThru(loop, giel.data(), 16, resp.data(), 3088), SD_STATUS_CT_NOT_ACCEPTED);
}

TEST_F(DiscoveryCalls, FailoverGatewayReportsLunMasksAndRoom) {
  uint16_t instance = 99;
  ASSERT_EQ(check_handle(h_, &instance), SD_STATUS_OK);
  EXPECT_EQ(instance, 0);
  EXPECT_NE(check_handle(h_ + 7, &instance), SD_STATUS_OK);
  std::vector<uint8_t> lun(SD_FO_LUN_DATA_SIZE, 0);
  uint32_t drv = 99, detail = 99;
  ASSERT_EQ(zdapi_failover_command(h_, SD_FO_GET_LUN_DATA, nullptr, 0, lun.data(), SD_FO_LUN_DATA_SIZE, &drv, &detail),
            SD_STATUS_OK);
  EXPECT_EQ(drv, SD_FO_DRV_OK);
  EXPECT_EQ(lun[2], 3);  // three logged-in targets
  // Every LUN byte of a logged-in target starts enabled, the numbers the
  // target does not present (4, 6, 4095) too.
  const uint8_t *first = lun.data() + 32;
  for (uint32_t n : {0u, 4u, 6u, 300u, 4095u}) EXPECT_EQ(first[32 + n], 0x80) << "LUN " << n;
  EXPECT_EQ(std::count(first + 32, first + 32 + 4096, 0x80), 4096);
  // Too small a reply buffer is the driver's "buffer too small".
  ASSERT_EQ(zdapi_failover_command(h_, SD_FO_GET_LUN_DATA, nullptr, 0, lun.data(), 1000, &drv, &detail),
            SD_STATUS_OK);
  EXPECT_EQ(drv, SD_FO_DRV_BUFFER_TOO_SMALL);
  EXPECT_EQ(zdapi_instance_capability(h_), 0u);
}

// The library's reply buffers arrive with old bytes: every field of every
// target data entry is written, a used entry whole, an unused one zero; the
// LUN data entries it counts are written whole.
TEST_F(DiscoveryCalls, FailoverRepliesOverAReusedBuffer) {
  const uint32_t flags = api_priv_data[0].Flags;
  api_priv_data[0].Flags |= SD_INSTANCE_FLAG_LARGE_LAYOUT;
  std::vector<uint8_t> reply(SD_FO_TARGET_DATA_SIZE, 0xAA);
  uint32_t drv = 99, detail = 99;
  ASSERT_EQ(zdapi_failover_command(h_, SD_FO_GET_TARGET_DATA, nullptr, 0, reply.data(),
                                   static_cast<uint32_t>(reply.size()), &drv, &detail),
            SD_STATUS_OK);
  api_priv_data[0].Flags = flags;
  ASSERT_EQ(drv, SD_FO_DRV_OK);
  const size_t entry = SD_FO_TARGET_ENTRY_SIZE;
  for (size_t i = 0; i < 3; ++i) {
    const uint8_t *e = &reply[i * entry];
    EXPECT_EQ(e[35], i) << "entry " << i;
    EXPECT_EQ(std::count(e, e + 8, 0), 8) << "entry " << i;
    EXPECT_EQ(std::count(e + 36, e + entry, 0), static_cast<long>(entry - 36)) << "entry " << i;
  }
  for (size_t i : {3u, 100u, 255u}) {
    const uint8_t *e = &reply[i * entry];
    EXPECT_EQ(std::count(e, e + entry, 0), static_cast<long>(entry)) << "entry " << i;
  }
  // A buffer zero but for a few stale bytes, each alone in its stretch of the
  // unused entries (at an entry's start and end, mid-entry, the very last
  // byte): every one of them is cleared.
  const size_t stale[] = {3 * entry, 3 * entry + entry - 1, 100 * entry + 300, 200 * entry + 1,
                          SD_FO_TARGET_DATA_SIZE - 1};
  std::fill(reply.begin(), reply.end(), 0);
  for (size_t at : stale) reply[at] = 0x5A;
  api_priv_data[0].Flags |= SD_INSTANCE_FLAG_LARGE_LAYOUT;
  ASSERT_EQ(zdapi_failover_command(h_, SD_FO_GET_TARGET_DATA, nullptr, 0, reply.data(),
                                   static_cast<uint32_t>(reply.size()), &drv, &detail),
            SD_STATUS_OK);
  api_priv_data[0].Flags = flags;
  for (size_t at : stale) EXPECT_EQ(reply[at], 0) << "byte " << at;
  EXPECT_EQ(std::count(reply.begin() + 3 * entry, reply.end(), 0), static_cast<long>(reply.size() - 3 * entry));
  // The LUN data entries it counts are written whole: header, then LUN bytes.
  std::vector<uint8_t> lun(SD_FO_LUN_DATA_SIZE, 0xAA);
  ASSERT_EQ(zdapi_failover_command(h_, SD_FO_GET_LUN_DATA, nullptr, 0, lun.data(), SD_FO_LUN_DATA_SIZE, &drv, &detail),
            SD_STATUS_OK);
  for (size_t i = 0; i < 3; ++i) {
    const uint8_t *e = &lun[32 + i * (32 + 4096)];
    EXPECT_EQ(e[19], i) << "entry " << i;
    EXPECT_EQ(std::count(e + 20, e + 32, 0), 12) << "entry " << i;
    EXPECT_EQ(std::count(e + 32, e + 32 + 4096, 0x80), 4096) << "entry " << i;
  }
}

}  // namespace

namespace {

// Without keys of their own, targets report no congestion events and an
// NVMe controller reports controller id 1 and a subsystem NQN made of its
// port name.
TEST_F(DiscoveryCalls, TargetStateAndNvmeIdentityDefaults) {
  DiscTargetProperty d;
  ASSERT_EQ(SDGetDiscTargetProperty(h_, 0, 0, 0, &d), SD_STATUS_OK);
  EXPECT_EQ(d.CongestionState, 0);
  EXPECT_EQ(d.VlState, 0);
  EXPECT_EQ(d.SecondsSinceEvent, 0u);
  SdScsiAddress a = at(2, 0);
  SdNvmeTargetInfo info;
  ASSERT_EQ(SDGetNVMeTargetInfo(h_, &a, reinterpret_cast<uint8_t *>(&info), sizeof info), SD_STATUS_OK);
  EXPECT_EQ(info.ControllerId, 1);
  EXPECT_STREQ(info.SubNqn, "nqn.2014-08.com.zendar:subsystem.5000000000000002");
}

}  // namespace

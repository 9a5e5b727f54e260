// Host FEC and buffer-to-buffer credit recovery in the FC board
// configuration region through the library API and its workers, against the
// simulated adapter: the bits each family keeps per port, the copy written
// on the 64 Gb family, refusals that leave the flash as it was; the FEC
// counters of the firmware's private statistics and their reset.
#include "tests/nvram/flash_host.h"

#include <cstdio>

#include "core/FwPrivateStats.h"
#include "nvram/BBCRSettings.h"
#include "nvram/FecSettings.h"

using namespace nvramtest;
using hbafixture::BbcrByteOf;
using hbafixture::BoardConfigChecksumsValid;
using hbafixture::BoardConfigRegion;
using hbafixture::FecBytesOf;
using hbafixture::FixBoardConfigChecksums;

namespace {

const ZDUAPI_STATUS kFailed = ZDUAPI_ERROR_GENERAL;

class LinkSettingsTest : public FlashHostTest {
 protected:
  // A host of the family whose board configuration region holds `region`
  // (both copies on the 64 Gb family).
  SDMDevice *boardHost(uint32_t vcx, const Bytes &region, unsigned ports = 2, const std::string &adapterKeys = "",
                       const std::string &portKeys = "") {
    const std::string file = regionFile("fbc.bin", region);
    char size[16];
    snprintf(size, sizeof size, "0x%zX", region.size());
    std::string keys = adapterKeys;
    if (vcx == 27) {
      keys += std::string("flash_layout = 0x95:0x10000, 0x96:0x10000, 0x125:0x10000, 0x126:0x10000, 0xBA:") + size +
              ", 0x10B:" + size + "\nregion.0x10B.file = " + file + "\n";
      if (adapterKeys.find("chip_revision") == std::string::npos) keys += "chip_revision = 1\n";
    } else {
      keys += std::string("flash_layout = 0xBA:") + size + "\n";
    }
    keys += "region.0xBA.file = " + file + "\n";
    return host(vcx, keys, ports, portKeys);
  }
  static Bytes board(const SDMDevice *d, uint32_t code = 0xBA) {
    return region(d, code, code == 0xBA && CoreGetVCXType(d) == 24 ? 0x3000 : 0x20000);
  }
};

// The bytes that differ between two images.
std::vector<size_t> Changed(const Bytes &a, const Bytes &b) {
  std::vector<size_t> at;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) at.push_back(i);
  return at;
}

TEST_F(LinkSettingsTest, FecReadTakesTheEnableAndFecBitsOfThePortsFamily) {
  struct Case {
    uint32_t vcx;
    unsigned port;  // 1-based
    uint8_t e, f;
    uint32_t option;
  } cases[] = {
      {24, 1, 0x01, 0x02, 1}, {24, 1, 0x00, 0x02, 0}, {24, 2, 0xFF, 0xFD, 0},
      {25, 2, 0x09, 0x02, 1}, {25, 1, 0xFE, 0xFF, 0}, {27, 2, 0xF1, 0x06, 1},
  };
  for (const Case &c : cases) {
    Bytes r = BoardConfigRegion(c.vcx);
    r[FecBytesOf(c.vcx, c.port).enable] = c.e;
    r[FecBytesOf(c.vcx, c.port).fec] = c.f;
    boardHost(c.vcx, r);
    uint32_t option = 77;
    EXPECT_EQ(ZDUAPI_FCGetFECSupportInfo(handle(port(c.port - 1)), &option), ZDUAPI_SUCCESS) << c.vcx;
    EXPECT_EQ(option, c.option) << c.vcx << " port " << c.port;
  }
}

TEST_F(LinkSettingsTest, FecChangeSetsOnlyTheTwoBitsOfThePort) {
  Bytes r = BoardConfigRegion(25);
  r[1778] = 0xFB;  // recovery on, BB_SC_N 15, FEC enable bit
  r[1782] = 0x03;
  FixBoardConfigChecksums(r);
  SDMDevice *d = boardHost(25, r, 2, "flash_reset_disabled = yes\n");
  // Written with the adapter left running: the change needs a reboot.
  ASSERT_EQ(ZDUAPI_FCSetFECSupportInfo(handle(port(1)), 0), ZDUAPI_SUCCESS_REBOOT_REQUIRED);
  Bytes after = board(d);
  EXPECT_EQ(after[1778], 0xFA);
  EXPECT_EQ(after[1782], 0x01);
  EXPECT_TRUE(BoardConfigChecksumsValid(after));
  for (size_t at : Changed(r, after))
    EXPECT_TRUE(at == 1778 || at == 1782 || (at >= 8 && at < 12) || (at >= 0x1208 && at < 0x120C)) << at;
  uint32_t option = 9;
  EXPECT_EQ(ZDUAPI_FCGetFECSupportInfo(handle(port(1)), &option), ZDUAPI_SUCCESS);
  EXPECT_EQ(option, 0u);
  // Any non-zero option turns it on again.
  ASSERT_EQ(ZDUAPI_FCSetFECSupportInfo(handle(port(1)), 5), ZDUAPI_SUCCESS_REBOOT_REQUIRED);
  EXPECT_EQ(board(d)[1778], 0xFB);
  EXPECT_EQ(board(d)[1782], 0x03);
}

TEST_F(LinkSettingsTest, FecChangeOfAnErasedPortLeavesTheRegion) {
  const Bytes r = BoardConfigRegion(27, 2);
  SDMDevice *d = boardHost(27, r);
  FecDataInfo info{};
  info.PortNumber = 3;
  info.FECPort3 = 1;
  info.Command = 1;
  ASSERT_EQ(ConfigureAdapterFECSupport(d, &info), 0u);
  d = rediscover();
  EXPECT_EQ(board(d, 0x10B), r);
}

TEST_F(LinkSettingsTest, NewestFamilyReadsTheCurrentCopyAndWritesTheOther) {
  const Bytes r = BoardConfigRegion(27);
  SDMDevice *d = boardHost(27, r, 1);
  ASSERT_EQ(active(d).ActiveBoardConfig, 1);
  ASSERT_EQ(ZDUAPI_FCSetFECSupportInfo(handle(d), 1), ZDUAPI_SUCCESS);
  d = rediscover();
  EXPECT_EQ(active(d).ActiveBoardConfig, 2);
  EXPECT_EQ(board(d, 0xBA), r) << "the copy read stays";
  Bytes secondary = board(d, 0x10B);
  EXPECT_EQ(secondary[818] & 1, 1);
  EXPECT_EQ(secondary[822] & 2, 2);
  // With the secondary current the read takes 0x10B and a change goes to 0xBA.
  uint32_t option = 0;
  ASSERT_EQ(ZDUAPI_FCGetFECSupportInfo(handle(d), &option), ZDUAPI_SUCCESS);
  EXPECT_EQ(option, 1u);
  ASSERT_EQ(ZDUAPI_FCSetFECSupportInfo(handle(d), 0), ZDUAPI_SUCCESS);
  d = rediscover();
  EXPECT_EQ(active(d).ActiveBoardConfig, 1);
  EXPECT_EQ(board(d, 0x10B), secondary);
  EXPECT_EQ(board(d, 0xBA)[818] & 1, 0);
}

TEST_F(LinkSettingsTest, RefusedAndFailedChangesLeaveTheFlash) {
  struct Case {
    const char *what;
    uint32_t vcx;
    Bytes region;
    std::string keys;
    ZDUAPI_STATUS fec, bbcr;
  } cases[] = {
      {"family 24 region of the wrong size", 24, Bytes(0x20000, 0xFF), "", kFailed, ZDUAPI_FUNCTION_NOT_APPLICABLE},
      {"region write fails", 25, BoardConfigRegion(25), "fault.SDUpdateOptionRomEx2@0xBA = 0x20000113\n", kFailed,
       kFailed},
      {"region read fails", 25, BoardConfigRegion(25), "fault.SDGetOptionRomEx@0xBA = 0x20000074 x2\n", kFailed, kFailed},
      {"another family's signature", 25, BoardConfigRegion(27), "", kFailed, kFailed},
      // Writes answered done that store nothing: only the read-back tells.
      {"region write not stored", 25, BoardConfigRegion(25), "fault.SDUpdateOptionRomEx2@0xBA = 0\n", kFailed,
       kFailed},
      {"other copy's write not stored", 27, BoardConfigRegion(27), "fault.SDUpdateOptionRomEx2@0x10B = 0\n", kFailed,
       kFailed},
  };
  for (const Case &c : cases) {
    SDMDevice *d = boardHost(c.vcx, c.region, 2, c.keys);
    ASSERT_NE(d, nullptr) << c.what;
    EXPECT_EQ(ZDUAPI_FCSetFECSupportInfo(handle(d), 1), c.fec) << c.what;
    EXPECT_EQ(ZDUAPI_FCSetBBCSupportInfo(handle(d), 1, 3), c.bbcr) << c.what;
    d = rediscover();
    Bytes now(c.region.size(), 0);
    ASSERT_EQ(SDGetOptionRomEx(d->DeviceHandle, 0, now.data(), static_cast<uint32_t>(now.size()), 0xBA), 0u);
    EXPECT_EQ(now, c.region) << c.what;
  }
  // The workers say why.
  SDMDevice *d = boardHost(24, Bytes(0x20000, 0xFF));
  FecDataInfo info{};
  info.PortNumber = 1;
  info.FECPort1 = 1;
  info.Command = 1;
  EXPECT_EQ(ConfigureAdapterFECSupport(d, &info), 36u);
  d = boardHost(25, BoardConfigRegion(25), 2, "fault.SDUpdateOptionRomEx2@0xBA = 0x20000113\n");
  EXPECT_EQ(ConfigureAdapterFECSupport(d, &info), 311u);
  // Not stored: the change's own failure, and on the dual-copy family the
  // copy written is not made current.
  d = boardHost(27, BoardConfigRegion(27), 2, "fault.SDUpdateOptionRomEx2@0x10B = 0\n");
  EXPECT_EQ(ConfigureAdapterFECSupport(d, &info), 311u);
  AdapterBBCRInfo bbcr{};
  bbcr.PortNumber = 1;
  bbcr.Command = 1;
  bbcr.BBCR_Port1_Enable = 1;
  EXPECT_EQ(ConfigureAdapterBBCR(d, &bbcr), 249u);
  d = rediscover();
  EXPECT_EQ(active(d).ActiveBoardConfig, 1);
}

// A change written in place whose read-back cannot read the region, and
// whose old contents cannot be written back either: the answer is what a
// fresh read finds, the new contents (the change in effect).
TEST_F(LinkSettingsTest, APutBackThatFailsAnswersWhatTheRegionHolds) {
  // Two reads of the region before the change's read-back, which fails
  // twice; then the put-back's write is refused.
  const std::string keys = "fault.SDGetOptionRomEx@0xBA = 0x20000074 x2 after 2\n"
                           "fault.SDUpdateOptionRomEx2@0xBA = 0x20000074 x1 after 1\n";
  const Bytes region = BoardConfigRegion(25);
  for (bool fec : {true, false}) {
    SCOPED_TRACE(fec ? "fec" : "bbcr");
    SDMDevice *d = boardHost(25, region, 2, keys);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(fec ? ZDUAPI_FCSetFECSupportInfo(handle(d), 1) : ZDUAPI_FCSetBBCSupportInfo(handle(d), 1, 3),
              ZDUAPI_SUCCESS);
    d = rediscover();
    Bytes now(region.size(), 0);
    ASSERT_EQ(SDGetOptionRomEx(d->DeviceHandle, 0, now.data(), static_cast<uint32_t>(now.size()), 0xBA), 0u)
        << "the faults were not all met";
    EXPECT_NE(now, region);
  }
}

TEST_F(LinkSettingsTest, BackEndsRefuseFamiliesAndPortsTheyDoNotServe) {
  SDMDevice *d = boardHost(24, BoardConfigRegion(24));
  uint8_t option = 0, count = 0;
  EXPECT_EQ(ZDUAPI_FCGetBBCSupportInfo(handle(d), &option, &count), ZDUAPI_FUNCTION_NOT_APPLICABLE);
  EXPECT_EQ(ZDUAPI_FCSetBBCSupportInfo(handle(d), 1, 2), ZDUAPI_FUNCTION_NOT_APPLICABLE);
  d = host(21, "");
  uint32_t fec = 0;
  EXPECT_EQ(ZDUAPI_FCGetFECSupportInfo(handle(d), &fec), ZDUAPI_FUNCTION_NOT_APPLICABLE);
  EXPECT_EQ(ZDUAPI_FCSetFECSupportInfo(handle(d), 1), ZDUAPI_FUNCTION_NOT_APPLICABLE);
  ZDUAPISDMDevice *stranger = handle(d);
  stranger->DevicePortProperty[7] ^= 0xFF;
  EXPECT_EQ(ZDUAPI_FCGetFECSupportInfo(stranger, &fec), ZDUAPI_FUNCTION_NOT_APPLICABLE);
  EXPECT_EQ(ZDUAPI_FCGetBBCSupportInfo(stranger, &option, &count), ZDUAPI_FUNCTION_NOT_APPLICABLE);
  EXPECT_EQ(ZDUAPI_ResetFECCounters(stranger), ZDUAPI_ERROR_NULL_HANDLE);
  NamedStatEntry *entries = nullptr;
  uint32_t n = 9;
  EXPECT_EQ(ZDUAPI_GetFWPrivateStats(stranger, &entries, &n), ZDUAPI_ERROR_NULL_HANDLE);
  EXPECT_EQ(entries, nullptr);
  EXPECT_EQ(n, 0u);
}

TEST_F(LinkSettingsTest, CreditRecoveryByteReadsAndChanges) {
  Bytes r = BoardConfigRegion(25);
  r[818] = 0x9B;  // BB_SC_N 9, enabled, bits 0-2 = 011
  FixBoardConfigChecksums(r);
  // The port's recovery is online at the configured value.
  SDMDevice *d = boardHost(25, r, 2, "flash_reset_disabled = yes\n", "bbcr_configured = 9\nbbcr_negotiated = 3\n");
  uint8_t option = 0, count = 0, state = 0, negotiated = 0;
  char reason[32] = "x";
  ASSERT_EQ(ZDUAPI_FCGetBBCSupportInfo(handle(d), &option, &count), ZDUAPI_SUCCESS);
  EXPECT_EQ(option, 1);
  EXPECT_EQ(count, 9);
  ASSERT_EQ(ZDUAPI_FCGetBBCSupportInfoEx(handle(d), &option, &count, &state, &negotiated, reason, sizeof reason),
            ZDUAPI_SUCCESS);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(negotiated, 3);
  EXPECT_STREQ(reason, "");

  ASSERT_EQ(ZDUAPI_FCSetBBCSupportInfo(handle(d), 0, 5), ZDUAPI_SUCCESS_REBOOT_REQUIRED);
  Bytes after = board(d);
  EXPECT_EQ(after[818], 0x53);
  EXPECT_TRUE(BoardConfigChecksumsValid(after));
  // Above 15 BB_SC_N does not fit its four bits: refused, nothing written.
  EXPECT_EQ(ZDUAPI_FCSetBBCSupportInfo(handle(d), 1, 17), kFailed);
  EXPECT_EQ(ConfigureAdapterBBCRSCN(d, 1, 17, 0), 249u);
  EXPECT_EQ(board(d), after);
  // One value changed, the other kept as the region holds it; both kept
  // is no change.
  ASSERT_EQ(ZDUAPI_FCSetBBCSupportInfo(handle(d), 1, ZDUAPI_BBCR_KEEP), ZDUAPI_SUCCESS_REBOOT_REQUIRED);
  EXPECT_EQ(board(d)[818], 0x5B);
  ASSERT_EQ(ZDUAPI_FCSetBBCSupportInfo(handle(d), ZDUAPI_BBCR_KEEP, 12), ZDUAPI_SUCCESS_REBOOT_REQUIRED);
  EXPECT_EQ(board(d)[818], 0xCB);
  EXPECT_TRUE(BoardConfigChecksumsValid(board(d)));
  after = board(d);
  EXPECT_EQ(ZDUAPI_FCSetBBCSupportInfo(handle(d), ZDUAPI_BBCR_KEEP, ZDUAPI_BBCR_KEEP), kFailed);
  EXPECT_EQ(board(d), after);
}

TEST_F(LinkSettingsTest, AllPortsChangeTouchesOnlyTheBoardsPorts) {
  const Bytes r = BoardConfigRegion(25, 2);
  SDMDevice *d = boardHost(25, r, 2, "flash_reset_disabled = yes\n");
  ASSERT_EQ(ConfigureAdapterBBCRSCN(d, 1, 4, 1), 201u);
  EXPECT_EQ(lines_.back(), "Successful, please reboot for the change to take effect.");
  const Bytes after = board(d);
  for (size_t at : Changed(r, after))
    EXPECT_TRUE(at == 818 || at == 1778 || (at >= 8 && at < 12) || (at >= 0x1208 && at < 0x120C)) << at;
  EXPECT_EQ(after[818], 0x48);
  EXPECT_EQ(after[1778], 0x48);
  // A read of the two-port board leaves the blocks of ports 3 and 4 empty.
  AdapterBBCRInfo info{};
  info.PortNumber = 1;
  ASSERT_EQ(GetAdapterBBCRInfo(d, &info, 0), 0u);
  EXPECT_EQ(info.BBCR_Port2_Enable, 1);
  EXPECT_EQ(info.BBCR_Port2_Configured, 4);
  EXPECT_EQ(info.BBCR_Port3_Enable | info.BBCR_Port3_Configured | info.BBCR_Port4_OfflineReason, 0);
}

TEST_F(LinkSettingsTest, OfflineRecoveryGivesTheAdaptersReason) {
  Bytes r = BoardConfigRegion(27);
  r[818] = 0x28;  // enabled, BB_SC_N 2
  FixBoardConfigChecksums(r);
  SDMDevice *d = boardHost(27, r, 1, "", "bbcr_state = 0\nbbcr_offline_reason = 4\n");
  uint8_t option = 0, count = 0, state = 9, negotiated = 9;
  char reason[5];
  ASSERT_EQ(ZDUAPI_FCGetBBCSupportInfoEx(handle(d), &option, &count, &state, &negotiated, reason, sizeof reason),
            ZDUAPI_SUCCESS);
  EXPECT_EQ(option, 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(state, 0);
  EXPECT_STREQ(reason, "Logi");
  EXPECT_EQ(ZDUAPI_FCGetBBCSupportInfo(handle(d), &option, &count), kFailed);
  AdapterBBCRInfo info{};
  info.PortNumber = 1;
  EXPECT_EQ(GetAdapterBBCRInfo(d, &info, 0), 248u);
  EXPECT_EQ(info.BBCR_Port1_OfflineReason, 4);
}

TEST_F(LinkSettingsTest, DisabledRecoveryIsNotAskedLive) {
  // A live query would fail: it is never made for a port whose recovery is off.
  SDMDevice *d = boardHost(25, BoardConfigRegion(25), 1, "", "fault.SDGetBBCRData = 0x20000066\nbbcr_negotiated = 7\n");
  uint8_t option = 9, count = 9, state = 9, negotiated = 9;
  char reason[16];
  ASSERT_EQ(ZDUAPI_FCGetBBCSupportInfoEx(handle(d), &option, &count, &state, &negotiated, reason, sizeof reason),
            ZDUAPI_SUCCESS);
  EXPECT_EQ(option, 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(negotiated, 0);
}

TEST_F(LinkSettingsTest, NewestFamilyWithoutChipRevisionRefusesTheChange) {
  const Bytes r = BoardConfigRegion(27);
  SDMDevice *d = boardHost(27, r, 1, "chip_revision = 0\n");
  ASSERT_EQ(sdm::ChipRevision(d), 0);
  EXPECT_EQ(ConfigureAdapterBBCRSCN(d, 1, 3, 0), 7u);
  EXPECT_EQ(ZDUAPI_FCSetBBCSupportInfo(handle(d), 1, 3), kFailed);
  uint8_t option = 9, count = 9;
  EXPECT_EQ(ZDUAPI_FCGetBBCSupportInfo(handle(d), &option, &count), ZDUAPI_SUCCESS);
  EXPECT_EQ(board(d, 0x10B), r);
}

TEST(OfflineReasonText, CutsToTheBuffer) {
  struct Case {
    uint32_t code;
    uint32_t size;
    const char *text;
  } cases[] = {{0x105, 64, "Link Down"}, {4, 5, "Logi"}, {0, 64, "Unknown"}, {8, 64, "ID Not Found"},
               {9, 64, "Error"},         {1, 2, "U"},   {7, 1, ""}};
  for (const Case &c : cases) {
    char buffer[80];
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetBBCreditOfflineReasonCodeString(c.code, buffer, c.size), buffer);
    EXPECT_STREQ(buffer, c.text) << c.code;
    EXPECT_EQ(buffer[c.size], 'x') << "nothing past the size";
  }
  char b[4];
  EXPECT_EQ(GetBBCreditOfflineReasonCodeString(1, b, 0), nullptr);
  EXPECT_EQ(GetBBCreditOfflineReasonCodeString(1, nullptr, 4), nullptr);
}

time_t gNow = 1000;

TEST_F(LinkSettingsTest, FecCountersThroughThePrivateStatistics) {
  hbacore::SetFwPrivateStatsClock([] { return gNow; });
  SDMDevice *d = host(25, "firmware_version = 8.2.0\n", 2, "fec_corrected = 1500\nfec_uncorrected = 7\n");
  NamedStatEntry *e = nullptr;
  uint32_t n = 0;
  ASSERT_EQ(ZDUAPI_GetFWPrivateStats(handle(d), &e, &n), ZDUAPI_SUCCESS);
  ASSERT_EQ(n, 2u);
  EXPECT_STREQ(e[0].Name, "FECCorrErr");
  EXPECT_EQ(e[0].Value, 1500u);
  EXPECT_STREQ(e[1].Name, "FECUncorrErr");
  EXPECT_EQ(e[1].Value, 7u);
  CoreFree(e);

  // The adapter's counters cleared behind the library's back: within the
  // same second the sample already taken is the answer, without a wait.
  uint8_t buf[SD_PRIV_STATS_WORDS * 4];
  ASSERT_EQ(SDGetPrivStatsEx(d->DeviceHandle, 0, buf, sizeof buf, 4), 0u);
  uint8_t record[kFwPrivStatsSize];
  ASSERT_EQ(GetAdapterFwPrivateStatsData(d, record, sizeof record), 0u);
  EXPECT_EQ(sdm::Get32(record, kFwPrivStatFECCorrErrAt), 1500u);
  EXPECT_EQ(sleeps_, 0u);
  ++gNow;
  ASSERT_EQ(GetAdapterFwPrivateStatsData(d, record, sizeof record), 0u);
  EXPECT_EQ(sdm::Get32(record, kFwPrivStatFECCorrErrAt), 0u);

  // The API reset on the other port, then its counters read 0.
  d = host(25, "firmware_version = 8.2.0\n", 2, "fec_corrected = 1500\nfec_uncorrected = 7\n");
  ASSERT_EQ(ZDUAPI_ResetFECCounters(handle(port(1))), ZDUAPI_SUCCESS);
  ASSERT_EQ(ZDUAPI_GetFWPrivateStats(handle(port(1)), &e, &n), ZDUAPI_SUCCESS);
  EXPECT_EQ(e[0].Value + e[1].Value, 0u);
  CoreFree(e);
  ASSERT_EQ(ZDUAPI_GetFWPrivateStats(handle(port(0)), &e, &n), ZDUAPI_SUCCESS);
  EXPECT_EQ(e[0].Value, 1500u);
  CoreFree(e);
  hbacore::SetFwPrivateStatsClock(nullptr);

  // A family without private statistics.
  d = host(24, "");
  EXPECT_EQ(ZDUAPI_GetFWPrivateStats(handle(d), &e, &n), kFailed);
  EXPECT_EQ(n, 0u);
}

TEST_F(LinkSettingsTest, EngineResetCountsAnyFailedPort) {
  host(25, "firmware_version = 8.2.0\n", 1);
  std::ofstream(getenv("ZARUDEVO_FLEET"), std::ios::app) << "[port A/1]\nfault.SDGetPrivStatsEx = 0x20000066\n";
  hbatest::runCommand({"/bin/rm", "-rf", dir_ + "/state"});
  SDMDevice *d = rediscover();
  lines_.clear();
  EXPECT_EQ(ResetAdapterFECErrorCounters(d, 1, 0, 0), 312u);
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[0], "FEC counters of HBA 0 (HX25) have been reset successfully");
  EXPECT_EQ(lines_[1], "Unable to reset FEC counters of HBA 0 (HX25)!");
  EXPECT_EQ(ResetAllAdaptersFECErrorCounters(0, 0, 0), 312u);
  EXPECT_EQ(ResetAdapterFECErrorCounters(d, 0, 0, 0), 0u);

  d = host(25, "firmware_version = 7.10.0\n", 1);
  EXPECT_EQ(ResetAdapterFECErrorCounters(d, 0, 0, 0), 310u);
}

}  // namespace

namespace {

// The default fleet's adapters come with a board configuration the settings
// work on and an erased NVMe boot region.
TEST_F(LinkSettingsTest, DefaultLayoutsCarryTheBoardConfigurationAndNvmeRegions) {
  for (uint32_t vcx : {25u, 27u}) {
    SDMDevice *d = host(vcx, vcx == 27 ? "chip_revision = 1\n" : "");
    const Bytes r = board(d);
    EXPECT_TRUE(BoardConfigChecksumsValid(r)) << vcx;
    EXPECT_EQ(sdm::Get32(r.data(), 0), hbafixture::BoardFamilyOf(vcx).boardSignature) << vcx;
    uint32_t fec = 9;
    EXPECT_EQ(ZDUAPI_FCGetFECSupportInfo(handle(d), &fec), ZDUAPI_SUCCESS) << vcx;
    EXPECT_EQ(fec, 0u);
    EXPECT_EQ(ZDUAPI_FCSetBBCSupportInfo(handle(d), 1, 3), ZDUAPI_SUCCESS) << vcx;
    EXPECT_EQ(region(d, vcx == 27 ? 0x14E : 0x21, 0x4000), Bytes(0x4000, 0xFF)) << vcx;
  }
  SDMDevice *d = host(24, "");
  EXPECT_EQ(sdm::Get32(board(d).data(), 0), hbafixture::BoardFamilyOf(24).boardSignature);
}

}  // namespace

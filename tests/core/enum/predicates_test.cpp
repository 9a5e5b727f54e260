/*
 * Checks the functions that answer questions about a board from its ids, its driver and firmware
 * versions, or its speed byte. Most cases sit in tables that pair a function with an input and the
 * expected answer, often one row on each side of a limit. The device records come from the fixture
 * header and are local values outside any list. Only the check over the local device list touches
 * global state, and it empties that list again before it goes on.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/AdapterPredicates.h"
#include "core/CoreLog.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "core/VersionPredicates.h"
#include "tests/core/enum/enum_fixture.h"

namespace {

using enumtest::Port;

// Only the three ids vary; driver, firmware and serial keep the defaults of Port, which matters
// for checks that read the version texts. The record is returned by value and owns nothing.
SDMDevice Record(uint16_t dev, uint16_t ssvid, uint16_t ssdid) {
  Port p;
  p.deviceId = dev, p.ssvid = ssvid, p.ssdid = ssdid;
  SDMDevice d;
  enumtest::FillRecord(&d, p);
  return d;
}

using Pred = int32_t (*)(const SDMDevice *);
// The answer is a number and not a bool, since several functions return a code for the matching
// group, such as 6 or 7 from isHRN8GMezzHBA.
struct BoardCase {
  const char *name;
  Pred fn;
  uint16_t dev, ssvid, ssdid;
  int32_t expect;
};

TEST(EnumPredicates, BoardTables) {
  // Many rows come in pairs around a limit: 0x8023 is inside and 0x8024 outside, 0x0105 ends a
  // range and 0x0106 is past it. Ids of 0 mean that the answer rests on the device id alone.
  const BoardCase cases[] = {
      {"orvia 8831", isOrviaHBA, 0x8831, 0, 0, 1},
      {"orvia 8034 is outside", isOrviaHBA, 0x8034, 0, 0, 0},
      {"orvia CNA excludes 2031", isOrviaCNA, 0x2031, 0, 0, 0},
      {"k9t upper bound", isK9THBA, 0x8023, 0, 0, 1},
      {"k9t past the bound", isK9THBA, 0x8024, 0, 0, 0},
      {"fcoe cna", isFCoECNA, 0x8044, 0, 0, 1},
      {"harkand range end", isHarkandAdapter, 0x2031, 0x0E11, 0x0105, 1},
      {"harkand past the range", isHarkandAdapter, 0x2031, 0x0E11, 0x0106, 0},
      {"target mode 030F", isTargetModeEP, 0x2281, 0x1D7A, 0x030F, 1},
      {"target mode 0302 is a gap", isTargetModeEP, 0x2281, 0x1D7A, 0x0302, 0},
      {"tolvane needs 8432", isTolvaneHBA, 0x2031, 0x1D7A, 0x010E, 0},
      {"tolvane", isTolvaneHBA, 0x8432, 0x1D7A, 0x010E, 1},
      {"sun 8G", isSUNHBA, 0x2532, 0x1D7A, 0x0183, 2},
      {"sun 2G/4G", isSUNHBA, 0x2432, 0x1D7A, 0x010B, 1},
      {"hrn8g any ssvid", isHRN8GMezzHBA, 0x2532, 0x1234, 0x0165, 1},
      {"hrn8g 0175", isHRN8GMezzHBA, 0x2532, 0x1D7A, 0x0175, 7},
      {"hrn8g 1014/03AF", isHRN8GMezzHBA, 0x2532, 0x1014, 0x03AF, 6},
      {"mezz 16G group first", isMezzHBA, 0x2031, 0x1D7A, 0x0234, 1},
      {"mezz osko", isMezzHBA, 0x2532, 0x1028, 0x045F, 1},
      {"mezz unknown", isMezzHBA, 0x2532, 0x1D7A, 0x0412, 0},
      {"lumenfly", isLumenflyAdapter, 0x5432, 0, 0, 2},
      {"single bios 3", hasSingleBIOSChip, 0x2312, 0x1D7A, 0x0146, 3},
      {"single bios 2", hasSingleBIOSChip, 0x2312, 0x1028, 0x0170, 2},
      {"oem 12", isSingleBIOSChipOEM, 0x2312, 0x1734, 0x1051, 12},
      {"varek16 2971 second table", isVarek16GHBA, 0x2971, 0x1D7A, 0x02D6, 1},
      {"varek32 needs family 25", isVarek32GHBA, 0x2871, 0x1D7A, 0x0400, 1},
      {"varek32 not for a 16G board", isVarek32GHBA, 0x2071, 0x1D7A, 0x0292, 0},
      {"sarnick16 2B61", isSarnick16GHBA, 0x2B61, 0x1D7A, 0x02D7, 1},
      {"sarnick 32", isSarnickHBA, 0x2261, 0x1D7A, 0x0432, 2},
      {"LR type family 25", isAdapterLRType, 0x2261, 0, 0, 1},
      {"LR type family 24", isAdapterLRType, 0x2031, 0, 0, 0},
  };
  for (const BoardCase &c : cases) {
    SDMDevice d = Record(c.dev, c.ssvid, c.ssdid);
    EXPECT_EQ(c.fn(&d), c.expect) << c.name;
    // A null record gives 8 from the three functions named here and 0 from all others in the
    // table, so callers cannot treat null alike for all of them.
    EXPECT_EQ(c.fn(nullptr), c.fn == isLumenflyAdapter || c.fn == hasSingleBIOSChip || c.fn == isSingleBIOSChipOEM ? 8 : 0)
        << c.name << " (null record)";
  }
}

TEST(EnumPredicates, ModelNamesAndTypes) {
  char buf[64];
  GetVCXModelName(0x2B61, buf, sizeof buf);
  EXPECT_STREQ(buf, "VCX2b61 PCI Express Adapter");
  // A size of 8 leaves seven characters and the terminator.
  GetVCXModelName(0x2532, buf, 8);
  EXPECT_EQ(strlen(buf), 7u);
  // The subsystem ids decide here: the device id is 0x2312, yet the type text is 2322S. The return
  // value is the length of the text, 5 here and 4 for 2031 below.
  SDMDevice riser = Record(0x2312, 0x1028, 0x0170);
  EXPECT_EQ(GetAdapterType(&riser, buf), 5);
  EXPECT_STREQ(buf, "2322S");
  SDMDevice d = Record(0x2031, 0x1D7A, 0x0416);
  EXPECT_EQ(GetAdapterType(&d, buf), 4);
  EXPECT_STREQ(buf, "2031");
  // The text grows in place, so the buffer needs room for the five characters of "-2312".
  char model[40] = "HRN VT51";
  UpdateModelStringForBladeServer(model);
  EXPECT_STREQ(model, "HRN VT51-2312");
  // A second call must not append the suffix again.
  UpdateModelStringForBladeServer(model);
  EXPECT_STREQ(model, "HRN VT51-2312");
}

// The text is also printed when a case fails, so it serves as the name of the case.
struct VersionCase {
  int (*fn)(const char *);
  const char *text;
  int expect;
};

TEST(EnumPredicates, VersionTokenForms) {
  // Versions are compared part by part, and the number of parts matters at the limit: "6.6" is
  // refused and "6.6.0" accepted, while "6.7" needs no third part. A negative part or a leading
  // letter makes the answer 0, and "8 04" shows that a blank separates parts too.
  const VersionCase cases[] = {
      {isFirmwareWithFECSupport, "8.00.00", 1},       {isFirmwareWithFECSupport, "7.99", 0},
      {isFirmwareWithFECSupport, "x8.1", 0},          {isFirmwareWithDPortSupport, "8.05.00", 1},
      {isFirmwareWithDPortSupport, "8.04.99", 0},     {isFirmwareWithBBCRSupport, "8.03.01", 1},
      {isFirmwareWithBBCRSupport, "8.03.00", 0},      {isFirmwareWithBBCRSupport, "8 04", 1},
      {isFirmwareWithTemperatureReadSupport, "6.6", 0}, {isFirmwareWithTemperatureReadSupport, "6.6.0", 1},
      {isFirmwareWithTemperatureReadSupport, "6.7", 1}, {isFirmwareWithTemperatureReadSupport, "6.5.9", 0},
      {isFirmwareWithTemperatureReadSupport, "7", 1},   {isFirmwareWithTemperatureReadSupport, "6.7.-1", 0},
      {isFCoELinkStatsSupport, "5", 0},               {isFCoELinkStatsSupport, "5.1.9", 0},
      {isFCoELinkStatsSupport, "5.2", 1},             {isFCoELinkStatsSupport, "6.0", 1},
      {isLinuxDriverWithSupportedSpeed, "8.07.00.38-k", 1}, {isLinuxDriverWithSupportedSpeed, "8.06.00.00-k", 0},
      {isLinuxDriverWithSupportedSpeed, "4.1.34.0", 1}, {isLinuxDriverWithSupportedSpeed, "8.07", 0},
      {isEsxDriverWithSupportedSpeed, "3.9", 0},      {isEsxDriverWithSupportedSpeed, "4.0", 1},
      {isImprovedInboxPhase2DriverVersion, "8.02.03.00", 1}, {isImprovedInboxPhase2DriverVersion, "8.02.02.99", 0},
      {isImprovedInboxPhase2DriverVersion, "8.02.03.00.05.05", 1},
      {isImprovedInboxPhase2DriverVersion, "8.02.03.00.04", 0},
      {isImprovedInboxPhase2DriverVersion, "8.02.03.00.05.03.05", 1},
      {isImprovedInboxPhase2DriverVersion, "8.02.03.00.05.05.04", 0},
      {isLinuxIOCTLModuleOnlyDriverVersion, "8.02-ioctl", 1},
      {isVMwareSpecificInboxDriver, "7.08.2033.1-vmw", 1}, {isVMwareSpecificInboxDriver, "7.08.2032.1-vmw", 0},
      {isVMwareSpecificInboxDriver, "7.08.2033.1", 0},
  };
  for (const VersionCase &c : cases) EXPECT_EQ(c.fn(c.text), c.expect) << c.text;
  EXPECT_EQ(isFirmwareWithFECSupport(nullptr), 0);
  // Null has no common meaning: it gives 0 for firmware, all bits set here, and 1 for the server
  // FEC check below.
  EXPECT_EQ(isWindowsLegacyDriver(nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(isWindowsLegacyDriver("9.1.4.15"), 1u);
  EXPECT_EQ(isWindowsLegacyDriver("9.1.4.5"), 0u);
  // The second argument changes the limit: with 0, the last part may be 39 but not 40, and with 1
  // the same 40 is accepted.
  EXPECT_EQ(isWindowsFCoEDriverWithResetDisableSupport("9.1.9.39", 0), 1);
  EXPECT_EQ(isWindowsFCoEDriverWithResetDisableSupport("9.1.9.40", 0), 0);
  EXPECT_EQ(isWindowsFCoEDriverWithResetDisableSupport("9.1.9.40", 1), 1);
  // The change falls between 26 and 27 in the last part.
  EXPECT_EQ(isWindowsServerFECImplDriverVersion("9.1.11.26", 32), 0);
  EXPECT_EQ(isWindowsServerFECImplDriverVersion("9.1.11.27", 32), 1);
  EXPECT_EQ(isWindowsServerFECImplDriverVersion(nullptr, 32), 1);
}

TEST(EnumPredicates, FeatureChecksBySpeedAndFamily) {
  // The default firmware text, 8.08.231, is part of this record, so features that need a minimum
  // firmware see that version.
  SDMDevice f24 = Record(0x2031, 0x1D7A, 0x0416);
  EXPECT_EQ(CheckFeatureSupport(&f24, 10), 0);
  EXPECT_EQ(CheckFeatureSupport(&f24, kFeatureFcPing), 1);
  EXPECT_EQ(CheckFeatureSupport(&f24, kFeatureCongestionMgmt), 0);
  SDMDevice f12 = Record(0x2532, 0x1D7A, 0x0412);
  EXPECT_EQ(CheckFeatureSupport(&f12, kFeatureDPort), 0);
  SDMDevice enc = Record(0x2261, 0x1D7A, 0x02EF);
  EXPECT_EQ(CheckFeatureSupport(&enc, kFeatureEncryption), 1);
  EXPECT_EQ(CheckFeatureSupport(&f24, kFeatureEncryption), 0);

  // Over the local device list: code 2 needs family 21 or 25 and above.
  InitMyDeviceList();
  // The list gets a copy, since f24 is a local variable and must not be handed to
  // RemoveAllDevicesFromMyDeviceList.
  SDMDevice *copy = hbacore::CopyDeviceRecord(&f24);
  // The list is put together by hand, so head, tail and count have to be set to agree.
  GetMyDeviceList()->head = GetMyDeviceList()->tail = copy;
  GetMyDeviceList()->count = 1;
  // CheckFeatureSupport accepted this code for the same board above; the check over the list
  // applies its own family rule and refuses it.
  EXPECT_EQ(CheckAdapterSupportedFeature(kFeatureFcPing), 0);
  EXPECT_EQ(CheckAdapterSupportedFeature(kFeatureFec), 1);
  EXPECT_EQ(CheckAdapterSupportedFeature(kFeatureIoThrottling), 0);
  EXPECT_EQ(CheckAdapterSupportedFeature(kFeaturePersonalityChange), 0) << "the feature mask cannot be read";
  // The list is global, so it is emptied and initialised again to leave nothing behind for later
  // tests.
  RemoveAllDevicesFromMyDeviceList();
  InitMyDeviceList();

  SDMDevice odd = Record(0x2031, 0x1D7A, 0x069E);
  // With each speed bit set, a refusal of setting 3 can come only from the board's ids, not from
  // its speed byte.
  odd.DevicePortProperty[64] = 0xFF;
  EXPECT_EQ(GetSupportedDataRateSetting(&odd, 3), 0);
  EXPECT_EQ(GetSupportedDataRateSetting(&odd, 4), 1);
  SDMDevice s = Record(0x2031, 0x1D7A, 0x0416);
  // 0x0C sets two bits, and the result is a single speed, neither a sum nor a list.
  s.DevicePortProperty[64] = 0x0C;
  EXPECT_EQ(GetAdapterMaxSupportedSpeed(&s), 4u) << "the last set bit decides";
  // Offset 152 holds the driver text. Version 3.1 is below the 4.0 that the ESX check wants, so
  // the speed byte 0x0C is ignored and the answer changes from 4 to 16.
  snprintf(reinterpret_cast<char *>(s.DeviceNodeProperty + 152), 32, "%s", "3.1");
  EXPECT_EQ(GetAdapterMaxSupportedSpeed(&s), 16u) << "without speed reporting, family 24";
  SDMDevice v16 = Record(0x2071, 0x1D7A, 0x0292);
  snprintf(reinterpret_cast<char *>(v16.DeviceNodeProperty + 152), 32, "%s", "3.1");
  EXPECT_EQ(GetAdapterMaxSupportedSpeed(&v16), 16u);
  EXPECT_EQ(GetAdapterMaxSupportedSpeed(nullptr), 0u);
}

TEST(EnumPredicates, PortTexts) {
  char t[32];
  // The argument is a code and not a lane count: 24 gives x32, while 32 is unknown.
  GetPCIWidthString(24, t);
  EXPECT_STREQ(t, "x32");
  GetPCIWidthString(32, t);
  EXPECT_STREQ(t, "Unknown Width");
  GetPCISpeedString(5, t);
  EXPECT_STREQ(t, "Unknown Speed");
  // The speed is a code too: 8 stands for 32.0, and 5 has no text.
  GetPCISpeedString(8, t);
  EXPECT_STREQ(t, "32.0 Gtps");
  GetLinkState2String(3, t);
  EXPECT_STREQ(t, "SFP installed  (8Gb)");
  EXPECT_EQ(GetPCIWidthString(1, nullptr), -1);
  // Some codes differ from the speed they stand for: 296 means 128 and 22 means 16, while 8 stays
  // 8.
  EXPECT_EQ(ConvertPortSpeedToDecimal(296), 128u);
  EXPECT_EQ(ConvertPortSpeedToDecimal(8), 8u);
  EXPECT_EQ(ConvertPortSpeedToDecimal(22), 16u);
  // Returns the last characters in a new buffer that the caller releases with CoreFree. Asking for
  // 10 of 6 characters gives the whole text.
  char *r = RightTrim("abcdef", 3);
  EXPECT_STREQ(r, "def");
  CoreFree(r);
  r = RightTrim("abcdef", 10);
  EXPECT_STREQ(r, "abcdef");
  CoreFree(r);
  char serial[32];
  GetAdapterSerialNo(nullptr, serial);
  EXPECT_STREQ(serial, "N/A");
  // Three parts are needed; two are not taken as a version.
  EXPECT_EQ(isFcodeVersion("1.2.3"), 1);
  EXPECT_EQ(isFcodeVersion("1.2"), 0);
}

}  // namespace

// Board predicates, model-name helpers and the flash-update status of a port.
#include "core/AdapterPredicates.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/AdapterFamilies.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "core/SupportedAdapters.h"
#include "core/VersionPredicates.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using hbacore::SubSystemOf;
using hbacore::SubVendorOf;

// A board: subsystem vendor and a range of subsystem devices.
struct Board {
  uint16_t ssvid;
  uint16_t first;
  uint16_t last;
};

bool In(uint16_t v, std::initializer_list<uint16_t> ids) {
  for (uint16_t i : ids)
    if (i == v) return true;
  return false;
}

bool OnBoard(const SDMDevice *d, std::initializer_list<Board> boards) {
  uint16_t v = SubVendorOf(d), s = SubSystemOf(d);
  for (const Board &b : boards)
    if (v == b.ssvid && s >= b.first && s <= b.last) return true;
  return false;
}

int32_t Detected(const SDMDevice *d, const char *format) {
  PADMLogMessage(CORE_MSG_DEBUG, format, SubVendorOf(d), SubSystemOf(d));
  return 1;
}

uint16_t Dev(const SDMDevice *d) { return sdm::DeviceId(d); }
const AdapterFamilyRow *Row(const SDMDevice *d) { return CoreAdapterFamilyRow(Dev(d)); }
bool Has(const SDMDevice *d, uint64_t fact) { return d && (Row(d)->facts & fact); }
bool FamilyIn(int8_t family, int8_t first, int8_t last) { return family >= first && family <= last; }
bool OrviaFamily(int8_t family) { return FamilyIn(family, kFamilyOrviaNic, kFamilyOrviaFc); }

Board B(uint16_t v, uint16_t s) { return {v, s, s}; }

}  // namespace

extern "C" {

// ---- family tests by PCI device id ----

int32_t isBrenlowHBA(const SDMDevice *d) { return d && FamilyIn(Row(d)->family, kFamilyBrenlowNic, kFamilyBrenlowFc); }
int32_t isK9THBA(const SDMDevice *d) { return d && FamilyIn(Row(d)->family, kFamilyK9TNic, kFamilyK9TPartition); }
int32_t isK9TAdapter(const AdapterNode *a) {
  return FamilyIn(CoreAdapterFamilyRow(a->DeviceId)->family, kFamilyK9TNic, kFamilyK9TPartition);
}
int32_t isOrviaHBA(const SDMDevice *d) { return d && OrviaFamily(Row(d)->family); }
int32_t isOrviaAdapter(const AdapterNode *a) { return OrviaFamily(CoreAdapterFamilyRow(a->DeviceId)->family); }
int32_t isOrviaCNA(const SDMDevice *d) { return d && FamilyIn(Row(d)->family, kFamilyOrviaNic, kFamilyOrviaPartition); }
int32_t isTamraHBA(const SDMDevice *d) { return d && Row(d)->family == kFamilyTamra; }
int32_t isFCoECNA(const SDMDevice *d) { return Has(d, kFactFcoeCna); }
int32_t isOpenPowerPCSarnick(const SDMDevice *d) { return Has(d, kFactOpenPowerSarnick); }
int32_t isDovoHBA(const SDMDevice *d) { return d && Row(d)->family == kFamilyDovo; }
int32_t isVCX2431(const SDMDevice *d) {
  if (!Has(d, kFactVcx2431)) return 0;
  PADMLogMessage(CORE_MSG_DEBUG, "isVCX2431: HBA=%d (%s) vcx=0x%x ssdid=0x%x ssvid=0x%x", d->Instance, sdm::Model(d),
                 Dev(d), SubSystemOf(d), SubVendorOf(d));
  return 1;
}
int32_t isPCIExpressHBA(const SDMDevice *d) { return Has(d, kFactPciExpress); }

// ---- board tests by subsystem ids ----

#define BOARD_TEST(name, text, ...)                                  \
  int32_t name(const SDMDevice *d) {                                 \
    if (!d || !OnBoard(d, {__VA_ARGS__})) return 0;                  \
    return text ? Detected(d, text) : 1;                             \
  }

BOARD_TEST(isHarkandAdapter, "Harkand HBA detected (SSVID/SSDID = 0x%04x/0x%04x)", {0x0E11, 0x0103, 0x0105})
BOARD_TEST(isKedraVantryHBA, "HRN Vantry HBA detected (SSVID/SSDID = 0x%04x/0x%04x)", {0x1D7A, 0x0135, 0x0136},
           B(0x1D7A, 0x014C), B(0x1D7A, 0x014D), B(0x1D7A, 0x0176), B(0x1D7A, 0x017F), B(0x1D7A, 0x027D),
           B(0x1D7A, 0x02FB))
BOARD_TEST(isOskoBladeServerHBA, "Osko Blade Server / Mez HBA detected (SSVID/SSDID = 0x%04x/0x%04x)",
           B(0x1028, 0x0170), B(0x1028, 0x018A), {0x1D7A, 0x011A, 0x011C}, B(0x1D7A, 0x0139), B(0x1D7A, 0x015B))
BOARD_TEST(isBelmoraMezzHBA, "ZME7341 FC 16G Mezz adapter detected (SSVID/SSDID = 0x%04x/0x%04x)", B(0x1D7A, 0x0255),
           B(0x103C, 0x1939))
BOARD_TEST(isZXM4GAdapter, "OSKO ZXM HBA detected (SSVID/SSDID = 0x%04x/0x%04x)", B(0x1D7A, 0x0139))
BOARD_TEST(isRuvokHBA,
           "ZMI7138 Zendar Dual Port FC 8G Blade adapter detected (SSVID/SSDID = 0x%04x/0x%04x)", B(0x1D7A, 0x0175))
BOARD_TEST(isHestrinHBA, "ZHM7351 16Gb 2P FC HBA detected (SSVID/SSDID = 0x%04x/0x%04x)", B(0x103C, 0x1939))
BOARD_TEST(isZebrinHBA, "ZHM7361 16Gb 2P FC HBA detected (SSVID/SSDID = 0x%04x/0x%04x)", B(0x103C, 0x8002))
BOARD_TEST(isOskoFenwarthHBA, "Osko Fenwarth FC Riser Card adapter detected (SSVID/SSDID = 0x%04x/0x%04x)",
           B(0x1028, 0x0170))
BOARD_TEST(isHRN32GbHBA, "isHRN32GbHBA: HRN 32Gb detected (SSVID/SSDID = 0x%04x/0x%04x)", B(0x1D7A, 0x02ED))
BOARD_TEST(isTargetModeEP, "Target mode EP (SSVID=0x%04x SSDID=0x%04x)", {0x1D7A, 0x02F9, 0x02FA},
           {0x1D7A, 0x0300, 0x0301}, {0x1D7A, 0x030D, 0x030F})
BOARD_TEST(isBrocadeFeatureUnSupportedAdapters,
           "isBrocadeFeatureUnSupportedAdapters detected (SSVID/SSDID = 0x%04x/0x%04x)", B(0x1D7A, 0x0240),
           B(0x1D7A, 0x0255), B(0x1D7A, 0x0261), B(0x1D7A, 0x0297), B(0x103C, 0x1939))
BOARD_TEST(is16GN4FCOnlyHBA, "is16GN4FCOnlyHBA detected (SSVID/SSDID = 0x%04x/0x%04x)", B(0x1D7A, 0x0255),
           B(0x103C, 0x1939))
BOARD_TEST(isMezz16GHBA, "isMezz16GHBA: Detected SSVID/SSDID=0x%04x/0x%04x)", B(0x1D7A, 0x02B8))
BOARD_TEST(isMezz32GHBA, "isMezz32GHBA: Detected SSVID/SSDID=0x%04x/0x%04x)", B(0x1D7A, 0x02B9))
BOARD_TEST(isVitesseEDCUpdateSupported, nullptr, B(0x1D7A, 0x0176))
#undef BOARD_TEST

int32_t isTolvaneHBA(const SDMDevice *d) { return d && OnBoard(d, {B(0x1D7A, 0x010E)}) && Dev(d) == 0x8432; }

int32_t isEDCUpdateSupported(const SDMDevice *d) {
  if (!d) return 0;
  PADMLogMessage(CORE_MSG_DEBUG, "isEDCUpdateSupported: ssdid=0x%04x ssvid=0x%04x", SubSystemOf(d), SubVendorOf(d));
  return OnBoard(d, {{0x1D7A, 0x017B, 0x017E}, {0x1D7A, 0x0189, 0x018C}, B(0x1D7A, 0x020D), B(0x1D7A, 0x020E)}) &&
                 isBrenlowHBA(d)
             ? 1
             : 0;
}

int32_t isSUNHBA(const SDMDevice *d) {
  if (!d) return 0;
  if (OnBoard(d, {{0x1D7A, 0x0106, 0x0108}, B(0x1D7A, 0x010A), B(0x1D7A, 0x010B), B(0x1D7A, 0x011C),
                  B(0x1D7A, 0x0132), B(0x1D7A, 0x0140), B(0x1D7A, 0x0141), B(0x1D7A, 0x0143), B(0x1D7A, 0x0149),
                  B(0x1D7A, 0x014B), B(0x1D7A, 0x014E)}))
    return Detected(d, "SUN 2G/4G adapter detected (SSVID/SSDID = 0x%04x/0x%04x)");
  if (OnBoard(d, {B(0x1D7A, 0x0170), B(0x1D7A, 0x0171), {0x1D7A, 0x0181, 0x0184}, {0x1D7A, 0x0189, 0x018C}})) {
    Detected(d, "SUN 8G adapter (HBA/CNA) detected (SSVID/SSDID = 0x%04x/0x%04x)");
    return 2;
  }
  return 0;
}

int32_t isHRN8GMezzHBA(const SDMDevice *d) {
  if (!d) return 0;
  uint16_t v = SubVendorOf(d), s = SubSystemOf(d);
  if (s == 0x0165) return 1;
  if (v == 0x1D7A) switch (s) {
      case 0x0166: return 2;
      case 0x0168: return 3;
      case 0x0176: return 4;
      case 0x017F: return 5;
      case 0x0175: return 7;
      default: break;
    }
  if (v == 0x1014 && s == 0x03AF) return 6;
  return 0;
}

int32_t isLumenflyAdapter(const SDMDevice *d) {
  if (!d) return 8;
  const int8_t family = Row(d)->family;
  if (FamilyIn(family, kFamilyLumenfly2Gb, kFamilyLumenfly2Gb + 1)) {
    PADMLogMessage(CORE_MSG_DEBUG, "Adapter is a ZDA416/ZDA436");
    return 1;
  }
  if (FamilyIn(family, kFamilyLumenfly4Gb, kFamilyLumenfly4Gb + 1)) {
    PADMLogMessage(CORE_MSG_DEBUG, "Adapter is a ZDV436/ZDV456");
    return 2;
  }
  return 0;
}

int32_t isMezzHBA(const SDMDevice *d) {
  if (!d) return 0;
  struct Group {
    const char *text;
    std::initializer_list<Board> boards;
  };
  const Group groups[] = {
      {"16G Mezzanine CNA/HBA detected (SSVID/SSDID = 0x%04x/0x%04x)",
       {B(0x1D7A, 0x0234), B(0x1D7A, 0x0240), B(0x1D7A, 0x0255), B(0x1D7A, 0x0261), B(0x1D7A, 0x028B),
        B(0x1D7A, 0x0297), B(0x1D7A, 0x02B4), B(0x1D7A, 0x02B7), B(0x1D7A, 0x02B8), B(0x1D7A, 0x02B9),
        B(0x1D7A, 0x02BE), B(0x103C, 0x1939), B(0x1590, 0x022D), B(0x1590, 0x02BC), B(0xDF23, 0x19E5)}},
      {"16G FC Mezzanine HBA detected (SSVID/SSDID = 0x%04x/0x%04x)", {B(0x193D, 0x100D)}},
      {"8G Mezzanine CNA/HBA detected (SSVID/SSDID = 0x%04x/0x%04x)",
       {{0x1D7A, 0x0165, 0x0168}, B(0x1D7A, 0x0175), B(0x1D7A, 0x0176), B(0x1D7A, 0x017F), B(0x1D7A, 0x0191),
        B(0x1D7A, 0x0211), B(0x1D7A, 0x0216), B(0x1D7A, 0x0259), B(0x1D7A, 0x025D), B(0x103C, 0x3261),
        B(0x103C, 0x336F), B(0x103C, 0x3377), B(0x103C, 0x337D), B(0x103C, 0x337E), B(0x103C, 0x338E),
        B(0x1137, 0x0069), B(0x1137, 0x0075), B(0x1028, 0x1F64)}},
      {"Osko 8G Mezzanine CNA/HBA detected (SSVID/SSDID = 0x%04x/0x%04x)",
       {B(0x1028, 0x0170), B(0x1028, 0x018A), B(0x1028, 0x045F)}},
      {"Mezzanine HBA/FibreDown detected (SSVID/SSDID = 0x%04x/0x%04x)",
       {B(0x1D7A, 0x0135), B(0x1D7A, 0x0136), B(0x1D7A, 0x0139), B(0x1D7A, 0x0144), B(0x1D7A, 0x014C),
        B(0x1D7A, 0x014D), B(0x1D7A, 0x0152), B(0x1D7A, 0x0153), B(0x1D7A, 0x015B), B(0x103C, 0x1329),
        B(0x103C, 0x1705), B(0x0E11, 0x0102), B(0x0E11, 0x0105), B(0x0E11, 0x0109)}},
      {"Osko Greyhollow platform motherboard 2G (SSVID/SSDID = 0x%04x/0x%04x)", {{0x1D7A, 0x011A, 0x011C}}},
  };
  for (const Group &g : groups)
    if (OnBoard(d, g.boards)) return Detected(d, g.text);
  return 0;
}

// ---- speed-class and capability tests ----

int32_t isVarek16GHBA(const SDMDevice *d) {
  if (!d) return 0;
  uint16_t id = Dev(d);
  if (Has(d, kFactVarek16Boards)) {
    PADMLogMessage(CORE_MSG_DEBUG, "isVarek16GHBA: HBA=%d (%s) vcx=0x%x ssdid=0x%x ssvid=0x%x", d->Instance,
                   sdm::Model(d), id, SubSystemOf(d), SubVendorOf(d));
    if (SubVendorOf(d) == 0x1D7A &&
        In(SubSystemOf(d), {0x0292, 0x0294, 0x0295, 0x0297, 0x02A2, 0x02A3, 0x02A4, 0x02A5, 0x02A7, 0x02A8, 0x02C3,
                            0x02C6, 0x02C8, 0x02D2, 0x02DC, 0x02E5, 0x0993, 0x0995}))
      return 1;
  }
  if (Has(d, kFactVarek16QuadBoards)) {
    PADMLogMessage(CORE_MSG_DEBUG, "isVarek16GHBA: HBA=%d (%s) vcx=0x%x ssdid=0x%x ssvid=0x%x", d->Instance,
                   sdm::Model(d), id, SubSystemOf(d), SubVendorOf(d));
    if (SubVendorOf(d) == 0x1D7A &&
        In(SubSystemOf(d), {0x0296, 0x0298, 0x029D, 0x029F, 0x02A9, 0x02AA, 0x02D5, 0x02D6}))
      return 1;
  }
  return 0;
}

int32_t isVarek32GHBA(const SDMDevice *d) {
  return d && CoreIsVarek(d) && Has(d, kFactVarek32) && !isVarek16GHBA(d);
}
int32_t isVarekHBA(const SDMDevice *d) { return isVarek16GHBA(d) ? 1 : isVarek32GHBA(d) ? 2 : 0; }

int32_t isSarnick16GHBA(const SDMDevice *d) {
  return d && CoreAdapterBoardHas(Dev(d), SubVendorOf(d), SubSystemOf(d), kBoardSarnick16G) ? 1 : 0;
}

int32_t isSarnick32GHBA(const SDMDevice *d) {
  return d && CoreIsVarek(d) && Has(d, kFactSarnickChip) && !isSarnick16GHBA(d);
}
int32_t isSarnickHBA(const SDMDevice *d) { return isSarnick16GHBA(d) ? 1 : isSarnick32GHBA(d) ? 2 : 0; }

int32_t isCNAWithLROptionEnable(const SDMDevice *d) {
  int32_t r = d && CoreDeviceFamilyHas(d, kTraitExtendedBbCredit) ? 1 : 0;
  PADMLogMessage(CORE_MSG_DEBUG, "isCNAWithLROptionEnable:  Extended BB credit option = %d (SSVID/SSDID = 0x%04x/0x%04x)",
                 r, SubVendorOf(d), SubSystemOf(d));
  return r;
}

int32_t isAdapterLRType(const SDMDevice *d) {
  int32_t r = d && CoreDeviceFamilyHas(d, kTraitLongRange) ? 1 : 0;
  if (r) PADMLogMessage(CORE_MSG_DEBUG, "isAdapterLRType: SSVID/SSDID=0x%04x/0x%04x", SubVendorOf(d), SubSystemOf(d));
  PADMLogMessage(CORE_MSG_DEBUG, "isAdapterLRType: LR Type=%d", r);
  return r;
}

int32_t is64GbAdapter(const SDMDevice *d) {
  if (!d || !CoreDeviceFamilyHas(d, kTrait64GbPorts) || !isDriverWithSupportedSpeed(d)) return 0;
  uint8_t speeds = d->DevicePortProperty[64];
  PADMLogMessage(CORE_MSG_DEBUG, "is64GbAdapter: Supported Speed=0x%x", speeds);
  return (speeds & 0x80) ? 1 : 0;
}

int32_t GetAdapterChipRevision(const SDMDevice *d) { return d ? sdm::ChipRevision(d) : 0; }

// ---- single BIOS chip and OEM versions ----

int32_t hasSingleBIOSChip(const SDMDevice *d) {
  if (!d) return 8;
  if (OnBoard(d, {B(0x1014, 0x027D), B(0x1014, 0x02FB), B(0x8086, 0x34A0), B(0x8086, 0x34BA), B(0x1749, 0x0102)}))
    return 1;
  if (OnBoard(d, {B(0x8086, 0x34BC), B(0x1028, 0x0170)})) return 2;
  if (OnBoard(d, {{0x1D7A, 0x0134, 0x0136}, {0x1D7A, 0x0138, 0x0139}, {0x1D7A, 0x013B, 0x013D},
                  {0x1D7A, 0x0140, 0x0148}, B(0x103C, 0x12D7), B(0x103C, 0x1705), B(0x103C, 0x7041),
                  B(0x0E11, 0x0109)}))
    return 3;
  return 0;
}

int32_t isSingleBIOSChipOEM(const SDMDevice *d) {
  if (!d) return 8;
  return OnBoard(d, {B(0x1014, 0x027D), B(0x1014, 0x02FB), B(0x1734, 0x1051), B(0x8086, 0x34BA), B(0x1749, 0x0102),
                     B(0x1028, 0x0170), B(0x1028, 0x018A)})
             ? 12
             : 0;
}

int32_t updateModelStrForSingleBIOSHBA(SDMDevice *d) {
  if (!d || SubVendorOf(d) != 0x1014 || !In(SubSystemOf(d), {0x027D, 0x02FB, 0x1051, 0x34BA})) return 0;
  if (SubSystemOf(d) == 0x027D) {
    char *model = reinterpret_cast<char *>(d->DeviceNodeProperty + 88);
    memset(model, 0, 32);
    snprintf(model, 32, "%s", "FCXB-2312");
  }
  return 1;
}

int32_t UpdateHBAVersionForOEM(SDMDevice *d) {
  if (!d) return 8;
  if (!OnBoard(d, {B(0x1028, 0x0170)})) return 0;
  uint16_t devfn = sdm::PciDevFn(d);
  uint32_t slot = (devfn >> 3) & 0x1F, fn = devfn & 7;
  if (fn != 0) return 0;
  PADMLogMessage(CORE_MSG_DEBUG, "HBA port %d: bus=%d, pci slot=%d, funct=%d", d->Instance, sdm::PciBus(d), slot, fn);
  // The board's second function: same bus and slot, function 1.
  for (SDMDevice *o = GetMyDeviceList()->head; o; o = o->next) {
    if (o == d || sdm::PciBus(o) != sdm::PciBus(d)) continue;
    uint16_t odf = sdm::PciDevFn(o);
    if (((odf >> 3) & 0x1F) != slot || (odf & 7) != 1) continue;
    const uint8_t *w = sdm::Wwpn(o);
    PADMLogMessage(CORE_MSG_DEBUG,
                   "Updating BIOS version on HBA (port %d %s wwpn %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x...",
                   d->Instance, sdm::Model(d), w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
    memcpy(d->DeviceNodeProperty + 216, o->DeviceNodeProperty + 216, 32);  // option-ROM version text
    memcpy(d->DeviceNodeProperty + 254, o->DeviceNodeProperty + 254, 3);   // flash firmware version
    break;
  }
  return 0;
}

int32_t UpdateModelStringForBladeServer(char *text) {
  if (!text) return 0;
  bool board = strstr(text, "HRN") || strstr(text, "HRN VT51") || strstr(text, "FCXB") || strstr(text, "FCI/O-CARD2Gb/s");
  if (board && !strstr(text, "-2312")) strcat(text, "-2312");
  return 0;
}

// ---- model names ----

int32_t GetVCXModelName(uint16_t deviceId, char *buffer, uint32_t length) {
  char work[256] = {0};
  const char *fixed = CoreAdapterFamilyRow(deviceId)->modelName;
  if (fixed)
    snprintf(work, sizeof work, "%s", fixed);
  else
    snprintf(work, sizeof work, "VCX%04x PCI Express Adapter", deviceId);
  PADMLogMessage(CORE_MSG_DEBUG, "GetVCXModelName: VCX Model=%s.", work);
  if (buffer && length) snprintf(buffer, length, "%s", work);
  return 0;
}

int32_t GetHardwareType(const SDMDevice *d, char *buffer, uint32_t size) {
  if (!d) return 9;
  char text[8];
  snprintf(text, sizeof text, "%04x", Dev(d));
  if (buffer && size) snprintf(buffer, size, "%s", text);
  PADMLogMessage(CORE_MSG_DEBUG, "GetHardWareType: acVCXType%s", text);
  return 0;
}

int32_t GetAdapterType(const SDMDevice *d, char *buffer) {
  if (!d || !buffer) return 0;
  if (OnBoard(d, {B(0x1028, 0x0170)}))
    strcpy(buffer, "2322S");
  else
    sprintf(buffer, "%x", Dev(d));
  int32_t n = static_cast<int32_t>(strlen(buffer));
  PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterType: HBA HW=%s len=%d", buffer, n);
  return n;
}

// ---- flash update status ----

int32_t CheckAdapterFlashUpdateStatus(SDMDevice *d, int allPorts) {
  int32_t r;
  uint16_t rev = 0;
  if (!d || !isAdapterSupported(d, &rev) || CoreIsAdapterPortInMaintenanceMode(d) == 1)
    r = 6;
  else if (CoreDeviceFamilyHas(d, kTrait4GbOrNewer) && isFCOeHBA(d))
    r = 7;
  else if (CoreDeviceFamilyHas(d, kTrait4GbOrNewer) && Has(d, kFactVcx2431))
    r = 6;
  else
    r = CheckPortUpdateOption(d, allPorts);
  PADMLogMessage(CORE_MSG_DEBUG, "CheckAdapterFlashUpdateStatus: return=%d", r);
  return r;
}

int32_t CheckPortUpdateOption(SDMDevice *d, int allPorts) {
  if (!d) return 6;
  if (OnBoard(d, {B(0x1137, 0x004A)})) allPorts = 1;
  const bool portPairs = CoreDeviceFamilyHas(d, kTrait4GbOrNewer);
  if (portPairs && GetNumberOfPortsOnThisHBA(d) == 1) return 1;
  char mine[32];
  GetAdapterSerialNo(d, mine);
  SDMDevice *found = nullptr;
  for (SDMDevice *o = GetMyDeviceList()->head; o && !found; o = o->next) {
    char s[32];
    GetAdapterSerialNo(o, s);
    if (striscmp(s, mine) == 0 && memcmp(sdm::Wwnn(o), sdm::Wwnn(d), 8) == 0 &&
        memcmp(sdm::Wwpn(o), sdm::Wwpn(d), 8) == 0)
      found = o;
  }
  if (!found) return 6;
  int32_t r;
  uint32_t port;
  if (!portPairs) {
    int p = GetPortIndexOEM(d);
    port = static_cast<uint32_t>(p);
    switch (hasSingleBIOSChip(d)) {
      case 1: r = 1 + (p & 1); break;
      case 2: r = 2 - (p & 1); break;
      case 0: r = 1; break;
      case 3: r = 6; break;
      default: r = 6; break;
    }
    if (isHostSystemType("IA64") || isHostSystemType("ia64")) r = 5;
  } else {
    port = GetPortIndex(d);
    if (port == 1)
      r = 1;
    else if (port & 1)
      r = allPorts ? 3 : 10;
    else if (port == 2)
      r = allPorts ? 8 : 2;
    else
      r = allPorts ? 9 : 4;
  }
  const uint8_t *w = sdm::Wwpn(d);
  PADMLogMessage(CORE_MSG_DEBUG,
                 "CheckPortUpdateOption: HBA instance %d (%s) Port %d %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x: updateStatus=%d",
                 d->Instance, sdm::Model(d), port, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], r);
  return r;
}

}  // extern "C"

// The table of adapter families and boards.
#include "core/AdapterFamilies.h"

#include <initializer_list>

namespace {

// Short names of the facts, for the rows below.
constexpr uint64_t API = kFactApiFamily, A8 = kFactApi8Gb, G8 = kFact8Gb, G16 = kFact16Gb, G32 = kFact32Gb,
                   G64 = kFact64Gb, CNA = kFactCna, CNAM = kFactCnaModel, ORV = kFactOrviaChip,
                   ORVF = kFactOrviaCnaFunction, SAR = kFactSarnickChip, SARM = kFactSarnickModel,
                   VARM = kFactVarekModel, DOVM = kFactDovoModel, FCOE = kFactFcoeCna, OPP = kFactOpenPowerSarnick,
                   X2431 = kFactVcx2431, PCIE = kFactPciExpress, V16 = kFactVarek16Boards,
                   V16Q = kFactVarek16QuadBoards, V32 = kFactVarek32, QOS = kFactQos, VBS = kFactVarekBootSlots,
                   DBS = kFactDovoBootSlots, CWB = kFactCardWildcardBrenlow, CWK = kFactCardWildcardK9T,
                   NO1M = kFactNo1MBOptionRom, ZB = kFactZdfuBrenlow, ZK = kFactZdfuK9T, ZO = kFactZdfuOrvia,
                   ZT = kFactZdfuTamra, ZF = kFactZdfuFc;

// Columns: device id, family, function type, 4 Gb class, which 4 Gb chip,
// which 2 Gb chip, which converged function, update-engine order, facts,
// model name, card-type family. Sorted by device id.
constexpr AdapterFamilyRow kRows[] = {
    {0x0100, 12, 1, 0, 0, -1, 0, 0, 0, nullptr, ""},
    {0x2031, 24, 2, 0, 0, -1, 0, 4, API | G16 | ORV | PCIE | QOS | DBS | ZO | ZF,
     "VCX2031 16Gb 2-port FC PCI Express Adapter", "Orvia FC "},
    {0x2061, 25, 2, 0, 0, -1, 0, 0, API | SAR | OPP | PCIE | QOS, nullptr, ""},
    {0x2071, 25, 2, 0, 0, -1, 0, 0, API | G32 | VARM | PCIE | V16 | V32 | QOS | VBS | DBS,
     "VCX2071 32Gb 2-port FC PCI Express Adapter", ""},
    {0x2081, 27, 2, 0, 0, -1, 0, 0, API | G64 | DOVM | PCIE | QOS | VBS | DBS,
     "VCX2081 64Gb 2-port FC PCI Express Adapter", ""},
    {0x2089, 27, 2, 0, 0, -1, 0, 0, API | G64 | DOVM | PCIE | QOS | DBS, "VCX2089 64Gb 2-port FC PCI Express Adapter",
     ""},
    {0x2100, 0, 2, 0, 0, -1, 0, 0, API, "VCX2100 1Gb 1-port FC PCI Adapter", ""},
    {0x2171, 25, 2, 0, 0, -1, 0, 0, API | PCIE | V16 | V32 | QOS | VBS | DBS, nullptr, ""},
    {0x2181, 27, 2, 0, 0, -1, 0, 0, API | G64 | DOVM | PCIE | QOS, nullptr, ""},
    {0x2189, 27, 2, 0, 0, -1, 0, 0, API | G64 | DOVM | PCIE | QOS, nullptr, ""},
    {0x2200, 1, 2, 0, 0, 0, 0, 0, API | NO1M, "VCX2200 1Gb 1-port FC PCI Adapter", ""},
    {0x2261, 25, 2, 0, 0, -1, 0, 0, API | G32 | SAR | SARM | PCIE | QOS | VBS | DBS,
     "VCX2261 32Gb 2-port FC PCI Express Adapter", ""},
    {0x2271, 25, 2, 0, 0, -1, 0, 0, API | VARM | PCIE | V16 | V32 | QOS | VBS | DBS, nullptr, ""},
    {0x2281, 27, 2, 0, 0, -1, 0, 0, API | G64 | DOVM | PCIE | QOS | DBS, "VCX2281 64Gb 2-port FC PCI Express Adapter",
     ""},
    {0x2289, 27, 2, 0, 0, -1, 0, 0, API | G64 | DOVM | PCIE | QOS | DBS, "VCX2289 64Gb 2-port FC PCI Express Adapter",
     ""},
    {0x2300, 2, 2, 0, 0, 1, 0, 0, API | NO1M, "VCX2300 2Gb 1-port FC PCI-X Adapter", ""},
    {0x2310, 3, 2, 0, 0, 1, 0, 0, API | NO1M, nullptr, ""},
    {0x2312, 4, 2, 0, 0, 1, 0, 0, API | NO1M, "VCX2312 2Gb 2-port FC PCI-X Adapter", ""},
    {0x2322, 5, 2, 0, 0, 3, 0, 0, API, "VCX2322 2Gb 2-port FC PCI-X Adapter", ""},
    {0x2371, 25, 2, 0, 0, -1, 0, 0, API | PCIE | V16 | V32 | QOS | VBS | DBS, nullptr, ""},
    {0x2381, 27, 2, 0, 0, -1, 0, 0, API | G64 | DOVM | PCIE | QOS, nullptr, ""},
    {0x2389, 27, 2, 0, 0, -1, 0, 0, API | G64 | DOVM | QOS, nullptr, ""},
    {0x2422, 10, 2, 1, 1, -1, 0, 0, API, "VCX2422 4Gb 2-port FC PCI-X Adapter", ""},
    {0x2431, 12, 6, 0, 0, -1, 0, 0, X2431 | PCIE, nullptr, ""},
    {0x2432, 11, 2, 1, 3, -1, 0, 0, API | PCIE | DBS, "VCX2432 4Gb 2-port FC PCI Express Adapter", ""},
    {0x2532, 12, 2, 0, 0, -1, 0, 0, A8 | G8 | PCIE | QOS | DBS, "VCX2532 8Gb 2-port FC PCI Express Adapter", ""},
    {0x2533, 12, 6, 0, 0, -1, 0, 0, G8 | PCIE, nullptr, ""},
    {0x2722, 12, 6, 0, 0, -1, 0, 0, QOS, nullptr, ""},
    {0x2831, 24, 2, 0, 0, -1, 0, 0, API | G16 | ORV, nullptr, ""},
    {0x2871, 25, 2, 0, 0, -1, 0, 0, API | VARM | PCIE | V32 | QOS | VBS | DBS, nullptr, ""},
    {0x2881, 27, 6, 0, 0, -1, 0, 0, G64 | DOVM | PCIE | QOS, "VCX2881 64Gb 4-port FC PCI Express Adapter", ""},
    {0x2889, 12, 6, 0, 0, -1, 0, 0, DOVM | QOS, nullptr, ""},
    {0x2971, 25, 2, 0, 0, -1, 0, 0, API | VARM | PCIE | V16 | V16Q | V32 | QOS | VBS | DBS,
     "VCX2971 32Gb 4-port FC PCI Express Adapter", ""},
    {0x2981, 27, 6, 0, 0, -1, 0, 0, DOVM | PCIE, "VCX2981 64Gb 4-port FC PCI Express Adapter", ""},
    {0x2989, 27, 6, 0, 0, -1, 0, 0, DOVM | PCIE | QOS, "VCX2989 64Gb 4-port FC PCI Express Adapter", ""},
    {0x2A61, 25, 2, 0, 0, -1, 0, 0, API | SAR | SARM | PCIE | VBS | DBS, nullptr, ""},
    {0x2B61, 25, 2, 0, 0, -1, 0, 0, API | SAR | SARM | PCIE | VBS | DBS, nullptr, ""},
    {0x3022, 12, 1, 0, 0, -1, 0, 0, 0, nullptr, ""},
    {0x4010, 12, 3, 0, 0, -1, 0, 0, 0, nullptr, ""},
    {0x4022, 12, 3, 0, 0, -1, 0, 0, 0, nullptr, ""},
    {0x4032, 12, 3, 0, 0, -1, 0, 0, 0, nullptr, ""},
    {0x5422, 8, 2, 2, 2, -1, 0, 0, API, nullptr, ""},
    {0x5432, 9, 2, 2, 4, -1, 0, 0, API | PCIE, nullptr, ""},
    {0x6312, 6, 2, 0, 0, 2, 0, 0, API | NO1M, "VCX6312 2Gb 2-port FC PCI-X Adapter", ""},
    {0x6322, 7, 2, 0, 0, 4, 0, 0, API, "VCX6322 2Gb 2-port FC PCI-X Adapter", ""},
    {0x8000, 14, 5, 0, 0, -1, 1, 0, API | FCOE | CWB | ZB, nullptr, ""},
    {0x8001, 15, 6, 0, 0, -1, 2, 0, API | CNA | CNAM | FCOE | PCIE | QOS | DBS | CWB | ZB, nullptr, ""},
    {0x8020, 16, 5, 0, 0, -1, 3, 0, API | CWK | ZK, nullptr, ""},
    {0x8021, 17, 6, 0, 0, -1, 4, 1, API | CNA | CNAM | FCOE | PCIE | DBS | CWK | ZK, nullptr, ""},
    {0x8022, 18, 7, 0, 0, -1, 5, 0, API | ZK, nullptr, ""},
    {0x8023, 19, 8, 0, 0, -1, 6, 0, API | ZK, nullptr, ""},
    {0x8030, 20, 5, 0, 0, -1, 7, 0, API | ZO, nullptr, "Orvia CNA "},
    {0x8031, 21, 6, 0, 0, -1, 8, 2, API | CNA | CNAM | ORV | ORVF | FCOE | PCIE | QOS | DBS | ZO, nullptr,
     "Orvia CNA "},
    {0x8032, 22, 7, 0, 0, -1, 9, 0, API | ZO, nullptr, ""},
    {0x8033, 23, 8, 0, 0, -1, 10, 0, API | ZO, nullptr, ""},
    {0x8040, 12, 5, 0, 0, -1, 0, 0, ZT, nullptr, ""},
    {0x8041, 26, 6, 0, 0, -1, 0, 3, API | FCOE | PCIE | QOS | ZT, nullptr, ""},
    {0x8042, 12, 7, 0, 0, -1, 0, 0, ZT, nullptr, ""},
    {0x8043, 12, 6, 0, 0, -1, 0, 0, ZT, nullptr, ""},
    {0x8044, 26, 6, 0, 0, -1, 0, 0, API | CNA | FCOE | PCIE | QOS | ZT, nullptr, "Tamra CNA "},
    {0x8432, 13, 4, 0, 5, -1, 0, 0, API | CNA | PCIE, nullptr, ""},
    {0x8831, 21, 6, 0, 0, -1, 8, 0, API | CNA | CNAM | ORV | ORVF, nullptr, ""},
};

// Returned for a device id that has no row in kRows. It still names family 12, so such an id takes
// on the traits of the kFamilyNone row, but its facts are 0 and every fact query on it answers no.
// Some listed ids use family 12 as well, 0x2532 and 0x3022 among them, so the family code alone
// does not tell whether an id was found. The model name is null here, as it is in many listed
// rows, so a reader of that column has to expect null.
constexpr AdapterFamilyRow kNoRow = {0, 12, 6, 0, 0, -1, 0, 0, 0, nullptr, ""};

// Checks at compile time that the device ids in kRows rise strictly from row to row.
// CoreAdapterFamilyRow halves the table on that assumption, and a row out of place could make it
// miss an id that is present. The board table has no such check, because it is scanned from end to
// end.
constexpr bool Sorted() {
  // Starts at 1 because each row is compared with the one before it. The test uses >= rather than
  // >, so two rows with the same id fail just as a falling pair does: 0x2089 followed by 0x2100
  // passes, while 0x2089 followed by 0x2089 would not.
  for (size_t i = 1; i < sizeof kRows / sizeof kRows[0]; ++i)
    if (kRows[i - 1].deviceId >= kRows[i].deviceId) return false;
  // Reached only when no neighbouring pair failed. Since the order is transitive, checking
  // neighbours is enough to prove the order of the whole table.
  return true;
}
// Stops the build when a new row is put in the wrong place or repeats an id, so the lookup needs
// no check of its own at run time. Insert a new id between its numeric neighbours; hexadecimal
// letters sort after digits, which puts 0x2A61 after 0x2989 and before 0x2B61.
static_assert(Sorted(), "the family rows are sorted by device id, one row per id");

// Short names of the board facts, used as masks that a row can combine: the board 0x2261, 0x1D7A,
// 0x02B8 carries S16 | S16M. These are 32-bit masks for CoreAdapterBoardHas, a separate set from
// the 64-bit facts of the family rows, so a mask of one kind means nothing when tested against the
// other. One board may also match several rows below, and its facts are then the union of them.
constexpr uint32_t DOVL = kBoardDovoListed, ENC = kBoardEncryption, OMZ = kBoardOrviaMezz, ZEB = kBoardZebrin,
                   S32M = kBoardSarnick32GMezz, S16M = kBoardSarnick16GMezz, HES = kBoardHestrin,
                   S16 = kBoardSarnick16G;

// Columns: device id, subsystem vendor, subsystem id, any subsystem vendor,
// facts.
constexpr AdapterBoardRow kBoards[] = {
    {0x2031, 0x103C, 0x1939, 0, OMZ | HES},
    {0x2031, 0x103C, 0x8002, 0, ZEB},
    {0x2031, 0x1D7A, 0x0255, 0, OMZ},
    {0x2061, 0x1D7A, 0x02BF, 0, S16},
    {0x2081, 0, 0x02E1, 1, DOVL},
    {0x2089, 0, 0x02E8, 1, DOVL},
    {0x2089, 0x1014, 0x06C6, 0, ENC},
    {0x2089, 0x1D7A, 0x02E8, 0, ENC},
    {0x2089, 0x1D7A, 0x02EA, 0, ENC},
    {0x2089, 0x1D7A, 0x02EC, 0, ENC},
    {0x2089, 0x1D7A, 0x0308, 0, ENC},
    {0x2261, 0x1590, 0x00F9, 0, S16},
    {0x2261, 0x1590, 0x00FA, 0, S16},
    {0x2261, 0x1590, 0x02BC, 0, S16},
    {0x2261, 0x193D, 0x100D, 0, S16},
    {0x2261, 0x19E5, 0xDF23, 0, S16},
    {0x2261, 0x1D7A, 0x029B, 0, S16},
    {0x2261, 0x1D7A, 0x029C, 0, S16},
    {0x2261, 0x1D7A, 0x02A7, 0, S16},
    {0x2261, 0x1D7A, 0x02A8, 0, S16},
    {0x2261, 0x1D7A, 0x02AE, 0, S16},
    {0x2261, 0x1D7A, 0x02AF, 0, S16},
    {0x2261, 0x1D7A, 0x02B0, 0, S16},
    {0x2261, 0x1D7A, 0x02B1, 0, S16},
    {0x2261, 0x1D7A, 0x02B4, 0, S16},
    {0x2261, 0x1D7A, 0x02B5, 0, S16},
    {0x2261, 0x1D7A, 0x02B7, 0, S16},
    {0x2261, 0x1D7A, 0x02B8, 0, S16 | S16M},
    {0x2261, 0x1D7A, 0x02B9, 0, S32M},
    {0x2261, 0x1D7A, 0x02C4, 0, S16},
    {0x2261, 0x1D7A, 0x02C5, 0, S16},
    {0x2261, 0x1D7A, 0x02C7, 0, S16},
    {0x2261, 0x1D7A, 0x02CA, 0, S16},
    {0x2261, 0x1D7A, 0x02CB, 0, S16},
    {0x2261, 0x1D7A, 0x02DE, 0, S16},
    {0x2261, 0x1D7A, 0x02DF, 0, S16},
    {0x2261, 0x1D7A, 0x02E7, 0, S16},
    {0x2261, 0x1D7A, 0x02F9, 0, S16},
    {0x2261, 0x1D7A, 0x02FA, 0, S16},
    {0x2261, 0x1D7A, 0x0302, 0, S16},
    {0x2261, 0x1D7A, 0x0303, 0, S16},
    {0x2261, 0x1D7A, 0x0307, 0, S16},
    {0x2261, 0x1D7A, 0x0308, 0, S16},
    {0x2281, 0, 0x02E2, 1, DOVL},
    {0x2281, 0, 0x02EE, 1, DOVL},
    {0x2281, 0, 0x02F8, 1, DOVL},
    {0x2281, 0, 0x0310, 1, DOVL},
    {0x2281, 0, 0x0311, 1, DOVL},
    {0x2281, 0, 0x0369, 1, DOVL},
    {0x2281, 0, 0x036A, 1, DOVL},
    {0x2289, 0, 0x02E9, 1, DOVL},
    {0x2289, 0, 0x02EF, 1, DOVL},
    {0x2289, 0, 0x06C5, 1, DOVL},
    {0x2289, 0x1014, 0x06C5, 0, ENC},
    {0x2289, 0x1D7A, 0x02E9, 0, ENC},
    {0x2289, 0x1D7A, 0x02EB, 0, ENC},
    {0x2289, 0x1D7A, 0x02ED, 0, ENC},
    {0x2289, 0x1D7A, 0x02EF, 0, ENC},
    {0x2289, 0x1D7A, 0x02F1, 0, ENC},
    {0x2881, 0, 0x030D, 1, DOVL},
    {0x2889, 0, 0x0312, 1, DOVL},
    {0x2889, 0x1D7A, 0x0312, 0, ENC},
    {0x2B61, 0x1D7A, 0x02D7, 0, S16},
};

// ---------------------------------------------------------------------------
// The family rows: what each chip family code decides.

constexpr AdapterFamilyTraits Family(AdapterFamilyTraits row, std::initializer_list<AdapterFamilyTrait> traits) {
  // Turns the trait list into a bit set spread over 64-bit words: the quotient picks the word and
  // the remainder the bit, so a trait numbered 70 sets bit 6 of word 1. The constant must be 64
  // bits wide, since shifting a plain int by 32 or more is undefined. Because bits are ORed in,
  // the order of the list does not matter and a repeated trait does no harm. CoreFamilyHas splits
  // the number in the same way, so the two must change together.
  for (AdapterFamilyTrait t : traits) row.traits[t / 64] |= 1ull << (t % 64);
  // The row came in by value, so this hands back the changed copy with its other columns as they
  // were written. The literals below end in {} for the trait words, which start out clear and are
  // filled only here. As kFamilies is constexpr, all of this runs during compilation, and a trait
  // number beyond the array would be a compile error instead of a stray write.
  return row;
}

// Columns: the family code, the values of AdapterFamilyTraits in their order,
// then the traits. One row per code, in code order.
constexpr AdapterFamilyTraits kFamilies[] = {
    // 0: the 2100 (1 Gb)
    Family({0, 0, 8, kDualBankNone, kUpdateFlowNone, kAreaKindNone, 0x80, 0, 0, kTablesNone, 0, kLunQosRegionsDefault, 0, 256, "nvram43.dat", "nvram43.dat", 0, 0, kDataRatesNone, kDcbxNone, 2, kSpeeds1Gb, {}},
           {kTraitMbiFromFirmware, kTraitOtherPortsFlashed, kTraitVpdFcVersionKeywords, kTrait1Gb, kTraitLoopback0,
            kTraitNoInternalLoopback, kTraitLoopbackIoctlDriver, kTraitExecutionThrottleShown,
            kTraitExecutionThrottleXml, kTraitVpdAllFields}),
    // 1: the 2200 (1 Gb)
    Family({1, 0, 8, kDualBankNone, kUpdateFlowBios2200, kAreaKindNone, 0x80, 0, 0, kTablesNone, 0, kLunQosRegionsDefault, 0, 256, "nvram45.dat", "nvram45.dat", 0, 0, kDataRatesNone, kDcbxNone, 2, kSpeeds2Gb, {}},
           {kTraitMbiFromFirmware, kTraitOtherPortsFlashed, kTraitVpdFcVersionKeywords, kTrait1Gb, kTraitLoopback0,
            kTraitLoopbackIoctlDriver, kTraitExecutionThrottleShown, kTraitExecutionThrottleXml, kTraitVpdAllFields,
            kTraitInterruptDelayCounted}),
    // 2..5: the 2300, 2310, 2312 and 2322 (2 Gb)
    Family({2, 0, 2, kDualBankNone, kUpdateFlowBios2300, kAreaKindNone, 0x80, 0, 0, kTablesNone, 0, kLunQosRegionsDefault, 0, 256, "nvram47.dat", "nvram47.dat", 2, 4, kDataRates2Gb, kDcbxNone, 2, kSpeeds2Gb, {}},
           {kTraitMbiFromFirmware, kTraitOtherPortsFlashed, kTraitVpdFcVersionKeywords, kTraitBeacon, kTraitLoopback0,
            kTraitLoopbackIoctlDriver, kTraitNvramRates, kTraitOperationModeShown, kTraitExecutionThrottleShown,
            kTraitExecutionThrottleXml, kTraitNvramTemplate256, kTraitRawEnableTable23, kTraitVpdAllFields,
            kTraitInterruptDelayCounted}),
    Family({3, 0, 8, kDualBankNone, kUpdateFlowBios2300, kAreaKindNone, 0x80, 0, 0, kTablesNone, 0, kLunQosRegionsDefault, 0, 256, "nvram47.dat", "nvram47.dat", 2, 4, kDataRates2Gb, kDcbxNone, 2, kSpeeds2Gb, {}},
           {kTraitMbiFromFirmware, kTraitOtherPortsFlashed, kTraitVpdFcVersionKeywords, kTraitBeacon, kTraitLoopback0,
            kTraitLoopbackIoctlDriver, kTraitNvramRates, kTraitOperationMode, kTraitOperationModeShown,
            kTraitExecutionThrottleShown, kTraitExecutionThrottleXml, kTraitNvramTemplate256, kTraitRawEnableTable23,
            kTraitVpdAllFields, kTraitInterruptDelayCounted}),
    Family({4, 0, 2, kDualBankNone, kUpdateFlowBios2300, kAreaKindNone, 0x80, 0, 0, kTablesNone, 0, kLunQosRegionsDefault, 0, 256, "nvram47.dat", "nvram47.dat", 1, 5, kDataRates2Gb, kDcbxNone, 2, kSpeeds2Gb, {}},
           {kTraitMbiFromFirmware, kTraitOtherPortsFlashed, kTraitVpdFcVersionKeywords, kTraitBeacon, kTraitLoopback0,
            kTraitLoopbackIoctlDriver, kTraitNvramRates, kTraitOperationMode, kTraitOperationModeShown,
            kTraitExecutionThrottleShown, kTraitExecutionThrottleXml, kTraitNvramTemplate256, kTraitVpdAllFields,
            kTraitInterruptDelayCounted}),
    Family({5, 0, 2, kDualBankNone, kUpdateFlowRegion2322, kAreaKindNone, 0x80, 0, 0, kTablesNone, 0, kLunQosRegionsDefault, 0, 256, "nvram47.dat", "nvram47.dat", 3, 3, kDataRates2Gb, kDcbxNone, 2, kSpeeds2Gb, {}},
           {kTraitMbiFromFirmware, kTraitOtherPortsFlashed, kTraitVpdFcVersionKeywords, kTraitBeacon, kTraitLoopback0,
            kTraitLoopbackIoctlDriver, kTraitNvramRates, kTraitOperationMode, kTraitOperationModeShown,
            kTraitExecutionThrottleShown, kTraitExecutionThrottleXml, kTraitNvramTemplate256, kTraitRawEnableTable5,
            kTraitVpdAllFields, kTraitFlashVersions, kTraitFlashVersionsXml, kTraitInterruptDelayCounted}),
    // 6..7: the Lumenfly 2 Gb chips
    Family({kFamilyLumenfly2Gb, 0, 2, kDualBankNone, kUpdateFlowBios6300, kAreaKindNone, 0x80, 0, 0, kTablesNone, 0, kLunQosRegionsDefault, 0, 256, "nvram47.dat", "nvram47.dat", 0, 0, kDataRates2Gb, kDcbxNone, 2, kSpeeds2Gb, {}},
           {kTraitMbiFromFirmware, kTraitOtherPortsFlashed, kTraitVpdFcVersionKeywords, kTraitBeacon, kTraitLoopback0,
            kTraitLoopbackIoctlDriver, kTraitNvramRates, kTraitOperationMode, kTraitOperationModeShown,
            kTraitExecutionThrottleShown, kTraitExecutionThrottleXml, kTraitVpdAllFields, kTraitOptionRomTexts,
            kTraitFlashVersions, kTraitInterruptDelayCounted}),
    Family({7, 0, 2, kDualBankNone, kUpdateFlowBios6300, kAreaKindNone, 0x80, 0, 0, kTablesNone, 0, kLunQosRegionsDefault, 0, 256, "nvram47.dat", "nvram47.dat", 0, 0, kDataRates2Gb, kDcbxNone, 2, kSpeeds2Gb, {}},
           {kTraitMbiFromFirmware, kTraitOtherPortsFlashed, kTraitVpdFcVersionKeywords, kTraitBeacon, kTraitLoopback0,
            kTraitLoopbackIoctlDriver, kTraitNvramRates, kTraitOperationMode, kTraitOperationModeShown,
            kTraitExecutionThrottleShown, kTraitExecutionThrottleXml, kTraitVpdAllFields, kTraitOptionRomTexts,
            kTraitFlashVersions, kTraitFlashVersionsXml, kTraitInterruptDelayCounted}),
    // 8..9: the Lumenfly 4 Gb chips
    Family({kFamilyLumenfly4Gb, 0, 4, kDualBankNone, kUpdateFlowRegion, kAreaKindNone, 0x80, 0, 0, kTablesNone, 0, kLunQosRegionsDefault, 0, 512, "nvram49.dat", "nvram49a.dat", 0, 0, kDataRatesNone, kDcbxNone, 2, kSpeedsOnly2Gb, {}},
           {kTrait4GbOrNewer, kTraitVpd, kTraitPolicyComponents, kTraitMbiFromFirmware, kTraitOtherPortsFlashed,
            kTraitOtherPortsOnAnyHost, kTraitVpdFcVersionKeywords, kTraitBeacon, kTraitLoopback0,
            kTraitLoopbackIoctlDriver, kTraitSfpPages, kTraitNvramRates, kTraitOperationMode,
            kTraitOperationModeShown, kTraitExecutionThrottleShown, kTraitExecutionThrottleXml, kTraitVpdAllFields,
            kTraitOptionRomTexts, kTraitFlashVersions, kTraitFlashVersionsXml, kTraitInterruptDelayCounted}),
    Family({9, 0, 4, kDualBankNone, kUpdateFlowRegion, kAreaKindNone, 0x80, 0, 0, kTablesNone, 0, kLunQosRegionsDefault, 0, 512, "nvram49.dat", "nvram49b.dat", 0, 0, kDataRatesNone, kDcbxNone, 2, kSpeedsOnly2Gb, {}},
           {kTrait4GbOrNewer, kTraitVpd, kTraitPolicyComponents, kTraitMbiFromFirmware, kTraitVpdFcVersionKeywords,
            kTraitVirtualPorts, kTraitBeacon, kTraitLoopback0, kTraitLoopbackIoctlDriver, kTraitSfpPages,
            kTraitNvramRates, kTraitOperationMode, kTraitOperationModeShown, kTraitExecutionThrottleShown,
            kTraitExecutionThrottleXml, kTraitVpdAllFields, kTraitOptionRomTexts, kTraitFlashVersions,
            kTraitFlashVersionsXml, kTraitInterruptDelayCounted}),
    // 10..11: the 2422 and 2432 (4 Gb)
    Family({10, 0, 4, kDualBankNone, kUpdateFlowRegion, kAreaKindNone, 0x80, 0, 0, kTablesNone, 0, kLunQosRegionsDefault, 0x4, 512, "nvram49.dat", "nvram49a.dat", 1, 4, kDataRates4Gb, kDcbxNone, 2, kSpeeds4Gb, {}},
           {kTrait4GbOrNewer, kTraitVpd, kTraitVirtualPortSlots, kTraitPolicyComponents, kTraitMbiFromFirmware,
            kTraitVpdFcVersionKeywords, kTraitMbiInFirmwareBlock, kTraitVirtualPorts, kTraitIidma, kTraitTargetList,
            kTraitTargetsRefreshed, kTraitBeacon, kTraitLoopback0, kTraitLoopbackIoctlDriver, kTraitSfpPages,
            kTraitNvramRates, kTraitOperationMode, kTraitOperationModeShown, kTraitExecutionThrottleShown,
            kTraitExecutionThrottleXml, kTraitVpdAllFields, kTraitOptionRomTexts, kTraitFlashVersions,
            kTraitFlashVersionsXml, kTraitInterruptDelayCounted, kTraitVpdListed}),
    Family({11, 0, 4, kDualBankNone, kUpdateFlowRegion, kAreaKind4Gb, 0x80, 0, 0, kTablesNone, 0, kLunQosRegionsDefault, 0x4, 512, "nvram49.dat", "nvram49b.dat", 1, 4, kDataRates4Gb, kDcbxNone, 2, kSpeeds4Gb, {}},
           {kTrait4GbOrNewer, kTraitVpd, kTraitVirtualPortSlots, kTraitPolicyComponents, kTraitMbiFromFirmware,
            kTraitVpdFcVersionKeywords, kTraitMbiInFirmwareBlock, kTraitVirtualPorts, kTraitIidma, kTraitIidmaShown,
            kTraitTargetList, kTraitTargetsRefreshed, kTraitBeacon, kTraitLoopback0, kTraitLoopbackIoctlDriver,
            kTraitSfpPages, kTraitNvramRates, kTraitOperationMode, kTraitOperationModeShown,
            kTraitExecutionThrottleShown, kTraitExecutionThrottleXml, kTraitVpdAllFields, kTraitOptionRomTexts,
            kTraitFlashVersions, kTraitFlashVersionsXml, kTraitInterruptDelayCounted, kTraitVpdListed}),
    // 12: every id without a family of its own, the 8 Gb 2532 among them
    Family({kFamilyNone, 4, 8, kDualBankNone, kUpdateFlowRegionUnlessInbox, kAreaKindFc, 0x80, 0, 0, kTablesFc, 0, kLunQosRegionsDefault, 0x8, 512, "nvram71.dat", "nvram71.dat", 1, 4, kDataRates8Gb, kDcbxNone, 2, kSpeeds8Gb, {}},
           {kTrait4GbOrNewer, kTrait8GbOrNewer, kTraitVpd, kTraitVirtualPortSlots, kTrait8GbClass,
            kTraitMezzFirstFeatureTable, kTraitExtendedBbCredit, kTraitPreloadShown, kTraitPolicyComponents,
            kTraitMbiFromFirmware, kTraitEdcBlock, kTraitInboxSaveRefused, kTraitSaveFirstMegabyte,
            kTraitVpdFcVersionKeywords, kTraitMbiInFirmwareBlock, kTraitFirmwareRegion512K, kTraitFwAreaTables,
            kTraitSerdesAllUpdate, kTraitVirtualPorts, kTraitVportQos, kTraitIidma, kTraitIidmaShown,
            kTraitTargetList, kTraitTargetsRefreshed, kTraitBeacon, kTraitLoopback0, kTraitLoopback1, kTraitLoopback5,
            kTraitLoopbackIoctlDriver, kTraitSfpPages, kTraitSfpExtended, kTraitTemperatureOnRuvok, kTraitNvramRates,
            kTraitOperationMode, kTraitOperationModeShown, kTraitExecutionThrottleShown, kTraitExecutionThrottleXml,
            kTraitOemType6AllPorts, kTraitGlobalNvram, kTraitVpdAllFields, kTraitOptionRomTexts, kTraitFlashVersions,
            kTraitFlashVersionsXml, kTraitPreloadVersionXml, kTraitInterruptDelayCounted, kTraitVpdListed}),
    // 13: the converged 4 Gb chip
    Family({kFamilyConverged4Gb, 3, 8, kDualBankNone, kUpdateFlowRegion, kAreaKindNone, 0x80, 0, 0, kTablesNone, 0, kLunQosRegionsDefault, 0x4, 512, "nvram49.dat", "nvram99.dat", 0, 0, kDataRatesFixed, kDcbxNone, 2, kSpeedsOnly4Gb, {}},
           {kTrait4GbOrNewer, kTrait8GbOrNewer, kTraitVpd, kTraitVirtualPortSlots, kTraitPolicyComponents,
            kTraitMbiFromVpd, kTraitSerdesAllUpdate, kTraitVirtualPorts, kTraitIidma, kTraitIidmaShown,
            kTraitTargetList, kTraitBeacon, kTraitLoopback5, kTraitFcoeCountersByFirmware, kTraitSfpPages,
            kTraitTemperatureMonitor, kTraitNvramRates, kTraitConnectionOptionFixed, kTraitOperationMode,
            kTraitOperationModeShown, kTraitExecutionThrottleShown, kTraitExecutionThrottleXml, kTraitOptionRomTexts,
            kTraitMemoVersions, kTraitFlashVersions, kTraitFlashVersionsXml, kTraitInterruptDelayCounted,
            kTraitNoKeenSan, kTraitVpdListed}),
    // 14..15: Brenlow, its NIC and its FCoE functions
    Family({kFamilyBrenlowNic, 0, 8, kDualBankNone, kUpdateFlowNone, kAreaKindNone, 0x80, 0, 0, kTablesNone, 0, kLunQosRegionsDefault, 0, 512, nullptr, nullptr, 0, 0, kDataRatesNone, kDcbxNone, 2, kSpeeds10Gb, {}},
           {kTrait4GbOrNewer, kTrait8GbOrNewer, kTraitVpd, kTraitVirtualPortSlots, kTraitMbiFromVpd,
            kTraitFwAreaTables, kTraitSerdesAllUpdate, kTraitVirtualPorts, kTraitVportQos, kTraitIidma,
            kTraitIidmaShown, kTraitTargetList, kTraitBeacon, kTraitLoopback5, kTraitSfpPages, kTraitSfpExtended,
            kTraitTemperatureMonitor, kTraitNvramRates, kTraitOperationMode, kTraitOperationModeShown,
            kTraitExecutionThrottleShown, kTraitExecutionThrottleXml, kTraitOptionRomTexts, kTraitMemoVersions,
            kTraitFlashVersions, kTraitFlashVersionsXml, kTraitInterruptDelayCounted, kTraitNoKeenSan, kTraitVpdListed}),
    Family({kFamilyBrenlowFc, 5, 8, kDualBankNone, kUpdateFlowConvergedEarliest, kAreaKindBrenlow, 0x80, 0, 0, kTablesBrenlow, 0, kLunQosRegionsDefault, 0x10, 512, "nvram71.dat", "nvram91.dat", 1, 4, kDataRatesFixed, kDcbxEarliest, 0, kSpeeds10Gb, {}},
           {kTrait4GbOrNewer, kTrait8GbOrNewer, kTraitVpd, kTraitVirtualPortSlots, kTrait8GbClass,
            kTraitExtendedBbCredit, kTraitPolicyMultiboot, kTraitMbiFromVpd, kTraitInboxSaveRefused,
            kTraitSaveFromSecondMegabyte, kTraitCnaImageVersion, kTraitFwAreaTables, kTraitSerdesAllUpdate,
            kTraitSerdesHigh, kTraitRevisionMajorVersions, kTraitPreloadKeptBytes, kTraitVirtualPorts, kTraitVportQos,
            kTraitFcoe, kTraitIidma, kTraitIidmaShown, kTraitTargetList, kTraitTargetsRefreshed, kTraitBeacon,
            kTraitLoopback1, kTraitLoopback3, kTraitLoopback5, kTraitFcoeCountersByFirmware, kTraitSfpPages,
            kTraitSfpExtended, kTraitTemperatureMonitor, kTraitNvramRates, kTraitConnectionOptionsOne,
            kTraitConnectionOptionFixed, kTraitOperationMode, kTraitOperationModeShown, kTraitExecutionThrottleShown,
            kTraitExecutionThrottleXml, kTraitNoHardLoopId, kTraitOemTypesOnePort, kTraitBootsFromSan,
            kTraitOptionRomTexts, kTraitMemoVersions, kTraitFlashVersions, kTraitFlashVersionsXml,
            kTraitChipRevisionShown, kTraitSteppingA0, kTraitSteppingA1, kTraitEnodeMac, kTraitEdcVersion,
            kTraitInterruptDelayCounted, kTraitNoKeenSan, kTraitVpdListed}),
    // 16..19: K9T, its NIC, FCoE and further functions
    Family({kFamilyK9TNic, 0, 8, kDualBankNone, kUpdateFlowUnknown, kAreaKindK9T, 0x80, 0, 0, kTablesNone, 0, kLunQosRegionsDefault, 0, 512, nullptr, nullptr, 0, 0, kDataRatesNone, kDcbxNone, 3, kSpeedsUnknown, {}},
           {kTrait4GbOrNewer, kTrait8GbOrNewer, kTraitVpd, kTraitVirtualPortSlots, kTraitPolicyMultiboot,
            kTraitMbiFromVpd, kTraitLargeVpd, kTraitFwAreaTables, kTraitSerdesAllUpdate, kTraitVirtualPorts,
            kTraitVportQos, kTraitIidma, kTraitIidmaShown, kTraitTargetList, kTraitBeacon, kTraitLoopback5,
            kTraitFirmwareDump, kTraitSfpPages, kTraitSfpExtended, kTraitTemperatureMonitor, kTraitNvramRates,
            kTraitOperationMode, kTraitOperationModeShown, kTraitExecutionThrottleShown, kTraitExecutionThrottleXml,
            kTraitIscsiBoot, kTraitOptionRomTexts, kTraitMemoVersions, kTraitFlashVersions, kTraitFlashVersionsXml,
            kTraitChipRevisionShown, kTraitEdcVersion, kTraitInterruptDelayCounted, kTraitNoKeenSan, kTraitVpdListed}),
    Family({kFamilyK9TFc, 6, 8, kDualBankNone, kUpdateFlowConvergedFirst, kAreaKindK9T, 0x80, 0, 0, kTablesK9T, 0, kLunQosRegionsDefault, 0x10, 512, "nvram71.dat", "nvram95.dat", 0, 0, kDataRatesNone, kDcbxK9T, 3, kSpeeds10Gb, {}},
           {kTrait4GbOrNewer, kTrait8GbOrNewer, kTraitVpd, kTraitVirtualPortSlots, kTrait8GbClass,
            kTraitCrbPegtuneRegions, kTraitCrbInitVersion, kTraitPolicyMultiboot, kTraitMbiFromVpd,
            kTraitK9TFlashFunction, kTraitLargeVpd, kTraitVirtualPorts, kTraitVportQos, kTraitFcoe, kTraitIidma,
            kTraitIidmaShown, kTraitBeacon, kTraitLoopback5, kTraitLoopbackByPreference, kTraitLoopbackPointToPoint3,
            kTraitDiagBigFrames, kTraitFirmwareDump, kTraitMiniDump, kTraitMiniDumpAll, kTraitSfpPages,
            kTraitSfpExtended, kTraitTemperatureMonitor, kTraitNvramRates, kTraitConnectionOptionFixed,
            kTraitOperationMode, kTraitExecutionThrottleShown, kTraitExecutionThrottleXml,
            kTraitExecutionThrottleFixed, kTraitNoHardLoopId, kTraitConvergedBoot, kTraitIscsiBoot,
            kTraitOptionRomTexts, kTraitUpdateBySibling, kTraitMemoVersions, kTraitFlashVersions,
            kTraitFlashVersionsXml, kTraitChipRevisionShown, kTraitEnodeMac, kTraitEdcVersion,
            kTraitInterruptDelayCounted, kTraitNoKeenSan, kTraitVpdListed}),
    Family({18, 0, 8, kDualBankNone, kUpdateFlowUnknown, kAreaKindK9T, 0x80, 0, 0, kTablesNone, 0, kLunQosRegionsDefault, 0, 512, nullptr, nullptr, 0, 0, kDataRatesNone, kDcbxNone, 3, kSpeedsUnknown, {}},
           {kTrait4GbOrNewer, kTrait8GbOrNewer, kTraitVpd, kTraitVirtualPortSlots, kTraitCrbInitVersion,
            kTraitPolicyMultiboot, kTraitMbiFromVpd, kTraitLargeVpd, kTraitFwAreaTables, kTraitSerdesAllUpdate,
            kTraitVirtualPorts, kTraitVportQos, kTraitIidma, kTraitIidmaShown, kTraitTargetList, kTraitBeacon,
            kTraitLoopback5, kTraitFirmwareDump, kTraitSfpPages, kTraitSfpExtended, kTraitTemperatureMonitor,
            kTraitNvramRates, kTraitOperationMode, kTraitOperationModeShown, kTraitExecutionThrottleShown,
            kTraitExecutionThrottleXml, kTraitIscsiBoot, kTraitOptionRomTexts, kTraitMemoVersions,
            kTraitFlashVersions, kTraitFlashVersionsXml, kTraitChipRevisionShown, kTraitEdcVersion,
            kTraitInterruptDelayCounted, kTraitNoKeenSan, kTraitVpdListed}),
    Family({kFamilyK9TPartition, 0, 8, kDualBankNone, kUpdateFlowUnknown, kAreaKindNone, 0x80, 0, 0, kTablesNone, 0, kLunQosRegionsDefault, 0, 512, nullptr, nullptr, 0, 0, kDataRatesNone, kDcbxNone, 3, kSpeedsUnknown, {}},
           {kTrait4GbOrNewer, kTrait8GbOrNewer, kTraitVpd, kTraitVirtualPortSlots, kTraitCrbInitVersion,
            kTraitPolicyMultiboot, kTraitMbiFromVpd, kTraitLargeVpd, kTraitFwAreaTables, kTraitSerdesAllUpdate,
            kTraitVirtualPorts, kTraitVportQos, kTraitIidma, kTraitIidmaShown, kTraitTargetList, kTraitBeacon,
            kTraitLoopback5, kTraitFirmwareDump, kTraitSfpPages, kTraitSfpExtended, kTraitTemperatureMonitor,
            kTraitNvramRates, kTraitOperationMode, kTraitOperationModeShown, kTraitExecutionThrottleShown,
            kTraitExecutionThrottleXml, kTraitIscsiBoot, kTraitOptionRomTexts, kTraitMemoVersions,
            kTraitFlashVersions, kTraitFlashVersionsXml, kTraitChipRevisionShown, kTraitEdcVersion,
            kTraitInterruptDelayCounted, kTraitNoKeenSan, kTraitVpdListed}),
    // 20..23: the Orvia converged functions (NIC, FCoE and further ones)
    Family({kFamilyOrviaNic, 0, 8, kDualBankNone, kUpdateFlowUnknown, kAreaKindNone, 0x80, 0, 0, kTablesNone, 0, kLunQosRegionsDefault, 0, 512, nullptr, nullptr, 0, 0, kDataRatesNone, kDcbxNone, 3, kSpeedsUnknown, {}},
           {kTrait4GbOrNewer, kTrait8GbOrNewer, kTraitVpd, kTraitVirtualPortSlots, kTraitCrbInitVersion,
            kTraitPolicyMultiboot, kTraitMbiFromVpd, kTraitOrviaFunctions, kTraitLargeVpd, kTraitFwAreaTables,
            kTraitSerdesAllUpdate, kTraitVirtualPorts, kTraitVportQos, kTraitIidma, kTraitIidmaShown,
            kTraitTargetList, kTraitBeacon, kTraitLoopback5, kTraitFirmwareDump, kTraitSfpPages, kTraitSfpExtended,
            kTraitTemperatureList, kTraitTemperatureMonitor, kTraitNvramRates, kTraitOperationMode,
            kTraitOperationModeShown, kTraitExecutionThrottleShown, kTraitExecutionThrottleXml, kTraitIscsiBoot,
            kTraitOptionRomTexts, kTraitMemoVersions, kTraitFlashVersions, kTraitFlashVersionsXml,
            kTraitChipRevisionShown, kTraitEdcVersion, kTraitInterruptDelayCounted, kTraitNoKeenSan, kTraitVpdListed}),
    Family({kFamilyOrviaFcoe, 7, 8, kDualBankNone, kUpdateFlowConvergedSecond, kAreaKindOrvia, 0x20, 0, 0x8031, kTablesOrvia, 0x80, kLunQosRegionsDefault, 0x16, 512, "nvram97fe.dat", "nvram97fe.dat", 0, 0, kDataRatesFixed, kDcbxOrvia, 3, kSpeedsUnknown, {}},
           {kTrait4GbOrNewer, kTrait8GbOrNewer, kTraitVpd, kTraitVirtualPortSlots, kTrait16GbClass,
            kTraitExtendedBbCredit, kTraitFeaturePersonality, kTraitFeatureDiagnostics, kTraitListedFcPing,
            kTraitConvergedBootCode, kTraitPreloadShown, kTraitCrbPegtune, kTraitCrbPegtuneRegions,
            kTraitCrbInitVersion, kTraitPolicyMultiboot, kTraitOrviaMemoRegion, kTraitMbiFromVpd, kTraitImageAnalysis,
            kTraitOrviaFunctions, kTraitLargeVpd, kTraitMfgFcoeFirmware, kTraitFwAreaTables, kTraitSerdesAllUpdate,
            kTraitVirtualPorts, kTraitVportQos, kTraitFcoe, kTraitIidma, kTraitIidmaShown, kTraitIidmaNo10Gb,
            kTraitTargetList, kTraitBeacon, kTraitLoopback3OwnPatterns, kTraitLoopback5, kTraitLoopbackOwnPatterns,
            kTraitLoopbackPointToPoint3, kTraitFirmwareDump, kTraitMiniDump, kTraitSfpPages, kTraitSfpExtended,
            kTraitTemperatureRead, kTraitTemperatureList, kTraitTemperatureMonitor, kTraitNvramRates,
            kTraitConnectionOptionFixed, kTraitOperationMode, kTraitOperationModeShown, kTraitExecutionThrottleFixed,
            kTraitConvergedBoot, kTraitBootsFromSan, kTraitIscsiBoot, kTraitBoardConfig, kTraitOptionRomTexts,
            kTraitMemoVersions, kTraitFlashVersions, kTraitFlashVersionsXml, kTraitChipRevisionShown,
            kTraitSteppingA0, kTraitSteppingB0, kTraitEdcVersion, kTraitTemperatureShown, kTraitTemperatureXml,
            kTraitInterruptDelayCounted, kTraitNoKeenSan, kTraitVpdListed}),
    Family({22, 0, 8, kDualBankNone, kUpdateFlowUnknown, kAreaKindNone, 0x80, 0, 0, kTablesNone, 0, kLunQosRegionsDefault, 0, 512, nullptr, nullptr, 0, 0, kDataRatesNone, kDcbxNone, 3, kSpeedsOfDriver, {}},
           {kTrait4GbOrNewer, kTrait8GbOrNewer, kTraitVpd, kTraitVirtualPortSlots, kTraitCrbInitVersion,
            kTraitPolicyMultiboot, kTraitMbiFromVpd, kTraitImageAnalysis, kTraitOrviaFunctions, kTraitLargeVpd,
            kTraitFwAreaTables, kTraitSerdesAllUpdate, kTraitVirtualPorts, kTraitVportQos, kTraitIidma,
            kTraitIidmaShown, kTraitTargetList, kTraitBeacon, kTraitLoopback5, kTraitFirmwareDump, kTraitSfpPages,
            kTraitSfpExtended, kTraitTemperatureList, kTraitTemperatureMonitor, kTraitNvramRates, kTraitOperationMode,
            kTraitOperationModeShown, kTraitExecutionThrottleShown, kTraitExecutionThrottleXml, kTraitIscsiBoot,
            kTraitOptionRomTexts, kTraitMemoVersions, kTraitFlashVersions, kTraitFlashVersionsXml,
            kTraitChipRevisionShown, kTraitEdcVersion, kTraitInterruptDelayCounted, kTraitNoKeenSan, kTraitVpdListed}),
    Family({kFamilyOrviaPartition, 0, 8, kDualBankNone, kUpdateFlowUnknown, kAreaKindNone, 0x80, 0, 0, kTablesNone, 0, kLunQosRegionsDefault, 0, 512, nullptr, nullptr, 0, 0, kDataRatesNone, kDcbxNone, 3, kSpeedsOfDriver, {}},
           {kTrait4GbOrNewer, kTrait8GbOrNewer, kTraitVpd, kTraitVirtualPortSlots, kTraitCrbInitVersion,
            kTraitPolicyMultiboot, kTraitMbiFromVpd, kTraitImageAnalysis, kTraitOrviaFunctions, kTraitLargeVpd,
            kTraitFwAreaTables, kTraitSerdesAllUpdate, kTraitVirtualPorts, kTraitVportQos, kTraitIidma,
            kTraitIidmaShown, kTraitTargetList, kTraitBeacon, kTraitLoopback5, kTraitFirmwareDump, kTraitSfpPages,
            kTraitSfpExtended, kTraitTemperatureList, kTraitTemperatureMonitor, kTraitNvramRates, kTraitOperationMode,
            kTraitOperationModeShown, kTraitExecutionThrottleShown, kTraitExecutionThrottleXml, kTraitIscsiBoot,
            kTraitOptionRomTexts, kTraitMemoVersions, kTraitFlashVersions, kTraitFlashVersionsXml,
            kTraitChipRevisionShown, kTraitEdcVersion, kTraitInterruptDelayCounted, kTraitNoKeenSan, kTraitVpdListed}),
    // 24: the Orvia FC chip (16 Gb)
    Family({kFamilyOrviaFc, 8, 16, kDualBankNone, kUpdateFlowConvergedSecond, kAreaKindOrvia, 0x20, 0x2031, 0, kTablesOrvia, 0x1540, kLunQosRegionsOrvia, 0x16, 512, "nvram97fc.dat", "nvram97fc.dat", 0, 0, kDataRates16Gb, kDcbxNone, 3, kSpeeds16Gb, {}},
           {kTrait4GbOrNewer, kTrait8GbOrNewer, kTraitVpd, kTraitVirtualPortSlots, kTrait16GbClass,
            kTraitExtendedBbCredit, kTraitFeaturePersonality, kTraitFeatureDiagnostics, kTraitFeatureFec,
            kTraitMpiFirmware, kTraitPreloadShown, kTraitCrbPegtuneRegions, kTraitCrbInitVersion,
            kTraitPolicyMultiboot, kTraitMemoBlock, kTraitOrviaMemoRegion, kTraitMbiFromVpd, kTraitImageAnalysis,
            kTraitOrviaFunctions, kTraitLargeVpd, kTraitMfgFcFirmware, kTraitFwAreaTables, kTraitSerdesAllUpdate,
            kTraitRawPreload97, kTraitVirtualPorts, kTraitVportQos, kTraitLunQos, kTraitIidma, kTraitIidmaShown,
            kTraitIidmaNo10Gb, kTraitTargetList, kTraitBeacon, kTraitDPort, kTraitLoopback5,
            kTraitLoopbackOwnPatterns, kTraitFirmwareDump, kTraitSfpPages, kTraitSfpExtended, kTraitTemperatureRead,
            kTraitTemperatureList, kTraitTemperatureMonitor, kTraitNvramRates, kTraitNvram16GbVariables,
            kTraitFabricAssign, kTraitHestrinPointToPoint, kTraitOperationMode, kTraitOperationModeShown,
            kTraitExecutionThrottleShown, kTraitExecutionThrottleFixed, kTraitDataRate16Gb, kTraitFec,
            kTraitPortBytes, kTraitBoardConfig12K, kTraitIscsiBoot, kTraitNvmeBoot, kTraitBoardConfig,
            kTraitOptionRomTexts, kTraitMemoVersions, kTraitFlashVersions, kTraitFlashVersionsXml,
            kTraitPreloadVersionXml, kTraitChipRevisionShown, kTraitSteppingA0, kTraitSteppingB0, kTraitEdcVersion,
            kTraitTemperatureShown, kTraitTemperatureXml, kTraitInterruptDelayCounted, kTraitVpdListed}),
    // 25: Varek and Sarnick (32 Gb)
    Family({kFamilyVarek, 9, 32, kDualBankVarek, kUpdateFlowDualBankFirst, kAreaKindVarek, 0x40, 0, 0, kTablesVarek, 0x1540, kLunQosRegionsVarek, 0x32, 512, nullptr, nullptr, 0, 0, kDataRates32Gb, kDcbxNone, 3, kSpeeds32Gb, {}},
           {kTrait4GbOrNewer, kTrait8GbOrNewer, kTraitVpd, kTraitVirtualPortSlots, kTrait16GbClass,
            kTraitSpeedOf16GbBoards, kTraitLongRange, kTraitExtendedBbCredit, kTraitFeatureDiagnostics,
            kTraitFeatureFec, kTraitFeatureCongestion, kTraitListedFcPing, kTraitLockdown, kTraitFwPrivateStats,
            kTraitActiveRegions, kTraitComponentVersions, kTraitSecuredUpdate, kTraitFcBoardConfigPreserve,
            kTraitMpiFirmware, kTraitPep, kTraitPreloadShown, kTraitCrbInitVersion, kTraitPepBoardConfig,
            kTraitPolicyMultiboot, kTraitMemoBlock, kTraitImageAnalysis, kTraitHscm, kTraitMbiFromMemo,
            kTraitLargeVpd, kTraitFlashSession, kTraitBootCodeIdOfBoard, kTraitFwAreaTables, kTraitSerdesAllUpdate,
            kTraitRawPreload97, kTraitFcBoardConfigTable, kTraitVirtualPorts, kTraitVportQos, kTraitLunQos,
            kTraitIidma, kTraitIidmaShown, kTraitIidmaNo10Gb, kTraitTargetList, kTraitBeacon, kTraitBbcr, kTraitDPort,
            kTraitLoopback1, kTraitLoopback5, kTraitFirmwareDump, kTraitMpiDump, kTraitFwPrivateStatsShown,
            kTraitSfpPages, kTraitSfpExtended, kTraitTemperatureRead, kTraitTemperatureList, kTraitTemperatureMonitor,
            kTraitBandwidth, kTraitNvramRates, kTraitNvram16GbVariables, kTraitNvram32GbVariables,
            kTraitDistanceSupport, kTraitFabricAssign, kTraitOperationMode, kTraitOperationModeShown,
            kTraitExecutionThrottleShown, kTraitExecutionThrottleXml, kTraitExecutionThrottleFixed,
            kTraitDataRate16Gb, kTraitDataRate32Gb, kTraitNvramMinLinkSpeed, kTraitFec, kTraitPortBytes,
            kTraitIscsiBoot, kTraitNvmeBoot, kTraitBoardConfig, kTraitOptionRomTexts, kTraitSupportedSpeedMask,
            kTraitMemoVersions, kTraitFlashVersions, kTraitFlashVersionsXml, kTraitPreloadVersionXml,
            kTraitChipRevisionShown, kTraitSteppingA0, kTraitSteppingB0, kTraitEdcVersion, kTraitTemperatureShown,
            kTraitTemperatureXml, kTraitInterruptDelayCounted, kTraitVpdListed, kTraitNvmeBootDrives}),
    // 26: Tamra
    Family({kFamilyTamra, 10, 8, kDualBankNone, kUpdateFlowConvergedThird, kAreaKindTamra, 0x80, 0, 0x8044, kTablesTamra, 0, kLunQosRegionsDefault, 0x10, 512, "nvram99fe.dat", "nvram99fe.dat", 0, 0, kDataRatesNone, kDcbxTamra, 3, kSpeedsConverged16Gb, {}},
           {kTrait4GbOrNewer, kTrait8GbOrNewer, kTraitVpd, kTraitVirtualPortSlots, kTraitLongRange,
            kTraitExtendedBbCredit, kTraitFeatureDiagnostics, kTraitFeatureFec, kTraitFeatureCongestion,
            kTraitListedFcPing, kTraitLockdown, kTraitFwPrivateStats, kTraitActiveRegions, kTraitConvergedBootCode,
            kTraitComponentVersions, kTraitSecuredUpdate, kTraitFcBoardConfigPreserve, kTraitMpiFirmware, kTraitPep,
            kTraitPreloadShown, kTraitCrbInitVersion, kTraitPolicyMultiboot, kTraitMemoBlock, kTraitImageAnalysis,
            kTraitHscm, kTraitMbiFromMemo, kTraitLargeVpd, kTraitFlashSession, kTraitFwAreaTables,
            kTraitSerdesAllUpdate, kTraitVirtualPorts, kTraitVportQos, kTraitFcoe, kTraitLunQos, kTraitIidma,
            kTraitIidmaShown, kTraitBeacon, kTraitLoopback1, kTraitLoopback3, kTraitLoopback5,
            kTraitLoopbackPointToPoint3, kTraitDiagBigFrames, kTraitFirmwareDump, kTraitMiniDumpAll, kTraitMpiDump,
            kTraitSfpPages, kTraitSfpExtended, kTraitTemperatureList, kTraitTemperatureMonitor, kTraitBandwidth,
            kTraitNvramRates, kTraitNvram16GbVariables, kTraitNvram32GbVariables, kTraitConnectionOptionFixed,
            kTraitOperationMode, kTraitExecutionThrottleShown, kTraitExecutionThrottleXml, kTraitNoHardLoopId,
            kTraitPortBytes, kTraitBoardConfig12K, kTraitConvergedBoot, kTraitBootsFromSan, kTraitIscsiBoot,
            kTraitNvmeBoot, kTraitOptionRomTexts, kTraitUpdateBySibling, kTraitMemoVersions, kTraitFlashVersions,
            kTraitFlashVersionsXml, kTraitPreloadVersionXml, kTraitChipRevisionShown, kTraitEnodeMac,
            kTraitEdcVersion, kTraitTemperatureShown, kTraitInterruptDelayCounted, kTraitVpdListed,
            kTraitNvmeBootDrives}),
    // 27: Dovo (64 Gb)
    Family({kFamilyDovo, 11, 32, kDualBankDovo, kUpdateFlowDualBankSecond, kAreaKindDovo, 0x80, 0, 0, kTablesDovo, 0x1540, kLunQosRegionsDefault, 0x32, 512, nullptr, nullptr, 0, 0, kDataRates32Gb, kDcbxNone, 3, kSpeeds64Gb, {}},
           {kTrait4GbOrNewer, kTrait8GbOrNewer, kTraitVpd, kTraitVirtualPortSlots, kTrait16GbClass, kTrait64GbPorts,
            kTraitLongRange, kTraitExtendedBbCredit, kTraitFeatureDiagnostics, kTraitFeatureFec,
            kTraitFeatureCongestion, kTraitFeatureVirtualLane, kTraitListedFcPing, kTraitLockdown, kTraitSecurePorts,
            kTraitFwPrivateStats, kTraitActiveRegions, kTraitAuxImageStatus, kTraitComponentVersions,
            kTraitSecuredUpdate, kTraitFcBoardConfigPreserve, kTraitMpiFirmware, kTraitPep, kTraitPreloadShown,
            kTraitCrbInitVersion, kTraitPepBoardConfig, kTraitNvramCopies, kTraitPolicyMultiboot, kTraitMemoBlock,
            kTraitMemoSecondaryCopy, kTraitImageAnalysis, kTraitHscm, kTraitMbiFromMemo, kTraitLargeVpd,
            kTraitFlashSession, kTraitFwAreaTables, kTraitSerdesAllUpdate, kTraitFcBoardConfigTable,
            kTraitTablesPerImageSet, kTraitTargetModeEp, kTraitVirtualPorts, kTraitVportQos, kTraitLunQos,
            kTraitIidma, kTraitIidmaShown, kTraitIidmaNo10Gb, kTraitIidmaRefusalPerTarget, kTraitTargetList,
            kTraitBeacon, kTraitBbcr, kTraitBbcrFromRevision1, kTraitDPort, kTraitLoopback1, kTraitLoopback5,
            kTraitFirmwareDump, kTraitMpiDump, kTraitFwPrivateStatsShown, kTraitSfpPages, kTraitSfpExtended,
            kTraitSfpFirmware, kTraitTemperatureRead, kTraitTemperatureList, kTraitTemperatureMonitor,
            kTraitBandwidth, kTraitNvramRates, kTraitNvram16GbVariables, kTraitNvram32GbVariables,
            kTraitDistanceSupport, kTraitFabricAssign, kTraitOperationMode, kTraitOperationModeShown,
            kTraitExecutionThrottleShown, kTraitExecutionThrottleXml, kTraitExecutionThrottleFixed,
            kTraitDataRate16Gb, kTraitDataRate32Gb, kTraitDataRate64Gb, kTraitNvramDefaultsInFlash, kTraitFec,
            kTraitPortBytes, kTraitIscsiBoot, kTraitNvmeBoot, kTraitBoardConfig, kTraitOptionRomTexts,
            kTraitSupportedSpeedMask, kTraitMemoVersions, kTraitFlashVersions, kTraitFlashVersionsXml,
            kTraitPreloadVersionXml, kTraitChipRevisionShown, kTraitSteppingA0, kTraitSteppingA1, kTraitEdcVersion,
            kTraitTemperatureShown, kTraitInterruptDelayCounted, kTraitVpdListed, kTraitNvmeBootDrives}),
};

// The answer for a family code outside the table: no trait bits and zero in the other columns.
// This is not the row an unknown device id leads to; that one goes through kNoRow to family 12,
// which has many traits. The family column here reads 0, the same as in the row of code 0, so the
// column cannot be used to recognise this row.
constexpr AdapterFamilyTraits kNoFamily = {};

// Checks at compile time that the row at index i carries code i. CoreFamilyTraits uses the code as
// an index and never compares it with the row's own family column, so a shifted row would quietly
// give one chip family the traits of another. The check also ties the named codes to their places:
// kFamilyNone has to be 12 and kFamilyDovo has to be 27 for the build to succeed.
constexpr bool InCodeOrder() {
  // Begins at 0, since each row is compared with its own index and not with a neighbour. The index
  // is narrowed to int8_t to match the column, which holds codes up to 127; the table now ends at
  // 27. A gap, a swap and a duplicate all show up as a row whose code differs from its position.
  for (size_t i = 0; i < sizeof kFamilies / sizeof kFamilies[0]; ++i)
    if (kFamilies[i].family != static_cast<int8_t>(i)) return false;
  // When this is reached the codes run from 0 without a gap, so the number of rows is also the
  // first code that has no row. The bounds tests in EveryCodeHasItsRow and CoreFamilyTraits depend
  // on that.
  return true;
}
// A new family goes at the end with the next free code. Putting a row in the middle moves all
// later rows by one place and stops the build here until their codes follow, and the family column
// in kRows would have to move along with them.
static_assert(InCodeOrder(), "one family row per code, in code order");

// A device id's family code, the default row's included, has its family row:
// a new code is given its traits and values before any id may carry it.
constexpr bool EveryCodeHasItsRow() {
  // The count comes from the array itself, so adding a family row widens the accepted range
  // without a second number to maintain. With codes 0 to 27 it is 28.
  constexpr size_t kCodes = sizeof kFamilies / sizeof kFamilies[0];
  // Walks each listed device id and tests its family code as an index into kFamilies. The sign is
  // tested before the cast because the column is signed while the count is not. A device row with
  // code 28 would fail here until kFamilies gets a row for 28.
  for (const AdapterFamilyRow &r : kRows)
    if (r.family < 0 || static_cast<size_t>(r.family) >= kCodes) return false;
  // The fallback row stands outside kRows, so the loop above does not see it and it needs its own
  // test. Its code 12 is below 28 and passes. Without this test, a wrong code there would go
  // unnoticed for all unlisted ids at once.
  return kNoRow.family >= 0 && static_cast<size_t>(kNoRow.family) < kCodes;
}
// Together with the order check this gives callers a firm rule: the family taken from any row that
// CoreAdapterFamilyRow returns leads CoreFamilyTraits to a real family row and not to kNoFamily.
// For example, 0x2261 has family 25, which leads to the kFamilyVarek row. Removing the last family
// row would break the build here, since 0x2081 and others still use code 27.
static_assert(EveryCodeHasItsRow(), "every family code of a device id has its family row");

}  // namespace

extern "C" {

// Finds the values and traits of a family code by direct indexing, so the cost does not depend on
// the size of the table. The result is never null and points to constant data that lives as long
// as the program, so callers may keep the pointer and must not free it. The argument is a family
// code, not a device id; an id is first turned into a code through CoreAdapterFamilyRow.
const AdapterFamilyTraits *CoreFamilyTraits(int32_t family) {
  // Codes below 0 and from 28 upward get the empty row, so a caller can read columns without
  // testing the pointer first. The sign test has to come before the cast, which would otherwise
  // turn a negative code into a huge unsigned one. Code 27 is the last that reaches the table.
  if (family < 0 || static_cast<size_t>(family) >= sizeof kFamilies / sizeof kFamilies[0]) return &kNoFamily;
  // Indexing without looking at the row's family column is correct only because InCodeOrder is
  // asserted above.
  return &kFamilies[family];
}

// Tells whether a family has one trait, as exactly 1 or 0. It takes a trait number and not a mask,
// unlike the fact queries below, so two traits need two calls. An unknown family code needs no
// special case: CoreFamilyTraits gives the empty row, whose clear bits answer 0 for every trait.
int32_t CoreFamilyHas(int32_t family, AdapterFamilyTrait trait) {
  // Has to come before the array access, because the trait number selects the word to read and a
  // large number would index past the trait words. The comparison is >= because kFamilyTraitCount
  // is the first number past the valid ones. Such a trait is reported as absent, with no separate
  // error value.
  if (trait >= kFamilyTraitCount) return 0;
  // Reads back the bit that Family set. For a trait numbered 70 it takes word 1, shifts it right
  // by 6 and keeps the lowest bit. The & binds more tightly than the ?:, so the choice is made on
  // the single bit and not on the whole shifted word.
  return (CoreFamilyTraits(family)->traits[trait / 64] >> (trait % 64)) & 1 ? 1 : 0;
}

// Gives the whole family table to callers that want to walk it. A row's index equals its family
// code, so a caller may index the result directly as long as it stays below the count. The empty
// row for unknown codes is not part of the table.
const AdapterFamilyTraits *CoreFamilyTraitRows(size_t *count) {
  // The count is optional, and a null pointer skips it. Dividing by the size of one row gives rows
  // rather than bytes, 28 for codes 0 to 27. A caller that passes null has to know the length some
  // other way, since no end marker follows the last row.
  if (count) *count = sizeof kFamilies / sizeof kFamilies[0];
  // Points at the static table itself and not at a copy, so the caller owns nothing and the rows
  // remain readable for the life of the program.
  return kFamilies;
}

// Looks up the row of a PCI device id with a binary search over kRows, at most six probes for the
// 62 rows. The result is never null: an unlisted id gets kNoRow. For 0x2532 the probes hit 0x2889,
// 0x2300, 0x2431 and 0x2722 before the match at index 25. The family column of the result is what
// CoreFamilyTraits and CoreFamilyHas take.
const AdapterFamilyRow *CoreAdapterFamilyRow(uint16_t deviceId) {
  // The range is half open: lo is the first row still in question and hi is one past the last. It
  // starts as 0 to 62, and hi itself is never read.
  size_t lo = 0, hi = sizeof kRows / sizeof kRows[0];
  // On each pass, the rows before lo have smaller ids than the one wanted and the rows from hi
  // onward have larger ones. When lo meets hi nothing is left in between, which proves that the id
  // is not listed.
  while (lo < hi) {
    // Rounds down, so mid is always below hi and inside the table. The sum cannot overflow, as
    // both bounds are at most the row count.
    size_t mid = (lo + hi) / 2;
    // The search can stop at the first match because the strict order leaves no second row with
    // the same id.
    if (kRows[mid].deviceId == deviceId) return &kRows[mid];
    // The row at mid has been ruled out, so the lower bound moves past it. The + 1 is what ends
    // the loop: with lo 0 and hi 1, mid is 0, and setting lo to mid would repeat the same pass
    // forever. The upper bound takes mid without a correction because hi is already exclusive.
    if (kRows[mid].deviceId < deviceId) lo = mid + 1;
    else hi = mid;
  }
  // Searching for 0x2000, for instance, narrows the range down to lo 1 and hi 1, between 0x0100
  // and 0x2031, and ends here. Since kNoRow has device id 0 and the listed ids start at 0x0100, a
  // caller with a nonzero id can tell a miss by comparing the row's deviceId with the id it asked
  // for.
  return &kNoRow;
}

// Tests the facts recorded for a device id, not the traits of its family, and the two can differ
// within one family: 0x2061 and 0x2071 both have family 25, yet only the first carries SAR and
// only the second VARM. The fact argument is a mask. If it holds several facts, one of them is
// enough for a 1, and an empty mask gives 0.
int32_t CoreAdapterFamilyHas(uint32_t deviceId, uint64_t fact) {
  // The id arrives in 32 bits but the table uses 16, so the range is tested before the cast drops
  // the upper half. Otherwise 0x12031 would be cut down to 0x2031 and answer with the facts of
  // that adapter.
  if (deviceId > 0xFFFF) return 0;
  // An unlisted id needs no branch, because the facts of kNoRow are 0. The masked value has 64
  // bits and is turned into 1 or 0 rather than cast to the 32-bit result, where a fact stored
  // above bit 31 would be lost and read as absent.
  return (CoreAdapterFamilyRow(static_cast<uint16_t>(deviceId))->facts & fact) ? 1 : 0;
}

// Tests facts of one board, identified by device id, subsystem vendor and subsystem id together.
// All three matter: subsystem 0x0308 of vendor 0x1D7A is listed with ENC under device 0x2089 and
// with S16 under 0x2261. Facts of one board may be spread over several rows. Board 0x2289, 0x1D7A,
// 0x02E9 gets DOVL from the row for any vendor and ENC from the row for its own vendor; with
// vendor 0x1014 the same ids give DOVL only.
int32_t CoreAdapterBoardHas(uint16_t deviceId, uint16_t subVendor, uint16_t subSystem, uint32_t fact) {
  // The fact is part of the row test, so a row that matches the board but lacks the fact does not
  // end the scan. For ENC on 0x2289, 0x1D7A, 0x02E9 the DOVL row comes first and is passed over,
  // and the later row answers 1. Rows marked for any vendor hold 0 as their vendor, and that
  // column is not compared for them. The result does not depend on the order of the rows.
  for (const AdapterBoardRow &b : kBoards)
    if ((b.facts & fact) && b.deviceId == deviceId && b.subSystem == subSystem &&
        (b.anySubVendor || b.subVendor == subVendor))
      return 1;
  // The same 0 covers an unlisted board, a listed board without the fact and an empty mask. Board
  // 0x2261, 0x1D7A, 0x02B9 is listed, for example, but only with S32M, so asking it for S16 ends
  // here. A caller cannot learn from this result whether the board is known at all.
  return 0;
}

// Gives access to all device rows in rising order of id, for callers that list adapters instead of
// looking one up. The fallback row is left out, so each row seen this way stands for an id that is
// really listed. Several ids may share one family code, so walking these rows visits some families
// more than once.
const AdapterFamilyRow *CoreAdapterFamilyRows(size_t *count) {
  // Counts rows, 62 at present, and is skipped when the caller passes null. The static table has
  // no closing row, so the count is the only limit a loop can use.
  if (count) *count = sizeof kRows / sizeof kRows[0];
  // A pointer to constant static data. Model names in the rows may be null, while the card-type
  // column holds an empty string where there is nothing to say, so the two need different tests
  // for absence.
  return kRows;
}

// Gives access to the board rows as they are stored. A caller that gathers the facts of one board
// from them has to apply the matching rules of CoreAdapterBoardHas itself: ignore the vendor where
// anySubVendor is set, and OR the facts of all matching rows instead of stopping at the first.
const AdapterBoardRow *CoreAdapterBoardRows(size_t *count) {
  // Writes the number of rows, 63 at present, unless count is null. It counts rows and not boards,
  // since a board may be covered by a row for any vendor and by another for its own.
  if (count) *count = sizeof kBoards / sizeof kBoards[0];
  // The rows are grouped by device id, but no compile-time check holds them to that, so a caller
  // should scan them all and not rely on a binary search. The data is constant and stays valid for
  // the life of the program.
  return kBoards;
}

}  // extern "C"

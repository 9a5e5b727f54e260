// The table of adapter families and boards.
#include "core/AdapterFamilies.h"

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

constexpr AdapterFamilyRow kNoRow = {0, 12, 6, 0, 0, -1, 0, 0, 0, nullptr, ""};

constexpr bool Sorted() {
  for (size_t i = 1; i < sizeof kRows / sizeof kRows[0]; ++i)
    if (kRows[i - 1].deviceId >= kRows[i].deviceId) return false;
  return true;
}
static_assert(Sorted(), "the family rows are sorted by device id, one row per id");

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

}  // namespace

extern "C" {

const AdapterFamilyRow *CoreAdapterFamilyRow(uint16_t deviceId) {
  size_t lo = 0, hi = sizeof kRows / sizeof kRows[0];
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (kRows[mid].deviceId == deviceId) return &kRows[mid];
    if (kRows[mid].deviceId < deviceId) lo = mid + 1;
    else hi = mid;
  }
  return &kNoRow;
}

int32_t CoreAdapterFamilyHas(uint32_t deviceId, uint64_t fact) {
  if (deviceId > 0xFFFF) return 0;
  return (CoreAdapterFamilyRow(static_cast<uint16_t>(deviceId))->facts & fact) ? 1 : 0;
}

int32_t CoreAdapterBoardHas(uint16_t deviceId, uint16_t subVendor, uint16_t subSystem, uint32_t fact) {
  for (const AdapterBoardRow &b : kBoards)
    if ((b.facts & fact) && b.deviceId == deviceId && b.subSystem == subSystem &&
        (b.anySubVendor || b.subVendor == subVendor))
      return 1;
  return 0;
}

const AdapterFamilyRow *CoreAdapterFamilyRows(size_t *count) {
  if (count) *count = sizeof kRows / sizeof kRows[0];
  return kRows;
}

const AdapterBoardRow *CoreAdapterBoardRows(size_t *count) {
  if (count) *count = sizeof kBoards / sizeof kBoards[0];
  return kBoards;
}

}  // extern "C"

// The table of adapter families: one row per PCI device id of the maker's
// chips, with everything that follows from the id alone (chip family code,
// speed class, function type, model name, which update flow and which
// capability lists take it), and the boards told apart by their subsystem ids
// as well. Every family predicate and model name of the library and the
// plug-in reads these rows; adding a family is adding its rows here (and its
// adapters to the stand-in's fleet).
#pragma once

#include <cstddef>
#include <cstdint>

// One bit per question that a list of device ids answers.
enum AdapterFamilyFact : uint64_t {
  kFactApiFamily = 1ull << 0,          // the API's own family code is the row's family (else 12)
  kFactApi8Gb = 1ull << 1,             // the API's 8 Gb test
  kFact8Gb = 1ull << 2,                // the 8 Gb speed class
  kFact16Gb = 1ull << 3,               // the 16 Gb speed class
  kFact32Gb = 1ull << 4,               // the 32 Gb speed class
  kFact64Gb = 1ull << 5,               // the 64 Gb speed class
  kFactCna = 1ull << 6,                // a converged adapter's storage function
  kFactCnaModel = 1ull << 7,           // the plug-in's converged-adapter model test
  kFactOrviaChip = 1ull << 8,          // the Orvia chip's FC and FCoE functions
  kFactOrviaCnaFunction = 1ull << 9,   // the Orvia chip's FCoE function (plug-in)
  kFactSarnickChip = 1ull << 10,       // the Sarnick chip
  kFactSarnickModel = 1ull << 11,      // the plug-in's Sarnick model test
  kFactVarekModel = 1ull << 12,        // the plug-in's Varek model test
  kFactDovoModel = 1ull << 13,         // the plug-in's Dovo model test
  kFactFcoeCna = 1ull << 14,           // an FCoE converged adapter
  kFactOpenPowerSarnick = 1ull << 15,  // the Sarnick variant of OpenPower hosts
  kFactVcx2431 = 1ull << 16,           // the 2431 chip (no flash update of its own)
  kFactPciExpress = 1ull << 17,        // a PCI Express adapter
  kFactVarek16Boards = 1ull << 18,     // Varek ids with 16 Gb boards among their subsystem ids
  kFactVarek16QuadBoards = 1ull << 19, // Varek ids with 16 Gb four-port boards as well
  kFactVarek32 = 1ull << 20,           // Varek ids that are 32 Gb unless a 16 Gb board
  kFactQos = 1ull << 21,               // virtual-port quality of service
  kFactVarekBootSlots = 1ull << 22,    // boot-code versions in the Varek image slots
  kFactDovoBootSlots = 1ull << 23,     // boot-code versions in the component-version slots
  kFactCardWildcardBrenlow = 1ull << 24,  // card-type entries take 0xFFFF as any subsystem id
  kFactCardWildcardK9T = 1ull << 25,      // the same for the K9T chip
  kFactNo1MBOptionRom = 1ull << 26,    // no 1 MB option-ROM update
  kFactZdfuBrenlow = 1ull << 27,       // the converged update engine's chip groups
  kFactZdfuK9T = 1ull << 28,
  kFactZdfuOrvia = 1ull << 29,
  kFactZdfuTamra = 1ull << 30,
  kFactZdfuFc = 1ull << 31,            // the engine's FC function
};

// Chip family codes of the rows (the numbering is part of the interface).
enum AdapterFamilyCode : int8_t {
  kFamilyNone = 12,          // every id without a family of its own
  kFamilyLumenfly2Gb = 6,    // 6..7
  kFamilyLumenfly4Gb = 8,    // 8..9
  kFamilyConverged4Gb = 13,
  kFamilyBrenlowNic = 14,
  kFamilyBrenlowFc = 15,
  kFamilyK9TNic = 16,
  kFamilyK9TFc = 17,
  kFamilyK9TPartition = 19,  // 16..19: K9T
  kFamilyOrviaNic = 20,
  kFamilyOrviaFcoe = 21,
  kFamilyOrviaPartition = 23,  // 20..23: the Orvia converged functions
  kFamilyOrviaFc = 24,
  kFamilyVarek = 25,
  kFamilyTamra = 26,
  kFamilyDovo = 27,
};

// Board facts: the questions answered by device and subsystem ids together.
enum AdapterBoardFact : uint32_t {
  kBoardDovoListed = 1u << 0,      // Dovo boards of the plug-in's list (any subsystem vendor)
  kBoardEncryption = 1u << 1,      // boards with encryption in flight
  kBoardOrviaMezz = 1u << 2,
  kBoardZebrin = 1u << 3,
  kBoardSarnick32GMezz = 1u << 4,
  kBoardSarnick16GMezz = 1u << 5,
  kBoardHestrin = 1u << 6,
  kBoardSarnick16G = 1u << 7,      // Sarnick boards that run at 16 Gb
};

extern "C" {

struct AdapterFamilyRow {
  uint16_t deviceId;
  int8_t family;               // chip family code
  uint8_t functionType;        // the API's function type (6: other)
  int8_t speed4Gb;             // 1: the 4 Gb chips, 2: their Lumenfly siblings
  int8_t specific4Gb;          // 1..5: which 4 Gb chip
  int8_t generation2Gb;        // 0..4: which 2 Gb chip (-1: none)
  int8_t converged91xx;        // 1..10: which converged function
  int8_t zdfuOrder;            // place in the update engine's device table (0: none)
  uint64_t facts;              // AdapterFamilyFact bits
  const char *modelName;       // the fixed model name (NULL: built from the id)
  const char *cardTypeFamily;  // the family a matching card type names ("" when none)
};

struct AdapterBoardRow {
  uint16_t deviceId;
  uint16_t subVendor;
  uint16_t subSystem;
  uint8_t anySubVendor;  // 1: the subsystem vendor is not compared
  uint32_t facts;        // AdapterBoardFact bits
};

// The row of a device id; the default row (family 12, nothing listed) for an
// id without one. Never NULL.
const AdapterFamilyRow *CoreAdapterFamilyRow(uint16_t deviceId);
// 1 when the id's row has the fact; 0 also for ids above 0xFFFF.
int32_t CoreAdapterFamilyHas(uint32_t deviceId, uint64_t fact);
// 1 when a board row with the fact matches the ids.
int32_t CoreAdapterBoardHas(uint16_t deviceId, uint16_t subVendor, uint16_t subSystem, uint32_t fact);

// The tables themselves, sorted by device id (for tests and walks).
const AdapterFamilyRow *CoreAdapterFamilyRows(size_t *count);
const AdapterBoardRow *CoreAdapterBoardRows(size_t *count);

}  // extern "C"

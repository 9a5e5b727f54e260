// The table of adapter families against the id lists each question used to
// carry of its own (frozen here as the oracle), over every 16-bit device id,
// and the invariants a new row must keep.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/AdapterFamilies.h"

namespace {

using Ids = std::set<uint16_t>;

// One fact with the full set of device ids that have it. The set is read in both directions: an id
// inside it must answer 1 and an id outside it must answer 0, so an id that is missing here fails
// the test just as a surplus one does.
struct FactList {
  // Exactly one bit of the row's facts mask. RowsAreSortedUniqueAndEachFactHasItsOwnBit rejects an
  // entry whose value has several bits or shares a bit with an earlier entry.
  uint64_t fact;
  // Used only in failure messages, to tell which list disagreed.
  const char *name;
  // The membership test is `ids.count(id)`, so the order in which the ids are written has no
  // meaning and a repeated id is absorbed by the set.
  Ids ids;
};

// The tests walk just the entries listed here, so a new fact is compared once it has an entry with
// its ids. The lists overlap on purpose: 0x2532 has both kFactApi8Gb and kFact8Gb, while 0x2533
// has only the second, so one list can't be derived from another.
const std::vector<FactList> &FrozenLists() {
  // A function-local static is built on the first call and then shared. That matters because the
  // column test asks for the lists once for each of 65536 ids.
  static const std::vector<FactList> kLists = {
      {kFactApiFamily, "API family",
       {0x2100, 0x2200, 0x2300, 0x2310, 0x2312, 0x2322, 0x6312, 0x6322, 0x5422, 0x5432, 0x2422, 0x2432, 0x8432,
        0x8000, 0x8001, 0x8020, 0x8021, 0x8022, 0x8023, 0x8030, 0x8031, 0x8831, 0x8032, 0x8033, 0x2031, 0x2831,
        0x2061, 0x2071, 0x2171, 0x2261, 0x2271, 0x2371, 0x2871, 0x2971, 0x2A61, 0x2B61, 0x8041, 0x8044, 0x2081,
        0x2089, 0x2181, 0x2189, 0x2281, 0x2289, 0x2381, 0x2389}},
      {kFactApi8Gb, "API 8 Gb", {0x2532}},
      {kFact8Gb, "8 Gb", {0x2532, 0x2533}},
      {kFact16Gb, "16 Gb", {0x2031, 0x2831}},
      {kFact32Gb, "32 Gb", {0x2071, 0x2261}},
      {kFact64Gb, "64 Gb", {0x2081, 0x2089, 0x2181, 0x2189, 0x2281, 0x2289, 0x2381, 0x2389, 0x2881}},
      {kFactCna, "CNA", {0x8001, 0x8021, 0x8031, 0x8044, 0x8432, 0x8831}},
      {kFactCnaModel, "plug-in CNA", {0x8001, 0x8021, 0x8031, 0x8831}},
      {kFactOrviaChip, "Orvia chip", {0x2031, 0x2831, 0x8031, 0x8831}},
      {kFactOrviaCnaFunction, "Orvia CNA function", {0x8031, 0x8831}},
      {kFactSarnickChip, "Sarnick chip", {0x2061, 0x2261, 0x2A61, 0x2B61}},
      {kFactSarnickModel, "plug-in Sarnick", {0x2261, 0x2A61, 0x2B61}},
      {kFactVarekModel, "plug-in Varek", {0x2071, 0x2271, 0x2871, 0x2971}},
      {kFactDovoModel, "plug-in Dovo",
       {0x2081, 0x2089, 0x2181, 0x2189, 0x2281, 0x2289, 0x2381, 0x2389, 0x2881, 0x2889, 0x2981, 0x2989}},
      {kFactFcoeCna, "FCoE CNA", {0x8000, 0x8001, 0x8021, 0x8031, 0x8041, 0x8044}},
      {kFactOpenPowerSarnick, "OpenPower Sarnick", {0x2061}},
      {kFactVcx2431, "2431", {0x2431}},
      {kFactPciExpress, "PCI Express",
       {0x2031, 0x2061, 0x2071, 0x2081, 0x2089, 0x2171, 0x2181, 0x2189, 0x2261, 0x2271, 0x2281,
        0x2289, 0x2371, 0x2381, 0x2431, 0x2432, 0x2532, 0x2533, 0x2871, 0x2881, 0x2971, 0x2981,
        0x2989, 0x2A61, 0x2B61, 0x5432, 0x8001, 0x8021, 0x8031, 0x8041, 0x8044, 0x8432}},
      {kFactVarek16Boards, "Varek 16 Gb boards", {0x2071, 0x2171, 0x2271, 0x2371, 0x2971}},
      {kFactVarek16QuadBoards, "Varek 16 Gb four-port boards", {0x2971}},
      {kFactVarek32, "Varek 32 Gb", {0x2071, 0x2171, 0x2271, 0x2371, 0x2871, 0x2971}},
      {kFactQos, "QoS",
       {0x2031, 0x2061, 0x2071, 0x2081, 0x2089, 0x2171, 0x2181, 0x2189, 0x2261, 0x2271, 0x2281, 0x2289, 0x2371,
        0x2381, 0x2389, 0x2532, 0x2722, 0x2871, 0x2881, 0x2889, 0x2971, 0x2989, 0x8001, 0x8031, 0x8041, 0x8044}},
      {kFactVarekBootSlots, "Varek boot slots",
       {0x2071, 0x2081, 0x2171, 0x2261, 0x2271, 0x2371, 0x2871, 0x2971, 0x2A61, 0x2B61}},
      {kFactDovoBootSlots, "Dovo boot slots",
       {0x2031, 0x2071, 0x2081, 0x2089, 0x2171, 0x2261, 0x2271, 0x2281, 0x2289, 0x2371,
        0x2432, 0x2532, 0x2871, 0x2971, 0x2A61, 0x2B61, 0x8001, 0x8021, 0x8031}},
      {kFactCardWildcardBrenlow, "Brenlow card wildcard", {0x8000, 0x8001}},
      {kFactCardWildcardK9T, "K9T card wildcard", {0x8020, 0x8021}},
      {kFactNo1MBOptionRom, "no 1 MB option ROM", {0x2200, 0x2300, 0x2310, 0x2312, 0x6312}},
      {kFactZdfuBrenlow, "engine Brenlow", {0x8000, 0x8001}},
      {kFactZdfuK9T, "engine K9T", {0x8020, 0x8021, 0x8022, 0x8023}},
      {kFactZdfuOrvia, "engine Orvia", {0x2031, 0x8030, 0x8031, 0x8032, 0x8033}},
      {kFactZdfuTamra, "engine Tamra", {0x8040, 0x8041, 0x8042, 0x8043, 0x8044}},
      {kFactZdfuFc, "engine FC", {0x2031}},
  };
  return kLists;
}

// The API's function types: every other id is 6.
const std::map<uint16_t, int> kFunctionTypes = [] {
  // The map is filled by a lambda that is called on the spot, so the result can be const although
  // it takes several loops to build. The groups are disjoint, so the order of the loops does not
  // decide a value.
  std::map<uint16_t, int> m;
  for (uint16_t id : {0x0100, 0x3022}) m[id] = 1;
  for (uint16_t id : {0x2031, 0x2061, 0x2071, 0x2081, 0x2089, 0x2100, 0x2171, 0x2181, 0x2189, 0x2200, 0x2261,
                      0x2271, 0x2281, 0x2289, 0x2300, 0x2310, 0x2312, 0x2322, 0x2371, 0x2381, 0x2389, 0x2422,
                      0x2432, 0x2532, 0x2831, 0x2871, 0x2971, 0x2A61, 0x2B61, 0x5422, 0x5432, 0x6312, 0x6322})
    m[id] = 2;
  // Only listed ids leave the default. 0x8030 gets 5, 0x8032 gets 7 and 0x8033 gets 8, whereas
  // 0x8031 is in no group here and is therefore expected to be 6.
  for (uint16_t id : {0x4010, 0x4022, 0x4032}) m[id] = 3;
  m[0x8432] = 4;
  for (uint16_t id : {0x8000, 0x8020, 0x8030, 0x8040}) m[id] = 5;
  for (uint16_t id : {0x8022, 0x8032, 0x8042}) m[id] = 7;
  for (uint16_t id : {0x8023, 0x8033}) m[id] = 8;
  return m;
}();

// Expected value of an id in a sparse table. The caller supplies the value of unlisted ids because
// it differs by column: 6 for the function type, -1 for the 2 Gb generation and 0 for the others.
int Lookup(const std::map<uint16_t, int> &m, uint16_t id, int otherwise) {
  // `find` is used because the maps are const, and because `operator[]` would add a zero entry
  // that could not be told from a listed 0.
  auto it = m.find(id);
  return it == m.end() ? otherwise : it->second;
}

// Full model texts, compared character by character. An id that is absent must have no name in its
// row, even where other columns know it: 0x2271 is in the API family list but has no entry here.
const std::map<uint16_t, std::string> kModelNames = {
    {0x2031, "VCX2031 16Gb 2-port FC PCI Express Adapter"}, {0x2071, "VCX2071 32Gb 2-port FC PCI Express Adapter"},
    {0x2081, "VCX2081 64Gb 2-port FC PCI Express Adapter"}, {0x2089, "VCX2089 64Gb 2-port FC PCI Express Adapter"},
    {0x2100, "VCX2100 1Gb 1-port FC PCI Adapter"},          {0x2200, "VCX2200 1Gb 1-port FC PCI Adapter"},
    {0x2261, "VCX2261 32Gb 2-port FC PCI Express Adapter"}, {0x2281, "VCX2281 64Gb 2-port FC PCI Express Adapter"},
    {0x2289, "VCX2289 64Gb 2-port FC PCI Express Adapter"}, {0x2300, "VCX2300 2Gb 1-port FC PCI-X Adapter"},
    {0x2312, "VCX2312 2Gb 2-port FC PCI-X Adapter"},        {0x2322, "VCX2322 2Gb 2-port FC PCI-X Adapter"},
    {0x2422, "VCX2422 4Gb 2-port FC PCI-X Adapter"},        {0x2432, "VCX2432 4Gb 2-port FC PCI Express Adapter"},
    {0x2532, "VCX2532 8Gb 2-port FC PCI Express Adapter"},  {0x2881, "VCX2881 64Gb 4-port FC PCI Express Adapter"},
    {0x2971, "VCX2971 32Gb 4-port FC PCI Express Adapter"}, {0x2981, "VCX2981 64Gb 4-port FC PCI Express Adapter"},
    {0x2989, "VCX2989 64Gb 4-port FC PCI Express Adapter"}, {0x6312, "VCX6312 2Gb 2-port FC PCI-X Adapter"},
    {0x6322, "VCX6322 2Gb 2-port FC PCI-X Adapter"},
};

// Compares the table column by column with the frozen values, for listed and unlisted ids alike.
// The checks are ASSERTs, so the test ends at the first id that differs instead of reporting the
// same mistake for thousands of ids.
TEST(AdapterFamilies, EveryColumnOfEveryDeviceIdAnswersAsTheFrozenLists) {
  // The two 4 Gb columns are numbered independently. 0x2432 is 1 in the first and 3 in the second,
  // and 0x8432 appears in the second alone, so neither can replace the other.
  const std::map<uint16_t, int> speed4 = {{0x2422, 1}, {0x2432, 1}, {0x5422, 2}, {0x5432, 2}};
  const std::map<uint16_t, int> specific4 = {{0x2422, 1}, {0x2432, 3}, {0x5422, 2}, {0x5432, 4}, {0x8432, 5}};
  // Here 0 is a real value, that of 0x2200, so an id outside this generation has to answer -1. A
  // new row that leaves the column at zero would claim the same value as 0x2200.
  const std::map<uint16_t, int> gen2 = {{0x2200, 0}, {0x2300, 1}, {0x2310, 1}, {0x2312, 1},
                                        {0x2322, 3}, {0x6312, 2}, {0x6322, 4}};
  // Values need not be unique in this column: 0x8031 and 0x8831 both answer 8. An unlisted id
  // answers 0.
  const std::map<uint16_t, int> converged = {{0x8000, 1}, {0x8001, 2}, {0x8020, 3}, {0x8021, 4},
                                             {0x8022, 5}, {0x8023, 6}, {0x8030, 7}, {0x8031, 8},
                                             {0x8831, 8}, {0x8032, 9}, {0x8033, 10}};
  // Positions start at 1 because 0 stands for an id without a position. The row test further down
  // checks that the positions are distinct and have no gaps.
  const std::map<uint16_t, int> engineOrder = {{0x8021, 1}, {0x8031, 2}, {0x8041, 3}, {0x2031, 4}};
  // The trailing space belongs to each text and is compared too. This map and the one above differ
  // in their ids: 0x8044 has a card text but no position, and 0x8041 has a position but no card
  // text.
  const std::map<uint16_t, std::string> cardFamily = {
      {0x8030, "Orvia CNA "}, {0x8031, "Orvia CNA "}, {0x2031, "Orvia FC "}, {0x8044, "Tamra CNA "}};
  // The counter is wider than an id on purpose. A uint16_t would wrap from 0xFFFF to 0, the
  // condition would stay true and the loop would not end.
  for (uint32_t i = 0; i <= 0xFFFF; ++i) {
    const uint16_t id = static_cast<uint16_t>(i);
    // The lookup has to give a row for unlisted ids as well, so callers may read columns without a
    // null check. The ASSERT on the next line guards the dereferences that follow.
    const AdapterFamilyRow *row = CoreAdapterFamilyRow(id);
    ASSERT_NE(row, nullptr);
    // The family code of every id is checked by the chip family test.
    ASSERT_EQ(row->functionType, Lookup(kFunctionTypes, id, 6)) << std::hex << id;
    ASSERT_EQ(row->speed4Gb, Lookup(speed4, id, 0)) << std::hex << id;
    ASSERT_EQ(row->specific4Gb, Lookup(specific4, id, 0)) << std::hex << id;
    // The fallback is -1 here and 0 in the neighbouring columns, because 0 is taken by 0x2200.
    ASSERT_EQ(row->generation2Gb, Lookup(gen2, id, -1)) << std::hex << id;
    ASSERT_EQ(row->converged91xx, Lookup(converged, id, 0)) << std::hex << id;
    ASSERT_EQ(row->zdfuOrder, Lookup(engineOrder, id, 0)) << std::hex << id;
    auto name = kModelNames.find(id);
    // A null name is turned into an empty string first, since constructing a std::string from a
    // null pointer is undefined. A row may therefore have either null or "" when its id has no
    // model name.
    ASSERT_EQ(row->modelName ? std::string(row->modelName) : std::string(),
              name == kModelNames.end() ? std::string() : name->second)
        << std::hex << id;
    auto card = cardFamily.find(id);
    // Unlike the model name, this text may not be null: ASSERT_STREQ treats a null pointer and ""
    // as different. Rows without a card text must hold an empty string.
    ASSERT_STREQ(row->cardTypeFamily, card == cardFamily.end() ? "" : card->second.c_str()) << std::hex << id;
    // Each id is asked for each fact, so a bit set on the wrong row is found as well as one that
    // is missing.
    for (const FactList &l : FrozenLists()) {
      // The answer must be exactly 1 or 0. Returning the masked bits would fail for a fact whose
      // bit is not the lowest one.
      ASSERT_EQ(CoreAdapterFamilyHas(id, l.fact), l.ids.count(id) ? 1 : 0) << l.name << " " << std::hex << id;
      // The function takes ids wider than 16 bits and must not cut them down. With i = 0x2031 the
      // question is about 0x12031, which has no facts, although 0x2031 has kFact16Gb; a truncating
      // lookup would answer 1.
      ASSERT_EQ(CoreAdapterFamilyHas(i | 0x10000u, l.fact), 0) << l.name;
    }
  }
}

// Checks the shape of the table itself, where the test above checks its answers. A new row has to
// keep its place in the order, hold a non-null card text and differ from the default row.
TEST(AdapterFamilies, RowsAreSortedUniqueAndEachFactHasItsOwnBit) {
  size_t n = 0;
  const AdapterFamilyRow *rows = CoreAdapterFamilyRows(&n);
  // Without this an empty table would skip the loop below and pass its row checks.
  ASSERT_GT(n, 0u);
  // Collects the nonzero engine positions of all rows. Being a std::set, it both detects a
  // repeated position and later yields them in ascending order.
  std::set<int> orders;
  for (size_t i = 0; i < n; ++i) {
    if (i) {
      // The comparison is strict, so it rejects a repeated id as well as a wrong order. The first
      // row has no predecessor, hence the check on `i`.
      EXPECT_LT(rows[i - 1].deviceId, rows[i].deviceId);
    }
    // Compares addresses, not contents. The lookup has to find this very row in the table, which
    // also shows that each listed id can be reached through it.
    EXPECT_EQ(CoreAdapterFamilyRow(rows[i].deviceId), &rows[i]);
    ASSERT_NE(rows[i].cardTypeFamily, nullptr);
    // A row that answers nothing would be the default row again.
    EXPECT_TRUE(rows[i].family != 12 || rows[i].facts || rows[i].functionType != 6) << std::hex << rows[i].deviceId;
    // Zero means the row has no engine position and may occur in many rows, so it is left out. For
    // the others `insert` reports false in `.second` when a position is already taken.
    if (rows[i].zdfuOrder) {
      EXPECT_TRUE(orders.insert(rows[i].zdfuOrder).second);
    }
  }
  // The engine's order has no gaps (its registration stops at the first).
  int expect = 1;
  // The set is walked in ascending order, so the positions must read 1, 2, 3 and so on. With
  // positions 1, 2 and 4 the third comparison would be 4 against 3 and fail.
  for (int o : orders) EXPECT_EQ(o, expect++);
  // Bits of the facts visited so far. It is extended only after the overlap check below, since a
  // fact would otherwise collide with itself.
  uint64_t seen = 0;
  for (const FactList &l : FrozenLists()) {
    // `x & (x - 1)` clears the lowest set bit, so a remainder means the value had more than one.
    // For example 6 & 5 leaves 4, while 8 & 7 leaves 0.
    EXPECT_EQ(l.fact & (l.fact - 1), 0u) << l.name;
    // Two facts on one bit would make a row that has the first also answer for the second.
    EXPECT_EQ(seen & l.fact, 0u) << l.name;
    seen |= l.fact;
  }
}

// A board as PCI names it: the device id together with the subsystem vendor and subsystem ids. The
// facts below depend on the board and not on the chip alone, so the device id is not enough to
// decide them.
struct Board {
  uint16_t device, subVendor, subSystem;
};

// Compares the board table with frozen lists. Besides the listed boards it asks about mixtures and
// neighbours of their ids, so that a table row or lookup that matches too much is found too.
TEST(AdapterFamilies, BoardFactsAnswerAsTheFrozenBoardLists) {
  // Facts whose boards are matched on all three ids. A board may have several of them:
  // 0x2031/0x103C/0x1939 is in both the kBoardOrviaMezz and the kBoardHestrin list.
  const std::vector<std::pair<uint32_t, std::vector<Board>>> lists = {
      {kBoardEncryption,
       {{0x2089, 0x1D7A, 0x02E8}, {0x2089, 0x1D7A, 0x02EA}, {0x2089, 0x1D7A, 0x02EC}, {0x2089, 0x1D7A, 0x0308},
        {0x2089, 0x1014, 0x06C6}, {0x2289, 0x1D7A, 0x02E9}, {0x2289, 0x1D7A, 0x02EB}, {0x2289, 0x1D7A, 0x02ED},
        {0x2289, 0x1D7A, 0x02EF}, {0x2289, 0x1D7A, 0x02F1}, {0x2289, 0x1014, 0x06C5}, {0x2889, 0x1D7A, 0x0312}}},
      {kBoardOrviaMezz, {{0x2031, 0x1D7A, 0x0255}, {0x2031, 0x103C, 0x1939}}},
      {kBoardZebrin, {{0x2031, 0x103C, 0x8002}}},
      {kBoardSarnick32GMezz, {{0x2261, 0x1D7A, 0x02B9}}},
      {kBoardSarnick16GMezz, {{0x2261, 0x1D7A, 0x02B8}}},
      {kBoardHestrin, {{0x2031, 0x103C, 0x1939}}},
  };
  // This list is kept apart because most of its boards share a device and a vendor and are added
  // by the two loops below. The boards written out here are those that do not fit those loops.
  std::vector<Board> sarnick16 = {{0x2261, 0x193D, 0x100D}, {0x2261, 0x19E5, 0xDF23}, {0x2061, 0x1D7A, 0x02BF},
                                  {0x2B61, 0x1D7A, 0x02D7}};
  // Subsystem ids of device 0x2261 with vendor 0x1D7A. 0x02B8 is among them and also carries
  // kBoardSarnick16GMezz, so the mezzanine board must have both bits in its row.
  for (uint16_t s : {0x029B, 0x029C, 0x02A7, 0x02A8, 0x02AE, 0x02AF, 0x02B0, 0x02B1, 0x02B4, 0x02B5, 0x02B7,
                     0x02B8, 0x02C4, 0x02C5, 0x02C7, 0x02CA, 0x02CB, 0x02DE, 0x02DF, 0x02E7, 0x02F9, 0x02FA,
                     0x0302, 0x0303, 0x0307, 0x0308})
    sarnick16.push_back({0x2261, 0x1D7A, s});
  // The same device under another subsystem vendor. The vendor is part of the match, so 0x02BC
  // counts for 0x1590 and not for 0x1D7A.
  for (uint16_t s : {0x00F9, 0x00FA, 0x02BC}) sarnick16.push_back({0x2261, 0x1590, s});
  // The Dovo list compares device and subsystem ids only.
  const std::vector<std::pair<uint16_t, uint16_t>> dovo = {
      {0x2081, 0x02E1}, {0x2281, 0x02E2}, {0x2281, 0x02EE}, {0x2281, 0x02F8}, {0x2281, 0x0310},
      {0x2281, 0x0311}, {0x2281, 0x0369}, {0x2281, 0x036A}, {0x2089, 0x02E8}, {0x2289, 0x02E9},
      {0x2289, 0x02EF}, {0x2289, 0x06C5}, {0x2881, 0x030D}, {0x2889, 0x0312}};

  // Every id that any board row names, with each subsystem vendor and id the
  // lists name, and their neighbours.
  std::set<uint16_t> devices, vendors = {0, 0x1077, 0xFFFF}, systems = {0, 0xFFFF};
  size_t n = 0;
  const AdapterBoardRow *rows = CoreAdapterBoardRows(&n);
  // The any-vendor flag is part of the key, so a row for any vendor and a row for one vendor may
  // name the same device and subsystem. Two rows that agree in all four parts are rejected.
  std::set<std::tuple<uint16_t, uint16_t, uint16_t, uint8_t>> keys;
  for (size_t i = 0; i < n; ++i) {
    EXPECT_TRUE(keys.insert({rows[i].deviceId, rows[i].subVendor, rows[i].subSystem, rows[i].anySubVendor}).second);
    // A board row without a fact would have no effect on any answer.
    EXPECT_NE(rows[i].facts, 0u);
    // Only the Dovo fact is decided without the vendor. Any other fact in such a row would hold
    // for vendors that its frozen list does not name.
    if (rows[i].anySubVendor) {
      EXPECT_EQ(rows[i].facts, static_cast<uint32_t>(kBoardDovoListed));
    }
    // Adds the id and the one after it, so 0x2089 brings in 0x208A as well. The sum is an int and
    // is cast back to 16 bits, which also makes 0xFFFF wrap to 0.
    devices.insert({rows[i].deviceId, static_cast<uint16_t>(rows[i].deviceId + 1)});
    vendors.insert(rows[i].subVendor);
    // The following subsystem id is asked too. It may itself be a listed one, which does no harm
    // because the expected answer is always computed from the lists.
    systems.insert({rows[i].subSystem, static_cast<uint16_t>(rows[i].subSystem + 1)});
  }
  // Oracle for the lists that match on the full triple. A linear search is enough for lists of
  // this size, and all three ids have to agree in the same entry.
  auto in = [](const std::vector<Board> &l, uint16_t d, uint16_t v, uint16_t s) {
    for (const Board &b : l)
      if (b.device == d && b.subVendor == v && b.subSystem == s) return true;
    return false;
  };
  // Walks the full product of the collected ids, not only the rows' own triples. This pairs a
  // device with the vendor and subsystem of another board: 0x2261 with 0x103C and 0x1939 must not
  // have kBoardHestrin, which belongs to 0x2031.
  for (uint16_t d : devices)
    for (uint16_t v : vendors)
      for (uint16_t s : systems) {
        // `first` is the fact and `second` its boards. As with the family facts, the answer has to
        // be exactly 1 or 0.
        for (const auto &l : lists)
          ASSERT_EQ(CoreAdapterBoardHas(d, v, s, l.first), in(l.second, d, v, s) ? 1 : 0)
              << l.first << " " << std::hex << d << " " << v << " " << s;
        ASSERT_EQ(CoreAdapterBoardHas(d, v, s, kBoardSarnick16G), in(sarnick16, d, v, s) ? 1 : 0)
            << std::hex << d << " " << v << " " << s;
        // The vendor is deliberately left out of this comparison. 0x2081 with 0x02E1 must
        // therefore answer 1 for vendor 0, 0x1077 and 0xFFFF alike, while the checks above depend
        // on the vendor.
        bool listed = false;
        for (const auto &p : dovo) listed = listed || (p.first == d && p.second == s);
        ASSERT_EQ(CoreAdapterBoardHas(d, v, s, kBoardDovoListed), listed ? 1 : 0) << std::hex << d << " " << s;
      }
}

// What each family code decided where the code compared it with numbers
// (the comparisons frozen here as the oracle), for every code of the table.
struct TraitOracle {
  // The position of an entry in the list has no meaning, because the trait is named explicitly
  // here.
  AdapterFamilyTrait trait;
  const char *name;
  // A plain function pointer, which lambdas without captures convert to. It is meaningful only for
  // codes that have a row: `c <= 12` would also be true for -1, so the test does not ask it about
  // codes outside the table.
  bool (*has)(int c);
};

// One comparison for each trait. Several are equal today, such as kTrait64GbPorts and
// kTraitSecurePorts, which both hold for 27 alone, but they stay separate entries because each
// trait answers its own question. Mind the gaps in the conditions: `c == 21 || c >= 24` leaves out
// 22 and 23, and `!(c < 12 || c == 13)` takes 12 and everything from 14 up.
const std::vector<TraitOracle> &FrozenComparisons() {
  static const std::vector<TraitOracle> kOracles = {
      {kTrait4GbOrNewer, "4GbOrNewer", [](int c) { return c > 7; }},
      {kTrait8GbOrNewer, "8GbOrNewer", [](int c) { return !(c < 12); }},
      {kTraitVpd, "Vpd", [](int c) { return !(c <= 7); }},
      {kTraitVirtualPortSlots, "VirtualPortSlots", [](int c) { return c > 9; }},
      {kTrait8GbClass, "8GbClass", [](int c) { return c == 12 || c == 15 || c == 17; }},
      {kTrait16GbClass, "16GbClass", [](int c) { return c == 21 || c == 24 || c == 25 || c == 27; }},
      {kTrait64GbPorts, "64GbPorts", [](int c) { return c == 27; }},
      {kTraitMezzFirstFeatureTable, "MezzFirstFeatureTable", [](int c) { return c == 12; }},
      {kTraitSpeedOf16GbBoards, "SpeedOf16GbBoards", [](int c) { return c == 25; }},
      {kTraitLongRange, "LongRange", [](int c) { return c > 24; }},
      {kTraitExtendedBbCredit, "ExtendedBbCredit",
       [](int c) { return c == 12 || c == 15 || c == 21 || (c >= 24 && c <= 27); }},
      {kTraitFeaturePersonality, "FeaturePersonality", [](int c) { return c == 21 || c == 24; }},
      {kTraitFeatureDiagnostics, "FeatureDiagnostics", [](int c) { return c == 21 || c >= 24; }},
      {kTraitFeatureFec, "FeatureFec", [](int c) { return c >= 24; }},
      {kTraitFeatureCongestion, "FeatureCongestion", [](int c) { return c >= 25; }},
      {kTraitFeatureVirtualLane, "FeatureVirtualLane", [](int c) { return c >= 27; }},
      {kTraitListedFcPing, "ListedFcPing", [](int c) { return c == 21 || c >= 25; }},
      {kTraitLockdown, "Lockdown", [](int c) { return !(c < 25); }},
      {kTraitSecurePorts, "SecurePorts", [](int c) { return c == 27; }},
      {kTraitFwPrivateStats, "FwPrivateStats", [](int c) { return !(c < 25); }},
      {kTraitActiveRegions, "ActiveRegions", [](int c) { return !(c < 25); }},
      {kTraitAuxImageStatus, "AuxImageStatus", [](int c) { return c == 27; }},
      {kTraitConvergedBootCode, "ConvergedBootCode", [](int c) { return c == 21 || c == 26; }},
      {kTraitComponentVersions, "ComponentVersions", [](int c) { return !(c <= 24); }},
      {kTraitSecuredUpdate, "SecuredUpdate", [](int c) { return !(c <= 24); }},
      {kTraitFcBoardConfigPreserve, "FcBoardConfigPreserve", [](int c) { return !(c < 25); }},
      {kTraitMpiFirmware, "MpiFirmware", [](int c) { return !(c <= 23); }},
      {kTraitPep, "Pep", [](int c) { return c > 23 && c != 24; }},
      {kTraitPreloadShown, "PreloadShown", [](int c) { return c == 12 || c == 21 || c > 23; }},
      {kTraitCrbPegtune, "CrbPegtune", [](int c) { return c == 21; }},
      {kTraitCrbPegtuneRegions, "CrbPegtuneRegions", [](int c) { return c == 17 || c == 21 || c == 24; }},
      {kTraitCrbInitVersion, "CrbInitVersion", [](int c) { return !(c <= 16); }},
      {kTraitPepBoardConfig, "PepBoardConfig", [](int c) { return c == 25 || c == 27; }},
      {kTraitNvramCopies, "NvramCopies", [](int c) { return c >= 27; }},
      {kTraitPolicyMultiboot, "PolicyMultiboot", [](int c) { return c >= 15; }},
      {kTraitPolicyComponents, "PolicyComponents", [](int c) { return c >= 8 && c <= 13; }},
      {kTraitMemoBlock, "MemoBlock", [](int c) { return !(c < 24); }},
      {kTraitOrviaMemoRegion, "OrviaMemoRegion", [](int c) { return c == 21 || c == 24; }},
      {kTraitMemoSecondaryCopy, "MemoSecondaryCopy", [](int c) { return c == 27; }},
      {kTraitMbiFromFirmware, "MbiFromFirmware", [](int c) { return c <= 12; }},
      {kTraitMbiFromVpd, "MbiFromVpd", [](int c) { return c > 12 && c <= 24; }},
      {kTraitImageAnalysis, "ImageAnalysis", [](int c) { return !(c <= 20); }},
      {kTraitEdcBlock, "EdcBlock", [](int c) { return c == 12; }},
      {kTraitInboxSaveRefused, "InboxSaveRefused", [](int c) { return c == 12 || c == 15; }},
      {kTraitSaveFirstMegabyte, "SaveFirstMegabyte", [](int c) { return c == 12; }},
      {kTraitSaveFromSecondMegabyte, "SaveFromSecondMegabyte", [](int c) { return c == 15; }},
      {kTraitOtherPortsFlashed, "OtherPortsFlashed", [](int c) { return !(c > 8); }},
      {kTraitOtherPortsOnAnyHost, "OtherPortsOnAnyHost", [](int c) { return c == 8; }},
      {kTraitK9TFlashFunction, "K9TFlashFunction", [](int c) { return c == 17; }},
      {kTraitHscm, "Hscm", [](int c) { return !(c < 25); }},
      {kTraitOrviaFunctions, "OrviaFunctions", [](int c) { return c >= 20 && c <= 24; }},
      {kTraitVpdFcVersionKeywords, "VpdFcVersionKeywords", [](int c) { return c <= 12; }},
      {kTraitMbiInFirmwareBlock, "MbiInFirmwareBlock", [](int c) { return c >= 10 && c <= 12; }},
      {kTraitMbiFromMemo, "MbiFromMemo", [](int c) { return c > 24; }},
      {kTraitFirmwareRegion512K, "FirmwareRegion512K", [](int c) { return c == 12; }},
      {kTraitCnaImageVersion, "CnaImageVersion", [](int c) { return c == 15; }},
      {kTraitLargeVpd, "LargeVpd", [](int c) { return !(c <= 15); }},
      {kTraitFlashSession, "FlashSession", [](int c) { return c > 24; }},
      {kTraitBootCodeIdOfBoard, "BootCodeIdOfBoard", [](int c) { return c == 25; }},
      {kTraitMfgFcFirmware, "MfgFcFirmware", [](int c) { return c == 24; }},
      {kTraitMfgFcoeFirmware, "MfgFcoeFirmware", [](int c) { return c == 21; }},
      {kTraitFwAreaTables, "FwAreaTables", [](int c) { return !(c < 12 || c == 13 || c == 17); }},
      {kTraitSerdesAllUpdate, "SerdesAllUpdate", [](int c) { return !(c < 12 || c == 17); }},
      {kTraitSerdesHigh, "SerdesHigh", [](int c) { return c == 15; }},
      {kTraitRevisionMajorVersions, "RevisionMajorVersions", [](int c) { return c == 15; }},
      {kTraitPreloadKeptBytes, "PreloadKeptBytes", [](int c) { return c == 15; }},
      {kTraitRawPreload97, "RawPreload97", [](int c) { return c == 24 || c == 25; }},
      {kTraitFcBoardConfigTable, "FcBoardConfigTable", [](int c) { return c == 25 || c == 27; }},
      {kTraitTablesPerImageSet, "TablesPerImageSet", [](int c) { return c == 27; }},
      {kTrait1Gb, "1Gb", [](int c) { return c == 0 || c == 1; }},
      {kTraitTargetModeEp, "TargetModeEp", [](int c) { return c == 27; }},
      {kTraitVirtualPorts, "VirtualPorts", [](int c) { return c > 8; }},
      {kTraitVportQos, "VportQos", [](int c) { return !(c < 12 || c == 13); }},
      {kTraitFcoe, "Fcoe", [](int c) { return c == 15 || c == 17 || c == 21 || c == 26; }},
      {kTraitLunQos, "LunQos", [](int c) { return !(c <= 23); }},
      {kTraitIidma, "Iidma", [](int c) { return c > 9; }},
      {kTraitIidmaShown, "IidmaShown", [](int c) { return c > 10; }},
      {kTraitIidmaNo10Gb, "IidmaNo10Gb", [](int c) { return c == 21 || c == 24 || c == 25 || c == 27; }},
      {kTraitIidmaRefusalPerTarget, "IidmaRefusalPerTarget", [](int c) { return c == 27; }},
      {kTraitTargetList, "TargetList", [](int c) { return !(c <= 9 || c == 17 || c == 26); }},
      {kTraitTargetsRefreshed, "TargetsRefreshed", [](int c) { return c == 10 || c == 11 || c == 12 || c == 15; }},
      {kTraitBeacon, "Beacon", [](int c) { return c > 1; }},
      {kTraitBbcr, "Bbcr", [](int c) { return c == 25 || c == 27; }},
      {kTraitBbcrFromRevision1, "BbcrFromRevision1", [](int c) { return c == 27; }},
      {kTraitDPort, "DPort", [](int c) { return c == 24 || c == 25 || c == 27; }},
      {kTraitLoopback0, "Loopback0", [](int c) { return c <= 12; }},
      {kTraitLoopback1, "Loopback1", [](int c) { return c == 12 || c == 15 || c == 25 || c == 26 || c == 27; }},
      {kTraitLoopback3, "Loopback3", [](int c) { return c == 15 || c == 26; }},
      {kTraitLoopback3OwnPatterns, "Loopback3OwnPatterns", [](int c) { return c == 21; }},
      {kTraitLoopback5, "Loopback5", [](int c) { return c > 11; }},
      {kTraitLoopbackByPreference, "LoopbackByPreference", [](int c) { return c == 17; }},
      {kTraitLoopbackOwnPatterns, "LoopbackOwnPatterns", [](int c) { return c == 21 || c == 24; }},
      {kTraitNoInternalLoopback, "NoInternalLoopback", [](int c) { return c == 0; }},
      {kTraitLoopbackPointToPoint3, "LoopbackPointToPoint3", [](int c) { return c == 17 || c == 21 || c == 26; }},
      {kTraitLoopbackIoctlDriver, "LoopbackIoctlDriver", [](int c) { return c <= 12; }},
      {kTraitDiagBigFrames, "DiagBigFrames", [](int c) { return c == 17 || c == 26; }},
      {kTraitFirmwareDump, "FirmwareDump", [](int c) { return !(c < 16); }},
      {kTraitMiniDump, "MiniDump", [](int c) { return c == 17 || c == 21; }},
      {kTraitMiniDumpAll, "MiniDumpAll", [](int c) { return c == 17 || c == 26; }},
      {kTraitMpiDump, "MpiDump", [](int c) { return !(c < 25); }},
      {kTraitFwPrivateStatsShown, "FwPrivateStatsShown", [](int c) { return c == 25 || c == 27; }},
      {kTraitFcoeCountersByFirmware, "FcoeCountersByFirmware", [](int c) { return c == 13 || c == 15; }},
      {kTraitSfpPages, "SfpPages", [](int c) { return !(c < 8); }},
      {kTraitSfpExtended, "SfpExtended", [](int c) { return c > 11 && c != 13; }},
      {kTraitSfpFirmware, "SfpFirmware", [](int c) { return c == 27; }},
      {kTraitTemperatureRead, "TemperatureRead", [](int c) { return c == 21 || c == 24 || c == 25 || c == 27; }},
      {kTraitTemperatureList, "TemperatureList", [](int c) { return c >= 20; }},
      {kTraitTemperatureMonitor, "TemperatureMonitor", [](int c) { return !(c <= 11 || c == 12); }},
      {kTraitTemperatureOnRuvok, "TemperatureOnRuvok", [](int c) { return c == 12; }},
      {kTraitBandwidth, "Bandwidth", [](int c) { return !(c <= 24); }},
      {kTraitNvramRates, "NvramRates", [](int c) { return c > 1; }},
      {kTraitNvram16GbVariables, "Nvram16GbVariables", [](int c) { return !(c < 24); }},
      {kTraitNvram32GbVariables, "Nvram32GbVariables", [](int c) { return c > 24; }},
      {kTraitDistanceSupport, "DistanceSupport", [](int c) { return c == 25 || c == 27; }},
      {kTraitFabricAssign, "FabricAssign", [](int c) { return c == 24 || c == 25 || c == 27; }},
      {kTraitConnectionOptionsOne, "ConnectionOptionsOne", [](int c) { return c == 15; }},
      {kTraitConnectionOptionFixed, "ConnectionOptionFixed",
       [](int c) { return c == 13 || c == 15 || c == 17 || c == 21 || c == 26; }},
      {kTraitHestrinPointToPoint, "HestrinPointToPoint", [](int c) { return c == 24; }},
      {kTraitOperationMode, "OperationMode", [](int c) { return !(c <= 2); }},
      {kTraitOperationModeShown, "OperationModeShown", [](int c) { return c > 1 && c != 17 && c != 26; }},
      {kTraitExecutionThrottleShown, "ExecutionThrottleShown", [](int c) { return c != 21; }},
      {kTraitExecutionThrottleXml, "ExecutionThrottleXml", [](int c) { return c != 21 && c != 24; }},
      {kTraitExecutionThrottleFixed, "ExecutionThrottleFixed",
       [](int c) { return c == 17 || c == 21 || c == 24 || c == 25 || c == 27; }},
      {kTraitNoHardLoopId, "NoHardLoopId", [](int c) { return c == 15 || c == 17 || c == 26; }},
      {kTraitDataRate16Gb, "DataRate16Gb", [](int c) { return c == 24 || c == 25 || c == 27; }},
      {kTraitDataRate32Gb, "DataRate32Gb", [](int c) { return c == 25 || c == 27; }},
      {kTraitDataRate64Gb, "DataRate64Gb", [](int c) { return c == 27; }},
      {kTraitNvramMinLinkSpeed, "NvramMinLinkSpeed", [](int c) { return c == 25; }},
      {kTraitNvramDefaultsInFlash, "NvramDefaultsInFlash", [](int c) { return !(c <= 26); }},
      {kTraitNvramTemplate256, "NvramTemplate256", [](int c) { return c >= 2 && c <= 5; }},
      {kTraitRawEnableTable23, "RawEnableTable23", [](int c) { return c == 2 || c == 3; }},
      {kTraitRawEnableTable5, "RawEnableTable5", [](int c) { return c == 5; }},
      {kTraitOemType6AllPorts, "OemType6AllPorts", [](int c) { return c == 12; }},
      {kTraitOemTypesOnePort, "OemTypesOnePort", [](int c) { return c == 15; }},
      {kTraitGlobalNvram, "GlobalNvram", [](int c) { return c == 12; }},
      {kTraitVpdAllFields, "VpdAllFields", [](int c) { return !(c > 12); }},
      {kTraitFec, "Fec", [](int c) { return c == 24 || c == 25 || c == 27; }},
      {kTraitPortBytes, "PortBytes", [](int c) { return !(c < 24); }},
      {kTraitBoardConfig12K, "BoardConfig12K", [](int c) { return c == 24 || c == 26; }},
      {kTraitConvergedBoot, "ConvergedBoot", [](int c) { return c == 17 || c == 21 || c == 26; }},
      {kTraitBootsFromSan, "BootsFromSan", [](int c) { return c == 15 || c == 21 || c == 26; }},
      {kTraitIscsiBoot, "IscsiBoot", [](int c) { return !(c <= 15); }},
      {kTraitNvmeBoot, "NvmeBoot", [](int c) { return !(c < 24); }},
      {kTraitBoardConfig, "BoardConfig", [](int c) { return c == 21 || c == 24 || c == 25 || c == 27; }},
      {kTraitOptionRomTexts, "OptionRomTexts", [](int c) { return c > 5; }},
      {kTraitSupportedSpeedMask, "SupportedSpeedMask", [](int c) { return c == 25 || c == 27; }},
      {kTraitUpdateBySibling, "UpdateBySibling", [](int c) { return c == 17 || c == 26; }},
      {kTraitMemoVersions, "MemoVersions", [](int c) { return c > 12; }},
      {kTraitFlashVersions, "FlashVersions", [](int c) { return !(c <= 4); }},
      {kTraitFlashVersionsXml, "FlashVersionsXml", [](int c) { return c > 4 && c != 6; }},
      {kTraitPreloadVersionXml, "PreloadVersionXml", [](int c) { return c == 12 || c > 23; }},
      {kTraitChipRevisionShown, "ChipRevisionShown", [](int c) { return c > 14; }},
      {kTraitSteppingA0, "SteppingA0", [](int c) { return c == 15 || c == 21 || c == 24 || c == 25 || c == 27; }},
      {kTraitSteppingA1, "SteppingA1", [](int c) { return c == 15 || c == 27; }},
      {kTraitSteppingB0, "SteppingB0", [](int c) { return c == 21 || c == 24 || c == 25; }},
      {kTraitEnodeMac, "EnodeMac", [](int c) { return c == 15 || c == 17 || c == 26; }},
      {kTraitEdcVersion, "EdcVersion", [](int c) { return c > 14; }},
      {kTraitTemperatureShown, "TemperatureShown", [](int c) { return c == 21 || (c >= 24 && c <= 27); }},
      {kTraitTemperatureXml, "TemperatureXml", [](int c) { return c == 21 || c == 24 || c == 25; }},
      {kTraitInterruptDelayCounted, "InterruptDelayCounted", [](int c) { return c > 0; }},
      {kTraitNoKeenSan, "NoKeenSan", [](int c) { return c >= 13 && c <= 23; }},
      {kTraitVpdListed, "VpdListed", [](int c) { return c > 9; }},
      {kTraitNvmeBootDrives, "NvmeBootDrives", [](int c) { return !(c < 25); }},
  };
  return kOracles;
}

// Highest family code that has a row. Both trait tests loop from 0 to it and treat the next code
// as unknown, so a new code at the end of the table needs this raised along with an answer from
// each oracle.
constexpr int kLastCode = 27;

// Asks each trait about each code and compares the answer with its frozen condition. These are
// EXPECTs, so one run lists all the pairs that differ, each with the trait's name and the code.
TEST(AdapterFamilyTraits, EveryTraitOfEveryCodeAnswersAsTheFrozenComparisons) {
  // Traits met so far. The set serves twice: to refuse a second entry for a trait, and to count
  // them at the end.
  std::set<int> traits;
  for (const TraitOracle &o : FrozenComparisons()) {
    // A repeated trait would be compared twice and hide behind the count, so it is reported by
    // name here.
    EXPECT_TRUE(traits.insert(o.trait).second) << o.name;
    // Takes in the codes between the used ones too. For kTraitLoopback1, for instance, 12 must
    // answer 1, 13 and 14 must answer 0, and 15 must answer 1 again.
    for (int c = 0; c <= kLastCode; ++c) EXPECT_EQ(CoreFamilyHas(c, o.trait), o.has(c) ? 1 : 0) << o.name << " " << c;
    // A code without a row has no trait.
    for (int c : {-1, kLastCode + 1, 100}) EXPECT_EQ(CoreFamilyHas(c, o.trait), 0) << o.name << " " << c;
  }
  // Since the set holds distinct traits, equal sizes mean that each value below kFamilyTraitCount
  // is covered, provided the enum is numbered without gaps. Adding a trait therefore requires
  // adding its comparison above.
  EXPECT_EQ(traits.size(), static_cast<size_t>(kFamilyTraitCount)) << "a trait without its frozen comparison";
}

// Does for the columns that hold numbers, enumerators or file names what the test above does for
// yes-or-no traits. Each lambda gives the expected value of one column for a code, and the loop
// after them compares the rows with it.
TEST(AdapterFamilyTraits, ValuesOfEveryCodeAnswerAsTheFrozenSwitches) {
  // 0 means that the code has no feature table. That holds for the codes below 12 and for unlisted
  // ones in between, such as 14.
  auto featureTable = [](int c) -> int {
    switch (c) {
      case 12: return 4;
      case 13: return 3;
      case 15: return 5;
      case 17: return 6;
      case 21: return 7;
      case 24: return 8;
      case 25: return 9;
      case 26: return 10;
      case 27: return 11;
      default: return 0;
    }
  };
  // The conditions are tried in order and 8 is the fallback, so 12 and 26 get 8 without being
  // named. Unlike most columns here, a code without a branch of its own does not get 0.
  auto maxSpeedGb = [](int c) -> int {
    if (c == 2 || (c >= 4 && c <= 7)) return 2;
    if (c >= 8 && c <= 11) return 4;
    if (c == 24) return 16;
    if (c == 25) return 32;
    if (c == 27) return 32;
    return 8;
  };
  // Only 25 and 27 have a dual-bank kind, and the two kinds differ.
  auto dualBank = [](int c) -> int {
    if (c == 25) return kDualBankVarek;
    if (c == 27) return kDualBankDovo;
    return kDualBankNone;
  };
  // Two different values stand for codes without an update. 0 and 14 are named and give
  // kUpdateFlowNone, while 16, 18, 19, 20, 22 and 23 have no case and give kUpdateFlowUnknown. A
  // row has to keep that difference.
  auto updateFlow = [](int c) -> int {
    switch (c) {
      case 2: case 3: case 4: return kUpdateFlowBios2300;
      case 6: case 7: return kUpdateFlowBios6300;
      case 1: return kUpdateFlowBios2200;
      case 5: return kUpdateFlowRegion2322;
      case 8: case 9: case 10: case 11: case 13: return kUpdateFlowRegion;
      case 12: return kUpdateFlowRegionUnlessInbox;
      case 0: case 14: return kUpdateFlowNone;
      case 15: return kUpdateFlowConvergedEarliest;
      case 17: return kUpdateFlowConvergedFirst;
      case 21: case 24: return kUpdateFlowConvergedSecond;
      case 26: return kUpdateFlowConvergedThird;
      case 25: return kUpdateFlowDualBankFirst;
      case 27: return kUpdateFlowDualBankSecond;
      default: return kUpdateFlowUnknown;
    }
  };
  // The range test comes first and takes in 16 and 18 as well as 17. Compare `tables` below, where
  // 17 is the only one of the three with an entry.
  auto areaKind = [](int c) -> int {
    if (c >= 16 && c <= 18) return kAreaKindK9T;
    if (c == 21 || c == 24) return kAreaKindOrvia;
    switch (c) {
      case 11: return kAreaKind4Gb;
      case 12: return kAreaKindFc;
      case 15: return kAreaKindBrenlow;
      case 25: return kAreaKindVarek;
      case 26: return kAreaKindTamra;
      case 27: return kAreaKindDovo;
      default: return kAreaKindNone;
    }
  };
  // The fallback 0x80 applies to the oldest codes as well as to 26 and 27, so within the table
  // this column is never 0.
  auto fwDeviceSupport = [](int c) -> int {
    return c == 21 || c == 24 ? 0x20 : c == 25 ? 0x40 : 0x80;
  };
  // The value is one of the device ids from the lists at the top. Code 24 alone has one, and 0
  // means none.
  auto bootCodeId = [](int c) -> int {
    return c == 24 ? 0x2031 : 0;
  };
  // Counterpart of `bootCodeId` for FCoE. No code has both: 24 answers only above, 21 and 26
  // answer only here.
  auto fcoeBootCodeId = [](int c) -> int {
    return c == 21 ? 0x8031 : c == 26 ? 0x8044 : 0;
  };
  // Close to `areaKind` but not the same. Codes 11, 16 and 18 have an area kind and no tables, so
  // one column can't be computed from the other.
  auto tables = [](int c) -> int {
    switch (c) {
      case 12: return kTablesFc;
      case 15: return kTablesBrenlow;
      case 17: return kTablesK9T;
      case 21: case 24: return kTablesOrvia;
      case 25: return kTablesVarek;
      case 26: return kTablesTamra;
      case 27: return kTablesDovo;
      default: return kTablesNone;
    }
  };
  // 21 has a position of its own, although it is grouped with 24 in several other columns. 26 is
  // not named and gives 0.
  auto preloadKeptAt = [](int c) -> int {
    if (c == 21) return 0x80;
    if (c == 24 || c == 25 || c == 27) return 0x1540;
    return 0;
  };
  // 24 has its own regions but 21 does not, and 27 uses the default rather than the value of 25.
  auto lunQosRegions = [](int c) -> int {
    return c == 24 ? kLunQosRegionsOrvia : c == 25 ? kLunQosRegionsVarek : kLunQosRegionsDefault;
  };
  // The literals are hexadecimal: 0x10 is 16, 0x16 is 22 and 0x32 is 50. Writing them in decimal
  // in a row would change the value. 0 is left for the codes without a case, among them 8, 9 and
  // 14.
  auto iidmaMaxCode = [](int c) -> int {
    switch (c) {
      case 10: case 11: case 13: return 0x4;
      case 12: return 0x8;
      case 15: case 17: case 26: return 0x10;
      case 21: case 24: return 0x16;
      case 25: return 0x32;
      case 27: return 0x32;
      default: return 0;
    }
  };
  // Splits the codes at 7 and has no gap, so codes without a template file, such as 14, still have
  // a size of 512.
  auto nvramSize = [](int c) -> int {
    return c <= 7 ? 256 : 512;
  };
  // Returns a std::string so that the comparison below is by content and not by pointer. An empty
  // text means no template, as for 14, 25 and 27.
  auto nvramTemplate = [](int c) -> std::string {
    switch (c) {
      case 0: return "nvram43.dat";
      case 1: return "nvram45.dat";
      case 2: case 3: case 4: case 5: case 6: case 7: return "nvram47.dat";
      case 8: case 10: return "nvram49.dat";
      case 9: case 11: return "nvram49.dat";
      case 12: return "nvram71.dat";
      case 13: return "nvram49.dat";
      case 15: return "nvram71.dat";
      case 17: return "nvram71.dat";
      case 21: return "nvram97fe.dat";
      case 24: return "nvram97fc.dat";
      case 26: return "nvram99fe.dat";
      default: return "";
    }
  };
  // Differs from `nvramTemplate` for six groups of codes at most in the file name, never in
  // whether there is one. Codes 8 and 10 get nvram49a.dat, 9 and 11 get nvram49b.dat, and 13, 15
  // and 17 each get a file of their own; the remaining codes use the same file in both columns.
  auto nvramDefaultTemplate = [](int c) -> std::string {
    switch (c) {
      case 0: return "nvram43.dat";
      case 1: return "nvram45.dat";
      case 2: case 3: case 4: case 5: case 6: case 7: return "nvram47.dat";
      case 8: case 10: return "nvram49a.dat";
      case 9: case 11: return "nvram49b.dat";
      case 12: return "nvram71.dat";
      case 13: return "nvram99.dat";
      case 15: return "nvram91.dat";
      case 17: return "nvram95.dat";
      case 21: return "nvram97fe.dat";
      case 24: return "nvram97fc.dat";
      case 26: return "nvram99fe.dat";
      default: return "";
    }
  };
  // To be read together with `oemTypeHigh`. Codes 2 and 3 give 2 and 4, code 4 gives 1 and 5, and
  // code 5 gives 3 for both.
  auto oemTypeLow = [](int c) -> int {
    switch (c) {
      case 2: case 3: return 2;
      case 4: return 1;
      case 5: return 3;
      case 12: case 15: case 10: case 11: return 1;
      default: return 0;
    }
  };
  // Must name the same codes as `oemTypeLow`: a code has either both values or, like 8 and 9, 0 in
  // both.
  auto oemTypeHigh = [](int c) -> int {
    switch (c) {
      case 2: case 3: return 4;
      case 4: return 5;
      case 5: return 3;
      case 12: case 15: case 10: case 11: return 4;
      default: return 0;
    }
  };
  // kDataRatesFixed and kDataRatesNone are separate answers. 13, 15 and 21 give the first, while
  // 8, 9, 17 and 26 have no case and give the second. 27 shares the value of 25.
  auto dataRates = [](int c) -> int {
    switch (c) {
      case 2: case 3: case 4: case 5: case 6: case 7: return kDataRates2Gb;
      case 10: case 11: return kDataRates4Gb;
      case 12: return kDataRates8Gb;
      case 13: case 15: case 21: return kDataRatesFixed;
      case 24: return kDataRates16Gb;
      case 25: case 27: return kDataRates32Gb;
      default: return kDataRatesNone;
    }
  };
  // Each of the four codes has a value of its own, so none of them can borrow the row entry of
  // another.
  auto dcbx = [](int c) -> int {
    switch (c) {
      case 15: return kDcbxEarliest;
      case 17: return kDcbxK9T;
      case 21: return kDcbxOrvia;
      case 26: return kDcbxTamra;
      default: return kDcbxNone;
    }
  };
  // Codes up to 14 give 2, 15 alone gives 0, and 16 and above give 3. The 0 is thus a regular
  // value of this column and not a sign of a missing row.
  auto diagTable = [](int c) -> int {
    return c < 15 ? 2 : c == 15 ? 0 : 3;
  };
  // kSpeedsUnknown is given by name to 16 and to 18 through 21. The default, kSpeedsOfDriver, is
  // reached within the table only by 22 and 23, so moving a code between the two groups changes
  // its answer.
  auto speeds = [](int c) -> int {
    switch (c) {
      case 0: return kSpeeds1Gb;
      case 1: case 2: case 3: case 4: case 5: case 6: case 7: return kSpeeds2Gb;
      case 8: case 9: return kSpeedsOnly2Gb;
      case 10: case 11: return kSpeeds4Gb;
      case 12: return kSpeeds8Gb;
      case 13: return kSpeedsOnly4Gb;
      case 14: case 15: case 17: return kSpeeds10Gb;
      case 16: case 18: case 19: case 20: case 21: return kSpeedsUnknown;
      case 24: return kSpeeds16Gb;
      case 25: return kSpeeds32Gb;
      case 26: return kSpeedsConverged16Gb;
      case 27: return kSpeeds64Gb;
      default: return kSpeedsOfDriver;
    }
  };
  // Runs over codes without gaps, including those that no lambda names, so their fallback values
  // are checked as well. The messages give the column and the code, since one run may report
  // several.
  for (int c = 0; c <= kLastCode; ++c) {
    const AdapterFamilyTraits *t = CoreFamilyTraits(c);
    // The row's own code must equal the one asked for. It shows that the lookup found the right
    // row before the columns are compared.
    EXPECT_EQ(t->family, c);
    EXPECT_EQ(t->featureTable, featureTable(c)) << "featureTable " << c;
    EXPECT_EQ(t->maxSpeedGb, maxSpeedGb(c)) << "maxSpeedGb " << c;
    EXPECT_EQ(t->dualBank, dualBank(c)) << "dualBank " << c;
    EXPECT_EQ(t->updateFlow, updateFlow(c)) << "updateFlow " << c;
    EXPECT_EQ(t->areaKind, areaKind(c)) << "areaKind " << c;
    EXPECT_EQ(t->fwDeviceSupport, fwDeviceSupport(c)) << "fwDeviceSupport " << c;
    EXPECT_EQ(t->bootCodeId, bootCodeId(c)) << "bootCodeId " << c;
    EXPECT_EQ(t->fcoeBootCodeId, fcoeBootCodeId(c)) << "fcoeBootCodeId " << c;
    EXPECT_EQ(t->tables, tables(c)) << "tables " << c;
    EXPECT_EQ(t->preloadKeptAt, preloadKeptAt(c)) << "preloadKeptAt " << c;
    EXPECT_EQ(t->lunQosRegions, lunQosRegions(c)) << "lunQosRegions " << c;
    EXPECT_EQ(t->iidmaMaxCode, iidmaMaxCode(c)) << "iidmaMaxCode " << c;
    EXPECT_EQ(t->nvramSize, nvramSize(c)) << "nvramSize " << c;
    // The pointer may be null for a code without a template and is turned into "" first, because a
    // std::string may not be built from null.
    EXPECT_EQ(std::string(t->nvramTemplate ? t->nvramTemplate : ""), nvramTemplate(c)) << "nvramTemplate " << c;
    // Same handling of null as for the column above, against the other set of file names.
    EXPECT_EQ(std::string(t->nvramDefaultTemplate ? t->nvramDefaultTemplate : ""), nvramDefaultTemplate(c)) << "nvramDefaultTemplate " << c;
    EXPECT_EQ(t->oemTypeLow, oemTypeLow(c)) << "oemTypeLow " << c;
    EXPECT_EQ(t->oemTypeHigh, oemTypeHigh(c)) << "oemTypeHigh " << c;
    EXPECT_EQ(t->dataRates, dataRates(c)) << "dataRates " << c;
    EXPECT_EQ(t->dcbx, dcbx(c)) << "dcbx " << c;
    EXPECT_EQ(t->diagTable, diagTable(c)) << "diagTable " << c;
    EXPECT_EQ(t->speeds, speeds(c)) << "speeds " << c;
  }
  size_t n = 0;
  const AdapterFamilyTraits *rows = CoreFamilyTraitRows(&n);
  // Codes count from 0, so a last code of 27 means 28 rows. A row added to the table without
  // raising kLastCode fails here.
  EXPECT_EQ(n, static_cast<size_t>(kLastCode + 1));
  // Equal addresses show that the row list and the lookup use the same table, and that code 0 is
  // its first row.
  EXPECT_EQ(rows, CoreFamilyTraits(0));
  // Every device id's code has a row.
  for (uint32_t i = 0; i <= 0xFFFF; ++i) ASSERT_LE(CoreAdapterFamilyRow(static_cast<uint16_t>(i))->family, kLastCode);
  // A code past the end must still give a row that can be read, so that callers need no null
  // check. Its columns are compared with plain zeros below, not with the lambdas.
  const AdapterFamilyTraits *none = CoreFamilyTraits(kLastCode + 1);
  EXPECT_EQ(none->featureTable, 0);
  // The zeros are not the lambdas' fallbacks. For code 28 `maxSpeedGb` would return 8,
  // `fwDeviceSupport` 0x80, `nvramSize` 512 and `diagTable` 3, and the row for unknown codes must
  // give none of these.
  EXPECT_EQ(none->maxSpeedGb, 0);
  EXPECT_EQ(none->dualBank, 0);
  EXPECT_EQ(none->updateFlow, 0);
  EXPECT_EQ(none->areaKind, 0);
  EXPECT_EQ(none->fwDeviceSupport, 0);
  EXPECT_EQ(none->bootCodeId, 0);
  EXPECT_EQ(none->fcoeBootCodeId, 0);
  EXPECT_EQ(none->tables, 0);
  EXPECT_EQ(none->preloadKeptAt, 0);
  EXPECT_EQ(none->lunQosRegions, 0);
  EXPECT_EQ(none->iidmaMaxCode, 0);
  EXPECT_EQ(none->nvramSize, 0);
  // The file names have to be null pointers here. For rows inside the table the loop above accepts
  // "" as well.
  EXPECT_EQ(none->nvramTemplate, nullptr);
  EXPECT_EQ(none->nvramDefaultTemplate, nullptr);
  EXPECT_EQ(none->oemTypeLow, 0);
  EXPECT_EQ(none->oemTypeHigh, 0);
  EXPECT_EQ(none->dataRates, 0);
  EXPECT_EQ(none->dcbx, 0);
  EXPECT_EQ(none->diagTable, 0);
  EXPECT_EQ(none->speeds, 0);
}

}  // namespace

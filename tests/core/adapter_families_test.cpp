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

struct FactList {
  uint64_t fact;
  const char *name;
  Ids ids;
};

const std::vector<FactList> &FrozenLists() {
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
  std::map<uint16_t, int> m;
  for (uint16_t id : {0x0100, 0x3022}) m[id] = 1;
  for (uint16_t id : {0x2031, 0x2061, 0x2071, 0x2081, 0x2089, 0x2100, 0x2171, 0x2181, 0x2189, 0x2200, 0x2261,
                      0x2271, 0x2281, 0x2289, 0x2300, 0x2310, 0x2312, 0x2322, 0x2371, 0x2381, 0x2389, 0x2422,
                      0x2432, 0x2532, 0x2831, 0x2871, 0x2971, 0x2A61, 0x2B61, 0x5422, 0x5432, 0x6312, 0x6322})
    m[id] = 2;
  for (uint16_t id : {0x4010, 0x4022, 0x4032}) m[id] = 3;
  m[0x8432] = 4;
  for (uint16_t id : {0x8000, 0x8020, 0x8030, 0x8040}) m[id] = 5;
  for (uint16_t id : {0x8022, 0x8032, 0x8042}) m[id] = 7;
  for (uint16_t id : {0x8023, 0x8033}) m[id] = 8;
  return m;
}();

int Lookup(const std::map<uint16_t, int> &m, uint16_t id, int otherwise) {
  auto it = m.find(id);
  return it == m.end() ? otherwise : it->second;
}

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

TEST(AdapterFamilies, EveryColumnOfEveryDeviceIdAnswersAsTheFrozenLists) {
  const std::map<uint16_t, int> speed4 = {{0x2422, 1}, {0x2432, 1}, {0x5422, 2}, {0x5432, 2}};
  const std::map<uint16_t, int> specific4 = {{0x2422, 1}, {0x2432, 3}, {0x5422, 2}, {0x5432, 4}, {0x8432, 5}};
  const std::map<uint16_t, int> gen2 = {{0x2200, 0}, {0x2300, 1}, {0x2310, 1}, {0x2312, 1},
                                        {0x2322, 3}, {0x6312, 2}, {0x6322, 4}};
  const std::map<uint16_t, int> converged = {{0x8000, 1}, {0x8001, 2}, {0x8020, 3}, {0x8021, 4},
                                             {0x8022, 5}, {0x8023, 6}, {0x8030, 7}, {0x8031, 8},
                                             {0x8831, 8}, {0x8032, 9}, {0x8033, 10}};
  const std::map<uint16_t, int> engineOrder = {{0x8021, 1}, {0x8031, 2}, {0x8041, 3}, {0x2031, 4}};
  const std::map<uint16_t, std::string> cardFamily = {
      {0x8030, "Orvia CNA "}, {0x8031, "Orvia CNA "}, {0x2031, "Orvia FC "}, {0x8044, "Tamra CNA "}};
  for (uint32_t i = 0; i <= 0xFFFF; ++i) {
    const uint16_t id = static_cast<uint16_t>(i);
    const AdapterFamilyRow *row = CoreAdapterFamilyRow(id);
    ASSERT_NE(row, nullptr);
    // The family code of every id is checked by the chip family test.
    ASSERT_EQ(row->functionType, Lookup(kFunctionTypes, id, 6)) << std::hex << id;
    ASSERT_EQ(row->speed4Gb, Lookup(speed4, id, 0)) << std::hex << id;
    ASSERT_EQ(row->specific4Gb, Lookup(specific4, id, 0)) << std::hex << id;
    ASSERT_EQ(row->generation2Gb, Lookup(gen2, id, -1)) << std::hex << id;
    ASSERT_EQ(row->converged91xx, Lookup(converged, id, 0)) << std::hex << id;
    ASSERT_EQ(row->zdfuOrder, Lookup(engineOrder, id, 0)) << std::hex << id;
    auto name = kModelNames.find(id);
    ASSERT_EQ(row->modelName ? std::string(row->modelName) : std::string(),
              name == kModelNames.end() ? std::string() : name->second)
        << std::hex << id;
    auto card = cardFamily.find(id);
    ASSERT_STREQ(row->cardTypeFamily, card == cardFamily.end() ? "" : card->second.c_str()) << std::hex << id;
    for (const FactList &l : FrozenLists()) {
      ASSERT_EQ(CoreAdapterFamilyHas(id, l.fact), l.ids.count(id) ? 1 : 0) << l.name << " " << std::hex << id;
      ASSERT_EQ(CoreAdapterFamilyHas(i | 0x10000u, l.fact), 0) << l.name;
    }
  }
}

TEST(AdapterFamilies, RowsAreSortedUniqueAndEachFactHasItsOwnBit) {
  size_t n = 0;
  const AdapterFamilyRow *rows = CoreAdapterFamilyRows(&n);
  ASSERT_GT(n, 0u);
  std::set<int> orders;
  for (size_t i = 0; i < n; ++i) {
    if (i) {
      EXPECT_LT(rows[i - 1].deviceId, rows[i].deviceId);
    }
    EXPECT_EQ(CoreAdapterFamilyRow(rows[i].deviceId), &rows[i]);
    ASSERT_NE(rows[i].cardTypeFamily, nullptr);
    // A row that answers nothing would be the default row again.
    EXPECT_TRUE(rows[i].family != 12 || rows[i].facts || rows[i].functionType != 6) << std::hex << rows[i].deviceId;
    if (rows[i].zdfuOrder) {
      EXPECT_TRUE(orders.insert(rows[i].zdfuOrder).second);
    }
  }
  // The engine's order has no gaps (its registration stops at the first).
  int expect = 1;
  for (int o : orders) EXPECT_EQ(o, expect++);
  uint64_t seen = 0;
  for (const FactList &l : FrozenLists()) {
    EXPECT_EQ(l.fact & (l.fact - 1), 0u) << l.name;
    EXPECT_EQ(seen & l.fact, 0u) << l.name;
    seen |= l.fact;
  }
}

struct Board {
  uint16_t device, subVendor, subSystem;
};

TEST(AdapterFamilies, BoardFactsAnswerAsTheFrozenBoardLists) {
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
  std::vector<Board> sarnick16 = {{0x2261, 0x193D, 0x100D}, {0x2261, 0x19E5, 0xDF23}, {0x2061, 0x1D7A, 0x02BF},
                                  {0x2B61, 0x1D7A, 0x02D7}};
  for (uint16_t s : {0x029B, 0x029C, 0x02A7, 0x02A8, 0x02AE, 0x02AF, 0x02B0, 0x02B1, 0x02B4, 0x02B5, 0x02B7,
                     0x02B8, 0x02C4, 0x02C5, 0x02C7, 0x02CA, 0x02CB, 0x02DE, 0x02DF, 0x02E7, 0x02F9, 0x02FA,
                     0x0302, 0x0303, 0x0307, 0x0308})
    sarnick16.push_back({0x2261, 0x1D7A, s});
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
  std::set<std::tuple<uint16_t, uint16_t, uint16_t, uint8_t>> keys;
  for (size_t i = 0; i < n; ++i) {
    EXPECT_TRUE(keys.insert({rows[i].deviceId, rows[i].subVendor, rows[i].subSystem, rows[i].anySubVendor}).second);
    EXPECT_NE(rows[i].facts, 0u);
    if (rows[i].anySubVendor) {
      EXPECT_EQ(rows[i].facts, static_cast<uint32_t>(kBoardDovoListed));
    }
    devices.insert({rows[i].deviceId, static_cast<uint16_t>(rows[i].deviceId + 1)});
    vendors.insert(rows[i].subVendor);
    systems.insert({rows[i].subSystem, static_cast<uint16_t>(rows[i].subSystem + 1)});
  }
  auto in = [](const std::vector<Board> &l, uint16_t d, uint16_t v, uint16_t s) {
    for (const Board &b : l)
      if (b.device == d && b.subVendor == v && b.subSystem == s) return true;
    return false;
  };
  for (uint16_t d : devices)
    for (uint16_t v : vendors)
      for (uint16_t s : systems) {
        for (const auto &l : lists)
          ASSERT_EQ(CoreAdapterBoardHas(d, v, s, l.first), in(l.second, d, v, s) ? 1 : 0)
              << l.first << " " << std::hex << d << " " << v << " " << s;
        ASSERT_EQ(CoreAdapterBoardHas(d, v, s, kBoardSarnick16G), in(sarnick16, d, v, s) ? 1 : 0)
            << std::hex << d << " " << v << " " << s;
        bool listed = false;
        for (const auto &p : dovo) listed = listed || (p.first == d && p.second == s);
        ASSERT_EQ(CoreAdapterBoardHas(d, v, s, kBoardDovoListed), listed ? 1 : 0) << std::hex << d << " " << s;
      }
}

}  // namespace

// The flash-update library's image layout table: bounds, the check against
// an adapter and its chip revision, card-type lists and masks.
#include <gtest/gtest.h>

#include "cnaflash/zdfu/ZdfuLayoutTable.h"
#include "tests/cnaflash/zdfu/zdfu_test_device.h"
#include "tests/fixtures/flash_images.h"

namespace {

using namespace hbatest::flash;
using zdfutest::Logged;

const IltCardEntry kAny8020 = {0x1D7A, 0x8020, 0xFFFF, 0xFFFF};

IltSpec K9TSpec() {
  IltSpec spec;
  spec.tableVersion = 2;
  IltRegionSpec fw;
  fw.regionType = 0x74;
  fw.payload.assign(64, 0x11);
  IltRegionSpec boot;
  boot.regionType = 0x07;
  boot.payload.assign(32, 0x22);
  spec.regions = {fw, boot};
  spec.cardLists = {IltCardList{0, {kAny8020}}, IltCardList{3, {{0x1D7A, 0x8021, 0x1D7A, 0x0150}}}};
  return spec;
}

uint32_t ValidateHeader(const Bytes &b, uint32_t deviceId = 0x8021, uint32_t ssdid = 0x0150,
                        uint32_t ssvid = 0x1D7A) {
  return zdfuValidateILTImageHeader(deviceId, ssdid, ssvid, b.data(), b.size());
}

TEST(ZdfuLayoutTable, BoundsOfEveryStructure) {
  Bytes good = BuildMultibootImage(K9TSpec());
  size_t table = IltTableLength(K9TSpec());
  EXPECT_EQ(zdfuILT_ValidateILTHeader(good.data(), table), 1);
  // Cut inside each part of the table: header, entries, time stamp, card
  // header, list header, list entries.
  for (size_t cut : {size_t(31), size_t(64), size_t(100), size_t(130), size_t(140), table - 1}) {
    EXPECT_EQ(zdfuILT_ValidateILTHeader(good.data(), cut), 0) << cut;
  }
  IltSpec many;
  many.regions.assign(255, IltRegionSpec{});
  Bytes b256 = BuildMultibootImage(many);
  EXPECT_EQ(zdfuILT_ValidateILTHeader(b256.data(), b256.size()), 1);
  Put16(b256, 10, 257);
  Bytes room(b256);
  room.resize(b256.size() + 64);
  EXPECT_EQ(zdfuILT_ValidateILTHeader(room.data(), room.size()), 0);
  // A list of more than 1024 entries.
  IltSpec big = K9TSpec();
  big.cardLists[1].entries.assign(1025, kAny8020);
  Bytes b1025 = BuildMultibootImage(big);
  EXPECT_EQ(zdfuILT_ValidateILTHeader(b1025.data(), b1025.size()), 0);
  EXPECT_EQ(zdfuILT_ValidateILTHeader(nullptr, 100), 0);
}

TEST(ZdfuLayoutTable, ImageHeaderAgainstTheAdapter) {
  zdfutest::UseLoggingDevice();
  Bytes good = BuildMultibootImage(K9TSpec());
  EXPECT_EQ(ValidateHeader(good), 0u);
  EXPECT_TRUE(Logged("zdfuValidateILTImageHeader: Current card type=0x3"));

  Bytes v3 = good;
  Put16(v3, 4, 3);
  FixIltChecksum(v3);
  Bytes sig = good;
  memcpy(&sig[0], "ZXXX", 4);
  Bytes sum = good;
  sum[13] ^= 1;  // image version byte: the word sum is no longer 0
  Bytes cutList(good.begin(), good.begin() + static_cast<long>(IltTableLength(K9TSpec()) - 4));
  Bytes longTable = good;
  Put16(longTable, 6, static_cast<uint16_t>(good.size() + 2));
  struct Case {
    const char *name;
    const Bytes *image;
    uint32_t deviceId, ssdid;
    uint32_t status;
  } cases[] = {
      {"table version 3", &v3, 0x8021, 0x0150, 25},
      {"signature", &sig, 0x8021, 0x0150, 6},
      {"word sum", &sum, 0x8021, 0x0150, 25},
      {"card list past the buffer", &cutList, 0x8021, 0x0150, 25},
      {"table length past the buffer", &longTable, 0x8021, 0x0150, 25},
      {"other family", &good, 0x8031, 0x0150, 5},
      {"only in the default list", &good, 0x8022, 0x0999, 5},
  };
  for (const Case &c : cases) EXPECT_EQ(ValidateHeader(*c.image, c.deviceId, c.ssdid), c.status) << c.name;
  EXPECT_EQ(zdfuValidateILTImageHeader(0x8021, 0x0150, 0x1D7A, good.data(), 31), 5u);
  // The bounds alone still accept a table of version 3.
  EXPECT_EQ(zdfuILT_ValidateILTHeader(v3.data(), v3.size()), 1);
}

TEST(ZdfuLayoutTable, ChipRevisionNeedsItsFirmwareRegion) {
  struct Region {
    uint16_t type, revision;
  };
  struct Case {
    std::vector<Region> regions;
    uint32_t chipRevision, status;
  } cases[] = {
      {{{0x74, 0}, {0x07, 0}}, 0x54, 0},
      {{{0x97, 0}}, 0x54, 26},
      {{{0x97, 0}}, 0x58, 0},
      {{{0x74, 0}}, 0x58, 26},
      {{{0x97, 0x58}, {0x97, 0x5C}}, 0x58, 0},
      {{{0x97, 0x5C}}, 0x58, 26},
      {{{0x74, 0}}, 0, 26},
      {{}, 0x58, 26},
  };
  for (const Case &c : cases) {
    IltSpec spec;
    for (const Region &r : c.regions) {
      IltRegionSpec e;
      e.regionType = r.type;
      e.chipRevision = r.revision;
      spec.regions.push_back(e);
    }
    Bytes b = BuildMultibootImage(spec);
    EXPECT_EQ(zdfuValidateILTChipVersion(c.chipRevision, b.data(), b.size()), c.status)
        << c.chipRevision << " " << c.regions.size();
  }
  Bytes b = BuildMultibootImage(K9TSpec());
  EXPECT_EQ(zdfuValidateILTChipVersion(0x54, b.data(), 31), 5u);
  EXPECT_EQ(zdfuValidateILTChipVersion(0x54, b.data(), 40), 5u);  // entries past the buffer
}

TEST(ZdfuLayoutTable, CardListEntryMatches) {
  struct Case {
    ILT_CardTypeList_Entry_t entry;
    uint32_t deviceId, ssdid, ssvid;
    int match;
  } cases[] = {
      {{0x1D7A, 0x8020, 0xFFFF, 0xFFFF}, 0x8021, 0x0150, 0x1D7A, 1},  // same family
      {{0x1D7A, 0x8030, 0xFFFF, 0xFFFF}, 0x2031, 0x0150, 0x1D7A, 1},
      {{0x1D7A, 0x8030, 0xFFFF, 0xFFFF}, 0x8021, 0x0150, 0x1D7A, 0},
      {{0x1078, 0x8020, 0xFFFF, 0xFFFF}, 0x8021, 0x0150, 0x1D7A, 0},  // vendor
      {{0x1D7A, 0x8041, 0x1D7A, 0x0150}, 0x8040, 0x0150, 0x1D7A, 1},
      {{0x1D7A, 0x8041, 0x1D7A, 0x0150}, 0x8040, 0x0151, 0x1D7A, 0},
      {{0x1D7A, 0x8041, 0x1D7A, 0x0150}, 0x8040, 0xFFFF, 0xFFFF, 1},  // adapter side any
      {{0x1D7A, 0x2532, 0xFFFF, 0xFFFF}, 0x2532, 0x0150, 0x1D7A, 0},  // no converged family
  };
  for (const Case &c : cases)
    EXPECT_EQ(zdfuILT_CardTypeList_CompareSignature(&c.entry, c.deviceId, c.ssdid, c.ssvid), c.match)
        << std::hex << c.entry.deviceID << " " << c.deviceId;
}

TEST(ZdfuLayoutTable, CardTypeLookups) {
  IltSpec one;
  one.cardLists = {IltCardList{0, {kAny8020}}};
  Bytes b1 = BuildMultibootImage(one);
  EXPECT_EQ(zdfuILT_CardTypeList_GetMyCardTypeFromCardList(b1.data(), b1.size(), 0x8021, 0x0150, 0x1D7A), 0);

  IltSpec two = one;
  two.cardLists.push_back(IltCardList{4, {{0x1D7A, 0x8022, 0x1D7A, 0x0777}}});
  Bytes b2 = BuildMultibootImage(two);
  EXPECT_EQ(zdfuILT_CardTypeList_GetMyCardTypeFromCardList(b2.data(), b2.size(), 0x8021, 0x0150, 0x1D7A), -1);
  EXPECT_EQ(zdfuILT_CardTypeList_GetMyCardTypeFromCardList(b2.data(), b2.size(), 0x8021, 0x0777, 0x1D7A), 4);
  // The K9T lookup also takes the default list that comes first.
  EXPECT_EQ(zdfuILT_K9TCardTypeList_GetMyCardTypeFromCardList(b2.data(), b2.size(), 0x8021, 0x0777, 0x1D7A), 0);
  EXPECT_EQ(zdfuILT_CardTypeList_SearchSignatureInDefaultCardList(b2.data(), b2.size(), 0x8021, 0x0150, 0x1D7A), 1);
  EXPECT_EQ(zdfuILT_CardTypeList_SearchSignatureInDefaultCardList(b2.data(), b2.size(), 0x8031, 0x0150, 0x1D7A), 0);

  EXPECT_EQ(zdfuILT_CardType_Header_GetNumOfCardTypeList(b2.data(), b2.size()), 2);
  const ILT_CardTypeList_t *second = zdfuILT_CardTypeList_GetCardTypeListByIndex(b2.data(), b2.size(), 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->cardType, 4);
  EXPECT_EQ(zdfuILT_CardTypeList_GetCardTypeListByIndex(b2.data(), b2.size(), 2), nullptr);
  // A second list that runs past the buffer is not reached.
  Bytes cut(b2.begin(), b2.begin() + static_cast<long>(IltTableLength(two) - 4));
  EXPECT_EQ(zdfuILT_CardTypeList_GetCardTypeListByIndex(cut.data(), cut.size(), 1), nullptr);
  EXPECT_EQ(zdfuILT_CardTypeList_GetMyCardTypeFromCardList(cut.data(), cut.size(), 0x8021, 0x0777, 0x1D7A), -1);
}

TEST(ZdfuLayoutTable, CardTypeMasks) {
  struct Case {
    uint16_t mask, cardType;
    int match;
  } cases[] = {{0, 5, 1}, {0x8000, 2, 1}, {0x0006, 4, 1}, {0x0006, 8, 0}, {0x8001, 0x8001, 1}, {0x0001, 0, 0}};
  for (const Case &c : cases) EXPECT_EQ(zdfuCardTypeCompare(c.mask, c.cardType), c.match) << c.mask;
  uint16_t m = 0x8003;
  zdfuResetSwapBit(&m);
  EXPECT_EQ(m, 3);
}

TEST(ZdfuLayoutTable, FieldsEntriesAndComponents) {
  IltSpec spec = K9TSpec();
  spec.imageVersion[0] = 3;
  spec.imageVersion[1] = 2;
  spec.imageVersion[2] = 17;
  Bytes b = BuildMultibootImage(spec);
  const ILT_Header_t *h = reinterpret_cast<const ILT_Header_t *>(b.data());
  char text[12];
  EXPECT_STREQ(zdfuILT_Header_GetImageVersion(h, text), "03.02.17");
  char six[7] = "xxxxxx";
  zdfuILT_Header_GetImageVersionNoSeparator(h, six);
  EXPECT_STREQ(six, "030217");
  EXPECT_EQ(zdfuILT_Header_GetNumOfRegionEntries(h), 3);
  EXPECT_NE(zdfuILT_Region_GetRegionByIndex(h, b.size(), 1), nullptr);
  EXPECT_EQ(zdfuILT_Region_GetRegionByIndex(h, b.size(), 2), nullptr);
  EXPECT_EQ(zdfuILT_Region_GetRegionByIndex(h, 70, 1), nullptr);
  ASSERT_NE(zdfuILT_Region_GetTimeStampEntry(h, b.size()), nullptr);
  EXPECT_EQ(zdfuILT_Region_GetTimeStampEntry(h, b.size())->year, 2024);

  const ILT_Region_t *fw = zdfuILT_Region_GetRegionByIndex(h, b.size(), 0);
  Bytes out(64);
  EXPECT_EQ(zdfuGetSpecificImageComponentInBuffer(out.data(), out.size(), b.data(), b.size(), fw), 0);
  EXPECT_EQ(out, Bytes(64, 0x11));
  EXPECT_EQ(zdfuGetSpecificImageComponentInBuffer(out.data(), 63, b.data(), b.size(), fw), -1);
  EXPECT_EQ(zdfuGetSpecificImageComponentInBuffer(out.data(), out.size(), b.data(), b.size() - 100, fw), -1);
  EXPECT_EQ(zdfuGetSpecificImageComponentInBuffer(out.data(), out.size(), b.data(), b.size(), nullptr), -1);
}

}  // namespace

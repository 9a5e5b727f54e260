#include <gtest/gtest.h>

#include <cstring>

#include "flash/FlashChecksum.h"
#include "flash/ImageLayoutTable.h"
#include "tests/fixtures/flash_images.h"

using namespace hbatest::flash;

namespace {

const ILT_Header_t *Table(const Bytes &b) { return reinterpret_cast<const ILT_Header_t *>(b.data()); }

TEST(ImageLayoutTable, BuiltImageReadsBack) {
  IltSpec spec = TypicalIltSpec();
  Bytes image = BuildMultibootImage(spec);
  const ILT_Header_t *t = Table(image);

  EXPECT_EQ(ILT_Header_CompareSignature(t), 1);
  EXPECT_EQ(ILT_Header_GetTableVersion(t), 5);
  EXPECT_EQ(ILT_Header_GetTableLength(t), IltTableLength(spec));
  EXPECT_EQ(ILT_Header_GetNumOfRegionEntries(t), 3);
  EXPECT_EQ(ILT_Header_IsTableVersionMatched(t, 5), 1);
  EXPECT_EQ(ILT_Header_IsTableVersionMatched(t, 4), 0);
  EXPECT_EQ(ILT_Header_GetImageHeaderSize(t), 22);
  EXPECT_EQ(ILT_IsTableChecksumValid(t), 1);
  EXPECT_EQ(ILT_ValidateILTHeader(t, static_cast<uint32_t>(image.size())), 1);
  EXPECT_EQ(ILT_ValidateImageBounds(t, static_cast<uint32_t>(image.size())), 0);

  // Each region entry points at its component.
  for (uint16_t i = 0; i < 2; ++i) {
    const ILT_Region_t *r = ILT_Region_GetRegionByIndex(t, i);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->regionType, spec.regions[i].regionType);
    uint32_t off = HLPR_GetDoubleWord(r->offsetLow, r->offsetHigh);
    uint32_t len = HLPR_GetDoubleWord(r->sizeLow, r->sizeHigh);
    ASSERT_EQ(len, spec.regions[i].payload.size());
    EXPECT_EQ(memcmp(image.data() + off, spec.regions[i].payload.data(), len), 0);
  }
  EXPECT_EQ(ILT_Region_GetRegionByIndex(t, 2), nullptr);
  // The firmware component carries its own 32-bit word checksum.
  const ILT_Region_t *fw = ILT_Region_GetRegionByIndex(t, 0);
  EXPECT_EQ(HLPR_Sum32(image.data() + HLPR_GetDoubleWord(fw->offsetLow, fw->offsetHigh),
                       HLPR_GetDoubleWord(fw->sizeLow, fw->sizeHigh) / 4),
            0u);

  const ILT_Timestamp_t *ts = ILT_Region_GetTimeStampEntry(t);
  EXPECT_EQ(reinterpret_cast<const uint8_t *>(ts) - image.data(), 96);
  EXPECT_EQ(ts->year, 2024);
  EXPECT_EQ(ts->minute, 30);

  EXPECT_EQ(ILT_CardType_Header_GetNumOfCardTypeList(t), 2);
  const ILT_CardTypeList_t *l0 = ILT_CardTypeList_GetCardTypeListByIndex(t, 0);
  const ILT_CardTypeList_t *l1 = ILT_CardTypeList_GetCardTypeListByIndex(t, 1);
  ASSERT_NE(l1, nullptr);
  EXPECT_EQ(l0->noEntriesInList, 2);
  EXPECT_EQ(l1->cardType, 1);
  EXPECT_EQ(reinterpret_cast<const uint8_t *>(l1) - reinterpret_cast<const uint8_t *>(l0), 8 + 16);
  EXPECT_EQ(ILT_CardTypeList_GetCardTypeListByIndex(t, 2), nullptr);
  const ILT_CardTypeList_Entry_t *e = reinterpret_cast<const ILT_CardTypeList_Entry_t *>(l0 + 1);
  EXPECT_EQ(e[1].ssdid, 0x0151);

  SFlashImageVersion v;
  memset(&v, 0, sizeof v);
  EXPECT_EQ(GetILTImageBuildDate(t, &v), 0);
  EXPECT_EQ(v.BuildMonth, 3);
  EXPECT_EQ(v.BuildDay, 14);
  EXPECT_EQ(v.BuildYear, 2024);
}

TEST(ImageLayoutTable, Signatures) {
  struct Case {
    const char *sig;
    int match;
  } cases[] = {{"ZILT", 1}, {"ZFIM", 1}, {"zilt", 0}, {"zfim", 0}, {"ZFLT", 0}, {"ZIL ", 0}};
  for (const Case &c : cases) {
    IltSpec spec;
    spec.signature = c.sig;
    Bytes image = BuildMultibootImage(spec);
    EXPECT_EQ(ILT_Header_CompareSignature(Table(image)), c.match) << c.sig;
    SFlashImageVersion v;
    EXPECT_EQ(GetILTImageBuildDate(Table(image), &v), c.match ? 0 : 450) << c.sig;
    EXPECT_EQ(ILT_ValidateImageBounds(Table(image), static_cast<uint32_t>(image.size())), c.match ? 0 : 450);
  }
  EXPECT_EQ(ILT_Header_CompareSignature(nullptr), 0);
}

TEST(ImageLayoutTable, OnlyTimestampEntry) {
  IltSpec spec;  // no regions, no card-type lists
  Bytes image = BuildMultibootImage(spec);
  const ILT_Header_t *t = Table(image);
  EXPECT_EQ(ILT_Header_GetNumOfRegionEntries(t), 1);
  EXPECT_EQ(ILT_Region_GetRegionByIndex(t, 0), nullptr);
  EXPECT_EQ(reinterpret_cast<const uint8_t *>(ILT_Region_GetTimeStampEntry(t)) - image.data(), 32);
  EXPECT_EQ(reinterpret_cast<const uint8_t *>(ILT_CardType_Header_GetCardListHeader(t)) - image.data(), 64);
  // Index 0 gives the first list position even without lists; index 1 none.
  EXPECT_EQ(reinterpret_cast<const uint8_t *>(ILT_CardTypeList_GetCardTypeListByIndex(t, 0)) - image.data(), 72);
  EXPECT_EQ(ILT_CardTypeList_GetCardTypeListByIndex(t, 1), nullptr);
  EXPECT_EQ(ILT_ValidateILTHeader(t, 32 + 40), 1);
  EXPECT_EQ(ILT_ValidateILTHeader(t, 32 + 39), 0);
}

TEST(ImageLayoutTable, ImageVersionTexts) {
  IltSpec spec;
  spec.imageVersion[0] = 1;
  spec.imageVersion[1] = 2;
  spec.imageVersion[2] = 10;
  Bytes image = BuildMultibootImage(spec);
  char text[32];
  memset(text, 'x', sizeof text);
  EXPECT_STREQ(ILT_Header_GetImageVersion(Table(image), text), "01.02.10");
  char plain[16] = {0};
  EXPECT_EQ(ILT_Header_GetImageVersionNoSeparator(Table(image), plain), 0);
  EXPECT_STREQ(plain, "010210");
  EXPECT_EQ(ILT_Header_GetImageVersion(nullptr, text), text);
}

TEST(ImageLayoutTable, UpdateTimeStampRewritesChecksum) {
  Bytes source = BuildMultibootImage(TypicalIltSpec());
  const ILT_Header_t *src = Table(source);
  Bytes dest(source.size(), 0xEE);
  ILT_Header_t *d = reinterpret_cast<ILT_Header_t *>(dest.data());
  EXPECT_EQ(UdpateTimeStamp(d, src), 1);
  EXPECT_EQ(ILT_IsTableChecksumValid(d), 1);
  size_t ts = IltTimestampOffset(3);
  EXPECT_EQ(dest[ts + 12], 0x00);
  EXPECT_EQ(dest[ts + 13], 0x14);
  EXPECT_GE(Get16(dest, ts + 6), 2024);
  // Only tableLength bytes are copied.
  EXPECT_EQ(dest[src->tableLength], 0xEE);
  EXPECT_EQ(UdpateTimeStamp(nullptr, src), 0);
  EXPECT_EQ(UdpateTimeStamp(d, nullptr), 0);
}

TEST(ImageLayoutTable, UpdateTimeStampRefusesTableWithoutTimestamp) {
  Bytes source = BuildMultibootImage(TypicalIltSpec());
  struct Case {
    uint16_t entries, length;
  } cases[] = {{0, 200}, {3, 100}, {3, 127}};
  for (const Case &c : cases) {
    Bytes bad = source;
    Put16(bad, 10, c.entries);
    Put16(bad, 6, c.length);
    Bytes dest(bad.size(), 0xEE);
    EXPECT_EQ(UdpateTimeStamp(reinterpret_cast<ILT_Header_t *>(dest.data()), Table(bad)), 0);
    EXPECT_EQ(dest[0], 0xEE);
  }
}

TEST(ImageLayoutTable, HeaderBoundsCheck) {
  Bytes image = BuildMultibootImage(TypicalIltSpec());
  const uint32_t n = 3;
  const uint32_t structure = 32 * n + 40 + (8 + 16) + (8 + 8);
  struct Case {
    const char *what;
    uint32_t size;
    int ok;
  } cases[] = {
      {"no header", 31, 0},
      {"missing region", 32 * n - 1, 0},
      {"no timestamp", 32 * n + 31, 0},
      {"no card-type header", 32 * n + 39, 0},
      {"no list header", 32 * n + 47, 0},
      {"missing entries", 32 * n + 48 + 15, 0},
      {"no second list", 32 * n + 48 + 16 + 7, 0},
      {"second list entries", structure - 1, 0},
      {"exact", structure, 1},
  };
  for (const Case &c : cases) EXPECT_EQ(ILT_ValidateILTHeader(Table(image), c.size), c.ok) << c.what;
  EXPECT_EQ(ILT_ValidateILTHeader(nullptr, 4096), 0);

  Bytes many = image;
  Put16(many, 10, 257);
  EXPECT_EQ(ILT_ValidateILTHeader(Table(many), 0xFFFFFFFFu), 0);
  Bytes longList = image;
  Put16(longList, 32 * n + 40 + 2, 1025);
  EXPECT_EQ(ILT_ValidateILTHeader(Table(longList), 0xFFFFFFFFu), 0);
}

// Every malformed image is refused with its status; nothing is read outside
// the buffer (the test runs under AddressSanitizer in CI, on exact-size copies).
TEST(ImageLayoutTable, ImageBoundsRefusals) {
  const Bytes good = BuildMultibootImage(TypicalIltSpec());
  const size_t fwEntry = IltRegionEntryOffset(0), bootEntry = IltRegionEntryOffset(1);
  struct Case {
    const char *what;
    void (*patch)(Bytes &, size_t, size_t);
    int status;
  } cases[] = {
      {"truncated to the header", [](Bytes &b, size_t, size_t) { b.resize(32); }, 451},
      {"truncated inside the card lists", [](Bytes &b, size_t, size_t) { b.resize(150); }, 451},
      {"truncated inside a component", [](Bytes &b, size_t, size_t) { b.resize(b.size() - 1); }, 507},
      {"component offset past the end",
       [](Bytes &b, size_t fw, size_t) { Put32(b, fw + 6, static_cast<uint32_t>(b.size()) + 1); }, 507},
      {"component length past the end",
       [](Bytes &b, size_t, size_t boot) { Put32(b, boot + 10, static_cast<uint32_t>(b.size())); }, 507},
      {"offset near 4 GiB", [](Bytes &b, size_t fw, size_t) { Put32(b, fw + 6, 0xFFFFFFF0u); }, 507},
      {"length near 4 GiB", [](Bytes &b, size_t fw, size_t) { Put32(b, fw + 10, 0xFFFFFFFFu); }, 507},
      {"too many entries", [](Bytes &b, size_t, size_t) { Put16(b, 10, 300); }, 451},
      {"entries past the file", [](Bytes &b, size_t, size_t) { Put16(b, 10, 200); }, 451},
      {"no entries", [](Bytes &b, size_t, size_t) { Put16(b, 10, 0); }, 451},
      {"table length past the file",
       [](Bytes &b, size_t, size_t) { Put16(b, 6, static_cast<uint16_t>(b.size() + 2)); b.resize(b.size()); }, 451},
      {"table length short of its lists", [](Bytes &b, size_t, size_t) { Put16(b, 6, 100); }, 451},
      {"card list count past the file", [](Bytes &b, size_t, size_t) { Put16(b, 32 * 4, 0xFFFF); }, 451},
      {"bad signature", [](Bytes &b, size_t, size_t) { b[0] = 'X'; }, 450},
  };
  for (const Case &c : cases) {
    Bytes bad = good;
    c.patch(bad, fwEntry, bootEntry);
    bad.shrink_to_fit();
    EXPECT_EQ(ILT_ValidateImageBounds(Table(bad), static_cast<uint32_t>(bad.size())), c.status) << c.what;
  }
  EXPECT_EQ(ILT_ValidateImageBounds(nullptr, 100), 451);
}

TEST(ImageLayoutTable, ChecksumCatchesCorruptTable) {
  Bytes image = BuildMultibootImage(TypicalIltSpec());
  for (size_t at : {size_t{13}, size_t{40}, size_t{100}, size_t{150}}) {
    Bytes bad = image;
    bad[at] ^= 0x01;
    EXPECT_EQ(ILT_IsTableChecksumValid(Table(bad)), 0) << at;
  }
  // A component byte lies outside the table and does not count.
  Bytes comp = image;
  comp.back() ^= 0xFF;
  EXPECT_EQ(ILT_IsTableChecksumValid(Table(comp)), 1);
}

}  // namespace

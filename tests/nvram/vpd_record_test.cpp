// The library's VPD walkers over builder-made images (exact-size buffers, so
// a read past the image is caught), the keyword update with its checksum,
// and the lookups from a port of the stand-in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/VpdRecord.h"
#include "tests/fixtures/vpd_images.h"
#include "tests/nvram/standin_port.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"

namespace {

using fixtures::VpdBuilder;
using Bytes = std::vector<uint8_t>;

// Identifier, both areas (SN and V1 in each), RV checksum, end tag.
Bytes FullImage() {
  return VpdBuilder()
      .id("HX1600 Fibre Channel")
      .readOnly()
      .keyword("PN", "PN-1 ")
      .keyword("SN", "  S123 ")
      .keyword("V1", " \t3.71 ")
      .keyword("CC", "custom")
      .rv(2)
      .readWrite()
      .keyword("SN", "W-SN")
      .keyword("V1", "9.99")
      .keyword("YA", "tag")
      .end()
      .bytes();
}

Bytes Cut(Bytes b, size_t n) {
  b.resize(b.size() - n);
  return b;
}

TEST(VpdWalkers, TagsChecksumAndLookupOverOneTableOfImages) {
  struct Case {
    const char *name;
    Bytes image;
    int start, end, checksum;
    int snStatus;
    const char *sn;
  } cases[] = {
      {"full", FullImage(), 0, 0, 0, 0, "  S123 "},
      {"only the end tag", {0x78}, 1, 0, 162, 164, ""},
      {"wrong checksum", VpdBuilder().id("A").readOnly().keyword("SN", "1").rv(0, 1).end().bytes(), 0, 0, 162, 0, "1"},
      // 'x' is 0x78: inside a text it is no end tag.
      {"no end tag, an x in the name", VpdBuilder().id("box").readOnly().keyword("SN", "x").rv().bytes(), 0, 2, 0, 0,
       "x"},
      {"no identifier", VpdBuilder().readOnly().keyword("SN", "Q").rv().end().bytes(), 1, 0, 0, 0, "Q"},
      // A keyword whose value runs past the image is never read.
      {"value cut at the end", Cut(VpdBuilder().id("A").readOnly().keyword("SN", "ABCDEFGH").bytes(), 3), 0, 2, 162,
       164, ""},
      {"identifier cut at the end", Cut(VpdBuilder().id("ABCDEFGH").bytes(), 2), 1, 2, 162, 164, ""},
      {"header cut at the end", {0x82, 0x05}, 1, 2, 162, 164, ""},
      {"no RV before the end tag", VpdBuilder().id("A").readOnly().keyword("SN", "1").end().bytes(), 0, 0, 162, 0,
       "1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t n = static_cast<uint32_t>(c.image.size());
    EXPECT_EQ(verifyVpdStartTag(c.image.data(), n), c.start);
    EXPECT_EQ(verifyVpdEndTag(c.image.data(), n), c.end);
    EXPECT_EQ(verifyVpdChecksum(c.image.data(), n), c.checksum);
    char out[32] = "";
    EXPECT_EQ(hbacore::VpdLookup(c.image.data(), n, "SN", out, sizeof out), c.snStatus);
    EXPECT_STREQ(out, c.sn);
  }
}

TEST(VpdWalkers, LookupCopiesRawTrimmedOrNothingByKeyword) {
  const Bytes image = FullImage();
  struct Case {
    const char *keyword;
    int status;
    const char *out;
  } cases[] = {
      {"PN", 0, "PN-1 "},      // raw: trailing blank kept
      {"V1", 0, "3.71 "},      // trimmed: leading blank and tab gone, trailing kept
      {"CC", 0, "untouched"},  // not copied
      {"ZZ", 164, "untouched"},
  };
  for (const Case &c : cases) {
    char out[32] = "untouched";
    EXPECT_EQ(hbacore::VpdLookup(image.data(), image.size(), c.keyword, out, sizeof out), c.status) << c.keyword;
    EXPECT_STREQ(out, c.out) << c.keyword;
  }
  char small[4];
  EXPECT_EQ(hbacore::VpdLookup(image.data(), image.size(), "PN", small, sizeof small), 0);
  EXPECT_STREQ(small, "PN-");
}

TEST(VpdChecks, BlankImages) {
  struct Case {
    Bytes image;
    int blank;
  } cases[] = {
      {Bytes(16, 0xFF), 1}, {Bytes(16, 0x00), 1}, {{0xFF, 0xFF, 0x00}, 0}, {{0x00, 0x01}, 0}, {{0x82}, 0}, {{}, 1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(IsBlankVpd(c.image.data(), static_cast<uint32_t>(c.image.size())), c.blank) << c.image.size();
  EXPECT_EQ(IsBlankVpd(nullptr, 4), 1);
}

TEST(VpdUpdate, EveryOccurrenceReplacedAndTheChecksumRecomputed) {
  struct Case {
    const char *name;
    Bytes image;
    const char *keyword;
    const char *value;
    int status;
    const char *first, *second;  // the SN or V1 values afterwards (read-only, read-write area)
  } cases[] = {
      {"shorter text, both areas", FullImage(), "SN", "AB", 0, "AB", "AB"},
      {"longer text cut", FullImage(), "V1", "10.11.12.13", 0, "10.11.1", "10.1"},
      {"wrong checksum before",
       VpdBuilder().id("A").readOnly().keyword("SN", "1234").rv(0, 7).readWrite().keyword("SN", "ab").end().bytes(),
       "SN", "9876", 0, "9876", "98"},
      {"absent keyword", FullImage(), "V9", "1", 164, nullptr, nullptr},
      {"no RV", VpdBuilder().id("A").readOnly().keyword("SN", "12").end().bytes(), "SN", "34", 162, nullptr, nullptr},
      {"blank", Bytes(64, 0xFF), "SN", "1", 166, nullptr, nullptr},
      {"no end tag", VpdBuilder().id("A").readOnly().keyword("SN", "12").rv().bytes(), "SN", "34", 160, nullptr,
       nullptr},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.name);
    Bytes image = c.image;
    const uint32_t n = static_cast<uint32_t>(image.size());
    ASSERT_EQ(UpdateVpdField(image.data(), n, c.keyword, c.value), c.status);
    if (c.status != 0) continue;
    EXPECT_EQ(image.size(), c.image.size());
    EXPECT_EQ(verifyVpdChecksum(image.data(), n), 0);
    // The two occurrences, each read by the field's own bytes.
    std::vector<std::string> seen;
    hbacore::WalkVpd(image.data(), image.size(), hbacore::VpdZeroByte::Keyword, [&](const hbacore::VpdItem &it) {
      if (hbacore::IsVpdKeyword(it, image.data(), c.keyword))
        seen.emplace_back(std::string(reinterpret_cast<const char *>(it.value), it.length).c_str());
      return true;
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], c.first);
    EXPECT_EQ(seen[1], c.second);
  }
}

TEST(VpdUpdate, ShorterTextPadsTheFieldWithNuls) {
  Bytes image = VpdBuilder().id("A").readOnly().keyword("EC", "ABCD").rv().end().bytes();
  ASSERT_EQ(UpdateVpdField(image.data(), static_cast<uint32_t>(image.size()), "EC", "Z"), 0);
  const Bytes want = {'Z', 0, 0, 0};
  EXPECT_EQ(Bytes(image.begin() + 10, image.begin() + 14), want);
}

TEST(VpdChecks, SerialNumberOfAHeldImage) {
  const Bytes full = FullImage();
  char out[8] = "keep";
  EXPECT_EQ(getSerialNoFromVPD(full.data(), static_cast<uint32_t>(full.size()), out, sizeof out), 0);
  EXPECT_STREQ(out, "  S123 ");
  const Bytes noSn = VpdBuilder().id("A").readOnly().rv().end().bytes();
  strcpy(out, "keep");
  EXPECT_EQ(getSerialNoFromVPD(noSn.data(), static_cast<uint32_t>(noSn.size()), out, sizeof out), 0);
  EXPECT_STREQ(out, "keep");
  const Bytes noEnd = Cut(full, 1);
  EXPECT_EQ(getSerialNoFromVPD(noEnd.data(), static_cast<uint32_t>(noEnd.size()), out, sizeof out), 161);
  EXPECT_EQ(getSerialNoFromVPD(full.data(), static_cast<uint32_t>(full.size()), nullptr, 8), 163);
  EXPECT_EQ(getSerialNoFromVPD(nullptr, 8, out, sizeof out), 160);
}

TEST(VpdNormaliser, VersionKeywordsRewrittenInPlace) {
  Bytes image = VpdBuilder()
                    .id("A")
                    .readOnly()
                    .keyword("PN", "X")
                    .keyword("V1", "3.1 x")
                    .keyword("V3", "09.12.01")
                    .keyword("RM", "123456789")
                    .keyword("V4", "12")
                    .rv()
                    .end()
                    .bytes();
  ASSERT_EQ(parseVPD(image.data(), static_cast<uint32_t>(image.size())), 0);
  char out[32];
  struct Want {
    const char *keyword, *text;
  } wants[] = {{"V1", "03.00"}, {"V3", "09.12.01"}, {"RM", "12.45.78"}, {"V4", "12"}};
  for (const Want &w : wants) {
    memset(out, 0, sizeof out);
    hbacore::VpdLookup(image.data(), image.size(), w.keyword, out, sizeof out);
    EXPECT_STREQ(out, w.text) << w.keyword;
  }
  Bytes unknown = VpdBuilder().id("A").readOnly().keyword("ZZ", "1").rv().end().bytes();
  EXPECT_EQ(parseVPD(unknown.data(), static_cast<uint32_t>(unknown.size())), 160);
  Bytes writable = VpdBuilder().id("A").readOnly().rv().readWrite().end().bytes();
  EXPECT_EQ(parseVPD(writable.data(), static_cast<uint32_t>(writable.size())), 160);
}

// Ports of the stand-in: 0 with an image of its own, 1 the built image of
// an adapter's keys, 2 a VPD read that fails, 3 an adapter of chip family 4,
// 4 an image without identifier string, 5 a wrong checksum, 6 a VPD read
// that fails once after one read, 7 one that fails the first time.
class VpdFromAdapter : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string fleet =
        "[adapter A]\ndevice = 0x2422\nvpd = " + fixtures::HexText(FullImage()) +
        "\n[adapter B]\ndevice = 0x2261\nserial = SER-B\nfirmware_version = 9.10.02\n"
        "[adapter C]\ndevice = 0x2422\nfault.SDGetVpd = 0x20000074\n"
        "[adapter D]\ndevice = 0x2312\n"
        "[adapter E]\ndevice = 0x2422\nvpd = " +
        fixtures::HexText(VpdBuilder().readOnly().keyword("SN", "1").rv().end().bytes()) +
        "\n[adapter F]\ndevice = 0x2422\nvpd = " +
        fixtures::HexText(VpdBuilder().id("F").readOnly().keyword("SN", "1").rv(0, 3).end().bytes()) +
        "\n[adapter G]\ndevice = 0x2422\nserial = SER-G\nfault.SDGetVpd = 0x20000074 x1 after 1\n"
        "[adapter H]\ndevice = 0x2422\nserial = SER-H\nfault.SDGetVpd = 0x20000074 x1\n";
    zarudevo_test::useFreshHost(std::string(HBA_SANDBOX_WORK) + "/nvram-vpd", fleet);
  }
  void TearDown() override { zarudevo_test::forgetHost(); }
};

TEST_F(VpdFromAdapter, LookupAndChecksumCheckOfEachPort) {
  struct Case {
    uint32_t instance;
    const char *keyword;
    int status;
    const char *out;
    int checksum;
  } cases[] = {
      {0, "SN", 0, "  S123 ", 0}, {0, "V1", 0, "3.71 ", 0},     {1, "SN", 0, "SER-B", 0}, {1, "V9", 0, "9.10.02", 0},
      {2, "SN", 164, "", 164},    {3, "SN", 165, "", 165},       {4, "SN", 1, "", 161},    {5, "SN", 0, "1", 162},
  };
  for (const Case &c : cases) {
    SDMDevice device;
    ASSERT_TRUE(nvramtest::OpenStandInPort(c.instance, device)) << c.instance;
    char out[32] = "";
    EXPECT_EQ(retrieveSpecificVpdField(&device, c.keyword, out, sizeof out), c.status) << c.instance << c.keyword;
    EXPECT_STREQ(out, c.out) << c.instance << c.keyword;
    EXPECT_EQ(checkVpdCheckSum(&device), c.checksum) << c.instance;
  }
  EXPECT_EQ(retrieveSpecificVpdField(nullptr, "SN", nullptr, 0), 164);
  EXPECT_EQ(checkVpdCheckSum(nullptr), 160);
}

// While a snapshot lasts, a port's VPD is read from the adapter once: the
// read after it answers what the first gave (the adapter would fail it), a
// read that failed is made again, and once the snapshot ends the adapter
// is asked again.
TEST_F(VpdFromAdapter, ASnapshotReadsEachPortOnceAndAFailedReadAgain) {
  SDMDevice once, failsFirst;
  ASSERT_TRUE(nvramtest::OpenStandInPort(6, once));
  ASSERT_TRUE(nvramtest::OpenStandInPort(7, failsFirst));
  char out[32] = "";
  {
    hbacore::VpdSnapshot snapshot;
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      EXPECT_EQ(retrieveSpecificVpdField(&once, "SN", out, sizeof out), 0);
      EXPECT_STREQ(out, "SER-G");
    }
    EXPECT_EQ(retrieveSpecificVpdField(&failsFirst, "SN", out, sizeof out), 164);
    EXPECT_EQ(retrieveSpecificVpdField(&failsFirst, "SN", out, sizeof out), 0);
    EXPECT_STREQ(out, "SER-H");
  }
  EXPECT_EQ(retrieveSpecificVpdField(&once, "SN", out, sizeof out), 164) << "the adapter's failure after the snapshot";
  EXPECT_EQ(retrieveSpecificVpdField(&once, "SN", out, sizeof out), 0);
}

}  // namespace

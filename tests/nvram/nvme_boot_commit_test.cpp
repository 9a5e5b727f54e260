// The record of an NVMe boot configuration commit: its bytes and back, and
// what is no whole record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "nvram/NVMeBootCommit.h"

namespace {

using hbacore::NVMeBootRecord;

NVMeBootRecord Sample() {
  NVMeBootRecord r;
  const uint8_t wwpn[8] = {0x21, 0, 0, 0x1d, 0x7a, 0x32, 0, 0};
  memcpy(r.wwpn, wwpn, 8);
  r.nvram = true;
  r.nvramBefore.assign(512, 0x56);
  r.nvramAfter = 0x01020304;
  r.region = true;
  r.regionCode = 0x21;
  r.regionBefore.assign(0x4000, 0xFF);
  r.regionAfter = 0xA0B0C0D0;
  return r;
}

bool Decodes(const std::string &bytes, NVMeBootRecord *out) {
  return hbacore::DecodeNVMeBootRecord(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), out);
}

TEST(NVMeBootRecordTest, BytesRoundTripAndAnythingElseIsRefused) {
  const std::string good = hbacore::EncodeNVMeBootRecord(Sample());
  NVMeBootRecord back;
  ASSERT_TRUE(Decodes(good, &back));
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(back.wwpn), 8), std::string("\x21\0\0\x1d\x7a\x32\0\0", 8));
  EXPECT_EQ(back.nvramBefore, Sample().nvramBefore);
  EXPECT_EQ(back.nvramAfter, 0x01020304u);
  EXPECT_EQ(back.regionCode, 0x21u);
  EXPECT_EQ(back.regionBefore, Sample().regionBefore);
  EXPECT_EQ(back.regionAfter, 0xA0B0C0D0u);
  // A commit recorded before its second write: the NVRAM part alone.
  NVMeBootRecord first = Sample();
  first.region = false;
  first.regionBefore.clear();
  const std::string half = hbacore::EncodeNVMeBootRecord(first);
  ASSERT_TRUE(Decodes(half, &back));
  EXPECT_TRUE(back.nvram);
  EXPECT_FALSE(back.region);
  auto with = [&good](size_t at, char c) {
    std::string b = good;
    b[at] = c;
    return b;
  };
  const struct {
    const char *what;
    std::string bytes;
  } refused[] = {
      {"empty", ""},
      {"cut short", good.substr(0, good.size() - 1)},
      {"a byte more", good + '\0'},
      {"the second part missing", half.substr(0, 16) + std::string(1, 3) + half.substr(17, 3) + half.substr(20)},
      {"another signature", with(0, 'X')},
      {"another version", with(4, 2)},
      {"an unknown part", with(16, 7)},
      {"an image larger than any NVRAM", with(21, 4)},
      {"an empty image", with(20, 0) .replace(21, 1, 1, 0)},
  };
  for (const auto &c : refused) {
    NVMeBootRecord out = Sample();
    EXPECT_FALSE(Decodes(c.bytes, &out)) << c.what;
    EXPECT_EQ(out.regionBefore.size(), 0x4000u) << c.what << ": the record changed";
  }
}

}  // namespace

// Load-balancing tokens of the driver's option text: reading, free keys and
// updates, one target at a time and many at once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "targets/LbType.h"
#include "targets/OptionText.h"

namespace {

// The two names differ only in their last byte, so a reading test can tell them apart by byte 7
// alone. Their order is the order of the hex digits in the text: kA prints as kNameA.
const uint8_t kA[8] = {0x50, 0x06, 0, 0, 0, 0, 0, 0xAA};
const uint8_t kB[8] = {0x50, 0x06, 0, 0, 0, 0, 0, 0xBB};

// Tok(1, 0, kNameA) gives scsi-lbtype-1-key0-tgtname=50060000000000aa followed by a literal
// backslash and semicolon. It adds no newline, so callers append one where the text needs it.
std::string Tok(uint32_t type, uint32_t key, const char *name) {
  return "scsi-lbtype-" + std::to_string(type) + "-key" + std::to_string(key) + "-tgtname=" + name + "\\;";
}
const char kNameA[] = "50060000000000aa";
const char kNameB[] = "50060000000000bb";

// zdfoapi_set_lbtype on a text in a buffer of the store's size.
uint32_t Set(std::string &text, const uint8_t *name, uint32_t type) {
  // The copy below has no length check: the text and its terminator must fit in kFoOptionTextSize.
  std::vector<char> buf(kFoOptionTextSize, 0), work(kFoOptionTextSize, 0), copy(kFoOptionTextSize, 0);
  memcpy(buf.data(), text.c_str(), text.size() + 1);
  uint32_t rc = zdfoapi_set_lbtype(0, name, type, buf.data(), work.data(), copy.data());
  // The text is taken back whatever the status, so a refused update that still altered the buffer
  // would show up in the caller's comparison.
  text = buf.data();
  return rc;
}

// Keys are counted per type. In the changed-type case target B holds key 0 of type 2, so target A,
// leaving type 1 key 3, gets key 1, and its new token stands last.
TEST(LbType, UpdatesOfOneTarget) {
  const std::string other = "scsi-zda0-adapter-port=2100001d7a010000\\;";
  struct Case {
    const char *what;
    std::string before;
    const uint8_t *name;
    uint32_t type;
    std::string after;
  } cases[] = {
      {"new target gets key 0", other + "\n", kA, 1, other + Tok(1, 0, kNameA) + "\n"},
      {"type 0 removes the token", other + Tok(1, 0, kNameA) + "\n", kA, 0, other + "\n"},
      {"same type keeps the key", Tok(2, 7, kNameA) + "\n", kA, 2, Tok(2, 7, kNameA) + "\n"},
      {"changed type takes the lowest free key", Tok(2, 0, kNameB) + Tok(1, 3, kNameA) + "\n", kA, 2,
       Tok(2, 0, kNameB) + Tok(2, 1, kNameA) + "\n"},
      {"type 1 keys are not those of type 12", Tok(12, 0, kNameB) + "\n", kA, 1,
       Tok(12, 0, kNameB) + Tok(1, 0, kNameA) + "\n"},
      {"type 0 for an unknown target changes nothing", other + "\n", kB, 0, other + "\n"},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = c.before;
    ASSERT_EQ(Set(text, c.name, c.type), 0u);
    EXPECT_EQ(text, c.after);
  }
}

TEST(LbType, RefusalsLeaveTheText) {
  // Every key of type 3 is in use.
  std::string full;
  // The loop gives 256 different targets the keys 0 to 255. Two hex digits complete each name to
  // 16, which with the terminator fills the array exactly.
  for (uint32_t k = 0; k < 256; ++k) {
    char name[17];
    snprintf(name, sizeof name, "50060000000001%02x", k);
    full += Tok(3, k, name);
  }
  std::string text = full + "\n";
  // kA is not among the 256 targets, so it would need a key of its own.
  EXPECT_EQ(Set(text, kA, 3), 0x20000074u);
  EXPECT_EQ(text, full + "\n");
  uint32_t key = 0;
  std::vector<char> buf(full.begin(), full.end());
  buf.push_back(0);
  // With no key free, the output is left at 256, one past the last key. Type 30 has no token here,
  // so its key 0 is free although type 3 is full.
  EXPECT_EQ(zdfoapi_get_lbtype_key(3, &key, buf.data()), 0x20000074u);
  EXPECT_EQ(key, 256u);
  EXPECT_EQ(zdfoapi_get_lbtype_key(30, &key, buf.data()), 0u);
  EXPECT_EQ(key, 0u);
  // A token of the target without its key.
  text = "scsi-lbtype-1-tgtname=50060000000000aa\\;\n";
  // The target is found, but its token has no key part; the status differs from the one for
  // used-up keys.
  EXPECT_EQ(Set(text, kA, 2), 0x20000078u);
  EXPECT_EQ(text, "scsi-lbtype-1-tgtname=50060000000000aa\\;\n");
}

TEST(LbType, ReadingTokens) {
  struct Case {
    const char *what;
    std::string text;
    uint32_t capacity, status;
    std::vector<std::pair<uint8_t, uint32_t>> entries;  // last name byte, type
  } cases[] = {
      {"types as written", Tok(12, 0, kNameA) + Tok(1, 0, kNameB) + "\n", 256, 0x20000075, {{0xAA, 12}, {0xBB, 1}}},
      {"no tokens", "scsi-zda0-adapter-port=00\\;\n", 256, 0x20000075, {}},
      {"blanks do not split", Tok(1, 0, kNameA).substr(0, 40) + " " + Tok(2, 0, kNameB), 256, 0x20000075, {{0, 1}}},
      {"token without a value", "scsi-lbtype-1-key0\\;", 256, 0x20000078, {}},
      {"capacity reached", Tok(1, 0, kNameA) + Tok(1, 1, kNameB), 1, 0x20000078, {{0xAA, 1}}},
  };
  // In the blanks case the first token is cut after 13 name digits and has no terminator. The
  // second token is therefore taken as part of it, and one entry of type 1 with a last name byte
  // of 0 comes out. In the capacity case the first entry is kept and counted although the status
  // reports a failure.
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The record is a 32-byte header with a 16-bit count at offset 2, then 24-byte entries with
    // the name at 0 and the type at 8. It has room for 256 entries, the largest capacity passed.
    std::vector<uint8_t> record(32 + 24 * 256, 0);
    std::vector<char> text(c.text.begin(), c.text.end());
    text.push_back(0);
    EXPECT_EQ(zdfoapi_get_lbtype(0, record.data(), text.data(), c.capacity), c.status);
    uint16_t count = 0;
    memcpy(&count, &record[2], 2);
    ASSERT_EQ(count, c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
      uint32_t type = 0;
      memcpy(&type, &record[32 + 24 * i + 8], 4);
      EXPECT_EQ(record[32 + 24 * i + 7], c.entries[i].first);
      EXPECT_EQ(type, c.entries[i].second);
    }
  }
}

TEST(LbType, ManyEntriesAtOnceMatchOneAtATime) {
  std::string base = "scsi-zda0-adapter-port=2100001d7a010000\\;" + Tok(1, 0, kNameA) + Tok(2, 0, kNameB) + "\n";
  std::vector<fo_lb::Entry> entries;
  auto add = [&](const uint8_t *n, uint32_t type) {
    fo_lb::Entry e{};
    memcpy(e.name, n, 8);
    e.type = type;
    entries.push_back(e);
  };
  // The order matters. A moves to type 2 and gets key 1, as B holds key 0; B is removed, then
  // returns with type 1 key 0, which A has given up; A is removed and returns with type 3 key 0.
  // Each new token goes to the end, so B ends up before A.
  add(kA, 2);
  add(kB, 0);
  add(kB, 1);
  add(kA, 0);
  add(kA, 3);
  std::string together = base, single = base;
  ASSERT_EQ(fo_lb::Apply(together, entries), 0u);
  for (const fo_lb::Entry &e : entries) ASSERT_EQ(Set(single, e.name, e.type), 0u);
  EXPECT_EQ(together, single);
  EXPECT_EQ(together, "scsi-zda0-adapter-port=2100001d7a010000\\;" + Tok(1, 0, kNameB) + Tok(3, 0, kNameA) + "\n");
}

}  // namespace

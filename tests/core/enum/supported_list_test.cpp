/*
 * Checks how the supported-adapter list is read, both from plain text and from an enciphered file,
 * together with the Blowfish and hex helpers behind the second form. Each file test writes its
 * bytes to a temporary file, builds a linked list from it and looks boards up by their two ids.
 * The caller owns the list and frees it with DeleteSubSystemIDList. The two readers differ in how
 * many fields a line needs, so their tests are not interchangeable.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/Blowfish.h"
#include "core/CoreLog.h"
#include "core/SupportedAdapters.h"

namespace {

// The bytes are written by length, so enciphered data may contain zeros. The file stays on disk
// until the caller unlinks it.
std::string WriteTemp(const std::string &bytes) {
  char path[] = "/tmp/enumlist-XXXXXX";
  int fd = mkstemp(path);
  (void)!write(fd, bytes.data(), bytes.size());
  close(fd);
  return path;
}

// The destructor frees the list even when an ASSERT leaves the test early.
struct ListHolder {
  SubSystemIDEntry *list = nullptr;
  ~ListHolder() { DeleteSubSystemIDList(&list); }
};

// The file is removed as soon as the list is built, so the entries must hold their own text. The
// holder keeps ownership of the returned list. Use a fresh holder for each call, because a second
// one would overwrite the pointer to the first list.
SubSystemIDEntry *Parse(const std::string &text, ListHolder &h) {
  std::string p = WriteTemp(text);
  h.list = BuildSubSystemListFromFile(p.c_str());
  unlink(p.c_str());
  return h.list;
}

TEST(EnumSupportedList, FieldRules) {
  ListHolder h;
  Parse(
      "# header, with, three commas\n"
      "0x0100,0x1D7A,VCX2422,TRUE\n"                       // four fields: skipped
      "0x0101,0x1D7A,VCX2422,Dual-port adapter,TRUE\n"
      "0x0102,,0x1D7A,,VCX2422,,Runs count once,,TRUE\n"   // comma runs are one separator
      "0x0103,0x1D7A,VCX2422,First,FALSE\n"
      "0x0103,0x1D7A,VCX2422,Second,TRUE\n"                // the first line wins
      "0x010a,0x1D7A,VCX2422,Lower-case id,TRUE\n"
      "0x0104,0x1D7A,VCX2422, Blank kept ,TRUE,X,Y,Z,extra\n"
      ",,,,\n"                                              // takes part, no fields: skipped
      "0x0105,0x1D7A,VCX2422,No line feed,TRUE",
      h);
  ASSERT_NE(h.list, nullptr);
  // Both lines for 0x0103 are counted: a duplicate stays in the list, and the lookup returns the
  // earlier one.
  EXPECT_EQ(CountSubSystemID(h.list), 8) << "the empty first record and seven lines";
  EXPECT_EQ(FindSubSystemInSubSystemList(h.list, 0x0100, 0x1D7A), nullptr);
  SubSystemIDEntry *e = FindSubSystemInSubSystemList(h.list, 0x0101, 0x1D7A);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->Desc, "Dual-port adapter");
  // The line feed stays in the last field of a line, so code that compares this field must allow
  // for it. The final line of the file has none and gives plain "TRUE".
  EXPECT_STREQ(e->Supported, "TRUE\n");
  // A line with five fields gets "FALSE" as its sixth.
  EXPECT_STREQ(e->Field6, "FALSE");
  e = FindSubSystemInSubSystemList(h.list, 0x0102, 0x1D7A);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->Desc, "Runs count once");
  e = FindSubSystemInSubSystemList(h.list, 0x0103, 0x1D7A);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->Desc, "First");
  EXPECT_EQ(FindSubSystemInSubSystemList(h.list, 0x010A, 0x1D7A), nullptr) << "lower-case ids never match";
  e = FindSubSystemInSubSystemList(h.list, 0x0104, 0x1D7A);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->Desc, " Blank kept ");
  // This line has nine fields; the sixth and seventh are kept, and the rest is dropped.
  EXPECT_STREQ(e->Field6, "X");
  EXPECT_STREQ(e->Field7, "Y");
  e = FindSubSystemInSubSystemList(h.list, 0x0105, 0x1D7A);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->Supported, "TRUE");
}

TEST(EnumSupportedList, LongFieldsAreCutAndNothingIsReadPastALine) {
  // The fourth comma follows 14 + 40 + 1 + 150 = 205 characters, within the first 255, so the line
  // counts. Its third field is then cut to 9 characters and its description to 127.
  std::string line = "0x0200,0x1D7A," + std::string(40, 'v') + "," + std::string(150, 'd') + ",TRUE\n";
  // The fourth comma beyond the first 255 characters: the line takes no part.
  std::string late = "0x0202,0x1D7A,VCX," + std::string(300, 'd') + ",TRUE\n";
  // It has no comma and so makes no record; the point is that the line after it is still read from
  // its beginning.
  std::string big(5000, 'x');  // a line longer than the reader's line buffer
  ListHolder h;
  Parse(line + late + big + "\n0x0201,0x1D7A,VCX,Next,TRUE\n", h);
  SubSystemIDEntry *e = FindSubSystemInSubSystemList(h.list, 0x0200, 0x1D7A);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(strlen(e->Desc), 127u);
  EXPECT_EQ(strlen(e->VCX), 9u);
  EXPECT_NE(FindSubSystemInSubSystemList(h.list, 0x0201, 0x1D7A), nullptr);
  EXPECT_EQ(FindSubSystemInSubSystemList(h.list, 0x0202, 0x1D7A), nullptr);

  char fields[7][129];
  const char raw[] = {'a', ',', 'b', ',', 'c', ',', 'd', ',', 'e', 'f'};  // no terminator
  // The length given is 9 of the 10 bytes, so the "f" behind it must not show up in the last
  // field.
  ASSERT_EQ(hbacore::SplitSupportedAdapterLine(raw, 9, fields), 5);
  EXPECT_STREQ(fields[4], "e");
}

TEST(EnumSupportedList, MissingFileAndDirectory) {
  EXPECT_EQ(BuildSubSystemListFromFile("/nonexistent/adapters.properties"), nullptr);
  EXPECT_EQ(CoreCheckConfigFile("/nonexistent"), -1);
  // A directory exists but is not a usable file, and it gets the same -1 as a missing path or
  // null.
  EXPECT_EQ(CoreCheckConfigFile("/tmp"), -1);
  EXPECT_EQ(CoreCheckConfigFile(nullptr), -1);
  std::string p = WriteTemp("x");
  EXPECT_EQ(CoreCheckConfigFile(p.c_str()), 0);
  unlink(p.c_str());
}

TEST(EnumSupportedList, BlowfishStandardVectors) {
  struct V {
    uint8_t key[8];
    uint32_t l, r, cl, cr;
  };
  const V vectors[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0x4EF99745, 0x6198DD78},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF, 0xFFFFFFFF, 0x51866FD5, 0xB85ECB8A},
      {{0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}, 0x01234567, 0x89ABCDEF, 0x0ACEAB0F, 0xC6A0A28D},
  };
  BlowfishState *s = new BlowfishState;
  for (const V &v : vectors) {
    // The same state is set up anew for each key, so nothing of the previous key may remain in it.
    BlowfishInit(s, v.key, 8);
    uint32_t l = v.l, r = v.r;
    BlowfishEncrypt(s, &l, &r);
    EXPECT_EQ(l, v.cl);
    EXPECT_EQ(r, v.cr);
    // Deciphering works in place on the pair just enciphered and must bring back the input.
    BlowfishDecrypt(s, &l, &r);
    EXPECT_EQ(l, v.l);
    EXPECT_EQ(r, v.r);
  }
  uint8_t in[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, out[12] = {0};
  // Twelve bytes hold one whole block of 8 and a rest of 4. The return value counts only the whole
  // block, and out[8] keeps its initial 0.
  EXPECT_EQ(BlowfishEncryptBuffer(s, out, in, 12), 8u) << "a trailing part is not processed";
  EXPECT_EQ(out[8], 0);
  delete s;
}

TEST(EnumSupportedList, HexHelpersRoundTrip) {
  char hex[80];
  ASSERT_EQ(CoreEncryptHexBuffer(hex, "ninechars"), 0);
  // Nine characters are padded to two blocks, 16 bytes, and each byte takes two hex digits.
  EXPECT_EQ(strlen(hex), 32u);
  char back[32];
  // The filler proves that the zeros checked at positions 9 to 15 were written by the deciphering.
  memset(back, 0x55, sizeof back);
  ASSERT_EQ(CoreDecryptHexBuffer(back, hex, 32), 0);
  EXPECT_EQ(std::string(back, 9), "ninechars");
  for (int i = 9; i < 16; i++) EXPECT_EQ(back[i], 0);
  EXPECT_EQ(CoreEncryptHexBuffer(hex, ""), -1);
  EXPECT_EQ(CoreEncryptHexBuffer(hex, nullptr), -1);
}

TEST(EnumSupportedList, EncipheredFile) {
  const uint8_t key[] = {'k', 'e', 'y', '1', '2', '3'};
  std::string plain =
      "0x0300,0x1D7A,VCX2031,Enciphered board,TRUE,FALSE\n"
      "0x0301,0x1D7A,VCX2031,Too few,TRUE\n"
      "0x0302,0x1D7A,VCX2031,Seven,TRUE,A,B\n";
  std::vector<uint8_t> buf(plain.begin(), plain.end());
  // The length is rounded up to whole blocks, for example 20 to 24, with zeros as filler. Without
  // this, BlowfishEncryptBuffer would leave out the end of the last line.
  buf.resize((buf.size() + 7) / 8 * 8, 0);
  BlowfishState *s = new BlowfishState;
  BlowfishInit(s, key, sizeof key);
  std::vector<uint8_t> enc(buf.size());
  BlowfishEncryptBuffer(s, enc.data(), buf.data(), static_cast<uint32_t>(buf.size()));
  delete s;
  std::string p = WriteTemp(std::string(enc.begin(), enc.end()));
  SubSystemIDEntry *list = BuildSubSystemListFromEncryptedFile(p.c_str(), key, sizeof key);
  ASSERT_NE(list, nullptr);
  EXPECT_NE(FindSubSystemInSubSystemList(list, 0x0300, 0x1D7A), nullptr);
  // The same five-field form is accepted by the plain text reader above.
  EXPECT_EQ(FindSubSystemInSubSystemList(list, 0x0301, 0x1D7A), nullptr) << "six fields are needed";
  SubSystemIDEntry *e = FindSubSystemInSubSystemList(list, 0x0302, 0x1D7A);
  ASSERT_NE(e, nullptr);
  // As in the plain reader, the last field keeps its line feed.
  EXPECT_STREQ(e->Field7, "B\n");
  DeleteSubSystemIDList(&list);
  // The wrong key makes the first line fail: no list at all.
  const uint8_t wrong[] = {'n', 'o', 'p', 'e'};
  EXPECT_EQ(BuildSubSystemListFromEncryptedFile(p.c_str(), wrong, sizeof wrong), nullptr);
  unlink(p.c_str());
}

}  // namespace

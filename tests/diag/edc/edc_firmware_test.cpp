// The EDC firmware parser over built hex lines: records as bytes, the
// line checks, the image check and the file check.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "diag/EdcFirmware.h"

namespace {

// One hex record line with its checksum (or the given one), ending in "\n".
std::string HexLine(uint16_t address, const std::vector<uint8_t> &data, uint8_t type = 0, int checksum = -1) {
  std::string line = ":";
  char b[8];
  uint8_t sum = 0;
  auto put = [&](uint8_t v) {
    snprintf(b, sizeof b, "%02X", v);
    line += b;
    sum = static_cast<uint8_t>(sum + v);
  };
  put(static_cast<uint8_t>(data.size()));
  put(static_cast<uint8_t>(address >> 8));
  put(static_cast<uint8_t>(address));
  put(type);
  for (uint8_t v : data) put(v);
  put(checksum < 0 ? static_cast<uint8_t>(-sum) : static_cast<uint8_t>(checksum));
  return line + "\n";
}

std::vector<uint8_t> Bytes(size_t n, uint8_t first) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
  return v;
}

const std::string kEnd = ":00000001FF\n";

// The records parsefile writes for the text.
std::vector<uint8_t> Parse(const std::string &text) {
  FILE *in = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
  char *out = nullptr;
  size_t outSize = 0;
  FILE *o = open_memstream(&out, &outSize);
  parsefile(o, in);
  fclose(in);
  fclose(o);
  std::vector<uint8_t> records(out, out + outSize);
  free(out);
  return records;
}

uint8_t Sum(const std::vector<uint8_t> &r, size_t from, size_t to) {
  uint8_t s = 0;
  for (size_t i = from; i < to; ++i) s = static_cast<uint8_t>(s + r[i]);
  return s;
}

TEST(EdcFirmware, LinesIntoRecords) {
  // Two lines at 0x0000 and 0x0020 make one whole record.
  auto one = Parse(HexLine(0x0000, Bytes(32, 0)) + HexLine(0x0020, Bytes(32, 32)) + kEnd);
  ASSERT_EQ(one.size(), 68u);
  EXPECT_EQ(one[0], 0x06);
  EXPECT_EQ(one[1], 0x00);
  EXPECT_EQ(one[2], 0x00);
  for (size_t i = 0; i < 64; ++i) EXPECT_EQ(one[3 + i], i);
  EXPECT_EQ(one[67], Sum(one, 1, 67));
  EXPECT_EQ(ValidateSFPBuffer(one.data(), 68), 0);

  // A gap closes the record padded with 0xFF, then a new one starts.
  auto two = Parse(HexLine(0x0040, Bytes(32, 1)) + HexLine(0x1000, Bytes(32, 2)) + HexLine(0x1020, Bytes(32, 3)) + kEnd);
  ASSERT_EQ(two.size(), 136u);
  EXPECT_EQ(two[1], 0x00);
  EXPECT_EQ(two[2], 0x01);
  EXPECT_EQ(two[3], 1);
  for (size_t i = 35; i < 67; ++i) EXPECT_EQ(two[i], 0xFF) << i;
  EXPECT_EQ(two[67], Sum(two, 1, 67));
  EXPECT_EQ(two[68 + 1], 0x1000 >> 14);
  EXPECT_EQ(two[68 + 2], (0x1000 >> 6) & 0xFF);
  EXPECT_EQ(ValidateSFPBuffer(two.data(), 136), 0);
  two[100] ^= 1;
  EXPECT_EQ(ValidateSFPBuffer(two.data(), 136), 432);
  EXPECT_EQ(ValidateSFPBuffer(two.data(), 135), 431);
  EXPECT_EQ(ValidateSFPBuffer(two.data(), 0), 431);
}

TEST(EdcFirmware, LineChecks) {
  const std::string good = HexLine(0x0100, Bytes(32, 0));
  std::string crlf = good;
  crlf.insert(crlf.size() - 1, "\r");
  std::string shortLine = good;
  shortLine.erase(shortLine.size() - 3, 2);
  std::string noDigit = good;
  noDigit[12] = 'G';
  struct Case {
    const char *name;
    std::string line;
    int result;
  } cases[] = {
      {"good", good, 0},
      {"bad checksum", HexLine(0x0100, Bytes(32, 0), 0, 0x11), 432},
      {"short line", shortLine, 430},
      {"CR end", crlf, 430},
      {"no line feed", good.substr(0, good.size() - 1), 430},
      {"not a hex digit", noDigit, 430},
      {"no colon", good.substr(1), 430},
  };
  for (const Case &c : cases) {
    uint8_t record[68] = {};
    uint32_t length = 0;
    int closed = 7;
    EXPECT_EQ(parseline(c.line.c_str(), record, &length, &closed), c.result) << c.name;
    if (c.result == 430) {
      EXPECT_EQ(length, 0u) << c.name;  // nothing changed
      EXPECT_EQ(closed, 7) << c.name;
    }
  }
  uint8_t record[68];
  uint32_t tooLong = 69;
  int closed = 0;
  EXPECT_EQ(parseline(good.c_str(), record, &tooLong, &closed), 430);
  // A malformed line in a file writes nothing of its record.
  EXPECT_TRUE(Parse(crlf + kEnd).empty());
}

TEST(EdcFirmware, FileCheckAndDisplay) {
  const std::string dir = HBA_SANDBOX_WORK;
  mkdir(dir.c_str(), 0755);  // a fresh build tree may not have it yet
  struct Case {
    const char *name, *text;
    int result;
  } cases[] = {
      {"edc-good.hex", ":20010000\n", 0},
      {"edc-zero.hex", ":20000000\n", 438},
      {"edc-empty.hex", "", 0},
  };
  for (const Case &c : cases) {
    const std::string path = dir + "/" + c.name;
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    fputs(c.text, f);
    fclose(f);
    EXPECT_EQ(checkVitessEdcHexFile(path.c_str()), c.result) << c.name;
  }
  EXPECT_EQ(checkVitessEdcHexFile((dir + "/edc-none.hex").c_str()), 1);
  EXPECT_EQ(GetEdcFirmwareBuffer(), nullptr);
  FreeEdcFirmwareBuffer();
}

}  // namespace

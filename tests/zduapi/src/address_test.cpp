// IP address texts: the forms that parse and the error text of each refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zduapi/src/zduapi.h"

namespace {

// Pads the expected address with zeros to 16 bytes: an IPv4 address fills the first four and the
// rest must be zero. The list may hold at most 16 values, since the vector does not grow.
std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> b(16, 0);
  size_t i = 0;
  for (int x : v) b[i++] = static_cast<uint8_t>(x);
  return b;
}

// Splits each group into two bytes, high byte first: 0xfe80 becomes 0xfe, 0x80. Nothing is padded,
// so a full address needs all eight groups.
std::vector<uint8_t> Groups(std::initializer_list<int> g) {
  std::vector<uint8_t> b;
  for (int x : g) {
    b.push_back(static_cast<uint8_t>(x >> 8));
    b.push_back(static_cast<uint8_t>(x));
  }
  return b;
}

// Type 4 or 6 asks for one family and 0 accepts either; the protocol then reports 1 for IPv4 and 2
// for IPv6. A leading zero does not mean octal ("010" is 10), dotted text may run to 16 numbers,
// and a prefix such as "/64" is accepted without appearing in the bytes.
TEST(AddressText, ValidForms) {
  struct Case {
    const char *text;
    int type;
    int protocol;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"192.168.0.1", 4, 1, Bytes({192, 168, 0, 1})},
      {"10.0.0.1", 0, 1, Bytes({10, 0, 0, 1})},
      {"010.0.0.255", 4, 1, Bytes({10, 0, 0, 255})},
      {"1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16", 4, 1,
       Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})},
      {"fe80::1", 6, 2, Groups({0xfe80, 0, 0, 0, 0, 0, 0, 1})},
      {"FE80::1", 0, 2, Groups({0xfe80, 0, 0, 0, 0, 0, 0, 1})},
      {"::ffff:10.0.0.1", 6, 2, Groups({0, 0, 0, 0, 0, 0xffff, 0x0a00, 0x0001})},
      {"2001:db8::1/64", 6, 2, Groups({0x2001, 0x0db8, 0, 0, 0, 0, 0, 1})},
      {"1:2:3:4:5:6:7:8", 6, 2, Groups({1, 2, 3, 4, 5, 6, 7, 8})},
      {"1:2:3:4:5:6:7:8/128", 6, 2, Groups({1, 2, 3, 4, 5, 6, 7, 8})},
      {"1:2:3:4:5:6:1.2.3.4", 6, 2, Groups({1, 2, 3, 4, 5, 6, 0x0102, 0x0304})},
      {"1::", 6, 2, Groups({1, 0, 0, 0, 0, 0, 0, 0})},
      {"::", 6, 2, Bytes({})},
  };
  for (const Case &c : cases) {
    uint8_t out[16];
    // The buffer starts with a pattern, so the zeros after a short address must have been written
    // by the parser.
    memset(out, 0xEE, sizeof out);
    int protocol = -1;
    EXPECT_EQ(cnaIPaddStrToUintWithProtType(c.text, out, c.type, &protocol), 0) << c.text << ": " << cnaIPaddLastError();
    EXPECT_EQ(protocol, c.protocol) << c.text;
    EXPECT_EQ(std::vector<uint8_t>(out, out + 16), c.bytes) << c.text;
    EXPECT_STREQ(cnaIPaddLastError(), "") << c.text;
  }
}

TEST(AddressText, RefusalsAndTheirTexts) {
  // One character over the limit of 127. The string must outlive the table, which holds only a
  // pointer to its text.
  std::string longText(128, '1');
  struct Case {
    const char *text;
    int type;
    std::string error;
  } cases[] = {
      {"256.1.1.1", 4, ""},
      {"1.2.3", 4, ""},
      {"1..2.3", 4, ""},
      {"fe80::1", 4, ""},
      {"", 6, "String NULL of IPv6 address string"},
      {nullptr, 6, "String NULL of IPv6 address string"},
      {longText.c_str(), 6, "String of IPv6 address string is too long (128>127"},
      {"fe80::g1", 6, "Unexpected char g (0x67) as part of IPv6 address string"},
      {"1:2:3:4:5:6:7:8:9:a", 6, "Suspected number 10 of tokens of IPv6 address string; expecting 0-9"},
      {":/:", 6, "Suspected number 0 of tokens of IPv6 address string; expecting 1-9"},
      {"1234", 6, "Unable to find : in IPv6 address string"},
      {"1::2::3", 6, "Suspected IPv6 address string; Unexpected pattern of tokenizing characters"},
      {"1:::2", 6, "Suspected IPv6 address string; Unexpected pattern of tokenizing characters"},
      {"::1.2..3", 6, "Suspected IPv6 address string; Unexpected pattern of tokenizing characters"},
      {"1:2/3/4", 6, "Suspected IPv6 address string; Unexpected pattern of tokenizing characters"},
      {"1:2:3:4:5:6:7:8:", 6, "Suspected IPv6 address string; Unexpected pattern of tokenizing characters"},
      {"/::2", 6, "Suspected IPv6 address string; Unexpected pattern of tokenizing characters"},
      {"1:2/::", 6, "Suspected IPv6 address string; Unexpected pattern of tokenizing characters"},
      {":1:2:3:4:5:6:7:8", 6, "Suspected IPv6 address string; Unexpected pattern of tokenizing characters"},
      {"1:2:3:4:5:6:7", 6, "Suspected number of tokens 7 for IPv6 address string; Expecting 8"},
      {"1:2:3:4:5:6:7/64", 6, "Suspected number of tokens 8 for IPv6 address string; Expecting 9"},
      {"::1.2.3", 6, "Suspected number of dots 2 IPv6 address string; Expecting 0 or 3"},
      {"::1.2.3.4:5", 6, "Suspected location of dots for IPv6 address string"},
      {"::1.2.3.256", 6, "Unexpected valule 256 of IPv4 address. Expecting 0-255"},
      {"::1.2.3.a", 6, "Unexpected char a 0x61 in decima string of IPv6 address"},
      {"12345::1", 6, "Suspected token \"12345\" for IPv6 address string; Maybe problem with mixed notation"},
      {"1::12345", 6, "Suspected token \"12345\" for IPv6 address string"},
      {"1:2:3:4::5:6:7:8", 6, "Suspected number of tokens 8 for IPv6 address string; Expecting at most 7"},
      {"1:2:3:4:1.2.3.4", 6, "Suspected number of tokens 6 for IPv6 address string; Expecting 8"},
  };
  for (const Case &c : cases) {
    uint8_t out[16];
    // Together with the protocol of -1 this shows that a refusal overwrites both outputs with
    // zeros, so no half-parsed address is left for the caller.
    memset(out, 0xEE, sizeof out);
    int protocol = -1;
    EXPECT_EQ(cnaIPaddStrToUintWithProtType(c.text, out, c.type, &protocol), 1) << (c.text ? c.text : "NULL");
    EXPECT_EQ(protocol, 0);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 16), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(cnaIPaddLastError(), c.error) << (c.text ? c.text : "NULL");
  }
}

TEST(AddressText, NullOutputsAreRefused) {
  // Starts at a value the parser does not report, so the 0 below proves that the protocol is reset
  // even when the address buffer is null.
  int protocol = 5;
  EXPECT_EQ(cnaIPaddStrToUintWithProtType("1.2.3.4", nullptr, 4, &protocol), 1);
  EXPECT_EQ(protocol, 0);
  uint8_t out[16];
  // The text is valid, so the missing protocol pointer alone causes the refusal.
  EXPECT_EQ(cnaIPaddStrToUintWithProtType("1.2.3.4", out, 4, nullptr), 1);
}

}  // namespace

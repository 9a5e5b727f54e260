// The RDP payload decoder as a pure function: payloads made by the builder,
// whole decoded texts compared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diag/RdpDecoder.h"
#include "tests/fixtures/rdp_payloads.h"

namespace {

using fixtures::RdpBuilder;
using fixtures::TextWords;

const std::string kDash = "---------------------------------\n";

// The lines must bring their own line ends; the last one added here makes the blank line that
// closes a block. With empty lines, the heading is followed by that blank line alone.
std::string Block(const std::string &title, const std::string &lines) {
  return kDash + title + "\n" + kDash + lines + "\n";
}

// A caller that does not care about the vendor flag gets a local one, so the decoder is handed a
// real byte in either case.
std::string Decode(const std::vector<uint8_t> &payload, uint8_t *cisco = nullptr, size_t capacity = 16384) {
  // The fill makes a missing terminator visible: the result is taken up to the first NUL, so an
  // empty decode must still write one to come back as an empty text.
  std::vector<char> text(capacity, 'x');
  uint8_t flag = 0;
  rdp::ParseRDPDataBuffer(payload.data(), static_cast<uint32_t>(payload.size()), cisco ? cisco : &flag, text.data(),
                          capacity);
  return text.data();
}

// The fields have fixed widths in a fixed order: 16, 16, 16, 4 and 8 characters, 60 in all. A date
// such as 20260101 fills its field to the end and so has no NUL behind it.
std::vector<uint32_t> Product(const std::string &vendor, const std::string &part, const std::string &serial,
                              const std::string &revision, const std::string &date) {
  std::vector<uint32_t> w;
  for (const auto &f :
       {TextWords(vendor, 16), TextWords(part, 16), TextWords(serial, 16), TextWords(revision, 4), TextWords(date, 8)})
    w.insert(w.end(), f.begin(), f.end());
  return w;
}

// Most words hold two 16-bit halves, the high one first. In the transceiver case 0xF6 is -10 as a
// signed byte and 0x01F4 is 500 steps of 0.002 mA, giving 1 mA. In the speed case 0x0E000200 has
// capabilities 0x0E00, three bits for 32, 16 and 8 Gbps, and operating speed 0x0200, which is 32.
// Two operating bits at once, 0x0201, give 0 Gbps, and the capability bit 0x0001 has no name and
// prints nothing.
TEST(RdpDecoder, EachDescriptorAsItsBlock) {
  const std::string product =
      "Vendor Name: ZSIM OPTICS\nPart Number: ZSFP-32G\nSerial Number: S1\nRevision: A\nDate: 20260101\n";
  struct Case {
    const char *name;
    uint32_t tag;
    // Value words without tag and length, which the builder adds. Words beyond the known fields
    // are printed raw; for port names, thresholds and product data they come before the decoded
    // fields, because those are printed after the value has been walked.
    std::vector<uint32_t> words;
    // The whole expected text, so an extra or missing line fails as well. An error count is
    // printed signed, which is why 0xFFFFFFFF reads -1, and a node name of zero gets no line.
    std::string text;
  } cases[] = {
      {"request information",
       0x00000001,
       {0x18000000, 7},
       "\n" + Block("Diagnostics Parameters Information",
                    "Descriptor Tag: Link Service Request Information\nDescriptor Len: 8 Bytes\n"
                    "Descriptor Value: 0x18000000\nDescriptor Value: 0x00000007\n")},
      // The temperature byte is signed; the flags 0x0053 give the 1550 nm
      // type, SFP+, optical port on, parameters valid, FEC off.
      {"transceiver",
       0x00010000,
       {0xF6000000, 0x01F40000, 0x00000053, 0xABCD},
       Block("SFP Diagnostics Param Information",
             "Temperature: -10 (C)\nVcc: 0.000000000 V\nTx Bias: 1.000000000 mA\nTx Power: 0.000000000 mW\n"
             "Rx Power: 0.000000000 mW\nSFP Flag: 0x0053\n\tPort Tx Type: Long Wave Laser LL 1550 nm\n"
             "\tConnector Type: SFP+\n\tOptical Port: On\n\tSFP Diagnostics Parameters not valid: Off\n"
             "\tFEC Active: Off\nDescriptor Value: 0x0000ABCD\n")},
      {"speeds, one pair per word",
       0x00010001,
       {0x0E000200, 0x00000201, 0x80018000},
       Block("Port Speed Information",
             "Port Speed Capabilities: 32 16 8 Gbps\nPort Operating Speed: 32 Gbps\n"
             "Port Speed Capabilities: Gbps\nPort Operating Speed: 0 Gbps\n"
             "Port Speed Capabilities: 1 Gbps\nPort Operating Speed: 1 Gbps\n")},
      {"link error status",
       0x00010002,
       {1, 2, 3, 4, 5, 0xFFFFFFFF, 0x40000000, 9},
       Block("Link Error Status Block Information",
             "Link Failure Count: 1\nLoss Of Sync Count: 2\nLoss Of Signal Count: 3\n"
             "Primary Sequence Error Count: 4\nInvalid Transmit Word Count: 5\nInvalid CRC Count: -1\n"
             "PN Port Physical Type: 0x40000000\n\tThe sending VN_Port uses an FC-FS-3 PN_Port or PF Port\n"
             "Link Error Status Block Value: 0x00000009\n")},
      {"port names, node name zero",
       0x00010003,
       {0, 0, 0x20000011, 0x22334455, 0xA},
       Block("Port Name Information", "Descriptor Value (4): 0x0000000A\nPort WWN: 20:00:00:11:22:33:44:55\n")},
      {"FEC",
       0x00010005,
       {7, 8, 9},
       Block("FEC Status Information", "Correctable Blocks: 7\nUnCorreatable Blocks: 8\nFEC Status Block Value: 9\n")},
      {"credits",
       0x00010006,
       {8, 40, 1200, 1},
       Block("Buffer Credits Status Information",
             "FC Port Buffer To Buffer Credits: 8\nAttached FC Port Buffer To Buffer Credits: 40\n"
             "Nominal FC Port RTT: 1200 ns\nBuffer Credits Status Value: 0x00000001\n")},
      {"temperature thresholds",
       0x00010007,
       {0x010000F6, 0x00500000, 0x10000000, 5},
       Block("Optical Element Data Information",
             "Optical Element Data Descriptor Value: 0x00000005\nTemperature High Alarm: -128.00\n"
             "Temperature Low Alarm: -10.00\nTemperature High Warning: 80.00\nTemperature Low Warning: 0.00\n")},
      {"other element flags",
       0x00010007,
       {0x00500000, 0, 0x10000001},
       Block("Optical Element Data Information",
             "Optical Element Function Flag [0x10000001]: 0x50\nHigh Alarm: 80.000000000\n"
             "Optical Element Function Flag [0x10000001] High Alarm: 0x50\n"
             "Optical Element Function Flag [0x10000001] Low Alarm: 0x00\n"
             "Optical Element Function Flag [0x10000001] High Warning: 0x00\n"
             "Optical Element Function Flag [0x10000001] Low Warning: 0x00\n")},
      {"optical product", 0x00010008, Product("ZSIM OPTICS", "ZSFP-32G", "S1", "A", "20260101"),
       Block("Optical Product Data Information", product)},
  };
  // The payload holds a single descriptor, so nothing decoded earlier can influence the block.
  for (const Case &c : cases) EXPECT_EQ(Decode(RdpBuilder().descriptor(c.tag, c.words).bytes()), c.text) << c.name;
}

// A list length of 4 decodes nothing, while 5 is enough to start a descriptor, and one that has
// been started is decoded in full. That fits the cut word case: 4, a descriptor of 12 bytes and 3
// loose bytes make 19. Lengths of 5 and 7 both hold one whole word, so one speed pair is read.
// Lengths beyond the payload stop at the received bytes.
TEST(RdpDecoder, ListLengthsAndDescriptorLengths) {
  const std::vector<uint32_t> speed = {0x0E000200};
  const std::string speedBlock =
      Block("Port Speed Information", "Port Speed Capabilities: 32 16 8 Gbps\nPort Operating Speed: 32 Gbps\n");
  // A descriptor with one word prints the first FEC line and no others, which makes it a short
  // marker for whether decoding went on to the next descriptor.
  const std::string fecBlock = Block("FEC Status Information", "Correctable Blocks: 1\n");
  struct Case {
    const char *name;
    std::vector<uint8_t> payload;
    std::string text;
  } cases[] = {
      {"worked example", RdpBuilder().descriptor(0x00010001, speed).bytes(), speedBlock},
      {"list length 0", RdpBuilder().descriptor(0x00010001, speed).listLength(0).bytes(), ""},
      {"list length 4", RdpBuilder().descriptor(0x00010001, speed).listLength(4).bytes(), ""},
      {"list length 5: the first descriptor only",
       RdpBuilder().descriptor(0x00010001, speed).descriptor(0x00010005, {1}).listLength(5).bytes(), speedBlock},
      {"an unknown tag is skipped word by word",
       RdpBuilder().descriptor(0x00010004, {0x100, 0x200}).descriptor(0x00010001, speed).bytes(), speedBlock},
      // A remainder of 1 to 3 bytes is not read: the next tag is read that
      // many bytes early.
      {"remainder of one byte",
       RdpBuilder().descriptorWithLength(0x00010001, 5, speed).descriptor(0x00010005, {1}).bytes(),
       speedBlock + fecBlock},
      {"remainder of three bytes",
       RdpBuilder().descriptorWithLength(0x00010001, 7, speed).descriptor(0x00010005, {1}).bytes(),
       speedBlock + fecBlock},
      {"a list length past the received bytes", RdpBuilder().descriptor(0x00010005, {1}).listLength(400).bytes(),
       fecBlock},
      {"a descriptor length past the received bytes", RdpBuilder().descriptorWithLength(0x00010005, 400, {1}).bytes(),
       fecBlock},
      {"a tag without its length", RdpBuilder().word(0x00010005).listLength(8).bytes(),
       Block("FEC Status Information", "")},
      {"a cut word is not read", RdpBuilder().descriptor(0x00010005, {1}).raw({0, 1, 0}).listLength(19).bytes(),
       fecBlock},
  };
  for (const Case &c : cases) EXPECT_EQ(Decode(c.payload), c.text) << c.name;
}

TEST(RdpDecoder, ProductFieldsEndAtNulKeepingTheirLineEnds) {
  std::vector<uint32_t> words = Product("CIS", "P", "", "", "2026");
  // This word lies behind the 60 characters of the five fields, so it is printed as a raw value,
  // ahead of the names.
  words.push_back(0x1234);
  EXPECT_EQ(Decode(RdpBuilder().descriptor(0x00010008, words).bytes()),
            Block("Optical Product Data Information",
                  "Optical Product Data Descriptor Value: 0x00001234\nVendor Name: CIS\nPart Number: P\n"
                  "Serial Number: \nRevision: \nDate: 2026\n"));
  // Fields the value does not reach are empty.
  EXPECT_EQ(
      Decode(RdpBuilder().descriptor(0x00010008, {}).bytes()),
      Block("Optical Product Data Information", "Vendor Name: \nPart Number: \nSerial Number: \nRevision: \nDate: \n"));
}

// The search for the vendor is separate from the decoding and compares words with the tag without
// regard to descriptor borders. It ends at the first match, so in the last case the real CISCO
// descriptor behind it is not reached and the flag stays 0. A longer name such as CISCO SYSTEMS
// counts too.
TEST(RdpDecoder, VendorPassFindsTheFirstProductWord) {
  struct Case {
    const char *name;
    std::vector<uint8_t> payload;
    uint8_t flag;
  } cases[] = {
      {"CISCO vendor", RdpBuilder().descriptor(0x00010008, Product("CISCO SYSTEMS", "", "", "", "")).bytes(), 1},
      {"other vendor", RdpBuilder().descriptor(0x00010008, Product("ZSIM", "", "", "", "")).bytes(), 0},
      {"no product descriptor", RdpBuilder().descriptor(0x00010005, {1}).bytes(), 0},
      // A value word equal to the tag inside an earlier descriptor is taken
      // as the product descriptor: its "length" 0 gives an empty name.
      {"tag word inside a value",
       RdpBuilder()
           .descriptor(0x00000001, {0x00010008, 0})
           .descriptor(0x00010008, Product("CISCO", "", "", "", ""))
           .bytes(),
       0},
  };
  for (const Case &c : cases) {
    // Rows that expect 0 hold whether the decoder writes a 0 or leaves the byte alone.
    uint8_t flag = 0;
    Decode(c.payload, &flag);
    EXPECT_EQ(flag, c.flag) << c.name;
  }
}

TEST(RdpDecoder, AFullTextEndsAtTheLastLineThatFits) {
  const std::vector<uint8_t> payload = RdpBuilder().descriptor(0x00010005, {1, 2}).descriptor(0x00010005, {3}).bytes();
  const std::string whole = Decode(payload);
  // Room for the first block's heading and its first value line only: the
  // shorter lines after the one that did not fit are left out too.
  const std::string head = kDash + "FEC Status Information\n" + kDash + "Correctable Blocks: 1\n";
  // Five more bytes than the heading leave room for the NUL and four characters, too few for the
  // second count line. That line is dropped whole, not cut, and the blank line and dashes after it
  // do not slip into the gap.
  EXPECT_EQ(Decode(payload, nullptr, head.size() + 5), head);
  // The exact fit: the text and its NUL.
  EXPECT_EQ(Decode(payload, nullptr, whole.size() + 1), whole);
  // One byte less costs the last line, which is the closing blank line and therefore a single
  // character.
  EXPECT_EQ(Decode(payload, nullptr, whole.size()), whole.substr(0, whole.size() - 1));
}

// The same raw value reads differently in the two converters: 0x00F6 is 246 as a high alarm but
// 246 - 256 = -10 as a low alarm. For the low alarm the high byte makes no difference, since
// 0x0050 and 0x0150 both give -176, and a low byte of zero gives 0.
TEST(RdpDecoder, Converters) {
  struct Case {
    uint16_t raw;
    float highAlarm, lowAlarm;
  } cases[] = {{0x0100, -128.0f, 0.0f},
               {0x0050, 80.0f, -176.0f},
               {0x00F6, 246.0f, -10.0f},
               {0x0000, 0.0f, 0.0f},
               {0x0150, -88.0f, -176.0f}};
  for (const Case &c : cases) {
    EXPECT_EQ(rdp::CalculateTemperatureHighAlarm(c.raw), c.highAlarm) << c.raw;
    EXPECT_EQ(rdp::CalculateTemperatureLowAlarm(c.raw), c.lowAlarm) << c.raw;
  }
  EXPECT_EQ(rdp::GetFourBytesRdpData(nullptr, 0, 4), 0u);
  const uint8_t word[4] = {1, 2, 3, 4};
  // The last argument is the size of the data; with two bytes there is no whole word, and the
  // answer is 0 instead of a partial value.
  EXPECT_EQ(rdp::GetFourBytesRdpData(word, 0, 2), 0u);
  // The first byte is the most significant, as in the payload.
  EXPECT_EQ(rdp::GetFourBytesRdpData(word, 0, 4), 0x01020304u);
  EXPECT_EQ(Decode({}), "");
  // There is nothing to compare here; the call passes by returning with no payload, flag or text
  // buffer.
  rdp::ParseRDPDataBuffer(nullptr, 0, nullptr, nullptr, 0);
}

}  // namespace

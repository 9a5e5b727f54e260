// The descriptor-driven printers over rows and records of the tests' own:
// raw bytes, numbers, byte and bit codes, ASCII texts, lookups by label and
// whole records, in text and XML mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cnacfg/RecordPrinter.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "output/EngineServices.h"

namespace {

std::string gOut;
void Capture(const char *line) { gOut += line; }

struct Sink {
  explicit Sink(bool xml = false) {
    gOut.clear();
    bXmlOutPut = xml ? 1 : 0;
    CoreSetPrintSink(Capture);
  }
  ~Sink() {
    CoreSetPrintSink(nullptr);
    bXmlOutPut = 0;
  }
};

const FieldCodeEntry kStates[] = {{1, "Up", "<Up>", "</Up>"},
                                  {2, "Down", "<Down>", "</Down>"},
                                  {-1, "Unknown", "<Unknown>", "</Unknown>"}};
const FieldCodeEntry kBits[] = {{1, "Link", "<Link>", "</Link>"},
                                {2, "Sync", "<Sync>", "</Sync>"},
                                {4, "Lock", "<Lock>", "</Lock>"},
                                {-1, "None", "", ""}};

DceStatTableEntry Row(int16_t offset, uint16_t size, uint16_t type, const FieldCodeEntry *codes = nullptr,
                      const char *label = "Field") {
  return {offset, label, "<F>", "</F>", codes, size, type};
}

std::string Pad(const std::string &s, size_t width = 21) { return std::string(width - s.size(), ' ') + s; }

TEST(RecordPrinter, RawBytes) {
  const uint8_t record[] = {0x12, 0x34, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xAB};
  struct Case {
    DceStatTableEntry row;
    bool xml;
    std::string out;
  } cases[] = {
      {Row(0, 2, DCE_FIELD_RAW), false, Pad("Field") + ": 0x34 0x12 \n"},
      {Row(0, 2, DCE_FIELD_RAW), true, Pad("<F>") + " 0x34 0x12 \n" + Pad("</F>")},
      {Row(2, 9, DCE_FIELD_RAW), false,
       Pad("Field") + ": 0x09 0x08 \n" + std::string(23, ' ') + "0x07 0x06 0x05 0x04 0x03 0x02 0x01 \n"},
  };
  for (const Case &c : cases) {
    Sink s(c.xml);
    Carva_PrintRawData(&c.row, record);
    EXPECT_EQ(gOut, c.out);
  }
  Sink s;
  DceStatTableEntry two = Row(0, 2, DCE_FIELD_RAW), none = Row(0, 0, DCE_FIELD_RAW);
  EXPECT_EQ(Carva_GetRawData(&two, record, 1), 0u);
  EXPECT_EQ(gOut, "0x12 0x34 ");
  EXPECT_EQ(Carva_GetRawData(&two, record, 0), 52u);
  EXPECT_EQ(Carva_GetRawData(&none, record, 0), 0u);
}

TEST(RecordPrinter, Numbers) {
  const uint8_t record[] = {5, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
  struct Case {
    int16_t offset;
    uint32_t count;
    bool xml;
    std::string out;
  } cases[] = {
      {0, 8, false, Pad("Field") + ": 5\n"},
      {8, 4, false, Pad("Field") + ": 256\n"},
      {8, 260, false, Pad("Field") + ": 256\n"},  // the count is taken modulo 256
      {0, 0, false, Pad("Field") + ": 0\n"},
      {0, 8, true, Pad("<F>") + "5" + Pad("</F>") + "\n"},
  };
  for (const Case &c : cases) {
    Sink s(c.xml);
    DceStatTableEntry row = Row(c.offset, 8, DCE_FIELD_U64);
    Carva_PrintByteData(&row, record, c.count);
    EXPECT_EQ(gOut, c.out) << c.offset << " " << c.count;
  }
  char text[8];
  DceStatTableEntry row = Row(8, 4, DCE_FIELD_U32);
  EXPECT_STREQ(Carva_GetByteData(&row, record, 0, 1, text, sizeof text), "1");
}

TEST(RecordPrinter, CodedFields) {
  const uint8_t record[] = {2, 0x05, 9};
  struct Case {
    DceStatTableEntry row;
    bool xml;
    std::string out;
  } cases[] = {
      {Row(0, 1, DCE_FIELD_BITS, kStates), false, Pad("Field") + ": Down\n"},
      {Row(2, 1, DCE_FIELD_BITS, kStates), false, Pad("Field") + ": Unknown\n"},
      {Row(0, 1, DCE_FIELD_BITS, kStates), true, Pad("<F>") + "<Down>\n" + Pad("</F>")},
      {Row(0, 1, DCE_FIELD_BITS), false, Pad("Field") + ": "},
  };
  for (const Case &c : cases) {
    Sink s(c.xml);
    Carva_PrintByteTableData(&c.row, record);
    EXPECT_EQ(gOut, c.out);
  }
  const std::string gap = "\n" + std::string(22, ' ');
  {
    Sink s;
    DceStatTableEntry row = Row(1, 1, DCE_FIELD_BITS, kBits);
    Carva_PrintBitTableData(&row, record);
    EXPECT_EQ(gOut, "-Link: 0x1" + gap + "-Sync: 0x0" + gap + "-Lock: 0x1\n");
  }
  {
    Sink s(true);
    DceStatTableEntry row = Row(1, 1, DCE_FIELD_BITS, kBits);
    Carva_PrintBitTableData(&row, record);
    EXPECT_EQ(gOut, "<Link> 0x1 </Link>" + gap + "<Sync> 0x0 </Sync>" + gap + "<Lock> 0x1 </Lock>\n");
    DceStatTableEntry bare = Row(1, 1, DCE_FIELD_BITS);
    gOut.clear();
    Carva_PrintBitTableData(&bare, record);
    EXPECT_EQ(gOut, "");
  }
}

TEST(RecordPrinter, LabelsOfSetBitsAndValues) {
  const uint8_t record[] = {0x03, 0x00, 0x02, 0x07};
  DceStatTableEntry both = Row(0, 1, DCE_FIELD_BITS), none = Row(1, 1, DCE_FIELD_BITS),
                    all = Row(3, 1, DCE_FIELD_BITS);
  struct Case {
    const DceStatTableEntry *row;
    int append;
    const char *before, *after;
  } cases[] = {
      {&both, 1, "", "Link Sync "},
      {&both, 0, "", "Sync "},
      {&none, 1, "a,b,", "ab"},
      {&all, 1, "", "Link Sync Lock "},
  };
  for (const Case &c : cases) {
    char out[CARVA_TEXT_SIZE];
    snprintf(out, sizeof out, "%s", c.before);
    EXPECT_STREQ(Carva_GetBitDataCodeTable(c.row, record, kBits, out, c.append), c.after);
  }
  // Many long labels stay within the output's room.
  std::string longLabel(200, 'L');
  const FieldCodeEntry wide[] = {{1, longLabel.c_str(), "", ""}, {2, longLabel.c_str(), "", ""}, {-1, "", "", ""}};
  char out[CARVA_TEXT_SIZE + 16];
  memset(out, 'Z', sizeof out);
  out[0] = 0;
  Carva_GetBitDataCodeTable(&both, record, wide, out, 1);
  EXPECT_LT(strlen(out), size_t(CARVA_TEXT_SIZE));
  EXPECT_EQ(out[CARVA_TEXT_SIZE], 'Z');

  char label[CARVA_TEXT_SIZE] = "kept";
  DceStatTableEntry value = Row(2, 1, DCE_FIELD_BITS);
  EXPECT_STREQ(Carva_GetByteTableDataCode(&value, record, nullptr, label), "kept");
  EXPECT_STREQ(Carva_GetByteTableDataCode(&value, record, kStates, label), "Down");
  Sink s(true);
  char *text = Carva_PrintByteTableDataCode(&value, record, kStates);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Down");
  EXPECT_EQ(gOut, Pad("</F>"));
  CoreFree(text);
  EXPECT_EQ(Carva_PrintByteTableDataCode(nullptr, record, kStates), nullptr);
}

TEST(RecordPrinter, AsciiFieldsAreBounded) {
  uint8_t record[64];
  for (int i = 0; i < 64; ++i) record[i] = static_cast<uint8_t>('A' + i % 26);
  DceStatTableEntry shortRow = Row(0, 3, DCE_FIELD_ASCII), longRow = Row(0, 48, DCE_FIELD_ASCII);
  char out[CARVA_SHORT_TEXT_SIZE + 8];
  memset(out, 'Z', sizeof out);
  EXPECT_STREQ(Carva_GetAsciiData(&shortRow, record, out), "ABC");
  EXPECT_EQ(strlen(Carva_GetAsciiData(&longRow, record, out)), 31u);
  EXPECT_EQ(out[CARVA_SHORT_TEXT_SIZE], 'Z');
  EXPECT_EQ(Carva_GetAsciiData(nullptr, record, out), nullptr);
  Sink s;
  Carva_PrintAsciiData(&shortRow, record);
  EXPECT_EQ(gOut, Pad("Field") + ": ABC ");
  const uint8_t markup[] = {'<', '&', '"'};
  DceStatTableEntry three = Row(0, 3, DCE_FIELD_ASCII);
  Sink x(true);
  Carva_PrintAsciiData(&three, markup);
  EXPECT_EQ(gOut, Pad("<F>") + "&lt;&amp;&quot; " + Pad("</F>"));
}

TEST(RecordPrinter, FieldTextByOffsetAndLookupByLabel) {
  const uint8_t record[] = {0x0A, 0x00, 0xFF, 0x01, 'h', 'i', 0x05, 0x12, 0x34};
  const DceStatTableEntry table[] = {
      {DCE_OFFSET_HEADER, "Head", "Head", "/Head", nullptr, 0, DCE_FIELD_HEADER},
      {0, "Count", "<Count>", "</Count>", nullptr, 4, DCE_FIELD_U32},
      {4, "Name", "<Name>", "</Name>", nullptr, 2, DCE_FIELD_ASCII},
      {6, "Flags", "<Flags>", "</Flags>", nullptr, 1, DCE_FIELD_BITS},
      {7, "Word", "<Word>", "</Word>", nullptr, 2, DCE_FIELD_RAW},
      {DCE_OFFSET_END, nullptr, nullptr, nullptr, nullptr, 0, DCE_FIELD_RAW}};
  struct Case {
    uint16_t type;
    int16_t offset;
    uint32_t length;
    const char *out;
  } cases[] = {
      {DCE_FIELD_U32, 0, 9, "a0ff1"}, {DCE_FIELD_U16, 0, 9, "a0"},        {DCE_FIELD_ASCII, 4, 9, "hi"},
      {DCE_FIELD_BITS, 6, 9, "Link Lock "}, {DCE_FIELD_RAW, 7, 9, "old"}, {DCE_FIELD_U32, 7, 7, "old"},
      {90, 0, 9, "old"},
  };
  for (const Case &c : cases) {
    char out[CARVA_TEXT_SIZE] = "old";
    Sink s;
    EXPECT_STREQ(Carva_GetFieldData(record, c.length, kBits, c.type, c.offset, out, table), c.out) << c.type;
    EXPECT_EQ(gOut, c.type == 90 ? "Incorrect Data Type\n" : "");
  }
  EXPECT_EQ(Carva_getDataValue(record, 9, "word", table), 52u);
  EXPECT_EQ(Carva_getDataValue(record, 9, "Nothing", table), 0u);
  EXPECT_EQ(Carva_getDataValue(record, 7, "Word", table), 0u);  // beyond the length
  EXPECT_EQ(Carva_GetFieldEntry(record, 9, "NAME", table), &table[2]);
}

TEST(RecordPrinter, WholeRecord) {
  const uint8_t record[] = {7, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0xAA};
  const DceStatTableEntry table[] = {
      {DCE_OFFSET_HEADER, "\nStats", "Stats", "/Stats", nullptr, 0, DCE_FIELD_HEADER},
      {0, "Frames", "<Frames>", "</Frames>", nullptr, 8, DCE_FIELD_U64},
      {DCE_OFFSET_HEADER, "\nMore", "More", "/More", nullptr, 0, DCE_FIELD_HEADER},
      {8, "Errors", "<Errors>", "</Errors>", nullptr, 4, DCE_FIELD_U32},
      {12, "Tag", "<Tag>", "</Tag>", nullptr, 1, DCE_FIELD_RAW},
      {12, "Text", "<Text>", "</Text>", nullptr, 1, DCE_FIELD_ASCII},
      {DCE_OFFSET_END, nullptr, nullptr, nullptr, nullptr, 0, DCE_FIELD_RAW}};
  {
    Sink s;
    PrintCNAStats(record, sizeof record, table);
    EXPECT_EQ(gOut, Pad("Frames") + ": 7\n" + Pad("Errors") + ": 3\n" + Pad("Tag") + ": 0xaa \nIncorrect Data Type\n");
  }
  {
    Sink s(true);
    PrintCNAStats(record, sizeof record, table);
    EXPECT_EQ(gOut, "<Stats>" + Pad("<Frames>") + "7" + Pad("</Frames>") + "\n</Stats><More>" + Pad("<Errors>") +
                        "3" + Pad("</Errors>") + "\n" + Pad("<Tag>") + " 0xaa \n" + Pad("</Tag>") +
                        "<Incorrect Data Type></More>");
  }
  {
    // Stopping early still closes the open section.
    Sink s(true);
    PrintCNAStats(record, 10, table);
    EXPECT_EQ(gOut, "<Stats>" + Pad("<Frames>") + "7" + Pad("</Frames>") + "\n</Stats><More></More>");
  }
  {
    std::vector<uint8_t> block(DCE_STAT_BLOCK_SIZE);
    Sink s(true);
    PrintCNAStats(block.data(), 500, DCE_64BitStatTable);
    EXPECT_EQ(gOut.rfind("</DCEStatistics>"), gOut.size() - strlen("</DCEStatistics>"));
    EXPECT_EQ(gOut.find("ReceivePacketsPriority0"), std::string::npos);
    EXPECT_NE(gOut.find("<ReceiveMgmtPackets>"), std::string::npos);
  }
}

}  // namespace

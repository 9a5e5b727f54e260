// The library's transceiver field table and field listing.
#include "diag/SfpFieldDecoder.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <map>
#include <vector>

#include "core/CoreConsole.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"

namespace sfp {

namespace {

// A change of a shared code table: the entry of `value` gets `text`, or is
// left out when `text` is null.
struct CodeChange {
  uint16_t value;
  const char *text;
};

std::vector<SfpDataTableEntry> Variant(const SfpDataTableEntry *base, std::initializer_list<CodeChange> changes) {
  std::vector<SfpDataTableEntry> out;
  for (const SfpDataTableEntry *e = base;; ++e) {
    SfpDataTableEntry entry = *e;
    bool keep = true;
    if (e->Value != kSfpTableEnd)
      for (const CodeChange &c : changes)
        if (c.value == e->Value) {
          keep = c.text != nullptr;
          if (keep) entry.Text = c.text;
        }
    if (keep) out.push_back(entry);
    if (e->Value == kSfpTableEnd) break;
  }
  return out;
}

struct Variants {
  std::map<const SfpDataTableEntry *, std::vector<SfpDataTableEntry>> byShared;
  std::vector<SfpDataTableEntry> mediaLength;
  Variants() {
    byShared[SfpIdentifiers] = Variant(SfpIdentifiers, {{14, "CXP or later+"}, {15, nullptr}, {16, nullptr},
                                                        {17, nullptr}, {18, nullptr}, {19, nullptr}, {20, nullptr},
                                                        {21, nullptr}, {22, nullptr}, {23, nullptr}, {24, nullptr}});
    byShared[SfpConnectorTypes] =
        Variant(SfpConnectorTypes, {{5, "Fibre Channel coax headers"},
                                    {32, "HSSDC II (High Speed Serial Data Connector)"},
                                    {33, "Copper pigtail"},
                                    {34, nullptr},
                                    {35, nullptr},
                                    {36, nullptr}});
    byShared[FcLengthTexts] =
        Variant(FcLengthTexts, {{2, "Longwave Laser (LC)"}, {4, "Shortwave laser, linear Rx (SA)"}});
    byShared[SfpEncodings] = Variant(SfpEncodings, {{6, "64B/66B"}, {7, "256B/257B (transcoded FEC-enabled data)"}});
    byShared[SfpEthernetSpeeds] = Variant(SfpEthernetSpeeds, {{128, nullptr}});
    byShared[SfpOptions65] = Variant(SfpOptions65, {{2, "Signal Loss, as defined in SSFF-8419"},
                                                    {16, "TX_DISABLE implemented & disables serial o/p"}});
    byShared[SfpEnhancedOptions] = Variant(SfpEnhancedOptions, {{8, "Optional Soft RATE_SELECT ctrl & monitoring"},
                                                                {64, "Optional Soft TX_DISABLE ctrl & monitoring"}});
    byShared[SfpWarningFlags373] =
        Variant(SfpWarningFlags373, {{64, "RX Power Low Warning"}, {128, "RX Power High Warning"}});
    mediaLength = Variant(FcLengthCodes, {{4, nullptr}, {8, nullptr}});
  }
};

const Variants &TheVariants() {
  static const Variants v;
  return v;
}

// Labels of the library that differ from the shared table.
struct LabelChange {
  const char *shared;
  const char *label;
};

// XML element names that the usual rule does not give, by label.
const std::map<std::string, const char *> &XmlNameExceptions() {
  static const std::map<std::string, const char *> m = {
      {"BR, Nominal", "BR-Nominal"},
      {"Length (9um) - km", "Length-9um-km"},
      {"Length (9um)", "Length-9um"},
      {"Length (50um,OM2)", "Length-50um"},
      {"Length (62.5um,OM1)", "Length-62.5um"},
      {"Length (50um,OM4,Copper)", "Length-Copper"},
      {"Length (50um,OM3,Copper)", "Length-50um-OM3-Copper"},
      {"Vendor name", "VendorName"},
      {"Date code", "DateCode"},
      {"SFF-8472 Compliance", "SFF-8472-Compliance"},
      {"Status / Control Bits:", "StatusControlBits"},
      {"Rx_PWR(4)", "Rx_PWR-4"},
      {"Rx_PWR(3)", "Rx_PWR-3"},
      {"Rx_PWR(2)", "Rx_PWR-2"},
      {"Rx_PWR(1)", "Rx_PWR-1"},
      {"Rx_PWR(0)", "Rx_PWR-0"},
      {"Tx_I(Slope)", "Tx_I_Slope"},
      {"Tx_I(Offset)", "Tx_I_Offset"},
      {"Tx_PWR(Slope)", "Tx_PWR_Slope"},
      {"Tx_PWR(Offset)", "Tx_PWR_Offset"},
      {"T(Slope)", "T_Slope"},
      {"T(Offset)", "T_Offset"},
      {"V(Slope)", "V_Slope"},
      {"V(Offset)", "V_Offset"},
  };
  return m;
}

bool EndsWith(const std::string &s, const char *tail) {
  const size_t n = strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The element name of a field row, without brackets.
std::string XmlElementName(const SfpFieldRow &row) {
  const std::string label = row.Name;
  const auto &ex = XmlNameExceptions();
  auto it = ex.find(label);
  if (it != ex.end()) return it->second;
  const bool readingByte = row.Offset >= kSfpA2Base && (EndsWith(label, " MSB") || EndsWith(label, " LSB"));
  std::string name;
  for (char c : label) {
    if (c == ' ') {
      if (readingByte) name += '_';
    } else {
      name += c;
    }
  }
  if (!name.empty() && name.back() == ':') name.pop_back();
  return name;
}

struct LibraryTable {
  std::vector<SfpFieldRow> rows;
  std::deque<std::string> texts;  // element names and closing tags
  const char *keep(std::string s) {
    texts.push_back(std::move(s));
    return texts.back().c_str();
  }
  LibraryTable() {
    static const LabelChange kLabels[] = {
        {"\nOptical Transceiver Digital Diagnostic Data:", "Optical Transceiver Digital Diagnostic Data:"},
        {"Vendor rev", "Vendor Rev"},
        {"Wavelength", "Wave Length"},
        {"Status/Control Bits:", "Status / Control Bits:"},
        {"TP1 to TP4 EWRAP Control:", "TP1 to TP4 EWRAP Control"},
        {"TP3 to TP2 OWRAP Control:", "TP3 to TP2 OWRAP Control"},
        {"LSN Control:", "LSN Control"},
    };
    static const char *const kSections[] = {"OpticalTransceiverDigitalDiagnosticData", "Address_A0", "Address_A2"};
    size_t section = 0;
    for (size_t i = 0; i <= kSfpIndexTableRows; ++i) {
      const SfpIndexEntry &e = SfpIndexTable[i];
      SfpFieldRow row{e.Offset, e.Name, LibraryCodeTable(e.DataTable), e.Size, e.FieldType, "", ""};
      for (const LabelChange &c : kLabels)
        if (strcmp(c.shared, e.Name) == 0) row.Name = c.label;
      if (e.Offset == 8) row.Size = 2;  // transmitter technology spans bytes 8 and 9 here
      if (e.Offset == kSfpEndOffset) {
        // the end row has neither label nor element
      } else if (e.FieldType == kFieldHeader) {
        row.XmlName = kSections[section < 2 ? section : 2];
        ++section;
        row.XmlClose = row.XmlName;
      } else if (row.Name[0] != '\0') {
        const std::string name = XmlElementName(row);
        row.XmlName = keep("<" + name + ">");
        row.XmlClose = keep("</" + name + ">");
      }
      rows.push_back(row);
    }
  }
};

bool EqualsIgnoreCase(const char *a, const char *b) {
  if (!a || !b) return false;
  while (*a && *b) {
    if (tolower(static_cast<unsigned char>(*a)) != tolower(static_cast<unsigned char>(*b))) return false;
    ++a;
    ++b;
  }
  return *a == *b;
}

bool InImage(const SfpFieldRow *row, size_t length) {
  return row && row->Offset < kSfpHeaderOffset && static_cast<size_t>(row->Offset) + row->Size <= length;
}

void RemoveAll(char *text, char ch) {
  size_t w = 0;
  for (size_t r = 0; text[r]; ++r)
    if (text[r] != ch) text[w++] = text[r];
  text[w] = '\0';
}

void AppendBounded(char *out, size_t capacity, const char *text) {
  const size_t have = strnlen(out, capacity);
  const size_t add = strlen(text);
  if (have >= capacity || add >= capacity - have) return;
  memcpy(out + have, text, add + 1);
}

__attribute__((format(printf, 1, 2))) void Diag(const char *format, ...) {
  char piece[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(piece, sizeof piece, format, ap);
  va_end(ap);
  pafxDiagnosticsPrint(piece);
}

const char kLabel[] = "%30s: ";

const SfpDataTableEntry *CodeEqualTo(const SfpDataTableEntry *table, uint8_t byte) {
  const SfpDataTableEntry *code = table;
  while (code->Value != kSfpTableEnd && code->Value != byte) ++code;
  return code;
}

void PrintBitFlags(const SfpFieldRow *row, const uint8_t *image, size_t length, bool xml) {
  char list[256] = {0};
  GetBitDataCodeTable(row, image, length, row->DataTable, list, sizeof list, true);
  const bool zero = image[row->Offset] == 0;
  if (xml) {
    Diag("%30s", row->XmlName);
    if (!zero) Diag("%s", XmlSafeText(list).c_str());
    Diag("%30s", row->XmlClose);
  } else {
    Diag(kLabel, row->Name);
    Diag("%s\n", zero ? "0x0" : list);
  }
}

void PrintBitList(const SfpFieldRow *row, const uint8_t *image, bool xml) {
  const uint8_t byte = image[row->Offset];
  Diag("%30s", xml ? row->XmlName : row->Name);
  for (const SfpDataTableEntry *code = row->DataTable; code->Value != kSfpTableEnd; ++code) {
    if (code != row->DataTable) Diag("\n%*s", xml ? 32 : 30, "");
    const unsigned bit = (code->Value & byte) != 0 ? 1 : 0;
    if (xml)
      Diag("%s 0x%x %s", CodeXmlTag(code->Text, false).c_str(), bit, CodeXmlTag(code->Text, true).c_str());
    else
      Diag("  -%s: 0x%x", code->Text, bit);
  }
  Diag("\n");
  if (xml) Diag("%30s", row->XmlClose);
}

void PrintFixedHex(const SfpFieldRow *row, const uint8_t *image, unsigned count, bool xml) {
  if (count > row->Size) count = row->Size;
  if (xml) Diag("%30s", row->XmlName); else Diag(kLabel, row->Name);
  char digits[16] = "0x";
  for (unsigned i = 0; i < count; ++i) snprintf(digits + 2 + 2 * i, sizeof digits - 2 - 2 * i, "%02x", image[row->Offset + i]);
  Diag("%s", digits);
  if (xml) {
    Diag("%30s", row->XmlClose);
    Diag("\n");
  } else {
    Diag("\n");
  }
}

void PrintHexBytes(const SfpFieldRow *row, const uint8_t *image, bool xml) {
  if (xml) Diag("%30s ", row->XmlName); else Diag(kLabel, row->Name);
  for (unsigned i = 0; i < row->Size; ++i) {
    Diag("0x%02x ", image[row->Offset + i]);
    if ((i + 1) % 8 == 0 && i + 1 < row->Size) Diag("\n%32s", "");
  }
  Diag("\n");
  if (xml) Diag("%30s", row->XmlClose);
}

void PrintText(const SfpFieldRow *row, const uint8_t *image, size_t length, bool xml) {
  char text[64] = {0};
  GetSfpAsciiData(row, image, length, text, sizeof text);
  char piece[160];
  if (xml) {
    Diag("%30s", row->XmlName);
    snprintf(piece, sizeof piece, "%s ", XmlSafeText(text).c_str());
    pafxPrint(piece);
    Diag("%30s", row->XmlClose);
  } else {
    Diag(kLabel, row->Name);
    snprintf(piece, sizeof piece, "%s ", text);
    pafxPrint(piece);
  }
}

}  // namespace

const SfpDataTableEntry EthernetTypeCodes[] = {
    {0x10, "10G Base-SR"},
    {0x20, "10G Base-LR"},
    {0x40, "10G Base-LRM"},
    {kSfpTableEnd, " "},
};

const SfpDataTableEntry *LibraryCodeTable(const SfpDataTableEntry *shared) {
  if (!shared) return nullptr;
  const auto &v = TheVariants().byShared;
  auto it = v.find(shared);
  return it == v.end() ? shared : it->second.data();
}

const SfpDataTableEntry *MediaLengthCodes() { return TheVariants().mediaLength.data(); }

const SfpFieldRow *LibraryFieldTable() {
  static const LibraryTable table;
  return table.rows.data();
}

std::string CodeXmlText(const char *text) {
  std::string out;
  bool wordStart = true;
  for (const char *p = text; p && *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (isalnum(c)) {
      out += static_cast<char>(wordStart ? toupper(c) : c);
      wordStart = false;
    } else {
      wordStart = true;
    }
  }
  return out;
}

std::string CodeXmlTag(const char *text, bool closing) {
  std::string name = CodeXmlText(text);
  if (name.empty() || isdigit(static_cast<unsigned char>(name[0]))) name = "_" + name;
  return (closing ? "</" : "<") + name + ">";
}

std::string XmlSafeText(const char *text) {
  std::string plain(text);
  for (char &c : plain) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7f) c = '.';
  }
  return hbacore::XmlEscaped(plain.c_str());
}

void PrintCodeRow(const SfpFieldRow *row, const uint8_t *image, size_t length, bool xml) {
  if (!image || !row || !row->DataTable || !InImage(row, length)) return;
  const SfpDataTableEntry *code = CodeEqualTo(row->DataTable, image[row->Offset]);
  if (xml)
    Diag("%30s%s%30s", row->XmlName, CodeXmlText(code->Text).c_str(), row->XmlClose);
  else
    Diag("%30s: %s\n", row->Name, code->Text);
}

const SfpFieldRow *FindFieldRow(const uint8_t *image, size_t length, const char *label) {
  if (!image || !label) return nullptr;
  for (const SfpFieldRow *row = LibraryFieldTable() + 1; row->Offset != kSfpEndOffset; ++row)
    if (InImage(row, length) && EqualsIgnoreCase(row->Name, label)) return row;
  return nullptr;
}

char *GetBitDataCodeTable(const SfpFieldRow *row, const uint8_t *image, size_t length,
                          const SfpDataTableEntry *table, char *out, size_t outSize, bool append) {
  if (!out || outSize == 0) return out;
  out[0] = '\0';
  if (!image || !table || !InImage(row, length)) return out;
  const uint8_t byte = image[row->Offset];
  if (byte == 0) return out;
  long best = -1;
  for (const SfpDataTableEntry *code = table; code->Value != kSfpTableEnd; ++code) {
    if ((code->Value & byte) == 0) continue;
    char piece[256];
    snprintf(piece, sizeof piece, "%s, ", code->Text);
    if (append) {
      AppendBounded(out, outSize, piece);
      continue;
    }
    const long number = strtol(code->Text, nullptr, 10);
    if (number >= best) {
      best = number;
      snprintf(out, outSize, "%s", piece);
    }
  }
  RemoveAll(out, ',');
  return out;
}

char *PrintByteTableDataCode(const SfpFieldRow *row, const uint8_t *image, size_t length,
                             const SfpDataTableEntry *table) {
  if (!image || !table || !InImage(row, length)) return nullptr;
  char *text = static_cast<char *>(calloc(1, 32));
  if (!text) return nullptr;
  snprintf(text, 32, "%.31s", CodeEqualTo(table, image[row->Offset])->Text);
  if (bXmlOutPut) Diag("%30s", row->XmlClose);
  return text;
}

char *GetSfpAsciiData(const SfpFieldRow *row, const uint8_t *image, size_t length, char *out, size_t outSize) {
  if (!out || outSize == 0) return out;
  snprintf(out, outSize, "0");
  if (!image || !InImage(row, length)) return out;
  const size_t n = row->Size < outSize - 1 ? row->Size : outSize - 1;
  memcpy(out, image + row->Offset, n);
  out[n] = '\0';
  for (const char *p = out; *p; ++p)
    if (isalnum(static_cast<unsigned char>(*p))) return out;
  snprintf(out, outSize, "0");
  return out;
}

}  // namespace sfp

extern "C" {

void PrintSFP(const uint8_t *image, uint32_t length) {
  using namespace sfp;
  if (!image) return;
  const bool xml = bXmlOutPut != 0;
  const char *openSection = nullptr;
  for (const SfpFieldRow *row = LibraryFieldTable(); row->Offset != kSfpEndOffset; ++row) {
    if (row->FieldType == kFieldHeader) {
      if (xml) {
        if (openSection) Diag("</%s>", openSection);
        Diag("<%s>", row->XmlName);
        openSection = row->XmlName;
      } else {
        Diag("%s\n", row->Name);
      }
    } else if (row->FieldType == kFieldReserved) {
      // nothing
    } else if (!InImage(row, length)) {
      // a field cut by the end of the image is not read
    } else {
      switch (row->FieldType) {
        case kFieldBitList: PrintBitFlags(row, image, length, xml); break;
        case kFieldBitFlags: PrintBitList(row, image, xml); break;
        case kFieldValueText: PrintCodeRow(row, image, length, xml); break;
        case kFieldHex4: PrintFixedHex(row, image, 4, xml); break;
        case kFieldHex2: PrintFixedHex(row, image, 2, xml); break;
        case kFieldHexBytes: PrintHexBytes(row, image, xml); break;
        case kFieldText: PrintText(row, image, length, xml); break;
        default: Diag(xml ? "<Incorrect Data Type>" : "Incorrect Data Type\n"); break;
      }
    }
    const SfpFieldRow *next = row + 1;
    if (next->Offset != kSfpHeaderOffset && next->Offset >= length) break;
  }
  if (xml && openSection) Diag("</%s>", openSection);
}

uint32_t getDataValue(const uint8_t *image, uint32_t length, const char *label) {
  const sfp::SfpFieldRow *row = sfp::FindFieldRow(image, length, label);
  if (!row || row->Size == 0) return 0;
  return image[row->Offset + row->Size - 1];
}

int GetSFPTableBitValue(const uint8_t *image, uint32_t length, const char *label, uint8_t mask) {
  const sfp::SfpFieldRow *row = sfp::FindFieldRow(image, length, label);
  if (!row || !row->DataTable) return 0;
  return (image[row->Offset] & mask) != 0 ? 1 : 0;
}

}  // extern "C"

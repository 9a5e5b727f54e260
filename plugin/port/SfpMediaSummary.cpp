#include "plugin/port/SfpMediaSummary.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "plugin/port/SfpDecoder.h"

namespace sfp {

namespace {

const char kDashLine[] =
    "\n---------------------------------------------------------------------------------\n";
static_assert(sizeof kDashLine == 81 + 3, "81 dashes between two line breaks");

struct SummaryOffsets {
  size_t base, vendor, partNumber, revision, serial;
};
constexpr SummaryOffsets kQsfpOffsets = {128, 148, 168, 184, 196};
constexpr SummaryOffsets kSfpOffsets = {0, 20, 40, 56, 68};

void removeBlanks(char *text) {
  size_t w = 0;
  for (size_t r = 0; text[r]; ++r)
    if (text[r] != ' ') text[w++] = text[r];
  text[w] = '\0';
}

uint8_t byteAt(const uint8_t *page, size_t length, size_t offset) {
  return offset < length ? page[offset] : 0;
}

// Text field of up to 31 characters at `offset`, "" when absent.
void readText(const uint8_t *page, size_t length, size_t offset, char *out, size_t outSize) {
  char field[32] = {0};
  GetFieldData(page, length, nullptr, kFieldText, static_cast<uint16_t>(offset), field,
               sizeof field);
  snprintf(out, outSize, "%.31s", field);
}

// Last matching code of `table` for the row named `label`, blanks removed.
void shortCode(const uint8_t *page, size_t length, const char *label,
               const SfpDataTableEntry *table, char *out, size_t outSize) {
  out[0] = '\0';
  GetBitDataCodeTable(GetFieldEntry(page, length, label), page, length, table, out, outSize,
                      false);
  removeBlanks(out);
}

void qsfpSpeed(const uint8_t *page, size_t length, const SummaryOffsets &at, char *mediaType,
               size_t mediaSize, char *speed, size_t speedSize) {
  snprintf(mediaType, mediaSize, "\n");
  const unsigned nominal = byteAt(page, length, at.base + 94);     // units of 250 MBd
  const unsigned nominalOld = byteAt(page, length, at.base + 12);  // units of 100 MBd
  if (nominal != 0) {
    snprintf(speed, speedSize, "%u Gbits/Sec\n", ((nominal * 250) >> 10) * 4);
    return;
  }
  if (nominalOld != 0) {
    snprintf(speed, speedSize, "%u Gbits/Sec\n", ((nominalOld * 100) >> 10) * 4);
    return;
  }
  char text[256] = {0};
  GetBitDataCodeTable(GetFieldEntry(page, length, "Ethernet Speed"), page, length,
                      QsfpEthernetSpeeds, text, sizeof text, false);
  if (text[0] == '\0' || strcasecmp(text, "Unspecified") == 0 ||
      strncasecmp(text, "Extended", 8) == 0) {
    text[0] = '\0';
    GetExactDataCodeTable(GetFieldEntry(page, length, "Extended Ethernet Speed"), page, length,
                          QsfpExtEthernetCompliance, text, sizeof text, false);
  }
  snprintf(speed, speedSize, "%s\n", text);
}

void sfpSpeed(const uint8_t *page, size_t length, char *mediaType, size_t mediaSize,
              char *speed, size_t speedSize) {
  char speedList[128] = {0};
  GetBitDataCodeTable(GetFieldEntry(page, length, "FC Speed"), page, length, FcSpeedTexts,
                      speedList, sizeof speedList, true);

  char code[128] = {0};
  const SfpIndexEntry *speed2 = GetFieldEntry(page, length, "FC Speed 2");
  if (GetRawData(speed2, page, length, false) > 0) {
    GetBitDataCodeTable(speed2, page, length, FcSpeed2Codes, code, sizeof code, false);
    snprintf(mediaType, mediaSize, "%s-", code);
    char list2[128] = {0};
    GetBitDataCodeTable(speed2, page, length, FcSpeed2Texts, list2, sizeof list2, true);
    snprintf(speed, speedSize, "%s%s", list2, speedList);
  } else {
    const uint32_t compliance =
        GetRawData(GetFieldEntry(page, length, "SFF-8472 Compliance"), page, length, false);
    const uint32_t extended = GetRawData(GetFieldEntry(page, length, "Extended Compliance Codes"),
                                         page, length, false);
    if (compliance <= 8 && (extended == 0x51 || extended == 0x52 || extended == 0x80)) {
      snprintf(mediaType, mediaSize, "6400-");
      snprintf(speed, speedSize, "6400 MBytes/Sec %s", speedList);
    } else {
      GetBitDataCodeTable(GetFieldEntry(page, length, "FC Speed"), page, length, FcSpeedCodes,
                          code, sizeof code, false);
      snprintf(mediaType, mediaSize, "%s-", code);
      snprintf(speed, speedSize, "%s", speedList);
    }
  }
  removeBlanks(mediaType);

  char piece[128];
  shortCode(page, length, "FC Transmission Media", FcMediaCodes, piece, sizeof piece);
  SfpAppendBounded(piece, sizeof piece, "-");
  SfpAppendBounded(mediaType, mediaSize, piece);
  shortCode(page, length, "FC Transmitter Tech", FcTechnologyCodes, piece, sizeof piece);
  SfpAppendBounded(piece, sizeof piece, "-");
  SfpAppendBounded(mediaType, mediaSize, piece);
  shortCode(page, length, "FC Link Length", FcLengthCodes, piece, sizeof piece);
  SfpAppendBounded(mediaType, mediaSize, piece);
}

void printLine(const char *label, const char *value) {
  char line[512];
  snprintf(line, sizeof line, "%30s: %s\n", label, value);
  SfpAppendText(line);
}

}  // namespace

void PrintMediaInformation(const uint8_t *page, size_t length, int showMaker) {
  if (!page) return;
  const bool qsfp = IsQsfpClassPage(page, length);
  const SummaryOffsets &at = qsfp ? kQsfpOffsets : kSfpOffsets;

  SfpAppendText(kDashLine);
  SfpAppendText("Media Information");
  SfpAppendText(kDashLine);

  char vendor[32];
  readText(page, length, at.vendor, vendor, sizeof vendor);

  char mediaType[128] = {0};
  char speed[256] = {0};
  if (qsfp) {
    qsfpSpeed(page, length, at, mediaType, sizeof mediaType, speed, sizeof speed);
  } else {
    sfpSpeed(page, length, mediaType, sizeof mediaType, speed, sizeof speed);
  }

  char partNumber[32], revision[32], serial[32];
  readText(page, length, at.partNumber, partNumber, sizeof partNumber);
  readText(page, length, at.revision, revision, sizeof revision);
  readText(page, length, at.serial, serial, sizeof serial);

  printLine("Vendor", vendor);
  PrintTableData(GetFieldEntry(page, length, "Connector"), page, length);
  printLine("Media Type", mediaType);
  printLine("Part Number", partNumber);
  printLine("Speed", speed);
  printLine("Revision", revision);
  printLine("Serial Number", serial);
  PrintTableData(GetFieldEntry(page, length, "Identifier"), page, length);
  PrintTableData(GetFieldEntry(page, length, "Extended Compliance Codes"), page, length);
  PrintTableData(GetFieldEntry(page, length, "Rate Identifier"), page, length);
  if (showMaker) {
    const size_t mark = at.base + 96;
    const bool ours = mark + 6 <= length && memcmp(page + mark, SfpMakerTag, 6) == 0;
    printLine("Zendar SFP Installed", ours ? "Yes" : "No");
  }
  SfpAppendText(kDashLine);
}

}  // namespace sfp

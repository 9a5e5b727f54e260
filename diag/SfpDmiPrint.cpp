// The library's media summary of a transceiver and its digital diagnostics
// table, in text and in XML.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/CoreConsole.h"
#include "diag/SfpDmiData.h"
#include "diag/SfpFieldDecoder.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using sfp::SfpDataTableEntry;
using sfp::SfpFieldRow;

const std::string kDashes(80, '-');

__attribute__((format(printf, 1, 2))) void Line(const char *format, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  pafxPrint(text);
}

// The values of the summary, as the text and the XML form share them.
struct Summary {
  char vendor[64] = {0};
  char partNumber[64] = {0};
  char revision[64] = {0};
  char serial[64] = {0};
  char mediaType[160] = {0};
  char speed[512] = {0};
  char ethernetType[64] = {0};
  char ethernetSpeed[256] = {0};
  bool noFcMedia = false;  // the media type is "---"
  bool maker = false;
};

const SfpFieldRow *Row(const uint8_t *image, size_t length, const char *label) {
  return sfp::FindFieldRow(image, length, label);
}

// The bit-code texts of the row named `label`.
std::string Codes(const uint8_t *image, size_t length, const char *label, const SfpDataTableEntry *table,
                  bool append) {
  char text[256] = {0};
  sfp::GetBitDataCodeTable(Row(image, length, label), image, length, table, text, sizeof text, append);
  return text;
}

std::string NoBlanks(std::string s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

void Text(const uint8_t *image, size_t length, const char *label, char *out, size_t outSize, bool trim) {
  sfp::GetSfpAsciiData(Row(image, length, label), image, length, out, outSize);
  if (trim) Trim(out);
}

Summary Build(const uint8_t *image, size_t length, bool xml) {
  using namespace sfp;
  Summary s;
  Text(image, length, "Vendor name", s.vendor, sizeof s.vendor, true);
  Text(image, length, "Vendor PN", s.partNumber, sizeof s.partNumber, !xml);
  Text(image, length, "Vendor Rev", s.revision, sizeof s.revision, false);
  Text(image, length, "Vendor SN", s.serial, sizeof s.serial, !xml);

  const std::string speedList = Codes(image, length, "FC Speed", FcSpeedTexts, true);
  std::string media, speed;
  if (getDataValue(image, static_cast<uint32_t>(length), "FC Speed 2") != 0) {
    media = NoBlanks(Codes(image, length, "FC Speed 2", FcSpeed2Codes, false)) + "-";
    speed = Codes(image, length, "FC Speed 2", FcSpeed2Texts, true) + speedList;
  } else {
    const uint32_t compliance = getDataValue(image, static_cast<uint32_t>(length), "SFF-8472 Compliance");
    const uint32_t extended = getDataValue(image, static_cast<uint32_t>(length), "Extended Compliance Codes");
    if (compliance <= 8 && (extended == 81 || extended == 82 || extended == 128)) {
      media = "6400-";
      speed = "6400 MBytes/Sec " + speedList;
    } else {
      media = NoBlanks(Codes(image, length, "FC Speed", FcSpeedCodes, false)) + "-";
      speed = speedList;
    }
  }
  media += NoBlanks(Codes(image, length, "FC Transmission Media", FcMediaCodes, false)) + "-";
  media += NoBlanks(Codes(image, length, "FC Transmitter Tech", FcTechnologyCodes, false)) + "-";
  media += NoBlanks(Codes(image, length, "FC Link Length", MediaLengthCodes(), false));

  s.noFcMedia = media.find("---") != std::string::npos;
  if (s.noFcMedia) {
    snprintf(s.ethernetType, sizeof s.ethernetType, "%s",
             Codes(image, length, "Ethernet Speed", EthernetTypeCodes, false).c_str());
    TrimBuf(s.ethernetType, ' ');
    snprintf(s.ethernetSpeed, sizeof s.ethernetSpeed, "%s",
             Codes(image, length, "Ethernet Speed", LibraryCodeTable(SfpEthernetSpeeds), true).c_str());
  }
  snprintf(s.mediaType, sizeof s.mediaType, "%s", media.c_str());
  snprintf(s.speed, sizeof s.speed, "%s", speed.c_str());
  s.maker = length >= 102 && memcmp(image + 96, SfpMakerTag, 6) == 0;
  return s;
}

// A code row of the summary through the field printer's single-code form.
void CodeRow(const uint8_t *image, size_t length, const char *label, bool xml) {
  sfp::PrintCodeRow(Row(image, length, label), image, length, xml);
}

std::string Esc(const char *text) { return sfp::XmlSafeText(text); }

struct Kind {
  const char *open, *unit, *close;
  bool power;
};
const Kind kKinds[5] = {
    {"\t<Temperature>", "\t<MeasuredTemperature>(C)</MeasuredTemperature>", "\t</Temperature>", false},
    {"\t<Voltage>", "\t<MeasuredVoltage>(V)</MeasuredVoltage>", "\t</Voltage>", false},
    {"\t<TxBias>", "\t<MeasuredTxBiasUnit>(mA)</MeasuredTxBiasUnit>", "\t</TxBias>", false},
    {"\t<TxPower>", "\t<MeasuredTxPowerUnit>(mW)</MeasuredTxPowerUnit>", "\t</TxPower>", true},
    {"\t<RxPower>", "\t<MeasuredRxPowerUnit>(mW)</MeasuredRxPowerUnit>", "\t</RxPower>", true},
};

void XmlNumber(const char *element, float value, bool power) {
  Line(power ? "\t<%s>%.4f</%s>" : "\t<%s>%.2f</%s>", element, static_cast<double>(value), element);
}

}  // namespace

extern "C" {

void PrintMediaInformation(const uint8_t *image, uint32_t length, int showMaker) {
  if (!image) return;
  const Summary s = Build(image, length, false);
  std::string media = s.mediaType, speed = s.speed;
  if (s.noFcMedia && s.ethernetType[0]) {
    media = s.ethernetType;
    speed = s.ethernetSpeed;
  }
  Line("%s", kDashes.c_str());
  Line("Media Information");
  Line("%s", kDashes.c_str());
  Line("%32s%s", "Vendor: ", s.vendor);
  CodeRow(image, length, "Connector", false);
  Line("%32s%s", "Media Type: ", media.c_str());
  Line("%32s%s", "Part Number: ", s.partNumber);
  Line("%32s%s", "Speed: ", speed.c_str());
  Line("%32s%s", "Revision: ", s.revision);
  Line("%32s%s", "Serial Number: ", s.serial);
  CodeRow(image, length, "Identifier", false);
  CodeRow(image, length, "Extended Compliance Codes", false);
  CodeRow(image, length, "Rate Identifier", false);
  if (showMaker) Line("%32s%s", "Zendar SFP Installed: ", s.maker ? "Yes" : "No");
  Line("%s", kDashes.c_str());
}

void XML_PrintMediaInformation(const uint8_t *image, uint32_t length, int showMaker) {
  if (!image) return;
  const Summary s = Build(image, length, true);
  std::string media = Esc(s.mediaType), speed = Esc(s.speed);
  if (s.noFcMedia) {
    media = "\t\t<Type>" + Esc(s.ethernetType) + "</Type>";
    speed = "\t\t<Speed>" + Esc(s.ethernetSpeed) + "</Speed>";
  }
  Line("\t<MediaInformation>");
  Line("\t\t<Vendor>%s</Vendor>", Esc(s.vendor).c_str());
  CodeRow(image, length, "Connector", true);
  Line("\t\t<MediaType>%s</MediaType>", media.c_str());
  Line("\t\t<PartNumber>%s</PartNumber>", Esc(s.partNumber).c_str());
  Line("\t\t<Speed>%s</Speed>", speed.c_str());
  Line("\t\t<Revision>%s</Revision>", Esc(s.revision).c_str());
  Line("\t\t<SerialNumber>%s</SerialNumber>", Esc(s.serial).c_str());
  CodeRow(image, length, "Identifier", true);
  CodeRow(image, length, "Extended Compliance Codes", true);
  CodeRow(image, length, "Rate Identifier", true);
  if (showMaker) Line("\t\t<ZendarSFPInstalled>%s</ZendarSFPInstalled>", s.maker ? "Yes" : "No");
  Line("\t</MediaInformation>");
}

void PrintSFPDMI(const uint8_t *image, uint32_t length, int showMaker) {
  if (!image) return;
  if (bXmlOutPut) {
    XML_PrintMediaInformation(image, length, showMaker);
    Line("\t<Diagnostics>");
    for (int kind = 1; kind <= 5; ++kind) {
      const Kind &k = kKinds[kind - 1];
      Line("%s", k.open);
      Line("%s", k.unit);
      XmlNumber("Value", getValueAt(0, kind), k.power);
      Line("\t<Status>%s</Status>", getDMIStatusAt(1, kind, ""));
      XmlNumber("HighAlarm", getValueAt(2, kind), k.power);
      XmlNumber("HighWarning", getValueAt(3, kind), k.power);
      XmlNumber("LowWarning", getValueAt(4, kind), k.power);
      XmlNumber("LowAlarm", getValueAt(5, kind), k.power);
      Line("%s", k.close);
    }
    Line("\t</Diagnostics>");
    return;
  }
  PrintMediaInformation(image, length, showMaker);
  if (GetSFPTableBitValue(image, length, "Diag Monitoring Type:", 0x40) == 0) return;
  Line("%28s%10s%12s%12s%12s", "Temperature", "Voltage", "Tx Bias", "Tx Power", "Rx Power");
  Line("%24s%12s%12s%12s%12s", "(C)", "(V)", "(mA)", "(mW)", "(mW)");
  Line("%28s%10s%12s%12s%12s", "--------------", "-------", "-------", "--------", "--------");
  auto valueRow = [](const char *label, int type) {
    Line("%14s%10.2f%13.2f%12.2f%12.4f%12.4f", label, static_cast<double>(getValueAt(type, 1)),
         static_cast<double>(getValueAt(type, 2)), static_cast<double>(getValueAt(type, 3)),
         static_cast<double>(getValueAt(type, 4)), static_cast<double>(getValueAt(type, 5)));
  };
  valueRow("Value ", 0);
  Line("%14s%10s%13s%12s%12s%12s", "Status ", getDMIStatusAt(1, 1, ""), getDMIStatusAt(1, 2, ""),
       getDMIStatusAt(1, 3, ""), getDMIStatusAt(1, 4, ""), getDMIStatusAt(1, 5, ""));
  valueRow("High Alarm ", 2);
  valueRow("High Warning ", 3);
  valueRow("Low Warning ", 4);
  valueRow("Low Alarm ", 5);
}

}  // extern "C"

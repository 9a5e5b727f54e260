// Decoding of the Read Diagnostic Parameters accept payload into text.
#include "diag/RdpDecoder.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/ByteOrder.h"
#include "core/CoreLog.h"

namespace rdp {

namespace {

constexpr char kDashLine[] = "---------------------------------";
constexpr size_t kLineSize = 256;

// The text buffer: lines are appended whole; the first line that does not
// fit closes the text, so no later line comes out of order.
class Text {
 public:
  Text(char *buf, size_t capacity) : buf_(buf), capacity_(capacity) {
    if (buf_ && capacity_) buf_[0] = '\0';
  }
  void Append(const char *line) {
    if (full_ || !buf_) return;
    const size_t n = strlen(line);
    if (used_ + n + 1 > capacity_) {
      full_ = true;
      return;
    }
    memcpy(buf_ + used_, line, n + 1);
    used_ += n;
  }
  void Line(const char *format, ...) __attribute__((format(printf, 2, 3))) {
    char line[kLineSize];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    Append(line);
  }

 private:
  char *buf_;
  size_t capacity_;
  size_t used_ = 0;
  bool full_ = false;
};

// One descriptor's words: the tag at the cursor, then its length, then its
// whole value words, read only as far as both the received bytes and the
// descriptor's own length reach. The cursor always points at the last word
// consumed.
class Descriptor {
 public:
  Descriptor(const uint8_t *payload, uint32_t length, uint32_t &cursor)
      : payload_(payload), length_(length), cursor_(cursor) {
    if (Fits(cursor_ + 4)) {
      cursor_ += 4;
      declared_ = Word(cursor_);
      const uint32_t room = (length_ - (cursor_ + 4)) / 4;
      words_ = declared_ / 4 < room ? declared_ / 4 : room;
    }
  }
  uint32_t Declared() const { return declared_; }
  uint32_t Words() const { return words_; }
  // The next value word (the caller stays below Words()).
  uint32_t Next() {
    cursor_ += 4;
    return Word(cursor_);
  }

 private:
  bool Fits(uint32_t offset) const { return offset <= length_ && length_ - offset >= 4; }
  uint32_t Word(uint32_t offset) const { return GetFourBytesRdpData(payload_, static_cast<int>(offset), 4); }
  const uint8_t *payload_;
  uint32_t length_;
  uint32_t &cursor_;
  uint32_t declared_ = 0;
  uint32_t words_ = 0;
};

uint16_t High(uint32_t w) { return static_cast<uint16_t>(w >> 16); }
uint16_t Low(uint32_t w) { return static_cast<uint16_t>(w & 0xFFFF); }

void Heading(Text &text, const char *title, bool leadingBlank = false) {
  if (leadingBlank) text.Append("\n");
  text.Line("%s\n", kDashLine);
  text.Line("%s\n", title);
  text.Line("%s\n", kDashLine);
}

// A character field: its label, the characters up to the first NUL, and the
// line end (kept even when a NUL cut the field short).
void CharField(Text &text, const char *label, const uint8_t *chars, size_t count, const char *end) {
  std::string line = label;
  for (size_t i = 0; i < count && chars[i]; ++i) line += static_cast<char>(chars[i]);
  line += end;
  text.Append(line.c_str());
}

void DecodeDiagParams(Text &text, Descriptor &d) {
  Heading(text, "Diagnostics Parameters Information", true);
  text.Line("Descriptor Tag: %s\n", "Link Service Request Information");
  text.Line("Descriptor Len: %d Bytes\n", static_cast<int>(d.Declared()));
  for (uint32_t i = 0; i < d.Words(); ++i) text.Line("Descriptor Value: 0x%08X\n", d.Next());
}

void DecodeSfpFlags(Text &text, uint16_t flags) {
  if ((flags & 0xF) == 1)
    text.Append("\tPort Tx Type: Short Wave Laser\n");
  else if ((flags & 0x3) == 0x3)
    text.Append("\tPort Tx Type: Long Wave Laser LL 1550 nm\n");
  else if (flags & 0x2)
    text.Append("\tPort Tx Type: Long Wave Laser LC 1310 nm\n");
  text.Line("\tConnector Type: %s\n", (flags & 0x50) == 0x50 ? "SFP+" : "Other");
  text.Line("\tOptical Port: %s\n", (flags & 0x10) ? "On" : "Off");
  text.Line("\tSFP Diagnostics Parameters not valid: %s\n", (flags & 0x20) ? "On" : "Off");
  if (flags & 0x8000)
    text.Line("\tFEC Active Port: %s\n", "On");
  else
    text.Line("\tFEC Active: %s\n", "Off");
}

void DecodeSfpDiag(Text &text, Descriptor &d) {
  Heading(text, "SFP Diagnostics Param Information");
  for (uint32_t i = 0; i < d.Words(); ++i) {
    const uint32_t w = d.Next();
    switch (i) {
      case 0:
        // The reading is a signed byte of whole degrees.
        text.Line("Temperature: %d (C)\n", static_cast<int>(static_cast<int8_t>(w >> 24)));
        text.Line("Vcc: %.09f V\n", CalculateVoltage(Low(w)));
        break;
      case 1:
        text.Line("Tx Bias: %.09f mA\n", CalculateTxBias(High(w)));
        text.Line("Tx Power: %.09f mW\n", CalculateTxRxPower(Low(w)));
        break;
      case 2:
        text.Line("Rx Power: %.09f mW\n", CalculateTxRxPower(High(w)));
        text.Line("SFP Flag: 0x%04X\n", Low(w));
        DecodeSfpFlags(text, Low(w));
        break;
      default: text.Line("Descriptor Value: 0x%08X\n", w);
    }
  }
}

void DecodePortSpeed(Text &text, Descriptor &d) {
  Heading(text, "Port Speed Information");
  for (uint32_t i = 0; i < d.Words(); ++i) {
    const uint32_t w = d.Next();
    char speeds[128];
    text.Line("Port Speed Capabilities: %s\n", DecodePortSpeedCapabilities(High(w), speeds, sizeof speeds));
    text.Line("Port Operating Speed: %d Gbps\n", DecodePortOperatingSpeed(Low(w)));
  }
}

void DecodeLinkErrorStatus(Text &text, Descriptor &d) {
  static const char *const kCounters[] = {
      "Link Failure Count: %d\n",           "Loss Of Sync Count: %d\n",          "Loss Of Signal Count: %d\n",
      "Primary Sequence Error Count: %d\n", "Invalid Transmit Word Count: %d\n", "Invalid CRC Count: %d\n",
  };
  Heading(text, "Link Error Status Block Information");
  for (uint32_t i = 0; i < d.Words(); ++i) {
    const uint32_t w = d.Next();
    if (i < 6) {
      text.Line(kCounters[i], static_cast<int32_t>(w));
    } else if (i == 6) {
      text.Line("PN Port Physical Type: 0x%08X\n", w);
      switch (w >> 30) {
        case 0: text.Line("%s\n", "\tNo information about Phy Type provided"); break;
        case 1: text.Line("%s\n", "\tThe sending VN_Port uses an FC-FS-3 PN_Port or PF Port"); break;
        case 2: text.Line("%s\n", "\tThe sending VN_Port uses a lossless Ethernet MAC"); break;
        default: break;
      }
    } else {
      text.Line("Link Error Status Block Value: 0x%08X\n", w);
    }
  }
}

bool AnyByte(const uint8_t *p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i]) return true;
  return false;
}

void PutWord(uint8_t *out, uint32_t w) {
  out[0] = static_cast<uint8_t>(w >> 24);
  out[1] = static_cast<uint8_t>(w >> 16);
  out[2] = static_cast<uint8_t>(w >> 8);
  out[3] = static_cast<uint8_t>(w);
}

void DecodePortName(Text &text, Descriptor &d) {
  Heading(text, "Port Name Information");
  uint8_t names[16] = {};
  for (uint32_t i = 0; i < d.Words(); ++i) {
    const uint32_t w = d.Next();
    if (i < 4)
      PutWord(names + 4 * i, w);
    else
      text.Line("Descriptor Value (%d): 0x%08X\n", static_cast<int>(i), w);
  }
  if (d.Words() > 0) {
    const char *fmt = "%s: %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x\n";
    const uint8_t *n = names, *p = names + 8;
    if (AnyByte(n, 8)) text.Line(fmt, "Node WWN", n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
    if (AnyByte(p, 8)) text.Line(fmt, "Port WWN", p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
  }
}

void DecodeFecStatus(Text &text, Descriptor &d) {
  Heading(text, "FEC Status Information");
  for (uint32_t i = 0; i < d.Words(); ++i) {
    const int32_t w = static_cast<int32_t>(d.Next());
    text.Line(i == 0   ? "Correctable Blocks: %d\n"
              : i == 1 ? "UnCorreatable Blocks: %d\n"
                       : "FEC Status Block Value: %d\n",
              w);
  }
}

void DecodeBufferCredits(Text &text, Descriptor &d) {
  Heading(text, "Buffer Credits Status Information");
  for (uint32_t i = 0; i < d.Words(); ++i) {
    const uint32_t w = d.Next();
    switch (i) {
      case 0: text.Line("FC Port Buffer To Buffer Credits: %d\n", static_cast<int32_t>(w)); break;
      case 1: text.Line("Attached FC Port Buffer To Buffer Credits: %d\n", static_cast<int32_t>(w)); break;
      case 2: text.Line("Nominal FC Port RTT: %d ns\n", static_cast<int32_t>(w)); break;
      default: text.Line("Buffer Credits Status Value: 0x%08X\n", w);
    }
  }
}

struct ThresholdLines {
  uint32_t flags;
  const char *element;
  const char *format;  // of the value
  float (*high)(uint16_t), (*low)(uint16_t), (*highWarning)(uint16_t), (*lowWarning)(uint16_t);
};

const ThresholdLines kThresholds[] = {
    {0x10000000, "Temperature", "%.02f", CalculateTemperatureHighAlarm, CalculateTemperatureLowAlarm,
     CalculateTemperatureHighWarning, CalculateTemperatureLowWarning},
    {0x20000000, "Voltage", "%.09f", CalculateVoltage, CalculateVoltage, CalculateVoltage, CalculateVoltage},
    {0x30000000, "Tx Bias", "%.09f", CalculateTxBias, CalculateTxBias, CalculateTxBias, CalculateTxBias},
    {0x40000000, "Tx Power", "%.09f", CalculateTxRxPower, CalculateTxRxPower, CalculateTxRxPower, CalculateTxRxPower},
    {0x50000000, "Rx Power", "%.09f", CalculateTxRxPower, CalculateTxRxPower, CalculateTxRxPower, CalculateTxRxPower},
};

void ThresholdLine(Text &text, const ThresholdLines &t, const char *which, float value) {
  char format[64];
  snprintf(format, sizeof format, "%%s %%s: %s\n", t.format);
  char line[kLineSize];
  snprintf(line, sizeof line, format, t.element, which, static_cast<double>(value));
  text.Append(line);
}

void DecodeOpticalElement(Text &text, Descriptor &d) {
  Heading(text, "Optical Element Data Information");
  uint32_t w[3] = {};
  for (uint32_t i = 0; i < d.Words(); ++i) {
    const uint32_t v = d.Next();
    if (i < 3)
      w[i] = v;
    else
      text.Line("Optical Element Data Descriptor Value: 0x%08X\n", v);
  }
  const uint16_t highAlarm = High(w[0]), lowAlarm = Low(w[0]), highWarning = High(w[1]), lowWarning = Low(w[1]);
  const uint32_t flags = w[2];
  for (const ThresholdLines &t : kThresholds) {
    if (t.flags != flags) continue;
    ThresholdLine(text, t, "High Alarm", t.high(highAlarm));
    ThresholdLine(text, t, "Low Alarm", t.low(lowAlarm));
    ThresholdLine(text, t, "High Warning", t.highWarning(highWarning));
    ThresholdLine(text, t, "Low Warning", t.lowWarning(lowWarning));
    return;
  }
  text.Line("Optical Element Function Flag [0x%02x]: 0x%02x\n", flags, highAlarm);
  text.Line("High Alarm: %.09f\n", static_cast<double>(CalculateTemperatureHighAlarm(highAlarm)));
  text.Line("Optical Element Function Flag [0x%02x] High Alarm: 0x%02x\n", flags, highAlarm);
  text.Line("Optical Element Function Flag [0x%02x] Low Alarm: 0x%02x\n", flags, lowAlarm);
  text.Line("Optical Element Function Flag [0x%02x] High Warning: 0x%02x\n", flags, highWarning);
  text.Line("Optical Element Function Flag [0x%02x] Low Warning: 0x%02x\n", flags, lowWarning);
}

// The product fields in wire order: vendor, part number, serial number
// (16 characters each), revision (4) and date (8).
constexpr size_t kProductWords = 15;

void ReadProduct(Descriptor &d, uint8_t fields[kProductWords * 4], Text *text) {
  for (uint32_t i = 0; i < d.Words(); ++i) {
    const uint32_t w = d.Next();
    if (i < kProductWords)
      PutWord(fields + 4 * i, w);
    else if (text)
      text->Line("Optical Product Data Descriptor Value: 0x%08X\n", w);
  }
}

void DecodeOpticalProduct(Text &text, Descriptor &d) {
  Heading(text, "Optical Product Data Information");
  uint8_t f[kProductWords * 4] = {};
  ReadProduct(d, f, &text);
  CharField(text, "Vendor Name: ", f, 16, "\n");
  CharField(text, "Part Number: ", f + 16, 16, "\n");
  CharField(text, "Serial Number: ", f + 32, 16, "\n");
  CharField(text, "Revision: ", f + 48, 4, "");
  CharField(text, "\nDate: ", f + 52, 8, "\n");
}

// The vendor name of the optical product descriptor at the cursor.
std::string SwitchVendor(const uint8_t *payload, uint32_t length, uint32_t &cursor) {
  Descriptor d(payload, length, cursor);
  uint8_t f[kProductWords * 4] = {};
  ReadProduct(d, f, nullptr);
  std::string vendor;
  for (size_t i = 0; i < 16 && f[i]; ++i) vendor += static_cast<char>(f[i]);
  return vendor + "\n";
}

}  // namespace

uint32_t GetFourBytesRdpData(const uint8_t *payload, int offset, uint16_t size) {
  if (!payload || size != 4 || offset < 0) return 0;
  return hbacore::Be32(payload + offset);
}

float CalculateVoltage(uint16_t raw) { return static_cast<float>(raw * 100) * 0.000001f; }
float CalculateTxBias(uint16_t raw) { return static_cast<float>(raw * 2) * 0.001f; }
float CalculateTxRxPower(uint16_t raw) { return static_cast<float>(raw) * 0.1f * 0.001f; }

float CalculateTemperatureHighAlarm(uint16_t raw) {
  if (raw & 0x100) return static_cast<float>(raw * 0.5) - 256;
  return static_cast<float>(raw & 0xFF);
}
float CalculateTemperatureHighWarning(uint16_t raw) { return CalculateTemperatureHighAlarm(raw); }

float CalculateAlarmWarning(uint16_t raw) {
  // A byte has no bit above 7, so a nonzero reading is taken as negative.
  const int b = raw & 0xFF;
  return b == 0 ? 0.0f : static_cast<float>(b - 256);
}
float CalculateTemperatureLowAlarm(uint16_t raw) { return CalculateAlarmWarning(raw); }
float CalculateTemperatureLowWarning(uint16_t raw) { return CalculateAlarmWarning(raw); }

namespace {
// Speeds of the mask bits 6 to 15, in Gb/s.
const uint16_t kBitSpeed[16] = {0, 0, 0, 0, 0, 0, 256, 128, 64, 32, 16, 8, 10, 4, 2, 1};
}  // namespace

char *DecodePortSpeedCapabilities(uint16_t mask, char *out, size_t size) {
  char local[128] = "";
  size_t used = 0;
  for (int bit = 0; bit < 16; ++bit) {
    if (!(mask & (1u << bit)) || !kBitSpeed[bit]) continue;
    used += static_cast<size_t>(snprintf(local + used, sizeof local - used, "%u ", kBitSpeed[bit]));
  }
  snprintf(local + used, sizeof local - used, "Gbps");
  if (out && size >= sizeof local) memcpy(out, local, sizeof local);
  return out;
}

uint16_t DecodePortOperatingSpeed(uint16_t mask) {
  for (int bit = 0; bit < 16; ++bit)
    if (mask & (1u << bit)) return kBitSpeed[bit];
  return 0;
}

void ParseRDPDataBuffer(const uint8_t *payload, uint32_t length, uint8_t *ciscoSwitch, char *text, size_t capacity) {
  Text out(text, capacity);
  if (!payload) {
    CoreLogMessage(CORE_MSG_WARNING, "PhysicalPortRDPCmdsProcessor::%s: pBuffer is NULL", "ParseRDPDataBuffer");
    return;
  }
  if (length < 4) return;
  const uint32_t listLength = GetFourBytesRdpData(payload, 0, 4);
  if (listLength <= 4) return;
  // Only whole words of the received bytes are read.
  auto inPayload = [length](uint32_t offset) { return offset <= length - 4; };

  for (uint32_t p = 4; p < listLength && inPayload(p); p += 4) {
    if (GetFourBytesRdpData(payload, static_cast<int>(p), 4) != kTagOpticalProduct) continue;
    uint32_t cursor = p;
    if (SwitchVendor(payload, length, cursor).find("CISCO") != std::string::npos && ciscoSwitch) *ciscoSwitch = 1;
    break;
  }

  for (uint32_t cursor = 4; cursor < listLength && inPayload(cursor); cursor += 4) {
    const uint32_t tag = GetFourBytesRdpData(payload, static_cast<int>(cursor), 4);
    void (*step)(Text &, Descriptor &) = nullptr;
    switch (tag) {
      case kTagLinkServiceRequest: step = DecodeDiagParams; break;
      case kTagSfpDiagnostics: step = DecodeSfpDiag; break;
      case kTagPortSpeed: step = DecodePortSpeed; break;
      case kTagLinkErrorStatus: step = DecodeLinkErrorStatus; break;
      case kTagPortName: step = DecodePortName; break;
      case kTagFecStatus: step = DecodeFecStatus; break;
      case kTagBufferCredits: step = DecodeBufferCredits; break;
      case kTagOpticalElement: step = DecodeOpticalElement; break;
      case kTagOpticalProduct: step = DecodeOpticalProduct; break;
      default:
        CoreLogMessage(CORE_MSG_DEBUG, "PhysicalPortRDPCmdsProcessor::%s: Unknown Descriptor Tag/Value 0x%08X",
                       "ParseRDPDataBuffer", tag);
        continue;
    }
    Descriptor d(payload, length, cursor);
    step(out, d);
    out.Append("\n");
  }
}

}  // namespace rdp

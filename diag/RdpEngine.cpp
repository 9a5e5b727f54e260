// The engine's Read Diagnostic Parameters request, command and display.
#include "diag/RdpEngine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "core/SdmDevice.h"
#include "core/ZdCalls.h"
#include "diag/HbaStatistics.h"
#include "diag/RdpDecoder.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

constexpr uint32_t kElsRdp = 0x18;
// Four words: the list length word, then one 12-byte descriptor made of a tag, a length and one
// value. CoreELSendRDP fills them by fixed byte offsets, so this size and those offsets change
// together.
constexpr uint32_t kRequestSize = 16;
constexpr uint32_t kNoDevice = 0x20000075;
constexpr uint32_t kNoMemory = 0x20000074;
using hbacore::kMaintenanceMode;
// Replaces whatever status CoreELSendRDP returned, so a caller of the command sees a single code
// for a failed send.
constexpr int kNotSent = 104;
constexpr int kOutOfMemory = 115;
// Keeps the byte count of a saved payload well inside 32 bits, which the casts to uint32_t in
// DisplayRDPInfoFromFile depend on.
constexpr off_t kLargestFile = 409600000;
constexpr size_t kReadChunk = 512;
constexpr char kDashLine[] = "---------------------------------";

void Print(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a fixed buffer: text past 511 characters is cut by vsnprintf, which still ends it
// with a zero byte.
void Print(const char *format, ...) {
  char line[512];
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  pafxPrint(line);
}

void Show(const std::string &text) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(1, text.c_str(), 0, 1, 1);
  else
    pafxPrint(text.c_str());
}

// Dumps bytes as hex rows, each led by the caller's name and the offset of its first byte; 20
// bytes at 16 per row give the offsets 0000 and 0010. perLine must not be 0, or i would stay put
// and the loop would not end.
void LogLines(const char *who, const uint8_t *b, uint32_t n, uint32_t perLine) {
  for (uint32_t i = 0; i < n; i += perLine) {
    char line[128];
    int at = snprintf(line, sizeof line, "%s %04x:", who, i);
    // snprintf returns the length it wanted, not the length it wrote, so at can pass the end of
    // line. The test on at stops the row before sizeof line - at could wrap to a huge size.
    for (uint32_t j = i; j < n && j < i + perLine && at < static_cast<int>(sizeof line); ++j)
      at += snprintf(line + at, sizeof line - at, " %02x", b[j]);
    CoreLogMessage(CORE_MSG_DEBUG, "%s", line);
  }
}

uint16_t High(uint32_t w) { return static_cast<uint16_t>(w >> 16); }
uint16_t Low(uint32_t w) { return static_cast<uint16_t>(w & 0xFFFF); }

// The descriptor at the cursor: its declared length and the value words
// that both the list length and the received bytes hold. The cursor ends
// on the last word read.
class Words {
 public:
  // Expects the cursor on the tag and moves it to the length word. With a tag at 4 and 508 bytes
  // received, the length is read at 8 and room is (508 - 12) / 4 = 124 words; a declared 12 bytes
  // gives a count of 3, a declared 4000 is held to 124. When tag and length do not both fit, the
  // cursor stays and both numbers remain 0.
  Words(const uint8_t *payload, uint32_t end, uint32_t &cursor) : payload_(payload), cursor_(cursor) {
    if (cursor_ + 8 <= end) {
      cursor_ += 4;
      declared_ = rdp::GetFourBytesRdpData(payload_, static_cast<int>(cursor_), 4);
      // The check above leaves cursor_ + 4 no larger than end, so this unsigned subtraction cannot
      // wrap. A partial word at the tail is dropped by the division.
      const uint32_t room = (end - (cursor_ + 4)) / 4;
      count_ = declared_ / 4 < room ? declared_ / 4 : room;
    }
  }
  // The sender's claim in bytes, meant for display; it can be larger than what Count() allows to
  // be read.
  uint32_t Declared() const { return declared_; }
  uint32_t Count() const { return count_; }
  // There is no bounds test here, so call it at most Count() times. Stepping first and reading
  // afterwards is what leaves the cursor on the last word read.
  uint32_t Next() {
    cursor_ += 4;
    return rdp::GetFourBytesRdpData(payload_, static_cast<int>(cursor_), 4);
  }

 private:
  const uint8_t *payload_;
  // A reference to the caller's own cursor, so reading values also advances the loop in
  // ParseRDPDataBuffer. A display function that read fewer than Count() words would leave the rest
  // to be taken for tags.
  uint32_t &cursor_;
  uint32_t declared_ = 0;
  uint32_t count_ = 0;
};

void Heading(const char *title, const char *name) {
  pafxPrint(kDashLine);
  pafxPrint(title);
  pafxPrint(kDashLine);
  Print("Descriptor Tag: %s", name);
}

void SfpFlagLines(uint16_t flags) {
  // The order of the tests matters: 0x3 contains bit 1, so the test for both bits has to come
  // before the test for bit 1 alone. Flags ending in 0x3 give the LL line and 0x2 the LC line; 0x0
  // or 0x4 match nothing and print no type.
  if ((flags & 0xF) == 1)
    pafxPrint("\tPort Tx Type: Short Wave Laser");
  else if ((flags & 0x3) == 0x3)
    pafxPrint("\tPort Tx Type: Long Wave Laser LL 1550 nm");
  else if (flags & 0x2)
    pafxPrint("\tPort Tx Type: Long Wave Laser LC 1310 nm");
  Print("\tConnector Type: %s", (flags & 0x50) == 0x50 ? "SFP+" : "Other");
  Print("\tOptical Port: %s", (flags & 0x10) ? "On" : "Off");
  Print("\tSFP Diagnostics Parameters not valid: %s", (flags & 0x20) ? "On" : "Off");
  if (!(flags & 0x80)) Print("\tConnector Type: %s", (flags & 0x40) ? "SFP+" : "Other");
  if (flags & 0x8000)
    Print("\tFEC Active Port: %s", "On");
  else
    Print("\tFEC Active: %s", "Off");
}

void LinkServiceRequest(Words &d) {
  Heading("Diagnostics Parameters Descriptor", "Link Service Request Information");
  Print("Descriptor Len: %u Bytes", d.Declared());
  for (uint32_t i = 0; i < d.Count(); ++i) Print("Descriptor Value: 0x%08X", d.Next());
}

void SfpDiagnostics(Words &d) {
  Heading("SFP Diagnostics Param Descriptor", "SFP Diagnostics");
  Print("Descriptor Length: %u Bytes", d.Declared());
  for (uint32_t i = 0; i < d.Count(); ++i) {
    const uint32_t w = d.Next();
    // Each of the first three words packs two 16-bit readings, high half first. The printed
    // degrees are the top byte alone: 0x1E008340 holds the temperature 0x1E00, shown as 30, and
    // the Vcc reading 0x8340. Further words have no meaning assigned and are shown raw.
    switch (i) {
      case 0:
        Print("Temperature: 0x%04X %d (C)", High(w), static_cast<int>(w >> 24));
        Print("Vcc: 0x%04X %.02f V", Low(w), static_cast<double>(rdp::CalculateVoltage(Low(w))));
        break;
      case 1:
        Print("Tx Bias: 0x%04X  %.04f mA", High(w), static_cast<double>(rdp::CalculateTxBias(High(w))));
        Print("Tx Power: 0x%04X %.04f mW", Low(w), static_cast<double>(rdp::CalculateTxRxPower(Low(w))));
        break;
      case 2:
        Print("Rx Power: 0x%04X %.04f mW", High(w), static_cast<double>(rdp::CalculateTxRxPower(High(w))));
        Print("SFP Flag: 0x%04X", Low(w));
        SfpFlagLines(Low(w));
        break;
      default: Print("Descriptor Value: 0x%08X", w);
    }
  }
}

void PortSpeed(Words &d) {
  Heading("Port Speed Descriptor", "Port Speed");
  Print("Descriptor Length: %u Bytes", d.Declared());
  for (uint32_t i = 0; i < d.Count(); ++i) {
    const uint32_t w = d.Next();
    // Declared inside the loop so that each word starts with an empty text.
    char speeds[128] = "";
    Print("Port Speed Capabilities: %s", rdp::DecodePortSpeedCapabilities(High(w), speeds, sizeof speeds));
    Print("Port Operating Speed: %d Gbps", rdp::DecodePortOperatingSpeed(Low(w)));
  }
}

void LinkErrorStatus(Words &d) {
  // Indexed by word position and used as format strings: each entry must take exactly one unsigned
  // value, and the number of entries must match the test i < 6 below.
  static const char *const kCounters[] = {
      "Link Failure Count: %u",           "Loss Of Sync Count: %u",          "Loss Of Signal Count: %u",
      "Primary Sequence Error Count: %u", "Invalid Transmit Word Count: %u", "Invalid CRC Count: %u",
  };
  Heading("Link Error Status Block Descriptor", "Link Error Status Block");
  Print("Descriptor Length: %u Bytes", d.Declared());
  for (uint32_t i = 0; i < d.Count(); ++i) {
    const uint32_t w = d.Next();
    if (i < 6) {
      Print(kCounters[i], w);
    } else if (i == 6) {
      Print("PN Port Physical Type: 0x%08X", w);
      // The top two bits select the type, so 0x40000000 gives 1. The value 3 gets no text beyond
      // the raw word already printed.
      switch (w >> 30) {
        case 0: pafxPrint("\tNo information about Phy Type provided"); break;
        case 1: pafxPrint("\tThe sending VN_Port uses an FC-FS-3 PN_Port or PF Port"); break;
        case 2: pafxPrint("\tThe sending VN_Port uses a lossless Ethernet MAC"); break;
        default: break;
      }
    } else {
      Print("Link Error Status Block Value: 0x%08X", w);
    }
  }
}

// Stores the most significant byte first whatever the host's byte order: 0x20000025 becomes 20 00
// 00 25. Names and text fields rely on this to come out in reading order.
void PutWord(uint8_t *out, uint32_t w) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(w >> (24 - 8 * i));
}

bool AnyByte(const uint8_t *p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i]) return true;
  return false;
}

void PortName(Words &d) {
  Heading("Port Name Descriptor", "Port Name");
  Print("Descriptor Length: %d Bytes", static_cast<int>(d.Declared()));
  // Words 0 and 1 form the node name, words 2 and 3 the port name. Words that a short descriptor
  // lacks stay zero, and a name of eight zero bytes is not printed, so a two-word descriptor shows
  // at most the node name.
  uint8_t names[16] = {};
  for (uint32_t i = 0; i < d.Count(); ++i) {
    const uint32_t w = d.Next();
    if (i < 4)
      PutWord(names + 4 * i, w);
    else
      Print("Descriptor Value (%u): 0x%08X", i, w);
  }
  const uint8_t *n = names, *p = names + 8;
  if (AnyByte(n, 8))
    Print("Node WWN: %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
  if (AnyByte(p, 8))
    Print("Port WWN: %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
}

// The meaning of a value comes from its position alone: word 0 correctable, word 1 uncorrectable,
// later ones unnamed.
void FecStatus(Words &d) {
  Heading("FEC Status Descriptor", "FEC Status");
  Print("Descriptor Length: %u Bytes", d.Declared());
  for (uint32_t i = 0; i < d.Count(); ++i)
    Print(i == 0 ? "Correctable Blocks: %u" : i == 1 ? "UnCorreatable Blocks: %u" : "FEC Status Block Value: %u",
          d.Next());
}

// Works by position like FecStatus. Whichever format is chosen receives the same single word, so
// each alternative must take one unsigned value.
void BufferCredits(Words &d) {
  Heading("Buffer Credits Status Descriptor", "Buffer Credit");
  Print("Descriptor Length: %u Bytes", d.Declared());
  for (uint32_t i = 0; i < d.Count(); ++i)
    Print(i == 0   ? "FC Port Buffer To Buffer Credits: %u"
          : i == 1 ? "Attached FC Port Buffer To Buffer Credits: %u"
          : i == 2 ? "Nominal FC Port RTT: %u ns"
                   : "Buffer Credits Status Value: 0x%08X",
          d.Next());
}

struct Element {
  // Compared with the whole third word of the descriptor, not a part of it: 0x10000001 does not
  // match 0x10000000 and falls to the general lines of OpticalElement.
  uint32_t type;
  const char *name;
  // Indexed in step with raw and kWhich in OpticalElement; changing the order in one place would
  // print a threshold under the wrong label.
  float (*convert[4])(uint16_t);  // high alarm, low alarm, high warning, low warning
};

// Temperature names a separate function for each threshold, while the other elements repeat one
// conversion four times. The high-warning entry is the engine's own function, defined further down
// with C linkage.
const Element kElements[] = {
    {0x10000000,
     "Temperature",
     {rdp::CalculateTemperatureHighAlarm, rdp::CalculateTemperatureLowAlarm, CalculateEngineTemperatureHighWarning,
      rdp::CalculateTemperatureLowWarning}},
    {0x20000000, "Voltage", {rdp::CalculateVoltage, rdp::CalculateVoltage, rdp::CalculateVoltage, rdp::CalculateVoltage}},
    {0x30000000, "Tx Bias", {rdp::CalculateTxBias, rdp::CalculateTxBias, rdp::CalculateTxBias, rdp::CalculateTxBias}},
    {0x40000000,
     "Tx Power",
     {rdp::CalculateTxRxPower, rdp::CalculateTxRxPower, rdp::CalculateTxRxPower, rdp::CalculateTxRxPower}},
    {0x50000000,
     "Rx Power",
     {rdp::CalculateTxRxPower, rdp::CalculateTxRxPower, rdp::CalculateTxRxPower, rdp::CalculateTxRxPower}},
};

void OpticalElement(Words &d) {
  Heading("Optical Element Data Descriptor", "Optical Element Data");
  Print("Descriptor Length: %u Bytes", d.Declared());
  // Zeroed so that a descriptor with fewer than three words still has defined thresholds; its type
  // is then 0, which matches no element.
  uint32_t w[3] = {}, last = 0;
  for (uint32_t i = 0; i < d.Count(); ++i) {
    last = d.Next();
    if (i < 3)
      w[i] = last;
    else
      Print("Optical Element Data Descriptor Value: 0x%08X", last);
  }
  // Two thresholds per word, alarms first: a first word of 0x4B00FB00 gives the high alarm 0x4B00
  // and the low alarm 0xFB00.
  const uint16_t raw[4] = {High(w[0]), Low(w[0]), High(w[1]), Low(w[1])};
  static const char *const kWhich[4] = {"High Alarm", "Low Alarm", "High Warning", "Low Warning"};
  for (const Element &e : kElements) {
    if (e.type != w[2]) continue;
    for (int t = 0; t < 4; ++t) {
      Print("%s %s: 0x%02x", e.name, kWhich[t], raw[t]);
      // Singles out the high warning of Rx Power for four decimals; the other converted thresholds
      // are shown with two.
      const bool fine = e.type == 0x50000000 && t == 2;
      Print(fine ? "%s %s: %.04f" : "%s %s: %.02f", e.name, kWhich[t], static_cast<double>(e.convert[t](raw[t])));
    }
    return;
  }
  // Reached when no element type matched. With exactly three words last equals w[2]; with more it
  // is the final word read.
  Print("Optical Element Function Flag [0x%02x]: 0x%02x", w[2], last);
  Print("High Alarm: %.02f", static_cast<double>(rdp::CalculateTemperatureHighAlarm(raw[0])));
  Print("Optical Element Function Flag [0x%02x] High Alarm: 0x%02x", w[2], raw[0]);
  Print("Optical Element Function Flag [0x%02x] Low Alarm: 0x%02x", w[2], raw[1]);
  Print("Optical Element Function Flag [0x%02x] High Warning: 0x%0x", w[2], raw[2]);
  Print("Optical Element Function Flag [0x%02x] Low Warning: 0x%02x", w[2], raw[3]);
}

// The 60 bytes that OpticalProduct cuts into fields: 16 + 16 + 16 + 4 + 8.
constexpr uint32_t kProductWords = 15;

// Shared by the vendor search, which keeps quiet about extra words, and by the display, which
// prints them. fields must hold 60 bytes. Words beyond the fifteenth are still read, so the cursor
// reaches the descriptor's end either way.
void ReadProduct(Words &d, uint8_t *fields, bool showRest) {
  for (uint32_t i = 0; i < d.Count(); ++i) {
    const uint32_t w = d.Next();
    if (i < kProductWords)
      PutWord(fields + 4 * i, w);
    else if (showRest)
      Print("Optical Product Data Descriptor Value: 0x%08X", w);
  }
}

// The fields carry no terminator, so the length comes from count. The text is handed on as a C
// string, so a zero byte inside a field ends the line there, while padding blanks are kept.
void CharLine(const char *label, const uint8_t *chars, size_t count) {
  std::string line = label;
  for (size_t i = 0; i < count; ++i) line += static_cast<char>(chars[i]);
  pafxPrint(line.c_str());
}

void OpticalProduct(Words &d) {
  Heading("Optical Product Data Descriptor", "Optical Product Data");
  Print("Descriptor Length: %u Bytes", d.Declared());
  uint8_t f[kProductWords * 4] = {};
  ReadProduct(d, f, true);
  CharLine("Vendor Name: ", f, 16);
  CharLine("Part Number: ", f + 16, 16);
  CharLine("Serial Number: ", f + 32, 16);
  CharLine("Revision: ", f + 48, 4);
  CharLine("Date: ", f + 52, 8);
}

}  // namespace

extern "C" {

// With bit 8 clear the high byte is the temperature, so 0x4600 gives 70. With bit 8 set, as in
// 0x4700, the reading goes through the high-alarm conversion.
float CalculateEngineTemperatureHighWarning(uint16_t raw) {
  if (raw & 0x100) return rdp::CalculateTemperatureHighAlarm(raw);
  return static_cast<float>(raw >> 8);
}

// Goes over the list twice: first to find the vendor for the flag, then to display each known
// descriptor. *vendorFlag is set but not cleared here, so the caller initialises it; a null
// vendorFlag is accepted. A payload too short for the list length word returns 0 with nothing
// printed.
int ParseRDPDataBuffer(const uint8_t *payload, uint32_t size, uint8_t *vendorFlag) {
  if (!payload) return -1;
  if (size < 4) return 0;
  const uint32_t listLength = rdp::GetFourBytesRdpData(payload, 0, 4);
  Print("Diagnostics Parameters Descriptor List Length: %u Bytes", listLength);
  if (listLength <= 4) return 0;
  // Tags are looked for below the list length; no word is read beyond the
  // received bytes.
  const uint32_t end = size;
  // Steps word by word, independent of the descriptor lengths, and stops at the first optical
  // product tag.
  for (uint32_t p = 4; p + 4 <= end && p < listLength; p += 4) {
    if (rdp::GetFourBytesRdpData(payload, static_cast<int>(p), 4) != rdp::kTagOpticalProduct) continue;
    // A copy, because Words moves the cursor it is given and p belongs to the loop.
    uint32_t cursor = p;
    Words d(payload, end, cursor);
    uint8_t f[kProductWords * 4 + 1] = {};
    ReadProduct(d, f, false);
    // Cuts the text after the 16-byte vendor field, so the search cannot match in the part number
    // that follows directly.
    f[16] = 0;
    if (strstr(reinterpret_cast<const char *>(f), "CISCO") && vendorFlag) *vendorFlag = 1;
    break;
  }
  // A display function leaves the cursor on its last value, and the step of 4 then reaches the
  // next tag. A tag at 4 with 12 declared bytes has its length at 8 and values at 12, 16 and 20,
  // so the next tag is read at 24.
  for (uint32_t cursor = 4; cursor + 4 <= end && cursor < listLength; cursor += 4) {
    const uint32_t tag = rdp::GetFourBytesRdpData(payload, static_cast<int>(cursor), 4);
    void (*show)(Words &) = nullptr;
    switch (tag) {
      case rdp::kTagLinkServiceRequest: show = LinkServiceRequest; break;
      case rdp::kTagSfpDiagnostics: show = SfpDiagnostics; break;
      case rdp::kTagPortSpeed: show = PortSpeed; break;
      case rdp::kTagLinkErrorStatus: show = LinkErrorStatus; break;
      case rdp::kTagPortName: show = PortName; break;
      case rdp::kTagFecStatus: show = FecStatus; break;
      case rdp::kTagBufferCredits: show = BufferCredits; break;
      case rdp::kTagOpticalElement: show = OpticalElement; break;
      case rdp::kTagOpticalProduct: show = OpticalProduct; break;
      default:
        CoreLogMessage(CORE_MSG_DEBUG, "ParseRDPDataBuffer:  Unknown Descriptor Tag/Value 0x%08X", tag);
        // Moves on by a single word instead of using the unknown descriptor's length, so its
        // length and values are tested as tags in turn.
        continue;
    }
    Words d(payload, end, cursor);
    show(d);
    pafxPrint("");
  }
  return 0;
}

// Looks up the port's own address, builds the request around it, sends it and copies the reply
// out. The reply goes into a private buffer first, so the caller's memory is untouched when the
// send fails. A block allocated here belongs to the caller.
uint32_t CoreELSendRDP(SDMDevice *device, uint8_t **payload, uint32_t *payloadSize) {
  if (!device) return kNoDevice;
  if (!payload || !payloadSize) return SD_STATUS_INVALID_PARAMETER;
  HbaDevicePortProperty property;
  memset(&property, 0, sizeof property);
  uint32_t status = ZdCall(SDGetHbaDevicePortProperty, device->DeviceHandle, 0u, &property);
  if (status != 0) {
    CoreLogMessage(CORE_MSG_DEBUG, "CoreELSendRDP: SDGetHbaDevicePortProperty failed: 0x%x", status);
    return status;
  }
  auto *request = static_cast<uint8_t *>(CoreZMalloc(kRequestSize));
  if (!request) {
    CoreLogMessage(CORE_MSG_DEBUG, "CoreELSendRDP: Failed to allocate pReqData buffer\n");
    return kNoMemory;
  }
  auto *reply = static_cast<uint8_t *>(CoreZMalloc(rdp::kPayloadSize));
  if (!reply) {
    CoreLogMessage(CORE_MSG_DEBUG, "CoreELSendRDP: Failed to allocate pRspData buffer\n");
    CoreFree(request);
    return kNoMemory;
  }
  // The numbers are big-endian words, so a small value sits in the fourth byte. 12 counts what
  // follows this word: tag, length and value. The 3-byte port id fills the low bytes of the last
  // word, so the id 01 0A 00 ends up as 00 01 0A 00.
  request[3] = 12;  // descriptor list length
  request[7] = 3;   // the requesting port's id descriptor
  request[11] = 4;
  memcpy(request + 13, property.PortId, 3);
  SdElsAddress to;
  memset(&to, 0, sizeof to);
  to.AddressType = SD_ADDRESS_PORT_ID;
  // 0xFFFFFE is the well-known Fibre Channel address of the fabric port's login service, so the
  // switch port is reached without discovering its address first.
  to.Address[0] = 0xFF;
  to.Address[1] = 0xFF;
  to.Address[2] = 0xFE;
  // Passed by address: it goes in as the capacity of reply and is used afterwards as the number of
  // bytes received.
  uint32_t size = rdp::kPayloadSize;
  status = ZdCall(SDSendElsPassThru, device->DeviceHandle, 0u, &to, request, kRequestSize, reply, &size, kElsRdp);
  if (status != 0) {
    CoreLogMessage(CORE_MSG_DEBUG, "CoreELSendRDP: SDSendElsPassThru failed: %s", SDGetErrorString(status));
  } else {
    // The payload handed on never exceeds the buffer it was received in.
    if (size > rdp::kPayloadSize) size = rdp::kPayloadSize;
    // A buffer supplied by the caller is used as it is; its size is not passed in, so it must hold
    // kPayloadSize bytes. An empty reply still asks for one byte, so success does not depend on a
    // zero-size allocation.
    if (!*payload) {
      *payload = static_cast<uint8_t *>(CoreZMalloc(size ? size : 1));
      if (!*payload) {
        CoreLogMessage(CORE_MSG_DEBUG, "CoreELSendRDP: Failed to allocate the payload buffer");
        status = kNoMemory;
      }
    }
    // Tested again because the allocation above may have replaced the successful status.
    if (status == 0) {
      memcpy(*payload, reply, size);
      *payloadSize = size;
      LogLines("CoreELSendRDP", reply, size, 8);
    }
  }
  CoreFree(request);
  CoreFree(reply);
  return status;
}

// Refuses a port in maintenance mode before anything is sent, then runs request, header and
// display in that order. The display's result is not passed on.
int SendRDPFromAdapterToSwitch(SDMDevice *device) {
  if (!device) return -1;
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    Show(hbacore::MaintenanceModeText(device));
    return kMaintenanceMode;
  }
  // Null asks CoreELSendRDP for a new block, which this function then owns and releases at the
  // end.
  uint8_t *payload = nullptr;
  uint32_t size = 0;
  const uint32_t status = CoreELSendRDP(device, &payload, &size);
  int result = 0;
  if (status != 0) {
    Show(hbacore::InstanceModelText("Unable to send RDP request from HBA %u (%s)", device));
    result = kNotSent;
  } else {
    LogLines("SendRDPFromAdapterToSwitch", payload, size, 16);
    PrintHBAHeader(device);
    uint8_t vendor = 0;
    ParseRDPDataBuffer(payload, size, &vendor);
  }
  CoreFree(payload);
  return result;
}

int DisplayRDPInfoFromFile(const char *path) {
  if (!path) return -1;
  const int fd = CoreOpenRegularFile(path, O_RDONLY, 0);
  if (fd < 0) {
    CoreLogMessage(CORE_MSG_DEBUG, "DisplayRDPInfoFromFile: Unable to open %s", path);
    return -1;
  }
  struct stat st;
  // Checks the open descriptor rather than the path, so the answer is about the very file that
  // will be read. The size taken here also fixes the buffer's capacity.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargestFile || st.st_size == 0) {
    CoreLogMessage(CORE_MSG_DEBUG, "DisplayRDPInfoFromFile: %s is empty, too long or not a file", path);
    close(fd);
    return -1;
  }
  const size_t capacity = static_cast<size_t>(st.st_size);
  auto *buffer = static_cast<uint8_t *>(CoreZMalloc(capacity));
  if (!buffer) {
    CoreLogMessage(CORE_MSG_DEBUG, "Out of Memory.");
    close(fd);
    return kOutOfMemory;
  }
  size_t got = 0;
  int result = 0;
  while (got < capacity) {
    // The last chunk shrinks to what is left, so a read cannot run past the buffer: 1300 bytes are
    // asked for as 512, 512 and 276.
    const size_t want = capacity - got < kReadChunk ? capacity - got : kReadChunk;
    const ssize_t n = read(fd, buffer + got, want);
    if (n < 0) {
      CoreLogMessage(CORE_MSG_DEBUG, "DisplayRDPInfoFromFile: Failed to read the %s file!", path);
      result = -1;
      break;
    }
    // The file may have become shorter since fstat; the display then works with got, the bytes
    // really read, not with capacity.
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (result == 0) {
    LogLines("DisplayRDPInfoFromFile", buffer, static_cast<uint32_t>(got), 16);
    uint8_t vendor = 0;
    result = ParseRDPDataBuffer(buffer, static_cast<uint32_t>(got), &vendor);
  }
  close(fd);
  CoreFree(buffer);
  return result;
}

}  // extern "C"

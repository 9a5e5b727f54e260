/*
 * Decides whether a port can serve a congestion command and builds the text such a command shows.
 * CheckCongestionPort runs first and hands back the port entry; a display then fills a DisplayText
 * line by line, reading counters from the port's property record with PortU16 and PortU32.
 * WriteTextDocument sends the finished text out, while WriteErrorDocument covers the failures. The
 * text buffer belongs to its DisplayText and is freed with it.
 */
#include "plugin/port/PortCongestionSupport.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "plugin/port/PortCommand.h"
#include "plugin/port/PortConfigSupport.h"
#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/TraceLog.h"

namespace portscm {

namespace {
constexpr size_t kDriverAttributesOffset = 52;
constexpr uint32_t kAnswerMaintenanceMode = 150;
}  // namespace

// Copied with memcpy because the property record is a byte array and the offset need not suit a
// 32-bit read. The value is taken in host byte order.
uint32_t DriverAttributes(const ZDUAPISDMDevice &d) {
  uint32_t v;
  memcpy(&v, d.DeviceDriverProperty + kDriverAttributesOffset, sizeof v);
  return v;
}

bool IsCongestionFamily(const ZDUAPISDMDevice &d) {
  const HbaDeviceChipProperty chip = ChipPropertyOf(d.DeviceChipProperty);
  return IsSarnickFamily(chip) || IsVarekFamily(chip) || IsDovoFamily(chip);
}

// The offset is not checked; the caller must leave two bytes inside the record, and four for
// PortU32.
uint16_t PortU16(const ZDUAPISDMDevice &d, size_t offset) {
  uint16_t v;
  memcpy(&v, d.DevicePortProperty + offset, sizeof v);
  return v;
}

uint32_t PortU32(const ZDUAPISDMDevice &d, size_t offset) {
  uint32_t v;
  memcpy(&v, d.DevicePortProperty + offset, sizeof v);
  return v;
}

// Each step relies on the one before, and the library is asked last, once the cheaper checks have
// passed. *entry may be set even when a later check fails, so only CMD_SUCCESS makes the port fit
// for use.
CmdStatus CheckCongestionPort(const char *cls, const char *fn, CmdWords &words, uint32_t requiredBits,
                              CoreProtocolEntry **entry, CmdStatus readFailed) {
  CmdStatus status = portcmd::ResolvePort(cls, fn, words, portcmd::VirtualPort::kAllow, entry);
  if (status != CMD_SUCCESS) return status;
  ZDUAPISDMDevice *port = &(*entry)->Device;
  if (!IsCongestionFamily(*port)) {
    TraceLogLevel(1, "%s::%s: SCM feature not supported for this adapter.", cls, fn);
    return portcmd::NotSupportedUnlessUnread(cls, fn, *port, readFailed);
  }
  // One of the required bits is enough: with kDriverScm | kDriverScmV2 a driver that sets only bit
  // 26 passes.
  if ((DriverAttributes(*port) & requiredBits) == 0) {
    TraceLogLevel(1, "%s::%s: Driver/Firmware does not support SCM.", cls, fn);
    return 45;
  }
  if (portcmd::IsVirtualPort(*port)) {
    TraceLogLevel(1, "%s::%s: Command not supported for vport", cls, fn);
    return CMD_NOT_SUPPORTED_VPORT;
  }
  uint8_t enabled = 0;
  ZDUAPI_STATUS e = ZDUAPI_SUCCESS;
  // When the file cannot be opened the call is not made and e still reads as success, so the
  // returned bool has to be tested before e.
  if (!portcfg::WithLibraryOutput(cls, fn, "", [&] { e = ZDUAPI_IsHSCMFeatureEnabled(port, &enabled); }))
    return CMD_FILE_NOT_FOUND;
  if (e != ZDUAPI_SUCCESS) {
    TraceLogLevel(1, "%s::%s: Get HSCM feature failed err=%d", cls, fn, static_cast<int>(e));
    return e == kAnswerMaintenanceMode ? CMD_MAINTENANCE_MODE : CMD_READ_FAILED;
  }
  if (enabled == 0) {
    TraceLogLevel(1, "%s::%s: HSCM feature is disabled", cls, fn);
    return CMD_FEATURE_DISABLED;
  }
  return CMD_SUCCESS;
}

// The allocation can fail without an error here: Line then only traces, and callers ask
// Allocated() before showing the text.
DisplayText::DisplayText(size_t size, const char *className, const char *fn)
    : m_text(static_cast<char *>(calloc(size, 1))), m_size(size), m_class(className), m_fn(fn) {}

DisplayText::~DisplayText() { free(m_text); }

void DisplayText::Line(const char *format, ...) {
  std::string line;
  va_list ap;
  va_start(ap, format);
  FormatStringV(line, format, ap);
  va_end(ap);
  // Traced before the size test, so a line that is dropped from the buffer still appears in the
  // trace.
  TraceLogLevel(1, "%s::%s: %s", m_class, m_fn, line.c_str());
  // The >= keeps the last byte zero as the terminator. With size 10 and 4 used, a line of 5
  // characters fits and one of 6 is dropped. A dropped line leaves m_used alone, so a shorter one
  // after it can still be stored.
  if (!m_text || m_used + line.size() >= m_size) return;
  memcpy(m_text + m_used, line.data(), line.size());
  m_used += line.size();
}

void DisplayText::PortLines(const CoreProtocolEntry &entry) {
  const uint8_t *n = entry.WWNN, *p = entry.WWPN;
  const uint8_t *id = entry.Device.DevicePortProperty + 8;
  const uint8_t state = entry.Device.DevicePortProperty[12];
  Line("%s: %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x\n", "Node Name", n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
  Line("      %s: %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x\n", "Port Name", p[0], p[1], p[2], p[3], p[4], p[5], p[6],
       p[7]);
  Line("      %s: %02x:%02x:%02x\n", "Port Id", id[0], id[1], id[2]);
  Line("      %s: %s\n", "Port State", state == 1 ? cstr::kOnline : state == 3 ? cstr::kOffline : cstr::kUnknown);
}

void WriteTextDocument(Serializer &out, int mode, const char *structure, const char *listField,
                       const char *listStructure, const DisplayText &text) {
  out.BeginOutput(mode);
  out.BeginStructure(structure);
  out.WriteStringField(cstr::kMessage, cstr::kSuccess);
  out.WriteTextBlockList(listField, listStructure, text.Text(), text.Used());
  out.EndStructure();
  out.EndOutput();
}

void WriteErrorDocument(Serializer &out, int mode, const char *cls, const char *structure, const char *listField,
                        const char *message) {
  // The structure only borrows the caller's strings for this call. The :: on the call below picks
  // the runtime's writer over this function of the same name.
  const ErrorDocument doc = {cls, structure, listField, nullptr, false, false};
  ::WriteErrorDocument(out, mode, doc, message);
}

const char *SeverityText(uint8_t severity) {
  switch (severity) {
    case 0xF1: return cstr::kWarning;
    case 0xF7: return cstr::kAlarm;
    case 0: return cstr::kNone;
    default: return cstr::kReserved;
  }
}

}  // namespace portscm

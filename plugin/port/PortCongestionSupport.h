// What the congestion namespaces (scmstats, scmchk) share: the checks of
// the port before any verb, the text that a display builds line by line in
// a buffer of fixed size, and the document that carries that text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "plugin/runtime/CmdProcessor.h"
#include "zduapi/src/zduapi.h"

namespace portscm {

constexpr uint32_t kDriverScm = 1u << 23;
constexpr uint32_t kDriverScmV2 = 1u << 26;
constexpr uint32_t kDriverIoThrottling = 1u << 31;

// Port property members of congestion management.
enum : size_t {
  kCurrentEvents = 84,
  kLinkEventType = 86,
  kLinkEventThreshold = 88,
  kDeliveryNotification = 92,
  kCongestionEventType = 94,
  kCongestionEventPeriod = 96,
  kCongestionSeverity = 100,
  kFabricConnectionFlags = 101,
  kCurrentState = 102,
  kVirtualLaneState = 103,
  kSecondsSinceLastEvent = 104,
  kLinkIntegrityEvents = 108,
  kDeliveryNotificationEvents = 109,
  kIoThrottlingState = 110,
};

uint32_t DriverAttributes(const ZDUAPISDMDevice &d);
// The adapter families with congestion management.
bool IsCongestionFamily(const ZDUAPISDMDevice &d);
uint16_t PortU16(const ZDUAPISDMDevice &d, size_t offset);
uint32_t PortU32(const ZDUAPISDMDevice &d, size_t offset);

// The checks of every verb in order: the port of the first word (its
// resolver's status), one of the three families (35; readFailed when the
// port's chip property was not read, so its family is unknown), the driver bits
// (45 when none of requiredBits is set), not a virtual port (51), the
// feature enabled in the port's NVRAM (19 no library output file, 60
// maintenance mode, 13 the query failed, 52 disabled). 0 or the status.
CmdStatus CheckCongestionPort(const char *className, const char *fn, CmdWords &words, uint32_t requiredBits,
                              CoreProtocolEntry **entry, CmdStatus readFailed = CMD_READ_FAILED);

// The text of a display: a zero-filled buffer of a fixed size; a line that
// does not fit is dropped. Each line is traced.
class DisplayText {
 public:
  DisplayText(size_t size, const char *className, const char *fn);
  ~DisplayText();
  DisplayText(const DisplayText &) = delete;
  DisplayText &operator=(const DisplayText &) = delete;
  bool Allocated() const { return m_text != nullptr; }
  void Line(const char *format, ...) __attribute__((format(printf, 2, 3)));
  // The four lines every display starts with: names, port id, port state.
  void PortLines(const CoreProtocolEntry &entry);
  const char *Text() const { return m_text; }
  size_t Used() const { return m_used; }

 private:
  char *m_text;
  size_t m_size;
  size_t m_used = 0;
  const char *m_class;
  const char *m_fn;
};

// The document of a display: structure, "Message" "Success", the list field
// with one list structure holding "Data".
void WriteTextDocument(Serializer &out, int mode, const char *structure, const char *listField,
                       const char *listStructure, const DisplayText &text);
// The error document: structure, "Message", the empty list field.
void WriteErrorDocument(Serializer &out, int mode, const char *className, const char *structure,
                        const char *listField, const char *message);

// "Healthy"-style words of the severity byte.
const char *SeverityText(uint8_t severity);

}  // namespace portscm

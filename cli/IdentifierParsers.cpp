// The engine's identifier and address parsers.
#include "cli/IdentifierParsers.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "cli/ParseMessage.h"
#include "core/CoreLog.h"
#include "core/HexDigits.h"
#include "output/EngineServices.h"
#include "zduapi/src/common/src/utils.h"

namespace {

constexpr int kBadAdapter = 130;
constexpr int kBadPortId = 131;
constexpr int kBadTargetName = 132;
constexpr int kBadLun = 133;
constexpr int kMaxInstance = 128;
constexpr int kBadAddress = 583;

// Leaves the message and returns the status.
#define REFUSE(status, ...) (hbacore::SetParseError(__VA_ARGS__), (status))

size_t lengthOf(const char *text) { return text ? strlen(text) : 0; }
bool isNameLength(size_t n) { return n == 16 || n == 23; }
bool isPortIdLength(size_t n) { return n == 6 || n == 8; }

}  // namespace

extern "C" {

int ParseHBAId(const char *text) {
  if (lengthOf(text) == 0) {
    bParseErr = 1;
    return kBadAdapter;
  }
  if (striscmp(text, "all") == 0) {
    bAllHBA = 1;
    return 0;
  }
  if (isNameLength(strlen(text))) return RetrieveAdapterWWN(text);
  return RetrieveAdapterNumber(text);
}

int RetrieveAdapterWWN(const char *text) {
  if (WWNatoi(text, deviceWWPortName) == 0) {
    bSearchByDevWWPN = 1;
    return 0;
  }
  const uint8_t *w = deviceWWPortName;
  return REFUSE(kBadAdapter, "Unable to find the specified HBA (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!", w[0],
                w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

int RetrieveAdapterNumber(const char *text) {
  deviceNumber = CheckNumber(text);
  if (deviceNumber < 0) {
    deviceNumber = -1;
    return REFUSE(kBadAdapter, "Invalid HBA number!");
  }
  if (deviceNumber > kMaxInstance) return REFUSE(kBadAdapter, "HBA instance number must be from 0 to %d!", kMaxInstance);
  bSearchByDevNumber = 1;
  return 0;
}

int ParseTargetId(const char *text) {
  size_t n = lengthOf(text);
  if (n == 0) {
    bAllTarget = 1;
    return 0;
  }
  if (isNameLength(n)) return RetrieveTargetWWPN(text);
  if (isPortIdLength(n)) return RetrieveTargetPortId(text);
  return REFUSE(kBadPortId, "Invalid Port ID!");
}

int RetrieveTargetWWPN(const char *text) {
  if (WWNatoi(text, targetWWPortName) != 0) return REFUSE(kBadTargetName, "Invalid World Wide Port Name!");
  bSearchByTargetWWPN = 1;
  return 0;
}

int RetrieveTargetWWNN(const char *text) {
  if (WWNatoi(text, targetWWNodeName) != 0) return REFUSE(kBadTargetName, "Invalid World Wide Node Name!");
  bSearchByTargetWWNN = 1;
  return 0;
}

int RetrieveTargetPortId(const char *text) {
  if (PortIDatoi(text, targetPortID) != 0) return REFUSE(kBadPortId, "Invalid Port ID!");
  bSearchByTargetPortID = 1;
  return 0;
}

int ParseLunId(const char *text) {
  if (lengthOf(text) == 0) {
    bAllLun = 1;
    return 0;
  }
  int value = CheckLunID(text);
  if (value < 0) return REFUSE(kBadLun, "Invalid LUN ID!");
  lunID = static_cast<int16_t>(value);
  return 0;
}

int ParseTargetWWN(const char *nodeName, const char *portName) {
  if (RetrieveTargetWWNN(nodeName) != 0) return kBadTargetName;
  if (RetrieveTargetWWPN(portName) != 0) return kBadTargetName;
  return 0;
}

int ParseTargetWWNAndLunId(const char *nodeName, const char *portName, const char *lun) {
  int rc = ParseTargetWWN(nodeName, portName);
  if (rc != 0) return rc;
  int value = CheckLunID(lun);
  if (value < 0) return REFUSE(kBadLun, "Invalid LUN ID!");
  lunID = static_cast<int16_t>(value);
  return 0;
}

int inet_aton1(const char *text, uint32_t *addr) {
  if (!text) return 0;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  uint32_t parts[3];
  int dotted = 0;
  uint32_t value = 0;
  bool wide = false;  // the part passed 32 bits
  for (;;) {
    if (!isdigit(*p)) return 0;  // every part starts with a digit
    unsigned base = 10;
    if (*p == '0') {
      ++p;
      base = 8;
      if (*p == 'x' || *p == 'X') {
        base = 16;
        ++p;
        if (!isxdigit(*p)) return 0;
      }
    }
    value = 0;
    wide = false;
    for (;; ++p) {
      const int d = hbacore::HexDigitValue(*p);
      if (d < 0 || (d > 9 && base != 16)) break;
      const unsigned digit = static_cast<unsigned>(d);
      if (digit >= base) return 0;
      uint64_t next = static_cast<uint64_t>(value) * base + digit;
      if (next > 0xFFFFFFFFull) wide = true;
      value = static_cast<uint32_t>(next);
    }
    if (*p != '.') break;
    if (dotted == 3 || wide || value > 0xFF) return 0;
    parts[dotted++] = value;
    ++p;
    if (*p == '\0') return 0;  // a trailing '.'
  }
  if (*p != '\0' && (*p >= 0x80 || !isspace(*p))) return 0;
  static const uint32_t kLastMax[] = {0xFFFFFFFFu, 0xFFFFFFu, 0xFFFFu, 0xFFu};
  if (dotted > 0 && (wide || value > kLastMax[dotted])) return 0;
  uint32_t host = value;
  for (int i = 0; i < dotted; ++i) host |= parts[i] << (24 - 8 * i);
  if (addr) *addr = htonl(host);
  return 1;
}

int validate_ip(const char *text) {
  if (!text || !*text) return kBadAddress;
  int dots = 0;
  for (const char *p = text; *p; ++p) {
    if (*p != '.') continue;
    if (++dots == 3) return isdigit(static_cast<unsigned char>(p[1])) ? 0 : kBadAddress;
  }
  return dots == 2 ? 0 : kBadAddress;
}

uint32_t parse_inetaddr(const char *text) {
  uint32_t address = 0;
  if (inet_aton1(text, &address)) return address;
  PADMLogMessage(CORE_MSG_DEBUG, "Invalid IP address `%s'.", text ? text : "");
  return kBadAddress;
}

}  // extern "C"

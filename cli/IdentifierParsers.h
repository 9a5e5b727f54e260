// The engine's identifier parsers: the adapter port, target and LUN texts of
// a command line turned into the selection fields of the engine state, and
// three IPv4 address helpers. A refused text sets bParseErr and leaves its
// one message in g_ParseErrorMessage for the caller to print.
#pragma once

#include <cstdint>

extern "C" {

// "ALL" (any case) selects all adapters, 16 or 23 characters a WWPN, any
// other non-empty text an instance number. 0, or 130 when refused (an empty
// text is refused without a message).
int ParseHBAId(const char *text);
// 0 with deviceWWPortName and bSearchByDevWWPN set; 130 with "Unable to find
// the specified HBA (WWPN ...)!" naming the bytes converted so far.
int RetrieveAdapterWWN(const char *text);
// 0 with deviceNumber (and bSearchByDevNumber for 0 to 128); 130 with
// "Invalid HBA number!" (deviceNumber -1) or the range message.
int RetrieveAdapterNumber(const char *text);
// 16 or 23 characters a WWPN, 6 or 8 a port id, empty all targets; 0, or 131
// "Invalid Port ID!" / 132 for a bad WWPN.
int ParseTargetId(const char *text);
// 0 with targetWWPortName and bSearchByTargetWWPN; 132 "Invalid World Wide
// Port Name!".
int RetrieveTargetWWPN(const char *text);
// 0 with targetWWNodeName and bSearchByTargetWWNN; 132 "Invalid World Wide
// Node Name!".
int RetrieveTargetWWNN(const char *text);
// 0 with targetPortID and bSearchByTargetPortID; 131 "Invalid Port ID!".
int RetrieveTargetPortId(const char *text);
// Non-empty: the decimal LUN into lunID; empty: all LUNs. 133 "Invalid LUN
// ID!" for a text that is not all digits.
int ParseLunId(const char *text);
// Node name, then port name (not examined after a bad node name); 0 or 132.
int ParseTargetWWN(const char *nodeName, const char *portName);
// As ParseTargetWWN, then the LUN; 0, 132 or 133.
int ParseTargetWWNAndLunId(const char *nodeName, const char *portName, const char *lun);

// One to four numeric parts (decimal, octal after "0", hexadecimal after
// "0x") separated by '.', the last filling the rest of the address; the text
// may end with white space. 1 with the address in network byte order stored
// when addr is given; 0 for a text that is no address (empty, a trailing '.',
// a bare "0x", an octal digit 8 or 9, a part out of range, other characters).
int inet_aton1(const char *text, uint32_t *addr);
// 0 when the text looks like a dotted address (a digit after the third '.',
// or exactly two '.'), else 583.
int validate_ip(const char *text);
// The address of inet_aton1 (network byte order), or 583.
uint32_t parse_inetaddr(const char *text);

}  // extern "C"

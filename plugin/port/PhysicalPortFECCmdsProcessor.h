// The fec namespace under port (-s fec): a port's host FEC setting, shown by
// the link speed rule, and its corrected and uncorrected FEC error counters;
// set changes the setting and resets the counters at once.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/port/PortChildNamespace.h"
#include "zduapi/src/zduapi.h"

class PhysicalPortFECCmdsProcessor : public PortChildNamespace {
 public:
  PhysicalPortFECCmdsProcessor(HBA_NAMESPACE_PARAMS);

  // Words: the port identifier. 0; the resolver's status; 51 virtual port;
  // 35 another family; 19 no library output file; 13 a read failed (or the
  // statistics lack their two counters); 60 maintenance mode.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);
  // Words: the port identifier, then "-f true|false" and "-r reset" in any
  // order. Every option is checked before anything changes. As get, and 47
  // -f where the setting is read-only; 6 a refused value; 20 a change or
  // reset failed.
  CmdStatus CmdSetCommon(CmdWords &words, int mode);

  void DisplayFECInfo(int status, const NamedStatEntry *entries, uint32_t count, int mode, bool showReboot,
                      bool reboot);
  void DisplayError(CmdStatus status, int mode, bool showReboot, bool reboot);
};

// The FEC status shown for a port: on for a mezzanine board; for a port
// whose link is up, off below 16 Gbps (speed code 21 or less) and on from
// 32 Gbps (code 50 and above); otherwise the setting read.
int FecDisplayStatus(int status, uint8_t mezzanine, uint8_t portState, uint32_t speedCode);

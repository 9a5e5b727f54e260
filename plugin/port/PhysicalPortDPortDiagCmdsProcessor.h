// The dportdiag namespace under port (-s dportdiag): a port's D-Port option
// shown and changed in its NVRAM, and the D-Port test run against the switch
// port at the other end of the cable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "diag/DPortTest.h"
#include "plugin/runtime/VerbTable.h"
#include "zduapi/src/zduapi.h"

class PhysicalPortDPortDiagCmdsProcessor : public TableNamespace {
 public:
  PhysicalPortDPortDiagCmdsProcessor(HBA_NAMESPACE_PARAMS);


  CmdStatus CmdGetCommon(CmdWords &words, int mode);
  CmdStatus CmdSetCommon(CmdWords &words, int mode);
  CmdStatus CmdRunCommon(CmdWords &words, int mode);

  void DisplayDPortDiagInfo(bool enabled, CmdStatus status, int mode, bool withReboot, bool rebootRequired);
  void DisplayDPortDiagResult(bool secondInterface, int mode, DPortTestResult record);
  void DisplayMbxError(uint16_t mailboxCode, int mode);
  void DisplayError(CmdStatus status, int mode);

  // The result text of a finished test into buffer (zero-filled, size
  // bytes), line by line with a bounded append.
  static void BuildResultText(bool secondInterface, const DPortTestResult &record, char *buffer, size_t size);
  // The word of a D-Port status code byte.
  static void DPortResultText(std::string &text, uint8_t code);

 private:
  // The checks every verb makes first: 0 with the port's tree entry, or
  // the status to report.
  CmdStatus Gate(const char *fn, CmdWords &words, CoreProtocolEntry **entry);
};

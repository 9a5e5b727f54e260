// The bbcr namespace under port (-s bbcr): a port's buffer-to-buffer credit
// recovery (enable and BB_SC_N) with its live state; changes are staged in
// the port's BBCR cache file by setFile and committed by set.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/port/PortChildNamespace.h"
#include "plugin/runtime/FileOps.h"
#include "plugin/runtime/OptionWords.h"

// The values of one port as read, staged or committed.
struct BbcrValues {
  uint8_t option = 0;      // 0 recovery disabled
  uint8_t configured = 0;  // BB_SC_N
  uint8_t state = 0;       // 0 offline
  uint8_t negotiated = 0;
  char reason[64] = {0};   // offline reason text, empty when online
};

class PhysicalPortBBCRCmdsProcessor : public PortChildNamespace {
 public:
  PhysicalPortBBCRCmdsProcessor(HBA_NAMESPACE_PARAMS);

  // Words: the port identifier. 0; the resolver's status; 51 virtual port;
  // 35 another family; 19 no library output file; 13 the read failed; 60
  // maintenance mode; 42 no memory for the display.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);
  // Words: the port identifier, then "-b true|false" and "-c 0-15" in any
  // order. As get, and 6 a refused value (nothing staged); 19 the cache file
  // could not be written.
  CmdStatus CmdSetFileCommon(CmdWords &words, int mode);
  // Commits the staged values and removes the cache file. As get, and 20 the
  // change failed (the file stays); 0 with "Failed, Unknown" when nothing is
  // staged.
  CmdStatus CmdSetCommon(CmdWords &words, int mode);

  // 0, or 42 (shown) when the text block cannot be allocated.
  CmdStatus DisplayBBCRInfo(const BbcrValues &values, int mode, bool showReboot, bool reboot);
  void DisplayError(CmdStatus status, int mode, bool showReboot, bool reboot);
};

// The cache file's two keys: both values, "BBCR_Count" first. 0 or 19.
CmdStatus CreateBBCRFile(KeyValueFile &file, uint8_t option, uint8_t configured);
// Stages the options the words of setFile give (bbcr-status, bbcr-configured,
// accepted by its grammar). 0 or 19.
CmdStatus UpdateBBCRInFile(const optwords::GivenWords &given, KeyValueFile &file);
// The staged values that are in range replace the given ones; always 0.
CmdStatus ReadBBCRFromFile(const KeyValueFile &file, uint8_t *option, uint8_t *configured);

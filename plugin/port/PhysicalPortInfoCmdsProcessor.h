// The info namespace under port (-s info): one block of text describing a
// port, from its entry in the adapter list tree and three library queries
// (board temperature, lockdown state, flash component versions).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "plugin/runtime/VerbTable.h"
#include "zduapi/src/zduapi.h"

struct SFlashComponentsVersion;

class PhysicalPortInfoCmdsProcessor : public TableNamespace {
 public:
  PhysicalPortInfoCmdsProcessor(HBA_NAMESPACE_PARAMS);


  // 0; the resolver's status; 19 no library output file; 42 no memory for
  // the text.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);

  // 0, or 42 (shown) when the text cannot be allocated.
  CmdStatus DisplayPortInfo(const CoreAdapterEntry *adapter, const CorePhyPortEntry *port,
                       const CoreProtocolEntry *protocol, const AdapterLockdownStatus &lockdown,
                       const SFlashComponentsVersion &versions, int16_t temperature, int mode);
  void DisplayError(CmdStatus status, int mode);
};

// The port's text block: its lines in order, the first unindented and every
// further one indented by six blanks; a line that does not fit in capacity
// bytes (with the terminator) is dropped. Returns the text's length.
size_t FormatPortInfo(const CoreAdapterEntry *adapter, const CorePhyPortEntry *port, const CoreProtocolEntry *protocol,
                      const AdapterLockdownStatus &lockdown, const SFlashComponentsVersion &versions,
                      int16_t temperature, char *text, size_t capacity);

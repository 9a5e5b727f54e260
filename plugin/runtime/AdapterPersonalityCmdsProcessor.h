// The adapter personality namespace (-t adapter -s personality): shows and
// changes whether an adapter runs as a Fibre Channel adapter or as a
// converged network adapter.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/runtime/VerbTable.h"

class AdapterPersonalityCmdsProcessor : public TableNamespace {
 public:
  AdapterPersonalityCmdsProcessor(HBA_NAMESPACE_PARAMS);

  CmdStatus CmdGetCommon(CmdWords &words, int mode);
  CmdStatus CmdSetCommon(CmdWords &words, int mode);

  void DisplayAdapterPersonality(uint8_t personality, int mode, bool showReboot, bool reboot);
  void DisplayError(CmdStatus status, int mode, bool showReboot, bool reboot);
};

// The adapter namespace (-t adapter): the adapter list and the resolver of
// adapter identifiers ("Adapter_<model>_<serial number>").
#pragma once

#include <string>

#include "plugin/runtime/CmdProcessor.h"
#include "zduapi/src/zduapi.h"

class AdapterCmdsProcessor : public MultipleCmdsProcessor {
 public:
  AdapterCmdsProcessor(MultipleCmdsProcessor *owner, const std::string &name, const std::string &optionWord,
                       const std::string &description, int usageId, uint32_t flags);
  ~AdapterCmdsProcessor() override;

  CmdStatus Initialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Uninitialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Check(CmdWords &) override { return CMD_SUCCESS; }
  std::vector<CmdProcessor *> *GetCmdsList() override;

  CmdStatus CmdListCommon(CmdWords &words, int mode);
  // Firmware update from a file: update (XML) and updatecli (text), by mode.
  CmdStatus CmdUpdateCommon(CmdWords &words, int mode);
  void DisplayUpdateInfo(CmdStatus status, int mode, bool rebootRequired);

  // The adapter list entries an adapter identifier names: 0, 5 (help word),
  // 6 (malformed or no such adapter) or 14 (no adapter list).
  static CmdStatus GetPhyPortFromAdapterString(const CmdWords &words, CoreAdapterEntry **adapter,
                                               CorePhyPortEntry **port, CoreProtocolEntry **nic,
                                               CoreProtocolEntry **fc, CoreProtocolEntry **iscsi);
  static std::string AdapterIdentifier(const CoreAdapterEntry *entry);
};

// The next token of text at *position, split like strtok at any of the
// delimiter characters; "" when none is left.
std::string NextToken(const std::string &text, const char *delimiters, size_t *position);

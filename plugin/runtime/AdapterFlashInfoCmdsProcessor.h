// The adapter flash information namespace (-t adapter -s flashinfo): the
// flash memo block of an adapter of the newer chip families as one text
// block.
#pragma once

#include <string>

#include "plugin/runtime/CmdProcessor.h"

struct SFlashMemoBlock;

class AdapterFlashInfoCmdsProcessor : public MultipleCmdsProcessor {
 public:
  AdapterFlashInfoCmdsProcessor(MultipleCmdsProcessor *owner, const std::string &name, const std::string &optionWord,
                                const std::string &description, int usageId, uint32_t flags);
  ~AdapterFlashInfoCmdsProcessor() override;

  CmdStatus Initialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Uninitialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Check(CmdWords &) override { return CMD_SUCCESS; }
  std::vector<CmdProcessor *> *GetCmdsList() override;

  CmdStatus CmdGet(CmdWords &words);
  CmdStatus CmdGetCli(CmdWords &words);
  CmdStatus CmdGetCommon(CmdWords &words, int mode);
  CmdStatus CmdHelp(CmdWords &words);
  CmdStatus Usage(CmdWords &words, int usageId);

  void DisplayFlashInfo(const SFlashMemoBlock &block, int mode);
  void DisplayError(CmdStatus status, int mode);

  // The lines of the text block, in order.
  static std::string FlashInfoText(const SFlashMemoBlock &block);
};

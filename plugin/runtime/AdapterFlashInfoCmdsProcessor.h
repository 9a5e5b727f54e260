// The adapter flash information namespace (-t adapter -s flashinfo): the
// flash memo block of an adapter of the newer chip families as one text
// block.
#pragma once

#include <string>

#include "plugin/runtime/VerbTable.h"

struct SFlashMemoBlock;

class AdapterFlashInfoCmdsProcessor : public TableNamespace {
 public:
  AdapterFlashInfoCmdsProcessor(HBA_NAMESPACE_PARAMS);

  CmdStatus CmdGetCommon(CmdWords &words, int mode);

  void DisplayFlashInfo(const SFlashMemoBlock &block, int mode);
  void DisplayError(CmdStatus status, int mode);

  // The lines of the text block, in order.
  static std::string FlashInfoText(const SFlashMemoBlock &block);
};

// The adapter information namespace (-t adapter -s info): the identity of one
// adapter from the adapter list, the versions of its flash images and, for
// the newer chip families, of its additional flash components and the family
// firmware version of its flash memo block, as one text block.
#pragma once

#include <cstddef>
#include <string>

#include "plugin/runtime/VerbTable.h"
#include "zduapi/src/zduapi.h"

struct SFlashComponentsVersion;
struct SFlashMemoBlock;

class AdapterInfoCmdsProcessor : public TableNamespace {
 public:
  AdapterInfoCmdsProcessor(HBA_NAMESPACE_PARAMS);

  // 0; the resolver's status (5, 6, 14); 19 no library output file; 42 no
  // memory for the text.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);

  // 0, or 42 (shown) when the text cannot be allocated.
  CmdStatus DisplayAdapterInfo(const CoreAdapterEntry *adapter, const CorePhyPortEntry *port,
                               const CoreProtocolEntry *fc, const SFlashComponentsVersion &versions,
                               const SFlashMemoBlock &memo, int mode);
  void DisplayError(CmdStatus status, int mode);

  // The general parameters block into text (zero-filled, of capacity bytes);
  // lines that do not fit are left out. incomplete: the adapter holds part
  // of an update (its state line follows the versions).
  static void FormatAdapterInfo(const CoreAdapterEntry *adapter, const CoreProtocolEntry *fc,
                                const SFlashComponentsVersion &versions, const SFlashMemoBlock &memo, char *text,
                                size_t capacity, bool incomplete = false);
};

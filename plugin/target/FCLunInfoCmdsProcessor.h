// The info namespace under lun (-v info): the identity, number and size of
// one logical unit, as one block of labelled lines.
#pragma once

#include <string>

#include "plugin/runtime/VerbTable.h"
#include "zduapi/src/zduapi.h"

class FCLunInfoCmdsProcessor : public TableNamespace {
 public:
  FCLunInfoCmdsProcessor(HBA_NAMESPACE_PARAMS);


  // The resolver's status, or 42 when the text could not be built.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);

  // 0, or 42 (the error document written) when there is no memory.
  CmdStatus DisplayLunInfo(ZDUAPILun *lun, int mode);
  void DisplayError(CmdStatus status, int mode);
};

// The text of a LUN's (or NVMe namespace's) information.
std::string LunInfoText(const ZDUAPILun *lun);
// Size in megabytes: (last LBA + 1) blocks of the block length.
uint64_t LunSizeInMb(uint64_t lastLba, uint32_t blockLength);

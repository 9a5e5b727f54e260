// Target and LUN identifiers as an administrator types them, through both
// resolvers over a small tree: a text resolves only when it is, byte for
// byte, an identifier the list verbs print.
#include <cstddef>
#include <cstdint>
#include <string>

#include "plugin/target/FCLunCmdsProcessor.h"
#include "plugin/target/FCTargetCmdsProcessor.h"
#include "plugin/target/TargetTreeWalk.h"
#include "tests/fixtures/adapter_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fixtures::AdapterTree tree;
  CoreProtocolEntry *port = tree.AddFunction(tree.AddPort(tree.AddAdapter("M", "S"), 1), 0);
  SDMTarget *scsi = tree.AddTarget(port, 0x11, {0, 7});
  SDMTarget *nvme = tree.AddTarget(port, 0x22, {1}, true);
  CoreAdapterEntryList *saved = gpAdapterList;
  gpAdapterList = tree.list();
  const std::string text(reinterpret_cast<const char *>(data), size);
  CmdWords words = {text, "more"};

  CoreProtocolEntry *entry = nullptr;
  SDMTarget *target = nullptr;
  if (FCTargetCmdsProcessor::GetTargetFromTargetString(words, &entry, &target) == CMD_SUCCESS &&
      (entry != port || (target != scsi && target != nvme) || targetwalk::TargetIdentifier(entry, target) != text))
    __builtin_trap();
  ZDUAPILun *lun = nullptr;
  if (FCLunCmdsProcessor::GetLunFromLunString(words, &lun) == CMD_SUCCESS) {
    const SDMTarget *owner = nullptr;
    for (SDMTarget *t : {scsi, nvme})
      for (ZDUAPILun *l = targetwalk::FirstLun(t); l; l = l->pNext)
        if (l == lun) owner = t;
    if (!owner || targetwalk::LunIdentifier(port, owner, lun) != text) __builtin_trap();
  }
  gpAdapterList = saved;
  return 0;
}

// Target and LUN records as the adapter filled them, through the text blocks
// of the information verbs: the input is the target record, then a LUN
// record, then the port's chip and driver properties (missing bytes zero).
// Every text must end its last line, and a LUN's identifier line may show
// no more than its 32-byte field.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "plugin/target/FCLunInfoCmdsProcessor.h"
#include "plugin/target/FCTargetInfoCmdsProcessor.h"
#include "tests/fixtures/adapter_tree.h"

namespace {

size_t Take(const uint8_t *&data, size_t &size, void *out, size_t n) {
  const size_t k = size < n ? size : n;
  if (k == 0) return 0;
  memcpy(out, data, k);
  data += k;
  size -= k;
  return k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fixtures::AdapterTree tree;
  CoreProtocolEntry *port = tree.AddFunction(tree.AddPort(tree.AddAdapter("M", "S"), 1), 0);
  SDMTarget *t = tree.AddTarget(port, 1, {0, 1, 2});
  SDMTarget keep = *t;
  Take(data, size, t, offsetof(SDMTarget, LunList));
  Take(data, size, reinterpret_cast<uint8_t *>(t) + offsetof(SDMTarget, TargetType),
       offsetof(SDMTarget, next) - offsetof(SDMTarget, TargetType));
  // A count from the record, over the three linked copies.
  uint8_t count = 0;
  Take(data, size, &count, 1);
  t->LunList = keep.LunList;
  t->LunList.count = count;
  ZDUAPILun *lun = reinterpret_cast<ZDUAPILun *>(t->LunList.head);
  ZDUAPILun *next = lun->pNext;
  Take(data, size, lun, offsetof(ZDUAPILun, pNext));
  lun->pNext = next;
  Take(data, size, port->Device.DeviceChipProperty, 8);
  Take(data, size, port->Device.DeviceDriverProperty, sizeof port->Device.DeviceDriverProperty);

  const std::string target = TargetInfoText(port, t);
  if (target.empty() || target.back() != '\n') __builtin_trap();
  const std::string text = LunInfoText(lun);
  if (text.empty() || text.back() != '\n') __builtin_trap();
  const size_t id = text.find("Lun Worldwide Unique ID: ");
  if (id != std::string::npos && text.size() - id > 25 + 32 * 3) __builtin_trap();
  return 0;
}

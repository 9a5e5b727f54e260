// A target's record, its statistics record and a congestion statistics
// entry as the adapter filled them, through the texts of the congestion
// and statistics verbs: the input is the discovered-target property, the
// statistics record, the port's chip and driver properties and one
// statistics list entry (missing bytes zero; the entry then follows the
// port's own). Every text must end its last line and start with the
// target's identification.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "diag/ScmrStats.h"
#include "plugin/target/FCTargetSCMChkCmdsProcessor.h"
#include "plugin/target/FCTargetSCMStatsCmdsProcessor.h"
#include "tests/fixtures/adapter_tree.h"

namespace {

void Take(const uint8_t *&data, size_t &size, void *out, size_t n) {
  const size_t k = size < n ? size : n;
  if (k == 0) return;
  memcpy(out, data, k);
  data += k;
  size -= k;
}

void Check(const std::string &text) {
  if (text.empty() || text.back() != '\n' || text.compare(0, 11, "Node Name: ") != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fixtures::AdapterTree tree;
  CoreProtocolEntry *port = tree.AddFunction(tree.AddPort(tree.AddAdapter("M", "S"), 1), 0);
  SDMTarget *t = tree.AddTarget(port, 1, {});
  Take(data, size, t->DiscTargetProperty, sizeof t->DiscTargetProperty);
  uint8_t result[targetcmd::kTargetStatsSize] = {};
  Take(data, size, result, sizeof result);
  Take(data, size, port->Device.DeviceChipProperty, 8);
  Take(data, size, port->Device.DeviceDriverProperty, sizeof port->Device.DeviceDriverProperty);
  ScmrStatsEntry own = {}, entry = {};
  Take(data, size, &entry, offsetof(ScmrStatsEntry, pNext));
  own.pNext = &entry;

  Check(TargetSCMStatsText(t, result));
  Check(TargetSCMStatsV2Text(t, &own));
  Check(TargetSCMChkText(port, t));
  return 0;
}

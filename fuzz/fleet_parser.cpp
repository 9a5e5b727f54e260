// Fuzzes the fleet description parser: any input is either refused with a
// message or parsed into a fleet that serialises and parses back unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/zarudevo/flash_model.h"
#include "platform/zarudevo/fleet_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  zarudevo::ParseResult r = zarudevo::parseFleet(text, "fuzz.conf");
  if (!r.ok) {
    if (r.error.rfind("fuzz.conf:", 0) != 0 || !r.fleet.adapters.empty()) abort();
    return 0;
  }
  std::string once = zarudevo::serializeFleet(r.fleet);
  zarudevo::ParseResult again = zarudevo::parseFleet(once, "again.conf");
  if (!again.ok || zarudevo::serializeFleet(again.fleet) != once) abort();
  // The writer's text read as a written state (each port's targets kept
  // unread) gives it back unread, and again once every port's are read.
  auto source = std::make_shared<zarudevo::WrittenText>();
  source->data.reset(new char[once.size() + 1]);
  std::memcpy(source->data.get(), once.data(), once.size());
  source->size = once.size();
  source->fileName = "state.conf";
  zarudevo::ParseResult written = zarudevo::parseWrittenState(source, once.size());
  if (!written.ok || zarudevo::serializeFleet(written.fleet) != once) abort();
  for (const zarudevo::Adapter &a : written.fleet.adapters) {
    for (const zarudevo::Port &p : a.ports) {
      const zarudevo::UnreadTargets *u = p.targets.unread();
      const size_t counted = u ? u->targets : 0;
      if (u && (p.targets.size() != counted || p.targets.refused())) abort();
    }
  }
  if (zarudevo::serializeFleet(written.fleet) != once) abort();
  for (const zarudevo::PortRef &ref : zarudevo::instances(r.fleet)) {
    zarudevo::PortView v = zarudevo::viewPort(r.fleet, ref);
    uint8_t w[8], id[3];
    v.wwpn(w);
    v.wwnn(w);
    v.portId(id);
    if (v.state() < 1 || v.state() > 3) abort();
    for (uint32_t s : v.supportedSpeeds()) (void)zarudevo::speedBit(s);
    for (const zarudevo::Target &t : v.port->targets) {
      zarudevo::targetWwpn(v, t, w);
      zarudevo::targetPortId(v, t, id);
    }
  }
  // An accepted flash layout lists each region code once.
  for (const zarudevo::Adapter &a : r.fleet.adapters) {
    std::vector<zarudevo::FlashRegion> layout = zarudevo::flashLayout(a);
    for (size_t i = 0; i < layout.size(); ++i)
      for (size_t j = i + 1; j < layout.size(); ++j)
        if (layout[i].code == layout[j].code) abort();
  }
  return 0;
}

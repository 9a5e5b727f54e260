// Target and LUN identifier texts.
#include "plugin/target/TargetTreeWalk.h"

#include <cstdio>

namespace targetwalk {

std::string TargetIdentifier(const CoreProtocolEntry *e, const SDMTarget *t) {
  const uint8_t *p = sdm::PortWwn(t);
  char text[48];
  snprintf(text, sizeof text, "_Target_%02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx", p[0], p[1], p[2], p[3],
           p[4], p[5], p[6], p[7]);
  return PhysicalPortCmdsProcessor::PortIdentifier(e) + text;
}

std::string LunIdentifier(const CoreProtocolEntry *e, const SDMTarget *t, const ZDUAPILun *lun) {
  char tail[32];
  snprintf(tail, sizeof tail, (t->TargetFlags & kSdmTgtNvme) ? "_NSID_%u" : "_LUN_%u",
           static_cast<unsigned>(lun->LunID));
  return TargetIdentifier(e, t) + tail;
}

}  // namespace targetwalk

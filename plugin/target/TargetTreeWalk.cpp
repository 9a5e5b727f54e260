// Target and LUN identifier texts.
#include "plugin/target/TargetTreeWalk.h"

#include <charconv>
#include <cstdio>

namespace targetwalk {

// Makes the identifier texts of targets and LUNs and matches given identifiers against them. Each
// text extends the one before: port, target, then LUN number. LunIdentifiers keeps the part common
// to a target's LUNs, so matching compares only digits beyond it.
std::string TargetIdentifier(const CoreProtocolEntry *e, const SDMTarget *t) {
  const uint8_t *p = sdm::PortWwn(t);
  char text[48];
  snprintf(text, sizeof text, "_Target_%02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx", p[0], p[1], p[2], p[3],
           p[4], p[5], p[6], p[7]);
  return PhysicalPortCmdsProcessor::PortIdentifier(e) + text;
}

LunIdentifiers::LunIdentifiers(const CoreProtocolEntry *e, const SDMTarget *t)
    : prefix_(TargetIdentifier(e, t) + ((t->TargetFlags & kSdmTgtNvme) ? "_NSID_" : "_LUN_")) {}

namespace {

// The decimal digits of a LUN number; returns their count.
size_t LunDigits(const ZDUAPILun *lun, char (&digits)[10]) {
  // Ten digits hold the largest 32-bit number, 4294967295; to_chars writes no terminating zero, so
  // callers must use the count.
  return static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, static_cast<unsigned>(lun->LunID)).ptr -
                             digits);
}

}  // namespace

std::string LunIdentifiers::Of(const ZDUAPILun *lun) const {
  char digits[10];
  const size_t n = LunDigits(lun, digits);
  std::string id;
  id.reserve(prefix_.size() + n);
  id.append(prefix_).append(digits, n);
  return id;
}

bool LunIdentifiers::Covers(const std::string &identifier) const {
  // An identifier shorter than the prefix compares unequal.
  return identifier.compare(0, prefix_.size(), prefix_) == 0;
}

bool LunIdentifiers::Names(const std::string &identifier, const ZDUAPILun *lun) const {
  char digits[10];
  const size_t n = LunDigits(lun, digits);
  // The length test keeps LUN 1 from matching an identifier ending in "_LUN_12", and makes the
  // later compare position valid.
  return identifier.size() == prefix_.size() + n && Covers(identifier) &&
         identifier.compare(prefix_.size(), n, digits, n) == 0;
}

std::string LunIdentifier(const CoreProtocolEntry *e, const SDMTarget *t, const ZDUAPILun *lun) {
  return LunIdentifiers(e, t).Of(lun);
}

}  // namespace targetwalk

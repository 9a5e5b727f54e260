// Random VPD images through every walker: the plug-in's keyword map and the
// library's tag tests, checksum check, lookups, keyword update, version
// normaliser, displays and dumps. Each works on an exact-size copy, so any
// read or write past the image is caught.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli/XmlVpd.h"
#include "core/VpdRecord.h"
#include "plugin/port/PhysicalPortVPDCmdsProcessor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static FILE *quiet = freopen("/dev/null", "w", stdout);  // the dumps print
  (void)quiet;
  if (size > 4096) return 0;
  const std::vector<uint8_t> input(data, data + size);
  const uint32_t n = static_cast<uint32_t>(size);
  auto copy = [&] { return std::vector<uint8_t>(input); };

  VpdKeywordMap map;
  std::vector<uint8_t> image = copy();
  MapVpdData(image.data(), image.size(), map);
  for (const auto &kv : map)
    if (kv.first.size() > 2) abort();

  verifyVpdStartTag(image.data(), n);
  verifyVpdEndTag(image.data(), n);
  IsBlankVpd(image.data(), n);
  verifyVpdChecksum(image.data(), n);
  char out[16];
  getSerialNoFromVPD(image.data(), n, out, sizeof out);
  for (const char *kw : {"SN", "V9", "RV"}) {
    memset(out, 0, sizeof out);
    hbacore::VpdLookup(image.data(), n, kw, out, sizeof out);
    if (strnlen(out, sizeof out) >= sizeof out) abort();
  }
  DisplayVpdInfo(nullptr, image.data(), n);
  printVdp(image.data(), n);
  printVdp2(image.data(), n);
  printTags(image.data(), n);
  PrintVdpXML(nullptr, image.data(), n);

  std::vector<uint8_t> updated = copy();
  if (UpdateVpdField(updated.data(), n, "SN", "fuzz-serial") == 0 && verifyVpdChecksum(updated.data(), n) != 0)
    abort();
  std::vector<uint8_t> normalised = copy();
  parseVPD(normalised.data(), n);
  return 0;
}

// Random transceiver page images through the whole DMI display (field
// listing, media summary, diagnostics) and through the library's own
// decoder in text and XML. The image is exactly the input, so any read past
// it is caught.
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <vector>

#include "diag/SfpDmiData.h"
#include "diag/SfpFieldDecoder.h"
#include "output/EngineServices.h"
#include "plugin/port/SfpDecoder.h"
#include "plugin/port/SfpDiagnostics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 2 * sfp::kSfpPageImageSize) return 0;
  std::vector<uint8_t> page(data, data + size);
  const uint8_t *p = page.empty() ? data : page.data();
  if (!sfp::AllocSfpTextBuffer()) return 0;
  sfp::CalculateDetailsDMIData(p, size);
  sfp::PrintSFPDMI(p, size, 1);
  sfp::PrintSFP(p, size);
  for (const char *label : {"Identifier", "Vendor Specific", "Temp High Alarm", "RX Power LSB",
                            "Debug MCU Version", "Extended Ethernet Speed"}) {
    const sfp::SfpIndexEntry *row = sfp::GetFieldEntry(p, size, label);
    sfp::GetRawData(row, p, size, true);
    char out[64];
    sfp::GetAsciiData(row, p, size, out, sizeof out);
  }
  // The text stays terminated inside the buffer.
  if (strnlen(sfp::SfpTextBuffer, sfp::SfpTextBufferSize) >= sfp::SfpTextBufferSize) abort();
  sfp::FreeSfpTextBuffer();

  const auto length = static_cast<uint32_t>(size);
  for (int xml = 0; xml < 2; ++xml) {
    bXmlOutPut = xml;
    CalculateDMIData(p, length);
    ::PrintSFPDMI(p, length, 1);
    ::PrintSFP(p, length);
  }
  bXmlOutPut = 0;
  return 0;
}

// Shared helpers of the transceiver decoder tests.
#pragma once

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "plugin/port/SfpDecoder.h"
#include "plugin/port/SfpDiagnostics.h"
#include "plugin/runtime/CoreServices.h"

namespace sfptest {

// Owns the decoder's text buffer for one test.
class TextBuffer {
 public:
  explicit TextBuffer(uint32_t size = 0x4000) : saved_(sfp::SfpTextBufferSize) {
    sfp::SfpTextBufferSize = size;
    sfp::AllocSfpTextBuffer();
  }
  ~TextBuffer() {
    sfp::FreeSfpTextBuffer();
    sfp::SfpTextBufferSize = saved_;
  }
  std::string text() const { return sfp::SfpTextBuffer ? sfp::SfpTextBuffer : ""; }
  void clear() { std::memset(sfp::SfpTextBuffer, 0, sfp::SfpTextBufferSize); }

 private:
  uint32_t saved_;
};

inline void resetCalibrationArrays() {
  std::memset(valueArray, 0, sizeof valueArray);
  std::memset(slopeArray, 0, sizeof slopeArray);
  std::memset(offsetArray, 0, sizeof offsetArray);
  std::memset(rxPowerArray, 0, sizeof rxPowerArray);
}

// What the dmi get command shows for a page: diagnostics computed, media
// summary with the maker line, diagnostics table, full listing.
inline std::string dmiText(const uint8_t *page, size_t length = sfp::kSfpPageImageSize) {
  resetCalibrationArrays();
  TextBuffer buffer;
  sfp::CalculateDetailsDMIData(page, length);
  sfp::PrintSFPDMI(page, length, 1);
  sfp::PrintSFP(page, length);
  return buffer.text();
}

// The line of `text` that starts with `label` right-aligned in 30 columns
// and ": ", without its line break; "" when there is none.
inline std::string labelLine(const std::string &text, const std::string &label) {
  char prefix[64];
  snprintf(prefix, sizeof prefix, "%30s: ", label.c_str());
  size_t at = text.find(prefix);
  if (at == std::string::npos) return "";
  size_t end = text.find('\n', at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

inline std::string readGolden(const std::string &name) {
  std::ifstream in(std::string(HBA_SOURCE_DIR) + "/tests/plugin/port/golden/" + name,
                   std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace sfptest

// The outcome report of the older update flows: one message per run, to the
// engine's text output, or in XML mode the adapter element and the status
// block of the engine's emitters.
#pragma once

#include <cstdint>
#include <string>

#include "core/CoreStrings.h"
#include "core/SdmDevice.h"

namespace hbacore {

// A zero-filled buffer of the library's allocator (data NULL when it could
// not be had), released with its owner.
struct FlashBuffer {
  explicit FlashBuffer(uint32_t n);
  ~FlashBuffer();
  FlashBuffer(const FlashBuffer &) = delete;
  FlashBuffer &operator=(const FlashBuffer &) = delete;
  uint8_t *data;
  uint32_t size;
};

class UpdateReport {
 public:
  // XML mode: the document start (unless all adapters are processed) and the
  // opening of the adapter's element.
  explicit UpdateReport(const SDMDevice *device);
  // The one message of the run (printf format).
  void message(const char *format, ...) __attribute__((format(printf, 2, 3)));
  // A line printed in text mode only (progress).
  void progress(const char *format, ...) __attribute__((format(printf, 2, 3)));
  // Text mode: the message. XML mode: Status 0 (Reboot 1) without a message
  // for 0, Status 1 with the message for any other result, and the closing
  // of the adapter element (and of the document this report opened).
  uint32_t finish(uint32_t status);

 private:
  bool xml_;
  bool all_;
  std::string message_;
};

}  // namespace hbacore

/*
 * Holds the closing message of an update run and emits it as plain text or XML. In XML mode the
 * constructor opens the adapter's element and finish() closes it, so each report needs exactly one
 * finish() call.
 */
#include "flash/UpdateReport.h"

#include <cstdarg>
#include <cstdio>

#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"

namespace hbacore {

namespace {
std::string Format(const char *format, va_list ap) {
  // Longer text is cut to 1023 characters plus the terminator.
  char text[1024];
  vsnprintf(text, sizeof text, format, ap);
  return text;
}
}  // namespace

FlashBuffer::FlashBuffer(uint32_t n) : data(static_cast<uint8_t *>(CoreZMalloc(n))), size(n) {}
FlashBuffer::~FlashBuffer() { CoreFree(data); }

UpdateReport::UpdateReport(const SDMDevice *device) : xml_(bXmlOutPut != 0), all_(bAllHBA != 0) {
  if (!xml_) return;
  if (!all_) XML_EmitMainHeader();
  XML_EmitHBAHeaderFooter(device, 1, 0);
}

void UpdateReport::message(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  // A later call replaces the earlier text; nothing is emitted before finish().
  message_ = Format(format, ap);
  va_end(ap);
}

void UpdateReport::progress(const char *format, ...) {
  if (xml_) return;
  va_list ap;
  va_start(ap, format);
  pafxPrint(Format(format, ap).c_str());
  va_end(ap);
}

uint32_t UpdateReport::finish(uint32_t status) {
  if (!xml_) {
    if (!message_.empty()) pafxPrint(message_.c_str());
    return status;
  }
  const int st = status == 0 ? 0 : 1;
  const char *text = status == 0 || message_.empty() ? nullptr : message_.c_str();
  // With all adapters the status sits inside the adapter element; otherwise it follows the closed
  // element.
  if (all_) {
    XML_EmitStatusMessageNoRebootOption(st, text, 0, 0);
    XML_EmitHBAHeaderFooter(nullptr, 0, 1);
  } else {
    XML_EmitHBAHeaderFooter(nullptr, 0, 1);
    XML_EmitStatusMessage(st, text, status == 0 ? 1 : 0, 0, 1);
  }
  return status;
}

}  // namespace hbacore

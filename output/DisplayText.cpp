#include "output/DisplayText.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/CoreConsole.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "zduapi/src/common/src/utils.h"

namespace hbacore {

namespace {

std::string vformat(const char *format, va_list ap) {
  char line[1024];
  vsnprintf(line, sizeof line, format, ap);
  return line;
}

}  // namespace

void EnginePrint(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = vformat(format, ap);
  va_end(ap);
  pafxPrint(text.c_str());
}

void EngineMessage(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = vformat(format, ap);
  va_end(ap);
  if (bXmlOutPut)
    XML_EmitStatusMessage(1, text.c_str(), 0, 1, 1);
  else
    pafxPrint(text.c_str());
}

void LabelLine(const char *label, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string value = vformat(format, ap);
  va_end(ap);
  char head[64];
  snprintf(head, sizeof head, "%-31s: ", label);
  pafxPrint((head + value).c_str());
}

void DashLine(size_t n) { pafxPrint(std::string(n, '-').c_str()); }

void MenuPause() {
  pafxDiagnosticsPrint("\n\t\tPress <Enter> to continue: ");
  PAFX_GetEnterKeystroke();
}

void PagePause(int shown, int page, bool last) {
  if (bMenu && shown > 1 && (shown - 1) % page == 0 && !last) MenuPause();
}

std::string WwnText(const uint8_t *wwn) { return NameText(wwn, 8); }
std::string PortIdText(const uint8_t *portId) { return NameText(portId, 3); }

std::string FieldText(const void *field, size_t size) {
  const char *p = static_cast<const char *>(field);
  return std::string(p, strnlen(p, size));
}

SDMDevice *PortByWwpn(const uint8_t *wwpn) {
  SDMDevice *d = wwpn ? FindDeviceInDeviceListByDeviceWWPN(wwpn) : nullptr;
  if (!d) EngineMessage("Adapter not found (WWPN=%s)!", wwpn ? NameText(wwpn, 8).c_str() : "");
  return d;
}

SDMDevice *PortByNumber(uint32_t instance) {
  SDMDevice *d = FindDeviceInDeviceListByDeviceNumber(instance);
  if (!d) EngineMessage("Unable to locate the specified HBA (Instance %u)!", instance);
  return d;
}

}  // namespace hbacore

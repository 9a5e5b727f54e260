#include "cli/XmlFrame.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "cli/EngineServices.h"
#include "core/CoreConsole.h"

namespace {

// One line of at most 255 characters to the print sink.
void line(const char *format, ...) __attribute__((format(printf, 1, 2)));
void line(const char *format, ...) {
  char text[256];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  pafxPrint(text);
}

void mainHeader(bool format2) {
  line("%s", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
  line("%s", "<Zendar>");
  line("%s", "    <AppName>Vistamon FCAPI</AppName>");
  line("    <AppVersion>v%d.%d.%d Build %d %s</AppVersion>", 3, 0, 0, 3, "");
  if (format2) line("%s", "    <AppXmlVersion>2.0</AppXmlVersion>");
}

void mainFooter() { line("%s", "</Zendar>"); }

void statusMessage(bool format2, int status, const char *text, int reboot, int header, int footer) {
  if (header) mainHeader(format2);
  line("    <Status> %d </Status>", status);
  if (text) line("    <ErrorMsg> %s </ErrorMsg>", hbacore::XmlEscaped(text).c_str());
  line("    <Reboot> %d </Reboot>", reboot);
  if (footer) mainFooter();
}

void statusNoReboot(bool format2, int status, const char *text, int header) {
  if (header) mainHeader(format2);
  line("    <Status>%d</Status>", status);
  if (text) line("    <ErrorMsg>%s</ErrorMsg>", hbacore::XmlEscaped(text).c_str());
}

}  // namespace

namespace hbacore {

std::string XmlEscaped(const char *s) {
  std::string out;
  for (; s && *s; ++s) {
    switch (*s) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += *s;
    }
  }
  return out;
}

}  // namespace hbacore

extern "C" {

void XML_EmitMainHeader(void) {
  if (bXmlOutPut2) return XML_2_EmitMainHeader();
  mainHeader(false);
}

void XML_EmitMainFooter(void) {
  if (bXmlOutPut2) return XML_2_EmitMainFooter();
  mainFooter();
}

void XML_EmitStatusMessage(int status, const char *text, int reboot, int header, int footer) {
  if (bXmlOutPut2) return XML_2_EmitStatusMessage(status, text, reboot, header, footer);
  statusMessage(false, status, text, reboot, header, footer);
}

void XML_EmitStatusMessageNoRebootOption(int status, const char *text, int header, int footer) {
  if (bXmlOutPut2) return XML_2_EmitStatusMessageNoRebootOption(status, text, header, footer);
  statusNoReboot(false, status, text, header);
  if (footer) mainFooter();
}

void XML_EmitStatusMessageEx(int status, const char *text, unsigned int reboot, int header, int footer) {
  if (bXmlOutPut2) return XML_2_EmitStatusMessageEx(status, text, reboot, header, footer);
  statusNoReboot(false, status, text, header);
  if (reboot <= 1) line("    <Reboot>%u</Reboot>", reboot);
  if (footer) mainFooter();
}

void XML_2_EmitMainHeader(void) { mainHeader(true); }

void XML_2_EmitMainFooter(void) { mainFooter(); }

void XML_2_EmitStatusMessage(int status, const char *text, int reboot, int header, int footer) {
  statusMessage(true, status, text, reboot, header, footer);
}

void XML_2_EmitStatusMessageNoRebootOption(int status, const char *text, int header, int footer) {
  statusNoReboot(true, status, text, header);
  if (footer) mainFooter();
}

void XML_2_EmitStatusMessageEx(int status, const char *text, unsigned int reboot, int header, int footer) {
  statusNoReboot(true, status, text, header);
  if (reboot <= 1) line("    <Reboot>%u</Reboot>", reboot);
  if (footer) mainFooter();
}

}  // extern "C"

// ---------------------------------------------------------------------------
// The HBA element in its header form.

#include <cstring>

#include "core/AdapterPredicates.h"
#include "core/DeviceEnumeration.h"
#include "core/PortIdentity.h"
#include "core/SdmDevice.h"
#include "zduapi/src/common/src/utils.h"

namespace {

// The model as format 2 shows it: printable characters only, "-S" added for
// the OEM boards that carry it. Room for the stored 31 characters and both
// suffixes the cleaning may add.
std::string displayModel(const SDMDevice *d) {
  char model[33] = {0};
  memcpy(model, sdm::Model(d), 32);
  char shown[48] = {0};
  StripEndWhiteSpace(model, shown);
  if (isSUNHBA(d) && !strstr(shown, "-S")) strcat(shown, "-S");
  return shown;
}

void hbaHeader(bool format2, const SDMDevice *d) {
  line("%s", "     <HBA> ");
  if (!d) return;
  const uint8_t *n = sdm::Wwnn(d), *p = sdm::Wwpn(d);
  if (!format2) {
    line("        <HBA Port=\"%u\" WWNN=\"%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x\"         "
         "WWPN=\"%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x\" />",
         d->Instance, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    return;
  }
  bool virt = isVirtualPortHBA(d) != 0;
  int port = virt ? static_cast<int>(GetVirtualPortID(d)) : static_cast<int>(GetPortIndex(d));
  line("        <HBA Instance=\"%u\" HBAModel=\"%s\" %s=\"%d\" WWNN=\"%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x\" "
       "WWPN=\"%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x\" />",
       d->Instance, hbacore::XmlEscaped(displayModel(d).c_str()).c_str(), virt ? "VirtualPort" : "HBAPort", port,
       n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
}

}  // namespace

extern "C" {

void XML_EmitHBAHeader(const SDMDevice *device) {
  if (bXmlOutPut2) return XML_2_EmitHBAHeader(device);
  hbaHeader(false, device);
}

void XML_EmitHBAFooter(const SDMDevice *device) {
  if (bXmlOutPut2) return XML_2_EmitHBAFooter(device);
  line("%s", "     </HBA> ");
}

void XML_2_EmitHBAHeader(const SDMDevice *device) { hbaHeader(true, device); }

void XML_2_EmitHBAFooter(const SDMDevice *) { line("%s", "     </HBA> "); }

}  // extern "C"

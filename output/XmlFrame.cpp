#include "output/XmlFrame.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/AdapterPredicates.h"
#include "core/CoreConsole.h"
#include "core/DeviceEnumeration.h"
#include "core/PortIdentity.h"
#include "output/EngineServices.h"
#include "zduapi/src/common/src/utils.h"

namespace hbacore {

namespace {

constexpr size_t kLineMax = 255;

// Length of the longest prefix of an escaped text, at most limit characters,
// that does not end inside a character entity.
size_t entitySafeCut(const std::string &s, size_t limit) {
  if (limit >= s.size()) return s.size();
  size_t amp = s.rfind('&', limit == 0 ? 0 : limit - 1);
  if (limit > 0 && amp != std::string::npos && s.find(';', amp) >= limit) return amp;
  return limit;
}

}  // namespace

std::string XmlEscaped(const char *s) {
  std::string out;
  for (; s && *s; ++s) {
    switch (*s) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: {
        // Control bytes XML cannot carry stand as '?'.
        unsigned char c = static_cast<unsigned char>(*s);
        out += c < 0x20 && c != '\t' && c != '\n' && c != '\r' ? '?' : *s;
      }
    }
  }
  return out;
}

OutputLine &OutputLine::text(const char *format, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  pieces_.push_back({buf, false});
  return *this;
}

OutputLine &OutputLine::value(const char *text) {
  pieces_.push_back({xml_ ? XmlEscaped(text) : std::string(text ? text : ""), true});
  return *this;
}

std::string OutputLine::str() const {
  size_t total = 0;
  for (const Piece &p : pieces_) total += p.text.size();
  std::vector<std::string> parts;
  for (const Piece &p : pieces_) parts.push_back(p.text);
  for (size_t i = pieces_.size(); i-- > 0 && total > kLineMax;) {
    if (!pieces_[i].isValue) continue;
    std::string &v = parts[i];
    size_t excess = total - kLineMax;
    size_t keep = v.size() > excess ? v.size() - excess : 0;
    keep = xml_ ? entitySafeCut(v, keep) : keep;
    total -= v.size() - keep;
    v.resize(keep);
  }
  std::string line;
  for (const std::string &p : parts) line += p;
  if (line.size() > kLineMax) line.resize(kLineMax);  // fixed pieces alone too long
  return line;
}

void OutputLine::print() const { pafxPrint(str().c_str()); }

std::string NameText(const uint8_t *bytes, size_t count) {
  std::string out;
  char hex[4];
  for (size_t i = 0; i < count; ++i) {
    snprintf(hex, sizeof hex, i ? ":%02x" : "%02x", bytes[i]);
    out += hex;
  }
  return out;
}

std::string StoredModel(const SDMDevice *device) {
  const char *m = sdm::Model(device);
  return std::string(m, strnlen(m, 32));
}

std::string DisplayModel(const SDMDevice *device) {
  // Room for the whole stored model, the OEM suffix StripEndWhiteSpace may
  // add and "-S".
  char model[64] = {0};
  StripEndWhiteSpace(StoredModel(device).c_str(), model);
  std::string out = model;
  if (isSUNHBA(device) && out.find("-S") == std::string::npos) out += "-S";
  return out;
}

}  // namespace hbacore

namespace {

using hbacore::NameText;
using hbacore::OutputLine;

void line(const char *text) { pafxPrint(text); }

void mainHeader(bool format2) {
  line("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
  line("<Zendar>");
  line("    <AppName>Vistamon FCAPI</AppName>");
  OutputLine().text("    <AppVersion>v%d.%d.%d Build %d %s</AppVersion>", 3, 0, 0, 3, "").print();
  if (format2) line("    <AppXmlVersion>2.0</AppXmlVersion>");
}

void mainFooter() { line("</Zendar>"); }

void errorText(const char *open, const char *text, const char *close) {
  OutputLine().text("%s", open).value(text).text("%s", close).print();
}

void statusMessage(bool format2, int status, const char *text, int reboot, int header, int footer) {
  if (header) mainHeader(format2);
  OutputLine().text("    <Status> %d </Status>", status).print();
  if (text) errorText("    <ErrorMsg> ", text, " </ErrorMsg>");
  OutputLine().text("    <Reboot> %d </Reboot>", reboot).print();
  if (footer) mainFooter();
}

void statusNoReboot(bool format2, int status, const char *text, int header) {
  if (header) mainHeader(format2);
  OutputLine().text("    <Status>%d</Status>", status).print();
  if (text) errorText("    <ErrorMsg>", text, "</ErrorMsg>");
}

void statusEx(bool format2, int status, const char *text, unsigned int reboot, int header, int footer) {
  statusNoReboot(format2, status, text, header);
  if (reboot <= 1) OutputLine().text("    <Reboot>%u</Reboot>", reboot).print();
  if (footer) mainFooter();
}

std::string wwnn(const SDMDevice *d) { return NameText(sdm::Wwnn(d), 8); }
std::string wwpn(const SDMDevice *d) { return NameText(sdm::Wwpn(d), 8); }

void hbaHeader(bool format2, const SDMDevice *device) {
  line("     <HBA> ");
  if (!device) return;
  if (!format2) {
    OutputLine()
        .text("        <HBA Port=\"%u\" WWNN=\"%s\"         WWPN=\"%s\" />", device->Instance, wwnn(device).c_str(),
              wwpn(device).c_str())
        .print();
    return;
  }
  OutputLine out;
  out.text("        <HBA Instance=\"%u\" HBAModel=\"", device->Instance).value(hbacore::DisplayModel(device));
  if (isVirtualPortHBA(device))
    out.text("\" VirtualPort=\"%d\"", GetVirtualPortID(device));
  else
    out.text("\" HBAPort=\"%d\"", static_cast<int>(GetPortIndex(device)));
  out.text(" WWNN=\"%s\" WWPN=\"%s\" />", wwnn(device).c_str(), wwpn(device).c_str()).print();
}

void hbaHeaderFooter(bool format2, const SDMDevice *device, int open, int close) {
  if (open) line("\t<HBA>");
  if (device) {
    std::string model = format2 ? hbacore::DisplayModel(device) : hbacore::StoredModel(device);
    OutputLine()
        .text("\t<HBA Instance=\"%u\" HBAModel=\"", device->Instance)
        .value(model)
        .text("\" HBAPort=\"%d\" WWNN=\"%s\" WWPN=\"%s\" />", static_cast<int>(GetPortIndex(device)),
              wwnn(device).c_str(), wwpn(device).c_str())
        .print();
  }
  if (close) line("\t</HBA>");
}

void targetHeader(bool format2, const SDMTarget *target) {
  line("\t<Target>");
  if (!target) return;
  OutputLine().text("\t\t<WWNN>%s</WWNN>", NameText(sdm::NodeWwn(target), 8).c_str()).print();
  OutputLine().text("\t\t<WWPN>%s</WWPN>", NameText(sdm::PortWwn(target), 8).c_str()).print();
  if (!format2) return;
  OutputLine().text("\t\t<PortID>%s</PortID>", NameText(sdm::TgtPortId(target), 3).c_str()).print();
  OutputLine()
      .text("\t\t<StorageType>%s</StorageType>", (target->TargetFlags & kSdmTgtNvme) ? "NVMe Disk" : "FCP Disk")
      .print();
}

void targetFooter() { line("\t</Target>"); }

void errorMessage(bool format2, const SDMDevice *device, const SDMTarget *target, int status, const char *text,
                  int reboot) {
  mainHeader(format2);
  hbaHeaderFooter(format2, device, 1, 0);
  targetHeader(format2, target);
  statusMessage(format2, status, text, reboot, 0, 0);
  targetFooter();
  hbaHeaderFooter(format2, nullptr, 0, 1);
  mainFooter();
}

}  // namespace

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
  statusEx(false, status, text, reboot, header, footer);
}

void XML_EmitHBAHeader(const SDMDevice *device) {
  if (bXmlOutPut2) return XML_2_EmitHBAHeader(device);
  hbaHeader(false, device);
}

void XML_EmitHBAFooter(const SDMDevice *device) {
  if (bXmlOutPut2) return XML_2_EmitHBAFooter(device);
  line("     </HBA> ");
}

void XML_EmitHBAHeaderFooter(const SDMDevice *device, int open, int close) {
  if (bXmlOutPut2) return XML_2_EmitHBAHeaderFooter(device, open, close);
  hbaHeaderFooter(false, device, open, close);
}

void XML_EmitTargetHeader(const SDMTarget *target) {
  if (bXmlOutPut2) return XML_2_EmitTargetHeader(target);
  targetHeader(false, target);
}

void XML_EmitTargetFooter(void) {
  if (bXmlOutPut2) return XML_2_EmitTargetFooter();
  targetFooter();
}

void XML_EmitErrorMessage(const SDMDevice *device, const SDMTarget *target, int status, const char *text,
                          int reboot) {
  if (bXmlOutPut2) return XML_2_EmitErrorMessage(device, target, status, text, reboot);
  errorMessage(false, device, target, status, text, reboot);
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
  statusEx(true, status, text, reboot, header, footer);
}

void XML_2_EmitHBAHeader(const SDMDevice *device) { hbaHeader(true, device); }

void XML_2_EmitHBAFooter(const SDMDevice *) { line("     </HBA> "); }

void XML_2_EmitHBAHeaderFooter(const SDMDevice *device, int open, int close) {
  hbaHeaderFooter(true, device, open, close);
}

void XML_2_EmitTargetHeader(const SDMTarget *target) { targetHeader(true, target); }

void XML_2_EmitTargetFooter(void) { targetFooter(); }

void XML_2_EmitErrorMessage(const SDMDevice *device, const SDMTarget *target, int status, const char *text,
                            int reboot) {
  errorMessage(true, device, target, status, text, reboot);
}

void XML_2_EmitSuccessTrailer(void) {
  statusMessage(true, 0, nullptr, 0, 0, 0);
  mainFooter();
}

}  // extern "C"

namespace hbacore {

const XmlFrameOps &XmlFramesOf(bool format2) {
  static const XmlFrameOps kFormat1{XML_EmitMainHeader,    XML_EmitMainFooter,      XML_EmitStatusMessage,
                                    XML_EmitHBAHeader,     XML_EmitHBAFooter,       XML_EmitHBAHeaderFooter,
                                    XML_EmitTargetHeader,  XML_EmitTargetFooter};
  static const XmlFrameOps kFormat2{XML_2_EmitMainHeader,   XML_2_EmitMainFooter,  XML_2_EmitStatusMessage,
                                    XML_2_EmitHBAHeader,    XML_2_EmitHBAFooter,   XML_2_EmitHBAHeaderFooter,
                                    XML_2_EmitTargetHeader, XML_2_EmitTargetFooter};
  return format2 ? kFormat2 : kFormat1;
}

}  // namespace hbacore

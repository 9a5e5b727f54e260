#include "output/XmlVersions.h"

#include <cstdarg>
#include <cstdio>

#include "core/CoreConsole.h"
#include "output/XmlFrame.h"

using hbacore::OutputLine;

namespace {

int hbaVersion(const SDMDevice *device, const char *element, const char *version, int main, int hba) {
  if (main) XML_EmitMainHeader();
  if (hba) XML_EmitHBAHeaderFooter(device, 1, 0);
  pafxPrint("<Info>");
  OutputLine().text("\t\t<Model>").value(device ? hbacore::StoredModel(device) : "").text("</Model>").print();
  OutputLine().text("\t\t<%s>", element).value(version ? version : "").text("</%s>", element).print();
  pafxPrint("</Info>");
  if (hba) XML_EmitHBAHeaderFooter(nullptr, 0, 1);
  if (main) XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  return 0;
}

}  // namespace

extern "C" {

int XML_EmitDisplayHbaMultibootVersion(const SDMDevice *device, const char *version, int main, int hba) {
  return hbaVersion(device, "MBIVersion", version, main, hba);
}

int XML_EmitDisplayHbaCRBInitVersion(const SDMDevice *device, const char *version, int main, int hba) {
  return hbaVersion(device, "CRBInitVersion", version, main, hba);
}

int XML_EmitDisplayHbaFFVVersion(const SDMDevice *device, const char *version, int main, int hba) {
  return hbaVersion(device, "FFV", version, main, hba);
}

int XML_EmitDisplayHbaPegtuneVersion(const SDMDevice *device, const char *version, int main, int hba) {
  return hbaVersion(device, "PegtuneVersion", version, main, hba);
}

int XML_EmitDisplayImageMultibootVersion(const char *fileName, const char *version, int main) {
  if (main) XML_EmitMainHeader();
  pafxPrint("<Info>");
  OutputLine().text("\t\t<MBIFile>").value(fileName ? fileName : "N/A").text("</MBIFile>").print();
  OutputLine()
      .text("\t\t<MBIVersion>")
      .value(fileName ? (version ? version : "") : "0.00.00")
      .text("</MBIVersion>")
      .print();
  pafxPrint("</Info>");
  if (main) XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  return 0;
}

}  // extern "C"

namespace hbacore {

std::string FormatLine(const char *format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  return line;
}

}  // namespace hbacore

#include "cli/XmlBuildInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/CoreConsole.h"
#include "core/CoreInit.h"
#include "core/LineReader.h"
#include "core/PadmPreference.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using hbacore::OutputLine;

const char kAppName[] = "Vistamon FCAPI";
const char kCopyright[] = "Copyright (c) Pellago. All rights reserved.";
const char kDescription[] = "Pellago FC/FCoE Common Library";
const char kBuildType[] = "Release";
// The build stamp of this library version (the engine's version text carries
// the same).
const char kBuildDate[] = "Sep 27 2023";
const char kBuildTime[] = "12:00:33";

void element(const char *open, const char *value, const char *close) {
  OutputLine().text("%s", open).value(value).text("%s", close).print();
}

int buildInfo(bool format2, int main) {
  if (main) (format2 ? XML_2_EmitMainHeader : XML_EmitMainHeader)();
  pafxPrint("    <VersionInfo>");
  element("\t<Name>", kAppName, "</Name>");
  OutputLine().text("\t<Version>v%d.%d.%d Build %d %s</Version>", 3, 0, 0, 3, "").print();
  element("\t<CopyRight>", kCopyright, "</CopyRight>");
  element("\t<Desc>", kDescription, "</Desc>");
  element("\t<BuildType>", kBuildType, "</BuildType>");
  element("\t<BuildDate>", (std::string(kBuildDate) + " " + kBuildTime).c_str(), "</BuildDate>");
  pafxPrint("    </VersionInfo>");
  if (main) {
    (format2 ? XML_2_EmitStatusMessage : XML_EmitStatusMessage)(0, nullptr, 0, 0, 0);
    (format2 ? XML_2_EmitMainFooter : XML_EmitMainFooter)();
  }
  return 0;
}

void copyField(char *out, size_t size, const char *field) {
  snprintf(out, size, "%s", field);
  Trim(out);
}

}  // namespace

namespace hbacore {

bool ParseExitCodeLine(const char *line, int *code, char *name, char *description, size_t size) {
  if (!line || line[0] == '#' || line[0] == '-' || line[0] == '\0') return false;
  std::string work(line);
  char *save = nullptr;
  char *field = strtok_r(&work[0], "=\n\r,", &save);
  if (!field) return false;
  *code = static_cast<int>(strtol(field, nullptr, 10));
  name[0] = description[0] = '\0';
  if ((field = strtok_r(nullptr, "=\n\r,", &save))) copyField(name, size, field);
  while ((field = strtok_r(nullptr, "=\n\r,", &save))) copyField(description, size, field);
  return true;
}

int EmitAppExitCodes(const char *fileName) {
  XML_EmitMainHeader();
  XML_EmitAppBuildInfo(0);
  const char *shown = fileName ? fileName : "";
  FILE *file = shown[0] ? PADMOpenPreferenceFile(shown, 0) : nullptr;
  pafxPrint("\t<AppReturnCodes>");
  if (!file) {
    pafxPrint("\t</AppReturnCodes>");
    char message[256];
    snprintf(message, sizeof message, "Unable to open file '%s' for reading!", shown);
    XML_EmitStatusMessage(1, message, 0, 0, 0);
    XML_EmitMainFooter();
    return 1;
  }
  rewind(file);
  char line[256];
  char name[256], description[256];
  while (hbacore::ReadLinePiece(file, line)) {
    int code = 0;
    if (!ParseExitCodeLine(line, &code, name, description, sizeof name)) continue;
    OutputLine()
        .text("\t\t<ReturnCode Number=\"%d\" Name=\"", code)
        .value(name)
        .text("\"  Description=\"")
        .value(description)
        .text("\"/>")
        .print();
  }
  PrefClosePreferenceFile(file);
  pafxPrint("\t</AppReturnCodes>");
  XML_EmitStatusMessage(0, nullptr, 0, 0, 0);
  XML_EmitMainFooter();
  return 0;
}

}  // namespace hbacore

extern "C" {

int XML_EmitAppBuildInfo(int main) {
  if (bXmlOutPut2) return XML_2_EmitAppBuildInfo(main);
  return buildInfo(false, main);
}

int XML_2_EmitAppBuildInfo(int main) { return buildInfo(true, main); }

int XML_DisplayAppExitCodes(void) { return hbacore::EmitAppExitCodes(PADMGetExitCodesFileName()); }

}  // extern "C"

// The frame shared by the usage texts and the help-file pager.
#include "cli/UsageText.h"

#include <cstdio>
#include <cstring>

#include "cli/EngineRun.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/LineReader.h"
#include "core/PadmPreference.h"
#include "output/EngineServices.h"

namespace {

constexpr int kPageLines = 25;
constexpr size_t kPathSize = 260;
constexpr size_t kLineSize = 256;

}  // namespace

namespace hbacli {

void PrintUsageLines(const char *const *lines, size_t count) {
  for (size_t i = 0; i < count; ++i) pafxPrint(lines[i]);
}

}  // namespace hbacli

extern "C" {

void DisplayUsage(int paging) {
  char path[kPathSize] = {0};
  // snprintf keeps at most 259 characters and the terminator, so a longer path reaches
  // DisplayHelpFile cut short.
  snprintf(path, sizeof path, "%s/%s", PADMGetInstallationDir(), "fc_contents.dat");
  DisplayHelpFile(path, paging);
}

int DisplayHelpFile(const char *path, int paging) {
  // The banner comes before the null check, so a null path still shows the version and then
  // nothing more.
  DisplayVersion();
  if (path == nullptr) return 0;
  FILE *file = CoreOpenRegularStream(path, "r", 0);
  if (file == nullptr) {
    char message[kLineSize] = {0};
    snprintf(message, sizeof message, "Couldn't open file %s for reading.", path);
    pafxPrint(message);
    return 0;
  }
  char piece[kLineSize];
  int count = 0;
  while (hbacore::ReadLinePiece(file, piece)) {
    pafxPrint(piece);
    ++count;
    // The count restarts after each pause. With paging on, 60 pieces pause after 25 and 50 and the
    // last 10 end without a prompt, while 50 pieces prompt a second time after the last one.
    if (paging && count >= kPageLines) {
      pafxDiagnosticsPrint("\n\t\tPress <Enter> to continue: ");
      PAFX_GetEnterKeystroke();
      count = 0;
    }
  }
  fclose(file);
  return 0;
}

}  // extern "C"

namespace hbacli {
// A const at namespace scope is private to its source file by default; the extern declarations in
// the header give these three external linkage.
const char *const kUsageInstance = "   <hba instance>   Adapter port instance number.";
const char *const kUsageWwpn = "   <hba wwpn>       Adapter port World Wide Name.";
const char *const kUsageAll = "   <all>            All adapter ports.";
}  // namespace hbacli

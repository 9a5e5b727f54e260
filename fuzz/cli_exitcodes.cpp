// Fuzzes the exit-code table file behind the engine's XML exit-code
// document: every line of the document stays within 255 characters and ends
// with its markup, whatever the file holds; the line splitter never writes
// past the buffers it is given.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/XmlBuildInfo.h"
#include "core/CoreConsole.h"

namespace {

const std::string &ScratchFile() {
  static std::string path = [] {
    char dir[] = "./fuzz_cli_exitcodes_XXXXXX";
    if (!mkdtemp(dir)) abort();
    char cwd[4096];
    std::string d = std::string(getcwd(cwd, sizeof cwd) ? cwd : ".") + "/" + (dir + 2);
    static std::string cleanup = d;
    atexit([] {
      std::string f = cleanup + "/fcpadm-exitcodes.txt";
      unlink(f.c_str());
      rmdir(cleanup.c_str());
    });
    return d + "/fcpadm-exitcodes.txt";
  }();
  return path;
}

void CheckLine(const char *line) {
  size_t n = strlen(line);
  if (n > 255 || n == 0 || line[n - 1] != '>') abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string &path = ScratchFile();
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) abort();
  if (size) fwrite(data, 1, size, f);
  fclose(f);
  CoreSetPrintSink(CheckLine);
  hbacore::EmitAppExitCodes(path.c_str());
  CoreSetPrintSink(nullptr);

  // The splitter on one line of the input, into small buffers.
  std::string line(reinterpret_cast<const char *>(data), size);
  line = line.c_str();
  int code = 0;
  char name[8], description[8];
  if (hbacore::ParseExitCodeLine(line.c_str(), &code, name, description, sizeof name) &&
      (strnlen(name, sizeof name) >= sizeof name || strnlen(description, sizeof description) >= sizeof description))
    abort();
  return 0;
}

// The library engine's console lines while a call runs.
#include "plugin/runtime/LibraryLines.h"

#include "core/AdapterChangeLock.h"
#include "core/CoreConsole.h"

namespace {

std::string gLast;
const std::string kNone;

// A line without the line ends and blanks it may end with.
void Keep(const char *line) {
  std::string kept = line;
  kept.erase(kept.find_last_not_of(" \t\r\n") + 1);
  if (!kept.empty()) gLast = kept;
}

}  // namespace

LibraryLines::LibraryLines() {
  gLast.clear();
  CoreSetPrintSink(Keep);
}

LibraryLines::~LibraryLines() { CoreSetPrintSink(nullptr); }

// A change refused for another's turn (or a lock not made) has named its
// lock on standard error already: the library's line after it adds nothing.
const std::string &LibraryLines::Last() const {
  return hbacore::AdapterChangeLock::Refused() ? kNone : gLast;
}

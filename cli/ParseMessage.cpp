// The one message of a refused command line.
#include "cli/ParseMessage.h"

#include <cstdarg>
#include <cstdio>

#include "core/CoreConsole.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"

namespace hbacore {

void SetParseError(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  vsnprintf(g_ParseErrorMessage, sizeof g_ParseErrorMessage, format, ap);
  va_end(ap);
  bParseErr = 1;
}

void EmitParseErrorMessage(void) {
  if (!g_ParseErrorMessage[0]) return;
  if (bXmlOutPut)
    XML_EmitStatusMessage(1, g_ParseErrorMessage, 0, 1, 1);
  else
    pafxPrint(g_ParseErrorMessage);
}

}  // namespace hbacore

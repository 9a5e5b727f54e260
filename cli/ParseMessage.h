// The one message of a refused command line: set by the engine's parsers,
// printed once.
#pragma once

namespace hbacore {

// Replaces g_ParseErrorMessage by the formatted text (cut at 255
// characters) and sets bParseErr.
void SetParseError(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Prints g_ParseErrorMessage: an XML status document (status 1) with XML
// output on, else one line; nothing for an empty message.
void EmitParseErrorMessage(void);

}  // namespace hbacore

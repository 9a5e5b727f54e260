// The engine's error text: the last parse or edit refusal, kept for the
// caller to print.
#pragma once

#include <cstddef>

constexpr size_t kEngineErrorTextSize = 256;

extern "C" {
extern char EngineErrorText[kEngineErrorTextSize];
// Replaces the text (cut to fit).
void SetEngineErrorText(const char *text);
}

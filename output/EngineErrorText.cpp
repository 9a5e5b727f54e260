#include "output/EngineErrorText.h"

#include <cstdio>

extern "C" {

char EngineErrorText[kEngineErrorTextSize] = {0};

void SetEngineErrorText(const char *text) { snprintf(EngineErrorText, sizeof EngineErrorText, "%s", text ? text : ""); }

}  // extern "C"

// Log and memory services of the library.
#pragma once

#include <cstddef>

extern "C" {
void *CoreMalloc(size_t size);
void *CoreZMalloc(size_t size);
void CoreFree(void *p);
const char *TranslateMessageTypeToString(int type);
void CoreLogMessage(int type, const char *format, ...);
}

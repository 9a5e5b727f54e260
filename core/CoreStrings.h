// String append helpers, the printf-into-a-text helper and the dump-to-file
// helper.
//
// The appends are bounded by their destination: C++ callers that pass an
// array get the array's size as the bound automatically; callers with a
// pointer use the _s forms with the buffer's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" {
// Appends text after the NUL-terminated content of buffer, within size bytes
// (always terminated). Returns the number of characters appended.
int s_strcat_s(char *buffer, size_t size, const char *text);
// The same with at most n characters of text; nothing for n 0.
int s_strncat_s(char *buffer, size_t size, const char *text, uint32_t n);

// Writes length bytes of buffer to path, then reads the file back into the
// buffer. 0, 1 when the file cannot be written, 2 when it cannot be read back
// (the buffer is then left as it was).
int DumpToFile(void *device, void *buffer, uint32_t length, const char *path);
}

// The library's exported unbounded forms, kept for outside C callers: the
// caller guarantees room for the content, the text and the terminator.
namespace hbacore_unbounded {
extern "C" int s_strcat(char *buffer, const char *text);
extern "C" int s_strncat(char *buffer, const char *text, uint32_t n);
}  // namespace hbacore_unbounded

template <size_t N>
inline int s_strcat(char (&buffer)[N], const char *text) {
  return s_strcat_s(buffer, N, text);
}
template <size_t N>
inline int s_strncat(char (&buffer)[N], const char *text, uint32_t n) {
  return s_strncat_s(buffer, N, text, n);
}

namespace hbacore {
// What strcmp gives for the lowercase hex texts ("%02x" per byte) of two byte
// strings of the same length, without formatting them: the order of names
// (WWPNs, port ids) as their texts sort.
int CompareHexTexts(const uint8_t *a, const uint8_t *b, size_t bytes);

// printf into a text (at most 1023 characters).
std::string FormatText(const char *format, ...) __attribute__((format(printf, 1, 2)));
}  // namespace hbacore

// Line helpers of the template-driven data files.
#pragma once

extern "C" {

// Removes the leading blanks and tabs of the line in place and keeps at most
// 255 characters of the rest (blanks inside the line stay).
void skipWhiteSpace(char *line);

}  // extern "C"

// What the staging verbs share for their cache files: the value words and
// numbers of the options, and the one write of a command's accepted keys.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "plugin/runtime/CmdStatus.h"

namespace cachefile {

// Key to value, written in ascending byte order of the keys.
using Pairs = std::map<std::string, std::string>;

// "true" 1, "false" 0 (any letter case), else -1.
int Switch(const std::string &word);
// An unsigned decimal number as the C library reads one, its low 32 bits.
uint32_t Number(const char *text);
// A value the file can hold as one word of its line: no blank, "=", "#" or
// control character, not empty.
bool Writable(const std::string &value);
// Writes every pair with FileOps::UpdateKeyValueInFile: 0; 6 when a value
// cannot be written (nothing is written then); the first file failure (the
// pairs before it stay). className and fn name the trace of a failure.
CmdStatus WritePairs(const std::string &path, const Pairs &pairs, const char *className, const char *fn);

}  // namespace cachefile

// One-way hash of a password by the system's crypt library.
#pragma once

#include <crypt.h>

// crypt_r() of the crypt library, which is loaded at the first call (a
// command that checks no password never maps it). Null when the library or
// the hash is not available, as crypt_r's own failure.
const char *HashPassword(const char *password, const char *setting, struct crypt_data *data);

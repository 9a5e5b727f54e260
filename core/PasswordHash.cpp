#include "core/PasswordHash.h"

#include <dlfcn.h>

namespace {

using CryptFn = char *(*)(const char *, const char *, struct crypt_data *);

CryptFn LoadCrypt() {
  void *library = dlopen("libcrypt.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  return reinterpret_cast<CryptFn>(dlsym(library, "crypt_r"));
}

}  // namespace

const char *HashPassword(const char *password, const char *setting, struct crypt_data *data) {
  static const CryptFn crypt = LoadCrypt();  // kept loaded for the process
  return crypt ? crypt(password, setting, data) : nullptr;
}

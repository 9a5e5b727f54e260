// Password hashes: the crypt library is mapped only once a password is
// hashed, and the hash checks as crypt_r's does.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/PasswordHash.h"

namespace {

// RTLD_NOLOAD finds a library only if it is already mapped, so the probe does not cause what it
// tests for. The test probes before and after its first hash, which means nothing earlier in the
// process may have hashed a password.
bool CryptLoaded() {
  void *library = dlopen("libcrypt.so.1", RTLD_NOW | RTLD_NOLOAD);
  if (library) dlclose(library);
  return library != nullptr;
}

TEST(PasswordHash, LoadsTheCryptLibraryAtTheFirstHashAndChecksAsCrypt) {
  EXPECT_FALSE(CryptLoaded()) << "mapped before any password was hashed";
  struct crypt_data data;
  std::memset(&data, 0, sizeof data);
  const char *made = HashPassword("secret", "$6$abcdefgh$", &data);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(CryptLoaded());
  const std::string hash = made;
  EXPECT_EQ(hash.rfind("$6$abcdefgh$", 0), 0u) << hash;
  EXPECT_GT(hash.size(), std::strlen("$6$abcdefgh$") + 40);

  std::memset(&data, 0, sizeof data);
  // The whole earlier hash serves as the setting, since its prefix carries the method and salt; an
  // equal result means the password matches.
  const char *again = HashPassword("secret", hash.c_str(), &data);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(hash, again);
  std::memset(&data, 0, sizeof data);
  const char *other = HashPassword("Secret", hash.c_str(), &data);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(hash, other);
}

}  // namespace

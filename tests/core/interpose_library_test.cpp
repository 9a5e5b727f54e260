// A program that defines none of the core services gets the library's own.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "core/CoreLog.h"
#include "zduapi/src/common/src/utils.h"

namespace {

// Checks first by behaviour, through the zero-byte warning captured from stdout, then by address,
// which object's definitions the process resolved.
TEST(InterposeLibrary, TheLibrarysOwnDefinitionsAnswer) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(CoreZMalloc(0), nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("CoreMalloc: Attempted to allocate ZERO bytes - returning NULL..."), std::string::npos)
      << out;
  // Both indexes are inclusive, so 0 to 2 copies all of "abc".
  char *copy = substring("abc", 0, 2);
  ASSERT_NE(copy, nullptr);
  CoreFree(copy);
  // RTLD_DEFAULT searches in the loader's global order, so a definition exported by the program
  // itself would be found first and fail here.
  for (const char *name : {"CoreMalloc", "CoreZMalloc", "CoreFree", "CoreLogMessage", "TranslateMessageTypeToString"}) {
    Dl_info info;
    void *sym = dlsym(RTLD_DEFAULT, name);
    ASSERT_NE(sym, nullptr) << name;
    // Unlike most calls, dladdr returns 0 on failure.
    ASSERT_NE(dladdr(sym, &info), 0);
    EXPECT_NE(std::string(info.dli_fname).find("libhbacore"), std::string::npos) << name << " " << info.dli_fname;
  }
}

}  // namespace

// This program defines and exports its own CoreMalloc: the library's
// allocations reach it, because the library calls the service only by its
// exported name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/CoreLog.h"
#include "zduapi/src/common/src/utils.h"

namespace {
int gCalls = 0;
}

extern "C" void *CoreMalloc(size_t size) {
  ++gCalls;
  return size ? malloc(size) : nullptr;
}

namespace {

TEST(InterposeProgram, LibraryAllocationsUseTheProgramsDefinition) {
  gCalls = 0;
  char *copy = substring("abcdef", 1, 3);  // the library's CoreZMalloc -> CoreMalloc
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "bcd");
  EXPECT_EQ(gCalls, 1);
  CoreFree(copy);

  testing::internal::CaptureStdout();
  EXPECT_EQ(CoreZMalloc(0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the program's CoreMalloc has no warning";
  EXPECT_EQ(gCalls, 2);

  Dl_info info;
  void *sym = dlsym(RTLD_DEFAULT, "CoreMalloc");
  ASSERT_NE(sym, nullptr);
  ASSERT_NE(dladdr(sym, &info), 0);
  EXPECT_EQ(std::string(info.dli_fname).find("libhbacore"), std::string::npos) << info.dli_fname;
}

}  // namespace

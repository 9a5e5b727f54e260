// Inside hbaplugin the library's calls to the core services bind to the
// program's exported definitions; in any other program they bind to the
// library's own. Checked on the real binaries through the dynamic loader's
// binding trace.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/sandbox.h"

namespace {

// symbol -> file that the library's reference was bound to
std::map<std::string, std::string> libraryBindings(const std::string &trace) {
  std::map<std::string, std::string> out;
  std::regex line(R"(binding file (\S+) \[\d+\] to (\S+) \[\d+\]: normal symbol `([A-Za-z_]+)')");
  std::istringstream in(trace);
  std::string l;
  while (std::getline(in, l)) {
    std::smatch m;
    if (std::regex_search(l, m, line) && m[1].str().find("libhbacore.so") != std::string::npos) {
      out[m[3].str()] = m[2].str();
    }
  }
  return out;
}

const char *kServices[] = {"CoreLogMessage", "CoreMalloc", "CoreZMalloc", "CoreFree",
                           "TranslateMessageTypeToString"};

TEST(Interposition, LibraryUsesTheProgramsServicesInsideHbaplugin) {
  hbatest::Sandbox box("interposition-plugin");
  auto r = box.run({"/usr/bin/env", "LD_BIND_NOW=1", "LD_DEBUG=bindings",
                    "/opt/PelgFcEsxcliPlugin/bin/hbaplugin", "version"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto b = libraryBindings(r.err);
  ASSERT_TRUE(b.count("CoreMalloc")) << "the library references CoreMalloc";
  for (const char *s : kServices) {
    if (!b.count(s)) continue;
    EXPECT_NE(b[s].find("/bin/hbaplugin"), std::string::npos) << s << " bound to " << b[s];
  }
}

TEST(Interposition, AnotherProgramGetsTheLibrarysOwnServices) {
  auto r = hbatest::runCommand({"/usr/bin/env", "LD_BIND_NOW=1", "LD_DEBUG=bindings",
                                std::string(HBA_TEST_BIN_DIR) + "/test_e2e_plain_client"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "zmalloc ok\n");
  auto b = libraryBindings(r.err);
  ASSERT_TRUE(b.count("CoreMalloc"));
  for (const char *s : kServices) {
    if (!b.count(s)) continue;
    EXPECT_NE(b[s].find("libhbacore.so"), std::string::npos) << s << " bound to " << b[s];
  }
}

}  // namespace

// Inside hbaplugin the library's calls to the core services, and its
// references to the SFP diagnostic arrays, bind to the program's exported
// definitions; in any other program they bind to the library's own. Checked
// on the real binaries through the dynamic loader's binding trace.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "tests/support/sandbox.h"

namespace {

// symbol -> file that the library's reference was bound to
std::map<std::string, std::string> libraryBindings(const std::string &trace) {
  std::map<std::string, std::string> out;
  // "binding file FROM [0] to TO [0]: normal symbol `NAME'"
  std::istringstream in(trace);
  std::string l;
  while (std::getline(in, l)) {
    size_t f = l.find("binding file "), t = l.find(" to "), s = l.find("normal symbol `");
    if (f == std::string::npos || t == std::string::npos || s == std::string::npos) continue;
    std::string from = l.substr(f + 13, t - (f + 13));
    std::string to = l.substr(t + 4, l.find(' ', t + 4) - (t + 4));
    size_t e = l.find('\'', s + 15);
    if (e == std::string::npos) continue;
    if (from.find("libhbacore.so") != std::string::npos) out[l.substr(s + 15, e - s - 15)] = to;
  }
  return out;
}

const char *kServices[] = {"CoreLogMessage", "CoreMalloc", "CoreZMalloc", "CoreFree",
                           "TranslateMessageTypeToString", "valueArray", "slopeArray", "offsetArray",
                           "rxPowerArray"};

TEST(Interposition, LibraryUsesTheProgramsServicesInsideHbaplugin) {
  hbatest::Sandbox box("interposition-plugin");
  auto r = box.run({"/usr/bin/env", "LD_BIND_NOW=1", "LD_DEBUG=bindings",
                    "/opt/PelgFcEsxcliPlugin/bin/hbaplugin", "version"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto b = libraryBindings(r.err);
  for (const char *s : kServices) {
    ASSERT_TRUE(b.count(s)) << "the library references " << s;
    EXPECT_NE(b[s].find("/bin/hbaplugin"), std::string::npos) << s << " bound to " << b[s];
  }
}

TEST(Interposition, AnotherProgramGetsTheLibrarysOwnServices) {
  auto r = hbatest::runCommand({"/usr/bin/env", "LD_BIND_NOW=1", "LD_DEBUG=bindings",
                                std::string(HBA_TEST_BIN_DIR) + "/test_e2e_plain_client"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "zmalloc ok\n");
  auto b = libraryBindings(r.err);
  for (const char *s : kServices) {
    ASSERT_TRUE(b.count(s)) << "the library references " << s;
    EXPECT_NE(b[s].find("libhbacore.so"), std::string::npos) << s << " bound to " << b[s];
  }
}

}  // namespace

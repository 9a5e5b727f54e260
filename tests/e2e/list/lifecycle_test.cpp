// The library's lifecycle as another program sees it: initialisation twice,
// refresh, the backup tree, uninitialisation, and the installation path;
// the adapters' multiboot versions in the tree a plain initialisation
// builds, and in a tree built again.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/list/e2e_docs.h"
#include "tests/support/sandbox.h"

namespace {

TEST(LifecycleE2E, InitialiseTwiceRefreshBackupAndEnd) {
  hbatest::Sandbox sb("lifecycle_client");
  sb.writeFleet(listdocs::ThreeAdapters());
  const std::string client = std::string(HBA_TEST_BIN_DIR) + "/test_e2e_lifecycle_client";
  const std::string stage = hbatest::stageDir();
  auto r = sb.run({client});
  EXPECT_EQ(r.err,
            "before: count=0 list=null\n"
            "init: 0\n"
            "count=3 ports=4\n"
            "installation=" + stage + "/\n"
            "coredir=" + stage + "\n"
            "multiboot=9.12.01,0.00.00,9.12.01\n"
            "init again: 0\n"
            "count=3 replaced=yes\n"
            "refresh: 0 count=3 coredir=" + stage + "\n"
            "multiboot=9.12.01,0.00.00,9.12.01\n"
            "backup: 0 main kept=yes backup count=3\n"
            "swap: 0 count=3 backup=null\n"
            "config changed=0\n"
            "uninit: 0 count=0 list=null\n")
      << r.out;
  // An installation path given by the caller (ending in "/") is the core's
  // directory without that "/".
  auto given = sb.run({client, "/opt/PelgFcEsxcliPlugin/"});
  EXPECT_NE(given.err.find("installation=/opt/PelgFcEsxcliPlugin/\ncoredir=/opt/PelgFcEsxcliPlugin\n"),
            std::string::npos)
      << given.err;
}

}  // namespace

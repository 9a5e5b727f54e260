// The driver's persistent targets as the whole program sees them: a driver
// that binds by port id ("Bind=1" on its options line) brings the targets of
// its store into the target list; one that binds by port name does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/list/e2e_docs.h"
#include "tests/support/sandbox.h"

namespace {

const char kFleet[] =
    "[adapter A]\nfailover = lun\n[port A/0]\nwwpn = 21:00:00:1d:7a:01:00:00\n"
    "[target A/0/0]\nwwpn = 500600000000aa01\nwwnn = 500600000000aa00\n[lun A/0/0/0]\n";

// A stored target that is not logged in.
const char kStore[] =
    "scsi-zda0-adapter-port=2100001d7a010000\\\\;scsi-zda0-tgt-5-di-0-node=500600000000bb00\\\\;"
    "scsi-zda0-tgt-5-di-0-port=500600000000bb01\\\\;scsi-zda0-tgt-5-di-0-pid=020105\\\\;"
    "scsi-zda0-tgt-5-di-0-control=00\\\\;\\n";

const std::string kLive = "FC_21:00:00:1d:7a:01:00:00_Target_50:06:00:00:00:00:aa:01";
const std::string kStored = "FC_21:00:00:1d:7a:01:00:00_Target_50:06:00:00:00:00:bb:01";

std::string Text(const std::vector<std::string> &ids) { return listdocs::Text("TargetList", "Targets", ids); }

// Runs the program after writing the modules file and the store (files in
// /etc belong to one run).
hbatest::RunResult RunWith(const hbatest::Sandbox &sb, const std::string &optionsLine, const char *verb) {
  std::string script = "printf '" + optionsLine + "\\n' > /etc/modprobe.conf && printf '" + kStore +
                       "' > /etc/zda2xxx.conf && exec /opt/PelgFcEsxcliPlugin/bin/hbaplugin -t target " + verb;
  return sb.run({"/bin/sh", "-c", script});
}

TEST(FailoverStoreE2E, StoredTargetsFollowTheBinding) {
  hbatest::Sandbox sb("failover_store");
  sb.writeFleet(kFleet);
  EXPECT_EQ(RunWith(sb, "options zda2xxx Bind=1", "listcli").out, Text({kLive, kStored}));
  EXPECT_EQ(RunWith(sb, "options zda2xxx Bind=0", "listcli").out, Text({kLive}));
  EXPECT_EQ(RunWith(sb, "options zda2xxx", "listcli").out, Text({kLive}));
  hbatest::RunResult xml = RunWith(sb, "options zda2xxx Bind=1", "list");
  EXPECT_EQ(xml.out, listdocs::Xml("TargetList", "Targets", {kLive, kStored}));
  EXPECT_TRUE(hbatest::xmlWellFormed(xml.out));
}

}  // namespace

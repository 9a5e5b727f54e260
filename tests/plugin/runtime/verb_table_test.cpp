// The entries of the namespaces declared as verb tables: their names and
// usage ids, numbered from the tables' rows, are those the program has
// always had.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "plugin/runtime/AdapterCmdsProcessor.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/target/FCLunCmdsProcessor.h"
#include "plugin/target/FCTargetCmdsProcessor.h"

namespace {

// "<entry>:<usage id> ..." of each namespace below ns, by its path.
void Entries(MultipleCmdsProcessor *ns, const std::string &path, std::map<std::string, std::string> *out) {
  // The entry is made on the first visit, so a namespace without leaves still appears, with an
  // empty line. The reference stays valid through the recursion below, because inserting into a
  // std::map does not move its elements.
  std::string &line = (*out)[path];
  for (CmdProcessor *child : *ns->GetCmdsList()) {
    // Leaves are added in list order, so the comparison covers their order as well as their ids,
    // as in "list:0 update:1".
    if (child->IsLeaf()) {
      line += (line.empty() ? "" : " ") + child->GetName() + ":" + std::to_string(child->GetUsageId());
      continue;
    }
    // The cast is unchecked and relies on a child that is not a leaf being a
    // MultipleCmdsProcessor. The child's name extends the path, so "info" below "port" is stored
    // as "port.info".
    Entries(static_cast<MultipleCmdsProcessor *>(child), path + "." + child->GetName(), out);
  }
}

// Ids start at 0 in each namespace, and the "cli" forms are numbered on after help. Entries can
// share an id, as get and reset do in port.stats, and a "cli" form can lack a plain partner, as
// runcli does in port.rdp. Moving a row in a table changes the ids and fails here.
TEST(VerbTables, EntriesAndUsageIdsAreTodays) {
  const std::map<std::string, std::string> expected = {
      {"adapter", "list:0 update:1 help:2 listcli:3 updatecli:4"},
      {"adapter.info", "get:0 help:1 getcli:2"},
      {"adapter.personality", "get:0 set:1 help:2 getcli:3 setcli:4"},
      {"adapter.flashinfo", "get:0 help:1 getcli:2"},
      {"port", "list:0 updatenvram:1 help:2 listcli:3 updatenvramcli:4"},
      {"port.info", "get:0 help:1 getcli:2"},
      {"port.stats", "get:0 reset:0 help:1 getcli:2 resetcli:3"},
      {"port.dmi", "get:0 getraw:1 update:0 save:1 help:2 getcli:3 getrawcli:4 updatecli:5 savecli:6"},
      {"port.vpd", "get:0 help:1 getcli:2"},
      {"port.hbaparams",
       "get:0 setFile:1 set:2 restoreDefaults:3 save:4 help:5 getcli:6 setFilecli:7 setcli:8 restoreDefaultscli:9 savecli:10"},
      {"port.bbcr", "get:0 setFile:1 set:2 help:3 getcli:4 setFilecli:5 setcli:6"},
      {"port.fec", "get:0 set:1 help:2 getcli:3 setcli:4"},
      {"port.bootconfig", "get:0 setFile:1 set:2 help:3 getcli:4 setFilecli:5 setcli:6"},
      {"port.bootconfigext", "get:0 setFile:1 set:2 help:3 getcli:4 setFilecli:5 setcli:6"},
      {"port.fwdump", "get:0 help:1 getcli:2"},
      {"port.beacon", "get:0 set:1 help:2 getcli:3 setcli:4"},
      {"port.scmstats", "get:0 clear:1 help:2 getcli:3 clearcli:4"},
      {"port.scmchk", "get:0 help:1 getcli:2"},
      {"port.scmprofile", "get:0 set:1 help:2 getcli:3 setcli:4"},
      {"port.dportdiag", "get:0 set:1 run:2 help:3 getcli:4 setcli:5 runcli:6"},
      {"port.ctdiag", "run:0 help:1 runcli:2"},
      {"port.fcping", "run:0 help:1 runcli:2"},
      {"port.fcecho", "run:0 help:1 runcli:2"},
      {"port.rdp", "get:0 help:1 runcli:2"},
      {"port.loopback", "run:0 help:1 runcli:2"},
      {"port.rwbuffer", "run:0 help:1 runcli:2"},
      {"target", "list:0 help:1 listcli:2"},
      {"target.info", "get:0 help:1 getcli:2"},
      {"target.scmstats", "get:0 help:1 getcli:2"},
      {"target.scmchk", "get:0 help:1 getcli:2"},
      {"target.iidma", "get:0 set:1 help:2 getcli:3 setcli:4"},
      {"target.stats", "get:0 help:1 getcli:2"},
      {"lun", "list:0 help:1 listcli:2"},
      {"lun.info", "get:0 help:1 getcli:2"},
  };
  // Serves just as the parent. The walk starts at its four children, so paths begin with "adapter"
  // and not "main". Being declared first, it is destroyed after the children that were given its
  // address.
  MultipleCmdsProcessor root(nullptr, "main", "", "", false, 0, 0);
  AdapterCmdsProcessor adapter(&root, "adapter", "-t", "", 0, 0);
  PhysicalPortCmdsProcessor port(&root, "port", "-t", "", 0, 0);
  FCTargetCmdsProcessor target(&root, "target", "-t", "", 0, 0);
  FCLunCmdsProcessor lun(&root, "lun", "-t", "", 0, 0);
  std::map<std::string, std::string> found;
  Entries(&adapter, "adapter", &found);
  Entries(&port, "port", &found);
  Entries(&target, "target", &found);
  Entries(&lun, "lun", &found);
  // Comparing whole maps also catches a namespace that was added or lost, not just a changed line.
  EXPECT_EQ(found, expected);
}

// A row's usage line: its words after "Usage: ", the verb and the words of
// the verb's word of a name put in.
TEST(VerbTables, UsageLineTakesTheVerbAndItsWordsFromTheGrammar) {
  // The verb appears only where the usage text has {verb}, so the adapter row's line goes without
  // it. An empty or null usage gives an empty line, without even "Usage: ".
  const struct {
    const char *path, *verb, *usage, *line;
  } cases[] = {
      {"port.stats", "get", "{verb} [port identifier] [{kind}]", "Usage: get [port identifier] [Driver|Firmware]\r\n"},
      {"adapter", "update", "[identifier] [flashfile] [{kind}]",
       "Usage: [identifier] [flashfile] [MBI|BrdCfg|FWPreload|PEPCfg]\r\n"},
      {"port.hbaparams", "restoreDefaults", "{verb}", "Usage: restoreDefaults\r\n"},
      {"port", "updatenvram", "", ""},
      {"port.dportdiag", "run", nullptr, ""},
  };
  for (const auto &c : cases) {
    const VerbRow rows[] = {{c.verb, c.usage, "CmdX", nullptr}};
    // Path and verb together select the words put in for {kind}: port.stats with get gives
    // Driver|Firmware, adapter with update gives MBI|BrdCfg|FWPreload|PEPCfg. The other names
    // passed here do not show up in the line.
    const VerbTable table = MakeVerbTable(c.path, "X", "x", rows);
    EXPECT_EQ(UsageLine(table, rows[0]), c.line) << c.path << " " << c.verb;
  }
}

}  // namespace

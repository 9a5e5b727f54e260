// The list verbs of the four namespaces run as whole programs: exact
// documents for zero, one and several adapters, word order and case, quit
// words, unknown words and help words after the verb.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/list/e2e_docs.h"
#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;
using listdocs::Text;
using listdocs::Xml;

// Each document is compared whole, so a missing, extra or reordered entry fails, as does a changed
// line end.
TEST(ListE2E, AdaptersInSerialOrderOneEntryPerAdapter) {
  Sandbox sb("list_three_adapters");
  sb.writeFleet(listdocs::ThreeAdapters());
  // The same ids go to both builders, so the XML of list and the text of listcli have to name the
  // same adapters in the same order.
  auto ids = listdocs::ThreeAdapterIds();

  auto xml = sb.plugin({"-t", "adapter", "list"});
  EXPECT_EQ(xml.status, 0);
  EXPECT_EQ(xml.out, Xml("AdapterList", "Adapters", ids));
  EXPECT_TRUE(hbatest::xmlWellFormed(xml.out));
  EXPECT_EQ(sb.plugin({"-t", "adapter", "listcli"}).out, Text("AdapterList", "Adapters", ids));

  // Ports are listed across all adapters in one run, not grouped under them. The vector's order is
  // part of what is checked.
  std::vector<std::string> ports = {"FC_21:00:00:00:00:00:01:00", "FC_21:00:00:00:00:00:01:01",
                                    "FC_21:00:00:00:00:00:02:00", "FC_21:00:00:00:00:00:03:00"};
  auto portXml = sb.plugin({"-t", "port", "list"});
  EXPECT_EQ(portXml.out, Xml("PortList", "Ports", ports));
  EXPECT_TRUE(hbatest::xmlWellFormed(portXml.out));
  EXPECT_EQ(sb.plugin({"-t", "port", "listcli"}).out, Text("PortList", "Ports", ports));

  // A target's id is the id of the port that sees it, then "_Target_" and the target's own port
  // name. The list holds this single entry, so the other three ports must contribute nothing.
  const std::string target = "FC_21:00:00:00:00:00:03:00_Target_50:00:00:00:00:00:03:00";
  EXPECT_EQ(sb.plugin({"-t", "target", "listcli"}).out, Text("TargetList", "Targets", {target}));
  auto luns = sb.plugin({"-t", "lun", "list"});
  // A LUN's id extends its target's id by "_LUN_" and the number. The numbers 0 and 12 show that
  // it is the LUN's own number, not its position in the list, which would give 0 and 1.
  EXPECT_EQ(luns.out, Xml("LunList", "LUNs/Namespaces", {target + "_LUN_0", target + "_LUN_12"}));
  EXPECT_TRUE(hbatest::xmlWellFormed(luns.out));
}

TEST(ListE2E, OneAdapterAndNone) {
  Sandbox one("list_one_adapter");
  // The id is built from model and serial: HX6422 and ZSX009 give Adapter_HX6422_ZSX009, and the
  // section name x does not show up in it. The two ports do not make a second adapter entry.
  one.writeFleet(
      "[adapter x]\ndevice = 0x2281\nmodel = HX6422\nserial = ZSX009\n"
      "[port x/0]\nwwnn = 20:00:00:00:00:00:09:00\nwwpn = 21:00:00:00:00:00:09:00\n"
      "[port x/1]\nwwnn = 20:00:00:00:00:00:09:01\nwwpn = 21:00:00:00:00:00:09:01\n");
  EXPECT_EQ(one.plugin({"-t", "adapter", "list"}).out, Xml("AdapterList", "Adapters", {"Adapter_HX6422_ZSX009"}));
  // The fleet has ports but no target section, so the target list is empty although the host does
  // have an adapter.
  EXPECT_EQ(one.plugin({"-t", "target", "list"}).out, Xml("TargetList", "Targets", {}));

  Sandbox none("list_no_adapter");
  // The fleet file exists but holds just a comment line, which must be read as a host with no
  // adapters.
  none.writeFleet("# a host without adapters\n");
  // An empty host is not an error: all four namespaces end with status 0 and the same document,
  // with no trace of which one was asked.
  for (const char *ns : {"adapter", "port", "target", "lun"}) {
    auto r = none.plugin({"-t", ns, "list"});
    EXPECT_EQ(r.status, 0);
    // Spelled out here instead of built by Xml, so the expected bytes for an empty list do not
    // depend on that helper.
    EXPECT_EQ(r.out, "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<list type=\"structure\">\n</list>\n</output>\n")
        << ns;
    EXPECT_TRUE(hbatest::xmlWellFormed(r.out));
  }
  // In text form an empty list is the two rules of asterisks with nothing between them.
  EXPECT_EQ(none.plugin({"-t", "adapter", "listcli"}).out,
            "****************************************************\n"
            "****************************************************\n");
}

TEST(ListE2E, WordsInAnyOrderAndCase) {
  Sandbox sb("list_word_order");
  sb.writeFleet(listdocs::ThreeAdapters());
  const std::string expected = Text("AdapterList", "Adapters", listdocs::ThreeAdapterIds());
  // In turn: the usual order, the verb ahead of -t, mixed case in option, namespace and verb, and
  // a leading -debug with surplus words after the verb. Neither -debug nor the surplus words may
  // add a line to the output.
  const std::vector<std::vector<std::string>> forms = {
      {"-t", "adapter", "listcli"},
      {"listcli", "-t", "adapter"},
      {"-T", "ADAPTER", "ListCli"},
      {"-debug", "-t", "adapter", "listcli", "extra", "words"},
  };
  // The failure message reads the first two words, so a form added above needs at least two.
  for (const auto &args : forms) EXPECT_EQ(sb.plugin(args).out, expected) << args[0] << " " << args[1];
}

TEST(ListE2E, QuitWordsUnknownWordsAndHelpWords) {
  Sandbox sb("list_odd_words");
  sb.writeFleet(listdocs::ThreeAdapters());
  struct Case {
    // Needs at least one word: the failure message calls back() on it, which is undefined for an
    // empty vector. An empty list would also start the interactive prompt instead of running a
    // command.
    std::vector<std::string> args;
    // The complete expected output; an empty string means the command must print nothing. A quit
    // word silences a list verb even when it comes last. A help word prints the usage after
    // listcli but nothing after list, and that usage says "list" although listcli was typed.
    std::string out;
  } cases[] = {
      {{"-t", "adapter", "version"}, ""},
      {{"-t", "adapter", "list", "q"}, ""},
      {{"-t", "port", "list", "VERSION"}, ""},
      {{"-t", "adapter", "bogus"}, "Unknown command or invalid target identifier!\r\n"},
      {{"bogus"}, "Unknown command or invalid target identifier!\r\n"},
      {{"-t", "nosuch", "list"}, "Unknown command or invalid target identifier!\r\n"},
      {{"-t"}, "Unknown command or invalid target identifier!\r\n"},
      {{"-t", "adapter", "listcli", "help"}, "Usage: list\r\n"},
      {{"-t", "adapter", "list", "help"}, ""},
      {{"-t", "port", "listcli", "?"}, "Usage: list\r\n"},
      {{"-t", "lun", "listcli", "-h"}, "Usage: list\r\n"},
      {{"-t", "target", "list", "/?"}, ""},
  };
  for (const Case &c : cases) {
    auto r = sb.plugin(c.args);
    // The status is 0 for unknown words too, so a caller can tell a refused command from a good
    // one just by its text.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out) << c.args.back();
  }
}

TEST(ListE2E, RootAndNamespaceHelp) {
  Sandbox sb("list_help");
  sb.writeFleet(listdocs::ThreeAdapters());
  const std::string rootListing =
      "\r\nFollowing is the list of available commands.\r\nFor detailed information of each command, please type "
      "'command ?'\r\nAll commands are case insensitive.\r\n\r\n"
      "q           : quit the program\r\n"
      "log         : log all command input and output to a file\r\n"
      "version     : display version of this program\r\n"
      "help        : list of available commands\r\n"
      "adapter     : use this command to get/set/list Zendar adapters\r\n"
      "port        : use this command to get/set/list Zendar Ports\r\n"
      "target      : use this command to get/list targets detected by Zendar adapters\r\n"
      "lun         : use this command to get/list LUNs detected by Zendar adapters\r\n";
  // Kept apart from the listing because it follows the root help alone, and only when help is
  // given on the command line; the prompt prints the listing without it. It opens with a bare
  // newline, unlike the \r\n used elsewhere in the help.
  const std::string pointer = "\nFor a complete help. Please refer to ZFC_ESXCLI_Readme.txt in the same folder.\r\n";
  EXPECT_EQ(sb.plugin({"help"}).out, rootListing + pointer);
  EXPECT_EQ(sb.plugin({"/?"}).out, rootListing + pointer);
  // Compared whole, so the pointer to the readme must not follow a namespace's help.
  EXPECT_EQ(sb.plugin({"-t", "target", "help"}).out,
            "\r\nFollowing is the list of available commands in the FC Target command mode.\r\nFor detailed "
            "information of each command, please type 'command ?'\r\nAll commands are case insensitive.\r\n\r\n"
            "list        : Discover list of Zendar FC Targets\r\n"
            "help        : list of available commands\r\n"
            "listcli     : Discover list of Zendar FC Targets\r\n"
            "info        : use this command to get Zendar FC Target info\r\n"
            "scmstats    : use this command to get Zendar FC Target SCM Statistics\r\n"
            "scmchk      : use this command to get Zendar FC Target SCM Status\r\n"
            "iidma       : use this command to get/set Zendar FC Target's Maximum Link Speed\r\n"
            "stats       : use this command to get Zendar FC Target Link Statistics\r\n");
  // The wording differs in small ways between namespaces, such as "List of" here and "list of" for
  // targets, and the exact comparison holds each to its own text.
  EXPECT_EQ(sb.plugin({"-t", "adapter", "help"}).out,
            "\r\nFollowing is the list of available commands in the Adapter command mode.\r\nFor detailed "
            "information of each command, please type 'command ?'\r\nAll commands are case insensitive.\r\n\r\n"
            "list        : Discover list of Zendar adapters\r\n"
            "update      : Update firmware on the Zendar Adapter\r\n"
            "help        : List of available commands\r\n"
            "listcli     : Discover list of Zendar adapters\r\n"
            "updatecli   : Update firmware on the Zendar Adapter\r\n"
            "info        : use this command to get Zendar Adapter info\r\n"
            "personality : use this command to get/set Zendar Adapter personality\r\n"
            "flashinfo   : use this command to get Zendar Adapter flash information\r\n");
}

TEST(ListE2E, TwoProcessesAtOnceBothSeeTheWholeHost) {
  Sandbox sb("list_two_processes");
  sb.writeFleet(listdocs::ThreeAdapters());
  // Each process writes to a file of its own, since output sent to one stream could interleave.
  // The wait keeps cat from reading before both have ended, and the fixed order of the files makes
  // the result independent of which finishes first.
  auto r = sb.run({"/bin/sh", "-c",
                   "P=/opt/PelgFcEsxcliPlugin/bin/hbaplugin; "
                   "$P -t adapter listcli > /tmp/a & $P -t adapter listcli > /tmp/b & wait; cat /tmp/a /tmp/b"});
  const std::string one = Text("AdapterList", "Adapters", listdocs::ThreeAdapterIds());
  // Two full copies are required: if either process were refused or saw part of the host, the
  // joined text would differ.
  EXPECT_EQ(r.out, one + one);
}

}  // namespace

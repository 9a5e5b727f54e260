// The grammars of the binding, selective LUN, target beacon, target link
// speed, persistent LUN name and virtual port commands, and their
// sub-parsers: status, message, flags, operation code and the entries they
// leave in the target subsystem's lists.
#include <cstring>
#include <string>
#include <vector>

#include "cli/CommandSelection.h"
#include "cli/TargetSubParsers.h"
#include "nvram/BootSettings.h"
#include "targets/BeaconTargetList.h"
#include "targets/BindingList.h"
#include "targets/SelectiveLun.h"
#include "targets/UdevNames.h"
#include "tests/cli/command_line_fixture.h"
#include "tests/cli/grammar_case.h"

namespace {

// The free routine takes no argument, so the command line's bindings are released by pointing the
// global head at them and calling it a second time. The head's own list has to go first, because
// the assignment would otherwise drop the last reference to it.
void FreeLists() {
  FreeTargetItemList();
  g_headtargetitemlist = g_cmdtargetitemlist;  // the command line's bindings
  FreeTargetItemList();
  // Those nodes went away through the other pointer, so this one is cleared by hand. Left alone it
  // would still point at released entries, and the next call would hand them to the free routine
  // again.
  g_cmdtargetitemlist = nullptr;
  FreeLunItemList();
  FreeSDMBootDeviceList();
  FreeUdevTargetLunItemList();
  FreeBeaconTargetList();
}

// The lists are globals of the target subsystem, not members, so this fixture empties them both
// before a command is parsed and after a test ends. Only the captured output is held here.
struct TargetGrammar : clitest::CommandLineTest {
  // Emptying the lists first means that a count taken after this call reflects this one command
  // line, even when the same test has already parsed a dozen others. The return value is the
  // parser's status and the text lands in printed_.
  int parse(const std::vector<std::string> &words) {
    FreeLists();
    return ParseLine(words, printed_);
  }
  // The lists are released before the base fixture is taken down, so no entry survives into the
  // next test.
  void TearDown() override {
    FreeLists();
    clitest::CommandLineTest::TearDown();
  }
  std::vector<std::string> printed_;
};

const std::string kUnsupported = "Unsupported command line option!";
const std::string kNeedsInput = "Option requires additional input(s)!";
const std::string kOneAdapter = "Please specify the HBA instance or WWPN number!";
const std::string kBadPortName = "Invalid World Wide Port Name!";
// Some refusals quote the word they stopped at, others use the fixed kUnsupported text. The tables
// tell the two apart, so swapping one for the other in the parser fails a case.
std::string Refused(const std::string &word) { return "Unsupported command line option '" + word + "'!"; }

// The first pair is written as 16 plain hex digits and the second with colons, so the cases that
// use both also cover both spellings. The last bytes, 01 and 02, differ so that index 7 of a
// parsed name shows which one was stored.
const std::string kT1 = "2100001b32aabb01", kN1 = "2000001b32aabb01";
const std::string kT2 = "21:00:00:1b:32:aa:bb:02", kN2 = "20:00:00:1b:32:aa:bb:02";

using Case = clitest::GrammarCase;

void Check(TargetGrammar &t, const Case &c) { clitest::ExpectGrammar(c, t.parse(c.words), t.printed_); }

// Follows next until null, so an empty list counts as 0. The overloads let the tests ask for a
// size without caring which entry type a list holds.
size_t Count(const TargetItem *p) { size_t n = 0; for (; p; p = p->next) ++n; return n; }
size_t Count(const LunItem *p) { size_t n = 0; for (; p; p = p->next) ++n; return n; }
size_t Count(const BeaconTargetEntry *p) { size_t n = 0; for (; p; p = p->next) ++n; return n; }
size_t Count(const UdevTargetLunItem *p) { size_t n = 0; for (; p; p = p->next) ++n; return n; }

TEST_F(TargetGrammar, PersistentBinding) {
  // Each row gives the words, the status, the message, the flags expected on, the flags expected
  // off and the operation code. A binding takes four words: node name, port name, port ID and
  // target ID. Three of them give 134, while a target ID of 254 passes and 255 gives 111. A full
  // binding on "all" is refused with 130, although "remove all" on one adapter is fine.
  const Case cases[] = {
      {{"-p", "0"}, 134, kNeedsInput, {&bPersistentBinding}, {}, -1},
      {{"-p", "x", "view"}, 130, kOneAdapter, {}, {}, -1},
      {{"/p", "0", "INFO"}, 0, "", {&bViewPersistentBinding}, {}, -1},
      {{"-p", "0", "unbind"}, 134, kNeedsInput, {&bRemovePersistentBinding}, {}, -1},
      {{"-p", "0", "remove", "all"}, 0, "", {&bRemovePersistentBinding, &bAllTarget}, {}, -1},
      {{"-p", "0", "remove", kN1}, 0, "", {&bRemovePersistentBinding, &bSearchByTargetWWNN}, {&bAllTarget}, -1},
      {{"-p", "0", "remove", "zz"}, 132, "Invalid World Wide Node Name!", {}, {}, -1},
      {{"-p", "0", "bind", "all"}, 0, "", {&bAutoSetPersistentBinding}, {}, -1},
      {{"-p", "0", "bind", "one"}, 135, Refused("one"), {}, {&bAutoSetPersistentBinding}, -1},
      {{"-p", "all", kN1, kT1, "010203", "1"}, 130, "", {&bSetPersistentBinding}, {}, -1},
      {{"-p", "0", kN1, kT1, "010203"}, 134, kNeedsInput, {&bSetPersistentBinding}, {}, -1},
      {{"-p", "0", kN1, kT1, "010203", "254"}, 0, "", {&bSetPersistentBinding}, {}, -1},
      {{"-p", "0", kN1, kT1, "010203", "255"}, 111, "Target ID value must be 0-254!", {}, {}, -1},
      {{"-p", "0", kN1, kT1, "010203", "40000"}, 111, "Target ID value must be 0-254!", {}, {}, -1},
      {{"-p", "0", kN1, kT1, "010203", "x1"}, 111, "Invalid number!", {}, {}, -1},
      {{"-p", "0", "x", kT1, "010203", "1"}, 130, "Invalid World Wide Node Name!", {}, {}, -1},
      {{"-p", "0", kN1, "x", "010203", "1"}, 130, kBadPortName, {}, {}, -1},
  };
  for (const Case &c : cases) Check(*this, c);

  // Eight words after the adapter make two groups of four, so two entries are expected, in command
  // line order. The port ID "010203" becomes the bytes 01, 02, 03, which is why index 2 holds
  // 0x03.
  EXPECT_EQ(parse({"-p", "0", kN1, kT1, "010203", "1", kN2, kT2, "010204", "2"}), 0);
  ASSERT_EQ(Count(g_cmdtargetitemlist), 2u);
  EXPECT_EQ(g_cmdtargetitemlist->TargetId, 1);
  EXPECT_EQ(g_cmdtargetitemlist->PortName[7], 0x01);
  EXPECT_EQ(g_cmdtargetitemlist->PortId[2], 0x03);
  EXPECT_EQ(g_cmdtargetitemlist->next->TargetId, 2);
  // Names and port IDs still differ here, and only the target ID 1 is repeated. That alone is
  // enough for 110.
  EXPECT_EQ(parse({"-p", "0", kN1, kT1, "010203", "1", kN2, kT2, "010204", "1"}), 110);
  EXPECT_EQ(printed_, std::vector<std::string>{"Error: Duplicate target ID!"});
}

TEST_F(TargetGrammar, SelectiveLuns) {
  // Keywords match in any letter case, as "Unselect" "ALL" shows. Entries come in groups of four
  // words: node name, port name, LUN and operation. A fourth word that is no known operation gives
  // 134, and so does a fifth word that starts a group without finishing it, even though the first
  // group was complete.
  const Case cases[] = {
      {{"-m", "0"}, 134, kNeedsInput, {}, {}, -1},
      {{"-m", "all", "view"}, 130, kOneAdapter, {}, {}, -1},
      {{"-m", "0", "view"}, 0, "", {&bViewSelectiveAllLUN}, {}, -1},
      {{"-m", "0", "select", "all"}, 0, "", {&bSelectiveAllLUN}, {&bUnSelectiveAllLUN}, -1},
      {{"-m", "0", "Unselect", "ALL"}, 0, "", {&bUnSelectiveAllLUN}, {&bSelectiveAllLUN}, -1},
      {{"-m", "0", "select", "some"}, 135, Refused("some"), {}, {&bSelectiveAllLUN}, -1},
      {{"-m", "0", "pick", "all"}, 134, kNeedsInput, {}, {}, -1},
      {{"-m", "0", "select", kN1, kT1}, 0, "", {&bSelectiveTargetLUN, &bSearchByTargetWWPN}, {}, -1},
      {{"-m", "0", "unselect", kN1, "bad"}, 132, kBadPortName, {&bUnSelectiveTargetLUN}, {}, -1},
      {{"-m", "0", kN1, kT1, "7", "view"}, 0, "", {&bViewSelectiveOneLUN}, {}, -1},
      {{"-m", "0", kN1, kT1, "7x", "view"}, 133, "Invalid LUN ID!", {}, {}, -1},
      {{"-m", "0", kN1, kT1, "7", "maybe"}, 134, kNeedsInput, {&bSelectiveLUNByList}, {}, -1},
      {{"-m", "0", kN1, kT1, "7", "1", kN1}, 134, kNeedsInput, {&bSelectiveLUNByList}, {}, -1},
  };
  for (const Case &c : cases) Check(*this, c);

  bOptionEnable = 1;
  // Each group carries its own operation, so one command can enable LUN 7 and unselect LUN 9. The
  // operation ends up in Value as 1 or 0, and the entries keep the order in which they were typed.
  EXPECT_EQ(parse({"-m", "0", kN1, kT1, "7", "ENABLE", kN2, kT2, "9", "unselect"}), 0);
  ASSERT_EQ(Count(g_headlunitemlist), 2u);
  EXPECT_EQ(g_headlunitemlist->LunId, 7);
  EXPECT_EQ(g_headlunitemlist->Value, 1);
  EXPECT_EQ(g_headlunitemlist->next->LunId, 9);
  EXPECT_EQ(g_headlunitemlist->next->Value, 0);
}

TEST_F(TargetGrammar, TargetBeaconAndLinkSpeed) {
  const std::string kZero = "00-00-00-00-00-00-00-00";
  // Speeds follow their target in pairs, so a target, "16" and a lone "x" give 134. The value is
  // checked against a fixed set: 32 is taken and 5 is refused with 135. Setting a speed needs one
  // adapter, so "all" with a target and 16 gives 130.
  const Case cases[] = {
      {{"-tb", "0"}, 137, kUnsupported, {}, {}, -1},
      {{"-tb", "all", "on"}, 130, "", {}, {}, -1},
      {{"-tb", "0", kT1, "blink"}, 135, kUnsupported, {}, {}, -1},
      {{"-tb", "0", "on"}, 0, "", {}, {}, -1},
      {{"-tb", "0", "bad", "on"}, 131, "Invalid Port ID!", {}, {}, -1},
      {{"-q"}, 137, kUnsupported, {}, {}, -1},
      {{"-q", "0"}, 0, "", {&bGetTargetLinkSpeed, &bAllTarget}, {}, -1},
      {{"-q", "0", "-targets"}, 0, "", {&bGetTargetLinkSpeed, &bAllTarget}, {}, -1},
      {{"-q", "0", kT1}, 0, "", {&bGetTargetLinkSpeed}, {&bAllTarget}, -1},
      {{"-q", "all", kT1}, 135, Refused(kT1), {}, {&bGetTargetLinkSpeed}, -1},
      {{"-q", "0", kT1, "16", "x"}, 134, kNeedsInput, {}, {}, -1},
      {{"-q", "0", "-t", "32"}, 0, "", {&bSetTargetLinkSpeed, &bAllTarget}, {}, -1},
      {{"-q", "0", "-t", "5"}, 135, Refused("5"), {}, {}, -1},
      {{"-q", "0", kT1, "5"}, 135, Refused("5"), {}, {&bSetTargetLinkSpeed}, -1},
      {{"-q", "all", kT1, "16"}, 130, kOneAdapter, {}, {&bSetTargetLinkSpeed}, -1},
      {{"-q", "0", kT1, "16", "bad", "8"}, 135, Refused("8"), {}, {&bSetTargetLinkSpeed}, -1},
  };
  for (const Case &c : cases) Check(*this, c);

  // The mode is the last word and the words before it are targets, so two names and "preset" give
  // two entries. The second name is the one with colons, and its last byte is 0x02.
  EXPECT_EQ(parse({"-tb", "0", kT1, kT2, "preset"}), 0);
  ASSERT_EQ(Count(g_BeaconTargetList), 2u);
  EXPECT_STREQ(g_BeaconTargetList->Request, "preset");
  EXPECT_EQ(g_BeaconTargetList->next->TargetPortName[7], 0x02);
  EXPECT_EQ(parse({"-q", "0", kT1, "16", kT2, "128", kT1, "8"}), 0);
  EXPECT_EQ(bSetTargetLinkSpeed, 1);
  ASSERT_EQ(Count(g_BeaconTargetList), 2u);  // a target named twice keeps its first speed
  EXPECT_STREQ(g_BeaconTargetList->Request, "16");
  EXPECT_STREQ(g_BeaconTargetList->next->Request, "128");
}

TEST_F(TargetGrammar, PersistentLunNames) {
  const std::string kNaming =
      "The LUN name must consist of the alphabetic characters [a-z] and [A-Z], the numeric characters [0-9] and "
      "special characters. Special characters must conform to existing platform udev rules. It must also be "
      "non-empty and no more than 80 characters long!";
  // One character more than this, 81 in all, is refused with the length message and status 344.
  // The name of exactly 80 is tried separately below, because it fails at a later step with
  // another status.
  const std::string k80(80, 'n');
  // The last column shows the operation code: 0 for --info alone, 1 for --info with target and LUN
  // pairs, 2 for --set and 3 for --del. It is 2 even in the rows whose target ID, LUN or name is
  // refused, so the operation is recorded before its values are checked.
  const Case cases[] = {
      {{"-pl", "0"}, 134, kNeedsInput, {&bUdevDeviceName}, {}, -1},
      {{"-pl", "all", "--info"}, 130, kOneAdapter, {}, {}, -1},
      {{"-pl", "0", "--INFO"}, 0, "", {}, {}, 0},
      {{"-pl", "0", "--info", "1", "2", "3", "4"}, 0, "", {}, {}, 1},
      {{"-pl", "0", "--info", "1"}, 137, kUnsupported, {}, {}, -1},
      {{"-pl", "0", "/info"}, 137, Refused("/info"), {}, {}, -1},
      {{"-pl", "0", "--set", "1", "2"}, 137, kUnsupported, {}, {}, -1},
      {{"-pl", "0", "--set", "1", "2", "db_01"}, 0, "", {}, {}, 2},
      {{"-pl", "0", "--del", "254", "2", "a#b%c@d"}, 0, "", {}, {}, 3},
      {{"-pl", "0", "--set", "255", "2", "db"}, 111, "Target ID value must be 0-254!", {}, {}, 2},
      {{"-pl", "0", "--set", "t", "2", "db"}, 111, "Invalid number!", {}, {}, 2},
      {{"-pl", "0", "--set", "1", "l", "db"}, 133, "Invalid LUN ID!", {}, {}, 2},
      {{"-pl", "0", "--set", "1", "2", "db-1"}, 344, kNaming, {}, {}, 2},
      {{"-pl", "0", "--set", "1", "2", "/dev/sda"}, 344, kNaming, {}, {}, 2},
      {{"-pl", "0", "--set", "1", "2", k80 + "x"}, 344, "The LUN name can not exceed 80 characters!\n", {}, {}, 2},
  };
  for (const Case &c : cases) Check(*this, c);

  const std::string k79(79, 'n');
  // Entries are groups of three words: target ID, LUN and name. The second name has 79 characters,
  // the longest that the name list accepts.
  EXPECT_EQ(parse({"-pl", "0", "--set", "1", "2", "db_01", "3", "4", k79}), 0);
  ASSERT_EQ(Count(g_udevtargetlunlist), 2u);
  EXPECT_EQ(g_udevtargetlunlist->next->TargetId, 3u);
  EXPECT_EQ(std::string(UdevName), k79);  // the last name, whole and terminated
  // The name list keeps at most 79 characters: a name of 80 is refused there.
  EXPECT_EQ(parse({"-pl", "0", "--set", "1", "2", k80}), 135);
  EXPECT_EQ(bParseErr, 1);
  // A refused name must leave no entry behind, so the list is expected to be empty and not merely
  // short.
  EXPECT_EQ(g_udevtargetlunlist, nullptr);
}

TEST_F(TargetGrammar, UdevNameChecks) {
  // The result tells the reasons apart: -1 for null, -4 for a leading '/', -6 for a character
  // outside the accepted set and, further down, -2 for a name that is too long. An empty name
  // gives 0. The last row ends in a two-byte UTF-8 letter, which does not count as alphabetic.
  struct {
    const char *name;
    int result;
  } const cases[] = {{nullptr, -1}, {"", 0},       {"abc_09#%@", 0}, {"/x", -4},
                     {"a-b", -6},   {"a b", -6},   {"d\xc3\xa9", -6}};
  for (const auto &c : cases)
    EXPECT_EQ(ValidateUdevLUNNames(c.name, c.name ? strlen(c.name) : 0), c.result) << (c.name ? c.name : "NULL");
  EXPECT_EQ(ValidateUdevLUNNames(std::string(81, 'a').c_str(), 81), -2);
  EXPECT_EQ(ValidateUdevLUNNames("/dev/x", 6), -4);  // the leading '/' is seen first
}

TEST_F(TargetGrammar, BootDeviceEntries) {
  struct {
    const char *entry;
    int status;
    int index;
  } const cases[] = {{"", 0, 0},        {"prim", 0, 0},   {"DRIVE0", 0, 0}, {"ALT3", 0, 3},
                     {"drive7", 0, 7},  {"alt8", 95, -1}, {"alt0", 95, -1}, {"second", 95, -1}};
  for (const auto &c : cases) {
    // The sub-parser is called directly and not through parse(), so the lists and the error flag
    // have to be reset by hand for each entry. Otherwise an entry or an error from the previous
    // row would be taken for this one's.
    FreeLists();
    bParseErr = 0;
    int rc = ParseBootDeviceParameters(kN1.c_str(), kT1.c_str(), "3", "5", c.entry, 1);
    EXPECT_EQ(rc, c.status) << c.entry;
    if (c.status == 0) {
      // Exactly one entry is expected for an accepted word, including the empty one. "alt8" lies
      // past the last slot and "alt0" before the first, since the alternates run from 1 to 7 while
      // the drives start at 0.
      ASSERT_EQ(CountBootDeviceEntry(g_SDMBootDeviceList), 1u) << c.entry;
      EXPECT_EQ(lunID, 5);
    } else {
      EXPECT_EQ(bParseErr, 1);
      EXPECT_EQ(std::string(g_ParseErrorMessage),
                std::string("Invalid boot entry '") + c.entry + "' (prim, drive0 to drive7 or alt1 to alt7)!");
      EXPECT_EQ(g_SDMBootDeviceList, nullptr);
    }
  }
  // With a valid boot entry the numbers are judged one by one, each with its own status: 132 when
  // the third argument is empty, 111 when it is not a number and 133 when the fourth is not a
  // number.
  EXPECT_EQ(ParseBootDeviceParameters(kN1.c_str(), kT1.c_str(), "", "5", "prim", 1), 132);
  EXPECT_EQ(ParseBootDeviceParameters(kN1.c_str(), kT1.c_str(), "3", "x", "prim", 1), 133);
  EXPECT_EQ(ParseBootDeviceParameters(kN1.c_str(), kT1.c_str(), "x", "5", "prim", 1), 111);
}

TEST_F(TargetGrammar, VirtualPorts) {
  // The operation code is already set when a port name turns out to be bad: 100 for list and 102
  // for delete, both with status 282. An unknown word such as "rename" gives 134 or 137 depending
  // on how many words follow it.
  const Case cases[] = {
      {{"-vp", "0"}, 137, kUnsupported, {&bVirtualPortOption}, {}, -1},
      {{"-vp", "all", "list", "x"}, 137, kUnsupported, {}, {}, -1},
      {{"-vp", "0", "create"}, 135, kNeedsInput, {}, {}, -1},
      {{"-vp", "0", "create", "a", "b", "c"}, 135, kUnsupported, {}, {}, -1},
      {{"-vp", "0", "rename", "x"}, 134, kNeedsInput, {}, {}, -1},
      {{"-vp", "0", "rename", "x", "y"}, 137, kUnsupported, {}, {}, -1},
      {{"-vp", "0", "list", "bad"}, 282, "Invalid virtual port WWPN!", {}, {}, 100},
      {{"-vp", "0", "delete", "bad"}, 282, "Invalid virtual port WWPN!", {}, {}, 102},
      {{"-vp", "0", "create", "5", "x"}, 0, "", {}, {}, 101},
  };
  for (const Case &c : cases) Check(*this, c);
}

}  // namespace

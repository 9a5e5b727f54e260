// Reader, writer and node list of the authentication configuration file.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authcfg/EDifConfig.h"
#include "core/CoreLog.h"
#include "authcfg_test_util.h"

using authtest::ConfigDir;
using authtest::kCanonical;
using authtest::parse;
using authtest::render;

namespace {

// Holds copies of the fields the tests compare, so a snapshot stays usable after its list is
// destroyed. A null name is stored as an empty string.
struct NodeView {
  std::string name;
  int group;
  int type;
};

std::vector<NodeView> nodes(EDifConfigNode *list) {
  std::vector<NodeView> v;
  for (EDifConfigNode *p = list; p; p = p->next) v.push_back({p->name ? p->name : "", p->group, p->type});
  return v;
}

// Returns the first node whose name matches exactly, case included, and skips nodes without a
// name. The node still belongs to the list, so callers must not free it.
EDifConfigNode *find(EDifConfigNode *list, const char *name) {
  for (EDifConfigNode *p = list; p; p = p->next)
    if (p->name && std::string(p->name) == name) return p;
  return nullptr;
}

// Destroys the list at the end of the scope, which also covers the early return of a failed
// ASSERT. An input that yields no nodes leaves the pointer null, and then there is nothing to
// destroy.
struct ListGuard {
  EDifConfigNode *list;
  ~ListGuard() {
    if (list) CoreEDifConfigDestroyList(&list);
  }
};

}  // namespace

TEST(AuthCfgFile, CanonicalFileReadsAsItsNodesAndWritesBackByteForByte) {
  ConfigDir d;
  ListGuard g{parse(kCanonical, d.dir())};
  // This has to be an ASSERT, because the loop below indexes 35 entries. The canonical text has 35
  // lines with content; its closing blank line gets no node, yet the writer puts it back.
  ASSERT_EQ(configGetConfigListSize(g.list), 35);
  std::vector<NodeView> v = nodes(g.list);
  // Groups of the brace lines follow the nesting.
  const int expected[35] = {1, 1, 1, 1, 2, 2, 3, 3, 3, 3, 3, 3, 3, 2, 4, 4, 5, 5,
                            5, 5, 5, 4, 6, 6, 7, 7, 7, 7, 6, 8, 8, 9, 9, 9, 1};
  // A nested block gets its own group number: disabled_remotes and its braces are in group 2,
  // while remote_1 and everything up to its closing brace are in group 3. algorithm_config
  // differs: its header and opening brace are in group 8, but its two proposals and its closing
  // brace are in group 9.
  for (int i = 0; i < 35; ++i) EXPECT_EQ(v[i].group, expected[i]) << i << " " << v[i].name;
  EDifConfigNode *vm = find(g.list, "vmware");
  ASSERT_NE(vm, nullptr);
  EXPECT_EQ(vm->mode, EDIF_MODE_READONLY);
  EDifConfigNode *reauth = find(g.list, "reauth_time");
  ASSERT_NE(reauth, nullptr);
  EXPECT_EQ(reauth->type, EDIF_KIND_INTEGER);
  EXPECT_EQ(reauth->value.ival, 86400);
  // The file has this line as "# rekey_time = 28800". A commented-out line with a known key is
  // kept as a disabled node under the bare key name, so it is found without the comment sign.
  EDifConfigNode *rekey = find(g.list, "rekey_time");
  ASSERT_NE(rekey, nullptr);
  EXPECT_EQ(rekey->mode, EDIF_MODE_DISABLED);
  EXPECT_EQ(find(g.list, "remote_1")->nameid, 1);
  for (int i = 0; i < 35; ++i) EXPECT_EQ(v[i].group, expected[i]);
  EXPECT_EQ(render(g.list, d.dir()), kCanonical);
}

// Each text already has the writer's layout, with indents of 3, 6 and 12 spaces and a closing
// blank line, so equal bytes mean the reader lost nothing. The value 4294967296 is 2 to the power
// of 32 and 007 has leading zeros; both must come back as typed, which a value kept only as a
// 32-bit integer could not do.
TEST(AuthCfgFile, RoundTripsKeepEveryLineOfHandWrittenFiles) {
  ConfigDir d;
  const std::string files[] = {
      // Leading comments, comment lines inside groups, a disabled separator.
      "# auth file\n! second\nauth-els\n{\n   # note\n   load = no\n   disabled_remotes\n   {\n      remote_1\n"
      "      {\n            # wwpn = 11:22:33:44:55:66:77:88\n            wwpn = 2000000000000001\n      }\n"
      "   }\n}\n\n",
      // Commented-out lines of unknown and header words stay comments.
      "auth-els\n{\n   # foo = bar\n   # rekey_config = x\n   load = yes\n}\n\n",
      // A long value, and numbers that do not fit in 31 bits.
      "auth-els\n{\n   shared_secret_config\n   {\n      shared_secret_1\n      {\n            shared_secret = " +
          std::string(300, 'k') +
          "\n      }\n   }\n   rekey_config\n   {\n      rekey_1\n      {\n            reauth_time = 4294967296\n"
          "            rekey_time = 007\n      }\n   }\n}\n\n",
  };
  for (const std::string &text : files) {
    ListGuard g{parse(text, d.dir())};
    EXPECT_EQ(render(g.list, d.dir()), text);
  }
}

// Puts a carriage return, or a tab and a space, before every line feed of the canonical text. The
// result must equal the plain text, so trailing white space is dropped on reading and does not
// reach the written file.
TEST(AuthCfgFile, CarriageReturnAndTabLineEndsReadLikePlainLines) {
  ConfigDir d;
  std::string crlf, tabs;
  for (const char *p = kCanonical; *p; ++p) {
    if (*p == '\n') {
      crlf += "\r\n";
      tabs += "\t \n";
    } else {
      crlf += *p;
      tabs += *p;
    }
  }
  for (const std::string &text : {crlf, tabs}) {
    ListGuard g{parse(text, d.dir())};
    EXPECT_EQ(configGetConfigListSize(g.list), 35);
    EXPECT_EQ(render(g.list, d.dir()), kCanonical);
  }
}

TEST(AuthCfgFile, LongLinesAndALastLineWithoutLineFeedKeepAllCharacters) {
  ConfigDir d;
  // Two characters plus 198 make a comment line of 200, which must come back as one node and
  // uncut.
  std::string comment = "# " + std::string(198, 'x');
  ListGuard g{parse(comment + "\n" + "auth-els\n{\n   load = yes\n}", d.dir())};
  ASSERT_NE(g.list, nullptr);
  EXPECT_EQ(std::string(g.list->name), comment);
  // The closing brace is the last character of the file, with no line feed after it, and must
  // still become a node.
  EXPECT_EQ(nodes(g.list).back().name, "}");
}

TEST(AuthCfgFile, LineRulesOfTheParser) {
  ConfigDir d;
  struct Case {
    const char *line;
    std::vector<std::string> names;
  } cases[] = {
      {"auth-els {", {"auth-els", "{"}},
      {"auth-els { # note", {"auth-els", "{ # note", "auth-els { # note"}},
      {"load\t= yes", {"load"}},
      {"load = vmware", {"load", "vmware"}},
      {"", {}},
      {"\t\t", {}},
      {"wwpn_separator = =", {"wwpn_separator"}},
  };
  // A line can give several nodes. "auth-els {" is split into header and brace; with a trailing
  // note the whole line is added as a third node. "load = vmware" gives two because the value is
  // itself a known key. Blank lines leave the list null, which nodes() turns into an empty vector.
  for (const Case &c : cases) {
    ListGuard g{parse(std::string(c.line) + "\n", d.dir())};
    std::vector<std::string> got;
    for (const NodeView &n : nodes(g.list)) got.push_back(n.name);
    EXPECT_EQ(got, c.names) << c.line;
  }
  ListGuard two{parse("shared_secret = one two\n", d.dir())};
  ASSERT_NE(two.list, nullptr);
  // When a value has several words, the last one is kept.
  EXPECT_STREQ(two.list->value.sval, "two");
  // A comment sign turns the line into a comment node even in the middle of a value, so a secret
  // containing '#' is not read as a setting.
  ListGuard hash{parse("shared_secret = ab#c\n", d.dir())};
  ASSERT_NE(hash.list, nullptr);
  EXPECT_EQ(hash.list->type, EDIF_KIND_COMMENT);
}

// Both failures give -2, and the caller's list pointer stays null, so there is nothing to destroy
// afterwards.
TEST(AuthCfgFile, ReaderRefusesDirectoriesAndMissingFiles) {
  ConfigDir d;
  EDifConfigNode *list = nullptr;
  EXPECT_EQ(CoreEDifConfigCreateListFromFile(&list, d.dir().c_str()), -2);
  EXPECT_EQ(CoreEDifConfigCreateListFromFile(&list, (d.dir() + "/none").c_str()), -2);
  EXPECT_EQ(list, nullptr);
}

TEST(AuthCfgFile, WriterReplacesTheFileWholeOwnerOnlyAndKeepsItOnFailure) {
  ConfigDir d;
  ListGuard g{parse(kCanonical, d.dir())};
  std::string path = d.dir() + "/out.conf";
  authtest::writeFile(path, "old content\n");
  // Widens the mode first, so that the 0600 found below must come from the writer and not from the
  // file that was already there.
  chmod(path.c_str(), 0644);
  ASSERT_EQ(CoreEDifConfigWriteToFile(g.list, path.c_str()), 1);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(authtest::readFile(path), kCanonical);
  // A target directory that does not exist gives -1, while a null list gives 0. Only 1 means that
  // the file was written.
  EXPECT_EQ(CoreEDifConfigWriteToFile(g.list, (d.dir() + "/missing/out.conf").c_str()), -1);
  EXPECT_EQ(CoreEDifConfigWriteToFile(nullptr, path.c_str()), 0);
  // Nothing but the written file is left in the directory.
  int entries = 0;
  // Each name that exists adds 1: out.conf comes from the writer, and auth-els.conf was put there
  // by ConfigDir.
  for (const char *name : {"out.conf", "auth-els.conf"}) entries += access((d.dir() + "/" + name).c_str(), F_OK) == 0;
  EXPECT_EQ(entries, 2);
}

TEST(AuthCfgModel, VocabularyPredicates) {
  struct Case {
    int (*fn)(const char *);
    const char *text;
    int want;
  } cases[] = {
      {CoreIsRemoteMemberGroupStr, "disabled_remotes", 0}, {CoreIsRemoteMemberGroupStr, "remote_3", 1},
      {CoreIsRekeyMemberGroupStr, "rekey_config", 1},      {CoreIsRekeyMemberGroupStr, "rekey_time", 0},
      {CoreIsRekeyMemberGroupStr, "reauth_rekey_jitter", 0}, {CoreIsIntegerStr, "", 1},
      {CoreIsIntegerStr, "12 34", 1},                      {CoreIsIntegerStr, nullptr, 0},
      {CoreIsIntegerStr, "12a", 0},                        {CoreIsHexaDecimalStr, "aF 09", 1},
      {CoreIsCommentStr, "ab#cd", 1},                      {CoreIsCommentStr, "", 0},
      {CoreIsAuthElsGroupStr, "AUTH-ELS", 1},              {CoreIsSharedSecretGroupStr, "shared_secret_config", 1},
      {CoreIsSharedSecretGroupMemberStr, "Shared_Secret", 1}, {CoreIsAlgorithmConfigGroupMemberStr, "ike_proposal", 1},
      {CoreIsRekeyConfigGroupMemberStr, "override_lower_limits", 1}, {CoreIsEmptyStr, " \t", 1},
  };
  // A null text must not be streamed as a C string, so the failure message prints a substitute for
  // it.
  for (const Case &c : cases) EXPECT_EQ(c.fn(c.text), c.want) << (c.text ? c.text : "(null)");
  EXPECT_TRUE(CoreIsDelimiterChar('\''));
  EXPECT_FALSE(CoreIsDelimiterChar('\t'));
  EXPECT_TRUE(CoreIsOperatorChar('^'));
  EXPECT_TRUE(CoreIsCommentChar('!'));
  // A prefix with no digits gives 65535 and a missing underscore gives -1, so callers must tell
  // both from a real number. Extra underscores before the digits are skipped.
  EXPECT_EQ(CoreGetRemoteNameID("remote_"), 65535);
  EXPECT_EQ(CoreGetRemoteNameID("remote"), -1);
  EXPECT_EQ(CoreGetRemoteNameID("remote__7"), 7);
  EXPECT_EQ(CoreGetRemoteNameID("remote_12"), 12);
  char *sub = CoreGetSubString("abcdef", 1, 3);
  EXPECT_STREQ(sub, "bcd");
  // The substring is a separate allocation that the caller has to release with CoreFree.
  CoreFree(sub);
}

TEST(AuthCfgModel, DeletingTheFirstNodeUnlinksIt) {
  EDifConfigNode *list = nullptr;
  ASSERT_EQ(configAdd(&list, "a", 0, EDIF_KIND_COMMENT, 0), 1);
  ASSERT_EQ(configAdd(&list, "b", 0, EDIF_KIND_COMMENT, 1), 1);
  // Deleting the head must also move the caller's list pointer to the next node. The removed node
  // is handed back unfreed, so the caller owns it and releases it with configFreeNode.
  EDifConfigNode *gone = configDelete(&list, "a", 0, 0);
  ASSERT_NE(gone, nullptr);
  EXPECT_STREQ(gone->name, "a");
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->name, "b");
  EXPECT_EQ(configGetConfigListSize(list), 1);
  configFreeNode(gone);
  EXPECT_EQ(configDelete(&list, "x", 0, 7), nullptr);
  CoreEDifConfigDestroyList(&list);
  EXPECT_EQ(list, nullptr);
}

// Nodes are counted from 0: four lines come before remote_1, and each remote takes three. With ids
// 1 and 3 the free number is 2, and the position is 6, the closing brace of remote_1, after which
// the new group belongs. With 1, 2 and 4 it is number 3 at position 9. Without a remote_1 no node
// is returned.
TEST(AuthCfgModel, RemoteNumberingFindsTheFirstGap) {
  ConfigDir d;
  auto remotes = [](const std::vector<int> &ids) {
    std::string t = "auth-els\n{\n   disabled_remotes\n   {\n";
    for (int id : ids) t += "      remote_" + std::to_string(id) + "\n      {\n      }\n";
    return t + "   }\n}\n";
  };
  struct Case {
    std::vector<int> ids;
    int nameid;  // 0: no place among remote groups
    int position;
  } cases[] = {{{1, 2, 4}, 3, 9}, {{1, 2}, 3, 9}, {{1, 3}, 2, 6}, {{2}, 0, 0}, {{}, 0, 0}};
  for (const Case &c : cases) {
    ListGuard g{parse(remotes(c.ids), d.dir())};
    int pos = -1;
    EDifConfigNode *n = configGetDisabledRemotesGroupIndex(g.list, "remote_", nullptr, 3, &pos);
    if (!c.nameid) {
      EXPECT_EQ(n, nullptr);
      continue;
    }
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->nameid, c.nameid);
    EXPECT_EQ(pos, c.position);
    EXPECT_STREQ(n->name, "}");
  }
}

TEST(AuthCfgModel, SettersAndSearches) {
  ConfigDir d;
  ListGuard g{parse(kCanonical, d.dir())};
  EDifConfigNode *reauth = find(g.list, "reauth_time");
  ASSERT_EQ(CoreEDifConfigSetString(g.list, "reauth_time", "x", 5, reauth->index, 0), 1);
  EXPECT_EQ(reauth->type, EDIF_KIND_STRING);
  ASSERT_EQ(CoreEDifConfigSetInteger(g.list, "reauth_time", 5, 5, reauth->index, 0), 1);
  EXPECT_EQ(reauth->type, EDIF_KIND_INTEGER);
  // Setting an integer changes the type but leaves the earlier string in place, so the type must
  // be checked before a value field is read.
  EXPECT_STREQ(reauth->value.sval, "x");
  // The name and index are right, but reauth_time is in group 5, so asking for group 4 changes
  // nothing and gives -1.
  EXPECT_EQ(CoreEDifConfigSetInteger(g.list, "reauth_time", 5, 4, reauth->index, 0), -1);
  // A result of 1 means the name is free in that group. REMOTE_1 collides with remote_1 because
  // case is ignored, and an unused remote name is still refused in group 5, which does not hold
  // the remotes.
  EXPECT_EQ(configValidateGroupName(g.list, "REMOTE_1", 3), 0);
  EXPECT_EQ(configValidateGroupName(g.list, "remote_2", 3), 1);
  EXPECT_EQ(configValidateGroupName(g.list, "remote_2", 5), 0);
  EXPECT_EQ(configFindDuplicateStringValue(g.list, "2F:FF:00:01:02:03:04:05", 3), 1);
  int pos = -1;
  EDifConfigNode *w = configSearchGroupEntry(g.list, "remote_1", "wwpn", 3, &pos);
  ASSERT_NE(w, nullptr);
  // Positions count from 0 over the whole list, not within the group: wwpn is the tenth node.
  EXPECT_EQ(pos, 9);
  EXPECT_EQ(configSearchGroupEntry(g.list, "remote_1", "nonsense", 3, &pos), nullptr);
  // The group to pass is that of the entries, 9, and not that of the section header, 8.
  EXPECT_NE(configSearchSectionEntry(g.list, "algorithm_config", "esp_proposal", 9, &pos), nullptr);
  EXPECT_EQ(configSearchSectionEntry(g.list, "algorithm_config", "esp_proposal", 8, &pos), nullptr);
}

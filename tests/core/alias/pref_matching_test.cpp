// Key matching of the preference files: any field (the core's grammar) or
// only a line's first field (files shared with other programs), and rebuilt
// lines that keep their line end.
#include <string>

#include "core/CoreInit.h"
#include "tests/core/alias/alias_fixture.h"

using namespace aliastest;
using hbacore::PrefKeyMatch;

namespace {

using PrefMatching = AliasFiles;

TEST_F(PrefMatching, FirstFieldMatchingSkipsValuesCommentsAndLinePieces) {
  const std::string longLine = std::string(511, 'x');  // the next read piece starts with "k=..."
  write("p", "a=k\n# k=comment\n" + longLine + "k=piece\nk=real\n");
  FILE *f = fopen(path("p").c_str(), "r");
  ASSERT_NE(f, nullptr);
  struct Case {
    const char *key;
    PrefKeyMatch match;
    const char *value;  // nullptr: not found or no value
  } cases[] = {
      {"k", PrefKeyMatch::AnyField, nullptr},  // the first line's value field matches, nothing follows
      {"k", PrefKeyMatch::FirstField, "real"},
      {"a", PrefKeyMatch::FirstField, "k"},
      {"# k", PrefKeyMatch::FirstField, "comment"},
      {"", PrefKeyMatch::FirstField, nullptr},
  };
  for (const Case &c : cases) {
    const char *v = hbacore::PrefGetPropertyMatching(f, c.key, c.match);
    EXPECT_EQ(v ? std::string(v) : "(none)", c.value ? c.value : "(none)") << c.key;
  }
  fclose(f);
}

TEST_F(PrefMatching, FirstFieldWriterReplacesOnlyTheKeysLineWhole) {
  const std::string tail(600, 'y');  // a line longer than one read
  write("p", "other=k\nk.longer=1\nk=" + tail + "\nz=2\n");
  ASSERT_EQ(hbacore::PADMPrefSetPropertyMatching(path("p").c_str(), "k", "new", 1, PrefKeyMatch::FirstField), 0);
  EXPECT_EQ(read("p"), "other=k\nk.longer=1\nk=new\nz=2\n");
  ASSERT_EQ(hbacore::PADMPrefSetPropertyMatching(path("p").c_str(), "k", "x", 0, PrefKeyMatch::FirstField), 0);
  EXPECT_EQ(read("p"), "other=k\nk.longer=1\nk=new\nz=2\n") << "kept without overwrite";
}

TEST_F(PrefMatching, ARebuiltLineIsCutBeforeItsLineEnd) {
  write("p", "b=1\nc=2\n");
  const std::string value(600, 'v');
  ASSERT_EQ(PADMPrefSetProperty(path("p").c_str(), "b", value.c_str(), 1), 0);
  ASSERT_EQ(PADMPrefSetProperty(path("p").c_str(), "d", value.c_str(), 1), 0);
  const std::string cut = value.substr(0, 509);  // "b=" and 509 characters: 511
  EXPECT_EQ(read("p"), "b=" + cut + "\nc=2\nd=" + cut + "\n") << "the following line stays its own";
}

}  // namespace

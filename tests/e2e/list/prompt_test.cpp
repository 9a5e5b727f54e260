// The interactive prompt: the root verbs, quoting, long lines, parse errors
// and the end of input (the waits are skipped, not slept).
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/list/e2e_docs.h"
#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;

const char kUnknown[] = "Unknown command or invalid target identifier!\r\n";
// Printed right after the last prompt when the input runs out before a q.
const char kEndOfInput[] = "Unknown input problem!\r\nQuit...\r\n";

Sandbox PromptSandbox(const char *name) {
  Sandbox sb(name);
  sb.writeFleet(listdocs::ThreeAdapters());
  // Has to be set before the first run, since the tests that use this helper go on to start the
  // program at once.
  sb.setEnv("HBACORE_NO_SLEEP=1");
  return sb;
}

TEST(PromptE2E, RootVerbsAtThePrompt) {
  Sandbox sb = PromptSandbox("prompt_root_verbs");
  struct Case {
    // Fed to standard input. The typed text does not appear in the output, so the expected strings
    // hold prompts and answers alone.
    std::string input;
    // There is one "$>" for each line read: the blank line, the line of separators and q give
    // three. A last line without a newline still runs, so "version" prints its text, then a second
    // prompt meets the end of input.
    std::string out;
  } cases[] = {
      {"q\n", "$>"},
      {"version\nq\n", "$>Pellago Zendar Vistamon FC ESXCLI Plugin v1.5.5\r\n$>"},
      {"VERSION x\nq\n", "$>Command parameter Error!\r\nUsage: version\r\n    display version of this program.\r\n$>"},
      {"q now\nq\n", "$>Command parameter Error!\r\nUsage: q\r\n    return to the parent prompt.\r\n$>"},
      {"\n   \t \nq\n", "$>$>$>"},
      {"bogus\nq\n", std::string("$>") + kUnknown + "$>"},
      {"say \"unclosed\nq\n", "$>Error parsing command input string!\n$>"},
      {"version", "$>Pellago Zendar Vistamon FC ESXCLI Plugin v1.5.5\r\n$>" + std::string(kEndOfInput)},
      {"", std::string("$>") + kEndOfInput},
  };
  for (const Case &c : cases) {
    auto r = sb.plugin({}, c.input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out) << c.input;
  }
}

TEST(PromptE2E, CommandsAtThePromptAndHelpWithoutThePointer) {
  Sandbox sb = PromptSandbox("prompt_commands");
  auto r = sb.plugin({}, "-t adapter listcli\nhelp\nq\n");
  std::string listing = listdocs::Text("AdapterList", "Adapters", listdocs::ThreeAdapterIds());
  // rfind with position 0 tests for a prefix: the list, the next prompt and the start of the help
  // must come first, with nothing ahead of them.
  ASSERT_EQ(r.out.rfind("$>" + listing + "$>\r\nFollowing is the list of available commands.\r\n", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find("ZFC_ESXCLI_Readme.txt"), std::string::npos);
  // The prompt must follow the last line of the listing directly, which leaves no room for other
  // text after the help.
  EXPECT_NE(r.out.find("lun         : use this command to get/list LUNs detected by Zendar adapters\r\n$>"),
            std::string::npos);
}

TEST(PromptE2E, QuotedWordsAndTheLogCopy) {
  Sandbox sb = PromptSandbox("prompt_log_quotes");
  // The file name holds a blank: only a quoted word keeps it whole. The copy
  // holds what was typed and the console texts, not result documents.
  auto r = sb.runThenCat(
      {"/bin/sh", "-c",
       "printf 'log \"/tmp/my\"\" log\"\nversion\nbogus\n-t adapter listcli\nlog\nversion\nq\n' | "
       "/opt/PelgFcEsxcliPlugin/bin/hbaplugin > /dev/null"},
      "/tmp/my log");
  // The two adjacent quoted pieces join into the one name "/tmp/my log". The copy starts at the
  // prompt after the command that opened it and ends with the bare log line, so the later version
  // and q are absent. The adapter list leaves just its typed line.
  EXPECT_EQ(r.out,
            "$>version\nPellago Zendar Vistamon FC ESXCLI Plugin v1.5.5\r\n$>bogus\n" + std::string(kUnknown) +
                "$>-t adapter listcli\n$>log\n");
}

TEST(PromptE2E, LogFileThatCannotBeMade) {
  Sandbox sb = PromptSandbox("prompt_log_fails");
  auto r = sb.plugin({}, "log /nonexistent/dir/file\nq\n");
  // A failed log command does not end the session: the next prompt appears and q is read as usual.
  EXPECT_EQ(r.out, "$>Failed to create file /nonexistent/dir/file\n$>");
}

TEST(PromptE2E, LogCopyNeverWritesThroughALink) {
  Sandbox sb = PromptSandbox("prompt_log_link");
  const std::string victim = sb.workDir() + "/victim", link = sb.workDir() + "/log.link";
  // The temporary stream is closed at the end of this statement, so the text is in the file before
  // the program starts.
  std::ofstream(victim) << "keep\n";
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  auto r = sb.plugin({}, "log " + link + "\nversion\nq\n");
  EXPECT_EQ(r.out, "$>Failed to create file " + link + "\n$>Pellago Zendar Vistamon FC ESXCLI Plugin v1.5.5\r\n$>");
  std::ifstream in(victim);
  // Catches both kinds of damage: a truncated file would read back empty, and an appended copy
  // would add text after "keep".
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep\n");
}

TEST(PromptE2E, LongLinesAreReadInPieces) {
  Sandbox sb = PromptSandbox("prompt_long_line");
  // 2047 characters make one read; the rest of the line is the next one.
  std::string line = std::string(2047, 'x') + "version";
  auto r = sb.plugin({}, line + "\nq\n");
  // The first 2047 characters are answered as an unknown command, and the remainder, exactly
  // "version", runs as a command of its own.
  EXPECT_EQ(r.out, std::string("$>") + kUnknown + "$>Pellago Zendar Vistamon FC ESXCLI Plugin v1.5.5\r\n$>");
  // A line of separators beyond the buffer leaves only separators.
  auto blanks = sb.plugin({}, std::string(5000, ' ') + "\nq\n");
  // The 5000 blanks and their newline take three reads (2047, 2047 and 907 characters), each
  // answered by a fresh prompt alone; the fourth prompt reads q.
  EXPECT_EQ(blanks.out, "$>$>$>$>");
}

}  // namespace

// One line of a command grammar table: the words, the status, the one
// message printed, the flags set or clear afterwards and the operation code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/EngineServices.h"

namespace clitest {

struct GrammarCase {
  std::vector<std::string> words;
  int status;
  std::string message;              // "" when nothing is printed
  std::vector<int *> set, cleared;  // flags afterwards
  int operation;                    // g_CmdOperation afterwards
};

// Checks the outcome of a parse of c.words against the line.
inline void ExpectGrammar(const GrammarCase &c, int status, const std::vector<std::string> &printed) {
  std::string name = ::testing::PrintToString(c.words);
  EXPECT_EQ(status, c.status) << name;
  std::vector<std::string> expected;
  if (!c.message.empty()) expected.push_back(c.message);
  EXPECT_EQ(printed, expected) << name;
  EXPECT_EQ(bParseErr, c.status ? 1 : 0) << name;
  for (int *flag : c.set) EXPECT_EQ(*flag, 1) << name;
  for (int *flag : c.cleared) EXPECT_EQ(*flag, 0) << name;
  EXPECT_EQ(g_CmdOperation, c.operation) << name;
}

}  // namespace clitest

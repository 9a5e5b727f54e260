// Every command of the framework descriptor is one the program resolves, and
// its XML commands print well-formed documents; the readme is staged.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

std::string ReadFile(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Split(const std::string &words) {
  std::vector<std::string> out;
  std::istringstream in(words);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(EsxcliDescriptor, EveryCommandResolves) {
  const std::string descriptor = ReadFile(std::string(HBA_SOURCE_DIR) + "/platform/esxcli/zendar-fc.xml");
  ASSERT_TRUE(hbatest::xmlWellFormed(descriptor));
  std::regex command("<command name=\"([^\"]+)\" words=\"([^\"]+)\" output=\"(xml|text)\"");
  hbatest::Sandbox sb("esxcli_descriptor");
  int commands = 0;
  for (auto it = std::sregex_iterator(descriptor.begin(), descriptor.end(), command); it != std::sregex_iterator();
       ++it) {
    ++commands;
    std::vector<std::string> words = Split((*it)[2]);
    // The program runs the command it finds with "?" as its usage request.
    std::vector<std::string> asked = words;
    asked.push_back("?");
    auto usage = sb.plugin(asked);
    EXPECT_EQ(usage.out.find("Unknown command"), std::string::npos) << (*it)[2];
    auto run = sb.plugin(words);
    EXPECT_EQ(run.out.find("Unknown command"), std::string::npos) << (*it)[2];
    if ((*it)[3] == "xml") {
      EXPECT_TRUE(hbatest::xmlWellFormed(run.out)) << (*it)[2];
    } else {
      EXPECT_FALSE(run.out.empty()) << (*it)[2];
    }
  }
  EXPECT_GE(commands, 13);
}

TEST(EsxcliDescriptor, ReadmeIsStagedAndNamesTheCommands) {
  // Beside the program, where the one-shot help points.
  const std::string readme = ReadFile(hbatest::stageDir() + "/bin/ZFC_ESXCLI_Readme.txt");
  for (const char *words : {"-t adapter list", "-t port list", "-t target list", "-t lun list", "log [<filename>]"})
    EXPECT_NE(readme.find(words), std::string::npos) << words;
}

}  // namespace

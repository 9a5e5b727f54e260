// The stand-in's image maker on the built-in fleet, as the README walks
// through it: `zarudevo-mkimage MODEL FILE [VERSION]` writes an update image
// for the board of that model and prints the one hbaplugin line that applies
// it; run as printed, the line updates the board (Success), and the adapter
// information then shows the image's version.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

using hbatest::RunResult;
using hbatest::Sandbox;

const char kTool[] = "/opt/PelgFcEsxcliPlugin/lib64/zarudevo-mkimage";
const char kList[] = "/data/adapters_adapter_provider.properties";

std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

struct Board {
  const char *model, *id;
  const char *version;  // the default image's: the board's firmware version with the next major number
};

// Every board of the built-in fleet (platform/zarudevo/default-fleet.conf).
const Board kBoards[] = {
    {"HX0822", "Adapter_HX0822_ZSA08A0001", "9.00.00"},  {"HX1622", "Adapter_HX1622_ZSA16B0002", "9.00.00"},
    {"HX3222", "Adapter_HX3222_ZSA32C0003", "10.00.00"}, {"HX6422", "Adapter_HX6422_ZSA64D0004", "10.00.00"},
    {"CX1022", "Adapter_CX1022_ZSC10E0005", "9.00.00"},  {"HX3212U", "Adapter_HX3212U_ZSE32F0006", "10.00.00"},
};

std::string MultibootLine(const Sandbox &sb, const Board &b) {
  const std::string info = sb.plugin({"-t", "adapter", "-s", "info", "getcli", b.id}).out;
  const size_t at = info.find("Multiboot Version: ");
  return at == std::string::npos ? info : info.substr(at, info.find('\n', at) - at);
}

// Makes the image and runs the line it prints: the line, and what it answered.
struct Applied {
  RunResult made;
  std::string line;
  RunResult update;
};
Applied MakeAndApply(const Sandbox &sb, const Board &b, const std::string &file, const std::string &version) {
  Applied a;
  std::vector<std::string> words = {kTool, b.model, file};
  if (!version.empty()) words.push_back(version);
  a.made = sb.run(words);
  a.line = a.made.out.substr(0, a.made.out.find('\n'));
  a.update = sb.run({"/bin/sh", "-c", a.line});
  return a;
}

TEST(ImageMakerE2E, EveryBuiltInBoardTakesItsImageAndShowsItsVersion) {
  Sandbox sb("mkimage_builtin");
  sb.setEnv("HBACORE_NO_SLEEP=1");
  for (const Board &b : kBoards) {
    SCOPED_TRACE(b.model);
    const bool enabled = std::string(b.model) != "HX3212U";
    const std::string file = sb.workDir() + "/" + b.model + ".bin";
    EXPECT_NE(MultibootLine(sb, b), std::string("Multiboot Version: ") + b.version);
    for (const std::string version : {"", "12.8.51"}) {
      SCOPED_TRACE(version.empty() ? "default version" : version);
      const Applied a = MakeAndApply(sb, b, file, version);
      EXPECT_EQ(a.made.status, 0) << a.made.err;
      EXPECT_EQ(a.made.out, "/opt/PelgFcEsxcliPlugin/bin/hbaplugin -t adapter updatecli " + std::string(b.id) + " " +
                                file + " MBI\n");
      EXPECT_EQ(access(file.c_str(), R_OK), 0);
      if (!enabled) {
        // The built-in fleet's evaluation board is one the supported-adapter
        // list does not enable: the maker says so, the update refuses it.
        EXPECT_NE(a.made.err.find("the supported-adapter list /opt/PelgFcEsxcliPlugin" + std::string(kList) +
                                  " does not enable the HX3212U"),
                  std::string::npos)
            << a.made.err;
        EXPECT_NE(a.update.out.find("Message: Failed, Feature not supported for this adapter\n"), std::string::npos)
            << a.update.out;
        EXPECT_NE(a.update.err, "");
        continue;
      }
      EXPECT_NE(a.update.out.find("Message: Success\n"), std::string::npos) << a.update.out << a.update.err;
      EXPECT_EQ(MultibootLine(sb, b),
                std::string("Multiboot Version: ") + (version.empty() ? b.version : "12.08.51"));
    }
  }
}

// With a supported-adapter list that enables it, the evaluation board takes
// its image too.
TEST(ImageMakerE2E, TheEvaluationBoardTakesItsImageOnceTheListEnablesIt) {
  Sandbox sb("mkimage_enabled");
  sb.setEnv("HBACORE_NO_SLEEP=1");
  const std::string stage = sb.workDir() + "/stage";
  ASSERT_EQ(hbatest::runCommand({"/bin/cp", "-al", hbatest::stageDir(), stage}).status, 0);
  std::string list = ReadFile(stage + kList);
  const std::string from = "0x0499,0x1D7A,VCX2071,HX1699 32Gb Dual-port FC PCI Express Adapter (not supported),FALSE";
  const size_t at = list.find(from);
  ASSERT_NE(at, std::string::npos) << list;
  list.replace(at + from.size() - 5, 5, "TRUE");
  ASSERT_EQ(unlink((stage + kList).c_str()), 0);  // a copy of its own, not the staged tree's file
  std::ofstream(stage + kList, std::ios::binary) << list;
  sb.setStageDir(stage);
  const Board &b = kBoards[5];
  const Applied a = MakeAndApply(sb, b, sb.workDir() + "/eval.bin", "");
  EXPECT_EQ(a.made.status, 0) << a.made.err;
  EXPECT_EQ(a.made.err.find("does not enable"), std::string::npos) << a.made.err;
  EXPECT_NE(a.update.out.find("Message: Success\n"), std::string::npos) << a.update.out << a.update.err;
  EXPECT_EQ(MultibootLine(sb, b), "Multiboot Version: 10.00.00");
}

// A model of no built-in board, a version out of form or a file that cannot
// be made is refused, with its cause and the usage; nothing is written.
TEST(ImageMakerE2E, RefusesWordsItDoesNotTake) {
  Sandbox sb("mkimage_refused");
  const std::string file = sb.workDir() + "/refused.bin";
  const struct {
    std::vector<std::string> words;
    int status;
    const char *cause;
  } cases[] = {
      {{"HX9999", file}, 2, "no board of the built-in fleet is a HX9999"},
      {{"HX6422", file, "12.8"}, 2, "not a version: 12.8"},
      {{"HX6422", file, "12.8.256"}, 2, "not a version: 12.8.256"},
      {{"HX6422", file, "12.8.5x"}, 2, "not a version: 12.8.5x"},
      {{"HX6422", file, "+1.2.3"}, 2, "not a version: +1.2.3"},
      {{"HX6422"}, 2, "usage: zarudevo-mkimage MODEL FILE [VERSION]"},
      {{"HX6422", sb.workDir() + "/no/such/folder/x.bin"}, 1, "cannot make a file in"},
  };
  for (const auto &c : cases) {
    std::vector<std::string> words = {kTool};
    words.insert(words.end(), c.words.begin(), c.words.end());
    SCOPED_TRACE(words.back());
    const RunResult r = sb.run(words);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
    EXPECT_NE(access(file.c_str(), F_OK), 0);
  }
}

}  // namespace

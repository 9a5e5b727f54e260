// Helpers of the data file tests: a scratch directory and file access.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace flashcfgtest {

inline std::string DataPath(const std::string &name) {
  return std::string(HBA_SOURCE_DIR) + "/tests/flashcfg/data/" + name;
}

inline std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/flashcfg-test-XXXXXX";
    char *d = mkdtemp(tmpl);
    dir_ = d ? d : "/tmp";
  }
  ~TempDir() {
    std::error_code ec;
    if (dir_ != "/tmp") std::filesystem::remove_all(dir_, ec);
  }
  std::string Path(const std::string &name) const { return dir_ + "/" + name; }
  std::string Write(const std::string &name, const std::string &text) const {
    std::string p = Path(name);
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

 private:
  std::string dir_;
};

}  // namespace flashcfgtest

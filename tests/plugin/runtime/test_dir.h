// A scratch directory in the build tree for one test program.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/sandbox.h"

namespace rttest {

// Makes a uniquely named directory below the current one, hands out paths inside it and deletes it
// with its contents when the object ends.
class ScratchDir {
 public:
  ScratchDir() {
    char buf[] = "./rt_scratch_XXXXXX";
    char *d = mkdtemp(buf);
    char cwd[4096];
    // d + 2 skips the leading "./": in /build, "./rt_scratch_ab12cd" becomes
    // /build/rt_scratch_ab12cd, which stays valid after a change of directory.
    path_ = std::string(getcwd(cwd, sizeof cwd) ? cwd : ".") + "/" + (d ? d + 2 : "rt_scratch");
  }
  ~ScratchDir() { hbatest::runCommand({"/bin/rm", "-rf", path_}); }
  std::string file(const std::string &name) const { return path_ + "/" + name; }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

inline std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace rttest

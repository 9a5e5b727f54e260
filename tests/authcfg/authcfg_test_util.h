// Helpers of the authentication configuration tests: a private
// configuration directory, the canonical file, and captured output lines.
#pragma once

#include <string>
#include <vector>

#include "authcfg/EDifConfig.h"

namespace authtest {

// The file in the canonical layout (the shared secret is "s3cretKey").
extern const char kCanonical[];

std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &text);

// Parses text as a file and returns the list (caller destroys it).
EDifConfigNode *parse(const std::string &text, const std::string &dir);
// Writes a list and returns the file's bytes.
std::string render(EDifConfigNode *list, const std::string &dir);

// A fresh configuration directory, set as the library's directory, with
// output lines captured while it lives.
class ConfigDir {
 public:
  explicit ConfigDir(const std::string &content = kCanonical);
  ~ConfigDir();
  const std::string &dir() const { return dir_; }
  std::string file() const { return dir_ + "/auth-els.conf"; }
  std::string content() const { return readFile(file()); }
  void set(const std::string &text) const { writeFile(file(), text); }
  static std::vector<std::string> &lines();
  std::string output() const;

 private:
  std::string dir_;
};

}  // namespace authtest

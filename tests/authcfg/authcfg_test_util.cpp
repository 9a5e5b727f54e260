/*
 * Turns strings into files for the configuration reader and writer under test, and turns their
 * results back into lists and strings. parse() and render() use temporary names in the given
 * directory and remove them again. ConfigDir points the library at a fresh directory and captures
 * its output lines until it is destroyed. Those settings and the captured lines are shared by the
 * whole process, so only one ConfigDir should live at a time.
 */
#include "authcfg_test_util.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "authcfg/EDifHost.h"

namespace authtest {

const char kCanonical[] =
    "auth-els\n"
    "{\n"
    "   load = yes\n"
    "   vmware = yes\n"
    "   disabled_remotes\n"
    "   {\n"
    "      remote_1\n"
    "      {\n"
    "            # WWPN of remote port\n"
    "            wwpn = 2f:ff:00:01:02:03:04:05\n"
    "            # WWPN separated by: .:-\n"
    "            wwpn_separator = .:-\n"
    "      }\n"
    "   }\n"
    "   rekey_config\n"
    "   {\n"
    "      rekey_1\n"
    "      {\n"
    "            reauth_time = 86400\n"
    "            # rekey_time = 28800\n"
    "      }\n"
    "   }\n"
    "   shared_secret_config\n"
    "   {\n"
    "      shared_secret_1\n"
    "      {\n"
    "            shared_secret = s3cretKey\n"
    "      }\n"
    "   }\n"
    "   algorithm_config\n"
    "   {\n"
    "      esp_proposal = aes256gcm16\n"
    "      ike_proposal = aes256gcm16-prfsha256-curve25519\n"
    "   }\n"
    "}\n"
    "\n";

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeFile(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

EDifConfigNode *parse(const std::string &text, const std::string &dir) {
  std::string path = dir + "/parse.conf";
  writeFile(path, text);
  EDifConfigNode *list = nullptr;
  // The return code is dropped; a failed read shows up as a null list if the reader set none.
  CoreEDifConfigCreateListFromFile(&list, path.c_str());
  unlink(path.c_str());
  return list;
}

std::string render(EDifConfigNode *list, const std::string &dir) {
  std::string path = dir + "/render.conf";
  // The marker text differs from any expected file, so a failed write fails the caller's
  // comparison.
  if (CoreEDifConfigWriteToFile(list, path.c_str()) != 1) return "<write failed>";
  std::string out = readFile(path);
  unlink(path.c_str());
  return out;
}

namespace {
void capture(const char *line) { ConfigDir::lines().push_back(line); }
}  // namespace

std::vector<std::string> &ConfigDir::lines() {
  static std::vector<std::string> l;
  return l;
}

ConfigDir::ConfigDir(const std::string &content) {
  char tmpl[] = "/tmp/authcfg-test-XXXXXX";
  // mkdtemp fills in the X characters in place, so the template must be a writable array.
  dir_ = mkdtemp(tmpl);
  if (!content.empty()) set(content);
  CoreSetEDiffConfigPath(dir_.c_str());
  // Drops lines captured for an earlier ConfigDir.
  lines().clear();
  edif::SetLineSink(capture);
}

ConfigDir::~ConfigDir() {
  edif::SetLineSink(nullptr);
  CoreSetEDiffConfigPath("");
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string ConfigDir::output() const {
  std::string out;
  for (const std::string &l : lines()) out += l + "\n";
  return out;
}

}  // namespace authtest

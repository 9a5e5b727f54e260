// The port updatenvram verbs run as whole programs: the exact documents in
// both forms, every refusal, and the image the adapter holds afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;

const char kStars[] = "****************************************************\n";
const char kXmlHead[] = "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n";

std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteText(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string Doc(int mode, bool reboot, const std::string &message) {
  const char *word = reboot ? "true" : "false";
  if (mode == 1)
    return std::string(kXmlHead) + "<structure typeName=\"UpdateNVRAM\">\n<field name=\"Reboot Required\">\n<bool>" +
           word + "</bool></field>\n<field name=\"Message\">\n<string>" + message +
           "</string></field>\n</structure>\n</output>\n";
  return std::string(kStars) + "UpdateNVRAM:\nReboot Required: " + word + "\nMessage: " + message + "\n" + kStars;
}

std::string Port(int adapter, int port) {
  char id[32];
  snprintf(id, sizeof id, "FC_21:00:00:1d:7a:%02x:00:%02x", adapter + 1, port);
  return id;
}

// The installation's template of the 8 Gb generation with the values of a
// test: each pair replaces a whole line.
std::string DataFile(const std::vector<std::pair<std::string, std::string>> &edits) {
  std::string text = ReadFile(std::string(HBA_SOURCE_DIR) + "/data/default_nvram71.dat");
  for (const auto &e : edits) {
    const size_t at = text.find(e.first);
    if (at == std::string::npos) return "";
    const size_t end = text.find('\n', at);
    text.replace(at, end - at, e.second);
  }
  return text;
}

const std::vector<std::pair<std::string, std::string>> kEdits = {
    {"Execution throttle [", "Execution throttle [0-65535] = 100"},
    {"Link down timeout [", "Link down timeout [0-65535] = 45"},
    {"Port name byte 0 [", "Port name byte 0 [0-255] = 85"},
    {"Boot port name byte 0 [", "Boot port name byte 0 [0-255] = 17"},
    {"Boot LUN [", "Boot LUN [0-65535] = 9"},
};

// A: the update's adapter (8 Gb generation, subsystem 0x0412): a port that
// reloads at once, one that needs a reboot, one in maintenance mode, a
// virtual port. B: another subsystem id than the file's. U: a board the
// supported-adapter list does not enable.
const char kFleet[] =
    "[adapter A]\ndevice = 0x2532\nsubsystem = 0x0412\n"
    "[port A/0]\n"
    "[port A/1]\nnvram_reload = reboot\n"
    "[port A/2]\ndriver_status_flags = 1\n"
    "[port A/3]\nkind = npiv\nwwpn = 21:04:00:1d:7a:01:00:03\nparent = 0\n"
    "[adapter B]\ndevice = 0x2532\nsubsystem = 0x0413\n"
    "[port B/0]\n"
    "[adapter U]\ndevice = 0x2071\nsubsystem = 0x0499\n"
    "[port U/0]\n";

uint32_t Le(const std::string &img, size_t at, size_t n) {
  uint32_t v = 0;
  for (size_t k = 0; k < n; ++k) v |= static_cast<uint32_t>(static_cast<uint8_t>(img[at + k])) << (8 * k);
  return v;
}

uint32_t WordSum(const std::string &img) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 4 <= img.size(); i += 4) sum += Le(img, i, 4);
  return sum;
}

TEST(PortUpdateNvramE2E, LoadsTheFileKeepingTheAdaptersNamesAndBootSettings) {
  Sandbox sb("nvram_update_ok");
  sb.writeFleet(kFleet);
  const std::string file = sb.workDir() + "/update.dat";
  const std::string text = DataFile(kEdits);
  ASSERT_FALSE(text.empty());
  WriteText(file, text);
  for (int mode : {1, 2}) {
    const std::string verb = mode == 1 ? "updatenvram" : "updatenvramcli";
    auto now = sb.plugin({"-t", "port", verb, Port(0, 0), file});
    EXPECT_EQ(now.out, Doc(mode, false, "Success")) << verb;
    if (mode == 1) {
      EXPECT_TRUE(hbatest::xmlWellFormed(now.out));
    }
    EXPECT_EQ(sb.plugin({"-t", "port", verb, Port(0, 1), file}).out, Doc(mode, true, "Success")) << verb;
  }
  for (const char *blob : {"/blobs/nvram1.A.0", "/blobs/nvram1.A.1"}) {
    const std::string img = ReadFile(sb.stateDir() + blob);
    ASSERT_EQ(img.size(), 512u) << blob;
    EXPECT_EQ(img.substr(0, 4), "VCX ");
    EXPECT_EQ(Le(img, 12, 2), 100u) << "the file's execution throttle";
    EXPECT_EQ(Le(img, 14, 2), 45u) << "the file's link down timeout";
    const unsigned char wwpn[8] = {0x21, 0, 0, 0x1d, 0x7a, 0x01, 0, static_cast<unsigned char>(blob[16] - '0')};
    EXPECT_EQ(img.substr(20, 8), std::string(reinterpret_cast<const char *>(wwpn), 8)) << "the adapter's port name";
    EXPECT_EQ(img.substr(70, 10), std::string(10, '\0')) << "the adapter's boot entry";
    EXPECT_EQ(Le(img, 504, 2), 0x1d7au);
    EXPECT_EQ(Le(img, 506, 2), 0x0412u);
    EXPECT_EQ(WordSum(img), 0u) << "a valid checksum";
  }
}

// The way back of a parameter change on the built-in fleet: the port's HBA
// parameters saved, changed and committed, then the saved file written back
// with updatenvram; the port then shows what it showed before the change.
TEST(PortUpdateNvramE2E, ASavedFileUndoesAChangeOnEveryEnabledBuiltInPort) {
  Sandbox sb("nvram_update_back");
  const auto params = [&](const std::string &port) {
    const std::string out = sb.plugin({"-t", "port", "-s", "hbaparams", "getcli", port}).out;
    return out.substr(out.find("HBAParameters:"));
  };
  for (const char *port : {"FC_21:00:00:1d:7a:08:00:00", "FC_21:00:00:1d:7a:16:00:01", "FC_21:00:00:1d:7a:32:00:00",
                           "FC_21:00:00:1d:7a:64:00:01", "FC_21:00:00:1d:7a:10:00:00"}) {
    SCOPED_TRACE(port);
    const std::string before = params(port);
    ASSERT_NE(before.find("Login Retry Count: 8\n"), std::string::npos) << before;
    const std::string file = sb.workDir() + "/saved-" + std::string(port + 3) + ".txt";
    EXPECT_NE(sb.plugin({"-t", "port", "-s", "hbaparams", "savecli", port, file}).out.find("Message: Success\n"),
              std::string::npos);
    EXPECT_NE(sb.plugin({"-t", "port", "-s", "hbaparams", "setFilecli", port, "-u", "12", "-r", "7"})
                  .out.find("Message: Success\n"),
              std::string::npos);
    EXPECT_NE(sb.plugin({"-t", "port", "-s", "hbaparams", "setcli", port}).out.find("Message: Success\n"),
              std::string::npos);
    ASSERT_NE(params(port).find("Login Retry Count: 12\n"), std::string::npos);
    const auto back = sb.plugin({"-t", "port", "updatenvramcli", port, file});
    EXPECT_NE(back.out.find("Message: Success\n"), std::string::npos) << back.out << back.err;
    EXPECT_EQ(params(port), before);
  }
}

TEST(PortUpdateNvramE2E, RefusalsInBothFormsLeaveTheNvramAsItWas) {
  Sandbox sb("nvram_update_refused");
  sb.writeFleet(kFleet);
  const std::string good = sb.workDir() + "/update.dat";
  WriteText(good, DataFile(kEdits));
  const std::string shortFile = sb.workDir() + "/short.dat";
  WriteText(shortFile, "Signature [\"4\"] = \"VCX \"\nLayout version [0-65535] = 1\n");
  // Fields that add up to 508 bytes: the checksum words left out, padded
  // with comment lines to stay longer than the image.
  std::string partial = DataFile(kEdits);
  partial = partial.substr(0, partial.find("NVRAM checksum low word")) + "; padding\n";
  const std::string partialFile = sb.workDir() + "/partial.dat";
  WriteText(partialFile, partial + std::string(600, ';') + "\n");
  // A valid file made larger than any data file of an image by comment
  // lines: refused as measured, before it is read.
  const std::string largeFile = sb.workDir() + "/large.dat";
  std::string comments;
  for (int i = 0; i < 0x8000; ++i) comments += "; a comment line of a data file that has grown too large\n";
  WriteText(largeFile, DataFile(kEdits) + comments);
  const std::string missing = sb.workDir() + "/none.dat";
  struct Case {
    std::vector<std::string> words;
    std::string message;
  } cases[] = {
      {{Port(1, 0), good}, "Failed, NVRAM update failed"},
      {{Port(2, 0), good}, "Failed, NVRAM update failed"},
      {{Port(0, 0), shortFile}, "Failed, Invalid File Size"},
      {{Port(0, 0), partialFile}, "Failed, NVRAM update failed"},
      {{Port(0, 0), largeFile}, "Failed, NVRAM update failed"},
      {{Port(0, 2), good}, "Failed, Command not supported when adapter port in maintenance mode"},
      {{"FC_21:04:00:1d:7a:01:00:03", missing}, "Failed, Feature not supported for virtual port"},
      {{Port(0, 0), missing}, "Failed, File not found"},
      {{Port(0, 0)}, "Failed, Invalid parameter"},
      {{"FC_21:00:00:1d:7a:09:00:00", good}, "Failed, Invalid parameter"},
      {{"help"}, "Failed, Unknown"},
  };
  for (int mode : {1, 2})
    for (const Case &c : cases) {
      std::vector<std::string> args = {"-t", "port", mode == 1 ? "updatenvram" : "updatenvramcli"};
      args.insert(args.end(), c.words.begin(), c.words.end());
      const auto run = sb.plugin(args);
      EXPECT_EQ(run.out, Doc(mode, false, c.message)) << c.words[0] << " " << mode;
    }
  for (const char *blob : {"/blobs/nvram1.A.0", "/blobs/nvram1.A.2", "/blobs/nvram1.B.0", "/blobs/nvram1.U.0"})
    EXPECT_TRUE(ReadFile(sb.stateDir() + blob).empty()) << blob << " was written";
}

TEST(PortUpdateNvramE2E, HelpListsTheFiveVerbsAndTheChildren) {
  Sandbox sb("nvram_update_help");
  sb.writeFleet(kFleet);
  const std::string out = sb.plugin({"-t", "port", "help"}).out;
  const std::string verbs =
      "\r\nFollowing is the list of available commands in the Port command mode.\r\n"
      "For detailed information of each command, please type 'command ?'\r\nAll commands are case insensitive.\r\n\r\n"
      "list        : Discover list of Zendar physical ports\r\n"
      "updatenvram : Update NVRAM of Zendar physical port\r\n"
      "help        : list of available commands\r\n"
      "listcli     : Discover list of Zendar physical ports\r\n"
      "updatenvramcli: Update NVRAM of Zendar physical port\r\n"
      "info        : use this command to get Zendar Fibre Channel Port's info\r\n";
  EXPECT_EQ(out.substr(0, verbs.size()), verbs);
  size_t lines = 0;
  for (char c : out) lines += c == '\n';
  EXPECT_EQ(lines, 5u + 5u + 21u) << out;
  EXPECT_NE(out.find("\r\nrwbuffer    : use this command to run Read/Write Buffer Diagnostic test"), std::string::npos);
}

}  // namespace

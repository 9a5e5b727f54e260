// The dump file's write: an existing file is replaced only by a whole copy;
// a missing directory, a failed or short write, or a name that cannot be
// renamed into gives 19 and leaves nothing behind. Also the mapping of the
// library's statuses.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plugin/port/PhysicalPortFwDumpCmdsProcessor.h"
#include "tests/support/sandbox.h"

namespace {

std::string Dir() {
  const std::string d = std::string(HBA_SANDBOX_WORK) + "/fwdump-file";
  hbatest::runCommand({"/bin/rm", "-rf", d});
  hbatest::runCommand({"/bin/mkdir", "-p", d + "/sub"});
  return d;
}

std::string Read(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<std::string> Entries(const std::string &dir) {
  std::vector<std::string> names;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d))
      if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.')) names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FwDumpFile, WholeCopyOrNothing) {
  const std::string dir = Dir();
  const std::vector<uint8_t> data(3000, 0xA5);
  std::ofstream(dir + "/dump.bin") << "old";
  EXPECT_EQ(WriteDumpFile(dir + "/dump.bin", data.data(), data.size()), 0u);
  EXPECT_EQ(Read(dir + "/dump.bin"), std::string(3000, '\xA5'));
  for (const std::string &bad : {dir + "/none/dump.bin", dir + "/sub", dir + "/sub/", std::string()})
    EXPECT_EQ(WriteDumpFile(bad, data.data(), data.size()), 19u) << bad;
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"dump.bin", "sub"}));
  EXPECT_TRUE(Entries(dir + "/sub").empty());

  // A file size limit cuts the write short: the old file stays whole.
  std::ofstream(dir + "/dump.bin") << "old";
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(WriteDumpFile(dir + "/dump.bin", data.data(), data.size()) == 19 ? 0 : 1);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Read(dir + "/dump.bin"), "old");
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"dump.bin", "sub"}));
}

TEST(FwDumpFile, LibraryStatusesMapped) {
  struct Case {
    uint32_t library;
    CmdStatus status;
  } cases[] = {
      {0x20000064u, 6}, {0x20000072u, 42}, {0x20000073u, 4}, {0x2000007Bu, 46}, {0x20000065u, 13},
      {0x2000007Cu, 13}, {0x20000063u, 13}, {113, 13}, {122, 13}, {0xFFFFFFFFu, 13},
  };
  for (const Case &c : cases) EXPECT_EQ(FwDumpStatusFromLibrary(c.library), c.status) << std::hex << c.library;
}

}  // namespace

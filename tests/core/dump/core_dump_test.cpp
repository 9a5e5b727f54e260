// The core's dump size probe and dump read against ports of the stand-in,
// and the checks that keep a path the driver names inside its dump
// directory.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/CoreFile.h"
#include "core/DumpFiles.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/nvram/standin_port.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"

namespace {

const char kFleet[] = R"(
[adapter A]
device = 0x2261
[port A/0]
fw_dump_size = 5000
[port A/1]
fw_dump_size = 100
[port A/2]
[port A/3]
fw_dump_size = 3000
fw_dump_mode = file
[port A/4]
fw_dump_size = 10
fault.SDGetFwDump = 0x20000066
[port A/5]
fw_dump_size = 10
fault.SDGetFwDump = 0x20000110
)";
constexpr uint32_t kPorts = 6;

std::string Contents(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Counting(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i & 0xFF);
  return s;
}

bool Exists(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

class CoreDump : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = std::string(HBA_SANDBOX_WORK) + "/core-dump";
    zarudevo_test::useFreshHost(work_, kFleet);
    for (uint32_t i = 0; i < kPorts; ++i) ASSERT_TRUE(nvramtest::OpenStandInPort(i, ports_[i])) << i;
    saved_ = CoreGetFwDumpDirectory();
    blobs_ = work_ + "/state/blobs";
    ASSERT_EQ(CoreSetFwDumpDirectory(blobs_.c_str()), 0);
  }
  void TearDown() override {
    CoreSetFwDumpDirectory(saved_.c_str());
    zarudevo_test::forgetHost();
  }
  // A directory of the test's own with a file in it.
  std::string MakeDir(const std::string &name) {
    const std::string dir = work_ + "/" + name;
    mkdir(dir.c_str(), 0700);
    std::ofstream(dir + "/dump.bin", std::ios::binary) << "secret";
    return dir;
  }
  // Client copies left in the dump directories.
  std::vector<std::string> ClientCopies() {
    std::vector<std::string> out;
    for (const std::string &dir : {blobs_, work_ + "/dumps"}) {
      DIR *d = opendir(dir.c_str());
      for (struct dirent *e = d ? readdir(d) : nullptr; e; e = readdir(d))
        if (strncmp(e->d_name, "fwdump-client.", 14) == 0) out.push_back(dir + "/" + e->d_name);
      if (d) closedir(d);
    }
    return out;
  }

  std::string work_, saved_, blobs_;
  SDMDevice ports_[kPorts];
};

TEST_F(CoreDump, ProbeAnswersBySizeStatusAndFile) {
  struct Case {
    uint32_t port;
    int status;
    int32_t size;
  } cases[] = {
      {0, 0x20000072, 5000},  // too big for the probe: the size needed
      {1, 0, 100},            // fits
      {2, 0x2000007B, -1},    // no dump
      {4, -1, 260},           // any other status
  };
  for (const Case &c : cases) {
    char path[260] = {};
    int32_t size = 260;
    EXPECT_EQ(CoreGetDumpDataSize(&ports_[c.port], path, &size), c.status) << c.port;
    EXPECT_EQ(size, c.size) << c.port;
  }
  char path[260] = {};
  int32_t size = 260;
  EXPECT_EQ(CoreGetDumpDataSize(nullptr, path, &size), -1);
  EXPECT_EQ(CoreGetDumpDataSize(&ports_[0], nullptr, &size), -1);

  // The driver wrote the dump to a file: the path handed on is a copy of it
  // in the dump directory, carrying the file's extension.
  EXPECT_EQ(CoreGetDumpDataSize(&ports_[3], path, &size), 0x20000110);
  const std::string client = path;
  EXPECT_EQ(client.rfind(blobs_ + "/fwdump-client.", 0), 0u) << client;
  EXPECT_EQ(client.substr(client.size() - 2), ".3") << client;
  EXPECT_EQ(Contents(client), Counting(3000));
  EXPECT_EQ(Contents(blobs_ + "/fwdump.A.3"), Counting(3000));
  struct stat st;
  ASSERT_EQ(stat(client.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(hbacore::RemoveDumpDirFile(client.c_str()), 0);
  EXPECT_FALSE(Exists(client));
}

TEST_F(CoreDump, DumpReadByKind) {
  struct Case {
    int kind;
    uint32_t status;
  } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0x20000066}, {4, 0x2000006D}, {-1, 0x2000006D}};
  for (const Case &c : cases) {
    std::string buffer(100, '\xEE');
    auto *b = reinterpret_cast<uint8_t *>(&buffer[0]);
    EXPECT_EQ(CoreGetFirmwareDumpData(&ports_[1], b, 100, c.kind), c.status) << c.kind;
    EXPECT_EQ(buffer, c.status == 0 ? Counting(100) : std::string(100, '\0')) << c.kind;
  }
  uint8_t b[4];
  EXPECT_EQ(CoreGetFirmwareDumpData(nullptr, b, 4, 0), 0x2000006Du);
  EXPECT_EQ(CoreGetFirmwareDumpData(&ports_[1], nullptr, 4, 0), 0x20000073u);
}

// The driver answers "dump in a file" and the path it names (here what the
// buffer held) is a link, outside the dump directory, not a regular file or
// not a path at all: nothing is read, copied or removed, and the path is not
// handed on.
TEST_F(CoreDump, DriverPathsOutsideTheDumpDirectoryOrLinksRefused) {
  const std::string dumps = MakeDir("dumps");
  const std::string outside = MakeDir("outside");
  ASSERT_EQ(symlink((outside + "/dump.bin").c_str(), (dumps + "/link.bin").c_str()), 0);
  ASSERT_EQ(symlink(outside.c_str(), (dumps + "/sub").c_str()), 0);
  mkdir((dumps + "/dir.bin").c_str(), 0700);
  ASSERT_EQ(CoreSetFwDumpDirectory(dumps.c_str()), 0);
  const std::string cases[] = {
      dumps + "/link.bin",        // a link to a file outside
      outside + "/dump.bin",      // outside the dump directory
      dumps + "/sub/dump.bin",    // below it, through a link
      dumps + "/../outside/dump.bin",
      dumps + "/dir.bin",         // a directory
      "dump.bin",                 // relative
      "",
  };
  for (const std::string &driver : cases) {
    char path[260] = {};
    memcpy(path, driver.c_str(), driver.size());
    int32_t size = 260;
    EXPECT_EQ(CoreGetDumpDataSize(&ports_[5], path, &size), -1) << driver;
    EXPECT_EQ(std::string(path, sizeof path), std::string(sizeof path, '\0')) << driver;
    uint8_t *data = nullptr;
    EXPECT_EQ(hbacore::ReadDumpDirFile(driver.c_str(), &data, nullptr), -1) << driver;
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(hbacore::RemoveDumpDirFile(driver.c_str()), -1) << driver;
  }
  EXPECT_EQ(Contents(outside + "/dump.bin"), "secret");
  EXPECT_TRUE(Exists(dumps + "/link.bin"));
  EXPECT_TRUE(ClientCopies().empty());

  // A name that fills the whole buffer without its end is refused too.
  char path[260];
  memset(path, 'a', sizeof path);
  path[0] = '/';
  int32_t size = 260;
  EXPECT_EQ(CoreGetDumpDataSize(&ports_[5], path, &size), -1);

  // The same file named plainly is taken.
  memset(path, 0, sizeof path);
  const std::string plain = dumps + "/dump.bin";
  memcpy(path, plain.c_str(), plain.size());
  EXPECT_EQ(CoreGetDumpDataSize(&ports_[5], path, &size), 0x20000110);
  EXPECT_EQ(Contents(path), "secret");
  EXPECT_EQ(hbacore::RemoveDumpDirFile(path), 0);
  EXPECT_EQ(hbacore::RemoveDumpDirFile(plain.c_str()), 0);
  EXPECT_FALSE(Exists(plain));

  EXPECT_EQ(CoreSetFwDumpDirectory("relative/dir"), -1);
  EXPECT_EQ(CoreSetFwDumpDirectory(nullptr), -1);
  EXPECT_EQ(CoreGetFwDumpDirectory(), dumps);
}

}  // namespace

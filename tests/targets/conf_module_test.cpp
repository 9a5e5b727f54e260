// Option tables of a configuration module: search, walk, read and rewrite,
// on module images built in the test.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "targets/ConfModule.h"
#include "targets/OptionText.h"
#include "tests/fixtures/conf_module.h"

namespace {

using fixtures::ConfModuleBuilder;

std::string WorkDir() {
  std::string d = std::string(HBA_TEST_BIN_DIR) + "/conf_module_work";
  mkdir(d.c_str(), 0755);
  return d;
}

std::string Write(const std::string &name, const std::vector<uint8_t> &bytes, mode_t mode = 0644) {
  std::string path = WorkDir() + "/" + name;
  unlink(path.c_str());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  chmod(path.c_str(), mode);
  return path;
}

std::vector<uint8_t> Read(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Opened {
  uint32_t rc = 1;
  int fd = -1;
  Program *list = nullptr;
  std::string err;
  ~Opened() { closeProgram(fd, list); }
};

void Open(const std::string &path, Opened &o, int write = 0) {
  testing::internal::CaptureStderr();
  o.rc = openProgram(path.c_str(), write, &o.fd, &o.list);
  o.err = testing::internal::GetCapturedStderr();
}

ConfModuleBuilder Usual() {
  return ConfModuleBuilder().id("zda2xxx_conf").entry("DEBUG", "0").entry("OPTIONS", "scsi-zda0-adapter-port=00", 124);
}

TEST(ConfModule, FindsAndReadsTheTable) {
  struct Case {
    const char *name;
    ConfModuleBuilder module;
    bool found;
    const char *table;
    const char *options;  // nullptr: no OPTIONS value
  };
  const Case cases[] = {
      {"usual table", Usual(), true, "zda2xxx_conf", "scsi-zda0-adapter-port=00"},
      {"header across the search window", Usual().around(kConfWindow - 10, 64), true, "zda2xxx_conf",
       "scsi-zda0-adapter-port=00"},
      {"header 20 bytes before the window's end", Usual().around(kConfWindow - 20, 64), true, "zda2xxx_conf",
       "scsi-zda0-adapter-port=00"},
      {"no id entry", ConfModuleBuilder().entry("OPTIONS", "x"), true, "unknown", "x"},
      {"header of size 48 is no header", Usual().headerSize(48), false, nullptr, nullptr},
      {"no OPTIONS entry", ConfModuleBuilder().id("zda2xxx_conf").entry("DEBUG", "1"), true, "zda2xxx_conf", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Opened o;
    Open(Write("find.ko", c.module.build()), o);
    ASSERT_EQ(o.rc, 0u) << o.err;
    ASSERT_EQ(o.list != nullptr, c.found);
    if (!c.found) continue;
    EXPECT_EQ(o.list->offset, c.module.tableOffset());
    EXPECT_STREQ(o.list->name, c.table);
    std::vector<char> text(kFoOptionTextSize, 'x');
    uint32_t rc = zdapi_get_opt_table_val(o.list, text.data());
    if (c.options) {
      EXPECT_EQ(rc, 0u);
      EXPECT_STREQ(text.data(), c.options);
    } else {
      EXPECT_EQ(rc, 1u);
    }
  }
}

TEST(ConfModule, BadTables) {
  std::vector<uint8_t> badValue = Usual().build();
  badValue[256 + 30] = 'X';
  std::vector<uint8_t> pastFile = Usual().around(256, 0).build();
  // The id entry's size runs past the end of the file.
  pastFile[256 + 64 + 16] = 0xF0;
  pastFile[256 + 64 + 17] = 0xFF;
  struct Case {
    const char *name;
    std::vector<uint8_t> image;
    const char *message;
  };
  const Case cases[] = {
      {"bad header value", badValue, "Bad table magic value"},
      {"chain past the file", pastFile, "Bad next value or variable in table"},
      {"last entry without the end name", Usual().endName("LAST").build(), "Bad end of table"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Write("bad.ko", c.image);
    Opened o;
    Open(path, o);
    EXPECT_EQ(o.rc, 1u);
    EXPECT_EQ(o.err, path + ": " + c.message + "\n");
  }
}

class ConfModuleWrite : public ::testing::Test {
 protected:
  uint32_t setFrom(const std::string &text, std::string &err) {
    std::string textPath = WorkDir() + "/store.conf";
    std::ofstream(textPath, std::ios::binary) << text;
    Opened o;
    Open(path_, o, 1);
    EXPECT_EQ(o.rc, 0u);
    testing::internal::CaptureStderr();
    uint32_t rc = zdapi_set_opt_table_vals(o.fd, path_.c_str(), o.list, textPath.c_str());
    err = testing::internal::GetCapturedStderr();
    return rc;
  }
  void SetUp() override {
    before_ = Usual().build();
    path_ = Write("write.ko", before_, 0640);
  }
  std::vector<uint8_t> before_;
  std::string path_;
};

TEST_F(ConfModuleWrite, ReplacesTheOptionsValueOnly) {
  std::string err;
  std::string text(99, 'a');  // a value area of 100 bytes holds 99 characters
  ASSERT_EQ(setFrom(text, err), 0u) << err;
  std::vector<uint8_t> after = Read(path_);
  ASSERT_EQ(after.size(), before_.size());
  size_t value = before_.size() - 128 - 25 - 124 + 24;  // the OPTIONS entry's value
  std::vector<uint8_t> want = before_;
  std::fill(want.begin() + static_cast<long>(value), want.begin() + static_cast<long>(value) + 99, 'a');
  want[value + 99] = 0;
  EXPECT_EQ(after, want);
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ConfModuleWrite, RefusalsLeaveTheModule) {
  uint64_t total = 64 + (24 + 13) + (24 + 2) + 124;  // header, id, DEBUG, OPTIONS
  struct Case {
    const char *name;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"value one byte too long", std::string(100, 'a'),
       path_ + ": Insufficient room in table for specified config values\n"},
      {"store file larger than the table", std::string(total + 1, 'b'),
       "zda_opts: reduce conf file size --  (max=" + std::to_string(total) + ")!!!\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    EXPECT_EQ(setFrom(c.text, err), 1u);
    EXPECT_EQ(err, c.message);
    EXPECT_EQ(Read(path_), before_);
  }
}

}  // namespace

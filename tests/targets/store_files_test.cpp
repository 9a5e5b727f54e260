// The option store's files: "/etc/<driver>.conf" with its backup, the
// modules files, the old-format options line and the configuration module
// under /lib/modules. Each test runs this program again inside the sandbox
// (private /etc and /lib/modules, a depmod that only notes its calls).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "targets/ConfModule.h"
#include "targets/FoRecords.h"
#include "targets/OldOptionStore.h"
#include "targets/OptionStore.h"
#include "targets/OptionText.h"
#include "tests/fixtures/conf_module.h"
#include "tests/support/sandbox.h"

namespace {

bool Inside() { return getenv("HBA_STORE_INSIDE") != nullptr; }

// Runs test `name` of this program inside a fresh sandbox; `prepare` may
// put files into the sandbox's work directory first.
void RunInside(const std::string &name, const std::string &fleet,
               const std::function<void(const hbatest::Sandbox &)> &prepare) {
  hbatest::Sandbox sb("store_" + name);
  if (!fleet.empty()) sb.writeFleet(fleet);
  sb.setEnv("HBA_STORE_INSIDE=1");
  if (prepare) prepare(sb);
  hbatest::RunResult r = sb.run({hbatest::selfPath(), "--gtest_filter=StoreFiles." + name});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// A test whose body runs inside the sandbox.
#define SANDBOXED_TEST(name, fleet, prepare) \
  void name##Body();                         \
  TEST(StoreFiles, name) {                   \
    if (Inside()) {                          \
      name##Body();                          \
    } else {                                 \
      RunInside(#name, fleet, prepare);      \
    }                                        \
  }                                          \
  void name##Body()

std::string Read(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string &path, const std::string &text, mode_t mode = 0644) {
  unlink(path.c_str());
  std::ofstream(path, std::ios::binary) << text;
  chmod(path.c_str(), mode);
}

mode_t Mode(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Names in a directory that start with `prefix` (left-over temporary files).
std::vector<std::string> Leftovers(const std::string &dir, const std::string &prefix) {
  std::vector<std::string> names;
  hbatest::RunResult r = hbatest::runCommand({"/bin/ls", "-a", dir});
  size_t start = 0;
  while (start < r.out.size()) {
    size_t nl = r.out.find('\n', start);
    std::string n = r.out.substr(start, nl - start);
    if (n.rfind(prefix, 0) == 0 && n.size() > prefix.size() + 1 && n[prefix.size()] == '.' &&
        n.find(".bak") == std::string::npos && n.find(".zbak") == std::string::npos) {
      names.push_back(n);
    }
    start = nl == std::string::npos ? r.out.size() : nl + 1;
  }
  return names;
}

void RemoveModulesFiles() {
  for (const char *f : {"/etc/conf.modules", "/etc/modprobe.conf.local", "/etc/modprobe.conf", "/etc/modules.conf"}) {
    unlink(f);
    unlink((std::string(f) + ".zbak").c_str());
  }
}

const char kStore[] = "/etc/zda2xxx.conf";
const char kBak[] = "/etc/zda2xxx.conf.bak";

SANDBOXED_TEST(StoreFileBackupAndRestore, "", nullptr) {
  unlink(kStore);
  unlink(kBak);
  // A new store file is 0644 and has no backup.
  ASSERT_EQ(zdapi_save_line_to_file("zda2xxx", "first\n"), 0u);
  EXPECT_EQ(Read(kStore), "first\n");
  EXPECT_EQ(Mode(kStore), 0644u);
  EXPECT_EQ(Read(kBak), "<missing>");
  // An existing one keeps its mode and becomes the backup.
  chmod(kStore, 0600);
  ASSERT_EQ(zdapi_save_line_to_file("zda2xxx", "second\n"), 0u);
  EXPECT_EQ(Read(kStore), "second\n");
  EXPECT_EQ(Mode(kStore), 0600u);
  EXPECT_EQ(Read(kBak), "first\n");
  std::vector<char> text(kFoOptionTextSize, 'x');
  ASSERT_EQ(zdapi_get_opt_from_file("zda2xxx", text.data()), 0u);
  EXPECT_STREQ(text.data(), "second\n");
  zdapi_restore_config_file("zda2xxx");
  EXPECT_EQ(Read(kStore), "first\n");
  EXPECT_EQ(Read(kBak), "<missing>");
  // Without a backup, restoring keeps the store.
  zdapi_restore_config_file("zda2xxx");
  EXPECT_EQ(Read(kStore), "first\n");
  EXPECT_TRUE(Leftovers("/etc", "zda2xxx.conf").empty());
}

SANDBOXED_TEST(StoreFileRefusals, "", nullptr) {
  std::vector<char> text(kFoOptionTextSize, 'x');
  // The text and its terminator must fit the buffer.
  Write(kStore, std::string(kFoOptionTextSize, 's'));
  EXPECT_EQ(zdapi_get_opt_from_file("zda2xxx", text.data()), 0x20000078u);
  Write(kStore, std::string(kFoOptionTextSize - 1, 's'));
  EXPECT_EQ(zdapi_get_opt_from_file("zda2xxx", text.data()), 0u);
  unlink(kStore);
  EXPECT_EQ(zdapi_get_opt_from_file("zda2xxx", text.data()), 0x20000078u);
  // Driver names that are not plain names never reach a path.
  for (const char *bad : {"../passwd", "", "zda 2xxx", "a_name_of_16_chr"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(zdapi_save_line_to_file(bad, "x\n"), 0x20000078u);
    EXPECT_EQ(zdapi_get_opt_from_file(bad, text.data()), 0x20000078u);
  }
  EXPECT_EQ(Read("/etc/../passwd.conf"), "<missing>");
  // The store is never written through a link.
  Write("/etc/elsewhere", "kept\n");
  ASSERT_EQ(symlink("/etc/elsewhere", kStore), 0);
  EXPECT_EQ(zdapi_save_line_to_file("zda2xxx", "new\n"), 0x20000078u);
  EXPECT_EQ(Read("/etc/elsewhere"), "kept\n");
  unlink(kStore);
}

SANDBOXED_TEST(StoreWriteFailingPartWay, "", nullptr) {
  // A small file system of its own over /etc: the new text does not fit.
  ASSERT_EQ(mount("hba-small", "/etc", "tmpfs", 0, "size=64k"), 0) << strerror(errno);
  Write(kStore, "old\n");
  Write(kBak, "older\n");
  EXPECT_EQ(zdapi_save_line_to_file("zda2xxx", std::string(200000, 'n').c_str()), 0x20000078u);
  EXPECT_EQ(Read(kStore), "old\n");
  EXPECT_EQ(Read(kBak), "older\n");
  EXPECT_TRUE(Leftovers("/etc", "zda2xxx.conf").empty());
  // The same for the modules file.
  std::string big = "options zda2xxx zd2xopts=" + std::string(40000, 'z') + "\n";
  Write("/etc/conf.modules", big);
  EXPECT_EQ(zdapi_update_old_conf_file("zda2xxx", 0), 0x20000078u);
  EXPECT_EQ(Read("/etc/conf.modules"), big);
  EXPECT_EQ(Read("/etc/conf.modules.zbak"), "<missing>");
  umount("/etc");
}

SANDBOXED_TEST(ModulesFileMarks, "", nullptr) {
  struct Case {
    const char *file;
    std::string before, after;
    bool zbak;
  };
  const Case cases[] = {
      {"/etc/conf.modules", "alias scsi_hostadapter zda2xxx\noptions zda2xxx zd2xopts=scsi-zda0-adapter-port=00\\;\n",
       "alias scsi_hostadapter zda2xxx\noptions zda2xxx ConfigRequired=1 zd2xuseextopts=1\n", true},
      {"/etc/modprobe.conf.local", "options zda2xxx zd2xfoo=1\n", "options zda2xxx ConfigRequired=1 zd2xfoo=1\n", false},
      {"/etc/modprobe.conf", "# options zda2xxx\n", "# options zda2xxx\n\noptions zda2xxx ConfigRequired=1\n", false},
      {"/etc/modules.conf", "options zda2xxx\n", "options zda2xxx ConfigRequired=1 zd2xuseextopts=1\n", false},
      {"/etc/modules.conf", "options zda2xxxx ConfigRequired=1\n",
       "options zda2xxxx ConfigRequired=1\n\noptions zda2xxx ConfigRequired=1 zd2xuseextopts=1\n", false},
      {"/etc/modules.conf", "options zda2xxx ConfigRequired=1 zd2xuseextopts=1\n",
       "options zda2xxx ConfigRequired=1 zd2xuseextopts=1\n", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.before);
    RemoveModulesFiles();
    Write(c.file, c.before, 0640);
    uint8_t found = 9;
    bool old = strcmp(c.file, "/etc/conf.modules") == 0 || strcmp(c.file, "/etc/modules.conf") == 0;
    EXPECT_EQ(zdapi_read_old_conf_file("zda2xxx", &found), old ? 0u : 0x20000078u);
    if (old) {
      EXPECT_EQ(found, c.zbak ? 1 : 0);
    }
    ASSERT_EQ(zdapi_update_old_conf_file("zda2xxx", 0), 0u);
    EXPECT_EQ(Read(c.file), c.after);
    EXPECT_EQ(Mode(c.file), 0640u);
    EXPECT_EQ(Read(std::string(c.file) + ".zbak"), c.zbak ? c.before : "<missing>");
  }
  RemoveModulesFiles();
  EXPECT_EQ(zdapi_update_old_conf_file("zda2xxx", 0), 0x20000078u);
}

// Port 0 keeps its data in the modules-file line under host number 3;
// port 1's driver name is not a plain name.
const char kOldFleet[] =
    "[adapter A]\nfailover = lun\ninstance_flags = 0x42\n"
    "[port A/0]\nwwpn = 21:00:00:1d:7a:01:00:00\nhost_number = 3\n"
    "[port A/1]\ndriver_name = zda/../x\n";

FoAdapterKey Key() {
  FoAdapterKey k;
  memset(&k, 0, sizeof k);
  const uint8_t wwpn[8] = {0x21, 0, 0, 0x1d, 0x7a, 0x01, 0, 0};
  memcpy(k.PortName, wwpn, 8);
  return k;
}

SANDBOXED_TEST(OldFormatStore, kOldFleet, nullptr) {
  uint32_t h0 = 0, h1 = 0;
  ASSERT_EQ(SDOpenDevice(0, &h0), 0u);
  ASSERT_EQ(SDOpenDevice(1, &h1), 0u);
  RemoveModulesFiles();
  std::unique_ptr<FoPortSummaryList> ps(new FoPortSummaryList());
  std::unique_ptr<FoLunDataList> ld(new FoLunDataList());
  FoAdapterKey key = Key();
  // A line whose zd2xopts= value starts with a digit is refused and kept.
  Write("/etc/modules.conf", "options zda2xxx ConfigRequired=1 zd2xopts=5\n");
  ps->EntryCount = 1;
  ps->Entry[0].PortName[0] = 0x50;
  ps->Entry[0].NodeName[0] = 0x51;
  ps->Entry[0].TargetId = 4;
  ps->Entry[0].Control = 0x50;
  EXPECT_EQ(zdapi_set_data_to_old_persist_store(0, &key, nullptr, ps.get()), 0x20000078u);
  EXPECT_EQ(Read("/etc/modules.conf"), "options zda2xxx ConfigRequired=1 zd2xopts=5\n");
  EXPECT_EQ(zdapi_get_data_from_old_persist_store(0, ld.get(), nullptr, &key), 0x20000078u);
  // Without an options line one is appended after an empty line, under the
  // port's host number.
  Write("/etc/modules.conf", "alias eth0 e1000");
  ASSERT_EQ(zdapi_set_data_to_old_persist_store(0, &key, nullptr, ps.get()), 0u);
  EXPECT_EQ(Read("/etc/modules.conf"),
            "alias eth0 e1000\noptions zda2xxx ConfigRequired=1 zd2xopts="
            "scsi-zda3-adapter-port=2100001d7a010000\\;scsi-zda3-tgt-4-di-0-node=5100000000000000\\;"
            "scsi-zda3-tgt-4-di-0-port=5000000000000000\\;scsi-zda3-tgt-4-di-0-control=50\\;\n");
  EXPECT_EQ(Read(std::string(HBA_SANDBOX_WORK) + "/store_OldFormatStore/depmod.log"), "depmod -a\n");
  std::unique_ptr<FoPortSummaryList> back(new FoPortSummaryList());
  ASSERT_EQ(zdapi_get_data_from_old_persist_store(0, ld.get(), back.get(), &key), 0u);
  EXPECT_EQ(back->EntryCount, 1);
  EXPECT_EQ(back->Entry[0].TargetId, 4);
  EXPECT_EQ(back->Entry[0].Control, 0x50);
  EXPECT_EQ(ld->Entry[0].Lun[17], 0xC0);
  // Deleting: the target by node name, then an adapter that is not there.
  FoSlotTable table;
  uint32_t deleted = 9;
  const uint8_t node[8] = {0x51, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(zdapi_del_old_persist_tgt_entry("zda2xxx", table.slots(), &deleted, node), 0u);
  EXPECT_EQ(deleted, 1u);
  std::string pruned = "alias eth0 e1000\noptions zda2xxx ConfigRequired=1 zd2xopts="
                       "scsi-zda3-adapter-port=2100001d7a010000\\;\n";
  EXPECT_EQ(Read("/etc/modules.conf"), pruned);
  const uint8_t other[8] = {0x21, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(zdapi_del_old_persist_dev_entry("zda2xxx", table.slots(), &deleted, other), 0x20000064u);
  EXPECT_EQ(deleted, 0u);
  EXPECT_EQ(Read("/etc/modules.conf"), pruned);
  EXPECT_EQ(zdapi_get_old_persist_dev_entry_list("zda2xxx", table.slots()), 0u);
  EXPECT_EQ(table.slots()[3].PortName[0], 0x21);
  EXPECT_EQ(zdapi_get_old_persist_dev_entry_list("zda9xxx", table.slots()), 0x20000075u);
  // The instance whose driver name is not a plain name writes nothing.
  EXPECT_EQ(zdapi_set_data_to_old_persist_store(1, &key, nullptr, ps.get()), 0x20000078u);
  EXPECT_EQ(Read("/etc/modules.conf"), pruned);
  RemoveModulesFiles();
  SDCloseDevice(h0);
  SDCloseDevice(h1);
}

const char kModuleDir[] = "/kernel/drivers/scsi/zda2xxx";

std::string ModulePath() { return "/lib/modules/" + hbatest::kernelRelease() + kModuleDir + "/zda2xxx_conf.ko"; }

// Puts a module image where the sandbox's /lib/modules will show it.
std::function<void(const hbatest::Sandbox &)> PutModule(const fixtures::ConfModuleBuilder &b) {
  return [b](const hbatest::Sandbox &sb) {
    std::string dir = sb.workDir() + "/modules/" + hbatest::kernelRelease() + kModuleDir;
    hbatest::runCommand({"/bin/mkdir", "-p", dir});
    std::vector<uint8_t> image = b.build();
    std::ofstream(dir + "/zda2xxx_conf.ko", std::ios::binary)
        .write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
  };
}

fixtures::ConfModuleBuilder UsualModule() {
  return fixtures::ConfModuleBuilder().id("zda2xxx_conf").entry("OPTIONS", "scsi-zda0-adapter-port=00\\;", 200);
}

SANDBOXED_TEST(ModuleOptions, "", PutModule(UsualModule().around(6000, 128))) {
  std::vector<char> text(kFoOptionTextSize, 'x');
  ASSERT_EQ(zdapi_get_opt_vals("zda2xxx", text.data()), 0u);
  EXPECT_STREQ(text.data(), "scsi-zda0-adapter-port=00\\;");
  std::string before = Read(ModulePath());
  Write(kStore, "scsi-zda1-adapter-port=11\\;\n");
  ASSERT_EQ(zdapi_set_opt_vals("zda2xxx", nullptr), 0u);
  ASSERT_EQ(zdapi_get_opt_vals("zda2xxx", text.data()), 0u);
  EXPECT_STREQ(text.data(), "scsi-zda1-adapter-port=11\\;\n");
  EXPECT_EQ(Read(ModulePath()).size(), before.size());
  // A store text without room in the table leaves the module as it was.
  before = Read(ModulePath());
  Write(kStore, std::string(180, 'q'));
  testing::internal::CaptureStderr();
  EXPECT_EQ(zdapi_set_opt_vals("zda2xxx", nullptr), 1u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            ModulePath() + ": Insufficient room in table for specified config values\n");
  EXPECT_EQ(Read(ModulePath()), before);
  // A module write failing part-way leaves the old module.
  std::string dir = "/lib/modules/" + hbatest::kernelRelease() + kModuleDir;
  Write(kStore, "scsi-zda2-adapter-port=22\\;\n");
  ASSERT_EQ(mount("hba-small", dir.c_str(), "tmpfs", 0, "size=8k"), 0) << strerror(errno);
  Write(ModulePath(), before);
  testing::internal::CaptureStderr();
  EXPECT_EQ(zdapi_set_opt_vals("zda2xxx", nullptr), 1u);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Read(ModulePath()), before);
  EXPECT_TRUE(Leftovers(dir, "zda2xxx_conf.ko").empty());
  umount(dir.c_str());
}

SANDBOXED_TEST(ModuleWithoutTables, "", PutModule(UsualModule().headerSize(48))) {
  std::vector<char> text(kFoOptionTextSize, 'x');
  testing::internal::CaptureStdout();
  EXPECT_EQ(zdapi_get_opt_vals("zda2xxx", text.data()), 1u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "No configuration tables are present\n");
  // No module at all for another driver.
  EXPECT_EQ(zdapi_get_opt_vals("zda9xxx", text.data()), 1u);
}

SANDBOXED_TEST(ModuleTableWithoutId, "",
               PutModule(fixtures::ConfModuleBuilder().entry("OPTIONS", "scsi-zda0-adapter-port=00\\;", 200))) {
  std::string before = Read(ModulePath());
  Write(kStore, "scsi-zda1-adapter-port=11\\;\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(zdapi_set_opt_vals("zda2xxx", nullptr), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            ModulePath() + ": Configuration table \"zda2xxx_conf\" does not exist\n");
  EXPECT_EQ(Read(ModulePath()), before);
}

}  // namespace

// The engine's preference files: locked opens shared between processes,
// key reads and replacements, installation paths and the menu option table.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/OsLayer.h"
#include "core/PadmPreference.h"

namespace {

// Each test gets a temporary directory, and most call the preference functions on files they write
// there. Other processes are made with fork, because fcntl locks belong to a process and do not
// conflict within it. By default lock retries are only counted, which keeps a refused open quick;
// the test with two competing writers installs a hook that really waits. The installation
// directory is process-wide state, so the path tests set it before they ask for the files beneath
// it.
std::atomic<int> gSleeps{0};
void countSleep(uint32_t) { ++gSleeps; }
// A lock retry waits, instead of a second, until the other process lets go of
// the file's lock (looked at through a descriptor this process keeps open, so
// that no lock of its own goes with a close): the retries' bound then ends a
// set only where the other process hangs (a minute), however loaded the
// machine.
std::string gLockedFile;
void patientSleep(uint32_t) {
  // Opened at the first call in each process, so gLockedFile must be set before that; a later
  // change to the name has no effect here.
  static const int fd = ::open(gLockedFile.c_str(), O_RDWR);
  // 60000 ms in steps of 5 ms gives at most 12000 looks at the lock. If the open failed, the hook
  // returns at once.
  for (int waited = 0; fd >= 0 && waited < 60000; waited += 5) {
    struct flock fl = {};
    // Asking about a write lock finds readers as well as writers, since it conflicts with both.
    // The zeroed start and length cover the whole file.
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (fcntl(fd, F_GETLK, &fl) != 0 || fl.l_type == F_UNLCK) return;
    usleep(5000);
  }
}

class PadmPrefs : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/padm-prefs-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    OSSSetSleepHook(countSleep);
    gSleeps = 0;
  }
  void TearDown() override {
    OSSSetSleepHook(nullptr);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string path(const char *name) const { return dir_ + "/" + name; }
  void write(const char *name, const std::string &data) const { std::ofstream(path(name)) << data; }
  // A file that is missing reads as an empty string, the same as an empty file.
  std::string read(const char *name) const {
    std::ifstream in(path(name));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // A child process that holds a lock on the file until the returned pipe
  // end is closed.
  pid_t holdLock(const char *name, short type, int *release) {
    // The child reports over ready that it has the lock, and go keeps it alive until the parent
    // closes its end.
    int ready[2], go[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(go), 0);
    pid_t pid = fork();
    if (pid == 0) {
      // Without this close the child would hold a write end of go itself, its read would never see
      // the end of the pipe, and releaseLock would wait forever.
      close(go[1]);
      close(ready[0]);
      int fd = ::open(path(name).c_str(), O_RDWR);
      struct flock fl = {};
      fl.l_type = type;
      fl.l_whence = SEEK_SET;
      // _exit leaves at once, so the child neither goes on into the parent's tests nor flushes
      // output buffers copied by fork.
      if (fd < 0 || fcntl(fd, F_SETLK, &fl) != 0) _exit(1);
      char c = 1;
      if (::write(ready[1], &c, 1) != 1) _exit(1);
      if (::read(go[0], &c, 1) < 0) _exit(1);
      _exit(0);
    }
    char c;
    // Blocks until the child's byte arrives, so the lock is in place when holdLock returns.
    EXPECT_EQ(::read(ready[0], &c, 1), 1);
    close(ready[0]);
    close(ready[1]);
    close(go[0]);
    *release = go[1];
    return pid;
  }
  void releaseLock(pid_t pid, int release) {
    // Closing comes first because it ends the child's read. Once waitpid returns the child is
    // gone, and its lock with it.
    close(release);
    int status;
    waitpid(pid, &status, 0);
  }
  std::string dir_;
};

TEST_F(PadmPrefs, SetPropertyOverwritesKeepsOrAppends) {
  write("p", "a=1\nb=2\n");
  // With a last argument of 0 an existing value stays, and the call still reports success; a key
  // not yet in the file is appended either way.
  EXPECT_EQ(PADMPrefSetProperty(path("p").c_str(), "b", "9", 0), 0);
  EXPECT_EQ(read("p"), "a=1\nb=2\n");
  EXPECT_EQ(PADMPrefSetProperty(path("p").c_str(), "b", "9", 1), 0);
  EXPECT_EQ(read("p"), "a=1\nb=9\n");
  EXPECT_EQ(PADMPrefSetProperty(path("p").c_str(), "c", "3", 0), 0);
  EXPECT_EQ(read("p"), "a=1\nb=9\nc=3\n");
  write("q", "a=1");
  EXPECT_EQ(PADMPrefSetProperty(path("q").c_str(), "z", "5", 1), 0);
  EXPECT_EQ(read("q"), "a=1\nz=5\n") << "a newline first when the last line had none";
  EXPECT_EQ(PADMPrefSetProperty(path("new").c_str(), "k", "v", 1), 0);
  EXPECT_EQ(read("new"), "k=v\n");
  EXPECT_EQ(PADMPrefSetProperty(path("no/dir/p").c_str(), "k", "v", 1), 1);
  EXPECT_EQ(PADMPrefSetProperty(nullptr, "k", "v", 1), 1);
}

TEST_F(PadmPrefs, GetPropertyCodes) {
  write("p", "a=1\nempty=\nb=two\n");
  FILE *f = fopen(path("p").c_str(), "r");
  ASSERT_NE(f, nullptr);
  char value[512] = "x";
  EXPECT_EQ(PADMPrefGetProperty(f, "b", value), 0);
  EXPECT_STREQ(value, "two");
  // An empty value counts as found but leaves the buffer alone, so a caller has to preset it. This
  // key also stands before b in the file, so the lookup cannot simply read on from where the last
  // one stopped.
  strcpy(value, "kept");
  EXPECT_EQ(PADMPrefGetProperty(f, "empty", value), 0);
  EXPECT_STREQ(value, "kept");
  EXPECT_EQ(PADMPrefGetProperty(f, "c", value), -1);
  fclose(f);
  EXPECT_EQ(PADMPrefGetProperty(nullptr, "a", value), 1);
}

TEST_F(PadmPrefs, SharedOpenWaitsForAWriterAndGivesUp) {
  write("p", "a=1\n");
  FILE *f = nullptr;
  EXPECT_EQ(PADMOpenSharedFile(nullptr, 0, &f), 135);
  EXPECT_EQ(PADMOpenSharedFile(path("p").c_str(), 0, nullptr), 135);

  int release;
  pid_t holder = holdLock("p", F_WRLCK, &release);
  // 2014 means the lock stayed taken through all retries, as against 135 for a null argument and
  // -1 for a file that does not exist.
  EXPECT_EQ(PADMOpenSharedFile(path("p").c_str(), 0, &f), 2014);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(gSleeps.load(), 10) << "ten retries, one second apart";
  releaseLock(holder, release);

  ASSERT_EQ(PADMOpenSharedFile(path("p").c_str(), 0, &f), 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(PADMCloseSharedFile(f), 0);
  EXPECT_EQ(PADMCloseSharedFile(nullptr), 0);
  EXPECT_EQ(PADMLUnlockPreferenceFile(nullptr), 135);
  EXPECT_EQ(PADMOpenSharedFile(path("none").c_str(), 0, &f), -1);
}

TEST_F(PadmPrefs, ReadersShareAndAWriteOpenEmptiesOnlyUnderItsLock) {
  write("p", "a=1\n");
  int release;
  pid_t reader = holdLock("p", F_RDLCK, &release);
  FILE *f = nullptr;
  ASSERT_EQ(PADMOpenSharedFile(path("p").c_str(), 0, &f), 0) << "readers share";
  PADMCloseSharedFile(f);
  // Mode 2 opens for writing and empties the file. Emptying before the lock is held would destroy
  // what the reader is still using.
  EXPECT_EQ(PADMOpenSharedFile(path("p").c_str(), 2, &f), 2014);
  EXPECT_EQ(read("p"), "a=1\n") << "a refused write open leaves the file whole";
  EXPECT_EQ(PADMPrefSetProperty(path("p").c_str(), "b", "2", 1), 1);
  EXPECT_EQ(read("p"), "a=1\n");
  releaseLock(reader, release);
  ASSERT_EQ(PADMOpenSharedFile(path("p").c_str(), 2, &f), 0);
  fputs("w=1\n", f);
  PADMCloseSharedFile(f);
  EXPECT_EQ(read("p"), "w=1\n");
}

TEST_F(PadmPrefs, TwoProcessesRewritingAtOnceLoseNothing) {
  const int kPerProcess = 60;
  write("p", "base=0\n");
  // The name and the hook are set before the forks so that both children inherit them.
  gLockedFile = path("p");
  OSSSetSleepHook(patientSleep);
  pid_t kids[2];
  for (int k = 0; k < 2; ++k) {
    kids[k] = fork();
    if (kids[k] == 0) {
      int failures = 0;
      for (int i = 0; i < kPerProcess; ++i) {
        std::string key = "p" + std::to_string(k) + ".key" + std::to_string(i);
        // Each call reads and rewrites the whole file. If the lock did not span both steps, one
        // process could write back an old copy and drop the other's key.
        if (PADMPrefSetProperty(path("p").c_str(), key.c_str(), std::to_string(i).c_str(), 1) != 0) ++failures;
        FILE *f = nullptr;
        if (PADMOpenSharedFile(path("p").c_str(), 0, &f) == 0) {
          char value[512] = {0};
          if (PADMPrefGetProperty(f, key.c_str(), value) != 0 || std::to_string(i) != value) ++failures;
          PADMCloseSharedFile(f);
        } else {
          ++failures;
        }
      }
      // Expectations failing in a child would not reach the parent's results, so the count travels
      // as the exit status. That holds only 8 bits, hence the cap: 256 would arrive as 0.
      _exit(failures > 255 ? 255 : failures);
    }
  }
  for (pid_t kid : kids) {
    int status = 0;
    waitpid(kid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  std::set<std::string> lines;
  std::istringstream in(read("p"));
  for (std::string l; std::getline(in, l);) lines.insert(l);
  EXPECT_TRUE(lines.count("base=0"));
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < kPerProcess; ++i)
      EXPECT_TRUE(lines.count("p" + std::to_string(k) + ".key" + std::to_string(i) + "=" + std::to_string(i)))
          << k << " " << i;
  // 2 * 60 keys and the base line make 121 different lines; one more would mean a torn or stray
  // line.
  EXPECT_EQ(lines.size(), static_cast<size_t>(2 * kPerProcess + 1));
}

TEST_F(PadmPrefs, InstallationPathsAndKeys) {
  EXPECT_EQ(PADMSetInstallationDir(nullptr, 10), -1);
  // A size of 10 leaves nine characters and the terminator, so the path is cut to "/opt/abcd".
  EXPECT_EQ(PADMSetInstallationDir("/opt/abcdefghijkl", 10), 0);
  EXPECT_STREQ(PADMGetInstallationDir(), "/opt/abcd");
  EXPECT_EQ(PADMSetCurrentDir("/work", 260), 0);
  EXPECT_STREQ(PADMGetCurrentDir(), "/work");

  PADMSetInstallationDir(dir_.c_str(), 260);
  // Called after the directory is set, as the configuration file's name is built from it.
  PADMSetReferenceFile();
  EXPECT_EQ(std::string(PADMGetConfigFileName()), dir_ + "/pfadm.properties");
  char text[64] = {0};
  EXPECT_EQ(GetAsciiAbortConfigKey(text), '\n') << "no file";
  struct {
    const char *value;
    // The word cr in either case gives a newline, and otherwise the first ASCII character counts:
    // the two bytes before x are passed over. The text comes back unchanged in each case.
    int key;
  } cases[] = {{"cr", '\n'}, {"CR", '\n'}, {"q", 'q'}, {"\xC3\xA9x", 'x'}};
  for (const auto &c : cases) {
    write("pfadm.properties", std::string("node.app.diag.ascii.abortkey=") + c.value + "\n");
    EXPECT_EQ(GetAsciiAbortConfigKey(text), c.key) << c.value;
    EXPECT_STREQ(text, c.value);
  }
  write("pfadm.properties", "node.cna.config.capmask.enable=7\n");
  EXPECT_EQ(Get_Capability_Mask_Config_Option(), 7);
  EXPECT_EQ(PADMPreferenceGetKeyValue("missing", 0), 0);
  EXPECT_EQ(PADMPreferenceSetKeyValue("k", 1), -1);
  EXPECT_EQ(PADMPreferenceSetKeyValue(nullptr, 1), -1);
  EXPECT_EQ(SetAppPathInPropertyFile("/x"), -1);
}

TEST_F(PadmPrefs, ApplicationPathFindsTheSupportedAdapterList) {
  std::system(("mkdir -p '" + dir_ + "/data'").c_str());
  write("data/adapters_adapter_provider.properties", "x=1\n");
  // The comment lines starting with # and ; are not counted, which leaves three entries. Leading
  // blanks go, but the blank before '=' stays in the key "opt.a ".
  write("menu.properties", "# menu\nfirst=1\n  opt.a = 5\n;skip\nOPT.B\t0\n");
  EXPECT_EQ(SetAppPath(dir_.c_str()), 0);
  EXPECT_STREQ(PADMGetInstallationDir(), dir_.c_str());
  EXPECT_EQ(std::string(GetMenuConfigFileName()), dir_ + "/menu.properties");
  EXPECT_EQ(std::string(PADMGetAliasFileName()), dir_ + "/agent.properties");
  EXPECT_STREQ(PADMGetGlobalAliasFileName(), "/etc/agent.properties");
  EXPECT_EQ(std::string(PADMGetExitCodesFileName()), dir_ + "/fcpadm-exitcodes.txt");
  int lines = BuildAndParseMenuConfigFile(GetMenuConfigFileName());
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(GetCommandLineOptionStatus("opt.a ", lines), 5) << "fields are split at '=' and tabs only";
  // The stored name is OPT.B, so the search does not depend on case.
  EXPECT_EQ(GetCommandLineOptionStatus("opt.b", lines), 0);
  EXPECT_EQ(GetCommandLineOptionStatus("first", lines), -1) << "entry 0 is not searched";
  EXPECT_EQ(BuildAndParseMenuConfigFile(path("none").c_str()), -1);
  char buf[260];
  EXPECT_EQ(SetApplicationPath(buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "/opt/Zendar_Corporation/VistamonCLI");
  EXPECT_EQ(SetApplicationPath(nullptr, 4), -1);
}

}  // namespace

// The readers of the staged-settings cache files work on the one copy an
// edit or a commit read: the file is opened once, and a file replaced while
// a commit runs gives the commit the version it read, never a mix of two.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "plugin/port/PhysicalPortBBCRCmdsProcessor.h"
#include "plugin/port/PhysicalPortBootConfigCmdsProcessor.h"
#include "plugin/port/PhysicalPortBootConfigExtCmdsProcessor.h"
#include "plugin/port/PhysicalPortHBAParamsCmdsProcessor.h"
#include "plugin/runtime/FileOps.h"
#include "tests/plugin/runtime/test_dir.h"

namespace {

// memset also clears padding bytes, which matter because Bytes compares whole records. T must be a
// plain type that can be filled bytewise.
template <typename T>
T Zeroed() {
  T record;
  memset(&record, 0, sizeof record);
  return record;
}

// Compares every field at once without naming any. Padding is included, so records have to start
// out from Zeroed.
template <typename T>
std::string Bytes(const T &record) {
  return std::string(reinterpret_cast<const char *>(&record), sizeof record);
}

// Opens of the file of that name in the directory since the watch began.
class OpenCounter {
 public:
  // The watch is on the directory, not the file: it reports names and keeps working when a rename
  // puts another file under the same name.
  OpenCounter(const std::string &dir, const std::string &name) : name_(name) {
    // Without IN_NONBLOCK the read in count() would block once the queue is empty instead of
    // ending the loop.
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) inotify_add_watch(fd_, dir.c_str(), IN_OPEN);
  }
  ~OpenCounter() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  int count() {
    // Events are read in place through a cast pointer, so the buffer needs their alignment.
    alignas(inotify_event) char buffer[8192];
    ssize_t n;
    while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
      for (char *p = buffer; p < buffer + n;) {
        const auto *e = reinterpret_cast<const inotify_event *>(p);
        if (e->len > 0 && name_ == e->name) ++opens_;
        // Events vary in size: len counts the name with its padding and is 0 when there is no
        // name.
        p += sizeof(inotify_event) + e->len;
      }
    }
    // Reading removes events from the queue, so the total is kept in the member and a later call
    // adds to it.
    return opens_;
  }

 private:
  int fd_ = -1;
  int opens_ = 0;
  std::string name_;
};

struct Group {
  const char *name;
  std::string staged, replacement;  // the file a commit reads, and the file put in its place meanwhile
  // The four readers take different arguments; wrapping each in a function that returns bytes lets
  // one loop test them all.
  std::function<std::string(const KeyValueFile &)> read;  // the commit's values, as bytes
};

TEST(StagedRead, ACommitReadsItsStagedFileOnce) {
  // Every key has a different value in the two texts, so even a single value taken from the wrong
  // version changes the bytes.
  const Group groups[] = {
      {"HBAParams",
       "Connection_Options=1\nData_Rate=4\nFrame_Size=1024\nLogin_Retry_Count=11\nLink_Down_Timeout=12\n"
       "Luns_Per_Target=13\nDisable_BIOS=1\nEnable_Target_Reset=1\n",
       "Connection_Options=2\nData_Rate=5\nFrame_Size=2048\nLogin_Retry_Count=21\nLink_Down_Timeout=22\n"
       "Luns_Per_Target=23\nDisable_BIOS=0\nEnable_Target_Reset=0\n",
       [](const KeyValueFile &f) {
         HBAParamsInfo p = Zeroed<HBAParamsInfo>();
         PhysicalPortHBAParamsCmdsProcessor::ReadHBAParamsFromFile(f, p);
         return Bytes(p);
       }},
      {"BootConfig",
       "Boot_Mode=1\nDisable_BIOS=1\nSelectable_Boot=1\nPrimary_Boot_Target_LUN=5\n"
       "Primary_Boot_Target_WWPN=50:06:01:60:3b:20:19:0a\n",
       "Boot_Mode=0\nDisable_BIOS=0\nSelectable_Boot=0\nPrimary_Boot_Target_LUN=7\n"
       "Primary_Boot_Target_WWPN=50:06:01:60:3b:20:19:0b\n",
       [](const KeyValueFile &f) {
         HBAParamsInfo p = Zeroed<HBAParamsInfo>();
         uint8_t uefi = 0;
         PhysicalPortBootConfigCmdsProcessor::ReadBootConfigFromFile(f, p, uefi);
         return Bytes(p) + Bytes(uefi);
       }},
      {"BootConfigExt",
       "Boot_Mode=2\nNVMe_Enable=1\nWorld_Login=1\nAlternate_Boot_Target_1_LUN=9\n",
       "Boot_Mode=0\nNVMe_Enable=0\nWorld_Login=0\nAlternate_Boot_Target_1_LUN=4\n",
       [](const KeyValueFile &f) {
         // The reader wants a protocol entry as input, so a zero-filled block of that size is
         // passed as one.
         std::vector<uint8_t> entry(sizeof(CoreProtocolEntry), 0);
         HBAParamsInfo p = Zeroed<HBAParamsInfo>();
         FcNVMeBootParams block = Zeroed<FcNVMeBootParams>();
         uint8_t mode = 0;
         PhysicalPortBootConfigExtCmdsProcessor::ReadBootConfigFromFile(
             f, *reinterpret_cast<const CoreProtocolEntry *>(entry.data()), p, mode, block);
         return Bytes(p) + Bytes(mode) + Bytes(block);
       }},
      {"BBCR", "BBCR_Count=7\nBBCR_Status=1\n", "BBCR_Count=3\nBBCR_Status=0\n",
       [](const KeyValueFile &f) {
         uint8_t option = 0, configured = 0;
         ReadBBCRFromFile(f, &option, &configured);
         return Bytes(option) + Bytes(configured);
       }},
  };
  for (const Group &g : groups) {
    SCOPED_TRACE(g.name);
    rttest::ScratchDir dir;
    const std::string path = dir.file(g.name);
    // Both versions are read undisturbed first, to learn what each yields. The staged text is
    // written last and is in place when the commit begins.
    rttest::WriteFile(path, g.replacement);
    const std::string replaced = g.read(KeyValueFile(path));
    rttest::WriteFile(path, g.staged);
    const std::string staged = g.read(KeyValueFile(path));
    // If both gave the same bytes, the comparison after the swap would prove nothing.
    ASSERT_NE(staged, replaced);

    // Counting starts only now, so the opens made while preparing the two results are left out.
    OpenCounter opens(dir.path(), g.name);
    ASSERT_TRUE(opens.ok());
    const KeyValueFile file(path);
    // Another version takes the file's place while the commit runs.
    rttest::WriteFile(dir.file("next"), g.replacement);
    ASSERT_EQ(rename(dir.file("next").c_str(), path.c_str()), 0);
    // A reader that went back to the path would return the replacement's values here and raise the
    // count to 2.
    EXPECT_EQ(g.read(file), staged);
    EXPECT_EQ(opens.count(), 1);
  }
}

}  // namespace

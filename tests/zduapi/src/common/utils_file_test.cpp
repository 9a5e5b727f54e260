// File, directory and model helpers of the utility unit, on files in a
// private temporary directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/LocalDeviceList.h"
#include "core/SdmDevice.h"
#include "zduapi/src/common/src/utils.h"

namespace {

// Runs the file helpers on real files and the device helpers on hand-built records. For each
// UtilsFile test, SetUp makes a fresh directory and keeps its name in dir_, path builds names
// below it, and TearDown deletes the whole tree. The write and read methods use binary streams, so
// zero bytes and carriage returns reach the helpers and the comparisons unchanged. The model and
// device tests need no directory; the device test borrows the process-wide device list and puts
// its old contents back.
class UtilsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/utils-file-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string path(const char *name) const { return dir_ + "/" + name; }
  void write(const char *name, const std::string &data) const {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a helper opens it.
    std::ofstream(path(name), std::ios::binary) << data;
  }
  std::string read(const char *name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string dir_;
};

TEST_F(UtilsFile, ExistenceTests) {
  write("f", "x");
  EXPECT_EQ(isFileExists(path("f").c_str()), 1);
  EXPECT_EQ(IsFileExist(path("f").c_str()), 1);
  EXPECT_EQ(IsFileExist(dir_.c_str()), 0);
  EXPECT_EQ(isDirExists(dir_.c_str()), 1);
  EXPECT_EQ(isDirExists(path("f").c_str()), 0);
  EXPECT_EQ(isFileExists(path("none").c_str()), 0);
}

TEST_F(UtilsFile, CreateNewDirReportsOnlyRealCreation) {
  EXPECT_EQ(CreateNewDir(path("d").c_str()), 1);
  EXPECT_EQ(isDirExists(path("d").c_str()), 1);
  // An existing directory gives 0, the same answer as a failed creation, so 0 does not tell a
  // caller that the directory is absent.
  EXPECT_EQ(CreateNewDir(path("d").c_str()), 0);
  EXPECT_EQ(CreateNewDir(path("missing/parent/d").c_str()), 0);
}

TEST_F(UtilsFile, SizesAndBinaryDetection) {
  // The explicit length keeps the zero byte and what follows it; built from the bare literal, the
  // string would end after two characters.
  write("f", std::string("ab\0cd", 5));
  long n = 0;
  EXPECT_EQ(getFileSize(path("f").c_str(), &n), 0);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(getFileSize(path("none").c_str(), &n), 1);
  EXPECT_EQ(GetBinaryFileSize(path("f").c_str()), 5);
  FILE *f = fopen(path("f").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Moving off the start first lets the later ftell show that filesize returns to the caller's
  // position and not to 0 or the end.
  fseek(f, 2, SEEK_SET);
  EXPECT_EQ(filesize(f), 5);
  EXPECT_EQ(ftell(f), 2) << "position restored";
  EXPECT_EQ(FileBinary(f), 1);
  fclose(f);
  const uint8_t text[] = {'a', 'b'};
  EXPECT_EQ(IsBinary(text, 2), 0);
}

TEST_F(UtilsFile, CheckFileFindsAMissingFinalNewline) {
  write("ok", "a=1\nb=2\n");
  write("bad", "a=1\nb=2");
  // An empty file has no last line to be left open, so it passes like the properly ended one.
  write("empty", "");
  for (const char *name : {"ok", "bad", "empty"}) {
    FILE *f = fopen(path(name).c_str(), "r");
    ASSERT_NE(f, nullptr);
    int rc = CheckFile(f, name, 1);
    if (std::string(name) == "bad")
      EXPECT_NE(rc, 0);
    else
      EXPECT_EQ(rc, 0) << name;
    fclose(f);
  }
}

TEST_F(UtilsFile, LineEndConversions) {
  write("dos", "a\r\nb\rc\r\n");
  EXPECT_EQ(ConvertDosFileToUnixFile(path("dos").c_str(), path("u1").c_str(), 0), 0);
  EXPECT_EQ(read("u1"), "a\nb\rc\n");
  // With the last argument 1 the lone carriage return between b and c goes too; with 0 just those
  // before a newline are removed.
  EXPECT_EQ(ConvertDosFileToUnixFile(path("dos").c_str(), path("u2").c_str(), 1), 0);
  EXPECT_EQ(read("u2"), "a\nbc\n");
  write("unix", "a\nb\r\n");
  EXPECT_EQ(ConvertUnixFileToDosFile(path("unix").c_str(), path("d1").c_str(), 0), 0);
  EXPECT_EQ(read("d1"), "a\r\nb\r\n");
  // With 1 each newline gets a carriage return even where one is already there, hence the doubled
  // one after b; with 0 an existing pair is left alone.
  EXPECT_EQ(ConvertUnixFileToDosFile(path("unix").c_str(), path("d2").c_str(), 1), 0);
  EXPECT_EQ(read("d2"), "a\r\nb\r\r\n");
  EXPECT_EQ(ConvertDosFileToUnixFile(path("none").c_str(), path("x").c_str(), 0), 15);
}

TEST_F(UtilsFile, BufferWriters) {
  const char data[] = "0123456789";
  EXPECT_EQ(saveBufferToFile(data, 10, path("s").c_str()), 0);
  EXPECT_EQ(read("s"), "0123456789");
  EXPECT_EQ(saveBufferToFile(data, 10, path("no/dir/s").c_str()), 1);
  EXPECT_EQ(WriteBufferToFile(path("w").c_str(), "ab", data, 4), 0);
  // The mode is handed in by the caller: under "ab" this second call appends 01 to the 0123
  // already written.
  EXPECT_EQ(WriteBufferToFile(path("w").c_str(), "ab", data, 2), 0);
  EXPECT_EQ(read("w"), "012301");
  EXPECT_EQ(WriteBufferToFile(path("no/dir/w").c_str(), "wb", data, 2), 1);
}

TEST(UtilsModel, OneMegabyteOptionRomByModelText) {
  EXPECT_EQ(is1MBOptionROMUpdateSupport(nullptr, "2432"), 1);
  EXPECT_EQ(is1MBOptionROMUpdateSupport(nullptr, "2322s"), 1);
  EXPECT_EQ(is1MBOptionROMUpdateSupport(nullptr, "2312"), 0);
  EXPECT_EQ(is1MBOptionROMUpdateSupport(nullptr, nullptr), 0);
}

TEST(UtilsDevices, LocalListLookupsAndDriverTexts) {
  SDMDevice a, b;
  memset(&a, 0, sizeof a);
  memset(&b, 0, sizeof b);
  a.Instance = 1;
  b.Instance = 4;
  const uint8_t wwpn[8] = {0x21, 0, 0, 0x24, 0xff, 1, 2, 3};
  memcpy(b.DevicePortProperty, wwpn, 8);
  strcpy(reinterpret_cast<char *>(a.DeviceDriverProperty), "zdc 10.1.2");
  strcpy(reinterpret_cast<char *>(b.DeviceDriverProperty), "zda-vmw 2.0");
  a.next = &b;
  b.prev = &a;
  SDMDeviceList *list = GetMyDeviceList();
  // The list belongs to the whole process and is about to point at local records. The copy has to
  // go back before a and b leave scope, or later users would follow dangling pointers.
  SDMDeviceList saved = *list;
  list->count = 2;
  list->head = &a;
  list->tail = &b;
  EXPECT_EQ(FindDeviceInDeviceListByDeviceNumber(4), &b);
  EXPECT_EQ(FindDeviceInDeviceListByDeviceNumber(2), nullptr);
  EXPECT_EQ(FindDeviceInDeviceListByDeviceWWPN(wwpn), &b);
  const uint8_t other[8] = {0};
  EXPECT_EQ(FindDeviceInDeviceListByDeviceWWPN(other), &a) << "a zero port name matches the zeroed record";
  *list = saved;
  EXPECT_EQ(isZDCDriver(&a), 1);
  EXPECT_EQ(isZDADriver(&a), 0);
  EXPECT_EQ(isZDADriver(&b), 1);
  EXPECT_EQ(isCurrDriverType(&b, "2.0"), 1);
  EXPECT_EQ(isCurrDriverType(&a, "2.0"), 0);
  EXPECT_EQ(isZDCDriver(nullptr), 0);
  // The id is stored low byte first: 0x32 at offset 2 and 0x24 at offset 3 make 0x2432.
  a.DeviceChipProperty[2] = 0x32;  // device id 0x2432
  a.DeviceChipProperty[3] = 0x24;
  EXPECT_EQ(is1MBOptionROMUpdateSupport(&a, nullptr), 1);
  a.DeviceChipProperty[2] = 0x00;
  a.DeviceChipProperty[3] = 0x23;
  EXPECT_EQ(is1MBOptionROMUpdateSupport(&a, nullptr), 0) << "0x2300";
}

}  // namespace

// NVRAM data files on ports of the simulated host: the packing and the
// refusals of the compilers (a refused file leaves the caller's image as it
// was), checksums of both sizes, the serial number, the template lookup, the
// writer's round trip, the saves and the NOVRAM programming options.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/PadmPreference.h"
#include "core/SdmDevice.h"
#include "core/SupportedAdapters.h"
#include "flash/ImageStatus.h"
#include "flash/NvramCheck.h"
#include "nvram/NvramDataFile.h"
#include "nvram/NvramDataWriter.h"
#include "nvram/NvramSave.h"
#include "nvram/NvramSettings.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/flashcfg/flashcfg_test_util.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"
#include "zduapi/src/FCFileBackEnds.h"
#include "zduapi/src/zduapi.h"

namespace {

using flashcfgtest::ReadFile;
using flashcfgtest::TempDir;

// H/0 a supported 32 Gb port (512-byte image), H/1 a virtual port on it; U/0
// a board the supported-adapter list does not enable.
const char kFleet[] = R"(
[adapter H]
device = 0x2261
subvendor = 0x1D7A
subsystem = 0x0432
serial = ABC1234A12345
[port H/0]
[port H/1]
kind = npiv
[adapter U]
device = 0x2071
subvendor = 0x1D7A
subsystem = 0x0499
[adapter C]
device = 0x8031
subvendor = 0x1D7A
subsystem = 0x0410
model = CX1022/S
flash_layout = 0xAA:0x200, 0x15:0x200
)";

enum Port { H0, H1, U0, C0, kPorts };

// A data file of `size` bytes: the head lines (headBytes bytes), reserved
// words up to the ids, the two subsystem ids and the checksum as two 16-bit
// fields in the last word.
std::string Replace(std::string text, const std::string &from, const std::string &to) {
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string Image(const std::string &head, uint32_t headBytes, uint32_t size = 512, uint32_t ssvid = 0x1D7A,
                  uint32_t ssdid = 0x0432) {
  std::string t = "; test template\r\n" + head;
  uint32_t at = headBytes;
  for (; at % 4; ++at) t += "Filler byte [0-255] = 0\r\n";
  for (; at < size - 8; at += 4) t += "Reserved word [0-4294967295] = 0\r\n";
  t += "Board subsystem vendor ID [0-65535] = " + std::to_string(ssvid) + "\r\n";
  t += "Board subsystem device ID [0-65535] = " + std::to_string(ssdid) + "\r\n";
  t += "NVRAM checksum low [0-65535] = 0\r\nNVRAM checksum high [0-65535] = 0\r\n";
  return t;
}

class NvramDataFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    zarudevo_test::useFreshHost(std::string(HBA_SANDBOX_WORK) + "/nvram-datafile-" + info->name(), kFleet);
    install_ = dir_.Path("inst");
    for (const char *sub : {"", "/data", "/tmp"}) mkdir((install_ + sub).c_str(), 0755);
    for (const char *name : {"adapters_adapter_provider.properties", "default_nvram41fc.dat", "x0499_nvram41fc.dat",
                             "default_nvram97fe.dat", "default_nvram97fc.dat"})
      dir_.Write(std::string("inst/data/") + name, ReadFile(std::string(HBA_SOURCE_DIR) + "/data/" + name));
    PADMSetInstallationDir(install_.c_str(), static_cast<int>(install_.size() + 1));
    InitDeviceList();
    ASSERT_EQ(CoreInitializeDevices(), 0u);
    g_myDeviceList = *GetDeviceList();
    ASSERT_EQ(g_myDeviceList.count, static_cast<uint32_t>(kPorts));
    BuildAdapterEntryList(g_myDeviceList.head);
    bUpdateGlobalNVRAM = 0;
    NOVRAMProgOptionTable[NOVRAM_OPT_MULTIPORT].value = 0;
    NOVRAMProgOptionTable[NOVRAM_OPT_DATECODE].value = 0;
  }
  void TearDown() override {
    memset(&g_myDeviceList, 0, sizeof g_myDeviceList);
    RemoveAllDevicesFromDeviceList();
    zarudevo_test::forgetHost();
  }
  static SDMDevice *record(Port p) {
    SDMDevice *d = GetDeviceList()->head;
    for (int i = 0; d && i < p; ++i) d = d->next;
    return d;
  }
  std::string file(const std::string &name, const std::string &text) { return dir_.Write(name, text); }
  TempDir dir_;
  std::string install_;
};

TEST_F(NvramDataFile, PacksFieldsAndRefusesBadFilesLeavingTheImage) {
  struct Case {
    const char *what;
    std::string text;
    int32_t status;
    std::vector<uint8_t> head;  // expected first bytes on success
  };
  const std::string longField = "Field with a long description" + std::string(60, '.') + " [0-255] = 1\r\n";
  // A valid file made `size` bytes long by comment lines after its fields.
  auto padded = [](std::string text, size_t size) {
    while (text.size() < size) {
      const size_t line = std::min<size_t>(size - text.size(), 200);
      text += line < 3 ? std::string(line, '\n') : ";" + std::string(line - 3, 'c') + "\r\n";
    }
    return text;
  };
  const Case cases[] = {
      {"two nibbles and a byte", Image("A [0-15] = 3\r\nB [0-15] = 10\r\nC [0-255] = 200\r\n", 2), 0, {0xA3, 200}},
      {"high bound 256 gives 9 bits", Image("X [0-256] = 256\r\nY [0-127] = 1\r\n", 2), 0, {0x00, 0x03}},
      {"high bound 255 gives 8 bits", Image("X [0-255] = 255\r\nY [0-255] = 1\r\n", 2), 0, {0xFF, 0x01}},
      {"string one short stores zeros", Image("Sig [\"4\"] = \"VCX\"\r\n", 4), 0, {0, 0, 0, 0}},
      {"string of its size", Image("Sig [\"4\"] = \"VCX \"\r\n", 4), 0, {'V', 'C', 'X', ' '}},
      {"10-character line is a comment", Image("12345678\r\n", 0), 0, {}},
      {"value above the width", Image("X [0-255] = 256\r\n", 1), 15, {}},
      {"hexadecimal value", Image("X [0-255] = 0x10\r\n", 1), 15, {}},
      {"no value", Image("X [0-255] = \r\n", 1), 15, {}},
      {"field line over 99 characters", Image(longField, 1), 15, {}},
      {"long comment line is one line", Image(";" + std::string(150, 'c') + "\r\n", 0), 0, {}},
      {"fields add up to 511",
       Replace(Image("", 0), "Reserved word [0-4294967295]", "Reserved bytes [0-16777215]"), 13, {}},
      {"another board", Image("", 0, 512, 0x1D7A, 0x0416), 5, {}},
      {"checksum word before the image",
       Replace(Replace("C checksum [0-65535] = 0\r\n" + Image("", 2), "NVRAM checksum low", "Last"),
               "NVRAM checksum high", "Last"),
       15, {}},
      {"no checksum field",
       Replace(Replace(Image("", 0), "NVRAM checksum low", "Last"), "NVRAM checksum high", "Last"), 15, {}},
      {"file shorter than the image", "X [0-255] = 1\r\n", 6, {}},
      // Measured before anything is read: the largest file read, and one
      // byte more.
      {"file of the largest size", padded(Image("A [0-255] = 7\r\n", 1), NVRAM_DATA_FILE_MAX), 0, {7}},
      {"file larger than any data file", padded(Image("A [0-255] = 7\r\n", 1), NVRAM_DATA_FILE_MAX + 1), 13, {}},
  };
  for (const Case &c : cases) {
    std::string path = file("case.dat", c.text);
    std::vector<uint8_t> image(512, 0xEE);
    int32_t st = updateNvramBuffer(record(H0), path.c_str(), "", image.data(), 512, 0, 0);
    EXPECT_EQ(st, c.status) << c.what;
    if (st != 0) {
      EXPECT_EQ(image, std::vector<uint8_t>(512, 0xEE)) << c.what;
      continue;
    }
    for (size_t i = 0; i < c.head.size(); ++i) EXPECT_EQ(image[i], c.head[i]) << c.what << " byte " << i;
    EXPECT_EQ(CoreValidateChecksum32(image.data(), 512), 0) << c.what;
  }
  EXPECT_EQ(updateNvramBuffer(record(H0), dir_.Path("missing.dat").c_str(), "", std::vector<uint8_t>(512).data(), 512, 0, 0), 1);
  EXPECT_EQ(updateNvramBuffer(nullptr, "x", "", nullptr, 512, 0, 0), 8);
}

TEST_F(NvramDataFile, ChecksumsOfBothSizesPassTheNvramCheck) {
  for (uint32_t size : {256u, 512u}) {
    std::string path = file("sig.dat", Image("Sig [\"4\"] = \"VCX \"\r\nV [0-65535] = 7\r\n", 6, size));
    std::vector<uint8_t> image(size, 0x5A);
    ASSERT_EQ(updateNvramBuffer(record(H0), path.c_str(), "", image.data(), size, 0, 0), 0) << size;
    EXPECT_EQ(CoreIsValidNvram(record(H0), image.data(), size), 1) << size;
  }
}

TEST_F(NvramDataFile, GlobalCompileLetsAZeroVendorPassOnlyInGlobalMode) {
  std::string path = file("g.dat", Image("", 0, 512, 0, 0x0432));
  std::vector<uint8_t> image(512, 1);
  EXPECT_EQ(updateNvramBuffer(record(H0), path.c_str(), "", image.data(), 512, 0, 0), 5);
  bUpdateGlobalNVRAM = 1;
  EXPECT_EQ(updateNvramBuffer(record(H0), path.c_str(), "", image.data(), 512, 0, 0), 0);
  EXPECT_EQ(updateGlobalNvramBuffer(record(H0), path.c_str(), "", image.data(), 512, 0, 0), 0);
  EXPECT_EQ(CoreValidateChecksum32(image.data(), 512), 0);
  bUpdateGlobalNVRAM = 0;
  EXPECT_EQ(updateNvramBuffer(record(H0), path.c_str(), "", image.data(), 512, 0, 1), 0) << "forced";
  // The iSCSI compile checks no ids and sets no checksum.
  std::vector<uint8_t> buffer(512, 1);
  EXPECT_EQ(updateIscsiNvramBuffer(record(H0), path.c_str(), buffer.data(), 512, 0), 0);
  EXPECT_EQ(buffer[508], 0);
}

TEST_F(NvramDataFile, ProgramsTheSerialNumber) {
  const std::string head =
      "P0 [0-255] = 1\r\nP1 [0-255] = 2\r\nP2 [0-255] = 3\r\nP3 [0-255] = 4\r\nP4 [0-255] = 5\r\n"
      "S5 serial number [0-255] = 9\r\nS6 serial number [0-255] = 9\r\nS7 serial number [0-255] = 9\r\n";
  std::string path = file("s.dat", Image(head, 8));
  struct Case {
    const char *serial;
    int32_t status;
    uint8_t b0, b1, b2;
  };
  const Case cases[] = {{"A12345", 0, 0x00, 0x39, 0x30}, {"xyzu97151", 0, 0x1F, 0xFF, 0xFF},
                        {"v12345", 80, 0, 0, 0},         {"112345", 80, 0, 0, 0},
                        {"A1234", 80, 0, 0, 0}};
  for (const Case &c : cases) {
    std::vector<uint8_t> image(512, 0xEE);
    EXPECT_EQ(updateNvramBuffer(record(H0), path.c_str(), c.serial, image.data(), 512, 1, 0), c.status) << c.serial;
    if (c.status) continue;
    EXPECT_EQ(image[5], c.b0) << c.serial;
    EXPECT_EQ(image[6], c.b1) << c.serial;
    EXPECT_EQ(image[7], c.b2) << c.serial;
  }
  // Multi-port with a date code in range: flags in byte 0, marker four bytes before.
  NOVRAMProgOptionTable[NOVRAM_OPT_MULTIPORT].value = 1;
  NOVRAMProgOptionTable[NOVRAM_OPT_DATECODE].value = 525;
  std::vector<uint8_t> image(512, 0);
  ASSERT_EQ(updateNvramBuffer(record(H0), path.c_str(), "A12345", image.data(), 512, 1, 0), 0);
  EXPECT_EQ(image[5], 0xA0);
  EXPECT_EQ(image[1], 1);
  // A serial area at the image's start has no room for the marker.
  std::string early = file("e.dat", Image("S serial number [0-255] = 0\r\nT serial number [0-65535] = 0\r\n", 3));
  std::vector<uint8_t> keep(512, 0xEE);
  EXPECT_EQ(updateNvramBuffer(record(H0), early.c_str(), "A12345", keep.data(), 512, 1, 0), 15);
  EXPECT_EQ(keep, std::vector<uint8_t>(512, 0xEE));
  // No serial field: nothing to program into, refused.
  std::string none = file("n.dat", Image("", 0));
  EXPECT_EQ(updateNvramBuffer(record(H0), none.c_str(), "A12345", keep.data(), 512, 1, 0), 15);
  EXPECT_EQ(keep, std::vector<uint8_t>(512, 0xEE));
  // Without a serial text the adapter's VPD serial gives characters 7-12.
  NOVRAMProgOptionTable[NOVRAM_OPT_MULTIPORT].value = 0;
  NOVRAMProgOptionTable[NOVRAM_OPT_DATECODE].value = 0;
  ASSERT_EQ(updateNvramBuffer(record(H0), path.c_str(), "", image.data(), 512, 1, 0), 0);
  EXPECT_EQ(image[6], 0x39);
}

TEST_F(NvramDataFile, FindsTheTemplateOfTheSeries) {
  char path[260];
  EXPECT_EQ(FindNVRAMDir(record(U0), path, sizeof path, 0x0499, 0x1D7A), 0);
  EXPECT_EQ(std::string(path), install_ + "/data/x0499_nvram41fc.dat");
  EXPECT_EQ(FindNVRAMDir(record(H0), path, sizeof path, 0x0432, 0x1D7A), 1);
  EXPECT_EQ(std::string(path), install_ + "/data/default_nvram41fc.dat");
  file("inst/data/x1234x5678_nvram41fc.dat", "x");
  EXPECT_EQ(FindNVRAMDir(record(H0), path, sizeof path, 0x5678, 0x1234), 0);
  EXPECT_EQ(std::string(path), install_ + "/data/x1234x5678_nvram41fc.dat");
  strcpy(path, "kept");
  EXPECT_EQ(FindNVRAMDir(nullptr, path, sizeof path, 0, 0), 0);
  EXPECT_STREQ(path, "kept");
}

TEST_F(NvramDataFile, WriterRoundTripsAnImage) {
  const std::string head = "; comment kept\r\n   ; indented comment\r\nSig [\"4\"] = \"VCX \"\r\n"
                           "A [0-15] = 3\r\nB [0-15] = 10\r\nC [0-255] = 200\r\nW [0-65535] = 4660\r\n";
  std::string tmpl = file("t.dat", Image(head, 8));
  std::vector<uint8_t> a(512, 0);
  ASSERT_EQ(updateNvramBuffer(record(H0), tmpl.c_str(), "", a.data(), 512, 0, 0), 0);
  a[9] = 0x77;  // a value of the image, not of the template
  ASSERT_EQ(NvramSealChecksumWord(a.data(), 512, 508), 0);
  std::string out = dir_.Path("out.dat");
  ASSERT_EQ(DumpNVRAMImageToFile(a.data(), 512, tmpl.c_str(), out.c_str(), 0x0432, 0x1D7A, 0), 0);
  std::string text = ReadFile(out);
  EXPECT_NE(text.find("; comment kept\r\n; indented comment\r\nSig [\"4\"] = \"VCX \"\r\nA [0-15] = 3\r\n"
                      "B [0-15] = 10\r\nC [0-255] = 200\r\nW [0-65535] = 4660\r\n"),
            std::string::npos);
  std::vector<uint8_t> b(512, 0xEE);
  ASSERT_EQ(updateNvramBuffer(record(H0), out.c_str(), "", b.data(), 512, 0, 0), 0);
  EXPECT_EQ(a, b);
  // A template for another board stops the writer unless forced; nothing is left behind.
  std::string other = file("o.dat", Image(head, 8, 512, 0x1D7A, 0x0416));
  std::string none = dir_.Path("none.dat");
  EXPECT_EQ(DumpNVRAMImageToFile(a.data(), 512, other.c_str(), none.c_str(), 0x0432, 0x1D7A, 0), 5);
  struct stat st;
  EXPECT_NE(stat(none.c_str(), &st), 0);
  EXPECT_EQ(DumpNVRAMImageToFile(a.data(), 512, other.c_str(), none.c_str(), 0x0432, 0x1D7A, 1), 0);
  // An invalid template line: 15 and no output.
  std::string bad = file("b.dat", head + "X [0-255] = oops\r\n");
  std::string none2 = dir_.Path("none2.dat");
  EXPECT_EQ(DumpNVRAMImageToFile(a.data(), 512, bad.c_str(), none2.c_str(), 0x0432, 0x1D7A, 0), 15);
  EXPECT_NE(stat(none2.c_str(), &st), 0);
}

TEST_F(NvramDataFile, DefinitionFileHelpersReadMasksAndValues) {
  std::string def = file("d.def", "; head\r\nSpeed [0-1] = 3\r\nName [\"2\"] = \"ab\"\r\nBad line = 4\r\n");
  std::string val = file("v.txt", "; values\r\nSpeed = 7\r\nName = \"AB\"\r\nNothing =\r\n");
  FILE *d = fopen(def.c_str(), "r"), *v = fopen(val.c_str(), "r");
  ASSERT_TRUE(d && v);
  uint32_t mask = 0, value = 0;
  ASSERT_NE(BuildPreFixStringFromDefFile(d, nullptr, &mask), nullptr);
  EXPECT_STREQ(currBuildStr, "Speed [0-1] = ");
  EXPECT_EQ(mask, 511u);
  ASSERT_NE(BuildSuffixStringFromDefFile(v, &value), nullptr);
  EXPECT_EQ(value, 7u);
  ASSERT_NE(BuildPreFixStringFromDefFile(d, nullptr, &mask), nullptr);
  EXPECT_EQ(mask, 0x2FFFFu);
  ASSERT_NE(BuildSuffixStringFromDefFile(v, &value), nullptr);
  EXPECT_EQ(value, 0x4241u);
  EXPECT_EQ(BuildPreFixStringFromDefFile(d, nullptr, &mask), nullptr);
  EXPECT_EQ(BuildSuffixStringFromDefFile(v, &value), nullptr);
  fclose(d);
  fclose(v);
  EXPECT_EQ(GetBitMask("42"), 42u);
  EXPECT_EQ(GetBitMask(nullptr), 0u);
  // A field of eight bytes: every bit of the mask word, without shifting a
  // 64-bit word by 64.
  std::string wide = file("w.def", "Speed [0-8] = 3\r\n");
  FILE *w = fopen(wide.c_str(), "r");
  ASSERT_TRUE(w);
  ASSERT_NE(BuildPreFixStringFromDefFile(w, nullptr, &mask), nullptr);
  EXPECT_EQ(mask, 0xFFFFFFFFu);
  fclose(w);
}

TEST_F(NvramDataFile, SavesAPortThroughItsTemplate) {
  std::string out = dir_.Path("h0.dat");
  ASSERT_EQ(SaveSingleAdapterNVRAMToFile(record(H0), out.c_str()), 0);
  std::vector<uint8_t> image(512, 0);
  ASSERT_EQ(updateNvramBuffer(record(H0), out.c_str(), "", image.data(), 512, 0, 0), 0);
  EXPECT_EQ(image, std::vector<uint8_t>(record(H0)->DeviceCurrentNVRAM, record(H0)->DeviceCurrentNVRAM + 512));
  struct stat st;
  std::string vout = dir_.Path("h1.dat");
  EXPECT_EQ(SaveSingleAdapterNVRAMToFile(record(H1), vout.c_str()), 286);
  // A board the supported-adapter list does not enable is refused before
  // any file access: 7, which the API answers 121.
  const std::string uout = dir_.Path("u0.dat");
  EXPECT_EQ(SaveSingleAdapterNVRAMToFile(record(U0), uout.c_str()), 7);
  EXPECT_NE(stat(uout.c_str(), &st), 0);
  EXPECT_EQ(hbacore::TranslateFileBackEndStatus(hbacore::FileBackEnd::NvramSave, 7), 121u);
  EXPECT_EQ(SaveSingleAdapterNVRAMToFile(nullptr, vout.c_str()), 8);
  // A series template the installation does not hold: 2, named on stderr,
  // no file.
  const std::string tmpl = dir_.Path("inst/data/default_nvram41fc.dat");
  const std::string kept = ReadFile(tmpl);
  ASSERT_EQ(unlink(tmpl.c_str()), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(SaveNVRAMToFile(record(H0), vout.c_str()), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "The NVRAM template " + tmpl + " of HBA " + std::to_string(record(H0)->Instance) +
                " cannot be opened (No such file or directory); nothing is saved.\n");
  EXPECT_NE(stat(vout.c_str(), &st), 0);
  file("inst/data/default_nvram41fc.dat", kept);
  // A template that does not add up to the image: 13, no file.
  file("inst/data/default_nvram41fc.dat",
       Replace(Image("", 0), "Reserved word [0-4294967295]", "Reserved bytes [0-16777215]"));
  EXPECT_EQ(SaveNVRAMToFile(record(H0), vout.c_str()), 13);
  EXPECT_NE(stat(vout.c_str(), &st), 0);
  // An output that cannot be created is a failure.
  file("inst/data/default_nvram41fc.dat", ReadFile(std::string(HBA_SOURCE_DIR) + "/data/default_nvram41fc.dat"));
  EXPECT_EQ(SaveNVRAMToFile(record(H0), dir_.Path("no/such/dir.dat").c_str()), 1);
}

TEST_F(NvramDataFile, ManufacturingSaveWritesTheFlashRegion) {
  std::string out = dir_.Path("mfg.dat");
  ASSERT_EQ(ZMFGSaveAdapterNVRAMToFile(record(C0), out.c_str(), 1, 3), 0);
  std::vector<uint8_t> image(512, 0);
  ASSERT_EQ(updateNvramBuffer(record(C0), out.c_str(), "", image.data(), 512, 0, 1), 0);
  EXPECT_EQ(image[0], 0xFF);  // the erased region, as read
  EXPECT_EQ(CoreValidateChecksum32(image.data(), 512), 0);
  EXPECT_EQ(ZMFGSaveAdapterNVRAMToFile(record(H0), out.c_str(), 1, 3), 8) << "another family";
  EXPECT_EQ(ZMFGSaveAdapterNVRAMToFile(nullptr, out.c_str(), 1, 3), 8);
  // Every matching port, named by its model (made safe for a file name).
  const std::string cwd = dir_.Path("");
  char old[512];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  EXPECT_EQ(ZMFGSaveAllAdapterNVRAMToFiles("all.dat", 2, 3), 0);
  struct stat st;
  EXPECT_EQ(stat((cwd + "/CX1022_S_3_all.dat").c_str(), &st), 0);
  char name[256] = "h.dat";
  EXPECT_EQ(SaveAllHBAsNVRAMToFile(name), 0);  // the last port, C/0
  EXPECT_EQ(std::string(name), "3_" + std::string(name).substr(2));
  ASSERT_EQ(chdir(old), 0);
}

TEST_F(NvramDataFile, BackEndRefusesHandlesOfNoPort) {
  ZDUAPISDMDevice h;
  memset(&h, 0, sizeof h);
  EXPECT_EQ(ZDUAPI_SaveSingleAdapterNVRAMToFile(&h, dir_.Path("x.dat").c_str()), 15u);
  EXPECT_EQ(ZDUAPI_SaveSingleAdapterNVRAMToFile(nullptr, dir_.Path("x.dat").c_str()), 15u);
  memcpy(h.DeviceNodeProperty, record(H0)->DeviceNodeProperty, 8);
  memcpy(h.DevicePortProperty, record(H0)->DevicePortProperty, 8);
  EXPECT_EQ(ZDUAPI_SaveSingleAdapterNVRAMToFile(&h, dir_.Path("x.dat").c_str()), 0u);
  memcpy(h.DeviceNodeProperty, record(H1)->DeviceNodeProperty, 8);
  memcpy(h.DevicePortProperty, record(H1)->DevicePortProperty, 8);
  EXPECT_EQ(ZDUAPI_SaveSingleAdapterNVRAMToFile(&h, dir_.Path("y.dat").c_str()), 100u);
  EXPECT_EQ(hbacore::TranslateFileBackEndStatus(hbacore::FileBackEnd::NvramSave, 11), 20u);
  EXPECT_EQ(hbacore::TranslateFileBackEndStatus(hbacore::FileBackEnd::SerdesSave, 11), 104u);
  EXPECT_EQ(hbacore::TranslateFileBackEndStatus(hbacore::FileBackEnd::NvramUpdate, 7), 11u);
}

TEST_F(NvramDataFile, NovramOptionsAndPackedSerial) {
  struct Case {
    const char *text;
    int32_t status;
  };
  const Case cases[] = {{"ABC0525U97151", 0}, {"ABC0525u97152", 5}, {"ABC0525v12345", 3}, {"ABC0525a1234x", 4},
                        {"ABC0525a1234", 1},  {"ABC0525a123456", 2}};
  for (const Case &c : cases) EXPECT_EQ(validateSerialNumber(c.text, nullptr, nullptr), c.status) << c.text;
  ASSERT_EQ(validateSerialNumber("ABC0525U97151", nullptr, nullptr), 0);
  EXPECT_EQ(NOVRAMProgOptionTable[NOVRAM_OPT_SERIAL].value, 0x1FFFFF);
  EXPECT_EQ(NOVRAMProgOptionTable[NOVRAM_OPT_DATECODE].value, 525);
  EXPECT_STREQ(NOVRAMProgSerialText, "U97151");
  ASSERT_EQ(validateSerialNumber("ABCx525U97151", nullptr, nullptr), 0);
  EXPECT_EQ(NOVRAMProgOptionTable[NOVRAM_OPT_DATECODE].value, 0);
  EXPECT_EQ(addOptionForProgrammingNOVRAM("mp", 1), 0);
  EXPECT_EQ(NOVRAMProgOptionTable[NOVRAM_OPT_MULTIPORT].value, 1);
  EXPECT_EQ(addOptionForProgrammingNOVRAM("nothing", 1), 60);
  uint8_t packed[3];
  for (int32_t date : {524, 525, 9699, 9700}) {
    NvramPackSerial(0, date, 0, packed);
    EXPECT_EQ(packed[0] & 0x80, date == 525 || date == 9699 ? 0x80 : 0) << date;
  }
  std::vector<uint8_t> image(record(H0)->DeviceCurrentNVRAM, record(H0)->DeviceCurrentNVRAM + 512);
  const std::vector<uint8_t> before = image;
  ASSERT_EQ(updateNOVRAMBuffer(record(H0), image.data(), 0x12345, 0), 0);
  const uint8_t expect[8] = {before[20], 0x01, before[22], before[23], before[24], 0x21, 0x45, 0x23};
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 20, image.begin() + 28), std::vector<uint8_t>(expect, expect + 8));
  EXPECT_EQ(CoreIsValidNvram(record(H0), image.data(), 512), 1);
  NOVRAMProgOptionTable[NOVRAM_OPT_MULTIPORT].value = 0;
}

TEST_F(NvramDataFile, PortNameAndNodeNameFollowTheInitialFlag) {
  std::vector<uint8_t> image(record(H0)->DeviceCurrentNVRAM, record(H0)->DeviceCurrentNVRAM + 512);
  const uint8_t node[8] = {1, 2, 3, 4, 5, 6, 7, 8}, port[8] = {9, 10, 11, 12, 13, 14, 15, 16};
  record(H0)->DeviceInitialNVRAM[10] &= static_cast<uint8_t>(~0x40);
  image[10] |= 0x40;
  const std::vector<uint8_t> nodeBefore(image.begin() + 28, image.begin() + 36);
  ASSERT_EQ(UpdateNVRAMPortNameAndNodeName(record(H0), image.data(), node, port), 0);
  EXPECT_EQ(image[10] & 0x40, 0);
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 20, image.begin() + 28), std::vector<uint8_t>(port, port + 8));
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 28, image.begin() + 36), nodeBefore);
}

}  // namespace

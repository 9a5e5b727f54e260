// NVRAM updates from a file on ports of the simulated host: the global
// NVRAM region, the OEM template lookup and the codes each family allows,
// the raw template appliers of the older generations, and the back ends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/PadmPreference.h"
#include "core/SdmDevice.h"
#include "core/SupportedAdapters.h"
#include "nvram/NvramDataFile.h"
#include "nvram/NvramFileUpdate.h"
#include "nvram/NvramVarAccess.h"
#include "nvram/RawNvramTemplate.h"
#include "nvram/RebootFlag.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/flashcfg/flashcfg_test_util.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"
#include "zduapi/src/FCNvramFileUpdate.h"

namespace {

using flashcfgtest::ReadFile;
using flashcfgtest::TempDir;

// R: 2 Gb generation (256-byte image); F: 4 Gb generation; G: 8 Gb with a
// seeded global region; W: the same whose region write needs a reboot; S: a
// global region too short for the image; T: a family the global update
// refuses.
const char kFleet[] = R"(
[adapter R]
device = 0x2312
subsystem = 0x0420
[adapter F]
device = 0x2432
subsystem = 0x0424
[adapter G]
device = 0x2532
subsystem = 0x0412
flash_layout = 0x18:0x400
region.0x18 = 11 22 33 44
[adapter W]
device = 0x2532
subsystem = 0x0412
flash_layout = 0x18:0x400
fault.SDUpdateOptionRomEx2@0x18 = 0x20000100
[adapter S]
device = 0x2532
subsystem = 0x0412
flash_layout = 0x18:0x100
[adapter T]
device = 0x2261
subsystem = 0x0432
)";

enum Port { R0, F0, G0, W0, S0, T0, kPorts };

std::string GlobalFile(uint32_t ssdid) {
  std::string t = "; global\r\nSig [\"4\"] = \"GNV \"\r\n";
  for (uint32_t at = 4; at < 504; at += 4) t += "Reserved word [0-4294967295] = 305419896\r\n";
  t += "Board subsystem vendor ID [0-65535] = 7546\r\nBoard subsystem device ID [0-65535] = " +
       std::to_string(ssdid) + "\r\nNVRAM checksum low [0-65535] = 0\r\nNVRAM checksum high [0-65535] = 0\r\n";
  return t;
}

class NvramFileUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    zarudevo_test::useFreshHost(std::string(HBA_SANDBOX_WORK) + "/nvram-file-update-" + info->name(), kFleet);
    install_ = dir_.Path("inst");
    for (const char *sub : {"", "/data", "/tmp", "/data/templates_VCX2312", "/data/templates_VCX2432"})
      mkdir((install_ + sub).c_str(), 0755);
    const std::string data = std::string(HBA_SOURCE_DIR) + "/data/";
    dir_.Write("inst/data/adapters_adapter_provider.properties",
               ReadFile(data + "adapters_adapter_provider.properties") +
                   "0x0420,0x1D7A,VCX2312,HX0212 2Gb FC Adapter,TRUE,FALSE,FALSE\n"
                   "0x0424,0x1D7A,VCX2432,HX0422 4Gb FC Adapter,TRUE,FALSE,FALSE\n");
    for (const char *name : {"templates_VCX2312/ZDGC2312.dat", "templates_VCX2432/ZDGC2432.dat"})
      dir_.Write(std::string("inst/data/") + name, ReadFile(data + name));
    PADMSetInstallationDir(install_.c_str(), static_cast<int>(install_.size() + 1));
    InitDeviceList();
    ASSERT_EQ(CoreInitializeDevices(), 0u);
    g_myDeviceList = *GetDeviceList();
    ASSERT_EQ(g_myDeviceList.count, static_cast<uint32_t>(kPorts));
    BuildAdapterEntryList(g_myDeviceList.head);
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
  static std::vector<uint8_t> region(Port p, uint32_t size) {
    std::vector<uint8_t> out(size, 0);
    EXPECT_EQ(SDGetOptionRomEx(record(p)->DeviceHandle, 0, out.data(), size, GLOBAL_NVRAM_REGION), 0u);
    return out;
  }
  static std::vector<uint8_t> nvram(Port p) {
    std::vector<uint8_t> out(p == R0 ? 256 : 512, 0);
    EXPECT_EQ(SDGetNVRam(record(p)->DeviceHandle, 0, 1, out.data(), static_cast<uint32_t>(out.size())), 0u);
    return out;
  }
  TempDir dir_;
  std::string install_;
};

TEST_F(NvramFileUpdate, GlobalUpdateOverlaysTheRegionsFirst512Bytes) {
  const std::string path = dir_.Write("g.dat", GlobalFile(0x0412));
  std::vector<uint8_t> before = region(G0, 0x400);
  ASSERT_EQ(before[0], 0x11);
  SetNoRebootRequired(1);
  EXPECT_EQ(UpdateAdapterGlobalNVRAMFromFile(record(G0), path.c_str(), nullptr), 0);
  EXPECT_EQ(IsNoRebootRequired(), 0);
  std::vector<uint8_t> after = region(G0, 0x400);
  EXPECT_EQ(std::string(after.begin(), after.begin() + 4), "GNV ");
  EXPECT_EQ(after[4], 0x78);
  EXPECT_TRUE(std::equal(after.begin() + 512, after.end(), before.begin() + 512)) << "bytes past 512 kept";
  uint32_t sum = 0;
  for (size_t i = 0; i < 512; i += 4) sum += after[i] | after[i + 1] << 8 | after[i + 2] << 16 | after[i + 3] << 24;
  EXPECT_EQ(sum, 0u);

  // A write answered "done, reset disabled" is a success that needs a reboot.
  SetNoRebootRequired(1);
  EXPECT_EQ(UpdateAdapterGlobalNVRAMFromFile(record(W0), path.c_str(), nullptr), 0x20000100);
  EXPECT_EQ(IsNoRebootRequired(), 0);

  struct Refusal {
    Port port;
    std::string file;
    int32_t status;
  } refusals[] = {
      {S0, path, NVRAM_UPDATE_REGION_MISSING},  // a region of 256 bytes cannot hold the image
      {T0, path, NVRAM_FILE_WRONG_ADAPTER},      // not the family of the global region
      {G0, dir_.Write("o.dat", GlobalFile(0x0413)), NVRAM_FILE_WRONG_ADAPTER},
      {G0, dir_.Write("s.dat", "Sig [\"4\"] = \"GNV \"\r\n"), NVRAM_FILE_TOO_SHORT},
  };
  const std::vector<uint8_t> kept = region(G0, 0x400);
  const std::vector<uint8_t> shortKept = region(S0, 0x100);
  for (const Refusal &r : refusals)
    EXPECT_EQ(UpdateAdapterGlobalNVRAMFromFile(record(r.port), r.file.c_str(), nullptr), r.status) << r.port;
  EXPECT_EQ(region(G0, 0x400), kept);
  EXPECT_EQ(region(S0, 0x100), shortKept);
  EXPECT_EQ(UpdateAdapterGlobalNVRAMFromFile(nullptr, path.c_str(), nullptr), NVRAM_UPDATE_NO_DEVICE);
}

TEST_F(NvramFileUpdate, OemTemplateLookupAndTheCodesEachFamilyAllows) {
  EXPECT_EQ(FindOEMType("vj"), 1u);
  EXPECT_EQ(FindOEMType("Sun"), 4u);
  EXPECT_EQ(FindOEMType("other"), 6u);
  char path[512];
  EXPECT_EQ(GetNVRamTemplatesDir(record(F0), path, sizeof path, 3), 0);
  EXPECT_EQ(std::string(path), install_ + "/data/templates_VCX2432/ZDGC2432.dat");
  // Code 6: NETAPPS first, then the second-try word with ".DAT".
  EXPECT_EQ(GetNVRamTemplatesDir(record(F0), path, sizeof path, 6), 1);
  EXPECT_EQ(std::string(path), install_ + "/data/templates_VCX2432/ZDGC2432.DAT");
  dir_.Write("inst/data/templates_VCX2432/ZDGC2432.DAT", "x");
  EXPECT_EQ(GetNVRamTemplatesDir(record(F0), path, sizeof path, 6), 0);
  dir_.Write("inst/data/templates_VCX2432/NETAPPS2432.dat", "x");
  EXPECT_EQ(GetNVRamTemplatesDir(record(F0), path, sizeof path, 6), 0);
  EXPECT_EQ(std::string(path), install_ + "/data/templates_VCX2432/NETAPPS2432.dat");
  strcpy(path, "kept");
  EXPECT_EQ(GetNVRamTemplatesDir(nullptr, path, sizeof path, 1), 0);
  EXPECT_STREQ(path, "kept");

  // Allowed codes by family: 1 allowed, 0 refused, -1 the family takes none.
  struct Row {
    int32_t vcx;
    int single[8];  // codes 0..7 with the preference off, single port
  } rows[] = {
      {2, {0, 0, 1, 1, 1, 0, 0, 0}},   {3, {0, 0, 1, 1, 1, 0, 0, 0}},   {4, {0, 1, 1, 1, 1, 1, 0, 0}},
      {5, {0, 0, 0, 1, 0, 0, 0, 0}},   {10, {0, 1, 1, 1, 1, 0, 0, 0}},  {11, {0, 1, 1, 1, 1, 0, 0, 0}},
      {12, {0, 1, 1, 1, 1, 0, 0, 0}},  {15, {0, 1, 1, 1, 1, 0, 0, 0}},  {25, {-1, -1, -1, -1, -1, -1, -1, -1}},
  };
  for (const Row &r : rows)
    for (uint32_t code = 0; code < 8; ++code)
      EXPECT_EQ(hbacore::OemTypeAllowed(r.vcx, code, false, false), r.single[code]) << r.vcx << " " << code;
  EXPECT_EQ(hbacore::OemTypeAllowed(10, 0, true, false), 1) << "code 0 with the preference";
  EXPECT_EQ(hbacore::OemTypeAllowed(12, 6, false, false), 0);
  EXPECT_EQ(hbacore::OemTypeAllowed(12, 6, false, true), 1) << "the all-ports load takes code 6";
  EXPECT_EQ(hbacore::OemTypeAllowed(15, 1, false, true), -1);
  EXPECT_EQ(LoadHBAParametersFromTemplateFile(record(T0), 1, nullptr), NVRAM_UPDATE_ADAPTER_UNSUPPORTED);
  EXPECT_EQ(LoadHBAParametersFromTemplateFile(record(F0), 5, nullptr), NVRAM_UPDATE_WRONG_OEM_TYPE);
  EXPECT_EQ(LoadHBAParametersFromTemplateFile(record(F0), 1, nullptr), NVRAM_UPDATE_TEMPLATE_MISSING);
}

TEST_F(NvramFileUpdate, RawAppliersChangeOnlyTheFixedPositions) {
  // 4 Gb generation, 512 bytes: five positions, the rest of the image kept.
  std::vector<uint8_t> img(512, 0xA5);
  const std::vector<uint8_t> orig = img;
  const std::string t4 = install_ + "/data/templates_VCX2432/ZDGC2432.dat";
  ASSERT_EQ(updateRawNvramTemplateBufferFor4GbHBA(record(F0), t4.c_str(), "", img.data(), 512, 0, 0), 0);
  EXPECT_EQ(img[14] | img[15] << 8, 64);
  EXPECT_EQ(img[45], 0xA5 | 0x04);
  EXPECT_EQ(img[336] | img[337] << 8, 256);
  EXPECT_EQ(img[340] | img[341] << 8, 45);
  EXPECT_EQ(img[342] | img[343] << 8, 90);
  for (size_t i : {0u, 20u, 27u, 100u, 504u, 506u}) EXPECT_EQ(img[i], orig[i]) << i;
  uint32_t sum = 0;
  for (size_t i = 0; i < 512; i += 4) sum += img[i] | img[i + 1] << 8 | img[i + 2] << 16 | uint32_t{img[i + 3]} << 24;
  EXPECT_EQ(sum, 0u) << "the checksum word makes the image valid";
  // The serial number goes into the last three bytes of the serial area.
  ASSERT_EQ(updateRawNvramTemplateBufferFor4GbHBA(record(F0), t4.c_str(), "a12345", img.data(), 512, 1, 0), 0);
  uint8_t packed[3];
  uint32_t value = 0;
  ASSERT_EQ(NvramSerialValueOfText("a12345", &value), 0);
  NvramPackSerial(value, NOVRAMProgOptionTable[NOVRAM_OPT_DATECODE].value,
                  NOVRAMProgOptionTable[NOVRAM_OPT_MULTIPORT].value, packed);
  EXPECT_EQ(memcmp(img.data() + 25, packed, 3), 0);

  // 2 Gb generation, 256 bytes, family 4: every parameter of its table.
  std::vector<uint8_t> small(256, 0);
  const std::string t2 = install_ + "/data/templates_VCX2312/ZDGC2312.dat";
  ASSERT_EQ(updateRawNvramTemplateBufferFor2GbHBA(record(R0), t2.c_str(), "", small.data(), 256, 0, 0), 0);
  EXPECT_EQ(small[8], 0x01);
  EXPECT_EQ(small[9], 0x04);
  EXPECT_EQ(small[14] | small[15] << 8, 32);
  EXPECT_EQ(small[16], 5);
  EXPECT_EQ(small[26], 7);
  EXPECT_EQ(small[39], 0x30) << "FC tape and FC confirm";
  EXPECT_EQ(small[43], 0x40) << "50-ohm termination only: LED mode is not enabled for this family";
  EXPECT_EQ(small[71], 1);
  EXPECT_EQ(small[82], 30);
  EXPECT_EQ(small[84], 128);
  EXPECT_EQ(small[111], 60);
  uint32_t bytes = 0;
  for (size_t i = 0; i < 255; ++i) bytes += small[i];
  EXPECT_EQ(small[255], static_cast<uint8_t>(bytes));
  EXPECT_EQ(hbacore::RawTemplateEnableTable(5)[5], 0);
  EXPECT_EQ(hbacore::RawTemplateEnableTable(2)[7], 0);

  // Refusals: another subsystem id (unless forced), a short file, fields
  // that do not add up.
  std::vector<uint8_t> other(512, 0);
  EXPECT_EQ(updateRawNvramTemplateBufferFor4GbHBA(record(G0), t4.c_str(), "", other.data(), 512, 0, 0), 5);
  EXPECT_EQ(updateRawNvramTemplateBufferFor4GbHBA(record(G0), t4.c_str(), "", other.data(), 512, 0, 1), 0);
  const std::string shortFile = dir_.Write("short.dat", "Signature [\"4\"] = \"VCX \"\n");
  EXPECT_EQ(updateRawNvramTemplateBufferFor4GbHBA(record(F0), shortFile.c_str(), "", other.data(), 512, 0, 0), 6);
  EXPECT_EQ(updateRawNvramTemplateBufferFor2GbHBA(record(R0), t4.c_str(), "", small.data(), 256, 0, 1), 13);
  EXPECT_EQ(updateRawNvramTemplateBufferFor2GbHBA(nullptr, t2.c_str(), "", small.data(), 256, 0, 0), 8);
  EXPECT_EQ(updateRawNvramTemplateBufferFor2GbHBA(record(R0), "/nonexistent", "", small.data(), 256, 0, 0), 1);
}

TEST_F(NvramFileUpdate, TemplateLoadProgramsThePortAndKeepsItsNames) {
  const std::vector<uint8_t> before = nvram(F0);
  EXPECT_EQ(LoadHBAParametersFromTemplateFile(record(F0), 3, nullptr), 0);
  const std::vector<uint8_t> after = nvram(F0);
  EXPECT_EQ(after[14] | after[15] << 8, 64);
  EXPECT_EQ(after[342] | after[343] << 8, 90);
  EXPECT_EQ(memcmp(after.data() + 20, before.data() + 20, 16), 0) << "port and node names kept";
  EXPECT_EQ(LoadHBAParametersFromTemplateFile(record(R0), 3, nullptr), 0);
  EXPECT_EQ(nvram(R0)[111], 60);
}

TEST_F(NvramFileUpdate, BackEndsAnswerHandlesOfNoPortAsFailures) {
  ZDUAPISDMDevice h;
  memset(&h, 0, sizeof h);
  const std::string path = dir_.Write("u.dat", "x");
  EXPECT_EQ(ZDUAPI_UpdateAdapterNVRAMFromFile(&h, path.c_str()), 11u);
  EXPECT_EQ(ZDUAPI_UpdateAdapterNVRAMFromFile(nullptr, path.c_str()), 11u);
  EXPECT_EQ(ZDUAPI_UpdateAdapterNVRAMFromFile(&h, dir_.Path("none.dat").c_str()), 3u);
  EXPECT_EQ(ZDUAPI_LoadHBAParametersFromTemplateFile(&h, 3), 12u);
  EXPECT_EQ(ZDUAPI_LoadHBAParametersFromTemplateFile(nullptr, 3), 12u);
  memcpy(h.DeviceNodeProperty, record(F0)->DeviceNodeProperty, 8);
  memcpy(h.DevicePortProperty, record(F0)->DevicePortProperty, 8);
  EXPECT_EQ(ZDUAPI_UpdateAdapterNVRAMFromFile(&h, path.c_str()), 106u) << "a file that makes no whole image";
  EXPECT_EQ(ZDUAPI_LoadHBAParametersFromTemplateFile(&h, 5), 13u);
  EXPECT_EQ(ZDUAPI_LoadHBAParametersFromTemplateFile(&h, 3), 0u);
}

}  // namespace

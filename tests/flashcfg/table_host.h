// A simulated host for the table update tests: a fleet written per test into
// a work directory of the sandbox, the library's device and adapter lists
// built from it, the console lines collected, data files written beside it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/AdapterList.h"
#include "core/CoreConsole.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/PadmPreference.h"
#include "core/SdmDevice.h"
#include "core/SupportedAdapters.h"
#include "flash/FwPreloadVersion.h"
#include "flash/OptionRomRequest.h"
#include "flashcfg/SerdesTable.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/support/sandbox.h"

namespace flashcfgtest {

using Bytes = std::vector<uint8_t>;

// The message with "%s" standing for the path.
inline std::string WithPath(std::string message, const std::string &path) {
  const size_t at = message.find("%s");
  if (at != std::string::npos) message.replace(at, 2, path);
  return message;
}

class TableHostTest : public ::testing::Test {
 protected:
  static std::vector<std::string> &Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  void SetUp() override {
    dir_ = hbatest::FreshTestFolder();
    setenv("ZARUDEVO_STATE", (dir_ + "/state").c_str(), 1);
    OSSSetSleepHook([](uint32_t) {});
    OSSInitCriticalSection();
    Lines().clear();
    CoreSetPrintSink([](const char *line) { Lines().push_back(line); });
    bXmlOutPut = 0;
    PADMSetInstallationDir(HBA_STAGE_DIR, static_cast<int>(strlen(HBA_STAGE_DIR) + 1));
  }
  void TearDown() override {
    bXmlOutPut = 0;
    FreeSerdesVersion();
    FreeFwPreloadVersion();
    freeUserOptionROMReq();
    FreeMyDeviceList(1);
    RemoveAllAdaptersFromAdapterList();
    RemoveAllDevicesFromDeviceList();
    CoreSetPrintSink(nullptr);
    OSSSetSleepHook(nullptr);
    OSSDeleteCriticalSection();
    PADMSetInstallationDir("", 1);
    unsetenv("ZARUDEVO_FLEET");
    unsetenv("ZARUDEVO_STATE");
    zarudevo::testhooks::resetProcessState();
  }
  // A fresh host from the fleet text; the first port of the list.
  SDMDevice *fleet(const std::string &text) {
    std::string path = dir_ + "/fleet.conf";
    std::ofstream(path, std::ios::trunc) << text;
    setenv("ZARUDEVO_FLEET", path.c_str(), 1);
    hbatest::runCommand({"/bin/rm", "-rf", dir_ + "/state"});
    return rediscover();
  }
  static SDMDevice *rediscover() {
    FreeMyDeviceList(1);
    RemoveAllAdaptersFromAdapterList();
    RemoveAllDevicesFromDeviceList();
    zarudevo::testhooks::resetProcessState();
    InitDeviceList();
    CoreInitializeDevices();
    BuildPADMDevices();
    if (GetCountOfEntryInAdapterList() == 0) BuildAdapterEntryList(GetMyDeviceList()->head);
    return GetMyDeviceList()->head;
  }
  // The n-th port of the list (0 first).
  static SDMDevice *port(int n) {
    SDMDevice *d = GetMyDeviceList()->head;
    while (d && n-- > 0) d = d->next;
    return d;
  }
  std::string file(const std::string &text, const char *name = "table.dat") {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
  }
  static Bytes region(const SDMDevice *d, uint32_t code, uint32_t size) {
    Bytes b(size, 0);
    EXPECT_EQ(SDGetOptionRomEx(d->DeviceHandle, 0, b.data(), size, code), 0u) << std::hex << code;
    return b;
  }
  static std::string all() {
    std::string text;
    for (const std::string &l : Lines()) text += l;
    return text;
  }
  static std::string message() { return Lines().empty() ? "" : Lines().back(); }
  std::string dir_;
};

}  // namespace flashcfgtest

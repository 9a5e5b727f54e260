// The flash update dispatcher on a discovered simulated host: the refusals
// that come before any flow and the all-adapter run's result.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "cli/EngineServices.h"
#include "core/AdapterList.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "flash/UpdateDispatcher.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/flash/sim_adapter.h"

namespace {

using namespace hbatest::flash;

class UpdateDispatcherTest : public hbatest::SimAdapterTest {
 protected:
  // A discovered host of one Dovo adapter with the given keys.
  SDMDevice *dovo(const std::string &keys) {
    const std::string path = dir_ + "/fleet.conf";
    std::ofstream(path, std::ios::trunc)
        << "[adapter A]\ndevice = 0x2281\nsubsystem = 0x0150\nflash_layout = 0x01:0x4000, 0x02:0x4000, "
           "0x95:0x10000, 0x96:0x10000\n"
        << keys;
    setenv("ZARUDEVO_FLEET", path.c_str(), 1);
    hbatest::runCommand({"/bin/rm", "-rf", dir_ + "/state"});
    FreeMyDeviceList(1);
    RemoveAllAdaptersFromAdapterList();
    RemoveAllDevicesFromDeviceList();
    zarudevo::testhooks::resetProcessState();
    InitDeviceList();
    CoreInitializeDevices();
    BuildPADMDevices();
    SDMDeviceList *list = GetMyDeviceList();
    return list ? list->head : nullptr;
  }
  std::string image() {
    const std::string path = dir_ + "/image.bin";
    const Bytes b = BuildMultibootImage(ComponentFamilySpec(ComponentFamily::kDovo, hbatest::kDovoDevice));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(b.data()),
                                                static_cast<std::streamsize>(b.size()));
    return path;
  }
};

TEST_F(UpdateDispatcherTest, NoDeviceAndMaintenanceMode) {
  bXmlOutPut = 0;
  uint16_t count = 9;
  EXPECT_EQ(updateOptionROMSingleHBA(nullptr, "x", &count, 0, 1), 8u);
  EXPECT_EQ(count, 0);
  SDMDevice *d = dovo("[port A/0]\ndriver_status_flags = 1\n");
  ASSERT_NE(d, nullptr);
  count = 9;
  EXPECT_EQ(updateOptionROMSingleHBA(d, image().c_str(), &count, 0, 1), 66u);
  EXPECT_EQ(count, 9);  // an early refusal leaves the count alone
}

TEST_F(UpdateDispatcherTest, AllAdapterRunFailsWhenAPortFails) {
  // The image does not fit the adapter: the one port fails, so does the run.
  dovo("");
  const std::string path = dir_ + "/plain.bin";
  std::ofstream(path, std::ios::binary) << std::string(4096, 'Z');
  bXmlOutPut = 0;
  EXPECT_EQ(updateOptionROMAllHBAs(path.c_str(), 0, 1), 34u);
}

}  // namespace

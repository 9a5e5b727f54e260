// The selected-target list and the clean-up of every per-run list by the
// release of the local device list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/CoreLog.h"
#include "core/LocalDeviceList.h"
#include "diag/DiagLists.h"
#include "flash/OptionRomRequest.h"
#include "targets/BeaconTargetList.h"
#include "targets/UserLists.h"

namespace {

const uint8_t kT1[8] = {0x50, 0, 0, 0, 0, 0, 0, 1};
const uint8_t kT2[8] = {0x50, 0, 0, 0, 0, 0, 0, 2};

TEST(BeaconTargetList, SpeedCodesRequestsAndRemoval) {
  SDMDevice port;
  memset(&port, 0, sizeof port);
  port.DevicePortProperty[0] = 0x21;
  const uint8_t id[3] = {1, 2, 3};
  // The last argument tells how the target is named: 0 for an eight-byte port name, 1 for a
  // three-byte port id. The text is a speed or a request: "16" is stored digit for digit as 0x16,
  // and "On" gives speed code 0.
  ASSERT_EQ(AddTargetToBeaconTargetList(&port, kT1, "16", 1, 0), 0);
  ASSERT_EQ(AddTargetToBeaconTargetList(nullptr, kT2, "On", 2, 0), 0);
  ASSERT_EQ(AddTargetToBeaconTargetList(nullptr, id, "Preset12345", 3, 1), 0);
  // A null device does not filter by adapter port: the entry added with a port is counted and
  // found as well.
  EXPECT_EQ(CountTargetInBeaconList(nullptr), 3u);
  BeaconTargetEntry *e = FindTargetInBeaconList(nullptr, kT1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->SpeedCode, 0x16u);
  EXPECT_EQ(e->AdapterPortName[0], 0x21);
  EXPECT_EQ(FindDeviceInFlashDeviceBeaconList(kT2)->SpeedCode, 0u);
  // Entries keep the order in which they were added, so the third is two steps from the head. It
  // was added by id, so its port name stays zero.
  BeaconTargetEntry *third = g_BeaconTargetList->next->next;
  EXPECT_STREQ(third->Request, "Preset1");  // at most 7 characters
  EXPECT_EQ(third->TargetPortId[2], 3);
  EXPECT_EQ(third->TargetPortName[0], 0);

  // An update names the adapter port too when a device is given.
  SDMDevice other = port;
  other.DevicePortProperty[0] = 0x22;
  // This device's port name differs from the entry's in the first byte, so the entry for the same
  // target keeps 0x16. The next call passes the matching port and changes it to 0x32.
  UpdateEntryInBeaconTargetList(&other, kT1, "32");
  EXPECT_EQ(e->SpeedCode, 0x16u);
  UpdateEntryInBeaconTargetList(&port, kT1, "32");
  EXPECT_EQ(e->SpeedCode, 0x32u);

  // The pointer e refers to the entry removed here and must not be read after this call.
  DeleteBeaconEntryInBeaconTargetList(kT1);
  EXPECT_EQ(FindTargetInBeaconList(nullptr, kT1), nullptr);
  EXPECT_EQ(CountTargetInBeaconList(nullptr), 2u);
  // The list is global, so it is emptied here to keep its entries out of later tests.
  FreeBeaconTargetList();
  EXPECT_EQ(g_BeaconTargetList, nullptr);
}

TEST(DisableDiagList, AppendFindDelete) {
  ASSERT_EQ(AddDeviceToDisableList(kT1, 1), 0);
  ASSERT_EQ(AddDeviceToDisableList(kT2, 2), 0);
  EXPECT_EQ(CountDisableDiagDeviceList(), 2u);
  EXPECT_EQ(FindDeviceInDisableDiagList(kT2)->EntryNumber, 2u);
  // The entry removed is the head, so the global pointer has to move on to the second one.
  DeleteDeviceFromDisableDiagList(kT1);
  EXPECT_EQ(FindDeviceInDisableDiagList(kT1), nullptr);
  EXPECT_EQ(g_SDMDisableDiagDeviceList->EntryNumber, 2u);
  DeleteAllDeviceFromDisableDiagList();
  EXPECT_EQ(g_SDMDisableDiagDeviceList, nullptr);
}

// Releasing the local device list empties every per-run list; without the
// virtual-port flag the virtual port request stays.
TEST(LocalDeviceListRelease, FreesThePerRunLists) {
  ASSERT_EQ(AddTargetToBeaconTargetList(nullptr, kT1, "8", 1, 0), 0);
  ASSERT_EQ(AddDeviceToDisableList(kT1, 1), 0);
  ASSERT_EQ(addUserOptionROMRequest("sp", nullptr), 0u);
  // The nodes are hung directly on the global pointers with no field set, so the test relies on
  // zeroed memory: a next pointer that was not null would lead the release astray.
  g_GetDevicePersisListWWNList = static_cast<PersistentDeviceEntry *>(CoreZMalloc(sizeof(PersistentDeviceEntry)));
  g_ptrGetFeatureList = static_cast<FeatureResult *>(CoreZMalloc(sizeof(FeatureResult)));
  g_ptrSetFeatureList = static_cast<FeatureSetEntry *>(CoreZMalloc(sizeof(FeatureSetEntry)));
  // Two nodes are linked here, so the release has to deal with a list longer than its head.
  gQoSLunList = static_cast<QoSLunItem *>(CoreZMalloc(sizeof(QoSLunItem)));
  gQoSLunList->next = static_cast<QoSLunItem *>(CoreZMalloc(sizeof(QoSLunItem)));
  g_UserVPortOption = static_cast<UserVPortOption *>(CoreZMalloc(sizeof(UserVPortOption)));
  gDiagRWBufferTestResultList = static_cast<RWBufferTestResult *>(CoreZMalloc(sizeof(RWBufferTestResult)));

  // The argument is the virtual-port flag: 0 keeps g_UserVPortOption and 1 frees it as well. The
  // second call finds the other lists already empty, so releasing them again must do no harm.
  FreeMyDeviceList(0);
  EXPECT_EQ(g_BeaconTargetList, nullptr);
  EXPECT_EQ(g_SDMDisableDiagDeviceList, nullptr);
  EXPECT_EQ(getUserOptionROMReq(), nullptr);
  EXPECT_EQ(g_GetDevicePersisListWWNList, nullptr);
  EXPECT_EQ(g_ptrGetFeatureList, nullptr);
  EXPECT_EQ(g_ptrSetFeatureList, nullptr);
  EXPECT_EQ(gQoSLunList, nullptr);
  EXPECT_EQ(gDiagRWBufferTestResultList, nullptr);
  EXPECT_NE(g_UserVPortOption, nullptr);
  FreeMyDeviceList(1);
  EXPECT_EQ(g_UserVPortOption, nullptr);
}

}  // namespace

// The LUN masks the selective-LUN elements show: which LUNs of a target the
// mask data name, and the driver's mask byte of a LUN the fleet unselects.
#include <memory>
#include <string>
#include <vector>

#include "targets/BindingList.h"
#include "targets/Failover.h"
#include "targets/FoRecords.h"
#include "targets/XmlBinding.h"
#include "tests/cli/cli_fixture.h"

namespace {

const uint8_t kNode[8] = {0x50, 6, 0, 0, 0, 0, 0xa0, 0};
const uint8_t kPort[8] = {0x50, 6, 0, 0, 0, 0, 0xa1, 0};

void Name(FoLunDataEntry &e, const uint8_t *node, const uint8_t *port) {
  memcpy(e.NodeName, node, 8);
  memcpy(e.PortName, port, 8);
}

TEST(SelectiveLunMasks, TargetLunsOfMatchingEntriesOnly) {
  // The target: LUNs 5, 0 and 300 in that list order.
  SDMTarget target{};
  memcpy(target.DiscTargetProperty, kNode, 8);
  memcpy(target.DiscTargetProperty + 8, kPort, 8);
  SDMLun luns[3]{};
  const uint16_t ids[3] = {5, 0, 300};
  for (int i = 0; i < 3; ++i) {
    luns[i].LunID = ids[i];
    luns[i].next = i < 2 ? &luns[i + 1] : nullptr;
  }
  target.LunList = {3, &luns[0], &luns[2]};

  auto data = std::make_unique<FoLunDataList>();
  FoLunDataList &d = *data;
  memset(&d, 0, sizeof d);
  const uint8_t otherPort[8] = {0x50, 6, 0, 0, 0, 0, 0xb1, 0};
  Name(d.Entry[0], kNode, otherPort);  // same node, another port
  memset(d.Entry[0].Lun, 0x80, sizeof d.Entry[0].Lun);
  Name(d.Entry[1], kNode, kPort);
  d.Entry[1].Lun[0] = 0x40;  // preferred path only: not enabled
  d.Entry[1].Lun[5] = 0xc0;
  d.Entry[1].Lun[7] = 0x80;  // not in the target's list
  Name(d.Entry[255], kNode, kPort);  // the last entry the count may reach
  d.Entry[255].Lun[5] = 0x80;

  struct Case {
    uint16_t count;
    std::vector<std::string> seen;
  };
  const Case kCases[] = {
      {0, {}},
      {1, {}},
      {2, {"1:0:no", "1:5:yes"}},
      {256, {"1:0:no", "1:5:yes", "255:0:no", "255:5:yes"}},
      {300, {"1:0:no", "1:5:yes", "255:0:no", "255:5:yes"}},  // bounded by the 256 entries
      {0xffff, {"1:0:no", "1:5:yes", "255:0:no", "255:5:yes"}},
  };
  for (const Case &c : kCases) {
    d.EntryCount = c.count;
    std::vector<std::string> seen;
    hbacore::ForTargetMaskedLuns(d, &target, [&](const FoLunDataEntry &e, uint32_t id, bool enabled) {
      seen.push_back(std::to_string(&e - d.Entry) + ":" + std::to_string(id) + (enabled ? ":yes" : ":no"));
    });
    EXPECT_EQ(seen, c.seen) << "count " << c.count;
  }
}

struct Tag {
  static constexpr const char *kName = "xml-selective-luns";
};

// The fleet's `selected` key clears bit 7 of the LUN's byte in the driver's
// current mask data; the other LUNs stay enabled.
TEST(SelectiveLunMasks, FleetUnselectsALun) {
  clitest::SimulatedHost host(Tag::kName, R"(
[adapter A]
failover = lun
[port A/0]
[target A/0/0]
lun_count = 3
[lun A/0/0/1]
selected = no
[lun A/0/0/2]
selected = yes
)");
  SDMDevice *d = clitest::SimulatedHost::Port(0);
  ASSERT_NE(d, nullptr);
  FoAdapterKey key;
  hbacore::PortStoreKey(d, key);
  auto data = std::make_unique<FoLunDataList>();
  ASSERT_EQ(FVXFoGetLunData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(data.get()), 0), 0u);
  ASSERT_EQ(data->EntryCount, 1);
  const uint8_t *mask = data->Entry[0].Lun;
  EXPECT_EQ(mask[0] & kLunEnabled, kLunEnabled);
  EXPECT_EQ(mask[1] & kLunEnabled, 0);
  EXPECT_EQ(mask[2] & kLunEnabled, kLunEnabled);
}

}  // namespace

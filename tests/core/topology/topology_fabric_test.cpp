// The topology scan of a fabric, against HBA API calls answered by this
// program (they take the place of the common library's for the library's
// calls): elements, addresses, ports and attached devices, and responses
// whose counts run past their buffers.
#include <gtest/gtest.h>

#include <string.h>

#include "core/FabricConfigQueries.h"
#include "core/TopologyScan.h"

namespace {

// Runs the real scan, OSSUpdateCoreFabricDevices, over an invented fabric of one switch, one disk
// and the host's own port. The HBA_ functions at the end of the file describe the adapter, and
// HBA_SendCTPassThruV2 passes each well-formed request to Answer, which chooses the reply by
// command code and by the flags in gFake. The scan's result lands in g_topoArray, where the tests
// walk it from First(). Flags must be set before the scan; SetUp resets them and TearDown releases
// the chains, so tests do not affect each other.
const uint8_t kSwitch[8] = {0x10, 0, 0, 0x1d, 0x7a, 0xf0, 0, 1};
// Byte 1 is what tells the two switch ports apart: Answer looks at name[1] to choose the physical
// port number and the attached devices.
const uint8_t kSwitchPort1[8] = {0x20, 1, 0, 0x1d, 0x7a, 0xf0, 0, 1};
const uint8_t kSwitchPort2[8] = {0x20, 2, 0, 0x1d, 0x7a, 0xf0, 0, 1};
const uint8_t kDisk[8] = {0x50, 0x0a, 0x1d, 0, 0, 0, 1, 1};
const uint8_t kHostPort[8] = {0x21, 0, 0, 0x1d, 0x7a, 0, 1, 0};
const uint8_t kHostNode[8] = {0x20, 0, 0, 0x1d, 0x7a, 0, 1, 0};

struct FakeFabric {
  bool hostileElementCount = false;
  bool longAddress = false;
} gFake;

constexpr HBA_HANDLE kHandle = 0x42;

// Numbers in these replies are stored high byte first, whatever the host's own order: 1000 becomes
// 00 00 03 E8.
void Put32(uint8_t *p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// Bytes 8 and 9 of the header hold the response code; 0x8002 is accept and 0x8001 reject.
void Accept(uint8_t *rsp) {
  rsp[8] = 0x80;
  rsp[9] = 0x02;
}

// Answers one fabric configuration server request into rsp (size bytes).
void Answer(const uint8_t *req, uint32_t reqSize, uint8_t *rsp, uint32_t size) {
  uint16_t cmd = static_cast<uint16_t>(req[8] << 8 | req[9]);
  // The port or element name follows the 16-byte header, so a request under 24 bytes carries none
  // and name stays null.
  const uint8_t *name = reqSize >= 24 ? req + 16 : nullptr;
  // Clearing the whole reply lets the cases set only what matters. It also means that a case
  // returning before Accept leaves a response code of 0, which is not an accept.
  memset(rsp, 0, size);
  switch (cmd) {
    case 0x0101:  // element list
      Accept(rsp);
      if (gFake.hostileElementCount) {
        Put32(rsp + 16, 0xFFFFFFFFu);
        // The count claims over four billion entries, but only whole 12-byte entries that fit
        // after the first 20 bytes are written. A scan that trusted the count would read past the
        // buffer.
        for (uint32_t at = 20; at + 12 <= size; at += 12) memcpy(rsp + at, kSwitch, 8);
      } else {
        Put32(rsp + 16, 1);
        memcpy(rsp + 20, kSwitch, 8);
        rsp[31] = 1;
      }
      return;
    case 0x0111:  // type
      Accept(rsp);
      rsp[19] = 1;
      return;
    case 0x0112:  // domain id
      Accept(rsp);
      rsp[17] = 0x0a;
      return;
    case 0x0116:  // management address list
      if (gFake.hostileElementCount) return;  // rejected
      Accept(rsp);
      if (gFake.longAddress) {
        Put32(rsp + 16, 1000);  // far more than the buffer holds
        // Each entry is a length byte and 255 characters. The slash at offset 3 is the third
        // character, so three characters go before the address text proper.
        for (uint32_t at = 20; at + 256 <= size; at += 256) {
          rsp[at] = 0xFF;
          memset(rsp + at + 1, 'a', 255);
          rsp[at + 3] = '/';
        }
      } else {
        Put32(rsp + 16, 1);
        const char text[] = "ip/10.1.2.3";
        rsp[20] = sizeof text - 1;
        memcpy(rsp + 21, text, sizeof text - 1);
      }
      return;
    case 0x0118:  // port list
      if (gFake.hostileElementCount) return;
      Accept(rsp);
      // Two 12-byte entries follow at offsets 20 and 32, each with the name first and one code in
      // its last byte, at 31 and 43.
      Put32(rsp + 16, 2);
      memcpy(rsp + 20, kSwitchPort1, 8);
      rsp[31] = 0x81;
      memcpy(rsp + 32, kSwitchPort2, 8);
      rsp[43] = 0x84;
      return;
    case 0x0122:  // physical port number
      Accept(rsp);
      Put32(rsp + 16, name && name[1] == 1 ? 7 : 8);
      return;
    case 0x0126:  // port state
      Accept(rsp);
      rsp[19] = 0x81;
      rsp[23] = 1;
      return;
    case 0x0124:  // attached ports
      // Only the first switch port has devices. The reject for the second must leave that port in
      // the chain with an empty attached list.
      if (!name || name[1] != 1) {
        rsp[8] = 0x80;
        rsp[9] = 0x01;  // reject
        return;
      }
      Accept(rsp);
      Put32(rsp + 16, 2);
      memcpy(rsp + 20, kDisk, 8);
      rsp[31] = 1;
      memcpy(rsp + 32, kHostPort, 8);
      rsp[43] = 1;
      return;
    default:
      rsp[8] = 0x80;
      rsp[9] = 0x01;
  }
}

class TopologyFabric : public ::testing::Test {
 protected:
  void SetUp() override { gFake = FakeFabric(); }
  void TearDown() override {
    EXPECT_EQ(OSSCleanupTopo(), 0);
    for (void *slot : g_topoArray) EXPECT_EQ(slot, nullptr);
  }
  InterConnectElement *First() {
    // Null when the scan filled nothing in slot 0, so the callers assert on it before following
    // links.
    return g_topoArray[0] ? static_cast<TopoHead *>(g_topoArray[0])->first : nullptr;
  }
};

TEST_F(TopologyFabric, ElementsPortsAndAttachedDevices) {
  ASSERT_EQ(OSSUpdateCoreFabricDevices(), 0);
  InterConnectElement *ie = First();
  ASSERT_NE(ie, nullptr);
  EXPECT_EQ(ie->next, nullptr);
  EXPECT_EQ(memcmp(ie->name, kSwitch, 8), 0);
  EXPECT_EQ(ie->type, 1);
  EXPECT_EQ(ie->domainId, 0x0a);
  EXPECT_EQ(ie->portCount, 2u);
  ASSERT_NE(ie->addresses, nullptr);
  EXPECT_EQ(ie->addresses->length, 11);
  char ip[256];
  EXPECT_EQ(FindZSWAPISwitchIPByWWN(kSwitch, ip), 0);
  EXPECT_STREQ(ip, "10.1.2.3");

  TopoPort *p1 = ie->ports;
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(memcmp(p1->portName, kSwitchPort1, 8), 0);
  EXPECT_EQ(p1->physicalPortNumber, 7u);
  EXPECT_EQ(p1->entry[0], 0x81);
  EXPECT_EQ(p1->entry[2], 1);
  TopoAttachedDevice *disk = p1->attached;
  ASSERT_NE(disk, nullptr);
  EXPECT_EQ(disk->deviceType, 0);
  EXPECT_EQ(memcmp(disk->vendor, "ZSIM    ", 8), 0);
  EXPECT_EQ(memcmp(disk->product, "DISK            ", 16), 0);
  TopoAttachedDevice *host = disk->next;
  ASSERT_NE(host, nullptr);
  // The second attached name is the host's own port. The scan recognises it and gives it the
  // adapter's serial number as identity in place of inquiry data.
  EXPECT_EQ(host->deviceType, 'c');
  EXPECT_STREQ(host->identity, "ZS0001");
  EXPECT_EQ(host->next, nullptr);

  TopoPort *p2 = p1->next;
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(p2->physicalPortNumber, 8u);
  EXPECT_EQ(p2->attached, nullptr);
  EXPECT_EQ(p2->next, nullptr);
}

TEST_F(TopologyFabric, CountsBeyondTheResponseBufferAreBounded) {
  gFake.hostileElementCount = true;
  ASSERT_EQ(OSSUpdateCoreFabricDevices(), 0);
  unsigned elements = 0;
  for (InterConnectElement *ie = First(); ie; ie = ie->next) elements++;
  // Room decides the number, not the claimed count: a 56-byte buffer, for example, would give (56
  // - 20) / 12 = 3. The entries all carry the same name, so repeats are kept as separate elements.
  EXPECT_EQ(elements, (kGielResponseSize - 20u) / 12u);
}

TEST_F(TopologyFabric, AddressEntriesStayWithinTheirNodes) {
  gFake.longAddress = true;
  ASSERT_EQ(OSSUpdateCoreFabricDevices(), 0);
  InterConnectElement *ie = First();
  ASSERT_NE(ie, nullptr);
  unsigned n = 0;
  for (TopoManagementAddress *ma = ie->addresses; ma; ma = ma->next) {
    EXPECT_LE(ma->length, 254u);
    n++;
  }
  EXPECT_EQ(n, (kGmalResponseSize - 20u) / 256u);
  char ip[256];
  EXPECT_EQ(FindZSWAPISwitchIPByWWN(kSwitch, ip), 0);
  // A node keeps at most 254 characters of the 255 sent; less the three up to and including the
  // slash, 251 remain.
  EXPECT_EQ(strlen(ip), 251u);
}

}  // namespace

// The HBA API as this program answers it: one adapter with one port in a
// fabric.
extern "C" {

HBA_UINT32 HBA_GetNumberOfAdapters(void) { return 1; }

HBA_STATUS HBA_GetAdapterName(HBA_UINT32 index, char *name) {
  if (index != 0) return HBA_STATUS_ERROR_ILLEGAL_INDEX;
  strcpy(name, "fake-0");
  return HBA_STATUS_OK;
}

HBA_HANDLE HBA_OpenAdapter(char *name) { return strcmp(name, "fake-0") == 0 ? kHandle : 0; }

void HBA_CloseAdapter(HBA_HANDLE) {}

HBA_STATUS HBA_GetAdapterAttributes(HBA_HANDLE handle, HBA_ADAPTERATTRIBUTES *a) {
  if (handle != kHandle) return HBA_STATUS_ERROR_INVALID_HANDLE;
  memset(a, 0, sizeof *a);
  strcpy(a->SerialNumber, "ZS0001");
  a->NumberOfPorts = 1;
  return HBA_STATUS_OK;
}

HBA_STATUS HBA_GetAdapterPortAttributes(HBA_HANDLE handle, HBA_UINT32 port, HBA_PORTATTRIBUTES *p) {
  if (handle != kHandle || port != 0) return HBA_STATUS_ERROR_ILLEGAL_INDEX;
  memset(p, 0, sizeof *p);
  memcpy(p->NodeWWN.wwn, kHostNode, 8);
  memcpy(p->PortWWN.wwn, kHostPort, 8);
  p->PortFcId = 0x0a0100;
  p->PortType = HBA_PORTTYPE_NPORT;
  p->PortState = HBA_PORTSTATE_ONLINE;
  return HBA_STATUS_OK;
}

// No discovered ports are offered, so the attached devices in these tests come from the 0x0124
// reply.
HBA_STATUS HBA_GetDiscoveredPortAttributes(HBA_HANDLE, HBA_UINT32, HBA_UINT32, HBA_PORTATTRIBUTES *) {
  return HBA_STATUS_ERROR_ILLEGAL_INDEX;
}

HBA_STATUS HBA_GetPortAttributesByWWN(HBA_HANDLE, HBA_WWN wwn, HBA_PORTATTRIBUTES *p) {
  if (memcmp(wwn.wwn, kDisk, 8) != 0) return HBA_STATUS_ERROR_ILLEGAL_WWN;
  memset(p, 0, sizeof *p);
  memcpy(p->PortWWN.wwn, kDisk, 8);
  return HBA_STATUS_OK;
}

HBA_STATUS HBA_SendScsiInquiry(HBA_HANDLE, HBA_WWN wwn, HBA_UINT64, HBA_UINT8, HBA_UINT32, void *rsp,
                               HBA_UINT32 size, void *, HBA_UINT32) {
  // The identification text needs 36 bytes: 8 of header, then vendor (8), product (16) and
  // revision (4). Byte 0 stays zero, which is the device type 0 expected of the disk.
  if (memcmp(wwn.wwn, kDisk, 8) != 0 || size < 36) return HBA_STATUS_ERROR;
  uint8_t *r = static_cast<uint8_t *>(rsp);
  memset(r, 0, size);
  memcpy(r + 8, "ZSIM    DISK            0001", 28);
  return HBA_STATUS_OK;
}

HBA_STATUS HBA_SendCTPassThruV2(HBA_HANDLE handle, HBA_WWN port, void *req, HBA_UINT32 reqSize, void *rsp,
                                HBA_UINT32 *rspSize) {
  if (handle != kHandle || memcmp(port.wwn, kHostPort, 8) != 0) return HBA_STATUS_ERROR_ILLEGAL_WWN;
  const uint8_t *q = static_cast<const uint8_t *>(req);
  // Only requests with a full 16-byte header addressed to the fabric configuration server (type
  // 0xFA, subtype 0x01) get an answer.
  if (reqSize < 16 || q[0] != 0x01 || q[4] != 0xFA || q[5] != 0x01) return HBA_STATUS_ERROR_ARG;
  // On entry *rspSize is the room in the caller's buffer, and it bounds everything Answer writes
  // in its loops.
  Answer(q, reqSize, static_cast<uint8_t *>(rsp), *rspSize);
  return HBA_STATUS_OK;
}

// The older call fails every time, so a scan can succeed only through the V2 call.
HBA_STATUS HBA_SendCTPassThru(HBA_HANDLE, void *, HBA_UINT32, void *, HBA_UINT32) { return HBA_STATUS_ERROR; }

}  // extern "C"

// Fabric name queries and the private statistics read: the CT requests and
// their decoders as plain buffers, then the queries against a scripted fabric.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/FabricNames.h"
#include "core/SdmDevice.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/core/fabric/fake_fabric.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Name = std::array<uint8_t, 8>;

// Fabric name in which just the last two bytes vary. The query tests pass 0x01 and 0x10 + i, so
// names ascend with i and byte 7 alone tells which element was picked.
Name N(uint8_t a, uint8_t last) { return {0x10, 0x00, 0x00, 0x05, 0x1e, 0x00, a, last}; }

// Copies the stored principal name, bytes 68 to 75 of the port property. Adjacent reads the eight
// bytes right behind it, 76 to 83, so one 16-byte fill from offset 68 covers both.
Name Principal(const SDMDevice *d) {
  Name n;
  std::memcpy(n.data(), d->DevicePortProperty + 68, 8);
  return n;
}
Name Adjacent(const SDMDevice *d) {
  Name n;
  std::memcpy(n.data(), d->DevicePortProperty + 76, 8);
  return n;
}

// ---- requests and decoders ----

TEST(FabricCtRequests, BytesOnTheWire) {
  // The sizes follow from a 16-byte header: GDID adds an 8-byte name (24), the port id queries add
  // 4 bytes (20), and GIEL adds nothing (16).
  uint8_t gdid[24], giel[16], gfpn[20], gpn[20];
  const uint8_t name[8] = {0x10, 0, 0, 0x05, 0x1e, 0xaa, 0xbb, 0xcc};
  const uint8_t pid[3] = {0x0a, 0x0b, 0x0c};
  // Filling with 0xEE first makes a byte the builder leaves unwritten show up in the comparison,
  // where leftover stack zeros could hide it.
  std::memset(gdid, 0xEE, sizeof gdid);
  std::memset(gfpn, 0xEE, sizeof gfpn);
  CoreCtBuildGdid(gdid, name);
  CoreCtBuildGiel(giel, kCtCmdGielRetry);
  CoreCtBuildPortIdQuery(gfpn, kCtCmdGfpnId, pid);
  CoreCtBuildPortIdQuery(gpn, kCtCmdGpnId, pid);
  EXPECT_EQ(Bytes(gdid, gdid + 24), (Bytes{1, 0, 0, 0, 0xFA, 0x01, 0, 0, 0x01, 0x12, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0x05,
                                           0x1e, 0xaa, 0xbb, 0xcc}));
  EXPECT_EQ(Bytes(giel, giel + 16), (Bytes{1, 0, 0, 0, 0xFA, 0x01, 0, 0, 0x01, 0x00, 0, 0, 0, 0, 0, 0}));
  // The 3-byte port id is right-aligned in a 4-byte field: byte 16 stays zero and 0a 0b 0c land in
  // bytes 17 to 19.
  EXPECT_EQ(Bytes(gfpn, gfpn + 20),
            (Bytes{1, 0, 0, 0, 0xFC, 0x02, 0, 0, 0x01, 0x1C, 0, 0, 0, 0, 0, 0, 0x00, 0x0a, 0x0b, 0x0c}));
  // GPN carries the same command number as GDID, 0x0112. Byte 4 keeps them apart: 0xFC here, 0xFA
  // in the GDID request above.
  EXPECT_EQ(gpn[8], 0x01);
  EXPECT_EQ(gpn[9], 0x12);
  EXPECT_EQ(gpn[4], 0xFC);
}

// Builds a zeroed response with the code in bytes 8 and 9, high byte first, and the reason in byte
// 13. The length must be at least 14, because these bytes are written without a check.
Bytes Response(uint16_t code, uint8_t reason, size_t len) {
  Bytes r(len, 0);
  r[0] = 1;
  r[8] = static_cast<uint8_t>(code >> 8);
  r[9] = static_cast<uint8_t>(code);
  r[13] = reason;
  return r;
}

// Entries start at byte 20 and take 12 bytes each, so a response of 44 bytes holds (44 - 20) / 12
// = 2. The full 3088 bytes hold 255, with 8 bytes left over. The smaller of this limit and the
// stated count is expected, and -1 is kept for responses that cannot be read as an accept with a
// count.
TEST(FabricCtDecoders, ElementCountIsBoundedByTheResponse) {
  struct Case {
    uint16_t code;
    uint32_t count;
    size_t length;
    int32_t expected;
  } cases[] = {
      {0x8002, 0, 20, 0},
      {0x8002, 2, 44, 2},
      {0x8002, 3, 44, 2},                  // the third entry is not in the buffer
      {0x8002, 0xFFFFFFFF, 3088, 255},     // what the full response buffer holds
      {0x8002, 255, 3088, 255},
      {0x8001, 2, 44, -1},                 // reject
      {0x8002, 1, 19, -1},                 // too short for the count
  };
  for (const Case &c : cases) {
    Bytes r = Response(c.code, 0, c.length);
    // The count field ends at byte 19, so writing it into the 19-byte case would run past the
    // vector.
    if (c.length >= 20) {
      r[16] = static_cast<uint8_t>(c.count >> 24);
      r[17] = static_cast<uint8_t>(c.count >> 16);
      r[18] = static_cast<uint8_t>(c.count >> 8);
      r[19] = static_cast<uint8_t>(c.count);
    }
    EXPECT_EQ(CoreCtDecodeGielCount(r.data(), static_cast<uint32_t>(r.size())), c.expected)
        << "count " << c.count << " length " << c.length;
  }
}

TEST(FabricCtDecoders, DomainAndPortNameOnlyFromAnAcceptThatHoldsThem) {
  Bytes gdid = Response(0x8002, 0, 20);
  gdid[17] = 0x2a;
  uint8_t domain = 0x77;
  EXPECT_EQ(CoreCtDecodeGdid(gdid.data(), 20, &domain), 1);
  EXPECT_EQ(domain, 0x2a);
  domain = 0x77;
  // The length argument decides, not the size of the vector behind it: byte 17 needs a length of
  // at least 18. The output keeps 0x77 through this call and the reject below, which the later
  // check confirms for both.
  EXPECT_EQ(CoreCtDecodeGdid(gdid.data(), 17, &domain), 0);  // byte 17 not in the response
  Bytes rej = Response(0x8001, 0x09, 20);
  EXPECT_EQ(CoreCtDecodeGdid(rej.data(), 20, &domain), 0);
  EXPECT_EQ(domain, 0x77);
  EXPECT_EQ(CoreCtReasonCode(rej.data(), 20), 0x09);
  // A length of 9 ends after the first byte of the two-byte code, so the decoder gives 0 instead
  // of half a code.
  EXPECT_EQ(CoreCtResponseCode(rej.data(), 9), 0);

  Bytes gfpn = Response(0x8002, 0, 80);
  for (int i = 0; i < 8; ++i) gfpn[16 + i] = static_cast<uint8_t>(0xa0 + i);
  uint8_t name[8] = {};
  // The name fills bytes 16 to 23 and needs a length of 24. At 23 the decoder must refuse it
  // whole, not copy seven bytes.
  EXPECT_EQ(CoreCtDecodePortName(gfpn.data(), 23, name), 0);
  EXPECT_EQ(name[0], 0);
  EXPECT_EQ(CoreCtDecodePortName(gfpn.data(), 80, name), 1);
  EXPECT_EQ(name[7], 0xa7);
}

// The input is arranged so that the sorted order is entries 2, 1, 3, 0. The pair ending in 0xa0
// and 0x09 would swap if bytes were compared as signed values, since 0xa0 would then be negative.
TEST(FabricCtDecoders, ElementsSortByTheirNameText) {
  std::vector<CoreInterconnectElementEntry> e(4);
  const uint8_t names[4][8] = {{0x20, 0, 0, 0, 0, 0, 0, 0x01},
                               {0x10, 0, 0, 0, 0, 0, 0, 0xa0},
                               {0x10, 0, 0, 0, 0, 0, 0, 0x09},
                               {0x1f, 0xff, 0, 0, 0, 0, 0, 0}};
  for (int i = 0; i < 4; ++i) std::memcpy(e[i].Name, names[i], 8);
  qsort(e.data(), e.size(), sizeof e[0], CoreCompareIEPortName);
  EXPECT_EQ(e[0].Name[7], 0x09);
  EXPECT_EQ(e[1].Name[7], 0xa0);
  EXPECT_EQ(e[2].Name[0], 0x1f);
  EXPECT_EQ(e[3].Name[0], 0x20);
  EXPECT_EQ(CoreCompareIEPortName(&e[1], &e[1]), 0);
}

// ---- queries against the scripted fabric ----

class FabricQueries : public ::testing::Test {
 protected:
  // The fake's ports and sent requests are static and outlive a test, so they are emptied here as
  // well as in TearDown.
  void SetUp() override {
    fabfake::reset();
    InitDeviceList();
  }
  void TearDown() override {
    RemoveAllDevicesFromDeviceList();
    fabfake::reset();
  }
  // A port of the device database with its scripted fabric.
  SDMDevice *Device(uint32_t handle, uint16_t deviceId = 0x2261) {
    // This reference points into the fake's vector and may dangle once another port is added. It
    // is used just within this call; tests reach the port through Fabric instead.
    fabfake::Port &p = fabfake::addPort(handle);
    SDMDevice *d = CreateNewDevice();
    d->DeviceHandle = handle;
    // The device id is stored low byte first: 0x2261 becomes 0x61 at offset 2 and 0x22 at offset
    // 3. The private statistics test relies on it to choose the family.
    d->DeviceChipProperty[2] = static_cast<uint8_t>(deviceId);
    d->DeviceChipProperty[3] = static_cast<uint8_t>(deviceId >> 8);
    d->DevicePortProperty[7] = static_cast<uint8_t>(handle);
    // The port id goes to bytes 8 to 10 and must equal the fake's, or its name server rejects the
    // look-up. Its first byte, 0x01, is the domain that the attached switch query looks for.
    std::memcpy(d->DevicePortProperty + 8, p.portId, 3);
    // EXPECT is needed here, because the ASSERT macros return without a value and do not compile
    // in a function that returns a pointer.
    EXPECT_EQ(AddDeviceToDeviceList(d), 0u);
    return d;
  }
  // The index is the order of the Device calls, not the handle: after a lone Device(7), the port
  // is Fabric(0). There is no bounds check, so a device must exist first.
  static fabfake::Port &Fabric(size_t i) { return fabfake::ports()[i]; }
  // Elements N(1, 0x10 + i) of the first port's fabric with these domain ids
  // (-1: its domain look-up is not accepted), listed in reverse name order
  // so that the queries must sort them first.
  static void AddElements(const std::vector<int> &domains) {
    // Testing before decrementing lets the unsigned index run down to 0 without wrapping: three
    // domains give 2, 1, 0, and an empty list gives no pass.
    for (size_t i = domains.size(); i-- > 0;) {
      fabfake::Switch s;
      Name n = N(0x01, static_cast<uint8_t>(0x10 + i));
      std::memcpy(s.name, n.data(), 8);
      s.domain = static_cast<uint8_t>(domains[i] < 0 ? 0 : domains[i]);
      if (domains[i] < 0) s.gdidStatus = kCtNotAccepted;
      Fabric(0).switches.push_back(s);
    }
  }
  static std::vector<uint16_t> Commands() {
    std::vector<uint16_t> c;
    for (const auto &s : fabfake::sent()) c.push_back(s.command());
    return c;
  }
};

// The expected index counts in name order. For 5 3 3 the fabric lists the names ending 0x12, 0x11,
// 0x10; a walk without sorting would meet domain 3 at 0x12 first and answer 2 instead of 1. If no
// look-up succeeds, the first name is still returned.
TEST_F(FabricQueries, PrincipalIsTheLowestDomainFirstInNameOrder) {
  struct Case {
    const char *what;
    std::vector<int> domains;  // per element in name order; -1: lookup fails
    size_t expected;
  } cases[] = {
      {"5 3 3", {5, 3, 3}, 1},
      {"equal ids keep the first", {2, 2}, 0},
      {"one element", {7}, 0},
      {"lowest last", {9, 8, 1}, 2},
      {"a failed lookup inherits and never wins", {4, -1, 9}, 0},
      {"an unknown first element gives way", {-1, 6, 4}, 2},
      {"every lookup fails", {-1, -1}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Starting each case from an empty fabric also empties the record of sent requests, so the
    // count checked below belongs to this one query.
    fabfake::reset();
    RemoveAllDevicesFromDeviceList();
    SDMDevice *d = Device(7);
    AddElements(c.domains);
    Name out;
    // The 0xEE fill separates an output that was left alone from one that was written with zeros.
    out.fill(0xEE);
    ASSERT_EQ(CoreGetPrincipalFabricWWN(d, out.data(), 8), 0);
    EXPECT_EQ(out, N(0x01, static_cast<uint8_t>(0x10 + c.expected)));
    // One list request, then one domain query per element in name order.
    ASSERT_EQ(fabfake::sent().size(), 1 + c.domains.size());
    // Byte 23 is the last byte of the element name, which starts at byte 16 of the request. Seeing
    // 0x10, 0x11 and so on proves that sorting came before the look-ups.
    for (size_t i = 0; i < c.domains.size(); ++i)
      EXPECT_EQ(fabfake::sent()[1 + i].request[23], 0x10 + i);
  }
}

// Ties go the other way than for the principal: with domains 1 4 1 the last match, index 2, is
// expected. In the case -1 6 the first element counts as domain 0, which differs from the port's
// domain 1, so nothing matches and zeros are written.
TEST_F(FabricQueries, AttachedSwitchHasThePortsOwnDomain) {
  struct Case {
    const char *what;
    std::vector<int> domains;  // per element in name order; -1: lookup fails
    int expected;              // element index, -1: zeros
  } cases[] = {
      {"the port's domain 1", {5, 1, 3}, 1},
      {"a later match replaces an earlier one", {1, 4, 1}, 2},
      {"no match gives zeros", {4, 5}, -1},
      {"an element whose lookup fails is passed over", {1, -1}, 0},
      {"a failed first lookup compares 0", {-1, 6}, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fabfake::reset();
    RemoveAllDevicesFromDeviceList();
    SDMDevice *d = Device(7);  // port id 01 02 03
    AddElements(c.domains);
    Name out;
    out.fill(0xEE);
    ASSERT_EQ(CoreGetAttachedSwitchFabricWWN(d, out.data(), 8), 0);
    EXPECT_EQ(out, c.expected < 0 ? Name{} : N(0x01, static_cast<uint8_t>(0x10 + c.expected)));
  }
  fabfake::reset();
  RemoveAllDevicesFromDeviceList();
  SDMDevice *d = Device(7);
  Fabric(0).gielReject = true;
  Name out;
  out.fill(0xEE);
  // The return value is 0 for a rejected list just as for a found switch, so a caller can tell
  // them apart only by the buffer it filled beforehand.
  EXPECT_EQ(CoreGetAttachedSwitchFabricWWN(d, out.data(), 8), 0);
  EXPECT_EQ(out[0], 0xEE);  // a rejected list writes nothing
  EXPECT_EQ(CoreGetAttachedSwitchFabricWWN(nullptr, out.data(), 8), -1);
}

TEST_F(FabricQueries, ElementListNotAcceptedIsAskedAgainByTheOlderCode) {
  SDMDevice *d = Device(1);
  fabfake::Switch s{{0x10, 0, 0, 0, 0, 0, 0, 0x42}, 3};
  Fabric(0).switches.push_back(s);
  // One queued status is used up by the first send. The repeat finds the queue empty and is
  // answered normally.
  Fabric(0).gielStatus = {kCtNotAccepted};
  Name out{};
  EXPECT_EQ(CoreGetPrincipalFabricWWN(d, out.data(), 8), 0);
  EXPECT_EQ(out[7], 0x42);
  EXPECT_EQ(Commands(), (std::vector<uint16_t>{0x0101, 0x0100, 0x0112}));
  EXPECT_EQ(fabfake::sent()[1].request.size(), 16u);
  EXPECT_EQ(fabfake::sent()[1].responseLength, 3088u);

  // The second send failing too is a failure, and nothing is written.
  fabfake::sent().clear();
  // With both sends refused the result is -1, not the pass-through status, and no domain query
  // follows.
  Fabric(0).gielStatus = {kCtNotAccepted, kCtNotAccepted};
  out.fill(0xEE);
  EXPECT_EQ(CoreGetPrincipalFabricWWN(d, out.data(), 8), -1);
  EXPECT_EQ(out[0], 0xEE);
  EXPECT_EQ(Commands(), (std::vector<uint16_t>{0x0101, 0x0100}));

  // Any other failure is handed back as it is, without a second request.
  fabfake::sent().clear();
  Fabric(0).gielStatus = {SD_STATUS_GENERAL_FAILURE};
  // In contrast to the refused pair above, this status reaches the caller unchanged, so callers
  // cannot test for -1 alone.
  EXPECT_EQ(CoreGetPrincipalFabricWWN(d, out.data(), 8), static_cast<int>(SD_STATUS_GENERAL_FAILURE));
  EXPECT_EQ(out[0], 0xEE);
  EXPECT_EQ(Commands(), (std::vector<uint16_t>{0x0101}));
}

TEST_F(FabricQueries, RejectedOrEmptyOrOversizedElementList) {
  SDMDevice *d = Device(1);
  Name out;
  out.fill(0xEE);
  Fabric(0).gielReject = true;
  EXPECT_EQ(CoreGetPrincipalFabricWWN(d, out.data(), 8), 0);
  EXPECT_EQ(out[0], 0xEE);  // a reject leaves the output as it was

  Fabric(0).gielReject = false;
  // An accepted list without elements overwrites the 0xEE bytes that the reject left in place.
  EXPECT_EQ(CoreGetPrincipalFabricWWN(d, out.data(), 8), 0);
  EXPECT_EQ(out, Name{});  // no element: zeros

  // A count beyond what the response buffer holds walks only the entries in it.
  fabfake::sent().clear();
  // Bytes 6 and 7 hold i with the high byte first, so list order is already name order. Domain 51
  // comes at i = 149 (200 - 149) and again at i = 299, which lies beyond the 255 entries that fit.
  for (int i = 0; i < 300; ++i) {
    fabfake::Switch s{{0x10, 0, 0, 0, 0, 0, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)},
                      static_cast<uint8_t>(200 - (i % 150))};
    Fabric(0).switches.push_back(s);
  }
  Fabric(0).gielCount = 100000;
  EXPECT_EQ(CoreGetPrincipalFabricWWN(d, out.data(), 8), 0);
  EXPECT_EQ(fabfake::sent().size(), 1u + 255u);
  // Entries 0..254 hold domains 200 down to 51, then 200 again from 150: the
  // lowest, 51, first belongs to entry 149.
  EXPECT_EQ(out[6], 0);
  EXPECT_EQ(out[7], 149);
}

TEST_F(FabricQueries, AdjacentNameFromTheNameServer) {
  SDMDevice *d = Device(3);
  Name out;
  out.fill(0xEE);
  EXPECT_EQ(CoreGetAdjacentFabricWWN(d, out.data(), 8), 0);
  EXPECT_EQ(0, std::memcmp(out.data(), Fabric(0).fabricPort, 8));
  ASSERT_EQ(fabfake::sent().size(), 1u);
  const fabfake::Sent &s = fabfake::sent()[0];
  EXPECT_EQ(s.request.size(), 20u);
  EXPECT_EQ(s.responseLength, 80u);
  EXPECT_EQ(s.command(), 0x011C);
  // The port id is the one Device copied into the port property, placed behind a zero byte.
  EXPECT_EQ(Bytes(s.request.begin() + 16, s.request.end()), (Bytes{0, 0x01, 0x02, 0x03}));

  out.fill(0xEE);
  Fabric(0).nameServerReject = true;
  EXPECT_EQ(CoreGetAdjacentFabricWWN(d, out.data(), 8), 0);
  EXPECT_EQ(out[0], 0xEE);
  // The fake looks at this status before the reject flag, so the flag still set from above has no
  // effect on the next two calls.
  Fabric(0).nameServerStatus = kCtNotAccepted;
  EXPECT_EQ(CoreGetAdjacentFabricWWN(d, out.data(), 8), -1);
  EXPECT_EQ(CoreGetAdjacentAdapterPortName(d, out.data(), 8), -1);
  Fabric(0).nameServerStatus = 0;
  Fabric(0).nameServerReject = false;
  fabfake::sent().clear();
  // The exchange succeeds and returns 0, yet the caller's buffer stays as it was.
  EXPECT_EQ(CoreGetAdjacentAdapterPortName(d, out.data(), 8), 0);
  EXPECT_EQ(out[0], 0xEE);  // only logged
  EXPECT_EQ(Commands(), (std::vector<uint16_t>{0x0112}));
  // Command 0x0112 alone could also be a domain query; type 0xFC shows that the name server was
  // asked.
  EXPECT_EQ(fabfake::sent()[0].request[4], 0xFC);
}

TEST_F(FabricQueries, DomainIdOfOneElement) {
  SDMDevice *d = Device(1);
  fabfake::Switch s{{0x10, 0, 0, 0, 0, 0, 0, 0x01}, 9};
  Fabric(0).switches.push_back(s);
  uint8_t domain = 0xEE;
  EXPECT_EQ(CoreGetSwitchDomainID(d, s.name, &domain), 0);
  EXPECT_EQ(domain, 9);
  const uint8_t unknown[8] = {0x10, 0, 0, 0, 0, 0, 0, 0x02};
  domain = 0xEE;
  // The fake knows no switch by this name and answers with a reject. That counts as a completed
  // exchange, so the result is 0 and the domain byte is unchanged.
  EXPECT_EQ(CoreGetSwitchDomainID(d, unknown, &domain), 0);  // rejected
  EXPECT_EQ(domain, 0xEE);
  // The fabric holds its own copy of the switch, so the status has to be set there; changing s
  // would do nothing.
  Fabric(0).switches[0].gdidStatus = kCtNotAccepted;
  EXPECT_EQ(CoreGetSwitchDomainID(d, s.name, &domain), -1);
  EXPECT_EQ(domain, 0xEE);
  EXPECT_EQ(CoreGetSwitchDomainID(nullptr, s.name, &domain), -1);
  EXPECT_EQ(fabfake::sent().back().request.size(), 24u);
  EXPECT_EQ(fabfake::sent().back().responseLength, 20u);
}

TEST_F(FabricQueries, RefusedArgumentsAndMaintenanceModeSendNothing) {
  SDMDevice *d = Device(1);
  uint8_t out[8];
  // 62 words are 248 bytes, the smallest size the statistics read accepts, so the refusals below
  // are not caused by the size.
  uint32_t stats[62];
  EXPECT_EQ(CoreGetPrincipalFabricWWN(nullptr, out, 8), -1);
  EXPECT_EQ(CoreGetAdjacentFabricWWN(nullptr, out, 8), -1);
  EXPECT_EQ(CoreGetAdapterFwPrivateStatsData(nullptr, stats, sizeof stats), -1);
  EXPECT_EQ(CoreGetPrincipalFabricWWN(d, nullptr, 8), -1);
  EXPECT_EQ(CoreGetAdjacentFabricWWN(d, out, 4), -1);  // too small for a name
  EXPECT_TRUE(fabfake::sent().empty());

  // Bit 0 of the driver status flags turns each query into -24 before anything is sent. The
  // statistics read does not go through the recorded CT sends, so privCalls is checked separately.
  Fabric(0).statusFlags = 1;
  EXPECT_EQ(CoreGetPrincipalFabricWWN(d, out, 8), -24);
  EXPECT_EQ(CoreGetAdjacentFabricWWN(d, out, 8), -24);
  EXPECT_EQ(CoreGetAdjacentAdapterPortName(d, out, 8), -24);
  EXPECT_EQ(CoreGetAdapterFwPrivateStatsData(d, stats, sizeof stats), -24);
  EXPECT_TRUE(fabfake::sent().empty());
  EXPECT_EQ(Fabric(0).privCalls, 0u);
}

// The three devices cover the three outcomes of an update: names found, exchange rejected,
// exchange failed. A direct query leaves its buffer alone on a reject, so the zeros stored for the
// second device come from the update itself.
TEST_F(FabricQueries, UpdateStoresBothNamesOfEveryDevice) {
  SDMDevice *a = Device(1);
  SDMDevice *b = Device(2);
  SDMDevice *c = Device(3);
  fabfake::Switch s{{0x10, 0, 0, 0, 0, 0, 0, 0x77}, 1};
  Fabric(0).switches.push_back(s);
  Fabric(1).gielReject = true;  // completed but rejected: zeros
  Fabric(1).nameServerReject = true;
  Fabric(2).gielStatus = {SD_STATUS_GENERAL_FAILURE};
  Fabric(2).nameServerStatus = kCtNotAccepted;  // failed: left as it was
  for (SDMDevice *d : {a, b, c}) std::memset(d->DevicePortProperty + 68, 0xEE, 16);

  EXPECT_EQ(CoreUpdateFabricWWN(), -1);  // the last device's adjacent result
  EXPECT_EQ(Principal(a)[7], 0x77);
  EXPECT_EQ(0, std::memcmp(Adjacent(a).data(), Fabric(0).fabricPort, 8));
  EXPECT_EQ(Principal(b), Name{});
  EXPECT_EQ(Adjacent(b), Name{});
  Name untouched;
  untouched.fill(0xEE);
  EXPECT_EQ(Principal(c), untouched);
  EXPECT_EQ(Adjacent(c), untouched);

  RemoveAllDevicesFromDeviceList();
  // With no device in the list there is no last result to report, and the update returns 0.
  EXPECT_EQ(CoreUpdateFabricWWN(), 0);
}

// Family and argument checks must come before the library call, which the privCalls counts of 0
// confirm.
TEST_F(FabricQueries, PrivateStatisticsOfTheNewerFamiliesOnly) {
  SDMDevice *old = Device(1, 0x2031);  // family 24
  SDMDevice *d = Device(2, 0x2261);    // family 25
  for (uint32_t i = 0; i < 128; ++i) Fabric(1).priv[i] = 0x1000 + i;
  // Two words more than are copied, so that a write past word 61 becomes visible.
  uint32_t stats[64];
  std::fill(std::begin(stats), std::end(stats), 0xEEEEEEEEu);

  EXPECT_EQ(CoreGetAdapterFwPrivateStatsData(old, stats, sizeof stats), -1);
  EXPECT_EQ(Fabric(0).privCalls, 0u);

  EXPECT_EQ(CoreGetAdapterFwPrivateStatsData(d, nullptr, 248), -1);
  // One byte short of the required 62 * 4 = 248.
  EXPECT_EQ(CoreGetAdapterFwPrivateStatsData(d, stats, 247), -1);
  EXPECT_EQ(Fabric(1).privCalls, 0u);

  ASSERT_EQ(CoreGetAdapterFwPrivateStatsData(d, stats, sizeof stats), 0);
  EXPECT_EQ(stats[0], 0x1000u);
  EXPECT_EQ(stats[58], 0x1000u + 58);  // FEC corrected
  EXPECT_EQ(stats[61], 0x1000u + 61);  // credit lost
  EXPECT_EQ(stats[62], 0xEEEEEEEEu);   // only the 62 words are copied

  std::fill(std::begin(stats), std::end(stats), 0xEEEEEEEEu);
  Fabric(1).privStatus = SD_STATUS_GENERAL_FAILURE;
  // Here a library failure becomes -1 whatever its status was, unlike the element list query,
  // which hands the status on.
  EXPECT_EQ(CoreGetAdapterFwPrivateStatsData(d, stats, sizeof stats), -1);
  EXPECT_EQ(stats[0], 0xEEEEEEEEu);
}

}  // namespace

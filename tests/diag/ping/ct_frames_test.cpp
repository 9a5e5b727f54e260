// CT ping and trace-route requests and name server requests as bytes, the
// trace-route accept decoder over builder-made accepts and rejects, the
// name list decoder, and the retries of a busy fabric, against HBA API
// calls answered by this program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/FabricConfigQueries.h"
#include "core/OsLayer.h"
#include "diag/CtPing.h"
#include "diag/NameServerQueries.h"

namespace {

// Checks the byte layout of requests and the limits of the reply decoders directly, then runs the
// sending functions against HBA calls defined in this program. A sender's request reaches the
// pass-through below, which stores its bytes in gFabric, takes the next queued reason code and
// fills the reply; an empty queue means accept. Tests queue the reasons first, call the sender,
// then inspect the stored requests and the summed sleep time. That state is global, so the fixture
// resets it before a test and a test with several rounds resets it in between.
const uint8_t kDest[8] = {0x50, 0x0a, 0x1d, 0, 0, 0, 1, 1};
const uint8_t kOwn[8] = {0x21, 0, 0, 0x1d, 0x7a, 0, 1, 0};

std::vector<uint8_t> Hex(std::initializer_list<int> bytes) {
  std::vector<uint8_t> v;
  for (int b : bytes) v.push_back(static_cast<uint8_t>(b));
  return v;
}

// An FTR accept of n path entries in a buffer of size bytes.
std::vector<uint8_t> FtrAccept(uint32_t n, size_t size = kFtrResponseSize, uint16_t code = 0x8002) {
  // At least 48 bytes are allocated so that the header writes up to r[47] stay in bounds, even for
  // the 47-byte case.
  std::vector<uint8_t> r(std::max<size_t>(size, 48), 0);
  r[0] = 1;
  r[8] = static_cast<uint8_t>(code >> 8);
  r[9] = static_cast<uint8_t>(code);
  r[44] = static_cast<uint8_t>(n >> 24);
  r[45] = static_cast<uint8_t>(n >> 16);
  r[46] = static_cast<uint8_t>(n >> 8);
  r[47] = static_cast<uint8_t>(n);
  // The count field keeps n even when entries do not fit. With n = 3 and 120 bytes the entries
  // would end at 84, 120 and 156, so two are written. The size test also ends the loop early for n
  // = 0xFFFFFFFF.
  for (uint32_t i = 0; i < n && 48 + 36 * (i + 1) <= size; ++i) {
    uint8_t *e = &r[48 + 36 * i];
    // The values differ from field to field so that a decoder reading a wrong offset is noticed:
    // entry 1 holds 1, 2, 3 and 4 at bytes 7, 11, 23 and 35.
    e[0] = 0x10;
    e[7] = static_cast<uint8_t>(i);
    e[11] = static_cast<uint8_t>(i + 1);
    e[23] = static_cast<uint8_t>(2 * i + 1);
    e[35] = static_cast<uint8_t>(2 * i + 2);
    e[31] = 0xEE;
  }
  r.resize(size);  // a buffer cut short keeps only its first bytes
  return r;
}

TEST(CtFrames, FpngAndFtrRequestsAsBytes) {
  uint8_t fpng[kFpngRequestSize];
  hbacore::BuildFpngRequest(fpng, kDest, 0x1234, hbacore::CtMaxResidualWords(kFpngResponseSize));
  // Comparing whole vectors also pins the request size at 36 bytes. The token 0x1234 fills the
  // last four, big-endian, at offset 32, where the retry test looks for it.
  EXPECT_EQ(std::vector<uint8_t>(fpng, fpng + sizeof fpng),
            Hex({1, 0, 0, 0, 0xFA, 1, 0, 0, 4, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 8, 0x50, 0x0a, 0x1d, 0, 0, 0,
                 1, 1, 0, 0, 0x12, 0x34}));
  uint8_t ftr[kFtrRequestSize];
  hbacore::BuildFtrRequest(ftr, kOwn, kDest, 0xABCDE, 50, hbacore::CtMaxResidualWords(kFtrResponseSize));
  // Bytes 10 and 11 hold the reply limit in words, big-endian: 0x01D3 is 467.
  EXPECT_EQ(std::vector<uint8_t>(ftr, ftr + 16), Hex({1, 0, 0, 0, 0xFA, 1, 0, 0, 4, 0, 0x01, 0xD3, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(ftr + 16, ftr + 24), Hex({0, 0, 0, 1, 0, 2, 0, 8}));
  EXPECT_EQ(0, memcmp(ftr + 24, kOwn, 8));
  EXPECT_EQ(std::vector<uint8_t>(ftr + 32, ftr + 36), Hex({0, 2, 0, 8}));
  EXPECT_EQ(0, memcmp(ftr + 36, kDest, 8));
  EXPECT_EQ(std::vector<uint8_t>(ftr + 44, ftr + 48), Hex({0, 0x0A, 0xBC, 0xDE}));
  EXPECT_EQ(0, memcmp(ftr + 48, "Zendar  ", 8));
  EXPECT_EQ(std::vector<uint8_t>(ftr + 56, ftr + 68), Hex({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 50}));
  // Maximum sizes in words: 20 -> 1, 1884 -> 467, the adapter form's 1884 -> 467.
  EXPECT_EQ(hbacore::CtMaxResidualWords(20), 1);
  // The 16-byte CT header is not counted: (1884 - 16) / 4 = 467. A size below the header, such as
  // 10, must give 0 instead of wrapping around.
  EXPECT_EQ(hbacore::CtMaxResidualWords(50 * 36 + 84), 467);
  EXPECT_EQ(hbacore::CtMaxResidualWords(10), 0);
}

TEST(CtFrames, TraceRouteAcceptsAndRejects) {
  // Here result is the decoder's return value. 51 entries end at 48 + 51 * 36 = 1884 bytes, so it
  // is the limit of 50 passed to the decoder that refuses them, not the buffer size.
  struct Case {
    uint32_t entries;
    size_t size;
    uint16_t code;
    int result;
  } cases[] = {
      {0, kFtrResponseSize, 0x8002, -1}, {1, kFtrResponseSize, 0x8002, 0}, {2, kFtrResponseSize, 0x8002, 0},
      {50, kFtrResponseSize, 0x8002, 0}, {51, kFtrResponseSize, 0x8002, -1}, {2, kFtrResponseSize, 0x8001, -1},
      {3, 48 + 2 * 36, 0x8002, -1},  // the count runs past the buffer
      {0xFFFFFFFF, kFtrResponseSize, 0x8002, -1}, {1, 47, 0x8002, -1},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> r = FtrAccept(c.entries, c.size, c.code);
    // Starts as a non-null junk value, so the null check after a reject proves that the decoder
    // cleared the pointer itself.
    TraceRoutePath *path = reinterpret_cast<TraceRoutePath *>(1);
    EXPECT_EQ(hbacore::DecodeFtrPath(r.data(), r.size(), 50, &path), c.result) << c.entries << "/" << c.size;
    if (c.result != 0) {
      EXPECT_EQ(path, nullptr);
      continue;
    }
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->Number_Path_Entries, c.entries);
    uint32_t i = 0;
    for (const TraceRouteHop *h = path->head; h; h = h->next, ++i) {
      EXPECT_EQ(h->SwitchFabricWWN[7], i);
      EXPECT_EQ(h->SwitchDomainID[3], i + 1);
      EXPECT_EQ(h->IngressPortNo, 2 * i + 1);
      EXPECT_EQ(h->EgressPortNo, 2 * i + 2);
      EXPECT_EQ(h->EgressPortName[7], 0xEE);
    }
    // The list must be as long as its count claims; the loop alone would accept a short list.
    EXPECT_EQ(i, c.entries);
    FreeTraceRoutePath(path);
  }
}

TEST(CtFrames, NameListStopsAtTheLastFlagTheLimitAndTheBuffer) {
  std::vector<uint8_t> r(16 + 70 * 16, 0);
  // The last byte of an entry is the last byte of its name, so names[n][7] tells which entry was
  // copied.
  for (int i = 0; i < 70; ++i) r[16 + 16 * i + 15] = static_cast<uint8_t>(i);
  uint8_t names[64][8];
  EXPECT_EQ(hbacore::DecodeNameList(r.data(), r.size(), names, 64), 64u);  // none flagged last
  // The flagged entry itself still counts: a flag on index 2 gives three names.
  r[16 + 16 * 2] = 0x80;
  EXPECT_EQ(hbacore::DecodeNameList(r.data(), r.size(), names, 64), 3u);
  EXPECT_EQ(names[2][7], 2);
  // 47 bytes hold the header, one whole entry and 15 bytes of a second, which must not be counted.
  EXPECT_EQ(hbacore::DecodeNameList(r.data(), 16 + 16 + 15, names, 64), 1u);
  EXPECT_EQ(hbacore::DecodeNameList(r.data(), 10, names, 64), 0u);
}

// HBA API calls of the library answered here.
struct Fabric {
  std::vector<std::vector<uint8_t>> requests;
  std::vector<uint8_t> reasons;  // reason codes of the answers to come (0 accept)
  uint32_t ftrEntries = 2;
} gFabric;
// Sums seconds, not calls, so one sleep of five seconds would look like five of one.
unsigned gSleeps = 0;

void CountSleep(uint32_t seconds) { gSleeps += seconds; }

}  // namespace

extern "C" {

HBA_STATUS HBA_GetAdapterPortAttributes(HBA_HANDLE, HBA_UINT32, HBA_PORTATTRIBUTES *p) {
  memset(p, 0, sizeof *p);
  // Reporting kOwn lets the trace-route test recognize the sending port in the request bytes.
  memcpy(p->PortWWN.wwn, kOwn, 8);
  p->PortFcId = 0x010203;
  return HBA_STATUS_OK;
}

// Stores the request before deciding the answer, so rejected attempts are counted too. One reason
// code is used up per call. Bytes 8 and 9 become 0x8001 with the reason in byte 13, or 0x8002 for
// an accept.
HBA_STATUS HBA_SendCTPassThruV2(HBA_HANDLE, HBA_WWN, void *req, HBA_UINT32 reqSize, void *rsp, HBA_UINT32 *size) {
  const uint8_t *q = static_cast<const uint8_t *>(req);
  gFabric.requests.emplace_back(q, q + reqSize);
  uint8_t *r = static_cast<uint8_t *>(rsp);
  memset(r, 0, *size);
  uint8_t reason = 0;
  if (!gFabric.reasons.empty()) {
    reason = gFabric.reasons.front();
    gFabric.reasons.erase(gFabric.reasons.begin());
  }
  r[8] = 0x80;
  r[9] = reason ? 0x01 : 0x02;
  r[13] = reason;
  const uint16_t cmd = static_cast<uint16_t>(q[8] << 8 | q[9]);
  if (!reason && cmd == 0x0400) {
    std::vector<uint8_t> a = FtrAccept(gFabric.ftrEntries);
    memcpy(r, a.data(), std::min<size_t>(a.size(), *size));
  }
  // A name list of three entries ending in A0, A1 and A2, the third flagged as last. It is written
  // only if the reply buffer has room for the header and all three.
  if (!reason && cmd == 0x0172 && *size >= 16 + 48) {
    for (int i = 0; i < 3; ++i) r[16 + 16 * i + 15] = static_cast<uint8_t>(0xA0 + i);
    r[16 + 32] = 0x80;
  }
  return HBA_STATUS_OK;
}

// Fails without storing anything, so a sender that took this call would miss both its reply and
// its entry in gFabric.requests.
HBA_STATUS HBA_SendCTPassThru(HBA_HANDLE, void *, HBA_UINT32, void *, HBA_UINT32) { return HBA_STATUS_ERROR; }

}  // extern "C"

namespace {

struct CtSenders : ::testing::Test {
  void SetUp() override {
    gFabric = Fabric();
    gSleeps = 0;
    gHbaApiVersion = 2;
    // Retries wait through this hook, so the tests count the seconds without spending them.
    OSSSetSleepHook(CountSleep);
  }
  void TearDown() override {
    OSSSetSleepHook(nullptr);
    gHbaApiVersion = 2;
  }
};

TEST_F(CtSenders, BusyFabricIsAskedAgainWithTheSameToken) {
  // Five busy answers empty the queue and the sixth request is accepted, which makes six requests
  // and five one-second waits.
  gFabric.reasons = {5, 5, 5, 5, 5};
  uint8_t *reply = nullptr;
  EXPECT_EQ(CTDoFCPing(0x42, kDest, &reply), 0);
  ASSERT_NE(reply, nullptr);
  free(reply);
  ASSERT_EQ(gFabric.requests.size(), 6u);
  EXPECT_EQ(gSleeps, 5u);
  for (const auto &q : gFabric.requests) EXPECT_EQ(0, memcmp(q.data() + 32, gFabric.requests[0].data() + 32, 4));

  // Six busy answers: the sixth ends it as a failure, after five seconds.
  gFabric = Fabric();
  // gSleeps is not part of Fabric and needs its own reset.
  gSleeps = 0;
  gFabric.reasons = {3, 3, 3, 3, 3, 3, 3};
  EXPECT_EQ(CTDoFCPing(0x42, kDest, &reply), -1);
  // The pointer still held the freed reply of the first round, so null shows that a failing call
  // clears it.
  EXPECT_EQ(reply, nullptr);
  EXPECT_EQ(gFabric.requests.size(), 6u);
  EXPECT_EQ(gSleeps, 5u);

  // Another reject is not retried.
  gFabric = Fabric();
  gFabric.reasons = {9};
  EXPECT_EQ(CTDoFCPing(0x42, kDest, &reply), -1);
  EXPECT_EQ(gFabric.requests.size(), 1u);
}

TEST_F(CtSenders, TraceRouteOfOneTwoAndFiftyOneEntries) {
  for (uint32_t n : {1u, 2u, 51u, 0u}) {
    gFabric = Fabric();
    gFabric.ftrEntries = n;
    TraceRoutePath *path = nullptr;
    // Counts of 0 and 51 arrive in a formally accepted reply and still fail. The single request
    // checked below shows that such a reply is not asked for again.
    EXPECT_EQ(CTGetTraceRoutePath(0x42, kDest, &path), n == 1 || n == 2 ? 0 : -1) << n;
    if (path) {
      EXPECT_EQ(path->Number_Path_Entries, n);
    }
    FreeTraceRoutePath(path);
    ASSERT_EQ(gFabric.requests.size(), 1u);
    const std::vector<uint8_t> &q = gFabric.requests[0];
    EXPECT_EQ(q.size(), 68u);
    EXPECT_EQ(0, memcmp(q.data() + 24, kOwn, 8));  // the sending port is the source
    EXPECT_EQ(q[67], 50);
  }
}

TEST_F(CtSenders, NameServerRequestsAsBytes) {
  HBA_PORTATTRIBUTES attributes;
  memset(&attributes, 0, sizeof attributes);
  attributes.PortFcId = 0x010203;
  // The replies are not examined, just freed by the caller; this test is about what was sent.
  free(GetPortIDFromPortName(0x42, kDest));
  free(GetPortFC_4_Feautures(0x42, &attributes));
  EXPECT_EQ(GetFC_4_Types(0x42), HBA_STATUS_OK);
  EXPECT_EQ(GetFC_4_Feautures(0x42), HBA_STATUS_OK);
  EXPECT_EQ(GetNodeNames(0x42, nullptr), HBA_STATUS_OK);
  EXPECT_EQ(GetPortNames(0x42, nullptr), HBA_STATUS_OK);
  ASSERT_EQ(gFabric.requests.size(), 6u);
  // Listed in call order. The third and fourth requests carry the port id 010203 reported by
  // HBA_GetAdapterPortAttributes above, not the one in the local attributes, which has the same
  // value.
  const std::vector<uint8_t> expected[] = {
      Hex({1, 0, 0, 0, 0xFC, 2, 0, 0, 1, 0x21, 0, 1, 0, 0, 0, 0, 0x50, 0x0a, 0x1d, 0, 0, 0, 1, 1}),
      Hex({1, 0, 0, 0, 0xFC, 2, 0, 0, 1, 0x1F, 0, 32, 0, 0, 0, 0, 0, 1, 2, 3}),
      Hex({1, 0, 0, 0, 0xFC, 2, 0, 0, 1, 0x17, 0, 8, 0, 0, 0, 0, 0, 1, 2, 3}),
      Hex({1, 0, 0, 0, 0xFC, 2, 0, 0, 1, 0x1F, 0, 32, 0, 0, 0, 0, 0, 1, 2, 3}),
      Hex({1, 0, 0, 0, 0xFC, 2, 0, 0, 1, 0x73, 1, 0, 0, 0, 0, 0, 0, 0, 0, 8}),
      Hex({1, 0, 0, 0, 0xFC, 2, 0, 0, 1, 0x72, 1, 0, 0, 0, 0, 0, 0, 0, 0, 8}),
  };
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(gFabric.requests[i], expected[i]) << i;

  // An unsupported version sends nothing but the own-port queries.
  gFabric = Fabric();
  gHbaApiVersion = 3;
  EXPECT_EQ(GetPortIDFromPortName(0x42, kDest), nullptr);
  EXPECT_EQ(GetPortNames(0x42, nullptr), HBA_STATUS_ERROR);
  EXPECT_EQ(GetFC_4_Types(0x42), HBA_STATUS_OK);
  EXPECT_EQ(gFabric.requests.size(), 1u);
}

// The user's pick among the listed port names, read from standard input.
TEST_F(CtSenders, PortNameSelection) {
  const int saved = dup(STDIN_FILENO);
  for (const char *input : {"2\n", "4\n", "x\n"}) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], input, strlen(input)), static_cast<ssize_t>(strlen(input)));
    // With the write end closed, a reader that wants more than the one line meets end of file
    // instead of blocking.
    close(fds[1]);
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    // An end-of-file mark left on stdin by the previous round would otherwise stop the next read.
    clearerr(stdin);
    uint8_t chosen[8] = {};
    EXPECT_EQ(GetPortNames(0x42, chosen), HBA_STATUS_OK);
    // Choice 2 is the second listed name, ending in 0xA1. A number past the three names or a
    // non-number leaves the buffer zeroed, though the call still returns OK.
    EXPECT_EQ(chosen[7], input[0] == '2' ? 0xA1 : 0) << input;
  }
  dup2(saved, STDIN_FILENO);
  close(saved);
  clearerr(stdin);
}

}  // namespace

// The adapter's VSANs on the stand-in: the read-out chain with its
// placeholder, creation, binding, unbinding and deletion, and their failures.
#include <gtest/gtest.h>

#include <string>

#include "core/OsLayer.h"
#include "targets/AdapterVsans.h"
#include "tests/cli/cli_fixture.h"

namespace {

// A/0 holds VSANs 3 and 5 and three virtual ports (1 bound to 3, 2 to none,
// 3 to 5); B/0 has no VSAN, at most one, and one virtual port.
const char kFleet[] = R"(
[adapter A]
[port A/0]
vsans = 3,5
[port A/1]
kind = npiv
parent = 0
vsan = 3
[port A/2]
kind = npiv
parent = 0
[port A/3]
kind = npiv
parent = 0
vsan = 5
[adapter B]
[port B/0]
max_vsans = 1
fault.SDVsanBind = 0x20000074 x1
[port B/1]
kind = npiv
parent = 0
)";

struct AdapterVsans : ::testing::Test {
  void SetUp() override {
    OSSInitCriticalSection();
    host = new clitest::SimulatedHost("vsans", kFleet);
  }
  void TearDown() override {
    delete host;
    OSSDeleteCriticalSection();
  }
  clitest::SimulatedHost *host = nullptr;

  static uint32_t InstanceOf(uint8_t adapterByte) {
    for (SDMDevice *d = GetDeviceList()->head; d; d = d->next)
      if (!isVirtualPortHBA(d) && sdm::Wwpn(d)[5] == adapterByte) return d->Instance;
    return 1000;
  }
  // "<vsan>(<available>/<in use>):<vp ids> ..." of a read-out.
  static std::string ReadOut(uint32_t instance) {
    VSANBindRequest r{instance, 0, 0};
    VirtualSANReadOut *out = *GetVirtualSANInfo(&r);
    if (!out) return "none";
    std::string text = std::to_string(out->Status) + ":";
    for (const RemoteVirtualSANInfo *v = out->First; v; v = v->next) {
      text += " " + std::to_string(v->VsanId) + "(" + std::to_string(v->Available) + "/" + std::to_string(v->InUse) +
              ")";
      for (const RemoteHBAVirtualPortInfo *p = v->pVirtualPort; p; p = p->pNextEntry) {
        text += "," + std::to_string(p->vp_id);
        EXPECT_EQ(p->Instance, instance);
      }
    }
    FreeVirtualSANInfo(out);
    return text;
  }
};

TEST_F(AdapterVsans, ReadOutCreateBindDelete) {
  uint32_t a = InstanceOf(1), b = InstanceOf(2);
  ASSERT_NE(a, 1000u);
  ASSERT_NE(b, 1000u);
  EXPECT_EQ(ReadOut(a), "0: 3(14/2),1 5(14/2),3 999(0/0),2");
  EXPECT_EQ(ReadOut(b), "0: 999(0/0),1");

  VSANBindRequest create{a, 0, 0};
  VirtualCreateResult *made = *CreateVirtualSAN(&create);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Status, 0u);
  EXPECT_EQ(made->vp_id, 1u);
  EXPECT_EQ(made->Counter1, 13u);
  EXPECT_EQ(made->Counter2, 3u);

  struct Case {
    const char *what;
    int (*op)(VSANBindRequest *);
    VSANBindRequest request;
    int status;
    std::string after;
  } cases[] = {
      {"bind to the new VSAN", BindHBAVportToVSAN, {a, 1, 2}, 0, "0: 3(13/3),1 5(13/3),3 1(13/3),2 999(0/0)"},
      {"bind to an unknown VSAN", BindHBAVportToVSAN, {a, 9, 2}, 0x20000065, ""},
      {"unbind an unbound port", UnbindHBAVportFromVSAN, {a, 5, 1}, 0x20000065, ""},
      {"unbind", UnbindHBAVportFromVSAN, {a, 3, 1}, 0, "0: 3(13/3) 5(13/3),3 1(13/3),2 999(0/0),1"},
      {"delete unbinds its ports", DeleteVirtualSAN, {a, 1, 0}, 0, "0: 3(14/2) 5(14/2),3 999(0/0),1,2"},
      {"delete an unknown VSAN", DeleteVirtualSAN, {a, 1, 0}, 0x20000065, ""},
      {"no such port", BindHBAVportToVSAN, {77, 3, 1}, -1, ""},
      {"no such port (delete)", DeleteVirtualSAN, {77, 3, 0}, -1, ""},
  };
  std::string last = ReadOut(a);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    VSANBindRequest r = c.request;
    EXPECT_EQ(c.op(&r), c.status);
    std::string now = ReadOut(a);
    EXPECT_EQ(now, c.after.empty() ? last : c.after);
    last = now;
  }
}

TEST_F(AdapterVsans, Failures) {
  uint32_t b = InstanceOf(2);
  VSANBindRequest create{b, 0, 0};
  VirtualCreateResult *made = *CreateVirtualSAN(&create);
  ASSERT_EQ(made->Status, 0u);
  EXPECT_EQ(made->Counter1, 0u);
  made = *CreateVirtualSAN(&create);  // max_vsans reached
  EXPECT_EQ(made->Status, 0x20000074u);
  VSANBindRequest bind{b, made->vp_id, 1};
  EXPECT_EQ(BindHBAVportToVSAN(&bind), 0x20000074);  // scripted once
  EXPECT_EQ(BindHBAVportToVSAN(&bind), 0);
  EXPECT_EQ(FindVSANByVSANID(b, 2), nullptr);
  VSANBindRequest missing{77, 0, 0};
  VirtualSANReadOut *out = *GetVirtualSANInfo(&missing);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->Status, -1);
  EXPECT_EQ(out->First, nullptr);
  FreeVirtualSANInfo(out);
}

}  // namespace

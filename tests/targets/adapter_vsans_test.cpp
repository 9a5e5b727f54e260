// The adapter's VSANs on the stand-in: the read-out chain with its
// placeholder, creation, binding, unbinding and deletion, and their failures.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/OsLayer.h"
#include "targets/AdapterVsans.h"
#include "tests/cli/cli_fixture.h"

namespace {

// A change of the adapter waits for another process's not at all.
const bool kNoWait = setenv("HBACORE_CHANGE_LOCK_SECONDS", "0", 1) == 0;

// A/0 holds VSANs 3 and 5 and three virtual ports (1 bound to 3, 2 to none,
// 3 to 5); B/0 has no VSAN, at most one, and one virtual port.
const char kFleet[] = R"(
[adapter A]
serial = ZSVSANLOCK1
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

// Another process that holds the adapter's change lock (the lock holder
// program, until its input closes): "held", or "" when it did not start.
struct LockHolder {
  explicit LockHolder(const char *serial) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      setenv("LD_LIBRARY_PATH", HBA_STAGE_DIR "/lib64", 1);
      execl(HBA_TEST_BIN_DIR "/test_e2e_lock_holder", "test_e2e_lock_holder", serial, static_cast<char *>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    input = in[1];
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') said += c;
    close(out[0]);
  }
  ~LockHolder() { Release(); }
  void Release() {
    if (input >= 0) close(input);
    input = -1;
    if (pid > 0) waitpid(pid, nullptr, 0);
    pid = -1;
  }
  pid_t pid = -1;
  int input = -1;
  std::string said;
};

// While another process changes the adapter, each VSAN change is refused
// with the general failure and changes nothing; once it is over they work.
TEST_F(AdapterVsans, ChangesBesideAnotherChangeOfTheAdapterAreRefused) {
  ASSERT_TRUE(kNoWait);
  uint32_t a = InstanceOf(1);
  ASSERT_NE(a, 1000u);
  const std::string before = ReadOut(a);
  LockHolder holder("zsvsanlock1");  // the serial in any letter case
  ASSERT_EQ(holder.said, "held");
  VSANBindRequest create{a, 0, 0}, bind{a, 3, 2}, unbind{a, 3, 1}, remove{a, 5, 0};
  EXPECT_EQ((*CreateVirtualSAN(&create))->Status, 0x20000074u);
  EXPECT_EQ(BindHBAVportToVSAN(&bind), 0x20000074);
  EXPECT_EQ(UnbindHBAVportFromVSAN(&unbind), 0x20000074);
  EXPECT_EQ(DeleteVirtualSAN(&remove), 0x20000074);
  EXPECT_EQ(ReadOut(a), before);
  holder.Release();
  EXPECT_EQ(BindHBAVportToVSAN(&bind), 0);
  EXPECT_EQ(DeleteVirtualSAN(&remove), 0);
  EXPECT_EQ(ReadOut(a), "0: 3(15/1),1,2 999(0/0),3");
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

// The engine's MPI firmware dump commands by chip family and adapter, and
// the core's congestion profile read and set against the simulated host:
// the driver's profile and the NVRAM variables written with it.
#include <gtest/gtest.h>

#include <string>

#include "diag/MpiFwDump.h"
#include "diag/ScmrProfile.h"
#include "tests/diag/stats/stats_fixture.h"

namespace {

using clitest::SimulatedHost;

// Ports count across the adapters: A/0 and A/1 are Port(0) and Port(1), and B is Port(2), the one
// that both the dump and the profile calls refuse.
const char kHost[] = R"(
[adapter A]
model = ZX2700
driver_attributes = 0x14000000
[port A/0]
[port A/1]
[adapter B]
device = 0x2031
model = ZX1600
)";

struct MpiDumpAndProfile : statstest::StatsTest {};

TEST_F(MpiDumpAndProfile, DumpCommands) {
  SimulatedHost host("mpi-dump", kHost);
  EXPECT_EQ(GetAdapterMpiFwDump(SimulatedHost::Port(2), "/tmp/mpi.bin"), kMpiDumpNoFamily);
  EXPECT_EQ(Document(Take()), "Option is not supported with current HBA 2 (ZX1600)!\n");
  // Adapter A passes the family check, but the simulated host yields no dump, so the failure
  // message is the expected outcome.
  EXPECT_EQ(GetAdapterMpiFwDump(SimulatedHost::Port(0), "/tmp/mpi.bin"), kMpiDumpFailed);
  EXPECT_EQ(Document(Take()), "Failed to retrieve MPI firmware dump of HBA 0 (ZX2700)!\n");
  EXPECT_EQ(GetAdapterMpiFwDump(nullptr, "/tmp/mpi.bin"), kMpiDumpNoPort);
  // Drops what the call without a port printed, so the next document starts at "Retrieving".
  Take();
  // Started from the second port, the call still covers both ports of that adapter, beginning with
  // HBA 0. The port of adapter B gets no line.
  EXPECT_EQ(GetAdapterMpiFwDumpAll(SimulatedHost::Port(1), "/tmp/mpi.bin"), kMpiDumpFailed);
  EXPECT_EQ(Document(Take()),
            "Retrieving Mpi firmware dump, please wait...\n"
            "Failed to retrieve MPI firmware dump of HBA 0 (ZX2700)!\n"
            "Failed to retrieve MPI firmware dump of HBA 1 (ZX2700)!\n");
  EXPECT_EQ(ForceAdapterMpiFwDump(SimulatedHost::Port(0)), kMpiDumpForceUnavailable);
  EXPECT_EQ(Document(Take()), "This feature is not available or disabled!\n");
}

// Byte 1 of the profile goes to NVRAM variable 138 and byte 2 to variable 141, so {0, 1, 2} is
// found there as 1 and 2. The driver's profile is read back separately, because both places must
// agree after a set.
TEST_F(MpiDumpAndProfile, ProfileSetInTheDriverAndNvram) {
  SimulatedHost host("scmr-profile", kHost);
  SDMDevice *d = SimulatedHost::Port(0);
  uint8_t profile[16] = {0};
  ASSERT_EQ(CoreGetSCMRProfile(d, profile), 0);
  EXPECT_EQ(profile[1], 0);
  EXPECT_EQ(profile[2], 0);
  const uint8_t wanted[16] = {0, 1, 2};
  ASSERT_EQ(CoreSetSCMRProfile(d, wanted), 0);
  uint8_t image[512];
  ASSERT_EQ(SDGetNVRam(d->DeviceHandle, 0, 1, image, sizeof image), 0u);
  EXPECT_EQ(SDGetVariableValue(d->DeviceHandle, image, 138), 1u);
  EXPECT_EQ(SDGetVariableValue(d->DeviceHandle, image, 141), 2u);
  uint8_t read[16] = {0};
  ASSERT_EQ(CoreGetSCMRProfile(d, read), 0);
  EXPECT_EQ(read[1], 1);
  EXPECT_EQ(read[2], 2);
  // The last policy, defensive (4), is kept in NVRAM as it is.
  const uint8_t defensive[16] = {0, 1, 4};
  ASSERT_EQ(CoreSetSCMRProfile(d, defensive), 0);
  // The variables are looked up in this copy of the NVRAM, so it has to be read again after each
  // set; the old image would still give 2.
  ASSERT_EQ(SDGetNVRam(d->DeviceHandle, 0, 1, image, sizeof image), 0u);
  EXPECT_EQ(SDGetVariableValue(d->DeviceHandle, image, 141), 4u);
  EXPECT_EQ(CoreGetSCMRProfile(SimulatedHost::Port(2), read), kScmrProfileChipUnsupported);
  EXPECT_EQ(CoreSetSCMRProfile(SimulatedHost::Port(2), wanted), kScmrProfileChipUnsupported);
  EXPECT_EQ(CoreGetSCMRProfile(nullptr, read), kScmrProfileFailed);
}

}  // namespace

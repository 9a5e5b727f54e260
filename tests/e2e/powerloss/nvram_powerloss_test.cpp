// The power lost while a port's HBA parameters are committed to its NVRAM,
// on the family that keeps two NVRAM copies: the port is found and read
// again, its current image is the one before or after the commit, and the
// commit run again ends as one never interrupted.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/powerloss/power_walk.h"

namespace {

using powerwalk::Sandbox;
using powerwalk::Store;
using powerwalk::UpdateKind;

const char kPort[] = "FC_21:00:00:1d:7a:01:00:00";

const std::string *Blob(const Store &s, const std::string &name) {
  auto it = s.find(name);
  return it == s.end() ? nullptr : &it->second;
}

// The image of the NVRAM copy the auxiliary image status makes current.
std::string CurrentImage(const Store &s) {
  const std::string *two = Blob(s, "nvram1.A.0.2"), *one = Blob(s, "nvram1.A.0");
  if (powerwalk::AuxCopy(s, "A", 1) == 2 && two) return *two;
  return one ? *one : "";
}

TEST(PowerLossE2E, HbaParameterCommit) {
  UpdateKind kind;
  kind.name = "powerloss_nvram";
  kind.setUp = [](Sandbox &sb, const std::string &keys) {
    sb.writeFleet("[adapter A]\ndevice = 0x2281\nsubsystem = 0x0464\n" + keys + "[port A/0]\n");
  };
  kind.stage = {{"-t", "port", "-s", "hbaparams", "setFile", kPort, "--login-retry-count", "20", "-w", "9"}};
  kind.update = {"-t", "port", "-s", "hbaparams", "setcli", kPort};
  kind.views = {{"-t", "adapter", "list"}, {"-t", "port", "-s", "hbaparams", "getcli", kPort}};
  kind.currentNvram = CurrentImage;
  // The NVRAM copy not in use, then the auxiliary headers that make it
  // current.
  powerwalk::Walk(kind, {{"SDUpdateNVRam", false}, {"@0x125", true}, {"@0x126", true}});
}

}  // namespace

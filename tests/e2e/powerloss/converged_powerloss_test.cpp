// The power lost on each region write of the earliest converged family's
// multiboot update (one set, written in place, then the VPD copies): the
// adapter is found and read again, and the update run again ends as one
// never interrupted.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/powerloss/power_walk.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/fixtures/vpd_images.h"

namespace {

using namespace hbatest::flash;
using powerwalk::CutsAt;
using powerwalk::Sandbox;
using powerwalk::UpdateKind;
using powerwalk::WriteBytes;

std::string Layout(const std::vector<std::pair<uint32_t, uint32_t>> &regions) {
  std::string s = "flash_layout = ";
  char b[32];
  for (const auto &r : regions) {
    snprintf(b, sizeof b, "0x%X:0x%X, ", r.first, r.second);
    s += b;
  }
  return s.substr(0, s.size() - 2) + "\n";
}

TEST(PowerLossE2E, ConvergedMultibootUpdate) {
  const std::string fcVpd = fixtures::HexText(fixtures::VpdBuilder()
                                                  .id("FCoE CNA")
                                                  .readOnly()
                                                  .keyword("V1", "00.00")
                                                  .keyword("V3", "00.00.00")
                                                  .keyword("V4", "00.00")
                                                  .keyword("V5", "00.00")
                                                  .keyword("RM", "000000")
                                                  .rv(2)
                                                  .end()
                                                  .bytes());
  const std::string nicVpd =
      fixtures::HexText(fixtures::VpdBuilder().id("NIC").readOnly().keyword("RM", "000000").rv(2).end().bytes());
  // The image for the supported converged board (subsystem 0x0410).
  IltSpec earliest = ComponentFamilySpec(ComponentFamily::kEarliest, 0x8001);
  earliest.cardLists = {IltCardList{0, {{0x1D7A, 0x8001, 0x1D7A, 0x0410}}}};
  const Bytes image = BuildMultibootImage(earliest);
  UpdateKind kind;
  kind.name = "powerloss_earliest";
  kind.setUp = [&](Sandbox &sb, const std::string &keys) {
    sb.setEnv("HBACORE_NO_SLEEP=1");
    WriteBytes(sb.workDir() + "/mbi.bin", image);
    sb.writeFleet("[adapter C]\nmodel = HX80\nserial = SC\nsubsystem = 0x0410\ndevice = 0x8001\n" +
                  Layout({{0x2E, 0x4000}, {0x41, 0x4000}, {0x45, 0x4000}, {0x40, 0x4000}, {0x07, 0x4000},
                          {0x01, 0x4000}, {0x14, 0x200}, {0x16, 0x200}, {0x2C, 0x200}, {0x2D, 0x200}}) +
                  "region.0x14 = " + fcVpd + "\nregion.0x16 = " + fcVpd + "\nregion.0x2C = " + nicVpd +
                  "\nregion.0x2D = " + nicVpd + "\n" + keys);
  };
  kind.update = {"-t", "adapter", "updatecli", "Adapter_HX80_SC", "mbi.bin", "MBI"};
  kind.views = {{"-t", "adapter", "list"}, {"-t", "adapter", "-s", "flashinfo", "getcli", "Adapter_HX80_SC"}};
  // The components in their order, then the FC and NIC VPD copies.
  powerwalk::Walk(kind, CutsAt({0x2E, 0x41, 0x40, 0x07, 0x01, 0x14, 0x16, 0x2C, 0x2D}, false));
}

}  // namespace

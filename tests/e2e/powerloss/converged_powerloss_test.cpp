// The power lost on each region write of the converged families' multiboot
// updates (one set, written in place, then the VPD): the adapter is found
// and read again, and the update run again ends as one never interrupted.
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

TEST(PowerLossE2E, ConvergedMultibootUpdates) {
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
  const std::string cnaVpd = fixtures::HexText(
      fixtures::VpdBuilder().id("CNA").readOnly().keyword("RM", "000000").keyword("VV", "FFV00.00.00").rv(2).end().bytes());
  // Images for the supported converged board (subsystem 0x0410).
  IltSpec earliest = ComponentFamilySpec(ComponentFamily::kEarliest, 0x8001);
  earliest.cardLists = {IltCardList{0, {{0x1D7A, 0x8001, 0x1D7A, 0x0410}}}};
  IltSpec k9t = ComponentFamilySpec(ComponentFamily::kK9T, 0x8021);
  k9t.cardLists = {IltCardList{0, {{0x1D7A, 0x8021, 0x1D7A, 0x0410}}}};
  k9t.regions.erase(k9t.regions.begin() + IltRegionIndex(k9t, 0x81));  // the adapter's own VPD
  struct Row {
    const char *name;
    std::string adapter, ports;
    Bytes image;
    std::vector<uint32_t> writes;  // in their order
  } rows[] = {
      // The components, then the FC and NIC VPD copies.
      {"earliest",
       "device = 0x8001\n" +
           Layout({{0x2E, 0x4000}, {0x41, 0x4000}, {0x45, 0x4000}, {0x40, 0x4000}, {0x07, 0x4000}, {0x01, 0x4000},
                   {0x14, 0x200}, {0x16, 0x200}, {0x2C, 0x200}, {0x2D, 0x200}}) +
           "region.0x14 = " + fcVpd + "\nregion.0x16 = " + fcVpd + "\nregion.0x2C = " + nicVpd +
           "\nregion.0x2D = " + nicVpd + "\n",
       "", BuildMultibootImage(earliest), {0x2E, 0x41, 0x40, 0x07, 0x01, 0x14, 0x16, 0x2C, 0x2D}},
      // Updated through its second (even) port, the first being its FCoE
      // function.
      {"k9t",
       "device = 0x8021\nchip_revision = 0x58\n" +
           Layout({{0x07, 0x4000}, {0x4F, 0x4000}, {0x2E, 0x4000}, {0x70, 0x4000}, {0x72, 0x20000}, {0x73, 0x20000},
                   {0x97, 0x4000}, {0x74, 0x4000}, {0x81, 0x400}}) +
           "region.0x81 = " + cnaVpd + "\n",
       "[port C/0]\nkind = fcoe\n[port C/1]\n", BuildMultibootImage(k9t), {0x2E, 0x70, 0x72, 0x73, 0x97, 0x81}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    UpdateKind kind;
    kind.name = std::string("powerloss_") + row.name;
    kind.setUp = [&row](Sandbox &sb, const std::string &keys) {
      sb.setEnv("HBACORE_NO_SLEEP=1");
      WriteBytes(sb.workDir() + "/mbi.bin", row.image);
      sb.writeFleet("[adapter C]\nmodel = HX80\nserial = SC\nsubsystem = 0x0410\n" + row.adapter + keys + row.ports);
    };
    kind.update = {"-t", "adapter", "updatecli", "Adapter_HX80_SC", "mbi.bin", "MBI"};
    kind.views = {{"-t", "adapter", "list"}, {"-t", "adapter", "-s", "flashinfo", "getcli", "Adapter_HX80_SC"}};
    powerwalk::Walk(kind, CutsAt(row.writes, false));
  }
}

}  // namespace

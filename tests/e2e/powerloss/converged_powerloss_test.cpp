// The power lost on each region write of the converged families' multiboot
// updates (one set, written in place, then the memo block and the VPD): the
// adapter is found and read again, and the update run again ends as one
// never interrupted.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/powerloss/power_walk.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/flash_memo.h"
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
  const std::string fcVpd = fixtures::HexText(fixtures::VersionVpd("FCoE CNA"));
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
  IltSpec orvia = ComponentFamilySpec(ComponentFamily::kOrvia, 0x8031);
  orvia.cardLists = {IltCardList{0, {{0x1D7A, 0x8031, 0x1D7A, 0x0410}}}};
  IltSpec tamra = ComponentFamilySpec(ComponentFamily::kTamra, 0x8041);
  tamra.cardLists = {IltCardList{0, {{0x1D7A, 0x8041, 0x1D7A, 0x0410}}}};
  const std::string memo = fixtures::HexText(BuildFlashMemoBlock(FlashMemoSpec()));
  struct Row {
    const char *name;
    std::string adapter, ports;
    Bytes image;
    std::vector<uint32_t> writes;  // in their order
    std::string preferences;       // the installation's, when it needs any
    std::vector<std::pair<std::string, std::pair<size_t, size_t>>> clock;
  } rows[] = {
      // The components, then the FC and NIC VPD copies.
      {"earliest",
       "device = 0x8001\n" +
           Layout({{0x2E, 0x4000}, {0x41, 0x4000}, {0x45, 0x4000}, {0x40, 0x4000}, {0x07, 0x4000}, {0x01, 0x4000},
                   {0x14, 0x200}, {0x16, 0x200}, {0x2C, 0x200}, {0x2D, 0x200}}) +
           "region.0x14 = " + fcVpd + "\nregion.0x16 = " + fcVpd + "\nregion.0x2C = " + nicVpd +
           "\nregion.0x2D = " + nicVpd + "\n",
       "", BuildMultibootImage(earliest), {0x2E, 0x41, 0x40, 0x07, 0x01, 0x14, 0x16, 0x2C, 0x2D}, "", {}},
      // Updated through its second (even) port, the first being its FCoE
      // function.
      {"k9t",
       "device = 0x8021\nchip_revision = 0x58\n" +
           Layout({{0x07, 0x4000}, {0x4F, 0x4000}, {0x2E, 0x4000}, {0x70, 0x4000}, {0x72, 0x20000}, {0x73, 0x20000},
                   {0x97, 0x4000}, {0x74, 0x4000}, {0x81, 0x400}}) +
           "region.0x81 = " + cnaVpd + "\n",
       "[port C/0]\nkind = fcoe\n[port C/1]\n", BuildMultibootImage(k9t), {0x2E, 0x70, 0x72, 0x73, 0x97, 0x81}, "",
       {}},
      // The components, the memo block, the converged VPD and both FC VPD
      // copies.
      {"orvia",
       "device = 0x8031\nchip_revision = 0x58\n" +
           Layout({{0x07, 0x8000}, {0x2E, 0x4000}, {0xA2, 0x8000}, {0x4F, 0x4000}, {0x70, 0x4000}, {0x72, 0x4000},
                   {0x73, 0x4000}, {0xA4, 0x4000}, {0x01, 0x4000}, {0x97, 0x4000}, {0x89, 0x1000}, {0x81, 0x400},
                   {0x14, 0x200}, {0x16, 0x200}}) +
           "region.0x89 = " + memo + "\nregion.0x81 = " + cnaVpd + "\nregion.0x14 = " + fcVpd +
           "\nregion.0x16 = " + fcVpd + "\n",
       "", BuildMultibootImage(orvia),
       {0x07, 0x2E, 0xA2, 0x4F, 0x70, 0x72, 0x73, 0xA4, 0x01, 0x97, 0x89, 0x81, 0x14, 0x16}, "",
       {{"region.C.89", {12, 4}}, {"region.C.89", {36, 7}}}},
      // Enabled by the installation's preference; updated through its
      // second (even) port as the first family.
      {"tamra",
       "device = 0x8041\nchip_revision = 0x58\n" +
           Layout({{0x2E, 0x4000}, {0xA2, 0x8000}, {0x4F, 0x4000}, {0x70, 0x4000}, {0x72, 0x4000}, {0x73, 0x4000},
                   {0xB1, 0x4000}, {0xA3, 0x4000}, {0x97, 0x4000}, {0xA4, 0x4000}, {0x01, 0x4000}, {0x81, 0x400}}) +
           "region.0x81 = " + cnaVpd + "\n",
       "[port C/0]\nkind = fcoe\n[port C/1]\n", BuildMultibootImage(tamra),
       {0x2E, 0xA2, 0x4F, 0x70, 0x72, 0x73, 0xB1, 0xA3, 0x97, 0x81}, "node.hba.utility.flash.enable=1\n", {}},
  };
  // Two rows at a time, each walk's cuts a few at a time.
  powerwalk::ForEach(std::size(rows), 2, [&](size_t r) {
    const Row &row = rows[r];
    SCOPED_TRACE(row.name);
    UpdateKind kind;
    kind.name = std::string("powerloss_") + row.name;
    kind.setUp = [&row](Sandbox &sb, const std::string &keys) {
      sb.setEnv("HBACORE_NO_SLEEP=1");
      if (!row.preferences.empty()) {
        const std::string stage = sb.workDir() + "/stage";
        ASSERT_EQ(hbatest::runCommand({"/bin/cp", "-a", hbatest::stageDir(), stage}).status, 0);
        std::ofstream(stage + "/pfadm.properties", std::ios::trunc) << row.preferences;
        sb.setStageDir(stage);
      }
      WriteBytes(sb.workDir() + "/mbi.bin", row.image);
      sb.writeFleet("[adapter C]\nmodel = HX80\nserial = SC\nsubsystem = 0x0410\n" + row.adapter + keys + row.ports);
    };
    kind.update = {"-t", "adapter", "updatecli", "Adapter_HX80_SC", "mbi.bin", "MBI"};
    kind.views = {{"-t", "adapter", "list"}, {"-t", "adapter", "-s", "flashinfo", "getcli", "Adapter_HX80_SC"}};
    kind.clock = row.clock;
    powerwalk::Walk(kind, CutsAt(row.writes, false));
  });
}

}  // namespace

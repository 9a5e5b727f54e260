// A simulated host of converged adapters for the manufacturing area tests:
// K/0 a first-family port (0x8021), O/0 an Orvia port (0x8031), T/0 a Tamra
// port (0x8041), each with its board configuration and the iSCSI, feature,
// user-information and configuration regions; B/0 a first-family port whose
// board configuration fails its checksum. Region contents come from files
// the fixture writes.
#pragma once

#include <string>
#include <vector>

#include "flash/FlashRegion.h"
#include "tests/cnacfg/cna_host_fixture.h"
#include "tests/fixtures/converged_regions.h"

namespace cnacfgtest {

using hbafixture::Bytes;

enum MfgPort { K0, O0, T0, B0, kMfgPorts };

inline Bytes K9TBoard(bool good = true) {
  Bytes b = hbafixture::K9TBoardConfig(1, 0x04121D7A, 0x10);
  const uint8_t mac[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  hbafixture::PutMacSlot(b, 0x800, 4, mac);
  hbafixture::SetWord(b, 0x1A0, 0x04121D7A);
  hbafixture::SetWord(b, 0xFFC, 0);
  hbafixture::SetWord(b, 0xFFC, 0u - hbafixture::WordSum(b, 4096) + (good ? 0 : 1));
  return b;
}

inline Bytes OrviaBoard() {
  Bytes b = hbafixture::OrviaBoardConfig(0, 0x04121D7A, 0x20);
  hbafixture::SetWord(b, 0x1810, 0x04121D7A);
  hbafixture::SetWord(b, 0x1C, 0);
  hbafixture::SetWord(b, 0x1C, 0u - hbafixture::WordSum(b, 20480));
  return b;
}

class MfgHost : public CnaHost {
 protected:
  // Lines added to the sections of K, O, T and B (fault scripts of a test),
  // further adapters after them, and the port count they bring.
  void Start(const std::string &k = "", const std::string &o = "", const std::string &t = "",
             const std::string &b = "", const std::string &more = "", uint32_t morePorts = 0) {
    const std::string k9t = File("k9t-board", K9TBoard()), bad = File("bad-board", K9TBoard(false)),
                      orvia = File("orvia-board", OrviaBoard());
    const std::string common =
        "subvendor = 0x1D7A\nsubsystem = 0x0412\n"
        "flash_layout = 0x71:0x5000, 0x6F:0x2000, 0x69:0x10000, 0x65:0x1000, 0x6E:0x800, 0xA6:0x100, 0x80:0xC00, "
        "0x93:0x400, 0x91:0x400\n";
    fleet_ = "[adapter K]\ndevice = 0x8021\n" + common + "region.0x71.file = " + k9t + "\n" + k +
             "[adapter O]\ndevice = 0x8031\n" + common + "region.0x71.file = " + orvia + "\n" + o +
             "[adapter T]\ndevice = 0x8041\n" + common + "region.0x71.file = " + orvia + "\n" + t +
             "[adapter B]\ndevice = 0x8021\n" + common + "region.0x71.file = " + bad + "\n" + b + more;
    StartHost("cnacfg-mfg-", fleet_.c_str(), kMfgPorts + morePorts);
  }
  std::string File(const std::string &name, const Bytes &b) {
    return dir_.Write(name, std::string(b.begin(), b.end()));
  }
  static Bytes Region(MfgPort p, uint32_t code) {
    uint32_t size = 0;
    EXPECT_EQ(GetOptionROMRegionSize(record(p), code, &size), 0u);
    Bytes b(size);
    EXPECT_EQ(getHBAOptionROMInfos(record(p), b.data(), size, code), 0u);
    return b;
  }
  // Every region of a port, to show a refusal left the flash alone.
  static std::vector<Bytes> Flash(MfgPort p) {
    std::vector<Bytes> all;
    for (uint32_t code : {0x71u, 0x6Fu, 0x69u, 0x65u, 0x6Eu, 0xA6u, 0x80u, 0x93u, 0x91u}) all.push_back(Region(p, code));
    return all;
  }
  std::string fleet_;
};

}  // namespace cnacfgtest

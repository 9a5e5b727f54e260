// The hosts the firmware update tests run on: the boards of each update
// family as fleet descriptions, their images, and what their regions hold
// after a run (for the tests of faults, cuts and records).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/support/sandbox.h"

namespace updatehosts {

using hbatest::RunResult;
using hbatest::Sandbox;
using hbatest::flash::Bytes;
using Args = std::vector<std::string>;

constexpr char kStars[] = "****************************************************\n";
// The answer of a failed update whose put-back did not take.
constexpr char kNotPutBack[] =
    "Failed, The adapter holds part of the new image; the same update run again completes it";

std::string ReadFile(const std::string &path);
void WriteBytes(const std::string &path, const Bytes &b);
std::string UpdateDoc(bool reboot, const std::string &message);
bool Succeeded(const RunResult &r);
// Whether a record of an update is left in the installation's tmp folder.
bool RecordLeft(const Sandbox &sb);
// What the adapter's region holds: its blob once written, else the bytes
// the fleet seeded it with.
std::string Region(const Sandbox &sb, const std::string &adapter, uint32_t code);
// The whole region of `size` bytes: what Region gives, the rest 0xFF.
std::string Whole(const Sandbox &sb, const std::string &adapter, uint32_t code, size_t size);
// The adapter's two image status headers, primary first.
std::string Headers(const Sandbox &sb, const std::string &adapter);
// The set the adapter starts from by its two image status headers: the
// active flag, then the newer generation, the primary on a tie.
int RunningSet(const Sandbox &sb, const std::string &adapter);
Bytes Header(bool active, uint16_t generation, uint32_t signature);

// The first dual-bank family's board (adapter V, serial SV).
extern const char kVarekLayout[];
extern const Args kVarekUpdate;
void VarekHost(Sandbox &sb, bool online, const std::string &keys = "");
// The second dual-bank family's board (adapter D, serial SD).
extern const Args kDovoUpdate;
hbatest::flash::IltSpec DovoSpec();
void DovoHost(Sandbox &sb, const std::string &keys = "", bool listed = true);
// The auxiliary image status headers of a board whose first copy of the
// board configuration is in use, as fleet keys.
std::string FirstBoardConfigCopy();
// The second family's board's two auxiliary image status headers.
std::string AuxHeaders(const Sandbox &sb);

// A board whose update writes its regions in place, one copy of each: the
// regions it writes in their order, each seeded whole from a file (so that
// a write that stores half of the new contents leaves old bytes behind).
struct InPlaceBoard {
  const char *name;
  std::string adapter;  // its name in the fleet
  Args update;
  std::string ids;      // the [adapter] keys of the board
  Bytes image;
  std::vector<std::pair<uint32_t, Bytes>> regions;  // code, contents before the update (the whole region)
  std::string otherRegions = "";                    // more of the layout, never written
  std::string ports = "";                           // the port sections, when the board needs its own
  // The leading regions of `regions` the update's record covers (0: all);
  // the rest are VPD copies their own step writes and restores.
  size_t recorded = 0;
  // Set: the installation's preferences, and a line of its supported
  // adapter list, of a private copy of the installation.
  std::string preferences = "", supported = "";
};

void InPlaceHost(Sandbox &sb, const InPlaceBoard &board, const std::string &keys);
// What each region the update writes holds: its blob once written, else
// what it was seeded with.
std::vector<std::string> Regions(const Sandbox &sb, const InPlaceBoard &board);
// The regions without what the clock writes: the time and checksum of the
// flash memo block (region 0x89) and of every image layout table ("ZILT")
// behind boot code.
std::vector<std::string> WithoutClock(std::vector<std::string> regions, const InPlaceBoard &board);
// Bytes of a region before an update: size bytes of fill.
Bytes Filled(size_t size, uint8_t fill);
// Contents at the start of a region, the rest of its size filled.
Bytes Padded(Bytes start, size_t size, uint8_t fill);

// The boards of the in-place updates: the second converged family (C,
// 0x8031), the 8 Gb board (P, 0x2532), the earliest and the first converged
// family (C, 0x8001 and 0x8021), the 16 Gb board (S, 0x2031), the third
// converged family (C, 0x8041).
InPlaceBoard ConvergedBoard();
InPlaceBoard Hx8Board();
std::vector<InPlaceBoard> FirstConvergedBoards();
InPlaceBoard SixteenBoard();
InPlaceBoard TamraBoard();

}  // namespace updatehosts

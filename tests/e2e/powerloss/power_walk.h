// The power-loss walk of an update: the update run once through on a host of
// its own (the reference), then once per cut with the power lost on one
// write, each cut checked on the host the next processes find.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace powerwalk {

using hbatest::Sandbox;
using Args = std::vector<std::string>;
// The simulated flash and NVRAM: every region and NVRAM blob by name, the
// fleet's region keys by line.
using Store = std::map<std::string, std::string>;

// The two image status headers of a dual-bank adapter and the regions of
// each set.
struct DualBank {
  std::string adapter;  // its name in the fleet
  uint32_t signature;   // of the main headers
  std::string seededPrimary, seededSecondary;  // the headers the fleet gives 0x95 and 0x96
  std::vector<uint32_t> primary, secondary;
  // Components kept in two copies apart from the sets, the auxiliary image
  // status choosing the one in use: {bitmap bit, first copy, second copy}.
  struct AuxComponent {
    int bit;
    uint32_t first, second;
  };
  std::vector<AuxComponent> aux;
};

struct UpdateKind {
  std::string name;  // names the hosts
  // Writes the fleet, with `keys` in the section of the adapter or port the
  // update writes, and every file the update reads.
  std::function<void(Sandbox &, const std::string &keys)> setUp;
  // Run before each update (what a commit takes in). What was staged
  // outlives a cut commit: the run after the cut commits it unstaged.
  std::vector<Args> stage;
  Args update;
  // The update's document when it runs through on the host as seeded;
  // empty: what it printed there (a success) on the reference host. Run
  // again after a cut it prints this, or, once the cut update had switched
  // sets, what a second uninterrupted run prints.
  std::string success;
  // Read commands (the adapter list, the flash information): after a cut
  // each one succeeds and shows what it showed before or after the update.
  std::vector<Args> views;
  // Blob name prefixes and byte ranges the clock writes (the memo block's
  // update time and its checksum), left out of comparisons.
  std::vector<std::pair<std::string, std::pair<size_t, size_t>>> clock;
  const DualBank *dualBank = nullptr;
  // An NVRAM commit: the port's current image in a store ("" while the
  // port holds its default image). After a cut it is the image before or
  // after the commit, sealed.
  std::function<std::string(const Store &)> currentNvram;
};

struct Cut {
  // The write the power is lost on: "@0x<code>" the first write of that
  // region (whichever region call writes it), else a call's first write.
  std::string at;
  bool switched;  // the update had made the written set active before it
  // Writes of that region that go through before the cut one.
  int passes = 0;
  // False for a cut between two table writes after the switch: the views
  // then read (succeed) without showing wholly the state before or after.
  bool settled = true;
};

// Runs work(0) .. work(count - 1), at most `threads` at a time, each on a
// thread of its own (the work is whole processes run one after another, on
// hosts of their own). The checks a thread makes report to the test as the
// main thread's do; a trace set outside does not reach them.
void ForEach(size_t count, size_t threads, const std::function<void(size_t)> &work);

Store ReadStore(const Sandbox &sb);
// The header of an image status region as the store holds it; `seeded`
// when no write has touched it.
std::string StatusHeader(const Store &store, const std::string &adapter, uint32_t code, const std::string &seeded);
// True when the 16 header bytes carry the signature and their words sum to 0.
bool HeaderValid(const std::string &header, uint32_t signature);
// 1 or 2: the set the adapter starts from by the two headers (the active
// flag, then the higher generation).
int ActiveSet(const std::string &primary, const std::string &secondary, uint32_t signature);

// 1 or 2: the copy of an auxiliary component (its bitmap bit) the
// auxiliary headers 0x125 and 0x126 make current; unwritten headers are the
// seeded ones (0x125 active, nothing flipped).
int AuxCopy(const Store &store, const std::string &adapter, int bit);

// A cut on the first write of each region.
std::vector<Cut> CutsAt(const std::vector<uint32_t> &codes, bool switched);
// Cuts on the write after `passes` earlier writes of each region: the
// tables written over a region the update wrote before.
std::vector<Cut> CutsAfter(const std::vector<uint32_t> &codes, bool switched, int passes, bool settled = true);
// An installation of the sandbox's own: the staged tree (linked, not
// copied) with these files added to its data folder.
void StageWithData(Sandbox &sb, const std::vector<std::pair<std::string, std::string>> &files);
// Writes a file an update reads.
void WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes);

// Walks the cuts; the checks report through gtest.
void Walk(const UpdateKind &kind, const std::vector<Cut> &cuts);

}  // namespace powerwalk

/*
 * Holds the single settings table that the beacon code reads and writes by row number, and a reset
 * that overwrites all of it at once.
 */
#include "diag/SwPortBeaconTable.h"

#include <cstring>

extern "C" {

// Until the reset runs, the command is 2, the frequency 5 and the duration 1; afterwards they are
// 1, 6 and 20.
SwPortBeaconRow UserSwPortBeaconParam[5] = {
    {"-BC", "--BeaconCmd", "2"},  {"-FM", "--FlashMode", "1"}, {"-CP", "--Capability", "3"},
    {"-FQ", "--Frequency", "5"}, {"-DR", "--Duration", "1"},
};

int InitializUserSwPortBeaconTable(void) {
  static const SwPortBeaconRow kReset[5] = {
      {"-BC", "--BeaconCmd", "1"},  {"-FM", "--FlashMode", "1"}, {"-CP", "--Capability", "3"},
      {"-FQ", "--Frequency", "6"}, {"-DR", "--Duration", "20"},
  };
  memcpy(UserSwPortBeaconParam, kReset, sizeof kReset);
  return 0;
}

}  // extern "C"

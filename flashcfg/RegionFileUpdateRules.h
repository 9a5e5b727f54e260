// The all-port region update behind the library's all-adapter table
// commands, with the points where those commands differ.
#pragma once

#include <cstdint>

namespace fwregion {

struct AllPortRules {
  const char *caller;      // for the log
  bool skipMaintenance;    // ports in maintenance mode are passed over silently
  bool hbaElements;        // XML: each reported port inside an HBA element
  bool namesByRegion;      // table name, failure status and progress text by
                           // the region (preload or not), else by template kind
  bool compileReadErrors;  // compile refusals other than 1, 11, 13 and 35
                           // reported with the read error text
};

// Every port of the local device list (regions 0x13, 0x2B and 0x41; other
// regions pass every port over): each reported on its own; the status of the
// last port handled (0 when every port was passed over), 8 no ports, 1 or 13
// the file; 350 or 360 a failed write.
uint32_t UpdateRegionOnAllPorts(uint32_t region, const char *path, const AllPortRules &rules);

}  // namespace fwregion

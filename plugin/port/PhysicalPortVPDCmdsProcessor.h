// The vpd namespace under port (-s vpd): a port's Vital Product Data read
// through the library and shown keyword by keyword under its description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "plugin/runtime/VerbTable.h"

class PhysicalPortVPDCmdsProcessor : public TableNamespace {
 public:
  PhysicalPortVPDCmdsProcessor(HBA_NAMESPACE_PARAMS);


  // 0; the resolver's status; 19 no library output file; 41 the VPD read
  // failed; 42 no memory; 60 maintenance mode.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);

  void DisplayError(CmdStatus status, int mode);
  void DisplayVPDInfo(const uint8_t *image, size_t length, int mode);
};

// Keyword to value text, in byte order of the keywords; the last occurrence
// of a keyword wins.
typedef std::map<std::string, std::string> VpdKeywordMap;

// The keywords of an image: the identifier string as "PI", every keyword
// item by its two letters (RV and RW by their first value byte in hex).
// The walk ends at the end tag, at the image's length, or at an item that
// would run past it (which is left out).
void MapVpdData(const uint8_t *image, size_t length, VpdKeywordMap &map);

// The fwdump namespace under port (-s fwdump): a port's firmware dump read
// through the library and written, byte for byte, to a file the user names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "plugin/runtime/VerbTable.h"

class PhysicalPortFwDumpCmdsProcessor : public TableNamespace {
 public:
  PhysicalPortFwDumpCmdsProcessor(HBA_NAMESPACE_PARAMS);


  // Words: the port identifier and the file to write. 0; the resolver's
  // status; 4 no file name; 19 the library output file or the dump file
  // could not be written; 46 no dump handed over; the mapped library status.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);

  void DisplayError(CmdStatus status, int mode);
  void DisplayFwDumpInfo(int mode);

 private:
  // The result: one "FwDumpInfo" structure with the message.
  void ShowMessage(const char *function, const char *text, int mode);
};

// The plug-in status of a failed dump read.
CmdStatus FwDumpStatusFromLibrary(uint32_t status);

// Writes the bytes as the whole new contents of path: a temporary file in
// path's directory, then renamed over it, so an existing file is replaced
// only by a complete copy. 0, or 19 (nothing left behind) when the directory
// is missing or a write, the close or the rename failed.
CmdStatus WriteDumpFile(const std::string &path, const uint8_t *data, size_t length);

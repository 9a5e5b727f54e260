// The dmi namespace under port (-s dmi): a port's transceiver memory decoded
// or as hex, saved to a file, and the module's firmware update.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/port/PortChildNamespace.h"

class PhysicalPortDMICmdsProcessor : public PortChildNamespace {
 public:
  PhysicalPortDMICmdsProcessor(HBA_NAMESPACE_PARAMS);

  // 0; the resolver's status; 8 no module data; 13 read failed; 19 no
  // library output file; 60 maintenance mode.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);
  CmdStatus CmdGetRawCommon(CmdWords &words, int mode);
  // Words: port, file, "Binary" or "Text". 0; 6 a word missing; 13 another
  // mode word; the library's refusal mapped.
  CmdStatus CmdSaveCommon(CmdWords &words, int mode);
  // Words: port, image file, vendor word. 0; 6 a word missing; 19 no image
  // file; 58 another vendor; 35 not the adapter family; 45 driver without the
  // feature; the library's refusal mapped.
  CmdStatus CmdUpdateCommon(CmdWords &words, int mode);

  void DisplayError(CmdStatus status, int mode);
  void DisplaySfpSave(CmdStatus status, int mode);
  void DisplaySfpUpdate(CmdStatus status, int mode);
  // Each answers 8 (and shows "Failed, Data not available") for an all-zero
  // image, else 0.
  CmdStatus DisplayDMIInfo(int mode, const uint8_t *page);
  CmdStatus DisplayRawDMIInfo(int mode, const uint8_t *page);

 private:
  // Resolve, then read the image under the library bracket: 0 or the
  // status already shown.
  CmdStatus ReadPage(const char *fn, CmdWords &words, int mode, uint8_t *page);
  // A structure with its message only.
  void DisplayMessage(const char *fn, const char *structure, const char *text, int mode);
  // The opening shared by both data displays, up to the list's structure,
  // and its closing.
  void BeginDmiData(const char *fn);
  void EndDmiData();
};

// The plug-in status of a failed save and of a failed update by the
// library's status.
CmdStatus SfpSaveStatusFromLibrary(uint32_t status);
CmdStatus SfpUpdateStatusFromLibrary(uint32_t status);

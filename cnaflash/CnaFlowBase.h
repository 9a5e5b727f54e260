// The frame of a converged multiboot update flow: its one message and the
// engine output around it, the image file, the flash layout, the current
// boot code, the combined buffer and the announcement before the writes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/AdapterChangeLock.h"
#include "core/SdmDevice.h"
#include "flash/DualBankSteps.h"
#include "flash/FlashComponentsVersion.h"
#include "flash/FlashImageVersion.h"
#include "flash/FlashRegion.h"
#include "flash/ImageLayoutTable.h"
#include "flash/RegionJournal.h"
#include "flash/UpdateReport.h"

namespace hbacore {
namespace cna {

class FlowBase {
 protected:
  // kind: the update the record of the flow's writes names.
  FlowBase(SDMDevice *device, const char *path, uint16_t resetDisable, const char *name, PendingKind kind);

  // Ends the flow with a status; 0x20000100 (written, reset held back) is
  // reported as success and returned as it is.
  uint32_t done(uint32_t status);
  // The status with its message (the VPD status becomes 39).
  uint32_t fail(uint32_t status, const std::string &text);
  // As fail, after "Failed" in text mode.
  uint32_t refuse(uint32_t status, const std::string &text);
  // A failed check of the image's table: the validator's status with its
  // message; detailed gives 452, 453, 505 and 507 their own texts.
  uint32_t refuseTable(int status, bool detailed);
  // Refuses a component (with the table behind boot code) of need bytes
  // for a region of size bytes: 34, nothing written.
  uint32_t refuseOversize(uint32_t code, uint32_t need, uint32_t size);
  // The image file not probed or read whole (fail or refuse, by its kind).
  uint32_t fileFailure(ImageFile result);
  // The message after the region walk: the VPD failure, the reboot or the
  // saved texts.
  void finalMessage(bool vpdFailed, bool reboot);
  // "HBA %u (%s)(ssdid=0x%x ssvid=0x%x)!" of this adapter.
  std::string ids() const;

  // Virtual port, image file, combine target, flash layout, combined buffer
  // and the current boot code region (bootCodeText names it in the failure
  // message; NULL reads none): 0 or the failure already reported. Once the
  // file is read the flow holds the adapter's change lock to its end.
  uint32_t load(uint16_t chipRevision, const char *bootCodeText);
  // "Success", the updating message, and the image buffer released.
  void announce();
  // "Failed" and the message of a region write the adapter answered st.
  void writeFailed(uint32_t st);
  // Carries the BIOS defaults of the adapter's current boot code (padded
  // with 0xFF to size when shorter) into the new one of size bytes; false
  // after reporting the failure.
  bool keepBiosDefaults(std::vector<uint8_t> &current, uint8_t *fresh, uint32_t size);
  // The region entries of the combined buffer's table in table order (the
  // timestamp entry left out; an index without an entry too).
  std::vector<const ILT_Region_t *> combinedEntries() const;
  // Reads size bytes of a region the update will write, before the first
  // write (plainWrite: with the library's plain region write): 0, or 36
  // reported (nothing written).
  uint32_t keepRegion(uint32_t code, uint32_t size, bool plainWrite = false);
  // Every region written (or tried) gets its old contents back through
  // write; logged.
  void putBack(const RegionJournal::Write &write);

  SDMDevice *d_;
  std::string path_;
  uint16_t resetDisable_;
  const char *name_;
  UpdateReport report_;
  std::string model_;
  uint32_t ssdid_ = 0, ssvid_ = 0;
  SubSystemInfo target_{};
  std::vector<uint8_t> image_, combined_, bootCode_;
  std::vector<RegionEntry> layout_;
  SFlashImageVersion versions_{};
  int16_t cardType_ = -1;
  uint32_t vpd_ = 0;
  bool multiPort_ = false;
  std::unique_ptr<AdapterChangeLock> lock_;
  // What each region the update writes held before it.
  RegionJournal journal_;
};

}  // namespace cna
}  // namespace hbacore

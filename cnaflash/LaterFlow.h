// The region walk the second and third converged families share: the
// saved boot code whose BIOS defaults the new one keeps, the check that
// every component fits the bytes its write sends, the walk over the update
// sequence and the count of regions written against the components the
// image holds for this adapter. Every region the update writes (the
// components, the flash memo block, the VPD) is read before the first
// write and read back after its own; a failure gives every region written
// its old contents back before it is answered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cnaflash/CnaFlowBase.h"
#include "flash/ImageLayoutTable.h"

namespace hbacore {
namespace cna {

// One region code of a family's walk.
struct LaterStep {
  uint32_t code;
  const char *progress;
  uint32_t failure;       // the walk's status when its write fails
  bool withTable;         // the layout table goes right behind the component
  const char *ruleLog;    // set: the chip-revision rule must accept the entry; the log of a rejected one
  uint32_t bufferLimit;   // not 0: the write sends at most this many bytes (boot code)
  bool plainWrite;        // written without taking over the reset-disabled answer
};

class LaterFlow : public FlowBase {
 protected:
  LaterFlow(SDMDevice *device, const char *path, uint16_t resetDisable, const char *name, PendingKind kind,
            const LaterStep *steps, size_t stepCount, bool stickyReset, bool lockdownMessage)
      : FlowBase(device, path, resetDisable, name, kind),
        reset_(resetDisable),
        steps_(steps),
        stepCount_(stepCount),
        sticky_(stickyReset),
        lockdown_(lockdownMessage) {}

  // Reads the current content of every layout region of code (at most the
  // step's buffer limit) for its BIOS defaults: 0, or 36 / 115 reported
  // with text (which names the instance and model).
  uint32_t saveBootCode(uint32_t code, const char *text);
  // Counts the entries the walk writes and refuses (34, nothing written) a
  // component that with its table does not fit the bytes its write sends.
  uint32_t checkFit();
  // Writes the sequence's codes that have a step, waits afterWalk seconds
  // and checks that every counted component was written: 0 or 34 (the
  // message set).
  uint32_t walk(uint32_t afterWalk);
  // Log, message and VPD status of a VPD region the layout lacks.
  void vpdRegionMissing();
  // Reads every region the walk writes, and those of others the layout
  // holds (written after the walk), before anything is written: 0, or 36
  // reported (nothing written).
  uint32_t keepRegions(const std::vector<uint32_t> &others);
  // The flash memo block rewritten from what it held before with the new
  // versions: true written and read back, or not written (no region, no
  // room for a record: logged); false when the write failed or did not
  // read back.
  bool writeMemo(uint32_t region);
  // One VPD region rewritten from what it held before with the new
  // versions (resetDisable as its write takes it): 0 written and read back;
  // else the keyword status with nothing written, or (*notStored set) the
  // write's failure or a region that does not read back as written.
  uint32_t writeVpd(uint32_t region, uint16_t resetDisable, bool *notStored);
  // A failure after the walk: every region written gets its old contents
  // back; 34 with the message.
  uint32_t failWritten(const std::string &text);

  uint16_t chipRev_ = 0;
  uint16_t reset_;
  uint32_t sequence_[16] = {0};

 private:
  const LaterStep *step(uint32_t code) const;
  bool used(const ILT_Region_t *e, const LaterStep &s) const;
  uint32_t bufferSize(const LaterStep &s, uint32_t regionSize) const {
    return s.bufferLimit && s.bufferLimit < regionSize ? s.bufferLimit : regionSize;
  }
  // One region write as the step makes it (a code without a step as a VPD
  // or memo block write).
  uint32_t write(uint32_t code, uint8_t *data, uint32_t size);
  RegionJournal::Write writer() {
    return [this](uint32_t code, uint8_t *data, uint32_t size) { return write(code, data, size); };
  }

  const LaterStep *steps_;
  size_t stepCount_;
  bool sticky_, lockdown_;
  std::map<uint32_t, std::vector<uint8_t>> saved_;
  int updated_ = 0, required_ = 0;
  uint16_t vpdReset_ = 0;  // the reset option of the VPD write under way
};

}  // namespace cna
}  // namespace hbacore

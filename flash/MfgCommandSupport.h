// What the manufacturing, wizard and payload commands share: the input file
// check, the model texts of a port, the grouping of consecutive ports into
// adapters by serial number, the port filters of the all-adapter commands
// and file-name parts built from adapter texts.
#pragma once

#include <cstdint>
#include <string>

#include "core/SdmDevice.h"

namespace hbacore {
namespace mfg {

constexpr uint32_t kResetDisabled = 0x20000100u;
constexpr uint16_t kAnySubsystem = 0xFFFF;

// The device list's first port, or NULL after printing the no-adapter text.
SDMDevice *FirstPortOrSay();
// 0 with the size of a readable, non-empty file; 1 it cannot be opened, 13
// it cannot be measured or is empty (each with its text).
uint32_t CheckInputFile(const char *path, long *size = nullptr);
// The whole file; 2 it cannot be opened, 6 it reads short (with the texts).
uint32_t ReadInputFile(const char *path, long size, std::string &content);
// The stored model text and the display model.
std::string StoredModel(const SDMDevice *d);
std::string DisplayModel(const SDMDevice *d);
std::string SerialNumber(SDMDevice *d);
// A text that stays one path component: every character outside
// [A-Za-z0-9_-] becomes '_'.
std::string FileNamePart(const std::string &text);
// The port's PCI subsystem device id passes filter (0xFFFF: every port).
bool PassesFilter(const SDMDevice *d, uint32_t filter);
// The port carries its adapter's flash update (status 1 or 3).
bool CarriesFlashUpdate(SDMDevice *d);
std::string WwpnText(const SDMDevice *d);

// The outcome of one command over several ports: the failure status when
// any port failed, else 201 when any port was written with its reset held
// back (the reboot stays asked for whatever later ports answered), else the
// last port's status.
class PortOutcomes {
 public:
  explicit PortOutcomes(uint32_t none = 0) : last_(none) {}
  void Add(uint32_t status) {
    last_ = status;
    if (status == 201) reboot_ = true;
    else if (status != 0) failed_ = true;
  }
  uint32_t Result(uint32_t failure) const { return failed_ ? failure : reboot_ ? 201 : last_; }

 private:
  uint32_t last_;
  bool failed_ = false, reboot_ = false;
};

// Consecutive ports with the same serial number (any case) are one adapter.
class AdapterGroups {
 public:
  // True for the first port of an adapter; the port's serial becomes the
  // previous one.
  bool First(SDMDevice *d) {
    const std::string serial = SerialNumber(d);
    const bool first = !Same(serial, previous_);
    previous_ = serial;
    return first;
  }

 private:
  static bool Same(const std::string &a, const std::string &b);
  std::string previous_;
};

}  // namespace mfg
}  // namespace hbacore

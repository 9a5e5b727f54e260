// Saving persistent bindings into the driver's store, unbinding, and the
// automatic binding of unbound targets, with their console and XML reports.
#pragma once

#include <cstdint>

#include "core/AdapterChangeLock.h"
#include "core/SdmDevice.h"
#include "targets/StoreFiles.h"

struct HBAParamsInfo;

extern "C" {

// Every operation below that changes a port's stored bindings or LUN masks
// is one edit of the store (hbacore::StoreEdit) from its first read of the
// store to its last write; while another process changes the adapter or the
// store it fails with its failure status and, where it reports, the busy
// text. The binding list of a save is the caller's: a caller that fills it
// from the store and then saves it holds a StoreEdit from the read to the
// save.

// ---- saving ----
// Checks the binding list's ids first (110, 111), then stages the port's
// targets from it and writes the port's target and LUN data, keeping the
// LUN masks the store holds for its targets; a refused or failed save leaves
// the target records as they were.
int saveTargetPersistentData(SDMDevice *device);
int saveTargetData(SDMDevice *device, int unused);
int saveTargetDataOld(SDMDevice *device);
int updateTargetPersistentBindingList(SDMDevice *device);
int updateTargetPersistentList(SDMDevice *device);
int updateBindingEntriesFromCmdLine(SDMDevice *device, int byName);
// Binds the boot target of the port's boot settings (selectable boot on, a
// discovered boot port name) to the settings' target id and saves the port's
// bindings; without such a target it only reports loading the stored
// bindings (116 when there are none). The binding list is emptied on return.
int UpdateBindingEntryWithBootSettings(SDMDevice *device, const HBAParamsInfo *boot);
int runDynamicUpdate(void);

// ---- unbinding ----
int UnbindSingleTarget(SDMDevice *device, const uint8_t *nodeName);
int UnbindTargetByNodeName(SDMDevice *device, SDMTarget *unused);
int UnbindAllTargetsSpecificHBA(SDMDevice *device, int unused);
int UnbindAllTargetsSingleHBA(SDMDevice *device);
int UnbindAllTargetsAllHBAs(void);
int removeAllTargetPersistentDataSpecificHBA(SDMDevice *device);
int DeleteAllTargetPersistentBindingAllHBAs(void);
int unbindSpecificTargetPerHBA(SDMDevice *device, const uint8_t *name);
int removeTargetPersistentDataSpecificTarget3(SDMDevice *device, const uint8_t *nodeName);

// ---- automatic binding ----
int AddDevicesToHBABindingList(SDMDevice *device, int byName);
int AutoConfigureTargetPersistentBinding(SDMDevice *device);
int AutoConfigureTargetPersistentBindingAllHBAs(void);
int DetectFailOverConfigBySBMAllHBAs(void);
int DetectFailOverConfigBySBMSpecificHBA(SDMDevice *device);

}  // extern "C"

namespace hbacore {
// Texts shared by the binding and LUN operations.
extern const char kAdapterNotFound[];
// The status of a change refused because another process changes the
// adapter, where the operation has no failure status of its own (that of a
// failed store write).
constexpr int kChangeRefused = -1;
extern const char kNoMemory[];
extern const char kUnreadable[];
// One report of the binding and LUN operations: an XML status (the given
// status, the text or none, reboot, wrappers) when XML output is on, else
// the text (nothing when NULL) on the console.
void BindingReport(int xmlStatus, const char *text, int reboot, int header = 1, int footer = 1);
// One edit of a port's stored bindings and LUN masks: the adapter's change
// lock, then the option store's (which other adapters' ports share), held
// from the first read of the store to the last write. Edits nest.
class StoreEdit {
 public:
  explicit StoreEdit(SDMDevice *device) : adapter_(device), store_(adapter_.held()) {}
  // False while another process changes the adapter or the store (or for no
  // device): the edit is refused.
  bool held() const { return adapter_.held() && store_.held(); }

 private:
  AdapterChangeLock adapter_;
  fo_files::StoreLock store_;
};
// The text formatted with the instance and the port's WWPN in that order.
void FormatWithPort(char *out, size_t size, const char *format, const SDMDevice *device);
// The staged members of a port's targets and LUNs, put back by Restore.
class StagedTargets {
 public:
  explicit StagedTargets(SDMDevice *device);
  ~StagedTargets();
  StagedTargets(const StagedTargets &) = delete;
  StagedTargets &operator=(const StagedTargets &) = delete;
  void Restore();

 private:
  struct Impl;
  Impl *impl_;
};
}  // namespace hbacore

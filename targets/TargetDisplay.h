// The engine's displays of discovered targets: one target's information
// block, the targets of a port or of all ports, one target picked by port
// and target selectors, a short target header, a target's SAN congestion
// block and the list of targets congestion management reports as slow.
// Text goes to the engine's print sink, XML to the engine's emitters when
// bXmlOutPut is set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/SdmDevice.h"

extern "C" {

void GetDeviceTypeStr(const SDMTarget *target, char *buffer, size_t size);
int PrintSingleTargetInformation(SDMDevice *device, SDMTarget *target, int detail);
// 8 NULL device, 121 chip family without the short listing, 119 no targets.
int PrintTargetInformation(SDMDevice *device, int detail);
int PrintATarget(SDMDevice *device, SDMTarget *target, int detail);
void PrintTargetHeader(SDMDevice *device, SDMTarget *target);
int DisplayAllHBATargetInfo(int detail);
int DisplayHBATargetInfoByDevWWPN(const uint8_t *wwpn, int detail);
int DisplayHBATargetInfoByDevNum(uint32_t instance, int detail);
int DisplaySpecificTargetInfo(SDMDevice *device, const uint8_t *key, int keyIsWwpn, int detail);
int DisplaySingleTargetInformationByDevNumAndTargetPortID(uint32_t instance, const uint8_t *portId);
int DisplaySingleTargetInformationByDevNumAndTargetWWPN(uint32_t instance, const uint8_t *wwpn);
int DisplaySingleTargetInformationByDevWWPNAndTargetPortID(const uint8_t *deviceWwpn, const uint8_t *portId);
int DisplaySingleTargetInformationByDevWWPNAndTargetWWPN(const uint8_t *deviceWwpn, const uint8_t *wwpn);
// 0 online (or NULL arguments), 119 offline.
int SANCongestionTargetInfo(SDMDevice *device, SDMTarget *target);
int ListAdapterSanCongMgmtSlowDevices(SDMDevice *device, int selector);

}  // extern "C"

namespace hbacore {

// Members of a target record the displays read.
struct TargetView {
  explicit TargetView(const SDMTarget *t) : t_(t) {}
  bool online() const;
  bool nvmeInfo() const;          // TargetFlags bit 11
  bool nvmePresentation() const;  // bit 11, or the driver's target type 2
  uint16_t congestionMgmtState() const;
  uint8_t congestionState() const;
  uint8_t linkIntegrityEvents() const;
  uint8_t virtualLaneState() const;
  uint8_t throttlingMode() const;
  uint32_t secondsSinceEvent() const;
  std::string vendor() const;
  std::string product() const;
  std::string revision() const;  // FWRevision for NVMe presentation
  std::string nqn() const;
  uint16_t controllerId() const;
  std::string serial() const;

 private:
  const SDMTarget *t_;
};

// Remote type, session state and secure mode of an online target, from the
// driver's remote-port records when it has them, else its secure-port ones.
struct TargetRemoteText {
  const char *type;
  const char *session;
  const char *secure;
};
TargetRemoteText TargetRemote(SDMDevice *device, SDMTarget *target);
// I/O throttling and virtual lane of an online target.
const char *TargetThrottlingText(SDMDevice *device, const SDMTarget *target);
const char *TargetVirtualLaneText(SDMDevice *device, const SDMTarget *target);

}  // namespace hbacore

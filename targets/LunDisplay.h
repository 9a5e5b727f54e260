// The engine's displays of LUNs: one LUN's block, the LUN list of one
// target, the LUNs of one port or of all ports and the selectors that pick
// port, target and LUN; with the SCSI peripheral helpers and LUN type names
// the XML elements share.
#pragma once

#include <cstdint>
#include <string>

#include "core/SdmDevice.h"

extern "C" {

uint8_t getPerQualType(uint8_t peripheral);
uint8_t getDeviceType(uint8_t peripheral);
const char *getLUNTypeString(uint8_t deviceType);
// The id of the target's first LUN; 118 without LUNs, 119 for NULL.
int RetrieveFirstLUNOfTarget(const SDMTarget *target);
void DisplayLunInfo(const SDMLun *lun, int shortForm);
void DisplayLunList(SDMDevice *device, SDMTarget *target, const SDMLun *lun);
void DisplayTargetLUNHeader(const SDMTarget *target);
// 8 NULL device, 119 NULL target, 118 no LUNs, else 0.
int DisplayTargetLunList(SDMDevice *device, SDMTarget *target);
void DisplayLunQoSInfo(const SDMLun *lun, uint32_t qos);
int DisplaySingleHBAAllLunsByWWPN(const uint8_t *wwpn);
int DisplaySingleHBAAllLunsByDevNum(uint32_t instance);
int DisplayALLHBAsAllTargetsAllLuns(void);
int DisplaySingleHBASingleTargetAllLunsByWWPNAndTargetPortID(const uint8_t *wwpn, const uint8_t *portId);
int DisplaySingleHBASingleTargetAllLunsByWWPNAndTargetWWPN(const uint8_t *wwpn, const uint8_t *targetWwpn);
int DisplaySingleHBASingleTargetAllLunsByDevNumAndTargetPortID(uint32_t instance, const uint8_t *portId);
int DisplaySingleHBASingleTargetAllLunsByDevNumAndTargetWWPN(uint32_t instance, const uint8_t *targetWwpn);
int DisplaySingleHBASingleTargetSingleLunsByDevWWPNAndTargetPortID(const uint8_t *wwpn, const uint8_t *portId,
                                                                    uint32_t lunId);
int DisplaySingleHBASingleTargetSingleLunsByDevWWPNAndTargetWWPN(const uint8_t *wwpn, const uint8_t *targetWwpn,
                                                                  uint32_t lunId);
int DisplaySingleHBASingleTargetSingleLunsByDevNumAndTargetPortID(uint32_t instance, const uint8_t *portId,
                                                                   uint32_t lunId);
int DisplaySingleHBASingleTargetSingleLunsByDevNumAndTargetWWPN(uint32_t instance, const uint8_t *targetWwpn,
                                                                 uint32_t lunId);

}  // extern "C"

namespace hbacore {
// The LUN's size as the displays write it ("999.00 MB", "0.98 GB"); empty
// when it is unknown (a controller LUN, no block length, size 0).
std::string LunSizeText(const SDMLun *lun);
// A size in megabytes as "%.2f MB" below 1000, else as "%.2f GB".
std::string MegabytesText(uint32_t megabytes);
// The first LunWWULNSize identifier bytes (at most the 32 the record holds)
// as hex pairs joined by ':'; empty when there are none.
std::string LunWwulnText(const SDMLun *lun);
}  // namespace hbacore

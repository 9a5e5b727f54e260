// Multiboot image update of the Dovo family (chip family 27) while the
// adapter stays in service: every component written into the image set the
// adapter does not start from (by its image status headers, whatever the
// driver names), inside the adapter library's flash update session,
// each region read back; then the flash memo block of that set, the image
// status (and the auxiliary image status when the FC board configuration
// was written) and the online activation. The switch of the two status
// pairs is recorded on the host before its first write (flash/PendingUpdate.h):
// a cut in it is settled by the next command, which finishes it once the
// written set is active and puts the headers back otherwise. Also the
// family's region list, its image combiner and its flash memo block writer.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flash/FlashComponentsVersion.h"
#include "flash/ImageLayoutTable.h"

extern "C" {

// 0 written and activated; 201 reboot needed; 523 the activation asks for a
// reboot; 8 no device; 286; 11; 1203; 1, 33, 115; 38 layout unreadable; 36
// running set unknown or its boot code or board configuration unreadable;
// the validation statuses (450, 505-507, 520-522, 34); 34 a request for
// anything but the whole image; 525 another session; 524 the session could
// not be started, or, with nothing written, not ended or the activation
// failed (with the set switched these answer 201: the new set is the one
// the adapter starts from); 458, 459, 466, 467, 510-512, 527-533 a region;
// 203, 204 image status (with 204, the board configuration copy's switch
// failed, the image set switch is undone; where the headers cannot be put
// back the switch is finished when the written set is active, else the
// record stays for the next command); VAREK_UPDATE_NOTHING_WRITTEN an earlier
// update's record that cannot be settled; the memo block's or the version
// reader's status.
// Nothing is written unless the whole image passed.
uint32_t DovoOnlineFlashUpdate(SDMDevice *device, const char *path, uint16_t disableReset);

// A step the update runs once every region of the written set is in and
// verified, before the image status makes that set active: the set written
// (1 or 2) and the context given with it. 0 goes on; any other status ends
// the update with it, the running set left active. One step per process,
// NULL none; the update's caller sets it around the update.
typedef uint32_t (*DovoBeforeActivationStep)(SDMDevice *device, uint32_t set, void *context);
void SetDovoBeforeActivationStep(DovoBeforeActivationStep step, void *context);

// Clears count words, then the sixteen codes of set 1 or 2 (seq holds 16).
void InitOnlineFlashUpdateSequenceForDovoAdapter(uint32_t *seq, uint32_t count, uint16_t chipRevision,
                                                 uint32_t imageSet);

// Components of the card type and chip revision combined (copies bounded
// by imageLength), or the low byte of the first failing copy.
uint32_t CombineDovoImageComponentsInBuffer(uint8_t *buffer, const uint8_t *image, uint16_t count, int16_t cardType,
                                            const SubSystemInfo *info, uint16_t chipRevision, uint32_t imageLength);
int CombineDovoImage(uint8_t *buffer, const ILT_Region_t *entry, const uint8_t *image, const SubSystemInfo *info,
                     uint32_t imageLength);
// Copy and stamp with the adapter's identity: 1 done, 0 refused.
int UpdateFWAPreloadImageRegion(uint8_t *buffer, const uint8_t *image, const ILT_Region_t *entry,
                                const SubSystemInfo *info, uint32_t imageLength);
int UpdateFCBoardCfgImageRegion(uint8_t *buffer, const uint8_t *image, const ILT_Region_t *entry,
                                const SubSystemInfo *info, uint32_t imageLength);
int UpdatePEPBoardCfgImageRegion(uint8_t *buffer, const uint8_t *image, const ILT_Region_t *entry,
                                 const SubSystemInfo *info, uint32_t imageLength);

// The flash memo block of the set not running (0x124 while the primary set
// runs, 0xDF while the secondary does): 0; 8; the region's status; 526.
int UpdateDovoFlashMemoBlockRegion(SDMDevice *device, const SFlashComponentsVersion *versions);

}  // extern "C"

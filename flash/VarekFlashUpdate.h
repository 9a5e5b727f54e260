// Multiboot image updates of the Varek family (chip family 25): the offline
// flow, which writes the primary image set through the ordinary region
// writes (the secondary one while the adapter starts from the primary) and
// makes it active at the next reset, and the online flow, which
// writes the set not running inside the adapter library's flash update
// session, verifies each region and activates the new images at once when
// nothing needs a reboot. Also the component copies into the combined flash
// buffer and the image status decisions both flows take.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flash/FlashComponentsVersion.h"
#include "flash/ImageLayoutTable.h"

extern "C" {

enum : uint32_t {
  VAREK_UPDATE_REBOOT = 201,            // done; the new images run after a reboot
  VAREK_UPDATE_ACTIVATE_REBOOT = 523,   // done; the activation asks for a reboot
  VAREK_UPDATE_ACTIVATE_FAILED = 524,
  VAREK_UPDATE_SESSION_OPEN = 525,
  VAREK_UPDATE_NOTHING_WRITTEN = 34,
};

// Offline update: 0 (also with VPD errors); 8 no device; 286 virtual port;
// 1, 33 file; 38 flash layout unreadable; 36 boot code unreadable; 115;
// the validation statuses (450, 505-507, 520-522, 34); 34 a request for
// anything but the whole image; 510, 458, 511, 459, 467 a region write; 514
// an image status write. Nothing is written unless the whole image passed.
uint32_t VarekFlashUpdate(SDMDevice *device, const char *path, uint16_t disableReset);
// Online update: 0 written and activated; 201 reboot needed (also when,
// the image status switched, the session would not end or the activation
// failed: the new set is the one the adapter starts from); 523 the
// activation asks for a reboot; the offline flow's refusals; 11 subsystem
// ids differ from the NVRAM; 1203 no online update; 525 another session;
// 524 the session could not be started; 510-515, 458, 459, 467 writes.
uint32_t VarekOnlineFlashUpdate(SDMDevice *device, const char *path, uint16_t disableReset);

// 0 when the adapter library offers online updates (capability 2, 4 or 8),
// else 1203; 8 no device (capability untouched).
uint32_t CheckFlashUpdateCapabilities(SDMDevice *device, uint64_t *capability);
// The active flag and generation of one image status region (0x95, 0x96,
// 0x125, 0x126); stores them only when the record is active. 0; 8; 36 other
// region; 0xFFFFFFFF unreadable; 35 invalid record.
uint32_t GetAdapterFlashActiveRegionInfo(SDMDevice *device, uint32_t region, uint8_t *active, uint16_t *generation);

// Component copies into the combined buffer (both buffers hold imageLength
// bytes; every copy is bounded by it). Components of the card type and chip
// revision combined, or the low byte of the first failing copy; the table
// is then copied to the buffer with a fresh timestamp.
uint32_t CombineVarekImageComponentsInBuffer(uint8_t *buffer, const uint8_t *image, uint16_t count, int16_t cardType,
                                             const SubSystemInfo *info, uint16_t chipRevision, uint32_t imageLength);
// 0 copied (or a code without a copy); -32 firmware, -27 boot code, -30
// trunking PEP firmware, -26 signature, -28 PEP firmware, -31 PEP SoftROM.
int CombineVarekImage(uint8_t *buffer, const ILT_Region_t *entry, const uint8_t *image, const SubSystemInfo *info,
                      uint32_t imageLength);
// 1 copied; 0 for a null pointer or a component outside imageLength.
int UpdateGenericImageRegion(uint8_t *buffer, const uint8_t *image, const ILT_Region_t *entry, uint32_t imageLength);

// Image status of one copy as the flows judge it: mask 0 or 1 for a valid
// record, 2 for a missing, unreadable or invalid one.
// Offline: 1 when both headers are to be rewritten so that the primary set
// becomes active, with the new generation numbers.
int VarekOfflineStatusDecision(uint8_t primaryMask, uint16_t primaryGen, uint8_t secondaryMask,
                               uint16_t secondaryGen, uint16_t *newPrimaryGen, uint16_t *newSecondaryGen);
// Online: the set to write (1 or 2) and its new generation number. The
// set the adapter starts from is never the one chosen while the flash holds
// the secondary status region and the secondary copy of every region
// written (secondaryWritable): equal masks and generations, or a valid
// primary beside an invalid secondary, then give set 2.
uint8_t VarekOnlineSetChoice(uint8_t primaryMask, uint16_t primaryGen, uint8_t secondaryMask, uint16_t secondaryGen,
                             uint8_t secondaryWritable, uint16_t *newGen);

}  // extern "C"

/* Virtual SANs of a physical port: creation, deletion, binding of its
 * virtual ports and the read-out of one VSAN by index. The port keeps its
 * VSAN ids in `vsans` (comma list) and takes at most `max_vsans` (16); a
 * virtual port's `vsan` is the VSAN it is bound to (0: none). */
#ifndef ZARUDEVO_SD_VSAN_H
#define ZARUDEVO_SD_VSAN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SD_VSAN_SLOTS 126u   /* SDVsanGetinfo indexes 0-125 */
#define SD_VSAN_MAX_ID 127u  /* VSAN ids 1-127 */

/* One VSAN (528 bytes). */
typedef struct SdVsanInfo {
    uint32_t Available;   /* +0: VSANs the port can still create */
    uint32_t InUse;       /* +4: VSANs of the port */
    uint32_t Reserved1;   /* +8 */
    uint32_t VsanId;      /* +12 */
    uint32_t BoundCount;  /* +16: entries of VpIds used */
    uint32_t Reserved2;   /* +20 */
    uint32_t VpIds[126];  /* +24 */
} SdVsanInfo;
#ifdef __cplusplus
static_assert(sizeof(SdVsanInfo) == 528, "VSAN record size");
static_assert(offsetof(SdVsanInfo, VsanId) == 12, "VSAN id");
static_assert(offsetof(SdVsanInfo, VpIds) == 24, "bound virtual ports");
#endif

/* The lowest free id from 1; SD_STATUS_GENERAL_FAILURE when the port holds
 * max_vsans VSANs already. Not on a virtual or FCoE port
 * (SD_STATUS_NOT_SUPPORTED), as for all five calls. */
uint32_t SDVsanCreate(uint32_t handle, uint32_t *newId);
/* SD_STATUS_INVALID_PARAMETER for an id the port does not hold; the virtual
 * ports bound to it stay bound. */
uint32_t SDVsanDelete(uint32_t handle, uint32_t vsanId);
/* SD_STATUS_INVALID_PARAMETER for an unknown VSAN or virtual port id. */
uint32_t SDVsanBind(uint32_t handle, uint32_t vsanId, uint32_t vpId);
/* SD_STATUS_INVALID_PARAMETER unless that virtual port is bound to the VSAN. */
uint32_t SDVsanUnbind(uint32_t handle, uint32_t vsanId, uint32_t vpId);
/* The index-th VSAN in list order (SD_STATUS_NO_MORE_DEVICES after the last,
 * SD_STATUS_INVALID_PARAMETER above 125). */
uint32_t SDVsanGetinfo(uint32_t handle, uint32_t index, SdVsanInfo *info);

#ifdef __cplusplus
}
#endif

#endif

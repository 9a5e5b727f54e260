/* LUN QoS of a physical port: whether the fabric's LUN QoS is on (the
 * port's `lun_qos`, off by default) and one QoS byte per LUN id 0-255 of a
 * target (the LUN's `qos`, 0-3, 0 by default), read and written one target
 * record at a time; and flash writes by absolute offset. */
#ifndef ZARUDEVO_SD_LUN_QOS_H
#define ZARUDEVO_SD_LUN_QOS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SD_LUN_QOS_LUNS 256u /* LUN ids 0-255 carry a QoS byte */
#define SD_LUN_QOS_MAX 3u    /* the highest QoS value a LUN keeps */

/* One target's LUN QoS (272 bytes), keyed by the target's port name. */
typedef struct SdLunQosData {
    uint8_t TargetWwpn[8];              /* +0: the key */
    uint8_t Reserved[8];                /* +8: zero */
    uint8_t Qos[SD_LUN_QOS_LUNS];       /* +16: one byte per LUN id */
} SdLunQosData;
#ifdef __cplusplus
static_assert(sizeof(SdLunQosData) == 272, "LUN QoS record size");
static_assert(offsetof(SdLunQosData, Qos) == 16, "LUN QoS bytes");
#endif

/* *enabled = 1 when the port's LUN QoS is on, else 0. */
uint32_t SDGetLunQosEnable(uint32_t handle, uint32_t reserved, uint8_t *enabled);
/* Fills the record of the logged-in target whose port name is its key: the
 * QoS byte of each LUN below 256, 0 for ids without a LUN, bytes 8-15 zero.
 * No such target: SD_STATUS_NO_SUCH_TARGET. */
uint32_t SDGetLunQos(uint32_t handle, uint32_t reserved, SdLunQosData *record);
/* Stores the QoS byte of every LUN of the target below 256 (ids without a
 * LUN are ignored); a byte above 3 for a LUN: SD_STATUS_INVALID_PARAMETER
 * and nothing is stored. */
uint32_t SDSetLunQos(uint32_t handle, uint32_t reserved, const SdLunQosData *record);
/* Writes size bytes at a flash byte offset over the regions it covers (back
 * to back in layout order); a range beyond the flash:
 * SD_STATUS_INVALID_PARAMETER and nothing is written. Region fault scripts
 * apply to the first region the range touches. */
uint32_t SDUpdateOptionRomOffset(uint32_t handle, uint32_t reserved, const uint8_t *data, uint32_t size,
                                 uint32_t offset);

#ifdef __cplusplus
}
#endif

#endif

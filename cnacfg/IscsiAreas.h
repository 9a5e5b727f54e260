// The iSCSI data areas of converged adapters: the factory defaults (region
// 0x6F) with the default iSCSI names, the parameters (0x65) with the ports'
// MAC addresses, and the firmware control block (IFCB, 0x69) rebuilt from the
// factory defaults; their validity rules, checksums and the updates from data
// files. The first family (chip families 16-18, 4096-byte board
// configuration) and the second layout (21, 24, 26; 0x5000 bytes) each have
// their own functions ("Orvia" in the name).
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

#define ISCSI_PARAMETERS_REGION 0x65u
#define ISCSI_FCB_REGION 0x69u
#define ISCSI_DRIVER_USE_REGION 0x6Eu
#define ISCSI_FACTORY_DEFAULTS_REGION 0x6Fu
#define ISCSI_BOARD_CONFIG_REGION 0x71u

#define ISCSI_FACTORY_DEFAULTS_SIZE 6176u  // 0x1820
#define ISCSI_FACTORY_DEFAULTS_SIGNATURE 0x5555AAAAu
#define ISCSI_PARAMETERS_SIZE 2048u
#define ISCSI_FCB_PORT_SIZE 1536u
#define ISCSI_IFCB_PORT_BLOCK 0x8000u
#define ISCSI_IFCB_COPY 256u
#define ISCSI_NAME_FIELD 224u

// Field offsets of the factory defaults.
#define ISCSI_FD_SSVID 0x18u
#define ISCSI_FD_SSDID 0x1Au
#define ISCSI_FD_PORT1 0x20u
#define ISCSI_FD_PORT2 0x620u
#define ISCSI_FD_BLOCK 0x300u  // primary, then secondary block of a port section
#define ISCSI_FD_NAME 0x100u   // the name in a block
// Field offsets of the parameters.
#define ISCSI_PARAM_PORT 0x400u
#define ISCSI_PARAM_MAC 0x1D0u
#define ISCSI_PARAM_CHECKSUM 0x7FEu

// The naming authority of the default iSCSI names ("iqn." date and reverse
// domain); a setting.
extern char IscsiNamingAuthority[128];

int32_t IsIscsiFactoryDefaultsValid(const uint8_t *defaults, const uint8_t *boardConfig);
int32_t IsOrviaIscsiFactoryDefaultsValid(const uint8_t *defaults, const uint8_t *boardConfig);
int32_t IsIscsiParametersValid(const uint8_t *parameters, const uint8_t *boardConfig);
int32_t IsOrviaIscsiParametersValid(const uint8_t *parameters, const uint8_t *boardConfig);
void DeriveIqnInfoFromBrdConfig(uint8_t *defaults, const uint8_t *boardConfig);
void DeriveIqnInfoFromOrviaBrdConfig(uint8_t *defaults, const uint8_t *boardConfig);
void DeriveMacIscsiMacAddressesFromBrdConfig(uint8_t *parameters, const uint8_t *boardConfig);
void DeriveOrviaMacIscsiMacAddressesFromBrdConfig(uint8_t *parameters, const uint8_t *boardConfig);
uint32_t ComputeIscsiFactoryDefaultsChecksum(uint8_t *buffer, uint32_t size);
uint32_t ComputeOrviaIscsiFactoryDefaultsChecksum(uint8_t *buffer, uint32_t size);
uint32_t ValidateIscsiFactoryDefaultsChecksum(const uint8_t *buffer, uint32_t size);
uint32_t ValidateOrviaIscsiFactoryDefaultsChecksum(const uint8_t *buffer, uint32_t size);
uint16_t ComputeIscsiParametersChecksum(uint8_t *buffer, uint32_t size);
uint32_t ValidateIscsiParametersChecksum(const uint8_t *buffer, uint32_t size);
uint32_t GetFCBSizeFromISCSIFactoryDefault(const uint8_t *defaults);
// Port 1's block goes to offset 0 when the IFCB holds at least 1536 bytes,
// port 2's to 0x8000 only when it holds at least 0x8100. 0.
int32_t PopulateIFCBfromIscsiFactoryDefaults(const uint8_t *defaults, uint8_t *ifcb, uint32_t size);
// The same for the second layout: 0, -1 for a NULL argument.
int32_t PopulateOrviaIFCBfromIscsiFactoryDefaults(const uint8_t *defaults, uint8_t *ifcb, uint32_t size);

// Updates from a data file; the outcome is reported once. 0; 201 written, a
// reboot applies it; 1, 13 the data file; 7 not enabled in the supported-
// adapter list (first family); 8; 14 a checksum; 15; 36; 115; 121; 286;
// 1900 (factory defaults), 1901 (parameters), 1902 (IFCB) a failed write; a
// region primitive's status. Nothing is written before every check passed.
uint32_t UpdateAdapterIscsiFactoryDefaultsFromDatFile(SDMDevice *device, const char *path);
uint32_t UpdateOrviaAdapterIscsiFactoryDefaultsFromDatFile(SDMDevice *device, const char *path);
uint32_t UpdateAdapterIscsiParametersFromDatFile(SDMDevice *device, const char *path);
uint32_t UpdateOrviaAdapterIscsiParametersFromDatFile(SDMDevice *device, const char *path);

}  // extern "C"

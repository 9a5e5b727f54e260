// Firmware of the transceiver module plugged into a port: the module's
// identity page, the checks of a module firmware image against the
// installed module, and the load inside a flash update session.
#pragma once

#include <cstddef>
#include <cstdint>

struct SDMDevice;

extern "C" {

constexpr size_t kSfpModuleRecordSize = 256;  // the module's page A0h
constexpr size_t kSfpImageHeaderSize = 256;   // header of a module image file
constexpr size_t kFinisarHeaderSize = 189;    // the last header field ends at byte 188

// Vendor codes of the caller's choice of module maker.
enum SfpVendorCode : uint8_t {
  SFP_VENDOR_UNKNOWN = 0,
  SFP_VENDOR_AVAGO = 1,
  SFP_VENDOR_ACCELINK = 2,
  SFP_VENDOR_FINISAR = 4,
};

// Validator answers.
constexpr int kSfpFileRefused = -1;
constexpr int kSfpFileUnreadable = -18;
constexpr int kSfpFileBadChecksum = -22;
constexpr int kSfpVendorUnsupported = -23;

// The module's page A0h into `record` (kept zero unless flags bit 0 or 1 is
// set): 0; -24 maintenance mode; -17 no memory; -1 no device, a failed read
// or no record.
int CoreGetSFPModuleInfo(SDMDevice *device, uint8_t *record, uint32_t flags);

// 1 when the stored checksum equals the computed one.
int CompareDataCheckSum(uint32_t stored, uint32_t computed);

// The vendor and installed part number gate of the 64 Gb module image: 0 or
// kSfpVendorUnsupported. `installed` is NULL when no module part number is
// known.
int SfpFirmwareVendorGate(uint8_t vendor, const char *installed);
// The image checks after the gate, over a whole file in memory: 0, -1 or
// kSfpFileBadChecksum.
int SfpFirmwareImageCheck(const uint8_t *image, size_t length, const char *installed, int skipPartNumber);
// Gate, file read, image checks: 0, -1, -18, -22, -23.
int CoreValidateSFPFirmwareFile(const char *path, uint8_t vendor, const char *installed, int skipPartNumber);

// The Finisar image: the gate, then the header fields (a file shorter than
// the header is refused with -1): 0, -1, -18, -23.
int FinisarFirmwareImageCheck(const uint8_t *image, size_t length, const char *installed, int skipPartNumber);
int CoreValidateFiniSarSFPFirmwareFile(const char *path, uint8_t vendor, const char *installed, int skipPartNumber);

// Loads a module image into the port's module: 0; 8, 66, 286, 136 boot from
// SAN, 120 driver, 525 session running, 7 adapter, 274 load failed, 276 bad
// checksum, 277 and 278 not compatible, the module reader's status.
int SfpModuleFirmwareUpdate(SDMDevice *device, const char *path, uint8_t vendor, int mainHeader, int mainFooter);

// The engine's module display: 0, 8 no device, 277 no module record.
int DisplaySfpModuleInformation(SDMDevice *device, int statusFlag, int mainFooter);
// The engine's module upgrade entry, which has no upgrade of its own: 8 for
// no device, else 136 (not available).
int UpgradeSFPModuleFirmware(SDMDevice *device);

}  // extern "C"

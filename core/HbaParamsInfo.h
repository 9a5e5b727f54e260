// The HBA parameters record of a port: its NVRAM-backed parameters and boot
// settings as the library reads and writes them (nvram/HbaParams.h), and as
// the binding save and the API hand them on.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// One port's NVRAM-backed parameters and boot settings (512 bytes; the
// caller zero-fills it before a read).
struct HBAParamsInfo {
  uint32_t DataRate;
  uint32_t ConnetionOptions;
  uint32_t EnableFibreChannelTapeSupport;
  uint32_t MaxLunsPerTarget;
  uint32_t EnableHardLoopId;
  uint32_t HardLoopId;
  uint32_t FrameSize;
  uint32_t EnableLipReset;
  uint32_t EnableLipFullLogin;
  uint32_t EnableTargetReset;
  uint32_t EnableExtendedLogging;
  uint32_t LoopResetDelay;
  uint32_t LoginRetryCount;
  uint32_t PortDownRetryCount;
  uint32_t ExecutionThrottle;
  uint32_t OperationMode;
  uint32_t InterruptDelayTimer;
  uint32_t LinkDownTimeout;
  uint32_t EnableFibreChannelConfirm;
  uint32_t Enable64BitsAddressing;
  uint32_t EnableFastCommandPosting;
  uint32_t DisableBIOS;
  uint32_t EnableSelectableBoot;
  // The 23 words before this take 92 bytes. From here on the layout mixes sizes, so the order of
  // the fields matters as much as their types.
  uint8_t BootNodeName[8];
  uint8_t BootPortName[8];
  // Two 16-bit fields fill the word at 108, so the 32-bit fields go on at 112 without padding.
  uint16_t BootLunNumber;
  uint16_t BootTargetId;
  uint32_t EnableSelectiveLogin;
  uint32_t EnableAltBootDevice;
  uint32_t EnableBootOrderList;
  uint32_t EnableSelectiveLUN;
  uint32_t ForceWorldLogin;
  uint32_t RecvOutOfOrderDataBit;
  // The Second pair stands before the plain one: 136 and 140, then 144 and 148. Swapping them
  // would pass all the size and offset checks below.
  uint32_t SecondSubsystemVendorId;
  uint32_t SecondSubsystemDeviceId;
  uint32_t SubsystemVendorId;
  uint32_t SubsystemDeviceId;
  // A name is a byte array and needs no alignment, so each name and LUN pair takes 10 bytes: the
  // pairs start at 152, 162 and 172.
  uint8_t Alt1BootPortName[8];
  uint16_t Alt1BootLunNumber;
  uint8_t Alt2BootPortName[8];
  uint16_t Alt2BootLunNumber;
  uint8_t Alt3BootPortName[8];
  uint16_t Alt3BootLunNumber;
  // The third pair ends at 182; the compiler pads two bytes to reach 184.
  uint32_t DescendingLoopIDSearch;
  uint32_t EnableLRBit;
  uint32_t EnableFabricAssignWWN;
  uint32_t EnableFabricAssignBootLun;
  uint32_t EnableDPort;
  uint32_t EnableDistanceSupport;
  uint32_t MinSpeed;
  uint32_t PreferFCP;
  uint32_t DisableSCM;
  uint8_t NVMeEnable;
  // Starts at the odd offset 221 and ends at 229, so one byte of padding precedes the LUN at 230.
  // The later pairs follow at 232, 242 and 252.
  uint8_t Alt4BootPortName[8];
  uint16_t Alt4BootLunNumber;
  uint8_t Alt5BootPortName[8];
  uint16_t Alt5BootLunNumber;
  uint8_t Alt6BootPortName[8];
  uint16_t Alt6BootLunNumber;
  uint8_t Alt7BootPortName[8];
  uint16_t Alt7BootLunNumber;
  uint8_t PortDisableState;
  uint8_t EnableFabricPriority;
  uint8_t EnableVirtualLane;
  // Fills 265 to 511. A new field has to take its bytes, and any padding it causes, from here so
  // that the record stays 512 bytes.
  uint8_t Reserved[247];
};
static_assert(offsetof(HBAParamsInfo, BootNodeName) == 92, "BootNodeName");
static_assert(offsetof(HBAParamsInfo, BootLunNumber) == 108, "BootLunNumber");
static_assert(offsetof(HBAParamsInfo, Alt1BootPortName) == 152, "Alt1BootPortName");
static_assert(offsetof(HBAParamsInfo, DescendingLoopIDSearch) == 184, "DescendingLoopIDSearch");
static_assert(offsetof(HBAParamsInfo, NVMeEnable) == 220, "NVMeEnable");
static_assert(offsetof(HBAParamsInfo, Alt4BootLunNumber) == 230, "Alt4BootLunNumber");
static_assert(offsetof(HBAParamsInfo, PortDisableState) == 262, "PortDisableState");
static_assert(sizeof(HBAParamsInfo) == 512, "HBAParamsInfo size");

}  // extern "C"

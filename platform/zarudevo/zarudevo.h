/*
 * zarudevo: adapter-management library interface.
 *
 * Every call returns a u32 status: 0 on success, otherwise one of the
 * SD_STATUS_* values below; SDGetErrorString() gives its text. Ports are
 * numbered from 0 (instances); SDOpenDevice() turns an instance into a handle
 * that every per-port call takes first.
 *
 * Calls that fill a caller's buffer whose length the caller passes by address
 * answer SD_STATUS_BUFFER_TOO_SMALL when it is too short and write the needed
 * size back; the caller asks again with a buffer of that size.
 *
 * Layout of this header: status values; records (each with its fixed size and
 * member offsets asserted); calls, grouped by topic. New calls go into their
 * topic's group.
 */
#ifndef ZARUDEVO_ZARUDEVO_H
#define ZARUDEVO_ZARUDEVO_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------ */
/* Status values                                                       */
/* ------------------------------------------------------------------ */

#define SD_STATUS_OK                   0x00000000u
#define SD_STATUS_CHECK_CONDITION      0x20000040u /* SCSI check condition, sense data valid */
#define SD_STATUS_RESERVATION_CONFLICT 0x20000045u
#define SD_STATUS_INVALID_HANDLE       0x20000064u /* unknown adapter / handle */
#define SD_STATUS_INVALID_PARAMETER    0x20000065u
#define SD_STATUS_NOT_SUPPORTED        0x20000066u
#define SD_STATUS_DEVICE_BUSY          0x20000067u
#define SD_STATUS_DATA_OVERRUN         0x2000006Bu
#define SD_STATUS_DATA_UNDERRUN        0x2000006Cu
#define SD_STATUS_NO_MORE_DEVICES      0x2000006Du /* no adapter at this or any later instance */
#define SD_STATUS_ADAPTER_NOT_USABLE   0x20000071u /* not (yet) usable by this library; retry */
#define SD_STATUS_BUFFER_TOO_SMALL     0x20000072u /* the needed size is written back */
#define SD_STATUS_GENERAL_FAILURE      0x20000074u /* no memory or general failure */
#define SD_STATUS_PARTIAL_LUN_LIST     0x20000077u /* REPORT LUNS data returned, list truncated */

/* Size of one NVRAM image and its kinds for SDGetNVRam(). */
#define SD_NVRAM_SIZE                  512u
#define SD_NVRAM_CURRENT               1u
#define SD_NVRAM_INITIAL               2u

/* Port states of HbaDevicePortProperty.PortState. */
#define SD_PORT_ONLINE                 1u
#define SD_PORT_OFFLINE                2u
#define SD_PORT_LINK_DOWN              3u

/* Interface types of HbaDeviceNodeProperty.InterfaceType. */
#define SD_INTERFACE_FC                1u
#define SD_INTERFACE_NPIV              3u
#define SD_INTERFACE_FCOE              4u

/* SCSI addressing types of SdScsiAddress.AddressType (and the ELS record). */
#define SD_ADDRESS_NODE_WWN            1u
#define SD_ADDRESS_PORT_WWN            2u
#define SD_ADDRESS_PORT_ID             3u

/* Bits of HbaDevicePortProperty.SupportedSpeed: one per data rate. */
#define SD_SPEED_BIT_1G                0x01u
#define SD_SPEED_BIT_2G                0x02u
#define SD_SPEED_BIT_4G                0x08u
#define SD_SPEED_BIT_8G                0x10u
#define SD_SPEED_BIT_16G               0x20u
#define SD_SPEED_BIT_32G               0x40u
#define SD_SPEED_BIT_64G               0x80u

/* ------------------------------------------------------------------ */
/* Records                                                             */
/* ------------------------------------------------------------------ */

/* PCI identity and location of a port's chip (80 bytes). */
typedef struct HbaDeviceChipProperty {
    uint16_t VendorId;          /* +0 */
    uint16_t DeviceId;          /* +2 */
    uint16_t SubVendorId;       /* +4 */
    uint16_t SubSystemId;       /* +6 */
    uint16_t PciBusNumber;      /* +8 */
    uint16_t PciDevFunc;        /* +10: device number bits 7..3, function bits 2..0 */
    uint16_t PcieLinkCap;       /* +12: width bits 9..4, speed code bits 3..0 */
    uint16_t PcieLinkStat;      /* +14: same form */
    uint8_t  PhysPortNumber;    /* +16: 1 for the first port of an adapter */
    uint8_t  Reserved1[11];     /* +17 */
    uint16_t ChipRevision;      /* +28 */
    uint8_t  Reserved2[50];     /* +30 */
} HbaDeviceChipProperty;

/* What the port's driver reports of itself (104 bytes). */
typedef struct HbaDeviceDriverProperty {
    char     DriverVersion[32]; /* +0 */
    uint16_t TargetsPerPort;    /* +32 */
    uint16_t Reserved1;         /* +34 */
    uint16_t LunsPerTarget;     /* +36: LUN list capacity of the driver */
    uint8_t  Reserved2[14];     /* +38 */
    uint32_t DriverAttributes;  /* +52 */
    uint8_t  Reserved3[16];     /* +56 */
    uint32_t ExtAttributes;     /* +72: bit 0 remote-port info, bit 2 status flags valid */
    uint32_t DriverStatusFlags; /* +76: non-zero: port not operational */
    uint8_t  Reserved4[24];     /* +80 */
} HbaDeviceDriverProperty;

/* Node identity and version texts (388 bytes). */
typedef struct HbaDeviceNodeProperty {
    uint8_t  WWNN[8];               /* +0 */
    char     Manufacturer[80];      /* +8 */
    char     Model[32];             /* +88 */
    char     SerialNumber[32];      /* +120 */
    char     DriverVersion[32];     /* +152 */
    char     FirmwareVersion[32];   /* +184 */
    char     OptionRomVersion[32];  /* +216 */
    uint16_t InterfaceType;         /* +248: SD_INTERFACE_* */
    uint16_t VirtualPortId;         /* +250 */
    uint16_t OptionRomFlags;        /* +252: bit 0 flash firmware, 1 EFI, 2 FCode, 3 BIOS,
                                       5 flash MPI, 6 flash PEP version present */
    uint8_t  FlashFwVersion[3];     /* +254 */
    uint8_t  EfiVersion[2];         /* +257 */
    uint8_t  FCodeVersion[3];       /* +259 */
    uint8_t  RunningMpiVersion[3];  /* +262 */
    uint8_t  RunningPepVersion[3];  /* +265 */
    uint8_t  FlashMpiVersion[3];    /* +268 */
    uint8_t  FlashPepVersion[3];    /* +271 */
    uint8_t  Reserved[114];         /* +274 */
} HbaDeviceNodeProperty;

/* Port identity, state and link (148 bytes). */
typedef struct HbaDevicePortProperty {
    uint8_t  WWPN[8];                /* +0 */
    uint8_t  PortId[3];              /* +8 */
    uint8_t  PortType;               /* +11 */
    uint8_t  PortState;              /* +12: SD_PORT_* */
    uint8_t  Topology;               /* +13: 1 point to point, 2 loop */
    uint8_t  Reserved1[2];           /* +14 */
    uint16_t DiscoveredPortCount;    /* +16 */
    uint8_t  Reserved2[34];          /* +18 */
    uint32_t PortSpeed;              /* +52: Gb/s written in hex digits (16 Gb/s: 0x16) */
    uint16_t LinkState1;             /* +56 */
    uint16_t LinkState2;             /* +58 */
    uint16_t LinkState3;             /* +60 */
    uint8_t  Reserved3[2];           /* +62 */
    uint8_t  SupportedSpeed;         /* +64: SD_SPEED_BIT_* */
    uint8_t  Reserved4[3];           /* +65 */
    uint8_t  PrincipalFabricWWPN[8]; /* +68 */
    uint8_t  AdjacentFabricWWN[8];   /* +76 */
    uint8_t  Reserved5[64];          /* +84 */
} HbaDevicePortProperty;

/* Port counters (184 bytes). */
typedef struct HbaDeviceStatistics {
    uint32_t ControllerErrors;   /* +0 */
    uint32_t DeviceErrors;       /* +4 */
    uint32_t IoCount;            /* +8 */
    uint32_t MegabyteCount;      /* +12 */
    uint32_t LipResets;          /* +16 */
    uint32_t Interrupts;         /* +20 */
    uint32_t LinkFailures;       /* +24 */
    uint32_t LossOfSync;         /* +28 */
    uint32_t LossOfSignal;       /* +32 */
    uint32_t PrimitiveSeqErrors; /* +36 */
    uint32_t InvalidTxWords;     /* +40 */
    uint32_t InvalidCrc;         /* +44 */
    uint8_t  Reserved[136];      /* +48 */
} HbaDeviceStatistics;

/* One remote port the driver has discovered (156 bytes). */
typedef struct DiscTargetProperty {
    uint8_t  NodeWWN[8];    /* +0 */
    uint8_t  PortWWN[8];    /* +8 */
    uint8_t  PortID[3];     /* +16 */
    uint8_t  Reserved1;     /* +19 */
    uint16_t BusNumber;     /* +20 */
    uint16_t TargetID;      /* +22 */
    uint8_t  PortType;      /* +24: 0 SCSI/FCP, 1 NVMe */
    uint8_t  TargetState;   /* +25 */
    uint8_t  Reserved2;     /* +26 */
    uint8_t  TargetType;    /* +27: 1 SCSI/FCP, 2 NVMe */
    uint16_t LoopID;        /* +28 */
    uint16_t PathId;        /* +30 */
    uint8_t  Reserved3[124];/* +32 */
} DiscTargetProperty;

/* Entry of the port database (292 bytes; the buffer starts with two u32
 * counts, total and returned entries). */
typedef struct SdPortDatabaseEntry {
    uint8_t  NodeWWN[8];       /* +0 */
    uint8_t  PortWWN[8];       /* +8 */
    uint8_t  PortID[3];        /* +16 */
    uint8_t  MultipathControl; /* +19 */
    uint16_t BusNumber;        /* +20 */
    uint16_t TargetID;         /* +22 */
    uint8_t  Reserved1[132];   /* +24 */
    uint32_t Flags;            /* +156: bit 11 NVMe */
    uint16_t LoopId;           /* +160 */
    uint16_t LoopWord2;        /* +162 */
    uint8_t  Reserved2[128];   /* +164 */
} SdPortDatabaseEntry;

/* Addressing of a SCSI pass-through command (12 bytes). */
typedef struct SdScsiAddress {
    uint16_t AddressType;  /* +0: SD_ADDRESS_PORT_WWN or SD_ADDRESS_PORT_ID */
    uint8_t  Address[8];   /* +2: port WWN, or the port id in the first 3 bytes */
    uint16_t Lun;          /* +10 */
} SdScsiAddress;

/* Destination of an ELS pass-through (12 bytes). */
typedef struct SdElsAddress {
    uint16_t AddressType;  /* +0: SD_ADDRESS_* */
    uint8_t  Address[8];   /* +2 */
    uint16_t Reserved;     /* +10 */
} SdElsAddress;

/* Fixed-format sense data as returned with a check condition (80 bytes). */
typedef struct SdScsiSense {
    uint8_t ResponseCode;   /* +0: 0x70 */
    uint8_t Obsolete;       /* +1 */
    uint8_t SenseKey;       /* +2 (low 4 bits) */
    uint8_t Information[4]; /* +3 */
    uint8_t AdditionalLength; /* +7 */
    uint8_t CommandInfo[4]; /* +8 */
    uint8_t Asc;            /* +12 */
    uint8_t Ascq;           /* +13 */
    uint8_t Rest[66];       /* +14 */
} SdScsiSense;

#ifdef __cplusplus
#define SD_ASSERT_LAYOUT(c, m) static_assert(c, m)
#else
#define SD_ASSERT_LAYOUT(c, m) _Static_assert(c, m)
#endif

SD_ASSERT_LAYOUT(sizeof(HbaDeviceChipProperty) == 80, "chip property size");
SD_ASSERT_LAYOUT(offsetof(HbaDeviceChipProperty, DeviceId) == 2, "DeviceId");
SD_ASSERT_LAYOUT(offsetof(HbaDeviceChipProperty, SubVendorId) == 4, "SubVendorId");
SD_ASSERT_LAYOUT(offsetof(HbaDeviceChipProperty, SubSystemId) == 6, "SubSystemId");
SD_ASSERT_LAYOUT(offsetof(HbaDeviceChipProperty, PciBusNumber) == 8, "PciBusNumber");
SD_ASSERT_LAYOUT(offsetof(HbaDeviceChipProperty, PciDevFunc) == 10, "PciDevFunc");
SD_ASSERT_LAYOUT(offsetof(HbaDeviceChipProperty, ChipRevision) == 28, "ChipRevision");

SD_ASSERT_LAYOUT(sizeof(HbaDeviceDriverProperty) == 104, "driver property size");
SD_ASSERT_LAYOUT(offsetof(HbaDeviceDriverProperty, LunsPerTarget) == 36, "LunsPerTarget");
SD_ASSERT_LAYOUT(offsetof(HbaDeviceDriverProperty, DriverAttributes) == 52, "DriverAttributes");
SD_ASSERT_LAYOUT(offsetof(HbaDeviceDriverProperty, ExtAttributes) == 72, "ExtAttributes");
SD_ASSERT_LAYOUT(offsetof(HbaDeviceDriverProperty, DriverStatusFlags) == 76, "DriverStatusFlags");

SD_ASSERT_LAYOUT(sizeof(HbaDeviceNodeProperty) == 388, "node property size");
SD_ASSERT_LAYOUT(offsetof(HbaDeviceNodeProperty, Manufacturer) == 8, "Manufacturer");
SD_ASSERT_LAYOUT(offsetof(HbaDeviceNodeProperty, Model) == 88, "Model");
SD_ASSERT_LAYOUT(offsetof(HbaDeviceNodeProperty, SerialNumber) == 120, "SerialNumber");
SD_ASSERT_LAYOUT(offsetof(HbaDeviceNodeProperty, DriverVersion) == 152, "DriverVersion");
SD_ASSERT_LAYOUT(offsetof(HbaDeviceNodeProperty, InterfaceType) == 248, "InterfaceType");
SD_ASSERT_LAYOUT(offsetof(HbaDeviceNodeProperty, Reserved) == 274, "node reserved");

SD_ASSERT_LAYOUT(sizeof(HbaDevicePortProperty) == 148, "port property size");
SD_ASSERT_LAYOUT(offsetof(HbaDevicePortProperty, PortId) == 8, "PortId");
SD_ASSERT_LAYOUT(offsetof(HbaDevicePortProperty, PortState) == 12, "PortState");
SD_ASSERT_LAYOUT(offsetof(HbaDevicePortProperty, DiscoveredPortCount) == 16, "DiscoveredPortCount");
SD_ASSERT_LAYOUT(offsetof(HbaDevicePortProperty, PortSpeed) == 52, "PortSpeed");
SD_ASSERT_LAYOUT(offsetof(HbaDevicePortProperty, LinkState1) == 56, "LinkState1");
SD_ASSERT_LAYOUT(offsetof(HbaDevicePortProperty, LinkState2) == 58, "LinkState2");
SD_ASSERT_LAYOUT(offsetof(HbaDevicePortProperty, LinkState3) == 60, "LinkState3");
SD_ASSERT_LAYOUT(offsetof(HbaDevicePortProperty, SupportedSpeed) == 64, "SupportedSpeed");
SD_ASSERT_LAYOUT(offsetof(HbaDevicePortProperty, PrincipalFabricWWPN) == 68, "PrincipalFabricWWPN");
SD_ASSERT_LAYOUT(offsetof(HbaDevicePortProperty, AdjacentFabricWWN) == 76, "AdjacentFabricWWN");

SD_ASSERT_LAYOUT(sizeof(HbaDeviceStatistics) == 184, "statistics size");
SD_ASSERT_LAYOUT(offsetof(HbaDeviceStatistics, IoCount) == 8, "IoCount");
SD_ASSERT_LAYOUT(offsetof(HbaDeviceStatistics, MegabyteCount) == 12, "MegabyteCount");

SD_ASSERT_LAYOUT(sizeof(DiscTargetProperty) == 156, "discovered target size");
SD_ASSERT_LAYOUT(offsetof(DiscTargetProperty, PortWWN) == 8, "PortWWN");
SD_ASSERT_LAYOUT(offsetof(DiscTargetProperty, PortID) == 16, "PortID");
SD_ASSERT_LAYOUT(offsetof(DiscTargetProperty, BusNumber) == 20, "BusNumber");
SD_ASSERT_LAYOUT(offsetof(DiscTargetProperty, TargetID) == 22, "TargetID");
SD_ASSERT_LAYOUT(offsetof(DiscTargetProperty, PortType) == 24, "PortType");
SD_ASSERT_LAYOUT(offsetof(DiscTargetProperty, TargetState) == 25, "TargetState");
SD_ASSERT_LAYOUT(offsetof(DiscTargetProperty, TargetType) == 27, "TargetType");
SD_ASSERT_LAYOUT(offsetof(DiscTargetProperty, LoopID) == 28, "LoopID");

SD_ASSERT_LAYOUT(sizeof(SdPortDatabaseEntry) == 292, "port database entry size");
SD_ASSERT_LAYOUT(offsetof(SdPortDatabaseEntry, MultipathControl) == 19, "MultipathControl");
SD_ASSERT_LAYOUT(offsetof(SdPortDatabaseEntry, TargetID) == 22, "pdb TargetID");
SD_ASSERT_LAYOUT(offsetof(SdPortDatabaseEntry, Flags) == 156, "pdb Flags");
SD_ASSERT_LAYOUT(offsetof(SdPortDatabaseEntry, LoopId) == 160, "pdb LoopId");
SD_ASSERT_LAYOUT(offsetof(SdPortDatabaseEntry, LoopWord2) == 162, "pdb LoopWord2");

SD_ASSERT_LAYOUT(sizeof(SdScsiAddress) == 12, "SCSI address size");
SD_ASSERT_LAYOUT(offsetof(SdScsiAddress, Address) == 2, "SCSI address");
SD_ASSERT_LAYOUT(offsetof(SdScsiAddress, Lun) == 10, "SCSI address LUN");
SD_ASSERT_LAYOUT(sizeof(SdElsAddress) == 12, "ELS address size");

SD_ASSERT_LAYOUT(sizeof(SdScsiSense) == 80, "sense size");
SD_ASSERT_LAYOUT(offsetof(SdScsiSense, SenseKey) == 2, "sense key");
SD_ASSERT_LAYOUT(offsetof(SdScsiSense, Asc) == 12, "ASC");
SD_ASSERT_LAYOUT(offsetof(SdScsiSense, Ascq) == 13, "ASCQ");

/* ------------------------------------------------------------------ */
/* Calls                                                               */
/* ------------------------------------------------------------------ */

/* Library and status texts. */
/* Writes the library's version text (NUL-terminated) into buffer; *length is
 * the buffer's size on entry and the needed size (with the NUL) on return.
 * Too small a buffer: SD_STATUS_BUFFER_TOO_SMALL. */
uint32_t SDGetVersion(char *buffer, uint32_t *length);
/* Text of any status; "Unknown status" for values the library does not give. */
const char *SDGetErrorString(uint32_t status);

/* Opening ports. */
uint32_t SDOpenDevice(uint32_t instance, uint32_t *handle);
uint32_t SDCloseDevice(uint32_t handle);

/* Port properties (reserved: pass 0). */
uint32_t SDGetHbaDeviceChipProperty(uint32_t handle, uint32_t reserved, HbaDeviceChipProperty *property);
uint32_t SDGetHbaDeviceDriverProperty(uint32_t handle, uint32_t reserved, HbaDeviceDriverProperty *property);
uint32_t SDGetHbaDeviceNodeProperty(uint32_t handle, uint32_t reserved, HbaDeviceNodeProperty *property);
uint32_t SDGetHbaDevicePortProperty(uint32_t handle, uint32_t reserved, HbaDevicePortProperty *property);

/* Statistics. */
uint32_t SDGetStatistics(uint32_t handle, uint32_t reserved, HbaDeviceStatistics *statistics);

/* NVRAM: kind SD_NVRAM_CURRENT or SD_NVRAM_INITIAL; length at least
 * SD_NVRAM_SIZE (shorter: SD_STATUS_BUFFER_TOO_SMALL). */
uint32_t SDGetNVRam(uint32_t handle, uint32_t reserved, uint32_t kind, uint8_t *buffer, uint32_t length);

#ifdef __cplusplus
}
#endif

#endif /* ZARUDEVO_ZARUDEVO_H */

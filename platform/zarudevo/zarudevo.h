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
#define SD_STATUS_NO_SUCH_TARGET       0x20000079u /* no logged-in remote port at that address */
#define SD_STATUS_CT_NOT_ACCEPTED      0x2000001Cu /* CT request not accepted for sending */
#define SD_STATUS_LOCKDOWN_ACTIVE      0x20000113u /* lockdown state read; firmware in lockdown mode */

/* Asynchronous event codes (SdAenRecord.Code). */
#define SD_AEN_LIP                     1u
#define SD_AEN_LINK_UP                 2u
#define SD_AEN_LINK_DOWN               3u
#define SD_AEN_LIP_RESET               4u
#define SD_AEN_SCR_UPDATE              5u
#define SD_AEN_DEVICE_UPDATE           6u
#define SD_AEN_DPORT_DIAGNOSIS         8u
#define SD_AEN_FEC_ACTIVE              9u

/* Port database modes of SDGetPortDatabase(). */
#define SD_PDB_KNOWN                   7u  /* known, visible and hidden ports of the driver */
#define SD_PDB_FABRIC                  8u  /* ports the fabric name server knows */
#define SD_PDB_LOOP                    16u /* ports on the arbitrated loop */
#define SD_PDB_FLAG_NVME               0x800u

/* Beacon words of SDGetBeaconControl(). */
#define SD_BEACON_ON                   0x01ED0017u
#define SD_BEACON_OFF                  0x01ED00FFu
/* The word of a port whose beacon state is neither (fleet: beacon = unknown). */
#define SD_BEACON_UNKNOWN_WORD         0x01ED0000u

/* Sizes of the buffers some calls fill (their length is not passed). */
#define SD_NVME_TARGET_INFO_SIZE       1024u
#define SD_NVME_HOST_INFO_SIZE         512u
#define SD_OS_DEVICE_NAME_SIZE         256u
#define SD_PRIV_STATS_WORDS            62u

/* Failover driver commands of zdapi_failover_command() and the driver
 * status words it returns (0 done; 1 not supported; 16 reply buffer too
 * small). */
#define SD_FO_GET_SYS_PARAMS           0xC07479C8u /* out: 64 bytes */
#define SD_FO_SET_SYS_PARAMS           0xC07479C9u
#define SD_FO_GET_PATHS                0xC07479CAu /* in: 40-byte request; out: 11324 bytes */
#define SD_FO_SET_CURRENT_PATH         0xC07479CBu
#define SD_FO_GET_STATISTICS           0xC07479CCu
#define SD_FO_RESET_STATISTICS         0xC07479CDu
#define SD_FO_GET_LUN_DATA             0xC07479CEu /* out: 1056800 bytes */
#define SD_FO_SET_LUN_DATA             0xC07479CFu
#define SD_FO_GET_TARGET_DATA          0xC07479D0u /* out: 256 entries of 548 bytes */
#define SD_FO_SET_TARGET_DATA          0xC07479D1u
#define SD_FO_GET_DRIVER_VERSION       0xC07479D2u /* out: 100 bytes */
#define SD_FO_GET_LB_POLICY            0xC07479D3u
#define SD_FO_SET_LB_POLICY            0xC07479D4u
#define SD_FO_DRV_OK                   0u
#define SD_FO_DRV_NOT_SUPPORTED        1u
#define SD_FO_DRV_BUFFER_TOO_SMALL     16u
#define SD_FO_PATH_REPLY_SIZE          11324u
#define SD_FO_LUN_DATA_SIZE            1056800u
#define SD_FO_LUN_ENTRY_SIZE           4128u
#define SD_FO_TARGET_ENTRY_SIZE        548u
#define SD_FO_TARGET_DATA_SIZE         (256u * SD_FO_TARGET_ENTRY_SIZE)
#define SD_FO_MAX_TARGETS              256u

/* Size of one NVRAM image and its kinds for SDGetNVRam(): the current
 * image, the one the adapter started with, and the one the next
 * SDUpdateNVRam() stores into (the current image where the NVRAM has one
 * copy; where it has two, the copy not in use). */
#define SD_NVRAM_SIZE                  512u
#define SD_NVRAM_CURRENT               1u
#define SD_NVRAM_INITIAL               2u
#define SD_NVRAM_NEXT                  3u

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
    uint16_t ScmFlags;          /* +30: congestion notifications registered (bit 1 delivery, 2 link integrity, 3 peer congestion) */
    uint16_t LiEventType;       /* +32: link integrity event type */
    uint8_t  Reserved3[2];      /* +34 */
    uint32_t LiThreshold;       /* +36: link integrity event threshold (ms) */
    uint16_t DeliveryReason;    /* +40: delivery notification reason */
    uint16_t PcEventType;       /* +42: peer congestion event type */
    uint32_t PcPeriod;          /* +44: peer congestion event period (ms) */
    uint8_t  CongestionState;   /* +48: 0 healthy, 1 congested */
    uint8_t  LiEvents;          /* +49: link integrity events seen */
    uint8_t  VlState;           /* +50: virtual lane 1 slow, 2 normal, 3 fast */
    uint8_t  IoThrottleState;   /* +51: 1 none, 2 active */
    uint32_t SecondsSinceEvent; /* +52 */
    uint8_t  Reserved4[100];    /* +56 */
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


/* One asynchronous event (16 bytes); SDGetAen() fills an array of them. */
typedef struct SdAenRecord {
    uint32_t Code;          /* +0: SD_AEN_* */
    uint32_t Sequence;      /* +4: position in the delivered batch, from 1 */
    uint8_t  PortId[3];     /* +8: the port's own id */
    uint8_t  Reserved1;     /* +11 */
    uint32_t Reserved2;     /* +12 */
} SdAenRecord;

/* Head of the SDGetPortDatabase() buffer; SdPortDatabaseEntry records follow. */
typedef struct SdPortDatabaseHeader {
    uint32_t Total;         /* +0: entries the mode has */
    uint32_t Returned;      /* +4: entries in this buffer */
} SdPortDatabaseHeader;

/* NVMe controller identity of a remote NVMe port (1024 bytes, the form of
 * the NVMe Identify Controller data). */
typedef struct SdNvmeTargetInfo {
    uint16_t VendorId;      /* +0 */
    uint16_t SubVendorId;   /* +2 */
    char     Serial[20];    /* +4: blank padded */
    char     Model[40];     /* +24: blank padded */
    char     FwRevision[8]; /* +64: blank padded */
    uint8_t  Reserved1[6];  /* +72 */
    uint16_t ControllerId;  /* +78 */
    uint8_t  Reserved2[16]; /* +80 */
    char     SubNqn[256];   /* +96: subsystem NQN, NUL terminated */
    uint8_t  Rest[672];     /* +352 */
} SdNvmeTargetInfo;

/* NVMe host identity of a port (512 bytes). */
typedef struct SdNvmeHostInfo {
    uint8_t  HostId[16];    /* +0 */
    char     HostNqn[256];  /* +16: NUL terminated */
    uint8_t  Reserved[240]; /* +272 */
} SdNvmeHostInfo;

/* SDGetRemotePortInfo() buffer: this header, then SdRemotePortEntry records. */
typedef struct SdRemotePortHeader {
    uint16_t PortCount;     /* +0: in: capacity in entries; out: entries returned */
    uint16_t PortTotal;     /* +2: entries the port has */
    uint8_t  Version;       /* +4 */
    uint8_t  Reserved[27];  /* +5 */
} SdRemotePortHeader;

typedef struct SdRemotePortEntry {
    uint8_t  PortId[3];     /* +0 */
    uint8_t  Reserved1;     /* +3 */
    uint8_t  Flags;         /* +4: bit 0 initiator, 1 target, 2 NVMe, 3 FCP, 4 security, 5 online */
    uint8_t  Reserved2[3];  /* +5 */
    uint8_t  PortName[8];   /* +8 */
    uint8_t  NodeName[8];   /* +16 */
    uint8_t  Reserved3[8];  /* +24 */
    uint32_t AuthState;     /* +32: 0 N/A .. 5 terminate */
    uint32_t AuthFailures;  /* +36 */
    uint32_t AuthSuccesses; /* +40 */
    uint8_t  Reserved4[20]; /* +44 */
} SdRemotePortEntry;

/* SDGetSecurePortInfo() buffer: this header, then SdSecurePortEntry records. */
typedef struct SdSecurePortHeader {
    uint8_t  Count;         /* +0: in: capacity in entries; out: entries (or needed) */
    uint8_t  Reserved[39];  /* +1 */
} SdSecurePortHeader;

typedef struct SdSecurePortEntry {
    uint8_t  PortId[3];     /* +0 */
    uint8_t  Reserved1;     /* +3 */
    uint8_t  PortName[8];   /* +4 */
    uint8_t  RemoteType;    /* +12: 1 target, 2 initiator */
    uint8_t  RemoteState;   /* +13: 0 bad, 1 good */
    uint8_t  AuthState;     /* +14: 0 undefined, 1 rekey, 2 needed, 3 ELS received */
    uint8_t  Version;       /* +15 */
    uint8_t  VersionBytes[3]; /* +16 */
    uint8_t  Reserved2[53]; /* +19 */
} SdSecurePortEntry;

/* Firmware lockdown state (32 bytes). */
typedef struct SdLockdownState {
    uint32_t Signature;       /* +0 */
    uint32_t ConfigDisableFlags;   /* +4: bits 0-7 values, bits 24-31 validity of the same bits */
    uint32_t FwUpdateDisableFlags; /* +8: same form */
    uint32_t MpiDisableFlags;      /* +12: same form */
    uint32_t LockdownSupport; /* +16: bit 0 config disable, 1 firmware update disable, 2 MPI disable */
    uint32_t FirmwareSupport; /* +20: non-zero when the RISC/MPI firmware supports lockdown */
    uint8_t  Reserved2[8];    /* +24 */
} SdLockdownState;

/* CT information unit preamble (16 bytes, big-endian on the wire). */
typedef struct SdCtPreamble {
    uint8_t  Revision;      /* +0: 0x01 */
    uint8_t  InId[3];       /* +1 */
    uint8_t  GsType;        /* +4: 0xFA management, 0xFC directory */
    uint8_t  GsSubtype;     /* +5: 0x01 fabric configuration, 0x02 name server */
    uint8_t  Options;       /* +6 */
    uint8_t  Reserved1;     /* +7 */
    uint8_t  Command[2];    /* +8: request command or response code (0x8002 accept, 0x8001 reject) */
    uint8_t  MaxResidual[2];/* +10 */
    uint8_t  Reserved2;     /* +12 */
    uint8_t  Reason;        /* +13 */
    uint8_t  Explanation;   /* +14 */
    uint8_t  Vendor;        /* +15 */
} SdCtPreamble;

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
SD_ASSERT_LAYOUT(offsetof(DiscTargetProperty, CongestionState) == 48, "CongestionState");
SD_ASSERT_LAYOUT(offsetof(DiscTargetProperty, ScmFlags) == 30, "ScmFlags");
SD_ASSERT_LAYOUT(offsetof(DiscTargetProperty, LiEventType) == 32, "LiEventType");
SD_ASSERT_LAYOUT(offsetof(DiscTargetProperty, LiThreshold) == 36, "LiThreshold");
SD_ASSERT_LAYOUT(offsetof(DiscTargetProperty, DeliveryReason) == 40, "DeliveryReason");
SD_ASSERT_LAYOUT(offsetof(DiscTargetProperty, PcEventType) == 42, "PcEventType");
SD_ASSERT_LAYOUT(offsetof(DiscTargetProperty, PcPeriod) == 44, "PcPeriod");
SD_ASSERT_LAYOUT(offsetof(DiscTargetProperty, IoThrottleState) == 51, "IoThrottleState");
SD_ASSERT_LAYOUT(offsetof(DiscTargetProperty, SecondsSinceEvent) == 52, "SecondsSinceEvent");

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

SD_ASSERT_LAYOUT(sizeof(SdAenRecord) == 16, "AEN record size");
SD_ASSERT_LAYOUT(sizeof(SdPortDatabaseHeader) == 8, "port database header size");
SD_ASSERT_LAYOUT(sizeof(SdNvmeTargetInfo) == 1024, "NVMe target info size");
SD_ASSERT_LAYOUT(offsetof(SdNvmeTargetInfo, Serial) == 4, "NVMe serial");
SD_ASSERT_LAYOUT(offsetof(SdNvmeTargetInfo, Model) == 24, "NVMe model");
SD_ASSERT_LAYOUT(offsetof(SdNvmeTargetInfo, FwRevision) == 64, "NVMe firmware revision");
SD_ASSERT_LAYOUT(offsetof(SdNvmeTargetInfo, ControllerId) == 78, "NVMe controller id");
SD_ASSERT_LAYOUT(offsetof(SdNvmeTargetInfo, SubNqn) == 96, "NVMe subsystem NQN");
SD_ASSERT_LAYOUT(sizeof(SdNvmeHostInfo) == 512, "NVMe host info size");
SD_ASSERT_LAYOUT(sizeof(SdRemotePortHeader) == 32, "remote port header size");
SD_ASSERT_LAYOUT(sizeof(SdRemotePortEntry) == 64, "remote port entry size");
SD_ASSERT_LAYOUT(offsetof(SdRemotePortEntry, Flags) == 4, "remote flags");
SD_ASSERT_LAYOUT(offsetof(SdRemotePortEntry, PortName) == 8, "remote port name");
SD_ASSERT_LAYOUT(offsetof(SdRemotePortEntry, NodeName) == 16, "remote node name");
SD_ASSERT_LAYOUT(offsetof(SdRemotePortEntry, AuthState) == 32, "remote auth state");
SD_ASSERT_LAYOUT(offsetof(SdRemotePortEntry, AuthSuccesses) == 40, "remote auth successes");
SD_ASSERT_LAYOUT(sizeof(SdSecurePortHeader) == 40, "secure port header size");
SD_ASSERT_LAYOUT(sizeof(SdSecurePortEntry) == 72, "secure port entry size");
SD_ASSERT_LAYOUT(offsetof(SdSecurePortEntry, PortName) == 4, "secure port name");
SD_ASSERT_LAYOUT(offsetof(SdSecurePortEntry, RemoteType) == 12, "secure remote type");
SD_ASSERT_LAYOUT(offsetof(SdSecurePortEntry, VersionBytes) == 16, "secure version bytes");
SD_ASSERT_LAYOUT(sizeof(SdLockdownState) == 32, "lockdown state size");
SD_ASSERT_LAYOUT(offsetof(SdLockdownState, LockdownSupport) == 16, "lockdown support");
SD_ASSERT_LAYOUT(offsetof(SdLockdownState, FirmwareSupport) == 20, "lockdown firmware");
SD_ASSERT_LAYOUT(sizeof(SdCtPreamble) == 16, "CT preamble size");
SD_ASSERT_LAYOUT(offsetof(SdCtPreamble, Command) == 8, "CT command");
SD_ASSERT_LAYOUT(offsetof(SdCtPreamble, Reason) == 13, "CT reason");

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
/* Clears the port's counters (the whole statistics record). */
uint32_t SDResetStatistics(uint32_t handle, uint32_t reserved);
/* The firmware private statistics as SDGetPrivStats gives them (size at
 * least 4 * SD_PRIV_STATS_WORDS), then clears the counters the option
 * selects: SD_PRIV_RESET_LINK the link counters (statistics words 6-11),
 * SD_PRIV_RESET_FEC the FEC counters; other options clear nothing. */
#define SD_PRIV_RESET_LINK             1u
#define SD_PRIV_RESET_FEC              4u
uint32_t SDGetPrivStatsEx(uint32_t handle, uint32_t reserved, uint8_t *buffer, uint32_t size, uint16_t option);
/* The statistics record of one remote port, addressed by port WWN
 * (SD_ADDRESS_PORT_WWN); a port WWN of no logged-in target of the port:
 * SD_STATUS_NO_SUCH_TARGET; another address type: SD_STATUS_INVALID_PARAMETER. */
uint32_t SDGetPortStatisticsFC(uint32_t handle, uint32_t reserved, const SdScsiAddress *address,
                               HbaDeviceStatistics *statistics);

/* NVRAM: kind SD_NVRAM_CURRENT, SD_NVRAM_INITIAL or SD_NVRAM_NEXT; length at least
 * SD_NVRAM_SIZE (shorter: SD_STATUS_BUFFER_TOO_SMALL). */
uint32_t SDGetNVRam(uint32_t handle, uint32_t reserved, uint32_t kind, uint8_t *buffer, uint32_t length);

/* Beacon, NVMe host identity and lockdown state. */
/* *word: SD_BEACON_ON or SD_BEACON_OFF (SD_STATUS_NOT_SUPPORTED and the
 * word 0x20000066 on ports without a beacon; SD_BEACON_UNKNOWN_WORD with
 * status 0 on a port whose state is unknown). */
uint32_t SDGetBeaconControl(uint32_t handle, uint32_t *word);
/* Switches the beacon: word SD_BEACON_ON or SD_BEACON_OFF (any other word:
 * SD_STATUS_INVALID_PARAMETER); SD_STATUS_NOT_SUPPORTED on ports without a
 * beacon. The state persists. */
uint32_t SDUpdateBeaconControl(uint32_t handle, uint32_t word);
/* buffer: SD_NVME_HOST_INFO_SIZE bytes (an SdNvmeHostInfo). */
uint32_t SDGetNVMeHostInfo(uint32_t handle, uint32_t reserved, uint8_t *buffer, uint32_t reserved2);
uint32_t SDGetAdapterLockdownState(uint32_t handle, uint32_t reserved, SdLockdownState *record);
/* Firmware private statistics: SD_PRIV_STATS_WORDS u32 words in host order;
 * size below 4 * SD_PRIV_STATS_WORDS: SD_STATUS_BUFFER_TOO_SMALL. */
uint32_t SDGetPrivStats(uint32_t handle, uint32_t reserved, uint8_t *buffer, uint32_t size);

/* Asynchronous events. Events queue on the simulated port whether or not
 * delivery is enabled; SDGetAen() on a handle with delivery enabled moves up
 * to size / 16 of them, oldest first, into buffer and sets *count. */
uint32_t SDEnableAen(uint32_t handle);
uint32_t SDDisableAen(uint32_t handle);
uint32_t SDGetAen(uint32_t handle, uint8_t *buffer, uint32_t size, uint32_t *count);

/* Remote ports. */
/* The index-th remote port the driver has discovered (0 to
 * DiscoveredPortCount - 1). */
uint32_t SDGetDiscTargetProperty(uint32_t handle, uint32_t reserved, uint32_t index, uint32_t reserved2,
                                 DiscTargetProperty *record);
/* mode SD_PDB_*: an SdPortDatabaseHeader and as many entries as fit; when
 * not all fit, SD_STATUS_BUFFER_TOO_SMALL with the header's Total filled. */
uint32_t SDGetPortDatabase(uint32_t handle, uint32_t mode, uint8_t *buffer, uint32_t size);
/* buffer: SD_NVME_TARGET_INFO_SIZE bytes (an SdNvmeTargetInfo);
 * SD_STATUS_NOT_SUPPORTED for an FCP port. */
uint32_t SDGetNVMeTargetInfo(uint32_t handle, const SdScsiAddress *address, uint8_t *buffer, uint32_t reserved);
/* address: the port's own id (SD_ADDRESS_PORT_ID). Too small a capacity or
 * buffer: SD_STATUS_BUFFER_TOO_SMALL with PortTotal (remote) or Count
 * (secure) set to the entries needed. */
uint32_t SDGetRemotePortInfo(uint32_t handle, const SdScsiAddress *address, uint8_t *buffer, uint32_t size);
uint32_t SDGetSecurePortInfo(uint32_t handle, const SdScsiAddress *address, uint8_t *buffer, uint32_t size);
/* Host device name of a LUN (name: SD_OS_DEVICE_NAME_SIZE bytes). */
uint32_t zda_get_os_device_name_by_handle(uint32_t handle, uint32_t targetId, uint32_t lun, char *name);

/* SCSI pass-through to a remote port (address by port WWN or port id, with
 * the LUN). Check conditions answer SD_STATUS_CHECK_CONDITION with
 * fixed-format sense data (at most senseLength bytes written). Data beyond
 * dataInLength answers SD_STATUS_DATA_OVERRUN with the buffer filled. */
uint32_t SDSendScsiPassThruFC(uint32_t handle, const SdScsiAddress *address, const uint8_t *cdb, uint32_t cdbLength,
                              const uint8_t *dataOut, uint32_t dataOutLength, uint8_t *dataIn,
                              uint32_t dataInLength, uint8_t *sense, uint32_t senseLength);
/* Standard INQUIRY, REPORT LUNS and READ CAPACITY (10) with the allocation
 * length `length`. A REPORT LUNS list longer than the buffer answers
 * SD_STATUS_PARTIAL_LUN_LIST with the buffer filled. */
uint32_t SDSendScsiInquiryCmdFC(uint32_t handle, const SdScsiAddress *address, uint8_t *buffer, uint32_t length,
                                uint8_t *sense, uint32_t senseLength);
uint32_t SDSendScsiReportLunsCmdFC(uint32_t handle, const SdScsiAddress *address, uint8_t *buffer, uint32_t length,
                                   uint8_t *sense, uint32_t senseLength);
uint32_t SDSendScsiReadCapacityCmdFC(uint32_t handle, const SdScsiAddress *address, uint8_t *buffer,
                                     uint32_t length, uint8_t *sense, uint32_t senseLength);

/* CT pass-through to the fabric's name server (0xFC/0x02) and fabric
 * configuration server (0xFA/0x01). 0 when the exchange completed (accept
 * or reject in the response); SD_STATUS_CT_NOT_ACCEPTED when the port has
 * no fabric login. */
uint32_t SDSendCTPassThru(uint32_t handle, const uint8_t *request, uint32_t requestLength, uint8_t *response,
                          uint32_t responseLength);

/* Failover driver gateway. */
/* 0 and the instance for a handle open in this process, otherwise
 * SD_STATUS_INVALID_HANDLE. */
uint32_t check_handle(uint32_t handle, uint16_t *instance);
/* Capability word of the port's driver instance (bit 0: LUN-level failover). */
uint32_t zdapi_instance_capability(uint32_t handle);
/* Hands one failover command (SD_FO_*) to the driver: 0 when it was
 * delivered, with the driver's status word (SD_FO_DRV_*) and detail status;
 * the reply is written into out (at most outSize bytes). */
uint32_t zdapi_failover_command(uint32_t handle, uint32_t command, const void *in, uint32_t inSize, void *out,
                                uint32_t outSize, uint32_t *driverStatus, uint32_t *detailStatus);

/* ------------------------------------------------------------------ */
/* Flash regions, NVRAM writes and NVRAM variables                     */
/* ------------------------------------------------------------------ */

#define SD_STATUS_INVALID_REQUEST      0x20000073u /* not a whole region: nothing written */
#define SD_STATUS_CHIP_RESET           0x20000075u /* chip reset in progress: retry */
#define SD_STATUS_WRITE_REFUSED        0x20000088u
#define SD_STATUS_RESET_DISABLED       0x20000100u /* done; takes effect after a reboot */
#define SD_OPTION_ROM_SIZE             0x20000u    /* SDGetOptionRom / SDUpdateOptionRom */
#define SD_ACTIVE_REGIONS_SIZE         37u         /* SDGetActiveRegions record */
#define SD_NVRAM_VAR_SUBSYSTEM_VENDOR  127u        /* SDGetVariableValue ids */
#define SD_NVRAM_VAR_SUBSYSTEM_ID      128u

/* SDGetOptionRomLayout buffer: this header, then RegionCount entries. */
typedef struct SdOptionRomLayoutHeader {
    uint32_t Reserved;      /* +0: 0 */
    uint32_t RegionCount;   /* +4: in: entries the buffer has room for; out: regions */
} SdOptionRomLayoutHeader;

typedef struct SdOptionRomLayoutEntry {
    uint32_t RegionCode;    /* +0 */
    uint32_t RegionSize;    /* +4: bytes */
} SdOptionRomLayoutEntry;

SD_ASSERT_LAYOUT(sizeof(SdOptionRomLayoutHeader) == 8, "layout header size");
SD_ASSERT_LAYOUT(offsetof(SdOptionRomLayoutHeader, RegionCount) == 4, "layout region count");
SD_ASSERT_LAYOUT(sizeof(SdOptionRomLayoutEntry) == 8, "layout entry size");

/* The regions of the port's flash in layout order. Room for fewer entries
 * than there are regions: SD_STATUS_BUFFER_TOO_SMALL with RegionCount set
 * and no entry written. */
uint32_t SDGetOptionRomLayout(uint32_t handle, uint32_t reserved, uint8_t *layout);
/* The first size bytes of a region (the whole region, or fewer): a write of
 * fewer bytes leaves the rest of the region as it was. A size of 0 or larger
 * than the region's layout size: SD_STATUS_INVALID_REQUEST (nothing read or
 * written); a code the layout lacks: SD_STATUS_INVALID_PARAMETER. A write is
 * atomic. */
uint32_t SDGetOptionRomEx(uint32_t handle, uint32_t reserved, uint8_t *buffer, uint32_t size, uint32_t region);
uint32_t SDUpdateOptionRomEx(uint32_t handle, uint16_t resetOption, const uint8_t *data, uint32_t size,
                             uint32_t region);
uint32_t SDUpdateOptionRomEx2(uint32_t handle, uint16_t resetOption, const uint8_t *data, uint32_t size,
                              uint32_t region);
/* The SD_OPTION_ROM_SIZE option ROM (region 0) of the oldest families;
 * SD_STATUS_NOT_SUPPORTED where the layout has no such region. */
uint32_t SDGetOptionRom(uint32_t handle, uint32_t reserved, uint8_t *buffer, uint32_t size);
uint32_t SDUpdateOptionRom(uint32_t handle, uint32_t reserved, const uint8_t *data, uint32_t size);
uint32_t SDGetFlashUpdateCapabilities(uint32_t handle, uint32_t reserved, uint64_t *capabilities);
/* record: SD_ACTIVE_REGIONS_SIZE bytes; bytes 0-5: active image set, board
 * configuration, NVRAM/VPD, NPIV 0-1, NPIV 2-3, NVMe parameters copies
 * (1 primary, 2 secondary). SD_STATUS_NOT_SUPPORTED on single-bank flash. */
uint32_t SDGetActiveRegions(uint32_t handle, uint32_t reserved, uint8_t *record);
/* The value of one variable of a caller's SD_NVRAM_SIZE image (0 for an id
 * the library does not know). */
uint32_t SDGetVariableValue(uint32_t handle, const uint8_t *image, uint32_t id);
/* Stores an image (at most SD_NVRAM_SIZE bytes) as the port's current
 * NVRAM; option and area are passed as 1 and 3. */
uint32_t SDUpdateNVRam(uint32_t handle, uint32_t option, uint32_t area, const uint8_t *image, uint32_t size);
/* The firmware takes the current NVRAM (it becomes the image the adapter
 * started with); SD_STATUS_RESET_DISABLED: stored, taken at the next reboot. */
uint32_t SDReloadNvramAndInitFw(uint32_t handle, uint32_t reserved);
/* QoS settings of a port. */
#define SD_QOS_BY_PRIORITY             0u
#define SD_QOS_BY_BANDWIDTH            1u
#define SD_QOS_RECORD_SIZE             16u

/* Length: the size of the caller's record. A record shorter than
 * SD_QOS_RECORD_SIZE answers SD_STATUS_BUFFER_TOO_SMALL (SDGetQoS writes the
 * size needed into Length). */
typedef struct SdQosRecord {
    uint32_t Length;        /* +0 */
    uint32_t QosType;       /* +4: SD_QOS_BY_PRIORITY or SD_QOS_BY_BANDWIDTH */
    uint32_t QosValue;      /* +8: priority 0-5, or bandwidth share in percent 0-100 */
    uint32_t Reserved;      /* +12 */
} SdQosRecord;
SD_ASSERT_LAYOUT(sizeof(SdQosRecord) == SD_QOS_RECORD_SIZE, "QoS record size");
SD_ASSERT_LAYOUT(offsetof(SdQosRecord, QosType) == 4, "QoS type");
SD_ASSERT_LAYOUT(offsetof(SdQosRecord, QosValue) == 8, "QoS value");

/* SDSetQoS answers SD_STATUS_INVALID_PARAMETER for a type or value out of
 * range and keeps the port's settings. */
uint32_t SDGetQoS(uint32_t handle, SdQosRecord *record);
uint32_t SDSetQoS(uint32_t handle, const SdQosRecord *record);
/* Adapter instance table: one record per instance (port), filled when the
 * process first opens a port; a record's Handle is set while the instance is
 * open in this process. A scan stops at the first record not in use (the
 * last record never is). */
#define SD_INSTANCE_RECORDS            32u
#define SD_DEFAULT_DRIVER_NAME         "zda2xxx"
#define SD_INSTANCE_FLAG_NEW_IOCTL     0x002u /* the driver takes the new extended ioctl block */
#define SD_INSTANCE_FLAG_NEW_STORE     0x008u /* persistent data in the new configuration store */
#define SD_INSTANCE_FLAG_FO_REFUSED    0x020u /* record 0 only: failover commands refused */
#define SD_INSTANCE_FLAG_LARGE_LAYOUT  0x040u /* record 0 only: large failover record layouts */
#define SD_INSTANCE_FLAG_PREF_OFF      0x100u /* record 0 only: preferred-path masks default off */
#define SD_INSTANCE_FLAGS_DEFAULT      0x04Au

typedef struct SdInstanceRecord {
    uint8_t  InUse;             /* +0: non-zero when the record stands for an instance */
    uint8_t  Reserved1[79];     /* +1 */
    char     DriverName[16];    /* +80: NUL terminated */
    uint32_t IoctlDescriptor;   /* +96 */
    uint32_t Handle;            /* +100: 0 when the instance is not open */
    uint8_t  Reserved2[4];      /* +104 */
    uint16_t HostNumber;        /* +108 */
    uint8_t  Reserved3[2];      /* +110 */
    uint32_t Capability;        /* +112: bit 0 LUN-level failover */
    uint8_t  Reserved4[8];      /* +116 */
    uint8_t  WWPN[8];           /* +124 */
    uint8_t  Reserved5[8];      /* +132 */
    uint32_t Flags;             /* +140: SD_INSTANCE_FLAG_* */
    uint8_t  Reserved6[40];     /* +144 */
} SdInstanceRecord;

SD_ASSERT_LAYOUT(sizeof(SdInstanceRecord) == 184, "instance record size");
SD_ASSERT_LAYOUT(offsetof(SdInstanceRecord, DriverName) == 80, "instance driver name");
SD_ASSERT_LAYOUT(offsetof(SdInstanceRecord, IoctlDescriptor) == 96, "instance descriptor");
SD_ASSERT_LAYOUT(offsetof(SdInstanceRecord, Handle) == 100, "instance handle");
SD_ASSERT_LAYOUT(offsetof(SdInstanceRecord, HostNumber) == 108, "instance host number");
SD_ASSERT_LAYOUT(offsetof(SdInstanceRecord, Capability) == 112, "instance capability");
SD_ASSERT_LAYOUT(offsetof(SdInstanceRecord, WWPN) == 124, "instance WWPN");
SD_ASSERT_LAYOUT(offsetof(SdInstanceRecord, Flags) == 140, "instance flags");

extern SdInstanceRecord api_priv_data[SD_INSTANCE_RECORDS];
/* 0 and the instance of a handle open in this process; otherwise
 * SD_STATUS_INVALID_HANDLE. */
uint32_t zdapi_get_api_inst_by_handle(uint32_t handle, uint32_t *instance);

/* Per-target link speed and persistent LUN names. */
#define SD_STATUS_FIRMWARE_BUSY        0x20000081u /* firmware busy with the request: ask again later */
#define SD_UDEV_NAMES_SIZE             253u        /* the names buffer of SDGetLunUdevName */

/* The link speed of one logged-in target, addressed by its port name
 * (SD_ADDRESS_PORT_WWN); the rate is a code whose hex digits are its decimal
 * Gb/s (16 Gb/s: 0x16). SD_STATUS_NO_SUCH_TARGET for an unknown target;
 * a set code that names no rate: SD_STATUS_INVALID_PARAMETER. */
uint32_t SDGetTargetIDMALinkSpeed(uint32_t handle, uint32_t reserved, const SdScsiAddress *address, uint32_t *speed);
uint32_t SDSetTargetIDMALinkSpeed(uint32_t handle, uint32_t reserved, uint32_t option, const SdScsiAddress *address,
                                  uint32_t code);
/* Persistent udev names of one LUN, by the driver's target id and the LUN
 * number. Get: the names joined by ';' into a caller's SD_UDEV_NAMES_SIZE
 * buffer (zero-filled). Set adds one name (1 to 79 printable characters, no
 * ';', blank, '#' or '='; an existing name stays once); delete removes one
 * (SD_STATUS_INVALID_PARAMETER when the LUN lacks it). An unknown target id
 * or LUN: SD_STATUS_NO_SUCH_TARGET. */
uint32_t SDGetLunUdevName(uint32_t handle, uint32_t reserved, uint16_t targetId, uint16_t lun, char *names);
uint32_t SDSetLunUdevName(uint32_t handle, uint32_t reserved, uint16_t targetId, uint16_t lun, const char *name);
uint32_t SDDeleteLunUdevName(uint32_t handle, uint32_t reserved, uint16_t targetId, uint16_t lun, const char *name);
/* ------------------------------------------------------------------ */
/* VPD, firmware dump and trace buffer                                 */
/* ------------------------------------------------------------------ */

#define SD_STATUS_NO_FW_DUMP           0x2000007Bu /* no firmware dump available */
#define SD_STATUS_FW_DUMP_IN_FILE      0x20000110u /* dump written to a file; the buffer holds its path */

/* The buffer-size protocol of these calls: *size is the buffer's length
 * going in and the data's length coming back; too short a buffer answers
 * SD_STATUS_BUFFER_TOO_SMALL with the length needed. */
/* The port's PCI VPD image. */
uint32_t SDGetVpd(uint32_t handle, uint32_t reserved, uint8_t *buffer, uint32_t *size);
/* The port's firmware dump, or (SD_STATUS_FW_DUMP_IN_FILE) the
 * NUL-terminated path of a file holding it; SD_STATUS_NO_FW_DUMP when there
 * is none. */
uint32_t SDGetFwDump(uint32_t handle, uint32_t type, uint8_t *buffer, uint32_t *size);
/* The firmware's trace buffer; SD_STATUS_NOT_SUPPORTED when it keeps none. */
uint32_t SDGetTraceBuffer(uint32_t handle, uint8_t *buffer, uint32_t *size);
/* ------------------------------------------------------------------ */
/* Converged-port data, the board's I2C devices, ELS echo              */
/* ------------------------------------------------------------------ */

/* Data kinds of SDGetCnaPortData. */
#define SD_CNA_GENERAL                 1u  /* 128-byte general data of the port */
#define SD_CNA_DCBX                    2u  /* 256-byte DCBX data */
#define SD_CNA_REGIONS                 3u  /* firmware region version list */
#define SD_CNA_GENERAL_SIZE            128u
#define SD_CNA_DCBX_SIZE               256u
#define SD_CNA_REGION_ENTRY_SIZE       24u

/* Head of the SD_CNA_REGIONS buffer; SdCnaRegionEntry records follow. */
typedef struct SdCnaRegionHeader {
    uint32_t Capacity;      /* +0: in: entries the buffer has room for; out (too small): entries there are */
    uint32_t Returned;      /* +4: entries in this buffer */
} SdCnaRegionHeader;

typedef struct SdCnaRegionEntry {
    uint16_t Region;        /* +0: 0x40 NIC MPI firmware, 0x45 EDC PHY firmware, 0x2E NIC boot code */
    uint16_t SubRegion;     /* +2 */
    uint16_t Running;       /* +4: non-zero: the running version; zero: the version in flash */
    uint16_t VersionLength; /* +6: version bytes that follow */
    uint8_t  Version[16];   /* +8 */
} SdCnaRegionEntry;

SD_ASSERT_LAYOUT(sizeof(SdCnaRegionHeader) == 8, "CNA region header size");
SD_ASSERT_LAYOUT(sizeof(SdCnaRegionEntry) == SD_CNA_REGION_ENTRY_SIZE, "CNA region entry size");
SD_ASSERT_LAYOUT(offsetof(SdCnaRegionEntry, VersionLength) == 6, "CNA region version length");
SD_ASSERT_LAYOUT(offsetof(SdCnaRegionEntry, Version) == 8, "CNA region version bytes");

/* Data of a converged port (SD_STATUS_NOT_SUPPORTED on other chips); port
 * is the adapter's port index (the handle names the port). *size: the
 * buffer's size on entry, the size filled (or needed) on return. Too small a
 * buffer, or for SD_CNA_REGIONS a capacity below the regions there are:
 * SD_STATUS_BUFFER_TOO_SMALL, with the entries that fit filled. */
uint32_t SDGetCnaPortData(uint32_t handle, uint16_t port, uint32_t kind, uint8_t *buffer, uint32_t *size);

/* Devices behind a port's I2C interface, chosen by address and option. */
#define SD_I2C_BOARD_EEPROM            0xA0u    /* the board's VPD EEPROM, 2048 bytes */
#define SD_I2C_BOARD_OPTION            0x1000u  /* ...through the board's interface */
#define SD_I2C_BLADE_OPTION            0x2000u  /* ...through the blade board's interface */
#define SD_I2C_EEPROM_STATUS           0xE0u    /* the EEPROM's status register (one byte) */
#define SD_I2C_EEPROM_STATUS_OPTION    0x1001u  /* read at offset 0, written at offset 1 */
#define SD_BOARD_EEPROM_SIZE           2048u

/* Reads and writes length bytes at offset of one I2C device (port: pass 0);
 * *aux receives the device's auxiliary status (0). A device or option the
 * adapter does not have: SD_STATUS_NOT_SUPPORTED; a range outside it:
 * SD_STATUS_INVALID_PARAMETER. EEPROM writes persist. */
uint32_t SDReadSFPData(uint32_t handle, uint32_t port, uint16_t address, uint8_t *buffer, uint32_t length,
                       uint32_t offset, uint32_t option, uint16_t *aux);
uint32_t SDWriteSFPData(uint32_t handle, uint32_t port, uint16_t address, const uint8_t *buffer, uint32_t length,
                        uint32_t offset, uint32_t option, uint16_t *aux);

/* Sends an ELS ECHO request (first byte 0x10, at least 4 bytes) to a
 * logged-in remote port or, by port id FF FF FD, the fabric controller, and
 * returns the accept: 0x02 0 0 0, then the request's bytes from byte 4.
 * *responseSize: the buffer's size on entry, the accept's size on return
 * (SD_STATUS_BUFFER_TOO_SMALL when it does not fit). A destination that
 * cannot be reached: SD_STATUS_NO_SUCH_TARGET. */
uint32_t SDSendElsEcho(uint32_t handle, uint32_t port, const SdElsAddress *destination, const uint8_t *request,
                       uint32_t requestSize, uint8_t *response, uint32_t *responseSize);
/* Sends one ELS request whose command code travels apart (elsCode; the
 * request holds the payload) and returns the accept's payload within
 * *responseSize (the buffer's size on entry, the answer's on return;
 * SD_STATUS_BUFFER_TOO_SMALL with the size needed). ECHO (0x10, at least 4
 * bytes) to a logged-in remote port or FF FF FD answers the request's bytes;
 * RDP (0x18, at least 16 bytes) to FF FF FE of a port in a fabric answers the
 * switch port's descriptor list from its list length on; LCB (0x81, 8 bytes)
 * to FF FF FE sets the switch port's beacon by sub-command (1 on, 2 off) and
 * answers its state (1 on, 2 off) with request bytes 4-7. An unreachable
 * destination: SD_STATUS_NO_SUCH_TARGET; another code: SD_STATUS_NOT_SUPPORTED. */
uint32_t SDSendElsPassThru(uint32_t handle, uint32_t port, const SdElsAddress *destination, const uint8_t *request,
                           uint32_t requestSize, uint8_t *response, uint32_t *responseSize, uint32_t elsCode);
/* Target replacement: two 292-byte port-database records (port name at +8);
 * the two targets of the port swap their target ids. SD_STATUS_INVALID_PARAMETER
 * when either target is not one of the port's. */
uint32_t SDSwapTargetDevice(uint32_t handle, const uint8_t *oldRecord, const uint8_t *newRecord);
/* ------------------------------------------------------------------ */
/* Virtual (NPIV) ports                                                */
/* ------------------------------------------------------------------ */

#define SD_VPORT_SLOTS                 126u /* SDVportGetinfo indexes 0-125 */
#define SD_VPORT_MAX_ID                125u /* virtual port ids 1-125 */
#define SD_FLEET_MAX_PORT_INDEX        255u /* ports of one adapter: indexes 0-255 */

/* One virtual port of a physical port (36 bytes). */
typedef struct SdVportInfo {
    uint32_t VportsInUse;   /* +0: virtual ports of the physical port */
    uint32_t VportsFree;    /* +4: virtual port ids still free */
    uint32_t VpId;          /* +8 */
    uint32_t Reserved;      /* +12 */
    uint32_t Vsan;          /* +16: 0 bound to none */
    uint8_t  NodeWWN[8];    /* +20 */
    uint8_t  PortWWN[8];    /* +28 */
} SdVportInfo;
SD_ASSERT_LAYOUT(sizeof(SdVportInfo) == 36, "virtual port record size");
SD_ASSERT_LAYOUT(offsetof(SdVportInfo, VpId) == 8, "virtual port id");
SD_ASSERT_LAYOUT(offsetof(SdVportInfo, Vsan) == 16, "virtual port VSAN");
SD_ASSERT_LAYOUT(offsetof(SdVportInfo, NodeWWN) == 20, "virtual port node name");
SD_ASSERT_LAYOUT(offsetof(SdVportInfo, PortWWN) == 28, "virtual port port name");

/* On a physical port's handle: the index-th of its virtual ports in vp_id
 * order (SD_STATUS_NO_MORE_DEVICES after the last; an index above 125:
 * SD_STATUS_INVALID_PARAMETER; on a virtual or FCoE port:
 * SD_STATUS_NOT_SUPPORTED). */
uint32_t SDVportGetinfo(uint32_t handle, uint32_t index, SdVportInfo *info);
/* Creates a virtual port with the given names (the WWPN must be new on the
 * host, else SD_STATUS_INVALID_PARAMETER) and the lowest free vp_id from 1
 * (none free: SD_STATUS_GENERAL_FAILURE); it becomes an instance of its own
 * from the next scan. */
uint32_t SDCreateVport(uint32_t handle, const uint8_t *wwnn, const uint8_t *wwpn, uint32_t vsan, uint32_t *vpId);
/* Removes the physical port's virtual port with this id
 * (SD_STATUS_INVALID_PARAMETER when it has none). */
uint32_t SDDeleteVport(uint32_t handle, uint32_t vpId);
/* Flash by absolute offset and the driver's flash update session. */
#define SD_STATUS_SESSION_OPEN         0x200000C0u /* another flash update session is open */
#define SD_STATUS_REBOOT_REQUIRED      0x20000063u

/* size bytes from a flash byte offset; the regions lie back to back in
 * layout order. A range beyond the flash: SD_STATUS_INVALID_PARAMETER. */
uint32_t SDGetOptionRomOffset(uint32_t handle, uint32_t reserved, uint8_t *buffer, uint32_t size, uint32_t offset);
/* One session per adapter, across processes: *token of the new session, or
 * SD_STATUS_SESSION_OPEN while another is open. */
uint32_t SDStartFlashUpdate(uint32_t handle, uint32_t reserved, uint32_t *token);
/* Closes the session of token; a token that is not the open session's:
 * SD_STATUS_INVALID_PARAMETER. */
uint32_t SDEndFlashUpdate(uint32_t handle, uint32_t reserved, uint32_t token);
/* Accepts the attributes of the firmware about to be written. */
uint32_t SDSendFlashUpdateFWAttributes(uint32_t handle, uint32_t reserved, uint64_t attributes, uint32_t length);
/* Activates the written image: 0 unless scripted. */
uint32_t SDOnlineActivateFlashUpdate(uint32_t handle, uint32_t reserved);

/* Link diagnostics. SDRunDiagLoopbackEx sends the payload out of the port
 * with an option word (0xF0 internal 10-bit, 0xF1 internal, 0xF2 external,
 * 0x80F2 external on a point-to-point link) `iterations` times and fills
 * the status record; SDDiagIO runs the maximum-I/O test (status only). The
 * response buffer receives what came back. */
typedef struct SdLoopbackStatus {
    uint16_t TestResult;         /* +0: 1 passed, 2 parameter error, 3 loop down, 4 errors */
    uint16_t CrcErrors;          /* +2 */
    uint16_t DisparityErrors;    /* +4 */
    uint16_t FrameLengthErrors;  /* +6 */
    uint8_t  Reserved[132];      /* +8 */
} SdLoopbackStatus;
SD_ASSERT_LAYOUT(sizeof(SdLoopbackStatus) == 140, "loopback status size");
uint32_t SDRunDiagLoopbackEx(uint32_t handle, uint32_t reserved, uint32_t option, const uint8_t *payload,
                             uint32_t payloadLength, uint8_t *response, uint32_t responseLength,
                             uint16_t iterations, SdLoopbackStatus *status);
uint32_t SDDiagIO(uint32_t handle, const uint8_t *payload, uint32_t payloadLength, uint8_t *response,
                  uint32_t responseLength, uint32_t timeout, uint16_t iterations, uint32_t reserved);

/* NVRAM variable writes: stores the low bits of value into one variable of
 * a caller's image (of the port's image size) and seals the image's checksum
 * again; SD_STATUS_INVALID_PARAMETER (the image unchanged) for an id the
 * library does not know or a value wider than the variable. */
uint32_t SDSetVariableValue(uint32_t handle, uint8_t *image, uint32_t id, uint32_t value);

/* ------------------------------------------------------------------ */
/* Board temperature                                                   */
/* ------------------------------------------------------------------ */

#define SD_STATUS_MAILBOX_FAILED       0x2000006Fu /* the firmware mailbox command failed */
#define SD_BOARD_TEMP_SIZE             64u

/* Fills SD_BOARD_TEMP_SIZE bytes: 16-bit word 0 the temperature in degrees
 * Celsius (signed), word 1 its fraction, the rest 0. A smaller buffer:
 * SD_STATUS_BUFFER_TOO_SMALL. */
uint32_t SDGetBoardTemp(uint32_t handle, uint32_t reserved, uint8_t *buffer, uint32_t size);

/* ------------------------------------------------------------------ */
/* Transceiver (SFP) module                                            */
/* ------------------------------------------------------------------ */

#define SD_SFP_IMAGE_SIZE              512u  /* page A0h in bytes 0-255, page A2h in 256-511 */
#define SD_SFP_PAGE_SIZE               256u
#define SD_I2C_SFP_A0                  0xA0u /* with option 0: the module's serial-ID page */
#define SD_I2C_SFP_A2                  0xA2u /* with option 0: its diagnostics page */
#define SD_SFP_MAILBOX_WORDS           8u

/* The module's memory: min(size, 512) bytes of the image (zeros when no
 * module is plugged in). port: pass 0. */
uint32_t SDGetSFPData(uint32_t handle, uint32_t port, uint8_t *buffer, uint32_t size);
/* Sends a module firmware image (length bytes) with its options word. On a
 * failed load SD_STATUS_MAILBOX_FAILED, and mailbox[0] holds the module's
 * two answer words (low half the first, high half the second). The module's
 * memory is unchanged by a load. */
uint32_t SDLoadSFPFirmware(uint32_t handle, uint32_t port, const uint8_t *image, uint32_t length,
                           uint32_t options, uint32_t mailbox[SD_SFP_MAILBOX_WORDS]);

/* Buffer-to-buffer credit recovery: the port's live record of
 * SD_BBCR_DATA_SIZE bytes (status, state, configured BB_SC_N, negotiated
 * BB_SC_N, offline reason, three zero bytes). */
#define SD_BBCR_DATA_SIZE              8u
uint32_t SDGetBBCRData(uint32_t handle, uint32_t reserved, uint8_t *buffer);

/* D-Port test. Each interface fills its buffer (the sizes below) and
 * answers the test's status; SD_STATUS_DPORT_FAILED leaves the firmware's
 * mailbox words in the buffer, SD_STATUS_DEVICE_BUSY means the switch is not
 * ready yet, SD_STATUS_INVALID_REQUEST that it does not support the test.
 * SDRunDportDiag takes the buffer's size by address (buffer-size protocol). */
#define SD_STATUS_DPORT_FAILED         0x20000115u
#define SD_DPORT_RESPONSE_OLD_SIZE     64u
#define SD_DPORT_RESPONSE_SIZE         72u
#define SD_DPORT_RESPONSE2_SIZE        1146u
uint32_t SDRunDportDiag(uint32_t handle, uint32_t port, uint8_t *buffer, uint32_t *size);
uint32_t SDRunDportDiagEx(uint32_t handle, uint32_t port, uint8_t *buffer);
uint32_t SDRunDportDiagEx2(uint32_t handle, uint32_t port, uint8_t *buffer);
/* The port's SerDes parameters as text: at most size - 1 characters and a
 * terminator in the caller's buffer (the engine passes 256 bytes). */
uint32_t SDReadSerdesParams(uint32_t handle, uint8_t *buffer, uint32_t size);

/* Congestion management. SDGetSCMStatistics (the port) and
 * SDGetPortSCMStatisticsFC (a target, by port WWN) fill SD_SCMR_STATS_COUNT
 * 64-bit counters; SDGetPortSCMStatsFC fills the first-generation target
 * record of SD_SCM_TARGET_STATS_SIZE bytes (32-bit counters from byte 4);
 * SDSendSCMMgmt takes the SD_SCM_MGMT_SIZE-byte request: byte 0 the command
 * (1 clear the first-generation counters, 2 the SCMR counters, 3 both, 4
 * set the driver's profile from byte 1 (control) and byte 2 (policy), 8 read
 * it back into bytes 1 and 2). */
#define SD_SCMR_STATS_COUNT            27u
#define SD_SCM_TARGET_STATS_SIZE       112u
#define SD_SCM_MGMT_SIZE               24u
uint32_t SDGetSCMStatistics(uint32_t handle, uint32_t reserved, uint64_t *counters);
uint32_t SDGetPortSCMStatisticsFC(uint32_t handle, uint32_t reserved, const SdScsiAddress *address,
                                  uint64_t *counters);
uint32_t SDGetPortSCMStatsFC(uint32_t handle, uint32_t reserved, const SdScsiAddress *address, uint8_t *record);
uint32_t SDSendSCMMgmt(uint32_t handle, uint32_t reserved, uint8_t *request);

/* The running firmware's property record (64 bytes): its attribute words.
 * The simulated firmware reports no attributes (all zero). */
typedef struct HbaDeviceFirmwareProperty {
    uint32_t Attributes[4];  /* +0 */
    uint8_t  Reserved[48];   /* +16 */
} HbaDeviceFirmwareProperty;
SD_ASSERT_LAYOUT(sizeof(HbaDeviceFirmwareProperty) == 64, "firmware property size");
uint32_t SDGetHbaDeviceFirmwareProperty(uint32_t handle, HbaDeviceFirmwareProperty *property);

#ifdef __cplusplus
}
#endif

#endif /* ZARUDEVO_ZARUDEVO_H */

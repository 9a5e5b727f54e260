// The code tables of the transceiver memory decoder. Values follow the
// SFF-8024, SFF-8472 and SFF-8636 definitions of the byte each table decodes;
// the texts are printed exactly as they stand here.
#include "diag/SfpCodeTables.h"

namespace sfp {

// A2h byte 245 (image 501), "LSN Control:".
const SfpDataTableEntry SfpLsnControlBits[] = {
    {0x01, "Train 64G"},
    {0x02, "Train 32G"},
    {0x04, "Fixed Speed Switch to 64G"},
    {0x08, "Reserved"},
    {0x10, "Reserved"},
    {0x20, "Reserved"},
    {0x40, "Client Rx Adaptation Reset"},
    {0x80, "LSN Mode"},
    {kSfpTableEnd, " "},
};

// A0h byte 36.
const SfpDataTableEntry SfpExtComplianceCodes[] = {
    {0x00, "Unspecified"},
    {0x7F, "256GFC-SW4 (FC-PI-7P)"},
    {0x80, "64GFC (FC-PI-7)"},
    {0x81, "128GFC (FC-PI-8)"},
    {kSfpTableEnd, "Reserved"},
};

// A0h byte 13.
const SfpDataTableEntry SfpRateIdentifiers[] = {
    {0x00, "Unspecified"},
    {0x01, "SFF-8079 (4/2/1G Rate_Select & AS0/AS1)"},
    {0x02, "SFF-8431 (8/4/2G Rx Rate_Select only)"},
    {0x03, "Unspecified"},
    {0x04, "SFF-8431 (8/4/2G Tx Rate_Select only)"},
    {0x05, "Unspecified"},
    {0x06, "SFF-8431 (8/4/2G Independent Rx & Tx Rate_select)"},
    {0x07, "Unspecified"},
    {0x08, "FC-PI-5 (16/8/4G Rx Rate_select only)"},
    {0x09, "Unspecified"},
    {0x0A, "FC-PI-5 (16/8/4G Independent Rx, Tx Rate_select"},
    {0x0B, "Unspecified"},
    {0x0C, "FC-PI-6 (32/16/8G Independent Rx, Tx Rate_Select)"},
    {0x0D, "Unspecified"},
    {0x0E, "10/8G Rx and Tx Rate_Select"},
    {0x0F, "Unspecified"},
    {0x10, "FC-PI-7 (64/32/16G Independent Rx, Tx Rate Select)"},
    {0x11, "Unspecified"},
    {0x20, "Rate select based on PMDs as defined by A0h, byte 36 and A2h, byte 67 (Rx, Tx Rate Select)"},
    {kSfpTableEnd, "Reserved"},
};

// QSFP upper page 00h byte 139.
const SfpDataTableEntry QsfpEncodings[] = {
    {0x00, "Unspecified"},
    {0x01, "8B10B"},
    {0x02, "4B5B"},
    {0x03, "NRZ"},
    {0x04, "SONET Scrambled"},
    {0x05, "64B66B"},
    {0x06, "Manchester"},
    {0x07, "256B257B"},
    {0x08, "PAM4"},
    {kSfpTableEnd, "Reserved"},
};

// A0h byte 11.
const SfpDataTableEntry SfpEncodings[] = {
    {0x00, "Unspecified"},
    {0x01, "8B10B"},
    {0x02, "4B5B"},
    {0x03, "NRZ"},
    {0x04, "Manchester"},
    {0x05, "SONET Scrambled"},
    {0x06, "64B66B"},
    {0x07, "256B257B"},
    {0x08, "PAM4"},
    {kSfpTableEnd, "Reserved"},
};

// A0h byte 2, QSFP byte 130.
const SfpDataTableEntry SfpConnectorTypes[] = {
    {0x00, "Unknown or unspecified"},
    {0x01, "SC (Subscriber Connector)"},
    {0x02, "Fibre Channel Style 1 copper connector"},
    {0x03, "Fibre Channel Style 2 copper connector"},
    {0x04, "BNC/TNC"},
    {0x05, "Fibre Channel coaxial headers"},
    {0x06, "FibreJack"},
    {0x07, "LC (Lucent Connector)"},
    {0x08, "MT-RJ"},
    {0x09, "MU"},
    {0x0A, "SG"},
    {0x0B, "Optical pigtail"},
    {0x0C, "MPO 1x12"},
    {0x0D, "MPO 2x16"},
    {0x20, "HSSDC II"},
    {0x21, "Copper Pigtail"},
    {0x22, "RJ45"},
    {0x23, "No separable connector"},
    {0x24, "MXC 2x16"},
    {0x25, "CS optical connector"},
    {0x26, "SN optical connector"},
    {0x27, "MPO 2x12"},
    {0x28, "MPO 1x16"},
    {kSfpTableEnd, "Reserved or Vendor specific"},
};

// QSFP byte 129: power class in bits 1-0 (classes 1, 5, 6, 7) or bits 7-6
// (classes 2, 3, 4; bit 5 ignored), CDR in Rx (bit 2), CDR in Tx (bit 3),
// CLEI code (bit 4).
const SfpDataTableEntry QsfpExtIdentifiers[] = {
    {0x00, "Power Class 1"},
    {0x01, "Power Class 5"},
    {0x02, "Power Class 6"},
    {0x03, "Power Class 7"},
    {0x04, "CDR in Rx, Power Class 1"},
    {0x05, "CDR in Rx, Power Class 5"},
    {0x06, "CDR in Rx, Power Class 6"},
    {0x07, "CDR in Rx, Power Class 7"},
    {0x08, "CDR in Tx, Power Class 1"},
    {0x09, "CDR in Tx, Power Class 5"},
    {0x0A, "CDR in Tx, Power Class 6"},
    {0x0B, "CDR in Tx, Power Class 7"},
    {0x0C, "CDR in Rx, CDR in Tx, Power Class 1"},
    {0x0D, "CDR in Rx, CDR in Tx, Power Class 5"},
    {0x0E, "CDR in Rx, CDR in Tx, Power Class 6"},
    {0x0F, "CDR in Rx, CDR in Tx, Power Class 7"},
    {0x10, "CLEI code, Power Class 1"},
    {0x11, "CLEI code, Power Class 5"},
    {0x12, "CLEI code, Power Class 6"},
    {0x13, "CLEI code, Power Class 7"},
    {0x14, "CLEI code, CDR in Rx, Power Class 1"},
    {0x15, "CLEI code, CDR in Rx, Power Class 5"},
    {0x16, "CLEI code, CDR in Rx, Power Class 6"},
    {0x17, "CLEI code, CDR in Rx, Power Class 7"},
    {0x18, "CLEI code, CDR in Tx, Power Class 1"},
    {0x19, "CLEI code, CDR in Tx, Power Class 5"},
    {0x1A, "CLEI code, CDR in Tx, Power Class 6"},
    {0x1B, "CLEI code, CDR in Tx, Power Class 7"},
    {0x1C, "CLEI code, CDR in Rx, CDR in Tx, Power Class 1"},
    {0x1D, "CLEI code, CDR in Rx, CDR in Tx, Power Class 5"},
    {0x1E, "CLEI code, CDR in Rx, CDR in Tx, Power Class 6"},
    {0x1F, "CLEI code, CDR in Rx, CDR in Tx, Power Class 7"},
    {0x40, "Power Class 2"},
    {0x44, "CDR in Rx, Power Class 2"},
    {0x48, "CDR in Tx, Power Class 2"},
    {0x4C, "CDR in Rx, CDR in Tx, Power Class 2"},
    {0x50, "CLEI code, Power Class 2"},
    {0x54, "CLEI code, CDR in Rx, Power Class 2"},
    {0x58, "CLEI code, CDR in Tx, Power Class 2"},
    {0x5C, "CLEI code, CDR in Rx, CDR in Tx, Power Class 2"},
    {0x60, "Power Class 2"},
    {0x64, "CDR in Rx, Power Class 2"},
    {0x68, "CDR in Tx, Power Class 2"},
    {0x6C, "CDR in Rx, CDR in Tx, Power Class 2"},
    {0x70, "CLEI code, Power Class 2"},
    {0x74, "CLEI code, CDR in Rx, Power Class 2"},
    {0x78, "CLEI code, CDR in Tx, Power Class 2"},
    {0x7C, "CLEI code, CDR in Rx, CDR in Tx, Power Class 2"},
    {0x80, "Power Class 3"},
    {0x84, "CDR in Rx, Power Class 3"},
    {0x88, "CDR in Tx, Power Class 3"},
    {0x8C, "CDR in Rx, CDR in Tx, Power Class 3"},
    {0x90, "CLEI code, Power Class 3"},
    {0x94, "CLEI code, CDR in Rx, Power Class 3"},
    {0x98, "CLEI code, CDR in Tx, Power Class 3"},
    {0x9C, "CLEI code, CDR in Rx, CDR in Tx, Power Class 3"},
    {0xA0, "Power Class 3"},
    {0xA4, "CDR in Rx, Power Class 3"},
    {0xA8, "CDR in Tx, Power Class 3"},
    {0xAC, "CDR in Rx, CDR in Tx, Power Class 3"},
    {0xB0, "CLEI code, Power Class 3"},
    {0xB4, "CLEI code, CDR in Rx, Power Class 3"},
    {0xB8, "CLEI code, CDR in Tx, Power Class 3"},
    {0xBC, "CLEI code, CDR in Rx, CDR in Tx, Power Class 3"},
    {0xC0, "Power Class 4"},
    {0xC4, "CDR in Rx, Power Class 4"},
    {0xC8, "CDR in Tx, Power Class 4"},
    {0xCC, "CDR in Rx, CDR in Tx, Power Class 4"},
    {0xD0, "CLEI code, Power Class 4"},
    {0xD4, "CLEI code, CDR in Rx, Power Class 4"},
    {0xD8, "CLEI code, CDR in Tx, Power Class 4"},
    {0xDC, "CLEI code, CDR in Rx, CDR in Tx, Power Class 4"},
    {0xE0, "Power Class 4"},
    {0xE4, "CDR in Rx, Power Class 4"},
    {0xE8, "CDR in Tx, Power Class 4"},
    {0xEC, "CDR in Rx, CDR in Tx, Power Class 4"},
    {0xF0, "CLEI code, Power Class 4"},
    {0xF4, "CLEI code, CDR in Rx, Power Class 4"},
    {0xF8, "CLEI code, CDR in Tx, Power Class 4"},
    {0xFC, "CLEI code, CDR in Rx, CDR in Tx, Power Class 4"},
    {kSfpTableEnd, " "},
};

// A0h byte 1.
const SfpDataTableEntry SfpExtIdentifiers[] = {
    {0x00, "GBIC definition is not specified"},
    {0x01, "GBIC is compliant with MOD_DEF 1"},
    {0x02, "GBIC is compliant with MOD_DEF 2"},
    {0x03, "GBIC is compliant with MOD_DEF 3"},
    {0x04, "GBIC/SFP defined by serial ID only"},
    {0x05, "GBIC is compliant with MOD_DEF 5"},
    {0x06, "GBIC is compliant with MOD_DEF 6"},
    {0x07, "GBIC is compliant with MOD_DEF 7"},
    {kSfpTableEnd, "Reserved"},
};

// A0h byte 0, QSFP byte 128.
const SfpDataTableEntry SfpIdentifiers[] = {
    {0x00, "Unknown or unspecified"},
    {0x01, "GBIC"},
    {0x02, "Module/connector soldered to motherboard"},
    {0x03, "SFP/SFP+/SFP28 and later"},
    {0x04, "300 pin XBI"},
    {0x05, "XENPAK"},
    {0x06, "XFP"},
    {0x07, "XFF"},
    {0x08, "XFP-E"},
    {0x09, "XPAK"},
    {0x0A, "X2"},
    {0x0B, "DWDM-SFP/SFP+"},
    {0x0C, "QSFP"},
    {0x0D, "QSFP+"},
    {0x0E, "CXP"},
    {0x0F, "Shielded Mini Multilane HD 4X"},
    {0x10, "Shielded Mini Multilane HD 8X"},
    {0x11, "QSFP28"},
    {0x12, "CXP2"},
    {0x13, "CDFP"},
    {0x14, "Shielded Mini Multilane HD 4X Fanout Cable"},
    {0x15, "Shielded Mini Multilane HD 8X Fanout Cable"},
    {0x16, "CDFP"},
    {0x17, "microQSFP"},
    {0x18, "QSFP-DD Duoble Density 8X Pluggable Transceiver"},
    {kSfpTableEnd, "Reserved or Vendor specific"},
};

// A0h byte 94.
const SfpDataTableEntry Sff8472ComplianceLevels[] = {
    {0x00, "Digital diag not included or undefined"},
    {0x01, "Includes functionality described in Rev 9.3 of SFF-8472"},
    {0x02, "Includes functionality described in Rev 9.5 of SFF-8472"},
    {0x03, "Includes functionality described in Rev 10.2 of SFF-8472"},
    {0x04, "Includes functionality described in Rev 10.4 of SFF-8472"},
    {0x05, "Includes functionality described in Rev 11.0 of SFF-8472"},
    {0x06, "Includes functionality described in Rev 11.3 of SFF-8472"},
    {0x07, "Includes functionality described in Rev 11.4 of SFF-8472"},
    {0x08, "Includes functionality described in Rev 12.3 of SFF-8472"},
    {0x09, "Includes functionality described in Rev 12.4 of SFF-8472"},
    {kSfpTableEnd, "Not Defined"},
};

// QSFP byte 221.
const SfpDataTableEntry QsfpEnhancedOptions[] = {
    {0x04, "Application Select Table Declaration"},
    {0x08, "Rate Selection Declaration"},
    {0x10, "Initialization Complete Flag implemented"},
    {kSfpTableEnd, " "},
};

// A0h byte 93.
const SfpDataTableEntry SfpEnhancedOptions[] = {
    {0x02, "Optional Soft Rate Select ctrl per SFF-8431"},
    {0x04, "Optional Application Select ctrl per SFF-8079"},
    {0x08, "Optional Soft RATE_SELECT ctrl and monitoring"},
    {0x10, "Optional Soft RX_LOS monitoring"},
    {0x20, "Optional Soft TX_FAULT monitoring"},
    {0x40, "Optional Soft TX_DISABLE ctrl and monitoring"},
    {0x80, "Optional Alarm/warning flags"},
    {kSfpTableEnd, " "},
};

// A2h byte 133 (image 389).
const SfpDataTableEntry SfpOwrapControl[] = {
    {0x01, "OWRAP Disable"},
    {0x02, "OWRAP Enable"},
    {kSfpTableEnd, " "},
};

// A2h byte 130 (image 386).
const SfpDataTableEntry SfpEwrapControl[] = {
    {0x01, "EWRAP Disable"},
    {0x02, "EWRAP Enable"},
    {kSfpTableEnd, " "},
};

// A2h byte 119 (image 375).
const SfpDataTableEntry SfpExtStatusBits[] = {
    {0x02, "Optional Tx CDR Unlocked"},
    {0x04, "64GFC Mode"},
    {0x08, "PAM4 Mode Rx Configured"},
    {0x10, "PAM4 Mode Tx Configured"},
    {0x20, "Reserved"},
    {0x40, "Reserved"},
    {0x80, "Reserved"},
    {kSfpTableEnd, " "},
};

// A2h byte 118 (image 374).
const SfpDataTableEntry SfpExtModuleControlBits[] = {
    {0x01, "Optional Power Level Select"},
    {0x02, "Optional Power Level Operation State"},
    {0x04, "Power Level 4 Enable"},
    {0x08, "Soft RS(1) Select"},
    {0x10, "Adaptive Input EQ Fail Flag"},
    {0x20, "Reserved"},
    {0x40, "Reserved"},
    {0x80, "Reserved"},
    {kSfpTableEnd, " "},
};

// A2h byte 117 (image 373).
const SfpDataTableEntry SfpWarningFlags373[] = {
    {0x01, "Reserved Warning"},
    {0x02, "Reserved Warning"},
    {0x04, "Reserved Warning"},
    {0x08, "Reserved Warning"},
    {0x10, "Reserved Warning"},
    {0x20, "Reserved Warning"},
    {0x40, "RX Signal Power Low Warning"},
    {0x80, "RX Signal Power High Warning"},
    {kSfpTableEnd, " "},
};

// A2h byte 116 (image 372).
const SfpDataTableEntry SfpWarningFlags372[] = {
    {0x01, "TX Signal Power Low Warning"},
    {0x02, "TX Signal Power High Warning"},
    {0x04, "TX Bias Low Warning"},
    {0x08, "TX Bias High Warning"},
    {0x10, "Vcc Low Warning"},
    {0x20, "Vcc High Warning"},
    {0x40, "Temp Low Warning"},
    {0x80, "Temp High Warning"},
    {kSfpTableEnd, " "},
};

// A2h byte 113 (image 369).
const SfpDataTableEntry SfpAlarmFlags369[] = {
    {0x40, "RX Signal Power Low Alarm"},
    {0x80, "RX Signal Power High Alarm"},
    {kSfpTableEnd, " "},
};

// A2h byte 112 (image 368).
const SfpDataTableEntry SfpAlarmFlags368[] = {
    {0x01, "TX Signal Power Low Alarm"},
    {0x02, "TX Signal Power High Alarm"},
    {0x04, "TX Bias Low Alarm"},
    {0x08, "TX Bias High Alarm"},
    {0x10, "Vcc Low Alarm"},
    {0x20, "Vcc High Alarm"},
    {0x40, "Temp Low Alarm"},
    {0x80, "Temp High Alarm"},
    {kSfpTableEnd, " "},
};

// A2h byte 111 (image 367).
const SfpDataTableEntry SfpWrapControlBits[] = {
    {0x01, "EWRAP Control Bit"},
    {0x02, "EWRAP FORWARD Control Bit"},
    {0x04, "OWRAP Control Bit"},
    {0x08, "OWRAP FORWARD Control Bit"},
    {kSfpTableEnd, " "},
};

// A2h byte 110 (image 366).
const SfpDataTableEntry SfpStatusControlBits[] = {
    {0x01, "Data_Ready_Bar"},
    {0x02, "LOS"},
    {0x04, "TX Fault"},
    {0x08, "Soft RX Rate Select"},
    {0x10, "RX Rate Select State"},
    {0x40, "Soft TX Disable"},
    {0x80, "TX Disable State"},
    {kSfpTableEnd, " "},
};

// QSFP byte 220.
const SfpDataTableEntry QsfpDiagMonitoringType[] = {
    {0x04, "Transmitter Power Measurement"},
    {0x08, "Received Power Measurement"},
    {kSfpTableEnd, " "},
};

// A0h byte 92.
const SfpDataTableEntry SfpDiagMonitoringType[] = {
    {0x04, "Address change required"},
    {0x08, "Power Measurement"},
    {0x10, "Externally Calibrated"},
    {0x20, "Internally Calibrated"},
    {0x40, "Digital diag monitoring"},
    {0x80, "Legacy diagnostic"},
    {kSfpTableEnd, " "},
};

// QSFP byte 195.
const SfpDataTableEntry QsfpOptions195[] = {
    {0x02, "Tx Loss of Signal implemented"},
    {0x04, "Tx Squelch implemented"},
    {0x08, "TX_FAULT signal implemented"},
    {0x10, "TX_DISABLE implemented and disables serial o/p"},
    {0x20, "RATE_SELECT implemented"},
    {0x40, "Memory Page 01h provided"},
    {0x80, "Memory Page 02h provided"},
    {kSfpTableEnd, " "},
};

// QSFP byte 194.
const SfpDataTableEntry QsfpOptions194[] = {
    {0x01, "Tx Squelch implemented"},
    {0x02, "Tx Squelch Disable implemented"},
    {0x04, "Rx Output Disable capable"},
    {0x08, "Rx Squelch Disable implemented"},
    {0x10, "Rx CDR Loss of Lock Flag implemented"},
    {0x20, "Tx CDR Loss of Lock Flag implemented"},
    {0x40, "Rx CDR On/Off Control implemented"},
    {0x80, "Tx CDR On/Off Control implemented"},
    {kSfpTableEnd, " "},
};

// QSFP byte 193.
const SfpDataTableEntry QsfpOptions193[] = {
    {0x01, "Rx Output Amplitude Fixed Programmable Settings"},
    {0x02, "Rx Output Emphasis Fixed Programmable Settings"},
    {0x04, "Tx Input Equalization Fixed Programmable Settings"},
    {0x08, "Tx Input Equalization Auto Adaptive Capable"},
    {kSfpTableEnd, " "},
};

// A0h byte 65.
const SfpDataTableEntry SfpOptions65[] = {
    {0x02, "Signal Loss, as defined in SFP MSA"},
    {0x04, "Signal Loss, inverted from SFP MSA"},
    {0x08, "TX_FAULT signal implemented"},
    {0x10, "TX_DISABLE implemented and disables serial o/p"},
    {0x20, "RATE_SELECT implemented"},
    {0x40, "Tunable transmitter technology"},
    {0x80, "Receiver decision threshold implemented"},
    {kSfpTableEnd, " "},
};

// A0h byte 64.
const SfpDataTableEntry SfpOptions64[] = {
    {0x01, "Linear Receiver Output Implemented"},
    {0x02, "Power Level Declaration"},
    {0x04, "Cooled Transceiver Declaration"},
    {0x08, "Retimer or CDR indicator"},
    {0x10, "Paging implemented indicator"},
    {0x20, "High Power Level Declaration by bit 1"},
    {0x40, "High Power Level Declaration by bits 1 and 5"},
    {0x80, "Reserved"},
    {kSfpTableEnd, " "},
};

// QSFP byte 192 (extended compliance codes).
const SfpDataTableEntry QsfpExtEthernetCompliance[] = {
    {0x00, "Unspecified"},
    {0x01, "100 Gbit/Sec or 25 Gbit/Sec"},
    {0x02, "100 Gbit/Sec or 25 Gbit/Sec"},
    {0x03, "100 Gbit/Sec or 25 Gbit/Sec"},
    {0x04, "100 Gbit/Sec or 25 Gbit/Sec"},
    {0x05, "100 Gbit/Sec"},
    {0x06, "100 Gbit/Sec"},
    {0x07, "100 Gbit/Sec"},
    {0x08, "100 Gbit/Sec"},
    {0x09, "Obsolete"},
    {0x0A, "Reserved"},
    {0x0B, "100 Gbit/Sec or 25 Gbit/Sec"},
    {0x0C, "25 Gbit/Sec"},
    {0x0D, "25 Gbit/Sec"},
    {0x0E, "Reserved"},
    {0x0F, "Reserved"},
    {0x10, "40 Gbit/Sec"},
    {0x11, "10 Gbit/Sec"},
    {0x12, "40 Gbit/Sec"},
    {0x13, "G959.1"},
    {0x14, "G959.1"},
    {0x15, "G959.1"},
    {0x16, "10 Gbit/Sec"},
    {0x17, "100 Gbit/Sec"},
    {0x18, "100 Gbit/Sec"},
    {0x19, "100 Gbit/Sec"},
    {0x1A, "100 Gbit/Sec"},
    {0x1B, "Reserved"},
    {kSfpTableEnd, " "},
};

// QSFP byte 131 (media summary only).
const SfpDataTableEntry QsfpEthernetSpeeds[] = {
    {0x01, "40 Gbits/Sec"},
    {0x02, "40 Gbits/Sec"},
    {0x04, "40 Gbits/Sec"},
    {0x08, "40 Gbits/Sec"},
    {0x10, "10 Gbits/Sec"},
    {0x20, "10 Gbits/Sec"},
    {0x40, "10 Gbits/Sec"},
    {0x80, "Extended"},
    {kSfpTableEnd, " "},
};

// A0h byte 3.
const SfpDataTableEntry SfpEthernetSpeeds[] = {
    {0x10, "10 Gbits/Sec"},
    {0x20, "10 Gbits/Sec"},
    {0x40, "10 Gbits/Sec"},
    {0x80, "10 Gbits/Sec"},
    {kSfpTableEnd, " "},
};

// A0h byte 62, short form for the media type.
const SfpDataTableEntry FcSpeed2Codes[] = {
    {0x01, "6400"},
    {0x02, "12800"},
    {kSfpTableEnd, " "},
};

// A0h byte 62.
const SfpDataTableEntry FcSpeed2Texts[] = {
    {0x01, "6400 MBytes/Sec"},
    {0x02, "12800 MBytes/Sec"},
    {kSfpTableEnd, " "},
};

// A0h byte 10, short form for the media type.
const SfpDataTableEntry FcSpeedCodes[] = {
    {0x01, "100"},
    {0x04, "200"},
    {0x08, "3200"},
    {0x10, "400"},
    {0x20, "1600"},
    {0x40, "800"},
    {0x80, "1200"},
    {kSfpTableEnd, " "},
};

// A0h byte 10, QSFP byte 138.
const SfpDataTableEntry FcSpeedTexts[] = {
    {0x01, "100 MBytes/Sec"},
    {0x04, "200 MBytes/Sec"},
    {0x08, "3200 MBytes/Sec"},
    {0x10, "400 MBytes/Sec"},
    {0x20, "1600 MBytes/Sec"},
    {0x40, "800 MBytes/Sec"},
    {0x80, "1200 MBytes/Sec"},
    {kSfpTableEnd, " "},
};

// A0h byte 9, short form for the media type.
const SfpDataTableEntry FcMediaCodes[] = {
    {0x01, "SM"},
    {0x02, " "},
    {0x04, "M5"},
    {0x08, "M6"},
    {0x10, "TV"},
    {0x20, "MI"},
    {0x40, "TP"},
    {0x80, "TW"},
    {kSfpTableEnd, " "},
};

// A0h byte 9, QSFP byte 137.
const SfpDataTableEntry FcMediaTexts[] = {
    {0x01, "Single Mode (SM)"},
    {0x04, "Multi-mode 50m (M5)"},
    {0x08, "Multi-mode 62.5m (M6)"},
    {0x10, "Video Coax (TV)"},
    {0x20, "Minimiature Coax (MI)"},
    {0x40, "Shielded Twisted Pair (TP)"},
    {0x80, "Twin Axial Pair (TW)"},
    {kSfpTableEnd, " "},
};

// A0h byte 8, short form for the media type.
const SfpDataTableEntry FcTechnologyCodes[] = {
    {0x01, " "},
    {0x02, "LR"},
    {0x04, "IR"},
    {0x08, "SR"},
    {0x10, "LL"},
    {0x20, "SL"},
    {0x40, "SN"},
    {0x80, "EL"},
    {kSfpTableEnd, " "},
};

// A0h byte 8, QSFP byte 136.
const SfpDataTableEntry FcTechnologyTexts[] = {
    {0x01, " "},
    {0x02, "Copper FC-BaseT (LR1/LR2/LR3)"},
    {0x04, "Copper Passive (IR1/IR2)"},
    {0x08, "Copper Active (SR1/SR2)"},
    {0x10, "Longwave Laser (LL)"},
    {0x20, "Shortwave Laser w/ OFC (SL)"},
    {0x40, "Shortwave Laser w/o OFC (SN)"},
    {0x80, "Electrical Intra-Enclosure (EL)"},
    {kSfpTableEnd, " "},
};

// A0h byte 7, short form for the media type.
const SfpDataTableEntry FcLengthCodes[] = {
    {0x01, "EL"},
    {0x02, "LS"},
    {0x04, "SA"},
    {0x08, "M"},
    {0x10, "L"},
    {0x20, "I"},
    {0x40, "S"},
    {0x80, "V"},
    {kSfpTableEnd, " "},
};

// A0h byte 7, QSFP byte 135.
const SfpDataTableEntry FcLengthTexts[] = {
    {0x01, "Electrical-InterEnclosure (EL)"},
    {0x02, "Longwave Laser (LS)"},
    {0x04, "Shortwave Laser, linear Rx (SA)"},
    {0x08, "Medium distance (M))"},
    {0x10, "Long Distance (L)"},
    {0x20, "Intermediate Distance (I)"},
    {0x40, "Short Distance (S)"},
    {0x80, "Very Long Distance (V)"},
    {kSfpTableEnd, " "},
};

// Counts the rows ahead of the end row by walking the table until a Value equals kSfpTableEnd.
// SfpOwrapControl gives 2, SfpEncodings 9 and QsfpExtIdentifiers 80. The end row is not counted,
// so the result is also its index, which SfpCodeTableDefault relies on. There is no length limit:
// a table without an end row would be read past its end. New rows must go before the end row,
// because anything after it is never reached, and the end value must differ from each real code,
// including 0x00, which several tables use.
size_t SfpCodeTableRows(const SfpDataTableEntry *table) {
  // A row's position is not its code. In SfpConnectorTypes, 0x0D is at index 13 but the next row,
  // 0x20, is at index 14, so a code has to be searched for and can't be used as an index. Nor do
  // the long and short tables of one byte line up: 0x04 is at index 1 in FcMediaTexts and at index
  // 2 in FcMediaCodes, which has an extra row for 0x02. An index found in one table must not be
  // used in the other.
  size_t n = 0;
  // Has to come before the loop, which reads table[0] at once. The result is the same as for a
  // table that holds just an end row, so a caller that must tell the two apart has to test the
  // pointer itself.
  if (!table) return 0;
  while (table[n].Value != kSfpTableEnd) ++n;
  // Rows 0 to n - 1 are the real entries, so a loop over them should use "less than n". Reading
  // index n is still valid for a table that isn't null, as the end row is there.
  return n;
}

// Returns the text stored in the table's end row, which serves as the answer for a value that no
// row lists. For SfpConnectorTypes, code 0x30 has no row and this text is "Reserved or Vendor
// specific"; for SfpEncodings it is "Reserved". Many tables, mainly those with one row per bit,
// hold a single space there, so the result can be blank without being empty. Whoever adds a table
// must therefore choose the end row's text with care, as it can be shown to the user.
const char *SfpCodeTableDefault(const SfpDataTableEntry *table) {
  // The null test can't be left to SfpCodeTableRows: it returns 0 for null, and the line below
  // would then read row 0 through a null pointer. The empty string returned here differs from the
  // single space that many end rows hold, so a test for an empty text doesn't catch both.
  if (!table) return "";
  // The row count doubles as the index of the end row: SfpExtComplianceCodes has 4 real rows, so
  // this reads table[4]. Each call walks the whole table, which is short. The tables in this
  // namespace last as long as the program, so for them the returned text stays valid and must not
  // be freed.
  return table[SfpCodeTableRows(table)].Text;
}

}  // namespace sfp

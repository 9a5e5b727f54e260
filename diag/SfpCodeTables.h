// Code tables of the transceiver memory decoder: the texts printed for the
// coded bytes of the SFP (A0h/A2h) and QSFP (upper page 00h) serial-ID and
// diagnostics memory, and the short codes of the media summary.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sfp {

// One row of a code table. A table ends with a row whose Value is
// kSfpTableEnd; that row's Text is the table's default.
struct SfpDataTableEntry {
  uint16_t Value;  // code value or bit mask, compared with the field's byte
  const char *Text;
};

constexpr uint16_t kSfpTableEnd = 0xFFFF;

extern const SfpDataTableEntry SfpLsnControlBits[];
extern const SfpDataTableEntry SfpExtComplianceCodes[];
extern const SfpDataTableEntry SfpRateIdentifiers[];
extern const SfpDataTableEntry QsfpEncodings[];
extern const SfpDataTableEntry SfpEncodings[];
extern const SfpDataTableEntry SfpConnectorTypes[];
extern const SfpDataTableEntry QsfpExtIdentifiers[];
extern const SfpDataTableEntry SfpExtIdentifiers[];
extern const SfpDataTableEntry SfpIdentifiers[];
extern const SfpDataTableEntry Sff8472ComplianceLevels[];
extern const SfpDataTableEntry QsfpEnhancedOptions[];
extern const SfpDataTableEntry SfpEnhancedOptions[];
extern const SfpDataTableEntry SfpOwrapControl[];
extern const SfpDataTableEntry SfpEwrapControl[];
extern const SfpDataTableEntry SfpExtStatusBits[];
extern const SfpDataTableEntry SfpExtModuleControlBits[];
extern const SfpDataTableEntry SfpWarningFlags373[];
extern const SfpDataTableEntry SfpWarningFlags372[];
extern const SfpDataTableEntry SfpAlarmFlags369[];
extern const SfpDataTableEntry SfpAlarmFlags368[];
extern const SfpDataTableEntry SfpWrapControlBits[];
extern const SfpDataTableEntry SfpStatusControlBits[];
extern const SfpDataTableEntry QsfpDiagMonitoringType[];
extern const SfpDataTableEntry SfpDiagMonitoringType[];
extern const SfpDataTableEntry QsfpOptions195[];
extern const SfpDataTableEntry QsfpOptions194[];
extern const SfpDataTableEntry QsfpOptions193[];
extern const SfpDataTableEntry SfpOptions65[];
extern const SfpDataTableEntry SfpOptions64[];
extern const SfpDataTableEntry QsfpExtEthernetCompliance[];
extern const SfpDataTableEntry QsfpEthernetSpeeds[];
extern const SfpDataTableEntry SfpEthernetSpeeds[];
extern const SfpDataTableEntry FcSpeed2Codes[];
extern const SfpDataTableEntry FcSpeed2Texts[];
extern const SfpDataTableEntry FcSpeedCodes[];
extern const SfpDataTableEntry FcSpeedTexts[];
extern const SfpDataTableEntry FcMediaCodes[];
extern const SfpDataTableEntry FcMediaTexts[];
extern const SfpDataTableEntry FcTechnologyCodes[];
extern const SfpDataTableEntry FcTechnologyTexts[];
extern const SfpDataTableEntry FcLengthCodes[];
extern const SfpDataTableEntry FcLengthTexts[];

// Number of rows of a table, the end row excluded.
size_t SfpCodeTableRows(const SfpDataTableEntry *table);
// The default text of a table (its end row's text).
const char *SfpCodeTableDefault(const SfpDataTableEntry *table);

}  // namespace sfp

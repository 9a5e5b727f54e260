// The DCBX template walks: keyword tables, field ranges, read and update.
#include "cnacfg/DcbxWalk.h"

#include <cstring>
#include <string>

#include "cnacfg/CnaCfgSupport.h"
#include "cnacfg/MpiDataFile.h"
#include "core/CoreFile.h"
#include "flashcfg/FwAreaSupport.h"
#include "flashcfg/TemplateDataFile.h"

namespace {

// Walks a text template alongside a binary DCBX table, so that the template's field ranges tell
// where a setting lies in the table. DcbxWalkStream hands the lines to a Walker, whose Line method
// classifies the text, measures the field and then copies the table's value into the settings
// record or, in the earliest family's update, the record's value into the table. The parse
// functions leave their type mask in g_dcbxDataType, which must be read before another line is
// parsed. Finish runs after the last line and settles checksums, CoS numbers and the signature
// status.
const size_t kMaxLine = 255;

// The text may stand anywhere in a line and the first match ends the search, so an entry whose
// text contains another entry's text has to come before it.
struct Keyword {
  const char *text;
  uint32_t bit;
};

// The five keywords every family shares, tested after the family's own.
const Keyword kShared[] = {
    {"subsystem vendor id", MPI_FIELD_SSVID}, {"subsystem device id", MPI_FIELD_SSDID},
    {"Checksum", MPI_FIELD_CHECKSUM},         {"Signature", MPI_FIELD_SIGNATURE},
    {"Version", MPI_FIELD_VERSION},
};

const Keyword kEarliest[] = {
    {"Port Number", DCBX_PORT_NUMBER},
    {"DCBX Enable", DCBX_ENABLE},
    {"Pause configuration", DCBX_PAUSE},
    {"CoS Tags in FCOE FIFO", DCBX_COS_TAGS},
    {"FCoE Strict Pri CoS", DCBX_STRICT_COS},
    {"FCoE Strict Pri Mode", DCBX_STRICT_MODE},
    {"FCoE % Link BW", DCBX_LINK_BW},
    {"FCoE BW Refresh", DCBX_SAN_REFRESH},
    {"NIC BW Refresh", DCBX_NIC_REFRESH},
};

// The bits carry other meanings here than in the earliest family: DCBX_LINK_BW marks the FCoE
// permission to exceed its share and DCBX_COS_TAGS the bandwidth of group 1. Later interprets
// them, not Earliest.
const Keyword kK9T[] = {
    {"Port Number", DCBX_PORT_NUMBER},
    {"Willing", DCBX_WILLING},
    {"DCBX Enable", DCBX_ENABLE},
    {"Pause configuration", DCBX_PAUSE},
    {"FCoE Strict Pri Cos", DCBX_STRICT_MODE},
    {"Pri Group for CoS", DCBX_STRICT_COS},
    {"Allow FCoE to exceed ETS Bw", DCBX_LINK_BW},
    {"Allow NIC to exceed ETS Bw", DCBX_SAN_REFRESH},
    {"BW % DCBX Group 1", DCBX_COS_TAGS},
};

// Both spellings of the FCoE strict priority keyword set one bit. Groups 1 to 7 take consecutive
// bits, which Later relies on to turn a bit back into an index: group 3 is DCBX_GROUP_1 << 2.
const Keyword kOrvia[] = {
    {"Port Number", DCBX_PORT_NUMBER},
    {"Willing", DCBX_WILLING},
    {"DCBX Enable", DCBX_ENABLE},
    {"Pause configuration", DCBX_PAUSE},
    {"FCoE Strict Pri Mode", DCBX_STRICT_MODE},
    {"FCoE Strict Pri Cos", DCBX_STRICT_MODE},
    {"iSCSI Strict Pri CoS", DCBX_ISCSI_STRICT_COS},
    {"Pri Group for CoS", DCBX_STRICT_COS},
    {"Allow FCoE to exceed ETS Bw", DCBX_LINK_BW},
    {"Allow NIC to exceed ETS Bw", DCBX_SAN_REFRESH},
    {"BW % DCBX Group 0", DCBX_COS_TAGS},
    {"BW % DCBX Group 1", DCBX_GROUP_1},
    {"BW % DCBX Group 2", DCBX_GROUP_1 << 1},
    {"BW % DCBX Group 3", DCBX_GROUP_1 << 2},
    {"BW % DCBX Group 4", DCBX_GROUP_1 << 3},
    {"BW % DCBX Group 5", DCBX_GROUP_1 << 4},
    {"BW % DCBX Group 6", DCBX_GROUP_1 << 5},
    {"BW % DCBX Group 7", DCBX_GROUP_1 << 6},
};

// Type mask of the line classified last. Line and GetDataLen take it from here because the parse
// functions return only the position.
uint32_t g_dcbxDataType = 0;

template <size_t N>
uint16_t Classify(char *line, const Keyword (&own)[N]) {
  // This call comes first because it edits the line that the keyword search reads and sets the
  // bits that getMpiDataType returns.
  uint16_t pos = parseMpiDataType(line);  // strips the line, sets the structural bits
  uint32_t type = getMpiDataType() & (MPI_FIELD_COMMENT | MPI_FIELD_STRING | MPI_FIELD_NUMBER);
  if (type & (MPI_FIELD_STRING | MPI_FIELD_NUMBER)) {
    // Limits a line to one keyword bit. A field with no known keyword keeps its structural bits
    // alone, and Line still steps over it.
    bool found = false;
    for (const Keyword &k : own)
      if (!found && fwarea::ContainsNoCase(line, k.text)) type |= k.bit, found = true;
    for (const Keyword &k : kShared)
      if (!found && fwarea::ContainsNoCase(line, k.text)) type |= k.bit, found = true;
  }
  g_dcbxDataType = type;
  return pos;
}

uint16_t ClassifyFor(int family, char *line) {
  switch (family) {
    case DCBX_FAMILY_EARLIEST: return parseDataTypeForDataCenterBridgingParams(line);
    case DCBX_FAMILY_K9T: return parseDataTypeForK9TDataCenterBridgingParams(line);
    default: return parseOrviaDataTypeForDataCenterBridgingParams(line);
  }
}

// Turns a mask into a bit number: 0x08 gives 3 and 0x28 gives 5. An empty mask gives 0, the same
// result as mask 0x01.
uint32_t HighestBit(uint32_t mask) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < 32; ++i)
    if (mask & (1u << i)) n = i;
  return n;
}

// Counts the bits needed to hold v: 7 gives 3, 255 gives 8 and 0 gives 0.
uint32_t BitLength(uint32_t v) {
  uint32_t n = 0;
  for (; v; v >>= 1) ++n;
  return n;
}

// State of one pass over one table. DcbxWalkStream fills the members from family to rec by
// position, so their order must match its initialiser.
struct Walker {
  int family;
  bool update;
  uint8_t *buf;
  uint32_t size;
  uint16_t ssvid, ssdid;
  MpiConfigTableParams *rec;
  // The walk keeps two positions: cur is a bit position in the table and moves by the declared
  // ranges, while offset is a byte position and moves by the data found in the template.
  MpiTableOffset cur{0, 0};
  uint32_t offset = 0;
  // The unfinished last byte of the previous number and how many of its bits are taken; the next
  // number field continues in it.
  uint8_t held = 0;
  int heldBits = 0;
  bool signature = false, selected = false, vendorSeen = false, deviceSeen = false;
  uint32_t sanMask = 0, iscsiMask = 0;

  bool Earliest() const { return family == DCBX_FAMILY_EARLIEST; }
  bool SignatureOk(uint32_t v) const { return Earliest() ? isMPIImage(v) : isK9TMPIImage(v); }
  // Testing n against size first keeps size - n from wrapping below zero.
  bool BytesFit(uint32_t n) const { return n <= size && offset <= size - n; }

  // Puts the adapter's id in place of the template's, low byte first, so id 0x1234 becomes 34 12.
  // A first occurrence that already matches is left as it is.
  void PutId(uint8_t *bytes, int n, uint16_t id, bool *seen) {
    uint16_t v = static_cast<uint16_t>(bytes[0] | (n > 1 ? bytes[1] << 8 : 0));
    bool first = !*seen;
    *seen = true;
    if (first && v == id) return;
    for (int i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i == 0 ? id : id >> 8);
  }

  void Set(uint32_t value, uint32_t bytes, uint32_t bits) { SetMpiData(buf, value, &cur, bytes, bits); }

  void Earliest(uint32_t type, uint32_t tmplValue, uint32_t tbl, uint32_t B, uint32_t b) {
    if (type & DCBX_PORT_NUMBER) {
      // A port number line opens a block, and the lines after it count only while the block is the
      // record's port. An update compares the number in the table, a read the low byte of the
      // number in the template.
      selected = (update ? tbl : (tmplValue & 0xFF)) == rec->PortAccessNo;
      return;
    }
    if (!selected) return;
    struct Map {
      uint32_t bit;
      uint32_t MpiConfigTableParams::*field;
    } const maps[] = {
        {DCBX_ENABLE, &MpiConfigTableParams::DCBXEnable},
        {DCBX_PAUSE, &MpiConfigTableParams::PortPauseType},
        {DCBX_STRICT_MODE, &MpiConfigTableParams::PriorityTxtMode},
        {DCBX_LINK_BW, &MpiConfigTableParams::SANBandwidthPerc},
        {DCBX_SAN_REFRESH, &MpiConfigTableParams::SANUnusedBwToLAN},
        {DCBX_NIC_REFRESH, &MpiConfigTableParams::LANUnusedBwToSAN},
    };
    for (const Map &m : maps) {
      if (!(type & m.bit)) continue;
      if (update)
        Set(rec->*m.field, B, b);
      else
        rec->*m.field = tbl;
      // A line carries at most one keyword bit, so the first hit finishes it.
      return;
    }
    if (type & DCBX_COS_TAGS) {
      if (update)
        Set(rec->SANPriorityCoS < 32 ? 1u << rec->SANPriorityCoS : 0, B, b);
      else
        rec->SANPriorityCoS = HighestBit(tbl);
    }
  }

  // Copies a table value into the record for the K9T and Orvia families. There is no port
  // selection here, so a keyword that occurs twice leaves its last value in a plain field.
  void Later(uint32_t type, uint32_t tbl) {
    if (type & DCBX_ENABLE) rec->DCBXEnable = tbl;
    if (type & DCBX_PAUSE) rec->PortPauseType = tbl;
    if (type & DCBX_WILLING) rec->Willing = tbl;
    if (type & DCBX_LINK_BW) rec->LANUnusedBwToSAN = tbl;
    if (type & DCBX_SAN_REFRESH) rec->SANUnusedBwToLAN = tbl;
    if (family == DCBX_FAMILY_K9T) {
      if (type & DCBX_STRICT_MODE) rec->PriorityTxtMode = tbl;
      if (type & DCBX_COS_TAGS) rec->SANBandwidthPerc = tbl;
      // Any nonzero value selects CoS 3; the value itself is not kept. A later zero does not clear
      // the mask, which Finish turns into the number 3.
      if ((type & DCBX_STRICT_COS) && tbl) sanMask = 1u << 3;
      return;
    }
    if ((type & DCBX_STRICT_MODE) && tbl) sanMask = 1u << 3;
    // The table holds the iSCSI CoS as a number: 4 becomes mask 0x10, which Finish turns back into
    // 4. Values above 7 leave an empty mask and so end up as 0.
    if ((type & DCBX_ISCSI_STRICT_COS) && tbl) iscsiMask = tbl < 8 ? 1u << tbl : 0;
    if (type & DCBX_COS_TAGS) rec->PriorityGroupBw[0] = static_cast<uint8_t>(tbl);
    for (int g = 1; g < 8; ++g)
      if (type & (DCBX_GROUP_1 << (g - 1))) rec->PriorityGroupBw[g] = static_cast<uint8_t>(tbl);
  }

  uint32_t Line(char *text) {
    uint16_t pos = ClassifyFor(family, text);
    uint32_t type = g_dcbxDataType;
    if (type & MPI_FIELD_COMMENT) return 0;
    if (!(type & (MPI_FIELD_STRING | MPI_FIELD_NUMBER))) return 15;
    uint32_t B = 0, b = 0;
    if (FindDataRange(text, &B, &b) != 0) return 15;
    uint64_t at = static_cast<uint64_t>(cur.nByte) * 8 + cur.nBit;
    // The whole field must end inside the table before GetMpiData or SetMpiData touches it. The
    // sum is done in 64 bits so that a huge declared length cannot wrap past the test.
    if (at + static_cast<uint64_t>(B) * 8 + b > static_cast<uint64_t>(size) * 8) return 15;
    if (type & MPI_FIELD_STRING) {
      int len = getMpiDataCharSize(text, pos);
      if (len < 0 || len > 512 || !BytesFit(static_cast<uint32_t>(len))) return 15;
      // The earliest family takes strings from the template into the buffer on read walks too, so
      // a read also changes the caller's copy of the table.
      if (Earliest() && len > 0) {
        char value[512] = {};
        getMpiDataChar(text, len, value);
        memcpy(buf + offset, value, static_cast<size_t>(len));
      }
      offset += static_cast<uint32_t>(len);
      inc_MpiOffset(&cur, B, b);
      return 0;
    }
    int n = getMpiDataNumBufSize(text, getMpiAreaDataNumSize(text, pos), held, heldBits);
    if (n <= 0) return 15;
    uint8_t bytes[8] = {};
    getMpiDataNum(bytes);
    int used = getMpiDataNumBufUsed();
    // When the last byte is only partly filled it is not counted yet. A 3-bit number alone gives n
    // 1 and used 3, so complete is 0 and the byte waits in held.
    uint32_t complete = static_cast<uint32_t>(used > 0 ? n - 1 : n);
    uint32_t tmplValue = fwarea::LastNumericValue();
    uint32_t tbl = GetMpiData(buf, &cur, B, b);
    if (type & MPI_FIELD_SIGNATURE) {
      // The table must carry the family's signature as well as the template.
      if (!SignatureOk(tmplValue) || !SignatureOk(tbl)) return 35;
      signature = true;
    } else if (Earliest() && (type & (MPI_FIELD_SSVID | MPI_FIELD_SSDID))) {
      if (!BytesFit(complete)) return 15;
      if (type & MPI_FIELD_SSVID)
        PutId(bytes, n, ssvid, &vendorSeen);
      else
        PutId(bytes, n, ssdid, &deviceSeen);
      memcpy(buf + offset, bytes, complete);
    } else if (Earliest()) {
      Earliest(type, tmplValue, tbl, B, b);
    } else if (b == 0) {
      // Only fields measured in whole bytes reach the record: [0-FFh] is 1 byte and 0 bits, while
      // [0-7] is 3 bits and is merely stepped over.
      Later(type, tbl);
    }
    offset += complete;
    held = used > 0 ? bytes[n - 1] : 0;
    heldBits = used;
    inc_MpiOffset(&cur, B, b);
    return 0;
  }

  uint32_t Finish() {
    if (Earliest()) {
      // Needed after reads as well, because strings and subsystem ids may have changed the buffer.
      MpiRecomputeChecksums(buf, size);
    } else {
      rec->SANPriorityCoS = HighestBit(sanMask);
      if (family == DCBX_FAMILY_ORVIA) rec->iSCSIPriorityCoS = static_cast<uint8_t>(HighestBit(iscsiMask));
    }
    // A template without a signature line ends in 35 although the record or buffer has been filled
    // by then.
    return signature ? 0 : 35;
  }
};

uint32_t RunFile(SDMDevice *device, const char *path, int family, bool update, uint8_t *buffer, uint32_t size,
                 MpiConfigTableParams *record) {
  if (!device) return 8;
  if (!buffer || !record) return 115;
  uint16_t ssvid = 0, ssdid = 0;
  MpiAdapterSubsystemIds(device, &ssvid, &ssdid);
  FILE *f = path ? CoreOpenRegularStream(path, "rb", 0) : nullptr;
  if (!f) return 1;
  // The walk leaves the stream open, so it is closed here whatever the status.
  uint32_t st = DcbxWalkStream(f, family, update, buffer, size, ssvid, ssdid, record);
  fclose(f);
  fwarea::Debug("DCBX walk of %s (family %d%s): status %u", path, family, update ? ", update" : "", st);
  return st;
}

}  // namespace

extern "C" {

uint16_t parseDataTypeForDataCenterBridgingParams(char *line) { return Classify(line, kEarliest); }
uint16_t parseDataTypeForK9TDataCenterBridgingParams(char *line) { return Classify(line, kK9T); }
uint16_t parseOrviaDataTypeForDataCenterBridgingParams(char *line) { return Classify(line, kOrvia); }

// Measures a field from its declaration. A quote followed by decimal digits is a string length in
// bytes; a bracketed range gives the bits its high end needs, split into bytes and leftover bits.
// [0-1FFh] needs 9 bits, hence 1 byte and 1 bit.
uint32_t FindDataRange(const char *line, uint32_t *bytes, uint32_t *bits) {
  if (!line || !bytes || !bits) return 2;
  std::string s(line, strnlen(line, kMaxLine));
  size_t i = 0;
  while (i < s.size() && fwarea::IsBlank(s[i])) ++i;
  if (i >= s.size() || s[i] == ';' || s[i] == '\r' || s[i] == '\n') return 0;
  size_t bracket = s.find('[', i), quote = s.find('"', i);
  if (bracket == std::string::npos && quote == std::string::npos) return 15;
  size_t p = bracket == std::string::npos ? quote : bracket + 1;
  while (p < s.size() && fwarea::IsBlank(s[p])) ++p;
  bool isString = quote < bracket || (p < s.size() && s[p] == '"');
  if (isString) {
    size_t d = (quote < bracket ? quote : p) + 1;
    while (d < s.size() && fwarea::IsBlank(s[d])) ++d;
    uint32_t len = 0;
    // Stopping at 100000 keeps the length below a million, so the multiplication cannot overflow.
    for (; d < s.size() && s[d] >= '0' && s[d] <= '9' && len < 100000; ++d) len = len * 10 + (s[d] - '0');
    *bytes = len;
    *bits = 0;
    return 0;
  }
  size_t close = s.find(']', bracket);
  size_t dash = s.find('-', bracket);
  if (dash == std::string::npos || (close != std::string::npos && dash > close)) return 15;
  uint32_t low = fwarea::HexToDec(s.c_str() + bracket + 1, dash - bracket - 1);
  size_t end = close == std::string::npos ? s.size() : close;
  size_t h = dash + 1;
  while (h < end && !fwarea::IsHexDigit(s[h])) ++h;
  size_t e = h;
  while (e < end && fwarea::IsHexDigit(s[e])) ++e;
  if (h == e) return 15;
  std::string run = s.substr(h, e - h);
  // The suffix h decides the base of the high end: 10h is 16 and needs 5 bits, plain 10 needs 4.
  uint32_t high = (e < s.size() && (s[e] == 'h' || s[e] == 'H'))
                      ? fwarea::HexToDec(run.c_str(), run.size())
                      : static_cast<uint32_t>(strtoull(run.c_str(), nullptr, 10));
  // The low end serves only this order test; the width comes from the high end alone.
  if (low >= high) return 15;
  uint32_t w = BitLength(high);
  *bytes = w / 8;
  *bits = w % 8;
  return 0;
}

char *GetDataLen(FILE *templateFile, uint32_t *bytes, uint32_t *bits) {
  // The returned line points here and is overwritten by the next call. When a line is returned,
  // the file stays open and the caller still owns it.
  static char line[kMaxLine + 2];
  if (!templateFile) return nullptr;
  std::string raw;
  for (;;) {
    // The end of the template, an over-long line or a read error.
    if (hbacore::ReadTextLine(templateFile, fwarea::TemplateLines(kMaxLine), raw) != hbacore::LineRead::kLine) break;
    memcpy(line, raw.data(), raw.size());
    line[raw.size()] = 0;
    uint16_t pos = parseDataTypeForDataCenterBridgingParams(line);
    uint32_t type = g_dcbxDataType;
    if (type & MPI_FIELD_COMMENT) continue;
    if (!(type & (MPI_FIELD_STRING | MPI_FIELD_NUMBER))) break;
    if (FindDataRange(line, bytes, bits) != 0) return line;
    if (type & MPI_FIELD_STRING) {
      int len = getMpiDataCharSize(line, pos);
      if (len < 0 || len > 512) break;
      char value[512];
      getMpiDataChar(line, len, value);
    } else if (getMpiDataNumBufSize(line, getMpiAreaDataNumSize(line, pos), 0, 0) < 0) {
      break;
    }
  }
  fclose(templateFile);
  return nullptr;
}

// Byte 0x28 sets flags[3] and flags[5] to 1 and the others to 0. A null array is skipped.
uint8_t setSANPriorityCOSBitMask(uint8_t byte, int32_t flags[8]) {
  if (flags)
    for (int i = 0; i < 8; ++i) flags[i] = (byte >> i) & 1;
  return byte;
}

uint32_t DcbxWalkStream(FILE *templateFile, int family, int update, uint8_t *buffer, uint32_t size,
                        uint16_t ssvid, uint16_t ssdid, MpiConfigTableParams *record) {
  if (!templateFile) return 1;
  if (!buffer || !record) return 115;
  // The update request is dropped for the other families, which have a read walk only.
  Walker w{family, update != 0 && family == DCBX_FAMILY_EARLIEST, buffer, size, ssvid, ssdid, record};
  uint32_t st = cnacfg::ForEachLine(templateFile, true, [&](char *text) { return w.Line(text); });
  // Finish is skipped after a failing line, so changes made by earlier lines remain while
  // checksums and CoS numbers are not brought up to date.
  return st ? st : w.Finish();
}

uint32_t GetDataCenterBridgingParamsFromCNA(SDMDevice *device, const char *templatePath, uint8_t *buffer,
                                            uint32_t size, MpiConfigTableParams *record) {
  return RunFile(device, templatePath, DCBX_FAMILY_EARLIEST, false, buffer, size, record);
}

uint32_t GetK9TDataCenterBridgingParamsFromCNA(SDMDevice *device, const char *templatePath, uint8_t *buffer,
                                               uint32_t size, MpiConfigTableParams *record) {
  return RunFile(device, templatePath, DCBX_FAMILY_K9T, false, buffer, size, record);
}

uint32_t GetOrviaCNADataCenterBridgingParams(SDMDevice *device, const char *templatePath, uint8_t *buffer,
                                             uint32_t size, MpiConfigTableParams *record) {
  return RunFile(device, templatePath, DCBX_FAMILY_ORVIA, false, buffer, size, record);
}

uint32_t UpdateDataCenterBridgingParamsFromCNA(SDMDevice *device, const char *templatePath, uint8_t *buffer,
                                               uint32_t size, const MpiConfigTableParams *record) {
  // The update walk only reads the record.
  return RunFile(device, templatePath, DCBX_FAMILY_EARLIEST, true, buffer, size,
                 const_cast<MpiConfigTableParams *>(record));
}

}  // extern "C"

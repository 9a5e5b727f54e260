// Host FEC and credit recovery bytes of the FC board configuration region,
// found by walking the board configuration template in step with the region
// (once per template: the walk's survey is kept, see BoardConfigSurvey.h).
#include "flashcfg/BoardConfigPortBytes.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "core/AdapterFamilies.h"
#include "core/CoreLog.h"
#include "flashcfg/BoardConfigCompile.h"
#include "flashcfg/BoardConfigSurvey.h"
#include "flashcfg/FwAreaSupport.h"
#include "flashcfg/TemplateDataFile.h"

namespace {

using fwarea::kBitChecksum;
using fwarea::kBitSignature;

const uint16_t kBitFec = 0x2000;           // "HostFECsupport", "Training Optical Local FEC Enable"
const uint16_t kBitBbcrEnable = 0x4000;    // "BB_SC_N enable"
const uint16_t kBitTrainingEnable = 0x8000;
const uint32_t kNoPosition = 0xFFFFFFFFu;
const uint32_t kNoRecord = 364;

// Enable byte E and FEC byte F of each port, by family.
struct PortBytes {
  uint32_t enable, fec;
};
const PortBytes kOrviaPorts[] = {{130, 1018}, {1154, 2042}};
const PortBytes kFourPortPorts[] = {{818, 822}, {1778, 1782}, {2738, 2742}, {3698, 3702}};
// The credit recovery byte of ports 1-4 (the E byte of the four-port families).
const uint32_t kBbcrBytes[] = {818, 1778, 2738, 3698};

bool Selected(uint8_t portNumber, unsigned port) { return portNumber == 0 || portNumber == port; }

// The enable and FEC bytes of the family's ports.
const PortBytes *PortsOf(uint32_t vcx, unsigned *count) {
  const uint8_t tables = CoreFamilyTraits(static_cast<int32_t>(vcx))->tables;
  if (tables == kTablesOrvia) return *count = 2, kOrviaPorts;
  if (tables == kTablesVarek || tables == kTablesDovo) return *count = 4, kFourPortPorts;
  *count = 0;
  return nullptr;
}

using fwarea::BoardConfigSurvey;

// The walk of a template in step with a region of size bytes, keeping the
// running offset as a compile does, but taking nothing of the template into
// a buffer: it finds where the per-port fields, the checksum words and the
// SerDes part lie, and checks the template's SerDes signature.
struct Surveyor {
  Surveyor(const FwAreaAdapterInfo *a, uint32_t regionSize)
      : adapter(a), serdesStart(BoardConfigSerdesStart(a->VCXType)), size(regionSize) {}
  const FwAreaAdapterInfo *adapter;
  uint32_t serdesStart;
  uint32_t size;
  uint32_t boardChecksumAt = kNoPosition;
  uint32_t serdesChecksumAt = kNoPosition;
  bool serdesSeen = false;
  bool signatureValidated = false;
  bool fecKeywordSeen = false;
  uint8_t assembled[4] = {0, 0, 0, 0};
  BoardConfigSurvey survey;

  uint32_t Refuse(const FwAreaField *f, uint32_t status, const char *reason) {
    fwarea::SetLastError(f->FileName, f->Line, "%s", reason);
    return status;
  }

  bool SerdesSignaturePlace(uint32_t at) const {
    switch (CoreFamilyTraits(static_cast<int32_t>(adapter->VCXType))->tables) {
      case kTablesOrvia: return at == 0x800;
      case kTablesVarek:
      case kTablesDovo: return at == 0x1200 || at == 0xFFFC;
      default: return false;
    }
  }

  // A field at a port's FEC byte triggers that port's access when it
  // carries the FEC keyword, or when no field with the keyword came before.
  void Fec(const FwAreaField *f, uint16_t bit) {
    unsigned count = 0;
    const PortBytes *ports = PortsOf(adapter->VCXType, &count);
    const bool keyword = bit == kBitFec;
    for (unsigned i = 0; i < count; ++i) {
      if (f->ByteOffset != ports[i].fec || ports[i].fec >= size) continue;
      if (!keyword && fecKeywordSeen) continue;
      survey.fecPorts |= static_cast<uint8_t>(1u << i);
    }
    if (keyword) fecKeywordSeen = true;
    if (bit == kBitTrainingEnable)
      fwarea::Debug("Board configuration template: training enable field at %u", f->ByteOffset);
  }

  void Bbcr(const FwAreaField *f) {
    for (unsigned i = 0; i < 4; ++i)
      if (f->ByteOffset == kBbcrBytes[i] && kBbcrBytes[i] < size) survey.bbcrPorts |= static_cast<uint8_t>(1u << i);
  }

  uint32_t Field(const FwAreaField *f) {
    if (!(f->Type & TEMPLATE_FIELD_NUMBER)) return FWAREA_HOOK_SKIP;
    const uint16_t bit = f->Type & ~(TEMPLATE_FIELD_COMMENT | TEMPLATE_FIELD_STRING | TEMPLATE_FIELD_NUMBER);
    if (bit == kBitSignature && SerdesSignaturePlace(f->ByteOffset)) {
      uint8_t w[4] = {0, 0, 0, 0};
      memcpy(w, f->Bytes, f->BytesLen < 4 ? f->BytesLen : 4);
      const uint32_t sig = w[0] | (w[1] << 8) | (w[2] << 16) | (static_cast<uint32_t>(w[3]) << 24);
      if (BoardConfigSerdesSignatureStatus(adapter->VCXType, sig) != 0)
        return Refuse(f, 35, "SerDes signature of another board family");
      signatureValidated = true;
    } else if (bit == fwarea::kBitVendorId) {
      if (f->Value != 0 && survey.templateVendorId == 0) survey.templateVendorId = f->Value;
    } else if (bit == kBitChecksum) {
      if (f->Count < 4) return Refuse(f, 15, "checksum field narrower than 32 bits");
      if (boardChecksumAt == kNoPosition) boardChecksumAt = f->ByteOffset;
      else serdesChecksumAt = f->ByteOffset;
    }
    if (serdesStart) {
      if (f->ByteOffset == serdesStart) serdesSeen = true;
      if (f->ByteOffset >= serdesStart && f->ByteOffset < serdesStart + 4 && f->Count)
        assembled[f->ByteOffset - serdesStart] = f->Bytes[f->Count - 1];
    }
    Fec(f, bit);
    if (bit == kBitBbcrEnable) Bbcr(f);
    return FWAREA_HOOK_SKIP;  // the template's values never reach a buffer
  }
};

uint32_t SurveyHook(void *context, const FwAreaField *field, uint8_t *, uint32_t) {
  return static_cast<Surveyor *>(context)->Field(field);
}

// The walk of the template's text; 0 with the survey, or its refusal.
uint32_t Walk(const FwAreaAdapterInfo *adapter, const char *templatePath, const fwarea::DataFileText &text,
              uint32_t size, BoardConfigSurvey *survey) {
  Surveyor w(adapter, size);
  FwAreaCompileResult result{};
  uint32_t status = fwarea::CompileDataText(text, templatePath, FWAREA_KEYWORDS_TABLE_A, nullptr, size, SurveyHook,
                                            &w, &result);
  if (status == 0 && w.serdesChecksumAt == kNoPosition) {
    // Without both checksum fields the words would land over the signature.
    fwarea::SetLastError(templatePath, 0, "the template lacks its board configuration and SerDes checksum fields");
    status = 15;
  }
  if (status == 0 && !w.signatureValidated) {
    uint32_t sig = w.assembled[0] | (w.assembled[1] << 8) | (w.assembled[2] << 16) |
                   (static_cast<uint32_t>(w.assembled[3]) << 24);
    status = BoardConfigSerdesSignatureStatus(adapter->VCXType, sig);
    if (status) fwarea::SetLastError(templatePath, 0, "no SerDes signature of this adapter's family");
  }
  if (status) return status;
  *survey = w.survey;
  survey->boardChecksumAt = w.boardChecksumAt;
  survey->serdesChecksumAt = w.serdesChecksumAt;
  survey->serdesStart = w.serdesSeen ? w.serdesStart : 0;
  survey->endOffset = result.EndOffset;
  return 0;
}

// The template's bytes and what a survey of them is kept under.
uint32_t ReadTemplate(const FwAreaAdapterInfo *adapter, const char *templatePath, uint32_t size,
                      fwarea::DataFileText *text, struct stat *read, fwarea::BoardConfigSurveyKey *key) {
  const uint32_t status = fwarea::ReadDataFile(templatePath, size, *text, read);
  if (status) return status;
  const std::string path = templatePath;
  key->name = path.substr(path.rfind('/') + 1);
  key->length = text->length;
  key->digest = fwarea::Digest64(text->bytes.get(), text->length);
  key->vcxType = adapter->VCXType;
  key->regionSize = size;
  return 0;
}

// Every port byte a survey names lies within a region of size bytes (a kept
// record is checked so before its bytes are used).
bool Fits(const BoardConfigSurvey &s, uint32_t vcx, uint32_t size) {
  unsigned count = 0;
  const PortBytes *ports = PortsOf(vcx, &count);
  for (unsigned i = 0; i < 4; ++i) {
    if ((s.fecPorts & (1u << i)) && (i >= count || ports[i].enable >= size || ports[i].fec >= size)) return false;
    if ((s.bbcrPorts & (1u << i)) && kBbcrBytes[i] >= size) return false;
  }
  return true;
}

// The survey of the template for the adapter's family and a region of size
// bytes: the one this command made of the same file, else the one of the
// same bytes kept, else a walk of it (then kept).
uint32_t Survey(const FwAreaAdapterInfo *adapter, const char *templatePath, uint32_t size, BoardConfigSurvey *survey) {
  fwarea::ClearLastError();
  struct stat now;
  if (templatePath && stat(templatePath, &now) == 0 &&
      fwarea::FindSurveyOfFile(templatePath, now, adapter->VCXType, size, survey))
    return 0;
  fwarea::DataFileText text;
  struct stat read;
  fwarea::BoardConfigSurveyKey key;
  uint32_t status = ReadTemplate(adapter, templatePath, size, &text, &read, &key);
  if (status) return status;
  if (fwarea::FindBoardConfigSurvey(key, survey) && Fits(*survey, adapter->VCXType, size)) {
    fwarea::KeepBoardConfigSurvey(templatePath, key, read, *survey, false);
    return 0;
  }
  status = Walk(adapter, templatePath, text, size, survey);
  if (status == 0) fwarea::KeepBoardConfigSurvey(templatePath, key, read, *survey, true);
  return status;
}

// The FEC bits of the record's ports, read from the buffer or set in it.
void Apply(const BoardConfigSurvey &s, uint32_t vcx, FecDataInfo *fec, bool change, uint8_t *image) {
  unsigned count = 0;
  const PortBytes *ports = PortsOf(vcx, &count);
  for (unsigned i = 0; i < count; ++i) {
    const unsigned port = i + 1;
    if (!(s.fecPorts & (1u << i)) || !Selected(fec->PortNumber, port)) continue;
    uint8_t &e = image[ports[i].enable];
    uint8_t &fb = image[ports[i].fec];
    uint8_t *slot = FecDataInfoPort(fec, port);
    if (!change) {
      *slot = (e & 0x01) && (fb & 0x02) ? 1 : 0;
    } else if (port >= 3 && fb == 0xFF) {
      fwarea::Debug("AccessAdapterFECSettings: port %u not on this board, left alone", port);
    } else if (*slot) {
      e |= 0x01;
      fb |= 0x02;
    } else {
      e &= static_cast<uint8_t>(~0x01);
      fb &= static_cast<uint8_t>(~0x02);
    }
    fwarea::Debug("AccessAdapterFECSettings: port %u at %u/%u: FEC %u", port, ports[i].enable, ports[i].fec,
                  static_cast<unsigned>(*slot));
  }
}

// The credit recovery bits of the record's ports, read from the buffer or
// stored into it.
void Apply(const BoardConfigSurvey &s, const FwAreaAdapterInfo *adapter, AdapterBBCRInfo *bbcr, bool change,
           uint8_t *image) {
  if (s.templateVendorId != 0 && s.templateVendorId != adapter->SubSysVendorId)
    fwarea::Debug("AccessAdapterBBCRSettings: template vendor id 0x%X is not the adapter's", s.templateVendorId);
  for (unsigned i = 0; i < 4; ++i) {
    const unsigned port = i + 1;
    if (!(s.bbcrPorts & (1u << i)) || !Selected(bbcr->PortNumber, port)) continue;
    AdapterBBCRPort *block = AdapterBBCRInfoPort(bbcr, port);
    uint8_t &b = image[kBbcrBytes[i]];
    if (change)
      b = static_cast<uint8_t>((b & 0x07) | (block->Enable ? 0x08 : 0) | ((block->Configured & 0x0F) << 4));
    block->Enable = (b >> 3) & 1;
    block->Configured = b >> 4;
    fwarea::Debug("AccessAdapterBBCRSettings: port %u byte 0x%02X", port, b);
  }
}

void ApplyTo(const BoardConfigSurvey &s, const FwAreaAdapterInfo *adapter, FecDataInfo *record, bool change,
             uint8_t *image) {
  Apply(s, adapter->VCXType, record, change, image);
}
void ApplyTo(const BoardConfigSurvey &s, const FwAreaAdapterInfo *adapter, AdapterBBCRInfo *record, bool change,
             uint8_t *image) {
  Apply(s, adapter, record, change, image);
}
const char *NameOf(const FecDataInfo *) { return "AccessAdapterFECSettings"; }
const char *NameOf(const AdapterBBCRInfo *) { return "AccessAdapterBBCRSettings"; }

// The adapter's template: its ids from the current NVRAM image.
uint32_t FindTemplate(SDMDevice *device, FwAreaAdapterInfo *info, char *path) {
  GetFwAreaAdapterInfo(device, info);
  return FindFWAreaTemplateDir(path, info->SubSysDeviceId, info->SubSysVendorId,
                               BoardConfigTemplateType(info->VCXType));
}

// One access for a record of either kind, through the template's survey;
// neither record nor buffer changes on a failure.
template <typename Record>
uint32_t WithTemplate(const FwAreaAdapterInfo *adapter, const char *templatePath, Record *info, uint8_t *buffer,
                      uint32_t size) {
  if (!adapter) return 8;
  if (!info) return kNoRecord;
  uint32_t status = 15;
  if (buffer && size) {
    BoardConfigSurvey survey;
    status = Survey(adapter, templatePath, size, &survey);
    if (status == 0) {
      const bool change = info->Command == 1;
      ApplyTo(survey, adapter, info, change, buffer);
      if (change)
        ComputeFCBoardConfigAreaChecksum(buffer, size, survey.boardChecksumAt, survey.serdesStart,
                                         survey.serdesChecksumAt, survey.serdesStart ? survey.endOffset : 0);
    }
  }
  fwarea::Debug("%s(%s, command %u): status %u", NameOf(info), templatePath ? templatePath : "(null)",
                static_cast<unsigned>(info->Command), status);
  return status;
}

// The access over the adapter's own template.
template <typename Record>
uint32_t WithAdapterTemplate(SDMDevice *device, Record *info, uint8_t *buffer, int size) {
  if (!device) return 8;
  if (!info) return kNoRecord;
  FwAreaAdapterInfo adapter;
  char path[256];
  const uint32_t status = FindTemplate(device, &adapter, path);
  if (status) return status;
  return WithTemplate(&adapter, path, info, buffer, size > 0 ? static_cast<uint32_t>(size) : 0);
}

}  // namespace

uint32_t WalkBoardConfigTemplate(const FwAreaAdapterInfo *adapter, const char *templatePath, uint32_t size,
                                 fwarea::BoardConfigSurveyKey *key, fwarea::BoardConfigSurvey *survey) {
  if (!adapter || !key || !survey) return 8;
  fwarea::ClearLastError();
  fwarea::DataFileText text;
  struct stat read;
  const uint32_t status = ReadTemplate(adapter, templatePath, size, &text, &read, key);
  return status ? status : Walk(adapter, templatePath, text, size, survey);
}

extern "C" {

uint32_t BoardConfigTemplateType(uint32_t vcxType) {
  switch (CoreFamilyTraits(static_cast<int32_t>(vcxType))->tables) {
    case kTablesVarek: return FWAREA_TEMPLATE_FBC75XX;
    case kTablesDovo: return FWAREA_TEMPLATE_FBC77XX;
    default: return FWAREA_TEMPLATE_SERDES_ORVIA;
  }
}

uint32_t AccessBoardConfigFECWithTemplate(const FwAreaAdapterInfo *adapter, const char *templatePath,
                                          FecDataInfo *info, uint8_t *buffer, uint32_t size) {
  return WithTemplate(adapter, templatePath, info, buffer, size);
}

uint32_t AccessBoardConfigBBCRWithTemplate(const FwAreaAdapterInfo *adapter, const char *templatePath,
                                           AdapterBBCRInfo *info, uint8_t *buffer, uint32_t size) {
  return WithTemplate(adapter, templatePath, info, buffer, size);
}

uint32_t AccessAdapterFECSettings(SDMDevice *device, FecDataInfo *info, uint8_t *buffer, int size, uint32_t) {
  return WithAdapterTemplate(device, info, buffer, size);
}

uint32_t AccessAdapterBBCRSettings(SDMDevice *device, AdapterBBCRInfo *info, uint8_t *buffer, int size) {
  return WithAdapterTemplate(device, info, buffer, size);
}

}  // extern "C"

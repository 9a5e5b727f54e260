// Host FEC and credit recovery bytes of the FC board configuration region,
// found by walking the board configuration template over the buffer.
#include "flashcfg/BoardConfigPortBytes.h"

#include <cstring>

#include "core/CoreLog.h"
#include "flashcfg/BoardConfigCompile.h"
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

struct Walk {
  const FwAreaAdapterInfo *adapter;
  uint32_t serdesStart;
  bool change;
  FecDataInfo *fec;       // the FEC walk's record (a working copy)
  AdapterBBCRInfo *bbcr;  // the credit recovery walk's record (a working copy)
  uint32_t boardChecksumAt = kNoPosition;
  uint32_t serdesChecksumAt = kNoPosition;
  bool serdesSeen = false;
  bool signatureValidated = false;
  bool fecKeywordSeen = false;
  uint8_t assembled[4] = {0, 0, 0, 0};
  uint32_t size = 0;  // of the image

  uint32_t Refuse(const FwAreaField *f, uint32_t status, const char *reason) {
    fwarea::SetLastError(f->FileName, f->Line, "%s", reason);
    return status;
  }

  bool SerdesSignaturePlace(uint32_t at) const {
    switch (adapter->VCXType) {
      case 21:
      case 24: return at == 0x800;
      case 25:
      case 27: return at == 0x1200 || at == 0xFFFC;
      default: return false;
    }
  }

  void Fec(const FwAreaField *f, uint16_t bit, uint8_t *image) {
    const PortBytes *ports = nullptr;
    unsigned count = 0;
    const uint32_t vcx = adapter->VCXType;
    if (vcx == 21 || vcx == 24) ports = kOrviaPorts, count = 2;
    else if (vcx == 25 || vcx == 27) ports = kFourPortPorts, count = 4;
    const bool keyword = bit == kBitFec;
    for (unsigned i = 0; i < count; ++i) {
      const unsigned port = i + 1;
      if (f->ByteOffset != ports[i].fec || ports[i].fec >= size || !Selected(fec->PortNumber, port)) continue;
      if (!keyword && fecKeywordSeen) continue;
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
    if (keyword) fecKeywordSeen = true;
    if (bit == kBitTrainingEnable) fwarea::Debug("AccessAdapterFECSettings: training enable field at %u", f->ByteOffset);
  }

  void Bbcr(const FwAreaField *f, uint8_t *image) {
    for (unsigned i = 0; i < 4; ++i) {
      const unsigned port = i + 1;
      if (f->ByteOffset != kBbcrBytes[i] || kBbcrBytes[i] >= size || !Selected(bbcr->PortNumber, port)) continue;
      AdapterBBCRPort *block = AdapterBBCRInfoPort(bbcr, port);
      uint8_t &b = image[kBbcrBytes[i]];
      if (change)
        b = static_cast<uint8_t>((b & 0x07) | (block->Enable ? 0x08 : 0) | ((block->Configured & 0x0F) << 4));
      block->Enable = (b >> 3) & 1;
      block->Configured = b >> 4;
      fwarea::Debug("AccessAdapterBBCRSettings: port %u byte 0x%02X", port, b);
    }
  }

  uint32_t Field(const FwAreaField *f, uint8_t *image) {
    if (!(f->Type & TEMPLATE_FIELD_NUMBER)) return FWAREA_HOOK_SKIP;
    const uint16_t bit = f->Type & ~(TEMPLATE_FIELD_COMMENT | TEMPLATE_FIELD_STRING | TEMPLATE_FIELD_NUMBER);
    if (bit == kBitSignature && SerdesSignaturePlace(f->ByteOffset)) {
      uint8_t w[4] = {0, 0, 0, 0};
      memcpy(w, f->Bytes, f->BytesLen < 4 ? f->BytesLen : 4);
      const uint32_t sig = w[0] | (w[1] << 8) | (w[2] << 16) | (static_cast<uint32_t>(w[3]) << 24);
      if (BoardConfigSerdesSignatureStatus(adapter->VCXType, sig) != 0)
        return Refuse(f, 35, "SerDes signature of another board family");
      signatureValidated = true;
    } else if (bit == fwarea::kBitVendorId && bbcr && f->Value != 0 && f->Value != adapter->SubSysVendorId) {
      fwarea::Debug("AccessAdapterBBCRSettings: template vendor id 0x%X is not the adapter's", f->Value);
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
    if (fec) Fec(f, bit, image);
    if (bbcr && bit == kBitBbcrEnable) Bbcr(f, image);
    return FWAREA_HOOK_SKIP;  // the template's values never reach the buffer
  }
};

uint32_t Hook(void *context, const FwAreaField *field, uint8_t *image, uint32_t size) {
  Walk *w = static_cast<Walk *>(context);
  w->size = size;
  return w->Field(field, image);
}

// The walk on a working copy of the buffer; buffer changes only on success.
uint32_t RunWalk(Walk &w, const char *templatePath, uint8_t *buffer, uint32_t size) {
  if (!buffer || size == 0) return 15;
  uint8_t *work = static_cast<uint8_t *>(CoreMalloc(size));
  if (!work) return 115;
  memcpy(work, buffer, size);
  FwAreaCompileResult result{};
  uint32_t status = FwAreaCompileFile(templatePath, FWAREA_KEYWORDS_TABLE_A, work, size, Hook, &w, &result);
  if (status == 0 && w.serdesChecksumAt == kNoPosition) {
    // Without both checksum fields the words would land over the signature.
    fwarea::SetLastError(templatePath, 0, "the template lacks its board configuration and SerDes checksum fields");
    status = 15;
  }
  if (status == 0 && !w.signatureValidated) {
    uint32_t sig = w.assembled[0] | (w.assembled[1] << 8) | (w.assembled[2] << 16) |
                   (static_cast<uint32_t>(w.assembled[3]) << 24);
    status = BoardConfigSerdesSignatureStatus(w.adapter->VCXType, sig);
    if (status) fwarea::SetLastError(templatePath, 0, "no SerDes signature of this adapter's family");
  }
  if (status == 0 && w.change) {
    ComputeFCBoardConfigAreaChecksum(work, size, w.boardChecksumAt, w.serdesSeen ? w.serdesStart : 0,
                                     w.serdesChecksumAt, w.serdesSeen ? result.EndOffset : 0);
  }
  if (status == 0) memcpy(buffer, work, size);
  CoreFree(work);
  return status;
}

// The adapter's template: its ids from the current NVRAM image.
uint32_t FindTemplate(SDMDevice *device, FwAreaAdapterInfo *info, char *path) {
  GetFwAreaAdapterInfo(device, info);
  return FindFWAreaTemplateDir(path, info->SubSysDeviceId, info->SubSysVendorId,
                               BoardConfigTemplateType(info->VCXType));
}

void Attach(Walk &w, FecDataInfo *record) { w.fec = record; }
void Attach(Walk &w, AdapterBBCRInfo *record) { w.bbcr = record; }
const char *NameOf(const FecDataInfo *) { return "AccessAdapterFECSettings"; }
const char *NameOf(const AdapterBBCRInfo *) { return "AccessAdapterBBCRSettings"; }

// One walk for a record of either kind; the record changes only on success.
template <typename Record>
uint32_t WithTemplate(const FwAreaAdapterInfo *adapter, const char *templatePath, Record *info, uint8_t *buffer,
                      uint32_t size) {
  if (!adapter) return 8;
  if (!info) return kNoRecord;
  Record copy = *info;
  Walk w{adapter, BoardConfigSerdesStart(adapter->VCXType), info->Command == 1, nullptr, nullptr};
  Attach(w, &copy);
  const uint32_t status = RunWalk(w, templatePath, buffer, size);
  if (status == 0) *info = copy;
  fwarea::Debug("%s(%s, command %u): status %u", NameOf(info), templatePath ? templatePath : "(null)",
                static_cast<unsigned>(info->Command), status);
  return status;
}

// The walk over the adapter's own template.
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

extern "C" {

uint32_t BoardConfigTemplateType(uint32_t vcxType) {
  switch (vcxType) {
    case 25: return FWAREA_TEMPLATE_FBC75XX;
    case 27: return FWAREA_TEMPLATE_FBC77XX;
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
